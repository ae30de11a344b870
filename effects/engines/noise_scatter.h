#pragma once
// The noise scatter engine: every destination pixel is a copy of a source pixel taken from a random position in a
// square window around it; below full density only a random share of the pixels is moved. The Noise filter and the
// script command cv_noise use it.
#include <cstdint>

class cRGBABlock;

namespace nRender8 {

// A serial engine: built, run once on the calling thread and destroyed by ScatterNoise. Its random numbers come from
// the C run-time generator of the calling thread, which it does not seed: a caller that must repeat its picture
// seeds it right before.
class cNoise {
public:
    cNoise(const cRGBABlock* source, cRGBABlock* destination, int32_t radius, int32_t density)
        : mSource(source), mDestination(destination), mRadius(radius), mDensity(density) {}
    virtual ~cNoise() = default;
    cNoise(const cNoise&) = delete;
    cNoise& operator=(const cNoise&) = delete;

    // Radius 0 or less copies the image without a draw. Otherwise r = min(radius, width, height) and each pixel, in
    // memory order, draws (below density 100) t = rand() mod 100 first and keeps its own pixel when t > density;
    // else it draws the column offset, then the row offset, each rand() mod 2r - r (so -r .. r - 1), and takes the
    // source pixel there, clamped to the image. The radius field ends as 2r.
    void Scatter();

private:
    const cRGBABlock* mSource;
    cRGBABlock* mDestination;
    int32_t mRadius;
    int32_t mDensity;
};

// Null images or images of different sizes are left alone.
void ScatterNoise(const cRGBABlock* source, cRGBABlock* destination, int32_t radius, int32_t density);

} // namespace nRender8
