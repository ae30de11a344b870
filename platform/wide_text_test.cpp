/*
 * Checks the UTF conversions, classification, number readers and formatter through the public
 * functions, mostly with tables of inputs and expected results. ToUtf8 and ToUtf16 wrap the
 * measure-then-write use of the converters, and Fmt wraps Format with a fixed buffer; each makes
 * checks of its own, so every table row tests those rules too. The two floating-point tests switch
 * the process locale and must put it back, because later tests run in the same process.
 */
#include "platform/wide_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Measures with a null out, then writes into a string of exactly that size; the second call must
// return the same count, so a disagreement between the two passes fails here.
std::string ToUtf8(const std::u16string& text) {
    const size_t n = nWideText::Utf16ToUtf8(text.data(), text.size(), nullptr, 0);
    std::string out(n, '\0');
    EXPECT_EQ(nWideText::Utf16ToUtf8(text.data(), text.size(), out.data(), n), n);
    return out;
}

std::u16string ToUtf16(const std::string& text) {
    const size_t n = nWideText::Utf8ToUtf16(text.data(), text.size(), nullptr, 0);
    std::u16string out(n, u'\0');
    EXPECT_EQ(nWideText::Utf8ToUtf16(text.data(), text.size(), out.data(), n), n);
    return out;
}

// Builds the result from the returned count rather than up to the first NUL, and checks that the
// terminator stands at that count. Results are cut at 511 units, so expected texts must be
// shorter.
template <class... tArgs> std::u16string Fmt(const char16_t* format, tArgs... args) {
    char16_t out[512];
    const size_t n = nWideText::Format(out, 512, format, args...);
    EXPECT_EQ(out[n], 0);
    return std::u16string(out, n);
}

TEST(WideTextUtf, WellFormedRoundTrips) {
    struct cCase {
        std::u16string wide;
        std::string narrow;
    };
    // The characters sit at the edges of the encoded lengths: U+007F and U+0080, U+07FF and
    // U+0800, U+FFFF and U+10000, then the last code point. The row with an inner NUL needs
    // explicit lengths and shows that the count, not a NUL, ends the input.
    const std::vector<cCase> cases = {
        {u"", ""},
        {u"abc", "abc"},
        {u"\u007F\u0080\u07FF\u0800\uFFFF", "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF"},
        {u"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(ToUtf8(c.wide), c.narrow);
        EXPECT_EQ(ToUtf16(c.narrow), c.wide);
    }
}

TEST(WideTextUtf, IllFormedInputBecomesReplacementCharacters) {
    struct cCase {
        std::string narrow;
        std::u16string wide;
    };
    // The number of replacements shows where the decoder gives up. In ED A0 80 the second byte is
    // above the 0x9F allowed after ED, so ED is replaced alone and the two bytes left over are
    // replaced singly, making three.
    const std::vector<cCase> cases = {
        {"\xFF", u"\uFFFD"},
        {"\x80\x80", u"\uFFFD\uFFFD"}, // stray continuation bytes
        {"\xC3", u"\uFFFD"},           // truncated at the end
        {"\xE6\x97", u"\uFFFD"},       // one maximal prefix, one replacement
        {"\xE6\x97"
         "a",
         u"\uFFFDa"},                                      // the byte that breaks a sequence is kept
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(ToUtf16(c.narrow), c.wide);
    }
    // Unpaired surrogates encode as U+FFFD.
    EXPECT_EQ(ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx");
    // A low surrogate with nothing before it, then a pair in the wrong order: neither may be
    // joined, so each half yields its own three bytes.
    EXPECT_EQ(ToUtf8(u"x\xDC00"), "x\xEF\xBF\xBD");
    EXPECT_EQ(ToUtf8(u"\xDC00\xD800"), "\xEF\xBF\xBD\xEF\xBF\xBD");
    // The array has no terminator, so only the count bounds the read. The expected 4 is one byte
    // for 'a' and three for U+FFFD.
    const char16_t highAtEnd[] = {u'a', 0xD83D};
    EXPECT_EQ(nWideText::Utf16ToUtf8(highAtEnd, 2, nullptr, 0), 4u); // no read past the count
}

TEST(WideTextUtf, OutputCapacityNeverSplitsASequence) {
    char narrow[8];
    // The filler makes a write beyond the reported count visible in the comparison that follows.
    std::memset(narrow, '#', sizeof narrow);
    // The three characters need 1, 2 and 3 bytes. After the first two 3 bytes are used, and 3 + 3
    // is over the capacity of 4.
    EXPECT_EQ(nWideText::Utf16ToUtf8(u"a\u00E9\u65E5", 3, narrow, 4), 3u);
    EXPECT_EQ(std::string(narrow, 4), "a\xC3\xA9#");

    char16_t wide[4] = {u'#', u'#', u'#', u'#'};
    // After 'a' one unit is free, but the next character needs a pair, so the slot must keep its
    // filler.
    EXPECT_EQ(nWideText::Utf8ToUtf16("a\xF0\x9F\x98\x80", 5, wide, 2), 1u);
    EXPECT_EQ(wide[1], u'#');
}

TEST(WideTextClass, SpacesDigitsAndCase) {
    for (char16_t c : {u'\t', u'\n', u'\v', u'\f', u'\r', u' '}) {
        EXPECT_TRUE(nWideText::IsSpace(c)) << int(c);
    }
    // Includes the neighbours of the 0x09 to 0x0D range and several Unicode spaces, which must not
    // count because classification is ASCII only.
    for (char16_t c : {u'\0', u'\x08', u'\x0E', u'\u00A0', u'\u2003', u'\u3000', u'a'}) {
        EXPECT_FALSE(nWideText::IsSpace(c)) << int(c);
    }
    EXPECT_TRUE(nWideText::IsDigit(u'0'));
    EXPECT_TRUE(nWideText::IsDigit(u'9'));
    EXPECT_FALSE(nWideText::IsDigit(u'\u0660'));
    EXPECT_EQ(nWideText::ToLower(u'Q'), u'q');
    EXPECT_EQ(nWideText::ToLower(u'\u00C9'), u'\u00C9');
    EXPECT_EQ(nWideText::ToUpper(u'z'), u'Z');
    EXPECT_EQ(nWideText::ToUpper(u'{'), u'{');
}

TEST(WideTextClass, CompareNoCase) {
    EXPECT_EQ(nWideText::CompareNoCase(u"ABC", u"abc"), 0);
    EXPECT_EQ(nWideText::CompareNoCase(u"_", u"a"), u'_' - u'a'); // folding to lower case puts '_' before letters
    // The shorter text ends first, so its NUL is compared with 'c' and the result is 0 - 99.
    EXPECT_EQ(nWideText::CompareNoCase(u"ab", u"abc"), -u'c');
    EXPECT_EQ(nWideText::CompareNoCase(nullptr, u""), 0);
    EXPECT_EQ(nWideText::CompareNoCase(u"abX", u"ABy", 2), 0);
    EXPECT_NE(nWideText::CompareNoCase(u"abX", u"ABy", 3), 0);
}

TEST(WideTextNumbers, ReadLong) {
    struct cCase {
        const char16_t* text;
        int32_t value;
        // Units between the start of the text and *end, leading white space and sign included; 0
        // means that no number was found.
        size_t consumed;
    };
    // The rows around 2147483647 and -2147483648 pin the clamping on both sides. The 23-digit row
    // expects every digit to be consumed although the value saturated long before.
    const std::vector<cCase> cases = {
        {u"123", 123, 3},
        {u" \t-45x", -45, 5},
        {u"+0", 0, 2},
        {u"-", 0, 0},
        {u"  x", 0, 0},
        {u"2147483647", INT32_MAX, 10},
        {u"2147483648", INT32_MAX, 10},
        {u"-2147483648", INT32_MIN, 11},
        {u"-2147483649", INT32_MIN, 11},
        {u"99999999999999999999999", INT32_MAX, 23},
        {u"\u0661", 0, 0},
    };
    for (const cCase& c : cases) {
        const char16_t* end = nullptr;
        EXPECT_EQ(nWideText::ReadLong(c.text, &end), c.value) << nWideText::Length(c.text);
        EXPECT_EQ(size_t(end - c.text), c.consumed);
    }
}

TEST(WideTextNumbers, ReadDoubleInTheCLocale) {
    // Even under a locale whose decimal point is a comma, '.' is the point.
    const char* previous = setlocale(LC_NUMERIC, nullptr);
    // A copy is needed, because the string setlocale returns may be overwritten by the next call.
    const std::string saved = previous ? previous : "C";
    // False when the system lacks this locale; the cases then run under the locale already in
    // force and must give the same results.
    const bool german = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    struct cCase {
        const char16_t* text;
        double value;
        size_t consumed;
    };
    // "1,5" must stop at the comma even under the German locale, and "1e" must give back the
    // exponent letter that has no digits after it.
    const std::vector<cCase> cases = {
        {u"1.5", 1.5, 3}, {u"  -2.5e2!", -250.0, 8}, {u"0x10", 16.0, 4},      {u"1,5", 1.0, 1},      {u"abc", 0.0, 0},
        {u"", 0.0, 0},    {u"1e", 1.0, 1},           {u".25\u00E9", 0.25, 3}, {u"inf", INFINITY, 3}, {u"-", 0.0, 0},
    };
    for (const cCase& c : cases) {
        const char16_t* end = nullptr;
        EXPECT_EQ(nWideText::ReadDouble(c.text, &end), c.value) << nWideText::Length(c.text);
        EXPECT_EQ(size_t(end - c.text), c.consumed);
    }
    // NaN compares unequal to itself, so it cannot go in the table and needs a check of its own.
    EXPECT_TRUE(std::isnan(nWideText::ReadDouble(u"nan")));
    if (german) {
        setlocale(LC_NUMERIC, saved.c_str());
    }
}

TEST(WideTextFormat, Integers) {
    struct cCase {
        std::u16string actual;
        const char16_t* expected;
    };
    // Some rows show one rule overriding another: in %05.3d the precision cancels zero padding,
    // giving two spaces and 007, and a '*' width of -3 aligns to the left. The 'h' rows rely on
    // wrapping: 70000 - 65536 = 4464.
    const std::vector<cCase> cases = {
        {Fmt(u"%d|%i|%u", -5, 7, 4000000000u), u"-5|7|4000000000"},
        {Fmt(u"%5d|%-5d|%05d|%+d|% d", 42, 42, -42, 42, 42), u"   42|42   |-0042|+42| 42"},
        {Fmt(u"%.3d|%.0d|%5.3d|%05.3d", 7, 0, -7, 7), u"007|| -007|  007"},
        {Fmt(u"%x|%X|%#x|%#o|%o|%#x", 255, 255, 255, 8, 8, 0), u"ff|FF|0xff|010|10|0"},
        {Fmt(u"%hhd|%hhu|%hd|%hu", 300, 300, 70000, 70000), u"44|44|4464|4464"},
        {Fmt(u"%ld|%lld|%llu", -1L, INT64_MIN, UINT64_MAX), u"-1|-9223372036854775808|18446744073709551615"},
        {Fmt(u"%zu|%zd|%jd|%td", size_t(9), ptrdiff_t(-9), intmax_t(8), ptrdiff_t(-8)), u"9|-9|8|-8"},
        {Fmt(u"%*d|%-*d|%*d", 4, 1, 3, 2, -3, 3), u"   1|2  |3  "},
        {Fmt(u"%.*d|%.*d", 3, 5, -1, 5), u"005|5"},
        {Fmt(u"%#010x|%#X", 0x1f, 0xABCu), u"0x0000001f|0XABC"},
        {Fmt(u"%p", static_cast<void*>(nullptr)), u"0x0"},
        {Fmt(u"%%|%q|%"), u"%|%q|%"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(c.actual, std::u16string(c.expected));
    }
}

TEST(WideTextFormat, FloatsInTheCLocale) {
    const char* previous = setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    const bool german = setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    struct cCase {
        std::u16string actual;
        const char16_t* expected;
    };
    // The Fmt calls run while this table is being built, so it has to come after the setlocale
    // call; the loop below only compares finished strings.
    const std::vector<cCase> cases = {
        {Fmt(u"%f|%.2f|%.0f", 1.5, 2.345, 2.5), u"1.500000|2.35|2"}, // 2.345 is stored just above
        {Fmt(u"%8.3f|%-8.3f|%08.3f|%+.1f", 3.14159, 3.14159, -3.14159, 1.0), u"   3.142|3.142   |-003.142|+1.0"},
        {Fmt(u"%e|%E|%.2e", 12345.678, 0.00012, 1.0), u"1.234568e+04|1.200000E-04|1.00e+00"},
        {Fmt(u"%g|%G|%g|%#g", 0.0001, 1e20, 100000.0, 1.0), u"0.0001|1E+20|100000|1.00000"},
        {Fmt(u"%a|%010a", 1.0, 1.0), u"0x1p+0|0x00001p+0"},
        {Fmt(u"%f|%5f|%05f|%F", INFINITY, -INFINITY, NAN, INFINITY), u"inf| -inf|  nan|INF"},
        {Fmt(u"%Lf", 0.5L), u"0.500000"},
        {Fmt(u"%*.*f", 7, 2, 1.0), u"   1.00"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(c.actual, std::u16string(c.expected));
    }
    // Restored only if the switch succeeded, since a failed setlocale leaves the locale unchanged.
    if (german) {
        setlocale(LC_NUMERIC, saved.c_str());
    }
}

TEST(WideTextFormat, TextAndCharacters) {
    struct cCase {
        std::u16string actual;
        const char16_t* expected;
    };
    const std::vector<cCase> cases = {
        {Fmt(u"[%ls][%6ls][%-6ls][%.2ls]", u"ab", u"ab", u"ab", u"abc"), u"[ab][    ab][ab    ][ab]"},
        {Fmt(u"[%s][%4s][%.1s]", "\xC3\xA9t\xC3\xA9", "\xC3\xA9", "\xC3\xA9t"), u"[\u00E9t\u00E9][   \u00E9][\u00E9]"},
        {Fmt(u"[%.1s]", "\xF0\x9F\x98\x80"), u"[]"}, // a surrogate pair does not fit a precision of 1
        {Fmt(u"[%s][%ls][%.3ls]", static_cast<const char*>(nullptr), static_cast<const char16_t*>(nullptr),
             static_cast<const char16_t*>(nullptr)),
         u"[(null)][(null)][(nu]"},
        {Fmt(u"[%c][%3c][%-3lc]", int(u'x'), int(u'\u00E9'), int(u'y')), u"[x][  \u00E9][y  ]"},
        {Fmt(u"%s and %ls", "narrow", u"wide"), u"narrow and wide"},
        {Fmt(u"a%nb", static_cast<int*>(nullptr)), u"ab"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(c.actual, std::u16string(c.expected));
    }
    // An arbitrary starting value; had the count of 1 been stored, the last check would see it.
    int written = 77;
    EXPECT_EQ(Fmt(u"x%ny", &written), u"xy");
    EXPECT_EQ(written, 77); // %n writes nothing
}

TEST(WideTextFormat, OutputIsCutToTheCapacity) {
    // Room for five units and the terminator, so each full result below reports 5.
    char16_t small[6];
    EXPECT_EQ(nWideText::Format(small, 6, u"%ls", u"abcdefgh"), 5u);
    EXPECT_EQ(std::u16string(small), u"abcde");
    // The padding alone fills the buffer, so the digit is never reached and five spaces remain.
    EXPECT_EQ(nWideText::Format(small, 6, u"%1000000d", 1), 5u);
    EXPECT_EQ(std::u16string(small), u"     ");
    // The body is far longer than the buffer, and only its first five characters are kept.
    EXPECT_EQ(nWideText::Format(small, 6, u"%.100000f", 1.0), 5u);
    EXPECT_EQ(std::u16string(small), u"1.000");
    EXPECT_EQ(nWideText::Format(small, 6, u"0123456789"), 5u);
    EXPECT_EQ(std::u16string(small), u"01234");
    // With a capacity of 1 the terminator takes the only unit, so the text must be empty yet still
    // terminated.
    EXPECT_EQ(nWideText::Format(small, 1, u"abc"), 0u);
    EXPECT_EQ(small[0], 0);
    // Here the leading zeros come from the precision instead of the width, and they must stop at
    // the capacity in the same way.
    EXPECT_EQ(nWideText::Format(small, 6, u"%.*d", 1000000, 3), 5u);
    EXPECT_EQ(std::u16string(small), u"00000");
}

} // namespace
