#include "image/vector_font_list.h"

#include <gtest/gtest.h>

namespace {

// The list holds the installed families once each, finds them by name without regard to case, and gives their
// styles and scripts by index and by value; indices outside give empty answers.
TEST(VectorFontList, FamiliesStylesAndScriptsOfTheInstalledFonts) {
    const int32_t count = GetVectorFontCount();
    ASSERT_GT(count, 0) << "no outline fonts installed";
    for (int32_t i = 1; i < count; ++i) {
        EXPECT_LT(GetVectorFontName(i - 1).CompareNoCase(GetVectorFontName(i)), 0) << i;
    }
    const int32_t sans = FindVectorFontIndex(nWindowingSystem::cVectorialFontInfo(cWString(u"dejavu sans"), 0, 0));
    if (sans < 0) {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    EXPECT_EQ(GetVectorFontName(sans), cWString(u"DejaVu Sans"));
    const nWindowingSystem::cVectorialFontInfo info = GetVectorFontInfo(sans);
    EXPECT_EQ(info.mFaceName, cWString(u"DejaVu Sans"));
    EXPECT_EQ(info.mStyleFlags, 0);

    // Regular and bold are among the styles, each found again by its flags.
    ASSERT_GE(GetVectorFontStyleCount(sans), 2);
    bool bold = false;
    for (int32_t n = 0; n < GetVectorFontStyleCount(sans); ++n) {
        const int32_t flags = GetVectorFontStyleFlags(sans, n);
        EXPECT_EQ(GetVectorFontStyleName(sans, flags), GetVectorFontStyle(sans, n));
        bold = bold || flags == nWindowingSystem::kFontStyleBold;
    }
    EXPECT_TRUE(bold);
    EXPECT_EQ(GetVectorFontStyleFlags(sans, 0), 0);
    // The Western script, and Hebrew and Arabic (DejaVu covers both).
    ASSERT_GE(GetVectorFontScriptCount(sans), 1);
    EXPECT_EQ(GetVectorFontScriptCharset(sans, 0), nWindowingSystem::kFontCharsetAnsi);
    EXPECT_EQ(GetVectorFontScript(sans, 0), cWString(u"Western"));
    EXPECT_EQ(GetVectorFontScriptName(sans, nWindowingSystem::kFontCharsetAnsi), cWString(u"Western"));

    EXPECT_EQ(FindVectorFontIndex(nWindowingSystem::cVectorialFontInfo(cWString(u"No Such Font"), 0, 0)), -1);
    for (const int32_t outside : {-1, count}) {
        EXPECT_TRUE(GetVectorFontName(outside).IsEmpty());
        EXPECT_TRUE(GetVectorFontInfo(outside).mFaceName.IsEmpty());
        EXPECT_EQ(GetVectorFontStyleCount(outside), 0);
        EXPECT_TRUE(GetVectorFontStyle(outside, 0).IsEmpty());
        EXPECT_TRUE(GetVectorFontScriptName(outside, 0).IsEmpty());
    }
    EXPECT_TRUE(GetVectorFontStyle(sans, 1000).IsEmpty());
    EXPECT_TRUE(GetVectorFontStyleName(sans, 0x7F).IsEmpty());
}

} // namespace
