#include "gui/canvas_flash.h"

#include <algorithm>
#include <cmath>

#include "foundation/random.h"
#include "gui/input_state.h"
#include "image/rgba_block.h"
#include "shell/main_window.h"

namespace {

cCanvasFlashSeams gCanvasFlashSeams;

// The shake lasts one second; its amplitude falls from this many pixels to 0.
constexpr double kShakeSeconds = 1.0;
constexpr int32_t kShakeSteps = 20;
// The black preview stays at least this long.
constexpr double kPreviewSeconds = 1.0;
// Input poll that waits at most one tick while no button is held.
constexpr int32_t kPollOneTick = 10;

void ShowCurrentClip() {
    if (gCanvasFlashSeams.showCurrentClip != nullptr) {
        gCanvasFlashSeams.showCurrentClip();
    }
}

// The common frame of both previews: the current image is kept in a copy, the effect runs, then the copy goes back
// and the canvas is refreshed. Nothing happens without an image or when the copy cannot be made. Without a display
// there is no clock to time the effect by, so nothing is shown then either.
template <class tEffect> void WithRestoredImage(tEffect effect) {
    cRGBABlock* image = gCanvasFlashSeams.getCurrentImage != nullptr ? gCanvasFlashSeams.getCurrentImage() : nullptr;
    if (image == nullptr || !image->HasPixels() || GetDisplayBackend() == nullptr) {
        return;
    }
    cRGBABlock* copy = cRGBABlock::Clone(image);
    if (copy == nullptr) {
        return;
    }
    effect(*image, *copy);
    copy->CopyRectClipDst(0, 0, image, 0, 0, copy->Width(), copy->Height());
    if (gCanvasFlashSeams.refreshCurrentImage != nullptr) {
        gCanvasFlashSeams.refreshCurrentImage();
    }
    delete copy;
}

// An offset uniform in [-amplitude, amplitude] from the run-time library's generator.
int32_t ShakeOffset(int32_t amplitude) {
    const double r = RuntimeRand();
    return int32_t(r * amplitude * 2.0 / 32767.0 - amplitude);
}

} // namespace

void ShakeCurrentImage() {
    WithRestoredImage([](cRGBABlock& image, const cRGBABlock& copy) {
        const int32_t width = copy.Width();
        const int32_t height = copy.Height();
        const double start = ToolkitNow();
        for (double now = start; now <= start + kShakeSeconds; now = ToolkitNow()) {
            // Rounded up, so that the amplitude starts at 20 and the last twentieth of the second shows the image
            // unshifted.
            const int32_t amplitude = std::max(0, kShakeSteps - int32_t(std::ceil((now - start) * kShakeSteps)));
            const int32_t dx = ShakeOffset(amplitude);
            const int32_t dy = ShakeOffset(amplitude);
            for (int32_t j = -1; j <= 1; ++j) {
                for (int32_t i = -1; i <= 1; ++i) {
                    copy.CopyRectClipDst(0, 0, &image, dx + i * width, dy + j * height, width, height);
                }
            }
            ShowCurrentClip();
            PollInput(kPollOneTick);
        }
    });
}

void BlackPreviewCurrentImage() {
    WithRestoredImage([](cRGBABlock& image, const cRGBABlock&) {
        ApplyBlackPreview(image);
        ShowCurrentClip();
        const double start = ToolkitNow();
        do {
            PollInput(kPollOneTick);
        } while (ToolkitNow() - start < kPreviewSeconds || (GetHeldButtons() & 3) != 0);
    });
}

void ApplyBlackPreview(cRGBABlock& image) {
    for (int32_t y = 0; y < image.Height(); ++y) {
        cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < image.Width(); ++x) {
            cRGBAPixel& pixel = row[x];
            const int32_t alpha = int32_t(pixel.a) - pixel.r - pixel.g - pixel.b;
            // The colour channels become 0, which stays within 0..alpha.
            pixel = cRGBAPixel{0, 0, 0, uint8_t(std::clamp(alpha, 0, 255))};
        }
    }
}

void SetCanvasFlashSeams(const cCanvasFlashSeams& seams) {
    gCanvasFlashSeams = seams;
}
