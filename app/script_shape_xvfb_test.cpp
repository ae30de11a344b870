// The built program on a real X server: a script that takes a line drawn on the canvas as its parameter is handed to
// it by a second start and waits armed; a drag on the canvas runs it with the line's clip coordinates, and the
// ShapeApply key (Return) runs it once more with the same line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

class ScriptShapeXvfb : public cCanvasStrokeXvfbTest {
protected:
    cProbe Pixel(int32_t x, int32_t y) const { return At((x + 0.5) / kClipWidth, (y + 0.5) / kClipHeight); }
};

// The "Line" texts the script wrote, in order.
std::vector<std::string> WrittenLines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t at = text.find("Line "); at != std::string::npos; at = text.find("Line ", at + 1)) {
        const size_t end = text.find_first_of("\r\n", at);
        lines.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    }
    return lines;
}

TEST_F(ScriptShapeXvfb, ADragRunsTheArmedScriptWithTheLineAndShapeApplyRunsItAgain) {
    // The script writes what it receives to a file without asking first.
    ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nDisplayBrushDraw=on\nTolvexCanWriteFileDisplayPopup=0\n"
                                               "[ToolsReq]\nDisplay=OFF\n"));
    const std::string out = mBase + "/lines.txt";
    ASSERT_TRUE(WriteTestFile(out, ""));
    auto run = StartOnPaper({});
    if (!Going())
        return;
    const std::string script = mBase + "/line.tlx";
    ASSERT_TRUE(WriteTestFile(script, "param line\ncv_writetextfile Append \"" + out + "\" result\n"));
    auto second = Start({mProgram, "script=" + script}, Environment());
    EXPECT_EQ(second->WaitForExit(kPatience), 0) << second->Err();
    TakeInput(std::chrono::milliseconds(300));

    const auto [x0, y0] = Pixel(100, 100);
    const auto [x1, y1] = Pixel(200, 150);
    Drag({x0, y0}, {{x1, y1}}, 10, 40);
    ASSERT_TRUE(WaitFor([&] { return WrittenLines(ReadTestFile(out)).size() == 1; }, kPatience)) << run->Err();
    int32_t values[5] = {};
    const std::string line = WrittenLines(ReadTestFile(out))[0];
    ASSERT_EQ(
        std::sscanf(line.c_str(), "Line %d %d %d %d %d", &values[0], &values[1], &values[2], &values[3], &values[4]), 5)
        << line;
    // The window's pixels map onto the clip's at the view's scale.
    const int32_t want[4] = {100, 100, 200, 150};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_LE(std::abs(values[i] - want[i]), 2) << line;
    EXPECT_EQ(values[4], 0) << "drawn with the primary button";

    PressKey(XK_Return);
    ASSERT_TRUE(WaitFor([&] { return WrittenLines(ReadTestFile(out)).size() == 2; }, kPatience)) << run->Err();
    EXPECT_EQ(WrittenLines(ReadTestFile(out))[1], line);
    EXPECT_EQ(run->Stop(), 0) << run->Err();
}

} // namespace
