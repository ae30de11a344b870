#include "panels/undo_panel.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/layer_list.h"
#include "foundation/config_file.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/internal/screen_test_support.h"
#include "gui/layout_rect.h"
#include "gui/requester_geometry.h"
#include "gui/scroller.h"
#include "shell/main_window.h"

namespace {

const cWString& IdText(uint32_t identifier) {
    static std::map<uint32_t, cWString> texts;
    auto found = texts.find(identifier);
    if (found == texts.end())
        found = texts.emplace(identifier, Wide(std::to_string(identifier))).first;
    return found->second;
}

// A record of a named change to one number: undo takes the step back, redo makes it again.
struct cCounterStep {
    int32_t* counter;
    int32_t step;
};
int32_t UndoStep(void* object) {
    auto* step = static_cast<cCounterStep*>(object);
    *step->counter -= step->step;
    return 1;
}
int32_t RedoStep(void* object) {
    auto* step = static_cast<cCounterStep*>(object);
    *step->counter += step->step;
    return 1;
}
int64_t NoSize(void*) {
    return 0;
}
void FreeStep(void* object) {
    delete static_cast<cCounterStep*>(object);
}

// What the question answers, and how often it was asked.
int32_t gAnswer = 0;
int32_t gAsked = 0;
int32_t Answer(const cWString&, const cWString&, const cWString&) {
    ++gAsked;
    return gAnswer;
}

// The headless main window, a real document made current, the panel closed and forgotten.
class UndoPanelTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetMainClientSize(mRecord, 1000, 700);
        mRecord->width = 1000;
        mRecord->height = 700;
        ASSERT_TRUE(mDiskMap.IsOpen());
        InstallProjectNeighbours(&mNeighbours);
        nBase::nUserInteraction::SetLocalizedTextHook(&IdText);
        SetCurrentStoryboard(nullptr);
        SetActiveDocument(nullptr);
        gAnswer = 0;
        gAsked = 0;
        nUndoPanel::SetQuestion(Answer);
        mDocument = new cStoryboard(32, 16, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        ASSERT_NE(GetCurrentUndoHistory(), nullptr);
    }
    void TearDown() override {
        DeleteUndoPanel();
        nUndoPanel::SetQuestion(nullptr);
        CloseDocumentsOpenedSince(mDocumentsBefore);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        InstallProjectNeighbours(nullptr);
        cRequesterScreenTest::TearDown();
    }

    // A named change of mCounter by step, recorded on the current history.
    void Push(const char16_t* name, int32_t step = 1) {
        auto* object = new cCounterStep{&mCounter, step};
        mCounter += step;
        ASSERT_NE(PushUndo(cWString(name), object, UndoStep, RedoStep, NoSize, FreeStep), nullptr);
    }

    static cAIRequester* Area() {
        cPanelUndo* list = GetUndoPanelList();
        return list != nullptr ? list->mArea : nullptr;
    }
    // The rows of the list from the top: "[name]" for a run header, the name for a record.
    static std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        cAIRequester* area = Area();
        if (area == nullptr)
            return rows;
        for (int32_t index = 0; index < CountUndoPanelRecords(); ++index) {
            if (area->HasGadget(kUndoListHeaderNameBase + index))
                rows.push_back("[" + Narrow(cAIRequester::FindGadget(area, kUndoListHeaderNameBase + index)->mLabel) +
                               "]");
            if (area->HasGadget(kUndoListRowBase + index))
                rows.push_back(Narrow(cAIRequester::FindGadget(area, kUndoListRowBase + index)->mLabel));
        }
        return rows;
    }
    // The main loop's turn: every function registered with it runs once.
    void RunMainLoopTurn() {
        const auto callbacks = mNeighbours.callbacks;
        for (const auto& [callback, data] : callbacks)
            callback(data);
    }
    // The release of the left button over a gadget, through the toolkit's input dispatch.
    static void Click(cAIRequester* requester, int32_t id) {
        ASSERT_NE(requester, nullptr);
        cAIButton* gadget = cAIRequester::FindGadget(requester, id);
        ASSERT_NE(gadget, nullptr) << id;
        cAIRequester::DispatchInput(requester, gadget, kAIInputLeftRelease);
    }
    int32_t LayerCount() const {
        int32_t count = 0;
        for (cLayer* layer = GetCurrentProject()->FirstLayer(); layer != nullptr;
             layer = GetNextLayer(GetCurrentProject(), layer))
            ++count;
        return count;
    }

    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cProjectNeighbours mNeighbours;
    cStoryboard* mDocument = nullptr;
    int32_t mCounter = 0;
};

TEST_F(UndoPanelTest, WindowOpensClosesAndTogglesAndIsMadeOnce) {
    EXPECT_FALSE(IsUndoPanelOpen());
    const size_t callbacks = mNeighbours.callbacks.size();
    CreateUndoPanel();
    EXPECT_EQ(mNeighbours.callbacks.size(), callbacks + 1) << "the history's watch runs with the main loop";
    cAIRequester* window = GetUndoPanelWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsUndoPanelOpen()) << "made closed while the settings load";
    EXPECT_EQ(cAIRequester::FindGadget(window, cAIRequester::kTitleGadget)->mLabel, IdText(10084000));
    CreateUndoPanel();
    EXPECT_EQ(GetUndoPanelWindow(), window);

    ShowUndoPanel();
    EXPECT_TRUE(IsUndoPanelOpen());
    ShowUndoPanel();
    EXPECT_TRUE(IsUndoPanelOpen()) << "showing an open panel keeps it open";
    ToggleUndoPanelWindow();
    EXPECT_FALSE(IsUndoPanelOpen());
    ToggleUndoPanelWindow();
    EXPECT_TRUE(IsUndoPanelOpen());
    CloseUndoPanelWindow();
    EXPECT_FALSE(IsUndoPanelOpen());
    // The close gadget's request closes without deleting.
    ShowUndoPanel();
    EXPECT_EQ(window->SendEvent(104, nullptr), 0);
    EXPECT_FALSE(IsUndoPanelOpen());
    EXPECT_EQ(GetUndoPanelWindow(), window);

    DeleteUndoPanel();
    EXPECT_EQ(GetUndoPanelWindow(), nullptr);
    EXPECT_EQ(GetUndoPanelList(), nullptr) << "the list's controller goes with its area";
    EXPECT_EQ(mNeighbours.callbacks.size(), callbacks) << "the history's watch ends with the window";
    // Toggling with no window makes one and opens it.
    ToggleUndoPanelWindow();
    EXPECT_TRUE(IsUndoPanelOpen());
}

TEST_F(UndoPanelTest, ButtonsAndListAreLaidOutAndTheSizeHasALowerLimit) {
    ShowUndoPanel();
    cAIRequester* window = GetUndoPanelWindow();
    ASSERT_NE(window, nullptr);
    const cIntRect inner = window->GetRect(0);
    EXPECT_EQ(inner.width, 191);
    EXPECT_EQ(inner.height, 191);
    const struct {
        int32_t id;
        int32_t x;
        const char* help;
    } buttons[] = {
        {kUndoPanelUndoButton, inner.x, "Undo"},
        {kUndoPanelRedoButton, inner.x + 28, "MultiRedo"},
        {kUndoPanelMarkButton, inner.x + 56, "UndoLastToggleMark"},
        {kUndoPanelNextMarkButton, inner.x + 84, "UndoGotoNextMark"},
        {kUndoPanelPreviousMarkButton, inner.x + 112, "UndoGotoPreviousMark"},
        {kUndoPanelClearButton, inner.x + 191 - 25, ""},
    };
    for (const auto& button : buttons) {
        SCOPED_TRACE(button.id);
        cIntRect rect;
        ASSERT_EQ(window->GetGadgetRect(button.id, &rect), 0);
        EXPECT_EQ(rect.x, button.x);
        EXPECT_EQ(rect.y, inner.y);
        EXPECT_EQ(rect.width, 25);
        EXPECT_EQ(Narrow(cAIRequester::FindGadget(window, button.id)->mHelpAction), button.help);
    }
    cIntRect list;
    ASSERT_EQ(window->GetGadgetRect(kUndoPanelList, &list), 0);
    EXPECT_EQ(list.y, inner.y + 33);
    EXPECT_EQ(list.height, 191 - 33);
    EXPECT_EQ(list.width, 191);

    cAILayoutRect small(0, 0, 50, 40, 0x10);
    window->SendEvent(107, &small);
    EXPECT_EQ(small.width, 160);
    EXPECT_EQ(small.height, 130);
    cAILayoutRect large(0, 0, 300, 400, 0x10);
    window->SendEvent(107, &large);
    EXPECT_EQ(large.width, 300);
    EXPECT_EQ(large.height, 400);

    // New bounds make the gadgets again for the new size.
    window->SetBounds(window->mX + window->mInnerLeft, window->mY + window->mInnerTop, 250, 300);
    ASSERT_EQ(window->GetGadgetRect(kUndoPanelList, &list), 0);
    EXPECT_EQ(list.width, 250);
    EXPECT_EQ(list.height, 300 - 33);
    ASSERT_EQ(window->GetGadgetRect(kUndoPanelClearButton, &list), 0);
    EXPECT_EQ(list.x, window->GetRect(0).x + 250 - 25);
}

TEST_F(UndoPanelTest, EmptyHistoryShowsNoRowsAndAnEmptyScroller) {
    ShowUndoPanel();
    ASSERT_NE(Area(), nullptr);
    Area()->SendEvent(110, nullptr);
    EXPECT_TRUE(Rows().empty());
    int32_t total = -1;
    ASSERT_EQ(Area()->GetScrollerValues(kUndoListScroller, &total, nullptr, nullptr), 0);
    EXPECT_EQ(total, 0);
    // With no current document at all the list is just as empty.
    SetCurrentStoryboard(nullptr);
    Area()->SendEvent(110, nullptr);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(UndoPanelTest, RunsOfOneNameFoldUnderAHeaderAndTheCurrentRunOpens) {
    // Pushed oldest first, so the list shows A, A, B from the top.
    Push(u"B");
    Push(u"A");
    Push(u"A");
    ShowUndoPanel();
    ASSERT_NE(Area(), nullptr);
    Area()->SendEvent(211, nullptr);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "A", "[B]"})) << "B's run starts folded";
    int32_t total = 0;
    ASSERT_EQ(Area()->GetScrollerValues(kUndoListScroller, &total, nullptr, nullptr), 0);
    EXPECT_EQ(total, 3 * 19);

    // A click on the fold button opens the run; another one folds it again. Without the icons installed, the
    // button shows "+" for a folded run and "-" for an open one.
    const auto foldLabel = [] { return Narrow(cAIRequester::FindGadget(Area(), kUndoListHeaderBase)->mLabel); };
    EXPECT_EQ(foldLabel(), "+");
    Click(Area(), kUndoListHeaderBase);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "A", "[B]", "B"}));
    EXPECT_EQ(foldLabel(), "-");
    Click(Area(), kUndoListHeaderBase);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "A", "[B]"}));

    // Once B is the newest done record, the global refresh opens its run.
    ASSERT_EQ(UndoLastChange(), 1);
    ASSERT_EQ(UndoLastChange(), 1);
    Area()->SendEvent(110, nullptr);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"A", "A", "[B]", "B"}));

    // Only the newest done record's row is filled with the selected colour; headers keep the background colour.
    const uint32_t background = GetSchemeColor(10);
    const uint32_t selected = GetSchemeColor(34);
    ASSERT_NE(background, selected);
    const struct {
        int32_t id;
        uint32_t color;
    } colors[] = {
        {kUndoListRowBase + 0, background},
        {kUndoListRowBase + 1, background},
        {kUndoListHeaderNameBase + 2, background},
        {kUndoListRowBase + 2, selected},
    };
    for (const auto& c : colors) {
        SCOPED_TRACE(c.id);
        const cAIButton* gadget = cAIRequester::FindGadget(Area(), c.id);
        ASSERT_NE(gadget, nullptr);
        EXPECT_EQ(gadget->mColor, c.color);
    }
}

TEST_F(UndoPanelTest, AClickOnARowMakesItsRecordTheNewestDoneOne) {
    Push(u"step", 1);
    Push(u"step", 10);
    Push(u"step", 100);
    Push(u"step", 1000);
    ASSERT_EQ(mCounter, 1111);
    ShowUndoPanel();
    Area()->SendEvent(110, nullptr);
    ASSERT_EQ(Rows().size(), 4u);

    // Display index n holds the n-th newest record while nothing is undone.
    const struct {
        int32_t index;
        int32_t counter;
        int32_t redo;
    } cases[] = {
        {2, 11, 2},   // two places below: two undos
        {0, 1111, 0}, // the first redo record, two places above: two redos
        {3, 1, 3},    // the oldest record
        {3, 1, 3},    // the newest done record itself: nothing changes
        {1, 111, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        ASSERT_NO_FATAL_FAILURE(Click(Area(), kUndoListRowBase + c.index));
        EXPECT_EQ(mCounter, c.counter);
        EXPECT_EQ(GetCurrentUndoHistory()->GetRedoList().Count(), c.redo);
        // The history's watch refreshes the list: the clicked record is the newest done one, drawn selected.
        RunMainLoopTurn();
        Area()->SendEvent(211, nullptr);
        const cAIButton* row = cAIRequester::FindGadget(Area(), kUndoListRowBase + c.index);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->mColor, GetSchemeColor(34));
    }
}

TEST_F(UndoPanelTest, AClickJumpsTheLayersOfARealDocument) {
    const int32_t before = LayerCount();
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_NE(CreateLayerCommand(Wide("layer " + std::to_string(i))), nullptr);
    ASSERT_EQ(LayerCount(), before + 3);
    ShowUndoPanel();
    RunMainLoopTurn();
    ASSERT_EQ(Rows().size(), 3u);

    ASSERT_NO_FATAL_FAILURE(Click(Area(), kUndoListRowBase + 2));
    EXPECT_EQ(LayerCount(), before + 1);
    RunMainLoopTurn();
    ASSERT_NO_FATAL_FAILURE(Click(Area(), kUndoListRowBase + 0));
    EXPECT_EQ(LayerCount(), before + 3);
    RunMainLoopTurn();

    // A new edit after an undo: the redo record goes and the list follows on the next turn of the main loop.
    ASSERT_NO_FATAL_FAILURE(Click(Area(), kUndoListRowBase + 1));
    EXPECT_EQ(LayerCount(), before + 2);
    RunMainLoopTurn();
    EXPECT_EQ(Rows().size(), 3u);
    ASSERT_NE(CreateLayerCommand(u"new"), nullptr);
    EXPECT_EQ(Rows().size(), 3u) << "nothing changes before the main loop turns";
    RunMainLoopTurn();
    EXPECT_EQ(Rows().size(), 3u) << "the undone record made way for the new one";
    EXPECT_EQ(GetCurrentUndoHistory()->GetRedoList().Count(), 0);
    ASSERT_NE(CreateLayerCommand(u"newer"), nullptr);
    RunMainLoopTurn();
    EXPECT_EQ(Rows().size(), 4u);
    EXPECT_EQ(LayerCount(), before + 4);
}

TEST_F(UndoPanelTest, MarksAreSetByRowOrButtonAndTheMarkButtonsJumpBetweenThem) {
    for (int32_t i = 0; i < 5; ++i)
        Push(u"step", 1 << i);
    ShowUndoPanel();
    Area()->SendEvent(110, nullptr);
    cAIRequester* window = GetUndoPanelWindow();

    // The mark button of display index 3 (the second oldest record) flips its mark.
    ASSERT_NO_FATAL_FAILURE(Click(Area(), kUndoListMarkBase + 3));
    ASSERT_NE(GetUndoPanelRecord(3), nullptr);
    EXPECT_EQ(GetUndoPanelRecord(3)->mark, 1);
    EXPECT_EQ(Narrow(cAIRequester::FindGadget(Area(), kUndoListMarkBase + 3)->mLabel), "M");
    EXPECT_EQ(Narrow(cAIRequester::FindGadget(Area(), kUndoListMarkBase + 2)->mLabel), "");
    ASSERT_NO_FATAL_FAILURE(Click(Area(), kUndoListMarkBase + 3));
    EXPECT_EQ(GetUndoPanelRecord(3)->mark, 0);
    ASSERT_NO_FATAL_FAILURE(Click(Area(), kUndoListMarkBase + 3));

    // The panel's mark button marks the newest record and makes the list again.
    ASSERT_NO_FATAL_FAILURE(Click(window, kUndoPanelMarkButton));
    EXPECT_EQ(GetUndoPanelRecord(0)->mark, 1);
    ASSERT_NE(GetUndoPanelList(), nullptr);
    EXPECT_EQ(GetUndoPanelList()->mRebuildPending, 1);
    RunMainLoopTurn();
    EXPECT_EQ(Rows().size(), 5u) << "the list made again shows every row on the next turn";

    // Previous mark: back to the marked record at index 3 (three undos); next mark: forward to the newest.
    ASSERT_NO_FATAL_FAILURE(Click(window, kUndoPanelPreviousMarkButton));
    EXPECT_EQ(mCounter, 1 + 2);
    ASSERT_NO_FATAL_FAILURE(Click(window, kUndoPanelNextMarkButton));
    EXPECT_EQ(mCounter, 31);
    // Undo and redo buttons take one step.
    ASSERT_NO_FATAL_FAILURE(Click(window, kUndoPanelUndoButton));
    EXPECT_EQ(mCounter, 15);
    ASSERT_NO_FATAL_FAILURE(Click(window, kUndoPanelRedoButton));
    EXPECT_EQ(mCounter, 31);
}

TEST_F(UndoPanelTest, ClearButtonAsksFirstAndThenThrowsTheHistoryAway) {
    Push(u"A");
    Push(u"B");
    ShowUndoPanel();
    Area()->SendEvent(110, nullptr);
    ASSERT_EQ(Rows().size(), 2u);
    cAIRequester* window = GetUndoPanelWindow();

    gAnswer = 0;
    ASSERT_NO_FATAL_FAILURE(Click(window, kUndoPanelClearButton));
    EXPECT_EQ(gAsked, 1);
    EXPECT_TRUE(CanUndo());
    EXPECT_EQ(Rows().size(), 2u);

    gAnswer = 1;
    ASSERT_NO_FATAL_FAILURE(Click(window, kUndoPanelClearButton));
    EXPECT_EQ(gAsked, 2);
    EXPECT_FALSE(CanUndo());
    EXPECT_EQ(mCounter, 2) << "throwing away undoes nothing";
    Area()->SendEvent(211, nullptr);
    EXPECT_TRUE(Rows().empty());
}

TEST_F(UndoPanelTest, OnlyVisibleRowsGetGadgetsAndScrollingStaysInsideTheList) {
    for (int32_t i = 0; i < 40; ++i)
        Push(u"step");
    ShowUndoPanel();
    Area()->SendEvent(211, nullptr);
    const int32_t height = Area()->GetRect(0).height;
    const int32_t visibleRows = (height + 1) / 19 + 1;
    EXPECT_LE(int32_t(Rows().size()), visibleRows);
    EXPECT_EQ(GetUndoPanelList()->mRowCount, 40) << "every row counts, drawn or not";
    EXPECT_TRUE(Area()->HasGadget(kUndoListRowBase + 0));
    EXPECT_FALSE(Area()->HasGadget(kUndoListRowBase + 39));

    cAIPointerEvent wheel;
    const struct {
        int32_t steps;
        int32_t offset;
    } cases[] = {{-2, 38}, {1, 19}, {5, 0}, {-100, 40 * 19 - height}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.steps);
        wheel.value = c.steps;
        EXPECT_EQ(Area()->SendEvent(260, &wheel), 42);
        EXPECT_EQ(GetUndoPanelList()->mScrollOffset, c.offset);
    }
    EXPECT_TRUE(Area()->HasGadget(kUndoListRowBase + 39)) << "scrolled to the end, the oldest row shows";
    EXPECT_FALSE(Area()->HasGadget(kUndoListRowBase + 0));

    // The scroller moves the list as well.
    cAIScrollEvent scroll;
    scroll.gadget = kUndoListScroller;
    scroll.valueY = 0;
    Area()->SendEvent(214, &scroll);
    EXPECT_EQ(GetUndoPanelList()->mScrollOffset, 0);
    EXPECT_TRUE(Area()->HasGadget(kUndoListRowBase + 0));

    // After undoing to the oldest record, the refresh scrolls it into view.
    while (CanUndo() && GetCurrentUndoHistory()->GetUndoList().Count() > 1)
        UndoLastChange();
    Area()->SendEvent(110, nullptr);
    Area()->SendEvent(211, nullptr);
    EXPECT_GT(GetUndoPanelList()->mScrollOffset, 0);
    EXPECT_TRUE(Area()->HasGadget(kUndoListRowBase + 39));
}

TEST_F(UndoPanelTest, LayoutIsSavedAndLoadedUnderItsOwnPrefix) {
    cConfigFile file;
    ShowUndoPanel();
    cAIRequester* window = GetUndoPanelWindow();
    ASSERT_NE(window, nullptr);
    cAILayoutEvent event;
    event.file = &file;
    event.section = cWString(u"Room");
    window->SendEvent(kLayoutSaveEvent, &event);
    EXPECT_EQ(file.GetInt(event.section, cWString(u"UndoPanel-WinW"), 0), 191);
    EXPECT_TRUE(file.GetBool(event.section, cWString(u"UndoPanel-WinVisible"), false));

    // A room where the panel stands elsewhere, larger and closed.
    file.SetInt(event.section, cWString(u"UndoPanel-WinX"), 300);
    file.SetInt(event.section, cWString(u"UndoPanel-WinW"), 240);
    file.SetBool(event.section, cWString(u"UndoPanel-WinVisible"), false);
    window->SendEvent(kLayoutLoadEvent, &event);
    ASSERT_EQ(GetUndoPanelWindow(), window);
    EXPECT_FALSE(IsUndoPanelOpen());
    EXPECT_EQ(window->GetRect(0).width, 240);
}

TEST_F(UndoPanelTest, ClosedPanelFollowsTheHistoryWithoutDrawing) {
    CreateUndoPanel();
    ASSERT_FALSE(IsUndoPanelOpen());
    RunMainLoopTurn();
    mDisplay->ClearRecords();
    Push(u"A");
    Push(u"B");
    RunMainLoopTurn();
    RunMainLoopTurn();
    EXPECT_EQ(Rows().size(), 2u);
    EXPECT_TRUE(mDisplay->GetPresentedRects().empty());
    // Opened, it shows the rows it made while closed.
    ShowUndoPanel();
    EXPECT_FALSE(mDisplay->GetPresentedRects().empty());
    EXPECT_EQ(Rows().size(), 2u);
}

} // namespace
