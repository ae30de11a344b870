// The line framework on a real tree of lines in a requester of the headless main window: which gadgets exist after
// each build (a closed folder shows only its header), the reversed layout of the root, the order events are offered
// in, the ownership operations of groups, the layout context, and the icons.
#include "gui/hierarchical_gui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/button.h"
#include "gui/internal/hierarchical_gui_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "image/rgba_block.h"

namespace {

using namespace nTreeTestPanel;
using nHierarchicalGUI::cGUIContext;

// Every icon asked for is a 2 x 1 image of known colours; the names asked for are kept.
std::vector<std::u16string> gTreeIconNames;
cRGBABlock gTreeIcon(2, 1);
cRGBABlock* LoadTreeIcon(const cWString& name) {
    gTreeIconNames.emplace_back(name.View());
    return &gTreeIcon;
}

class HierarchicalGuiTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        gTreeIconNames.clear();
        SetThemeIconLoader(&LoadTreeIcon);
        mWindow = CreateRequesterEx(300, 240, 20, 40, 0, u"Tree", Accept, 0, 0);
        ASSERT_NE(mWindow, nullptr);
        mRoot = std::make_unique<cRoot>(mWindow);
    }
    void TearDown() override {
        mRoot.reset();
        SetThemeIconLoader(nullptr);
        cRequesterScreenTest::TearDown();
    }

    // The tree: root children A (a folder holding a1 and a folder a2 that holds a2x), B (a plain line), C (a folder
    // holding c1). Shown from the last child down: C, B, A.
    void BuildTree() {
        mA = new cFolder("A", mLog, 0);
        mA1 = new cLeaf("a1", mLog, 1);
        mA2 = new cFolder("a2", mLog, 1);
        mA2x = new cLeaf("a2x", mLog, 2);
        mB = new cLeaf("B", mLog, 0);
        mC = new cFolder("C", mLog, 0);
        mC1 = new cLeaf("c1", mLog, 1);
        mA->AddLine(mA1, false);
        mA->AddLine(mA2, false);
        mA2->AddLine(mA2x, false);
        mC->AddLine(mC1, false);
        mRoot->AddLine(mA, false);
        mRoot->AddLine(mB, false);
        mRoot->AddLine(mC, false);
        mRoot->CreateAllGadgets();
        mLog = cLog{};
    }

    // The names of the lines that have gadgets now, top to bottom, read from the requester.
    std::vector<std::string> Shown() const {
        struct cRow {
            int32_t y;
            std::string name;
        };
        std::vector<cRow> rows;
        auto add = [&](int32_t id, const char* name) {
            if (id < 0)
                return;
            const cAIButton* gadget = cAIRequester::FindGadget(mWindow, id);
            EXPECT_NE(gadget, nullptr) << name;
            if (gadget != nullptr)
                rows.push_back({gadget->mY1, name});
        };
        add(mA->Header(), "A");
        add(mA1->Gadget(), "a1");
        add(mA2->Header(), "a2");
        add(mA2x->Gadget(), "a2x");
        add(mB->Gadget(), "B");
        add(mC->Header(), "C");
        add(mC1->Gadget(), "c1");
        std::sort(rows.begin(), rows.end(), [](const cRow& l, const cRow& r) { return l.y < r.y; });
        std::vector<std::string> names;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (i > 0) {
                EXPECT_EQ(rows[i].y - rows[i - 1].y, kRowHeight * GetUiScale()) << rows[i].name;
            }
            names.push_back(rows[i].name);
        }
        return names;
    }
    // Offers the root a release on the gadget, as the requester's callback would.
    int32_t Click(int32_t id) {
        cAIPointerEvent event;
        event.gadget = id;
        return mRoot->HandleEvent(mWindow, kEventGadgetUp, &event);
    }
    // The number of gadgets the requester holds besides its frame's own.
    int32_t TreeGadgets() const {
        int32_t count = 0;
        for (int32_t id = kFirstGadgetId; id < kFirstGadgetId + 64; ++id)
            count += cAIRequester::FindGadget(mWindow, id) != nullptr ? 1 : 0;
        return count;
    }

    cAIRequester* mWindow = nullptr;
    std::unique_ptr<cRoot> mRoot;
    cLog mLog;
    cFolder* mA = nullptr;
    cLeaf* mA1 = nullptr;
    cFolder* mA2 = nullptr;
    cLeaf* mA2x = nullptr;
    cLeaf* mB = nullptr;
    cFolder* mC = nullptr;
    cLeaf* mC1 = nullptr;
};

TEST_F(HierarchicalGuiTest, TheRootBuildsLastChildFirstButOffersEventsInArrayOrder) {
    BuildTree();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(TreeGadgets(), 3);
    // Ids follow the build order.
    EXPECT_EQ(mC->Header(), kFirstGadgetId);
    EXPECT_EQ(mB->Gadget(), kFirstGadgetId + 1);
    EXPECT_EQ(mA->Header(), kFirstGadgetId + 2);
    EXPECT_EQ(mRoot->Bottom(), 3 * kRowHeight);

    // A tear-down goes the same way round.
    mRoot->RemoveAllGadgets();
    EXPECT_EQ(mLog.removed, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(TreeGadgets(), 0);
    EXPECT_EQ(mA->Header(), -1);
    mRoot->CreateAllGadgets();

    // An event every line would take reaches A first, then stops.
    struct cGreedy : nHierarchicalGUI::cGUILine {
        std::vector<std::string>* seen;
        std::string name;
        int32_t HandleEvent(cAIRequester*, uint32_t, void*) override {
            seen->push_back(name);
            return 1;
        }
    };
    std::vector<std::string> seen;
    cRoot greedyRoot(mWindow);
    for (const char* name : {"A", "B", "C"}) {
        auto* line = new cGreedy;
        line->seen = &seen;
        line->name = name;
        greedyRoot.AddLine(line, false);
    }
    EXPECT_EQ(greedyRoot.HandleEvent(mWindow, kEventGadgetUp, nullptr), 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"A"}));
}

TEST_F(HierarchicalGuiTest, OpeningAndClosingFoldersChangesTheShownLines) {
    BuildTree();
    struct cStep {
        const char* what;
        std::function<int32_t()> click; // the gadget clicked, read when the step runs
        std::vector<std::string> shown;
    };
    const std::vector<cStep> steps = {
        {"open C", [&] { return mC->Header(); }, {"C", "c1", "B", "A"}},
        {"open A", [&] { return mA->Header(); }, {"C", "c1", "B", "A", "a1", "a2"}},
        {"open a2 inside A", [&] { return mA2->Header(); }, {"C", "c1", "B", "A", "a1", "a2", "a2x"}},
        {"close A: a2 stays open but unshown", [&] { return mA->Header(); }, {"C", "c1", "B", "A"}},
        {"open A again: a2 still open", [&] { return mA->Header(); }, {"C", "c1", "B", "A", "a1", "a2", "a2x"}},
        {"close C", [&] { return mC->Header(); }, {"C", "B", "A", "a1", "a2", "a2x"}},
    };
    for (const cStep& step : steps) {
        const int32_t builds = mRoot->Builds();
        EXPECT_EQ(Click(step.click()), 1) << step.what;
        EXPECT_EQ(mRoot->Builds(), builds + 1) << step.what;
        EXPECT_EQ(Shown(), step.shown) << step.what;
        // Nothing of an earlier build is left in the requester.
        EXPECT_EQ(TreeGadgets(), int32_t(step.shown.size())) << step.what;
        EXPECT_EQ(mRoot->Bottom(), int32_t(step.shown.size()) * kRowHeight) << step.what;
    }
    // A click on a plain line is taken by that line and rebuilds nothing.
    const int32_t builds = mRoot->Builds();
    mLog.taken.clear();
    EXPECT_EQ(Click(mA2x->Gadget()), 1);
    EXPECT_EQ(mLog.taken, (std::vector<std::string>{"a2x"}));
    EXPECT_EQ(mRoot->Builds(), builds);
    // A gadget of no line is not taken.
    EXPECT_EQ(Click(999), 0);
}

TEST_F(HierarchicalGuiTest, TheRemovalFollowsWhatWasBuiltNotTheCurrentState) {
    BuildTree();
    mC->SetOpen(true, true);
    ASSERT_EQ(Shown(), (std::vector<std::string>{"C", "c1", "B", "A"}));
    // Closed behind the tree's back: the tear-down still removes c1, and the next build does not make it.
    mC->SetOpen(false, false);
    EXPECT_TRUE(mC->IsBuiltOpen());
    mLog = cLog{};
    mRoot->RemoveAllGadgets();
    EXPECT_EQ(mLog.removed, (std::vector<std::string>{"C", "c1", "B", "A"}));
    EXPECT_FALSE(mC->IsBuiltOpen());
    EXPECT_EQ(TreeGadgets(), 0);
    EXPECT_EQ(mC1->Gadget(), -1);
    mRoot->CreateAllGadgets();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"C", "B", "A"}));

    // Setting the state a folder already has neither stores nor rebuilds; a change without relayout stores only.
    const int32_t builds = mRoot->Builds();
    mC->SetOpen(false, true);
    EXPECT_EQ(mRoot->Builds(), builds);
    mC->SetOpen(true, false);
    EXPECT_TRUE(mC->IsOpen());
    EXPECT_EQ(mRoot->Builds(), builds);
    mC->SetOpen(true, true);
    EXPECT_EQ(mRoot->Builds(), builds);
}

TEST_F(HierarchicalGuiTest, GroupsOwnTheirLinesAndRelayoutAndModifiedClimbToTheRoot) {
    BuildTree();
    // A request from deep down rebuilds the panel once; a value change reaches the root.
    int32_t builds = mRoot->Builds();
    mA2x->Relayout();
    EXPECT_EQ(mRoot->Builds(), builds + 1);
    mA2->Modified();
    EXPECT_EQ(mRoot->ModifiedCount(), 1);

    // Insert at the front and in the middle, clamped at the end; each with its own rebuild.
    builds = mRoot->Builds();
    auto* first = new cLeaf("first", mLog, 0);
    auto* middle = new cLeaf("middle", mLog, 0);
    auto* last = new cLeaf("last", mLog, 0);
    mRoot->InsertLine(0, first, true);
    mRoot->InsertLine(2, middle, false);
    mRoot->InsertLine(99, last, true);
    EXPECT_EQ(mRoot->Builds(), builds + 2);
    ASSERT_EQ(mRoot->Count(), 6);
    const std::vector<nHierarchicalGUI::cGUILine*> order{first, mA, middle, mB, mC, last};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(mRoot->Line(i), order[size_t(i)]) << i;
        EXPECT_EQ(mRoot->Line(i)->Parent(), mRoot.get()) << i;
    }

    // A removed line is the caller's again: it is neither deleted nor built.
    mRoot->RemoveLine(middle, true);
    EXPECT_EQ(mRoot->Count(), 5);
    EXPECT_EQ(middle->Parent(), nullptr);
    EXPECT_EQ(middle->Gadget(), -1);
    delete middle;
    // Removing a line the group does not hold changes nothing.
    cLeaf stranger("stranger", mLog, 0);
    mRoot->RemoveLine(&stranger, false);
    EXPECT_EQ(mRoot->Count(), 5);

    // Deleting every line of an open folder takes their gadgets with them and leaves an empty array without
    // storage that grows again.
    mA->SetOpen(true, true);
    EXPECT_EQ(TreeGadgets(), 7); // first, A, a1, a2, B, C, last
    mA->DeleteAllLines(true);
    EXPECT_EQ(mA->Count(), 0);
    EXPECT_EQ(mA->Capacity(), 0);
    EXPECT_EQ(TreeGadgets(), 5);
    mA->DeleteAllLines(false);
    auto* again = new cLeaf("again", mLog, 1);
    mA->AddLine(again, true);
    EXPECT_EQ(mA->Count(), 1);
    EXPECT_GE(mA->Capacity(), 1);
    EXPECT_NE(again->Gadget(), -1);
    EXPECT_EQ(TreeGadgets(), 6);
}

TEST_F(HierarchicalGuiTest, TheContextKeepsFramesColumnsAndIds) {
    cAIRequester* inner = CreateRequesterEx(100, 100, 40, 60, 0, u"Inner", Accept, 0, 0);
    ASSERT_NE(inner, nullptr);
    cGUIContext context(mWindow, 1000, 2);
    EXPECT_EQ(context.Depth(), 1);
    EXPECT_EQ(context.Requester(), mWindow);
    EXPECT_EQ(context.Y(), 0);
    EXPECT_EQ(context.Level(), 2);
    EXPECT_EQ(context.GadgetId(), 1000);

    // A row that opens a window of its own: its header pushes the window, its footer reads the height used in it,
    // pops and moves the outer row on by that height.
    context.AddY(20);
    context.Push(inner);
    EXPECT_EQ(context.Depth(), 2);
    EXPECT_EQ(context.Requester(), inner);
    EXPECT_EQ(context.Y(), 0);
    EXPECT_EQ(context.Level(), 2);
    context.AddY(16);
    context.AddY(16);
    const int32_t used = context.Y();
    context.Pop();
    context.AddY(used);
    EXPECT_EQ(context.Requester(), mWindow);
    EXPECT_EQ(context.Y(), 52);
    // The first frame always stays.
    context.Pop();
    EXPECT_EQ(context.Depth(), 1);
    EXPECT_EQ(context.Requester(), mWindow);

    context.AddGadgetIds(3);
    EXPECT_EQ(context.GadgetId(), 1003);

    std::vector<int32_t> columns{0, 10, 20, 30, 40, 50, 60};
    context.SetColumns(columns);
    EXPECT_TRUE(columns.empty());
    EXPECT_EQ(columns.capacity(), 0u);
    EXPECT_EQ(context.Columns(), (std::vector<int32_t>{0, 10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(context.Column(6), 60);
    EXPECT_EQ(context.Column(7), 0);
    EXPECT_EQ(context.Column(-1), 0);
    std::vector<int32_t> fewer{5, 6};
    context.SetColumns(fewer);
    EXPECT_EQ(context.Columns(), (std::vector<int32_t>{5, 6}));
}

TEST_F(HierarchicalGuiTest, IconsArePrivateCopiesAndTheInvertedFormsUseAlphaMinusTheChannel) {
    gTreeIcon.At(0, 0) = cRGBAPixel{10, 20, 30, 200};
    gTreeIcon.At(1, 0) = cRGBAPixel{0, 0, 0, 0};
    struct cIconCase {
        std::function<cRGBABlock*()> make;
        const char16_t* name;
        bool inverted;
    };
    const std::vector<cIconCase> cases = {
        {[] { return nHierarchicalGUI::DisclosureIcon(true); }, u"Uncollapsed02.dip", false},
        {[] { return nHierarchicalGUI::DisclosureIcon(false); }, u"Collapsed02.dip", false},
        {[] { return nHierarchicalGUI::KeyIcon(true); }, u"FX-KeyframeOn.dip", false},
        {[] { return nHierarchicalGUI::KeyIcon(false); }, u"FX-KeyframeOff.dip", false},
        {[] { return nHierarchicalGUI::NextKeyIcon(false); }, u"FX-KeyframeNext.dip", false},
        {[] { return nHierarchicalGUI::NextKeyIcon(true); }, u"FX-KeyframeNext.dip", true},
        {[] { return nHierarchicalGUI::PreviousKeyIcon(false); }, u"FX-KeyframePrevious.dip", false},
        {[] { return nHierarchicalGUI::PreviousKeyIcon(true); }, u"FX-KeyframePrevious.dip", true},
    };
    for (const cIconCase& c : cases) {
        gTreeIconNames.clear();
        std::unique_ptr<cRGBABlock> icon(c.make());
        ASSERT_NE(icon, nullptr);
        EXPECT_NE(icon.get(), &gTreeIcon);
        ASSERT_EQ(gTreeIconNames.size(), 1u);
        EXPECT_EQ(gTreeIconNames[0], c.name);
        const cRGBAPixel p = icon->At(0, 0);
        EXPECT_EQ(p.b, c.inverted ? 190 : 10);
        EXPECT_EQ(p.g, c.inverted ? 180 : 20);
        EXPECT_EQ(p.r, c.inverted ? 170 : 30);
        EXPECT_EQ(p.a, 200);
        EXPECT_EQ(icon->At(1, 0).r, 0);
    }
    // The cached image is never touched.
    EXPECT_EQ(gTreeIcon.At(0, 0).b, 10);
    // A missing icon gives null, inverted or not.
    SetThemeIconLoader(nullptr);
    EXPECT_EQ(nHierarchicalGUI::NextKeyIcon(true), nullptr);
    EXPECT_EQ(nHierarchicalGUI::KeyIcon(true), nullptr);
}

// The indent moves the leading columns only, goes with a pushed window, comes back level by level and never goes
// below zero.
TEST(HierarchicalGuiContext, TheIndentMovesTheLeadingColumnsOneStepPerLevel) {
    constexpr int32_t kStep = cGUIContext::kIndentStep;
    cGUIContext context(nullptr, 1, 0);
    std::vector<int32_t> columns{0, 20, 44, 132, 288, 400, 404};
    context.SetColumns(columns);
    context.SetIndentedColumns(5);
    struct cStep {
        const char* what;
        void (*apply)(cGUIContext&);
        int32_t indent;
    };
    const cStep steps[] = {
        {"indent", [](cGUIContext& c) { c.Indent(); }, kStep},
        {"indent again", [](cGUIContext& c) { c.Indent(); }, 2 * kStep},
        {"push keeps it", [](cGUIContext& c) { c.Push(nullptr); }, 2 * kStep},
        {"unindent in the pushed window", [](cGUIContext& c) { c.Unindent(); }, kStep},
        {"pop gives the outer window's", [](cGUIContext& c) { c.Pop(); }, 2 * kStep},
        {"unindent", [](cGUIContext& c) { c.Unindent(); }, kStep},
        {"unindent", [](cGUIContext& c) { c.Unindent(); }, 0},
        {"unindent at the left", [](cGUIContext& c) { c.Unindent(); }, 0},
    };
    for (const cStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.apply(context);
        EXPECT_EQ(context.Indentation(), step.indent);
        EXPECT_EQ(context.Column(1), 20 + step.indent);
        EXPECT_EQ(context.Column(4), 288 + step.indent);
        EXPECT_EQ(context.Column(5), 400);
        EXPECT_EQ(context.Column(6), 404);
    }
}

} // namespace
