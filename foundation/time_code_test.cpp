#include "foundation/time_code.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

std::string NarrowSystemText(const cWString& text) {
    cNarrowText narrow(text);
    return std::string(narrow.View());
}

std::string TimeCode(int32_t frame, double rate) {
    char buffer[256] = {};
    AppendTimeCode(buffer, sizeof(buffer), frame, rate);
    return buffer;
}

struct cTimeCodeCase {
    double rate;
    int32_t frame;
    const char* text;
};

// Each of these formats to its text and parses back to its frame.
const cTimeCodeCase kRoundTrips[] = {
    {25.0, 90000, "01:00:00:00"},   {25.0, 100, "00:04:00"},
    {25.0, 0, "00:00:00"},          {25.0, 24, "00:00:24"},
    {25.0, 1500, "01:00:00"},       {25.0, -1, "23:59:59:24"},
    {25.0, -25, "23:59:59:00"},     {24.0, 1, "00:00:01"},
    {24.0, 86399, "59:59:23"},      {30.0, 108000, "01:00:00:00"},
    {29.97, 1799, "00:59:29"},      {29.97, 1800, "01:00:02"},
    {29.97, 3597, "01:59:29"},      {29.97, 3598, "02:00:02"},
    {29.97, 17981, "09:59:29"},     {29.97, 17982, "10:00:00"},
    {29.97, 19781, "10:59:29"},     {29.97, 19782, "11:00:02"},
    {29.97, 107892, "01:00:00:00"}, {29.97, 2 * 107892 + 3 * 17982 + 2 * 1798 + 7, "02:32:00:07"},
    {29.975, 17982, "10:00:00"},
};

TEST(TimeCodeTest, FormatsAndParsesTheTable) {
    for (const cTimeCodeCase& c : kRoundTrips) {
        EXPECT_EQ(TimeCode(c.frame, c.rate), c.text) << c.rate << " " << c.frame;
        EXPECT_EQ(ParseTimeCodeNarrow(c.text, c.rate), c.frame) << c.rate << " " << c.text;
        EXPECT_EQ(NarrowSystemText(FormatTimeCode(c.frame, c.rate)), c.text) << c.rate << " " << c.frame;
        EXPECT_EQ(ParseTimeCode(MultiByteToWString(c.text, 0), c.rate), c.frame) << c.rate << " " << c.text;
    }
}

TEST(TimeCodeTest, DropFrameCountsOnlyFrom2997UpTo2998) {
    // Just outside the window the same frame counts plainly (no skipped numbers).
    EXPECT_EQ(TimeCode(17982, 29.96), "10:00:06");
    EXPECT_EQ(TimeCode(17982, 29.98), "09:59:24");
    EXPECT_EQ(TimeCode(17982, 29.97), "10:00:00");
    EXPECT_EQ(TimeCode(17982, 29.979), "10:00:00");
}

TEST(TimeCodeTest, AppendKeepsTheTextAlreadyThereAndFitsTheBuffer) {
    char buffer[256] = "at ";
    AppendTimeCode(buffer, sizeof(buffer), 90000, 25.0);
    EXPECT_STREQ(buffer, "at 01:00:00:00");

    char small[6] = "ab";
    AppendTimeCode(small, sizeof(small), 90000, 25.0);
    EXPECT_STREQ(small, "ab01:");

    char full[4] = {'a', 'b', 'c', 'd'}; // no terminator: nothing is written
    AppendTimeCode(full, sizeof(full), 5, 25.0);
    EXPECT_EQ(std::string(full, 4), "abcd");
}

TEST(TimeCodeTest, ParsesLooseTexts) {
    struct cCase {
        const char* text;
        double rate;
        int32_t frame;
    };
    const cCase cases[] = {
        {"100", 25.0, 100},
        {"100", 29.97, 100},
        {"100", 24.0, 100},
        {"1:00", 25.0, 25},
        {"1:00", 24.0, 24},
        {"1:00", 23.976, 23},
        {"-00:00:01:00", 25.0, -25},
        {"  -1:05", 25.0, -30},
        {"1:2:3:4:5", 25.0, ((1 * 60 + 2) * 60 + 3) * 25 + 4},
        {"1.2", 25.0, 27}, // any one character separates
        {"", 25.0, 0},
        {"x", 25.0, 0},
        {"1: 5:3", 25.0, ((1 * 60 + 5) * 60 + 5) * 25 + 3}, // a blank before a number is read twice
        {"25:10:70:03", 25.0, int32_t(((23 * 60 + 10) * 60 + 59) * 25 + 3) - 2160000},
        {"-25:10:70:03", 25.0, -(((23 * 60 + 10) * 60 + 59) * 25 + 3)},
        {"20:00:00:00", 25.0, 20 * 3600 * 25},
        {"00:99:99:99", 25.0, (59 * 60 + 59) * 25 + 99},
        {"00:99:99:99", 29.97, 9 * 17982 + 9 * 1798 + 99 * 30 + 99}, // drop-frame fields are not clamped
        {"-01:00:00:00", 29.97, -107892},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(ParseTimeCodeNarrow(c.text, c.rate), c.frame) << "'" << c.text << "' at " << c.rate;
}

TEST(TimeCodeTest, ExtremeInputsStayDefined) {
    // Rates that cannot count seconds, and fields far beyond 32 bits, must not divide by zero or overflow.
    EXPECT_EQ(TimeCode(7, 0.0), "00:00:07");
    EXPECT_EQ(TimeCode(7, -5.0), "00:00:07");
    EXPECT_EQ(TimeCode(7, std::numeric_limits<double>::quiet_NaN()), "00:00:07");
    EXPECT_FALSE(TimeCode(INT_MAX, 1e9).empty());
    EXPECT_FALSE(TimeCode(INT_MIN, 1e9).empty());
    EXPECT_FALSE(TimeCode(INT_MIN, 29.97).empty());
    // At a tiny rate every field is at its limit (2^62 hours, minutes and seconds) and the frames stay as they are.
    EXPECT_EQ(TimeCode(5, 1e-300), "16:04:04:05");
    EXPECT_FALSE(TimeCode(-5, 1e-300).empty());
    EXPECT_EQ(ParseTimeCodeNarrow("99999999999:0:0:0", 29.97), INT32_MAX);
    EXPECT_EQ(ParseTimeCodeNarrow("-99999999999:0:0:0", 29.97), INT32_MIN);
    EXPECT_EQ(ParseTimeCodeNarrow("1:0:0:0", 1e300), INT32_MAX);
    EXPECT_EQ(ParseTimeCodeNarrow("10:0", std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(ParseTimeCodeNarrow(nullptr, 25.0), 0);
}

TEST(TimeCodeTest, FrameDisplayModeChoosesTheForm) {
    struct cCase {
        int32_t mode;
        int32_t frame;
        const char* text;
    };
    const cCase cases[] = {
        {0, 90000, "90000"}, {0, -12, "-12"}, {2, 90000, "90000"}, {1, 90000, "01:00:00:00"}, {1, -1, "23:59:59:24"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(NarrowSystemText(FormatFrameMode(c.frame, 25.0, c.mode)), c.text);
        char buffer[256] = "left over";
        FormatFrameNarrow(buffer, sizeof(buffer), c.frame, 25.0, c.mode);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(ParseFrame(MultiByteToWString(c.text, 0), 25.0, c.mode), c.frame) << c.text;
    }

    const int32_t saved = GetFrameDisplayMode();
    EXPECT_EQ(saved, 0);
    SetFrameDisplayMode(1);
    EXPECT_EQ(NarrowSystemText(FormatFrame(100, 25.0)), "00:04:00");
    SetFrameDisplayMode(0);
    EXPECT_EQ(NarrowSystemText(FormatFrame(100, 25.0)), "100");
    SetFrameDisplayMode(saved);
}

constexpr uint32_t kBlack = 0xFF000000u;

// A picture of one colour.
cTimeCodePicture Plain(int32_t width, int32_t height, uint32_t colour) {
    return cTimeCodePicture{width, height, std::vector<uint32_t>(size_t(width) * size_t(height), colour)};
}

// Copies the glyph into the picture at (x, y).
void Stamp(cTimeCodePicture& picture, int32_t x, int32_t y, const cTimeCodePicture& glyph) {
    for (int32_t row = 0; row < glyph.height; ++row)
        for (int32_t column = 0; column < glyph.width; ++column)
            picture.pixels[size_t((y + row) * picture.width + x + column)] =
                glyph.pixels[size_t(row * glyph.width + column)];
}

void ExpectSamePicture(const cTimeCodePicture& actual, const cTimeCodePicture& expected) {
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    for (int32_t y = 0; y < expected.height; ++y)
        for (int32_t x = 0; x < expected.width; ++x)
            ASSERT_EQ(actual.pixels[size_t(y * actual.width + x)], expected.pixels[size_t(y * expected.width + x)])
                << "pixel " << x << ", " << y;
}

// Digits are 3 x 4 pictures of their own colour with a transparent top-left pixel; the colon cannot be read and the
// dot comes back with fewer pixels than its size: both are drawn as the 5 x 5 transparent square.
std::vector<std::string> gGlyphRequests;

cTimeCodePicture DigitGlyph(int digit) {
    cTimeCodePicture glyph = Plain(3, 4, 0xFF000010u + uint32_t(digit));
    glyph.pixels[0] = 0;
    return glyph;
}

bool FakeGlyphs(const char* fileName, cTimeCodePicture& glyph) {
    gGlyphRequests.push_back(fileName);
    const std::string name(fileName);
    if (name == "TimeCode-Dot.dip") {
        glyph = Plain(4, 4, kBlack);
        glyph.pixels.resize(15);
        return true;
    }
    if (name.size() == 14 && name.compare(0, 9, "TimeCode-") == 0 && name.compare(10, 4, ".dip") == 0) {
        glyph = DigitGlyph(name[9] - '0');
        return true;
    }
    return false;
}

TEST(TimeCodeDrawing, ComposesGlyphsOnBlackWithMissingOnesAsTransparentSquares) {
    // Without glyph pictures every glyph is the square; the empty text is the bare black margin.
    SetTimeCodeGlyphHook(nullptr);
    cTimeCodePicture picture;
    ASSERT_TRUE(ComposeTimeCode("", picture));
    ExpectSamePicture(picture, Plain(6, 4, kBlack));
    ASSERT_TRUE(ComposeTimeCode(nullptr, picture));
    ExpectSamePicture(picture, Plain(6, 4, kBlack));

    const cTimeCodePicture square = Plain(5, 5, 0);
    ASSERT_TRUE(ComposeTimeCode("7", picture));
    cTimeCodePicture expected = Plain(11, 9, kBlack);
    Stamp(expected, 4, 2, square);
    ExpectSamePicture(picture, expected);

    // Digits from the hook, the colon and the dot missing (each followed by 2 pixels), other characters skipped.
    gGlyphRequests.clear();
    SetTimeCodeGlyphHook(&FakeGlyphs);
    ASSERT_TRUE(ComposeTimeCode("1:2x.", picture));
    expected = Plain(4 + 3 + 7 + 3 + 7 + 2, 5 + 4, kBlack);
    Stamp(expected, 4, 2, DigitGlyph(1));
    Stamp(expected, 7, 2, square);
    Stamp(expected, 14, 2, DigitGlyph(2));
    Stamp(expected, 17, 2, square);
    ExpectSamePicture(picture, expected);

    // Only digits: the height is theirs.
    ASSERT_TRUE(ComposeTimeCode("90", picture));
    expected = Plain(4 + 3 + 3 + 2, 4 + 4, kBlack);
    Stamp(expected, 4, 2, DigitGlyph(9));
    Stamp(expected, 7, 2, DigitGlyph(0));
    ExpectSamePicture(picture, expected);

    // The set was read once, every file by its name; a new hook makes the next use read it again.
    const std::vector<std::string> files = {
        "TimeCode-0.dip", "TimeCode-1.dip", "TimeCode-2.dip",         "TimeCode-3.dip",
        "TimeCode-4.dip", "TimeCode-5.dip", "TimeCode-6.dip",         "TimeCode-7.dip",
        "TimeCode-8.dip", "TimeCode-9.dip", "TimeCode-SemiColon.dip", "TimeCode-Dot.dip",
    };
    EXPECT_EQ(gGlyphRequests, files);
    SetTimeCodeGlyphHook(nullptr);
    ASSERT_TRUE(ComposeTimeCode("1", picture));
    EXPECT_EQ(picture.width, 11);
    EXPECT_EQ(gGlyphRequests.size(), files.size());
}

// Images are made by the image code's hook from the composed picture; without it nothing is drawn.
cTimeCodePicture gImagePicture;
int gImageCalls = 0;

cRGBABlock* FakeImage(const cTimeCodePicture& picture) {
    gImagePicture = picture;
    ++gImageCalls;
    return reinterpret_cast<cRGBABlock*>(&gImagePicture);
}

TEST(TimeCodeDrawing, DrawTimeCodeMakesTheImageThroughTheHook) {
    SetTimeCodeGlyphHook(nullptr);
    SetTimeCodeImageHook(nullptr);
    EXPECT_EQ(DrawTimeCode("01:00"), nullptr);

    SetTimeCodeImageHook(&FakeImage);
    EXPECT_EQ(DrawTimeCode(""), reinterpret_cast<cRGBABlock*>(&gImagePicture));
    ExpectSamePicture(gImagePicture, Plain(6, 4, kBlack));
    ASSERT_NE(DrawTimeCode("01:00"), nullptr);
    cTimeCodePicture composed;
    ASSERT_TRUE(ComposeTimeCode("01:00", composed));
    ExpectSamePicture(gImagePicture, composed);
    EXPECT_EQ(gImageCalls, 2);

    // A text too wide for a picture is refused before any image is asked for.
    const std::string wide(8000, '8');
    EXPECT_FALSE(ComposeTimeCode(wide.c_str(), composed));
    EXPECT_EQ(composed.width, 0);
    EXPECT_EQ(DrawTimeCode(wide.c_str()), nullptr);
    EXPECT_EQ(gImageCalls, 2);
    SetTimeCodeImageHook(nullptr);
}

} // namespace
