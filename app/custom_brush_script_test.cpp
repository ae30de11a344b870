// Tolvex scripts handed to the headless first instance make and change the custom brush: a red square drawn on the
// layer is cut into a brush, which is stretched, turned, flipped, given a handle and restored, each step read back
// with cv_brushinfo, and a dot then stamps it; a line of text becomes a brush; the area polygon is cut; a rectangle
// outside the clip takes nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/internal/airbrush_script_test_support.h"
#include "document/custom_brush.h"
#include "document/image_change.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/image_text_hooks.h"
#include "gui/interface_text.h"
#include "image/draw_on_image.h"
#include "image/rgba_block.h"
#include "mainwindow/shape_entries.h"
#include "platform/instance_link.h"
#include "script/command_table.h"
#include "tools/custom_brush/custom_brush_tool.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/area_polygon.h"

namespace {

constexpr const char* kCustomBrushScriptCommands[] = {
    "cv_brush",        "cv_brushcut",     "cv_brushpoly",  "cv_recut",        "cv_brushrecut",  "cv_brushrestore",
    "cv_restorebrush", "cv_systextbrush", "cv_handle",     "cv_brushstretch", "cv_brushrotate", "cv_brushoutline",
    "cv_flipx",        "cv_flipy",        "cv_smoothedge", "cv_brushinfo",    "cv_fastline",    "cv_dot",
    "cv_areainit",     "cv_areamove",     "cv_airbrush"};

std::vector<std::string> gBrushScriptPrinted;

constexpr cRGBAPixel kScriptRed{0, 0, 255, 255};

class CustomBrushScriptTest : public cAirbrushScriptTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cAirbrushScriptTest::SetUp());
        RegisterCustomBrushTool();
        FreeAreaPolygon();
    }
    void TearDown() override {
        FreeAreaPolygon();
        FreeShapeInfoTable();
        ReleaseCustomBrush();
        RegisterToolFactory(kToolKindCustomBrush, nullptr);
        TearDownDrawing(kCustomBrushScriptCommands);
        SetCustomBrushStoreHooks(nullptr);
    }

    // Runs the commands as one script that prints each command's answer after "<index>=".
    void RunScript(const std::string& name, const std::vector<std::string>& commands) {
        std::string text;
        for (size_t i = 0; i < commands.size(); ++i) {
            text += commands[i] + "\nprint \"" + std::to_string(i) + "=\" result\n";
        }
        const std::string script = mBase + "/" + name + ".tlx";
        ASSERT_TRUE(WriteTestFile(script, text));
        gBrushScriptPrinted.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gBrushScriptPrinted.push_back(Narrow(message)); });
        EXPECT_EQ(HandOverScript(script), nPlatform::kAnswerData);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        ASSERT_EQ(gBrushScriptPrinted.size(), commands.size()) << "every command ran";
    }

    // The answers the script printed from its command number first on.
    static std::vector<std::string> PrintedAnswers(size_t first) {
        std::vector<std::string> answers;
        for (size_t i = first; i < gBrushScriptPrinted.size(); ++i) {
            answers.push_back(gBrushScriptPrinted[i].substr(gBrushScriptPrinted[i].find("= ") + 2));
        }
        return answers;
    }

    // The script lines that draw a red square of 10 x 10 pixels at (40, 30) with one-colour lines.
    static std::vector<std::string> RedSquare() {
        std::vector<std::string> lines;
        for (int32_t y = 30; y < 40; ++y) {
            lines.push_back("cv_fastline 40 " + std::to_string(y) + " 49 " + std::to_string(y) + " 255 0 0 255");
        }
        return lines;
    }

    // The layer's frame, with the drawing still pending in the current image stored as the next edit stores it.
    static std::unique_ptr<cRGBABlock> StoredFrame() {
        EXPECT_EQ(SaveCurrentImageForUndo(), 0);
        const cMultiProject* clip = GetCurrentProject();
        auto image = std::make_unique<cRGBABlock>(clip->mWidth, clip->mHeight);
        EXPECT_EQ(clip->mCurrentLayer->GetImage(*image, clip->mCurrentFrame), 1);
        return image;
    }

    // Every pixel of the custom brush's current frame.
    static int32_t CountBrushPixels(cRGBAPixel colour) {
        cRGBABlock* frame = GetCustomBrushFrame(FindCustomBrushImage(), -1);
        int32_t count = 0;
        for (int32_t y = 0; frame != nullptr && y < frame->Height(); ++y) {
            for (int32_t x = 0; x < frame->Width(); ++x) {
                count += frame->Row(y)[x] == colour ? 1 : 0;
            }
        }
        return count;
    }
};

TEST_F(CustomBrushScriptTest, ARedSquareCutIntoABrushIsStretchedTurnedFlippedAndStamped) {
    std::vector<std::string> commands = RedSquare();
    const size_t first = commands.size();
    const std::vector<std::string> steps = {
        "cv_brushinfo",
        // A rectangle wholly outside the clip takes nothing.
        "cv_brushcut 400 30 410 39 0 0 0 0",
        "cv_brushinfo",
        // The corners in either order: the whole pixels from 40 to 49 across and 30 to 39 down.
        "cv_brushcut 49 39 40 30 0 0 0 0",
        "cv_brushinfo",
        "cv_brushstretch 20 10",
        "cv_brushinfo",
        "cv_brushrotate 0 1",
        "cv_brushinfo",
        "cv_brushrotate 1 -1",
        "cv_brushrotate 0 0",
        "cv_flipx",
        "cv_flipy",
        "cv_restorebrush flip_x 0 flip_y 0",
        "cv_handle 2 3",
        "cv_brushinfo",
        "cv_brushrestore toolmode width 10 height 10",
        "cv_brushinfo",
    };
    commands.insert(commands.end(), steps.begin(), steps.end());
    ASSERT_NO_FATAL_FAILURE(RunScript("cut", commands));
    const std::vector<std::string> expected = {
        "0 0 0 0 0 0 0", // no custom brush tool yet
        "",
        "0 0 0 0 0 0 0",
        "",
        "10 10 5 5 1 0 0",     // cut: 10 x 10, the handle at its centre
        "width 10 height 10 ", // the size it had
        "20 10 10 5 1 0 0",    // stretched to 20 x 10
        "rotate 0.000000 ",    // straight down is 90 degrees
        "10 20 5 10 1 0 0",    // turned on its side
        "rotate 90.000000 ",   // (1, -1): 315 degrees
        "rotate 315.000000 ",  // (0, 0): straight down again
        "",
        "",
        "flip_x 1 flip_y 1 ", // the flips were on
        "",
        "10 20 2 3 1 0 0", // the handle where it was put
        "width 20 height 10 ",
        "10 10 2 3 1 0 0",
    };
    EXPECT_EQ(PrintedAnswers(first), expected);
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindCustomBrush);
    // The brush is the red square.
    EXPECT_EQ(CountBrushPixels(kScriptRed), 100);
    const cCustomBrushTool* tool = GetCustomBrushTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->brush.OrigineX, 40);
    EXPECT_EQ(tool->brush.OrigineY, 30);
}

TEST_F(CustomBrushScriptTest, RestoredSizesAndTurnsAreHeldToTheBrushsRanges) {
    std::vector<std::string> commands = RedSquare();
    const size_t first = commands.size();
    const std::vector<std::string> steps = {
        "cv_brushcut 40 30 49 39 0 0 0 0",
        // A side past what the rebuild may be asked for is held to its largest, a turn to its largest magnitude.
        "cv_brushrestore width 2147483647 height -5",
        "cv_brushinfo",
        "cv_brushrestore width 10 height 10 rotate 1e300",
        // NaN or an infinity refuses the command and changes nothing.
        "cv_brushrestore width 20 rotate nan",
        "cv_brushrestore handle 2 inf",
        "cv_brushrestore size nan",
        "cv_brushrestore rotate 90",
        "cv_brushinfo",
    };
    commands.insert(commands.end(), steps.begin(), steps.end());
    ASSERT_NO_FATAL_FAILURE(RunScript("ranges", commands));
    const std::vector<std::string> expected = {
        "",
        "width 10 height 10 ",
        "16384 1 8192 0 1 0 0",
        "width 16384 height 1 rotate 0.000000 ",
        "ERROR",
        "ERROR",
        "ERROR",
        "rotate 1000000.000000 ",
        "10 10 5 5 1 0 0",
    };
    EXPECT_EQ(PrintedAnswers(first), expected);
    const cCustomBrushTool* tool = GetCustomBrushTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->brush.Width, 10);
    EXPECT_EQ(tool->brush.Rotation, 90.0);
}

TEST_F(CustomBrushScriptTest, TheCutBrushStampsRedWhereADotFallsAndACutClearsTheSquare) {
    std::vector<std::string> commands = RedSquare();
    commands.push_back("cv_brushcut 40 30 49 39 1 0 0 0");
    commands.push_back("cv_brushinfo");
    commands.push_back("cv_dot 200 100 0");
    ASSERT_NO_FATAL_FAILURE(RunScript("stamp", commands));
    EXPECT_EQ(gBrushScriptPrinted[commands.size() - 2], std::to_string(commands.size() - 2) + "= 10 10 5 5 1 0 0");
    const std::unique_ptr<cRGBABlock> after = StoredFrame();
    // The cut cleared the square.
    EXPECT_EQ(after->At(44, 34).a, 0);
    // The dot put the brush with its centre on (200, 100): red from 195 to 204 across and 95 to 104 down.
    EXPECT_EQ(after->At(196, 96), kScriptRed);
    EXPECT_EQ(after->At(203, 103), kScriptRed);
    EXPECT_EQ(after->At(190, 100).a, 0);
    EXPECT_EQ(after->At(200, 110).a, 0);
}

TEST_F(CustomBrushScriptTest, TextAndTheAreaPolygonMakeBrushesAndOutlinesGrowToTwenty) {
    // The interface font, drawn into images as the program installs it at start-up.
    ASSERT_TRUE(InitTextRenderer());
    InstallImageTextRenderer();
    const int32_t textWidth = GetTextWidth(cWString(u"hi there"));
    ASSERT_GT(textWidth, 0);
    std::vector<std::string> commands = RedSquare();
    const size_t first = commands.size();
    const std::vector<std::string> steps = {
        "cv_systextbrush hi there",
        "cv_brushinfo",
        "cv_systextbrush",
        "cv_brushinfo",
        // Without an area polygon the polygon cut takes nothing.
        "cv_brushpoly 0 0 0 0",
        "cv_brushinfo",
        "cv_areainit",
        "cv_areamove 40 30",
        "cv_areamove 45 30",
        "cv_areamove 45 40",
        "cv_areamove 40 40",
        "cv_recut 0 0 0 0",
        "cv_brushinfo",
    };
    commands.insert(commands.end(), steps.begin(), steps.end());
    for (int32_t i = 0; i < 25; ++i) {
        commands.push_back("cv_brushoutline");
    }
    // The brush grab tool's edge smoothing, which answers what it was.
    commands.push_back("cv_smoothedge 3");
    commands.push_back("cv_smoothedge 0");
    ASSERT_NO_FATAL_FAILURE(RunScript("text", commands));
    auto answer = [&](size_t step) {
        const std::string& line = gBrushScriptPrinted[first + step];
        return line.substr(line.find("= ") + 2);
    };
    const std::string text = std::to_string(textWidth + 6) + " 22 " + std::to_string((textWidth + 6) / 2) + " 11 1 0 0";
    EXPECT_EQ(answer(1), text);
    EXPECT_EQ(answer(3), text); // an empty text makes no brush
    EXPECT_EQ(answer(5), text);
    // The polygon's box from (40, 30) to (45, 40): the red square's pixels it covers, and transparency beside them.
    EXPECT_EQ(answer(12).substr(0, 5), "6 11 ");
    EXPECT_EQ(CountBrushPixels(kScriptRed), 50);
    const cCustomBrushTool* tool = GetCustomBrushTool();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->brush.BorderWidth, 20);
    EXPECT_EQ(answer(steps.size() + 25), "smooth 0 ");
    EXPECT_EQ(answer(steps.size() + 26), "smooth 3 ");
    EXPECT_EQ(GetToolKindNumber(GetCurrentTool()), kToolKindBrushCut);
}

// The program's command table reaches every custom brush command.
TEST_F(CustomBrushScriptTest, TheProgramFillsTheCustomBrushRows) {
    for (const char* name : {"cv_brush", "cv_brushcut", "cv_brushpoly", "cv_recut", "cv_brushrecut", "cv_brushrestore",
                             "cv_restorebrush", "cv_systextbrush", "cv_handle", "cv_brushstretch", "cv_brushrotate",
                             "cv_brushoutline", "cv_flipx", "cv_flipy", "cv_smoothedge", "cv_brushinfo"}) {
        const cCommandRow* row = CommandTable;
        while (row->name != nullptr && std::string(row->name) != name) {
            ++row;
        }
        ASSERT_NE(row->name, nullptr) << name;
        EXPECT_NE(row->handler, CommandNotAvailable) << name;
    }
}

} // namespace
