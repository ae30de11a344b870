#pragma once
#include <cstdint>

class cRGBABlock;

// Draws a sound's waveform from its peaks (one byte per 1/2048 s and channel, 0 to 127) into a band of a row image:
// each column shows the loudest peak of the time it covers, the first channel above the band's middle line and the
// second (or the first again for one channel) below it. Only the columns of the image are visited, and of the peaks
// only those under them, so a long sound costs what the row shows. `secondsAtPixel0` is the sound's own time at the
// left edge of the image.
struct cSoundWaveView {
    double secondsAtPixel0 = 0.0;
    double secondsPerPixel = 1.0 / 100.0;
    int32_t top = 0;
    int32_t height = 0;
    uint32_t color = 0xFF000000; // ARGB
};
void DrawSoundWave(cRGBABlock& image, const cSoundWaveView& view, const int8_t* left, const int8_t* right,
                   int32_t peakCount);
