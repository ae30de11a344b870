#include "panels/tool/line_smoothing_panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "foundation/config_file.h"
#include "foundation/geometry.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/interface_scale.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester_geometry.h"
#include "gui/string_gadget.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/shapes/freehand_line.h"
#include "tools/shapes/internal/shape_test_support.h"
#include "tools/shapes/line_smoothing.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/shape_neighbours.h"

namespace {

int32_t gButtonRefreshes = 0;
int32_t gMenuChoice = -1;
int32_t gMenuCurrent = -2;

// The method menu answers what the test chose, and remembers which item it showed as the current one.
int32_t ChooseMethod(cAIMenu*, int32_t current, cAIRequester*, int32_t) {
    gMenuCurrent = current;
    return gMenuChoice;
}

// The ends of the strokes a freehand line hands the tool: 'B' begin, 'E' end.
struct cStrokeEnd {
    char kind;
    double x, y;
};
struct cRecordingTool : cTool {
    std::vector<cStrokeEnd> ends;
};
void RecordBegin(cPaintContext* ctx, const cPenEvent& s, int32_t) {
    static_cast<cRecordingTool*>(ctx->tool)->ends.push_back({'B', s.x, s.y});
}
void RecordEnd(cPaintContext* ctx, const cPenEvent& s, int32_t) {
    static_cast<cRecordingTool*>(ctx->tool)->ends.push_back({'E', s.x, s.y});
}

// A headless screen, the panel made by the start-up load from a configuration set whose "ShapeSettings" section holds
// the given lines, and the settings back at their defaults afterwards.
class LineSmoothingPanel : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        SetMainClientSize(mRecord, 800, 600);
        ASSERT_EQ(DisplayResized(mRecord), 1);
        GetDrawSmoothing() = cDrawSmoothingSettings{};
        gButtonRefreshes = 0;
        gMenuChoice = -1;
        gMenuCurrent = -2;
        nLineSmoothingPanel::SetButtonRefresh([] { ++gButtonRefreshes; });
        nLineSmoothingPanel::SetMenuPopup(ChooseMethod);
    }
    void TearDown() override {
        SaveLineSmoothingSettings();
        cConfigManager::Destroy();
        nLineSmoothingPanel::SetButtonRefresh(nullptr);
        nLineSmoothingPanel::SetMenuPopup(nullptr);
        SetLineSmoothingPanelRefresh(nullptr);
        GetDrawSmoothing() = cDrawSmoothingSettings{};
        cRequesterScreenTest::TearDown();
    }

    // Each start takes a fresh installation and set folder, so that no earlier set is found again.
    void Start(const std::string& lines) {
        const std::string base = mBase + "/" + std::to_string(++mStarts);
        WriteTestFile(base + "/install/Default Config/config.ini",
                      "[Main]\nOrigin=template\n[ShapeSettings]\n" + lines);
        std::filesystem::create_directories(base + "/root");
        cConfigManager::Get()->Initialise(PathOf(base + "/install"), Wide(base + "/root"));
        ASSERT_NE(cConfigManager::Get()->ConfigFile(), nullptr);
        LoadLineSmoothingSettings();
        ASSERT_NE(Window(), nullptr);
    }
    static std::string Saved(const char16_t* key) {
        return Narrow(GetConfigString(u"ShapeSettings", cWString(key), cWString(u"<missing>")));
    }

    static cAIRequester* Window() { return GetLineSmoothingPanel(); }
    // A click on a gadget: the release of the left button through the toolkit's input dispatch.
    static void Click(int32_t id) { ReleaseGadget(Window(), id); }
    // The press of the method field, which pops up the method menu.
    static void PressTypeField() {
        cAIButton* gadget = cAIRequester::FindGadget(Window(), kLineSmoothingTypeField);
        ASSERT_NE(gadget, nullptr);
        cAIRequester::DispatchInput(Window(), gadget, kAIInputLeftPress);
    }
    static void ChooseType(int32_t type) {
        gMenuChoice = type;
        PressTypeField();
    }
    // Typing a strength into the entry and ending the entry with a click elsewhere.
    static void EnterValue(const char16_t* text) {
        cStringChangeRecord edit;
        edit.gadget = kLineSmoothingValueEntry;
        edit.text = cWString(text);
        Window()->SendEvent(106, &edit);
        cAIRequester::SetStringGadgetText(Window(), kLineSmoothingValueEntry, edit.text);
        EndStringGadgetEdit(cAIRequester::FindGadget(Window(), kLineSmoothingValueEntry), Window(),
                            kAIInputLeftRelease);
    }
    static void Drag(int32_t steps) {
        cAIPointerEvent event;
        event.gadget = kLineSmoothingValueDrag;
        event.value = steps;
        Window()->SendEvent(212, &event);
    }
    static std::string EntryText() { return Narrow(cAIRequester::GetGadgetText(Window(), kLineSmoothingValueEntry)); }
    static int32_t InnerHeightUnits() { return UiUnscale(Window()->mInnerHeight); }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
    int32_t mStarts = 0;
};

// A configuration without the keys starts with the initial settings and the window closed; the end of the run writes
// them in their stored forms and deletes the window.
TEST_F(LineSmoothingPanel, MissingKeysGiveTheInitialSettingsAndTheSaveWritesThem) {
    ASSERT_NO_FATAL_FAILURE(Start(""));
    const cDrawSmoothingSettings& settings = GetDrawSmoothing();
    EXPECT_EQ(settings.Type, kSmoothingAverage);
    EXPECT_EQ(settings.Value, 2.0);
    EXPECT_EQ(settings.IsActive + settings.IsRealTime + settings.IsHudActivated + settings.CatchUp, 0);
    EXPECT_FALSE(Window()->mOpen);
    EXPECT_FALSE(IsLineSmoothingPanelOpen());
    EXPECT_EQ(EntryText(), "2.00");

    SaveLineSmoothingSettings();
    EXPECT_EQ(Window(), nullptr);
    const struct {
        const char16_t* key;
        const char* value;
    } saved[] = {
        {u"DrawSmoothing", "2.000000"}, {u"DrawSmoothingType", "1"},   {u"DrawSmoothingRT", "0"},
        {u"DrawSmoothingHud", "0"},     {u"DrawSmoothingActive", "0"}, {u"DrawSmoothingCatchUp", "0"},
    };
    for (const auto& entry : saved)
        EXPECT_EQ(Saved(entry.key), entry.value) << Narrow(cWString(entry.key));
}

TEST_F(LineSmoothingPanel, StoredSettingsAreReadBackAsTheyWereAndOutOfRangeValuesAsTheRulesSay) {
    struct cCase {
        const char* lines;
        int32_t type;
        double value;
        uint8_t active, realTime, hud, catchUp;
    };
    const cCase cases[] = {
        {"DrawSmoothing=7.25\nDrawSmoothingType=3\nDrawSmoothingRT=1\nDrawSmoothingHud=1\nDrawSmoothingActive=1\n"
         "DrawSmoothingCatchUp=1\n",
         3, 7.25, 1, 1, 1, 1},
        // A negative strength stores 0; a method no smoother has is kept as stored; any non-zero number is on.
        {"DrawSmoothing=-4\nDrawSmoothingType=7\nDrawSmoothingActive=5\n", 7, 0.0, 1, 0, 0, 0},
        // Text that reads as no number gives 0.
        {"DrawSmoothing=abc\nDrawSmoothingType=2\n", 2, 0.0, 0, 0, 0, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.lines);
        GetDrawSmoothing() = cDrawSmoothingSettings{};
        ASSERT_NO_FATAL_FAILURE(Start(c.lines));
        const cDrawSmoothingSettings& s = GetDrawSmoothing();
        EXPECT_EQ(s.Type, c.type);
        EXPECT_EQ(s.Value, c.value);
        EXPECT_EQ(s.IsActive, c.active);
        EXPECT_EQ(s.IsRealTime, c.realTime);
        EXPECT_EQ(s.IsHudActivated, c.hud);
        EXPECT_EQ(s.CatchUp, c.catchUp);
        EXPECT_EQ(cAIRequester::GetGadgetText(Window(), kLineSmoothingTypeField), GetDrawSmoothingTypeName(c.type));
        // The round trip: what is saved reads back the same.
        SaveLineSmoothingSettings();
        GetDrawSmoothing() = cDrawSmoothingSettings{};
        LoadLineSmoothingSettings();
        EXPECT_EQ(GetDrawSmoothing().Type, c.type);
        EXPECT_EQ(GetDrawSmoothing().Value, c.value);
        EXPECT_EQ(GetDrawSmoothing().IsActive, c.active);
        EXPECT_EQ(GetDrawSmoothing().CatchUp, c.catchUp);
        SaveLineSmoothingSettings();
        cConfigManager::Destroy();
    }
}

// Switching to "averagepoints" through the menu adds the catch-up row at once and makes the window taller; switching
// back removes it. A cancelled menu changes nothing.
TEST_F(LineSmoothingPanel, TheCatchUpRowComesAndGoesWithTheMethod) {
    ASSERT_NO_FATAL_FAILURE(Start(""));
    EXPECT_EQ(InnerHeightUnits(), 102);
    EXPECT_FALSE(Window()->HasGadget(kLineSmoothingCatchUpToggle));
    ASSERT_NO_FATAL_FAILURE(ChooseType(kSmoothingAveragePoints));
    EXPECT_EQ(gMenuCurrent, 0) << "the menu marks the current method";
    EXPECT_EQ(GetDrawSmoothing().Type, kSmoothingAveragePoints);
    EXPECT_EQ(InnerHeightUnits(), 121);
    EXPECT_TRUE(Window()->HasGadget(kLineSmoothingCatchUpToggle));
    EXPECT_TRUE(Window()->HasGadget(kLineSmoothingCatchUpLabel));
    ASSERT_NO_FATAL_FAILURE(ChooseType(-1));
    EXPECT_EQ(GetDrawSmoothing().Type, kSmoothingAveragePoints);
    ASSERT_NO_FATAL_FAILURE(ChooseType(kSmoothingPulledString));
    EXPECT_EQ(gMenuCurrent, 2);
    EXPECT_EQ(InnerHeightUnits(), 102);
    EXPECT_FALSE(Window()->HasGadget(kLineSmoothingCatchUpToggle));
}

// Each gadget writes its setting; every switch but catch-up, a typed value and a drag also turn smoothing on; the
// entry shows the stored value again after each change.
TEST_F(LineSmoothingPanel, GadgetsWriteTheSettings) {
    ASSERT_NO_FATAL_FAILURE(Start("DrawSmoothingType=3\n"));
    cDrawSmoothingSettings& s = GetDrawSmoothing();

    ASSERT_NO_FATAL_FAILURE(Click(kLineSmoothingActiveToggle));
    EXPECT_EQ(s.IsActive, 1);
    EXPECT_TRUE(Window()->IsGadgetSelected(kLineSmoothingActiveToggle));
    ASSERT_NO_FATAL_FAILURE(Click(kLineSmoothingActiveToggle));
    EXPECT_EQ(s.IsActive, 0);

    ASSERT_NO_FATAL_FAILURE(Click(kLineSmoothingCatchUpToggle));
    EXPECT_EQ(s.CatchUp, 1);
    EXPECT_EQ(s.IsActive, 0) << "catch-up leaves smoothing off";

    ASSERT_NO_FATAL_FAILURE(Click(kLineSmoothingRealTimeToggle));
    EXPECT_EQ(s.IsRealTime, 1);
    EXPECT_EQ(s.IsActive, 1);
    EXPECT_TRUE(Window()->IsGadgetSelected(kLineSmoothingRealTimeToggle));

    s.IsActive = 0;
    ASSERT_NO_FATAL_FAILURE(Click(kLineSmoothingHudToggle));
    EXPECT_EQ(s.IsHudActivated, 1);
    EXPECT_EQ(s.IsActive, 1);

    s.IsActive = 0;
    // Typing keeps only digits and points.
    EnterValue(u"1a2.-5");
    EXPECT_EQ(s.Value, 12.5);
    EXPECT_EQ(s.IsActive, 1);
    EXPECT_EQ(EntryText(), "12.50");

    s.IsActive = 0;
    Drag(3);
    EXPECT_EQ(s.Value, 15.5);
    EXPECT_EQ(s.IsActive, 1);
    EXPECT_EQ(EntryText(), "15.50");
    // Dragging below 0 stops at 0.
    Drag(-100);
    EXPECT_EQ(s.Value, 0.0);
    EXPECT_EQ(EntryText(), "0.00");
}

// The toggle opens and closes the window; the close box only hides it. Both let the main panel's button follow.
TEST_F(LineSmoothingPanel, TheToggleAndTheCloseBoxOpenAndHideTheWindow) {
    ASSERT_NO_FATAL_FAILURE(Start(""));
    ToggleLineSmoothingPanel();
    EXPECT_TRUE(IsLineSmoothingPanelOpen());
    EXPECT_EQ(gButtonRefreshes, 1);
    EXPECT_EQ(Window()->SendEvent(104, nullptr), 0);
    EXPECT_FALSE(IsLineSmoothingPanelOpen());
    EXPECT_NE(Window(), nullptr);
    EXPECT_EQ(gButtonRefreshes, 2);
    ToggleLineSmoothingPanel();
    ToggleLineSmoothingPanel();
    EXPECT_FALSE(IsLineSmoothingPanelOpen());

    // The placement goes into room layouts under the panel's prefix.
    cConfigFile file;
    cAILayoutEvent event;
    event.file = &file;
    event.section = cWString(u"Room-1");
    Window()->SendEvent(kLayoutSaveEvent, &event);
    EXPECT_NE(file.GetInt(u"Room-1", u"PanelLineSmoothing-WinX", -1), -1);

    // Once the window is gone the toggle only refreshes the button.
    SaveLineSmoothingSettings();
    const int32_t refreshes = gButtonRefreshes;
    ToggleLineSmoothingPanel();
    EXPECT_FALSE(IsLineSmoothingPanelOpen());
    EXPECT_EQ(gButtonRefreshes, refreshes + 1);
}

// cv_drawsmoothing: words in order set active, real time, value, overlay, method and (for "averagepoints") catch-up;
// the answer is the settings before; every change shows in the panel.
TEST_F(LineSmoothingPanel, TheScriptCommandChangesTheSettingsAndAnswersTheOldOnes) {
    ASSERT_NO_FATAL_FAILURE(Start(""));
    InstallLineSmoothingCommand();
    struct cCase {
        const char16_t* arguments;
        const char16_t* answer;
        cDrawSmoothingSettings after;
    };
    const cCase cases[] = {
        {u"", u"0 0 2.000000 0 average", {1, 2.0, 0, 0, 0, 0}},
        {u"1 1 5 1 averagepoints 1", u"0 0 2.000000 0 average", {3, 5.0, 1, 1, 1, 1}},
        // Another method word leaves the method and the catch-up flag; a negative value stores 0.
        {u"0 0 -2 0 spline 0", u"1 1 5.000000 1 averagepoints 1", {3, 0.0, 0, 0, 0, 1}},
        {u"1 0 3 0 PulledString 0", u"0 0 0.000000 0 averagepoints 1", {2, 3.0, 1, 0, 0, 1}},
        {u"1", u"1 0 3.000000 0 pulledstring", {2, 3.0, 1, 0, 0, 1}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(Narrow(cWString(c.arguments)));
        cWString text(u"cv_drawsmoothing ");
        text += c.arguments;
        EXPECT_EQ(std::u16string(RunCommandToString(text).View()), std::u16string(c.answer));
        const cDrawSmoothingSettings& s = GetDrawSmoothing();
        EXPECT_EQ(s.Type, c.after.Type);
        EXPECT_EQ(s.Value, c.after.Value);
        EXPECT_EQ(s.IsActive, c.after.IsActive);
        EXPECT_EQ(s.IsRealTime, c.after.IsRealTime);
        EXPECT_EQ(s.IsHudActivated, c.after.IsHudActivated);
        EXPECT_EQ(s.CatchUp, c.after.CatchUp);
        EXPECT_EQ(EntryText(), Narrow(cWString::Format(u"%0.02f", c.after.Value)));
        EXPECT_EQ(Window()->IsGadgetSelected(kLineSmoothingActiveToggle), c.after.IsActive != 0);
    }
    SetCommandHandler("cv_drawsmoothing", nullptr);
}

// The panel drives the strokes: switching smoothing on, choosing a method and typing a strength in the panel makes
// the next freehand stroke smoothed that way. A stroke right then down ends, smoothed by the pulled string, on the
// string's length before the pen; averaged, it ends on the vertical leg.
TEST_F(LineSmoothingPanel, APanelChangeSmoothsTheNextFreehandStrokeByTheChosenMethod) {
    ASSERT_NO_FATAL_FAILURE(Start(""));
    cRecordingTool tool;
    InitToolBase(&tool);
    tool.BeginStroke = RecordBegin;
    tool.EndStroke = RecordEnd;
    cPaintContext context{};
    context.pixelAspect = 1.0;
    context.tool = &tool;
    nShapeTest::cClipRecorder clip;
    nShapeNeighbours::InstallHooks(&clip);
    ResetFreehandLineShape();
    cShape* shape = SelectFreehandLineShape();
    shape->paintContext = &context;
    // The last end the tool saw after a stroke right along y = 0 and down along x = 10.
    const auto strokeEnd = [&] {
        tool.ends.clear();
        std::vector<cPoint2D> points;
        for (int32_t x = 0; x <= 10; ++x)
            points.push_back({double(x), 0.0});
        for (int32_t y = 1; y <= 10; ++y)
            points.push_back({10.0, double(y)});
        for (const cPoint2D& p : points) {
            cPenEvent event = nShapeTest::Sample(p.x, p.y, nShapeTest::kLeft);
            shape->PenEvent(shape, event);
        }
        cPenEvent release = nShapeTest::Sample(10, 10, 0);
        shape->PenEvent(shape, release);
        return tool.ends.empty() ? cStrokeEnd{'-', 0, 0} : tool.ends.back();
    };

    const cStrokeEnd raw = strokeEnd();
    EXPECT_EQ(raw.x, 10);
    EXPECT_EQ(raw.y, 10);

    ASSERT_NO_FATAL_FAILURE(Click(kLineSmoothingActiveToggle));
    ASSERT_NO_FATAL_FAILURE(ChooseType(kSmoothingPulledString));
    EnterValue(u"3");
    const cStrokeEnd pulled = strokeEnd();
    EXPECT_EQ(pulled.kind, 'E');
    EXPECT_NEAR(std::hypot(10 - pulled.x, 10 - pulled.y), 3.0, 1e-9);
    EXPECT_LT(pulled.x, 10 - 1e-3) << "the string cuts the corner";

    ASSERT_NO_FATAL_FAILURE(ChooseType(kSmoothingAverage));
    const cStrokeEnd averaged = strokeEnd();
    EXPECT_EQ(averaged.kind, 'E');
    EXPECT_NEAR(averaged.x, 10, 1e-9);
    EXPECT_LT(averaged.y, 10 - 1e-3);

    nShapeNeighbours::InstallHooks(nullptr);
    ResetFreehandLineShape();
}

} // namespace
