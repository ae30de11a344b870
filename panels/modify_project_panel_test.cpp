#include "panels/modify_project_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/document.h"
#include "document/internal/project_test_support.h"
#include "document/shot.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "panels/page_sizes.h"
#include "shell/main_window.h"

namespace {

const cWString& ModifyPanelText(uint32_t identifier) {
    static std::map<uint32_t, cWString> texts;
    auto found = texts.find(identifier);
    if (found == texts.end())
        found = texts.emplace(identifier, Wide(std::to_string(identifier))).first;
    return found->second;
}

class cModifyPanelStopGauge : public nBase::nUserInteraction::cProgressBarInterface {
public:
    void SetTitle(const cWString&) override {}
    void Show() override {}
    void Hide() override {}
    void SetTotal(int32_t) override {}
    bool SetPosition(int32_t) override { return true; }
};

nBase::nUserInteraction::cProgressBarInterface* MakeModifyPanelStopGauge() {
    return new cModifyPanelStopGauge;
}

// The headless main window and a current project; the panel's window open on it, not modal.
class ModifyProjectPanelTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetMainClientSize(mRecord, 1000, 700);
        mRecord->width = 1000;
        mRecord->height = 700;
        ASSERT_TRUE(mDiskMap.IsOpen());
        InstallProjectNeighbours(&mNeighbours);
        nBase::nUserInteraction::SetLocalizedTextHook(&ModifyPanelText);
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
    }
    void TearDown() override {
        if (mPanel.window != nullptr) {
            cAIRequester::SetUserData(mPanel.window, nullptr);
            cAIRequester::Delete(mPanel.window);
        }
        delete mPanel.previewImage;
        nBase::nUserInteraction::SetProgressBarFactory(nullptr);
        CloseDocumentsOpenedSince(mDocumentsBefore);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        InstallProjectNeighbours(nullptr);
        cRequesterScreenTest::TearDown();
    }

    // A current project of the format, the panel open on it.
    void Open(int32_t width, int32_t height, int32_t fieldOrder = 0, int32_t startFrame = 0, int32_t frames = 1) {
        mDocument = new cStoryboard(width, height, 25.0, 1.0, fieldOrder, startFrame, false);
        mDocument->Activate();
        for (int32_t f = 1; f < frames; ++f)
            ASSERT_TRUE(mDocument->GetShot(0)->GetDrawing(0)->GetContent()->mCurrentLayer->InsertEmptyFrame(0));
        InitModifyProjectPanel(mPanel, mDocument);
        ASSERT_TRUE(OpenModifyProjectPanel(mPanel));
    }

    // A value typed into an entry and confirmed.
    void Type(int32_t id, const char16_t* text) {
        ASSERT_NE(mPanel.window, nullptr);
        cAIRequester::SetStringGadgetText(mPanel.window, id, cWString(text));
        Send(201, id);
    }
    void Send(uint32_t code, int32_t id, int32_t value = 0) {
        cAIPointerEvent event;
        event.gadget = id;
        event.value = value;
        ModifyProjectCallback(mPanel, code, &event);
    }
    std::string Entry(int32_t id) const { return Narrow(cAIRequester::GetGadgetText(mPanel.window, id)); }

    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cProjectNeighbours mNeighbours;
    cStoryboard* mDocument = nullptr;
    ModifyProjectPanel mPanel;
};

// With keep aspect the other side follows a typed one in the project's proportions (rounded to the nearest); without
// it the sides are free. Sizes are held to 1 upward.
TEST_F(ModifyProjectPanelTest, KeepAspectFollowsTheProjectsProportions) {
    Open(1920, 1080);
    EXPECT_EQ(Entry(kModifyProjectWidth), "1920");
    Type(kModifyProjectWidth, u"1280");
    EXPECT_EQ(mPanel.height, 720);
    EXPECT_EQ(Entry(kModifyProjectHeight), "720");
    Type(kModifyProjectHeight, u"1000");
    EXPECT_EQ(mPanel.width, 1778);
    EXPECT_EQ(Entry(kModifyProjectWidth), "1778");

    Send(201, kModifyProjectKeepAspect);
    EXPECT_FALSE(mPanel.keepAspect);
    EXPECT_FALSE(mPanel.window->IsGadgetSelected(kModifyProjectKeepAspect));
    Type(kModifyProjectWidth, u"0");
    EXPECT_EQ(mPanel.width, 1);
    EXPECT_EQ(mPanel.height, 1000);
    // A drag step on the height gadget moves the height alone.
    Send(212, kModifyProjectHeightDrag, -1200);
    EXPECT_EQ(mPanel.height, 1);
    EXPECT_EQ(Entry(kModifyProjectHeight), "1");
}

// Typed rotations become whole quarter turns toward zero within a half turn either way; the drag gadget gathers ten
// degrees a step and shows the quarter turns gathered, taken on release.
TEST_F(ModifyProjectPanelTest, RotationIsHeldToQuarterTurns) {
    Open(64, 36);
    struct cCase {
        const char16_t* typed;
        int32_t rotation;
    };
    for (const cCase& c :
         {cCase{u"135", 90}, cCase{u"-200", -180}, cCase{u"89", 0}, cCase{u"-90", -90}, cCase{u"400", 180}}) {
        SCOPED_TRACE(Narrow(cWString(c.typed)));
        Type(kModifyProjectRotation, c.typed);
        EXPECT_EQ(mPanel.rotation, c.rotation);
        EXPECT_EQ(Entry(kModifyProjectRotation), std::to_string(c.rotation));
    }
    Type(kModifyProjectRotation, u"0");
    Send(200, kModifyProjectRotationDrag);
    Send(212, kModifyProjectRotationDrag, 2);
    Send(212, kModifyProjectRotationDrag, 3);
    EXPECT_EQ(Entry(kModifyProjectRotation), "0");
    Send(212, kModifyProjectRotationDrag, 4);
    EXPECT_EQ(Entry(kModifyProjectRotation), "90");
    Send(201, kModifyProjectRotationDrag);
    EXPECT_EQ(mPanel.rotation, 90);
}

// Rates and shown pixel aspects are held to their ranges; the stored aspect is the inverse of the shown one.
TEST_F(ModifyProjectPanelTest, TypedRateAndAspectAreHeld) {
    Open(64, 36);
    struct cCase {
        int32_t id;
        const char16_t* typed;
        const char* shown;
    };
    for (const cCase& c : {cCase{kModifyProjectRate, u"500", "100.000"}, cCase{kModifyProjectRate, u"0.01", "0.100"},
                           cCase{kModifyProjectRate, u"29.97", "29.970"}, cCase{kModifyProjectAspect, u"20", "10.000"},
                           cCase{kModifyProjectAspect, u"0", "0.100"}, cCase{kModifyProjectAspect, u"0.9", "0.900"}}) {
        SCOPED_TRACE(Narrow(cWString(c.typed)));
        Type(c.id, c.typed);
        EXPECT_EQ(Entry(c.id), c.shown);
    }
    EXPECT_DOUBLE_EQ(mPanel.frameRate, 29.97);
    EXPECT_NEAR(mPanel.pixelAspect, 1.0 / 0.9, 1e-12);
}

// The menus' choices: a rate of id x 0.01, the pixel aspects as stored, a field order only when it changes, a
// preset's values, and the project's own values back.
TEST_F(ModifyProjectPanelTest, MenuChoicesSetTheValues) {
    Open(64, 36);
    ChooseModifyProjectMenuItem(mPanel, kModifyProjectRateMenu, 2997);
    EXPECT_EQ(mPanel.frameRate, 2997 * 0.01);
    ChooseModifyProjectMenuItem(mPanel, kModifyProjectAspectMenu, 1);
    EXPECT_EQ(mPanel.pixelAspect, 1.1111111111111112);
    EXPECT_EQ(Entry(kModifyProjectAspect), "0.900");
    ChooseModifyProjectMenuItem(mPanel, kModifyProjectFieldMenu, 2);
    EXPECT_EQ(mPanel.fieldOrder, 2);
    const cPointerArray& presets = GetPageSizes(false);
    if (presets.Count() > 0) {
        // The list is made again on each use: the preset's values are kept.
        const int32_t width = PageSizeAt(presets, 0)->width;
        const int32_t height = PageSizeAt(presets, 0)->height;
        ChooseModifyProjectMenuItem(mPanel, kModifyProjectPreset, 0);
        EXPECT_EQ(mPanel.width, width);
        EXPECT_EQ(mPanel.height, height);
        EXPECT_TRUE(MatchesModifyProjectPreset(mPanel, *PageSizeAt(GetPageSizes(false), 0)));
    }
    ChooseModifyProjectMenuItem(mPanel, kModifyProjectPreset, 10000);
    EXPECT_EQ(mPanel.width, 64);
    EXPECT_EQ(mPanel.height, 36);
    EXPECT_EQ(mPanel.frameRate, 25.0);
    EXPECT_EQ(mPanel.pixelAspect, 1.0);
    EXPECT_EQ(mPanel.fieldOrder, 0);
}

// A preset is recognised when its size, rate and field order are the record's and its ratio is within 0.0001 of the
// inverse of the stored pixel aspect.
TEST_F(ModifyProjectPanelTest, PresetsAreRecognisedByTheirValues) {
    Open(720, 576);
    cConfigPageSize preset;
    preset.width = 720;
    preset.height = 576;
    preset.frameRate = 25.0;
    preset.pixelAspect = 0.9;
    preset.fieldMode = 0;
    mPanel.pixelAspect = 1.1111111;
    EXPECT_TRUE(MatchesModifyProjectPreset(mPanel, preset));
    mPanel.pixelAspect = 1.1113;
    EXPECT_FALSE(MatchesModifyProjectPreset(mPanel, preset));
    mPanel.pixelAspect = 1.1111111;
    mPanel.fieldOrder = 1;
    EXPECT_FALSE(MatchesModifyProjectPreset(mPanel, preset));
}

// The preview frame: the slider has two positions a frame for an interlaced project, an odd one showing the second
// field; a typed frame or time code is held to the project's frames.
TEST_F(ModifyProjectPanelTest, PreviewFrameFollowsTheSliderAndTheEntry) {
    Open(16, 12, 1, 10, 3);
    ASSERT_EQ(mPanel.duration, 3);
    int32_t total = 0, visible = 0, position = 0;
    ASSERT_EQ(mPanel.window->GetScrollerValues(kModifyProjectSlider, &total, &visible, &position), 0);
    EXPECT_EQ(total, 6);
    cAIScrollEvent scroll;
    scroll.gadget = kModifyProjectSlider;
    scroll.valueX = 3;
    ModifyProjectCallback(mPanel, 214, &scroll);
    EXPECT_EQ(mPanel.previewFrame, 1);
    EXPECT_EQ(mPanel.previewField, 1);
    EXPECT_EQ(Entry(kModifyProjectFrame), "11");

    const int32_t mode = GetFrameDisplayMode();
    SetFrameDisplayMode(1);
    Type(kModifyProjectFrame, u"00:00:00:02");
    EXPECT_EQ(mPanel.previewFrame, 0);
    EXPECT_EQ(mPanel.previewField, 0);
    Type(kModifyProjectFrame, u"00:00:59:00");
    EXPECT_EQ(mPanel.previewFrame, 2);
    SetFrameDisplayMode(mode);
    ASSERT_EQ(mPanel.window->GetScrollerValues(kModifyProjectSlider, &total, &visible, &position), 0);
    EXPECT_EQ(position, 4);
}

// OK makes a converted copy of the new size, rate and turn the current project; the original stays open unless it
// is to be removed. A quarter turn exchanges the sides and inverts the pixel aspect.
TEST_F(ModifyProjectPanelTest, OkMakesTheConvertedCopyCurrent) {
    struct cCase {
        int32_t rotation;
        bool remove;
        int32_t width, height;
        double aspect;
    };
    for (const cCase& c : {cCase{0, false, 40, 30, 1.25}, cCase{90, true, 30, 40, 0.8}}) {
        SCOPED_TRACE(c.rotation);
        Open(64, 36);
        mPanel.keepAspect = false;
        Type(kModifyProjectWidth, u"40");
        Type(kModifyProjectHeight, u"30");
        Type(kModifyProjectRate, u"12");
        Type(kModifyProjectAspect, u"0.8");
        Type(kModifyProjectRotation, Wide(std::to_string(c.rotation)).Text());
        mPanel.removeProject = c.remove;
        cStoryboard* source = mDocument;
        const int32_t open = CountOpenDocuments();
        Send(201, kModifyProjectOk);
        EXPECT_TRUE(mPanel.result);
        EXPECT_EQ(mPanel.window, nullptr) << "the window goes";
        cStoryboard* current = GetCurrentStoryboard();
        ASSERT_NE(current, source);
        EXPECT_EQ(current->GetWidth(), c.width);
        EXPECT_EQ(current->GetHeight(), c.height);
        EXPECT_EQ(current->GetFrameRate(), 12.0);
        EXPECT_DOUBLE_EQ(current->GetPixelAspectRatio(), c.aspect);
        EXPECT_EQ(CountOpenDocuments(), c.remove ? open : open + 1);
        if (!c.remove) {
            EXPECT_EQ(source->GetWidth(), 64);
        }
        delete mPanel.previewImage;
        mPanel = ModifyProjectPanel();
    }
}

// A conversion the user stops leaves the project current and as it was, and the window open; cancel closes it with
// nothing changed.
TEST_F(ModifyProjectPanelTest, StoppedConversionAndCancelChangeNothing) {
    Open(64, 36);
    mPanel.keepAspect = false;
    Type(kModifyProjectWidth, u"40");
    const int32_t open = CountOpenDocuments();
    nBase::nUserInteraction::SetProgressBarFactory(&MakeModifyPanelStopGauge);
    Send(201, kModifyProjectOk);
    nBase::nUserInteraction::SetProgressBarFactory(nullptr);
    EXPECT_FALSE(mPanel.result);
    EXPECT_NE(mPanel.window, nullptr);
    EXPECT_EQ(GetCurrentStoryboard(), mDocument);
    EXPECT_EQ(mDocument->GetWidth(), 64);
    EXPECT_EQ(CountOpenDocuments(), open);

    Send(201, kModifyProjectCancel);
    EXPECT_EQ(mPanel.window, nullptr);
    EXPECT_FALSE(mPanel.result);
    EXPECT_EQ(GetCurrentStoryboard(), mDocument);
    EXPECT_EQ(CountOpenDocuments(), open);
}

// The options and the window's place are read from the section "ModifyProject" (an option is on when its value
// starts with '1', a missing key keeps the current value) and written back when the panel closes.
TEST_F(ModifyProjectPanelTest, OptionsAndPlaceAreStored) {
    cTempFolder folder;
    ASSERT_TRUE(WriteTestFile(folder.Path() + "/install/Default Config/config.ini",
                              "[ModifyProject]\nWIN_X=40\nWIN_Y=30\nKeepAspect=0\nRemoveProject=1yes\n"
                              "TimeInterpolation=true\n"));
    std::filesystem::create_directories(folder.Path() + "/root");
    cConfigManager::Get()->Initialise(PathOf(folder.Path() + "/install"), Wide(folder.Path() + "/root"));
    ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
    Open(64, 36);
    EXPECT_FALSE(mPanel.keepAspect);
    EXPECT_TRUE(mPanel.removeProject);
    EXPECT_FALSE(mPanel.timeInterpolation);
    EXPECT_TRUE(mPanel.stretchImage) << "missing: the default";
    EXPECT_TRUE(mPanel.window->IsGadgetSelected(kModifyProjectRemove));
    int32_t x = 0, y = 0;
    mPanel.window->GetPosition(&x, &y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);

    Send(201, kModifyProjectStretchImage);
    cAIRequester::MoveTo(mPanel.window, 70, 60);
    mPanel.window->GetPosition(&x, &y);
    Send(201, kModifyProjectCancel);
    EXPECT_EQ(mPanel.window, nullptr);
    SaveModifyProjectSettings(mPanel);
    const cWString section(u"ModifyProject");
    auto stored = [&](const char16_t* key) { return Narrow(GetConfigString(section, cWString(key), cWString())); };
    EXPECT_EQ(stored(u"WIN_X"), std::to_string(x));
    EXPECT_EQ(stored(u"WIN_Y"), std::to_string(y));
    EXPECT_EQ(stored(u"StretchImage"), "0");
    EXPECT_EQ(stored(u"RemoveProject"), "1");
    EXPECT_EQ(stored(u"KeepAspect"), "0");
    EXPECT_EQ(stored(u"TimeInterpolation"), "0");
    // Later runs open where the defaults put the panel.
    SetConfigString(section, cWString(u"WIN_X"), cWString(u"100"));
    SetConfigString(section, cWString(u"WIN_Y"), cWString(u"100"));
    ModifyProjectPanel again;
    LoadModifyProjectSettings(again);
    cConfigManager::Destroy();
}

} // namespace
