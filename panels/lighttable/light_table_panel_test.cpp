// The light table panel on a headless screen, fed the toolkit's gadget events: a drag across the level buttons sets
// the levels from the pressed one to the one under the release (a release away from the row undoes the press), the
// out-of-peg buttons begin and end the out-of-peg edit with their labels following, the editor shows while a value
// is being edited, and collapsing and expanding keeps the settings.
#include "panels/lighttable/light_table_panel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gui/button.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "panels/internal/panel_window.h"
#include "panels/lighttable/light_table_settings.h"

namespace {

class LightTablePanel : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        SetMainClientSize(mRecord, 800, 600);
        ASSERT_EQ(DisplayResized(mRecord), 1);
        nOutOfPegShape::InstallHooks(&mLink);
        cLightTablePanelSeams seams;
        seams.refreshOutOfPegButtons = [] { RefreshOutOfPegPanelButtons(GetLightTableSettings()); };
        SetLightTablePanelSeams(seams);
        Record().Reset();
        Record().Expanded = 1;
        CreateLightTableWindow(Record());
        ASSERT_NE(Record().Window, nullptr);
    }
    void TearDown() override {
        RestorePreviousTool();
        if (Record().Window != nullptr) {
            cAIRequester::Delete(Record().Window);
        }
        EXPECT_EQ(Record().Window, nullptr);
        SetLightTablePanelSeams(cLightTablePanelSeams());
        nOutOfPegShape::InstallHooks(nullptr);
        GetOutOfPegs().RemoveAll();
        Record().Reset();
        cRequesterScreenTest::TearDown();
    }
    static cPanellighttable& Record() { return GetLightTableSettings(); }
    static cAIRequester* Window() { return Record().Window; }
    static cWString Label(int32_t gadget) {
        const cAIButton* button = cAIRequester::FindGadget(Window(), gadget);
        return button != nullptr ? button->mLabel : cWString(u"<none>");
    }
    static int32_t Left(int32_t gadget) {
        int32_t x = 0;
        Window()->GetGadgetGeometry(gadget, &x, nullptr, nullptr, nullptr, true);
        return x;
    }
    // An event on the gadget with the pointer over another one's column (x relative to the gadget, as the toolkit
    // gives it).
    static void Send(uint32_t code, int32_t gadget, int32_t over, int32_t buttons = 1) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.x = Left(over) - Left(gadget) + 3;
        event.buttons = buttons;
        LightTablePanelEvent(Record(), Window(), code, &event);
    }
    cLightTableOutOfPegLink mLink;
};

// Slot 7 is the third previous level ("3"), slot 11 the second next one ("2").
TEST_F(LightTablePanel, ADragAcrossTheLevelButtonsSetsTheRangeAndAReleaseAwayUndoesThePress) {
    Record().LevelOn[7] = 0;
    std::fill(std::begin(Record().LevelOn) + 8, std::begin(Record().LevelOn) + 12, 0);
    Send(kEventPressed, kLtFirstLevelButton + 7, kLtFirstLevelButton + 7);
    EXPECT_EQ(Record().LevelOn[7], 1);
    Send(kEventHeld, kLtFirstLevelButton + 7, kLtFirstLevelButton + 11);
    EXPECT_TRUE(Window()->IsGadgetSelected(kLtFirstLevelButton + 9));
    EXPECT_EQ(Record().LevelOn[9], 0) << "the preview stores nothing";
    Send(kEventReleased, kLtFirstLevelButton + 7, kLtFirstLevelButton + 11, 0);
    for (int32_t slot = 7; slot <= 11; ++slot) {
        EXPECT_EQ(Record().LevelOn[slot], 1) << slot;
    }
    EXPECT_EQ(Record().LevelOn[6], 0);
    EXPECT_EQ(Record().LevelOn[12], 1);

    // Released away from the row: the press is undone and every level stays as before it.
    cAIPointerEvent away;
    away.gadget = kLtFirstLevelButton + 3;
    away.x = 2000;
    LightTablePanelEvent(Record(), Window(), kEventPressed, &away);
    EXPECT_EQ(Record().LevelOn[3], 1);
    LightTablePanelEvent(Record(), Window(), 202, &away);
    EXPECT_EQ(Record().LevelOn[3], 0);
    EXPECT_FALSE(Window()->IsGadgetSelected(kLtFirstLevelButton + 3));
}

// The button of index -2 begins its edit: it is selected and labelled "O", the editor appears; released again it
// ends the edit and removes the value, and the panel collapses and expands with its settings kept.
TEST_F(LightTablePanel, TheOutOfPegButtonsBeginAndEndTheEdit) {
    const int32_t button = kLtResetOutOfPegs - 2;
    EXPECT_EQ(Label(button), cWString(u"."));
    EXPECT_FALSE(Window()->HasGadget(kLtXEntry));
    Send(kEventReleased, button, button, 0);
    EXPECT_EQ(GetCurrentOutOfPeg(Record()), -2);
    EXPECT_TRUE(Window()->IsGadgetSelected(button));
    EXPECT_EQ(Label(button), cWString(u"O"));
    EXPECT_TRUE(Window()->HasGadget(kLtXEntry));
    EXPECT_EQ(Record().WindowHeight, 204);
    TranslateOutOfPeg(Record(), -2, 12.5, 0);
    RefreshOutOfPegEditor(Record());
    EXPECT_EQ(cAIRequester::GetGadgetText(Window(), kLtXEntry), cWString(u"12.50"));

    Send(kEventReleased, button, button, 0);
    EXPECT_EQ(GetCurrentOutOfPeg(Record()), 0);
    bool found = true;
    GetOutOfPegValue(Record(), -2, &found);
    EXPECT_FALSE(found);
    EXPECT_EQ(Label(button), cWString(u"."));
    EXPECT_FALSE(Window()->HasGadget(kLtXEntry));
    EXPECT_EQ(Record().WindowHeight, 166);

    Record().Opacity = 42;
    LightTablePanelEvent(Record(), Window(), 121, nullptr);
    EXPECT_EQ(Record().Expanded, 0);
    EXPECT_FALSE(Window()->HasGadget(kLtOpacitySlider));
    EXPECT_TRUE(Window()->HasGadget(button));
    LightTablePanelEvent(Record(), Window(), 120, nullptr);
    EXPECT_EQ(Record().Expanded, 1);
    EXPECT_TRUE(Window()->HasGadget(kLtOpacitySlider));
    EXPECT_EQ(Record().Opacity, 42);
}

} // namespace
