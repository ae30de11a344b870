#include "effects/stack_panel/path_menu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "effects/filters/auto_paint_filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/keys/key_framer_path.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_point.h"
#include "effects/stack_panel/stroke_recorder.h"
#include "foundation/file_path.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"

namespace {

using nFilterStack::cParameterGroup;
using nFilterStack::cParameterGroupEnum;
using nFilterStack::cParameterPoint2;
using nFilterStack::cParameterPoint3;
using nFilterStack::cPathPoint2D;
using nFilterStack::cPathPoint3D;

struct cPathMenuText {
    uint32_t id;
    const char16_t* text;
};
constexpr cPathMenuText kPathMenuTexts[] = {
    {25881, u"Edit Path"},   {25882, u"Record Path"}, {25883, u"Copy From"},   {25884, u"Manager"},
    {25885, u"Save Path"},   {25886, u"Apply Path"},  {25887, u"Reset Point"}, {29365, u"Constant Speed"},
    {25888, u"Delete Path"}, {25889, u"Delete Keys"}, {29230, u"Path"},        {29231, u"Name:"},
    {29237, u"Record"},      {29238, u"Stop"},        {29239, u"Keep timing"}, {28998, u"Tracker"},
};

// A filter of point parameters whose reset puts a point back to its default position (12, 34).
class cPointFilter : public nParameterTest::cTestFilter {
public:
    void ResetParameter(nFilterStack::cParameter* parameter, int32_t a, int32_t b) override {
        resets.push_back(parameter);
        if (auto* point = dynamic_cast<cParameterPoint2*>(parameter))
            point->SetValueNoKey(cPathPoint2D{12, 34, 0});
        cTestFilter::ResetParameter(parameter, a, b);
    }
    std::vector<nFilterStack::cParameter*> resets;
};

cRequesterScript gPathMenuScript;
int32_t gPathMenuLastSerial = -1;
nPlatform::cHeadlessDisplay* gPathMenuDisplay = nullptr;

void RunPathMenuSteps(void*) {
    gPathMenuScript.Run(GetFrontRequester());
}

// The proposed name taken as it is.
tRequesterStep AcceptPathName() {
    return [](cAIRequester*) { QueueKey(*gPathMenuDisplay, nPlatform::kKeyReturn, "\r"); };
}
// A click on a row of the popup menu, once the menu takes clicks.
tRequesterStep ClickMenuRow(int32_t row) {
    return [row](cAIRequester* menu) {
        constexpr int32_t kInset = 4;
        constexpr int32_t kRow = 17;
        const int32_t x = menu->mX + kInset + 20;
        const int32_t y = menu->mY + kInset + row * kRow + kRow / 2;
        gPathMenuDisplay->PushMotion(x, y);
        // A menu takes clicks from its fourth pass on; each typed key is a pass of its own.
        for (int32_t i = 0; i < 3; ++i) {
            gPathMenuDisplay->PushKey('x', true, "x");
            gPathMenuDisplay->PushKey('x', false);
        }
        gPathMenuDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        gPathMenuDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
    };
}
tRequesterStep CancelPathName() {
    return [](cAIRequester*) { QueueKey(*gPathMenuDisplay, nPlatform::kKeyEscape, "\x1b"); };
}

class PathMenuTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        for (const cPathMenuText& t : kPathMenuTexts)
            SetLocalizedText(nullptr, t.id, Narrow(cWString(t.text)).c_str(), 0, cWString(t.text));
        gPathMenuDisplay = mDisplay;
        BeginScriptedRun(gPathMenuScript, mDisplay);
        gPathMenuScript.takesStepAtOnce = [](cAIRequester* front) {
            if (front->mSerial == gPathMenuLastSerial)
                return false;
            gPathMenuLastSerial = front->mSerial;
            return true;
        };
        AddIdleCallback(cCallbackFunctor{RunPathMenuSteps, nullptr, nullptr}, true);

        // Filter 0: a point in a group; an enumeration group with a point directly under it (not listed) and a
        // group holding a 3D point. Filter 1: a point of its own.
        mGlow = new cPointFilter;
        mGlow->SetUserName(cWString(u"Glow"));
        auto* placement = new cParameterGroup(mGlow, cWString(u"Placement"), 0, cWString(u"Placement"));
        mCentre = new cParameterPoint2(mGlow, cWString(u"centre"), cPathPoint2D{}, false, 0, 0, cWString());
        placement->Add(mCentre);
        mGlow->AddParameter(placement);
        auto* mode = new cParameterGroupEnum(mGlow, cWString(u"Mode"), 0, 0, cWString(u"Mode"));
        mode->Add(new cParameterPoint2(mGlow, cWString(u"direct"), cPathPoint2D{}, false, 0, 0, cWString()));
        auto* far = new cParameterGroup(mGlow, cWString(u"Far"), 0, cWString(u"Far"));
        mLight = new cParameterPoint3(mGlow, cWString(u"light"), cPathPoint3D{}, false, 0, 0, cWString());
        far->Add(mLight);
        mode->Add(far);
        mGlow->AddParameter(mode);
        mLens = new cPointFilter;
        mLens->SetUserName(cWString(u"Lens"));
        mOrigin = new cParameterPoint2(mLens, cWString(u"origin"), cPathPoint2D{}, false, 0, 0, cWString());
        mLens->AddParameter(mOrigin);
        mStack.AddFilter(mGlow);
        mStack.AddFilter(mLens);
    }
    void TearDown() override {
        CloseStrokeRecorder();
        DeleteAllKeyFramerPaths();
        mStack.DeleteAllFilters();
        RemoveIdleCallback(cCallbackFunctor{RunPathMenuSteps, nullptr, nullptr});
        ResetInputQueue();
        gPathMenuDisplay = nullptr;
        cRequesterScreenTest::TearDown();
    }

    std::vector<std::string> Items(cPathMenu& menu) {
        cAIMenu popup;
        menu.Build(popup);
        std::vector<std::string> items;
        for (int32_t i = 0; i < popup.mCount; ++i) {
            const cAIMenuItem& item = popup.mItems[i];
            items.push_back(item.id == -2 ? "-" : Narrow(*item.label) + " " + std::to_string(item.id));
        }
        return items;
    }

    void ChooseWith(cPathMenu& menu, int32_t id, std::vector<tRequesterStep> steps) {
        gPathMenuScript.Start(std::move(steps));
        menu.Choose(id, "Glow - centre", mCentre);
        ExpectScriptedRunFinished(gPathMenuScript);
    }

    static cPathPoint2D At(cParameterPoint2* point, double time) {
        point->Filter()->KeyList()->SetTime(time, true);
        point->Refresh();
        return point->Value();
    }

    cFilterStack mStack{cWString(u"stack")};
    cPointFilter* mGlow = nullptr;
    cPointFilter* mLens = nullptr;
    cParameterPoint2* mCentre = nullptr;
    cParameterPoint3* mLight = nullptr;
    cParameterPoint2* mOrigin = nullptr;
};

// The point parameters of the stack are listed by filter, walked into groups; a point placed directly under an
// enumeration group is not; the saved-path submenu appears only with saved paths.
TEST_F(PathMenuTest, ListsThePointsOfTheStackAndTheSavedPaths) {
    cPathMenu menu(&mStack);
    const std::vector<std::string> bare = {"Edit Path 1",
                                           "Record Path 2",
                                           "-",
                                           "Copy From/0 - Glow - centre 100000",
                                           "Copy From/0 - Glow - light 100001",
                                           "Copy From/1 - Lens - origin 101000",
                                           "-",
                                           "Manager 0",
                                           "Tracker 6",
                                           "Save Path 200001",
                                           "-",
                                           "Reset Point 3",
                                           "Constant Speed 4",
                                           "-",
                                           "Delete Path/Delete Keys 5"};
    EXPECT_EQ(Items(menu), bare);

    AddKeyFramerPath("Arc");
    AddKeyFramerPath("Loop");
    std::vector<std::string> withPaths = bare;
    withPaths.insert(withPaths.begin() + 10, {"Apply Path/Arc 200002", "Apply Path/Loop 200003"});
    EXPECT_EQ(Items(menu), withPaths);
    EXPECT_EQ(menu.FindPoint(0, 1), mLight);
    EXPECT_EQ(menu.FindPoint(0, 2), nullptr);
    EXPECT_EQ(menu.FindPoint(2, 0), nullptr);
}

// Copying another point's path and applying a saved path give the point those keys.
TEST_F(PathMenuTest, CopiesAndAppliesPathsIntoThePointTrack) {
    nParameterTest::KeyAt(*mOrigin, 1.0, cPathPoint2D{10, 20, 0});
    nParameterTest::KeyAt(*mOrigin, 10.0, cPathPoint2D{100, 200, 0});
    cPathMenu menu(&mStack);
    menu.Choose(101000, "Glow - centre", mCentre);
    EXPECT_EQ(mGlow->KeyList()->KeyCount(mCentre->KeyTrackIds()[0]), 2);
    EXPECT_EQ(At(mCentre, 10.0), (cPathPoint2D{100, 200, 0}));

    cKeyFramerPath* arc = AddKeyFramerPath("Arc");
    arc->keys->SetTime(3.0, false);
    arc->keys->SetTrackValue(kPathPositionTrack, cKeyArgs::Point(7, 8, 0));
    arc->keys->AddKey(kPathPositionTrack);
    menu.Choose(kPathMenuFirstSaved, "Glow - centre", mCentre);
    EXPECT_EQ(mGlow->KeyList()->KeyCount(mCentre->KeyTrackIds()[0]), 1);
    EXPECT_EQ(At(mCentre, 3.0), (cPathPoint2D{7, 8, 0}));
    // An index past the saved paths and a negative choice change nothing.
    menu.Choose(kPathMenuFirstSaved + 5, "Glow - centre", mCentre);
    menu.Choose(-1, "Glow - centre", mCentre);
    EXPECT_EQ(mGlow->KeyList()->KeyCount(mCentre->KeyTrackIds()[0]), 1);
}

// Saving proposes the first free default name; the name typed names the new path holding the point's keys;
// cancelling creates nothing.
TEST_F(PathMenuTest, SavesThePathUnderAFreeDefaultName) {
    nParameterTest::KeyAt(*mCentre, 2.0, cPathPoint2D{5, 6, 0});
    AddKeyFramerPath("Path 1");
    AddKeyFramerPath("Path 2");
    cPathMenu menu(&mStack);
    ChooseWith(menu, kPathMenuSave, {CancelPathName()});
    EXPECT_EQ(GetKeyFramerPathCount(), 2);

    ChooseWith(menu, kPathMenuSave, {AcceptPathName()});
    ASSERT_EQ(GetKeyFramerPathCount(), 3);
    cKeyFramerPath* saved = GetKeyFramerPath(2);
    EXPECT_EQ(saved->Name(), "Path 3");
    EXPECT_EQ(saved->keys->KeyCount(kPathPositionTrack), 1);
    EXPECT_DOUBLE_EQ(saved->keys->KeyTime(kPathPositionTrack, 0), 2.0);
}

// The Auto paint filter's position saved as a path carries the filter's pen, channel and extra tracks along; the
// copy is only for the position.
TEST_F(PathMenuTest, SavingTheAutoPaintPathTakesItsSettingTracksAlong) {
    auto* paint = new nFilterStack::cFSFAutoPaint(&mStack);
    mStack.AddFilter(paint);
    cKeyList* keys = paint->KeyList();
    // A key at 0 on each track; the changes at 4 key the tracks there.
    keys->SetTime(0.0, false);
    paint->Position()->SetValue(cPathPoint2D{10.0, 20.0, 0});
    paint->Position()->ToggleKey();
    paint->ChannelAmount(0)->ToggleKey();
    paint->Extra()->ToggleKey();
    keys->SetTime(4.0, false);
    paint->Position()->SetValue(cPathPoint2D{14.0, 20.0, 0});
    paint->ChannelAmount(0)->SetValue(1.0);
    paint->Extra()->SetValue(8.0);
    paint->PenDown()->SetValue(false);
    paint->PenDown()->ToggleKey();
    cPathMenu menu(&mStack);
    gPathMenuScript.Start({AcceptPathName()});
    menu.Choose(kPathMenuSave, "Auto paint - position", paint->Position());
    ExpectScriptedRunFinished(gPathMenuScript);
    ASSERT_EQ(GetKeyFramerPathCount(), 1);
    cKeyList* saved = GetKeyFramerPath(0)->keys;
    EXPECT_EQ(saved->KeyCount(kPathPositionTrack), 2);
    EXPECT_EQ(saved->KeyCount(nFilterStack::kAutoPaintAmount1Track), 2);
    EXPECT_DOUBLE_EQ(saved->KeyTime(nFilterStack::kAutoPaintAmount1Track, 1), 4.0);
    EXPECT_EQ(saved->KeyCount(nFilterStack::kAutoPaintExtraTrack), 2) << "the extra track is made for it";
    EXPECT_EQ(saved->KeyCount(nFilterStack::kAutoPaintPenDownTrack), 1);
    EXPECT_EQ(saved->KeyCount(nFilterStack::kAutoPaintAmount2Track), 0);

    cKeyFramerPath* other = AddKeyFramerPath("other");
    paint->CopyPathKeys(paint->ChannelAmount(0), other->keys);
    EXPECT_EQ(other->keys->KeyCount(nFilterStack::kAutoPaintAmount1Track), 0) << "only the position's path";
}

// Reset, delete and constant speed act on the point and its track; record opens the recorder on the track.
TEST_F(PathMenuTest, ResetDeleteConstantSpeedAndRecordActOnThePoint) {
    cPathMenu menu(&mStack);
    const int32_t track = mCentre->KeyTrackIds()[0];
    nParameterTest::KeyAt(*mCentre, 0.0, cPathPoint2D{0, 0, 0});
    nParameterTest::KeyAt(*mCentre, 1.0, cPathPoint2D{90, 0, 0});
    nParameterTest::KeyAt(*mCentre, 10.0, cPathPoint2D{100, 0, 0});
    menu.Choose(kPathMenuConstantSpeed, "Glow - centre", mCentre);
    // 90 of 100 pixels: the middle key moves to nine tenths of the span.
    EXPECT_DOUBLE_EQ(mGlow->KeyList()->KeyTime(track, 1), 9.0);
    EXPECT_DOUBLE_EQ(mGlow->KeyList()->KeyTime(track, 2), 10.0);

    menu.Choose(kPathMenuReset, "Glow - centre", mCentre);
    EXPECT_EQ(mGlow->resets, std::vector<nFilterStack::cParameter*>{mCentre});
    EXPECT_EQ(mGlow->KeyList()->KeyCount(track), 3);

    menu.Choose(kPathMenuDelete, "Glow - centre", mCentre);
    EXPECT_EQ(mGlow->resets.size(), 2u);
    EXPECT_EQ(mGlow->KeyList()->KeyCount(track), 0);
    EXPECT_EQ(mCentre->Value(), (cPathPoint2D{12, 34, 0}));

    // The path manager, the pixel tracker and the path tool are reached through the hooks their panels install, the
    // tracker bound to the point's track under the point's name, the path tool to it under the menu's title.
    static int managerOpened;
    static std::string trackerTitle;
    static cKeyList* trackerKeys;
    static int32_t trackerTrack;
    static std::string toolTitle;
    static cKeyList* toolKeys;
    static int32_t toolTrack;
    managerOpened = 0;
    trackerKeys = toolKeys = nullptr;
    cPathMenuHooks hooks;
    hooks.openPathManager = [] { ++managerOpened; };
    hooks.openPixelTracker = [](const std::string& title, cKeyList* keys, int32_t id) {
        trackerTitle = title;
        trackerKeys = keys;
        trackerTrack = id;
    };
    hooks.startPathTool = [](const std::string& title, cKeyList* keys, int32_t id, std::function<void()>) {
        toolTitle = title;
        toolKeys = keys;
        toolTrack = id;
    };
    SetPathMenuHooks(hooks);
    menu.Choose(kPathMenuManager, "Glow - centre", mCentre);
    menu.Choose(kPathMenuTracker, "Glow - centre", mCentre);
    menu.Choose(kPathMenuEdit, "Glow - centre", mCentre);
    SetPathMenuHooks({});
    EXPECT_EQ(managerOpened, 1);
    EXPECT_EQ(trackerKeys, mGlow->KeyList());
    EXPECT_EQ(trackerTrack, track);
    EXPECT_EQ(trackerTitle, "centre");
    EXPECT_EQ(toolKeys, mGlow->KeyList());
    EXPECT_EQ(toolTrack, track);
    EXPECT_EQ(toolTitle, "Glow - centre");
    EXPECT_EQ(GetStrokeRecorderWindow(), nullptr);

    menu.Choose(kPathMenuRecord, "Glow - centre", mCentre);
    ASSERT_NE(GetStrokeRecorderWindow(), nullptr);
    EXPECT_EQ(GetStrokeRecorderTargetList(), mGlow->KeyList());
    EXPECT_EQ(GetStrokeRecorderTargetTrack(), track);
    cAIButton* title = cAIRequester::FindGadget(GetStrokeRecorderWindow(), cAIRequester::kTitleGadget);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(Narrow(title->mLabel), "Glow - centre");
}

// The menu shown by Run: choosing its record row opens the recorder on the point's track under the title.
TEST_F(PathMenuTest, RunShowsTheMenuAndCarriesOutTheChoice) {
    cPathMenu menu(&mStack);
    gPathMenuScript.Start({ClickMenuRow(1)});
    menu.Run("Glow - centre", mCentre);
    EXPECT_EQ(gPathMenuScript.next, gPathMenuScript.steps.size());
    ASSERT_NE(GetStrokeRecorderWindow(), nullptr);
    EXPECT_EQ(GetStrokeRecorderTargetList(), mGlow->KeyList());
    EXPECT_EQ(GetStrokeRecorderTargetTrack(), mCentre->KeyTrackIds()[0]);
    EXPECT_EQ(Narrow(cAIRequester::FindGadget(GetStrokeRecorderWindow(), cAIRequester::kTitleGadget)->mLabel),
              "Glow - centre");
}

// Deleting a point parameter whose track the recorder was opened for closes it; deleting another leaves it open.
TEST_F(PathMenuTest, DeletingThePointOfTheRecorderClosesIt) {
    cPathMenu menu(&mStack);
    menu.Choose(kPathMenuRecord, "Glow - centre", mCentre);
    ASSERT_NE(GetStrokeRecorderWindow(), nullptr);
    mStack.RemoveFilter(mLens);
    delete mLens;
    EXPECT_NE(GetStrokeRecorderWindow(), nullptr);
    EXPECT_TRUE(IsStrokeRecorderShown());
    mStack.RemoveFilter(mGlow);
    delete mGlow;
    EXPECT_EQ(GetStrokeRecorderWindow(), nullptr);
    EXPECT_FALSE(IsStrokeRecorderShown());
    EXPECT_EQ(GetStrokeRecorderTargetList(), nullptr);
    EXPECT_EQ(GetRequesterRegistry().Count(), 0);
}

// The recorder's menu entry toggles the window; opened without target its title is the record text; the
// preserve-time toggle follows its switch; without a canvas to record on the record button starts nothing.
TEST_F(PathMenuTest, RecorderWindowTogglesAndSwitchesTiming) {
    ToggleStrokeRecorder();
    cAIRequester* window = GetStrokeRecorderWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Narrow(cAIRequester::FindGadget(window, cAIRequester::kTitleGadget)->mLabel), "Record Path");
    EXPECT_EQ(GetStrokeRecorderTargetList(), nullptr);
    const bool preserve = GetStrokeRecorderPreserveTime();
    EXPECT_EQ(window->IsGadgetSelected(kRecorderPreserveTime), preserve);
    ReleaseGadget(window, kRecorderPreserveTime);
    EXPECT_EQ(GetStrokeRecorderPreserveTime(), !preserve);
    EXPECT_EQ(window->IsGadgetSelected(kRecorderPreserveTime), !preserve);
    ReleaseGadget(window, kRecorderPreserveTime);
    SetStrokeRecordingHooks({});
    ReleaseGadget(window, kRecorderRecordButton);
    EXPECT_FALSE(IsStrokeRecording());
    EXPECT_FALSE(window->IsGadgetSelected(kRecorderRecordButton));
    ToggleStrokeRecorder();
    EXPECT_EQ(GetStrokeRecorderWindow(), nullptr);
    EXPECT_EQ(GetRequesterRegistry().Count(), 0);
}

// The settings: "Display" ON at start opens the recorder without target; the exit pass writes the window's place,
// the timing switch and whether it was open, and closes it.
TEST_F(PathMenuTest, RecorderSettingsRoundTrip) {
    cTempFolder folder;
    const std::string install = folder.Path() + "/install";
    const std::string root = folder.Path() + "/root";
    std::filesystem::create_directories(install + "/Default Config");
    std::filesystem::create_directories(root);
    std::ofstream(install + "/Default Config/config.ini")
        << "[StrokeRecorder]\nWIN_X=40\nWIN_Y=30\nPreserveTime=0\nDisplay=on\n";
    cConfigManager* manager = cConfigManager::Get();
    manager->Initialise(cFilePath(MultiByteToWString(install.c_str(), 1)), MultiByteToWString(root.c_str(), 1));
    ASSERT_NE(manager->ConfigFile(), nullptr);

    LoadStrokeRecorderSettings();
    cAIRequester* window = GetStrokeRecorderWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Narrow(cAIRequester::FindGadget(window, cAIRequester::kTitleGadget)->mLabel), "Record Path");
    EXPECT_FALSE(GetStrokeRecorderPreserveTime());
    EXPECT_FALSE(window->IsGadgetSelected(kRecorderPreserveTime));

    SaveStrokeRecorderSettings();
    EXPECT_EQ(GetStrokeRecorderWindow(), nullptr);
    const cWString section(u"StrokeRecorder");
    EXPECT_EQ(Narrow(GetConfigString(section, cWString(u"Display"), cWString())), "ON");
    EXPECT_EQ(Narrow(GetConfigString(section, cWString(u"PreserveTime"), cWString())), "0");
    EXPECT_EQ(Narrow(GetConfigString(section, cWString(u"WIN_X"), cWString())), "40");
    EXPECT_EQ(Narrow(GetConfigString(section, cWString(u"WIN_Y"), cWString())), "30");

    SaveStrokeRecorderSettings();
    EXPECT_EQ(Narrow(GetConfigString(section, cWString(u"Display"), cWString())), "OFF");
    SetConfigString(section, cWString(u"PreserveTime"), cWString(u"1"));
    LoadStrokeRecorderSettings();
    EXPECT_EQ(GetStrokeRecorderWindow(), nullptr);
    EXPECT_TRUE(GetStrokeRecorderPreserveTime());
    cConfigManager::Destroy();
}

} // namespace
