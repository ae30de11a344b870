/*
 * Checks the growable string list: what it holds after appending, inserting, removing, clearing
 * and copying, and how large its storage is. One helper fills a list from literals and another
 * reads the counted strings back, so that a whole list is compared in one expectation. When an
 * append or insert does not fit, the tests expect a capacity of the new count plus 16; lists built
 * from split texts and paths are expected to double instead. Several cases pass a list one of its
 * own strings, whose slot may be moved or replaced during the call.
 */
#include "foundation/wide_string_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"

namespace {

// Stops at Count, so strings kept in the slots beyond it do not show up; tests that look at those
// use Items.
std::vector<std::u16string> ListContents(const cWStringList& list) {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < list.Count(); ++i) {
        out.emplace_back(list[i].View());
    }
    return out;
}

void FillList(cWStringList& list, const std::vector<const char16_t*>& texts) {
    for (const char16_t* t : texts) {
        list.Append(cWString(t));
    }
}

TEST(WideStringListTest, DefaultStateAndGrowth) {
    cWStringList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 16);
    for (int32_t i = 0; i < 16; ++i) {
        EXPECT_TRUE(list.Items()[i].IsEmpty());
    }

    for (int32_t i = 0; i < 16; ++i) {
        list.Append(cWString(u"item"));
    }
    EXPECT_EQ(list.Capacity(), 16);
    // The 17th string does not fit: 17 used slots plus 16 spare ones give 33.
    list.Append(cWString(u"last"));
    EXPECT_EQ(list.Count(), 17);
    EXPECT_EQ(list.Capacity(), 33);
    EXPECT_EQ(list[16], u"last");
    EXPECT_EQ(list[15], u"item");
    for (int32_t i = 17; i < 33; ++i) {
        EXPECT_TRUE(list.Items()[i].IsEmpty()) << "tail slot " << i;
    }
}

TEST(WideStringListTest, AppendMakesIndependentCopies) {
    cWStringList list;
    const cWString text(u"abc");
    list.Append(text, 3);
    list.Append(text, 0);
    ASSERT_EQ(list.Count(), 3);
    list.At(1) += u"d";
    EXPECT_EQ(ListContents(list), (std::vector<std::u16string>{u"abc", u"abcd", u"abc"}));
    EXPECT_EQ(text, u"abc");
    EXPECT_NE(list[0].Text(), list[2].Text());

    // Appending one of the list's own strings, also when the list grows meanwhile.
    list.Append(list[1]);
    // The list holds 4 strings here and needs 24 slots, so it grows while the argument still
    // refers to a string in its old block.
    list.Append(list[0], 20);
    EXPECT_EQ(list.Count(), 24);
    EXPECT_EQ(list[3], u"abcd");
    EXPECT_EQ(list[23], u"abc");
}

TEST(WideStringListTest, InsertAt) {
    struct Case {
        int32_t initial;
        int32_t index;
        int32_t n;
        // Expected capacity afterwards: 16 while the strings fit, else initial + n + 16, as in 15
        // + 3 + 16 = 34.
        int32_t capacity;
    };
    // In place and through a new block (head, copies, tail).
    const std::vector<Case> cases = {
        {3, 0, 2, 16}, {3, 1, 1, 16}, {3, 3, 1, 16}, {3, 1, 0, 16}, {16, 0, 1, 33}, {15, 7, 3, 34}, {16, 16, 2, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "initial " << c.initial << " index " << c.index << " n " << c.n);
        cWStringList list;
        std::vector<std::u16string> expected;
        for (int32_t i = 0; i < c.initial; ++i) {
            const std::u16string text(1, char16_t(u'a' + i));
            list.Append(cWString(text.c_str()));
            expected.push_back(text);
        }
        list.InsertAt(c.index, cWString(u"new"), c.n);
        expected.insert(expected.begin() + c.index, size_t(c.n), u"new");
        EXPECT_EQ(ListContents(list), expected);
        EXPECT_EQ(list.Capacity(), c.capacity);
    }

    // Inserting one of the list's own strings where the shift moves it.
    cWStringList list;
    FillList(list, {u"a", u"b", u"c"});
    // The argument is slot 2, whose string the shift by two moves to slot 4; the inserted copies
    // must still read "c".
    list.InsertAt(0, list[2], 2);
    EXPECT_EQ(ListContents(list), (std::vector<std::u16string>{u"c", u"c", u"a", u"b", u"c"}));

    // An entry inserted at its own position comes out twice in a row, in place and when a full list grows.
    cWStringList own;
    FillList(own, {u"a", u"b", u"c"});
    own.InsertAt(1, own[1]);
    EXPECT_EQ(ListContents(own), (std::vector<std::u16string>{u"a", u"b", u"b", u"c"}));
    cWStringList full;
    for (int32_t i = 0; i < 16; ++i) {
        full.Append(cWString(std::u16string(1, char16_t(u'a' + i)).c_str()));
    }
    // All 16 slots are taken, so the list has to grow; the string from slot 5 must appear at 5 and
    // 6, with "g" moved to 7.
    full.InsertAt(5, full[5]);
    EXPECT_EQ(full.Count(), 17);
    EXPECT_EQ(full.Capacity(), 33);
    EXPECT_EQ(ListContents(full)[5], u"f");
    EXPECT_EQ(ListContents(full)[6], u"f");
    EXPECT_EQ(ListContents(full)[7], u"g");
}

TEST(WideStringListTest, RemoveRange) {
    struct Case {
        int32_t index;
        int32_t n;
        std::vector<std::u16string> expected;
    };
    // A count reaching past the end is cut to what is there: 10 from index 3 removes only "d" and
    // "e".
    const std::vector<Case> cases = {
        {1, 2, {u"a", u"d", u"e"}},
        {0, 1, {u"b", u"c", u"d", u"e"}},
        {3, 10, {u"a", u"b", u"c"}},
        {0, 5, {}},
        {2, 0, {u"a", u"b", u"c", u"d", u"e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "RemoveRange(" << c.index << ", " << c.n << ")");
        cWStringList list;
        FillList(list, {u"a", u"b", u"c", u"d", u"e"});
        list.RemoveRange(c.index, c.n);
        EXPECT_EQ(ListContents(list), c.expected);
        EXPECT_EQ(list.Capacity(), 16);
    }

    // Strings beyond the new count keep their text until overwritten.
    cWStringList list;
    FillList(list, {u"a", u"b", u"c"});
    list.RemoveRange(0, 1);
    // Two strings remain in slots 0 and 1; slot 2 still holds its old "c" until the append below
    // puts "z" there.
    EXPECT_EQ(list.Items()[2], u"c");
    list.Append(cWString(u"z"));
    EXPECT_EQ(ListContents(list), (std::vector<std::u16string>{u"b", u"c", u"z"}));
}

TEST(WideStringListTest, ClearFreesEverything) {
    cWStringList list;
    FillList(list, {u"a", u"b"});
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
    list.Append(cWString(u"again"));
    // Clear leaves no slots at all, so the next append allocates 1 + 16 = 17.
    EXPECT_EQ(list.Capacity(), 17);
    EXPECT_EQ(ListContents(list), (std::vector<std::u16string>{u"again"}));
}

TEST(WideStringListTest, CopiesAreDeep) {
    cWStringList source;
    FillList(source, {u"one", u"two", u"three"});
    cWStringList copy(source);
    copy.At(0) += u"!";
    EXPECT_EQ(ListContents(source), (std::vector<std::u16string>{u"one", u"two", u"three"}));
    EXPECT_EQ(ListContents(copy), (std::vector<std::u16string>{u"one!", u"two", u"three"}));

    // Assignment keeps storage that holds the source's count, else allocates exactly that count.
    cWStringList roomy;
    FillList(roomy, {u"x", u"y", u"z", u"w"});
    // The 4 strings sit in the default 16 slots, enough for the 3 of source, so the storage
    // pointer must not change.
    const cWString* storage = roomy.Items();
    roomy = source;
    EXPECT_EQ(roomy.Items(), storage);
    EXPECT_EQ(ListContents(roomy), ListContents(source));

    cWStringList many;
    many.Append(cWString(u"m"), 20);
    cWStringList target;
    // The default 16 slots are too few for 20 strings, and the new storage is sized by the
    // source's count, without spare slots.
    target = many;
    EXPECT_EQ(target.Capacity(), 20);
    EXPECT_EQ(ListContents(target), ListContents(many));

    cWStringList& alias = target;
    // Assigning the list to itself must not lose its 20 strings.
    target = alias;
    EXPECT_EQ(target.Count(), 20);

    const cWStringList empty;
    // An empty source is the exception to keeping storage that is large enough: the 20 slots are
    // given up and the capacity drops to 0.
    target = empty;
    EXPECT_EQ(target.Count(), 0);
    EXPECT_EQ(target.Capacity(), 0);
}

// Lists built from texts (parts at a separator, words, path components) double their room when full instead of
// adding 16 slots: 5000 parts end in the 8192 slots of the tenth doubling from 16, not in about 5000 slots reached
// through some 300 copies of the whole list.
TEST(WideStringListTest, ListsBuiltFromTextsGrowByDoubling) {
    // Doubling from 16 reaches 4096, which is too few for 5000 parts, and then 8192, the capacity
    // each case expects.
    constexpr int32_t kParts = 5000;
    std::u16string separated;
    std::u16string spaced;
    std::u16string path;
    for (int32_t i = 0; i < kParts; ++i) {
        // The texts differ in their separators: spaced starts with a blank and has two between
        // words, so blanks must be collapsed to give 5000 words, while path ends with a separator
        // that must not add an empty component.
        separated += i > 0 ? u",w" : u"w";
        spaced += i > 0 ? u"  w" : u" w";
        path += u"w/";
    }
    std::u16string single = separated;
    std::replace(single.begin(), single.end(), u',', u' ');
    struct cCase {
        const char* name;
        // Builds the list in one of the two holders and returns it.
        std::function<const cWStringList&(cWStringList& list, cFilePath& path)> build;
    };
    const std::vector<cCase> cases = {
        {"Split",
         [&](cWStringList& list, cFilePath&) -> const cWStringList& {
             cWString(separated.c_str()).Split(list, u",");
             return list;
         }},
        {"SplitWords collapsing blanks",
         [&](cWStringList& list, cFilePath&) -> const cWStringList& {
             cWString(spaced.c_str()).SplitWords(list, true);
             return list;
         }},
        {"SplitWords at single blanks",
         [&](cWStringList& list, cFilePath&) -> const cWStringList& {
             cWString(single.c_str()).SplitWords(list, false);
             return list;
         }},
        {"path components appended as text",
         [&](cWStringList&, cFilePath& holder) -> const cWStringList& {
             holder.Append(cWString(path.c_str()));
             return holder.GetComponents();
         }},
        {"path components appended one by one",
         [&](cWStringList&, cFilePath& holder) -> const cWStringList& {
             for (int32_t i = 0; i < kParts; ++i) {
                 holder.AppendComponent(u"w");
             }
             return holder.GetComponents();
         }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh holders for each case, so that growth starts from the default state; they must
        // outlive built, which refers to one of them or into it.
        cWStringList list;
        cFilePath holder;
        const cWStringList& built = c.build(list, holder);
        ASSERT_EQ(built.Count(), kParts);
        EXPECT_EQ(built[0], u"w");
        EXPECT_EQ(built[kParts - 1], u"w");
        EXPECT_EQ(built.Capacity(), 8192);
    }
}

} // namespace
