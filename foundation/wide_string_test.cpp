/*
 * Checks the wide string class, its ranges, its narrow copies and the block pool beneath them,
 * mostly through tables of inputs and expected results run in a loop. Small helpers turn strings,
 * ranges and lists into standard containers, so that a failed check prints readable values. Many
 * tests also pin down which buffer a string holds, by comparing Text() pointers and capacities, so
 * a change in allocation policy shows up here even when the text stays right. The pool tests
 * depend on state shared by the whole process: the count of live blocks and whether the pool
 * exists at all. They therefore measure against a starting value, or skip a check when strings
 * made elsewhere hold the pool.
 */
#include "foundation/wide_string.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/small_block_pool.h"
#include "foundation/wide_string_list.h"

namespace {

std::u16string Units(size_t n, char16_t c = u'x') {
    return std::u16string(n, c);
}

// The length is passed explicitly, so the copy does not depend on finding a terminator.
cWString Make(const std::u16string& text) {
    return cWString(text.c_str(), int32_t(text.size()));
}

std::u16string Str(const cWString& s) {
    return std::u16string(s.View());
}

// A negative length is clamped to 0, since the cast to size_t would turn it into a huge count.
std::u16string Str(const cWSubString& range) {
    return std::u16string(range.Text(), size_t(range.Length() > 0 ? range.Length() : 0));
}

std::vector<std::u16string> Items(const cWStringList& list) {
    std::vector<std::u16string> items;
    for (int32_t i = 0; i < list.Count(); ++i) {
        items.push_back(Str(list[i]));
    }
    return items;
}

// Reduces a comparison result to -1, 0 or 1, for tests that fix the order but not the exact
// difference.
int Sign(int32_t v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// --- buffers, capacities and copies ---

TEST(WideStringBuffer, CapacityFollowsPowerOfTwoBlocks) {
    struct cCase {
        size_t length;
        int32_t capacity;
    };
    const std::vector<cCase> cases = {
        {0, 6},       {1, 6},       {6, 6},       {7, 22},      {22, 22},     {23, 54},
        {54, 54},     {55, 118},    {118, 118},   {119, 246},   {246, 246},   {247, 502},
        {1014, 1014}, {2038, 2038}, {2039, 4086}, {4086, 4086}, {4087, 8182},
    };
    for (const cCase& c : cases) {
        const cWString s = Make(Units(c.length));
        EXPECT_EQ(s.Capacity(), c.capacity) << "length " << c.length;
        EXPECT_EQ(s.Length(), int32_t(c.length));
        // The terminator lies just past the length, even when the text fills the whole capacity.
        EXPECT_EQ(s.Text()[c.length], 0);
    }
}

// Two kinds of empty string exist. A default one points at a shared buffer of capacity 1, while
// one built from u"" or emptied by Remove has a buffer of its own. Code that writes through the
// buffer has to tell them apart, or it would change what other default strings read.
TEST(WideStringBuffer, EmptyStringsAndTheSharedBuffer) {
    const cWString byDefault;
    EXPECT_TRUE(byDefault.IsSharedEmpty());
    EXPECT_EQ(byDefault.Length(), 0);
    EXPECT_EQ(byDefault.Capacity(), 1);
    EXPECT_EQ(byDefault.Text()[0], 0);

    const cWString fromEmptyText(u"");
    EXPECT_FALSE(fromEmptyText.IsSharedEmpty());
    EXPECT_EQ(fromEmptyText.Capacity(), 6);
    EXPECT_EQ(fromEmptyText.Length(), 0);

    // A null text counts as empty. Which of the two kinds of empty results is left open here.
    const cWString fromNull(nullptr);
    EXPECT_EQ(fromNull.Length(), 0);
    EXPECT_EQ(fromNull.Text()[0], 0);

    cWString removed(u"abc");
    removed.Remove(0, 3);
    EXPECT_EQ(removed.Length(), 0);
    EXPECT_EQ(removed.Text()[0], 0);
    EXPECT_FALSE(removed.IsSharedEmpty());

    // Copying an empty string leaves a target without buffer on the shared one, and empties a target's own buffer.
    cWString target;
    target = fromEmptyText;
    EXPECT_TRUE(target.IsSharedEmpty());
    cWString withBuffer(u"hello");
    const char16_t* before = withBuffer.Text();
    withBuffer = byDefault;
    EXPECT_EQ(withBuffer.Text(), before);
    EXPECT_EQ(withBuffer.Length(), 0);
    EXPECT_EQ(withBuffer.Text()[0], 0);

    const cWString copyOfDefault(byDefault);
    EXPECT_TRUE(copyOfDefault.IsSharedEmpty());
}

// Assignment keeps the target's buffer when the new text fits and replaces it when it does not: 5
// characters fit the capacity of 22, 30 need the next size, 54.
TEST(WideStringBuffer, CopyReusesOrReplacesTheTargetBuffer) {
    cWString target = Make(Units(20));
    ASSERT_EQ(target.Capacity(), 22);
    const char16_t* original = target.Text();

    const cWString five(u"abcde");
    target = five;
    EXPECT_EQ(target.Text(), original);
    EXPECT_EQ(Str(target), u"abcde");
    EXPECT_EQ(target.Capacity(), 22);

    const cWString thirty = Make(Units(30, u'y'));
    target = thirty;
    EXPECT_EQ(target.Capacity(), 54);
    EXPECT_EQ(Str(target), Units(30, u'y'));

    // A new buffer is sized for the source's length, not its capacity.
    cWString big = Make(Units(100));
    // The length drops from 100 to 3 while the buffer stays large, so the copy's capacity of 6 can
    // come only from the length.
    big.Remove(3, 97);
    cWString copy(big);
    EXPECT_EQ(copy.Capacity(), 6);
    EXPECT_EQ(Str(copy), u"xxx");

    // Assigning a string to itself changes nothing.
    cWString self(u"same");
    const char16_t* selfText = self.Text();
    // The assignment goes through a reference to the same object. If it released or cleared the
    // target first, the source text would be lost with it.
    cWString& alias = self;
    self = alias;
    EXPECT_EQ(self.Text(), selfText);
    EXPECT_EQ(Str(self), u"same");
}

TEST(WideStringBuffer, AssignFromTextInsideTheString) {
    cWString s(u"abcdef");
    const char16_t* buffer = s.Text();
    // Source and target overlap in one buffer, so the characters must be moved in a way that
    // allows for overlap, and the buffer must not be released before it is read.
    s = s.Text() + 2;
    EXPECT_EQ(Str(s), u"cdef");
    EXPECT_EQ(s.Text(), buffer);

    cWString t(u"xyz");
    t = nullptr;
    EXPECT_EQ(t.Length(), 0);
}

// Moving hands over the buffer itself: b ends up with the pointer a had, and a falls back to the
// shared empty buffer. The source can then be assigned to again like a new string.
TEST(WideStringBuffer, MoveLeavesTheSourceEmptyAndUsable) {
    cWString a(u"moving");
    const char16_t* text = a.Text();
    cWString b(static_cast<cWString&&>(a));
    EXPECT_EQ(b.Text(), text);
    EXPECT_TRUE(a.IsSharedEmpty());
    a = u"again";
    EXPECT_EQ(Str(a), u"again");
    // Here b already owns a buffer. The test fixes just that a ends up empty, not which buffer it
    // holds afterwards.
    b = static_cast<cWString&&>(a);
    EXPECT_EQ(Str(b), u"again");
    EXPECT_EQ(a.Length(), 0);
}

TEST(WideStringBuffer, AppendGrowsAtClassBoundaries) {
    cWString s;
    std::u16string expected;
    // Starting from null makes the first append count as a replacement, which it is: the string
    // leaves the shared buffer for one of its own.
    const char16_t* previous = nullptr;
    int replacements = 0;
    for (int i = 0; i < 60; ++i) {
        s += char16_t(u'a' + i % 26);
        expected += char16_t(u'a' + i % 26);
        // The pointer changes with characters 1, 7, 23 and 55, each the first that no longer fits
        // the buffer before it.
        if (s.Text() != previous) {
            ++replacements;
            previous = s.Text();
        }
    }
    EXPECT_EQ(Str(s), expected);
    EXPECT_EQ(replacements, 4); // capacities 6, 22, 54, 118
    EXPECT_EQ(s.Capacity(), 118);
}

TEST(WideStringBuffer, AppendAndPrependForms) {
    cWString s(u"mid");
    s.Prepend(u"<<");
    s += u">>";
    // With an explicit count, just the first 2 of the 5 characters are added.
    s.Append(u"12345", 2);
    EXPECT_EQ(Str(s), u"<<mid>>12");

    // Appending or prepending the string's own text takes a new buffer and reads the old one correctly.
    cWString twice(u"ab");
    twice += twice;
    EXPECT_EQ(Str(twice), u"abab");
    cWString front(u"xyz");
    // The source is "yz" inside the string being changed. Shifting the old text right before
    // reading it would corrupt the part to insert.
    front.Prepend(front.Text() + 1, 2);
    EXPECT_EQ(Str(front), u"yzxyz");

    cWString empty;
    empty.Prepend(u"");
    EXPECT_EQ(empty.Length(), 0);
    cWString grown(u"abc");
    // 10 + 3 = 13 characters exceed the capacity of 6, so the string moves to a buffer of 22.
    grown.Prepend(Units(10).c_str());
    EXPECT_EQ(Str(grown), Units(10) + u"abc");
    EXPECT_EQ(grown.Capacity(), 22);

    EXPECT_EQ(Str(cWString(u"a") + cWString(u"b")), u"ab");
    EXPECT_EQ(Str(cWString(u"a") + u"bc"), u"abc");
    EXPECT_EQ(Str(u"ab" + cWString(u"c")), u"abc");
    EXPECT_EQ((cWString() + cWString()).Length(), 0);

    // With a range: only its characters, also from the middle of the same string; an invalid range adds nothing.
    cWString source(u"abcdef");
    EXPECT_EQ(Str(cWString(u"x") + source.Mid(1, 3)), u"xbcd");
    EXPECT_EQ(Str(source + source.Mid(2, 2)), u"abcdefcd");
    // Mid(4, 9) would end at 13 in a string of 6. It is not shortened to "ef" but is invalid as a
    // whole, so nothing is added.
    EXPECT_EQ(Str(source + source.Mid(4, 9)), u"abcdef");
    EXPECT_EQ((cWString() + source.Left(0)).Length(), 0);
}

// ResizeBuffer sets the length at once, before the new characters exist. The old text is kept, but
// the caller must fill the rest and write the terminator at the new length before the string is
// read as text.
TEST(WideStringBuffer, ResizeBufferKeepsTheTextAndSetsTheLength) {
    cWString s(u"abc");
    char16_t* out = s.ResizeBuffer(10);
    EXPECT_EQ(s.Length(), 10);
    EXPECT_EQ(s.Capacity(), 22);
    EXPECT_EQ(std::u16string(out, 3), u"abc");
    for (int i = 3; i < 10; ++i) {
        out[i] = u'-';
    }
    out[10] = 0;
    EXPECT_EQ(Str(s), u"abc-------");

    cWString fromDefault;
    char16_t* fresh = fromDefault.ResizeBuffer(2);
    // A default string must get its own buffer first, because the caller is about to write into
    // the returned memory.
    EXPECT_FALSE(fromDefault.IsSharedEmpty());
    fresh[0] = u'o';
    fresh[1] = u'k';
    fresh[2] = 0;
    EXPECT_EQ(Str(fromDefault), u"ok");
}

TEST(WideStringBuffer, CopyWideTextTerminates) {
    // The buffer starts full of letters, so a missing terminator after the 2 copied characters
    // would leave "cdefg" visible behind "xy".
    char16_t buffer[8] = {u'a', u'b', u'c', u'd', u'e', u'f', u'g', 0};
    CopyWideText(u"xy", buffer, 2);
    EXPECT_EQ(std::u16string(buffer), u"xy");
    char16_t same[4] = {u'p', u'q', u'r', 0};
    // Source and target are the same address: the copy changes nothing and the terminator at index
    // 1 cuts "pqr" to "p".
    CopyWideText(same, same, 1);
    EXPECT_EQ(std::u16string(same), u"p");
}

// --- search ---

TEST(WideStringSearch, Find) {
    struct cCase {
        const char16_t* text;
        const char16_t* pattern;
        int32_t start;
        int32_t expected;
    };
    const std::vector<cCase> cases = {
        {u"abcabc", u"bc", 0, 1},    {u"abcabc", u"bc", 2, 4},  {u"abcabc", u"bc", -1, 4},  {u"abcabc", u"bc", -3, 1},
        {u"abcabc", u"bc", -2, 1},   {u"abcabc", u"bc", 5, -1}, {u"abcabc", u"abc", -1, 3}, {u"abcabc", u"abc", -4, 0},
        {u"abcabc", u"abc", -7, -1}, {u"abcabc", u"", 0, -1},   {u"", u"a", 0, -1},         {u"abc", u"abcd", 0, -1},
        {u"abc", u"c", 2, 2},        {u"abc", u"c", 99, -1},    {u"aaa", u"aa", 1, 1},
    };
    for (const cCase& c : cases) {
        const cWString s(c.text);
        EXPECT_EQ(s.Find(c.pattern, c.start), c.expected)
            << "'" << cNarrowText(c.text).Data() << "' for '" << cNarrowText(c.pattern).Data() << "' from " << c.start;
        EXPECT_EQ(s.Find(cWString(c.pattern), c.start), c.expected);
    }
    // Only positions below the given length are searched.
    const cWString s(u"abcabc");
    // The second argument cuts the search to "abca", so the last "bc" is the one at 1, not at 4. A
    // pattern length of -1 means the pattern runs to its NUL.
    EXPECT_EQ(s.Find(0, 4, u"bc", -1), 1);
    EXPECT_EQ(s.Find(2, 4, u"bc", -1), -1);
    // A pattern length of 2 compares just "bc" and ignores the X.
    EXPECT_EQ(s.Find(0, 6, u"bcX", 2), 1);
}

// Negative starts follow the same rule as in Find with a pattern of length 1: for "a/b/c", -3
// allows index 2 at most, which gives 1, and -5 leaves just index 0.
TEST(WideStringSearch, FindChar) {
    struct cCase {
        const char16_t* text;
        char16_t c;
        int32_t start;
        int32_t expected;
    };
    const std::vector<cCase> cases = {
        {u"a/b/c", u'/', 0, 1},  {u"a/b/c", u'/', 2, 3},   {u"a/b/c", u'/', -1, 3},
        {u"a/b/c", u'/', -3, 1}, {u"a/b/c", u'/', -5, -1}, {u"a/b/c", u'x', 0, -1},
        {u"", u'a', 0, -1},      {u"a/b/c", u'/', 9, -1},  {u"a/b/c", u'a', -5, 0},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(cWString(c.text).FindChar(c.c, c.start), c.expected) << c.start;
    }
}

// MatchAt tests one place instead of searching, and returns the length of the match, not its
// position. A start of 0 or more is where the match begins; a negative one fixes where it ends, at
// length + start + 1. For the 18 characters here, -8 means an end at 11, where "body" ends.
TEST(WideStringSearch, MatchAt) {
    struct cCase {
        int32_t start;
        // Ties the other side of the match to the edge of the string. From a start of 0 or more
        // the match must reach the end, so "body" at 7 fails; from a negative start it must begin
        // at 0, so "suffix" fails with -1 while the whole text passes.
        bool anchored;
        const char16_t* pattern;
        int32_t expected;
    };
    const cWString s(u"prefix.body.suffix");
    const std::vector<cCase> cases = {
        {0, false, u"prefix", 6},  {7, false, u"body", 4},     {7, true, u"body", -1},
        {12, true, u"suffix", 6},  {-1, false, u"suffix", 6},  {-1, false, u"fix", 3},
        {-8, false, u"body", 4},   {-1, true, u"suffix", -1},  {-1, true, u"prefix.body.suffix", 18},
        {-13, true, u"prefix", 6}, {-12, true, u"prefix", -1}, {0, false, u"", -1},
        {15, false, u"fixes", -1}, {-20, false, u"p", -1},     {1, false, u"prefix", -1},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(s.MatchAt(c.start, s.Length(), c.anchored, c.pattern, -1), c.expected)
            << c.start << " " << c.anchored << " " << cNarrowText(c.pattern).Data();
    }
    EXPECT_EQ(cWString().MatchAt(0, 0, false, u"a", -1), -1);
}

// After a hit the search moves on by one character, so "aaaa" holds "aa" at 0, 1 and 2. ReplaceAll
// steps over the whole match instead and finds 2 in the same text. An empty pattern counts as 0.
TEST(WideStringSearch, CountCountsOverlappingOccurrences) {
    struct cCase {
        const char16_t* text;
        const char16_t* pattern;
        int32_t expected;
    };
    const std::vector<cCase> cases = {
        {u"aaaa", u"aa", 3}, {u"aaa", u"aa", 2}, {u"abcabc", u"abc", 2},
        {u"abc", u"", 0},    {u"", u"a", 0},     {u"abc", u"abcd", 0},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(cWString(c.text).Count(c.pattern), c.expected);
        EXPECT_EQ(cWString(c.text).Count(cWString(c.pattern)), c.expected);
    }
}

// --- ranges ---

TEST(WideStringRange, RangesOfAString) {
    // The ranges in the table refer to this object, so it must outlive them and stay unchanged
    // while they are checked.
    cWString s(u"key=value=more");
    struct cCase {
        const char* name;
        cWSubString range;
        // Invalid ranges report start 0 and empty text, so this flag alone tells them from a valid
        // empty range at the start.
        bool invalid;
        int32_t start;
        const char16_t* text;
    };
    const std::vector<cCase> cases = {
        {"Mid", s.Mid(4, 5), false, 4, u"value"},
        {"Mid at end", s.Mid(14, 0), false, 14, u""},
        {"Mid past end", s.Mid(10, 5), true, 0, u""},
        {"Mid negative", s.Mid(-1, 2), true, 0, u""},
        {"Left", s.Left(3), false, 0, u"key"},
        {"Left too long", s.Left(15), true, 0, u""},
        {"From", s.From(10), false, 10, u"more"},
        {"From end", s.From(14), false, 0, u""},
        {"From past end", s.From(99), false, 0, u""},
        {"From negative", s.From(-1), true, 0, u""},
        {"Tail", s.Tail(4), false, 4, u"value=more"},
        {"Tail negative", s.Tail(-2), true, 0, u""},
        {"AfterIndex", s.AfterIndex(3), false, 4, u"value=more"},
        {"After", s.After(u"="), false, 4, u"value=more"},
        {"After last", s.After(u"=", -1), false, 10, u"more"},
        {"After string", s.After(cWString(u"value")), false, 9, u"=more"},
        {"After missing", s.After(u"#"), true, 0, u""},
        {"AfterChar", s.AfterChar(u'='), false, 4, u"value=more"},
        {"AfterChar last", s.AfterChar(u'=', -1), false, 10, u"more"},
        {"AfterChar missing", s.AfterChar(u'#'), true, 0, u""},
        {"Before", s.Before(u"="), false, 0, u"key"},
        {"Before last", s.Before(cWString(u"="), -1), false, 0, u"key=value"},
        {"Before missing", s.Before(u"#"), false, 0, u""},
        {"BeforeChar", s.BeforeChar(u'='), false, 0, u"key"},
        {"BeforeChar missing", s.BeforeChar(u'#'), false, 0, u""},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(c.range.IsInvalid(), c.invalid) << c.name;
        EXPECT_EQ(c.range.Start(), c.start) << c.name;
        EXPECT_EQ(Str(c.range), std::u16string(c.text)) << c.name;
        if (!c.invalid) {
            // A range keeps a pointer to its string and no copy of the text. The source of an
            // invalid range is not checked.
            EXPECT_EQ(c.range.Source(), &s) << c.name;
        }
        EXPECT_EQ(Str(cWString(c.range)), std::u16string(c.text)) << c.name;
    }
}

// Replace edits the string behind the range. What happens with nothing matched depends on the
// range: Before yields a valid place at 0, so the text is inserted there, while After yields an
// invalid range and leaves the string alone.
TEST(WideStringRange, ReplaceEdgeCases) {
    struct cCase {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. It lets each
        // case build its range on a fresh string.
        cWSubString (*range)(cWString&);
        const char16_t* replacement;
        const char16_t* expected;
    };
    const std::vector<cCase> cases = {
        {"failed Before inserts at the start", [](cWString& s) { return s.Before(u"x"); }, u"z", u"zabc"},
        {"failed After does nothing", [](cWString& s) { return s.After(u"x"); }, u"z", u"abc"},
        {"grow in the middle", [](cWString& s) { return s.Mid(1, 1); }, u"XYZ", u"aXYZc"},
        {"shrink", [](cWString& s) { return s.Mid(0, 2); }, u"", u"c"},
        {"whole", [](cWString& s) { return s.Left(3); }, u"new", u"new"},
        {"append through After at the end", [](cWString& s) { return s.After(u"c"); }, u"!", u"abc!"},
        {"invalid Mid", [](cWString& s) { return s.Mid(2, 5); }, u"z", u"abc"},
    };
    for (const cCase& c : cases) {
        cWString s(u"abc");
        c.range(s).Replace(c.replacement);
        EXPECT_EQ(Str(s), std::u16string(c.expected)) << c.name;
        EXPECT_EQ(s.Text()[s.Length()], 0) << c.name;
    }

    // The buffer is replaced once the new length reaches the capacity.
    cWString s(u"abcd");
    const char16_t* original = s.Text();
    // The length becomes 5, still below the capacity of 6, so the edit is done in place.
    s.Left(0).Replace(u"1");
    EXPECT_EQ(s.Text(), original);
    EXPECT_EQ(Str(s), u"1abcd");
    // The length becomes 6. Though that would just fit, Replace takes a new buffer as soon as the
    // length equals the capacity; the new one has capacity 6 again.
    s.Left(0).Replace(u"2");
    EXPECT_NE(s.Text(), original);
    EXPECT_EQ(Str(s), u"21abcd");
    EXPECT_EQ(s.Capacity(), 6);
    // An empty range at the end works as an append: 6 + 3 = 9 characters move the string to
    // capacity 22.
    s.Mid(6, 0).Replace(u"345");
    EXPECT_EQ(Str(s), u"21abcd345");
    EXPECT_EQ(s.Capacity(), 22);

    // A replacement taken from the string itself.
    cWString own(u"abcdef");
    // The replacement "def" lies in the buffer being edited, and the result of 8 characters needs
    // a new one. The old buffer must stay readable until the text has been copied.
    own.Mid(0, 1).Replace(own.Text() + 3, 3);
    EXPECT_EQ(Str(own), u"defbcdef");

    // A failed Before on a default string creates a buffer; an empty insertion leaves it shared.
    cWString empty;
    empty.Before(u"x").Replace(u"");
    EXPECT_TRUE(empty.IsSharedEmpty());
    empty.Before(u"x").Replace(u"ok");
    EXPECT_EQ(Str(empty), u"ok");

    cWSubString::Invalid().Replace(u"ignored");
    EXPECT_EQ(cWSubString::Invalid().Length(), 0);
    EXPECT_EQ(cWSubString::Invalid().Text()[0], 0);
}

// --- comparison ---

TEST(WideStringCompare, OrdinalForms) {
    struct cCase {
        const char16_t* a;
        const char16_t* b;
        int32_t expected;
    };
    const std::vector<cCase> cases = {
        {u"abc", u"abc", 0},    {u"abc", u"abd", u'c' - u'd'}, {u"abd", u"abc", 1},
        {u"ab", u"abc", -u'c'}, {u"abc", u"ab", u'c'},         {u"", u"", 0},
        {u"", u"a", -u'a'},     {u"B", u"a", u'B' - u'a'},     {u"\xFFFF", u"a", 0xFFFF - u'a'},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(cWString(c.a).Compare(cWString(c.b)), c.expected);
        EXPECT_EQ(cWString(c.a).Compare(c.b), c.expected);
    }
    // A null text orders like an empty one, but the result for a longer string is a plain 1, not
    // the first character.
    EXPECT_EQ(cWString(u"a").Compare(static_cast<const char16_t*>(nullptr)), 1);
    EXPECT_EQ(cWString().Compare(static_cast<const char16_t*>(nullptr)), 0);
    EXPECT_TRUE(cWString(u"a") < cWString(u"b"));
    EXPECT_TRUE(cWString(u"a") == u"a");
    EXPECT_TRUE(cWString(u"a") != cWString(u"a\x0001"));

    // Embedded NULs still order a longer string after its prefix.
    const char16_t withNul[] = {u'a', 0, u'b'};
    EXPECT_GT(cWString(withNul, 3).Compare(cWString(u"a")), 0);
    EXPECT_LT(cWString(u"a").Compare(cWString(withNul, 3)), 0);
}

// When one side is a prefix of the other, ranges return the difference of lengths instead of a
// character value. With a differing character inside the common part, the result is that
// difference, as in 'c' - 'x'.
TEST(WideStringCompare, RangeForms) {
    cWString s(u"abcdef");
    cWString t(u"xxabzz");
    EXPECT_EQ(s.Left(2).Compare(t.Mid(2, 2)), 0);
    EXPECT_EQ(s.Left(3).Compare(t.Mid(2, 2)), 1);  // lengths differ: 3 - 2
    EXPECT_EQ(s.Left(2).Compare(t.Mid(2, 4)), -2); // 2 - 4
    EXPECT_EQ(s.Mid(2, 2).Compare(t.Left(2)), u'c' - u'x');
    EXPECT_EQ(cWString(u"ab").Compare(t.Mid(2, 2)), 0);
    EXPECT_EQ(cWString(u"abc").Compare(t.Mid(2, 2)), 1);

    struct cCase {
        const char16_t* text;
        int32_t expected;
    };
    const cWSubString range = s.Mid(1, 3); // "bcd"
    // Against plain text the two ways of ending differ. If the text runs out first, the result is
    // the range's next character, so "bc" gives 'd'; if the range runs out first, as with "bcde",
    // it is -1.
    const std::vector<cCase> cases = {
        {u"bcd", 0}, {u"bcde", -1}, {u"bce", u'd' - u'e'}, {u"bc", u'd'}, {u"", u'b'}, {u"a", 1},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(range.Compare(c.text), c.expected) << cNarrowText(c.text).Data();
    }
    // A null text returns the range's length, here 3, unlike the string form, which returns 1.
    EXPECT_EQ(range.Compare(static_cast<const char16_t*>(nullptr)), 3);
}

TEST(WideStringCompare, NoCaseFoldsOnlyAscii) {
    struct cCase {
        const char16_t* a;
        const char16_t* b;
        int expectedSign;
    };
    const std::vector<cCase> cases = {
        {u"Hello", u"hELLO", 0},    {u"abc", u"ABD", -1},     {u"Z", u"a", 1}, {u"[", u"a", -1}, // '[' < 'a', 'Z' folds
        {u"\u00C9", u"\u00E9", -1}, {u"ab", u"AB\u00E9", -1}, {u"", u"", 0},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Sign(cWString(c.a).CompareNoCase(cWString(c.b))), c.expectedSign) << cNarrowText(c.a).Data();
        EXPECT_EQ(Sign(cWString(c.a).CompareNoCase(c.b)), c.expectedSign);
        EXPECT_EQ(cWString(c.a).EqualsNoCase(cWString(c.b)), c.expectedSign == 0);
        EXPECT_EQ(cWString(c.a).EqualsNoCase(c.b), c.expectedSign == 0);
    }
    // The count limits the comparison: the first 10 characters agree, and at the 11th one text has
    // ended while the other has a '.'.
    EXPECT_TRUE(cWString(u"README.txt").EqualsNoCase(cWString(u"readme.TXT.bak"), 10));
    EXPECT_FALSE(cWString(u"README.txt").EqualsNoCase(cWString(u"readme.TXT.bak"), 11));
    // With a count of 0 nothing is compared, so the strings are equal.
    EXPECT_EQ(cWString(u"a").CompareNoCase(cWString(u"B"), 0), 0);
}

// A suffix longer than the text fails, an empty suffix matches any text, and a match in the
// middle, as in "a.ini.bak", does not count.
TEST(WideStringCompare, EndsWithNoCase) {
    struct cCase {
        const char16_t* text;
        const char16_t* suffix;
        bool expected;
    };
    const std::vector<cCase> cases = {
        {u"config.INI", u".ini", true},  {u"english.corvana.loc", u".CORVANA.LOC", true},
        {u"ini", u".ini", false},        {u"a.ini.bak", u".ini", false},
        {u"x", u"", true},               {u"", u"", true},
        {u"\u00C9.ini", u"\u00E9.ini", false}, // only ASCII letters fold
    };
    for (const cCase& c : cases)
        EXPECT_EQ(cWString(c.text).EndsWithNoCase(cWString(c.suffix)), c.expected) << cNarrowText(c.text).Data();
}

TEST(WideStringCompare, IsDigits) {
    // An empty string yields false even for a count of 0, while a count of 0 inside a string with
    // text yields true, as the last check shows.
    EXPECT_FALSE(cWString().IsDigits(0, 0));
    EXPECT_TRUE(cWString(u"x123y").IsDigits(1, 3));
    EXPECT_FALSE(cWString(u"x123y").IsDigits(0, 3));
    EXPECT_FALSE(cWString(u"12\u0663").IsDigits(0, 3)); // Arabic-Indic digit is not '0' to '9'
    EXPECT_TRUE(cWString(u"abc").IsDigits(1, 0));
}

// These values fix the exact arithmetic, wraparound included. Changing the types or the order of
// the steps would change the hash even where the result still looks well spread.
TEST(WideStringHash, KnownValuesAndRange) {
    struct cCase {
        const char16_t* text;
        uint32_t size;
        uint32_t expected;
    };
    // "ab" with 101: h = 97, a = 853953945 mod 100 = 45; h = (45 * 97 + 98) mod 101 = 19.
    // "Corvana" with 1000003 makes the multiplier wrap to a negative value (after 'r' and 'n'), and the products
    // wrap in unsigned arithmetic.
    const std::vector<cCase> cases = {
        {u"", 101, 0}, {u"a", 101, 97 % 101}, {u"ab", 101, 19}, {u"Corvana", 1000003, 157785}, {u"zzzzzzzz", 65536, 86},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(cWString(c.text).Hash(c.size), c.expected) << cNarrowText(c.text).Data();
    }
    // The result must stay below the size, because callers can use it as an index. Size 2 is the
    // tightest case: the multiplier is then reduced modulo 1.
    for (int i = 0; i < 200; ++i) {
        const cWString s = cWString::Format(u"key %d \u00E9", i * 7919);
        EXPECT_LT(s.Hash(101), 101u);
        EXPECT_LT(s.Hash(2), 2u);
    }
}

// --- editing in place ---

TEST(WideStringEdit, RemoveForms) {
    struct cCase {
        const char* name;
        void (*edit)(cWString&);
        const char16_t* expected;
    };
    const std::vector<cCase> cases = {
        {"Remove middle", [](cWString& s) { s.Remove(1, 2); }, u"ade"},
        {"Remove past end", [](cWString& s) { s.Remove(4, 3); }, u"abcde"},
        {"Remove negative index", [](cWString& s) { s.Remove(-1, 2); }, u"abcde"},
        {"Remove zero", [](cWString& s) { s.Remove(1, 0); }, u"abcde"},
        {"Remove tail exactly", [](cWString& s) { s.Remove(3, 2); }, u"abc"},
        {"RemoveFirst", [](cWString& s) { s.RemoveFirst(u"cd"); }, u"abe"},
        {"RemoveFirst string", [](cWString& s) { s.RemoveFirst(cWString(u"a")); }, u"bcde"},
        {"RemoveFirst missing", [](cWString& s) { s.RemoveFirst(u"x"); }, u"abcde"},
        {"RemoveFirst empty", [](cWString& s) { s.RemoveFirst(u""); }, u"abcde"},
        {"RemoveChar", [](cWString& s) { s.RemoveChar(u'e'); }, u"abcd"},
        {"RemoveChar from", [](cWString& s) { s.RemoveChar(u'a', 1); }, u"abcde"},
    };
    for (const cCase& c : cases) {
        cWString s(u"abcde");
        c.edit(s);
        EXPECT_EQ(Str(s), std::u16string(c.expected)) << c.name;
        EXPECT_EQ(s.Text()[s.Length()], 0) << c.name;
    }
}

// Matches are taken from left to right and do not overlap: in "aaa" the first "aa" is replaced and
// the search goes on at index 2, which leaves "ba". The return value is the number of
// replacements, 0 for an empty pattern.
TEST(WideStringEdit, ReplaceAll) {
    struct cCase {
        const char16_t* text;
        const char16_t* pattern;
        const char16_t* replacement;
        int32_t count;
        const char16_t* expected;
    };
    const std::vector<cCase> cases = {
        {u"a.b.c", u".", u"::", 2, u"a::b::c"},
        {u"aaaa", u"aa", u"b", 2, u"bb"},
        {u"aaa", u"aa", u"b", 1, u"ba"},
        {u"abc", u"x", u"y", 0, u"abc"},
        {u"abc", u"", u"y", 0, u"abc"},
        {u"ab", u"abc", u"y", 0, u"ab"},
        {u"", u"a", u"y", 0, u""},
        {u"xax", u"x", u"", 2, u"a"},
        {u"abc", u"abc", u"", 1, u""},
    };
    for (const cCase& c : cases) {
        cWString s(c.text);
        // A length of -1 means the pattern or replacement runs to its NUL; the calls below pass
        // explicit lengths instead.
        EXPECT_EQ(s.ReplaceAll(c.pattern, -1, c.replacement, -1), c.count) << cNarrowText(c.text).Data();
        EXPECT_EQ(Str(s), std::u16string(c.expected)) << cNarrowText(c.text).Data();
    }
    // A result that fits keeps the string's buffer; a longer one replaces it.
    cWString fits(u"a-b");
    const char16_t* buffer = fits.Text();
    // The result has 4 characters and the capacity is 6, so it goes back into the same buffer.
    fits.ReplaceAll(u"-", 1, u"--", 2);
    EXPECT_EQ(fits.Text(), buffer);
    EXPECT_EQ(Str(fits), u"a--b");
    cWString grows(u"------");
    // 6 matches of 3 characters each give 18, beyond the capacity of 6.
    grows.ReplaceAll(u"-", 1, u"<->", 3);
    EXPECT_EQ(grows.Length(), 18);
    EXPECT_EQ(grows.Capacity(), 22);
    // A long result grows its work buffer several times.
    cWString many = Make(Units(300, u'.'));
    // The replacement contains the pattern itself. The count of 300 and the length of 300 * 4 =
    // 1200 show that inserted text is not searched again.
    EXPECT_EQ(many.ReplaceAll(u".", 1, u"[..]", 4), 300);
    EXPECT_EQ(many.Length(), 1200);
    EXPECT_EQ(many.Count(u"[..]"), 300);
    // The pattern may be part of the string itself.
    cWString self(u"xyxy");
    // The pattern "xy" is read from the string for the second match too, so the string's text must
    // not be overwritten while the search is still running.
    EXPECT_EQ(self.ReplaceAll(self.Text(), 2, u"z", 1), 2);
    EXPECT_EQ(Str(self), u"zz");
}

// The Take methods cut a piece off the front and return it, so repeated calls walk through the
// text. TakeUntilSpace leaves the space itself in place, which is why TrimLeft comes before the
// next word is taken.
TEST(WideStringEdit, TrimAndTake) {
    cWString s(u" \t\r\n\v\fword rest");
    s.TrimLeft();
    EXPECT_EQ(Str(s), u"word rest");
    EXPECT_EQ(Str(s.TakeUntilSpace()), u"word");
    EXPECT_EQ(Str(s), u" rest");
    s.TrimLeft();
    // With no space left, the whole remainder is taken and the string ends up empty.
    EXPECT_EQ(Str(s.TakeUntilSpace()), u"rest");
    EXPECT_EQ(s.Length(), 0);

    cWString nbsp(u"\u00A0x"); // not white space in the C locale
    nbsp.TrimLeft();
    EXPECT_EQ(nbsp.Length(), 2);

    cWString blanks(u"   ");
    blanks.TrimLeft();
    EXPECT_EQ(blanks.Length(), 0);

    cWString digits(u"0042abc7");
    EXPECT_EQ(Str(digits.TakeLeadingDigits()), u"0042");
    EXPECT_EQ(Str(digits), u"abc7");
    // With no digit in front, the result is empty and the string keeps its text; the 7 at the end
    // does not count.
    EXPECT_EQ(digits.TakeLeadingDigits().Length(), 0);
    EXPECT_EQ(Str(digits), u"abc7");
}

// --- new strings ---

TEST(WideStringTransform, CaseReverseRepeat) {
    cWString target(u"old");
    cWString(u"MiXed \u00C9\u00E9 123").ToLower(target);
    EXPECT_EQ(Str(target), u"mixed \u00C9\u00E9 123");
    cWString(u"MiXed \u00C9\u00E9 123").ToUpper(target);
    EXPECT_EQ(Str(target), u"MIXED \u00C9\u00E9 123");
    cWString self(u"AbC");
    self.ToLower(self);
    EXPECT_EQ(Str(self), u"abc");

    cWString reversed;
    cWString(u"abc\u00E9").Reverse(reversed);
    EXPECT_EQ(Str(reversed), u"\u00E9cba");
    cWString inPlace(u"xyz");
    // Source and target are one string, so a copy from back to front would read characters it has
    // already overwritten.
    inPlace.Reverse(inPlace);
    EXPECT_EQ(Str(inPlace), u"zyx");
    // Reversing an empty string must also clear the target, which still holds the text of the
    // earlier call.
    cWString().Reverse(reversed);
    EXPECT_EQ(reversed.Length(), 0);

    EXPECT_EQ(Str(cWString(u"ab").Repeat(3)), u"ababab");
    EXPECT_EQ(cWString(u"ab").Repeat(0).Length(), 0);
    EXPECT_EQ(cWString().Repeat(5).Length(), 0);
}

// Letters move within their own case and wrap after 'z' or 'Z'; digits, punctuation and accented
// letters stay. Two shifts by 13 make a full turn of 26, so Rot13 undoes itself.
TEST(WideStringTransform, Rot13AndShiftLetters) {
    const cWString text(u"Hello, World! 123 \u00E9\u00C9 xyz");
    EXPECT_EQ(Str(text.Rot13()), u"Uryyb, Jbeyq! 123 \u00E9\u00C9 klm");
    EXPECT_EQ(Str(text.Rot13().Rot13()), Str(text));

    struct cCase {
        uint8_t amount;
        const char16_t* expected;
    };
    const std::vector<cCase> cases = {
        {0, u"azAZ09"}, {1, u"baBA09"}, {25, u"zyZY09"}, {26, u"azAZ09"}, {255, u"vuVU09"}, // 255 mod 26 = 21
    };
    for (const cCase& c : cases) {
        // The amount is cast to int because a uint8_t would be printed as a character.
        EXPECT_EQ(Str(cWString(u"azAZ09").ShiftLetters(c.amount)), std::u16string(c.expected)) << int(c.amount);
    }
}

// UrlEncode turns one character into three, so ' ' becomes "%20", and leaves the backslash,
// quotes, '<', '>' and '|' as well as accented letters unencoded. ToFileNameSafe swaps each
// character it rejects for one '_', so the length stays the same and "C:\" becomes "C__".
TEST(WideStringTransform, UrlEncodeAndFileNameSafe) {
    struct cCase {
        const char16_t* text;
        const char16_t* url;
        const char16_t* fileName;
    };
    const std::vector<cCase> cases = {
        {u"50% off/now", u"50%25%20off%2Fnow", u"50% off_now"},
        {u"a!*'();:@&=+$,/?#[]b", u"a%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%23%5B%5Db", u"a!_'();_@&=+$,__#[]b"},
        {u"C:\\dir\\\"x\"<y>|z", u"C%3A\\dir\\\"x\"<y>|z", u"C__dir__x__y__z"},
        {u"\u00E9t\u00E9 ~-_.", u"\u00E9t\u00E9%20~-_.", u"\u00E9t\u00E9 ~-_."},
        {u"", u"", u""},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Str(cWString(c.text).UrlEncode()), std::u16string(c.url)) << cNarrowText(c.text).Data();
        EXPECT_EQ(Str(cWString(c.text).ToFileNameSafe()), std::u16string(c.fileName)) << cNarrowText(c.text).Data();
    }
}

// --- split and join ---

TEST(WideStringSplit, Split) {
    struct cCase {
        const char16_t* text;
        const char16_t* separator;
        std::vector<std::u16string> expected;
    };
    const std::vector<cCase> cases = {
        {u",a,,b,", u",", {u"", u"a", u"", u"b"}},
        {u"a, b, c", u", ", {u"a", u"b", u"c"}},
        {u"", u",", {}},
        {u"abc", u"", {u"abc"}},
        {u"abc", u",", {u"abc"}},
        {u",", u",", {u""}},
    };
    for (const cCase& c : cases) {
        cWStringList list;
        // The list starts with an old entry, so the checks fail if Split appends without clearing
        // first.
        list.Append(cWString(u"stale"));
        cWString(c.text).Split(list, cWString(c.separator));
        EXPECT_EQ(Items(list), c.expected) << cNarrowText(c.text).Data();
    }
    // Growing past a full list: 17 pieces.
    cWStringList list;
    cWString(u"0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16").Split(list, cWString(u","));
    ASSERT_EQ(list.Count(), 17);
    EXPECT_EQ(Str(list[16]), u"16");
}

// Without collapse each space ends an item, so two spaces alone give three empty ones. With
// collapse runs of spaces count as one, yet a trailing run still leaves an empty last item, and a
// text of three spaces gives a single empty item.
TEST(WideStringSplit, SplitWords) {
    struct cCase {
        const char16_t* text;
        bool collapse;
        std::vector<std::u16string> expected;
    };
    const std::vector<cCase> cases = {
        {u"  a  b ", true, {u"a", u"b", u""}},
        {u"a b", false, {u"a", u"b"}},
        {u"a  b", false, {u"a", u"", u"b"}},
        {u" a", false, {u"", u"a"}},
        {u"a\tb\nc", true, {u"a", u"b", u"c"}},
        {u"   ", true, {u""}},
        {u"  ", false, {u"", u"", u""}},
        {u"", true, {}},
        {u"word", false, {u"word"}},
    };
    for (const cCase& c : cases) {
        cWStringList list;
        cWString(c.text).SplitWords(list, c.collapse);
        EXPECT_EQ(Items(list), c.expected) << "'" << cNarrowText(c.text).Data() << "' " << c.collapse;
    }
}

TEST(WideStringSplit, JoinAndRoundTrip) {
    cWStringList list;
    EXPECT_EQ(cWString::Join(list, cWString(u", ")).Length(), 0);
    list.Append(cWString(u"only"));
    EXPECT_EQ(Str(cWString::Join(list, cWString(u", "))), u"only");
    // An empty item in the middle still gets its separators on both sides. The join below has 4 +
    // 0 + 4 characters and two separators of 2, 12 in all.
    list.Append(cWString());
    list.Append(cWString(u"last"));
    const cWString joined = cWString::Join(list, cWString(u", "));
    EXPECT_EQ(Str(joined), u"only, , last");
    EXPECT_EQ(Str(cWString::Join(list, cWString())), u"onlylast");

    // The round trip works because the last item is not empty. A list ending in an empty string
    // would join to a text with a separator at its end, and Split drops the piece after that.
    cWStringList pieces;
    joined.Split(pieces, cWString(u", "));
    EXPECT_EQ(Str(cWString::Join(pieces, cWString(u", "))), Str(joined));
}

// --- formatting and numbers ---

TEST(WideStringFormat, Conversions) {
    struct cCase {
        cWString actual;
        const char16_t* expected;
    };
    const std::vector<cCase> cases = {
        {cWString::Format(u"%ls=%d", u"width", 42), u"width=42"},
        {cWString::Format(u"[%8ls][%-6ls][%.3ls]", u"right", u"left", u"cutoff"), u"[   right][left  ][cut]"},
        {cWString::Format(u"%02x:%04X:%o", 10, 0xBEEF, 8), u"0a:BEEF:10"},
        {cWString::Format(u"%.2f %5.1f %e", 3.14159, -2.25, 1234.5), u"3.14  -2.2 1.234500e+03"},
        {cWString::Format(u"%s|%ls", "caf\xC3\xA9", u"caf\u00E9"), u"caf\u00E9|caf\u00E9"},
        {cWString::Format(u"%c%lc%%", u'\u00E9', int(u'x')), u"\u00E9x%"},
        {cWString::Format(u"%ls", static_cast<const char16_t*>(nullptr)), u"(null)"},
        {cWString::Format(u"%*d|%-*d|%.*ls", 5, 7, 3, 8, 2, u"abc"), u"    7|8  |ab"},
        {cWString::Format(u"%lld %zu %hd", -9000000000LL, size_t(7), 70000), u"-9000000000 7 4464"},
        {cWString::Format(u"%ls", u"\U0001F600"), u"\U0001F600"},
        {cWString::Format(u"plain"), u"plain"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Str(c.actual), std::u16string(c.expected));
    }
}

// A formatted result holds at most 8191 characters; the rest is dropped without an error and the
// string is still terminated.
TEST(WideStringFormat, ResultIsCutAt8191Characters) {
    const std::u16string exact = Units(8191, u'e');
    const cWString atLimit = cWString::Format(u"%ls", exact.c_str());
    EXPECT_EQ(atLimit.Length(), 8191);
    EXPECT_EQ(Str(atLimit), exact);
    EXPECT_EQ(atLimit.Capacity(), 16374); // 16394 bytes + the block header need a 32768-byte block

    const std::u16string longer = Units(9000, u'l');
    // The '<' takes index 0, so 8190 of the 9000 letters fit and the closing '>' is lost.
    const cWString cut = cWString::Format(u"<%ls>", longer.c_str());
    EXPECT_EQ(cut.Length(), 8191);
    EXPECT_EQ(cut[0], u'<');
    EXPECT_EQ(cut[8190], u'l');
    EXPECT_EQ(cut.Text()[8191], 0);

    // Right alignment puts 19999 spaces before the 5, so the cut leaves nothing but padding.
    const cWString padded = cWString::Format(u"%20000d|", 5);
    EXPECT_EQ(padded.Length(), 8191);
    EXPECT_EQ(padded[8190], u' ');

    // The limit also holds for plain text in the format itself, with no conversion involved.
    const std::u16string literal = Units(10000, u'f');
    EXPECT_EQ(cWString::Format(literal.c_str()).Length(), 8191);
}

// Parsing skips leading white space, takes an optional sign and stops at the first character that
// does not belong to the number. Text without a number gives 0. ToInt holds values beyond its
// range at INT32_MAX or INT32_MIN instead of wrapping, and reads decimal digits alone, so "0x10"
// is 0.
TEST(WideStringNumbers, ToIntAndToDouble) {
    struct cIntCase {
        const char16_t* text;
        int32_t expected;
    };
    const std::vector<cIntCase> ints = {
        {u"42", 42},
        {u"  -17xyz", -17},
        {u"+8", 8},
        {u"abc", 0},
        {u"", 0},
        {u"2147483647", INT32_MAX},
        {u"2147483648", INT32_MAX},
        {u"-2147483648", INT32_MIN},
        {u"-99999999999", INT32_MIN},
        {u"\t\n 7", 7},
        {u"0x10", 0},
        {u"1.9", 1},
    };
    for (const cIntCase& c : ints) {
        EXPECT_EQ(cWString(c.text).ToInt(), c.expected) << cNarrowText(c.text).Data();
    }
    struct cDoubleCase {
        const char16_t* text;
        double expected;
    };
    // A comma ends the number, so "1,5" is 1. The expected values have exact binary forms, which
    // is why a plain equality check works.
    const std::vector<cDoubleCase> doubles = {
        {u"3.25", 3.25}, {u" -1e3", -1000.0}, {u"2.5abc", 2.5}, {u"x", 0.0}, {u"1,5", 1.0}, {u".5", 0.5},
    };
    for (const cDoubleCase& c : doubles) {
        EXPECT_EQ(cWString(c.text).ToDouble(), c.expected) << cNarrowText(c.text).Data();
    }
}

// These two functions are stricter than ToInt: a '+' or a tab in front gives 0, and a '-' must
// stand directly before the digits. The unsigned form gives 0 for a negative number. The signed
// form wraps, so 18446744073709551615, which is 2^64 - 1, comes out as -1.
TEST(WideStringNumbers, ParseDecimal) {
    struct cCase {
        const char16_t* text;
        int64_t signedValue;
        uint64_t unsignedValue;
    };
    const std::vector<cCase> cases = {
        {u"  123abc", 123, 123},
        {u"-45", -45, 0},
        {u"+7", 0, 0},
        {u"\t9", 0, 0}, // only U+0020 is skipped
        {u"", 0, 0},
        {u"9223372036854775807", INT64_MAX, 9223372036854775807ULL},
        {u"18446744073709551615", -1, UINT64_MAX},
        {u"- 5", 0, 0},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(ParseSignedDecimal(c.text), c.signedValue) << cNarrowText(c.text).Data();
        EXPECT_EQ(ParseUnsignedDecimal(c.text), c.unsignedValue) << cNarrowText(c.text).Data();
    }
}

// --- narrow copies ---

TEST(WideStringNarrow, RoundTripsThroughUtf8) {
    struct cCase {
        const char16_t* wide;
        const char* narrow;
    };
    const std::vector<cCase> cases = {
        {u"", ""},
        {u"plain ASCII", "plain ASCII"},
        {u"caf\u00E9 \u65E5\u672C", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"},
        {u"\U0001F600!", "\xF0\x9F\x98\x80!"},
    };
    for (const cCase& c : cases) {
        const cWString wide(c.wide);
        // Both settings of the flag must give the same bytes and convert back to the same text;
        // the reverse call gets the matching 1 or 0.
        for (bool utf8 : {false, true}) {
            const cNarrowText narrow(wide, utf8);
            EXPECT_EQ(std::string(narrow.View()), std::string(c.narrow));
            EXPECT_EQ(narrow.Data()[narrow.Length()], 0);
            EXPECT_EQ(Str(MultiByteToWString(narrow.Data(), utf8 ? 1 : 0)), std::u16string(c.wide));
        }
        // The view points into a temporary, which lives until the end of this statement, so
        // std::string has copied the bytes in time.
        EXPECT_EQ(std::string(cNarrowText(c.wide).View()), std::string(c.narrow));
    }
}

TEST(WideStringNarrow, EdgeCases) {
    // The narrow copy stops at the first NUL, not at the length.
    const char16_t withNul[] = {u'a', u'b', 0, u'c'};
    EXPECT_EQ(std::string(cNarrowText(cWString(withNul, 4)).View()), "ab");
    // A lone surrogate becomes U+FFFD; invalid UTF-8 bytes become U+FFFD.
    const char16_t lone[] = {u'x', 0xD800, u'y', 0};
    // U+FFFD is EF BF BD in UTF-8. The characters around the lone surrogate are kept.
    EXPECT_EQ(std::string(cNarrowText(lone).View()), "x\xEF\xBF\xBDy");
    // The literal is split after \xFF because 'b' is a hex digit and would otherwise be read as
    // part of the escape. \xC3 starts a two-byte sequence that the end of the text cuts short, so
    // it too becomes U+FFFD.
    EXPECT_EQ(Str(MultiByteToWString("a\xFF"
                                     "b\xC3",
                                     1)),
              u"a\uFFFDb\uFFFD");
    // Null and empty input both give an empty string, so callers need no check of their own.
    EXPECT_TRUE(MultiByteToWString(nullptr, 1).IsEmpty());
    EXPECT_TRUE(MultiByteToWString("", 0).IsEmpty());
    EXPECT_EQ(cNarrowText(static_cast<const char16_t*>(nullptr)).Length(), 0);
    // A long text keeps its exact length.
    const std::string big(5000, 'q');
    const cWString wideBig = MultiByteToWString(big.c_str(), 0);
    EXPECT_EQ(wideBig.Length(), 5000);
    EXPECT_EQ(cNarrowText(wideBig).Length(), 5000);
}

// --- the pool under strings ---

TEST(WideStringPool, StringsAndNarrowTextsShareThePool) {
    const int32_t before = cSmallBlockPool::SharedLiveCount();
    {
        cWString a(u"one");
        cWString b(u"two");
        cNarrowText n(a);
        EXPECT_EQ(cSmallBlockPool::SharedLiveCount(), before + 3);
        // A default string uses the shared empty buffer and takes no block.
        const cWString shared;
        EXPECT_EQ(cSmallBlockPool::SharedLiveCount(), before + 3);
    }
    EXPECT_EQ(cSmallBlockPool::SharedLiveCount(), before);
}

// The first block taken creates the pool and the last one returned destroys it. The test needs to
// begin with no pool, or its absolute counts of 1 and 2 would be wrong.
TEST(WideStringPool, PoolDiesWithItsLastStringAndIsReborn) {
    if (cSmallBlockPool::SharedExists()) {
        GTEST_SKIP() << "strings made elsewhere keep the pool alive";
    }
    EXPECT_FALSE(cSmallBlockPool::SharedExists());
    {
        cWString first(u"first");
        EXPECT_TRUE(cSmallBlockPool::SharedExists());
        EXPECT_EQ(cSmallBlockPool::SharedLiveCount(), 1);
        {
            cNarrowText narrow(first);
            EXPECT_EQ(cSmallBlockPool::SharedLiveCount(), 2);
        }
        // Freeing the narrow copy brings the count back to 1, and the string still holds the pool.
        EXPECT_TRUE(cSmallBlockPool::SharedExists());
    }
    EXPECT_FALSE(cSmallBlockPool::SharedExists());
    cWString again(u"again");
    EXPECT_TRUE(cSmallBlockPool::SharedExists());
    EXPECT_EQ(Str(again), u"again");
}

TEST(WideStringPool, ConcurrentFirstUseAndChurn) {
    // Each round starts with no pool: the threads race to create it, churn strings, and the last free destroys it.
    const bool startsEmpty = !cSmallBlockPool::SharedExists();
    constexpr int kRounds = 60;
    constexpr int kThreads = 4;
    // Threads report mismatches through this counter, and the test checks it once at the end,
    // after the last join.
    std::atomic<int> failures{0};
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // The thread number is captured by value because t changes while the threads run. The
            // other captures are references, which stay valid because the threads are joined
            // before the round ends.
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                // Each thread waits until the others have started, so that their first allocations
                // fall close together and really compete to create the pool.
                while (ready.load() < kThreads) {
                    std::this_thread::yield();
                }
                // This string lives as long as the thread's work, so the pool cannot vanish while
                // the thread is in its loop.
                cWString kept = cWString::Format(u"thread %d", t);
                for (int i = 0; i < 200; ++i) {
                    cWString s = kept;
                    s += u" / ";
                    s += cWString::Format(u"%d", i);
                    cNarrowText narrow(s);
                    // The text is pure ASCII, one byte per character, so both lengths must agree.
                    // A block handed to two threads at once could show up here.
                    if (s.Length() != int32_t(narrow.Length())) {
                        failures.fetch_add(1);
                    }
                }
                // The copies made from this string were appended to 200 times, which must leave
                // the original unchanged.
                if (kept != cWString::Format(u"thread %d", t)) {
                    failures.fetch_add(1);
                }
            });
        }
        for (std::thread& thread : threads) {
            // Joining first ensures that the strings local to each thread are gone before the pool
            // is looked for.
            thread.join();
        }
        if (startsEmpty) {
            EXPECT_FALSE(cSmallBlockPool::SharedExists()) << "round " << round;
        }
    }
    EXPECT_EQ(failures.load(), 0);
}

#if defined(__SANITIZE_ADDRESS__)
// Reading a freed buffer must stop the program under AddressSanitizer, although the pool still
// owns the memory. That needs the pool to mark returned blocks as poisoned.
TEST(WideStringPoolDeathTest, FreedBufferIsPoisoned) {
    // The child runs afresh: a fork could inherit the pool lock held by a thread of another test.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Without this string, freeing the other one would destroy the pool, and the freed block would
    // no longer be a poisoned part of a living pool, which is what the expected message reports.
    const cWString keeper(u"keeps the pool alive");
    const char16_t* stale;
    {
        const cWString gone(u"temporary");
        stale = gone.Text();
    }
    // The read happens in a child process, whose error output must contain the given text. In the
    // threadsafe style the child runs this test again from its start, so it sets up its own stale
    // pointer. The volatile variable keeps the otherwise unused read from being removed.
    EXPECT_DEATH(
        {
            volatile char16_t c = stale[0];
            (void)c;
        },
        "use-after-poison");
    // The style is a setting for the whole process, so the old value is put back for the tests
    // that follow.
    GTEST_FLAG_SET(death_test_style, style);
}
#endif

} // namespace
