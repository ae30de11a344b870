/*
 * Paints a waveform as one vertical bar per column, clipping first to the image's rows and the
 * sound's columns, then scaling each column's loudest peak to a bar length.
 */
#include "timeline/timeline_audio_wave.h"

#include <algorithm>
#include <cmath>

#include "image/rgba_block.h"

namespace {

constexpr double kPeaksPerSecond = 2048.0;
constexpr int32_t kPeakMaximum = 127;

// The loudest peak of [first, end), end > first, both inside the array.
int32_t Loudest(const int8_t* peaks, int64_t first, int64_t end) {
    // Starting at 0 makes negative bytes count as silence.
    int32_t loudest = 0;
    for (int64_t i = first; i < end; ++i) {
        loudest = std::max<int32_t>(loudest, peaks[i]);
    }
    return std::min(loudest, kPeakMaximum);
}

} // namespace

void DrawSoundWave(cRGBABlock& image, const cSoundWaveView& view, const int8_t* left, const int8_t* right,
                   int32_t peakCount) {
    const int32_t top = std::max(view.top, 0);
    const int32_t bottom = std::min(view.top + view.height, image.mHeight) - 1;
    if (left == nullptr || peakCount <= 0 || bottom < top || view.secondsPerPixel <= 0.0) {
        return;
    }
    if (right == nullptr) {
        right = left;
    }
    // Taken from the unclipped band, so a band partly outside the image keeps its shape. A height
    // of 41 gives middle 20 and reach 19.
    const int32_t middle = view.top + view.height / 2;
    const int32_t reach = std::max(view.height / 2 - 1, 0);
    const cRGBAPixel pixel = ArgbPixel(view.color);
    // Only the columns that lie over the sound: the peaks before and after it are never visited.
    const double firstColumn = std::floor(-view.secondsAtPixel0 / view.secondsPerPixel);
    const double lastColumn = std::ceil((peakCount / kPeaksPerSecond - view.secondsAtPixel0) / view.secondsPerPixel);
    // Clamped while still double, since a far-off view could exceed int32_t.
    const int32_t x0 = int32_t(std::clamp(firstColumn, 0.0, double(image.mWidth)));
    const int32_t x1 = int32_t(std::clamp(lastColumn, 0.0, double(image.mWidth)));
    for (int32_t x = x0; x < x1; ++x) {
        const double t0 = view.secondsAtPixel0 + x * view.secondsPerPixel;
        const double t1 = t0 + view.secondsPerPixel;
        int64_t first = int64_t(std::floor(t0 * kPeaksPerSecond));
        // Zoomed in, a column may cover less than one peak; it still gets one.
        int64_t end = std::max<int64_t>(int64_t(std::floor(t1 * kPeaksPerSecond)), first + 1);
        // Clamping only now leaves a column wholly before the sound empty; earlier, it would show
        // peak 0.
        first = std::max<int64_t>(first, 0);
        end = std::min<int64_t>(end, peakCount);
        if (end <= first) {
            continue;
        }
        // Rounds down: peak 64 with reach 19 gives 9, and silence gives 0, leaving just the middle
        // line.
        const int32_t up = Loudest(left, first, end) * reach / kPeakMaximum;
        const int32_t down = Loudest(right, first, end) * reach / kPeakMaximum;
        const int32_t y0 = std::max(middle - up, top);
        const int32_t y1 = std::min(middle + down, bottom);
        for (int32_t y = y0; y <= y1; ++y) {
            image.mPixels[int64_t(y) * image.mWidth + x] = pixel;
        }
    }
}
