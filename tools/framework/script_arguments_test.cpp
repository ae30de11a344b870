/*
 * Checks the splitting of argument texts through tables of texts with their expected words, and
 * through separate tests for the reuse of a list, its growth and repeated extraction. The tables
 * pin the edge cases of quotes: empty, unclosed, inside a word, or touching the next word. Words
 * turns a list into a vector of strings so that a whole result is compared at once.
 */
#include "tools/framework/script_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/wide_string_list.h"

namespace {

std::vector<std::u16string> Words(const cWStringList& list) {
    std::vector<std::u16string> words;
    for (int32_t i = 0; i < list.Count(); ++i) {
        words.emplace_back(list[i].View());
    }
    return words;
}

TEST(ScriptArguments, SplitTable) {
    struct cCase {
        const char16_t* text;
        std::vector<std::u16string> words;
    };
    const std::vector<cCase> cases = {
        {u"  alpha  \"two words\"  beta", {u"alpha", u"two words", u"beta"}},
        {u"\"\"", {u""}},
        {u"\"open", {u"open"}},
        {u"", {}},
        {u" \t\r\n ", {}},
        {u"size 12.5 power 30", {u"size", u"12.5", u"power", u"30"}},
        {u"a\"b c", {u"a\"b", u"c"}},
        {u"\"x\"y", {u"x", u"y"}},
        {u"\"my file.png\"\t3", {u"my file.png", u"3"}},
        {u"key \"\" value", {u"key", u"", u"value"}},
        {u"tab\tseparated\nlines", {u"tab", u"separated", u"lines"}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::string(cNarrowText(c.text).View()));
        cWStringList list;
        // The addresses are compared because the call must hand back the very list it was given,
        // not another with equal words.
        EXPECT_EQ(&SplitArguments(list, c.text), &list);
        EXPECT_EQ(Words(list), c.words);
    }
}

TEST(ScriptArguments, SplitEmptiesTheListFirst) {
    cWStringList list;
    SplitArguments(list, u"one two three");
    SplitArguments(list, u"four");
    EXPECT_EQ(Words(list), std::vector<std::u16string>{u"four"});
    // A text without words must still empty the list, here of the word left by the call before.
    SplitArguments(list, u"   ");
    EXPECT_EQ(list.Count(), 0);
}

TEST(ScriptArguments, SeventeenWordsGrowTheListOnce) {
    cWStringList list;
    SplitArguments(list, u"a b c d e f g h i j k l m n o p");
    EXPECT_EQ(list.Count(), 16);
    EXPECT_EQ(list.Capacity(), 16);
    cWStringList longer;
    // The seventeenth word no longer fits the first room of 16, and one growth by 17 gives 16 + 17
    // = 33.
    SplitArguments(longer, u"a b c d e f g h i j k l m n o p q");
    EXPECT_EQ(longer.Count(), 17);
    EXPECT_EQ(longer.Capacity(), 33);
    EXPECT_EQ(longer[16], u"q");
}

TEST(ScriptArguments, ExtractTable) {
    struct cCase {
        const char16_t* text;
        const char16_t* word;
        const char16_t* rest;
    };
    const std::vector<cCase> cases = {
        {u"\"my file.png\" 3", u"my file.png", u" 3"},
        {u"size 12", u"size", u" 12"},
        {u"   ", u"", u""},
        {u"", u"", u""},
        // A size with a fractional part is one word, not cut at the dot.
        {u"12.5 power 3", u"12.5", u" power 3"},
        {u"  \t-0.75", u"-0.75", u""},
        {u"\"unclosed text", u"unclosed text", u""},
        {u"\"\"rest", u"", u"rest"},
        {u"\"a\"  b", u"a", u"  b"},
        {u"word", u"word", u""},
        {u"a\"b c", u"a\"b", u" c"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::string(cNarrowText(c.text).View()));
        // Starts with a value so that the blank and empty texts prove the word is overwritten and
        // not just left alone.
        cWString word(u"old");
        const cWString rest = ExtractQuotedWord(c.text, word);
        EXPECT_EQ(word, c.word);
        EXPECT_EQ(rest, c.rest);
    }
}

TEST(ScriptArguments, ExtractReadsKeyAndValuePairsToTheEnd) {
    cWString text(u"size 12.5 name \"my brush\" power 30");
    std::vector<std::u16string> words;
    // The loop ends because a call on a text that is not empty returns a shorter one: it takes at
    // least one character, or all of them when they are blanks.
    while (!text.IsEmpty()) {
        cWString word;
        text = ExtractQuotedWord(text, word);
        // Blanks left at the end would give an empty word and an empty rest, which is no word of
        // the text.
        if (!word.IsEmpty() || !text.IsEmpty()) {
            words.emplace_back(word.View());
        }
    }
    EXPECT_EQ(words, (std::vector<std::u16string>{u"size", u"12.5", u"name", u"my brush", u"power", u"30"}));

    // The text may be the word that receives the result.
    cWString same(u"first second");
    const cWString rest = ExtractQuotedWord(same, same);
    EXPECT_EQ(same, u"first");
    EXPECT_EQ(rest, u" second");
}

} // namespace
