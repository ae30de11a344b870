#include "foundation/time_code.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

std::string Narrow(const cWString& text) {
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
        EXPECT_EQ(Narrow(FormatTimeCode(c.frame, c.rate)), c.text) << c.rate << " " << c.frame;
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
        EXPECT_EQ(Narrow(FormatFrameMode(c.frame, 25.0, c.mode)), c.text);
        char buffer[256] = "left over";
        FormatFrameNarrow(buffer, sizeof(buffer), c.frame, 25.0, c.mode);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(ParseFrame(MultiByteToWString(c.text, 0), 25.0, c.mode), c.frame) << c.text;
    }

    const int32_t saved = GetFrameDisplayMode();
    EXPECT_EQ(saved, 0);
    SetFrameDisplayMode(1);
    EXPECT_EQ(Narrow(FormatFrame(100, 25.0)), "00:04:00");
    SetFrameDisplayMode(0);
    EXPECT_EQ(Narrow(FormatFrame(100, 25.0)), "100");
    SetFrameDisplayMode(saved);
}

cRGBABlock* FakeDrawer(const char* text) {
    static std::string lastText;
    lastText = text;
    return reinterpret_cast<cRGBABlock*>(&lastText);
}

TEST(TimeCodeTest, DrawTimeCodeGoesThroughTheHook) {
    EXPECT_EQ(DrawTimeCode("01:00"), nullptr);
    SetDrawTimeCodeHook(&FakeDrawer);
    cRGBABlock* drawn = DrawTimeCode("01:00");
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(*reinterpret_cast<std::string*>(drawn), "01:00");
    SetDrawTimeCodeHook(nullptr);
    EXPECT_EQ(DrawTimeCode("01:00"), nullptr);
}

} // namespace
