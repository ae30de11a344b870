// Every gadget kind reaches the main window's screen in the colours of the current scheme: a requester holding one
// gadget of each kind is drawn and flushed, and the screen is probed inside each gadget, away from labels and images.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/wide_string_list.h"
#include "gui/button.h"
#include "gui/gadget_list.h"
#include "gui/gadget_painter.h"
#include "gui/internal/screen_test_support.h"
#include "image/rgba_block.h"

namespace {

// One scheme colour per index, all different, so a probe tells which colour was used.
uint32_t DistinctColor(int32_t index) {
    return 0xff000000u | uint32_t(40 + index * 4) << 16 | uint32_t(200 - index * 3) << 8 | uint32_t(17 + index * 5);
}

struct cScreenKindCase {
    const char* name;
    uint32_t flags;
    std::function<void(cAIRequester*, cAIButton*)> style; // applied after the flags (may be empty)
    int32_t probeX;                                       // from the gadget's left edge
    int32_t probeY;                                       // from its top edge; -1: the middle row
    int32_t schemeColor;                                  // expected scheme colour, -1: the requester background
    uint32_t addRgb = 0;                                  // added to each channel of the expected colour
    int32_t flatSchemeColor = -3;                         // in the flat look, when it differs (-3: the same)
};

// A one-line text field as its creation leaves it: the flags and an empty text record.
void MakeTextField(cAIRequester*, cAIButton* g) {
    g->mText = new cAITextRecord;
}

class GadgetScreenTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        for (int32_t i = 0; i < 47; ++i)
            if (i != 1 && (i < 7 || i > 10)) // the fixture's desktop and frame colours stay
                GetColorScheme().SetColor(i, DistinctColor(i));
    }
};

TEST_F(GadgetScreenTest, EveryKindShowsItsSchemeColourOnTheScreen) {
    using B = cAIButton;
    const std::vector<cScreenKindCase> cases = {
        {"action button", B::kStandardButton | B::kActionClass, {}, 4, -1, 25},
        {"selected action button", B::kStandardButton | B::kActionClass | B::kSelected, {}, 4, -1, 26},
        {"state button", B::kStandardButton | B::kStateClass, {}, 4, -1, 33},
        {"dialog button", B::kStandardButton | B::kDialogClass, {}, 4, -1, 29},
        {"drag button", B::kStandardButton | B::kDragClass, {}, 4, -1, 31},
        {"custom button", B::kStandardButton | B::kCustomClass, {}, 4, -1, 27},
        {"menu bar", 0x108, {}, 4, -1, 24},
        {"static text", 0x808, {}, 4, -1, -1},
        {"inverted static text", 0x108, {}, 4, -1, 24},
        {"text field", 0x180, MakeTextField, 4, -1, 20},
        {"text field border", 0x180, MakeTextField, 0, 0, 16},
        {"horizontal separator, dark half", 0, [](cAIRequester*, B* g) { StyleAsHorizontalSeparator(g); }, 4, 0, 41},
        {"horizontal separator, light half", 0, [](cAIRequester*, B* g) { StyleAsHorizontalSeparator(g); }, 4, 1, 42},
        {"check box", 0, [](cAIRequester*, B* g) { StyleAsCheckBox(g); }, 3, -1, -1, 0x101010},
        {"radio button", 0, [](cAIRequester* r, B* g) { r->StyleAsRadioButton(g); }, 2, 2, -1},
        {"framed box edge", 0x18042 | 0x100, {}, 0, 0, 16},
        // Without the border setting the mini-slider is drawn without face, on the requester's background.
        {"mini-slider", 0, [](cAIRequester*, B* g) { StyleAsMiniSlider(g); }, 3, -1, 31, 0, -1},
        {"value field", 0x400, {}, 4, -1, 31},
        {"sticky pop-up", 0x600, {}, 3, -1, 31},
        {"frameless pop-up", 0xc00, {}, 4, -1, -1},
        {"area", 0x84a, {}, 4, -1, -1},
        {"custom colour", B::kStandardButton | B::kCustomColor, [](cAIRequester*, B* g) { g->mColor = 0xff123456; }, 4,
         -1, -2},
    };

    for (const bool flat : {false, true}) {
        GetColorScheme().mFlat = flat ? 1 : 0;
        GetColorScheme().mBorder = flat ? 0 : 1;
        GetColorScheme().mLight = flat ? 0 : 40;
        GetColorScheme().mMirror = 0;
        cAIRequester* r = CreateRequesterEx(300, 340, 20, 40, 0, u"Kinds", Accept, 0, 0);
        ASSERT_NE(r, nullptr);
        std::vector<cAIButton*> gadgets;
        for (size_t i = 0; i < cases.size(); ++i) {
            cAIButton* g = NewGadget(r, int32_t(i) + 1);
            ASSERT_NE(g, nullptr);
            g->mX1 = r->mInnerLeft + 6 + int32_t(i % 4) * 70;
            g->mY1 = r->mInnerTop + 6 + int32_t(i / 4) * 30;
            g->mX2 = g->mX1 + 39;
            g->mY2 = g->mY1 + 19;
            g->mFlags = cases[i].flags;
            if (cases[i].style)
                cases[i].style(r, g);
            gadgets.push_back(g);
        }
        r->DrawGadgets();

        for (size_t i = 0; i < cases.size(); ++i) {
            const cScreenKindCase& c = cases[i];
            const cAIButton* g = gadgets[i];
            SCOPED_TRACE(std::string(c.name) + (flat ? " (flat)" : " (bevelled)"));
            const int32_t height = g->mY2 - g->mY1 + 1;
            const int32_t x = r->mX + g->mX1 + c.probeX;
            const int32_t y = r->mY + g->mY1 + (c.probeY < 0 ? height / 2 : c.probeY);
            const int32_t color = flat && c.flatSchemeColor != -3 ? c.flatSchemeColor : c.schemeColor;
            uint32_t expected = color == -1 ? r->mBackgroundColor : color == -2 ? 0xff123456u : GetSchemeColor(color);
            expected += c.addRgb;
            EXPECT_EQ(Screen(x, y), Rgb(expected)) << std::hex << "at " << std::dec << x << "," << y;
        }
        delete r;
    }
}

TEST_F(GadgetScreenTest, ChoiceBarShowsTheCurrentTabInItsColour) {
    GetColorScheme().mFlat = 1;
    GetColorScheme().mBorder = 0;
    cAIRequester* r = CreateRequesterEx(300, 100, 20, 40, 0, u"Tabs", Accept, 0, 0);
    ASSERT_NE(r, nullptr);
    cWStringList items;
    items.AppendDoubling(cWString(u"One"));
    items.AppendDoubling(cWString(u"Two"));
    cAIButton* bar = NewChoiceGadget(r, 1, r->mInnerLeft + 4, r->mInnerTop + 4, 200, 17, 1, items, nullptr, 0x10);
    ASSERT_NE(bar, nullptr);
    r->DrawGadgets();
    // Fixed-width tabs of 100 pixels: the second is current.
    const int32_t y = r->mY + bar->mY1 + 8;
    EXPECT_EQ(Screen(r->mX + bar->mX1 + 100 + 2, y), Rgb(GetSchemeColor(38)));
    EXPECT_EQ(Screen(r->mX + bar->mX1 + 2, r->mY + bar->mY2), Rgb(GetSchemeColor(38))); // the line under the tabs
    delete r;
}

// Pressing, lighting, selecting and deselecting a gadget change its look on the screen at once, not only in the
// requester's back buffer.
TEST_F(GadgetScreenTest, LookChangesReachTheScreen) {
    using B = cAIButton;
    GetColorScheme().mLight = 40;
    GetColorScheme().mMirror = 0;
    struct cCase {
        const char* name;
        uint32_t flags;
        std::function<void(B*)> change;
    } cases[] = {
        {"press", B::kStandardButton | B::kActionClass, [](B* g) { B::SetPressed(g, true); }},
        {"release", B::kStandardButton | B::kActionClass | B::kPressed, [](B* g) { B::SetPressed(g, false); }},
        {"light", B::kStandardButton | B::kHighlight, [](B* g) { B::SetLit(g, true); }},
        {"unlight", B::kStandardButton | B::kHighlight | B::kLit, [](B* g) { B::SetLit(g, false); }},
        {"select a plain gadget", 0, [](B* g) { g->Select(); }},
        {"select an action button", B::kStandardButton | B::kActionClass, [](B* g) { g->Select(); }},
        {"deselect", B::kStandardButton | B::kActionClass | B::kSelected, [](B* g) { g->Deselect(); }},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cAIRequester* r = CreateRequesterEx(200, 120, 20, 40, 0, u"Looks", Accept, 0, 0);
        ASSERT_NE(r, nullptr);
        B* g = NewGadget(r, 1);
        ASSERT_NE(g, nullptr);
        g->mX1 = r->mInnerLeft + 10;
        g->mY1 = r->mInnerTop + 10;
        g->mX2 = g->mX1 + 59;
        g->mY2 = g->mY1 + 19;
        g->mFlags = c.flags;
        r->DrawGadgets();
        auto shown = [&] {
            std::vector<uint32_t> pixels;
            for (int32_t y = g->mY1; y <= g->mY2; ++y)
                for (int32_t x = g->mX1; x <= g->mX2; ++x)
                    pixels.push_back(Screen(r->mX + x, r->mY + y));
            return pixels;
        };
        auto painted = [&] {
            std::vector<uint32_t> pixels;
            for (int32_t y = g->mY1; y <= g->mY2; ++y)
                for (int32_t x = g->mX1; x <= g->mX2; ++x) {
                    const cRGBAPixel p = r->mBackBuffer->At(x, y);
                    pixels.push_back(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
                }
            return pixels;
        };
        const std::vector<uint32_t> before = shown();
        ASSERT_EQ(before, painted());
        c.change(g);
        EXPECT_NE(painted(), before) << "the look did not change";
        EXPECT_EQ(shown(), painted());
        delete r;
    }
}

} // namespace
