/*
 * Tests the info bar's hooks in-process on a headless display, first for where notices go, then
 * for the room menus, then for the pointer readouts. A headless run opens no info-bar window, so
 * the tests that need one open it themselves after the hooks are installed. Menus are worked by
 * two halves: the fixture presses a gadget and enters its handler, and an idle callback supplies
 * the release that picks a row. The hooks and the file's globals outlive a test, so both fixtures
 * reset what they installed in their tear-down.
 */
#include "app/info_bar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/application_run.h"
#include "app/pointer_routing.h"
#include "app/rooms.h"
#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/clip_views.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/clip_view_test_support.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/gadget_press.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester_geometry.h"
#include "mainwindow/status_bar.h"
#include "panels/tool/coordinates_panel.h"
#include "platform/display_headless.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/paint_context.h"

namespace nUI = nBase::nUserInteraction;

namespace {

// The menu row each popup the idle callbacks meet is to choose (in order), clicked a few input passes after it
// opened, as the menu wants.
std::vector<int32_t> gRows;
// Requesters the idle callback must leave alone: popups it has already answered and windows that
// are no menus. The pointers are only compared, never followed, so an entry may outlast its
// requester.
std::vector<cAIRequester*> gInfoBarSeen;
cAIRequester* gBar = nullptr;
nPlatform::cHeadlessDisplay* gDisplay = nullptr;

// Idle callback that answers one new popup per queued row. With no row queued it does nothing, so
// a popup opened then would stay unanswered.
void ChooseInPopup(void*) {
    cAIRequester* front = GetFrontRequester();
    if (front == nullptr || front == gBar ||
        std::find(gInfoBarSeen.begin(), gInfoBarSeen.end(), front) != gInfoBarSeen.end() || gRows.empty())
        return;
    gInfoBarSeen.push_back(front);
    const int32_t x = front->mX + 30;
    // Rows are taken as 17 pixels high from 4 below the popup's top, and the 8 aims at a row's
    // middle: row 1 gives mY + 4 + 17 + 8 = mY + 29.
    const int32_t y = front->mY + 4 + gRows.front() * 17 + 8;
    gRows.erase(gRows.begin());
    gDisplay->PushMotion(x, y);
    // The key pair puts two more events between the motion and the release, so the release is not
    // the next thing read after the pointer moves.
    gDisplay->PushKey('x', true, "x");
    gDisplay->PushKey('x', false);
    gDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
}

// Fixture with a configuration in a temporary folder, the main window's hooks and the
// popup-answering callback.
class ProgramInfoBarHooks : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        SetMainClientSize(mRecord, 1000, 600);
        // Empties the queue of what the resize left, so that a test reads its own events first.
        while (PollInput(0) != kPollNothing) {
        }
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\n");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
        nRooms::ResetRooms();
        nApplicationRun::InstallMainWindowHooks();
        gDisplay = mDisplay;
        gRows.clear();
        gInfoBarSeen.clear();
        // Registered last, because the callback uses gDisplay and both lists as soon as it runs.
        AddIdleCallback(cCallbackFunctor{ChooseInPopup, nullptr, nullptr}, true);
    }
    void TearDown() override {
        // Removal passes the same function and null arguments as the registration did.
        RemoveIdleCallback(cCallbackFunctor{ChooseInPopup, nullptr, nullptr});
        DeleteStatusBar();
        nStatusBar::InstallHooks(nullptr);
        nPointerRouting::InstallHooks(nullptr);
        nUI::SetMainWindowHooks(nUI::cMainWindowHooks());
        nUI::SetTextHook(nullptr);
        nRooms::ResetRooms();
        FreeAllLocalizedTextTables();
        cConfigManager::Destroy();
        ResetInputQueue();
        gBar = nullptr;
        cRequesterScreenTest::TearDown();
    }

    // A missing gadget gives a marker text, so a failed lookup shows up as a readable mismatch
    // instead of a null access.
    std::string Label(int32_t id) const {
        const cAIButton* gadget = cAIRequester::FindGadget(GetStatusBar()->GetWindow(), id);
        return gadget != nullptr ? Narrow(gadget->mLabel) : "<no gadget>";
    }
    // A left press on the gadget, its release left to the menu it opens.
    void PressForMenu(int32_t id) {
        cAIRequester* window = GetStatusBar()->GetWindow();
        const cAIButton* gadget = cAIRequester::FindGadget(window, id);
        ASSERT_NE(gadget, nullptr);
        const int32_t x = window->mX + gadget->mX1 + 3;
        const int32_t y = window->mY + gadget->mY1 + 3;
        mDisplay->PushMotion(x, y);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        // Steps over the motion and stops at the press itself; without a delivered press this loop
        // would not end.
        while (PollInput(0) != kPollLeftPressed) {
        }
        HandleGadgetPress(window, cAIRequester::FindGadget(window, id), kGadgetPressLeft);
        // If the handler returned with the button still down, nobody released it; releasing it
        // here keeps the next press from starting with a held button.
        if (GetHeldButtons() != 0)
            mDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
        while (PollInput(0) != kPollNothing) {
        }
    }

    // These three depend on their order: mBase reads mFolder, and mConfigHome reads mBase. Members
    // are initialised as declared and destroyed in reverse.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

} // namespace

TEST_F(ProgramInfoBarHooks, NoticesGoToTheInfoBarWhileItsWindowIsOpenAndToStandardErrorOtherwise) {
    // A headless run opens no info bar: its notices stay on standard error.
    OpenInfoBar();
    EXPECT_EQ(GetStatusBar()->GetWindow(), nullptr);
    testing::internal::CaptureStderr();
    nUI::GetMainWindowHooks().setInfoBarText(cWString(u"Frame"), cWString(u"12"), false);
    nPointerRouting::Hooks().ShowInfoText(cWString(u"Locked"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Frame 12\nLocked\n");

    cStatusBar::Open();
    cStatusBar* bar = GetStatusBar();
    ASSERT_NE(bar->GetWindow(), nullptr);
    testing::internal::CaptureStderr();
    nUI::GetMainWindowHooks().setInfoBarText(cWString(u"Layer"), cWString(u"2"), true);
    nUI::GetMainWindowHooks().setInfoBarProgress(0.5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The text set before the progress is still the label afterwards, with name and value joined
    // by one space.
    EXPECT_EQ(Label(nStatusBar::kGadgetStatusLine), "Layer 2");
    EXPECT_NE(cAIRequester::GetGadgetImage(bar->GetWindow(), nStatusBar::kGadgetStatusLine, false), nullptr);

    // Installing twice does not send the notices round in a circle.
    OpenInfoBar();
    // Deletes the window but keeps the status bar object, so the hooks must notice the missing
    // window. The progress call below adds no line of its own to standard error.
    cAIRequester::Delete(bar->GetWindow());
    testing::internal::CaptureStderr();
    nUI::GetMainWindowHooks().setInfoBarText(cWString(u"Closed"), cWString(), false);
    nUI::GetMainWindowHooks().setInfoBarProgress(0.5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Closed\n");
}

TEST_F(ProgramInfoBarHooks, TheRoomListAndTheRoomsMenuReachTheProgramsRooms) {
    // Names the rooms "Room 1" to "Room 4": 75010 - 75009 = 1, up to 75013 - 75009 = 4.
    for (uint32_t id = 75010; id < 75014; ++id) {
        const std::string text = "Room " + std::to_string(id - 75009);
        SetLocalizedText(nullptr, id, text.c_str(), 0, Wide(text));
    }
    OpenInfoBar();
    cStatusBar::Open();
    // Without this the idle callback could take the bar itself for a popup and spend the queued
    // row on it.
    gBar = GetStatusBar()->GetWindow();
    ASSERT_NE(gBar, nullptr);

    // Rows count from 0, so 1 is the second room. Its internal name is "Room-2", while the gadget
    // shows the localised "Room 2".
    gRows = {1};
    PressForMenu(nStatusBar::kGadgetRoomName);
    EXPECT_EQ(Narrow(nRooms::GetCurrentRoomName()), "Room-2");
    EXPECT_EQ(Label(nStatusBar::kGadgetRoomName), "Room 2");

    // Renamed through the rooms menu: the room's section keeps the name.
    static std::string sAnswer;
    // Answers every text question with the current sAnswer and accepts it. The string is static,
    // so the lambda can read it without a capture.
    nUI::SetTextHook([](const cWString&, cWString& value) {
        value = Wide(sAnswer);
        return true;
    });
    sAnswer = "Inking";
    gRows = {0};
    PressForMenu(nStatusBar::kGadgetRooms);
    EXPECT_EQ(Narrow(GetConfigString(u"Room-2", u"RoomName", u"")), "Inking");
    EXPECT_EQ(Label(nStatusBar::kGadgetRoomName), "Inking");

    // Saved through the program's file question: a room file with its "Room" section, which a window fills.
    cAIRequester* panel = Window(10, 10, 50, 50, 0xff000000);
    // Stands in for a panel with state to save: on the layout save event it writes one key into
    // the section it is handed.
    panel->mEventCallback = [](cAIRequester*, uint32_t code, void* data) -> int64_t {
        if (code == kLayoutSaveEvent) {
            auto* event = static_cast<cAILayoutEvent*>(data);
            event->file->SetString(event->section, u"Panel-State", u"kept");
        }
        return 1;
    };
    gInfoBarSeen.push_back(panel); // not a menu
    // The answer carries no extension; the file is expected as mine.ini, with the key in lower
    // case.
    sAnswer = mBase + "/mine";
    gRows = {3};
    PressForMenu(nStatusBar::kGadgetRooms);
    ASSERT_TRUE(std::filesystem::is_regular_file(mBase + "/mine.ini"));
    EXPECT_NE(ReadTestFile(mBase + "/mine.ini").find("[Room]"), std::string::npos);
    EXPECT_NE(ReadTestFile(mBase + "/mine.ini").find("panel-state=kept"), std::string::npos);
}

namespace {

// A current clip of 64 x 48 pixels shown by a view that puts clip pixel (0, 0) at main-window pixel (100, 100), and
// the info bar's hooks installed as the program installs them.
class InfoBarReadout : public cClipTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenDocument(64, 48, u"clip"));
        ASSERT_EQ(LoadCurrentImageBuffer(), 1);
        mView.mClip = mClip;
        // Main-window pixel 110.5 becomes picture pixel 110.5 - 100 = 10.5, and 120.25 becomes
        // 20.25.
        mView.offset = -100;
        AttachView(&mView, true);
        OpenInfoBar();
    }
    void TearDown() override {
        // The hooks go before the view is detached and the clip torn down, so none is left
        // installed over a view that is gone.
        nStatusBar::InstallHooks(nullptr);
        nPointerRouting::InstallHooks(nullptr);
        nUI::SetMainWindowHooks(nUI::cMainWindowHooks());
        GetMainPaintContext() = cPaintContext{};
        DetachView(&mView, 0);
        cClipTest::TearDown();
    }

    cRecordingClipView mView{cClipView::kKindZoomWindow, cClipView::kMaskProjectWindow};
};

} // namespace

// Over the canvas the info bar reads the picture: the pointer's position in picture pixels, and the picture's colour
// there, not the brush preview that lies over it on the screen. Off the canvas the window's own pixels.
TEST_F(InfoBarReadout, OverTheCanvasThePictureIsRead) {
    // Pixels are stored blue first: {0, 0, 255, 255} is opaque red and reads back as 0xffff0000,
    // while the preview colour is blue.
    constexpr cRGBAPixel kRed{0, 0, 255, 255};
    constexpr cRGBAPixel kPreview{255, 0, 0, 255};
    for (cRGBABlock* image : {GetCurrentImage(), GetSavedCurrentImage()})
        for (int32_t y = 0; y < image->Height(); ++y)
            std::fill_n(image->Row(y), image->Width(), kRed);
    mClip->UpdateRegion(0, 0, 64, 48, 0);
    // The brush preview.
    cPaintContext& context = GetMainPaintContext();
    BindPaintContext(&context);
    ShowStampedPreview(context, 6, 16, 8, 8, kPreview);
    // Proves the preview really covers picture pixel (10, 20); otherwise the colour check there
    // would pass without testing anything.
    ASSERT_EQ(mClip->GetDisplayBuffer()->At(10, 20), kPreview);

    nStatusBar::cStatusBarHooks& hooks = nStatusBar::Hooks();
    double x = 0;
    double y = 0;
    mView.hits = true;
    ASSERT_TRUE(hooks.PointerToClip(110.5, 120.25, &x, &y));
    EXPECT_EQ(x, 10.5);
    EXPECT_EQ(y, 20.25);
    EXPECT_EQ(hooks.ColorUnderPointer(110, 120), 0xffff0000u) << "under the preview";
    // (130, 140) is picture pixel (30, 40), which the preview does not reach.
    EXPECT_EQ(hooks.ColorUnderPointer(130, 140), 0xffff0000u) << "away from it";
    // The coordinates panel's own read of the colour at a picture pixel: the picture's too.
    static uint32_t sPanelColour = 0;
    nCoordinatesPanel::SetInfoBarDisplay([](uint32_t colour, double, double) { sPanelColour = colour; });
    for (const auto& [px, py] : {std::pair{10.5, 20.25}, std::pair{30.0, 40.0}}) {
        // Cleared on each pass, so the second point cannot succeed on the colour left by the
        // first.
        sPanelColour = 0;
        ShowPointerInfo(px, py, 0, 0);
        EXPECT_EQ(sPanelColour, 0xffff0000u) << px << ", " << py;
    }
    nCoordinatesPanel::SetInfoBarDisplay(nullptr);
    // Over the view, outside the picture: no colour.
    EXPECT_EQ(hooks.ColorUnderPointer(170, 120), 0u);
    // The same point converted before; now the view reports no hit, and the conversion must fail
    // although the coordinates lie within the picture.
    mView.hits = false;
    EXPECT_FALSE(hooks.PointerToClip(110.5, 120.25, &x, &y));
}
