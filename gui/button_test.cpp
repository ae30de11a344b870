/*
 * Checks a button gadget's state changes, drawing and lifetime against the pixels of a real 40 by
 * 30 requester. The fixture opens the window, builds gadgets on it and sets callbacks that append
 * to a shared list, so a test can compare flag bits, surface pixels and the number of redraws
 * after one call. Tests with several cases repaint the surface or empty that list before each
 * case, because both outlive a single gadget. The gradient tests extend the same fixture and read
 * back one colour channel along a row or column.
 */
#include "gui/button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "gui/color_scheme.h"
#include "gui/gadget_list.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace {

using B = cAIButton;

struct cDrawCall {
    char kind; // 'd' whole gadget, 'r' rectangle
    std::vector<int32_t> area;
    bool operator==(const cDrawCall&) const = default;
};

// The list of draws and the colour scheme are shared by the whole process, so SetUp puts both into
// a known state before a test body runs. The window pointer is not owned by the fixture: TearDown
// destroys the window through the requester registry.
class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Frameless, so the surface and inner coordinates agree.
        window = CreateRequesterEx(40, 30, 0, 0, 0x40000E, cWString(), nullptr, 0, 0);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->mOpen);
        ASSERT_NE(window->mBackBuffer, nullptr);
        draws.clear();
        GetColorScheme().ResetToDefaults();
    }
    // The loop ends because destroying a requester takes it out of the registry. Emptying the
    // registry also destroys child requesters that a test created and left behind, for instance
    // when an ASSERT returned early.
    void TearDown() override {
        GetColorScheme().ResetToDefaults();
        while (GetRequesterRegistry().Count() > 0)
            delete static_cast<cAIRequester*>(GetRequesterRegistry().Last());
    }

    // The corners are inclusive, so the defaults 2, 2, 6, 5 give a gadget 5 wide and 4 high. Flags
    // are written straight into the field, which starts a case in a chosen state without any
    // setter redrawing. The caller owns the gadget, and it must go before TearDown destroys the
    // window.
    std::unique_ptr<B> Make(uint32_t flags, int32_t x1 = 2, int32_t y1 = 2, int32_t x2 = 6, int32_t y2 = 5) {
        auto gadget = std::make_unique<B>(window, 1);
        gadget->mFlags = flags;
        gadget->mX1 = x1;
        gadget->mY1 = y1;
        gadget->mX2 = x2;
        gadget->mY2 = y2;
        return gadget;
    }
    void Paint(cRGBAPixel pixel) {
        for (int32_t y = 0; y < window->mBackBuffer->Height(); ++y)
            for (int32_t x = 0; x < window->mBackBuffer->Width(); ++x)
                window->mBackBuffer->At(x, y) = pixel;
    }
    cRGBAPixel At(int32_t x, int32_t y) const { return window->mBackBuffer->At(x, y); }
    // The lambda captures nothing; it reaches the record through the static member, so the gadget
    // pointer is not needed to tell who drew. Tests that use two callbacks tell them apart by the
    // kind letter.
    static void Counted(B* gadget) {
        gadget->mDrawCallback = [](cAIRequester*, B*) { draws.push_back({'d', {}}); };
    }
    static void CountedRect(B* gadget) {
        // The four numbers are stored in the order x, y, width, height, not as two corners, which
        // matters when comparing with a gadget's inclusive corners.
        gadget->mDrawRectCallback = [](cAIRequester*, B*, int32_t x, int32_t y, int32_t w, int32_t h) {
            draws.push_back({'r', {x, y, w, h}});
        };
    }

    cAIRequester* window = nullptr;
    // Static, so the list keeps its contents from one test to the next until somebody clears it.
    static inline std::vector<cDrawCall> draws;
};

TEST_F(ButtonTest, ConstructionGivesTheDocumentedDefaults) {
    B first(window);
    B second(window, 42);
    EXPECT_EQ(first.mId, 0);
    EXPECT_EQ(second.mId, 42);
    // Serials come from one running counter, so the check holds because nothing else creates a
    // gadget between these two constructions or before the next number is drawn.
    EXPECT_EQ(second.mSerial, first.mSerial + 1);
    EXPECT_EQ(NextGadgetSerial(), second.mSerial + 1);
    EXPECT_EQ(second.mOwner, window);
    EXPECT_EQ(second.mColor, 0xff000000u);
    EXPECT_EQ(second.mUserValue, -1);
    EXPECT_EQ(second.mKind, B::kKindPlain);
    EXPECT_EQ(second.mFlags, 0u);
    EXPECT_EQ(second.mLabelFlags, 0u);
    EXPECT_EQ(second.mAttached.Count(), 0);
    EXPECT_EQ(second.mAttached.Capacity(), 16);
    EXPECT_TRUE(second.mLabel.IsEmpty());
    EXPECT_EQ(second.mImage, nullptr);
    EXPECT_EQ(second.mText, nullptr);
    EXPECT_TRUE(second.mInputHandler.IsEmpty());
    // Without a user callback a press is reported as not handled.
    EXPECT_FALSE(second.CallUserCallback(window, 0));
}

// The gadget covers columns 2 to 6 and rows 2 to 5, and an inversion reaches columns 3 to 5 and
// rows 3 to 4. Each colour channel becomes 0xff minus itself, so 0x10 turns into 0xef, while alpha
// stays 0xff. The table separates gadgets shown selected by inverting, those that redraw through
// the callback, and those whose pixels stay untouched.
TEST_F(ButtonTest, SelectInvertsOrRedrawsByClass) {
    const cRGBAPixel ground{0x10, 0x20, 0x30, 0xff};
    const cRGBAPixel inverted{0xef, 0xdf, 0xcf, 0xff};
    struct cCase {
        uint32_t flags;
        bool selected;  // selected afterwards
        bool inverts;   // inner rectangle inverted
        size_t redraws; // calls of the draw callback
    } cases[] = {
        {0, true, true, 0},
        {B::kRightButton | B::kPressAndHold, true, true, 0},
        {B::kClick, true, false, 0},
        {B::kClick | B::kBackground, true, true, 0},
        {B::kActionClass, true, false, 1},
        {B::kValueDrag, true, false, 1},
        {B::kDisabled, false, false, 0},
        {B::kSelected, true, false, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "flags 0x" << c.flags);
        Paint(ground);
        draws.clear();
        // Cleared beforehand, so a pending flush found later can be put down to Select.
        window->mFlushPending = false;
        auto gadget = Make(c.flags);
        Counted(gadget.get());
        // Under an update lock the gadget's flush is collected into the dirty rectangle.
        cAIRequester::BeginUpdate(window);
        gadget->Select();
        EXPECT_EQ((gadget->mFlags & B::kSelected) != 0, c.selected);
        EXPECT_EQ(draws.size(), c.redraws);
        EXPECT_EQ(At(3, 3), c.inverts ? inverted : ground);
        EXPECT_EQ(At(5, 4), c.inverts ? inverted : ground);
        // The frame row and column stay as they were.
        EXPECT_EQ(At(2, 2), ground);
        EXPECT_EQ(At(6, 5), ground);
        EXPECT_EQ(At(4, 5), ground);
        // A flush is expected only if the call really turned the bit on. The disabled gadget never
        // gets it and the last case had it from the start, so both must leave the flag clear.
        bool changed = c.selected && (c.flags & B::kSelected) == 0;
        EXPECT_EQ(window->mFlushPending, changed);
        if (changed) {
            // The dirty rectangle is the whole gadget with its frame, 2, 2, 6, 5, although the
            // inversion touches just the inner part.
            EXPECT_EQ(std::vector<int32_t>(
                          {window->mDirtyLeft, window->mDirtyTop, window->mDirtyRight, window->mDirtyBottom}),
                      std::vector<int32_t>({2, 2, 6, 5}));
        }
        // The collected rectangle is dropped before the lock ends, so this case leaves no pending
        // flush behind.
        window->mFlushPending = false;
        cAIRequester::EndUpdate(window);
    }
}

// The gadget reaches from -5 to 60 on both axes and its inner part from -4 to 59, which covers all
// of the 40 by 30 surface. Both opposite corners must therefore turn from black to white, with the
// parts outside cut off. The second half shows that the selected bit changes even when there is no
// requester to draw on.
TEST_F(ButtonTest, SelectStaysInsideTheSurfaceAndNeedsNoOwner) {
    Paint({0, 0, 0, 0xff});
    auto edge = Make(0, -5, -5, 60, 60);
    edge->Select();
    EXPECT_EQ(At(0, 0), (cRGBAPixel{0xff, 0xff, 0xff, 0xff}));
    EXPECT_EQ(At(39, 29), (cRGBAPixel{0xff, 0xff, 0xff, 0xff}));

    B orphan(nullptr, 3);
    orphan.Select();
    EXPECT_NE(orphan.mFlags & B::kSelected, 0u);
    orphan.Deselect();
    EXPECT_EQ(orphan.mFlags & B::kSelected, 0u);
}

// One redraw is expected exactly where the bit goes away. A gadget that stays selected keeps both
// its bit and its look, and one that was not selected has nothing to repaint.
TEST_F(ButtonTest, DeselectHonoursStaysSelected) {
    struct cCase {
        uint32_t flags;
        bool selected;
        size_t redraws;
    } cases[] = {
        {B::kSelected, false, 1},
        {B::kSelected | B::kStaysSelected, true, 0},
        {0, false, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "flags 0x" << c.flags);
        draws.clear();
        auto gadget = Make(c.flags);
        Counted(gadget.get());
        gadget->Deselect();
        EXPECT_EQ((gadget->mFlags & B::kSelected) != 0, c.selected);
        EXPECT_EQ(draws.size(), c.redraws);
    }
}

TEST_F(ButtonTest, PressedAndLitChangeOnlyWhereAllowedAndRedrawOnChange) {
    struct cCase {
        // A function pointer lets one loop drive both setters, which share the signature of gadget
        // and new state.
        void (*set)(B*, bool);
        uint32_t flags;
        bool on;
        uint32_t expected;
        size_t redraws;
    } cases[] = {
        {B::SetPressed, 0, true, B::kPressed, 1},
        {B::SetPressed, B::kPressed, true, B::kPressed, 0},
        {B::SetPressed, B::kPressed, false, 0, 1},
        {B::SetPressed, B::kDisabled, true, B::kDisabled, 0},
        {B::SetLit, 0, true, 0, 0},
        {B::SetLit, B::kHighlight, true, B::kHighlight | B::kLit, 1},
        {B::SetLit, B::kHighlight | B::kLit, true, B::kHighlight | B::kLit, 0},
        {B::SetLit, B::kHighlight | B::kLit, false, B::kHighlight, 1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "flags 0x" << c.flags << " on " << c.on);
        draws.clear();
        auto gadget = Make(c.flags);
        Counted(gadget.get());
        c.set(gadget.get(), c.on);
        // The whole flag word is compared, so the case also fails if a setter disturbs a
        // neighbouring bit. For example, lighting a highlight gadget must give both bits, and
        // putting it out must leave the highlight bit.
        EXPECT_EQ(gadget->mFlags, c.expected);
        EXPECT_EQ(draws.size(), c.redraws);
    }
    // Both setters accept a null gadget; returning without a crash is the whole check.
    B::SetPressed(nullptr, true);
    B::SetLit(nullptr, true);
}

// A background gadget is frameless even while selected. A highlight gadget is frameless only until
// it is lit, pressed or selected, and the lit bit without the highlight bit leaves the frame in
// place.
TEST_F(ButtonTest, FramelessWhenOnBackgroundOrAnUnlitHighlight) {
    struct cCase {
        uint32_t flags;
        bool frameless;
    } cases[] = {
        {0, false},
        {B::kBackground, true},
        {B::kBackground | B::kSelected, true},
        {B::kHighlight, true},
        {B::kHighlight | B::kLit, false},
        {B::kHighlight | B::kPressed, false},
        {B::kHighlight | B::kSelected, false},
        {B::kLit | B::kNoFill, false},
    };
    for (const cCase& c : cases) {
        B gadget(window, 1);
        gadget.mFlags = c.flags;
        EXPECT_EQ(gadget.IsFrameless(), c.frameless) << std::hex << "flags 0x" << c.flags;
    }
}

TEST_F(ButtonTest, DrawEntriesPreferTheirOwnCallback) {
    auto gadget = Make(0, 4, 5, 13, 9);
    gadget->Draw();
    // With neither callback set, both calls must leave the record empty.
    gadget->DrawRect(1, 2, 3, 4); // the standard painter, no callback
    EXPECT_TRUE(draws.empty());

    Counted(gadget.get());
    CountedRect(gadget.get());
    gadget->Draw();
    gadget->DrawRect(5, 6, 2, 1);
    EXPECT_EQ(draws, (std::vector<cDrawCall>{{'d', {}}, {'r', {5, 6, 2, 1}}}));

    // Each falls back to the other callback; Draw passes the whole rectangle.
    draws.clear();
    // With only the rectangle callback left, Draw has to describe the whole gadget itself: corners
    // 4, 5 and 13, 9 become x 4, y 5, width 13 - 4 + 1 = 10 and height 9 - 5 + 1 = 5.
    gadget->mDrawCallback = nullptr;
    gadget->Draw();
    Counted(gadget.get());
    // In the other direction the rectangle is lost, since the whole-gadget callback has no
    // parameters for it; DrawRect then draws more than was asked.
    gadget->mDrawRectCallback = nullptr;
    gadget->DrawRect(5, 6, 2, 1);
    EXPECT_EQ(draws, (std::vector<cDrawCall>{{'r', {4, 5, 10, 5}}, {'d', {}}}));

    // Nothing is drawn while the owner is closed.
    draws.clear();
    window->mOpen = false;
    gadget->Draw();
    gadget->DrawRect(0, 0, 1, 1);
    // Opened again before the check, so that TearDown meets the window in its usual state whatever
    // the outcome.
    window->mOpen = true;
    EXPECT_TRUE(draws.empty());
}

// The callback's integer result is reduced to a yes or no: 5 for argument 7 counts as handled, 0
// for argument 8 does not. The window is passed on both as the requester and as the target, and
// the recorded arguments show that the callback ran each time.
TEST_F(ButtonTest, UserCallbackDecidesWhetherThePressIsHandled) {
    // Static, so that the lambda can use it without a capture; it is therefore emptied by hand at
    // the start.
    static std::vector<int32_t> seen;
    seen.clear();
    B gadget(window, 1);
    gadget.mUserCallback = [](cAIRequester* requester, B* g, int32_t argument, cAIRequester* target) -> int32_t {
        EXPECT_EQ(requester, target);
        EXPECT_EQ(g->mId, 1);
        seen.push_back(argument);
        return argument == 7 ? 5 : 0;
    };
    EXPECT_TRUE(gadget.CallUserCallback(window, 7));
    EXPECT_FALSE(gadget.CallUserCallback(window, 8));
    EXPECT_EQ(seen, (std::vector<int32_t>{7, 8}));
}

// An attachment is held in three places: the gadget's list, the child's parent gadget and the
// child's parent requester. Attaching must set all of them and detaching must clear all of them,
// or one side would keep a pointer to an object that may be gone.
TEST_F(ButtonTest, AttachAndDetachKeepBothSidesInStep) {
    B host(window, 1);
    cAIRequester* child = CreateRequesterEx(10, 10, 0, 0, 0x40000E, cWString(), nullptr, 0, 0);
    ASSERT_NE(child, nullptr);
    host.AttachRequester(child);
    ASSERT_EQ(host.mAttached.Count(), 1);
    EXPECT_EQ(host.mAttached[0], child);
    EXPECT_EQ(child->mParentGadget, &host);
    EXPECT_EQ(child->mParent, window);

    B other(window, 2);
    other.DetachRequester(child); // not attached there: nothing changes
    EXPECT_EQ(child->mParentGadget, &host);

    host.DetachRequester(child);
    EXPECT_EQ(host.mAttached.Count(), 0);
    EXPECT_EQ(child->mParentGadget, nullptr);
    EXPECT_EQ(child->mParent, nullptr);
    // Null is ignored and does not become a list entry.
    host.AttachRequester(nullptr);
    EXPECT_EQ(host.mAttached.Count(), 0);

    // A child that is destroyed while attached leaves the gadget's list.
    host.AttachRequester(child);
    // The host is still alive here, which it must be for the child to take itself out of the
    // host's list.
    delete child;
    EXPECT_EQ(host.mAttached.Count(), 0);
}

// The gadget is hover gadget, active input gadget and owner of images, text and a scroller at
// once, so a single delete shows that every global lets go and that each hook runs once. The
// records are static because the hooks are plain functions without captures.
TEST_F(ButtonTest, DestructionReleasesGlobalsRecordsAndCallsTheDestroyHookOnce) {
    static std::vector<std::pair<cAIRequester*, B*>> heard;
    static int32_t destroyed;
    static int32_t scrollersFreed;
    heard.clear();
    destroyed = 0;
    scrollersFreed = 0;
    auto listener = [](cAIRequester* requester, B* gadget) { heard.push_back({requester, gadget}); };
    GetActiveInputListeners().push_back(listener);
    // The scroller hook is one static for all gadgets, so the old value is kept and put back at
    // the end.
    auto* oldFree = B::sFreeScroller;
    B::sFreeScroller = [](cAIScroller*) { ++scrollersFreed; };

    auto* gadget = new B(window, 1);
    gadget->mImage = new cRGBABlock(3, 3);
    gadget->mSelectedImage = new cRGBABlock(2, 2);
    gadget->mText = new cAITextRecord;
    gadget->mText->mText = cWString(u"typed");
    gadget->mScroller = reinterpret_cast<cAIScroller*>(gadget); // only handed to the hook
    // The callback gets just this pointer, not the gadget, and counts through it; a result of 1
    // rules out a second call.
    gadget->mDestroyArgument = &destroyed;
    gadget->mDestroyCallback = [](void* argument) { ++*static_cast<int32_t*>(argument); };
    SetHoverGadget(gadget);
    SetActiveInputGadget(window, gadget);
    B bystander(window, 2);

    delete gadget;
    EXPECT_EQ(GetHoverGadget(), nullptr);
    EXPECT_EQ(GetActiveInputGadget(), nullptr);
    EXPECT_EQ(GetActiveInputRequester(), nullptr);
    // The first entry comes from making the gadget active, the second from its destruction, which
    // announces a change to no requester and no gadget.
    EXPECT_EQ(heard, (std::vector<std::pair<cAIRequester*, B*>>{{window, gadget}, {nullptr, nullptr}}));
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(scrollersFreed, 1);

    // Another gadget going leaves the globals it does not hold alone.
    SetHoverGadget(&bystander);
    // The gadget in the following block is created and destroyed while the bystander holds both
    // globals, so its destructor has to compare before it clears.
    SetActiveInputGadget(window, &bystander);
    { B other(window, 3); }
    EXPECT_EQ(GetHoverGadget(), &bystander);
    EXPECT_EQ(GetActiveInputGadget(), &bystander);
    // Both globals are released before the bystander goes out of scope.
    SetHoverGadget(nullptr);
    SetActiveInputGadget(nullptr, nullptr);

    auto& listeners = GetActiveInputListeners();
    // The plus sign turns the lambda into a function pointer, the form in which it can be compared
    // with the list's elements. Left in place, the listener would go on recording during later
    // tests.
    listeners.erase(std::remove(listeners.begin(), listeners.end(), +listener), listeners.end());
    B::sFreeScroller = oldFree;
}

// Grey channel of each row (or column) of a gradient drawn from x 0, y 0.
class GradientTest : public ButtonTest {
protected:
    // One channel is enough because the gradients read this way are grey, with red, green and blue
    // equal.
    std::vector<int32_t> Column(int32_t x, int32_t h) const {
        std::vector<int32_t> out;
        for (int32_t y = 0; y < h; ++y)
            out.push_back(At(x, y).g);
        return out;
    }
    std::vector<int32_t> Row(int32_t y, int32_t w) const {
        std::vector<int32_t> out;
        for (int32_t x = 0; x < w; ++x)
            out.push_back(At(x, y).g);
        return out;
    }
};

// With base 0x80 and light 32 the ends are 0xa0 and 0x60. The plain gradient splits at h / 2: for
// height 5, two rows run from 0xa0 to 0x80 and three from 0x80 to 0x60. Mirrored, the first third
// falls to 0x80 and the rest climbs from 0x60 back to 0x80: for height 9 the last six rows step by
// 32 / 5, cut to whole numbers, giving 0x60, 0x66, 0x6c. Pressed swaps the ends, and the mirrored
// pressed case follows the plain split.
TEST_F(GradientTest, VerticalRowsFollowTheSchemeLightAndMirror) {
    struct cCase {
        uint8_t mirror;
        bool pressed;
        int32_t h;
        std::vector<int32_t> rows;
    } cases[] = {
        {0, false, 1, {0xa0}},
        {0, false, 4, {0xa0, 0x80, 0x80, 0x60}},
        {0, true, 4, {0x60, 0x80, 0x80, 0xa0}},
        {0, false, 5, {0xa0, 0x80, 0x80, 0x70, 0x60}},
        {1, true, 3, {0x60, 0x80, 0xa0}},
        {1, false, 9, {0xa0, 0x90, 0x80, 0x60, 0x66, 0x6c, 0x73, 0x79, 0x80}},
    };
    GetColorScheme().mLight = 32;
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mirror " << int(c.mirror) << " pressed " << c.pressed << " h " << c.h);
        GetColorScheme().mMirror = c.mirror;
        Paint({0, 0, 0, 0xff});
        auto gadget = Make(0);
        // Column 5 lies inside any rounded corner.
        gadget->FillGradientVertical(0xff808080, 0, 0, 10, c.h, c.pressed);
        EXPECT_EQ(Column(5, c.h), c.rows);
        EXPECT_EQ(At(5, c.h).a, 0xff);
        EXPECT_EQ(At(5, c.h).g, 0); // nothing below the area
        EXPECT_EQ(At(10, 0).g, 0);  // nor right of it
        EXPECT_EQ(At(5, 0).a, 0xff);
    }
}

// Pixels left out by the rounding keep the black ground, so a 0 in a row marks the inset. The
// width of 10 leaves columns 3 to 6 in row 3, and columns 1 to 8 in row 4.
TEST_F(GradientTest, MirroredLowerPartIsRoundedUnderTheBrightThird) {
    GetColorScheme().mLight = 32;
    GetColorScheme().mMirror = 1;
    Paint({0, 0, 0, 0xff});
    auto gadget = Make(0);
    gadget->FillGradientVertical(0xff808080, 0, 0, 10, 9, false);
    // t = 3: rows 3 and 4 are inset by 3 and 1 pixels on both sides, row 5 is full.
    EXPECT_EQ(Row(3, 10), (std::vector<int32_t>{0, 0, 0, 0x60, 0x60, 0x60, 0x60, 0, 0, 0}));
    EXPECT_EQ(Row(4, 10), (std::vector<int32_t>{0, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0}));
    EXPECT_EQ(Row(5, 10), std::vector<int32_t>(10, 0x6c));
    EXPECT_EQ(Row(2, 10), std::vector<int32_t>(10, 0x80));
}

// The same ramps as in the vertical case, now from column to column. The fifth value of the plain
// row is ground and shows that the fill stops after four columns.
TEST_F(GradientTest, HorizontalRunsAlongColumnsWithoutInset) {
    GetColorScheme().mLight = 32;
    Paint({0, 0, 0, 0xff});
    auto gadget = Make(0);
    gadget->FillGradientHorizontal(0xff808080, 0, 0, 4, 3, false);
    for (int32_t y = 0; y < 3; ++y)
        EXPECT_EQ(Row(y, 5), (std::vector<int32_t>{0xa0, 0x80, 0x80, 0x60, 0}));

    GetColorScheme().mMirror = 1;
    Paint({0, 0, 0, 0xff});
    gadget->FillGradientHorizontal(0xff808080, 0, 0, 9, 2, false);
    // Column 3 is the first of the dark part, where the vertical form would be inset; here both of
    // its rows are filled.
    EXPECT_EQ(Column(3, 2), (std::vector<int32_t>{0x60, 0x60}));
    EXPECT_EQ(Row(0, 9), (std::vector<int32_t>{0xa0, 0x90, 0x80, 0x60, 0x66, 0x6c, 0x73, 0x79, 0x80}));
}

// The pixel lists blue, green, red, alpha, while the colour is written as ARGB. In the first row
// 32 is added: 0x08 becomes 0x28, 0x10 becomes 0x30 and 0xf0 stops at 0xff. In the last row 32 is
// taken away: blue and green stop at 0 and red becomes 0xd0. The ground has alpha 0, so the 0xff
// found comes from the fill.
TEST_F(GradientTest, ChannelsClampAndAlphaStays) {
    GetColorScheme().mLight = 32;
    Paint({0, 0, 0, 0});
    auto gadget = Make(0);
    gadget->FillGradientVertical(0xfff01008, 0, 0, 2, 4, false);
    EXPECT_EQ(At(0, 0), (cRGBAPixel{0x28, 0x30, 0xff, 0xff}));
    EXPECT_EQ(At(1, 1), (cRGBAPixel{0x08, 0x10, 0xf0, 0xff}));
    EXPECT_EQ(At(1, 3), (cRGBAPixel{0x00, 0x00, 0xd0, 0xff}));

    // Areas partly or wholly off the surface are cut, and empty ones draw nothing.
    gadget->FillGradientVertical(0xff808080, -5, -5, 100, 100, false);
    gadget->FillGradientHorizontal(0xff808080, 35, 25, 100, 100, true);
    gadget->FillGradientVertical(0xff808080, 0, 0, 0, 5, false);
    B orphan(nullptr, 1);
    orphan.FillGradientVertical(0xff808080, 0, 0, 5, 5, false);
    // This corner still had alpha 0 before the oversized fills, so 0xff proves that they were cut
    // to the surface and not dropped.
    EXPECT_EQ(At(39, 29).a, 0xff);
}

} // namespace
