// The current colour: the edited pen and its HSL copy, the twelve colour steps at their edges, the info text, the
// pen commands' HSL form and the screen pick, with the colour panel open on the headless display and pens that
// announce their changes the way the application's do.
#include "panels/colour/current_color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "foundation/internal/text_test_support.h"
#include "gui/input_state.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/color_sub_panel.h"
#include "panels/colour/internal/pixel_test_support.h"
#include "panels/colour/screen_pick.h"
#include "shell/main_window.h"

namespace {

std::string ChannelsText(cRGBAPixel c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

std::string ChannelsText(const cPenColorHSL& hsl) {
    return std::to_string(hsl.hue) + "/" + std::to_string(hsl.saturation) + "/" + std::to_string(hsl.lightness);
}

// The application's pens: setting one stores it opaque and announces it, which refreshes the colour panel.
class cCurrentColorPens : public nCurrentColor::cPenColorHooks {
public:
    cRGBAPixel* PenColorAddress(int32_t pen) override { return &mPens[pen == 1 ? 1 : 0]; }
    void SetAPenColor(cRGBAPixel color) override {
        color.a = 255;
        mPens[0] = color;
        ++mAnnouncements;
        OnPenColorChanged();
    }
    void SetBPenColor(cRGBAPixel color) override {
        color.a = 255;
        mPens[1] = color;
        ++mAnnouncements;
        OnPenColorChanged();
    }
    void UpdateCoordinatesPanel(double, double, cRGBAPixel color) override { mShown.push_back(color); }
    void ShowColorHistoryPopup() override { ++mHistoryPopups; }
    cRGBAPixel mPens[2] = {};
    int32_t mHistoryPopups = 0;
    int32_t mAnnouncements = 0;
    std::vector<cRGBAPixel> mShown;
};

// A shown sub-panel that counts its re-synchronisations.
class cCountingSubPanel : public cColorSubPanel {
public:
    void SyncToCurrentColor() override { ++mSyncs; }
    int32_t mSyncs = 0;
};

class CurrentColorTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetMainClientSize(mRecord, 1000, 700);
        mRecord->width = 1000;
        mRecord->height = 700;
        ResetCurrentColor();
        ResetColorPickerPanel();
        UnregisterAllColorSubPanels();
        RegisterColorSubPanel(kColorModeChromaticWheel, &mShown);
        nCurrentColor::InstallHooks(&mPens);
        OpenColorPickerPanel(-1);
        ASSERT_NE(GetColorPickerPanel(), nullptr);
    }
    void TearDown() override {
        ResetColorPickerPanel();
        UnregisterAllColorSubPanels();
        nCurrentColor::InstallHooks(nullptr);
        ResetCurrentColor();
        GetInputState() = cInputState{};
        cRequesterScreenTest::TearDown();
    }
    // Sets both pens without announcing them and recomputes the copy, as a fresh colour would.
    void Pens(cRGBAPixel a, cRGBAPixel b) {
        mPens.mPens[0] = a;
        mPens.mPens[1] = b;
        OnPenColorChanged();
    }
    static void Step(const std::string& action) {
        static const struct {
            const char* name;
            void (*run)();
        } kSteps[] = {
            {"AddRed", [] { StepAPenChannel(ePenChannel::kRed, 1); }},
            {"SubRed", [] { StepAPenChannel(ePenChannel::kRed, -1); }},
            {"AddGreen", [] { StepAPenChannel(ePenChannel::kGreen, 1); }},
            {"SubGreen", [] { StepAPenChannel(ePenChannel::kGreen, -1); }},
            {"AddBlue", [] { StepAPenChannel(ePenChannel::kBlue, 1); }},
            {"SubBlue", [] { StepAPenChannel(ePenChannel::kBlue, -1); }},
            {"AddHue", [] { ShiftPenColorHue(1); }},
            {"SubHue", [] { ShiftPenColorHue(-1); }},
            {"AddSat", [] { StepPenColorSaturation(1); }},
            {"SubSat", [] { StepPenColorSaturation(-1); }},
            {"AddLum", [] { StepPenColorLightness(1); }},
            {"SubLum", [] { StepPenColorLightness(-1); }},
        };
        for (const auto& step : kSteps)
            if (action == step.name)
                step.run();
    }

    cCurrentColorPens mPens;
    cCountingSubPanel mShown;
};

TEST_F(CurrentColorTest, ColoursReadAsHueSaturationAndLightness) {
    struct cCase {
        cRGBAPixel color;
        cPenColorHSL hsl;
    };
    const cCase kCases[] = {
        {Color(255, 0, 0), {0, 255, 128}},
        {Color(0, 255, 0), {120, 255, 128}},
        {Color(0, 0, 255), {240, 255, 128}},
        {Color(255, 128, 0), {30, 255, 128}},
        // Greys have neither hue nor saturation (no division by max + min or 2 - max - min).
        {Color(128, 128, 128), {0, 0, 128}},
        {Color(0, 0, 0), {0, 0, 0}},
        {Color(255, 255, 255), {0, 0, 255}},
        // A hue that rounds to a full turn is 359, not 0.
        {Color(255, 0, 1), {359, 255, 128}},
    };
    for (const cCase& c : kCases) {
        EXPECT_EQ(ChannelsText(PenColorToHSL(c.color)), ChannelsText(c.hsl)) << ChannelsText(c.color);
        // The copy follows the edited pen after a change.
        Pens(c.color, Color(1, 2, 3));
        EXPECT_EQ(ChannelsText(*GetPenColorHSL()), ChannelsText(c.hsl)) << ChannelsText(c.color);
    }
    // Saturation 0 gives the grey of the lightness; the result is always opaque.
    EXPECT_EQ(ChannelsText(PenColorFromHSL({200, 0, 77})), ChannelsText(Color(77, 77, 77)));
    EXPECT_EQ(ChannelsText(PenColorFromHSL({0, 255, 255})), ChannelsText(Color(255, 255, 255)));
    EXPECT_EQ(ChannelsText(PenColorFromHSL({120, 255, 128})), ChannelsText(Color(1, 255, 1)));
}

TEST_F(CurrentColorTest, TheTwelveStepsAtTheirEdges) {
    struct cCase {
        const char* actions;
        cRGBAPixel from;
        cRGBAPixel to;
        cPenColorHSL hsl; // the copy afterwards
    };
    const cCase kCases[] = {
        {"AddRed", Color(10, 20, 30), Color(11, 20, 30), PenColorToHSL(Color(11, 20, 30))},
        {"SubRed", Color(10, 20, 30), Color(9, 20, 30), PenColorToHSL(Color(9, 20, 30))},
        {"AddGreen", Color(10, 20, 30), Color(10, 21, 30), PenColorToHSL(Color(10, 21, 30))},
        {"SubGreen", Color(10, 20, 30), Color(10, 19, 30), PenColorToHSL(Color(10, 19, 30))},
        {"AddBlue", Color(10, 20, 30), Color(10, 20, 31), PenColorToHSL(Color(10, 20, 31))},
        {"SubBlue", Color(10, 20, 30), Color(10, 20, 29), PenColorToHSL(Color(10, 20, 29))},
        // The channels stay within a byte.
        {"AddRed", Color(255, 0, 0), Color(255, 0, 0), {0, 255, 128}},
        {"AddGreen", Color(0, 255, 0), Color(0, 255, 0), {120, 255, 128}},
        {"AddBlue", Color(7, 7, 255), Color(7, 7, 255), PenColorToHSL(Color(7, 7, 255))},
        {"SubRed", Color(0, 5, 5), Color(0, 5, 5), PenColorToHSL(Color(0, 5, 5))},
        {"SubGreen", Color(5, 0, 5), Color(5, 0, 5), PenColorToHSL(Color(5, 0, 5))},
        {"SubBlue", Color(255, 255, 0), Color(255, 255, 0), {60, 255, 128}},
        // Red is hue 0, saturation 255, lightness 128; the hue wraps both ways.
        {"AddHue", Color(255, 0, 0), Color(255, 5, 1), {1, 255, 128}},
        {"SubHue", Color(255, 0, 0), Color(255, 1, 5), {359, 255, 128}},
        {"AddHue", Color(255, 0, 1), Color(255, 1, 1), {0, 255, 128}},
        {"AddHue,SubHue", Color(0, 255, 0), Color(1, 255, 1), {120, 255, 128}},
        // Saturation and lightness stop at 0 and 255.
        {"AddSat", Color(255, 0, 0), Color(255, 1, 1), {0, 255, 128}},
        {"AddSat,SubSat", Color(255, 0, 0), Color(255, 1, 1), {0, 254, 128}},
        {"SubLum", Color(0, 0, 0), Color(0, 0, 0), {0, 0, 0}},
        {"AddLum", Color(0, 0, 0), Color(1, 1, 1), {0, 0, 1}},
        {"AddLum", Color(255, 255, 255), Color(255, 255, 255), {0, 0, 255}},
        {"SubSat", Color(128, 128, 128), Color(128, 128, 128), {0, 0, 128}},
        // A grey has no hue: a hue step from it keeps the grey.
        {"SubHue", Color(128, 128, 128), Color(128, 128, 128), {359, 0, 128}},
        // Steps too small to change the colour still count: the lock keeps the copy exactly one more each time.
        {"AddSat", Color(128, 128, 128), PenColorFromHSL({0, 1, 128}), {0, 1, 128}},
        {"AddSat,AddSat,AddSat", Color(128, 128, 128), PenColorFromHSL({0, 3, 128}), {0, 3, 128}},
    };
    for (const cCase& c : kCases) {
        Pens(c.from, Color(1, 2, 3));
        std::string actions = c.actions;
        for (size_t start = 0; start <= actions.size();) {
            const size_t comma = std::min(actions.find(',', start), actions.size());
            Step(actions.substr(start, comma - start));
            start = comma + 1;
        }
        EXPECT_EQ(ChannelsText(mPens.mPens[0]), ChannelsText(c.to)) << c.actions << " from " << ChannelsText(c.from);
        EXPECT_EQ(ChannelsText(*GetPenColorHSL()), ChannelsText(c.hsl))
            << c.actions << " from " << ChannelsText(c.from);
        EXPECT_EQ(ChannelsText(mPens.mPens[1]), ChannelsText(Color(1, 2, 3))) << c.actions;
        EXPECT_FALSE(IsPenColorHSLLocked());
    }
    // Sixty hue steps on a pale colour turn its hue by sixty degrees, although single steps may leave it as it is.
    Pens(PenColorFromHSL({10, 20, 128}), Color(1, 2, 3));
    *GetPenColorHSL() = {10, 20, 128};
    for (int32_t i = 0; i < 60; ++i)
        Step("AddHue");
    EXPECT_EQ(ChannelsText(mPens.mPens[0]), ChannelsText(PenColorFromHSL({70, 20, 128})));
}

TEST_F(CurrentColorTest, WithTheBPenEditedTheChannelStepsChangeAAndTheOthersB) {
    Pens(Color(10, 20, 30), Color(0, 0, 255));
    cAIPointerEvent pointer;
    pointer.gadget = kColorPanelBSwatch;
    GetColorPickerPanel()->SendEvent(201, &pointer);
    ASSERT_EQ(GetEditedPen(), 1);
    EXPECT_EQ(GetEditedPenColor(), &mPens.mPens[1]);
    EXPECT_EQ(ChannelsText(*GetPenColorHSL()), "240/255/128");

    Step("AddRed");
    EXPECT_EQ(ChannelsText(mPens.mPens[0]), ChannelsText(Color(11, 20, 30)));
    EXPECT_EQ(ChannelsText(mPens.mPens[1]), ChannelsText(Color(0, 0, 255)));
    // The copy describes the unchanged B colour.
    EXPECT_EQ(ChannelsText(*GetPenColorHSL()), "240/255/128");

    Step("AddHue");
    EXPECT_EQ(ChannelsText(mPens.mPens[0]), ChannelsText(Color(11, 20, 30)));
    EXPECT_EQ(ChannelsText(mPens.mPens[1]), ChannelsText(PenColorFromHSL({241, 255, 128})));
    EXPECT_EQ(ChannelsText(*GetPenColorHSL()), "241/255/128");

    // The pen commands' HSL form: the edited pen reads the copy as it stands, the other pen is computed from its
    // colour and leaves the copy alone.
    EXPECT_EQ(ChannelsText(GetPenHSL(1)), "241/255/128");
    EXPECT_EQ(ChannelsText(GetPenHSL(0)), ChannelsText(PenColorToHSL(Color(11, 20, 30))));
    EXPECT_EQ(ChannelsText(*GetPenColorHSL()), "241/255/128");
    // Setting clamps; for the other pen the copy is put back.
    EXPECT_EQ(ChannelsText(MakePenColorFromHSL(0, 400, 300, -5)), ChannelsText(PenColorFromHSL({359, 255, 0})));
    EXPECT_EQ(ChannelsText(*GetPenColorHSL()), "241/255/128");
    EXPECT_EQ(ChannelsText(MakePenColorFromHSL(1, -3, 100, 100)), ChannelsText(PenColorFromHSL({0, 100, 100})));
    EXPECT_EQ(ChannelsText(*GetPenColorHSL()), "0/100/100");

    // The A swatch makes A the edited pen again.
    pointer.gadget = kColorPanelASwatch;
    GetColorPickerPanel()->SendEvent(201, &pointer);
    EXPECT_EQ(GetEditedPen(), 0);
    EXPECT_EQ(ChannelsText(*GetPenColorHSL()), ChannelsText(PenColorToHSL(Color(11, 20, 30))));
}

TEST_F(CurrentColorTest, InfoTextInItsThreeModes) {
    for (uint32_t id = 21430; id <= 21435; ++id) {
        const char* label[] = {"R", "G", "B", "H", "S", "L"};
        SetLocalizedText(nullptr, id, label[id - 21430], 0, Wide(label[id - 21430]));
    }
    Pens(Color(255, 128, 7), Color(0, 0, 0));
    struct cCase {
        int32_t mode;
        const char* text;
    };
    const cCase kCases[] = {
        {0, "R:255 G:128 B:007"}, {1, "H:029 S:255 L:131"}, {2, " #FF8007"}, {3, ""}, {-1, ""},
    };
    for (const cCase& c : kCases) {
        SetColorInfoMode(c.mode);
        EXPECT_EQ(Narrow(FormatColorInfoText()), c.text) << c.mode;
    }
    // The HSL text shows the copy as it stands.
    SetColorInfoMode(1);
    GetPenColorHSL()->hue = 7;
    EXPECT_EQ(Narrow(FormatColorInfoText()), "H:007 S:255 L:131");
    // Cycling: 0, 1, 2, 0; any other value stays.
    struct cCycle {
        int32_t from;
        int32_t to;
    };
    for (const cCycle& c : {cCycle{0, 1}, cCycle{1, 2}, cCycle{2, 0}, cCycle{3, 3}, cCycle{-2, -2}}) {
        SetColorInfoMode(c.from);
        CycleColorInfoMode();
        EXPECT_EQ(GetColorInfoMode(), c.to) << c.from;
    }
}

TEST_F(CurrentColorTest, CountersNestAndHoldTheirWork) {
    Pens(Color(255, 0, 0), Color(0, 0, 0));
    LockPenColorHSL();
    LockPenColorHSL();
    UnlockPenColorHSL();
    EXPECT_TRUE(IsPenColorHSLLocked());
    mPens.mPens[0] = Color(0, 255, 0);
    RefreshPenColorHSL();
    EXPECT_EQ(ChannelsText(*GetPenColorHSL()), "0/255/128");
    UnlockPenColorHSL();
    RefreshPenColorHSL();
    EXPECT_EQ(ChannelsText(*GetPenColorHSL()), "120/255/128");

    // While the view refresh is suspended the swatches follow but the shown sub-panel is not re-synchronised.
    mShown.mSyncs = 0;
    SuspendColorViewRefresh();
    SuspendColorViewRefresh();
    ResumeColorViewRefresh();
    mPens.SetAPenColor(Color(1, 2, 3));
    EXPECT_EQ(mShown.mSyncs, 0);
    EXPECT_EQ(cAIRequester::GetGadgetColor(GetColorPickerPanel(), kColorPanelASwatch), 0xff010203u);
    ResumeColorViewRefresh();
    EXPECT_FALSE(IsColorViewRefreshSuspended());
    mPens.SetAPenColor(Color(4, 5, 6));
    EXPECT_EQ(mShown.mSyncs, 1);
}

// Picking from the screen of the headless display: two windows of known colours.
TEST_F(CurrentColorTest, AScreenPickTakesTheColourUnderTheClickOrPutsBothBack) {
    Window(10, 10, 20, 20, 0xffff0000u);
    Window(50, 10, 20, 20, 0xff00ff00u);
    Pens(Color(1, 1, 1), Color(2, 2, 2));
    // Hover over red, click over green.
    mDisplay->PushMotion(15, 15);
    mDisplay->PushMotion(55, 15);
    mDisplay->PushButton(nPlatform::kButtonLeft, true, 55, 15);
    mDisplay->PushButton(nPlatform::kButtonLeft, false, 55, 15);
    cRGBAPixel scratch = Color(9, 9, 9);
    EXPECT_EQ(PickScreenColor(&mPens.mPens[0], &scratch), 1);
    EXPECT_EQ(ChannelsText(mPens.mPens[0]), ChannelsText(Color(0, 255, 0)));
    EXPECT_EQ(ChannelsText(scratch), ChannelsText(Color(9, 9, 9)));
    EXPECT_FALSE(IsColorViewRefreshSuspended());
    EXPECT_EQ(cAIRequester::GetGadgetColor(GetColorPickerPanel(), kColorPanelASwatch), 0xff00ff00u);
    ASSERT_FALSE(mPens.mShown.empty());

    // Escape before the click puts both back exactly, also the one no sample changed.
    Pens(Color(1, 1, 1), Color(2, 2, 2));
    mDisplay->PushMotion(15, 15);
    QueueKey(*mDisplay, nPlatform::kKeyEscape);
    EXPECT_EQ(PickScreenColor(&mPens.mPens[0], &mPens.mPens[1]), 0);
    EXPECT_EQ(ChannelsText(mPens.mPens[0]), ChannelsText(Color(1, 1, 1)));
    EXPECT_EQ(ChannelsText(mPens.mPens[1]), ChannelsText(Color(2, 2, 2)));
    while (PollInput(0) != 0) {
    }

    // The action: a right click picks into the B pen, then the A colour is announced.
    mDisplay->PushMotion(15, 15);
    mDisplay->PushButton(nPlatform::kButtonRight, true, 15, 15);
    mDisplay->PushButton(nPlatform::kButtonRight, false, 15, 15);
    const int32_t announced = mPens.mAnnouncements;
    PickColorFromScreen();
    EXPECT_EQ(ChannelsText(mPens.mPens[1]), ChannelsText(Color(255, 0, 0)));
    EXPECT_EQ(ChannelsText(mPens.mPens[0]), ChannelsText(Color(1, 1, 1)));
    EXPECT_GT(mPens.mAnnouncements, announced);
}

TEST_F(CurrentColorTest, TheCtrlBlendMovesAHundredthOrTheWeightOfThePressure) {
    cRGBAPixel first = Color(0, 0, 0);
    cRGBAPixel second = Color(10, 10, 10);
    cColorPickState pick;
    pick.Start(&first, &second);
    cInputState& input = GetInputState();
    const int32_t announced = mPens.mAnnouncements;
    input.ctrlDown = 1;
    input.leftDown = 1;
    // 100 steps over a constant pixel move a channel about 63 % of the way to it.
    for (int32_t i = 0; i < 100; ++i)
        EXPECT_EQ(PickColorCallback(&pick, 0xffc80000u, 1), 1);
    EXPECT_NEAR(pick.running[0][0], 200.0 * (1.0 - std::pow(0.99, 100)), 1e-9);
    EXPECT_EQ(first.r, uint8_t(pick.running[0][0]));
    EXPECT_EQ(first.r, 126);
    EXPECT_EQ(first.g, 0);
    EXPECT_EQ(ChannelsText(second), ChannelsText(Color(10, 10, 10)));
    // The A colour was announced at every position.
    EXPECT_EQ(mPens.mAnnouncements - announced, 100);

    // With pressure the weight is a tenth of it; the second button alone blends into the second target.
    input.leftDown = 0;
    input.rightDown = 1;
    input.currentPenEvent.pressureValid = 1;
    input.currentPenEvent.pressure = 0.5;
    PickColorCallback(&pick, 0xff6e6e6eu, 2);
    EXPECT_EQ(ChannelsText(second), ChannelsText(Color(15, 15, 15)));
    // Both buttons: Ctrl picks into the first target, no Ctrl into the second.
    input.leftDown = 1;
    input.ctrlDown = 0;
    PickColorCallback(&pick, 0xff102030u, 1);
    EXPECT_EQ(ChannelsText(second), ChannelsText(Color(0x10, 0x20, 0x30)));
    EXPECT_EQ(pick.running[1][2], 0x30);
    // No button: nothing is written.
    input.leftDown = 0;
    input.rightDown = 0;
    PickColorCallback(&pick, 0xffffffffu, 0);
    EXPECT_EQ(first.r, 126);
    EXPECT_EQ(ChannelsText(second), ChannelsText(Color(0x10, 0x20, 0x30)));
}

TEST_F(CurrentColorTest, PickingWhileTheKeyIsHeldEndsWithTheKeysRelease) {
    Window(10, 10, 20, 20, 0xffff0000u);
    Pens(Color(1, 1, 1), Color(2, 2, 2));
    // Without a button only the coordinates panel follows the pointer; the release announces the A colour.
    mDisplay->PushMotion(15, 15);
    mDisplay->PushMotion(16, 15);
    mDisplay->PushKey(uint32_t('k'), false);
    const int32_t announced = mPens.mAnnouncements;
    mPens.mShown.clear();
    PickColorWhileKeyHeld();
    EXPECT_EQ(ChannelsText(mPens.mPens[0]), ChannelsText(Color(1, 1, 1)));
    EXPECT_EQ(ChannelsText(mPens.mPens[1]), ChannelsText(Color(2, 2, 2)));
    EXPECT_EQ(mPens.mAnnouncements, announced + 1);
    EXPECT_FALSE(IsColorViewRefreshSuspended());

    // The second button takes the colour into the B pen, the first into the A pen.
    mDisplay->PushButton(nPlatform::kButtonRight, true, 15, 15);
    mDisplay->PushButton(nPlatform::kButtonRight, false, 15, 15);
    mDisplay->PushKey(uint32_t('k'), false);
    PickColorWhileKeyHeld();
    EXPECT_EQ(ChannelsText(mPens.mPens[1]), ChannelsText(Color(255, 0, 0)));
    EXPECT_EQ(ChannelsText(mPens.mPens[0]), ChannelsText(Color(1, 1, 1)));
    EXPECT_EQ(cAIRequester::GetGadgetColor(GetColorPickerPanel(), kColorPanelBSwatch), 0xffff0000u);
    ASSERT_FALSE(mPens.mShown.empty());
    EXPECT_EQ(ChannelsText(mPens.mShown.back()), ChannelsText(Color(255, 0, 0)));
    mDisplay->PushButton(nPlatform::kButtonLeft, true, 15, 15);
    mDisplay->PushButton(nPlatform::kButtonLeft, false, 15, 15);
    mDisplay->PushKey(uint32_t('k'), false);
    PickColorWhileKeyHeld();
    EXPECT_EQ(ChannelsText(mPens.mPens[0]), ChannelsText(Color(255, 0, 0)));
}

TEST_F(CurrentColorTest, TheHistoryFieldAndThePickButtonsReachThePens) {
    cAIPointerEvent pointer;
    pointer.gadget = kColorPanelHistoryField;
    GetColorPickerPanel()->SendEvent(200, &pointer);
    EXPECT_EQ(mPens.mHistoryPopups, 1);

    // The B pick button: a click over red takes it into the B pen, which is then set; the A pen stays.
    Window(10, 10, 20, 20, 0xffff0000u);
    Pens(Color(1, 1, 1), Color(2, 2, 2));
    mDisplay->PushMotion(15, 15);
    mDisplay->PushButton(nPlatform::kButtonLeft, true, 15, 15);
    mDisplay->PushButton(nPlatform::kButtonLeft, false, 15, 15);
    pointer.gadget = kColorPanelPickBButton;
    GetColorPickerPanel()->SendEvent(201, &pointer);
    EXPECT_EQ(ChannelsText(mPens.mPens[1]), ChannelsText(Color(255, 0, 0)));
    EXPECT_EQ(ChannelsText(mPens.mPens[0]), ChannelsText(Color(1, 1, 1)));
    EXPECT_EQ(cAIRequester::GetGadgetColor(GetColorPickerPanel(), kColorPanelBSwatch), 0xffff0000u);
    EXPECT_FALSE(IsColorViewRefreshSuspended());
}

} // namespace
