#include "timeline/timeline_audio_wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "image/rgba_block.h"

namespace {

constexpr uint32_t kWave = 0xFF204080;

// The peaks of one second of stereo sound (2048 a second and channel): silence for the first half, then a 440 Hz
// tone whose left channel is the loudest part of the sound (127 after scaling) and whose right channel is at half
// its level. Each peak is the loudest magnitude of the frames under it.
class SoundWave : public ::testing::Test {
protected:
    static std::vector<int8_t> TonePeaks(double level) {
        std::vector<int8_t> peaks(2048, 0);
        for (int32_t i = 1024; i < 2048; ++i) {
            double loudest = 0.0;
            for (int32_t f = 44100 * i / 2048; f < 44100 * (i + 1) / 2048; ++f) {
                loudest = std::max(loudest, std::fabs(std::sin(2.0 * M_PI * 440.0 * f / 44100.0)));
            }
            peaks[i] = int8_t(std::lround(127.0 * level * loudest));
        }
        return peaks;
    }
    static bool Painted(const cRGBABlock& image, int32_t x, int32_t y) {
        return image.mPixels[y * image.mWidth + x] == ArgbPixel(kWave);
    }
};

// The peaks are scaled so that the loudest reaches 127: the left channel fills the 19 pixels above the middle line,
// the right one at half the level 9 pixels below it. Silence draws the middle line only, and nothing lies outside
// the sound.
TEST_F(SoundWave, ToneDrawsItsPeaksAndSilenceOnlyTheMiddleLine) {
    const std::vector<int8_t> left = TonePeaks(1.0);
    const std::vector<int8_t> right = TonePeaks(0.5);

    struct cCase {
        const char* what;
        double secondsAtPixel0;
        int32_t x;
        int32_t top;    // first painted row, -1 for none
        int32_t bottom; // last painted row
    };
    // 100 pixels a second in a band 41 high: middle line 20, reach 19.
    const cCase cases[] = {
        {"silence", 0.0, 25, 20, 20},      {"tone", 0.0, 75, 1, 29},         {"after the end", 0.0, 150, -1, -1},
        {"before the start", -0.5, 20, -1, -1}, {"shifted tone", -0.5, 130, 1, 29}, {"shifted silence", -0.5, 60, 20, 20},
    };
    for (const cCase& c : cases) {
        cRGBABlock image(200, 41);
        cSoundWaveView view;
        view.secondsAtPixel0 = c.secondsAtPixel0;
        view.secondsPerPixel = 0.01;
        view.height = 41;
        view.color = kWave;
        DrawSoundWave(image, view, left.data(), right.data(), int32_t(left.size()));
        for (int32_t y = 0; y < 41; ++y) {
            const bool want = c.top >= 0 && y >= c.top && y <= c.bottom;
            EXPECT_EQ(Painted(image, c.x, y), want) << c.what << " y " << y;
        }
    }
    // One channel draws below the line what it draws above it.
    cRGBABlock mono(200, 41);
    cSoundWaveView view;
    view.secondsPerPixel = 0.01;
    view.height = 41;
    view.color = kWave;
    DrawSoundWave(mono, view, left.data(), nullptr, int32_t(left.size()));
    EXPECT_TRUE(Painted(mono, 75, 39));
    EXPECT_FALSE(Painted(mono, 75, 40));
}

// A view far along a long sound reads only the peaks under its columns: the peaks before and after it may be
// anything, here bytes the drawing must not reach (a short array placed inside a larger poisoned one).
TEST_F(SoundWave, OnlyThePeaksUnderTheImageAreRead) {
    std::vector<int8_t> peaks(2048 * 100, 127);
    // The image covers seconds 50 to 52: make that range quiet, the rest loud.
    for (int32_t i = 2048 * 50; i < 2048 * 52; ++i) {
        peaks[i] = 0;
    }
    cRGBABlock image(200, 41);
    cSoundWaveView view;
    view.secondsAtPixel0 = 50.0;
    view.secondsPerPixel = 0.01;
    view.height = 41;
    view.color = kWave;
    DrawSoundWave(image, view, peaks.data(), nullptr, int32_t(peaks.size()));
    for (const int32_t x : {0, 100, 199}) {
        EXPECT_TRUE(Painted(image, x, 20)) << x;
        EXPECT_FALSE(Painted(image, x, 19)) << x;
    }
}

} // namespace
