// The slate record: its defaults, the keys it is kept under, the size percentage and the copy.
#include "formats/slate.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "foundation/config_file.h"

namespace {

const cWString kSlateTestSection(u"ExportFootage");
const cWString kSlateTestPrefix(u"Slate");

// Every field: its key suffix, the text a default slate saves there, and how a slate reads it.
struct cSlateKeyCase {
    const char16_t* suffix;
    const char16_t* savedDefault;
    std::function<std::string(const cSlate&)> field;
};

std::string SlateFieldText(const cWString& text) {
    return std::string(cNarrowText(text, true).View());
}

const cSlateKeyCase kSlateKeyCases[] = {
    {u"_visible", u"0", [](const cSlate& s) { return std::to_string(s.IsVisible()); }},
    {u"_layout", u"2", [](const cSlate& s) { return std::to_string(s.GetLayout()); }},
    {u"_ratio", u"0.1", [](const cSlate& s) { return std::to_string(s.GetRatio()); }},
    {u"_fontinfo_name", u"", [](const cSlate& s) { return SlateFieldText(s.GetFontInfo().mFaceName); }},
    {u"_fontinfo_charset", u"0", [](const cSlate& s) { return std::to_string(s.GetFontInfo().mCharset); }},
    {u"_fontinfo_style", u"0", [](const cSlate& s) { return std::to_string(s.GetFontInfo().mStyleFlags); }},
    {u"_colortext", u"255 255 255 255", [](const cSlate& s) { return std::to_string(s.GetTextColor()); }},
    {u"_colorbg", u"0 0 0 255", [](const cSlate& s) { return std::to_string(s.GetBackgroundColor()); }},
    {u"_titlevisible", u"1", [](const cSlate& s) { return std::to_string(s.IsTitleVisible()); }},
    {u"_titlevalue", u"7", [](const cSlate& s) { return std::to_string(s.GetTitleParts()); }},
    {u"_framevisible", u"1", [](const cSlate& s) { return std::to_string(s.IsFrameVisible()); }},
    {u"_datevisible", u"1", [](const cSlate& s) { return std::to_string(s.IsDateVisible()); }},
    {u"_datevalue", u"0", [](const cSlate& s) { return std::to_string(s.GetDateFormat()); }},
    {u"_logovisible", u"1", [](const cSlate& s) { return std::to_string(s.IsLogoVisible()); }},
    {u"_logovalue", u"",
     [](const cSlate& s) {
         return s.GetLogoPath().GetComponentCount() == 0 ? std::string() : SlateFieldText(s.GetLogoPath().GetText());
     }},
    {u"_authorvisible", u"1", [](const cSlate& s) { return std::to_string(s.IsAuthorVisible()); }},
    {u"_authorvalue", u"", [](const cSlate& s) { return SlateFieldText(s.GetAuthorText()); }},
};

cWString SlateTestKey(const char16_t* suffix) {
    cWString key(kSlateTestPrefix);
    key += cWString(suffix);
    return key;
}

// A slate with every field away from its default.
cSlate EditedSlate() {
    cSlate slate;
    slate.SetVisible(true);
    slate.SetLayout(kSlateLayoutBorder);
    slate.SetRatio(0.25);
    slate.SetFontInfo(nWindowingSystem::cVectorialFontInfo(cWString(u"DejaVu Serif"), 177, 0x21));
    slate.SetTextColor(0x80112233);
    slate.SetBackgroundColor(0xFF445566);
    slate.SetTitleVisible(false);
    slate.SetTitleParts(5);
    slate.SetFrameVisible(false);
    slate.SetDateVisible(false);
    slate.SetDateFormat(2);
    slate.SetLogoVisible(false);
    slate.SetLogoPath(cFilePath(u"/tmp/logo.png"));
    slate.SetAuthorVisible(false);
    slate.SetAuthorText(cWString(u"Studio"));
    return slate;
}

// A default slate saves every field under the prefix and the field's suffix, in the field order, with the default
// values.
TEST(SlateRecord, DefaultsAreSavedUnderThePrefixedKeysInFieldOrder) {
    const cSlate slate;
    cConfigFile file;
    slate.Save(file, kSlateTestSection, kSlateTestPrefix);
    for (const cSlateKeyCase& c : kSlateKeyCases) {
        SCOPED_TRACE(SlateFieldText(cWString(c.suffix)));
        EXPECT_TRUE(file.HasKey(kSlateTestSection, SlateTestKey(c.suffix)));
        EXPECT_EQ(file.GetValue(kSlateTestSection, SlateTestKey(c.suffix)), cWString(c.savedDefault));
    }
    // Nothing else is written.
    struct cCount {
        int32_t keys = 0;
    } count;
    cConfigFile& writable = file;
    writable.EnumerateKeys(
        kSlateTestSection,
        [](const cWString&, const cWString&, const cWString&, void* data) {
            ++static_cast<cCount*>(data)->keys;
            return 0;
        },
        &count);
    EXPECT_EQ(count.keys, int32_t(std::size(kSlateKeyCases)));
}

// Every field goes under the prefix and comes back; another prefix finds nothing and keeps the defaults.
TEST(SlateRecord, EveryFieldIsSavedAndLoadedUnderThePrefix) {
    const cSlate written = EditedSlate();
    cConfigFile file;
    written.Save(file, kSlateTestSection, kSlateTestPrefix);
    EXPECT_EQ(file.GetValue(kSlateTestSection, SlateTestKey(u"_ratio")), cWString(u"0.25"));
    EXPECT_EQ(file.GetValue(kSlateTestSection, SlateTestKey(u"_colortext")), cWString(u"17 34 51 128"));
    EXPECT_EQ(file.GetValue(kSlateTestSection, SlateTestKey(u"_fontinfo_charset")), cWString(u"177"));
    EXPECT_EQ(file.GetValue(kSlateTestSection, SlateTestKey(u"_logovalue")), cWString(u"/tmp/logo.png"));

    cSlate read;
    read.Load(file, kSlateTestSection, kSlateTestPrefix);
    const cSlate defaults;
    cSlate untouched;
    untouched.Load(file, kSlateTestSection, cWString(u"Other"));
    for (const cSlateKeyCase& c : kSlateKeyCases) {
        SCOPED_TRACE(SlateFieldText(cWString(c.suffix)));
        EXPECT_EQ(c.field(read), c.field(written));
        EXPECT_EQ(c.field(untouched), c.field(defaults));
    }
}

// Absent keys and empty values keep the values the slate holds (not the constructor's); a key under a misspelt name
// is not read; malformed numbers read as 0, a colour's missing numbers too.
TEST(SlateRecord, MissingKeysKeepThePresentValuesAndMalformedNumbersReadAsZero) {
    cConfigFile file;
    file.SetString(kSlateTestSection, SlateTestKey(u"_layout"), u"");
    file.SetString(kSlateTestSection, SlateTestKey(u"_visibel"), u"0");
    file.SetString(kSlateTestSection, SlateTestKey(u"_titlevalue"), u"many");
    file.SetString(kSlateTestSection, SlateTestKey(u"_ratio"), u"wide");
    file.SetString(kSlateTestSection, SlateTestKey(u"_colorbg"), u"10 20");
    file.SetString(kSlateTestSection, SlateTestKey(u"_datevalue"), u"3");
    cSlate slate = EditedSlate();
    slate.Load(file, kSlateTestSection, kSlateTestPrefix);
    const cSlate edited = EditedSlate();
    EXPECT_EQ(slate.GetLayout(), kSlateLayoutBorder);
    EXPECT_TRUE(slate.IsVisible());
    EXPECT_EQ(slate.GetTitleParts(), 0);
    EXPECT_EQ(slate.GetRatio(), 0.0);
    EXPECT_EQ(slate.GetBackgroundColor(), 0x000A1400u);
    // An unknown date format is kept as it is (the slate draws it day first).
    EXPECT_EQ(slate.GetDateFormat(), 3);
    EXPECT_EQ(slate.GetFontInfo().mFaceName, edited.GetFontInfo().mFaceName);
    EXPECT_EQ(slate.GetFontInfo().mCharset, 177);
    EXPECT_EQ(slate.GetLogoPath().GetText(), edited.GetLogoPath().GetText());
    EXPECT_EQ(slate.GetAuthorText(), cWString(u"Studio"));
}

// The size percentage sets the ratio clamped to 0.01..0.4 and reads it back truncated.
TEST(SlateRecord, SizePercentIsClampedAndTruncated) {
    struct cCase {
        int32_t percent;
        double ratio;
        int32_t shown;
    };
    const cCase cases[] = {{10, 0.1, 10}, {55, 0.4, 40}, {40, 0.4, 40}, {0, 0.01, 1},
                           {-7, 0.01, 1}, {1, 0.01, 1},  {23, 0.23, 23}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.percent);
        cSlate slate;
        slate.SetSizePercent(c.percent);
        EXPECT_DOUBLE_EQ(slate.GetRatio(), c.ratio);
        EXPECT_EQ(slate.GetSizePercent(), c.shown);
    }
    cSlate slate;
    slate.SetRatio(0.257);
    EXPECT_EQ(slate.GetSizePercent(), 25);
}

// A copy owns its texts and path: changing the original afterwards leaves the copy as it was.
TEST(SlateRecord, CopiesAreDeep) {
    cSlate original = EditedSlate();
    cSlate copy;
    copy = original;
    const cSlate constructed(original);
    const cSlate* copies[] = {&copy, &constructed};
    original.SetAuthorText(cWString(u"Changed"));
    original.SetLogoPath(cFilePath(u"/elsewhere.png"));
    original.SetFontInfo(nWindowingSystem::cVectorialFontInfo(cWString(u"Other"), 0, 0));
    for (const cSlate* slate : copies) {
        for (const cSlateKeyCase& c : kSlateKeyCases) {
            SCOPED_TRACE(SlateFieldText(cWString(c.suffix)));
            EXPECT_EQ(c.field(*slate), c.field(EditedSlate()));
        }
    }
}

} // namespace
