/*
 * Runs the shake and the black preview on a small image under a headless display with a manual
 * clock, and looks at the image each time the code under test shows it. The installed seams point
 * at free functions, so the image, the untouched copy and the records of shows and refreshes live
 * in globals that the fixture sets and clears. Every pixel of the source encodes its own position,
 * from which a recorded show yields its shift and whether the wrap-around was complete. The tests
 * then compare times, shifts and the restored pixels.
 */
#include "gui/canvas_flash.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "gui/input_state.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "shell/internal/shell_test_support.h"

namespace {

// One call of the show seam, with its time counted from the end of SetUp. The shift means
// something only where the wrapped flag is true; the black preview uses just the first pixel.
struct cShown {
    double time = 0;
    int32_t dx = 0;
    int32_t dy = 0;
    bool wrapped = false; // the image was the original shifted by (dx, dy) with wrap-around
    cRGBAPixel first{};
};

cRGBABlock* gImage = nullptr;
cRGBABlock* gOriginal = nullptr;
double gStart = 0;
std::vector<cShown> gShown;
std::vector<double> gRefreshes;
// Run at the first show (the black preview test presses a button there).
void (*gOnShow)() = nullptr;

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

// Pixel (x, y) of the original encodes its position, so the shift of a shown image reads off its first pixel.
cRGBAPixel Original(int32_t x, int32_t y) {
    // Blue holds the column and green the row; 63 and 47 are the largest values, so both fit a
    // byte.
    return cRGBAPixel{uint8_t(x), uint8_t(y), 7, 255};
}

// The shift in -31..32 that moves column (row) `source` to 0.
int32_t ShiftOf(int32_t source, int32_t size) {
    // With size 64, source 60 gives shift 4, and source 3 gives 61, which is over half and becomes
    // -3. The shake moves by at most 20, less than half of either side, so the result is
    // unambiguous.
    int32_t shift = (size - source) % size;
    return shift > size / 2 ? shift - size : shift;
}

cRGBABlock* CurrentImage() {
    return gImage;
}

// Takes the shift from the first pixel, then tests all others against it, so a hole or seam
// between the repeated copies shows up as not wrapped.
void RecordShow() {
    cShown shown;
    shown.time = ToolkitNow() - gStart;
    shown.first = gImage->Row(0)[0];
    shown.dx = ShiftOf(shown.first.b, kWidth);
    shown.dy = ShiftOf(shown.first.g, kHeight);
    shown.wrapped = true;
    for (int32_t y = 0; y < kHeight && shown.wrapped; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            // The remainder of a negative number is negative in C++, hence the added size: column
            // 0 shifted by 4 gives -4, then 60.
            const cRGBAPixel expected =
                Original(((x - shown.dx) % kWidth + kWidth) % kWidth, ((y - shown.dy) % kHeight + kHeight) % kHeight);
            if (!(gImage->Row(y)[x] == expected)) {
                shown.wrapped = false;
                break;
            }
        }
    }
    gShown.push_back(shown);
    if (gOnShow != nullptr) {
        // Cleared before the call, so the hook runs at one show at most.
        auto onShow = gOnShow;
        gOnShow = nullptr;
        onShow();
    }
}

void RecordRefresh() {
    gRefreshes.push_back(ToolkitNow() - gStart);
}

bool SameAsOriginal(const cRGBABlock& image) {
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            if (!(image.Row(y)[x] == gOriginal->Row(y)[x])) {
                return false;
            }
        }
    }
    return true;
}

class CanvasFlash : public cHeadlessWindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenHeadlessWindow());
        mDisplay->UseManualClock(5000000);
        // Held buttons are global state, and one left over would keep the black preview from
        // ending.
        ResetInputState();
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                mImage.Row(y)[x] = Original(x, y);
                mOriginal.Row(y)[x] = Original(x, y);
            }
        }
        gImage = &mImage;
        gOriginal = &mOriginal;
        gShown.clear();
        gRefreshes.clear();
        gOnShow = nullptr;
        cCanvasFlashSeams seams;
        seams.getCurrentImage = CurrentImage;
        seams.showCurrentClip = RecordShow;
        seams.refreshCurrentImage = RecordRefresh;
        SetCanvasFlashSeams(seams);
        gStart = ToolkitNow();
    }
    void TearDown() override {
        SetCanvasFlashSeams(cCanvasFlashSeams{});
        gImage = nullptr;
        gOriginal = nullptr;
        ResetInputState();
        CloseHeadlessWindow();
    }

    cRGBABlock mImage{kWidth, kHeight};
    cRGBABlock mOriginal{kWidth, kHeight};
};

// Alpha is what remains after taking off the three channels: 255 - 120 = 135 and 128 - 60 = 68.
// The sums 255 and 254 sit at the edge and give 0 and 1, while a sum of 300 is clamped to 0.
TEST(BlackPreview, DarkPartsStayAsBlackOnTransparent) {
    struct cCase {
        cRGBAPixel in;
        uint8_t alpha;
    };
    // Pixels are premultiplied: channels never exceed alpha.
    const cCase cases[] = {
        {{40, 40, 40, 255}, 135}, {{100, 100, 100, 255}, 0}, {{0, 0, 0, 255}, 255},
        {{0, 0, 255, 255}, 0},    {{20, 20, 20, 128}, 68},   {{0, 0, 0, 0}, 0},
        {{10, 30, 50, 255}, 165}, {{85, 85, 85, 255}, 0},    {{84, 85, 85, 255}, 1},
    };
    cRGBABlock image(int32_t(std::size(cases)), 1);
    for (size_t i = 0; i < std::size(cases); ++i) {
        image.Row(0)[i] = cases[i].in;
    }
    ApplyBlackPreview(image);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const cRGBAPixel expected{0, 0, 0, cases[i].alpha};
        EXPECT_TRUE(image.Row(0)[i] == expected) << i << ": alpha " << int(image.Row(0)[i].a);
    }
}

TEST_F(CanvasFlash, ShakeWrapsTheImageWithAFallingAmplitudeThenRestoresIt) {
    ShakeCurrentImage();
    ASSERT_GT(gShown.size(), 50u);
    bool moved = false;
    for (const cShown& shown : gShown) {
        ASSERT_TRUE(shown.wrapped) << "at " << shown.time;
        // At 0.5 seconds this allows 20 - 10 + 1 = 11 pixels, where the shake itself uses 10; the
        // extra pixel covers rounding.
        const int32_t bound = 20 - int32_t(shown.time * 20) + 1;
        EXPECT_LE(std::abs(shown.dx), std::min(bound, 20)) << shown.time;
        EXPECT_LE(std::abs(shown.dy), std::min(bound, 20)) << shown.time;
        EXPECT_LE(shown.time, 1.0);
        if (shown.time > 0.95) {
            EXPECT_EQ(shown.dx, 0) << "the last twentieth is unshifted, at " << shown.time;
            EXPECT_EQ(shown.dy, 0) << shown.time;
        }
        // Without this an image that stood still would satisfy all the bounds above.
        moved = moved || shown.dx != 0 || shown.dy != 0;
    }
    EXPECT_TRUE(moved);
    EXPECT_GE(gShown.back().time, 0.95);
    ASSERT_EQ(gRefreshes.size(), 1u);
    EXPECT_TRUE(SameAsOriginal(mImage));
}

TEST_F(CanvasFlash, BlackPreviewHoldsOneSecondThenRestores) {
    BlackPreviewCurrentImage();
    ASSERT_EQ(gShown.size(), 1u);
    EXPECT_EQ(gShown[0].first.a, 255 - 7) << "black with alpha 255 - (R + G + B) of the first pixel";
    EXPECT_EQ(gShown[0].first.r, 0);
    ASSERT_EQ(gRefreshes.size(), 1u);
    EXPECT_GE(gRefreshes[0], 1.0);
    EXPECT_LT(gRefreshes[0], 1.05);
    EXPECT_TRUE(SameAsOriginal(mImage));
}

// Global, so that the show hook and the thread's lambda can use the display without captures.
nPlatform::cHeadlessDisplay* gDisplay = nullptr;

TEST_F(CanvasFlash, BlackPreviewWaitsForAHeldButtonPastTheSecond) {
    gDisplay = mDisplay;
    // The press happens during the show, before the preview starts to wait, so the first check of
    // the buttons already finds it held.
    gOnShow = [] { gDisplay->PushButton(nPlatform::kButtonLeft, true, 10, 10); };
    // While the button is held the poll waits for input: another thread lets 2.5 s pass and releases it.
    std::thread releaser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The clock moves before the release, so a preview that waits for the button cannot finish
        // before 2.5 seconds.
        gDisplay->AdvanceClock(2500);
        gDisplay->PushButton(nPlatform::kButtonLeft, false, 10, 10);
    });
    BlackPreviewCurrentImage();
    // Joined before the first ASSERT, because returning with a joinable thread would end the
    // program.
    releaser.join();
    ASSERT_EQ(gRefreshes.size(), 1u);
    EXPECT_GE(gRefreshes[0], 2.5);
    EXPECT_EQ(GetHeldButtons() & 3, 0);
    EXPECT_TRUE(SameAsOriginal(mImage));
}

TEST_F(CanvasFlash, NothingHappensWithoutAnImage) {
    gImage = nullptr;
    ShakeCurrentImage();
    BlackPreviewCurrentImage();
    // An image object with a size but no pixels must be turned away just like a null pointer.
    cRGBABlock empty = cRGBABlock::ConstructWrapping(nullptr, kWidth, kHeight, 1);
    gImage = &empty;
    ShakeCurrentImage();
    EXPECT_TRUE(gShown.empty());
    EXPECT_TRUE(gRefreshes.empty());
}

} // namespace
