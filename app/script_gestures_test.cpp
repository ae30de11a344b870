// Canvas-driven scripts on the program's callback tool: each canvas-input kind turns a gesture into the argument text
// of one run of the armed script, the tool's Apply runs the last one again, and stopping the script ends the tool.
#include "app/script_gestures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/tool_framework_link.h"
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

TEST_F(ScriptGestures, EachKindRunsTheScriptWithItsGesture) {
    struct cCase {
        const char* param;
        std::vector<cScriptGesturesStep> steps;
        std::vector<std::string> shown;
    };
    const std::vector<cCase> kCases = {
        {"point", {{1, 1, 0}, {3.5, 4.2, 1}, {6, 6, 1}, {6, 6, 0}}, {"Single 3 4 0"}},
        {"freehand", {{3, 4, 1}, {5, 6, 1}, {5, 6, 0}}, {"Freehand 3 4 0", "Freehand 5 6 0"}},
        {"line", {{3, 4, 1}, {5, 9, 1}, {7, 1, 0}}, {"Line 3 4 7 1 0"}},
        {"rect", {{9, 2, 1}, {3, 8, 0}}, {"Rectangle 3 2 9 8 0"}},
        {"circle", {{10, 10, 1}, {13, 14, 0}}, {"Circle 10 10 5 0"}},
        // The second button sets the flag.
        {"line", {{3, 4, 2}, {5, 6, 0}}, {"Line 3 4 5 6 1"}},
        {"point", {{3, 4, 2}}, {"Single 3 4 1"}},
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
        // The script stays armed; the tool's Apply runs the last gesture again.
        ASSERT_NE(GetCallbackToolData(), nullptr);
        gScriptGesturesShown.clear();
        cShape* tool = GetCurrentShape();
        EXPECT_EQ(tool->Apply(tool), 1);
        EXPECT_EQ(gScriptGesturesShown, std::vector<std::string>{c.shown.back()});
        StopScriptCallbackTool();
        EXPECT_EQ(GetCallbackToolData(), nullptr);
        EXPECT_EQ(GetScriptCallbackKind(), -1);
        EXPECT_STREQ(GetCurrentShape()->key, "freehandline");
    }
}
