#include "panels/tool/opacity_editor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/file/project_file.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/interface_scale.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/layout_rect.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"
#include "tools/framework/opacity_map.h"

namespace {

constexpr uint32_t kEditorPressed = 200;
constexpr uint32_t kEditorReleased = 201;
constexpr uint32_t kEditorHeld = 209;

std::vector<std::string> gEditorWarnings;
std::vector<std::string> gEditorQuestions;
bool gEditorReplace = false;

// The user's answer to "replace the file?", and the question asked.
struct cAnsweringHooks : nProjectFile::cProjectFileHooks {
    bool ConfirmOverwrite(const cFilePath& path) override {
        gEditorQuestions.push_back(std::string(cNarrowText(path.GetText()).View()));
        return gEditorReplace;
    }
};

std::string EditorPoints(const cOpacityCurve& curve) {
    std::string text;
    for (int32_t i = 0; i < curve.Count(); ++i) {
        char point[32];
        std::snprintf(point, sizeof point, "%s%.2f:%.2f%s", i == 0 ? "" : " ", curve.Point(i).x, curve.Point(i).y,
                      i == curve.Current() ? "*" : "");
        text += point;
    }
    return text;
}

// The editor open on the fill's mapping, on the headless main window.
class OpacityEditorTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        SetMainClientSize(mRecord, 1000, 700);
        mRecord->width = 1000;
        mRecord->height = 700;
        gEditorWarnings.clear();
        gEditorQuestions.clear();
        for (const auto& [id, text] : {std::pair<uint32_t, const char*>{22500, "Opacity map: X curve"},
                                       {22501, "Opacity map: Y curve"},
                                       {22541, "Linear"},
                                       {22544, "Curved"},
                                       {22580, "The opacity file %s is damaged."}}) {
            SetLocalizedText(nullptr, id, text, 0, cWString(std::u16string(text, text + std::strlen(text)).c_str()));
        }
        nBase::nUserInteraction::SetWarningHook([](const cWString& message, const cWString&) {
            gEditorWarnings.push_back(std::string(cNarrowText(message).View()));
        });
        nProjectFile::InstallHooks(&mAnswers);
        mMapping = cOpacityMapping::Create(cWString(u"Fill"));
        ASSERT_NE(mMapping, nullptr);
        mMapping->MakeCurrent();
        InstallOpacityEditor();
        OpenOpacityEditor();
        ASSERT_TRUE(nOpacityEditor::IsOpen());
        for (const int32_t area : {kOpacityEditorXCurve, kOpacityEditorYCurve, kOpacityEditorPreview}) {
            int32_t w = 0;
            int32_t h = 0;
            ASSERT_EQ(cAIRequester::GetGadgetSize(Window(), area, &w, &h), 1);
            ASSERT_GT(w, 40);
            ASSERT_GT(h, 40);
            mSize[area - kOpacityEditorXCurve][0] = w;
            mSize[area - kOpacityEditorXCurve][1] = h;
        }
    }
    void TearDown() override {
        CloseOpacityEditor();
        SetOpacityEditorHooks({});
        cOpacityMapping::Free(mMapping);
        ClearOpacityPresets();
        nProjectFile::InstallHooks(nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        cRequesterScreenTest::TearDown();
    }

    cAIRequester* Window() const { return nOpacityEditor::Window(); }
    std::string Title() const {
        const cAIButton* title = cAIRequester::FindGadget(Window(), cAIRequester::kTitleGadget);
        return title != nullptr ? std::string(cNarrowText(title->mLabel).View()) : std::string();
    }
    double W(int32_t area) const { return mSize[area - kOpacityEditorXCurve][0] - 6; }
    double H(int32_t area) const { return mSize[area - kOpacityEditorXCurve][1] - 6; }
    // The pixel of a curve point (x, y) in the x area, and in the y area with its axes turned.
    double XAreaX(double x) const { return 3 + x * W(kOpacityEditorXCurve); }
    double XAreaY(double y) const { return 3 + (1 - y) * H(kOpacityEditorXCurve); }
    double YAreaX(double y) const { return 3 + (1 - y) * W(kOpacityEditorYCurve); }
    double YAreaY(double x) const { return 3 + x * H(kOpacityEditorYCurve); }

    void Send(uint32_t code, int32_t gadget, double x = 0, double y = 0, int32_t buttons = 1) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.x = x;
        event.y = y;
        event.buttons = buttons;
        Window()->SendEvent(code, &event);
    }
    void Click(int32_t gadget) {
        Send(kEditorPressed, gadget);
        Send(kEditorReleased, gadget);
    }

    cAnsweringHooks mAnswers;
    cOpacityMapping* mMapping = nullptr;
    int32_t mSize[3][2] = {};
    cTempFolder mFolder;
};

// A click in an empty part of a curve area adds a point, a click within 6 pixels of one picks it, a drag moves it
// no nearer than 0.01 to its neighbours, and an end point moves only up and down.
TEST_F(OpacityEditorTest, ClicksAddOrPickPointsAndDragsMoveThem) {
    Send(kEditorPressed, kOpacityEditorXCurve, XAreaX(0.5), XAreaY(0.25));
    Send(kEditorReleased, kOpacityEditorXCurve, XAreaX(0.5), XAreaY(0.25));
    EXPECT_EQ(EditorPoints(mMapping->XCurve()), "0.00:0.00 0.50:0.25* 1.00:1.00");
    Send(kEditorPressed, kOpacityEditorXCurve, XAreaX(0.25), XAreaY(0.75));
    EXPECT_EQ(EditorPoints(mMapping->XCurve()), "0.00:0.00 0.25:0.75* 0.50:0.25 1.00:1.00");
    // 4 pixels off the middle point: picked, not added.
    Send(kEditorPressed, kOpacityEditorXCurve, XAreaX(0.5) + 4, XAreaY(0.25) - 4);
    EXPECT_EQ(mMapping->XCurve().Count(), 4);
    EXPECT_EQ(mMapping->XCurve().Current(), 2);
    // Dragged past its left neighbour it stops 0.01 after it.
    Send(kEditorHeld, kOpacityEditorXCurve, XAreaX(0.1), XAreaY(0.5));
    EXPECT_EQ(EditorPoints(mMapping->XCurve()), "0.00:0.00 0.25:0.75 0.26:0.50* 1.00:1.00");
    // The end point at (1, 1) keeps its x.
    Send(kEditorPressed, kOpacityEditorXCurve, XAreaX(1.0), XAreaY(1.0));
    Send(kEditorHeld, kOpacityEditorXCurve, XAreaX(0.6), XAreaY(0.4));
    EXPECT_EQ(EditorPoints(mMapping->XCurve()), "0.00:0.00 0.25:0.75 0.26:0.50 1.00:0.40*");
    EXPECT_EQ(mMapping->XCurve().Select(), 1);

    // The y area has its positions running down and its values growing to the left; a press there selects it.
    Send(kEditorPressed, kOpacityEditorYCurve, YAreaX(0.9), YAreaY(0.3));
    EXPECT_EQ(EditorPoints(mMapping->YCurve()), "0.00:0.00 0.30:0.90* 1.00:1.00");
    EXPECT_EQ(mMapping->YCurve().Select(), 1);
    EXPECT_EQ(mMapping->XCurve().Select(), 0);
    EXPECT_EQ(Title(), "Opacity map: Y curve");
}

// The curve areas show the grid, the curve in red and the selected curve's current point as a yellow square.
TEST_F(OpacityEditorTest, TheAreasShowTheCurvesAndTheCurrentPoint) {
    Send(kEditorPressed, kOpacityEditorXCurve, XAreaX(0.5), XAreaY(0.5));
    const cRGBABlock* image = cAIRequester::GetGadgetImage(Window(), kOpacityEditorXCurve, false);
    ASSERT_NE(image, nullptr);
    const auto at = [&](double x, double y) { return image->At(int32_t(XAreaX(x)), int32_t(XAreaY(y))); };
    EXPECT_EQ(at(0.5, 0.5), (cRGBAPixel{190, 255, 255, 255})) << "the current point, pale yellow";
    EXPECT_EQ(image->At(3, 10), (cRGBAPixel{100, 100, 100, 255})) << "the frame";
    int32_t red = 0;
    for (int32_t y = 0; y < image->Height(); ++y) {
        for (int32_t x = 0; x < image->Width(); ++x) {
            red += image->At(x, y) == cRGBAPixel{64, 64, 255, 255} ? 1 : 0;
        }
    }
    EXPECT_GT(red, int32_t(W(kOpacityEditorXCurve)) / 2);
    // The preview of two rising curves: black at the top left, bright at the bottom right.
    const cRGBABlock* preview = cAIRequester::GetGadgetImage(Window(), kOpacityEditorPreview, false);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->At(0, 0).r, 0);
    EXPECT_GT(preview->At(preview->Width() - 1, preview->Height() - 1).r, 240);
}

// A press on the preview makes one peak of each curve whose axis is on; the buttons mirror and invert only those,
// copy the selected curve onto the other, swap them, and switch the axis modes.
TEST_F(OpacityEditorTest, ThePreviewAndTheButtonsShapeTheCurves) {
    const double w = W(kOpacityEditorPreview);
    const double h = H(kOpacityEditorPreview);
    Send(kEditorPressed, kOpacityEditorPreview, 3 + 0.3 * w, 3 + 0.995 * h);
    EXPECT_EQ(EditorPoints(mMapping->XCurve()), "0.00:0.00 0.30:1.00* 1.00:0.00");
    EXPECT_EQ(EditorPoints(mMapping->YCurve()), "0.00:0.00 0.99:1.00* 1.00:0.00");
    // The x axis off: only the y curve takes the peak, the x curve is the ramp again.
    Click(kOpacityEditorXMax);
    EXPECT_EQ(mMapping->XMode(), kOpacityMapOff);
    EXPECT_FALSE(Window()->IsGadgetSelected(kOpacityEditorXMax));
    EXPECT_TRUE(Window()->IsGadgetSelected(kOpacityEditorYMax));
    Send(kEditorPressed, kOpacityEditorPreview, 3 + 0.7 * w, 3 + 0.5 * h);
    EXPECT_EQ(EditorPoints(mMapping->XCurve()), "0.00:0.00* 1.00:1.00");
    EXPECT_EQ(EditorPoints(mMapping->YCurve()), "0.00:0.00 0.50:1.00* 1.00:0.00");
    Click(kOpacityEditorInvert);
    Click(kOpacityEditorMirror);
    EXPECT_EQ(EditorPoints(mMapping->XCurve()), "0.00:0.00* 1.00:1.00") << "its axis is off";
    EXPECT_EQ(EditorPoints(mMapping->YCurve()), "0.00:1.00 0.50:0.00* 1.00:1.00");

    Click(kOpacityEditorXMax + 2);
    EXPECT_EQ(mMapping->XMode(), kOpacityMapVect);
    EXPECT_TRUE(Window()->IsGadgetSelected(kOpacityEditorXMax + 2));
    // The x curve is selected: copied onto the y curve, then the two swap.
    mMapping->XCurve().SetPoint(0.2, 0.6);
    Click(kOpacityEditorCopy);
    EXPECT_EQ(EditorPoints(mMapping->YCurve()), "0.00:0.00 0.20:0.60* 1.00:1.00");
    mMapping->YCurve().SetMode(kOpacityCurveLinear);
    Click(kOpacityEditorSwap);
    EXPECT_EQ(mMapping->XCurve().Mode(), kOpacityCurveLinear);
    EXPECT_EQ(mMapping->XCurve().Select(), 1);
    const cAIButton* mode = cAIRequester::FindGadget(Window(), kOpacityEditorMode);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(cNarrowText(mode->mLabel).View(), "Linear");
}

// The presets menu's choices: apply, delete and reset; opacity files saved (asking before a file is replaced) and
// loaded, a damaged file loading what it can and named to the user.
TEST_F(OpacityEditorTest, PresetsAndFilesReachTheCurrentMapping) {
    LoadOpacityPresets(cConfigFile(), cWString(u"OpacityEditor"));
    mMapping->SetModes(kOpacityMapPart, kOpacityMapOff);
    nOpacityEditor::ChoosePreset(1000 + 9);
    EXPECT_EQ(EditorPoints(mMapping->XCurve()), "0.00:0.00* 0.50:1.00 1.00:0.00");
    EXPECT_EQ(mMapping->YMode(), kOpacityMapMax);
    EXPECT_TRUE(Window()->IsGadgetSelected(kOpacityEditorYMax));
    nOpacityEditor::ChoosePreset(2000 + 0);
    EXPECT_EQ(GetOpacityPresetCount(), 14);
    EXPECT_EQ(GetOpacityPreset(0)->Name(), cWString(u"Preset 1"));

    const std::string base = mFolder / "peak";
    ASSERT_TRUE(nOpacityEditor::SaveFile(cFilePath(cWString(std::u16string(base.begin(), base.end()).c_str()))));
    EXPECT_TRUE(gEditorQuestions.empty()) << "a new file is not asked about";
    nOpacityEditor::ChoosePreset(3);
    EXPECT_EQ(EditorPoints(mMapping->XCurve()), "0.00:0.00* 1.00:1.00");
    const std::string file = base + ".opm";
    const cFilePath path(cWString(std::u16string(file.begin(), file.end()).c_str()));
    gEditorReplace = false;
    EXPECT_FALSE(nOpacityEditor::SaveFile(path));
    EXPECT_EQ(gEditorQuestions, std::vector<std::string>{file});
    EXPECT_TRUE(nOpacityEditor::LoadFile(path)) << "the file kept the peak";
    EXPECT_EQ(EditorPoints(mMapping->XCurve()), "0.00:0.00* 0.50:1.00 1.00:0.00");
    gEditorReplace = true;
    mMapping->Reset();
    EXPECT_TRUE(nOpacityEditor::SaveFile(path));
    EXPECT_TRUE(nOpacityEditor::LoadFile(path));
    EXPECT_EQ(EditorPoints(mMapping->XCurve()), "0.00:0.00* 1.00:1.00");
    EXPECT_TRUE(gEditorWarnings.empty());

    std::ofstream(file, std::ios::binary | std::ios::trunc) << "[Main]\nStatx=3\n[MapX]\nNumPoint=3\npoint1=0.5 0.5\n";
    EXPECT_FALSE(nOpacityEditor::LoadFile(path));
    ASSERT_EQ(gEditorWarnings.size(), 1u);
    EXPECT_NE(gEditorWarnings[0].find(file), std::string::npos);
    EXPECT_NE(gEditorWarnings[0].find("damaged"), std::string::npos);
    EXPECT_EQ(mMapping->XMode(), kOpacityMapMax) << "preset 0 in its place";
}

// Sizing keeps the width 34 units below the height whichever edge moves; new bounds rebuild the window at least
// 286 x 320 units.
TEST_F(OpacityEditorTest, TheWindowKeepsItsShapeWhenSized) {
    const struct {
        uint32_t edges;
        int32_t width, height;
        int32_t wantWidth, wantHeight;
    } cases[] = {
        {4, 400, 100, 400, 434},     // right edge: the height follows the width
        {2 | 8, 100, 100, 286, 320}, // left and top: the minimum
        {0x10, 100, 500, 466, 500},  // bottom edge: the width follows the height
        {8, 300, 200, 286, 320},     // top edge: at least the minimum height
    };
    for (const auto& c : cases) {
        cAILayoutRect rect(50, 60, c.width, c.height, c.edges);
        EXPECT_EQ(OpacityEditorCallback(Window(), 107, &rect), 1);
        EXPECT_EQ(rect.width, c.wantWidth) << c.edges;
        EXPECT_EQ(rect.height, c.wantHeight) << c.edges;
    }
    cAILayoutRect bounds(40, 30, 500, 200, 0);
    OpacityEditorCallback(Window(), 105, &bounds);
    ASSERT_TRUE(nOpacityEditor::IsOpen()) << "built again at the new bounds";
    EXPECT_EQ(nOpacityEditor::Geometry().height, 320);
    EXPECT_EQ(nOpacityEditor::Geometry().width, 286);
    EXPECT_EQ(nOpacityEditor::Geometry().x, 40);
}

cRequesterScript gEditorScript;
int32_t gEditorLastSerial = -1;
nPlatform::cHeadlessDisplay* gEditorDisplay = nullptr;

void RunEditorSteps(void*) {
    gEditorScript.Run(GetFrontRequester());
}

// A click on a row of the popup menu (rows of 17 units from the top, no separator above it), once it takes clicks.
tRequesterStep ClickEditorMenuRow(int32_t row) {
    return [row](cAIRequester* menu) {
        const int32_t x = menu->mX + 24;
        const int32_t y = menu->mY + 4 + row * 17 + 8;
        gEditorDisplay->PushMotion(x, y);
        for (int32_t i = 0; i < 3; ++i) {
            gEditorDisplay->PushKey('x', true, "x");
            gEditorDisplay->PushKey('x', false);
        }
        gEditorDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        gEditorDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
    };
}

tRequesterStep AcceptPresetName() {
    return [](cAIRequester*) { QueueKey(*gEditorDisplay, nPlatform::kKeyReturn, "\r"); };
}

// The popups run modally: the steps answer them as the user would.
class OpacityEditorMenus : public OpacityEditorTest {
protected:
    void SetUp() override {
        OpacityEditorTest::SetUp();
        gEditorDisplay = mDisplay;
        BeginScriptedRun(gEditorScript, mDisplay);
        gEditorScript.takesStepAtOnce = [](cAIRequester* front) {
            if (front->mSerial == gEditorLastSerial)
                return false;
            gEditorLastSerial = front->mSerial;
            return true;
        };
        AddIdleCallback(cCallbackFunctor{RunEditorSteps, nullptr, nullptr}, true);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{RunEditorSteps, nullptr, nullptr});
        ResetInputQueue();
        gEditorDisplay = nullptr;
        OpacityEditorTest::TearDown();
    }
    void Answered(std::vector<tRequesterStep> steps, const std::function<void()>& act) {
        gEditorScript.Start(std::move(steps));
        act();
        // Every step ran and the popup went; the editor is the window in front again.
        EXPECT_EQ(gEditorScript.next, gEditorScript.steps.size());
        EXPECT_LE(gEditorScript.idleRuns, cRequesterScript::kMostIdleRuns) << "a popup stayed open";
        EXPECT_EQ(GetFrontRequester(), Window());
    }
};

// The mode field's menu sets the selected curve's interpolation; the right button's menu on a point deletes it; the
// presets menu resets the mapping; a preset added takes the mapping's name and curves.
TEST_F(OpacityEditorMenus, TheMenusActOnTheCurves) {
    Answered({ClickEditorMenuRow(2)}, [&] { Click(kOpacityEditorMode); });
    EXPECT_EQ(mMapping->XCurve().Mode(), kOpacityCurvePolynomial);

    mMapping->XCurve().SetPoint(0.5, 0.5);
    Answered({ClickEditorMenuRow(0)}, [&] { Send(kEditorPressed, kOpacityEditorXCurve, XAreaX(0.5), XAreaY(0.5), 2); });
    EXPECT_EQ(EditorPoints(mMapping->XCurve()), "0.00:0.00* 1.00:1.00") << "the point under the pointer deleted";

    mMapping->SetModes(kOpacityMapOff, kOpacityMapPart);
    Answered({ClickEditorMenuRow(2)}, [&] { Send(kEditorPressed, kOpacityEditorPresets); });
    EXPECT_EQ(mMapping->XMode(), kOpacityMapMax) << "Reset";
    EXPECT_EQ(mMapping->XCurve().Mode(), kOpacityCurveCurved);

    mMapping->XCurve().SetPoint(0.3, 0.9);
    Answered({AcceptPresetName()}, [&] { nOpacityEditor::ChoosePreset(10); });
    ASSERT_EQ(GetOpacityPresetCount(), 1);
    EXPECT_EQ(GetOpacityPreset(0)->Name(), cWString(u"Fill"));
    EXPECT_EQ(EditorPoints(GetOpacityPreset(0)->XCurve()), "0.00:0.00 0.30:0.90* 1.00:1.00");
}

// The editor's settings in the configuration set: its place (a stored left of 0 becomes 10), its height (the width
// follows), and the presets, built in until the first save writes them.
class OpacityEditorSettings : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        SetMainClientSize(mRecord, 1000, 700);
        mRecord->width = 1000;
        mRecord->height = 700;
    }
    void TearDown() override {
        ClearOpacityPresets();
        cConfigManager::Destroy();
        cRequesterScreenTest::TearDown();
    }
    void Start(const std::string& section) {
        const std::string base = mBase + "/" + std::to_string(++mStarts);
        WriteTestFile(base + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n" + section);
        std::filesystem::create_directories(base + "/root");
        cConfigManager::Get()->Initialise(PathOf(base + "/install"), Wide(base + "/root"));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
        LoadOpacityEditorSettings();
    }
    static std::string Saved(const char16_t* key) {
        return Narrow(GetConfigString(u"OpacityEditor", cWString(key), cWString(u"<missing>")));
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    int32_t mStarts = 0;
};

TEST_F(OpacityEditorSettings, ThePlaceHeightAndPresetsComeBackFromTheSet) {
    Start("[OpacityEditor]\nWIN_X=0\nWIN_Y=40\nWIN_H=400\n");
    EXPECT_EQ(nOpacityEditor::Geometry().x, 10);
    EXPECT_EQ(nOpacityEditor::Geometry().y, 40);
    EXPECT_EQ(nOpacityEditor::Geometry().height, 400);
    EXPECT_EQ(nOpacityEditor::Geometry().width, 366);
    ASSERT_EQ(GetOpacityPresetCount(), 15);
    GetOpacityPreset(3)->SetName(cWString(u"Mine"));
    SaveOpacityEditorSettings();
    EXPECT_EQ(GetOpacityPresetCount(), 0) << "the list goes with the save";
    EXPECT_EQ(Saved(u"WIN_X"), "10");
    EXPECT_EQ(Saved(u"WIN_H"), "400");
    EXPECT_EQ(Saved(u"Preset Count"), "15");
    EXPECT_EQ(Saved(u"Preset_03_name"), "Mine");
    EXPECT_NE(Saved(u"Path"), "<missing>");
    // The next load reads the presets from their keys.
    LoadOpacityEditorSettings();
    ASSERT_EQ(GetOpacityPresetCount(), 15);
    EXPECT_EQ(GetOpacityPreset(3)->Name(), cWString(u"Mine"));
    // A height below the least is raised to it.
    SaveOpacityEditorSettings();
    SetConfigString(cWString(u"OpacityEditor"), cWString(u"WIN_H"), cWString(u"100"));
    LoadOpacityEditorSettings();
    EXPECT_EQ(nOpacityEditor::Geometry().height, 320);
    EXPECT_EQ(nOpacityEditor::Geometry().width, 286);
}

} // namespace
