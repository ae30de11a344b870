/*
 * Checks theme choice, caching of hits and misses, refusal of unsuitable names, scaled variants
 * and the disabled look. The theme tests build a real icons folder in a temporary place and
 * install LoadTestIcon as the reader. It counts requests per path in gReads, which tells a cached
 * image from one read again, and Mark shows which file an image came from.
 */
#include "gui/icon_theme.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "config/config_manager.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/wide_string_list.h"
#include "gui/interface_scale.h"
#include "image/rgba_block.h"

namespace {

namespace fs = std::filesystem;

// Paths the loader was asked for, with how often.
std::map<std::string, int> gReads;

// Stands in for the icon file reader: a 1 x 1 image whose blue byte is the file's first byte.
cRGBABlock* LoadTestIcon(const cFilePath& path) {
    const std::string name = path.GetNarrowText();
    // Counted before the file is read, so failed attempts show up in the counts as well.
    ++gReads[name];
    const std::string bytes = ReadTestFile(name);
    if (bytes.empty()) {
        return nullptr;
    }
    // Opaque, with the file's byte lowest, where blue sits: 'L' (0x4c) gives 0xff00004c.
    const uint32_t value = 0xff000000u | uint8_t(bytes[0]);
    cRGBABlock* image = new cRGBABlock(1, 1);
    image->Fill(&value);
    return image;
}

// The mark LoadTestIcon gave the image; -1 for none.
int Mark(const cRGBABlock* image) {
    return image != nullptr ? image->Row(0)[0].b : -1;
}

// A fake installation with an "icons" folder, and a configuration root under a private $XDG_CONFIG_HOME.
class IconThemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mBase.empty());
        // The counts are shared by all tests in the program, so each one starts from none.
        gReads.clear();
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        fs::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        SetIconFileLoader(&LoadTestIcon);
    }
    void TearDown() override {
        // Cache keys hold the theme and file name but not the installation folder. Without this,
        // the next test's "light/Pin.dip" would be answered with this test's image.
        FreeIconThemes();
        SetIconFileLoader(nullptr);
        SetThemeIconLoader(nullptr);
        SetUiScale(1);
        cConfigManager::Destroy();
    }

    void WriteIcon(const std::string& relative, char mark) {
        // A failed assertion here leaves only this helper; the calling test records the failure
        // and carries on.
        ASSERT_TRUE(WriteTestFile(Icons(relative), std::string(1, mark)));
    }
    std::string Icons(const std::string& relative) const { return mBase + "/install/icons/" + relative; }
    // Looks up the full path, as the reader received it; 0 means the reader was never asked for
    // that file.
    int Reads(const std::string& relative) const {
        const auto it = gReads.find(Icons(relative));
        return it != gReads.end() ? it->second : 0;
    }

    // The order of these members matters: mBase is taken from mFolder, and mConfigHome from mBase.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

TEST_F(IconThemeTest, ThemeChoice) {
    fs::create_directories(Icons("dark"));
    fs::create_directories(Icons("light"));
    WriteIcon("notes.txt", 'n'); // a file is not a theme
    const cWStringList& themes = GetIconThemes();
    ASSERT_EQ(themes.Count(), 2);

    // "Dark" falls back to "light" because names are compared with case, and "notes.txt" does
    // because plain files never enter the list.
    struct {
        const char* asked;
        const char* chosen;
    } const kCases[] = {{"dark", "dark"},  {"light", "light"}, {"blue", "light"},
                        {"Dark", "light"}, {"", "light"},      {"notes.txt", "light"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.asked);
        SetIconTheme(Wide(c.asked));
        EXPECT_EQ(Narrow(GetIconTheme()), c.chosen);
    }
}

TEST_F(IconThemeTest, ThemeChoiceWithoutLight) {
    fs::create_directories(Icons("blue"));
    fs::create_directories(Icons("red"));
    const cWStringList& themes = GetIconThemes();
    ASSERT_EQ(themes.Count(), 2);
    SetIconTheme(u"light");
    // Compared with the list itself, so the test does not depend on which of the two folders is
    // listed first.
    EXPECT_EQ(Narrow(GetIconTheme()), Narrow(themes[0])); // the first listed
    SetIconTheme(u"red");
    EXPECT_EQ(Narrow(GetIconTheme()), "red");
}

TEST_F(IconThemeTest, NoThemesInstalled) {
    EXPECT_EQ(GetIconThemes().Count(), 0);
    SetIconTheme(u"light");
    EXPECT_EQ(Narrow(GetIconTheme()), "");
    // With an empty theme name the lookup returns null before it reaches the reader.
    EXPECT_EQ(LoadThemeIcon(u"Pin.dip"), nullptr);
    // The list is read again while it is empty.
    fs::create_directories(Icons("light"));
    EXPECT_EQ(GetIconThemes().Count(), 1);
}

TEST_F(IconThemeTest, IconsComeFromTheCurrentThemeOnce) {
    WriteIcon("light/Pin.dip", 'L');
    WriteIcon("dark/Pin.dip", 'D');
    SetIconTheme(u"light");
    cRGBABlock* pin = LoadThemeIcon(u"Pin.dip");
    EXPECT_EQ(Mark(pin), 'L');
    // The same pointer, not just the same mark, shows that the cache answered.
    EXPECT_EQ(LoadThemeIcon(u"Pin.dip"), pin);
    EXPECT_EQ(Reads("light/Pin.dip"), 1);

    // Another theme gets its own file; the first theme's image stays valid and cached.
    SetIconTheme(u"dark");
    EXPECT_EQ(Mark(LoadThemeIcon(u"Pin.dip")), 'D');
    EXPECT_EQ(Mark(pin), 'L');
    SetIconTheme(u"light");
    // Switching themes drops nothing, so the first image comes back without a second read.
    EXPECT_EQ(LoadThemeIcon(u"Pin.dip"), pin);
    EXPECT_EQ(Reads("light/Pin.dip"), 1);
    EXPECT_EQ(Reads("dark/Pin.dip"), 1);
}

TEST_F(IconThemeTest, MissingIconIsLookedUpOnce) {
    fs::create_directories(Icons("light"));
    ASSERT_TRUE(WriteTestFile(Icons("light/Empty.dip"), "")); // a file the reader cannot read
    SetIconTheme(u"light");
    // One name has no file and the other an empty one. The reader returns null for both, and three
    // rounds still cost one read each.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(LoadThemeIcon(u"Gone.dip"), nullptr);
        EXPECT_EQ(LoadThemeIcon(u"Empty.dip"), nullptr);
    }
    EXPECT_EQ(Reads("light/Gone.dip"), 1);
    EXPECT_EQ(Reads("light/Empty.dip"), 1);
}

TEST_F(IconThemeTest, NamesThatAreNotOneFileAreRefused) {
    WriteIcon("light/Pin.dip", 'L');
    // This file really exists beside the theme folder, so "../Top.dip" would reach it if the name
    // were not refused.
    WriteIcon("Top.dip", 'T');
    SetIconTheme(u"light");
    for (const char* name : {"../Top.dip", "sub/Pin.dip", "..", "", "a\\b.dip", "Pin.dip\n"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(LoadThemeIcon(Wide(name)), nullptr);
    }
    // The names were turned down before the reader was called, not because a read failed.
    EXPECT_TRUE(gReads.empty());
}

TEST_F(IconThemeTest, WithoutAReaderNothingIsRemembered) {
    WriteIcon("light/Pin.dip", 'L');
    SetIconFileLoader(nullptr);
    SetIconTheme(u"light");
    EXPECT_EQ(LoadThemeIcon(u"Pin.dip"), nullptr);
    SetIconFileLoader(&LoadTestIcon);
    // Had the null from the call without a reader been cached, this would give -1.
    EXPECT_EQ(Mark(LoadThemeIcon(u"Pin.dip")), 'L');
}

TEST_F(IconThemeTest, ScaledVariantsThroughTheInterfaceLookup) {
    WriteIcon("light/Pin.dip", '1');
    WriteIcon("light/Pin-x1.dip", 'o');
    WriteIcon("light/Pin-x2.dip", '2');
    WriteIcon("light/Unpin.dip", 'u');
    // Also registers LoadThemeIcon with the interface, which is how LoadIcon below reaches these
    // files.
    SetIconTheme(u"light");

    EXPECT_EQ(Mark(LoadIcon(u"Pin.dip")), '1');
    // At scale 1 the plain file is used, and its "-x1" variant is not even asked for.
    EXPECT_EQ(Reads("light/Pin-x1.dip"), 0);
    SetUiScale(2);
    EXPECT_EQ(Mark(LoadIcon(u"Pin.dip")), '2');
    // Only the plain file: the plain image, and the missing variant is not looked for again.
    EXPECT_EQ(Mark(LoadIcon(u"Unpin.dip")), 'u');
    EXPECT_EQ(Mark(LoadIcon(u"Unpin.dip")), 'u');
    EXPECT_EQ(Reads("light/Unpin-x2.dip"), 1);
    SetUiScale(3);
    // There is no "-x3" file, so the plain image is used rather than the "-x2" one.
    EXPECT_EQ(Mark(LoadIcon(u"Pin.dip")), '1');
    EXPECT_EQ(Reads("light/Pin-x3.dip"), 1);
}

// Expected values follow the integer steps. For 64 at alpha 128 the straight value is 127 and the
// new alpha 32; 32 * 127 + 128 = 4192, plus 16 is 4208, and the top byte is 16. For 200 at alpha
// 100 the straight value is capped at 255 and the new alpha is 25, giving 25.
TEST(MakeDisabledIconTest, GreyAtAQuarterOpacity) {
    struct {
        cRGBAPixel in; // b, g, r, a, premultiplied
        cRGBAPixel out;
    } const kCases[] = {
        {{255, 255, 255, 255}, {63, 63, 63, 63}},
        {{0, 0, 255, 255}, {21, 21, 21, 63}},     // red: grey 85
        {{64, 64, 64, 128}, {16, 16, 16, 32}},    // straight 127
        {{3, 3, 3, 3}, {0, 0, 0, 0}},             // the quarter of 3 is 0
        {{90, 80, 70, 0}, {0, 0, 0, 0}},          // no alpha: cleared whatever it held
        {{200, 200, 200, 100}, {25, 25, 25, 25}}, // channels above alpha count as white
    };
    // One pixel per case in a single row, so one call covers them all and the index in a failure
    // message names the case.
    cRGBABlock image(int32_t(std::size(kCases)), 1);
    for (size_t i = 0; i < std::size(kCases); ++i) {
        image.Row(0)[i] = kCases[i].in;
    }
    EXPECT_EQ(MakeDisabledIcon(&image), &image);
    for (size_t i = 0; i < std::size(kCases); ++i) {
        const cRGBAPixel p = image.Row(0)[i];
        EXPECT_EQ(p, kCases[i].out) << i << ": " << int(p.b) << " " << int(p.g) << " " << int(p.r) << " " << int(p.a);
    }
    EXPECT_EQ(MakeDisabledIcon(nullptr), nullptr);
}

} // namespace
