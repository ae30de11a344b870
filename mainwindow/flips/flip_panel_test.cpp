// The flip panel over the program's flip list: the selected flip's dialog and the window's size by its rows, the
// dialog's toggles, arrows, text filters and name, and the selection kept in range when flips go.
#include "mainwindow/flips/flip_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/internal/text_test_support.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "mainwindow/action_table.h"
#include "mainwindow/flips/flip.h"

namespace {

class FlipPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        cPanelFlip::current = 0;
        cPanelFlip::Create();
        ASSERT_NE(cPanelFlip::window, nullptr);
    }
    void TearDown() override {
        cPanelFlip::Destroy();
        ClearFlips();
        SetFlipListChangedHook(nullptr);
    }
    static int32_t WindowHeight() {
        int32_t x = 0, y = 0, width = 0, height = 0;
        cPanelFlip::window->GetGeometry(&x, &y, &width, &height);
        return height;
    }
    // A gadget of the dialog used: the event the toolkit sends.
    static void Use(int32_t gadget, uint32_t code = 201, int32_t value = 0) {
        ASSERT_NE(cPanelFlip::area, nullptr);
        cAIPointerEvent pointer;
        pointer.gadget = gadget;
        pointer.value = value;
        cPanelFlip::area->SendEvent(code, &pointer);
    }
    static cWString Field(int32_t gadget) { return cAIRequester::GetGadgetText(cPanelFlip::area, gadget); }
};

TEST_F(FlipPanelTest, TheDialogOfTheSelectedFlipSizesTheWindowByItsRows) {
    EXPECT_EQ(cPanelFlip::area, nullptr); // no flip: the first row alone
    const int32_t empty = WindowHeight();
    AddFlip(MakeFlip(kFlipKindBasic));
    cPanelFlip::Rebuild();
    ASSERT_NE(cPanelFlip::area, nullptr);
    const int32_t basic = WindowHeight();
    EXPECT_GT(basic - empty, 150);
    // The custom limit adds its two rows, the image-mark keys one more.
    cFlip* flip = GetFlipAt(0);
    flip->LimitType = kFlipLimitCustom;
    cPanelFlip::Rebuild();
    EXPECT_EQ(WindowHeight() - basic, 38);
    flip->KeysType = kFlipKeysImageMarks;
    cPanelFlip::Rebuild();
    EXPECT_EQ(WindowHeight() - basic, 57);
    EXPECT_TRUE(cPanelFlip::area->HasGadget(13));
    EXPECT_TRUE(cPanelFlip::area->HasGadget(7));

    // The larger kinds; deleting the selected last flip selects the new last one.
    AddFlip(MakeFlip(kFlipKindForwardBackward));
    cPanelFlip::current = 1;
    cPanelFlip::Rebuild();
    EXPECT_EQ(WindowHeight() - basic, 207 - 150);
    EXPECT_TRUE(cPanelFlip::area->HasGadget(29)); // the backward shortcut
    DeleteFlip(GetFlipAt(1));
    cPanelFlip::Rebuild();
    EXPECT_EQ(cPanelFlip::current, 0);
    EXPECT_EQ(Narrow(cAIRequester::GetGadgetText(cPanelFlip::window, kFlipPanelChooser)), Narrow(flip->Name));
}

TEST_F(FlipPanelTest, TheDialogsControlsChangeTheFlip) {
    auto* manual = static_cast<cFlipManually*>(MakeFlip(kFlipKindManually));
    AddFlip(manual);
    manual->LimitType = kFlipLimitCustom;
    cPanelFlip::Rebuild();

    // Come back off takes out-of-pegs off; out-of-pegs on brings come back on.
    manual->OutOfPegs = true;
    Use(19);
    EXPECT_FALSE(manual->ComeBackToOrigin);
    EXPECT_FALSE(manual->OutOfPegs);
    Use(23);
    EXPECT_TRUE(manual->OutOfPegs);
    EXPECT_TRUE(manual->ComeBackToOrigin);
    Use(21);
    EXPECT_TRUE(manual->Loop);

    // The custom limits keep digits only and stay at 0 or more; the step stays at 1 or more.
    cStringChangeRecord typed;
    typed.gadget = 13;
    typed.text = cWString(u"12a-3");
    cPanelFlip::area->SendEvent(106, &typed);
    EXPECT_EQ(Narrow(typed.text), "123");
    typed.gadget = 30;
    typed.text = cWString(u"2.5x");
    cPanelFlip::area->SendEvent(106, &typed);
    EXPECT_EQ(Narrow(typed.text), "2.5");
    Use(14, 212, 3);
    EXPECT_EQ(manual->CustomLimitLeft, 3);
    Use(14, 212, -7);
    EXPECT_EQ(manual->CustomLimitLeft, 0);
    EXPECT_EQ(Narrow(Field(13)), "0");
    Use(31, 212, -40);
    EXPECT_EQ(manual->Step, 1.0);
    cAIRequester::SetStringGadgetText(cPanelFlip::area, 30, cWString(u"0.5"));
    Use(30);
    EXPECT_EQ(manual->Step, 1.0);

    // A new name gives the action its new label.
    cAIRequester::SetStringGadgetText(cPanelFlip::area, 1, cWString(u"Rolling"));
    Use(1);
    EXPECT_EQ(Narrow(manual->Name), "Rolling");
    ASSERT_NE(manual->Action, nullptr);
    EXPECT_EQ(Narrow(manual->Action->GetLabel()), Narrow(GetFlipActionPrefix()) + "Rolling");
}

} // namespace
