// The pen colour and line smoothing rows of the action table run through the dispatcher: the channel steps stay within
// a byte, the swap stores B quietly and announces A, the hue, saturation and lightness steps wrap or stop at their
// limits and add up even where one step is too small to change the colour, and the smoothing switches reach the
// settings that the freehand line's smoother reads.
#include "mainwindow/brush_color_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "mainwindow/action_table.h"
#include "tools/shapes/line_smoothing.h"

namespace {

std::u16string gInfoBar;
cRGBAPixel gA{};
cRGBAPixel gB{};
std::vector<std::string> gCalls;
int32_t gPicks = 0;
int32_t gDisplayToggles = 0;

cRGBAPixel Rgb(int32_t r, int32_t g, int32_t b) {
    return {uint8_t(b), uint8_t(g), uint8_t(r), 255};
}

std::string Text(cRGBAPixel c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

// The application's pens as the program keeps them: setting a colour makes it opaque and is announced.
cPenColorActionSeams RecordingPens() {
    cPenColorActionSeams seams;
    seams.getAPenColor = [] { return gA; };
    seams.getBPenColor = [] { return gB; };
    seams.setAPenColor = [](cRGBAPixel c) {
        c.a = 255;
        gA = c;
        gCalls.push_back("setA " + Text(c));
    };
    seams.setBPenColor = [](cRGBAPixel c) {
        c.a = 255;
        gB = c;
        gCalls.push_back("setB " + Text(c));
    };
    seams.storeBPenColor = [](cRGBAPixel c) {
        gB = c;
        gCalls.push_back("storeB " + Text(c));
    };
    seams.pickBColor = [] {
        ++gPicks;
        return int32_t(0);
    };
    seams.toggleBrushDrawDisplay = [] { ++gDisplayToggles; };
    return seams;
}

class PenColorActions : public ::testing::Test {
protected:
    void SetUp() override {
        gInfoBar.clear();
        gCalls.clear();
        gPicks = 0;
        gDisplayToggles = 0;
        gA = Rgb(0, 0, 0);
        gB = Rgb(255, 255, 255);
        nBase::nUserInteraction::cMainWindowHooks hooks;
        hooks.setInfoBarText = [](const cWString& text, const cWString&, bool) {
            gInfoBar = std::u16string(text.View());
        };
        nBase::nUserInteraction::SetMainWindowHooks(hooks);
        SetPenColorActionSeams(RecordingPens());
        RebuildActionTable();
        GetDrawSmoothing() = cDrawSmoothingSettings{};
    }
    void TearDown() override {
        FreeActionTable();
        SetPenColorActionSeams({});
        nBase::nUserInteraction::SetMainWindowHooks({});
        GetDrawSmoothing() = cDrawSmoothingSettings{};
    }
};

TEST_F(PenColorActions, ChannelStepsChangeOneChannelOfTheAPenWithinAByte) {
    struct cCase {
        const char* action;
        cRGBAPixel from;
        cRGBAPixel to;
    };
    const cCase kCases[] = {
        {"AddRed", Rgb(10, 20, 30), Rgb(11, 20, 30)},
        {"SubRed", Rgb(10, 20, 30), Rgb(9, 20, 30)},
        {"AddGreen", Rgb(10, 20, 30), Rgb(10, 21, 30)},
        {"SubGreen", Rgb(10, 20, 30), Rgb(10, 19, 30)},
        {"AddBlue", Rgb(10, 20, 30), Rgb(10, 20, 31)},
        {"SubBlue", Rgb(10, 20, 30), Rgb(10, 20, 29)},
        // At the ends of a byte the channel stays.
        {"AddRed", Rgb(255, 0, 0), Rgb(255, 0, 0)},
        {"AddGreen", Rgb(0, 255, 0), Rgb(0, 255, 0)},
        {"AddBlue", Rgb(7, 7, 255), Rgb(7, 7, 255)},
        {"SubRed", Rgb(0, 5, 5), Rgb(0, 5, 5)},
        {"SubGreen", Rgb(5, 0, 5), Rgb(5, 0, 5)},
        {"SubBlue", Rgb(255, 255, 0), Rgb(255, 255, 0)},
        {"AddRed,AddRed,SubGreen", Rgb(254, 1, 9), Rgb(255, 0, 9)},
    };
    for (const cCase& c : kCases) {
        gA = c.from;
        gB = Rgb(1, 2, 3);
        RunActionList(c.action);
        EXPECT_EQ(Text(gA), Text(c.to)) << c.action << " from " << Text(c.from);
        EXPECT_EQ(Text(gB), Text(Rgb(1, 2, 3))) << c.action;
    }
    EXPECT_EQ(gInfoBar, u"");
}

TEST_F(PenColorActions, SwapStoresTheAColourInBThenAnnouncesTheOldBAsA) {
    gA = Rgb(10, 20, 30);
    gB = Rgb(200, 100, 50);
    RunActionList("SwapABPen");
    EXPECT_EQ(Text(gA), Text(Rgb(200, 100, 50)));
    EXPECT_EQ(Text(gB), Text(Rgb(10, 20, 30)));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"storeB 10,20,30,255", "setA 200,100,50,255"}));
    RunActionList("SwapABPen");
    EXPECT_EQ(Text(gA), Text(Rgb(10, 20, 30)));
    EXPECT_EQ(Text(gB), Text(Rgb(200, 100, 50)));

    gCalls.clear();
    CopyAPenToBPen();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"setB 10,20,30,255"}));
    EXPECT_EQ(Text(gB), Text(gA));
}

TEST_F(PenColorActions, ColoursReadAsHueSaturationAndLightness) {
    struct cCase {
        cRGBAPixel color;
        int32_t hue, saturation, lightness;
    };
    const cCase kCases[] = {
        {Rgb(255, 0, 0), 0, 255, 128},
        {Rgb(0, 255, 0), 120, 255, 128},
        {Rgb(0, 0, 255), 240, 255, 128},
        // Greys have neither hue nor saturation.
        {Rgb(128, 128, 128), 0, 0, 128},
        {Rgb(0, 0, 0), 0, 0, 0},
        {Rgb(255, 255, 255), 0, 0, 255},
        // A hue that rounds to a full turn is 359, not 0.
        {Rgb(255, 0, 1), 359, 255, 128},
    };
    for (const cCase& c : kCases) {
        const cPenColorHSL hsl = PenColorToHSL(c.color);
        EXPECT_EQ(hsl.hue, c.hue) << Text(c.color);
        EXPECT_EQ(hsl.saturation, c.saturation) << Text(c.color);
        EXPECT_EQ(hsl.lightness, c.lightness) << Text(c.color);
    }
}

TEST_F(PenColorActions, HueSaturationAndLightnessStepsWrapOrStopAtTheirEnds) {
    struct cCase {
        const char* actions;
        cRGBAPixel from;
        cRGBAPixel to;
    };
    const cCase kCases[] = {
        // Red is hue 0, saturation 255, lightness 128.
        {"AddHue", Rgb(255, 0, 0), Rgb(255, 5, 1)},
        {"SubHue", Rgb(255, 0, 0), Rgb(255, 1, 5)}, // 0 - 1 gives 359
        {"AddHue", Rgb(255, 0, 1), Rgb(255, 1, 1)}, // 359 + 1 gives 0
        {"AddHue,SubHue", Rgb(0, 255, 0), Rgb(1, 255, 1)},
        // At 255 the saturation stays: one step down from there is 254.
        {"AddSat,SubSat", Rgb(255, 0, 0), Rgb(255, 1, 1)},
        {"SubLum", Rgb(0, 0, 0), Rgb(0, 0, 0)},
        {"AddLum", Rgb(0, 0, 0), Rgb(1, 1, 1)},
        {"AddLum", Rgb(255, 255, 255), Rgb(255, 255, 255)},
        {"SubSat", Rgb(128, 128, 128), Rgb(128, 128, 128)},
    };
    for (const cCase& c : kCases) {
        ForgetPenColorHSL();
        gA = c.from;
        RunActionList(c.actions);
        EXPECT_EQ(Text(gA), Text(c.to)) << c.actions << " from " << Text(c.from);
    }
    EXPECT_EQ(Text(PenColorFromHSL({0, 254, 128})), Text(Rgb(255, 1, 1)));
    EXPECT_EQ(gInfoBar, u"");
}

// One step of saturation on a mid grey is too small to change the colour; the second step still counts from the first.
// Once the colour changes by other means, the steps start again from the new colour.
TEST_F(PenColorActions, StepsTooSmallToChangeTheColourAddUp) {
    gA = Rgb(128, 128, 128);
    RunActionList("AddSat");
    EXPECT_EQ(Text(gA), Text(Rgb(128, 128, 128)));
    RunActionList("AddSat");
    EXPECT_EQ(Text(gA), Text(Rgb(129, 127, 127)));

    RunActionList("AddRed");
    EXPECT_EQ(Text(gA), Text(Rgb(130, 127, 127)));
    const cPenColorHSL fresh = PenColorToHSL(gA);
    RunActionList("AddLum");
    cPenColorHSL expected = fresh;
    expected.lightness += 1;
    EXPECT_EQ(Text(gA), Text(PenColorFromHSL(expected)));

    // Sixty hue steps on a pale colour turn its hue by sixty degrees, although single steps may leave it as it is.
    ForgetPenColorHSL();
    gA = PenColorFromHSL({10, 20, 128});
    for (int32_t i = 0; i < 60; ++i)
        RunActionList("AddHue");
    EXPECT_EQ(Text(gA), Text(PenColorFromHSL({70, 20, 128})));
}

TEST_F(PenColorActions, PickAndToolDisplayRowsRunTheApplicationsOperations) {
    RunActionList("PicBColor,ToggleDisplayTool,ToggleDisplayTool");
    EXPECT_EQ(gPicks, 1);
    EXPECT_EQ(gDisplayToggles, 2);
    EXPECT_EQ(gInfoBar, u"");
}

TEST_F(PenColorActions, WithoutTheApplicationsPensTheRowsSayTheyAreNotAvailable) {
    SetPenColorActionSeams({});
    for (const char* action :
         {"SwapABPen", "AddRed", "SubBlue", "AddHue", "SubSat", "AddLum", "PicBColor", "ToggleDisplayTool"}) {
        gInfoBar.clear();
        RunActionList(action);
        EXPECT_EQ(gInfoBar,
                  std::u16string(action, action + std::char_traits<char>::length(action)) + u": not available yet");
    }
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(PenColorActions, SmoothingRowsSwitchTheLineSmoothingSettings) {
    struct cCase {
        const char* action;
        uint8_t cDrawSmoothingSettings::*field;
        uint8_t from;
        uint8_t to;
    };
    const cCase kCases[] = {
        {"ToggleLineSmoothing", &cDrawSmoothingSettings::IsActive, 0, 1},
        {"ToggleLineSmoothing", &cDrawSmoothingSettings::IsActive, 1, 0},
        {"ActivateLineSmoothing", &cDrawSmoothingSettings::IsActive, 0, 1},
        {"ActivateLineSmoothing", &cDrawSmoothingSettings::IsActive, 1, 1},
        {"InactivateLineSmoothing", &cDrawSmoothingSettings::IsActive, 1, 0},
        {"InactivateLineSmoothing", &cDrawSmoothingSettings::IsActive, 0, 0},
        {"ToggleLineSmoothingRealtime", &cDrawSmoothingSettings::IsRealTime, 0, 1},
        {"ToggleLineSmoothingRealtime", &cDrawSmoothingSettings::IsRealTime, 1, 0},
        {"ActivateLineSmoothingRealtime", &cDrawSmoothingSettings::IsRealTime, 0, 1},
        {"InactivateLineSmoothingRealtime", &cDrawSmoothingSettings::IsRealTime, 1, 0},
        {"ToggleLineSmoothingHud", &cDrawSmoothingSettings::IsHudActivated, 0, 1},
        {"ToggleLineSmoothingHud", &cDrawSmoothingSettings::IsHudActivated, 1, 0},
        {"ActivateLineSmoothingHud", &cDrawSmoothingSettings::IsHudActivated, 0, 1},
        {"InactivateLineSmoothingHud", &cDrawSmoothingSettings::IsHudActivated, 1, 0},
    };
    for (const cCase& c : kCases) {
        GetDrawSmoothing() = cDrawSmoothingSettings{};
        GetDrawSmoothing().*c.field = c.from;
        const cDrawSmoothingSettings before = GetDrawSmoothing();
        RunActionList(c.action);
        cDrawSmoothingSettings expected = before;
        expected.*c.field = c.to;
        const cDrawSmoothingSettings& after = GetDrawSmoothing();
        // Only the row's own switch moves.
        EXPECT_EQ(after.IsActive, expected.IsActive) << c.action;
        EXPECT_EQ(after.IsRealTime, expected.IsRealTime) << c.action;
        EXPECT_EQ(after.IsHudActivated, expected.IsHudActivated) << c.action;
        EXPECT_EQ(after.Value, expected.Value) << c.action;
    }
    EXPECT_EQ(gInfoBar, u"");
}

// A corner drawn after ActivateLineSmoothing comes out of the smoother rounded; after InactivateLineSmoothing it passes
// straight through.
TEST_F(PenColorActions, AStrokeIsSmoothedOnlyWhileSmoothingIsOn) {
    const std::vector<cPenEvent> corner = {{10, 10}, {20, 10}, {30, 10}, {30, 20}, {30, 30}};
    auto draw = [&corner] {
        std::vector<cPenEvent> out;
        cStrokeSmoother smoother;
        smoother.Begin([&out](const cPenEvent& sample) { out.push_back(sample); }, false);
        for (const cPenEvent& sample : corner)
            smoother.AddSample(sample);
        smoother.Finish();
        return out;
    };
    GetDrawSmoothing().Value = 15.0;
    RunActionList("ActivateLineSmoothing");
    const std::vector<cPenEvent> smoothed = draw();
    ASSERT_FALSE(smoothed.empty());
    // The rounded stroke cuts the corner and ends short of it.
    bool cutsTheCorner = false;
    for (const cPenEvent& sample : smoothed)
        cutsTheCorner |= sample.x < 29.5 && sample.y > 10.5;
    EXPECT_TRUE(cutsTheCorner);
    EXPECT_FALSE(smoothed.back().x == 30 && smoothed.back().y == 30);

    RunActionList("InactivateLineSmoothing");
    const std::vector<cPenEvent> raw = draw();
    ASSERT_EQ(raw.size(), corner.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        EXPECT_EQ(raw[i].x, corner[i].x);
        EXPECT_EQ(raw[i].y, corner[i].y);
    }
}

} // namespace
