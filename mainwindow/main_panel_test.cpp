/*
 * Runs the real panel window on a headless display and checks its gadgets by their flags, their
 * images and single screen pixels. The fixture puts recording hooks in place of the tools and a
 * loader of plain coloured squares in place of the icons, so a test clicks a gadget and then
 * compares the recorded calls, the info bar text and the active shape type. Gadgets with a popup
 * also need an input source that plays the pointer while the press is still being handled. The
 * settings tests add a configuration set of their own and check what is restored from it and saved
 * to it. Shape choices, hooks and icons are program-wide state, which is why set-up and tear-down
 * put them back in a fixed order.
 */
#include "mainwindow/main_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/document.h"
#include "document/frame_commands.h"
#include "document/internal/image_store_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/event_routing.h"
#include "gui/gadget_press.h"
#include "gui/icon_theme.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester_geometry.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "panels/tool/shape_settings_panel.h"
#include "mainwindow/panel_toggles.h"
#include "mainwindow/shape_entries.h"
#include "platform/display.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "tools/framework/paper.h"
#include "tools/framework/stencil_switch.h"
#include "tools/panel/paper_panel.h"

namespace {

using nPlatform::kButtonLeft;
using nPlatform::kButtonRight;

// The hooks are plain function pointers, so their lambdas cannot capture the fixture and record
// into these globals instead. Tests clear the list just before the step they check, because
// creating the panel already records a shape call.
std::vector<std::string> gMainPanelCalls;
std::u16string gMainPanelInfoBar;
// Stands for the owner's paper state: the isPaperOn hook reads it and the switchPaperOff hook
// clears it.
bool gPaperOn = false;

// Every icon is a plain square of its own colour, so that a screen probe tells which icon a button shows.
std::map<std::u16string, std::unique_ptr<cRGBABlock>> gIcons;

// Derives the colour from the name alone, so a test can load an icon by name and compare it with a
// pixel on the screen. Red and blue fall in 0x80 to 0xff and green in 0 to 0x3f; the channels
// therefore differ by at least 65, which keeps the result away from grey.
uint32_t IconColor(const std::u16string& name) {
    uint32_t hash = 2166136261u;
    for (char16_t c : name)
        hash = (hash ^ c) * 16777619u;
    // Bright enough to stand out from the buttons' greys, and never grey itself.
    return 0xff000000u | ((hash & 0x7f) + 0x80) << 16 | ((hash >> 8) & 0x3f) << 8 | (((hash >> 16) & 0x7f) + 0x80);
}

// Makes the icon on the first request for a name and returns the same block afterwards. The map
// keeps ownership, so callers must neither delete nor alter the block, and the map may be emptied
// only once nothing uses the pointers any more.
cRGBABlock* LoadTestIcon(const cWString& name) {
    std::u16string key(name.View());
    auto& slot = gIcons[key];
    if (slot == nullptr) {
        slot = std::make_unique<cRGBABlock>(25, 25);
        const uint32_t color = IconColor(key);
        slot->Fill(&color);
    }
    return slot.get();
}

// Gives each test an 800 by 600 main window, a current clip and recording hooks, but no panel: a
// test creates that itself, after any change it makes to the hooks.
class MainPanel : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        // At scale 1 a layout unit is one pixel, so the tests can compare gadget positions with
        // plain numbers.
        SetUiScale(1);
        nPanelToggles::ResetPanelToggles();
        // Room for the panel at (200, 200) and its popups.
        SetMainClientSize(mRecord, 800, 600);
        // Both queues are checked because an event may wait in either of them; what is left from
        // the resize would otherwise be taken for input of the test.
        while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
            PollInput(0);
        ASSERT_EQ(DisplayResized(mRecord), 1);
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(64, 64, 24.0, 1.0, 0, 0);
        // The clip refers to the storyboard it is created under, so tear-down closes it before the
        // storyboard goes.
        mClip = new cMultiProject(64, 64, cWString(u"clip"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);

        gMainPanelCalls.clear();
        gMainPanelInfoBar.clear();
        gPaperOn = false;
        // Loader and hooks have to be in place before a test creates the panel, which loads icons
        // and selects a shape while it is being built.
        SetThemeIconLoader(LoadTestIcon);
        cShapeToolHooks tools;
        // Records the type number only, so selecting the freehand line leaves "shape 2" in the
        // list.
        tools.setCurrentShape = [](int32_t type, const char*, int32_t) {
            gMainPanelCalls.push_back("shape " + std::to_string(type));
        };
        tools.endTemporaryShape = [] { gMainPanelCalls.push_back("end temporary"); };
        SetShapeToolHooks(tools);
        cMainPanelHooks panel;
        panel.isPaperOn = [] { return gPaperOn; };
        panel.switchPaperOff = [] {
            gPaperOn = false;
            gMainPanelCalls.push_back("paper off");
        };
        panel.clearImagesWithSecondaryColor = [] { gMainPanelCalls.push_back("clear with B"); };
        panel.toggleLineSmoothingPanel = [] { gMainPanelCalls.push_back("line smoothing"); };
        // The remaining members stay null: there is no recent-tool icon, and the recent-tools
        // button has no operation to run.
        SetMainPanelHooks(panel);
        nBase::nUserInteraction::cMainWindowHooks window;
        window.setInfoBarText = [](const cWString& text, const cWString&, bool) {
            gMainPanelInfoBar = std::u16string(text.View());
        };
        nBase::nUserInteraction::SetMainWindowHooks(window);
        // Drops the shape choices of an earlier test, so that the next use starts from the
        // defaults, with type 2 active.
        FreeShapeInfoTable();
    }
    // Undoes the set-up from the users to the things used: the window first, then the shape table,
    // the hooks and the loader, then the clip before its storyboard. The icon map is emptied last
    // because the window and the shape table hold pointers from the loader.
    void TearDown() override {
        // A test may have deleted the window already, as saving the settings does.
        if (cAIRequester* panel = GetMainPanel())
            cAIRequester::Delete(panel);
        FreeShapeInfoTable();
        SetShapeToolHooks({});
        SetMainPanelHooks({});
        SetThemeIconLoader(nullptr);
        nBase::nUserInteraction::SetMainWindowHooks({});
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
        gIcons.clear();
    }

    // The centre of a gadget of the panel on the screen.
    static void Centre(int32_t id, int32_t& x, int32_t& y) {
        // Gadget coordinates are relative to the window, so the window's position is added. When
        // the gadget is missing the assertion returns early and x and y keep the caller's values.
        const cAIRequester* panel = GetMainPanel();
        const cAIButton* gadget = cAIRequester::FindGadget(panel, id);
        ASSERT_NE(gadget, nullptr) << id;
        x = panel->mX + (gadget->mX1 + gadget->mX2) / 2;
        y = panel->mY + (gadget->mY1 + gadget->mY2) / 2;
    }
    // Presses a button on a gadget of the panel and hands the press to the toolkit as the main loop's pointer
    // routing does; with release the button comes up again at once.
    void Press(int32_t id, int32_t button, bool release) {
        // Sends the motion and the press through the input queue first, so that the input state
        // already shows the button down when the toolkit handles the press.
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_NO_FATAL_FAILURE(Centre(id, x, y));
        mDisplay->PushMotion(x, y);
        mDisplay->PushButton(button, true, x, y);
        while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
            PollInput(0);
        // The release is queued but not polled here. It has to be still waiting when the press
        // handling below looks at the input; polled earlier, it would end the press before the
        // gadget had seen it.
        if (release)
            mDisplay->PushButton(button, false, x, y);
        cAIRequester* panel = GetMainPanel();
        HandleGadgetPress(panel, cAIRequester::FindGadget(panel, id),
                          button == kButtonLeft ? kGadgetPressLeft : kGadgetPressRight);
        // Takes what the press left in the queues, so that the next press starts with none of it.
        while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
            PollInput(0);
    }
    void Click(int32_t id, int32_t button) { Press(id, button, true); }
    // One pixel is enough because the test icons are of one colour. The corner mark sits at the
    // bottom right and does not reach the centre.
    uint32_t IconOnScreen(int32_t id) {
        int32_t x = 0;
        int32_t y = 0;
        Centre(id, x, y);
        return Screen(x, y);
    }
    // Leaves out the alpha, to compare with the value read from the screen. (12, 12) is the middle
    // of a 25 by 25 icon.
    static uint32_t Rgb(const cRGBABlock* image) {
        const cRGBAPixel p = image->At(12, 12);
        return uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
    }
    // The panel must exist and have this gadget; the result of the search is used without a check.
    static bool Selected(int32_t id) {
        return (cAIRequester::FindGadget(GetMainPanel(), id)->mFlags & cAIButton::kSelected) != 0;
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
};

// Chooses the item at a row of the first window that comes to the front (the popup): the pointer moves onto the row
// and the button comes up there, one event at each look at the input, since the popup takes a release as a choice
// only from its fourth look on.
class cPopupChooser : public cInputSource {
public:
    // Remembers the window in front at this moment, so the chooser has to be made before the press
    // that opens the popup; otherwise it would take the popup for the old front window and do
    // nothing.
    cPopupChooser(nPlatform::cHeadlessDisplay* display, int32_t row)
        : mDisplay(display), mFirstFront(GetFrontRequester()), mRow(row) {}
    // Adds no descriptor: this source reacts to the window in front, not to a file or socket.
    void GetDescriptors(std::vector<int>&) override {}
    // Does nothing until a new window is in front and the display has handed out its last event,
    // which spreads the events over separate looks. Steps 0 to 2 are motions at 30, 31 and 32
    // pixels from the popup's left edge, each a real change of position; step 3 is the release at
    // 33, and later calls do nothing.
    void Serve() override {
        cAIRequester* front = GetFrontRequester();
        if (front == nullptr || front == mFirstFront || mDisplay->PendingEventCount() > 0 || mStep > 3)
            return;
        seen = true;
        constexpr int32_t kRow = 27; // the height of the 25-pixel icons and a pixel above and below
        constexpr int32_t kInset = 4;
        const int32_t x = front->mX + 30 + mStep;
        // Aims at the middle of the row: for row 2 that is 4 + 54 + 13 = 71 pixels below the
        // popup's top, for row 6 it is 4 + 162 + 13 = 179.
        const int32_t y = front->mY + kInset + mRow * kRow + kRow / 2;
        if (mStep++ < 3)
            mDisplay->PushMotion(x, y);
        else
            mDisplay->PushButton(kButtonLeft, false, x, y);
    }
    // Lets the test tell a popup that never came up from one in which the wrong row was chosen.
    bool seen = false;

private:
    nPlatform::cHeadlessDisplay* mDisplay;
    cAIRequester* mFirstFront; // the window in front before the popup
    int32_t mRow;
    // Counts the events sent; at 4 the release is out and the chooser is finished.
    int32_t mStep = 0;
};

// In layout order, left to right and top row first: the test below takes the column from index % 6
// and the row from index < 6.
constexpr int32_t kShapeGadgets[] = {100, 104, 106, 108, 110, 112, 200, 202, 204, 206, 208, 212};

TEST_F(MainPanel, OpensWithItsGadgetsAndDrawsTheCurrentShapes) {
    CreateMainPanel();
    cAIRequester* panel = GetMainPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->mOpen);
    // Creating the panel selects the default shape once, with no second call from building the
    // gadgets.
    EXPECT_EQ(gMainPanelCalls, (std::vector<std::string>{"shape 2"}));
    EXPECT_TRUE(nPanelToggles::IsPanelOpen(nPanelToggles::kPanelMain));
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(GetMainPanelFrame(&x, &y, &width, &height));
    // The position 200 is that of the content area; the window's own mX lies further left by the
    // width of the frame.
    EXPECT_EQ(panel->mX + panel->mInnerLeft, 200);
    EXPECT_EQ(panel->mInnerWidth, 191);
    EXPECT_EQ(panel->mInnerHeight, 92);

    // Two rows of shape gadgets 25 units apart (the last one 3 further), then the tool row from the right.
    const cAIButton* first = cAIRequester::FindGadget(panel, 100);
    ASSERT_NE(first, nullptr);
    for (int32_t i = 0; i < 12; ++i) {
        const cAIButton* gadget = cAIRequester::FindGadget(panel, kShapeGadgets[i]);
        ASSERT_NE(gadget, nullptr) << kShapeGadgets[i];
        const int32_t column = i % 6;
        // The last column is at 5 * 25 + 3 = 128, and the second row 27 below the first: a
        // 25-pixel gadget and a gap of 2.
        EXPECT_EQ(gadget->mX1 - first->mX1, column < 5 ? 25 * column : 128) << kShapeGadgets[i];
        EXPECT_EQ(gadget->mY1 - first->mY1, i < 6 ? 0 : 27) << kShapeGadgets[i];
        EXPECT_EQ(gadget->mX2 - gadget->mX1 + 1, 25);
        // Each shows its current entry's icon.
        EXPECT_EQ(IconOnScreen(kShapeGadgets[i]), Rgb(FindShapeGadget(kShapeGadgets[i])->CurrentEntry()->mIcon))
            << kShapeGadgets[i];
        // Type 2 belongs to gadget 100, so this is the one gadget that may be selected.
        EXPECT_EQ(Selected(kShapeGadgets[i]), kShapeGadgets[i] == 100) << kShapeGadgets[i];
    }
    const cAIButton* separator = cAIRequester::FindGadget(panel, kMainPanelSeparatorId);
    ASSERT_NE(separator, nullptr);
    EXPECT_EQ(separator->mY1 - first->mY1, 54);
    // The four buttons on the right are 28 apart, from 128 down to 44, and the clear button stands
    // alone at 0. The recent-tools button has no icon to compare because the fixture installs no
    // hook for it.
    const struct {
        int32_t id;
        int32_t x;
        const char16_t* icon;
    } tools[] = {{kMainPanelStencilId, 128, u"SelectionMask.dip"},
                 {kMainPanelPaperId, 100, u"Paper.dip"},
                 {kMainPanelToolHistoryId, 72, nullptr},
                 {kMainPanelLineSmoothingId, 44, u"LineSmoothing.dip"},
                 {kMainPanelClearId, 0, u"Clear.dip"}};
    for (const auto& tool : tools) {
        const cAIButton* gadget = cAIRequester::FindGadget(panel, tool.id);
        ASSERT_NE(gadget, nullptr) << tool.id;
        EXPECT_EQ(gadget->mX1 - first->mX1, tool.x) << tool.id;
        EXPECT_EQ(gadget->mY1 - first->mY1, 58) << tool.id;
        if (tool.icon != nullptr) {
            EXPECT_EQ(IconOnScreen(tool.id), Rgb(LoadTestIcon(cWString(tool.icon)))) << tool.id;
        }
    }
    // The block of 153 units is centred in the content area.
    const cIntRect area = panel->GetRect(3);
    // The block runs from 0 to 128 + 25 = 153, and half of that in whole numbers is 76.
    EXPECT_EQ(first->mX1 - panel->mInnerLeft, area.x + area.width / 2 - 76);
}

TEST_F(MainPanel, AClickOnAGadgetOfOneEntrySelectsItsShape) {
    CreateMainPanel();
    gMainPanelCalls.clear();
    Click(112, kButtonLeft);
    EXPECT_EQ(GetActiveShapeType(), 19);
    // The order counts: a temporary shape has to end before the new one is set.
    EXPECT_EQ(gMainPanelCalls, (std::vector<std::string>{"end temporary", "shape 19"}));
    EXPECT_TRUE(Selected(112));
    EXPECT_FALSE(Selected(100));
    Click(212, kButtonLeft);
    EXPECT_EQ(GetActiveShapeType(), 44);
    EXPECT_TRUE(Selected(212));
    EXPECT_FALSE(Selected(112));
    // Gadgets of one entry carry no corner mark; those with a popup do.
    const cAIButton* camera = cAIRequester::FindGadget(GetMainPanel(), 212);
    // On a plain icon the corner and the centre are equal unless a mark was drawn; the mark leaves
    // the last pixel black.
    EXPECT_EQ(camera->mImage->At(24, 24), camera->mImage->At(12, 12));
    const cAIButton* freehand = cAIRequester::FindGadget(GetMainPanel(), 100);
    EXPECT_EQ(freehand->mImage->At(24, 24), (cRGBAPixel{0, 0, 0, 255}));
}

TEST_F(MainPanel, APressOnAGadgetOfSeveralEntriesChoosesFromItsPopup) {
    CreateMainPanel();
    gMainPanelCalls.clear();
    struct cCase {
        int32_t gadget;
        int32_t row;
        int32_t type; // the active type afterwards
        int32_t index;
    };
    // The third case returns to the first row of a gadget whose choice had already moved, so a
    // popup that could only step away from the default would fail here.
    const cCase cases[] = {
        {108, 2, 15, 2}, // the third ellipse
        {202, 6, 28, 6}, // the B-spline selection
        {108, 0, 13, 0},
    };
    for (const cCase& c : cases) {
        cPopupChooser chooser(mDisplay, c.row);
        AddInputSource(&chooser);
        // Pressed without a release, because the release must come from the chooser, over the row.
        // Queued here, it would come up over the gadget instead.
        Press(c.gadget, kButtonLeft, false);
        // The chooser is a local of the loop body, so it has to be unregistered before it goes out
        // of scope.
        RemoveInputSource(&chooser);
        EXPECT_TRUE(chooser.seen) << c.gadget;
        EXPECT_EQ(GetActiveShapeType(), c.type) << c.gadget;
        EXPECT_EQ(FindShapeGadget(c.gadget)->mCurrentIndex, c.index) << c.gadget;
        EXPECT_TRUE(Selected(c.gadget));
        EXPECT_EQ(IconOnScreen(c.gadget), Rgb(FindShapeInfo(c.type)->mIcon)) << c.gadget;
    }
    // One registered window is left, the panel itself.
    EXPECT_EQ(GetRequesterRegistry().Count(), 1) << "the popup is gone";
}

TEST_F(MainPanel, ARightClickOnAShapeGadgetOpensTheShapeSettingsInstead) {
    CreateMainPanel();
    gMainPanelCalls.clear();
    Click(104, kButtonRight);
    EXPECT_EQ(gMainPanelInfoBar, u"");
    ASSERT_NE(GetShapeSettingsWindow(), nullptr) << "the shape settings panel opens";
    EXPECT_TRUE(GetShapeSettingsWindow()->mOpen);
    // Deleted here because tear-down removes the main panel only.
    DeleteShapeSettingsPanel();
    EXPECT_EQ(GetActiveShapeType(), 2);
    EXPECT_TRUE(gMainPanelCalls.empty());
}

TEST_F(MainPanel, ToolButtonsRunTheirActions) {
    CreateMainPanel();
    struct cCase {
        int32_t id;
        int32_t button;
        const char16_t* infoBar; // the action's notice, or null when a hook ran
        const char* call;
    };
    // A row with two nulls expects neither a notice nor a recorded call: the button has an
    // operation, and it does not go through the recording hooks. Its effect is checked after the
    // loop for the stencil and the paper.
    const cCase cases[] = {
        {kMainPanelClearId, kButtonLeft, nullptr, nullptr},
        {kMainPanelClearId, kButtonRight, nullptr, "clear with B"},
        {kMainPanelStencilId, kButtonLeft, nullptr, nullptr},
        {kMainPanelStencilId, kButtonRight, nullptr, nullptr},
        {kMainPanelPaperId, kButtonLeft, nullptr, nullptr},
        {kMainPanelPaperId, kButtonRight, nullptr, nullptr},
        {kMainPanelLineSmoothingId, kButtonLeft, nullptr, "line smoothing"},
    };
    for (const cCase& c : cases) {
        gMainPanelCalls.clear();
        gMainPanelInfoBar.clear();
        Click(c.id, c.button);
        EXPECT_EQ(gMainPanelInfoBar, c.infoBar != nullptr ? c.infoBar : u"") << c.id << " " << c.button;
        EXPECT_EQ(gMainPanelCalls, c.call != nullptr ? std::vector<std::string>{c.call} : std::vector<std::string>{})
            << c.id << " " << c.button;
    }
    // The stencil button switched the stencil; the paper button's second button opened the paper panel (without
    // papers the first one leaves the paper off).
    EXPECT_TRUE(IsPaintStencilOn());
    // The stencil switch is program-wide and the fixture does not reset it, so it would stay on
    // for later tests.
    ResetPaintStencil();
    EXPECT_FALSE(IsPaperActive());
    ASSERT_NE(GetPaperPanel(), nullptr);
    EXPECT_TRUE(GetPaperPanel()->mOpen);
    DeletePaperPanel();
    // Without its operation the recent-tools button says so.
    gMainPanelInfoBar.clear();
    Click(kMainPanelToolHistoryId, kButtonLeft);
    EXPECT_EQ(gMainPanelInfoBar, u"This action is not available yet");
}

TEST_F(MainPanel, AScribblesLayerGreysThePaperAndKeepsOnlyItsShapes) {
    CreateMainPanel();
    // Type 13 is an ellipse, which a Scribbles layer does not allow, so the refresh has a shape to
    // replace.
    SelectMainPanelEntry(13);
    gPaperOn = true;
    ASSERT_TRUE(MakeScribblesLayer(nullptr));
    // Cleared after the selection and the new layer, so that the list holds what the refresh alone
    // does: first the paper, then the shape.
    gMainPanelCalls.clear();
    RefreshMainPanelForLayer();
    EXPECT_EQ(gMainPanelCalls, (std::vector<std::string>{"paper off", "shape 2"}));
    EXPECT_EQ(GetActiveShapeType(), 2);
    // The paper icon is greyed and the paper button does nothing.
    cRGBABlock grey(25, 25);
    // Greys a copy, since the loader returns the shared icon and changing that would alter the
    // expected colour everywhere else.
    LoadTestIcon(u"Paper.dip")->CopyTo(&grey);
    MakeDisabledIcon(&grey);
    EXPECT_EQ(cAIRequester::FindGadget(GetMainPanel(), kMainPanelPaperId)->mImage->At(12, 12), grey.At(12, 12));
    gMainPanelInfoBar.clear();
    Click(kMainPanelPaperId, kButtonLeft);
    EXPECT_EQ(gMainPanelInfoBar, u"");
    // The ellipses gadget has no shape for this layer: greyed icon, and its popup only warns.
    cRGBABlock ellipse(25, 25);
    FindShapeInfo(13)->mIcon->CopyTo(&ellipse);
    MakeDisabledIcon(&ellipse);
    EXPECT_EQ(cAIRequester::FindGadget(GetMainPanel(), 108)->mImage->At(12, 12), ellipse.At(12, 12));
    // The zoom gadget shows its first allowed shape.
    EXPECT_EQ(IconOnScreen(204), Rgb(FindShapeInfo(30)->mIcon));
    // A press on the ellipses warns instead of showing the popup.
    static int32_t warnings = 0;
    warnings = 0;
    nBase::nUserInteraction::SetWarningHook([](const cWString&, const cWString&) { ++warnings; });
    gMainPanelCalls.clear();
    Click(108, kButtonLeft);
    // Taken out before the checks, so that a failing check cannot leave the counter installed.
    nBase::nUserInteraction::SetWarningHook(nullptr);
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(gMainPanelCalls.empty());
    EXPECT_EQ(GetRequesterRegistry().Count(), 1) << "no popup";
    EXPECT_EQ(GetActiveShapeType(), 2);
}

TEST_F(MainPanel, TheToolRowFollowsItsOwnersStates) {
    // One flag answers for three owners; static, as the hooks cannot capture locals.
    static bool on = false;
    static cRGBABlock* recent = nullptr;
    // Starts from an empty set, not from the fixture's, so only the operations named here are
    // present.
    cMainPanelHooks hooks;
    hooks.isStencilOn = [] { return on; };
    hooks.isPaperOn = [] { return on; };
    hooks.isLineSmoothingPanelOpen = [] { return on; };
    // The panel owns what it receives, so it gets a clone and never the test's local block.
    hooks.getToolHistoryIconCopy = [] { return cRGBABlock::Clone(recent); };
    hooks.refreshCustomPanelToolButtons = [] { gMainPanelCalls.push_back("custom panels"); };
    SetMainPanelHooks(hooks);
    CreateMainPanel();
    // Changing the owners' state does not touch the buttons by itself; each follows at its own
    // refresh call.
    on = true;
    RefreshStencilButton();
    RefreshPaperButton();
    RefreshLineSmoothingButton();
    for (int32_t id : {kMainPanelStencilId, kMainPanelPaperId, kMainPanelLineSmoothingId})
        EXPECT_TRUE(Selected(id)) << id;
    on = false;
    RefreshPaperButton();
    EXPECT_FALSE(Selected(kMainPanelPaperId));

    // The recent tool's icon comes at the next pointer event after the history changed, with the corner mark.
    cRGBABlock icon(21, 21);
    const uint32_t white = 0xffffffff;
    icon.Fill(&white);
    recent = &icon;
    gMainPanelCalls.clear();
    MarkToolHistoryChanged();
    // The custom panels are told at once, while the panel's own button waits for the pointer event
    // sent below.
    EXPECT_EQ(gMainPanelCalls, std::vector<std::string>{"custom panels"});
    cAIPointerEvent event;
    EXPECT_EQ(GetMainPanel()->SendEvent(211, &event), 0);
    const cRGBABlock* shown = cAIRequester::FindGadget(GetMainPanel(), kMainPanelToolHistoryId)->mImage;
    ASSERT_NE(shown, nullptr);
    // The icon is 21 by 21 and white, so its first pixel shows the picture and its last, (20, 20),
    // the black corner mark.
    EXPECT_EQ(shown->At(0, 0), (cRGBAPixel{255, 255, 255, 255}));
    EXPECT_EQ(shown->At(20, 20), (cRGBAPixel{0, 0, 0, 255}));
    // The block is a local while the pointer is static, so the pointer must not outlive the test.
    recent = nullptr;

    // The active shape's icon for the custom panels is a copy.
    cRGBABlock* copy = GetActiveShapeIconCopy();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, FindShapeInfo(2)->mIcon);
    EXPECT_EQ(copy->At(3, 3), FindShapeInfo(2)->mIcon->At(3, 3));
    // The caller owns the copy; the icon in the shape table stays with the table.
    delete copy;

    // Closing tells the panel toggles.
    CloseMainPanelWindow();
    EXPECT_FALSE(nPanelToggles::IsPanelOpen(nPanelToggles::kPanelMain));
}

TEST_F(MainPanel, ALayerChangeCreatesAMissingPanelButLeavesAClosedOneClosed) {
    // No panel has been created yet, so this call has to create and open one.
    RefreshMainPanelForLayer();
    ASSERT_NE(GetMainPanel(), nullptr);
    EXPECT_TRUE(GetMainPanel()->mOpen);
    RunActionList("CloseMainPanel");
    cAIRequester* panel = GetMainPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->mOpen);
    RefreshMainPanelForLayer();
    // The same window is kept and stays closed: a layer change must not bring back a panel the
    // artist has closed.
    EXPECT_EQ(GetMainPanel(), panel);
    EXPECT_FALSE(panel->mOpen);
    // Null results are passed on purpose; for a closed panel the answer is false and there is no
    // frame to write.
    EXPECT_FALSE(GetMainPanelFrame(nullptr, nullptr, nullptr, nullptr));
    RunActionList("OpenMainPanel");
    EXPECT_TRUE(panel->mOpen);
}

TEST_F(MainPanel, TheTooltipOfAShapeGadgetNamesItsCurrentEntry) {
    CreateMainPanel();
    // Type 15 is the third entry of gadget 108, so the tooltip must follow the current entry and
    // not the first.
    SelectMainPanelEntry(15);
    FindShapeInfo(15)->mHelp = cWString(u"Three points");
    cAIPointerEvent event;
    event.gadget = 108;
    // The event carries the gadget's id, and the panel fills in that gadget's help text and action
    // name while handling it.
    GetMainPanel()->SendEvent(219, &event);
    const cAIButton* gadget = cAIRequester::FindGadget(GetMainPanel(), 108);
    EXPECT_EQ(std::u16string(gadget->mHelp.View()), u"Three points");
    EXPECT_EQ(std::u16string(gadget->mHelpAction.View()), u"ShapeCircle3Pts");
}

TEST_F(MainPanel, ThePlacementGoesIntoLayoutsUnderItsPrefix) {
    CreateMainPanel();
    cAIRequester* panel = GetMainPanel();
    cConfigFile file;
    cAILayoutEvent event;
    event.file = &file;
    event.section = cWString(u"Room-1");
    panel->SendEvent(kLayoutSaveEvent, &event);
    // The saved position is that of the content area, 200, not of the frame; loading 260 puts the
    // content area there in the same way.
    EXPECT_EQ(file.GetInt(u"Room-1", u"MainPanel-WinX", -1), 200);
    EXPECT_EQ(file.GetInt(u"Room-1", u"MainPanel-WinY", -1), 200);
    file.SetInt(u"Room-1", u"MainPanel-WinX", 260);
    panel->SendEvent(kLayoutLoadEvent, &event);
    EXPECT_EQ(panel->mX + panel->mInnerLeft, 260);
    EXPECT_TRUE(panel->mOpen);
}

// A configuration set under a private $XDG_CONFIG_HOME whose "MainPanel" section holds the given lines.
class MainPanelSettings : public MainPanel {
protected:
    // Each start takes a fresh installation and set folder, so that no earlier set is found again.
    void Start(const std::string& lines) {
        // Counting up gives folders 1, 2 and so on under the base, one for each start within a
        // test.
        const std::string base = mBase + "/" + std::to_string(++mStarts);
        // The lines follow the "[MainPanel]" heading directly, so they land in that section, and
        // each needs its own line end. The file has to exist before the manager is initialised,
        // which takes its set from this installation.
        WriteTestFile(base + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n[MainPanel]\n" + lines);
        std::filesystem::create_directories(base + "/root");
        cConfigManager::Get()->Initialise(PathOf(base + "/install"), Wide(base + "/root"));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
    }
    // The window goes first, while the configuration still exists, and the manager after it.
    void TearDown() override {
        MainPanel::TearDown();
        cConfigManager::Destroy();
    }
    // The default text tells a key that was never written from one saved with an empty value.
    static std::string Saved(const char16_t* key) {
        return Narrow(GetConfigString(u"MainPanel", cWString(key), cWString(u"<missing>")));
    }

    // The order of these members matters: the path needs the folder and the variable needs the
    // path. They are destroyed in reverse, so the folder goes last.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    int32_t mStarts = 0;
};

TEST_F(MainPanelSettings, TheChosenShapesAreRestoredAndSaved) {
    ASSERT_NO_FATAL_FAILURE(Start("ShapeInfoCurrent_From_ShapeGadget_108=15\n"
                                  "ShapeInfoCurrent_From_ShapeGadget_202=28\n"
                                  "ShapeInfoCurrent_From_ShapeGadget_212=44\n"
                                  "ShapeInfoActive=28\n"));
    LoadMainPanelSettings();
    ASSERT_NE(GetMainPanel(), nullptr);
    EXPECT_TRUE(GetMainPanel()->mOpen);
    EXPECT_EQ(FindShapeGadget(108)->mCurrentIndex, 2);
    EXPECT_EQ(FindShapeGadget(202)->mCurrentIndex, 6);
    // Gadget 100 has no saved line and keeps its default, index 2.
    EXPECT_EQ(FindShapeGadget(100)->mCurrentIndex, 2);
    EXPECT_EQ(GetActiveShapeType(), 28);
    EXPECT_EQ(GetActiveShapeGadget(), FindShapeGadget(202));
    // The active shape is selected after the choices of the gadgets, so that it has the last word.
    EXPECT_EQ(gMainPanelCalls.back(), "shape 28");

    // Type 37 belongs to gadget 200, so the selection must change that gadget's saved choice as
    // well as the active shape.
    SelectMainPanelEntry(37);
    SaveMainPanelSettings();
    EXPECT_EQ(GetMainPanel(), nullptr) << "the window is deleted";
    // The file holds shape types, not positions in the popup: gadget 108 stands at index 2 and is
    // saved as 15. Gadget 112 was not in the loaded lines and is written too, with its only entry,
    // 19.
    const struct {
        const char16_t* key;
        const char* value;
    } saved[] = {
        {u"ShapeInfoCurrent_From_ShapeGadget_100", "2"},
        {u"ShapeInfoCurrent_From_ShapeGadget_108", "15"},
        {u"ShapeInfoCurrent_From_ShapeGadget_112", "19"},
        {u"ShapeInfoCurrent_From_ShapeGadget_200", "37"},
        {u"ShapeInfoCurrent_From_ShapeGadget_202", "28"},
        {u"ShapeInfoCurrent_From_ShapeGadget_212", "44"},
        {u"ShapeInfoActive", "37"},
    };
    for (const auto& entry : saved)
        EXPECT_EQ(Saved(entry.key), entry.value) << Narrow(cWString(entry.key));
}

TEST_F(MainPanelSettings, MissingOrBadValuesFallBackToTheDefaults) {
    struct cCase {
        const char* lines;
        int32_t active;
    };
    const cCase cases[] = {
        {"", 2},                      // nothing saved: the freehand line
        {"ShapeInfoActive=abc\n", 0}, // not a number: 0, the dots
        {"ShapeInfoActive=23\n", 38}, // ignored: the last gadget restored (208, the pan) stays active
        {"ShapeInfoActive=42\n", 42}, // a shape of no gadget
    };
    for (const cCase& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Start(c.lines));
        LoadMainPanelSettings();
        EXPECT_EQ(GetActiveShapeType(), c.active) << c.lines;
        // Deletes the window directly instead of saving, then frees the table and the manager.
        // Without this the next case would find the panel and the shape choices of the one before
        // it.
        cAIRequester::Delete(GetMainPanel());
        FreeShapeInfoTable();
        cConfigManager::Destroy();
    }
}

} // namespace
