/*
 * Checks FormatDateTime against a table of literal results, against the C library's strftime in a
 * C locale, and under a time zone and a character set that the tests choose themselves. The small
 * builders fill a std::tm without normalising it, so a month of 13 or a weekday of 7 reaches the
 * formatter as given. Table cases run twice, once writing and once measuring with a null buffer,
 * and both runs must agree. TZ and LC_CTYPE belong to the whole process, so the tests that change
 * them save the old value first and put it back.
 */
#include "gui/date_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

namespace {

// A broken-down time; the weekday and the day of the year are given, not derived.
std::tm MakeTime(int year, int month, int day, int hour, int minute, int second, int weekday, int yearDay,
                 int isDst = 0) {
    // The braces zero the members that are not set below, such as the zone fields some C libraries
    // add.
    std::tm time{};
    time.tm_year = year - 1900;
    // Months count from 0 here: 3 for March is stored as 2, and 13 becomes 12, one past December.
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    time.tm_wday = weekday;
    time.tm_yday = yearDay;
    time.tm_isdst = isDst;
    return time;
}

// 5 March 2024, a Tuesday, 7:08:09.
std::tm March5() {
    // The day of the year counts from 0: 31 + 29 + 4 = 64, which "%j" prints as 065.
    return MakeTime(2024, 3, 5, 7, 8, 9, 2, 64);
}

std::tm WithHour(int hour) {
    std::tm time = March5();
    time.tm_hour = hour;
    return time;
}

std::tm WithYear(int year) {
    std::tm time = March5();
    // The weekday and the day of the year stay those of 2024, so the result suits only conversions
    // that read the year. Year -1 is stored as -1901.
    time.tm_year = year - 1900;
    return time;
}

// The C library's strftime in the C locale, for comparison.
std::string StrftimeC(const char* format, const std::tm& time) {
    // Created on the first call and kept for the life of the process. Passing it to strftime_l
    // keeps the comparison independent of the locale that setlocale has set.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    char buffer[256];
    const size_t length = strftime_l(buffer, sizeof(buffer), format, &time, cLocale);
    // Built from the returned length, since strftime leaves the buffer's contents unspecified when
    // it returns 0.
    return std::string(buffer, length);
}

struct cDateCase {
    const char* name;
    const char* format;
    std::tm time;
    // Given to the call as the buffer size, terminator included: the 19 characters of the tag
    // layout need 20.
    size_t size;
    const char* expected; // null: the call fails with 0
};

const std::vector<cDateCase>& DateCases() {
    // The week numbers follow from the two day fields. For 31 December 2024 (day 365, weekday 2),
    // "%U" is (365 + 7 - 2) / 7 = 52; "%W" counts the weekday from Monday, so it is (365 + 7 - 1)
    // / 7 = 53.
    static const std::vector<cDateCase> cases = {
        {"tag layout fits exactly", "%Y:%m:%d %H:%M:%S", March5(), 20, "2024:03:05 07:08:09"},
        {"tag layout one byte short", "%Y:%m:%d %H:%M:%S", March5(), 19, nullptr},
        {"midnight 12-hour", "%I|%l|%p", WithHour(0), 64, "12|12|AM"},
        {"noon 12-hour", "%I|%l|%p", WithHour(12), 64, "12|12|PM"},
        {"afternoon 12-hour", "%I|%l|%p", WithHour(13), 64, "01| 1|PM"},
        {"24-hour forms", "%H|%k", WithHour(7), 64, "07| 7"},
        {"year and century", "%y|%C|%Y", March5(), 64, "24|20|2024"},
        {"small year", "%y|%C|%Y", WithYear(905), 64, "05|09|0905"},
        {"names", "%a %A %b %h %B", March5(), 64, "Tue Tuesday Mar Mar March"},
        {"numbers", "%d|%e|%j|%m|%M|%S|%w", March5(), 64, "05| 5|065|03|08|09|2"},
        {"1 January on a Sunday", "%U|%W|%j", MakeTime(2023, 1, 1, 0, 0, 0, 0, 0), 64, "01|00|001"},
        {"1 January on a Monday", "%U|%W|%j", MakeTime(2024, 1, 1, 0, 0, 0, 1, 0), 64, "00|01|001"},
        {"1 January on a Wednesday", "%U|%W|%j", MakeTime(2025, 1, 1, 0, 0, 0, 3, 0), 64, "00|00|001"},
        {"1 January on a Saturday", "%U|%W|%j", MakeTime(2022, 1, 1, 0, 0, 0, 6, 0), 64, "00|00|001"},
        {"31 December of a leap year", "%U|%W|%j", MakeTime(2024, 12, 31, 0, 0, 0, 2, 365), 64, "52|53|366"},
        {"zone without information", "[%Z]", MakeTime(2024, 3, 5, 7, 8, 9, 2, 64, -1), 64, "[]"},
        {"unknown conversion", "a%Qb", March5(), 64, "ab"},
        {"percent, line feed and tab", "%%%n%t", March5(), 64, "%\n\t"},
        {"empty format", "", March5(), 64, ""},
        {"trailing percent", "ab%", March5(), 64, "ab"},
        {"lone percent", "%", March5(), 64, ""},
        {"composite that does not fit", "%T", March5(), 8, nullptr},
        {"composite that just fits", "%T", March5(), 9, "07:08:09"},
        {"composite after text that does not fit", "ab%T", March5(), 10, nullptr},
        {"five-digit year", "%Y", WithYear(10000), 64, nullptr},
        {"three-digit century", "%C", WithYear(10000), 64, nullptr},
        {"negative year", "%Y", WithYear(-1), 64, nullptr},
        {"hour out of range", "%H", WithHour(100), 64, nullptr},
        {"month out of the name table", "%b", MakeTime(2024, 13, 5, 7, 8, 9, 2, 64), 64, nullptr},
        {"weekday out of the name table", "%A", MakeTime(2024, 3, 5, 7, 8, 9, 7, 64), 64, nullptr},
        {"names out of range unused", "%d", MakeTime(2024, 13, 5, 7, 8, 9, -3, 64), 64, "05"},
        {"size zero", "%d", March5(), 0, nullptr},
    };
    return cases;
}

TEST(FormatDateTime, Cases) {
    for (const cDateCase& c : DateCases()) {
        SCOPED_TRACE(c.name);
        // The bytes behind the size stay untouched.
        std::vector<char> buffer(c.size + 16, 'X');
        // The 16 spare bytes also keep data() from being null when the size is 0; a null pointer
        // would turn this into a measuring call.
        const size_t result = FormatDateTime(buffer.data(), c.size, c.format, c.time);
        for (size_t i = c.size; i < buffer.size(); ++i) {
            ASSERT_EQ(buffer[i], 'X') << "written at " << i;
        }
        if (c.expected) {
            EXPECT_EQ(result, strlen(c.expected));
            EXPECT_EQ(std::string(buffer.data(), result), c.expected);
            EXPECT_EQ(buffer[result], 0);
        } else {
            EXPECT_EQ(result, 0u);
            // With size 0 there is no room even for a terminator, and the first byte must still be
            // 'X'.
            if (c.size > 0) {
                EXPECT_EQ(buffer[0], 0) << "a failed call leaves an empty text";
            }
        }
        // Measuring gives the same count under the same size limit.
        EXPECT_EQ(FormatDateTime(nullptr, c.size, c.format, c.time), c.expected ? strlen(c.expected) : 0u);
    }
}

// Every simple conversion agrees with the C library over two years of days and all hours.
TEST(FormatDateTime, SimpleConversionsAgreeWithStrftime) {
    // "%Z" and the composites are left to the tests below that fix the time zone.
    const char* format = "%a %A %b %h %B %C %d %e %H %I %j %k %l %m %M %p %S %U %w %W %y %Y %% %n %t";
    const time_t start = 1704067200; // 2024-01-01 00:00:00 UTC, a Monday of a leap year
    for (int64_t step = 0; step < 731; ++step) {
        // Adds one day per step, an hour that cycles through 0 to 23, and equal minutes and
        // seconds from 0 to 59. Step 59 is 29 February 2024 at 11:59:59. The largest addition is
        // 23:59:59, so a step never spills into the next day.
        const time_t when = time_t(start + step * 86400 + (step % 24) * 3600 + step % 60 * 61);
        std::tm time{};
        ASSERT_NE(gmtime_r(&when, &time), nullptr);
        char buffer[256];
        const size_t length = FormatDateTime(buffer, sizeof(buffer), format, time);
        ASSERT_EQ(std::string(buffer, length), StrftimeC(format, time)) << "day " << step;
    }
}

class FormatDateTimeZone : public testing::Test {
protected:
    void SetUp() override {
        const char* zone = getenv("TZ");
        mHadZone = zone != nullptr;
        // Copied before setenv, which may invalidate the pointer from getenv. The flag is kept
        // beside it because an unset TZ and an empty one mean different zones.
        mZone = zone ? zone : "";
        setenv("TZ", "EST5EDT", 1);
        // tzname changes only once tzset has read the new TZ.
        tzset();
    }
    void TearDown() override {
        if (mHadZone) {
            setenv("TZ", mZone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    bool mHadZone = false;
    std::string mZone;
};

TEST_F(FormatDateTimeZone, ZoneNameFollowsDaylightSaving) {
    struct cCase {
        int isDst;
        const char* expected;
    };
    // Any positive tm_isdst means daylight saving, hence the 5; a negative one means unknown and
    // gives no name.
    const cCase cases[] = {{0, "<EST>"}, {1, "<EDT>"}, {5, "<EDT>"}, {-1, "<>"}};
    for (const cCase& c : cases) {
        const std::tm time = MakeTime(2024, 3, 5, 7, 8, 9, 2, 64, c.isDst);
        char buffer[32];
        const size_t length = FormatDateTime(buffer, sizeof(buffer), "<%Z>", time);
        EXPECT_EQ(std::string(buffer, length), c.expected) << "tm_isdst " << c.isDst;
    }
}

// The composites hand their layouts to strftime: "%c" its own with the zone name, the rest the usual ones.
TEST_F(FormatDateTimeZone, CompositesAgreeWithStrftime) {
    struct cCase {
        const char* conversion;
        const char* layout;
    };
    // The library's own "%c" has no zone name in the C locale, so its layout is spelt out here.
    const cCase cases[] = {
        {"%c", "%a %b %e %T %Z %Y"}, {"%D", "%D"}, {"%r", "%r"}, {"%R", "%R"}, {"%T", "%T"}, {"%x", "%x"}, {"%X", "%X"},
    };
    // The last of these has second 60, a leap second, and daylight saving set in December, so the
    // zone name must follow the flag and not the date.
    std::vector<std::tm> times = {March5(), WithHour(0), WithHour(13), MakeTime(1999, 12, 31, 23, 59, 60, 5, 364, 1)};
    times.push_back(MakeTime(2024, 7, 4, 12, 0, 0, 4, 185, -1));
    for (const std::tm& time : times) {
        for (const cCase& c : cases) {
            SCOPED_TRACE(c.conversion);
            const std::string expected = StrftimeC(c.layout, time);
            // An empty expectation would make the size checks below meaningless.
            ASSERT_FALSE(expected.empty());
            char buffer[64];
            const std::string format = std::string("<") + c.conversion + ">";
            const size_t length = FormatDateTime(buffer, sizeof(buffer), format.c_str(), time);
            EXPECT_EQ(std::string(buffer, length), "<" + expected + ">");
            // Exactly the text and its terminator fit; one byte less fails.
            EXPECT_EQ(FormatDateTime(buffer, expected.size() + 1, c.conversion, time), expected.size());
            EXPECT_EQ(FormatDateTime(buffer, expected.size(), c.conversion, time), 0u);
        }
    }
}

// Characters of the locale are copied whole; bytes that begin none are copied one by one.
TEST(FormatDateTime, MultibyteCharactersOfTheLocale) {
    // Copied because a later setlocale call may overwrite the returned string.
    const std::string saved = setlocale(LC_CTYPE, nullptr);
    if (!setlocale(LC_CTYPE, "C.UTF-8")) {
        // A failed setlocale leaves the locale as it was, so nothing needs restoring before the
        // skip.
        GTEST_SKIP() << "no C.UTF-8 locale";
    }
    struct cCase {
        const char* name;
        const char* format;
        size_t size;
        const char* expected;
    };
    // Some literals are split because a hex escape takes in every hex digit that follows: "\xA9"
    // and "05" must not run together. In the last case the percent consumes 0xC3 as an unknown
    // conversion, and the 0xA9 left over is copied as a stray byte.
    const cCase cases[] = {
        {"two-byte character", "\xC3\xA9%d\xE2\x82\xAC", 64,
         "\xC3\xA9"
         "05\xE2\x82\xAC"},
        {"character that does not fit whole", "a\xE2\x82\xAC", 4, nullptr},
        {"character that just fits", "a\xE2\x82\xAC", 5, "a\xE2\x82\xAC"},
        {"cut character before a conversion", "\xC3%d", 64,
         "\xC3"
         "05"},
        {"stray bytes", "\xFF\x80x", 64, "\xFF\x80x"},
        {"high byte after a percent", "%\xC3\xA9!", 64, "\xA9!"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[64];
        const size_t length = FormatDateTime(buffer, c.size, c.format, March5());
        if (c.expected) {
            EXPECT_EQ(std::string(buffer, length), c.expected);
        } else {
            EXPECT_EQ(length, 0u);
        }
    }
    // The checks in the loop are EXPECTs, so a failure there still reaches this line.
    setlocale(LC_CTYPE, saved.c_str());
}

} // namespace
