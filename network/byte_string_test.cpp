/*
 * Exercises cByteString through its public calls, checking both the resulting text and which
 * buffer holds it. Equal Text() pointers mean two values share a buffer; different ones mean a
 * write took its own. Several cases pass a value's own text as the source, which forces a new
 * buffer even when the old one has room.
 */
#include "network/byte_string.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/wide_string.h"

namespace {

TEST(ByteString, DefaultValuesShareTheUncountedEmptyInstance) {
    const cByteString a;
    const cByteString b = a;
    EXPECT_TRUE(a.IsSharedEmpty());
    EXPECT_TRUE(b.IsSharedEmpty());
    EXPECT_EQ(a.Text(), b.Text());
    EXPECT_STREQ(a.Text(), "");
    EXPECT_EQ(a.Length(), 0);
    EXPECT_EQ(a.Capacity(), 1);
    // Two values point at this buffer, yet its count has not moved, because AddRef and Release
    // skip the shared empty buffer.
    EXPECT_EQ(a.References(), cByteString::kSharedEmptyReferences);
}

TEST(ByteString, CopiesShareOneBufferAndWritesCopyOnWrite) {
    cByteString a("signature");
    EXPECT_EQ(a.References(), 1);
    cByteString b = a;
    EXPECT_EQ(a.Text(), b.Text());
    EXPECT_EQ(a.References(), 2);

    // A write through one copy must not show through the other.
    b.Assign("changed");
    EXPECT_NE(a.Text(), b.Text());
    EXPECT_EQ(a.View(), "signature");
    EXPECT_EQ(b.View(), "changed");
    EXPECT_EQ(a.References(), 1);
    EXPECT_EQ(b.References(), 1);

    // An unshared buffer with room is reused in place.
    const char* before = b.Text();
    b.Assign("short");
    EXPECT_EQ(b.Text(), before);
    EXPECT_EQ(b.View(), "short");
}

TEST(ByteString, PoolBlocksReturnWhenTheLastValueGoes) {
    // Measured as a difference, since the pool serves the whole class and other live values would
    // count too.
    const int32_t before = cByteString::PoolLiveCount();
    {
        cByteString a("one");
        cByteString b("two");
        cByteString c = a;
        // c still shares a's block here, so the append cannot work in place and takes the third
        // block.
        c += b;
        EXPECT_EQ(cByteString::PoolLiveCount(), before + 3);
    }
    EXPECT_EQ(cByteString::PoolLiveCount(), before);
}

TEST(ByteString, AssignKeepsAMinimumCapacityAndCopiesFromItsOwnText) {
    cByteString a;
    a.Assign("abc", -1, 200);
    // Capacity is derived from the size the pool grants, which may exceed the request, so only a
    // lower bound is checked.
    EXPECT_GE(a.Capacity(), 200);
    EXPECT_EQ(a.View(), "abc");

    cByteString b("0123456789");
    b.Assign(b.Text() + 4, 3); // the source lies inside the buffer
    EXPECT_EQ(b.View(), "456");

    // The explicit length carries the NUL at index 4 into the text; with -1, strlen would stop
    // there.
    cByteString c("with\0nul", 8);
    EXPECT_EQ(c.Length(), 8);
    EXPECT_EQ(c.View(), std::string_view("with\0nul", 8));
}

// The buffer declares four bytes of text and the rest follows in the block: each write path places the terminator
// far past those four (a compiler's bounds checker used to report these writes as out of bounds).
TEST(ByteString, EveryWritePathTerminatesTextsBeyondTheDeclaredArray) {
    struct cCase {
        const char* what;
        cByteString (*make)();
        std::string_view expected;
    };
    const std::vector<cCase> cases = {
        {"constructor", [] { return cByteString("signature text"); }, "signature text"},
        {"assign in place",
         [] {
             cByteString s("0123456789abcdef");
             s.Assign("fedcba9876");
             return s;
         },
         "fedcba9876"},
        {"concat in place",
         [] {
             cByteString s;
             s.Assign("head", -1, 64);
             s.Concat(s.Text(), s.Length(), "-and-tail", -1);
             return s;
         },
         "head-and-tail"},
        {"concat into a new buffer", [] { return cByteString("left side") + "right side"; }, "left sideright side"},
        {"resize",
         [] {
             cByteString s("abcdefghij");
             s.Resize(7);
             return s;
         },
         "abcdefg"},
        {"replace all",
         [] {
             cByteString s("a-b-c-d-e");
             s.ReplaceAll("-", "--");
             return s;
         },
         "a--b--c--d--e"},
    };
    for (const cCase& c : cases) {
        const cByteString s = c.make();
        EXPECT_EQ(s.View(), c.expected) << c.what;
        EXPECT_EQ(s.Text()[s.Length()], 0) << c.what;
    }
}

TEST(ByteString, ConcatAndPlusHandleOverlappingSources) {
    cByteString a("abc");
    a.Concat(a.Text(), a.Length(), a.Text(), a.Length());
    EXPECT_EQ(a.View(), "abcabc");

    cByteString b("head");
    // Room for 64 bytes rules out size as the cause of a new buffer: the 6-byte result below would
    // fit, but its source lies inside the buffer.
    b.Assign("head", -1, 64);
    b.Concat(b.Text(), b.Length(), b.Text() + 1, 2); // appending a piece of itself
    EXPECT_EQ(b.View(), "headea");

    cByteString c("x");
    // operator+= holds a second reference to the same buffer while it runs, so this append builds
    // a new one.
    c += c;
    c += "yz";
    EXPECT_EQ(c.View(), "xxyz");

    const cByteString d = cByteString("left") + cByteString("right") + "!";
    EXPECT_EQ(d.View(), "leftright!");
    EXPECT_TRUE((cByteString() + "").IsSharedEmpty());
}

TEST(ByteString, Find) {
    const cByteString text("abcabcab");
    struct cCase {
        int32_t start;
        int32_t length;
        const char* pattern;
        int32_t expected;
    };
    // A backward search begins at length + start + 1 - pattern length: start -3 with "ab" gives 8
    // - 3 + 1 - 2 = 4, and stepping down finds 3. For "a", start -8 gives index 0, while -9 gives
    // -1 and nothing is compared. With length 5, the "abc" at 3 is missed because it ends past the
    // limit.
    const std::vector<cCase> cases = {
        {0, 8, "abc", 0},  {1, 8, "abc", 3},        {4, 8, "abc", -1}, {0, 8, "ab", 0},
        {7, 8, "b", 7},    {0, 5, "abc", 0},        {1, 5, "abc", -1}, {-1, 8, "ab", 6},
        {-1, 8, "abc", 3}, {-3, 8, "ab", 3},        {-1, 8, "x", -1},  {0, 8, "", -1},
        {0, 0, "a", -1},   {0, 8, "abcabcabc", -1}, {-8, 8, "a", 0},   {-9, 8, "a", -1},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(text.Find(c.start, c.length, c.pattern, -1), c.expected)
            << "start " << c.start << " length " << c.length << " pattern '" << c.pattern << "'";
    }
    EXPECT_EQ(cByteString().Find("a"), -1);
}

TEST(ByteString, ResizeKeepsWhatFitsAndZeroFillsGrowth) {
    cByteString a("abcdef");
    cByteString shared = a;
    a.Resize(3);
    EXPECT_EQ(a.View(), "abc");
    EXPECT_EQ(shared.View(), "abcdef");
    a.Resize(5);
    EXPECT_EQ(a.View(), std::string_view("abc\0\0", 5));
    EXPECT_EQ(a.Text()[5], 0);
    // The buffer is a's own by now, so it is kept with length 0 rather than swapped for the shared
    // empty one.
    a.Resize(0);
    EXPECT_EQ(a.Length(), 0);
    EXPECT_STREQ(a.Text(), "");
}

TEST(ByteString, ReplaceAll) {
    struct cCase {
        const char* text;
        const char* pattern;
        const char* replacement;
        int32_t count;
        const char* expected;
    };
    // The search resumes behind each match: in "aaa" the match at 0 leaves only index 2, giving
    // "ba". Removing "abc" twice leaves 6 + 2 * (0 - 3) = 0 bytes.
    const std::vector<cCase> cases = {
        {"a b c", " ", "%20", 2, "a%20b%20c"},
        {"aaaa", "aa", "b", 2, "bb"}, // left to right, without overlap
        {"aaa", "aa", "b", 1, "ba"},
        {"abc", "x", "y", 0, "abc"},
        {"abc", "", "y", 0, "abc"},
        {"abcabc", "abc", "", 2, ""},
        {"", "a", "b", 0, ""},
        {"line\r\nline\r\n", "\r\n", "\n", 2, "line\nline\n"},
    };
    for (const cCase& c : cases) {
        cByteString text(c.text);
        const cByteString before = text;
        EXPECT_EQ(text.ReplaceAll(c.pattern, c.replacement), c.count) << c.text;
        EXPECT_EQ(text.View(), c.expected) << c.text;
        EXPECT_EQ(before.View(), c.text) << "a shared copy must keep its text";
    }
}

TEST(ByteString, FromIntAndFromWide) {
    EXPECT_EQ(cByteString::FromInt(-42).View(), "-42");
    EXPECT_EQ(cByteString::FromInt(255, "%04X").View(), "00FF");
    // The same 32 bits read as unsigned: 4294967296 - 18 = 4294967278.
    EXPECT_EQ(cByteString::FromInt(-18, "%u").View(), "4294967278");
    // 100 characters do not fit FromInt's 64-byte local array, so the text is printed again,
    // straight into an allocated buffer.
    EXPECT_EQ(cByteString::FromInt(7, "%0100d").Length(), 100);

    EXPECT_EQ(cByteString::FromWide(cWString(u"caf\u00e9 \u4e16"), true).View(), "caf\xc3\xa9 \xe4\xb8\x96");
    EXPECT_EQ(cByteString::FromWide(cWString(u"abc"), false).View(), "abc");
    EXPECT_TRUE(cByteString::FromWide(cWString(), true).IsSharedEmpty());
}

} // namespace
