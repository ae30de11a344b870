#include "gui/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/wide_string_list.h"
#include "gui/button.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "platform/display.h"
#include "shell/input_queue.h"

namespace {

using nPlatform::kButtonLeft;

std::string NarrowMenuText(const cWString& text) {
    std::string out;
    for (int32_t i = 0; i < text.Length(); ++i)
        out += text[i] == kMenuEscapedSlash ? '^' : char(text[i]);
    return out;
}

// The tree as text: entries separated by ',', a submenu as name[children], each leaf as label=id.
std::string TreeText(const cAIMenuItem* tree) {
    std::string out;
    for (const cAIMenuItem* item = tree; item->label != nullptr; ++item) {
        if (item != tree)
            out += ",";
        out += NarrowMenuText(*item->label);
        if (item->children != nullptr) {
            EXPECT_EQ(item->id, kMenuSubmenuId);
            out += "[" + TreeText(item->children) + "]";
        } else {
            out += "=" + std::to_string(item->id);
        }
    }
    return out;
}

struct cAdd {
    const char16_t* label;
    int32_t id;
    uint32_t flags;
};

// --- building the tree ---

TEST(MenuTreeTest, LabelPathsBecomeSubmenusOfConsecutiveItems) {
    struct cCase {
        std::vector<cAdd> items;
        std::string tree;
    };
    const std::vector<cCase> cases = {
        // Only consecutive items are grouped: A comes twice.
        {{{u"A/B/x", 1, 0}, {u"C", 2, 0}, {u"A/B/y", 3, 0}}, "A[B[x=1]],C=2,A[B[y=3]]"},
        // Grouping ignores case; the first item names the submenu.
        {{{u"a/x", 1, 0}, {u"A/y", 2, 0}}, "a[x=1,y=2]"},
        // An escaped slash is no separator; "never split" keeps the label whole.
        {{{u"1/2", 1, kMenuItemEscapeSlash}}, "1^2=1"},
        {{{u"1/2", 1, kMenuItemNoSplit}, {u"1/3", 2, 0}}, "1/2=1,1[3=2]"},
        {{{u"File/Open", 1, 0}, {u"File/Recent/a", 2, 0}, {u"File/Recent/b", 3, 0}, {u"Quit", 4, 0}},
         "File[Open=1,Recent[a=2,b=3]],Quit=4"},
    };
    for (const cCase& c : cases) {
        cAIMenu menu;
        for (const cAdd& add : c.items)
            EXPECT_EQ(menu.AddItem(add.label, add.id, add.flags, nullptr, nullptr), 1);
        EXPECT_EQ(TreeText(menu.BuildTree()), c.tree);
        EXPECT_EQ(menu.mItems[menu.mCount].label, nullptr);
    }
}

TEST(MenuTreeTest, PathPrefixSeparatorsAndTreeCopies) {
    cAIMenu menu;
    menu.AddItem(u"New", 1, 0, "FileNew", nullptr);
    menu.PushPath(u"Edit");
    menu.AddItem(u"Copy", 2, kMenuItemRed, nullptr, nullptr);
    menu.AddSeparator();
    menu.PushPath(u"Deep");
    menu.AddItem(u"x", 3, 0, nullptr, nullptr);
    menu.PopPath();
    EXPECT_EQ(NarrowMenuText(menu.mPathPrefix), "Edit/");
    menu.AddItem(u"Paste", 4, 0, nullptr, nullptr);
    menu.PopPath();
    EXPECT_EQ(NarrowMenuText(menu.mPathPrefix), "");
    menu.PopPath();
    EXPECT_EQ(NarrowMenuText(menu.mPathPrefix), "");
    menu.AddItem(u"Quit", 5, 0, nullptr, nullptr);

    EXPECT_EQ(menu.mLast, 5);
    EXPECT_EQ(menu.mItems[1].labelColor, 0xFFFF0000u);
    EXPECT_EQ(menu.mItems[0].labelColor, 0u);
    cAIMenuItem* tree = menu.BuildTree();
    EXPECT_EQ(TreeText(tree), "New=1,Edit[Copy=2,=-2,Deep[x=3],Paste=4],Quit=5");
    EXPECT_STREQ(tree[0].actionName, "FileNew");
    EXPECT_NE(tree[0].actionName, menu.mItems[0].actionName);
    EXPECT_EQ(menu.BuildTree(), tree);

    // Appending drops the tree; a copy through AddTree offsets the ids.
    menu.AddItem(u"Edit/Late", 6, 0, nullptr, nullptr);
    EXPECT_EQ(menu.mTree, nullptr);
    cAIMenu copy;
    copy.AddTree(menu.BuildTree(), 100);
    EXPECT_EQ(TreeText(copy.BuildTree()), "New=101,Edit[Copy=102,=98,Deep[x=103],Paste=104],Quit=105,Edit[Late=106]");
}

// Items taken whole from another menu: a '/' in a name makes no submenu, at the top level or inside one.
TEST(MenuTreeTest, ItemsTakenWholeKeepTheirSlashes) {
    cAIMenu names;
    names.AddItem(u"Red/Orange", 1, kMenuItemNoSplit | kMenuItemMarked, nullptr, nullptr);
    names.AddSeparator();
    names.AddItem(u"Blue", 2, 0, "Act", nullptr);
    cAIMenu menu;
    menu.AddItemsWhole(names);
    menu.PushPath(u"Colour");
    menu.AddItemsWhole(names);
    menu.PopPath();
    cAIMenuItem* tree = menu.BuildTree();
    // Inside the submenu the slash is stored escaped (shown here as ^), which draws as a slash.
    EXPECT_EQ(TreeText(tree), "Red/Orange=1,=-2,Blue=2,Colour[Red^Orange=1,=-2,Blue=2]");
    EXPECT_NE(tree[0].flags & kMenuItemMarked, 0u);
    EXPECT_STREQ(tree[2].actionName, "Act");
}

TEST(MenuTreeTest, PopPathDropsTheInnermostName) {
    const std::vector<std::pair<std::vector<const char16_t*>, std::string>> cases = {
        {{u"a"}, ""},
        {{u"a", u"b"}, "a/"},
        {{u"a", u"bc", u"def"}, "a/bc/"},
    };
    for (const auto& [names, expected] : cases) {
        cAIMenu menu;
        for (const char16_t* name : names)
            menu.PushPath(name);
        menu.PopPath();
        EXPECT_EQ(NarrowMenuText(menu.mPathPrefix), expected);
    }
}

TEST(MenuTreeTest, SortIgnoresCaseAndRegroupsSubmenus) {
    cAIMenu menu;
    for (const cAdd& add : {cAdd{u"b/two", 1, 0}, cAdd{u"C", 2, 0}, cAdd{u"a", 3, 0}, cAdd{u"B/one", 4, 0}})
        menu.AddItem(add.label, add.id, add.flags, nullptr, nullptr);
    menu.BuildTree();
    menu.Sort();
    EXPECT_EQ(TreeText(menu.BuildTree()), "a=3,B[one=4,two=1],C=2");
}

TEST(MenuTreeTest, CollectItemsReportsTogglesDepthFirst) {
    cAIMenu menu;
    menu.AddItem(u"Grid", 5, kMenuItemCheckBox | kMenuItemMarked, nullptr, nullptr);
    menu.AddItem(u"View/Small", 6, kMenuItemRadio, nullptr, nullptr);
    menu.AddItem(u"View/Large", 7, kMenuItemRadio | kMenuItemMarked, nullptr, nullptr);
    menu.AddItem(u"Plain", 8, kMenuItemMarked, nullptr, nullptr);
    cValueArray<int32_t> ids;
    cValueArray<uint8_t> states;
    ids.Append(99);
    menu.CollectItems(&ids, &states);
    ASSERT_EQ(ids.Count(), 3);
    ASSERT_EQ(states.Count(), 3);
    const int32_t expectedIds[] = {5, 6, 7};
    const uint8_t expectedStates[] = {1, 0, 1};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ids[i], expectedIds[i]);
        EXPECT_EQ(states[i], expectedStates[i]);
    }
}

TEST(MenuTreeTest, EmptyOrNullTreesGiveNoChoice) {
    cAIMenu menu;
    EXPECT_EQ(TreeText(menu.BuildTree()), "");
    EXPECT_EQ(menu.Popup(0), -1);
    EXPECT_EQ(PopupMenuTree(nullptr, 0, 0, 0, 0, 0, 0), nullptr);
    FreeMenuTree(nullptr);
}

// --- popups with scripted input ---

// Each new popup window met by the idle callbacks runs the test's step for it once.
struct cMenuScript {
    std::vector<cAIRequester*> seen;
    void (*onWindow)(cAIRequester* window, int32_t depth) = nullptr;
    nPlatform::cHeadlessDisplay* display = nullptr;
};
cMenuScript gMenuScript;

void ScriptIdle(void*) {
    cAIRequester* front = GetFrontRequester();
    if (front != nullptr &&
        std::find(gMenuScript.seen.begin(), gMenuScript.seen.end(), front) == gMenuScript.seen.end()) {
        gMenuScript.seen.push_back(front);
        if (gMenuScript.onWindow != nullptr)
            gMenuScript.onWindow(front, int32_t(gMenuScript.seen.size()));
    }
}

class MenuPopupTest : public cRequesterScreenTest {
protected:
    static constexpr int32_t kRow = 17; // row height at scale 1
    static constexpr int32_t kInset = 4;

    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        gMenuScript = cMenuScript{};
        gMenuScript.display = mDisplay;
        AddIdleCallback(cCallbackFunctor{ScriptIdle, nullptr, nullptr}, true);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{ScriptIdle, nullptr, nullptr});
        gMenuScript = cMenuScript{};
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    // Moves the pointer there before the menu opens.
    void PointerAt(int32_t x, int32_t y) {
        mDisplay->PushMotion(x, y);
        while (PollInput(0) != kPollNothing) {
        }
        int32_t px = 0;
        int32_t py = 0;
        GetPointerPosition(px, py);
        ASSERT_EQ(px, x);
        ASSERT_EQ(py, y);
    }
    void Click(int32_t x, int32_t y) {
        mDisplay->PushMotion(x, y);
        mDisplay->PushButton(kButtonLeft, true, x, y);
        mDisplay->PushButton(kButtonLeft, false, x, y);
    }
    void Escape() {
        mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        mDisplay->PushKey(nPlatform::kKeyEscape, false);
    }
};

void AddPlain(cAIMenu& menu, std::initializer_list<cAdd> items) {
    for (const cAdd& add : items)
        menu.AddItem(add.label, add.id, add.flags, nullptr, nullptr);
}

TEST_F(MenuPopupTest, AClickChoosesOnlyAfterThePointerMovedTenPixels) {
    // Opened with the first row under the pointer at (200, 200): the window starts at y 188, the row spans y 192..208.
    // Moving up 13 pixels leaves the window: a click there closes it.
    struct cCase {
        int32_t dx;
        int32_t dy;
        int32_t expected;
    };
    for (const cCase& c : {cCase{9, 0, -1}, cCase{0, 9, -1}, cCase{10, 0, 1}, cCase{3, -13, -1}, cCase{30, 5, 1}}) {
        ResetInputQueue();
        PointerAt(200, 200);
        cAIMenu menu;
        AddPlain(menu, {{u"One", 1, 0}, {u"Two", 2, 0}});
        Click(200 + c.dx, 200 + c.dy);
        Click(200 + c.dx, 200 + c.dy);
        Escape();
        EXPECT_EQ(menu.Popup(0), c.expected) << c.dx << "," << c.dy;
        EXPECT_TRUE(GetInputState().typedText.IsEmpty());
        EXPECT_EQ(GetRequesterRegistry().Count(), 0);
    }
}

TEST_F(MenuPopupTest, CurrentIndexPutsItsRowUnderThePointer) {
    // With -1 the first row starts just below the pointer; with 3 the fourth row is centred on it.
    struct cCase {
        int32_t current;
        int32_t clickY;
        int32_t expected;
    };
    for (const cCase& c : {cCase{-1, 200 + kRow / 2 + 2, 1}, cCase{-1, 200 + kRow + kRow / 2 + 2, 2}, cCase{3, 200, 4},
                           cCase{3, 200 - kRow, 3}}) {
        ResetInputQueue();
        PointerAt(200, 200);
        cAIMenu menu;
        AddPlain(menu, {{u"One", 1, 0}, {u"Two", 2, 0}, {u"Three", 3, 0}, {u"Four", 4, 0}, {u"Five", 5, 0}});
        Click(230, c.clickY);
        Click(230, c.clickY);
        EXPECT_EQ(menu.Popup(c.current), c.expected) << c.current << " at " << c.clickY;
    }
}

TEST_F(MenuPopupTest, SeparatorDisabledAndOutsideClicks) {
    struct cCase {
        int32_t clickX;
        int32_t clickY;
        int32_t expected;
    };
    // Rows from y 192: One, a separator (answered by its id), a disabled item; then a click far outside the window.
    for (const cCase& c : {cCase{230, 192 + kRow + 8, -2}, cCase{230, 192 + 2 * kRow + 8, -1}, cCase{700, 500, -1}}) {
        ResetInputQueue();
        PointerAt(200, 200);
        cAIMenu menu;
        AddPlain(menu, {{u"One", 1, 0}});
        menu.AddSeparator();
        AddPlain(menu, {{u"Off", 3, kMenuItemDisabled}});
        Click(c.clickX, c.clickY);
        Click(c.clickX, c.clickY);
        Escape();
        EXPECT_EQ(menu.Popup(0), c.expected);
        EXPECT_EQ(GetRequesterRegistry().Count(), 0);
    }
}

TEST_F(MenuPopupTest, ToggleItemsKeepTheMenuOpenAndTheirStatesAreReadBack) {
    PointerAt(200, 200);
    cAIMenu menu;
    AddPlain(menu, {{u"Grid", 5, kMenuItemCheckBox},
                    {u"Snap", 6, kMenuItemCheckBox | kMenuItemMarked},
                    {u"Small", 7, kMenuItemRadio | kMenuItemMarked},
                    {u"Large", 8, kMenuItemRadio},
                    {u"Plain", 9, 0}});
    const int32_t rowY = 192 + kRow / 2;
    Click(240, rowY);            // moves away: the opening click
    Click(240, rowY);            // Grid on
    Click(240, rowY + kRow);     // Snap off
    Click(240, rowY + 3 * kRow); // Large selected, Small cleared
    Click(240, rowY + 3 * kRow); // again: stays selected
    Escape();
    EXPECT_EQ(menu.Popup(0), -1);
    cValueArray<int32_t> ids;
    cValueArray<uint8_t> states;
    menu.CollectItems(&ids, &states);
    ASSERT_EQ(ids.Count(), 4);
    const uint8_t expected[] = {1, 0, 0, 1};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(states[i], expected[i]) << "item " << ids[i];
}

TEST_F(MenuPopupTest, EscapeInAThirdLevelSubmenuClosesEveryLevel) {
    PointerAt(200, 200);
    cAIMenu menu;
    AddPlain(menu, {{u"File/Recent/a.txt", 1, 0}, {u"File/Recent/b.txt", 2, 0}, {u"Edit", 3, 0}});
    // The left button held on "File" opens its submenu; the pointer goes on to "Recent" in it, and Escape is typed
    // in the third level.
    gMenuScript.onWindow = [](cAIRequester* window, int32_t depth) {
        if (depth == 2) {
            gMenuScript.display->PushMotion(window->mX + 30, window->mY + kInset + kRow / 2);
        } else if (depth == 3) {
            gMenuScript.display->PushKey(nPlatform::kKeyEscape, true, "\x1b");
            gMenuScript.display->PushKey(nPlatform::kKeyEscape, false);
        }
    };
    mDisplay->PushButton(kButtonLeft, true, 200, 200);
    EXPECT_EQ(menu.Popup(0), -1);
    EXPECT_EQ(gMenuScript.seen.size(), 3u);
    EXPECT_EQ(GetRequesterRegistry().Count(), 0);
    EXPECT_TRUE(GetInputState().typedText.IsEmpty());
}

TEST_F(MenuPopupTest, ChoosingInASubmenuAnswersTheLeafAndEndsTheParents) {
    PointerAt(200, 200);
    cAIMenu menu;
    AddPlain(menu, {{u"File/Recent/a.txt", 1, 0}, {u"File/Recent/b.txt", 2, 0}, {u"Edit", 3, 0}});
    gMenuScript.onWindow = [](cAIRequester* window, int32_t depth) {
        if (depth == 2) {
            gMenuScript.display->PushMotion(window->mX + 30, window->mY + kInset + kRow / 2);
        } else if (depth == 3) {
            // A key typed on the way makes the release come on a later pass than the opening one.
            const int32_t y = window->mY + kInset + kRow + kRow / 2;
            gMenuScript.display->PushMotion(window->mX + 30, y);
            gMenuScript.display->PushKey('x', true, "x");
            gMenuScript.display->PushKey('x', false);
            gMenuScript.display->PushButton(kButtonLeft, false, window->mX + 30, y);
        }
    };
    mDisplay->PushButton(kButtonLeft, true, 200, 200);
    EXPECT_EQ(menu.Popup(0), 2);
    EXPECT_EQ(GetRequesterRegistry().Count(), 0);
}

TEST_F(MenuPopupTest, ItemsBeyondTheScreenHeightFillFurtherColumns) {
    int32_t screenHeight = 0;
    GetScreenArea(nullptr, nullptr, nullptr, &screenHeight);
    const int32_t rows = (screenHeight - 2 * kInset) / kRow;
    const int32_t count = rows * 2 + 3;
    cAIMenu menu;
    for (int32_t i = 0; i < count; ++i)
        menu.AddItem(cWString::Format(u"Item %d", i), i, 0, nullptr, nullptr);
    PointerAt(10, 10);
    // Three columns; a click just inside the window's right edge hits the last column's second row.
    gMenuScript.onWindow = [](cAIRequester* window, int32_t) {
        const int32_t x = window->mX + window->mWidth - 3;
        const int32_t y = window->mY + kInset + kRow + kRow / 2;
        for (int32_t i = 0; i < 2; ++i) {
            gMenuScript.display->PushMotion(x, y);
            gMenuScript.display->PushButton(kButtonLeft, true, x, y);
            gMenuScript.display->PushButton(kButtonLeft, false, x, y);
        }
    };
    EXPECT_EQ(menu.Popup(-1), rows * 2 + 1);
    ASSERT_EQ(gMenuScript.seen.size(), 1u);
}

// --- the menu bar ---

int32_t gBarEvents = 0;
int32_t gBarTitle = -1;
int64_t BarEvents(cAIRequester*, uint32_t code, void* data) {
    if (code == kMenuBarEvent) {
        ++gBarEvents;
        gBarTitle = static_cast<cAIMenuBarEvent*>(data)->title;
        return 1;
    }
    return 1;
}

TEST_F(MenuPopupTest, MenuBarIsCutToTheInnerAreaAndItsPressSendsTheTitle) {
    cAIRequester* window = Window(50, 50, 300, 100, 0xff808080);
    window->mEventCallback = BarEvents;
    cWStringList titles;
    titles.Append(cWString(u"File"));
    titles.Append(cWString(u"Edit"));
    ASSERT_EQ(window->AddMenuBarPx(7, 10, 0, 1000, 20, titles, true), 1);
    EXPECT_EQ(window->AddMenuBarPx(7, 10, 0, 100, 20, titles, true), 0);
    cAIButton* bar = cAIRequester::FindGadget(window, 7);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->mKind, cAIButton::kKindMenuBar);
    EXPECT_EQ(bar->mX2 - window->mInnerLeft, window->mInnerWidth - 1);
    ASSERT_NE(bar->mMenuBar, nullptr);
    EXPECT_EQ(bar->mMenuBar->mCurrent, -1);

    // A press on the first title: the callback hears title 0 and the bar has no current title afterwards.
    gBarEvents = 0;
    gBarTitle = -1;
    const int32_t x = 50 + window->mInnerLeft + 10 + 8;
    const int32_t y = 50 + window->mInnerTop + 10;
    PointerAt(x, y);
    mDisplay->PushButton(kButtonLeft, true, x, y);
    while (PollInput(0) != kPollLeftPressed) {
    }
    EXPECT_EQ(TrackMenuBar(window, bar), 1);
    EXPECT_EQ(gBarEvents, 1);
    EXPECT_EQ(gBarTitle, 0);
    EXPECT_EQ(bar->mMenuBar->mCurrent, -1);
}

// The bar's title opens a menu below it; the choice ends the tracking.
int32_t gListChoice = 0;
int64_t BarWithMenu(cAIRequester* requester, uint32_t code, void* data) {
    if (code != kMenuBarEvent)
        return 1;
    cAIMenu menu;
    menu.AddItem(u"Open", 1, 0, nullptr, nullptr);
    menu.AddItem(u"Save", 2, 0, nullptr, nullptr);
    gListChoice = requester->PopupGadgetList(static_cast<cAIMenuBarEvent*>(data)->gadget, menu.BuildTree());
    return gListChoice >= 0 ? 1 : 0;
}

// Records where the front window stands at the first wait for input after it appeared, and closes it with Escape.
class cFrontWindowProbe : public cInputSource {
public:
    cFrontWindowProbe(nPlatform::cHeadlessDisplay* display, cAIRequester* below) : mDisplay(display), mBelow(below) {}
    void GetDescriptors(std::vector<int>&) override {}
    void Serve() override {
        cAIRequester* front = GetFrontRequester();
        if (front == nullptr || front == mBelow || seen)
            return;
        seen = true;
        x = front->mX;
        y = front->mY;
        mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        mDisplay->PushKey(nPlatform::kKeyEscape, false);
    }
    bool seen = false;
    int32_t x = 0;
    int32_t y = 0;

private:
    nPlatform::cHeadlessDisplay* mDisplay;
    cAIRequester* mBelow;
};

TEST_F(MenuPopupTest, AGadgetsMenuOpensBelowTheGadgetOnTheScreen) {
    // The gadget lies in a window at (40, 30): the menu's rectangle is the gadget's on the screen, grown by one
    // pixel up and left, and the menu opens below it.
    cAIRequester* window = Window(40, 30, 200, 100, 0xff808080);
    ASSERT_EQ(window->AddActionButtonPx(5, 20, 30, 60, 18, cWString(u"More")), 1);
    const cAIButton* button = cAIRequester::FindGadget(window, 5);
    ASSERT_NE(button, nullptr);
    // The pointer stays on the gadget, as after a click on it.
    PointerAt(40 + button->mX1 + 5, 30 + button->mY1 + 5);
    cAIMenu menu;
    AddPlain(menu, {{u"Reset", 1, 0}, {u"Export", 2, 0}});
    cFrontWindowProbe probe(mDisplay, window);
    AddInputSource(&probe);
    EXPECT_EQ(cAIMenu::PopupAtGadget(&menu, -1, kMenuBelow | kMenuCloseOnClick, window, 5), -1);
    RemoveInputSource(&probe);
    ASSERT_TRUE(probe.seen);
    EXPECT_EQ(probe.x, 40 + button->mX1 - 1);
    EXPECT_EQ(probe.y, 30 + button->mY2 + 1);
}

TEST_F(MenuPopupTest, MenuBarTitleOpensItsMenuBelowTheTitle) {
    cAIRequester* window = Window(50, 50, 300, 100, 0xff808080);
    window->mEventCallback = BarWithMenu;
    cWStringList titles;
    titles.Append(cWString(u"File"));
    ASSERT_EQ(window->AddMenuBarPx(7, 10, 0, 200, 20, titles, false), 1);
    cAIButton* bar = cAIRequester::FindGadget(window, 7);
    gListChoice = 0;
    gMenuScript.onWindow = [](cAIRequester* popup, int32_t depth) {
        if (depth != 2)
            return;
        const int32_t x = popup->mX + 30;
        const int32_t y = popup->mY + kInset + kRow + kRow / 2;
        gMenuScript.display->PushMotion(x, y);
        gMenuScript.display->PushKey('x', true, "x");
        gMenuScript.display->PushKey('x', false);
        gMenuScript.display->PushButton(kButtonLeft, false, x, y);
    };
    const int32_t x = 50 + window->mInnerLeft + 10 + 8;
    const int32_t y = 50 + window->mInnerTop + 10;
    PointerAt(x, y);
    mDisplay->PushButton(kButtonLeft, true, x, y);
    while (PollInput(0) != kPollLeftPressed) {
    }
    EXPECT_EQ(TrackMenuBar(window, bar), 1);
    EXPECT_EQ(gListChoice, 2);
    ASSERT_EQ(gMenuScript.seen.size(), 2u);
    EXPECT_EQ(bar->mMenuBar->mCurrent, -1);
    // No list without a menu-bar gadget.
    EXPECT_EQ(window->PopupGadgetList(99, nullptr), -1);
}

// A pointer resting at one place that samples again at every wait for input, 0.01 s after the last sample; it
// records where the front window stands at each wait and types Escape once the window has moved four times.
class cRestingPointer : public cInputSource {
public:
    cRestingPointer(nPlatform::cHeadlessDisplay* display, int32_t x, int32_t y) : mDisplay(display), mX(x), mY(y) {}
    void GetDescriptors(std::vector<int>&) override {}
    void Serve() override {
        cAIRequester* front = GetFrontRequester();
        if (front == nullptr || mDone)
            return;
        if (positions.empty() || front->mX != positions.back()) {
            positions.push_back(front->mX);
            times.push_back(ToolkitNow());
        }
        if (positions.size() == 5) {
            mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
            mDisplay->PushKey(nPlatform::kKeyEscape, false);
            mDone = true;
            return;
        }
        mDisplay->AdvanceClock(10);
        mDisplay->PushMotion(mX, mY);
    }
    std::vector<int32_t> positions;
    std::vector<double> times;

private:
    nPlatform::cHeadlessDisplay* mDisplay;
    int32_t mX;
    int32_t mY;
    bool mDone = false;
};

TEST_F(MenuPopupTest, AWindowWiderThanTheScreenScrollsUnderAPointerOnItsRightColumn) {
    // 4 columns of 63 rows, each column wider than a quarter of the 1920-pixel screen: opened at the pointer near the
    // right edge, the window is placed at x 0 and sticks out on the right. The first pass and then pointer samples
    // over the right-hand column move the window 10 pixels left, at most once every 0.02 s.
    PointerAt(1900, 500);
    cAIMenu menu;
    const std::u16string longLabel(80, u'W');
    for (int32_t i = 0; i < 63 * 4; ++i) {
        const std::u16string label = longLabel + std::u16string(1, char16_t(u'a' + i % 26)) +
                                     std::u16string(1, char16_t(u'a' + i / 26));
        menu.AddItem(cWString(label.c_str()), i + 1, 0, nullptr, nullptr);
    }
    cRestingPointer pointer(mDisplay, 1900, 500);
    AddInputSource(&pointer);
    EXPECT_EQ(menu.Popup(0), -1);
    RemoveInputSource(&pointer);
    EXPECT_EQ(gMenuScript.seen.size(), 1u);
    EXPECT_EQ(pointer.positions, (std::vector<int32_t>{-10, -20, -30, -40, -50}));
    for (size_t i = 2; i < pointer.times.size(); ++i)
        EXPECT_GE(pointer.times[i] - pointer.times[i - 1], 0.02 - 1e-9) << i;
    EXPECT_EQ(GetRequesterRegistry().Count(), 0);
}

} // namespace
