// Gadget creation by kind (flags, label placement, sizes, images) and the operations that address a gadget by its
// identifier, on a framed requester of the headless main window.
#include "gui/gadget_ops.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/wide_string_list.h"
#include "gui/button.h"
#include "gui/color_scheme.h"
#include "gui/internal/screen_test_support.h"
#include "image/rgba_block.h"

namespace {

using B = cAIButton;

// Every icon the gadgets ask for is a 2 x 2 image; the names asked for are kept.
std::vector<std::u16string> gIconNames;
// The loader hands out the address of this one static object for each name, so it outlives the
// gadgets of a test and a caller must not delete it.
cRGBABlock gIcon(2, 2);
// Records the name before answering, so repeated requests appear repeatedly and in the order they
// were made. Tests that look at the names clear the list first.
cRGBABlock* LoadAnyIcon(const cWString& name) {
    gIconNames.emplace_back(name.View());
    return &gIcon;
}

// Draw calls seen by CountDraw since SetUp, which resets it to zero. The last test also uses its
// address as an arbitrary user data pointer, where the count itself plays no part.
int gDraws = 0;
// Installed as a gadget's mDrawCallback after the gadget exists, so the drawing done at creation
// is not counted and the first operation starts from zero.
void CountDraw(cAIRequester*, cAIButton*) {
    ++gDraws;
}

// Reads the back buffer in frame pixels, so callers add mInnerLeft and mInnerTop to reach the
// inner area. The channels are packed as ARGB: ff, 11, 22, 33 gives 0xff112233. Each channel is
// widened to uint32_t before its shift, because 0xff << 24 does not fit a signed int.
uint32_t PixelAt(const cAIRequester* r, int32_t x, int32_t y) {
    const cRGBAPixel p = r->mBackBuffer->At(x, y);
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

// Fixture that routes theme icon requests to LoadAnyIcon for the length of one test and builds
// framed requesters. The two globals above are reset for each test, so no test depends on what an
// earlier one drew or loaded.
class GadgetOpsTest : public cRequesterScreenTest {
protected:
    // The base runs first and the loader goes in last, so whatever the base asks for while setting
    // up is not recorded in gIconNames.
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        gIconNames.clear();
        gDraws = 0;
        SetThemeIconLoader(&LoadAnyIcon);
    }
    // Mirrors SetUp in reverse: the loader is taken out before the base tears its screen down, so
    // later icon requests no longer reach gIconNames.
    void TearDown() override {
        SetThemeIconLoader(nullptr);
        cRequesterScreenTest::TearDown();
    }
    // A framed requester whose inner area starts at (mInnerLeft, mInnerTop) of its frame.
    cAIRequester* Make(int32_t width = 300, int32_t height = 200) {
        // The width and height are those of the inner area; the frame is added around them, which
        // is why mWidth exceeds the value passed here. The requester sits at (20, 40), so screen
        // coordinates differ from frame coordinates and a mix-up of the two shows.
        cAIRequester* r = CreateRequesterEx(width, height, 20, 40, 0, u"Ops", Accept, 0, 0);
        EXPECT_NE(r, nullptr);
        EXPECT_TRUE(r->mOpen);
        // Tests add mInnerTop to turn inner coordinates into frame coordinates. With an offset of
        // 0 they could not tell the two apart, so a requester without that offset fails here.
        EXPECT_GT(r->mInnerTop, 0);
        return r;
    }
    // The last two values are a width and a height, not a right and bottom edge: Rect(1, 1, 20,
    // 10) covers x from 1 to 20. A width or height of 0 asks the add entries for the preset size.
    static cIntRect Rect(int32_t x, int32_t y, int32_t w, int32_t h) {
        cIntRect rect;
        rect.Set(x, y, w, h);
        return rect;
    }
};

// One gadget kind with what a new gadget of it must hold. The flags are compared as whole words,
// not masked, so a preset that gains or loses a bit fails its row. The default sizes apply just
// when the rectangle's size is 0, and are multiplied by the scale.
struct cKindCase {
    const char* name;
    std::function<int32_t(cAIRequester*, const cIntRect&)> add; // a rect entry; answers 0 or 'null'
    int32_t kind;
    uint32_t flags;
    uint32_t labelFlags;
    int32_t defaultWidth; // units
    int32_t defaultHeight;
    std::vector<std::u16string> icons; // the preset's images, asked for at scale 1
};

TEST_F(GadgetOpsTest, EveryKindGetsItsFlagsLabelPlacementSizeAndImagesAtScalesOneAndTwo) {
    // Fourteen rows, each run at two scales with and without a size, give 56 requesters. Two rows
    // show an argument at work: transparent text is plain text plus flag 0x8000, and aligned text
    // passes 0x1 | 0x80, which maps to label bits 0x400 | 0x80 = 0x480.
    const std::vector<cKindCase> cases = {
        {"action",
         [](cAIRequester* r, const cIntRect& c) { return r->AddActionButton(10, c, u"A"); },
         1,
         0x40000042,
         0x10,
         16,
         15,
         {}},
        {"state",
         [](cAIRequester* r, const cIntRect& c) { return r->AddStatButton(10, c, u"A"); },
         2,
         0x10000042,
         0x10,
         16,
         15,
         {}},
        {"dialog",
         [](cAIRequester* r, const cIntRect& c) { return r->AddDialogButton(10, c, u"A"); },
         3,
         0x08000042,
         0x10,
         16,
         15,
         {}},
        {"drag",
         [](cAIRequester* r, const cIntRect& c) { return r->AddDragButton(10, c, u"A"); },
         4,
         0x20000042,
         0x10,
         16,
         15,
         {}},
        {"text",
         [](cAIRequester* r, const cIntRect& c) { return r->AddText(10, c, u"A"); },
         6,
         0x84A,
         0x10,
         16,
         15,
         {}},
        {"transparent text",
         [](cAIRequester* r, const cIntRect& c) { return r->AddText(10, c, u"A", true); },
         6,
         0x884A,
         0x10,
         16,
         15,
         {}},
        {"aligned text",
         [](cAIRequester* r, const cIntRect& c) { return r->AddTextAligned(10, c, u"A", 0x1 | 0x80); },
         6,
         0x84A,
         0x480,
         16,
         15,
         {}},
        {"inverted text",
         [](cAIRequester* r, const cIntRect& c) { return r->AddInvertedText(10, c, u"A"); },
         7,
         0x14A,
         0x10,
         16,
         15,
         {}},
        {"check box",
         [](cAIRequester* r, const cIntRect& c) { return r->AddToggleGadget(10, c, u"A", false); },
         12,
         0x14100100,
         0x1,
         21,
         17,
         {u"SystemCheck.dip"}},
        {"radio",
         [](cAIRequester* r, const cIntRect& c) { return r->AddRadioButton(10, c, u"A", false); },
         12,
         0x81000,
         0x0,
         21,
         17,
         {u"SystemRadioSelect.dip", u"SystemRadioUnselect.dip"}},
        {"box style 3",
         [](cAIRequester* r, const cIntRect& c) { return r->AddGadgetKind13(10, c, u"A", 3); },
         13,
         0x18342,
         0x10,
         16,
         15,
         {}},
        {"area", [](cAIRequester* r, const cIntRect& c) { return r->AddArea(10, c); }, 19, 0x84A, 0x10, 16, 15, {}},
        {"value field",
         [](cAIRequester* r, const cIntRect& c) { return r->AddValueField(10, c, u"1"); },
         20,
         0x400,
         0x10,
         16,
         15,
         {}},
        {"sticky pop-up",
         [](cAIRequester* r, const cIntRect& c) { return r->AddGadgetKind23(10, c, u"A"); },
         23,
         0x600,
         0x10,
         17,
         17,
         {}},
    };
    for (int32_t scale : {1, 2}) {
        // The scale is set before the requester is made, because positions and sizes are turned
        // into pixels when a gadget is added.
        SetUiScale(scale);
        for (const cKindCase& k : cases) {
            SCOPED_TRACE(std::string(k.name) + " at scale " + std::to_string(scale));
            for (bool sized : {false, true}) {
                // A fresh requester for each round keeps identifier 10 free; adding it a second
                // time to the same one would answer 'null' instead of 0.
                cAIRequester* r = Make();
                // Cleared after Make, so icons the frame may have asked for cannot satisfy the
                // check on the preset's images.
                gIconNames.clear();
                ASSERT_EQ(k.add(r, Rect(3, 4, sized ? 30 : 0, sized ? 12 : 0)), 0);
                cAIButton* g = cAIRequester::FindGadget(r, 10);
                ASSERT_NE(g, nullptr);
                EXPECT_EQ(g->mKind, k.kind);
                EXPECT_EQ(g->mFlags, k.flags);
                EXPECT_EQ(g->mLabelFlags, k.labelFlags);
                // The scale applies to the unit position but not to mInnerLeft, which is already
                // in pixels: at scale 2, x = 3 lands at 6 + mInnerLeft.
                EXPECT_EQ(g->mX1, 3 * scale + r->mInnerLeft);
                EXPECT_EQ(g->mY1, 4 * scale + r->mInnerTop);
                // mX2 is the last column of the gadget, hence the + 1. An action button of the
                // default 16 units at scale 2 is 32 pixels wide, so mX2 is mX1 + 31.
                EXPECT_EQ(g->mX2 - g->mX1 + 1, (sized ? 30 : k.defaultWidth) * scale);
                EXPECT_EQ(g->mY2 - g->mY1 + 1, (sized ? 12 : k.defaultHeight) * scale);
                // The preset's images (drawing may ask for further markers).
                if (scale == 1 && !sized) {
                    for (const std::u16string& icon : k.icons) {
                        EXPECT_NE(std::find(gIconNames.begin(), gIconNames.end(), icon), gIconNames.end());
                    }
                }
                // Deleted here so that no requester of an earlier round is left over when the next
                // one is made.
                delete r;
            }
        }
    }
}

// The pixel entries in this table answer 1 for success and 0 for a refusal, the reverse of the
// rect entries, where 0 is success. Swapping one family for the other needs its result check
// changed too.
TEST_F(GadgetOpsTest, PixelEntriesGiveTheirDefaultAndWidenedSizes) {
    cAIRequester* r = Make();
    struct cCase {
        const char* name;
        std::function<int32_t(int32_t id, int32_t w, int32_t h)> add;
        int32_t w, h, expectW, expectH;
    };
    // A size of 0 or less selects the default, for width and height separately: -3 by 7 gives 16
    // by 7. Kind 21 is one pixel larger each way than asked for, so 10 by 10 becomes 11 by 11, and
    // its default is 17 by 16 instead of 16 by 15.
    const std::vector<cCase> cases = {
        {"value 0", [r](int32_t id, int32_t w, int32_t h) { return r->AddValueFieldPx(id, 1, 2, w, h, u""); }, 0, 0, 16,
         15},
        {"kind 21 0", [r](int32_t id, int32_t w, int32_t h) { return r->AddGadgetKind21Px(id, 1, 2, w, h, u""); }, 0, 0,
         17, 16},
        {"kind 21 10", [r](int32_t id, int32_t w, int32_t h) { return r->AddGadgetKind21Px(id, 1, 2, w, h, u""); }, 10,
         10, 11, 11},
        {"plain -3", [r](int32_t id, int32_t w, int32_t h) { return r->AddPlainGadgetPx(id, 1, 2, w, h, u""); }, -3, 7,
         16, 7},
    };
    // Identifiers follow the order of the rows, starting at 1. The checks after the loop rely on
    // this: identifier 2 is the first kind 21 row, so moving rows means changing them.
    int32_t id = 1;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.add(id, c.w, c.h), 1);
        int32_t w = 0, h = 0;
        EXPECT_EQ(cAIRequester::GetGadgetSize(r, id, &w, &h), 1);
        EXPECT_EQ(w, c.expectW);
        EXPECT_EQ(h, c.expectH);
        // The same call is repeated with the identifier now in use. It comes after the size checks
        // so that those see the first gadget only.
        EXPECT_EQ(c.add(id, c.w, c.h), 0) << "a used identifier is refused";
        ++id;
    }
    EXPECT_EQ(r->GetGadgetKind(2), B::kKindPopup);
    EXPECT_EQ(cAIRequester::FindGadget(r, 2)->mFlags, 0xC00u);
}

TEST_F(GadgetOpsTest, AUsedIdentifierIsRefusedAndTheFirstGadgetStaysUntouched) {
    cAIRequester* r = Make();
    ASSERT_EQ(r->AddActionButton(5, Rect(1, 1, 20, 10), u"first"), 0);
    // Kept to compare the address later: a refusal must leave this very object in place, not put
    // an equal one there.
    cAIButton* first = cAIRequester::FindGadget(r, 5);
    EXPECT_EQ(r->AddActionButton(5, Rect(50, 50, 30, 30), u"second"), kGadgetOpNull);
    EXPECT_EQ(r->AddTextAt(5, 0, 0, 5, 5, u"x"), kGadgetOpNull);
    // The refusal depends on the entry's return type: the rect and At entries answer 'null', while
    // those returning a pointer answer nullptr.
    EXPECT_EQ(r->AddButtonPx(5, 0, 0, 5, 5, u"x", 0), nullptr);
    // The count stays at 1 although the requester also has a title bar, because the frame's own
    // gadgets are kept apart in mSystemGadgets.
    EXPECT_EQ(r->mGadgets.Count(), 1);
    EXPECT_EQ(cAIRequester::FindGadget(r, 5), first);
    EXPECT_EQ(first->mLabel, cWString(u"first"));
    EXPECT_EQ(first->mX2 - first->mX1 + 1, 20);
    // The title bar's identifier counts as used too.
    EXPECT_EQ(r->AddStringGadget(cAIRequester::kTitleGadget, Rect(0, 0, 40, 0), u""), kGadgetOpNull);
    EXPECT_EQ(r->AddAreaWithCallbacksPx(5, 0, 0, 10, 10, Accept, nullptr), nullptr);
}

// Covers the two text field variants and the operations on their text record. The variants share
// kind 8 and differ in flag 0x800 alone: 0x180 against 0x980.
TEST_F(GadgetOpsTest, TextFieldsAreKindEightWithTheirTextAndBackgroundVariant) {
    cAIRequester* r = Make();
    ASSERT_EQ(r->AddStringGadget(1, Rect(2, 2, 60, 0), u"12"), 0);
    ASSERT_EQ(r->AddPlainStringGadget(2, Rect(2, 30, 60, 0), u""), 0);
    ASSERT_EQ(r->AddActionButton(3, Rect(2, 60, 30, 0), u"not a field"), 0);
    EXPECT_EQ(r->GetGadgetKind(1), B::kKindTextField);
    EXPECT_EQ(cAIRequester::FindGadget(r, 1)->mFlags, 0x180u);
    EXPECT_EQ(cAIRequester::FindGadget(r, 2)->mFlags, 0x980u);
    EXPECT_EQ(cAIRequester::GetGadgetText(r, 1), cWString(u"12"));
    EXPECT_EQ(cAIRequester::SetStringGadgetText(r, 1, u"13"), 1);
    EXPECT_EQ(cAIRequester::GetGadgetText(r, 1), cWString(u"13"));
    EXPECT_EQ(r->SetStringGadgetSuffix(1, u" px"), 1);
    EXPECT_EQ(cAIRequester::FindGadget(r, 1)->mText->mSuffix, cWString(u" px"));
    EXPECT_EQ(cAIRequester::SetStringGadgetReadOnly(r, 1, true), 1);
    EXPECT_EQ(cAIRequester::SetStringGadgetOption(r, 1, true), 1);
    // Read-only and the option are separate bits of the text record. Together they give 0x180;
    // clearing read-only leaves 0x80, so read-only is 0x100 and the option must survive its
    // removal.
    EXPECT_EQ(cAIRequester::FindGadget(r, 1)->mText->mFlags, 0x180u);
    EXPECT_EQ(cAIRequester::SetStringGadgetReadOnly(r, 1, false), 1);
    EXPECT_EQ(cAIRequester::FindGadget(r, 1)->mText->mFlags, 0x80u);
    // A gadget without text record is not a text field.
    EXPECT_EQ(cAIRequester::SetStringGadgetText(r, 3, u"x"), 0);
    EXPECT_TRUE(cAIRequester::GetGadgetText(r, 3).IsEmpty());
    EXPECT_EQ(cAIRequester::FindGadget(r, 3)->mLabel, cWString(u"not a field"));
}

TEST_F(GadgetOpsTest, SeparatorsSpanTheInnerAreaAndRefuseOtherOrientations) {
    cAIRequester* r = Make(200, 100);
    // The orientation is refused before a gadget is made, so identifier 1 is still free for the
    // valid separator that follows.
    EXPECT_EQ(r->AddSeparator(1, 2, Rect(0, 0, 10, 10), u""), kGadgetOpType);
    EXPECT_FALSE(r->HasGadget(1));

    // A width of 0 means the full inner width of 200 and a height of 0 the preset of 2 pixels. The
    // y value still places the line.
    ASSERT_EQ(r->AddSeparator(1, 0, Rect(0, 10, 0, 0), u"Title"), 0);
    const cAIButton* h = cAIRequester::FindGadget(r, 1);
    EXPECT_EQ(h->mKind, B::kKindHorizontalSeparator);
    EXPECT_EQ(h->mFlags, 0x28000u);
    EXPECT_EQ(h->mX1, r->mInnerLeft);
    EXPECT_EQ(h->mX2 - h->mX1 + 1, 200);
    EXPECT_EQ(h->mY2 - h->mY1 + 1, 2) << "the preset height";
    EXPECT_NE(h->mLabelFlags & B::kLabelBelow, 0u);
    EXPECT_EQ(h->mLabel, cWString(u"Title"));

    ASSERT_EQ(r->AddSeparator(2, 1, Rect(40, 0, 0, 0), u""), 0);
    const cAIButton* v = cAIRequester::FindGadget(r, 2);
    EXPECT_EQ(v->mKind, B::kKindVerticalSeparator);
    EXPECT_EQ(v->mFlags, 0x48000u);
    EXPECT_EQ(v->mY1, r->mInnerTop);
    EXPECT_EQ(v->mY2 - v->mY1 + 1, 100);
    // Equal edges mean one pixel of width, since mX2 is inclusive. The vertical preset is thus
    // thinner than the horizontal one of 2.
    EXPECT_EQ(v->mX2, v->mX1);

    // Where the inner outline has the outer outline's colour the line starts at the inner edge and is cut short by
    // the frame's width.
    GetColorScheme().SetColor(9, kOutlineOut);
    // Added after the colour change, because the layout is decided when the separator is made; the
    // first two were measured under the old colours. The frame's width is mWidth - 200, so with an
    // mWidth of 208 the line would be 200 - 8 = 192 long. The height of 3 is given, so the preset
    // of 2 does not apply.
    ASSERT_EQ(r->AddSeparator(3, 0, Rect(0, 20, 0, 3), u""), 0);
    const cAIButton* cut = cAIRequester::FindGadget(r, 3);
    EXPECT_EQ(cut->mX1, 2 * r->mInnerLeft);
    EXPECT_EQ(cut->mX2 - cut->mX1 + 1, 200 - (r->mWidth - 200));
    EXPECT_EQ(cut->mY2 - cut->mY1 + 1, 3);
}

TEST_F(GadgetOpsTest, OperationsOnAMissingGadgetAnswerTheirNoGadgetValue) {
    cAIRequester* r = Make();
    // 77 is a marker that no query here would plausibly write, so an output touched by a failing
    // call shows up after the loop.
    int32_t a = 77, b = 77;
    cIntRect rect;
    struct cCase {
        const char* name;
        // A 64-bit answer holds a negative code and an unsigned colour alike, so one table serves
        // calls with different return types.
        std::function<int64_t()> call;
        int64_t expected;
    };
    // Three answers stand for a missing gadget: 0 for most operations, -1 where 0 is a real result
    // (EnableGadget answers 0 after disabling), and 'null' for entries whose success is 0.
    // SetGadgetUserValue also answers -1 for an existing gadget that has no value yet, so its -1
    // alone does not prove the gadget is missing.
    const std::vector<cCase> cases = {
        {"EnableGadget", [&] { return r->EnableGadget(9, 1); }, -1},
        {"IsGadgetEnabled", [&] { return r->IsGadgetEnabled(9); }, 0},
        {"SelectGadget", [&] { return cAIRequester::SelectGadget(r, 9, true); }, 0},
        {"IsGadgetSelected", [&] { return r->IsGadgetSelected(9); }, 0},
        {"SetGadgetPressed", [&] { return r->SetGadgetPressed(9, true); }, 0},
        {"ActivateGadget", [&] { return r->ActivateGadget(9); }, 0},
        {"EndTextEntry", [&] { return r->EndTextEntry(9); }, 0},
        {"SetGadgetLabel", [&] { return r->SetGadgetLabel(9, u"x"); }, 0},
        {"SetGadgetLabelAlign", [&] { return r->SetGadgetLabelAlign(9, 1, u"x"); }, 0},
        {"SetGadgetAlignment", [&] { return r->SetGadgetAlignment(9, 1); }, kGadgetOpNull},
        {"SetGadgetHelp", [&] { return r->SetGadgetHelp(9, u"h", u"a"); }, 0},
        {"SetGadgetColor", [&] { return r->SetGadgetColor(9, 0xff0000ff, 0); }, 0},
        {"ClearGadgetColor", [&] { return r->ClearGadgetColor(9); }, 0},
        {"GetGadgetColor", [&] { return cAIRequester::GetGadgetColor(r, 9); }, 0},
        {"SetGadgetHoldReport", [&] { return r->SetGadgetHoldReport(9, true); }, 0},
        {"SetGadgetAutoRepeat", [&] { return r->SetGadgetAutoRepeat(9, true); }, 0},
        {"SetGadgetUserValue", [&] { return r->SetGadgetUserValue(9, 4); }, -1},
        {"SetGadgetImage", [&] { return cAIRequester::SetGadgetImage(r, 9, nullptr, 0); }, 0},
        {"GetGadgetImage", [&] { return cAIRequester::GetGadgetImage(r, 9, false) != nullptr; }, 0},
        {"DrawImageInGadget", [&] { return cAIRequester::DrawImageInGadget(r, 9, 0, 0, 2, 2); }, 0},
        {"RedrawGadget", [&] { return r->RedrawGadget(9); }, 0},
        {"GetGadgetKind", [&] { return r->GetGadgetKind(9); }, -1},
        {"HasGadget", [&] { return r->HasGadget(9); }, 0},
        {"GetGadgetText", [&] { return cAIRequester::GetGadgetText(r, 9).Length(); }, 0},
        {"GetMultiLineText", [&] { return cAIRequester::GetMultiLineText(r, 9).Length(); }, 0},
        {"SetChoiceIndex", [&] { return r->SetChoiceIndex(9, 1); }, 0},
        {"GetChoiceItemAt", [&] { return r->GetChoiceItemAt(9, 1); }, -1},
        {"MoveGadget", [&] { return r->MoveGadget(9, 1, 1, false); }, 0},
        {"ResizeGadget", [&] { return r->ResizeGadget(9, 1, 1); }, 0},
        {"GetGadgetGeometry", [&] { return r->GetGadgetGeometry(9, &a, &b, nullptr, nullptr, false); }, 0},
        {"GetGadgetSize", [&] { return cAIRequester::GetGadgetSize(r, 9, &a, &b); }, 0},
        {"GetGadgetSizeChecked", [&] { return cAIRequester::GetGadgetSizeChecked(r, 9, &a, &b); }, kGadgetOpNull},
        {"GetGadgetWidth", [&] { return cAIRequester::GetGadgetWidth(r, 9); }, 0},
        {"GetGadgetRect", [&] { return r->GetGadgetRect(9, &rect); }, kGadgetOpNull},
        {"GetGadgetPositionUnits", [&] { return r->GetGadgetPositionUnits(9, &a, &b); }, kGadgetOpNull},
        {"GetGadgetSizeUnits", [&] { return cAIRequester::GetGadgetSizeUnits(r, 9, &a, &b); }, kGadgetOpNull},
        {"GetScrollAreaOffset", [&] { return cAIRequester::GetScrollAreaOffset(r, 9, &a, &b, nullptr, nullptr); },
         kGadgetOpNull},
        {"TrackGadgetDrag", [&] { return r->TrackGadgetDrag(9); }, 0},
        {"AttachChildRequester", [&] { return cAIRequester::AttachChildRequester(r, 9, r); }, 0},
    };
    for (const cCase& c : cases)
        EXPECT_EQ(c.call(), c.expected) << c.name;
    // One check after the loop is enough for the six calls that take both a and b, since nothing
    // sets them back to 77 in between.
    EXPECT_EQ(a, 77) << "outputs stay untouched";
    EXPECT_EQ(b, 77);
    EXPECT_EQ(r->mGadgets.Count(), 0) << "no operation creates a gadget";
}

// Pins down when enabling redraws: once for each real change of state, and twice when the label
// lies outside the gadget, where the old label has to be wiped first.
TEST_F(GadgetOpsTest, EnablingTogglesLabelFlag0x100AndRedrawsOnlyOnAChange) {
    cAIRequester* r = Make();
    ASSERT_EQ(r->AddActionButton(1, Rect(2, 2, 40, 16), u"Go"), 0);
    cAIButton* g = cAIRequester::FindGadget(r, 1);
    g->mDrawCallback = CountDraw;
    EXPECT_TRUE(r->IsGadgetEnabled(1));
    // The argument is handed back unchanged and any non-zero value enables, so 5 answers 5, not 1.
    // Here the gadget is already enabled and nothing is drawn.
    EXPECT_EQ(r->EnableGadget(1, 5), 5);
    EXPECT_EQ(gDraws, 0) << "already enabled";
    EXPECT_EQ(r->EnableGadget(1, 0), 0);
    EXPECT_NE(g->mLabelFlags & B::kLabelDisabled, 0u);
    EXPECT_FALSE(r->IsGadgetEnabled(1));
    EXPECT_EQ(gDraws, 1);
    // A second disable answers the same 0 as the first, so the result does not tell whether
    // anything changed; the draw count does.
    EXPECT_EQ(r->EnableGadget(1, 0), 0);
    EXPECT_EQ(gDraws, 1);
    EXPECT_EQ(r->EnableGadget(1, 1), 1);
    EXPECT_TRUE(r->IsGadgetEnabled(1));
    EXPECT_EQ(gDraws, 2);

    // An outside label is erased (drawn with the erase mark) before the change, and the mark does not stay.
    g->mLabelFlags |= B::kLabelLeftOutside;
    std::vector<bool> eraseSeen;
    // A lambda without captures can still use a static, so it converts to a plain function pointer
    // of the same form as CountDraw. The pointer is set before the callback is installed, and must
    // be, as the callback dereferences it.
    static std::vector<bool>* seen;
    seen = &eraseSeen;
    g->mDrawCallback = [](cAIRequester*, cAIButton* b) { seen->push_back((b->mLabelFlags & B::kLabelErase) != 0); };
    r->EnableGadget(1, 0);
    // Two draws in this order: the first carries kLabelErase and wipes the old label, the second
    // paints the new state without it. The other order would wipe the label just painted.
    EXPECT_EQ(eraseSeen, (std::vector<bool>{true, false}));
    EXPECT_EQ(g->mLabelFlags & B::kLabelErase, 0u);
}

// Runs through the setters on one button. The draw count is cumulative, so each expected number
// depends on the calls before it, and a call inserted in the middle shifts the later ones.
TEST_F(GadgetOpsTest, FlagAndColourOperationsSetTheirBitsAndRedrawOnlyWhenAsked) {
    cAIRequester* r = Make();
    ASSERT_EQ(r->AddActionButton(1, Rect(2, 2, 40, 16), u"Go"), 0);
    cAIButton* g = cAIRequester::FindGadget(r, 1);
    g->mDrawCallback = CountDraw;

    // Option 0x4 sets kScaleImage along with the custom colour, in the same call and with a single
    // redraw.
    EXPECT_EQ(r->SetGadgetColor(1, 0xff112233, 0x4), 1);
    EXPECT_EQ(g->mFlags & (B::kCustomColor | B::kScaleImage), B::kCustomColor | B::kScaleImage);
    EXPECT_EQ(cAIRequester::GetGadgetColor(r, 1), 0xff112233u);
    EXPECT_EQ(gDraws, 1);
    // Repeating the colour answers 0 although the gadget exists, the same value as for a missing
    // gadget, so 0 here can also mean that nothing changed.
    EXPECT_EQ(r->SetGadgetColor(1, 0xff112233, 0), 0) << "the colour already in use";
    EXPECT_EQ(gDraws, 1);
    EXPECT_EQ(r->ClearGadgetColor(1), 1);
    EXPECT_EQ(g->mFlags & B::kCustomColor, 0u);
    EXPECT_EQ(gDraws, 2);
    // Clearing a colour that is already gone still answers 1 but does not redraw, unlike
    // SetGadgetColor, which answers 0 for a repeat.
    EXPECT_EQ(r->ClearGadgetColor(1), 1);
    EXPECT_EQ(gDraws, 2);

    EXPECT_EQ(r->SetGadgetTextColor(1, 0xff00ff00, true), 1);
    // Another repeat that answers 1: just the first of the two calls draws, taking the count from
    // 2 to 3.
    EXPECT_EQ(r->SetGadgetTextColor(1, 0xff00ff00, true), 1);
    EXPECT_EQ(gDraws, 3);
    EXPECT_EQ(r->SetGadgetTextColor(1, 0, false), 1);
    EXPECT_EQ(g->mLabelFlags & B::kLabelTextColor, 0u);
    EXPECT_EQ(gDraws, 4);

    EXPECT_EQ(r->SetGadgetAutoRepeat(1, true), 1);
    // Auto-repeat and press-and-hold exclude each other: switching repeat on clears hold, and
    // switching it off sets hold instead of leaving both clear.
    EXPECT_EQ(g->mFlags & (B::kAutoRepeat | B::kPressAndHold), B::kAutoRepeat);
    EXPECT_EQ(r->SetGadgetAutoRepeat(1, false), 1);
    EXPECT_EQ(g->mFlags & (B::kAutoRepeat | B::kPressAndHold), B::kPressAndHold);

    struct cBit {
        const char* name;
        std::function<int32_t(bool)> set;
        uint32_t bit;
    };
    const std::vector<cBit> bits = {
        {"highlight", [r](bool on) { return r->SetGadgetHighlight(1, on); }, B::kHighlight},
        {"gradient", [r](bool on) { return r->SetGadgetHorizontalGradient(1, on); }, B::kHorizontalGradient},
        {"hold", [r](bool on) { return r->SetGadgetHoldReport(1, on); }, B::kPressAndHold},
        {"unselectable", [r](bool on) { return r->SetGadgetUnselectable(1, on); }, B::kDisabled},
        {"right button", [r](bool on) { return r->SetGadgetRightButton(1, on); }, B::kRightButton},
    };
    // Each bit is set and then cleared, so the row passes whatever state the bit was in before.
    // This matters for the hold bit, which the auto-repeat calls above left set.
    for (const cBit& b : bits) {
        EXPECT_EQ(b.set(true), 1) << b.name;
        EXPECT_NE(g->mFlags & b.bit, 0u) << b.name;
        EXPECT_EQ(b.set(false), 1) << b.name;
        EXPECT_EQ(g->mFlags & b.bit, 0u) << b.name;
    }
    // The answer is the previous value, with -1 for a gadget that had none: setting 12 answers -1,
    // then setting 13 answers 12.
    EXPECT_EQ(r->SetGadgetUserValue(1, 12), -1);
    EXPECT_EQ(r->SetGadgetUserValue(1, 13), 12);
    EXPECT_EQ(r->SetGadgetHelp(1, u"Help", u"Action"), 1);
    EXPECT_EQ(g->mHelp, cWString(u"Help"));
    EXPECT_EQ(g->mHelpAction, cWString(u"Action"));
    EXPECT_EQ(cAIRequester::SelectGadget(r, 1, true), 1);
    EXPECT_TRUE(r->IsGadgetSelected(1));
    EXPECT_EQ(cAIRequester::SelectGadget(r, 1, false), 1);
    EXPECT_FALSE(r->IsGadgetSelected(1));
}

TEST_F(GadgetOpsTest, LabelOperationsSetTextAndPlacement) {
    cAIRequester* r = Make();
    ASSERT_EQ(r->AddActionButton(1, Rect(2, 2, 40, 16), u"Old"), 0);
    cAIButton* g = cAIRequester::FindGadget(r, 1);
    g->mDrawCallback = CountDraw;
    // The same text answers 1 without a redraw, so success does not mean that the label was
    // changed.
    EXPECT_EQ(r->SetGadgetTextIfChanged(1, u"Old"), 1);
    EXPECT_EQ(gDraws, 0);
    EXPECT_EQ(r->SetGadgetTextIfChanged(1, u"New"), 1);
    EXPECT_EQ(g->mLabel, cWString(u"New"));
    EXPECT_EQ(gDraws, 1);
    // Disabled first to show that a new alignment replaces the placement bits but keeps the
    // disabled state. The argument's bits are not the label's bits: 0x2, 0x20 and 0x100 become
    // 0x800, 0x8 and 0x4000.
    r->EnableGadget(1, 0);
    EXPECT_EQ(r->SetGadgetAlignment(1, 0x2 | 0x20 | 0x100), 0);
    EXPECT_EQ(g->mLabelFlags, B::kLabelRightInside | B::kLabelBottom | B::kLabelUnderlined | B::kLabelDisabled);
    EXPECT_EQ(g->mLabel, cWString(u"New"));

    // The alignment argument, bit by bit (first match wins in each group).
    const struct {
        // Bits 0x1 to 0x8 form the horizontal group, which falls back to 0x10 when none is set.
        // Bits 0x10 to 0x80 form the vertical group, which falls back to 0x20. Bit 0x100 stands
        // alone and adds 0x4000.
        uint32_t argument;
        // In each group the lowest bit wins. For 0x1C4, the horizontal 0x4 gives 0x1; of the
        // vertical 0x40 and 0x80 the first gives 0x40; and 0x100 gives 0x4000. The sum is 0x4041.
        uint32_t bits;
    } table[] = {
        {0x0, 0x10 | 0x20},
        {0x1, 0x400 | 0x20},
        {0x2, 0x800 | 0x20},
        {0x4, 0x1 | 0x20},
        {0x8, 0x2 | 0x20},
        {0x3, 0x400 | 0x20},
        {0x10, 0x10 | 0x4},
        {0x20, 0x10 | 0x8},
        {0x40, 0x10 | 0x40},
        {0x80, 0x10 | 0x80},
        {0x30, 0x10 | 0x4},
        {0x100, 0x10 | 0x20 | 0x4000},
        {0x1C4, 0x1 | 0x40 | 0x4000},
    };
    for (const auto& row : table)
        EXPECT_EQ(MapLabelAlignment(row.argument), row.bits) << std::hex << row.argument;
}

TEST_F(GadgetOpsTest, SetTitleChangesTheNearestTitleUpTheParentChain) {
    cAIRequester* r = Make();
    cAIRequester* child = r->AddAreaWithCallbacksPx(1, 10, 10, 40, 30, Accept, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->mParent, r);
    EXPECT_EQ(cAIRequester::FindGadget(child, cAIRequester::kTitleGadget), nullptr);
    // The child has no title gadget of its own, so the call climbs mParent and changes the title
    // of r. Setting the same text on r directly then finds nothing to change and answers 0.
    EXPECT_EQ(cAIRequester::SetTitle(child, u"New title"), 1);
    EXPECT_EQ(cAIRequester::FindGadget(r, cAIRequester::kTitleGadget)->mLabel, cWString(u"New title"));
    EXPECT_EQ(cAIRequester::SetTitle(r, u"New title"), 0) << "nothing changed";
    // A requester with neither a title nor a parent that has one: the climb ends without a match
    // and the answer is 0.
    cAIRequester* bare = Window(0, 0, 20, 20, 0xff000000);
    EXPECT_EQ(cAIRequester::SetTitle(bare, u"x"), 0);
}

TEST_F(GadgetOpsTest, AChoiceListAddedToAnOpenRequesterShowsItsTabsOnScreen) {
    // Added after the window opened, the list draws its row of tabs at once: the first tab's field is filled (not
    // the window's background), carries its text in a second colour, and reaches the screen.
    cAIRequester* r = Make();
    cWStringList items;
    items.Append(cWString(u"Tool settings"));
    items.Append(cWString(u"Tool bin"));
    ASSERT_EQ(r->AddChoiceList(4, Rect(2, 10, 180, 17), items, 0), 0);
    const uint32_t background = r->mBackgroundColor & 0xffffff;
    // A pixel near the top left corner of the first tab, taken as the tab's fill colour. It must
    // miss the outline and the text, because pixels differing from it are counted as text below.
    const uint32_t field = PixelAt(r, r->mInnerLeft + 4, r->mInnerTop + 12) & 0xffffff;
    int32_t filled = 0;
    int32_t other = 0;
    int32_t onScreen = 0;
    // Scans the list's 17 rows, y 10 to 26, over 90 columns from its left edge, 1530 pixels in
    // all. The alpha byte is masked off, so just the colours are compared.
    for (int32_t y = 10; y < 27; ++y)
        for (int32_t x = 2; x < 92; ++x) {
            const uint32_t pixel = PixelAt(r, r->mInnerLeft + x, r->mInnerTop + y) & 0xffffff;
            filled += pixel != background;
            other += pixel != background && pixel != field;
            onScreen += Screen(r->mX + r->mInnerLeft + x, r->mY + r->mInnerTop + y) == pixel;
        }
    // More than half of the scanned pixels, 765, must differ from the background; this fails if
    // the tabs are outlined but not filled.
    EXPECT_GT(filled, 90 * 17 / 2);
    EXPECT_GT(other, 20) << "the tab's text";
    EXPECT_EQ(onScreen, 90 * 17);
}

TEST_F(GadgetOpsTest, RemovalErasesTheGadgetFromTheBackBuffer) {
    cAIRequester* r = Make();
    const uint32_t background = r->mBackgroundColor;
    ASSERT_EQ(r->AddActionButton(1, Rect(10, 10, 30, 20), u""), 0);
    ASSERT_EQ(r->AddActionButton(2, Rect(50, 10, 30, 20), u""), 0);
    ASSERT_EQ(r->AddActionButton(3, Rect(90, 10, 30, 20), u""), 0);
    ASSERT_EQ(r->AddActionButton(20, Rect(130, 10, 30, 20), u""), 0);
    // A strong red makes the middle of each button differ from the background; otherwise the erase
    // checks could pass without anything having been erased.
    for (int32_t id : {1, 2, 3, 20})
        r->SetGadgetColor(id, 0xffff0000, 0);
    // Samples the middle of a button from its x position: half of the width 30 is 15, and y is 10
    // plus half of the height 20. Units and pixels are the same here, so no scaling is applied.
    auto centre = [r](int32_t ux) { return PixelAt(r, r->mInnerLeft + ux + 15, r->mInnerTop + 20); };
    ASSERT_NE(centre(10), background);

    EXPECT_EQ(r->RemoveGadget(1), 1);
    EXPECT_FALSE(r->HasGadget(1));
    EXPECT_EQ(centre(10), background);
    EXPECT_EQ(Rgb(Screen(20 + 25, 40 + 20)), Rgb(background)) << "the erased area reaches the screen";
    EXPECT_NE(centre(50), background);

    // Removes by identifier range, not by count: 2 and 3 fall within 2 to 10 and go, while 20
    // stays. Identifiers in the range without a gadget do not make the call fail.
    EXPECT_EQ(r->RemoveGadgetRange(2, 10), 1);
    EXPECT_FALSE(r->HasGadget(2));
    EXPECT_FALSE(r->HasGadget(3));
    EXPECT_EQ(centre(90), background);
    EXPECT_TRUE(r->HasGadget(20));

    EXPECT_EQ(cAIRequester::RemoveAllGadgets(r), 1);
    EXPECT_EQ(r->mGadgets.Count(), 0);
    EXPECT_EQ(centre(130), background);
    EXPECT_GT(r->mSystemGadgets.Count(), 0) << "the frame keeps its own gadgets";
    EXPECT_EQ(cAIRequester::RemoveAllGadgets(nullptr), 0);
}

TEST_F(GadgetOpsTest, GeometryQueriesAnswerInUnitsAndOnlyForGadgetsInsideTheFrame) {
    // Scale 2 makes units and pixels differ, so a query that answers in the wrong one returns
    // double or half the expected number.
    SetUiScale(2);
    cAIRequester* r = Make(200, 100);
    ASSERT_EQ(r->AddActionButton(1, Rect(5, 6, 20, 10), u""), 0);
    cIntRect rect;
    EXPECT_EQ(r->GetGadgetRect(1, &rect), 0);
    EXPECT_EQ(rect.x, 5);
    EXPECT_EQ(rect.y, 6);
    EXPECT_EQ(rect.width, 20);
    EXPECT_EQ(rect.height, 10);
    EXPECT_EQ(r->GetGadgetFrameRect(1, &rect), 0);
    // The frame rectangle includes the inner offset, added in pixels before the division, and the
    // division drops the remainder: an mInnerLeft of 5 would give (10 + 5) / 2 = 7.
    EXPECT_EQ(rect.x, (10 + r->mInnerLeft) / 2);
    int32_t x = 0, y = 0, w = 0, h = 0;
    // This query answers pixels relative to the inner area, and 1 for success, whereas
    // GetGadgetRect answers units and 0 for success.
    EXPECT_EQ(r->GetGadgetGeometry(1, &x, &y, &w, &h, false), 1);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 12);
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 20);
    EXPECT_EQ(cAIRequester::GetGadgetSizeUnits(r, 1, &w, &h), 0);
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 10);

    int32_t sx = 0, sy = 0;
    // The offset of (3, 4) within the gadget is in pixels and is not scaled. ScreenToGadget undoes
    // the same sum and must give back exactly 3 and 4.
    EXPECT_EQ(r->GadgetToScreen(1, 3, 4, &sx, &sy), 1);
    EXPECT_EQ(sx, r->mX + r->mInnerLeft + 10 + 3);
    EXPECT_EQ(sy, r->mY + r->mInnerTop + 12 + 4);
    EXPECT_EQ(r->ScreenToGadget(1, sx, sy, &x, &y), 1);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);

    // Scrolled partly out of the frame: the rect layer no longer reports it; the size queries still do.
    EXPECT_EQ(r->ScrollGadgets(30, 0, 1, 1), 1);
    // The result 0 means that the gadget is not fully inside, yet x is still written, as 10 - 30 =
    // -20. For a missing gadget the answer is also 0, but the outputs stay untouched. Null outputs
    // are skipped.
    EXPECT_EQ(r->GetGadgetGeometry(1, &x, nullptr, nullptr, nullptr, false), 0);
    EXPECT_EQ(x, 10 - 30);
    EXPECT_EQ(r->GetGadgetRect(1, &rect), kGadgetOpNull);
    EXPECT_EQ(r->GetGadgetPositionUnits(1, &x, &y), kGadgetOpNull);
    EXPECT_EQ(cAIRequester::GetGadgetWidth(r, 1), 40);

    // The target is in pixels, so (8, 2) reads back as (4, 1) units at scale 2. It also brings the
    // gadget back inside the frame, so the unit query succeeds again.
    EXPECT_EQ(r->MoveGadget(1, 8, 2, false), 1);
    EXPECT_EQ(r->GetGadgetPositionUnits(1, &x, &y), 0);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 1);
    EXPECT_EQ(r->ResizeGadget(1, 6, 8), 1);
    EXPECT_EQ(cAIRequester::GetGadgetSizeChecked(r, 1, &w, &h), 0);
    EXPECT_EQ(w, 6);
    EXPECT_EQ(h, 8);
}

TEST_F(GadgetOpsTest, ImagesAreOwnedBySlotAndDrawnIntoTheGadget) {
    cAIRequester* r = Make();
    ASSERT_EQ(r->AddAreaPx(1, 10, 10, 20, 20), 1);
    cAIButton* g = cAIRequester::FindGadget(r, 1);
    const uint32_t blue = 0xff0000ff;
    // The gadget takes over the block once it is set as its image, so the test must not delete it.
    auto* normal = new cRGBABlock(4, 4);
    normal->Fill(&blue);
    EXPECT_EQ(cAIRequester::SetGadgetImage(r, 1, normal, 0x4 | 0x8), 1);
    EXPECT_EQ(cAIRequester::GetGadgetImage(r, 1, false), normal);
    // Only part of the options is stored: 0x4 is kept in mImageFlags and 0x8 is not.
    EXPECT_EQ(g->mImageFlags, 0x4u);
    EXPECT_NE(g->mFlags & B::kScaleImage, 0u);
    // The area draws its image centred.
    EXPECT_EQ(PixelAt(r, g->mX1 + 9, g->mY1 + 9), blue);

    auto* selected = new cRGBABlock(2, 2);
    // Option 0x1 addresses the selected image and leaves the normal one in place. Scaling belongs
    // to the gadget and not to the slot, so this call, made without the scaling options, clears
    // kScaleImage for both images.
    EXPECT_EQ(cAIRequester::SetGadgetImage(r, 1, selected, 0x1 | 0x2), 1);
    EXPECT_EQ(cAIRequester::GetGadgetImage(r, 1, true), selected);
    EXPECT_EQ(cAIRequester::GetGadgetImage(r, 1, false), normal);
    EXPECT_EQ(g->mFlags & B::kScaleImage, 0u);
    // Replacing an image frees the old one (the sanitizer reports a leak otherwise).
    EXPECT_EQ(cAIRequester::SetGadgetImage(r, 1, new cRGBABlock(3, 3), 0x1), 1);
    EXPECT_EQ(cAIRequester::SetGadgetImage(nullptr, 1, nullptr, 0), 0);

    // A partial draw: a source rectangle hanging off the image is cut to it.
    cAIRequester::SetGadgetImage(r, 1, nullptr, 0x1);
    // Of the 4 x 4 source at (-2, -2), the part from (0, 0) to (1, 1) overlaps the normal image,
    // so 2 x 2 pixels are drawn. A source at x = 4 begins just past the last column, 3, and leaves
    // nothing.
    EXPECT_EQ(cAIRequester::DrawImageInGadget(r, 1, -2, -2, 4, 4), 1);
    EXPECT_EQ(cAIRequester::DrawImageInGadget(r, 1, 4, 0, 2, 2), 0) << "nothing of the image left";
    EXPECT_EQ(cAIRequester::DrawImageInGadget(r, 1, 0, 0, 0, 2), 0);
}

TEST_F(GadgetOpsTest, GripImagesHaveTwoRaisedBandsOrTheFlatColour) {
    const uint32_t base = 0xff808080;
    // The caller owns the returned image, hence the unique_ptr here and on the images below.
    std::unique_ptr<cRGBABlock> grip(MakeGripImage(5, 9, base, false, true));
    ASSERT_NE(grip, nullptr);
    // height 9: m = 3, o = 2 -> rows 0-1 light, 2 dark, 3-5 clear, 6-7 light, 8 dark.
    const char* rows = "LLD...LLD";
    for (int32_t y = 0; y < 9; ++y) {
        const cRGBAPixel p = grip->At(2, y);
        const uint32_t value = uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
        // From the base channel 0x80 the light rows are 0xc0 and the dark rows 0x40, both opaque.
        // The rows between the bands are fully zero, alpha included, so what lies behind shows
        // through.
        const uint32_t expected = rows[y] == 'L' ? 0xffc0c0c0 : rows[y] == 'D' ? 0xff404040 : 0;
        EXPECT_EQ(value, expected) << "row " << y;
    }
    // The bands now run down the image, so the pattern is read along x: column 0 is light, 1 is
    // dark and 2 is clear.
    std::unique_ptr<cRGBABlock> vertical(MakeGripImage(6, 3, base, false, false));
    EXPECT_EQ(vertical->At(0, 1).r, 0xc0);
    EXPECT_EQ(vertical->At(1, 1).r, 0x40) << "m = 2, o = 1";
    EXPECT_EQ(vertical->At(2, 1).a, 0);
    std::unique_ptr<cRGBABlock> flat(MakeGripImage(4, 4, base, true, true));
    EXPECT_EQ(flat->At(2, 2).r, 0x80);
    // One side of 0 is enough for a null result, even though the other is 4.
    EXPECT_EQ(MakeGripImage(0, 4, base, false, true), nullptr);

    cAIRequester* r = Make();
    EXPECT_EQ(r->AddGrip(1, Rect(0, 0, 12, 6)), 0);
    const cAIButton* g = cAIRequester::FindGadget(r, 1);
    EXPECT_EQ(g->mKind, B::kKindGrip);
    // The same flags as an area, 0x84A, plus 0x4000000.
    EXPECT_EQ(g->mFlags, 0x400084Au);
    ASSERT_NE(g->mImage, nullptr);
    EXPECT_EQ(g->mImage->Width(), 12);
    // Here 0 does not mean refusal: the gadget is created, but without an image. Code that uses a
    // grip's mImage has to allow for null.
    EXPECT_EQ(r->AddGripPx(2, 0, 20, 0, 0, true), 0) << "a zero size gives no image";
    EXPECT_TRUE(r->HasGadget(2));
    EXPECT_EQ(cAIRequester::FindGadget(r, 2)->mImage, nullptr);
}

TEST_F(GadgetOpsTest, AreasHostChildRequestersAndDeleteThemWithTheGadget) {
    cAIRequester* r = Make();
    // The rectangle of 0 by 0 becomes 1 x 1, and no larger preset is used. The address of gDraws
    // serves as user data that can be recognised afterwards.
    cAIRequester* child = r->AddAreaWithCallbacks(1, Rect(10, 10, 0, 0), Accept, &gDraws);
    ASSERT_NE(child, nullptr);
    const cAIButton* g = cAIRequester::FindGadget(r, 1);
    EXPECT_EQ(g->mX2 - g->mX1 + 1, 1) << "at least 1 x 1";
    EXPECT_EQ(child->mUserData, &gDraws);
    EXPECT_EQ(child->mParentGadget, g);
    EXPECT_TRUE(child->mOpen);
    EXPECT_EQ(child->mBackgroundColor, r->mBackgroundColor);
    // The callback passed in is not what mInputHandler holds; a hosted requester receives its
    // input through the general dispatcher.
    EXPECT_EQ(child->mInputHandler, cAIRequester::DispatchInput);
    EXPECT_EQ(g->mAttached.Count(), 1);

    // A second requester joins the same area as a sibling.
    cAIRequester* sibling = Window(0, 0, 10, 10, 0xff00ff00);
    // Called on the child, but the newcomer goes to the child's parent gadget, so both end up with
    // r as parent.
    EXPECT_EQ(child->AttachSibling(sibling), 1);
    EXPECT_EQ(sibling->mParent, r);
    // Shifted left by its own inner offset, so its inner area, not its frame, starts at the left
    // edge of the area.
    EXPECT_EQ(sibling->mX, -sibling->mInnerLeft);
    EXPECT_EQ(g->mAttached.Count(), 2);

    // Removing the area deletes both attached requesters, including the one made separately by
    // Window. The two pointers are dangling from here on and may just be tested with
    // IsRequesterValid, not dereferenced.
    EXPECT_EQ(r->RemoveGadget(1), 1);
    EXPECT_FALSE(IsRequesterValid(child));
    EXPECT_FALSE(IsRequesterValid(sibling));
}

} // namespace
