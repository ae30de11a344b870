// The colour picker modes shown in the colour panel's mode 1 on the headless display: presses in the field and strip
// moves through the content area's events set the edited pen in each of the seven modes, a pick and the marker agree,
// picks never carry the marker, the context menu switches the mode, the label is shortened to its gadget and the mode
// is kept in the configuration.
#include "panels/colour/color_panel_picker_modes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "foundation/wide_string_list.h"
#include "gui/button.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "image/rgba_block.h"
#include "panels/colour/color_ramps.h"
#include "panels/colour/internal/sub_panel_test_support.h"

namespace {

class ColorPickerModesTest : public cColorSubPanelTest {
protected:
    void SetUp() override {
        Picker().SetMode(kPickerModeSaturationLightness);
        OpenIn(kColorModePickerModes, &Picker());
    }
    void TearDown() override {
        SetPickerModeMenu(nullptr);
        cColorSubPanelTest::TearDown();
        Picker().SetMode(kPickerModeHSV);
    }

    static cColorPanelPickerModes& Picker() { return GetColorPanelPickerModes(); }
    // Switches the picker mode and rebuilds the panel, as a choice in the mode menu does.
    static void UseMode(uint32_t mode) {
        Picker().SetMode(mode);
        BuildColorPickerPanel();
        ASSERT_NE(Picker().GetFieldImage(), nullptr);
    }
    static int32_t FieldWidth() { return Picker().GetFieldImage()->Width(); }
    static int32_t FieldHeight() { return Picker().GetFieldImage()->Height(); }
    static void Press(double x, double y, int32_t buttons = 1, uint32_t code = 200) {
        cAIPointerEvent pointer;
        pointer.gadget = kPickerField;
        pointer.x = x;
        pointer.y = y;
        pointer.buttons = buttons;
        Area()->SendEvent(code, &pointer);
    }
    static void MoveStrip(int32_t value) {
        cAIScrollEvent scroll;
        scroll.gadget = kPickerStrip;
        scroll.valueY = value;
        Area()->SendEvent(213, &scroll);
    }
    static int32_t StripPosition() {
        int32_t totalX = 0, visibleX = 0, valueX = 0, total = 0, visible = 0, value = 0;
        Area()->GetScrollerValuesXY(kPickerStrip, &totalX, &visibleX, &valueX, &total, &visible, &value);
        return value;
    }
};

TEST_F(ColorPickerModesTest, PressesInEveryModeGiveTheModesColours) {
    // The A pen starts orange (255, 128, 0): hue 30, saturation 255, lightness 128.
    struct cCase {
        const char* name;
        uint32_t mode;
        bool right; // the press at the right edge (else the left)
        bool bottom;
        cRGBAPixel color;
    };
    const cCase cases[] = {
        {"saturation/lightness: top left is white", kPickerModeSaturationLightness, false, false, Color(255, 255, 255)},
        {"saturation/lightness: bottom right is black", kPickerModeSaturationLightness, true, true, Color(0, 0, 0)},
        // The strip holds lightness 128 (strip value 127); a press takes it.
        {"hue/saturation: bottom left is grey", kPickerModeHueSaturation, false, true, Color(128, 128, 128)},
        {"hue/saturation: top right is hue 359", kPickerModeHueSaturation, true, false, Color(255, 1, 5)},
        {"hue/lightness: top left is white", kPickerModeHueLightness, false, false, Color(255, 255, 255)},
        {"hue/lightness: bottom right is black", kPickerModeHueLightness, true, true, Color(0, 0, 0)},
        // The red/green plane keeps blue (0): its corners.
        {"red/green: top left", kPickerModeRedGreen, false, false, Color(0, 0, 0)},
        {"red/green: bottom right", kPickerModeRedGreen, true, true, Color(255, 255, 0)},
        {"red/blue: top right keeps green", kPickerModeRedBlue, true, false, Color(255, 128, 0)},
        {"red/blue: bottom left keeps green", kPickerModeRedBlue, false, true, Color(0, 128, 255)},
        {"green/blue: top left keeps red", kPickerModeGreenBlue, false, false, Color(255, 0, 0)},
        {"green/blue: bottom right keeps red", kPickerModeGreenBlue, true, true, Color(255, 255, 255)},
        // HSV at hue 30: full saturation and value, written back through the HSL copy.
        {"HSV: top right is the hue", kPickerModeHSV, true, false, Color(255, 128, 1)},
        {"HSV: bottom left is black", kPickerModeHSV, false, true, Color(0, 0, 0)},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        *mPens.PenColorAddress(0) = Color(255, 128, 0);
        RefreshPenColorHSL();
        UseMode(c.mode);
        mPens.announcements = 0;
        // Positions outside the field are held at its edges.
        Press(c.right ? FieldWidth() + 50.0 : -3.7, c.bottom ? FieldHeight() + 0.5 : -20.0);
        EXPECT_EQ(APen(), c.color);
        EXPECT_GE(mPens.announcements, 1);
    }
}

TEST_F(ColorPickerModesTest, APickAndItsMarkerAgreeInEveryMode) {
    for (uint32_t mode = 0; mode < kPickerModeCount; ++mode) {
        *mPens.PenColorAddress(0) = Color(200, 60, 90);
        RefreshPenColorHSL();
        UseMode(mode);
        const int32_t w = FieldWidth();
        const int32_t h = FieldHeight();
        for (int32_t i = 0; i <= 4; ++i) {
            for (int32_t j = 0; j <= 4; ++j) {
                const int32_t x = (w - 1) * i / 4;
                const int32_t y = (h - 1) * j / 4;
                Press(x, y);
                const cIntPoint at = PickerMarkerPosition(mode, w, h, HSL(), APen());
                // Greys and black have no hue and no saturation: only the axes the colour still has can agree.
                const bool noHue = mode != kPickerModeRedGreen && mode != kPickerModeRedBlue &&
                                   mode != kPickerModeGreenBlue && (HSL().saturation == 0 || HSL().lightness == 0);
                const bool hueAxis = mode == kPickerModeHueSaturation || mode == kPickerModeHueLightness;
                const bool saturationAcross = mode == kPickerModeSaturationLightness || mode == kPickerModeHSV;
                SCOPED_TRACE(::testing::Message() << "mode " << mode << " at " << x << "," << y);
                if (!(noHue && (hueAxis || saturationAcross))) {
                    EXPECT_LE(std::abs(at.x - x), 1);
                }
                if (!(noHue && mode == kPickerModeHueSaturation) && !(mode == kPickerModeHSV && HSL().lightness == 0)) {
                    EXPECT_LE(std::abs(at.y - y), 1);
                }
            }
        }
    }
}

TEST_F(ColorPickerModesTest, TheStripSetsItsChannelAndFollowsTheColour) {
    UseMode(kPickerModeRedGreen);
    MoveStrip(255);
    EXPECT_EQ(APen().b, 0);
    MoveStrip(0);
    EXPECT_EQ(APen().b, 255);
    EXPECT_EQ(APen(), Color(255, 128, 255));
    // The hue strip: hue = value x 359 / 255, saturation and lightness kept.
    UseMode(kPickerModeSaturationLightness);
    *mPens.PenColorAddress(0) = Color(255, 128, 0);
    RefreshPenColorHSL();
    MoveStrip(128);
    EXPECT_EQ(HSL().hue, 180);
    EXPECT_EQ(HSL().saturation, 255);
    EXPECT_EQ(APen(), Color(1, 255, 255));
    // The lightness strip of mode 1 runs from white at the top.
    UseMode(kPickerModeHueSaturation);
    MoveStrip(200);
    EXPECT_EQ(HSL().lightness, 55);
    // A colour changed elsewhere moves the strip.
    UseMode(kPickerModeRedBlue);
    *mPens.PenColorAddress(0) = Color(1, 100, 3);
    OnPenColorChanged();
    EXPECT_EQ(StripPosition(), 155);
    EXPECT_EQ(Picker().GetStripValue(), 155);
}

TEST_F(ColorPickerModesTest, GreyPicksInHSVKeepTheHue) {
    UseMode(kPickerModeHSV);
    *mPens.PenColorAddress(0) = Color(0, 0, 255);
    RefreshPenColorHSL();
    Picker().SyncToCurrentColor();
    ASSERT_EQ(HSL().hue, 240);
    Press(0, FieldHeight() / 2);
    EXPECT_EQ(APen().r, APen().g);
    EXPECT_EQ(APen().g, APen().b);
    EXPECT_EQ(HSL().hue, 240);
    // Back to full saturation: the colour is blue again, not red.
    Press(FieldWidth() - 1, 0);
    EXPECT_EQ(APen(), Color(1, 1, 255));
}

TEST_F(ColorPickerModesTest, WithTheBPenEditedAPickChangesBAndAnnouncesA) {
    SetEditedPen(1);
    RefreshPenColorHSL();
    UseMode(kPickerModeRedGreen);
    mPens.announcements = 0;
    Press(FieldWidth() - 1, 0);
    EXPECT_EQ(BPen(), Color(255, 0, 7));
    EXPECT_EQ(APen(), Color(255, 128, 0));
    EXPECT_GE(mPens.announcements, 1);
}

TEST_F(ColorPickerModesTest, PicksAndColourReadsNeverCarryTheMarker) {
    *mPens.PenColorAddress(0) = Color(100, 128, 50);
    UseMode(kPickerModeRedBlue);
    const cIntPoint marker = PickerMarkerPosition(kPickerModeRedBlue, FieldWidth(), FieldHeight(), HSL(), APen());
    // The field shows the marker: black or white over the plane's colour.
    const cRGBAPixel shown = Picker().GetFieldImage()->At(marker.x, marker.y);
    EXPECT_TRUE(shown == Color(0, 0, 0) || shown == Color(255, 255, 255));
    // A screen colour read there answers the plane's colour, and the marker is drawn again afterwards.
    cAIColorReadEvent read;
    read.gadget = kPickerField;
    read.x = marker.x;
    read.y = marker.y;
    Area()->SendEvent(217, &read);
    const uint32_t expected = 0xff000000u | uint32_t(marker.x * 255 / (FieldWidth() - 1)) << 16 | 128u << 8 |
                              uint32_t(marker.y * 255 / (FieldHeight() - 1));
    EXPECT_EQ(read.color, expected);
    EXPECT_EQ(Picker().GetFieldImage()->At(marker.x, marker.y), shown);
    // A press on the marker takes the plane's colour too.
    Press(marker.x, marker.y);
    EXPECT_EQ(APen(), ArgbPixel(expected));
    // While the view refresh is suspended (a screen pick tracks the pointer) the read is left as it came.
    SuspendColorViewRefresh();
    read.color = 0x12345678;
    Area()->SendEvent(217, &read);
    ResumeColorViewRefresh();
    EXPECT_EQ(read.color, 0x12345678u);
}

std::vector<std::string> gOffered;
int32_t gCurrentOffered = -2;
int32_t gChoice = -1;
int32_t ChooseFromMenu(const cWStringList& names, int32_t current) {
    gOffered.clear();
    for (int32_t i = 0; i < names.Count(); ++i) {
        gOffered.push_back(Narrow(names[i]));
    }
    gCurrentOffered = current;
    return gChoice;
}

TEST_F(ColorPickerModesTest, TheContextMenuChoosesTheModeAndRebuildsThePanel) {
    SetPickerModeMenu(ChooseFromMenu);
    gChoice = -1;
    Press(10, 10, 2);
    EXPECT_EQ(gOffered.size(), 7u);
    EXPECT_EQ(gOffered[0], Narrow(GetPickerModeName(0)));
    EXPECT_EQ(gCurrentOffered, 0);
    EXPECT_EQ(Picker().GetMode(), kPickerModeSaturationLightness);
    EXPECT_EQ(APen(), Color(255, 128, 0));

    gChoice = int32_t(kPickerModeGreenBlue);
    Press(10, 10, 2);
    EXPECT_EQ(Picker().GetMode(), kPickerModeGreenBlue);
    ASSERT_NE(Area(), nullptr);
    // The rebuilt strip is the red ramp: red at the top, nearly black at the bottom.
    const cRGBABlock* strip = cAIRequester::GetGadgetImage(Area(), kPickerStrip, false);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->At(0, 0), Color(255, 0, 0));
    EXPECT_LT(strip->At(0, strip->Height() - 1).r, 32);
}

TEST_F(ColorPickerModesTest, AStoredModeOutOfRangeDrawsAndPicksNothing) {
    UseMode(9);
    EXPECT_TRUE(Picker().GetFieldImage()->IsEmpty());
    Press(5, 5);
    MoveStrip(17);
    EXPECT_EQ(APen(), Color(255, 128, 0));
    EXPECT_TRUE(GetPickerModeName(9).IsEmpty());
}

TEST_F(ColorPickerModesTest, TheLabelShowsTheModeAndTheInfoTextAndCyclesTheInfoMode) {
    UpdateColorInfoText();
    const std::string label = Narrow(cAIRequester::FindGadget(Area(), kPickerLabel)->mLabel);
    EXPECT_EQ(label.rfind(Narrow(GetPickerModeName(0)), 0), 0u) << label;
    EXPECT_NE(label.find("255"), std::string::npos) << "[" << label << "]";
    const int32_t before = GetColorInfoMode();
    cAIPointerEvent release;
    release.gadget = kPickerLabel;
    Area()->SendEvent(201, &release);
    EXPECT_EQ(GetColorInfoMode(), (before + 1) % 3);
}

int32_t SixPixelsACharacter(const cWString& text) {
    return 6 * text.Length();
}

TEST(PickerLabel, TheNameIsShortenedUntilTheLabelFits) {
    struct cCase {
        const char16_t* name;
        int32_t width;
        const char* label;
    };
    const cCase cases[] = {
        {u"Saturation", 200, "Saturation R:1"},
        // 14 characters are 84 pixels: the name loses four and gains the ellipsis, then one at a time.
        {u"Saturation", 80, "Satura... R:1"},
        {u"Saturation", 60, "Sat... R:1"},
        // Nothing of the name is left but the ellipsis: the info text stays whole even when it does not fit.
        {u"Saturation", 10, "... R:1"},
        {u"HSV", 10, "... R:1"},
        {u"", 10, " R:1"},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(Narrow(FitPickerLabel(cWString(c.name), cWString(u"R:1"), c.width, SixPixelsACharacter)), c.label)
            << c.width;
    }
}

TEST_F(ColorPickerModesTest, TheModeIsKeptInTheConfiguration) {
    Picker().LoadSettings();
    EXPECT_EQ(Picker().GetMode(), 0u);
    Picker().SetMode(kPickerModeRedBlue);
    Picker().SaveSettings();
    EXPECT_EQ(Narrow(GetConfigString(cWString(u"ColorPicker"), cWString(u"sgCurrentColorPickerMode"), cWString())),
              "4");
    SetConfigString(cWString(u"ColorPicker"), cWString(u"sgCurrentColorPickerMode"), cWString(u"12"));
    Picker().LoadSettings();
    EXPECT_EQ(Picker().GetMode(), 12u);
}

} // namespace
