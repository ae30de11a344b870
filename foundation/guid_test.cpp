/*
 * Tests the identifier type: parsing and printing, the stricter validity check, hexadecimal
 * digits, random creation, copying and comparison. Most tests run a table of cases through the
 * narrow-text functions and, where there is one, the wide-string form, which must agree. Two
 * helpers turn bytes and wide strings into standard types that compare directly and print readably
 * on failure.
 */
#include "foundation/guid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/wide_string.h"

namespace {

// Widened to int so that a failure prints numbers instead of characters.
std::vector<int> GuidBytes(const cGUID& id) {
    return std::vector<int>(id.bytes, id.bytes + 16);
}

// Keeps only the low byte of each unit, which loses nothing for the digits and dashes of a printed
// identifier.
std::string NarrowUnits(const cWString& s) {
    std::string out;
    for (int32_t i = 0; i < s.Length(); ++i) {
        out.push_back(char(s[i]));
    }
    return out;
}

TEST(GuidTest, TextRoundTrips) {
    // The printed text is separate from the input because upper-case digits are accepted but come
    // back in lower case.
    struct Case {
        const char* text;
        std::vector<int> bytes;
        const char* printed;
    };
    const std::vector<Case> cases = {
        {"331cd636-bc40-11d7-8381-00105aafaaab",
         {0x33, 0x1c, 0xd6, 0x36, 0xbc, 0x40, 0x11, 0xd7, 0x83, 0x81, 0x00, 0x10, 0x5a, 0xaf, 0xaa, 0xab},
         "331cd636-bc40-11d7-8381-00105aafaaab"},
        {"331CD636-BC40-11D7-8381-00105AAFAAAB",
         {0x33, 0x1c, 0xd6, 0x36, 0xbc, 0x40, 0x11, 0xd7, 0x83, 0x81, 0x00, 0x10, 0x5a, 0xaf, 0xaa, 0xab},
         "331cd636-bc40-11d7-8381-00105aafaaab"},
        {"00000000-0000-0000-0000-000000000000", std::vector<int>(16, 0), "00000000-0000-0000-0000-000000000000"},
        {"ffffffff-FFFF-ffff-FFFF-ffffffffffff", std::vector<int>(16, 0xff), "ffffffff-ffff-ffff-ffff-ffffffffffff"},
        {"01234567-89ab-cdef-0123-456789abcdef",
         {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef},
         "01234567-89ab-cdef-0123-456789abcdef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        cGUID fromText;
        EXPECT_TRUE(fromText.FromText(c.text));
        EXPECT_EQ(GuidBytes(fromText), c.bytes);
        EXPECT_EQ(NarrowUnits(fromText.ToText()), c.printed);
        EXPECT_EQ(NarrowUnits(fromText.ToString()), c.printed);
        // Parse and FromText share ParseDigits, so both must give the same bytes.
        EXPECT_EQ(GuidBytes(cGUID::Parse(c.text)), c.bytes);

        // The same text as a wide string: FromString narrows it again and must end at the same
        // identifier.
        const cWString wide = MultiByteToWString(c.text, 0);
        cGUID fromString;
        EXPECT_TRUE(fromString.FromString(wide));
        EXPECT_TRUE(cGUID::Equals(fromString, fromText));
        EXPECT_TRUE(cGUID::IsValidString(wide));
    }

    // Constants can be made at compile time.
    constexpr cGUID kConstant = cGUID::Parse("9a7fbdc1-6895-4d0e-aa4e-31901a4ce0af");
    // Evaluated by the compiler: the text begins with 9a and ends with af, which shows that bytes
    // are stored in text order.
    static_assert(kConstant.bytes[0] == 0x9a && kConstant.bytes[15] == 0xaf);
}

TEST(GuidTest, ParsingTextThatIsNoIdentifier) {
    struct Case {
        const char* text;
        bool parsed;
    };
    // The dash positions are not read; a missing digit or a short text gives the unset identifier.
    const std::vector<Case> cases = {
        {"331cd636xbc40 11d7_8381-00105aafaaab", true},
        {"331cd636-bc40-11d7-8381-00105aafaaab and more", true},
        {"331cd636-bc40-11d7-8381-00105aafaaa", false},
        {"331cd636-bc40-11d7-8381-00105aafaagb", false},
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        cGUID id;
        // Starts from a random identifier, so the unset check below proves that a refused text
        // clears the old value; a fresh cGUID would be unset anyway.
        id.Create();
        EXPECT_EQ(id.FromText(c.text), c.parsed);
        if (c.parsed) {
            // Digits are read at fixed positions, so both the row with other separators and the
            // row with trailing words give this same identifier.
            EXPECT_EQ(NarrowUnits(id.ToText()), "331cd636-bc40-11d7-8381-00105aafaaab");
        } else {
            // In the row with 'g' the first 15 bytes parse before the last one fails. FromText
            // parses into a local identifier, so none of them remain.
            EXPECT_FALSE(id.IsSet());
        }
    }
}

TEST(GuidTest, IsValidText) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Stricter than FromText, which ignores the dash positions and anything after the 36th
    // character. In the row with the moved dash, position 23 holds '0' and the check stops there.
    const std::vector<Case> cases = {
        {"331cd636-bc40-11d7-8381-00105aafaaab", true},
        {"331CD636-bc40-11D7-8381-00105aAfAaAb", true},   // mixed case
        {"331cd636-bc40-11d7-8381-00105aafaaa", false},   // 35 characters
        {"331cd636-bc40-11d7-8381-00105aafaaabc", false}, // 37 characters
        {"331cd636-bc40-11d7-83810-0105aafaaab", false},  // dash moved
        {"331cd636bbc40-11d7-8381-00105aafaaab", false},  // dash missing
        {"331cd636-bc40-11d7-8381+00105aafaaab", false},  // other separator
        {"331cd636-bc40-11d7-8381-00105aafaagb", false},  // 'g'
        {"331cd63 -bc40-11d7-8381-00105aafaaab", false},  // space
        {"-31cd636-bc40-11d7-8381-00105aafaaab", false},  // dash in a digit place
        {"", false},
        {nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(cGUID::IsValidText(c.text), c.valid);
        // The null row is tried only as narrow text; it has no wide form to convert.
        if (c.text != nullptr) {
            EXPECT_EQ(cGUID::IsValidString(MultiByteToWString(c.text, 0)), c.valid);
        }
    }

    // The length is of UTF-16 units: a non-ASCII digit lookalike fails either way.
    const char16_t wide[] = u"331cd636-bc40-11d7-8381-00105aafaa\u00e9b";
    // The string has 36 units, so it passes the length check and is refused only when its narrow
    // copy is examined.
    EXPECT_FALSE(cGUID::IsValidString(cWString(wide)));
}

TEST(GuidTest, HexDigitValue) {
    // Besides the ends of each range, the rows take the characters just outside them: '/' and ':'
    // around the decimal digits, '@' and 'G' around the capitals, '`' and 'g' around the small
    // letters.
    const std::vector<std::pair<int32_t, int32_t>> cases = {
        {'0', 0},  {'9', 9},  {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15},  {'G', -1},    {'g', -1},
        {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {0, -1},   {0xE9, -1}, {0xFF10, -1},
    };
    for (const auto& [c, v] : cases) {
        EXPECT_EQ(HexDigitValue(c), v) << c;
    }
}

// Identifiers are drawn from a pool refilled from the random source: across several refills, and on several threads
// at once, none repeats and none is empty.
TEST(GuidTest, CreatedIdentifiersAreDistinctAcrossPoolRefillsAndThreads) {
    // One fill of 4096 bytes serves 4096 / 16 = 256 identifiers, so each thread fills its pool at
    // its 1st, 257th, 513th and 769th.
    constexpr int kPerThread = 1000; // about four refills of the pool
    // One list per thread, created before the threads start. Each thread appends only to its own
    // list, so no lock is needed.
    std::vector<std::vector<std::string>> made(3);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < made.size(); ++t) {
        // The index is captured by value because the loop changes it while the threads run.
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kPerThread; ++i) {
                cGUID id;
                id.Create();
                // An unset identifier is recorded as an empty string and reported after the
                // threads have ended.
                made[t].push_back(id.IsSet() ? NarrowUnits(id.ToText()) : std::string());
            }
        });
    }
    // Joining must come before the lists are read, and destroying a thread that is still joinable
    // would end the program.
    for (std::thread& thread : threads) {
        thread.join();
    }
    std::set<std::string> seen;
    for (const std::vector<std::string>& list : made) {
        for (const std::string& text : list) {
            EXPECT_FALSE(text.empty());
            // The set spans all threads, so this catches a repeat within one thread as well as
            // between two.
            EXPECT_TRUE(seen.insert(text).second) << text;
        }
    }
    EXPECT_EQ(seen.size(), made.size() * kPerThread);
}

TEST(GuidTest, CreateCopyAndCompare) {
    cGUID none;
    EXPECT_FALSE(none.IsSet());

    cGUID a;
    cGUID b;
    a.Create();
    b.Create();
    EXPECT_TRUE(a.IsSet());
    // Two separate draws of 16 random bytes; a chance match is too unlikely to matter.
    EXPECT_TRUE(cGUID::Differs(a, b));
    EXPECT_FALSE(cGUID::Equals(a, b));
    EXPECT_NE(a, b);

    cGUID c;
    cGUID::Copy(c, a);
    EXPECT_TRUE(cGUID::Equals(c, a));
    EXPECT_EQ(c, a);

    // Any single non-zero byte sets the identifier, and any differing byte makes two differ.
    for (int i = 0; i < 16; ++i) {
        cGUID one;
        one.bytes[i] = 1;
        EXPECT_TRUE(one.IsSet()) << i;
        cGUID other = c;
        // Flipping the top bit changes the byte whatever its random value is, whereas assigning a
        // fixed value could happen to match it.
        other.bytes[i] ^= 0x80;
        EXPECT_TRUE(cGUID::Differs(other, c)) << i;
    }
}

} // namespace
