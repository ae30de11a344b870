// The colour variation sub-panel: its rows against their formulas, the lock, the swatches and the spreading driven
// through the colour panel's content area, and its settings in the configuration set.
#include "panels/colour/color_variation.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/current_color.h"
#include "panels/colour/internal/config_set_test_support.h"
#include "panels/colour/internal/pixel_test_support.h"
#include "shell/main_window.h"

namespace {

uint32_t Argb(cRGBAPixel c) {
    return (uint32_t(c.a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b;
}

std::vector<std::string> Row(const cColorPanelVariation& variation, eVariationRow row) {
    std::vector<std::string> shown;
    for (int32_t k = 0; k < kVariationRowLength; ++k)
        shown.push_back(Show(variation.GetEntry(row, k)));
    return shown;
}

// Nine entries of one grey level each.
std::vector<std::string> Greys(std::initializer_list<int32_t> levels, int32_t alpha = 255) {
    std::vector<std::string> shown;
    for (int32_t level : levels)
        shown.push_back(Show(Color(level, level, level, alpha)));
    return shown;
}

std::vector<std::string> Nine(cRGBAPixel c) {
    return std::vector<std::string>(kVariationRowLength, Show(c));
}

struct cRowCase {
    const char* name;
    cRGBAPixel a;
    cRGBAPixel b;
    int32_t spreading;
    eVariationRow row;
    std::vector<int32_t> entries; // the entries to check (k)
    std::vector<cRGBAPixel> expected;
};

TEST(ColorVariationRows, FollowTheFormulas) {
    const cRGBAPixel red = Color(255, 0, 0);
    const cRGBAPixel black = Color(0, 0, 0);
    const cRGBAPixel white = Color(255, 255, 255);
    const cRowCase cases[] = {
        // Around pure red at full spreading the hue rows reach 60 degrees either side of the opposite hue and of red.
        {"complementary",
         red,
         white,
         100,
         eVariationRow::kComplementary,
         {0, 4, 8},
         {Color(0, 255, 0), Color(0, 255, 255), Color(0, 0, 255)}},
        {"neighbouring",
         red,
         white,
         100,
         eVariationRow::kNeighbouring,
         {0, 4, 8},
         {Color(255, 0, 255), Color(255, 0, 0), Color(255, 255, 0)}},
        // Half the spreading: 30 degrees either side.
        {"half spreading",
         red,
         white,
         50,
         eVariationRow::kNeighbouring,
         {0, 8},
         {Color(255, 0, 128), Color(255, 128, 0)}},
        // Lightness down to black and up to white, saturation down to grey; entries round half up.
        {"darker", red, white, 100, eVariationRow::kDarker, {0, 4, 8}, {red, Color(128, 0, 0), black}},
        {"lighter", red, white, 100, eVariationRow::kLighter, {0, 4, 8}, {red, Color(255, 128, 128), white}},
        {"less saturated",
         red,
         white,
         100,
         eVariationRow::kLessSaturated,
         {0, 4, 8},
         {red, Color(191, 64, 64), Color(128, 128, 128)}},
        {"more saturated, already full", red, white, 100, eVariationRow::kMoreSaturated, {0, 8}, {red, red}},
        {"more saturated",
         Color(191, 64, 64),
         white,
         100,
         eVariationRow::kMoreSaturated,
         {0, 8},
         {Color(191, 64, 64), red}},
        // Black and white have no hue: their hue rows stay grey.
        {"black lighter", black, white, 100, eVariationRow::kLighter, {0, 4, 8}, {black, Color(128, 128, 128), white}},
        {"white darker", white, black, 100, eVariationRow::kDarker, {0, 8}, {white, black}},
        {"white complementary", white, black, 100, eVariationRow::kComplementary, {0, 8}, {white, white}},
        // The blend keeps alpha in the blend too.
        {"blend alpha",
         Color(10, 20, 30, 255),
         Color(30, 20, 10, 0),
         100,
         eVariationRow::kBlend,
         {0, 1, 8},
         {Color(10, 20, 30, 255), Color(12, 20, 27, 223), Color(30, 20, 10, 0)}},
    };
    cColorPanelVariation variation;
    for (const cRowCase& c : cases) {
        variation.SetBaseColors(c.a, c.b);
        variation.SetSpreading(c.spreading);
        variation.ComputeRows(true);
        for (size_t i = 0; i < c.entries.size(); ++i)
            EXPECT_EQ(Show(variation.GetEntry(c.row, c.entries[i])), Show(c.expected[i]))
                << c.name << " k=" << c.entries[i];
    }
}

TEST(ColorVariationRows, BlendEndsExactlyOnBothBaseColoursEitherWay) {
    cColorPanelVariation variation;
    variation.SetBaseColors(Color(0, 0, 0), Color(255, 255, 255));
    variation.ComputeRows(true);
    EXPECT_EQ(Row(variation, eVariationRow::kBlend), Greys({0, 31, 63, 95, 127, 159, 191, 223, 255}));
    // Falling, the eighths round towards minus infinity.
    variation.SetBaseColors(Color(255, 255, 255), Color(0, 0, 0));
    variation.ComputeRows(true);
    EXPECT_EQ(Row(variation, eVariationRow::kBlend), Greys({255, 223, 191, 159, 127, 95, 63, 31, 0}));
}

TEST(ColorVariationRows, GreyAndZeroSpreadingKeepTheirRowsFlat) {
    cColorPanelVariation variation;
    // A grey (saturation 0): nine copies of base A, its alpha included, in the more-saturated row.
    const cRGBAPixel grey = Color(100, 100, 100, 200);
    variation.SetBaseColors(grey, Color(0, 0, 0));
    variation.ComputeRows(true);
    EXPECT_EQ(Row(variation, eVariationRow::kMoreSaturated), Nine(grey));
    EXPECT_EQ(Row(variation, eVariationRow::kLessSaturated), Greys({100, 100, 100, 100, 100, 100, 100, 100, 100}));
    // With spreading 0 the hue rows are nine times the same hue.
    variation.SetBaseColors(Color(200, 100, 50), Color(0, 0, 0));
    variation.SetSpreading(0);
    variation.ComputeRows(true);
    EXPECT_EQ(Row(variation, eVariationRow::kNeighbouring), Nine(Color(200, 100, 50)));
    EXPECT_EQ(Row(variation, eVariationRow::kComplementary), Nine(Color(50, 150, 200)));
}

// Pens that announce their changes to the colour panel and log the A colours set.
class cVariationPens : public nCurrentColor::cPenColorHooks {
public:
    cRGBAPixel* PenColorAddress(int32_t pen) override { return &mPens[pen == 1 ? 1 : 0]; }
    void SetAPenColor(cRGBAPixel color) override {
        color.a = 255;
        mPens[0] = color;
        mSetA.push_back(Show(color));
        OnPenColorChanged();
    }
    void SetBPenColor(cRGBAPixel color) override {
        color.a = 255;
        mPens[1] = color;
        OnPenColorChanged();
    }
    cRGBAPixel mPens[2] = {};
    std::vector<std::string> mSetA;
};

class cMenuRecorder : public nColorVariation::cVariationHooks {
public:
    int32_t PopupSwatchMenu(cAIRequester*) override {
        ++mMenus;
        return mChoice;
    }
    void NewCustomPanelFromColors(const uint32_t* colors, int32_t count) override {
        mPanels.emplace_back(colors, colors + count);
    }
    int32_t mChoice = -1;
    int32_t mMenus = 0;
    std::vector<std::vector<uint32_t>> mPanels;
};

class ColorVariationPanelTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetMainClientSize(mRecord, 1000, 700);
        mRecord->width = 1000;
        mRecord->height = 700;
        ResetCurrentColor();
        ResetColorPickerPanel();
        UnregisterAllColorSubPanels();
        nCurrentColor::InstallHooks(&mPens);
        nColorVariation::InstallHooks(&mMenu);
        mPens.mPens[0] = Color(255, 0, 0);
        mPens.mPens[1] = Color(0, 0, 255);
        RegisterColorSubPanel(kColorModeVariation, &mVariation);
    }
    void TearDown() override {
        ResetColorPickerPanel();
        UnregisterAllColorSubPanels();
        nColorVariation::InstallHooks(nullptr);
        nCurrentColor::InstallHooks(nullptr);
        ResetCurrentColor();
        cRequesterScreenTest::TearDown();
    }
    cAIRequester* Open() {
        OpenColorPickerPanel(kColorModeVariation);
        return GetColorPickerContentArea();
    }
    static void Send(uint32_t code, int32_t gadget, int32_t buttons = 1, int32_t value = 0) {
        cAIPointerEvent pointer;
        pointer.gadget = gadget;
        pointer.buttons = buttons;
        pointer.value = value;
        GetColorPickerContentArea()->SendEvent(code, &pointer);
    }
    static uint32_t SwatchArgb(int32_t gadget) {
        return cAIRequester::GetGadgetColor(GetColorPickerContentArea(), gadget);
    }

    cVariationPens mPens;
    cMenuRecorder mMenu;
    cColorPanelVariation mVariation;
};

TEST_F(ColorVariationPanelTest, BuildsTheGridInItsFixedSizeAndShowsThePens) {
    cAIRequester* area = Open();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(mVariation.GetArea(), area);
    for (int32_t id = 1; id <= 81; ++id)
        EXPECT_EQ(area->HasGadget(id), id <= 63 || (id >= 67 && id <= 69) || id >= 77) << id;
    int32_t width = 0;
    int32_t height = 0;
    GetColorPickerPanel()->GetInnerSize(&width, &height);
    EXPECT_EQ(width, UiScale(179 + kColorPanelFrameWidth));
    EXPECT_EQ(height, UiScale(181 + kColorPanelFrameHeight));
    // The base colours are the pens; the rows reach the swatches in their shown order: darker, lighter, less and more
    // saturated, the blend, then the complementary and neighbouring hues.
    EXPECT_EQ(Show(mVariation.GetBaseA()), Show(Color(255, 0, 0)));
    EXPECT_EQ(Show(mVariation.GetBaseB()), Show(Color(0, 0, 255)));
    EXPECT_EQ(SwatchArgb(9), Argb(Color(0, 0, 0)));
    EXPECT_EQ(SwatchArgb(18), Argb(Color(255, 255, 255)));
    EXPECT_EQ(SwatchArgb(27), Argb(Color(128, 128, 128)));
    EXPECT_EQ(SwatchArgb(37), Argb(Color(255, 0, 0)));
    EXPECT_EQ(SwatchArgb(45), Argb(Color(0, 0, 255)));
    EXPECT_EQ(SwatchArgb(46), Argb(Color(0, 255, 0)));
    EXPECT_EQ(SwatchArgb(63), Argb(Color(255, 255, 0)));
    // The info text is the panel's.
    const cAIButton* info = cAIRequester::FindGadget(area, kVariationInfoLine);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(Narrow(info->mLabel), Narrow(FormatColorInfoText()));
    // A click on it turns to the next info mode.
    Send(201, kVariationInfoLine);
    EXPECT_EQ(GetColorInfoMode(), 1);
    EXPECT_EQ(Narrow(cAIRequester::FindGadget(area, kVariationInfoLine)->mLabel), Narrow(FormatColorInfoText()));
}

TEST_F(ColorVariationPanelTest, SwatchClicksSetTheAPenAndTheContextMenuMakesACustomPanel) {
    ASSERT_NE(Open(), nullptr);
    // The B pen edited: a click still sets the A pen, which then rebuilds the rows around it.
    SetEditedPen(1);
    Send(201, 46);
    EXPECT_EQ(mPens.mSetA, std::vector<std::string>{Show(Color(0, 255, 0))});
    EXPECT_EQ(Show(mPens.mPens[0]), Show(Color(0, 255, 0)));
    EXPECT_EQ(Show(mVariation.GetBaseA()), Show(Color(0, 255, 0)));
    EXPECT_EQ(SwatchArgb(1), Argb(Color(0, 255, 0)));

    // The second button asks the menu; cancelled, nothing happens.
    Send(201, 5, 2);
    EXPECT_EQ(mMenu.mMenus, 1);
    EXPECT_TRUE(mMenu.mPanels.empty());
    EXPECT_EQ(mPens.mSetA.size(), 1u);
    // Chosen, the 63 swatch colours go to the new custom panel in gadget order.
    mMenu.mChoice = kVariationMenuCustomPanel;
    Send(201, 5, 2);
    ASSERT_EQ(mMenu.mPanels.size(), 1u);
    ASSERT_EQ(mMenu.mPanels[0].size(), 63u);
    for (int32_t id = 1; id <= 63; ++id)
        EXPECT_EQ(mMenu.mPanels[0][id - 1], SwatchArgb(id)) << id;
    EXPECT_EQ(mPens.mSetA.size(), 1u);
}

TEST_F(ColorVariationPanelTest, TheToolkitsInputReachesTheSwatches) {
    cAIRequester* area = Open();
    ASSERT_NE(area, nullptr);
    auto press = [area](int32_t id, int32_t kind) {
        cAIButton* gadget = cAIRequester::FindGadget(area, id);
        ASSERT_NE(gadget, nullptr) << id;
        cAIRequester::DispatchInput(area, gadget, kind);
    };
    // A left release on the first complementary swatch (green around red) sets the A pen.
    press(46, kAIInputLeftRelease);
    EXPECT_EQ(mPens.mSetA, std::vector<std::string>{Show(Color(0, 255, 0))});
    // The second button reaches the swatches' menu, not the pen.
    press(5, kAIInputRightRelease);
    EXPECT_EQ(mMenu.mMenus, 1);
    EXPECT_EQ(mPens.mSetA.size(), 1u);
}

TEST_F(ColorVariationPanelTest, SpreadingFieldAndDragAreHeldWithinZeroToHundred) {
    cAIRequester* area = Open();
    ASSERT_NE(area, nullptr);
    struct cTyped {
        const char16_t* text;
        int32_t stored;
    };
    const cTyped typed[] = {{u"150", 100}, {u"40", 40}, {u"-5", 0}, {u"99999999999999999999999", 100}, {u"abc", 0}};
    for (const cTyped& t : typed) {
        cAIRequester::SetStringGadgetText(area, kVariationSpreadingField, cWString(t.text));
        Send(201, kVariationSpreadingField);
        EXPECT_EQ(mVariation.GetSpreading(), t.stored) << Narrow(cWString(t.text));
        // The field keeps what was typed.
        EXPECT_EQ(cAIRequester::GetGadgetText(area, kVariationSpreadingField), cWString(t.text));
    }
    // Steps add to the spreading, held within the range, and the field shows the result; the hue rows follow.
    Send(212, kVariationSpreadingDrag, 1, 50);
    EXPECT_EQ(mVariation.GetSpreading(), 50);
    EXPECT_EQ(cAIRequester::GetGadgetText(area, kVariationSpreadingField), cWString(u"50"));
    EXPECT_EQ(SwatchArgb(55), Argb(Color(255, 0, 128)));
    Send(212, kVariationSpreadingDrag, 1, -500);
    EXPECT_EQ(mVariation.GetSpreading(), 0);
    EXPECT_EQ(cAIRequester::GetGadgetText(area, kVariationSpreadingField), cWString(u"0"));
    EXPECT_EQ(SwatchArgb(55), Argb(Color(255, 0, 0)));
    Send(212, kVariationSpreadingDrag, 1, 500);
    EXPECT_EQ(mVariation.GetSpreading(), 100);
}

class ColorVariationSettingsTest : public cWithConfigSet<ColorVariationPanelTest> {
protected:
    static std::string Value(const char16_t* key) { return Narrow(GetConfigString(u"ColorVariation", key, u"absent")); }
};

TEST_F(ColorVariationSettingsTest, TheLockFreezesTheBaseColoursAndIsWrittenAtOnce) {
    cAIRequester* area = Open();
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->IsGadgetSelected(kVariationLockButton));
    Send(201, kVariationLockButton);
    EXPECT_TRUE(mVariation.IsLocked());
    EXPECT_TRUE(area->IsGadgetSelected(kVariationLockButton));
    EXPECT_EQ(Value(u"ColorLock"), "1");
    EXPECT_EQ(Value(u"Color"), "255 0 0");
    EXPECT_EQ(Value(u"ColorB"), "0 0 255");
    EXPECT_EQ(Value(u"Spreading"), "absent");

    // Locked, the pens change and the grid stays.
    mPens.SetAPenColor(Color(10, 20, 30));
    mPens.SetBPenColor(Color(40, 50, 60));
    EXPECT_EQ(Show(mVariation.GetBaseA()), Show(Color(255, 0, 0)));
    EXPECT_EQ(SwatchArgb(37), Argb(Color(255, 0, 0)));
    EXPECT_EQ(SwatchArgb(45), Argb(Color(0, 0, 255)));

    // Unlocking takes the pens at once.
    Send(201, kVariationLockButton);
    EXPECT_FALSE(mVariation.IsLocked());
    EXPECT_FALSE(area->IsGadgetSelected(kVariationLockButton));
    EXPECT_EQ(Value(u"ColorLock"), "0");
    EXPECT_EQ(Show(mVariation.GetBaseA()), Show(Color(10, 20, 30)));
    EXPECT_EQ(Show(mVariation.GetBaseB()), Show(Color(40, 50, 60)));
    EXPECT_EQ(SwatchArgb(37), Argb(Color(10, 20, 30)));
    EXPECT_EQ(SwatchArgb(45), Argb(Color(40, 50, 60)));
}

TEST_F(ColorVariationSettingsTest, SettingsRoundTripThroughTheConfigurationSet) {
    // Nothing stored: the current values stay.
    mVariation.LoadSettings();
    EXPECT_FALSE(mVariation.IsLocked());
    EXPECT_EQ(mVariation.GetSpreading(), 100);

    // Unlocked, the colours are not written.
    mVariation.SetSpreading(37);
    mVariation.SaveSettings();
    EXPECT_EQ(Value(u"ColorLock"), "0");
    EXPECT_EQ(Value(u"Color"), "absent");
    EXPECT_EQ(Value(u"Spreading"), "37");

    // Locked, they are, and the next run reads them back (the lock built in the panel).
    ASSERT_NE(Open(), nullptr);
    Send(201, kVariationLockButton);
    mVariation.SaveSettings();
    Reload();
    cColorPanelVariation next;
    next.LoadSettings();
    EXPECT_TRUE(next.IsLocked());
    EXPECT_EQ(next.GetSpreading(), 37);
    EXPECT_EQ(Show(next.GetBaseA()), Show(Color(255, 0, 0)));
    EXPECT_EQ(Show(next.GetBaseB()), Show(Color(0, 0, 255)));
    EXPECT_EQ(Show(next.GetEntry(eVariationRow::kBlend, 8)), Show(Color(0, 0, 255)));

    // Missing numbers are 0 and the colour is opaque; the spreading is read without a range test.
    SetConfigString(u"ColorVariation", u"Color", u"12 34");
    SetConfigString(u"ColorVariation", u"ColorB", u"");
    SetConfigString(u"ColorVariation", u"Spreading", u"250");
    next.LoadSettings();
    EXPECT_EQ(Show(next.GetBaseA()), Show(Color(12, 34, 0)));
    EXPECT_EQ(Show(next.GetBaseB()), Show(Color(0, 0, 0)));
    EXPECT_EQ(next.GetSpreading(), 250);

    // A stored lock of 0 leaves the colours alone.
    SetConfigString(u"ColorVariation", u"ColorLock", u"0");
    next.SetBaseColors(Color(1, 2, 3), Color(4, 5, 6));
    next.LoadSettings();
    EXPECT_FALSE(next.IsLocked());
    EXPECT_EQ(Show(next.GetBaseA()), Show(Color(1, 2, 3)));
}

} // namespace
