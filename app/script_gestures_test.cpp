// Canvas-driven scripts on the program's callback tool: each canvas-input kind turns a gesture into the argument text
// of one run of the armed script, the tool's Apply runs the last one again, and stopping the script ends the tool.
#include "app/script_gestures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tool_framework_link.h"
#include "document/internal/clip_test_support.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/user_interaction.h"
#include "platform/testing/temp_folder.h"
#include "script/script_files.h"
#include "shell/input_queue.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/callback_tool.h"
#include "tools/shapes/freehand_line.h"
#include "tools/shapes/shape.h"

namespace {

std::vector<std::string> gScriptGesturesShown;

struct cScriptGesturesStep {
    double x, y;
    uint32_t buttons;
};

class ScriptGestures : public ::testing::Test {
protected:
    void SetUp() override {
        gScriptGesturesShown.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& text, const cWString&) { gScriptGesturesShown.push_back(Narrow(text)); });
        InstallToolFramework();
        SetCurrentShapeRecord(SelectFreehandLineShape());
    }
    void TearDown() override {
        StopScriptCallbackTool();
        SetCurrentShapeRecord(nullptr);
        GetMainPaintContext() = cPaintContext{};
        RemoveToolFramework();
        nBase::nUserInteraction::SetWarningHook(nullptr);
    }

    // Arms a script of the kind that shows its argument text.
    void Arm(const char* param) {
        const std::string path = mFolder.Path() + "/" + param + ".tlx";
        ASSERT_TRUE(WriteTestFile(path, std::string("param ") + param + "\nprint result\n"));
        RunScriptFile(PathOf(path));
    }

    static void Send(const cScriptGesturesStep& step) {
        cPenEvent event{};
        event.x = step.x;
        event.y = step.y;
        event.buttons = step.buttons;
        CallShapePenEvent(GetCurrentShape(), event);
    }

    cTempFolder mFolder;
};

} // namespace

// The recorders keep their state for the whole run, so the cases follow each other: the repeat sends the last
// shape, which a single point takes only from the secondary button.
TEST_F(ScriptGestures, EachKindRunsTheScriptWithItsGesture) {
    struct cCase {
        const char* param;
        std::vector<cScriptGesturesStep> steps;
        std::vector<std::string> shown;
        std::string repeated;
    };
    const std::vector<cCase> kCases = {
        {"point", {{1, 1, 0}, {3.5, 4.2, 1}, {6, 6, 1}, {6, 6, 0}}, {"Single 3 4 0"}, "Single 0 0 0"},
        {"freehand", {{3, 4, 1}, {5, 6, 1}, {5, 6, 0}}, {"Freehand 3 4 0", "Freehand 5 6 0"}, "Single 0 0 0"},
        // The line ends where the last drag put it.
        {"line", {{3, 4, 1}, {5, 9, 1}, {7, 1, 0}}, {"Line 3 4 5 9 0"}, "Line 3 4 5 9 0"},
        {"rect", {{9, 2, 1}, {3, 8, 1}, {3, 8, 0}}, {"Rectangle 3 2 9 8 0"}, "Rectangle 3 2 9 8 0"},
        {"circle", {{10, 10, 1}, {13, 14, 1}, {13, 14, 0}}, {"Circle 10 10 5 0"}, "Circle 10 10 5 0"},
        // The second button sets the flag.
        {"line", {{3, 4, 2}, {5, 6, 2}, {5, 6, 0}}, {"Line 3 4 5 6 1"}, "Line 3 4 5 6 1"},
        {"point", {{3, 4, 2}, {3, 4, 0}}, {"Single 3 4 1"}, "Single 3 4 0"},
    };
    for (const cCase& c : kCases) {
        SCOPED_TRACE(c.param);
        gScriptGesturesShown.clear();
        Arm(c.param);
        ASSERT_NE(GetCallbackToolData(), nullptr);
        for (const cScriptGesturesStep& step : c.steps) {
            Send(step);
        }
        EXPECT_EQ(gScriptGesturesShown, c.shown);
        // The script stays armed; the tool's Apply runs the kind's repeater.
        ASSERT_NE(GetCallbackToolData(), nullptr);
        gScriptGesturesShown.clear();
        cShape* tool = GetCurrentShape();
        EXPECT_EQ(tool->Apply(tool), 1);
        EXPECT_EQ(gScriptGesturesShown, std::vector<std::string>{c.repeated});
        StopScriptCallbackTool();
        EXPECT_EQ(GetCallbackToolData(), nullptr);
        EXPECT_EQ(GetScriptCallbackKind(), -1);
        EXPECT_STREQ(GetCurrentShape()->key, "freehandline");
    }
}

// The gestures at their edges: a press and release in one place, a drag up and to the left, coordinates truncated
// (not rounded), a circle on a clip of pixel aspect 2, the single repeater keeping the secondary-button point through
// a primary one, and the freehand kind sending nothing on release.
class ScriptGesturesOnClip : public ScriptGestures {
protected:
    void SetUp() override {
        ScriptGestures::SetUp();
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(200, 100, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(200, 100, cWString(u"clip"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
    }
    void TearDown() override {
        ScriptGestures::TearDown();
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
};

TEST_F(ScriptGesturesOnClip, GesturesAtTheirEdges) {
    struct cCase {
        const char* name;
        const char* param;
        double aspect;
        std::vector<cScriptGesturesStep> steps;
        std::vector<std::string> shown;
        std::string repeated;
    };
    const std::vector<cCase> kCases = {
        {"line in place", "line", 1, {{7, 8, 1}, {7, 8, 0}}, {"Line 7 8 7 8 0"}, "Line 7 8 7 8 0"},
        {"rectangle in place", "rect", 1, {{7, 8, 1}, {7, 8, 0}}, {"Rectangle 7 8 7 8 0"}, "Rectangle 7 8 7 8 0"},
        {"circle in place", "circle", 1, {{7, 8, 1}, {7, 8, 0}}, {"Circle 7 8 0 0"}, "Circle 7 8 0 0"},
        {"rectangle up and left",
         "rect",
         1,
         {{50, 40, 1}, {20.9, 10.9, 1}, {20, 10, 0}},
         {"Rectangle 20 10 50 40 0"},
         "Rectangle 20 10 50 40 0"},
        {"circle at aspect 2",
         "circle",
         2,
         {{30, 30, 1}, {30, 40, 1}, {30, 40, 0}},
         {"Circle 30 30 20 0"},
         "Circle 30 30 20 0"},
        {"secondary point", "point", 1, {{11, 12, 2}, {11, 12, 0}}, {"Single 11 12 1"}, "Single 11 12 0"},
        {"primary point after it", "point", 1, {{5, 6, 1}, {5, 6, 0}}, {"Single 5 6 0"}, "Single 11 12 0"},
        {"freehand release",
         "freehand",
         1,
         {{5.7, 6.2, 2}, {5.7, 6.2, 0}, {9, 9, 0}},
         {"Freehand 5 6 1"},
         "Single 5 6 0"},
    };
    cMultiProject* clip = GetCurrentProject();
    ASSERT_NE(clip, nullptr) << "the circle's pixel aspect is the current clip's";
    for (const cCase& c : kCases) {
        SCOPED_TRACE(c.name);
        clip->mPixelAspect = c.aspect;
        gScriptGesturesShown.clear();
        Arm(c.param);
        for (const cScriptGesturesStep& step : c.steps) {
            Send(step);
        }
        EXPECT_EQ(gScriptGesturesShown, c.shown);
        gScriptGesturesShown.clear();
        cShape* tool = GetCurrentShape();
        tool->Apply(tool);
        EXPECT_EQ(gScriptGesturesShown, std::vector<std::string>{c.repeated});
        StopScriptCallbackTool();
        clip->mPixelAspect = 1.0;
    }
}

namespace {

// What the overlay draws of a gesture.
class cGestureOverlay : public cHudContext {
public:
    void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle&) override {
        drawn.push_back("line " + Point(from) + " " + Point(to));
    }
    void DrawPolyline(const cPoint2D* points, int32_t count, uint8_t closed, const cHudStyle&) override {
        std::string text = "polyline";
        for (int32_t i = 0; i < count; ++i)
            text += " " + Point(points[i]);
        drawn.push_back(text + (closed != 0 ? " closed" : ""));
    }
    void DrawEllipse(const cPoint2D& centre, double radiusX, double radiusY, double, const cHudStyle&,
                     uint8_t) override {
        drawn.push_back("ellipse " + Point(centre) + " " + std::to_string(int32_t(radiusX)) + " " +
                        std::to_string(int32_t(radiusY)));
    }
    static std::string Point(const cPoint2D& p) {
        return std::to_string(int32_t(p.x)) + "," + std::to_string(int32_t(p.y));
    }
    std::vector<std::string> drawn;
};

} // namespace

// The feedback while a gesture is under way, and the full-size cross through the pointer while idle: on a clip of
// pixel aspect 2 the circle's vertical radius is half its horizontal one.
TEST_F(ScriptGesturesOnClip, TheOverlayShowsTheGestureUnderWay) {
    struct cCase {
        const char* param;
        double aspect;
        std::vector<cScriptGesturesStep> steps; // the last one is followed by the drawing
        std::vector<std::string> drawn;
    };
    const std::vector<cCase> kCases = {
        {"line", 1, {{10, 20, 1}, {40, 25, 1}}, {"line 10,20 40,25"}},
        {"rect", 1, {{10, 20, 1}, {40, 50, 1}}, {"polyline 10,20 40,20 40,50 10,50 closed"}},
        {"circle", 2, {{30, 30, 1}, {30, 40, 1}}, {"ellipse 30,30 20 10"}},
        {"line", 1, {{15, 25, 0}}, {"line 0,25 200,25", "line 15,0 15,100"}},
    };
    for (const cCase& c : kCases) {
        SCOPED_TRACE(c.param);
        mClip->mPixelAspect = c.aspect;
        Arm(c.param);
        for (const cScriptGesturesStep& step : c.steps) {
            Send(step);
        }
        cGestureOverlay overlay;
        DrawShapeFeedback(GetCurrentShape(), &overlay);
        EXPECT_EQ(overlay.drawn, c.drawn);
        Send({0, 0, 0}); // the gesture ends
        StopScriptCallbackTool();
        mClip->mPixelAspect = 1.0;
    }
}
