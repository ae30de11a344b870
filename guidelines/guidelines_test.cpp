// The clip's guideline list: which guideline takes a pen position, the clip-wide switches, the changes over all
// guidelines and the moves of the assist flag, the list kept in the clip's settings (bounded when read), placing and
// editing, and the pen events of the current clip.
#include "guidelines/guidelines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/config_file.h"
#include "guidelines/guideline.h"
#include "guidelines/guideline_grid.h"
#include "guidelines/guideline_marks.h"
#include "guidelines/internal/guideline_test_support.h"
#include "shell/input_queue.h"

namespace {

using namespace nGuidelineTest;

class Guidelines : public cGuidelineTest {
protected:
    std::string Kinds() {
        std::string kinds;
        for (int32_t i = 0; i < List().GetCount(); ++i)
            kinds += std::to_string(List().GetAt(i)->GetKind()) + (List().GetAt(i)->IsAssist() ? "*" : "") + " ";
        return kinds;
    }
    cPoint2D Snapped(double x, double y) {
        List().Snap(x, y);
        return {x, y};
    }

    // What the probe guidelines record; it outlives the clip, whose list deletes the probes still in it.
    std::vector<std::string> mCalls;
};

// A guideline that records the on-canvas calls and answers as told.
class cProbeGuideline : public cGuideline {
public:
    cProbeGuideline(cMultiProject* clip, bool placed, bool picks, std::vector<std::string>* calls)
        : cGuideline(clip, cWString(u"probe")), mPlaced(placed), mPicks(picks), mCalls(calls) {}
    ~cProbeGuideline() override { mCalls->push_back("deleted"); }
    int32_t GetKind() const override { return kGuidelineLineAngle; }
    bool Snap(const cPoint2D&, cPoint2D&) const override { return false; }
    void Assist(cPenEvent& event) override {
        if (IsAssist())
            event.y = 7;
    }
    void Draw(cMultiProject&, cHudContext&) override { mCalls->push_back("draw"); }
    bool PickHandle(const cPoint2D&, cPoint2D&) override { return mPicks; }
    void Highlight() override {
        cGuideline::Highlight();
        mCalls->push_back("highlight");
    }
    void Unhighlight() override {
        cGuideline::Unhighlight();
        mCalls->push_back("unhighlight");
    }
    void OnPenMove(const cPoint2D& position) override { mCalls->push_back("move " + std::to_string(position.x)); }
    bool IsPlaced() const override { return mPlaced; }

private:
    bool mPlaced;
    bool mPicks;
    std::vector<std::string>* mCalls;
};

TEST_F(Guidelines, TheNearestSnapWinsAndTheEarlierOneAtEqualDistances) {
    cGuidelineGrid* grid = Add<cGuidelineGrid>(0.0, 0.0, 50.0, 50.0);
    Add<cGuidelineMarks>(5, 5);
    // The marks' cross at (100, 75) is nearer than the grid's intersection (100, 100); beyond the marks' reach the
    // grid takes the point.
    EXPECT_EQ(Snapped(104, 78), cPoint2D(100, 75));
    EXPECT_EQ(Snapped(104, 95), cPoint2D(100, 100));
    // A guideline hidden on its own takes no part.
    grid->SetVisible(false);
    EXPECT_EQ(Snapped(104, 95), cPoint2D(104, 95));
    EXPECT_EQ(Snapped(104, 78), cPoint2D(100, 75));
    // With global snap off nothing moves.
    List().SetGlobalSnap(false);
    EXPECT_EQ(Snapped(104, 78), cPoint2D(104, 78));

    // Two grids five pixels either side of the point: the one nearer the top of the list wins.
    for (const bool shiftedFirst : {false, true}) {
        List().RemoveAll(kGuidelineAllKinds);
        List().SetGlobalSnap(true);
        Add<cGuidelineGrid>(shiftedFirst ? 10.0 : 0.0, 0.0, 50.0, 50.0);
        Add<cGuidelineGrid>(shiftedFirst ? 0.0 : 10.0, 0.0, 50.0, 50.0);
        EXPECT_EQ(Snapped(5, 0), cPoint2D(shiftedFirst ? 10 : 0, 0)) << shiftedFirst;
    }
}

TEST_F(Guidelines, GlobalVisibilityKeepsGlobalSnapAsideAndStopsDrawing) {
    Add<cGuidelineGrid>();
    std::vector<std::string>& calls = mCalls;
    List().SetPending(new cProbeGuideline(mClip, false, false, &calls));
    List().SetGlobalVisible(false);
    EXPECT_FALSE(List().IsGlobalSnap());
    List().SetGlobalSnap(true);
    List().ToggleGlobalSnap();
    EXPECT_FALSE(List().IsGlobalSnap());
    cRecordingHud hud;
    List().Draw(*mClip, hud);
    EXPECT_TRUE(hud.grids.empty());
    EXPECT_EQ(calls, std::vector<std::string>{"draw"}); // a guideline being placed is drawn all the same
    List().ToggleGlobalVisible();
    EXPECT_TRUE(List().IsGlobalSnap());
    List().Draw(*mClip, hud);
    EXPECT_EQ(hud.grids.size(), 1u);
    // Snap off while visible stays off across hiding and showing.
    List().ToggleGlobalSnap();
    List().SetGlobalVisible(false);
    List().SetGlobalVisible(true);
    EXPECT_FALSE(List().IsGlobalSnap());
}

TEST_F(Guidelines, ChangesOverAllGuidelinesOfAKind) {
    cGuidelineGrid* a = Add<cGuidelineGrid>();
    cGuidelineMarks* b = Add<cGuidelineMarks>();
    cGuidelineGrid* c = Add<cGuidelineGrid>();
    // Two of three visible: the toggle shows all; then every one is visible and the toggle hides all.
    b->SetVisible(false);
    List().ToggleVisibleAll(kGuidelineAllKinds);
    EXPECT_TRUE(a->IsVisible() && b->IsVisible() && c->IsVisible());
    List().ToggleVisibleAll(kGuidelineAllKinds);
    EXPECT_FALSE(a->IsVisible() || b->IsVisible() || c->IsVisible());
    List().VisibleAll(kGuidelineAllKinds);

    // A hidden guideline never snaps, so with one among them the snap toggle turns snap on for the others.
    List().UnsnapAll(kGuidelineAllKinds);
    c->SetVisible(false);
    List().ToggleSnapAll(kGuidelineAllKinds);
    EXPECT_TRUE(a->IsSnap() && b->IsSnap());
    List().ToggleSnapAll(kGuidelineAllKinds);
    EXPECT_TRUE(a->IsSnap() && b->IsSnap());
    c->SetVisible(true);
    c->SetSnap(true);
    List().ToggleSnapAll(kGuidelineAllKinds);
    EXPECT_FALSE(a->IsSnap() || b->IsSnap() || c->IsSnap());

    // The kind filter: only the grids fold; the toggle unfolds them once every grid is folded.
    List().CollapseAll(kGuidelineGrid);
    EXPECT_TRUE(a->IsCollapsed() && c->IsCollapsed());
    EXPECT_FALSE(b->IsCollapsed());
    List().ToggleCollapseAll(kGuidelineAllKinds);
    EXPECT_TRUE(a->IsCollapsed() && b->IsCollapsed() && c->IsCollapsed());
    List().ToggleCollapseAll(kGuidelineGrid);
    EXPECT_FALSE(a->IsCollapsed() || c->IsCollapsed());
    List().UncollapseAll(kGuidelineAllKinds);
    EXPECT_FALSE(b->IsCollapsed());

    List().SetChanged(false);
    List().RemoveAll(kGuidelineMarks);
    EXPECT_EQ(Kinds(), "0 0* ");
    EXPECT_TRUE(List().IsChanged());
    EXPECT_TRUE(mClip->mRedrawPending != 0);
}

TEST_F(Guidelines, TheAssistFlagMovesWithoutWrappingAround) {
    Add<cGuidelineGrid>();
    Add<cGuidelineMarks>();
    cGuidelineGrid* last = Add<cGuidelineGrid>();
    last->SetAssist(false);
    // No assist guideline: nothing happens, not even a change.
    List().SetChanged(false);
    List().AssistNext(kGuidelineAllKinds);
    List().AssistPrevious(kGuidelineAllKinds);
    EXPECT_EQ(Kinds(), "0 9 0 ");
    EXPECT_FALSE(List().IsChanged());

    struct cStep {
        bool next;
        int32_t kind;
        const char* after;
    };
    List().GetAt(0)->SetAssist(true);
    const cStep steps[] = {
        {true, kGuidelineAllKinds, "0 9* 0 "}, {false, kGuidelineAllKinds, "0* 9 0 "},
        {true, kGuidelineGrid, "0 9 0* "},                                          // the marks are skipped
        {true, kGuidelineAllKinds, "0 9 0* "},                                      // the last keeps it
        {false, kGuidelineMarks, "0 9* 0 "},   {false, kGuidelineMarks, "0 9* 0 "}, // no marks before it
    };
    for (const cStep& step : steps) {
        List().SetChanged(false);
        if (step.next)
            List().AssistNext(step.kind);
        else
            List().AssistPrevious(step.kind);
        EXPECT_EQ(Kinds(), step.after) << (step.next ? "next " : "previous ") << step.kind;
        EXPECT_TRUE(List().IsChanged());
    }
}

TEST_F(Guidelines, IndexTextsAreDecimalDigitsBelowTheCount) {
    for (int32_t i = 0; i < 5; ++i)
        Add<cGuidelineGrid>();
    struct cCase {
        const char16_t* text;
        int32_t index;
    };
    for (const cCase& c :
         {cCase{u"4", 4}, cCase{u"004", 4}, cCase{u"0", 0}, cCase{u"5", -1}, cCase{u"-1", -1}, cCase{u"", -1},
          cCase{u" 1", -1}, cCase{u"1a", -1}, cCase{u"+2", -1}, cCase{u"99999999999999999999999", -1}})
        EXPECT_EQ(List().ParseIndex(cWString(c.text)), c.index) << cNarrowText(cWString(c.text)).View();
}

// The list travels with the clip's settings: written into the section "Guideline" of its information and read back
// into a new list when the clip loads them.
TEST_F(Guidelines, TheListRoundTripsThroughTheClipsSettings) {
    cGuidelineGrid* grid = Add<cGuidelineGrid>(130.0, -20.0, 33.3333333, 40.0);
    grid->SetName(cWString(u"Fine grid"));
    grid->SetColor(0xff112233u);
    grid->SetAlpha(200);
    Add<cGuidelineMarks>(3, 4)->SetVisible(false);
    cGuidelineGrid* third = Add<cGuidelineGrid>();
    third->SetCollapsed(true);
    List().GetAt(1)->SetAssist(true);
    List().SetGlobalSnap(false);
    mClip->SaveSettings();
    EXPECT_EQ(cNarrowText(mClip->mInformation.GetValue(u"Guideline", u"1_kind")).View(), "9");

    mClip->LoadSettings(true, nullptr);
    ASSERT_NE(mClip->mGuidelines, nullptr);
    EXPECT_EQ(Kinds(), "0 9* 0 ");
    EXPECT_FALSE(List().IsGlobalSnap());
    EXPECT_TRUE(List().IsGlobalVisible());
    const auto* loaded = static_cast<cGuidelineGrid*>(List().GetAt(0));
    EXPECT_EQ(cNarrowText(loaded->GetName()).View(), "Fine grid");
    EXPECT_EQ(loaded->GetColor(), 0xff112233u);
    EXPECT_EQ(loaded->GetAlpha(), 200);
    EXPECT_EQ(loaded->GetX(), 130.0);
    EXPECT_EQ(loaded->GetY(), -20.0);
    EXPECT_EQ(loaded->GetCellWidth(), 33.3333);
    const auto* marks = static_cast<cGuidelineMarks*>(List().GetAt(1));
    EXPECT_FALSE(marks->IsVisible());
    EXPECT_EQ(marks->GetCount(), 3);
    EXPECT_EQ(marks->GetCountY(), 4);
    EXPECT_TRUE(List().GetAt(2)->IsCollapsed());

    // An empty list writes the switches and a count of 0 only: keys of guidelines gone since are not kept.
    List().RemoveAll(kGuidelineAllKinds);
    mClip->SaveSettings();
    std::vector<std::string> keys;
    mClip->mInformation.EnumerateKeys(
        u"Guideline",
        [](const cWString&, const cWString& key, const cWString&, void* data) {
            static_cast<std::vector<std::string>*>(data)->push_back(std::string(cNarrowText(key).View()));
            return 0;
        },
        &keys);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"count", "snap", "visible"}));
}

TEST_F(Guidelines, LoadingSkipsUnknownKindsAndIsBounded) {
    struct cCase {
        const char* what;
        std::vector<std::pair<const char16_t*, const char16_t*>> keys;
        std::string kinds;
        int32_t count;
    };
    const cCase cases[] = {
        // The second kind names no kind: the third guideline still reads the keys of index 2.
        {"unknown kind",
         {{u"count", u"3"},
          {u"0_kind", u"9"},
          {u"1_kind", u"99"},
          {u"2_kind", u"0"},
          {u"2_assist", u"1"},
          {u"2_tile", u"1 2 3 4"}},
         "9 0* ",
         2},
        // A missing kind key is a grid; with no assist stored, none has the flag.
        {"missing kind", {{u"count", u"2"}, {u"1_kind", u"9"}}, "0 9 ", 2},
        {"negative count", {{u"count", u"-3"}, {u"0_kind", u"9"}}, "", 0},
        // A count far beyond any saved list does not make a guideline for every number.
        {"huge count", {{u"count", u"2000000000"}}, "", 1024},
    };
    for (const cCase& c : cases) {
        cConfigFile file;
        for (const auto& [key, value] : c.keys)
            file.SetString(u"Guideline", key, value);
        List().LoadSettings(file, u"Guideline");
        EXPECT_EQ(List().GetCount(), c.count) << c.what;
        if (c.count < 10) {
            EXPECT_EQ(Kinds(), c.kinds) << c.what;
        }
    }
    const auto* grid = static_cast<cGuidelineGrid*>(List().GetAt(0));
    EXPECT_EQ(grid->GetCellWidth(), 50.0);
}

TEST_F(Guidelines, PlacingAndEditingOnTheCanvas) {
    std::vector<std::string>& calls = mCalls;
    cGuidelineGrid* grid = Add<cGuidelineGrid>();
    // An unfinished placement is deleted when committed; a finished one goes to the top of the list.
    List().SetPending(new cProbeGuideline(mClip, false, false, &calls));
    List().PendingPenMove({3, 4});
    List().CommitPending();
    EXPECT_EQ(calls, (std::vector<std::string>{"move 3.000000", "unhighlight", "deleted"}));
    EXPECT_EQ(List().GetCount(), 1);
    auto* placed = new cProbeGuideline(mClip, true, true, &calls);
    List().SetPending(placed);
    List().CommitPending();
    EXPECT_EQ(List().GetAt(0), placed);
    EXPECT_EQ(List().GetPending(), nullptr);

    // Picking: the last guideline with a handle under the pen; editing it highlights it; removing it ends the edit.
    calls.clear();
    EXPECT_EQ(List().PickGuideline({1, 1}), placed);
    List().SetEdited(placed);
    List().SetEdited(grid);
    EXPECT_EQ(calls, (std::vector<std::string>{"highlight", "unhighlight"}));
    EXPECT_TRUE(grid->IsHighlighted());
    List().SetEdited(placed);
    List().Remove(placed);
    EXPECT_EQ(List().GetEdited(), nullptr);
    EXPECT_EQ(calls.back(), "deleted");
    // A guideline that is not listed is left alone.
    cGuidelineMarks outside(mClip);
    List().Remove(&outside);
    EXPECT_EQ(List().GetCount(), 1);
}

TEST_F(Guidelines, PenEventsOfTheCurrentClipSnapThenAssist) {
    Add<cGuidelineGrid>(130.0, -20.0, 50.0, 50.0);
    cPenEvent event(79, 4);
    ApplyGuidelinesToPenEvent(event);
    EXPECT_EQ(event.x, 79); // not the current clip
    // Becoming current the clip reads its settings again, with a new list.
    ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
    Add<cGuidelineGrid>(130.0, -20.0, 50.0, 50.0);
    ApplyGuidelinesToPenEvent(event);
    EXPECT_EQ(event.x, 80);
    EXPECT_EQ(event.y, -20);

    // The assist guideline constrains after snapping, even while hidden; the grid never does.
    std::vector<std::string>& calls = mCalls;
    auto* ruler = new cProbeGuideline(mClip, true, false, &calls);
    List().Append(ruler);
    ruler->SetVisible(false);
    ApplyGuidelinesToPenEvent(event);
    EXPECT_EQ(event.x, 80);
    EXPECT_EQ(event.y, 7);

    // While an assist guideline exists every pen event asks for a redraw.
    mClip->mRedrawPending = 0;
    List().RequestRedrawIfAssisting();
    EXPECT_TRUE(List().IsRedrawRequested());
    EXPECT_EQ(mClip->mRedrawPending, 1);
    ruler->SetAssist(false);
    List().RequestRedrawIfAssisting();
    EXPECT_FALSE(List().IsRedrawRequested());
}

} // namespace
