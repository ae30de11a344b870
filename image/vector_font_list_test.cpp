#include "image/vector_font_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

std::string LowerCase(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = char(c - 'A' + 'a');
        }
    }
    return text;
}

// The last name of a comma-separated list, as fontconfig's command line prints a face's names (commas inside a name
// come escaped).
std::string LastName(const std::string& names) {
    size_t start = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == '\\') {
            ++i;
        } else if (names[i] == ',') {
            start = i + 1;
        }
    }
    std::string name;
    for (size_t i = start; i < names.size(); ++i) {
        if (names[i] != '\\') {
            name += names[i];
        }
    }
    return name.substr(0, 31);
}

// The list holds exactly the outline families that fc-list reports on this machine (each face under its legacy family
// name, as the list files it), and each family's styles are among the styles fc-list gives its faces.
TEST(VectorFontList, HoldsTheFamiliesAndStylesThatFcListReports) {
    FILE* pipe = popen("fc-list :outline=true --format '%{family}\\t%{style}\\n' 2>/dev/null", "r");
    if (pipe == nullptr) {
        GTEST_SKIP() << "fc-list cannot be run";
    }
    std::map<std::string, std::set<std::string>> reported; // lower-case family -> its styles
    std::map<std::string, std::string> spelled;
    char line[4096];
    while (fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        const size_t tab = text.find('\t');
        const std::string family = LastName(text.substr(0, tab));
        if (family.empty()) {
            continue;
        }
        spelled.emplace(LowerCase(family), family);
        auto& styles = reported[LowerCase(family)];
        if (tab != std::string::npos) {
            styles.insert(LastName(text.substr(tab + 1)));
        }
    }
    const int status = pclose(pipe);
    if (status != 0 || reported.empty()) {
        GTEST_SKIP() << "fc-list reports no outline fonts";
    }
    std::set<std::string> listed;
    for (int32_t i = 0; i < GetVectorFontCount(); ++i) {
        const std::string name(cNarrowText(GetFontFamilyName(i)).View());
        EXPECT_TRUE(listed.insert(LowerCase(name)).second) << name << " is listed twice";
        const auto found = reported.find(LowerCase(name));
        if (found == reported.end()) {
            ADD_FAILURE() << name << " is not reported by fc-list";
            continue;
        }
        EXPECT_EQ(name, spelled[LowerCase(name)]);
        for (int32_t n = 0; n < GetVectorFontStyleCount(i); ++n) {
            const std::string style(cNarrowText(GetVectorFontStyle(i, n)).View());
            EXPECT_EQ(found->second.count(style), 1u) << name << ": " << style;
        }
        EXPECT_GE(GetVectorFontScriptCount(i), 1) << name;
    }
    for (const auto& [family, styles] : reported) {
        EXPECT_EQ(listed.count(family), 1u) << spelled[family] << " is missing from the list";
    }
}

// The list holds the installed families once each, finds them by name without regard to case, and gives their
// styles and scripts by index and by value; indices outside give empty answers.
TEST(VectorFontList, FamiliesStylesAndScriptsOfTheInstalledFonts) {
    const int32_t count = GetVectorFontCount();
    ASSERT_GT(count, 0) << "no outline fonts installed";
    for (int32_t i = 1; i < count; ++i) {
        EXPECT_LT(GetFontFamilyName(i - 1).CompareNoCase(GetFontFamilyName(i)), 0) << i;
    }
    const int32_t sans = FindVectorFontIndex(nWindowingSystem::cVectorialFontInfo(cWString(u"dejavu sans"), 0, 0));
    if (sans < 0) {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    EXPECT_EQ(GetFontFamilyName(sans), cWString(u"DejaVu Sans"));
    const nWindowingSystem::cVectorialFontInfo info = GetVectorFontInfo(sans);
    EXPECT_EQ(info.mFaceName, cWString(u"DejaVu Sans"));
    EXPECT_EQ(info.mStyleFlags, 0);

    // Regular and bold are among the styles, each found again by its flags.
    ASSERT_GE(GetVectorFontStyleCount(sans), 2);
    bool bold = false;
    for (int32_t n = 0; n < GetVectorFontStyleCount(sans); ++n) {
        const int32_t flags = GetVectorFontStyleFlags(sans, n);
        EXPECT_EQ(GetFontStyleName(sans, flags), GetVectorFontStyle(sans, n));
        bold = bold || flags == nWindowingSystem::kFontStyleBold;
    }
    EXPECT_TRUE(bold);
    EXPECT_EQ(GetVectorFontStyleFlags(sans, 0), 0);
    // The Western script, and Hebrew and Arabic (DejaVu covers both).
    ASSERT_GE(GetVectorFontScriptCount(sans), 1);
    EXPECT_EQ(GetVectorFontScriptCharset(sans, 0), nWindowingSystem::kFontCharsetAnsi);
    EXPECT_EQ(GetVectorFontScript(sans, 0), cWString(u"Western"));
    EXPECT_EQ(GetFontScriptName(sans, nWindowingSystem::kFontCharsetAnsi), cWString(u"Western"));

    EXPECT_EQ(FindVectorFontIndex(nWindowingSystem::cVectorialFontInfo(cWString(u"No Such Font"), 0, 0)), -1);
    for (const int32_t outside : {-1, count}) {
        EXPECT_TRUE(GetFontFamilyName(outside).IsEmpty());
        EXPECT_TRUE(GetVectorFontInfo(outside).mFaceName.IsEmpty());
        EXPECT_EQ(GetVectorFontStyleCount(outside), 0);
        EXPECT_TRUE(GetVectorFontStyle(outside, 0).IsEmpty());
        EXPECT_TRUE(GetFontScriptName(outside, 0).IsEmpty());
    }
    EXPECT_TRUE(GetVectorFontStyle(sans, 1000).IsEmpty());
    EXPECT_TRUE(GetFontStyleName(sans, 0x7F).IsEmpty());
}

} // namespace
