// The built program on a real X server, given the 48-frame playback clip with the timeline docked below it: a script
// handed over opens the effect-stack panel and loads a stack whose filter has keys at frames 1 and 10; the current
// layer's row then shows its key lane with a key mark at each of those frames and none between; closing the panel takes
// the lane away, and the program quits cleanly with the panel open again. The pictures are kept as test artefacts
// ("test-artefacts/key_lane_xvfb_*.png" in the build tree).
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) would clash with the framework's names.
#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/internal/playback_xvfb_test_support.h"
#include "app/internal/project_window_xvfb_test_support.h"
#include "app/internal/xvfb_program_test_support.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter.h"
#include "foundation/config_file.h"
#include "foundation/internal/file_test_support.h"

namespace {

using namespace nProgramRunTest;
using namespace nXvfbProgramTest;
using namespace nProjectWindowXvfbTest;
using namespace nPlaybackXvfbTest;

class KeyLaneXvfb : public cPlaybackXvfbTest {
protected:
    // A stack file (section "Stack", as cv_stacksave writes it) with one filter whose first parameter has keys at
    // frames 1 and 10.
    std::string WriteKeyedStack() {
        RegisterBuiltinFilters();
        const std::string path = mBase + "/keys.stack";
        cFilterStack stack(cWString(u"Keys"));
        nFilterStack::cFilter* filter =
            CreateFilter(nFilterStack::cFSFBlender::StaticClassAUID(), cGUID(), &stack, nullptr);
        EXPECT_NE(filter, nullptr);
        if (filter == nullptr)
            return path;
        stack.AddFilter(filter);
        EXPECT_GT(filter->ParameterCount(), 0);
        nFilterStack::cParameter* parameter = filter->Parameter(0);
        // Without a clip in this process the list is moved by hand; the parameter then keys itself there.
        for (double time : {1.0, 10.0}) {
            filter->KeyList()->SetTime(time, true);
            parameter->Refresh();
            if (parameter->KeyState() != nFilterStack::kKeyStateAtKey)
                parameter->ToggleKey();
        }
        EXPECT_EQ(filter->KeyList()->KeyCount(0), 2);
        cConfigFile file(PathOf(path));
        file.Clear();
        stack.Save(file, cWString(u"Stack"), PathOf(path));
        EXPECT_EQ(file.Save(), 0);
        return path;
    }

    // The program on the playback clip with the timeline docked, once the timeline shows its current-frame lines;
    // they give frame 0's left edge and the frame width. Check Going() after it.
    void Start() {
        if (!mServer.Start("1920x1080x24"))
            GTEST_SKIP() << "Xvfb is not available";
        LaunchWithTheLayerPanel(&mRun, WritePlaybackProject(mBase + "/frames.crvp"));
        if (!Going())
            return;
        const bool shown = WaitForWindow(*mRun, [&] {
            const cWindowPicture picture = Shoot();
            return PlaybackFrameShown(picture) == 0 && RedColumns(picture, 100).size() == 2;
        });
        const cWindowPicture picture = Settled();
        ASSERT_TRUE(shown) << "err: " << mRun->Err();
        const std::vector<cLineColumn> lines = RedColumns(picture, 100);
        ASSERT_EQ(lines.size(), 2u);
        mX0 = lines.front().x;
        mWidth = lines.back().x - mX0;
        ASSERT_GE(mWidth, 10);
        mPanelTop = lines.front().top;
    }

    int32_t FrameX(int32_t frame) const { return mX0 + frame * mWidth + mWidth / 2; }

    // Whether a key mark (a cross of one colour, arms 3 pixels long) is centred on the frame's middle at some height
    // below the panel's top. A frame is mWidth to mWidth + 1 pixels wide (the lines round its edges down), so frame
    // f's middle lies up to f pixels right of FrameX(f); the marks round their own way, a pixel or two off.
    bool KeyMarkAt(const cWindowPicture& picture, int32_t frame) const {
        for (int32_t x = FrameX(frame) - 2; x <= FrameX(frame) + frame + 2; ++x) {
            for (int32_t y = mPanelTop + 4; y + 4 < picture.height; ++y) {
                const uint32_t colour = picture.At(x, y);
                bool cross = true;
                for (int32_t d = -3; d <= 3 && cross; ++d)
                    cross = picture.At(x + d, y) == colour && picture.At(x, y + d) == colour;
                // Not a plain area: the corners of the cross's box are of another colour.
                if (cross && picture.At(x - 3, y - 3) != colour && picture.At(x + 3, y + 3) != colour)
                    return true;
            }
        }
        return false;
    }

    std::unique_ptr<cProgramRun> mRun;
    int32_t mX0 = 0;
    int32_t mWidth = 0;
    int32_t mPanelTop = 0;
};

TEST_F(KeyLaneXvfb, TheLoadedFilterKeysShowInTheCurrentLayersKeyLane) {
    const std::string stack = WriteKeyedStack();
    Start();
    if (!Going())
        return;
    const cWindowPicture before = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("key_lane_xvfb_before.png"), before));
    EXPECT_FALSE(KeyMarkAt(before, 1));
    EXPECT_FALSE(KeyMarkAt(before, 10));

    EXPECT_EQ(AskByHandOver(*mRun, "cv_stackopen\ncv_stackload \"" + stack + "\"\nanswer=\"loaded\"\n"), "loaded");
    const bool marked = WaitFor(
        [&] {
            const cWindowPicture picture = Shoot();
            return KeyMarkAt(picture, 1) && KeyMarkAt(picture, 10);
        },
        std::chrono::seconds(10));
    const cWindowPicture after = Settled();
    EXPECT_TRUE(nWindowPicture::WritePicture(nWindowPicture::ArtefactPath("key_lane_xvfb_keys.png"), after));
    EXPECT_TRUE(marked) << "no key marks at frames 1 and 10 (frame 0 at " << mX0 << ", " << mWidth
                        << " wide, panel top " << mPanelTop << "); err: " << mRun->Err();
    EXPECT_FALSE(KeyMarkAt(after, 5));

    // Closing the panel takes the key lane away again.
    EXPECT_EQ(AskByHandOver(*mRun, "cv_stackclose\nanswer=\"closed\"\n"), "closed");
    EXPECT_TRUE(WaitFor([&] { return !KeyMarkAt(Shoot(), 1); }, std::chrono::seconds(10)));
    // The program quits cleanly with the panel open and its list shown.
    EXPECT_EQ(AskByHandOver(*mRun, "cv_stackopen\nanswer=\"open\"\n"), "open");
    EXPECT_TRUE(WaitFor([&] { return KeyMarkAt(Shoot(), 10); }, std::chrono::seconds(10)));
    EXPECT_EQ(mRun->Stop(), 0) << mRun->Err();
}

} // namespace
