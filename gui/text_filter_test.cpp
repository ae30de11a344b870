#include "gui/text_filter.h"

#include <gtest/gtest.h>

#include "foundation/wide_string.h"

namespace {

using tFilter = int32_t (*)(cWString&);

struct cFilterCase {
    const char* name;
    tFilter filter;
    const char16_t* text;
    const char16_t* kept;
};

// Each filter on text with every kind of character: the ones it keeps stay in order, the rest go.
const cFilterCase kCases[] = {
    {"KeepDigits", KeepDigits, u"12a3", u"123"},
    {"KeepDigits", KeepDigits, u"-1.5:e", u"15"},
    {"KeepSignedInteger", KeepSignedInteger, u"-1-2", u"-1-2"},
    {"KeepSignedInteger", KeepSignedInteger, u"+-3.5e1 :", u"-351"},
    {"KeepSignedReal", KeepSignedReal, u"-1.5.-", u"-1.5.-"},
    {"KeepSignedReal", KeepSignedReal, u"+1,5e-2 x", u"15-2"},
    {"KeepUnsignedReal", KeepUnsignedReal, u"-0.25", u"0.25"},
    {"KeepUnsignedReal", KeepUnsignedReal, u"1,5:.", u"15."},
    {"KeepTimecode", KeepTimecode, u"01:02:03:04", u"01:02:03:04"},
    {"KeepTimecode", KeepTimecode, u"01;02.03-04 f", u"01020304"},
    {"KeepHexDigits", KeepHexDigits, u"#ffG0a1", u"ff0a1"},
    {"KeepHexDigits", KeepHexDigits, u"aAfF09gGzZ-.:", u"aAfF09"},
    // Only the ten ASCII digits count: Arabic-Indic and full-width digits, letters beyond ASCII and a surrogate pair
    // (both halves) are removed.
    {"KeepDigits", KeepDigits, u"1\u0663\uff152\u00e93\U0001F600", u"123"},
    {"KeepHexDigits", KeepHexDigits, u"\uff21b\uff43", u"b"},
};

TEST(TextFilterTest, EachFilterKeepsItsCharactersInOrder) {
    for (const cFilterCase& c : kCases) {
        cWString text(c.text);
        SCOPED_TRACE(std::string(c.name) + " on " + cNarrowText(text).Data());
        const int32_t removed = c.filter(text);
        EXPECT_EQ(text, cWString(c.kept));
        EXPECT_EQ(removed, cWString(c.text) != cWString(c.kept) ? 1 : 0);
    }
}

TEST(TextFilterTest, CleanAndEmptyTextsAreLeftAlone) {
    const tFilter filters[] = {KeepDigits,       KeepSignedInteger, KeepSignedReal,
                               KeepUnsignedReal, KeepTimecode,      KeepHexDigits};
    for (tFilter filter : filters) {
        cWString digits(u"0123456789");
        EXPECT_EQ(filter(digits), 0);
        EXPECT_EQ(digits, cWString(u"0123456789"));
        cWString empty;
        EXPECT_EQ(filter(empty), 0);
        EXPECT_TRUE(empty.IsEmpty());
        // Text of nothing but refused characters becomes empty.
        cWString refused(u" xyz\t");
        EXPECT_EQ(filter(refused), 1);
        EXPECT_TRUE(refused.IsEmpty());
    }
}

} // namespace
