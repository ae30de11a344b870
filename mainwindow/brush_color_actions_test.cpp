// The pen colour and line smoothing rows of the action table run through the dispatcher: the colour steps reach the
// current colour's steps, the swap stores B quietly and announces A, and the smoothing switches reach the settings
// that the freehand line's smoother reads.
#include "mainwindow/brush_color_actions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "mainwindow/action_table.h"
#include "mainwindow/internal/test_helpers.h"
#include "tools/shapes/line_smoothing.h"

namespace {

std::u16string gBrushColorInfoBar;
// The pens live at file level because the seams are plain function pointers, so the lambdas that
// fill them cannot capture anything.
cRGBAPixel gA{};
cRGBAPixel gB{};
std::vector<std::string> gBrushColorCalls;
int32_t gPicks = 0;
int32_t gDisplayToggles = 0;

// Takes red first while the pixel is filled blue first: Rgb(10, 20, 30) becomes {30, 20, 10, 255}.
cRGBAPixel Rgb(int32_t r, int32_t g, int32_t b) {
    return {uint8_t(b), uint8_t(g), uint8_t(r), 255};
}

// The application's pens as the program keeps them: setting a colour makes it opaque and is announced.
cPenColorActionSeams RecordingPens() {
    cPenColorActionSeams seams;
    seams.getAPenColor = [] { return gA; };
    seams.getBPenColor = [] { return gB; };
    seams.setAPenColor = [](cRGBAPixel c) {
        c.a = 255;
        gA = c;
        gBrushColorCalls.push_back("setA " + RgbaText(c));
    };
    seams.setBPenColor = [](cRGBAPixel c) {
        c.a = 255;
        gB = c;
        gBrushColorCalls.push_back("setB " + RgbaText(c));
    };
    // Keeps the alpha it is given, unlike the two setters, and logs under its own prefix so that a
    // test can tell the quiet store from an announced one.
    seams.storeBPenColor = [](cRGBAPixel c) {
        gB = c;
        gBrushColorCalls.push_back("storeB " + RgbaText(c));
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
    // Starts each test with a black A pen, a white B pen and empty records. The smoothing settings
    // are shared by the whole process, so they go back to their defaults here and again in
    // TearDown.
    void SetUp() override {
        gBrushColorInfoBar.clear();
        gBrushColorCalls.clear();
        gPicks = 0;
        gDisplayToggles = 0;
        gA = Rgb(0, 0, 0);
        gB = Rgb(255, 255, 255);
        nBase::nUserInteraction::cMainWindowHooks hooks;
        hooks.setInfoBarText = [](const cWString& text, const cWString&, bool) {
            gBrushColorInfoBar = std::u16string(text.View());
        };
        nBase::nUserInteraction::SetMainWindowHooks(hooks);
        SetPenColorActionSeams(RecordingPens());
        RebuildActionTable();
        GetDrawSmoothing() = cDrawSmoothingSettings{};
    }
    void TearDown() override {
        FreeActionTable();
        // A default table holds only null pointers, so no recording lambda stays installed after
        // the test.
        SetPenColorActionSeams({});
        nBase::nUserInteraction::SetMainWindowHooks({});
        GetDrawSmoothing() = cDrawSmoothingSettings{};
    }
};

// The step rows reach the current colour's steps, which work on the pens the application installs there.
TEST_F(PenColorActions, StepRowsRunTheCurrentColoursSteps) {
    // The colour steps edit their pens through these hooks and not through the action seams, so
    // this test brings its own pair of pens.
    struct cPens : nCurrentColor::cPenColorHooks {
        cRGBAPixel pens[2] = {};
        std::vector<std::string> calls;
        // Pen 1 is B; every other number gives A.
        cRGBAPixel* PenColorAddress(int32_t pen) override { return &pens[pen == 1 ? 1 : 0]; }
        void SetAPenColor(cRGBAPixel color) override {
            color.a = 255;
            pens[0] = color;
            calls.push_back("setA " + RgbaText(color));
        }
    } pens;
    nCurrentColor::InstallHooks(&pens);
    ResetCurrentColor();
    pens.pens[0] = Rgb(10, 20, 30);
    // The steps add up, and each announces its result once: red 10 to 11, then green 20 to 19,
    // then blue 30 to 31.
    RunActionList("AddRed,SubGreen,AddBlue");
    EXPECT_EQ(pens.calls, (std::vector<std::string>{"setA 11,20,30,255", "setA 11,19,30,255", "setA 11,19,31,255"}));
    // Red: hue 0, saturation 255, lightness 128; one hue step turns it a degree.
    pens.pens[0] = Rgb(255, 0, 0);
    // Red was written straight into the pen, past the steps, so the hue, saturation and lightness
    // are brought up to date before a hue step builds on them.
    UpdatePenColorHSL(nullptr);
    RunActionList("AddHue");
    EXPECT_EQ(GetPenColorHSL()->hue, 1);
    // Lightness 128 of 255 lifts the lowest channel to 1, leaving a span of 254. One degree is a
    // sixtieth of the way to full green, about 4.2, so green comes to 5 and blue to 1.
    EXPECT_EQ(RgbaText(pens.pens[0]), RgbaText(Rgb(255, 5, 1)));
    EXPECT_EQ(gBrushColorInfoBar, u"");
    // The hooks point at a local object and must be removed before it goes out of scope. The
    // checks above are EXPECTs, which do not return early, so a failed one still reaches this
    // line.
    nCurrentColor::InstallHooks(nullptr);
    ResetCurrentColor();
}

TEST_F(PenColorActions, SwapStoresTheAColourInBThenAnnouncesTheOldBAsA) {
    gA = Rgb(10, 20, 30);
    gB = Rgb(200, 100, 50);
    RunActionList("SwapABPen");
    EXPECT_EQ(RgbaText(gA), RgbaText(Rgb(200, 100, 50)));
    EXPECT_EQ(RgbaText(gB), RgbaText(Rgb(10, 20, 30)));
    // The order matters here: B must already hold the new colour when setting A announces the
    // change.
    EXPECT_EQ(gBrushColorCalls, (std::vector<std::string>{"storeB 10,20,30,255", "setA 200,100,50,255"}));
    // A second swap undoes the first.
    RunActionList("SwapABPen");
    EXPECT_EQ(RgbaText(gA), RgbaText(Rgb(10, 20, 30)));
    EXPECT_EQ(RgbaText(gB), RgbaText(Rgb(200, 100, 50)));

    gBrushColorCalls.clear();
    CopyAPenToBPen();
    // The copy goes through the announcing setter, and A, which does not change, is not set again.
    EXPECT_EQ(gBrushColorCalls, (std::vector<std::string>{"setB 10,20,30,255"}));
    EXPECT_EQ(RgbaText(gB), RgbaText(gA));
}

TEST_F(PenColorActions, PickAndToolDisplayRowsRunTheApplicationsOperations) {
    RunActionList("PicBColor,ToggleDisplayTool,ToggleDisplayTool");
    EXPECT_EQ(gPicks, 1);
    EXPECT_EQ(gDisplayToggles, 2);
    // An empty info bar shows that no row fell back to the "not available" message.
    EXPECT_EQ(gBrushColorInfoBar, u"");
}

TEST_F(PenColorActions, WithoutTheApplicationsPensTheRowsSayTheyAreNotAvailable) {
    SetPenColorActionSeams({});
    for (const char* action : {"SwapABPen", "PicBColor", "ToggleDisplayTool"}) {
        // Cleared for each action, so that a message left by the previous one cannot satisfy the
        // check.
        gBrushColorInfoBar.clear();
        RunActionList(action);
        // ActionNotAvailable is called without arguments, yet the text has to begin with the name
        // of the action that was run.
        EXPECT_EQ(gBrushColorInfoBar,
                  std::u16string(action, action + std::char_traits<char>::length(action)) + u": not available yet");
    }
    EXPECT_TRUE(gBrushColorCalls.empty());
}

TEST_F(PenColorActions, SmoothingRowsSwitchTheLineSmoothingSettings) {
    // One row of the table: the switch is named by a member pointer, so a single loop can set and
    // check any of the three.
    struct cCase {
        const char* action;
        uint8_t cDrawSmoothingSettings::*field;
        uint8_t from;
        uint8_t to;
    };
    // The rows from 1 to 1 and from 0 to 0 show that activating and inactivating set a value,
    // where a toggle would flip it.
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
        // A copy, because GetDrawSmoothing returns a reference to the live settings, which the
        // action is about to change.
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
    EXPECT_EQ(gBrushColorInfoBar, u"");
}

// A corner drawn after ActivateLineSmoothing comes out of the smoother rounded; after InactivateLineSmoothing it passes
// straight through.
TEST_F(PenColorActions, AStrokeIsSmoothedOnlyWhileSmoothingIsOn) {
    // The stroke runs right along y = 10 to the corner at (30, 10), then down to (30, 30).
    const std::vector<cPenEvent> corner = {{10, 10}, {20, 10}, {30, 10}, {30, 20}, {30, 30}};
    // Uses a new smoother for each stroke, so nothing carries over from the smoothed stroke to the
    // raw one.
    auto draw = [&corner] {
        std::vector<cPenEvent> out;
        cStrokeSmoother smoother;
        smoother.Begin([&out](const cPenEvent& sample) { out.push_back(sample); }, false);
        for (const cPenEvent& sample : corner)
            smoother.AddSample(sample);
        smoother.Finish();
        return out;
    };
    // Set here so that the amount of rounding does not depend on the default.
    GetDrawSmoothing().Value = 15.0;
    RunActionList("ActivateLineSmoothing");
    const std::vector<cPenEvent> smoothed = draw();
    // Fatal on failure, because back() below must not be called on an empty vector.
    ASSERT_FALSE(smoothed.empty());
    // The rounded stroke cuts the corner and ends short of it.
    bool cutsTheCorner = false;
    // No input sample can pass this test: those with x below 29.5 lie at y = 10, and those with y
    // above 10.5 lie at x = 30. A hit therefore means a point inside the corner.
    for (const cPenEvent& sample : smoothed)
        cutsTheCorner |= sample.x < 29.5 && sample.y > 10.5;
    EXPECT_TRUE(cutsTheCorner);
    EXPECT_FALSE(smoothed.back().x == 30 && smoothed.back().y == 30);

    RunActionList("InactivateLineSmoothing");
    const std::vector<cPenEvent> raw = draw();
    // Fatal on failure, because the loop indexes the corner by the size of the raw stroke.
    ASSERT_EQ(raw.size(), corner.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        // Compared exactly, since with smoothing off the samples come through unchanged.
        EXPECT_EQ(raw[i].x, corner[i].x);
        EXPECT_EQ(raw[i].y, corner[i].y);
    }
}

} // namespace
