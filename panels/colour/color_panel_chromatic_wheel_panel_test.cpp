// The chromatic wheel in the colour panel on the headless display: built into the panel's content area in mode 4,
// driven through the toolkit's input dispatch, writing the edited pen and redrawn from it.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "foundation/color_space.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/color_panel_chromatic_wheel.h"
#include "panels/colour/color_sub_panel.h"
#include "panels/colour/current_color.h"
#include "panels/colour/internal/config_set_test_support.h"
#include "panels/colour/internal/pixel_test_support.h"
#include "platform/display_headless.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"

namespace {

// The pen colours as the application keeps them: a store announces the change to the colour panel.
class cWheelPanelPens : public nCurrentColor::cPenColorHooks {
public:
    cRGBAPixel* PenColorAddress(int32_t pen) override { return &mPens[pen == 1 ? 1 : 0]; }
    void SetAPenColor(cRGBAPixel color) override {
        color.a = 255;
        mPens[0] = color;
        ++mAnnounced;
        OnPenColorChanged();
    }
    void SetBPenColor(cRGBAPixel color) override {
        color.a = 255;
        mPens[1] = color;
        ++mAnnounced;
        OnPenColorChanged();
    }
    cRGBAPixel mPens[2] = {Color(255, 128, 0), Color(0, 0, 7)};
    int32_t mAnnounced = 0;
};

class ChromaticWheelPanelTest : public cRequesterScreenTest {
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
        RegisterColorSubPanel(kColorModeChromaticWheel, &Wheel());
        Wheel().mModel.ChangeModel(0);
        RefreshPenColorHSL();
        OpenColorPickerPanel(kColorModeChromaticWheel);
        FitColorPickerPanel(179, 200);
        mDisplay->UseManualClock(1000000);
    }
    void TearDown() override {
        ResetColorPickerPanel();
        UnregisterAllColorSubPanels();
        nCurrentColor::InstallHooks(nullptr);
        ResetCurrentColor();
        cRequesterScreenTest::TearDown();
    }
    static cColorPanelChromaticWheel& Wheel() { return GetChromaticWheelPanel(); }
    static cAIRequester* Area() { return GetColorPickerContentArea(); }

    // Where a point of the wheel image is on the screen.
    static void ToScreen(const cPoint2D& p, int32_t* x, int32_t* y) {
        ASSERT_EQ(Area()->GadgetToScreen(kChromaticWheelArea, int32_t(p.x) + Wheel().mOffsetX,
                                         int32_t(p.y) + Wheel().mOffsetY, x, y),
                  1);
    }
    // A press of the button at the first point, the pointer moving through the others and the release at the last,
    // dispatched by the toolkit to the wheel's area gadget.
    void Drag(const std::vector<cPoint2D>& points, int32_t button = nPlatform::kButtonLeft) {
        std::vector<std::pair<int32_t, int32_t>> screen;
        for (const cPoint2D& p : points) {
            int32_t x = 0, y = 0;
            ToScreen(p, &x, &y);
            screen.push_back({x, y});
        }
        mDisplay->PushMotion(screen.front().first, screen.front().second);
        mDisplay->PushButton(button, true, screen.front().first, screen.front().second);
        ApplyPending();
        for (size_t i = 1; i < screen.size(); ++i)
            mDisplay->PushMotion(screen[i].first, screen[i].second);
        mDisplay->PushButton(button, false, screen.back().first, screen.back().second);
        mDisplay->AdvanceClock(5000);
        cAIButton* gadget = cAIRequester::FindGadget(Area(), kChromaticWheelArea);
        ASSERT_NE(gadget, nullptr);
        cAIRequester::DispatchInput(Area(), gadget,
                                    button == nPlatform::kButtonLeft ? kAIInputLeftPress : kAIInputRightPress);
    }
    void Click(const cPoint2D& p) { Drag({p}); }
    // Takes the queued press into the input state, as the main loop does before it dispatches.
    void ApplyPending() {
        while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
            PollInput(0);
    }

    cWheelPanelPens mPens;
};

TEST_F(ChromaticWheelPanelTest, ModeFourBuildsTheWheelIntoTheContentArea) {
    ASSERT_NE(Area(), nullptr);
    EXPECT_EQ(Wheel().GetArea(), Area());
    EXPECT_TRUE(Area()->HasGadget(kChromaticWheelInfoLabel));
    EXPECT_TRUE(Area()->HasGadget(kChromaticWheelArea));
    ASSERT_NE(Wheel().mWheelImage, nullptr);
    EXPECT_EQ(cAIRequester::GetGadgetImage(Area(), kChromaticWheelArea, false), Wheel().mAreaImage);
    // The area image is the wheel gadget in pixels; the wheel is its largest centred square.
    int32_t width = 0, height = 0;
    cAIRequester::GetGadgetSize(Area(), kChromaticWheelArea, &width, &height);
    EXPECT_EQ(Wheel().mAreaImage->mWidth, width);
    EXPECT_EQ(Wheel().mAreaImage->mHeight, height);
    EXPECT_EQ(Wheel().mWheelImage->mWidth, std::min(width, height));
    // The wheel shows the A pen (orange: hue 30 degrees, saturation and value 1).
    EXPECT_NEAR(Wheel().mHue, 30 / 360.0, 1e-12);
    EXPECT_EQ(Wheel().mSaturation, 1.0);
    EXPECT_EQ(Wheel().mValue, 1.0);
    // The info label shows the panel's info text.
    EXPECT_FALSE(cAIRequester::FindGadget(Area(), kChromaticWheelInfoLabel)->mLabel.IsEmpty());
}

TEST_F(ChromaticWheelPanelTest, AClickInTheHueRingSetsTheEditedPensHue) {
    struct cCase {
        int32_t editedPen;
        double hue;
    };
    for (const cCase& c : {cCase{0, 0.55}, cCase{1, 0.8}}) {
        SCOPED_TRACE(c.editedPen);
        SetEditedPen(c.editedPen);
        *GetEditedPenColor() = Color(200, 100, 50);
        RefreshPenColorHSL();
        OnPenColorChanged();
        const cRGBAPixel other = *nCurrentColor::Hooks().PenColorAddress(1 - c.editedPen);
        const double r = (Wheel().mOuterRadius + Wheel().mMiddleRadius) / 2.0;
        const cPoint2D p = Wheel().PointAtHue(c.hue, r);
        Click(p);
        const double h = Wheel().HueFromPoint({std::trunc(p.x), std::trunc(p.y)});
        EXPECT_NEAR(h, c.hue, 0.02);
        // The edited pen has the new hue at the old saturation and value; the other pen is untouched.
        EXPECT_EQ(*nCurrentColor::Hooks().PenColorAddress(c.editedPen), Opaque(h, 0.75, 200 / 255.0));
        EXPECT_EQ(*nCurrentColor::Hooks().PenColorAddress(1 - c.editedPen), other);
        EXPECT_EQ(GetPenColorHSL()->hue, int32_t(h * 360));
        // The wheel was redrawn from the pen: the triangle turned to the new hue.
        EXPECT_NEAR(Wheel().mHue, int32_t(h * 360) / 360.0, 1e-12);
        EXPECT_EQ(Wheel().mDragMode, cColorPanelChromaticWheel::kDragNone);
    }
    // A drag along the rings: the hue follows the pointer to where the button comes up.
    SetEditedPen(0);
    const double r = (Wheel().mOuterRadius + Wheel().mMiddleRadius) / 2.0;
    const cPoint2D end = Wheel().PointAtHue(0.35, r);
    Drag({Wheel().PointAtHue(0.2, r), Wheel().PointAtHue(0.28, r), end});
    const double h = Wheel().HueFromPoint({std::trunc(end.x), std::trunc(end.y)});
    EXPECT_EQ(GetPenColorHSL()->hue, int32_t(h * 360));
    EXPECT_EQ(mPens.mPens[0], Opaque(h, 0.75, 200 / 255.0));
}

TEST_F(ChromaticWheelPanelTest, ADragInTheTriangleSetsSaturationAndValue) {
    const int32_t announced = mPens.mAnnounced;
    const cPoint2D start = Wheel().PointFromSatVal(0.5, 0.5);
    const cPoint2D middle = Wheel().PointFromSatVal(0.3, 0.8);
    // Out past the white corner: saturation 0, value 1.
    const cPoint2D centre(Wheel().mCentreX, Wheel().mCentreY);
    const cPoint2D beyondWhite = Wheel().mWhiteVertex + (Wheel().mWhiteVertex - centre) * 0.3;
    Drag({start, middle, beyondWhite});
    EXPECT_EQ(mPens.mPens[0], Color(255, 255, 255));
    EXPECT_GT(mPens.mAnnounced, announced + 1);
    // The hue stays where it was (the HSL copy keeps it for the white).
    EXPECT_EQ(GetPenColorHSL()->hue, 30);
    EXPECT_NEAR(Wheel().mHue, 30 / 360.0, 1e-12);

    // A click inside: the colour of the point's saturation and value.
    Click(Wheel().PointFromSatVal(0.6, 0.4));
    double s = 0, v = 0;
    const cPoint2D p = Wheel().PointFromSatVal(0.6, 0.4);
    Wheel().SatValFromPoint({std::trunc(p.x), std::trunc(p.y)}, &s, &v);
    EXPECT_EQ(mPens.mPens[0], Opaque(30 / 360.0, s, v));
}

TEST_F(ChromaticWheelPanelTest, GreyPensKeepTheHueOfTheHslCopy) {
    mPens.mPens[0] = Color(128, 128, 128);
    GetPenColorHSL()->hue = 200;
    LockPenColorHSL();
    OnPenColorChanged();
    UnlockPenColorHSL();
    EXPECT_NEAR(Wheel().mHue, 200 / 360.0, 1e-12);
    EXPECT_EQ(Wheel().mSaturation, 0.0);
    EXPECT_NEAR(Wheel().mValue, 128 / 255.0, 1e-12);
    // Black: value 0, saturation 0, no division by zero anywhere on the way.
    mPens.mPens[0] = Color(0, 0, 0);
    LockPenColorHSL();
    OnPenColorChanged();
    UnlockPenColorHSL();
    EXPECT_EQ(Wheel().mValue, 0.0);
    EXPECT_EQ(Wheel().mSaturation, 0.0);
    EXPECT_NEAR(Wheel().mHue, 200 / 360.0, 1e-12);
}

TEST_F(ChromaticWheelPanelTest, MarkersAreGrabbedAndPressesOutsideDoNothing) {
    Wheel().mModel.ChangeModel(2); // markers at hue + 0.4 and hue + 0.6
    OnPenColorChanged();
    const cRGBAPixel before = mPens.mPens[0];
    const double hue = Wheel().mHue;
    const double r = (Wheel().mOuterRadius + Wheel().mMiddleRadius) / 2.0;
    // Dragging the first marker to hue + 0.3 moves the pair to 0.3 and 0.7; the pen keeps its colour.
    Drag({Wheel().PointAtHue(hue + 0.4, r), Wheel().PointAtHue(hue + 0.3, r)});
    EXPECT_EQ(mPens.mPens[0], before);
    EXPECT_NEAR(Wheel().mModel.GetOffset(0), 0.3, 0.01);
    EXPECT_NEAR(Wheel().mModel.GetOffset(0) + Wheel().mModel.GetOffset(1), 1.0, 1e-12);
    // Outside the outer ring, and between the inner ring and the triangle: nothing.
    Click({1, 1});
    Click(Wheel().PointAtHue(hue + 0.5, Wheel().mInnerRadius - 2));
    EXPECT_EQ(mPens.mPens[0], before);
}

TEST_F(ChromaticWheelPanelTest, TheRightButtonChoosesTheComplementaryModelFromAMenu) {
    // The menu opens under the pointer with the five models in order, one row each.
    constexpr int32_t kRow = 17;
    const cRGBAPixel before = mPens.mPens[0];
    const cPoint2D p = Wheel().PointAtHue(0.3, (Wheel().mOuterRadius + Wheel().mMiddleRadius) / 2.0);
    int32_t x = 0, y = 0;
    ToScreen(p, &x, &y);
    for (int32_t model : {4, 1}) {
        SCOPED_TRACE(model);
        mDisplay->PushMotion(x, y);
        mDisplay->PushButton(nPlatform::kButtonRight, true, x, y);
        ApplyPending();
        mDisplay->PushButton(nPlatform::kButtonRight, false, x, y);
        const int32_t rowY = y + model * kRow + kRow / 2 + 2;
        for (int32_t i = 0; i < 2; ++i) {
            mDisplay->PushButton(nPlatform::kButtonLeft, true, x + 30, rowY);
            mDisplay->PushButton(nPlatform::kButtonLeft, false, x + 30, rowY);
        }
        mDisplay->AdvanceClock(5000);
        cAIRequester::DispatchInput(Area(), cAIRequester::FindGadget(Area(), kChromaticWheelArea), kAIInputRightPress);
        EXPECT_EQ(Wheel().mModel.GetModel(), model);
        EXPECT_EQ(mPens.mPens[0], before);
    }
}

TEST_F(ChromaticWheelPanelTest, TheInfoLabelCyclesTheInfoMode) {
    const int32_t mode = GetColorInfoMode();
    cAIButton* label = cAIRequester::FindGadget(Area(), kChromaticWheelInfoLabel);
    ASSERT_NE(label, nullptr);
    cAIRequester::DispatchInput(Area(), label, kAIInputLeftRelease);
    EXPECT_EQ(GetColorInfoMode(), (mode + 1) % 3);
    EXPECT_EQ(label->mLabel, FormatColorInfoText());
}

// The complementary model in the current configuration set's file, read and written by the colour panel's settings
// load and save.
class ChromaticWheelSettingsTest : public cWithConfigSet<ChromaticWheelPanelTest> {
protected:
    static std::string Value(const char16_t* key) {
        return Narrow(GetConfigString(u"Palette-ChromaticWheel", key, u"absent"));
    }
};

TEST_F(ChromaticWheelSettingsTest, TheComplementaryModelRoundTripsThroughTheConfigurationFile) {
    // Nothing stored: model 0.
    Wheel().mModel.ChangeModel(4);
    LoadColorPickerSettings();
    EXPECT_EQ(Wheel().mModel.GetModel(), 0);

    Wheel().mModel.ChangeModel(3);
    Wheel().mModel.SetOffset(0, 0.2);
    SaveColorPickerSettings();
    EXPECT_EQ(Value(u"ComplementColorModel"), "3");
    EXPECT_EQ(Value(u"ComplementColorOffsetCount"), "2");
    EXPECT_EQ(Value(u"ComplementColorOffset0"), "0.200000");
    EXPECT_EQ(Value(u"ComplementColorOffset1"), "0.800000");

    Reload();
    Wheel().mModel.ChangeModel(0);
    LoadColorPickerSettings();
    EXPECT_EQ(Wheel().mModel.GetModel(), 3);
    ASSERT_EQ(Wheel().mModel.GetOffsetCount(), 2);
    EXPECT_NEAR(Wheel().mModel.GetOffset(0), 0.2, 1e-12);
    EXPECT_NEAR(Wheel().mModel.GetOffset(1), 0.8, 1e-12);
}

} // namespace
