// The colour entries: hexadecimal texts in every form a user may type, and decimal channel values held at the ends of
// their range instead of wrapping.
#include "panels/colour/color_entry.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/internal/text_test_support.h"
#include "foundation/wide_string.h"

namespace {

TEST(HexColorEntry, EveryFormGivesTheCleanedTextAndItsColour) {
    struct cCase {
        const char* name;
        const char16_t* typed;
        const char* cleaned;
        int32_t r, g, b;
    };
    const cCase cases[] = {
        {"six digits", u"FF8000", "FF8000", 255, 128, 0},
        {"lower case", u"ff8000", "FF8000", 255, 128, 0},
        {"too long: the first six digits", u"1a2b3c4d", "1A2B3C", 26, 43, 60},
        {"short: read as a number", u"fff", "FFF", 0, 15, 255},
        {"one digit", u"7", "7", 0, 0, 7},
        {"empty", u"", "", 0, 0, 0},
        {"non-hexadecimal characters removed", u"#zz12 g-3", "123", 0, 1, 35},
        {"nothing hexadecimal", u"xyz!", "", 0, 0, 0},
        {"many digits cannot overflow", u"FFFFFFFFFFFFFFFFFFFF", "FFFFFF", 255, 255, 255},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cWString text(c.typed);
        CleanHexColorEntry(text);
        EXPECT_EQ(Narrow(text), c.cleaned);
        const cRGBAPixel color = HexColorEntryValue(cWString(c.typed), 255);
        EXPECT_EQ(color, (cRGBAPixel{uint8_t(c.b), uint8_t(c.g), uint8_t(c.r), 255}));
    }
}

TEST(HexColorEntry, TypingKeepsCaseButCutsAndTheAlphaIsKept) {
    cWString typing(u"a1-b2c3d4");
    KeepHexColorEntry(typing);
    EXPECT_EQ(Narrow(typing), "a1b2c3");
    // The entry names red, green and blue only: a transparent colour stays transparent.
    EXPECT_EQ(HexColorEntryValue(cWString(u"102030"), 0), (cRGBAPixel{0x30, 0x20, 0x10, 0}));
    EXPECT_EQ(Narrow(FormatHexColor({0x07, 0xab, 0x00, 0})), "00AB07");
}

TEST(ChannelEntry, ValuesOutOfRangeAreHeldAtTheEnds) {
    struct cCase {
        const char16_t* typed;
        int32_t maximum;
        int32_t value;
    };
    const cCase cases[] = {
        {u"128", 255, 128},
        {u"300", 255, 255},
        {u"-5", 255, 0},
        {u"", 255, 0},
        {u"abc", 255, 0},
        {u"12abc", 255, 12},
        {u"360", 359, 359},
        {u"359", 359, 359},
        // 2^32 + 1 would wrap to 1 and 2^31 to the most negative integer: both hold at the top.
        {u"4294967297", 255, 255},
        {u"2147483648", 359, 359},
        {u"99999999999999999999", 255, 255},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(ChannelEntryValue(cWString(c.typed), c.maximum), c.value) << Narrow(cWString(c.typed));
    }
}

} // namespace
