// The profile presets, the curve files and the shared editor's settings.
#include "panels/profile_presets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "effects/values/profile.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "image/rgba_block.h"
#include "panels/profile_editor.h"
#include "platform/testing/temp_folder.h"

namespace {

// The same name, mode and points, the points as the file's "%g" keeps them.
bool SameCurve(const cProfile& a, const cProfile& b) {
    if (a.GetName().Compare(b.GetName()) != 0 || a.GetMode() != b.GetMode() || a.PointCount() != b.PointCount())
        return false;
    for (int32_t i = 0; i < a.PointCount(); ++i) {
        if (std::fabs(a.GetPoint(i).x - b.GetPoint(i).x) > 1e-6 || std::fabs(a.GetPoint(i).y - b.GetPoint(i).y) > 1e-6)
            return false;
    }
    return true;
}

int gOwnerCalls = 0;
void CountOwnerCall(void*) {
    ++gOwnerCalls;
}

// The headless main window and a configuration set in a scratch folder, whose "config.ini" starts with the text.
class ProfilePresetsTest : public cRequesterScreenTest {
protected:
    void StartWith(const std::string& settings) {
        std::filesystem::create_directories(mFolder.Path() + "/install/Default Config");
        std::filesystem::create_directories(mFolder.Path() + "/root");
        std::ofstream(mFolder.Path() + "/install/Default Config/config.ini") << settings;
        cConfigManager::Get()->Initialise(cFilePath(MultiByteToWString((mFolder.Path() + "/install").c_str(), 1)),
                                          MultiByteToWString((mFolder.Path() + "/root").c_str(), 1));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
        LoadProfileEditorSettings();
        ASSERT_NE(GetGlobalProfileEditor(), nullptr);
    }
    void TearDown() override {
        DeleteGlobalProfileEditor();
        FreeProfilePresets();
        cConfigManager::Destroy();
        cRequesterScreenTest::TearDown();
    }
    std::string Setting(const char16_t* key) const {
        return Narrow(GetConfigString(cWString(u"ProfileEditor"), cWString(key), cWString(u"<absent>")));
    }
    std::string File(const char* name) const { return mFolder.Path() + "/" + name; }

    cTempFolder mFolder;
};

// A first start offers the ten built-in presets in a 289 x 191 window; stored heights of 190 or less read 191, the
// width follows the height, and a place at 0 or left of it moves to 10.
TEST_F(ProfilePresetsTest, SettingsGiveThePresetsAndTheWindowsSize) {
    struct cCase {
        const char* settings;
        int32_t presets, x, width, height;
    };
    const cCase cases[] = {
        {"[Main]\n", 10, -1, 289, 191},
        {"[ProfileEditor]\nWIN_H=150\nWIN_X=0\nWIN_Y=40\n", 10, 10, 289, 191},
        {"[ProfileEditor]\nWIN_H=300\nWIN_X=-20\nWIN_Y=40\nPreset Count=1\nPreset_00_Prof_NumPoint=3\n"
         "Preset_00_Prof_point0=0 0\nPreset_00_Prof_point1=0.5 0.9\nPreset_00_Prof_point2=1 1\n"
         "Preset_00_Prof_Name=Knee\n",
         1, 10, 398, 300},
        // Stored at the end of the int range: the height held to 4096, the place moved back onto the screen.
        {"[ProfileEditor]\nWIN_H=2147483647\nWIN_X=2147483647\nWIN_Y=2147483647\n", 10, -1, 4194, 4096},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.settings);
        StartWith(c.settings);
        EXPECT_EQ(GetProfilePresetCount(), c.presets);
        const cIntRect rect = GetGlobalProfileEditor()->GetRect();
        if (c.x >= 0) {
            EXPECT_EQ(rect.x, c.x);
        }
        EXPECT_EQ(rect.width, c.width);
        EXPECT_EQ(rect.height, c.height);
        DeleteGlobalProfileEditor();
        FreeProfilePresets();
        cConfigManager::Destroy();
        std::filesystem::remove_all(mFolder.Path() + "/root");
    }
    StartWith("[ProfileEditor]\nPreset Count=1\nPreset_00_Prof_NumPoint=3\nPreset_00_Prof_point0=0 0\n"
              "Preset_00_Prof_point1=0.5 0.9\nPreset_00_Prof_point2=1 1\nPreset_00_Prof_Name=Knee\n");
    ASSERT_EQ(GetProfilePresetCount(), 1);
    EXPECT_EQ(Narrow(GetProfilePreset(0)->GetName()), "Knee");
    EXPECT_EQ(GetProfilePreset(0)->PointCount(), 3);
}

// Adding a preset and quitting stores one more under the next number; deleting renumbers the rest at the next save.
TEST_F(ProfilePresetsTest, AddedAndDeletedPresetsAreSavedRenumbered) {
    StartWith("[Main]\n");
    cProfile curve(cWString(u"mine"));
    curve.AddPoint(0.25, 0.75);
    GetGlobalProfileEditor()->SetProfile(&curve);
    ASSERT_TRUE(GetGlobalProfileEditor()->RunPresetItem(kPresetMenuAdd, nullptr, cWString(u"Soft knee")));
    ASSERT_EQ(GetProfilePresetCount(), 11);
    EXPECT_EQ(Narrow(GetProfilePreset(10)->GetName()), "Soft knee");
    EXPECT_EQ(Narrow(curve.GetName()), "mine");
    ASSERT_TRUE(GetGlobalProfileEditor()->RunPresetItem(kPresetMenuDelete + 0, nullptr, cWString()));
    SaveProfileEditorSettings();
    EXPECT_EQ(GetGlobalProfileEditor(), nullptr);
    EXPECT_EQ(Setting(u"Preset Count"), "10");
    EXPECT_EQ(Setting(u"Preset_09_Prof_Name"), "Soft knee");
    EXPECT_EQ(Setting(u"Preset_09_Prof_NumPoint"), "3");
    EXPECT_EQ(Setting(u"WIN_H"), "191");
}

// Applying a preset copies it into the edited profile and tells the brush that owns the shared editor; reset
// flattens the curve back to the straight default.
TEST_F(ProfilePresetsTest, ApplyingAPresetReachesTheOwner) {
    StartWith("[Main]\n");
    cProfile curve(cWString(u"brush"));
    gOwnerCalls = 0;
    RetargetProfileEditor(&curve, CountOwnerCall, nullptr);
    GetGlobalProfileEditor()->Open(10, 10);
    const cProfile& preset = *GetProfilePreset(3);
    ASSERT_TRUE(GetGlobalProfileEditor()->RunPresetItem(kPresetMenuApply + 3, nullptr, cWString()));
    EXPECT_FALSE(curve.Differs(preset));
    EXPECT_GT(gOwnerCalls, 0);
    ASSERT_TRUE(GetGlobalProfileEditor()->RunPresetItem(kPresetMenuReset, nullptr, cWString()));
    EXPECT_EQ(curve.PointCount(), 2);
    GetGlobalProfileEditor()->Close();
}

// Curve files round trip, keep the file's other sections, and are refused (the profile as it was) when damaged.
TEST_F(ProfilePresetsTest, CurveFilesRoundTripAndDamagedOnesAreRefused) {
    cProfile curve(cWString(u"ramp"));
    curve.AddPoint(0.3, 0.8);
    curve.AddPoint(0.6, 0.1);
    curve.SetMode(cProfile::kModeSmooth);
    std::ofstream(File("ramp.prf")) << "[Other]\nKeep=yes\n";
    ASSERT_TRUE(SaveProfileCurveFile(curve, File("ramp.prf").c_str()));
    std::stringstream text;
    text << std::ifstream(File("ramp.prf")).rdbuf();
    EXPECT_NE(text.str().find("[Other]"), std::string::npos);
    EXPECT_NE(text.str().find("[Curve]"), std::string::npos);

    cProfile read;
    ASSERT_TRUE(LoadProfileCurveFile(read, File("ramp.prf").c_str()));
    EXPECT_TRUE(SameCurve(read, curve)) << Narrow(read.ToString());
    EXPECT_EQ(read.GetMode(), cProfile::kModeSmooth);

    const std::pair<const char*, const char*> damaged[] = {
        {"one.prf", "[Curve]\nNumPoint=1\npoint0=0 0\n"},
        {"other.prf", "[Profile]\nNumPoint=2\npoint0=0 0\npoint1=1 1\n"},
        {"binary.prf", "\x01\xff\x00[Cur"},
        {"missing.prf", nullptr},
    };
    for (const auto& [name, body] : damaged) {
        if (body != nullptr)
            std::ofstream(File(name), std::ios::binary) << body;
        EXPECT_FALSE(LoadProfileCurveFile(read, File(name).c_str())) << name;
        EXPECT_TRUE(SameCurve(read, curve)) << name;
    }
}

// The plug-in host's floats run from x = 0 to x = 1.
TEST_F(ProfilePresetsTest, PluginsReadTheCurveFromLeftToRight) {
    cProfile rising;
    float values[5] = {};
    EvaluateProfileForPlugin(rising, values, 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(values[i], i / 4.0, 1e-4) << i;
}

// A preset's menu picture: 41 pixels on the curve area's shorter side, the longer side in the area's proportions,
// white under the curve and black above it, the curve's left end at the left.
TEST_F(ProfilePresetsTest, APresetsPictureShowsItsCurveWhiteUnderneath) {
    cProfile rising;
    cProfile step;
    step.AddPoint(0.5, 1.0);
    const struct {
        const cProfile* profile;
        int32_t areaWidth, areaHeight, width, height;
    } cases[] = {{&rising, 289, 191, 62, 41}, {&rising, 100, 200, 41, 82}, {&step, 82, 41, 82, 41}};
    for (const auto& c : cases) {
        const std::unique_ptr<cRGBABlock> picture = MakeProfileThumbnail(*c.profile, c.areaWidth, c.areaHeight);
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->Width(), c.width);
        ASSERT_EQ(picture->Height(), c.height);
        for (const int32_t x : {0, c.width / 4, c.width - 1}) {
            int32_t black = 0;
            for (int32_t y = 0; y < c.height; ++y) {
                const cRGBAPixel p = picture->At(x, y);
                EXPECT_EQ(p.a, 255);
                // Black on top, white below: never white above black.
                if (y > 0 && picture->At(x, y - 1).r == 255) {
                    EXPECT_EQ(p.r, 255) << x << "," << y;
                }
                black += p.r == 0 ? 1 : 0;
            }
            const double s = double(x) / (c.width - 1);
            const double v = c.profile == &rising ? s : std::min(1.0, 2.0 * s);
            EXPECT_NEAR(black, (1.0 - v) * c.height, 1.5) << c.areaWidth << "x" << c.areaHeight << " column " << x;
        }
    }
    EXPECT_EQ(MakeProfileThumbnail(rising, 0, 10), nullptr);
}

} // namespace
