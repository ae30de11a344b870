/*
 * Checks the requester frame by building real requesters with fake icons and comparing gadget
 * rectangles, flag words, pixels, pointer shapes and event sequences with literal values.
 * FrameCallback plays the owner: it records event codes in gFrameEvents, copies cursor queries to
 * gQuery and answers with values the tests set beforehand. These globals are shared, so the
 * fixture resets the answers before a test and returns scale, seams, input state and colours to
 * their defaults after it. Tests that need a docked requester store a dummy pointer in mBin, which
 * has to be null again before the requester is deleted.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/internal/test_helpers.h"
#include "gui/layout_rect.h"
#include "gui/requester.h"
#include "gui/toolkit_seams.h"
#include "image/rgba_block.h"

namespace {

// Icons of distinct widths, so a gadget's place tells which icon it was given; the scale-2 variants are twice as
// wide.
const std::map<std::string, int32_t> kIconWidths = {
    {"SystemClose", 11},     {"SystemIconify", 12},     {"SystemMaximize", 13},   {"SystemUserUI", 14},
    {"SystemCollapsed", 15}, {"SystemUncollapsed", 16}, {"SystemMiniSlider", 17}, {"SystemCheck", 18},
};
// Owns the icons handed out as raw pointers. Entries stay at the same address until TearDown
// clears the map, which lets a test compare a gadget's image with the icon it was copied from.
std::map<std::string, std::unique_ptr<cRGBABlock>> gIcons;

// Builds an icon on first request and returns the same one afterwards. The key is the full file
// name, so both scale variants of an icon get their own entry.
cRGBABlock* FakeIcon(const cWString& name) {
    std::string text = Narrow(name);
    auto& slot = gIcons[text];
    if (slot)
        return slot.get();
    int32_t factor = 1;
    // The longer ending is tested first, because "-x2.dip" also ends in the four characters that
    // the other branch cuts off. "SystemClose-x2.dip" becomes "SystemClose" with factor 2, giving
    // an icon 22 wide.
    if (text.size() > 7 && text.compare(text.size() - 7, 7, "-x2.dip") == 0) {
        factor = 2;
        text.resize(text.size() - 7);
    } else if (text.size() > 4) {
        text.resize(text.size() - 4);
    }
    // An unknown name returns null, as a missing icon would. Its map entry stays empty, so a
    // repeated request comes back here.
    const auto width = kIconWidths.find(text);
    if (width == kIconWidths.end())
        return nullptr;
    slot = std::make_unique<cRGBABlock>(width->second * factor, 11);
    return slot.get();
}

std::vector<uint32_t> gFrameEvents;
// Returned for every event code. 0 makes the owner refuse event 133, while 1 lets Expand go on.
int64_t gFrameAnswer = 1;
int32_t gCursorShape = -1;
cAICursorQuery gQuery;

// The query is copied before the shape is written, so gQuery shows what the frame code sent and
// not the answer.
int64_t FrameCallback(cAIRequester*, uint32_t code, void* data) {
    gFrameEvents.push_back(code);
    if (code == 127) {
        auto* query = static_cast<cAICursorQuery*>(data);
        gQuery = *query;
        query->shape = gCursorShape;
    }
    return gFrameAnswer;
}

// Both corners are inclusive, as in the gadgets themselves: {186, 2, 199, 23} is 14 pixels wide
// and 22 high.
struct cRect {
    int32_t x1, y1, x2, y2;
    bool operator==(const cRect&) const = default;
};
cRect RectOf(const cAIButton* gadget) {
    return {gadget->mX1, gadget->mY1, gadget->mX2, gadget->mY2};
}
// GoogleTest finds this by argument-dependent lookup and prints coordinates in failure messages
// instead of raw bytes.
void PrintTo(const cRect& r, std::ostream* os) {
    *os << "(" << r.x1 << "," << r.y1 << ")-(" << r.x2 << "," << r.y2 << ")";
}

class RequesterFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        gFrameEvents.clear();
        gFrameAnswer = 1;
        gCursorShape = -1;
        // Installed before a test creates its requester, so icons loaded during creation are fakes
        // as well.
        SetThemeIconLoader(FakeIcon);
    }
    void TearDown() override {
        // Also removes requesters left over when a fatal assertion ended a test early. The loop
        // ends because deleting a requester takes it off the registry.
        while (GetRequesterRegistry().Count() > 0) {
            auto* requester = static_cast<cAIRequester*>(GetRequesterRegistry().Last());
            // The bin may be a dummy buffer, which must not be treated as a real one during
            // deletion.
            requester->mBin = nullptr;
            delete requester;
        }
        // The loader is removed before its icons are freed. Gadgets hold copies, and the
        // requesters are gone by now anyway.
        SetThemeIconLoader(nullptr);
        gIcons.clear();
        SetUiScale(1);
        ResetToolkitSeams();
        ResetInputState();
        GetColorScheme().ResetToDefaults();
    }

    // A titled requester of the inner size with every title-bar button, a sizing handle and an inner drag area.
    static cAIRequester* MakeFramed(int32_t width, int32_t height, uint32_t extraFlags = 0) {
        using R = cAIRequester;
        const uint32_t flags = R::kCreateMaximiseGadget | R::kCreateRestoreGadget | R::kCreateTitleButton |
                               R::kCreateCollapsible | R::kCreateSizable | extraFlags;
        cAIRequester* r = CreateRequesterEx(width, height, 50, 60, flags, cWString(u"Title"), FrameCallback, 0, 0);
        // Appended after creation, so the inner drag area gets its rectangle from the next
        // LayoutSystemGadgets call, which a test has to make itself if it looks at it.
        r->mSystemGadgets.Append(new cAIButton(r, R::kInnerDragGadget, 9999));
        return r;
    }
    static cAIButton* Gadget(const cAIRequester* r, int32_t id) { return cAIRequester::FindGadget(r, id); }
};

TEST_F(RequesterFrameTest, SystemGadgetsAreLaidOutAtEachScale) {
    using R = cAIRequester;
    // The expected places follow from the icon widths. At scale 1 the close button spans 199 - 11
    // - 2 = 186 to 199, the next right edge is 186 - 4 = 182, and the restore button starts at 182
    // - 12 - 2 = 168. At scale 2 the icon is 22 wide and the gap 6 + 1, so the close button starts
    // at 175 and the next right edge is 168.
    struct cCase {
        int32_t scale;
        cRect close, restore, maximise, user, collapse, title, labelClip, innerDrag, sizing;
    };
    // Inner 200 x 100 pixels. Scale 1: frame 202 x 125, insets 1 and 24; scale 2: frame 204 x 150, insets 2, 48.
    const cCase cases[] = {
        {1,
         {186, 2, 199, 23},
         {168, 2, 182, 23},
         {149, 2, 164, 23},
         {129, 2, 145, 23},
         {108, 2, 125, 23},
         {2, 2, 199, 23},
         {3, 2, 101, 23},
         {2, 24, 199, 122},
         {199, 122, 201, 124}},
        {2,
         {175, 4, 199, 47},
         {142, 4, 168, 47},
         {107, 4, 135, 47},
         {70, 4, 100, 47},
         {31, 4, 63, 47},
         {4, 4, 199, 47},
         {6, 4, 18, 47},
         {4, 48, 199, 145},
         {201, 147, 203, 149}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.scale);
        SetUiScale(c.scale);
        cAIRequester* r = MakeFramed(200, 100);
        // Cleared on purpose, so that the check further down proves the layout set the flag again.
        r->mFlags &= ~R::kSizable;
        r->LayoutSystemGadgets();

        EXPECT_EQ(r->mCursorHandler, &RequesterFrameCursor);
        EXPECT_EQ(RectOf(Gadget(r, R::kCloseGadget)), c.close);
        EXPECT_EQ(RectOf(Gadget(r, R::kRestoreGadget)), c.restore);
        EXPECT_EQ(RectOf(Gadget(r, R::kMaximiseGadget)), c.maximise);
        EXPECT_EQ(RectOf(Gadget(r, R::kTitleButtonGadget)), c.user);
        EXPECT_EQ(RectOf(Gadget(r, R::kCollapseGadget)), c.collapse);
        EXPECT_EQ(RectOf(Gadget(r, R::kTitleGadget)), c.title);
        const cAIButton* title = Gadget(r, R::kTitleGadget);
        EXPECT_EQ((cRect{title->mLabelClipX1, title->mLabelClipY1, title->mLabelClipX2, title->mLabelClipY2}),
                  c.labelClip);
        EXPECT_EQ(title->mHasLabelClip, 1);
        EXPECT_EQ(RectOf(Gadget(r, R::kInnerDragGadget)), c.innerDrag);
        EXPECT_EQ(RectOf(Gadget(r, R::kSizingGadget)), c.sizing);

        // Flags, colours and icons: each button holds its own copy of its icon.
        EXPECT_EQ(Gadget(r, R::kCloseGadget)->mFlags, 0x400800u);
        for (int32_t id : {R::kRestoreGadget, R::kMaximiseGadget, R::kTitleButtonGadget, R::kCollapseGadget}) {
            EXPECT_EQ(Gadget(r, id)->mFlags, 0x400808u) << id;
            EXPECT_EQ(Gadget(r, id)->mColor, GetSchemeColor(14)) << id;
        }
        const cAIButton* close = Gadget(r, R::kCloseGadget);
        ASSERT_NE(close->mImage, nullptr);
        // The pointers must differ, or laying out again would delete an icon that gIcons owns. The
        // name depends on the scale, because the doubled interface loads the -x2 file.
        EXPECT_NE(close->mImage, gIcons[c.scale == 1 ? "SystemClose.dip" : "SystemClose-x2.dip"].get());
        EXPECT_EQ(title->mFlags, 0x80Au);
        EXPECT_EQ(Gadget(r, R::kInnerDragGadget)->mFlags, 0x18000u);
        EXPECT_EQ(Gadget(r, R::kSizingGadget)->mFlags, 0x208010u);
        EXPECT_EQ(Gadget(r, R::kSizingGadget)->mImage, nullptr);
        EXPECT_NE(r->mFlags & R::kSizable, 0u); // the sizing handle makes it sizable again

        // Laying out again gives the same places (icons are replaced, not stacked).
        r->LayoutSystemGadgets();
        EXPECT_EQ(RectOf(Gadget(r, R::kCollapseGadget)), c.collapse);
        delete r;
    }
}

TEST_F(RequesterFrameTest, CollapseGadgetFollowsWidthAndCollapsedState) {
    using R = cAIRequester;
    struct cCase {
        int32_t innerWidth;
        bool collapsed;
        bool shown;
        int32_t iconWidth;
    };
    // 49 and 50 lie on either side of the width limit. The two cases at 50 tell the collapsed
    // states apart by icon width, 15 against 16.
    const cCase cases[] = {{49, false, false, 0}, {50, false, true, 15}, {50, true, true, 16}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.innerWidth);
        cAIRequester* r = MakeFramed(c.innerWidth, 40);
        cAIButton* collapse = Gadget(r, R::kCollapseGadget);
        collapse->mFlags = cAIButton::kHidden | cAIButton::kPointerTransparent; // as a narrower layout left it
        r->mCollapsed = c.collapsed;
        r->LayoutSystemGadgets();
        const cAIButton* title = Gadget(r, R::kTitleGadget);
        if (!c.shown) {
            EXPECT_EQ(RectOf(collapse), (cRect{0, 0, 1, 1}));
            // Only these two bits are compared, because the hidden branch adds them and leaves the
            // others alone.
            EXPECT_EQ(collapse->mFlags & 0x8010u, 0x8010u);
            // The title's label ends where the user button leaves off.
            EXPECT_EQ(title->mLabelClipX2, Gadget(r, R::kTitleButtonGadget)->mX1 - 1 - 3 - 3);
        } else {
            EXPECT_EQ(collapse->mFlags, 0x400808u);
            ASSERT_NE(collapse->mImage, nullptr);
            EXPECT_EQ(collapse->mImage->Width(), c.iconWidth);
            EXPECT_EQ(collapse->mX2, Gadget(r, R::kTitleButtonGadget)->mX1 - 3 - 1);
            // With inclusive edges the difference is the icon width plus 2, so the button is 3
            // pixels wider than its icon.
            EXPECT_EQ(collapse->mX2 - collapse->mX1, c.iconWidth + 2);
        }
        delete r;
    }

    // Without a title gadget the width does not matter.
    cAIRequester* untitled = CreateRequesterEx(30, 40, 0, 20, R::kCreateNoTitleGadget | R::kCreateCollapsible,
                                               cWString(), FrameCallback, 0, 0);
    untitled->LayoutSystemGadgets();
    // An inner width of 30 is under the limit, yet the gadget has its normal button flags, since
    // the limit applies only next to a title.
    EXPECT_EQ(Gadget(untitled, R::kCollapseGadget)->mFlags, 0x400808u);
}

TEST_F(RequesterFrameTest, SpecialFrameGadgetsTakeTheirFixedLooks) {
    cAIRequester* r =
        CreateRequesterEx(200, 100, 0, 20, cAIRequester::kCreateNoTitleGadget, cWString(), FrameCallback, 0, 0);
    // Every case starts from the rectangle (10,20)-(40,30), so a coordinate that differs in the
    // expected one was set by the layout. The vertical line, for instance, moves its right edge to
    // 10 and keeps its height.
    struct cCase {
        int32_t id;
        uint32_t flags;
        uint8_t border;
        uint32_t flagsAfter;
        cRect rect;
        int32_t imageWidth;         // mImage, 0 for none
        int32_t selectedImageWidth; // mSelectedImage, 0 for none
    };
    const cCase cases[] = {
        {100, 0x20000 | 0x8000 | 0x4 | 0x40, 0, 0x28000, {10, 20, 40, 21}, 0, 0}, // horizontal frame line
        {101, 0x40000 | 0x8000 | 0x1000, 0, 0x48000, {10, 20, 10, 30}, 0, 0},     // vertical frame line
        {102, 0x80000, 1, 0x20080042, {10, 20, 30, 36}, 17, 0},                   // mini slider, bordered scheme
        {103, 0x80000, 0, 0x20480842, {10, 20, 30, 36}, 17, 0},                   // mini slider
        {104, 0x80000 | 0x10, 0, 0x80010, {10, 20, 40, 30}, 0, 0},                // hidden: untouched
        {105, 0x100000 | 0x4 | 0x2, 0, 0x14100102, {10, 20, 30, 36}, 0, 18},      // check button
        {106, 0x80 | 0x2, 0, 0x82, {10, 20, 40, 36}, 0, 0},                       // text field
        {cAIRequester::kSizingOffGadget, 0x2, 0, 0x408018, {186, 109, 199, 122}, 0, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.id);
        auto* gadget = new cAIButton(r, c.id, 5000 + c.id);
        r->mSystemGadgets.Append(gadget);
        gadget->mFlags = c.flags;
        gadget->mX1 = 10;
        gadget->mY1 = 20;
        gadget->mX2 = 40;
        gadget->mY2 = 30;
        // Decides between the two mini slider flag words. It is set before the layout because the
        // scheme is read there.
        GetColorScheme().mBorder = c.border;
        // Set anew for each case, so that the sizing-off gadget has a flag to clear.
        r->mFlags |= cAIRequester::kSizable;
        r->LayoutSystemGadgets();
        EXPECT_EQ(gadget->mFlags, c.flagsAfter);
        EXPECT_EQ(RectOf(gadget), c.rect);
        EXPECT_EQ(gadget->mImage != nullptr ? gadget->mImage->Width() : 0, c.imageWidth);
        EXPECT_EQ(gadget->mSelectedImage != nullptr ? gadget->mSelectedImage->Width() : 0, c.selectedImageWidth);
        // A check button is given the user value 1 by the layout.
        if (c.id == 105) {
            EXPECT_EQ(gadget->mUserValue, 1);
        }
        if (c.id == cAIRequester::kSizingOffGadget) {
            EXPECT_EQ(r->mFlags & cAIRequester::kSizable, 0u);
        }
        // Removes the gadget of this case, so the next layout handles just the new one and a
        // sizing-off gadget cannot affect another case.
        cAIRequester::DeleteSystemGadgets(r);
    }
}

TEST_F(RequesterFrameTest, TitleGradientFollowsDockingAndSelection) {
    using R = cAIRequester;
    cColorScheme& scheme = GetColorScheme();
    // The channel values are picked so that a shift of 32 hits both limits: 0xf0 + 32 stops at
    // 0xff, and 0x10 - 32 stops at 0.
    scheme.SetColor(11, 0xfff0f010);
    scheme.SetColor(12, 0xff204060);
    scheme.mLight = 32;
    // Stands in for a bin. The title code only compares the pointer with null, so the contents do
    // not matter.
    alignas(8) static char fakeBin[16];

    struct cCase {
        const char* name;
        bool docked;
        bool selected;
        uint32_t top;
        // In the docked case row 5 is halfway between the ends: (0xf0 * 128 + 0xff * 128) >> 8 =
        // 0xf7, and blue goes from 0x10 to 0x30 by way of 0x20.
        std::vector<std::pair<int32_t, uint32_t>> rows; // row, colour of its pixels
    };
    // Free: 22 rows from the top colour down to top - light (not below 0). Docked: 11 rows from the top colour up to
    // top + light (not above 255), the rest transparent. Row 7 of 22 mixes with weight 85/256, row 5 of 11 with 128.
    const cCase cases[] = {
        {"free selected", false, true, 0xff204060, {{0, 0xff204060}, {7, 0xff153555}, {21, 0xff002040}}},
        {"free unselected", false, false, 0xfff0f010, {{0, 0xfff0f010}, {21, 0xffd0d000}}},
        {"docked", true, true, 0xfff0f010, {{0, 0xfff0f010}, {5, 0xfff7f720}, {10, 0xffffff30}, {11, 0}, {21, 0}}},
        {"docked unselected", true, false, 0xfff0f010, {{0, 0xfff0f010}, {10, 0xffffff30}, {11, 0}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAIRequester* r = MakeFramed(200, 100);
        r->mBin = c.docked ? reinterpret_cast<cAIReqBin*>(fakeBin) : nullptr;
        if (!c.selected)
            r->mFlags |= R::kFrameVariant2;
        r->LayoutSystemGadgets();
        const cAIButton* title = Gadget(r, R::kTitleGadget);
        EXPECT_EQ(title->mColor, c.top);
        const cRGBABlock* image = title->mImage;
        ASSERT_NE(image, nullptr);
        // The image has to cover the title's inclusive width exactly, 198 pixels for this frame.
        ASSERT_EQ(image->Width(), title->mX2 - title->mX1 + 1);
        ASSERT_EQ(image->Height(), 22);
        for (const auto& [row, colour] : c.rows) {
            // The first and last columns are compared to show that the colour runs across the
            // whole row.
            EXPECT_EQ(Argb(image->At(0, row)), colour) << "row " << row;
            EXPECT_EQ(Argb(image->At(image->Width() - 1, row)), colour) << "row " << row;
        }
        // Must come before the delete, for the buffer is no bin that a requester could be removed
        // from.
        r->mBin = nullptr;
        delete r;
    }
}

TEST_F(RequesterFrameTest, BareFrameCursorZones) {
    // Differs from the shapes 8 to 11 of the sizing zones, so falling back cannot be mistaken for
    // a zone.
    constexpr int32_t kDefault = 1;
    // Frame 202 x 125: (x, y, free shape, docked shape).
    struct cCase {
        int32_t x, y, free, docked;
    };
    // Points sit on the zone limits and just past them. The right edge starts at 202 - 5 = 197, so
    // 197 resizes and 196 does not; the bottom edge starts at 125 - 5 = 120. At the lower left, y
    // = 116 belongs to the corner while 115 is still the left edge. 202 and 125 themselves count
    // as inside.
    const cCase cases[] = {
        {0, 0, 11, kDefault},
        {4, 10, 11, kDefault},
        {9, 4, 11, kDefault},
        {5, 5, kDefault, kDefault},
        {202, 0, 10, kDefault},
        {192, 5, 10, kDefault},
        {197, 9, 10, kDefault},
        {202, 125, 11, 9},
        {192, 120, 11, 9},
        {197, 115, 11, 9},
        {0, 125, 10, 9},
        {4, 116, 10, 9},
        {9, 120, 10, 9},
        {4, 115, 8, kDefault},
        {0, 60, 8, kDefault},
        {197, 60, 8, kDefault},
        {196, 60, kDefault, kDefault},
        {100, 4, 9, kDefault},
        {100, 5, kDefault, kDefault},
        {100, 120, 9, 9},
        {100, 119, kDefault, kDefault},
        {203, 60, kDefault, kDefault},
        {100, 126, kDefault, kDefault},
    };
    alignas(8) static char fakeBin[16];
    cAIRequester* r = MakeFramed(200, 100);
    ASSERT_EQ(r->mWidth, 202);
    ASSERT_EQ(r->mHeight, 125);
    // Without its system gadgets the frame is bare, so the lookup by position finds nothing and
    // the zones decide.
    cAIRequester::DeleteSystemGadgets(r);
    r->mDefaultCursor = kDefault;
    gFrameEvents.clear();
    for (const cCase& c : cases) {
        r->mBin = nullptr;
        EXPECT_EQ(RequesterFrameCursor(r, nullptr, c.x, c.y), c.free) << c.x << "," << c.y << " free";
        r->mBin = reinterpret_cast<cAIReqBin*>(fakeBin);
        EXPECT_EQ(RequesterFrameCursor(r, nullptr, c.x, c.y), c.docked) << c.x << "," << c.y << " docked";
    }
    r->mBin = nullptr;

    // Not sizable, collapsed or maximised: the default everywhere.
    struct cState {
        uint32_t clearFlags;
        bool collapsed, maximised;
    };
    for (const cState& s :
         {cState{cAIRequester::kSizable, false, false}, cState{0, true, false}, cState{0, false, true}}) {
        // The flag is set again before it is cleared, so each state blocks resizing for one reason
        // alone.
        r->mFlags = (r->mFlags | cAIRequester::kSizable) & ~s.clearFlags;
        r->mCollapsed = s.collapsed;
        r->mMaximised = s.maximised;
        EXPECT_EQ(RequesterFrameCursor(r, nullptr, 0, 0), kDefault);
    }
    // Over the bare frame the owner is not consulted, whichever zone the pointer is in.
    EXPECT_TRUE(gFrameEvents.empty());
}

TEST_F(RequesterFrameTest, GadgetUnderThePointerAsksTheOwner) {
    cAIRequester* r = MakeFramed(200, 100);
    r->mDefaultCursor = 3;
    auto* gadget = new cAIButton(r, 7, 7777);
    r->mGadgets.Append(gadget);
    gadget->mX1 = 20;
    gadget->mY1 = 40;
    gadget->mX2 = 60;
    gadget->mY2 = 60;
    gadget->mUserValue = 42;
    // Shows up as modifiers == 2 in the query below.
    GetInputState().ctrlDown = 1;
    gFrameEvents.clear();

    gCursorShape = 17;
    // The null gadget makes the function search by position. (25,45) less the gadget's corner
    // (20,40) gives the (5,5) the owner sees.
    EXPECT_EQ(RequesterFrameCursor(r, nullptr, 25, 45), 17); // found by position
    EXPECT_EQ(gQuery.requester, r);
    EXPECT_EQ(gQuery.gadget, 7);
    EXPECT_EQ(gQuery.x, 5);
    EXPECT_EQ(gQuery.y, 5);
    EXPECT_EQ(gQuery.modifiers, 2);
    EXPECT_EQ(gQuery.userValue, 42);

    gCursorShape = -1; // the owner keeps the default
    // Here the gadget is passed in, so no search is needed, but the owner is still asked, as the
    // second 127 shows.
    EXPECT_EQ(RequesterFrameCursor(r, gadget, 30, 50), 3);
    EXPECT_EQ(gFrameEvents, (std::vector<uint32_t>{127, 127}));
}

TEST_F(RequesterFrameTest, ExpandRestoresTheSizeItWasCollapsedAt) {
    using R = cAIRequester;
    cAIRequester* r = MakeFramed(300, 200);
    const int32_t frameWidth = r->mWidth;
    const int32_t frameHeight = r->mHeight;
    const int32_t x = r->mX;
    const int32_t y = r->mY;
    // Collapsed to the title bar the way the collapse does it.
    r->mCollapsed = true;
    // At scale 1 the height is 2 * 2 + 22 = 26, the title bar with its borders. The width stays,
    // so just the height has to come back.
    ASSERT_TRUE(r->ApplyBounds(x, y, frameWidth, 2 * UiScale(2) + UiScale(22)));
    ASSERT_NE(r->mInnerHeight, 200);
    EXPECT_EQ(r->mSavedHeight, 200); // the collapsed size is never taken as the one to return to

    // Refused: it stays collapsed.
    gFrameEvents.clear();
    // A refusal must leave no trace beyond the question itself: one event 133 and no change of
    // bounds.
    gFrameAnswer = 0;
    r->Expand();
    EXPECT_TRUE(r->mCollapsed);
    EXPECT_EQ(gFrameEvents, (std::vector<uint32_t>{133}));

    gFrameEvents.clear();
    gFrameAnswer = 1;
    r->Expand();
    EXPECT_FALSE(r->mCollapsed);
    EXPECT_EQ(r->mInnerWidth, 300);
    EXPECT_EQ(r->mInnerHeight, 200);
    EXPECT_EQ(r->mWidth, frameWidth);
    EXPECT_EQ(r->mHeight, frameHeight);
    EXPECT_EQ(r->mX, x);
    EXPECT_EQ(r->mY, y);
    ASSERT_NE(r->mBackBuffer, nullptr);
    EXPECT_EQ(r->mBackBuffer->Height(), frameHeight);
    // 133 asks, 122 and 123 belong to the change of bounds, and 135 reports the finished
    // expansion, so it has to come last.
    EXPECT_EQ(gFrameEvents, (std::vector<uint32_t>{133, 122, 123, 135}));

    // Not collapsed, or not collapsible: nothing is asked.
    gFrameEvents.clear();
    // The first call finds the requester expanded already. The second finds it collapsed but
    // without kCollapsible, and either condition ends Expand before event 133.
    r->Expand();
    r->mCollapsed = true;
    r->mFlags &= ~R::kCollapsible;
    r->Expand();
    EXPECT_TRUE(gFrameEvents.empty());
}

TEST_F(RequesterFrameTest, ExpandingAMaximisedRequesterMaximisesAgainAndKeepsItsNormalRect) {
    cAIRequester* r = MakeFramed(300, 200, cAIRequester::kCreateMaximiseGadget);
    // The state is set by hand, with a saved position unlike the one it was created at, so an
    // overwritten rectangle would be noticed.
    r->mMaximised = true;
    r->mCollapsed = true;
    r->mSavedX = 11;
    r->mSavedY = 22;
    r->mSavedWidth = 300;
    r->mSavedHeight = 200;
    gFrameEvents.clear();
    r->Expand();
    EXPECT_FALSE(r->mCollapsed);
    EXPECT_TRUE(r->mMaximised);
    // Up to 123 this matches a normal expansion. The four events before the closing 135 come from
    // restoring and maximising again.
    EXPECT_EQ(gFrameEvents, (std::vector<uint32_t>{133, 122, 123, 121, 105, 120, 105, 135}));
    // The rectangle survives that round trip because Expand puts its copies back afterwards.
    EXPECT_EQ(r->mSavedX, 11);
    EXPECT_EQ(r->mSavedY, 22);
    EXPECT_EQ(r->mSavedWidth, 300);
    EXPECT_EQ(r->mSavedHeight, 200);
}

} // namespace
