#pragma once
// Perlin noise: turbulence (a sum of absolute values of classic gradient noise over several octaves) sampled on a
// plane of a 3-D noise space, normalised to the frame's own minimum and maximum and turned into colour: a single
// colour, a gradient, or a modulation of the source image. The first two are composed onto the destination with a
// paint mode.
#include <cstdint>
#include <vector>

#include "effects/values/gradient.h"
#include "image/rgba_block.h"

namespace nRender8 {

// A serial engine on the calling thread, with a noise buffer of one float per pixel.
class cPerlinNoise {
public:
    static constexpr int32_t kModeColour = 0;
    static constexpr int32_t kModeGradient = 1;
    static constexpr int32_t kModeModulate = 2;

    struct cSettings {
        double scaleX = 1.0;  // noise units across the image width
        double scaleY = 1.0;  // and height
        double offsetX = 0.0; // origin of the sampled plane
        double offsetY = 0.0;
        double offsetZ = 0.0;
        int32_t octaves = 2;
        int32_t seed = 123456;
        int32_t mode = kModeColour; // other values: no colouring, only the composition
        cRGBAPixel colour{};        // mode 0
        cGradient gradient;         // mode 1
        int32_t paintMode = 0;
        uint8_t alpha = 0;  // 1: the noise sets the alpha of the generated pixels
        uint8_t invert = 0; // 1: the noise intensity is inverted
    };

    // destination, source and work have the same size; the work image receives the coloured noise before it is
    // composed.
    cPerlinNoise(cRGBABlock* destination, const cRGBABlock* source, cRGBABlock* work, const cSettings& settings,
                 bool fast, int32_t field);
    virtual ~cPerlinNoise() = default;
    cPerlinNoise(const cPerlinNoise&) = delete;
    cPerlinNoise& operator=(const cPerlinNoise&) = delete;

    // The permutation and gradients from the seed through the run-time random sequence of the calling thread.
    void BuildTables();
    // Classic gradient noise at a point of the noise space (tables built).
    float Noise3(const float* point) const;
    // The noise buffer of the field's rows, with the minimum and maximum of the evaluated values.
    void FillNoise();
    // The whole run: noise, colour, composition.
    void Render();

    float Minimum() const { return mMinimum; }
    float Maximum() const { return mMaximum; }
    const std::vector<float>& NoiseBuffer() const { return mNoise; }

private:
    void Colour(int32_t y);
    void ColourGradient(int32_t y, const cRGBAPixel* entries);
    void Modulate(int32_t y);
    // The factor that maps the frame's range of noise onto 0 .. scale (0 for a frame of constant noise).
    float Spread(float scale) const;

    cRGBABlock* mDestination;
    const cRGBABlock* mSource;
    cRGBABlock* mWork;
    cSettings mSettings;
    uint8_t mFast;
    std::vector<float> mNoise;
    float mMinimum = -1.0f;
    float mMaximum = -1.0f;
    int32_t mWidth;
    int32_t mHeight;
    uint8_t mTablesPending = 1;
    int32_t mField;
    // The tables belong to the engine, so that runs on different threads cannot disturb each other.
    int32_t mP[514];
    float mG3[514][3];
};

// Turbulence at point: |noise| / f summed while f >= 1, f halving each time.
float Turbulence(cPerlinNoise& engine, const float* point, float frequency);

// The frequency of the first octave: 1 << ((octaves - 1) & 31) as a 32-bit integer, so 1 .. 31 octaves sum that
// many terms and 0 or 32 none.
float OctaveFrequency(int32_t octaves);

// Renders into destination (source and work of the same size; a missing or mis-sized work image is replaced by one
// of the engine's own). fast evaluates only the even columns and copies each into the odd column on its right.
// field: 0 all rows, 1 odd, 2 even; the other rows are left alone. Images without pixels are left alone.
void RenderPerlinNoise(cRGBABlock* destination, const cRGBABlock* source, cRGBABlock* work,
                       const cPerlinNoise::cSettings* settings, bool fast, int32_t field);

} // namespace nRender8
