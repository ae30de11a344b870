// The colour sliders shown in the colour panel's mode 0 on the headless display: slider moves, number and
// hexadecimal entries typed and confirmed through the content area's events reach the edited pen, out-of-range
// entries hold at their ends, the openers fold the groups and the panel's height follows, and the open groups are
// kept in the configuration.
#include "panels/colour/color_panel_sliders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "config/config_access.h"
#include "config/localisation.h"
#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/requester_geometry.h"
#include "gui/scroller.h"
#include "gui/string_gadget.h"
#include "image/rgba_block.h"
#include "panels/colour/internal/sub_panel_test_support.h"

namespace {

class ColorSlidersTest : public cColorSubPanelTest {
protected:
    void SetUp() override {
        GetColorPanelSliders().SetOpenGroups(kSlidersRGBOpen | kSlidersHSLOpen | kSlidersHexOpen);
        OpenIn(kColorModeSliders, &GetColorPanelSliders());
    }
    void TearDown() override {
        cColorSubPanelTest::TearDown();
        GetColorPanelSliders().SetOpenGroups(kSlidersRGBOpen | kSlidersHSLOpen);
    }

    static std::string Field(int32_t id) { return Narrow(cAIRequester::GetGadgetText(Area(), id)); }
    static int32_t SliderValue(int32_t id) {
        int32_t total = 0, visible = 0, value = 0, totalY = 0, visibleY = 0, valueY = 0;
        Area()->GetScrollerValuesXY(id, &total, &visible, &value, &totalY, &visibleY, &valueY);
        return value;
    }

    // A slider dragged to the value: its moving event, then its release.
    static void Slide(int32_t id, int32_t value) {
        cAIScrollEvent scroll;
        scroll.gadget = id;
        scroll.valueX = value;
        Area()->SendEvent(213, &scroll);
        Area()->SendEvent(214, &scroll);
    }
    // Typing into a field: the text passes the area's editing filter before the field shows it.
    static std::string Type(int32_t id, const char16_t* text) {
        cStringChangeRecord change;
        change.gadget = id;
        change.text = cWString(text);
        Area()->SendEvent(106, &change);
        cAIRequester::SetStringGadgetText(Area(), id, change.text);
        return Narrow(change.text);
    }
    // The field confirmed: the release through the toolkit's input dispatch; the area's answer.
    static int64_t Confirm(int32_t id) {
        cAIButton* gadget = cAIRequester::FindGadget(Area(), id);
        EXPECT_NE(gadget, nullptr) << id;
        return gadget != nullptr ? cAIRequester::DispatchInput(Area(), gadget, kAIInputLeftRelease) : 0;
    }
};

TEST(SlidersContentHeight, EachOpenGroupAddsItsRows) {
    const int32_t expected[8] = {55, 112, 112, 169, 74, 131, 131, 188};
    for (uint8_t groups = 0; groups < 8; ++groups) {
        EXPECT_EQ(SlidersContentHeight(groups), expected[groups]) << int32_t(groups);
    }
}

TEST_F(ColorSlidersTest, BuildsEveryOpenGroupFromTheEditedColour) {
    EXPECT_EQ(Field(kSlidersRedField), "255");
    EXPECT_EQ(Field(kSlidersGreenField), "128");
    EXPECT_EQ(Field(kSlidersBlueField), "0");
    EXPECT_EQ(Field(kSlidersHexField), "FF8000");
    // Orange: hue 30, full saturation, half lightness.
    EXPECT_EQ(Field(kSlidersHueField), "30");
    EXPECT_EQ(Field(kSlidersSaturationField), "255");
    EXPECT_EQ(Field(kSlidersLightnessField), "128");
    EXPECT_EQ(SliderValue(kSlidersGreenSlider), 128);
    EXPECT_EQ(SliderValue(kSlidersHueSlider), 30);
    // The sliders show their ramps: the green ramp's right end is the colour with green near 255.
    const cRGBABlock* green = cAIRequester::GetGadgetImage(Area(), kSlidersGreenSlider, false);
    ASSERT_NE(green, nullptr);
    EXPECT_EQ(green->At(0, 0), Color(255, 0, 0));
    EXPECT_GE(green->At(green->Width() - 1, 0).g, 250);
    const cRGBABlock* hue = cAIRequester::GetGadgetImage(Area(), kSlidersHueSlider, false);
    ASSERT_NE(hue, nullptr);
    EXPECT_EQ(hue->At(0, 0), Color(255, 0, 0));
}

TEST_F(ColorSlidersTest, SliderDragsChangeTheEditedPen) {
    Slide(kSlidersBlueSlider, 200);
    EXPECT_EQ(APen(), Color(255, 128, 200));
    EXPECT_EQ(Field(kSlidersBlueField), "200");
    EXPECT_EQ(Field(kSlidersHexField), "FF80C8");
    EXPECT_GE(mPens.announcements, 2);
    // The hue slider keeps exactly the values it set while the colour is announced.
    Slide(kSlidersLightnessSlider, 128);
    Slide(kSlidersSaturationSlider, 255);
    Slide(kSlidersHueSlider, 120);
    EXPECT_EQ(APen(), Color(1, 255, 1));
    EXPECT_EQ(HSL().hue, 120);
    EXPECT_EQ(HSL().saturation, 255);
    EXPECT_EQ(HSL().lightness, 128);
    EXPECT_EQ(Field(kSlidersGreenField), "255");
    EXPECT_EQ(SliderValue(kSlidersRedSlider), 1);

    // With the B pen edited, the slider writes the B colour and the announcement carries the unchanged A colour.
    SetEditedPen(1);
    RefreshPenColorHSL();
    const cRGBAPixel a = APen();
    Slide(kSlidersRedSlider, 90);
    EXPECT_EQ(*mPens.PenColorAddress(1), Color(90, 0, 7));
    EXPECT_EQ(APen(), a);
}

TEST_F(ColorSlidersTest, NumberEntriesHoldAtTheEndsOfTheirRange) {
    struct cCase {
        const char* name;
        int32_t field;
        const char16_t* typed;
        const char* shown; // the field after typing
        cRGBAPixel color;  // the A pen after the confirmation
        const char* after; // the field after the confirmation
    };
    const cCase cases[] = {
        {"red above 255", kSlidersRedField, u"300", "300", Color(255, 128, 0), "255"},
        {"a minus sign is not typed", kSlidersGreenField, u"-5", "5", Color(255, 5, 0), "5"},
        {"no number gives 0", kSlidersGreenField, u"x", "", Color(255, 0, 0), "0"},
        {"too long to fit an integer", kSlidersBlueField, u"99999999999", "99999999999", Color(255, 0, 255), "255"},
        {"hue above 359", kSlidersHueField, u"400", "400", Color(255, 1, 5), "359"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Type(c.field, c.typed), c.shown);
        Confirm(c.field);
        EXPECT_EQ(APen(), c.color);
        EXPECT_EQ(Field(c.field), c.after);
    }
    // Confirming the current value changes nothing, announces nothing and answers 0.
    mPens.announcements = 0;
    Type(kSlidersRedField, u"255");
    EXPECT_EQ(Confirm(kSlidersRedField), 0);
    Type(kSlidersSaturationField, u"255");
    EXPECT_EQ(Confirm(kSlidersSaturationField), 0);
    EXPECT_EQ(mPens.announcements, 0);
}

TEST_F(ColorSlidersTest, HexadecimalEntriesSetRedGreenAndBlue) {
    struct cCase {
        const char16_t* typed;
        const char* whileTyping;
        const char* confirmed;
        cRGBAPixel color;
    };
    const cCase cases[] = {
        {u"1a2b3c4d", "1a2b3c", "1A2B3C", Color(26, 43, 60)},
        {u"fff", "fff", "000FFF", Color(0, 15, 255)},
        {u"#80-00-ff", "8000ff", "8000FF", Color(128, 0, 255)},
        {u"", "", "000000", Color(0, 0, 0)},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(Narrow(cWString(c.typed)));
        EXPECT_EQ(Type(kSlidersHexField, c.typed), c.whileTyping);
        Confirm(kSlidersHexField);
        EXPECT_EQ(APen(), c.color);
        EXPECT_EQ(Field(kSlidersHexField), c.confirmed);
        EXPECT_EQ(Field(kSlidersRedField), std::to_string(c.color.r));
        EXPECT_EQ(HSL().lightness,
                  (std::max({c.color.r, c.color.g, c.color.b}) + std::min({c.color.r, c.color.g, c.color.b}) + 1) / 2);
    }
}

// The panel built with the program's group names: each is drawn 4 pixels inside its label's left edge, and the label
// holds the whole name after that inset.
class ColorSliderNamesTest : public ColorSlidersTest {
protected:
    void SetUp() override {
        const std::pair<uint32_t, const char16_t*> names[] = {
            {10521430, u"Red, Green, Blue"}, {10521431, u"Hue, Saturation, Lightness"}, {10521432, u"Hexadecimal"}};
        for (const auto& [id, name] : names) {
            const cWString text(name);
            SetLocalizedText(nullptr, id, Narrow(text).c_str(), 0, text);
        }
        ColorSlidersTest::SetUp();
    }
    void TearDown() override {
        ColorSlidersTest::TearDown();
        FreeAllLocalizedTextTables();
    }
};

TEST_F(ColorSliderNamesTest, GroupNamesFitTheirLabels) {
    for (const int32_t header : {kSlidersRGBHeader, kSlidersHSLHeader, kSlidersHexHeader}) {
        const cAIButton* label = cAIRequester::FindGadget(Area(), header);
        ASSERT_NE(label, nullptr) << header;
        const int32_t text = MeasureText(label->mLabel.Text(), label->mLabel.Length());
        EXPECT_GT(text, 0);
        EXPECT_GE(label->mX2 - label->mX1 + 1, text + 4) << Narrow(label->mLabel);
    }
}

TEST_F(ColorSlidersTest, OpenersFoldGroupsAndThePanelFollowsTheHeight) {
    const auto innerHeight = [] {
        int32_t width = 0;
        int32_t height = 0;
        GetColorPickerPanel()->GetInnerSize(&width, &height);
        return height;
    };
    EXPECT_EQ(innerHeight(), UiScale(188 + 59));
    Confirm(kSlidersRGBOpener);
    EXPECT_EQ(GetColorPanelSliders().GetOpenGroups(), kSlidersHSLOpen | kSlidersHexOpen);
    EXPECT_EQ(innerHeight(), UiScale(131 + 59));
    // The content was built again without the red/green/blue rows.
    ASSERT_NE(Area(), nullptr);
    EXPECT_FALSE(Area()->HasGadget(kSlidersRedSlider));
    EXPECT_TRUE(Area()->HasGadget(kSlidersHueSlider));
    Confirm(kSlidersHSLOpener);
    Confirm(kSlidersHexOpener);
    EXPECT_EQ(innerHeight(), UiScale(55 + 59));
    EXPECT_FALSE(Area()->HasGadget(kSlidersHexField));
    Confirm(kSlidersHexOpener);
    EXPECT_EQ(innerHeight(), UiScale(74 + 59));
    EXPECT_EQ(Field(kSlidersHexField), "FF8000");
}

TEST_F(ColorSlidersTest, WhileRefreshIsSuspendedFieldsFollowButSlidersStay) {
    SuspendColorViewRefresh();
    *mPens.PenColorAddress(0) = Color(10, 20, 30);
    UpdatePenColorHSL(nullptr);
    GetColorPanelSliders().SyncToCurrentColor();
    ResumeColorViewRefresh();
    EXPECT_EQ(Field(kSlidersRedField), "10");
    EXPECT_EQ(Field(kSlidersHexField), "0A141E");
    EXPECT_EQ(SliderValue(kSlidersRedSlider), 255);
    GetColorPanelSliders().SyncToCurrentColor();
    EXPECT_EQ(SliderValue(kSlidersRedSlider), 10);
}

TEST_F(ColorSlidersTest, OpenGroupsAreKeptInTheConfiguration) {
    GetColorPanelSliders().LoadSettings();
    EXPECT_EQ(GetColorPanelSliders().GetOpenGroups(), 3);
    GetColorPanelSliders().SetOpenGroups(kSlidersHexOpen | kSlidersRGBOpen);
    GetColorPanelSliders().SaveSettings();
    EXPECT_EQ(Narrow(GetConfigString(cWString(u"ColorPicker"), cWString(u"SlidersOpened"), cWString())), "5");
    GetColorPanelSliders().SetOpenGroups(0);
    GetColorPanelSliders().LoadSettings();
    EXPECT_EQ(GetColorPanelSliders().GetOpenGroups(), 5);
}

} // namespace
