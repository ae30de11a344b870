/*
 * Drives the panel on a headless main window and reads the result back from its gadgets, its
 * pixels, the current document and the configuration. Most tests share a fixture that makes one
 * real document current and builds the action table, but leaves creating the panel to the test, so
 * that screen size, hooks or toggle states can be set first. Input goes through the toolkit's
 * dispatch or as raw events sent to the window, and changes to documents become visible in the
 * tabs once the periodic update has run. The panel, its hooks and the action table are global
 * state, so set-up and tear-down both reset the panel. A second, smaller fixture runs the docking
 * setting against a private configuration.
 */
#include "mainwindow/menu_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/choice_bar.h"
#include "gui/event_dispatch.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester_geometry.h"
#include "image/rgba_block.h"
#include "mainwindow/action_table.h"
#include "mainwindow/internal/test_helpers.h"
#include "mainwindow/panel_toggles.h"
#include "panels/undo_panel.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"

namespace {

// Which recorder ran: each row of interest gets its own recorder in the table in use.
std::vector<int32_t> gRan;
// A handler is a plain function pointer without an argument, so the number it records has to be
// part of its type; each N yields a separate function.
template <int32_t N> void RecordMenuAction() {
    gRan.push_back(N);
}
using tRecorder = void (*)();
// Entry i records i, which lets a test compare the recorded number with an index into its own
// action list. The table must be at least as long as that list.
constexpr tRecorder kRecorders[] = {
    RecordMenuAction<0>,  RecordMenuAction<1>,  RecordMenuAction<2>,  RecordMenuAction<3>,  RecordMenuAction<4>,
    RecordMenuAction<5>,  RecordMenuAction<6>,  RecordMenuAction<7>,  RecordMenuAction<8>,  RecordMenuAction<9>,
    RecordMenuAction<10>, RecordMenuAction<11>, RecordMenuAction<12>, RecordMenuAction<13>, RecordMenuAction<14>,
    RecordMenuAction<15>, RecordMenuAction<16>, RecordMenuAction<17>};

// The headless main window, a real document made current, the action table built.
class MenuPanelTest : public cRequesterScreenTest {
protected:
    // The order matters: the base screen comes first, panel and hooks are reset before a test can
    // create a window, and the action table is built before a document is activated. No panel is
    // created here, so a test can still change the screen size or the hooks.
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetScreen(1200, 700);
        ASSERT_TRUE(mDiskMap.IsOpen());
        InstallProjectNeighbours(&mNeighbours);
        nBase::nUserInteraction::SetLocalizedTextHook(&IdText);
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        ResetInputQueue();
        nMenuPanel::ResetMenuPanel();
        // An empty set of hooks leaves each member null, so the panel runs on its defaults.
        nMenuPanel::SetHooks({});
        RebuildActionTable();
        mFirst = NewDocument(u"first");
        mFirst->Activate();
        ASSERT_EQ(GetCurrentStoryboard(), mFirst);
    }
    // Both panels go before the documents they show are closed, and the base screen goes last.
    // Freeing the action table also drops the handlers a test has put into it.
    void TearDown() override {
        DeleteUndoPanel();
        nMenuPanel::ResetMenuPanel();
        nMenuPanel::SetHooks({});
        nPanelToggles::ResetPanelToggles();
        FreeActionTable();
        ResetInputQueue();
        // Closes by the count taken when the fixture was constructed, so tests need not close the
        // documents they open, even when an assertion ends them early.
        CloseDocumentsOpenedSince(mDocumentsBefore);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        InstallProjectNeighbours(nullptr);
        cRequesterScreenTest::TearDown();
    }

    // A document with its first shot and clip, saved under the name so that its title is the name.
    static cStoryboard* NewDocument(const char16_t* name) {
        // The caller gets a bare pointer and must not delete it: tear-down closes the document.
        // Tests that need it current call Activate themselves.
        auto* document = new cStoryboard(32, 16, 24.0, 1.0, 0, 0, false);
        document->GetPath() = cFilePath(cWString(u"/tmp/") + name + u".cvn");
        return document;
    }

    // Looks the window up afresh on each call. Switching between docked and floating replaces the
    // window, so a pointer kept across a move or layout load event must not be used again.
    cAIRequester* Panel() const { return GetMenuPanelWindow(); }
    // The drawable size the toolkit reads, as the main window's size event would leave it.
    void SetScreen(int32_t width, int32_t height) {
        // The size is held by the main window's client size and by the display record; both are
        // set so that they agree.
        SetMainClientSize(mRecord, width, height);
        mRecord->width = width;
        mRecord->height = height;
    }

    // The release of a mouse button over a gadget of the panel, through the toolkit's input dispatch.
    void Click(int32_t id, bool right = false) {
        // A fatal assertion in a helper returns only from the helper. Callers that must stop as
        // well wrap the call in ASSERT_NO_FATAL_FAILURE.
        cAIButton* gadget = cAIRequester::FindGadget(Panel(), id);
        ASSERT_NE(gadget, nullptr) << id;
        cAIRequester::DispatchInput(Panel(), gadget, right ? kAIInputRightRelease : kAIInputLeftRelease);
    }

    // The titles the document tabs show, and the current tab.
    std::vector<std::string> Tabs() const {
        // An empty result means either a panel without a tab gadget or a tab gadget without items;
        // tests that care check HasGadget too.
        std::vector<std::string> titles;
        const cAIButton* tabs = cAIRequester::FindGadget(Panel(), kMenuPanelTabs);
        if (tabs == nullptr || tabs->mChoice == nullptr)
            return titles;
        for (int32_t i = 0; i < tabs->mChoice->mItems.Count(); ++i)
            titles.push_back(Narrow(tabs->mChoice->mItems[i]));
        return titles;
    }
    // Gives -1 when there is no tab bar, which cannot be mistaken for the first tab, index 0.
    int32_t CurrentTab() const {
        const cAIButton* tabs = cAIRequester::FindGadget(Panel(), kMenuPanelTabs);
        return tabs != nullptr && tabs->mChoice != nullptr ? tabs->mChoice->mCurrent : -1;
    }
    int32_t LayerCount() const {
        int32_t count = 0;
        // Counts in the current project, not in mFirst, so the result depends on which document is
        // active at the call.
        for (cLayer* layer = GetCurrentProject()->FirstLayer(); layer != nullptr;
             layer = GetNextLayer(GetCurrentProject(), layer))
            ++count;
        return count;
    }

    // Initialised when the fixture is constructed, before SetUp opens the first document. With
    // that one and a second document open, the expected count is therefore this value plus 2.
    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    // Installed by address, so tear-down has to uninstall it before the fixture is destroyed.
    cProjectNeighbours mNeighbours;
    cStoryboard* mFirst = nullptr;
};

TEST_F(MenuPanelTest, DockedBarPlacesItsButtonsInGroupsAndTheTabsAfterThem) {
    CreateMenuPanel();
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(IsMenuPanelDocked());
    EXPECT_TRUE(IsMenuPanelOpen());
    EXPECT_EQ(GetMenuPanelHeight(), 34);
    // The inner height is in pixels while GetMenuPanelHeight gives interface units, hence the
    // scaling on one side only.
    EXPECT_EQ(Panel()->mInnerHeight, UiScale(34));

    // Gadget rectangles and this inner rectangle are both in interface units, so the offsets below
    // need no scaling. From inner.x, undo starts at 8 + 75 + 17 = 100, the first panel button at 8
    // + 125 + 34 = 167 and the share button at 167 + 250 = 417.
    const cIntRect inner = Panel()->GetRect(3);
    // Three file buttons, a gap, undo and redo, a gap, eleven panel buttons, all 25 wide without gaps between.
    const struct {
        int32_t id;
        int32_t x;
    } cases[] = {
        {550, inner.x},
        {10, inner.x + 8},
        {20, inner.x + 33},
        {30, inner.x + 58},
        {42, inner.x + 8 + 75 + 17},
        {43, inner.x + 8 + 100 + 17},
        {510, inner.x + 8 + 125 + 34},
        {410, inner.x + 8 + 125 + 34 + 6 * 25},
        {330, inner.x + 8 + 125 + 34 + 10 * 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        cIntRect rect;
        ASSERT_EQ(Panel()->GetGadgetRect(c.id, &rect), 0);
        EXPECT_EQ(rect.x, c.x);
        EXPECT_EQ(rect.y, inner.y);
    }
    // Eleven panel buttons from 167 end at 442, and a last gap of 17 puts the tabs at inner.x +
    // 459.
    const int32_t buttonsEnd = inner.x + 8 + 125 + 34 + 11 * 25 + 17;
    EXPECT_EQ(GetMenuPanelButtonsEnd(), buttonsEnd);
    cIntRect tabs;
    ASSERT_EQ(Panel()->GetGadgetRect(kMenuPanelTabs, &tabs), 0);
    EXPECT_EQ(tabs.x, buttonsEnd);
    // The tabs are 19 high and start 21 above the bottom, which leaves 2 units below them.
    EXPECT_EQ(tabs.y, inner.y + inner.height - 21);
    EXPECT_EQ(tabs.height, 19);
    EXPECT_TRUE(Panel()->HasGadget(kMenuPanelSeparator));
    EXPECT_FALSE(Panel()->HasGadget(kMenuPanelDocumentButton));
    // The tab is drawn: its face differs from the bar's background beside it.
    const cAIButton* bar = cAIRequester::FindGadget(Panel(), kMenuPanelTabs);
    // Compares two pixels of the same row, 5 units inside and 5 units outside the tab bar's left
    // edge. Here the coordinates are pixels of the back buffer, so the unit offsets are scaled.
    const cRGBABlock* pixels = Panel()->mBackBuffer;
    EXPECT_NE(pixels->At(bar->mX1 + UiScale(5), bar->mY1 + UiScale(8)),
              pixels->At(bar->mX1 - UiScale(5), bar->mY1 + UiScale(8)));
    // Every button tells its action, so that the tooltip shows the key bound to it.
    for (const cMenuPanelButton* button = kMenuPanelButtons; button->id != 0; ++button) {
        const cAIButton* gadget = cAIRequester::FindGadget(Panel(), button->id);
        ASSERT_NE(gadget, nullptr);
        EXPECT_EQ(Narrow(gadget->mHelpAction), button->helpAction);
    }
}

TEST_F(MenuPanelTest, ABarWhoseButtonsReachTheRightEdgeHasNoTabs) {
    // The buttons need 459 units from the inner left edge, more than a 400 wide screen has, so
    // nothing remains for tabs. The size must be set before the panel is created, because the
    // layout is made then.
    SetScreen(400, 300);
    CreateMenuPanel();
    ASSERT_NE(Panel(), nullptr);
    // The right-hand side is the last column of the inner area: a button end at or beyond it
    // leaves no room.
    EXPECT_GE(GetMenuPanelButtonsEnd(), Panel()->GetRect(3).x + Panel()->GetRect(3).width - 1);
    EXPECT_FALSE(Panel()->HasGadget(kMenuPanelTabs));
    EXPECT_FALSE(Panel()->HasGadget(kMenuPanelSeparator));
}

TEST_F(MenuPanelTest, FloatingPanelHasThreeRowsAndTheDocumentButtonButNoTabs) {
    // Gives the panel's title a real text, so that the pixel check further down has letters to
    // find.
    SetLocalizedText(nullptr, 28300, "Menu Panel", 0, Wide("Menu Panel"));
    ShowMenuPanel();
    ASSERT_NE(Panel(), nullptr);
    // Dragging the bar's grip below the top edge makes the panel float where the drag is.
    cAIMoveEvent move{Panel(), UiScale(100), UiScale(100), false, 0, 0, false};
    // The handler deletes the docked window, creates the floating one and stores it in
    // move.requester, so that the caller can go on dragging. The old pointer is dead after this
    // call.
    Panel()->SendEvent(108, &move);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(move.requester, Panel()) << "the drag goes on with the new window";
    EXPECT_FALSE(IsMenuPanelDocked());
    EXPECT_EQ(GetMenuPanelHeight(), 90);
    EXPECT_EQ(Panel()->mInnerWidth, UiScale(188));
    EXPECT_EQ(Panel()->mInnerHeight, UiScale(90));
    // Buttons of a group are 28 apart here instead of 25, a group gap adds 7 after the last
    // button, and rows are 27 apart. Redo, for example, is at 56 + 25 + 7 + 28 = 116. The document
    // button is set against the right edge: 188 - 25 = 163.
    const cIntRect inner = Panel()->GetRect(3);
    const struct {
        int32_t id;
        int32_t x;
        int32_t y;
    } cases[] = {
        {10, inner.x, inner.y},
        {30, inner.x + 56, inner.y},
        {42, inner.x + 56 + 25 + 7, inner.y},
        {43, inner.x + 56 + 25 + 7 + 28, inner.y},
        {510, inner.x, inner.y + 27},
        {480, inner.x + 4 * 28 + 25 + 7, inner.y + 27},
        {410, inner.x, inner.y + 54},
        {330, inner.x + 4 * 28, inner.y + 54},
        {340, inner.x + inner.width - 25, inner.y + 54},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        cIntRect rect;
        ASSERT_EQ(Panel()->GetGadgetRect(c.id, &rect), 0);
        EXPECT_EQ(rect.x, c.x);
        EXPECT_EQ(rect.y, c.y);
    }
    EXPECT_FALSE(Panel()->HasGadget(kMenuPanelTabs));
    EXPECT_FALSE(Panel()->HasGadget(kMenuPanelGrip));
    // The title bar carries its text: more than one colour over the title gadget.
    const cAIButton* title = cAIRequester::FindGadget(Panel(), cAIRequester::kTitleGadget);
    ASSERT_NE(title, nullptr);
    std::set<uint32_t> colours;
    // The gadget's corners are inclusive, hence <= in both loops.
    for (int32_t y = title->mY1; y <= title->mY2; ++y)
        for (int32_t x = title->mX1; x <= title->mX2; ++x) {
            const cRGBAPixel pixel = Panel()->mBackBuffer->At(x, y);
            // Packs red, green and blue into one number and leaves alpha out, so pixels that
            // differ only in alpha count as one colour.
            colours.insert(uint32_t(pixel.r) << 16 | uint32_t(pixel.g) << 8 | pixel.b);
        }
    EXPECT_GT(colours.size(), 1u);
    // The text was needed for the title only; the table is global and would otherwise stay filled
    // for later tests.
    FreeAllLocalizedTextTables();

    // Moved above the top edge it docks again.
    cAIMoveEvent up{Panel(), 0, -UiScale(10), true, 0, 0, false};
    // A negative y is above the top edge, which is what docks the panel; the move to 100 units
    // below it made it float.
    Panel()->SendEvent(108, &up);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(IsMenuPanelDocked());
    EXPECT_TRUE(Panel()->HasGadget(kMenuPanelTabs));
}

// The second document is current at the start, so ending on the first one proves that a row of the
// popup was chosen.
TEST_F(MenuPanelTest, TheFloatingPanelsDocumentButtonPopsUpTheOpenDocuments) {
    cStoryboard* second = NewDocument(u"second");
    second->Activate();
    ShowMenuPanel();
    cAIMoveEvent move{Panel(), UiScale(100), UiScale(300), false, 0, 0, false};
    Panel()->SendEvent(108, &move);
    ASSERT_FALSE(IsMenuPanelDocked());
    // The current document's row opens under the pointer; the next row is the first document.
    SetUiScale(1);
    ResetInputQueue();
    mDisplay->UseManualClock(100000);
    // Places the pointer where the popup will open. The loop then drains the queue, so the toolkit
    // has taken in this position before the button is clicked.
    mDisplay->PushMotion(600, 400);
    while (PollInput(0) != kPollNothing) {
    }
    const int32_t x = 630, y = 400 + 17;
    // The input is queued before the popup exists, because the popup runs inside the Click call
    // below and reads its events from this queue. The target is 17 below the pointer's place, on
    // the row after the current document's.
    for (int32_t i = 0; i < 2; ++i) {
        mDisplay->PushMotion(x, y);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        mDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
    }
    // Follows the clicks in the queue, for a popup that is still open after them.
    mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
    mDisplay->PushKey(nPlatform::kKeyEscape, false);
    Click(kMenuPanelDocumentButton);
    EXPECT_EQ(GetCurrentStoryboard(), mFirst);
    // Drops events the popup did not consume.
    ResetInputQueue();
}

TEST_F(MenuPanelTest, ButtonsRunTheActionsOfTheirRows) {
    CreateMenuPanel();
    ASSERT_NE(Panel(), nullptr);
    // Each action of a button gets its own recorder in the table in use.
    const char* const actions[] = {"NewProject",
                                   "LoadProject",
                                   "SaveProject",
                                   "UndoProject",
                                   "RedoProject",
                                   "ToggleUndoPanel",
                                   "ToggleMainPanel",
                                   "TogglePalettePanel",
                                   "ToggleToolPanel",
                                   "ToggleMixer",
                                   "ToggleLTPanel",
                                   "ToggleRemotePanel",
                                   "ToggleNavigatorPanel",
                                   "ToggleEffectPanel",
                                   "ToggleLibraryImagePanel",
                                   "ToggleGuidelinePanel",
                                   "ToggleShareServicesPanel"};
    // Replaces handlers in the live table, so the clicks below record a number instead of opening
    // panels or file dialogs. The next SetUp builds the table again.
    for (int32_t i = 0; i < int32_t(std::size(actions)); ++i) {
        bool found = false;
        // A row with a null name ends the table. The search goes on after a match, so several rows
        // of one name would each get the recorder.
        for (cActionEntry* row = GetActionTable(); row->name != nullptr; ++row) {
            if (std::string(row->name) == actions[i]) {
                row->handler = kRecorders[i];
                found = true;
            }
        }
        ASSERT_TRUE(found) << actions[i];
    }
    // The last value is the index in the action list above: a left click on 410 must run entry 12,
    // ToggleNavigatorPanel. Buttons 42 and 43 appear twice, since their right release runs entry
    // 5, ToggleUndoPanel, for both.
    const struct {
        int32_t id;
        bool right;
        int32_t ran;
    } cases[] = {
        {10, false, 0},   {20, false, 1},   {30, false, 2},   {42, false, 3},   {43, false, 4},   {42, true, 5},
        {43, true, 5},    {510, false, 6},  {430, false, 7},  {460, false, 8},  {420, false, 9},  {490, false, 10},
        {470, false, 11}, {410, false, 12}, {480, false, 13}, {325, false, 14}, {320, false, 15}, {330, false, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " button " << c.right);
        gRan.clear();
        ASSERT_NO_FATAL_FAILURE(Click(c.id, c.right));
        // Comparing the whole list also catches a click that runs a second action or none.
        EXPECT_EQ(gRan, std::vector<int32_t>{c.ran});
    }
}

TEST_F(MenuPanelTest, UndoAndRedoButtonsChangeTheDocument) {
    CreateMenuPanel();
    ASSERT_NE(Panel(), nullptr);
    const int32_t before = LayerCount();
    RunActionList("LayerDuplicate");
    ASSERT_EQ(LayerCount(), before + 1);
    ASSERT_TRUE(mFirst->IsModified());
    // The tabs do not follow the change by themselves here; without a main loop the test has to
    // run the update.
    UpdateMenuPanel();
    EXPECT_EQ(Tabs(), std::vector<std::string>{"*first"}) << "unsaved changes mark the tab";

    const struct {
        int32_t id;
        bool right;
        int32_t layers;
    } cases[] = {
        {42, false, before},     // undo
        {43, false, before + 1}, // redo
        {42, true, before + 1},  // the undo panel, not an undo
        {42, false, before},
    };
    // The cases build on each other and must keep their order: undo removes the duplicate, redo
    // brings it back, the right button leaves it, and a last undo returns to the saved state that
    // the check after the loop needs.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " button " << c.right);
        ASSERT_NO_FATAL_FAILURE(Click(c.id, c.right));
        EXPECT_EQ(LayerCount(), c.layers);
    }
    UpdateMenuPanel();
    EXPECT_EQ(Tabs(), std::vector<std::string>{"first"}) << "back at the saved state the mark goes";
}

TEST_F(MenuPanelTest, UndoPanelOpensFromTheUndoButtonsAndItsActions) {
    CreateMenuPanel();
    ASSERT_NE(Panel(), nullptr);
    const int32_t before = LayerCount();
    // Two changes are needed, so that going back to the older one still leaves a difference to
    // see.
    RunActionList("LayerDuplicate");
    RunActionList("LayerDuplicate");
    ASSERT_EQ(LayerCount(), before + 2);

    // The right button on undo or redo toggles the undo panel and changes nothing.
    ASSERT_NO_FATAL_FAILURE(Click(42, true));
    EXPECT_TRUE(IsUndoPanelOpen());
    EXPECT_EQ(LayerCount(), before + 2);
    // Undo's right button opened the panel, so the same toggle on redo closes it again.
    ASSERT_NO_FATAL_FAILURE(Click(43, true));
    EXPECT_FALSE(IsUndoPanelOpen());

    const struct {
        const char* action;
        bool open;
    } cases[] = {
        {"OpenUndoPanel", true},   {"OpenUndoPanel", true},    {"CloseUndoPanel", false}, {"CloseUndoPanel", false},
        {"ToggleUndoPanel", true}, {"ToggleUndoPanel", false}, {"ToggleUndoPanel", true},
    };
    // Starts with the panel closed. Opening and closing are repeated to show that a second call
    // changes nothing, and the last toggle leaves the panel open for the list checks below.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        RunActionList(c.action);
        EXPECT_EQ(IsUndoPanelOpen(), c.open);
    }

    // A click on the oldest row of the panel's list takes the newer duplicate back.
    cPanelUndo* list = GetUndoPanelList();
    ASSERT_NE(list, nullptr);
    // The list's row gadgets are there once it has handled this event, so it is sent before the
    // row is looked up.
    list->mArea->SendEvent(110, nullptr);
    cAIButton* oldest = cAIRequester::FindGadget(list->mArea, kUndoListRowBase + 1);
    ASSERT_NE(oldest, nullptr);
    // Row 1 is the older of the two duplicates. Choosing it keeps that change and undoes the newer
    // one, so the count goes from before + 2 to before + 1.
    cAIRequester::DispatchInput(list->mArea, oldest, kAIInputLeftRelease);
    EXPECT_EQ(LayerCount(), before + 1);

    // Marking the last change through its action makes the panel's list again.
    RunActionList("UndoLastToggleMark");
    EXPECT_EQ(GetNthNewestUndoRecord(0)->mark, 1);
    ASSERT_NE(GetUndoPanelList(), nullptr);
    // A newly made list has not handled event 110 yet and so lacks the row that the old list had.
    // The list is fetched again because the earlier pointer belongs to the replaced one.
    EXPECT_FALSE(GetUndoPanelList()->mArea->HasGadget(kUndoListRowBase + 1)) << "the list was made again";
}

TEST_F(MenuPanelTest, TabsFollowOpeningAndClosingDocumentsAndChooseTheCurrentOne) {
    CreateMenuPanel();
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(Tabs(), std::vector<std::string>{"first"});

    cStoryboard* second = NewDocument(u"second");
    second->Activate();
    UpdateMenuPanel();
    // The open documents go newest first.
    EXPECT_EQ(Tabs(), (std::vector<std::string>{"second", "first"}));
    EXPECT_EQ(CurrentTab(), 0);

    // Choosing a tab makes its document current.
    int32_t chosen[2] = {kMenuPanelTabs, 1};
    // The event data is a pair of integers: the gadget id and the index of the tab. Index 1 is the
    // first document, since the newest is at 0.
    Panel()->SendEvent(215, chosen);
    EXPECT_EQ(GetCurrentStoryboard(), mFirst);
    // Choosing a tab does not reorder the tabs: the first document stays at index 1 and only the
    // current mark moves.
    UpdateMenuPanel();
    EXPECT_EQ(CurrentTab(), 1);

    // A tab's close box closes a document without unsaved changes at once; an index outside the list is ignored.
    int32_t outside[2] = {kMenuPanelTabs, 5};
    Panel()->SendEvent(221, outside);
    EXPECT_EQ(CountOpenDocuments(), mDocumentsBefore + 2);
    int32_t close[2] = {kMenuPanelTabs, 0};
    // Closes the second document, which is not the current one. The handler renews the tabs
    // itself, without a call of UpdateMenuPanel, and the current tab moves from 1 to 0 as the list
    // shrinks.
    Panel()->SendEvent(221, close);
    EXPECT_EQ(CountOpenDocuments(), mDocumentsBefore + 1);
    EXPECT_EQ(Tabs(), std::vector<std::string>{"first"});
    EXPECT_EQ(CurrentTab(), 0);
}

TEST_F(MenuPanelTest, ATabsHelpIsItsDocumentsInformation) {
    CreateMenuPanel();
    cStoryboard* second = NewDocument(u"second");
    second->Activate();
    UpdateMenuPanel();
    cAIButton* tabs = cAIRequester::FindGadget(Panel(), kMenuPanelTabs);
    ASSERT_NE(tabs, nullptr);
    // A precondition of the cases: with equal texts, the help of the wrong tab would pass
    // unnoticed.
    ASSERT_NE(Narrow(mFirst->BuildInfoText()), Narrow(second->BuildInfoText()));
    const struct {
        int32_t x;
        cStoryboard* document;
    } cases[] = {
        {tabs->mChoice->TabLeft(1) + 2, mFirst},
        {tabs->mChoice->TabLeft(0) + 2, second},
        {tabs->mX2 - tabs->mX1 + 50, nullptr},
    };
    // The pointer's x counts from the tab bar's left edge. The last case lies 50 pixels beyond its
    // right edge and comes after two hits, so it shows that an earlier help text is cleared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        cAIPointerEvent event;
        event.gadget = kMenuPanelTabs;
        event.x = c.x;
        Panel()->SendEvent(219, &event);
        EXPECT_EQ(Narrow(tabs->mHelp), c.document != nullptr ? Narrow(c.document->BuildInfoText()) : "");
    }
}

TEST_F(MenuPanelTest, ClosingATabWithUnsavedChangesAsksFirst) {
    CreateMenuPanel();
    cStoryboard* second = NewDocument(u"second");
    second->Activate();
    RunActionList("LayerDuplicate");
    ASSERT_TRUE(second->IsModified());
    UpdateMenuPanel();
    // Each text is its own id, so the hook can tell which text arrives in which argument.
    for (uint32_t id : {11002386u, 11002387u, 11002388u, 11002389u})
        SetLocalizedText(nullptr, id, std::to_string(id).c_str(), 0, Wide(std::to_string(id)));
    // Static, because the hook is a plain function pointer and the lambda given to it cannot
    // capture locals.
    static int32_t sAnswer = 0;
    static int32_t sAsked = 0;
    nMenuPanel::cMenuPanelHooks hooks;
    hooks.askCloseUnsaved = [](const cWString& message, const cWString& first, const cWString& second,
                               const cWString& third) {
        ++sAsked;
        EXPECT_EQ(Narrow(message), "11002386");
        EXPECT_EQ(Narrow(first), "11002387");
        EXPECT_EQ(Narrow(second), "11002389");
        EXPECT_EQ(Narrow(third), "11002388");
        return sAnswer;
    };
    nMenuPanel::SetHooks(hooks);
    // Index 0 is the second document, the newest and the one with the change.
    int32_t close[2] = {kMenuPanelTabs, 0};
    // Neither 2 nor -1 is one of the two answers that close, so both documents must remain.
    for (int32_t answer : {2, -1}) {
        sAnswer = answer;
        Panel()->SendEvent(221, close);
        EXPECT_EQ(CountOpenDocuments(), mDocumentsBefore + 2) << "answer " << answer << " keeps it";
    }
    sAnswer = 1;
    Panel()->SendEvent(221, close);
    // Three close events, three questions: the two refusals did not suppress the next question.
    EXPECT_EQ(sAsked, 3);
    EXPECT_EQ(CountOpenDocuments(), mDocumentsBefore + 1) << "closed without saving";
    FreeAllLocalizedTextTables();
}

TEST_F(MenuPanelTest, PlacementIsStoredAndLoadedThroughTheLayoutEvents) {
    CreateMenuPanel();
    ASSERT_NE(Panel(), nullptr);
    cConfigFile file;
    cAILayoutEvent event;
    event.file = &file;
    event.section = cWString(u"Room-1");
    BroadcastEvent(kLayoutSaveEvent, &event);
    // The key is the panel's layout prefix followed by the setting's name. The default "?" is
    // neither mode, so a key that was not written fails the check.
    EXPECT_EQ(Narrow(file.GetString(event.section, cWString(u"MainMenuBar-DockingMode"), u"?")), "1");

    // A room whose panel floats switches the mode and keeps the window open.
    file.SetString(event.section, cWString(u"MainMenuBar-DockingMode"), u"0");
    // The stored mode differs from the current one, so the window is made anew in the other mode;
    // the checks fetch it again through Panel().
    BroadcastEvent(kLayoutLoadEvent, &event);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_FALSE(IsMenuPanelDocked());
    EXPECT_TRUE(IsMenuPanelOpen());
    EXPECT_TRUE(Panel()->HasGadget(kMenuPanelDocumentButton));

    BroadcastEvent(kLayoutSaveEvent, &event);
    EXPECT_EQ(Narrow(file.GetString(event.section, cWString(u"MainMenuBar-DockingMode"), u"?")), "0");
    // A closed panel stays closed through the switch back.
    CloseMenuPanel();
    file.SetString(event.section, cWString(u"MainMenuBar-DockingMode"), u"1");
    // The mode changes from floating to docked while the panel is closed. The window is created
    // again, but both the panel's own state and the window's must stay closed.
    BroadcastEvent(kLayoutLoadEvent, &event);
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(IsMenuPanelDocked());
    EXPECT_FALSE(IsMenuPanelOpen());
    EXPECT_FALSE(Panel()->mOpen);
}

// The first toggle runs without a window and has to create it; later ones only open and close the
// existing window.
TEST_F(MenuPanelTest, ShowCloseAndToggle) {
    ToggleMenuPanel();
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(IsMenuPanelOpen());
    ToggleMenuPanel();
    EXPECT_FALSE(IsMenuPanelOpen());
    ASSERT_NE(Panel(), nullptr) << "closing keeps the window";
    ShowMenuPanel();
    EXPECT_TRUE(IsMenuPanelOpen());
    CloseMenuPanel();
    EXPECT_FALSE(IsMenuPanelOpen());
    ToggleMenuPanel();
    EXPECT_TRUE(IsMenuPanelOpen());
}

TEST_F(MenuPanelTest, ToggleButtonsShowTheRememberedPanelStates) {
    // Notified before the panel exists, so the buttons can only have taken their state from what
    // the toggles remember.
    nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelNavigator);
    nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelMain);
    CreateMenuPanel();
    for (const cMenuPanelButton* button = kMenuPanelButtons; button->id != 0; ++button) {
        SCOPED_TRACE(button->id);
        // Navigator is button 410 and the main panel 510. The other rows, file and undo buttons
        // included, must stay unselected.
        EXPECT_EQ(Panel()->IsGadgetSelected(button->id), button->id == 410 || button->id == 510);
    }
}

TEST(MenuPanelGauge, ReadyFramesAgainstTheFramesToBuild) {
    const struct {
        int32_t ready;
        int32_t total;
        bool enabled;
        double gauge;
    } cases[] = {
        {0, 0, true, 0.0},    {5, 100, false, 0.0},  {25, 100, true, 0.25}, {96, 100, true, 0.96},
        {97, 100, true, 1.0}, {200, 100, true, 1.0}, {0, 3, true, 1.0},     {0, 4, true, 0.0},
    };
    // With 96 of 100 ready, 4 are missing and the gauge is the plain ratio, 0.96; with 97 only 3
    // are missing and it jumps to 1. By the same rule 0 of 3 is full and 0 of 4 is empty. A total
    // of 0 gives 0, although nothing is missing, and more ready frames than the total stay at 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ready << "/" << c.total);
        EXPECT_DOUBLE_EQ(ComputePreviewGauge(c.ready, c.total, c.enabled), c.gauge);
    }
}

// A configuration set under a private $XDG_CONFIG_HOME.
class MenuPanelSetting : public cRequesterScreenTest {
protected:
    // The installed default configuration and the root folder must exist before the manager is
    // initialised with them. Resetting the panel first makes docked the current mode.
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        nMenuPanel::ResetMenuPanel();
        ASSERT_FALSE(mBase.empty());
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
    }
    // The panel is removed while the configuration manager still exists.
    void TearDown() override {
        nMenuPanel::ResetMenuPanel();
        cConfigManager::Destroy();
        cRequesterScreenTest::TearDown();
    }

    // The order of these three members is needed: each one's initialiser uses the one before it.
    // Destruction runs in reverse, so the environment variable is released while the folder object
    // still exists.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

TEST_F(MenuPanelSetting, DockingModeZeroStartsFloatingAtItsDefaultPlace) {
    // Written before loading, because loading reads the mode and creates the window in it at once.
    SetConfigString(u"MainMenuBar", u"DockingMode", u"0");
    LoadMenuPanelSetting();
    cAIRequester* window = GetMenuPanelWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsMenuPanelDocked());
    int32_t x = 0, y = 0;
    window->GetScreenPosition(&x, &y);
    EXPECT_EQ(x, UiScale(100));
    EXPECT_EQ(y, UiScale(100));
    EXPECT_EQ(window->mInnerWidth, UiScale(188));
    EXPECT_EQ(window->mInnerHeight, UiScale(90));

    // Deletes the window before writing the mode, so the local window pointer must not be used
    // after this line.
    SaveMenuPanelSetting();
    EXPECT_EQ(GetMenuPanelWindow(), nullptr);
    EXPECT_EQ(Narrow(GetConfigString(u"MainMenuBar", u"DockingMode", u"?")), "0");

    // A missing key keeps the current mode; the docked bar then writes "1".
    nMenuPanel::ResetMenuPanel();
    // The save above has stored "0". Without removing the key, the load would read it and float
    // the panel, instead of keeping the docked mode that the reset restored.
    cConfigManager::Get()->ConfigFile()->RemoveKey(cWString(u"MainMenuBar"), cWString(u"DockingMode"));
    LoadMenuPanelSetting();
    EXPECT_TRUE(IsMenuPanelDocked());
    SaveMenuPanelSetting();
    EXPECT_EQ(Narrow(GetConfigString(u"MainMenuBar", u"DockingMode", u"?")), "1");
}

} // namespace
