// The commands that keep a copy of the current image and draw it back, run through the dispatcher on a real clip.
#include <gtest/gtest.h>

#include "document/frames/hold_fetch.h"
#include "document/internal/clip_test_support.h"
#include "document/multi_project.h"
#include "image/rgba_block.h"
#include "script/command_dispatcher.h"

namespace {

// The fixture works on an 8 x 6 clip, small enough to check single pixels.
class LayerHoldCommands : public cClipTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenDocument(8, 6, u"clip")); }
    void TearDown() override {
        // The held copy is kept outside the fixture, so it is dropped here; otherwise a later test
        // would start with an image already held.
        ReleaseHeldImage();
        cClipTest::TearDown();
    }
    static uint32_t& PixelAt(cRGBABlock& image, int32_t x, int32_t y) {
        return reinterpret_cast<uint32_t*>(image.Row(y))[x];
    }
    static bool Answer(const char16_t* command, const char16_t* expected) {
        return RunCommandToString(cWString(command)) == cWString(expected);
    }
};

} // namespace

TEST_F(LayerHoldCommands, FetchDrawsBackWhatHoldKept) {
    cRGBABlock& image = *GetCurrentImage();
    const uint32_t green = 0xff00ff00u;
    image.Clear();
    PixelAt(image, 2, 3) = green;
    EXPECT_TRUE(Answer(u"[cv_layerfetch]", u"[]")) << "nothing held: no change, no answer";
    EXPECT_EQ(PixelAt(image, 2, 3), green);
    EXPECT_TRUE(Answer(u"[cv_layerhold]", u"[]"));
    // The whole image is painted over, so that the next fetch has something to undo.
    image.Fill(&green);
    EXPECT_TRUE(Answer(u"[cv_layerfetch]", u"[]"));
    EXPECT_EQ(PixelAt(image, 2, 3), green);
    // Pixel (2, 3) is green after the fill as well, so it is this 0 at (0, 0) that shows the held
    // image came back.
    EXPECT_EQ(PixelAt(image, 0, 0), 0u);
}
