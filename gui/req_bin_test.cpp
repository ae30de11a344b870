/*
 * Drives the docking bins through their public calls and through events sent to the bin window,
 * then checks the public fields of bins and panels. The fixture gives each test an empty bin list,
 * a temporary settings file, a main area of fixed size and a clock that stands still until the
 * test moves it. Hover is polled: one call notes the pointer and the time, and a later call, after
 * gNow has been advanced, brings the expansion or collapse. Within a test the bin keeps its state
 * from one case or step to the next, so the order of table rows matters in several tests.
 */
#include "gui/req_bin.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_manager.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/edge_windows.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/scroller.h"

namespace {

// Seconds, as the hover delays are. It is a plain global because SetBinClock takes a function
// pointer, which cannot carry fixture state.
double gNow = 1000.0;
double FakeClock() {
    return gNow;
}

// The top at 30 rather than 0 makes screen and area coordinates differ, so mixing them up shows in
// the results. The height of 600 decides which stacks need scrolling.
void BinMainArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    *x = 0;
    *y = 30;
    *width = 1000;
    *height = 600;
}

class ReqBinTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        // At scale 1 the constants given in units can be compared directly with window sizes and
        // pointer positions.
        SetUiScale(1);
        // The template and the root folder are created before Initialise is given their paths.
        WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n");
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        // Config() dereferences this pointer unchecked. A fatal failure here keeps the test body
        // from running, while TearDown still runs.
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
        ResetEdgeWindows();
        InstallEdgeWindowSeams();
        InstallBinSeams();
        SetEdgeMainAreaHook(BinMainArea);
        gNow = 1000.0;
        // No focus test is installed, so hover works under the default, which counts the main
        // window as focused.
        SetBinClock(FakeClock);
    }
    void TearDown() override {
        // Bins go first, while the screen and the settings still exist: deleting a bin turns its
        // docked windows into floating ones, which the base class can then clear up.
        DeleteAllBins();
        cRequesterScreenTest::TearDown();
        ResetEdgeWindows();
        SetBinClock(nullptr);
        cConfigManager::Destroy();
    }
    cConfigFile& Config() { return *cConfigManager::Get()->ConfigFile(); }
    void Set(const char16_t* key, const char16_t* value) {
        Config().SetString(cWString(u"ReqBin"), cWString(key), cWString(value));
    }
    // A missing key reads as "?", which no expected value equals, so an unsaved setting cannot
    // pass for a saved one.
    cWString Get(const char16_t* key) { return Config().GetString(cWString(u"ReqBin"), cWString(key), u"?"); }

    // An open panel of the inner size, free at (x, y).
    static cAIRequester* Panel(int32_t height, int32_t x = 300, int32_t y = 200) {
        // ASSERT macros need a function returning void, hence EXPECT and the null test here. The
        // height is that of the inner area; the frame comes on top of it.
        cAIRequester* panel = CreateRequesterEx(150, height, x, y, 0, cWString(u"P"), Accept, 0, 0);
        EXPECT_NE(panel, nullptr);
        if (panel != nullptr) {
            panel->mFlags |= cAIRequester::kDockable;
            panel->Open();
        }
        return panel;
    }
    // A bin with an open window, made by the layout's own path.
    static cAIReqBin* OpenBin(int32_t id) {
        // Besides creating the bin this opens its window, which the check below relies on. A new
        // bin starts pinned and expanded.
        SetBinExists(id, true);
        cAIReqBin* bin = FindBinById(id);
        EXPECT_NE(bin, nullptr);
        EXPECT_NE(bin != nullptr ? bin->window : nullptr, nullptr);
        return bin;
    }
    // Screen top of a docked window's frame.
    static int32_t ScreenTop(const cAIRequester* child) {
        // A docked window's mY counts from the top of the hosting gadget, and the gadget's from
        // the bin window. The child must be docked in an expanded bin: on a collapsed one mParent
        // is null.
        return child->mY + child->mParentGadget->mY1 + child->mParent->mY;
    }

    // Must stay above mBase, whose initialiser asks it for the path; members are initialised in
    // the order of their declaration.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
};

TEST_F(ReqBinTest, LoadingBinsFromSettingsKeepsWhatIsSoundAndDefaultsTheRest) {
    struct cBinSeen {
        int32_t id;
        int32_t side;
        bool pinned;
        bool operator==(const cBinSeen&) const = default;
    };
    struct cCase {
        const char* name;
        std::vector<std::pair<const char16_t*, const char16_t*>> keys;
        std::vector<cBinSeen> bins;
    };
    // These sides and pin states belong to the default layout, not to the ids: in "saved bins"
    // below, bin 2 has no keys of its own and comes out left and pinned.
    const std::vector<cBinSeen> defaults = {{1, 0, true}, {2, 1, false}};
    // A bad entry is dropped without ending the loop. In "damaged entries" five are announced:
    // "abc", the second 3, -7 and the absent binID_4 are skipped, leaving bin 3, whose side 9
    // falls back to 0. A count of 0 is valid and differs from a missing one: it gives no bins, not
    // the defaults.
    const cCase cases[] = {
        {"first start", {}, defaults},
        {"negative count", {{u"Count", u"-4"}}, defaults},
        {"count beyond any layout", {{u"Count", u"2000000000"}}, defaults},
        {"saved bins",
         {{u"Count", u"2"}, {u"binID_0", u"5"}, {u"binID_1", u"2"}, {u"Position_5", u"1"}, {u"Pinned_5", u"0"}},
         {{5, 1, false}, {2, 0, true}}},
        {"no bins at all", {{u"Count", u"0"}}, {}},
        {"damaged entries",
         {{u"Count", u"5"},
          {u"binID_0", u"abc"},
          {u"binID_1", u"3"},
          {u"binID_2", u"3"},
          {u"binID_3", u"-7"},
          {u"Position_3", u"9"},
          {u"Pinned_3", u"1"}},
         {{3, 0, true}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        DeleteAllBins();
        // Keys left by the previous case would otherwise count as saved settings in this one.
        Config().RemoveSection(cWString(u"ReqBin"));
        for (const auto& [key, value] : c.keys)
            Set(key, value);
        LoadBins();
        std::vector<cBinSeen> seen;
        for (int32_t i = 0; i < GetBins().Count(); ++i) {
            const auto* bin = static_cast<const cAIReqBin*>(GetBins()[i]);
            seen.push_back({bin->id, bin->side, bin->pinned});
            // The pin state decides how a loaded bin starts, before any window exists.
            EXPECT_EQ(bin->collapsed, !bin->pinned);
        }
        EXPECT_EQ(seen, c.bins);
        // Whatever was read, the windows open.
        OpenAllBinWindows();
        for (int32_t i = 0; i < GetBins().Count(); ++i)
            EXPECT_NE(static_cast<const cAIReqBin*>(GetBins()[i])->window, nullptr);
    }
}

TEST_F(ReqBinTest, SavedBinsReadBackTheSame) {
    LoadBins();
    // Joins the two default bins as the third, so it is saved under index 2, while its side and
    // pin state are keyed by the id 6.
    SetBinExists(6, true); // even: right edge
    FindBinById(1)->Unpin();
    SaveBins();
    EXPECT_EQ(Get(u"Count"), cWString(u"3"));
    EXPECT_EQ(Get(u"binID_2"), cWString(u"6"));
    EXPECT_EQ(Get(u"Position_6"), cWString(u"1"));
    EXPECT_EQ(Get(u"Pinned_1"), cWString(u"0"));
    EXPECT_EQ(Get(u"Pinned_2"), cWString(u"0"));
    DeleteAllBins();
    LoadBins();
    ASSERT_EQ(GetBins().Count(), 3);
    EXPECT_FALSE(FindBinById(1)->pinned);
    EXPECT_EQ(FindBinById(6)->side, 1);
    EXPECT_TRUE(FindBinById(6)->pinned);
}

TEST_F(ReqBinTest, AnUnpinnedBinExpandsAfterTheHoverDelayAndCollapsesAfterTheLeaveDelay) {
    SetBinExists(2, true);
    cAIReqBin* bin = FindBinById(2);
    bin->Unpin();
    // Unpinning alone leaves the bin expanded, so the strip has to be asked for.
    bin->Collapse(true);
    ASSERT_TRUE(bin->collapsed);
    cAIRequester* w = bin->window;
    EXPECT_EQ(w->mInnerWidth, cAIReqBin::kCollapsedWidth);
    const double x = w->mX + w->mWidth / 2;
    const double y = w->mY + 200;

    // Resting on the strip: nothing until 0.42 s have passed.
    bin->Hover(x, y, false);
    // The times tested are 0.41 and 0.43 s, on either side of the 0.42 s delay and never exactly
    // on it, where floating-point rounding could decide. The 5 pixels of movement stay far below
    // the travel limit of 50.
    gNow += 0.41;
    bin->Hover(x, y + 5, false);
    EXPECT_TRUE(bin->collapsed);
    gNow += 0.02;
    bin->Hover(x, y + 5, false);
    EXPECT_FALSE(bin->collapsed);
    EXPECT_EQ(bin->window->mInnerWidth, cAIReqBin::kExpandedWidth);

    // Inside the zone 32 pixels beyond the inner edge it stays; away from it, it collapses 0.2 s later.
    w = bin->window;
    // Bin 2 stands at the right edge, so its inner edge is mX and 20 pixels to the left is still
    // inside the zone. A full second there must not start the collapse.
    bin->Hover(w->mX - 20, y, false);
    gNow += 1.0;
    bin->Hover(w->mX - 20, y, false);
    EXPECT_FALSE(bin->collapsed);
    // The first call away from the bin starts the leave time; 0.19 s later is too early, 0.21 s is
    // enough.
    bin->Hover(100, y, false);
    gNow += 0.19;
    bin->Hover(100, y, false);
    EXPECT_FALSE(bin->collapsed);
    gNow += 0.02;
    bin->Hover(100, y, false);
    EXPECT_TRUE(bin->collapsed);

    // A pointer that travels 50 pixels on the strip expands it at once, and so does a press on the strip.
    w = bin->window;
    const double sx = w->mX + w->mWidth / 2;
    bin->Hover(sx, y, false);
    // With 0.01 s gone the delay cannot be the cause, so the expansion comes from the distance: 49
    // pixels from the first point are too few, 51 suffice.
    gNow += 0.01;
    bin->Hover(sx, y + 49, false);
    EXPECT_TRUE(bin->collapsed);
    bin->Hover(sx, y + 51, false);
    EXPECT_FALSE(bin->collapsed);
    bin->Collapse(true);
    // One call is enough for a press, with no earlier hover and no time passing.
    bin->Hover(bin->window->mX + 5, y, true);
    EXPECT_FALSE(bin->collapsed);

    // A pinned bin never reacts.
    bin->Pin();
    bin->Hover(100, y, false);
    gNow += 5;
    bin->Hover(100, y, false);
    EXPECT_FALSE(bin->collapsed);
}

TEST_F(ReqBinTest, AStripDoesNotExpandWhileAnotherUnpinnedBinIsOpen) {
    cAIReqBin* left = OpenBin(1);
    cAIReqBin* right = OpenBin(2);
    left->Unpin();
    left->Collapse(true);
    right->Unpin(); // unpinned, still expanded until the pointer leaves it
    ASSERT_FALSE(right->collapsed);
    const double x = left->window->mX + left->window->mWidth / 2;
    const double y = left->window->mY + 100;
    left->Hover(x, y, false);
    // Well beyond the 0.42 s delay, so what holds the strip back is the other bin, unpinned and
    // expanded.
    gNow += 1.0;
    left->Hover(x, y, false);
    EXPECT_TRUE(left->collapsed);
    // Once the other one has collapsed, resting on the strip expands it.
    right->Collapse(true);
    left->Hover(x, y, false);
    gNow += 0.5;
    left->Hover(x, y, false);
    EXPECT_FALSE(left->collapsed);
}

TEST_F(ReqBinTest, ATallStackShowsTheScrollerAndTheWheelMovesTwentyPixelsPerNotch) {
    cAIReqBin* bin = OpenBin(1);
    ASSERT_FALSE(bin->collapsed);
    // Three inner heights of 300 make at least 900, more than the main area's 600. The panels are
    // created 150 wide and take the bin's docked width.
    for (int32_t i = 0; i < 3; ++i)
        Panel(300)->DockInto(bin);
    ASSERT_EQ(bin->docked.Count(), 3);
    cAIRequester* w = bin->window;
    ASSERT_GT(bin->StackHeight(), w->mInnerHeight);
    EXPECT_NE(cAIRequester::FindGadget(w, cAIReqBin::kScrollerId), nullptr);
    EXPECT_EQ(cAIRequester::FindGadget(w, cAIReqBin::kStripId), nullptr);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<cAIRequester*>(bin->docked[i])->mInnerWidth, cAIReqBin::kDockedWidth);

    const int32_t limit = bin->StackHeight() - w->mInnerHeight;
    struct cCase {
        int32_t notches;
        int32_t scroll;
    };
    // The offsets build on each other: 20, then 60, then back to 40. Negative notches scroll down,
    // and the result is held between 0 and the limit. The event returns 42 even when the offset
    // cannot move further, as in the second -1.
    const cCase cases[] = {{-1, 20}, {-2, 60}, {1, 40}, {-1000, limit}, {-1, limit}, {1000, 0}};
    for (const cCase& c : cases) {
        cAIPointerEvent wheel;
        wheel.value = c.notches;
        EXPECT_EQ(bin->window->SendEvent(260, &wheel), 42);
        EXPECT_EQ(bin->scroll, c.scroll) << c.notches;
    }
    // Scrolled, the first window's top lies above the bin's area by the offset.
    cAIPointerEvent wheel;
    wheel.value = -3;
    bin->window->SendEvent(260, &wheel);
    auto* first = static_cast<cAIRequester*>(bin->docked[0]);
    // The part of the outer height below the inner area. Unscrolled, the first window lies this
    // much above the area's top; three notches of 20 add the other 60.
    const int32_t f = first->mHeight - first->mInnerTop - first->mInnerHeight;
    EXPECT_EQ(first->mY, -f - 60);

    // A short stack needs no scroller: the strip button takes its place and the offset returns to 0.
    while (bin->docked.Count() > 1)
        static_cast<cAIRequester*>(bin->docked.Last())->DockInto(nullptr);
    EXPECT_EQ(bin->scroll, 0);
    EXPECT_EQ(cAIRequester::FindGadget(bin->window, cAIReqBin::kScrollerId), nullptr);
    EXPECT_NE(cAIRequester::FindGadget(bin->window, cAIReqBin::kStripId), nullptr);
}

TEST_F(ReqBinTest, DraggingOverABinOpensAGapAndTheDropDocksThere) {
    cAIReqBin* bin = OpenBin(1);
    cAIRequester* a = Panel(100);
    cAIRequester* b = Panel(100);
    a->DockInto(bin);
    // DockInto inserts at dropIndex, so this puts b below a.
    bin->dropIndex = 1;
    b->DockInto(bin);
    ASSERT_EQ(bin->docked.Count(), 2);
    ASSERT_EQ(bin->docked[1], b);
    cAIRequester* dragged = Panel(80, 500, 300);
    const int32_t x = bin->window->mX + 50;

    struct cCase {
        const char* name;
        int32_t y;
        int32_t index;
    };
    // The heights are worked out once, before any gap is open, so gaps opened by earlier cases do
    // not shift them. Ten pixels below a window's top still means the slot before it; 60 below b's
    // top means the slot after it.
    const cCase cases[] = {
        {"above the first window's top + 15", ScreenTop(a) + 10, 0},
        {"below the first, above the second", ScreenTop(b) + 10, 1},
        {"below every window", ScreenTop(b) + 60, 2},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(DragOverBins(dragged, x, c.y));
        EXPECT_EQ(bin->dropIndex, c.index);
        // The gap takes the outer height, frame included, not the inner 80.
        EXPECT_EQ(bin->dropGap, dragged->mHeight);
    }
    // Off the bin: no gap anywhere.
    EXPECT_FALSE(DragOverBins(dragged, 700, 300));
    EXPECT_EQ(bin->dropGap, 0);

    // Released between the two, it is docked there, hosted by the bin's area.
    DropIntoBin(dragged, x, ScreenTop(b) + 10);
    ASSERT_EQ(bin->docked.Count(), 3);
    EXPECT_EQ(bin->docked[1], dragged);
    EXPECT_EQ(dragged->mBin, bin);
    EXPECT_EQ(dragged->mParent, bin->window);
    EXPECT_EQ(bin->dropGap, 0);
    EXPECT_EQ(ScreenTop(b) - ScreenTop(dragged) > 0, true);

    // Saving renumbers in display order.
    RenumberBinOrder();
    EXPECT_EQ((std::vector<int32_t>{a->mBinOrder, dragged->mBinOrder, b->mBinOrder}),
              (std::vector<int32_t>{1, 2, 3}));
    // Sorting follows the numbers; ties keep their places.
    a->mBinOrder = 5;
    dragged->mBinOrder = 5;
    b->mBinOrder = 1;
    SortBinContents();
    EXPECT_EQ((std::vector<void*>{bin->docked[0], bin->docked[1], bin->docked[2]}),
              (std::vector<void*>{b, a, dragged}));
}

TEST_F(ReqBinTest, DockedWindowsStayThroughCollapsingExpandingAndPinning) {
    cAIReqBin* bin = OpenBin(1);
    cAIRequester* a = Panel(100);
    cAIRequester* b = Panel(120);
    a->DockInto(bin);
    b->DockInto(bin);
    struct cStep {
        const char* name;
        void (*run)(cAIReqBin* bin);
        bool collapsed;
    };
    // Each step starts from the state the previous one left. The sliding collapse must show its
    // final state as soon as the call returns: the test neither moves the clock nor calls
    // AnimationStep.
    const cStep steps[] = {
        {"unpin", [](cAIReqBin* b) { b->Unpin(); }, false},
        {"collapse at once", [](cAIReqBin* b) { b->Collapse(true); }, true},
        {"expand at once", [](cAIReqBin* b) { b->Expand(true); }, false},
        {"collapse sliding", [](cAIReqBin* b) { b->Collapse(false); }, true},
        {"pin", [](cAIReqBin* b) { b->Pin(); }, false},
        {"lock and unlock", [](cAIReqBin* b) { b->Lock(); b->Unlock(); }, false},
    };
    for (const cStep& step : steps) {
        SCOPED_TRACE(step.name);
        step.run(bin);
        EXPECT_EQ(bin->collapsed, step.collapsed);
        // Fatal, because a and b are dereferenced below.
        ASSERT_TRUE(IsRequesterValid(a));
        ASSERT_TRUE(IsRequesterValid(b));
        ASSERT_EQ(bin->docked.Count(), 2);
        // Shown in the dock area while expanded; the strip hosts nothing.
        EXPECT_EQ(a->mParent, step.collapsed ? nullptr : bin->window);
        EXPECT_EQ(bin->window->mInnerWidth, step.collapsed ? cAIReqBin::kCollapsedWidth : cAIReqBin::kExpandedWidth);
    }
}

TEST_F(ReqBinTest, RemovingABinLeavesItsWindowsFloatingWhereTheyWereShown) {
    cAIReqBin* bin = OpenBin(1);
    cAIRequester* a = Panel(100);
    cAIRequester* b = Panel(120);
    a->DockInto(bin);
    b->DockInto(bin);
    // Taken while the panel is still docked; afterwards the bin window and the hosting gadget are
    // no longer there to add up.
    const int32_t ax = a->mX + a->mParentGadget->mX1 + bin->window->mX;
    const int32_t ay = ScreenTop(a);
    SetBinExists(1, false);
    EXPECT_EQ(FindBinById(1), nullptr);
    for (cAIRequester* r : {a, b}) {
        EXPECT_EQ(r->mBin, nullptr);
        EXPECT_EQ(r->mParent, nullptr);
        bool listed = false;
        // Walks the top-level windows from back to front: a released panel must be in this list
        // again, not merely have its links to the bin cleared.
        for (cAIRequester* m = GetBackRequester(); m != nullptr; m = m->mFrontLink)
            listed = listed || m == r;
        EXPECT_TRUE(listed);
    }
    EXPECT_EQ((std::vector<int32_t>{a->mX, a->mY}), (std::vector<int32_t>{ax, ay}));

    // A docked window that is deleted leaves its bin's list.
    cAIReqBin* other = OpenBin(2);
    a->DockInto(other);
    cAIRequester::Delete(a);
    EXPECT_EQ(other->docked.Count(), 0);
}

TEST_F(ReqBinTest, TheLayoutKeepsPinAndOffsetUnderTheBinsPrefix) {
    cAIReqBin* bin = OpenBin(2);
    bin->Unpin();
    bin->scroll = 0;
    // The event names the file and section, so these keys go into the layout's own section rather
    // than "ReqBin". The bin's id in the prefix keeps several bins apart there.
    cAILayoutEvent event;
    event.file = &Config();
    event.section = cWString(u"Room-1");
    bin->window->SendEvent(kLayoutSaveEvent, &event);
    EXPECT_EQ(Config().GetString(event.section, cWString(u"ReqBin2-Pinned"), u"?"), cWString(u"0"));
    EXPECT_EQ(Config().GetString(event.section, cWString(u"ReqBin2-Slider"), u"?"), cWString(u"0"));

    // Loading pins it again; a negative offset from a damaged file is taken as 0.
    Config().SetString(event.section, cWString(u"ReqBin2-Pinned"), cWString(u"1"));
    Config().SetString(event.section, cWString(u"ReqBin2-Slider"), cWString(u"-500"));
    bin->window->SendEvent(kLayoutLoadEvent, &event);
    EXPECT_TRUE(bin->pinned);
    EXPECT_FALSE(bin->collapsed);
    EXPECT_EQ(bin->scroll, 0);
    // Loading an unpinned state collapses the bin at once, unlike Unpin(), which leaves it
    // expanded.
    Config().SetString(event.section, cWString(u"ReqBin2-Pinned"), cWString(u"0"));
    bin->window->SendEvent(kLayoutLoadEvent, &event);
    EXPECT_FALSE(bin->pinned);
    EXPECT_TRUE(bin->collapsed);
    EXPECT_EQ(bin->window->mInnerWidth, cAIReqBin::kCollapsedWidth);
}

} // namespace
