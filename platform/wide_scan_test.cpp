/*
 * Checks the scanner through its variadic entry point, mostly with tables of text, format,
 * expected result and expected values. Each table row passes a fixed set of output arguments, and
 * outputs that the format does not reach must keep their initial value. The text table runs twice,
 * for narrow buffers and then for wide ones with a rewritten format. Separate tests cover integer
 * and floating-point target types, exact buffer sizes and input that is refused.
 */
#include "platform/wide_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

namespace {

using nWideText::Scan;

// Must differ from the values the cases expect, so that an output written by mistake shows up.
constexpr int kUnset = -999;

TEST(WideScan, Integers) {
    struct cCase {
        const char16_t* text;
        const char16_t* format;
        int result;
        std::vector<int> values; // the rest stay kUnset
    };
    // The results tell two kinds of stop apart. A mismatch before the first field gives 0, as with
    // "abc" under %d, while a text that ends there gives -1, as with "   " under %d or "ab" under
    // abc%d.
    const std::vector<cCase> cases = {
        {u"10 20 30 40", u"%d %d %d %d", 4, {10, 20, 30, 40}},
        {u"  -7", u"%d", 1, {-7}},
        {u"\t\n+5", u"%d", 1, {5}},
        {u"12abc", u"%d", 1, {12}},
        {u"abc", u"%d", 0, {}},
        {u"- 5", u"%d", 0, {}},
        {u"", u"%d", -1, {}},
        {u"   ", u"%d", -1, {}},
        {u"1", u"%d %d", 1, {1}},
        {u"1 x", u"%d %d", 1, {1}},
        {u"2147483647 -2147483648", u"%d %d", 2, {INT_MAX, INT_MIN}},
        {u"2147483648 -2147483649", u"%d %d", 2, {INT_MAX, INT_MIN}},
        {u"99999999999999999999999 -99999999999999999999999", u"%d %d", 2, {INT_MAX, INT_MIN}},
        {u"12345", u"%3d%d", 2, {123, 45}},
        {u"-12345", u"%3d%d", 2, {-12, 345}},
        {u"0x1f 017 -0x10 0", u"%i %i %i %i", 4, {31, 15, -16, 0}},
        {u"08", u"%i%d", 2, {0, 8}},
        {u"ff 0XFF 0x1A", u"%x %X %x", 3, {255, 255, 26}},
        {u"0xg", u"%x%n", 1, {0, 1}},
        {u"17 8", u"%o %o", 1, {15}},
        {u"1,2", u"%d,%d", 2, {1, 2}},
        {u"1;2", u"%d,%d", 1, {1}},
        {u"1   ,2", u"%d ,%d", 2, {1, 2}},
        {u"1,2", u"%d , %d", 2, {1, 2}},
        {u"5 %7", u"%d%%%d", 2, {5, 7}},
        {u"5 7", u"%d%%%d", 1, {5}},
        {u"1 2 3", u"%d %*d %d", 2, {1, 3}},
        {u"x", u"%*d", 0, {}},
        {u"abc 5", u"abc %d", 1, {5}},
        {u"abd 5", u"abc %d", 0, {}},
        {u"ab", u"abc%d", -1, {}},
        {u"anything", u"", 0, {}},
        {u"7 8", u"%d %q %d", 1, {7}},
        {u"abc 12", u"%*s%n %d%n", 1, {3, 12, 6}},
    };
    for (const cCase& c : cases) {
        // The case number is the distance from the first element, which works because the loop
        // takes each case by reference and not as a copy.
        SCOPED_TRACE(testing::Message() << std::u16string(c.text).size() << " units, case " << (&c - &cases[0]));
        std::vector<int> v(4, kUnset);
        // Four pointers are passed whatever the format asks for; surplus variadic arguments are
        // ignored. The values compared below include those stored by %n, which the result does not
        // count.
        EXPECT_EQ(Scan(c.text, c.format, &v[0], &v[1], &v[2], &v[3]), c.result);
        std::vector<int> expected = c.values;
        // Padding to four makes the comparison cover the untouched outputs too.
        expected.resize(4, kUnset);
        EXPECT_EQ(v, expected);
    }
}

TEST(WideScan, IntegerSizesClampToTheirType) {
    signed char hh = 0;
    short h = 0;
    long l = 0;
    long long ll = 0;
    // Each number lies outside its target, in both directions: 300 is above 127, -40000 below
    // -32768, and the last two exceed the 64-bit range by one and by many digits. The result is
    // still 4, as clamping is not a failure.
    EXPECT_EQ(Scan(u"300 -40000 9223372036854775808 -99999999999999999999", u"%hhd %hd %ld %lld", &hh, &h, &l, &ll), 4);
    EXPECT_EQ(hh, 127);
    EXPECT_EQ(h, -32768);
    EXPECT_EQ(l, LONG_MAX);
    EXPECT_EQ(ll, LLONG_MIN);

    unsigned u = 0;
    unsigned char uhh = 0;
    unsigned long long ull = 0;
    size_t z = 0;
    // 256 clamps to 255 instead of wrapping to 0; only the minus sign leads to wrapping. The third
    // number is the largest that 64 bits hold and has to come through unchanged.
    EXPECT_EQ(Scan(u"-1 256 18446744073709551615 42", u"%u %hhu %llu %zu", &u, &uhh, &ull, &z), 4);
    EXPECT_EQ(u, UINT_MAX) << "a negative number wraps as strtoul wraps it";
    EXPECT_EQ(uhh, 255);
    EXPECT_EQ(ull, ULLONG_MAX);
    EXPECT_EQ(z, 42u);

    intmax_t j = 0;
    void* p = nullptr;
    EXPECT_EQ(Scan(u"-9 0x1234", u"%jd %p", &j, &p), 2);
    EXPECT_EQ(j, -9);
    EXPECT_EQ(p, reinterpret_cast<void*>(uintptr_t(0x1234)));
}

TEST(WideScan, FloatingPoint) {
    struct cCase {
        const char16_t* text;
        const char16_t* format;
        int result;
        std::vector<double> values; // the rest stay 0
    };
    // Includes numbers that stop early: "1.25e+" still gives 1.25 although no exponent digit
    // follows, and "1,5" gives 1 because the comma is no decimal point here.
    const std::vector<cCase> cases = {
        {u"1.5 -2.25 3e2", u"%lf %lf %lf", 3, {1.5, -2.25, 300}},
        {u"1 2", u"%lf %lf %lf", 2, {1, 2}},
        {u" .5 0x1p3 -0", u"%lf %lf %lf", 3, {0.5, 8, 0}},
        {u"1.25e+", u"%lf", 1, {1.25}},
        {u"12345.5", u"%3lf%lf", 2, {123, 45.5}},
        {u"1,5", u"%lf", 1, {1}},
        {u"x1", u"%lf", 0, {}},
        {u"", u"%lf", -1, {}},
        {u"2.5 3.5 4.5", u"%le %lg %la", 3, {2.5, 3.5, 4.5}},
        {u"7 8 9", u"%lE %lG %lF", 3, {7, 8, 9}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &cases[0]));
        std::vector<double> v(3, 0.0);
        // The three outputs are doubles, so the formats in the table need the l modifier; without
        // it a float would be stored into part of a double.
        EXPECT_EQ(Scan(c.text, c.format, &v[0], &v[1], &v[2]), c.result);
        std::vector<double> expected = c.values;
        expected.resize(3, 0.0);
        EXPECT_EQ(v, expected);
    }

    float f = 0;
    long double ld = 0;
    double inf = 0;
    double nan = 0;
    EXPECT_EQ(Scan(u"0.1 0.1 inf nan", u"%f %Lf %lf %lf", &f, &ld, &inf, &nan), 4);
    EXPECT_EQ(f, 0.1f);
    // The expected value is the double 0.1 widened, not the literal 0.1L, because the scanner
    // reads a double first.
    EXPECT_EQ(ld, static_cast<long double>(0.1));
    EXPECT_TRUE(std::isinf(inf));
    EXPECT_TRUE(std::isnan(nan));
}

TEST(WideScan, TextIntoSizedBuffers) {
    struct cCase {
        const char16_t* text;
        const char16_t* format;
        unsigned size;
        int result;
        std::string first;  // narrow buffer (the wide buffer gets the same text)
        std::string second; // "" when not assigned
    };
    // The size includes the terminator: "hello" fits into 6 elements and fails with 5. The failing
    // rows expect empty text, which holds both for a buffer that was cleared and for one that was
    // not reached.
    const std::vector<cCase> cases = {
        {u"hello world", u"%s %s", 16, 2, "hello", "world"},
        {u"  hello", u"%s", 6, 1, "hello", ""},
        {u"hello", u"%s", 5, 0, "", ""},
        {u"hello world", u"%3s%s", 16, 2, "hel", "lo"},
        {u"abc", u"%c%c", 16, 2, "a", "b"},
        {u" x", u"%c", 16, 1, " ", ""},
        {u"abcdef", u"%3c%s", 16, 2, "abc", "def"},
        {u"ab", u"%3c", 16, -1, "", ""},
        {u"abc123,x", u"%[a-z]%s", 16, 2, "abc", "123,x"},
        {u"a b,c", u"%[^,],%s", 16, 2, "a b", "c"},
        {u"]]x!", u"%[]x]%s", 16, 2, "]]x", "!"},
        {u"a-b", u"%[-a]%s", 16, 2, "a-", "b"},
        {u"-ab", u"%[a-]%s", 16, 2, "-a", "b"},
        {u"Az", u"%[A-Z]%[a-z]", 16, 2, "A", "z"},
        {u"123", u"%[a-z]", 16, 0, "", ""},
        {u"abc", u"%[a-z", 16, 0, "", ""},
        {u"abcdef", u"%2[a-z]%s", 16, 2, "ab", "cdef"},
        {u"", u"%s", 16, -1, "", ""},
        {u"", u"%[a]", 16, -1, "", ""},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &cases[0]));
        // The zero fill provides the end of the string for %c, which stores no terminator of its
        // own.
        char a[32] = {};
        char b[32] = {};
        // The size has to be passed as unsigned int, the type the scanner draws from the argument
        // list.
        EXPECT_EQ(Scan(c.text, c.format, a, c.size, b, c.size), c.result);
        EXPECT_EQ(std::string(a), c.first);
        EXPECT_EQ(std::string(b), c.second);

        // The same with wide buffers (l added to each conversion).
        std::u16string wideFormat;
        for (const char16_t* p = c.format; *p; ++p) {
            wideFormat += *p;
            if (*p == u'%') {
                // The width is copied before the l is added, since the modifier comes after it:
                // "%3s" becomes "%3ls". An l in front of the digits would end the modifier part,
                // and the 3 would be taken as the conversion.
                while (p[1] >= u'0' && p[1] <= u'9') {
                    wideFormat += *++p;
                }
                wideFormat += u'l';
            }
        }
        char16_t wa[32] = {};
        char16_t wb[32] = {};
        EXPECT_EQ(Scan(c.text, wideFormat.c_str(), wa, c.size, wb, c.size), c.result);
        // Widening char by char is enough because the expected texts are plain ASCII.
        EXPECT_EQ(std::u16string(wa), std::u16string(c.first.begin(), c.first.end()));
        EXPECT_EQ(std::u16string(wb), std::u16string(c.second.begin(), c.second.end()));
    }
}

TEST(WideScan, BufferSizesCountElements) {
    // Narrow buffers receive UTF-8: "größe" takes 7 bytes and a terminator.
    char narrow[16];
    // A filled buffer shows exactly which elements are written; in a zeroed one the empty text and
    // the untouched rest would look alike.
    std::fill(std::begin(narrow), std::end(narrow), 'x');
    EXPECT_EQ(Scan(u"gr\u00F6\u00DFe", u"%s", narrow, 7u), 0);
    EXPECT_EQ(narrow[0], '\0') << "a text that does not fit leaves an empty text";
    EXPECT_EQ(narrow[1], 'x');
    EXPECT_EQ(Scan(u"gr\u00F6\u00DFe", u"%s", narrow, 8u), 1);
    EXPECT_STREQ(narrow, "gr\xC3\xB6\xC3\x9F"
                         "e");

    // Wide buffers count UTF-16 units; a surrogate pair takes two.
    char16_t wide[4] = {u'x', u'x', u'x', u'x'};
    // The pair and the z make three units, so three elements leave no room for the terminator and
    // four are just enough.
    EXPECT_EQ(Scan(u"\U0001F600z", u"%ls", wide, 3u), 0);
    EXPECT_EQ(Scan(u"\U0001F600z", u"%ls", wide, 4u), 1);
    EXPECT_EQ(std::u16string(wide), u"\U0001F600z");

    // %c stores no terminator and needs room for exactly its width.
    char chars[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(Scan(u"abc", u"%3c", chars, 2u), 0);
    EXPECT_EQ(Scan(u"abc", u"%3c", chars, 3u), 1);
    // The fourth element is still 'x', which shows that nothing is written after the three
    // characters.
    EXPECT_EQ(std::string(chars, 4), "abcx");

    // Size 0 never touches the buffer.
    char untouched = 'x';
    EXPECT_EQ(Scan(u"a", u"%s", &untouched, 0u), 0);
    EXPECT_EQ(untouched, 'x');

    // A failed conversion stops the reading: later fields keep their values.
    int after = kUnset;
    // "hello" needs six elements and has three, so reading stops before %d and its pointer is not
    // used.
    EXPECT_EQ(Scan(u"hello 5", u"%s %d", narrow, 3u, &after), 0);
    EXPECT_EQ(after, kUnset);
}

TEST(WideScan, RefusedInput) {
    int value = kUnset;
    EXPECT_EQ(Scan(nullptr, u"%d", &value), -1);
    EXPECT_EQ(Scan(u"5", nullptr, &value), -1);
    // The null pointer ends the reading at the second field, and the first one stays assigned and
    // counted.
    EXPECT_EQ(Scan(u"5 6", u"%d %d", &value, static_cast<int*>(nullptr)), 1);
    EXPECT_EQ(value, 5);
    // A format that breaks off inside a directive returns the fields assigned so far, here 0 and
    // not -1, since the text has not ended.
    EXPECT_EQ(Scan(u"5", u"%", &value), 0);
    EXPECT_EQ(Scan(u"5", u"%l", &value), 0);
}

} // namespace
