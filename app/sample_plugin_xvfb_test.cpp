// The built program on a real X server with the sample plug-in in its plug-in folder ([Main] "PluginsDir"), given a
// project of one light clip and "cv_plugin Sample open" on its command line: the plug-in opens its window and installs
// its canvas tool for lines; a mouse drag over the canvas reaches it as a line, which it paints into the current image
// through the host messages (opaque red, three pixels wide); the window shows the line, and one Ctrl+Z takes all of it
// away again. The pictures are kept as test artefacts ("test-artefacts/sample_plugin_xvfb.png" and
// "sample_plugin_xvfb_undone.png" in the build tree).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/internal/canvas_stroke_xvfb_test_support.h"

namespace {

using namespace nCanvasStrokeXvfbTest;

constexpr uint32_t kSamplePluginRed = 0xff0000;

// The plug-in's red within reach of (x, y): the line is painted in clip pixels, the probes lie on the drag's line.
bool SamplePluginRed(const cWindowPicture& picture, int32_t x, int32_t y) {
    for (int32_t dy = -2; dy <= 2; ++dy)
        for (int32_t dx = -2; dx <= 2; ++dx)
            if (picture.At(x + dx, y + dy) == kSamplePluginRed)
                return true;
    return false;
}

class SamplePluginXvfb : public cCanvasStrokeXvfbTest {
protected:
    // The plug-in folder of these runs, holding the built sample plug-in, named in the configuration set's settings.
    void InstallPlugin(const std::string& name) {
        const std::string folder = mBase + "/plugins";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(std::string(CORVANA_TEST_PLUGINS) + "/" + name, folder + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(WriteTestFile(ConfigSetFile(), "[Main]\nPluginsDir=" + folder + "\n"));
    }
};

TEST_F(SamplePluginXvfb, ALineDrawnWithThePluginsCanvasToolIsPaintedByThePluginAndUndoneInOneStep) {
    ASSERT_NO_FATAL_FAILURE(InstallPlugin("Sample.so"));
    auto run = StartOnPaper({"cmd=cv_plugin Sample open"});
    if (!Going())
        return;

    const std::vector<cProbe> along = DragStroke(24);
    cWindowPicture picture;
    const bool painted = WaitForProbes(along, SamplePluginRed, picture, "sample_plugin_xvfb.png");
    ASSERT_TRUE(painted) << "err: " << run->Err();
    ExpectPaperAway(picture);

    const bool undone = UndoUntil(
        along, [](const cWindowPicture& shot, int32_t x, int32_t y) { return !SamplePluginRed(shot, x, y); }, picture,
        "sample_plugin_xvfb_undone.png");
    ASSERT_TRUE(undone) << "err: " << run->Err();
}

} // namespace
