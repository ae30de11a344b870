#pragma once
// The clip that the clip benchmarks draw on: a storyboard and one clip of its size, made current, over a plain
// background, with a number of full-size sequence layers stacked bottom up, each painted by the benchmark (for
// example with blobs).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "document/document.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "foundation/disk_block_store.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

struct cBenchClipLayers {
    cStoryboard* document = nullptr;
    cMultiProject* clip = nullptr;
    std::vector<cLayer*> bottomUp; // the clip's current layer first
};

// Starts the disk map (in the default temporary folder) when it is not open yet, makes the storyboard and the clip,
// makes the clip current and gives it `layers` layers. For each layer from the bottom, `paint` paints the image the
// layer gets; `made` then sees the image once the layer holds it. False when the clip cannot be made current or has
// no current layer or image (the layers are not made then).
inline bool MakeBenchClip(cBenchClipLayers& out, int32_t width, int32_t height, const cWString& name, int32_t layers,
                          uint32_t background, const std::function<void(cRGBABlock& image, int32_t layer)>& paint,
                          const std::function<void(const cRGBABlock& image, int32_t layer)>& made) {
    if (!cDiskMap::IsOpen()) {
        SetPreferredTempFolder(cWString());
        cDiskMap::Initialise(cDiskMap::kAutomaticBudget);
    }
    out.document = new cStoryboard(width, height, 24.0, 1.0, 0, 0);
    out.clip = new cMultiProject(width, height, name, 24.0, 1.0, 0, 0, out.document);
    cMultiProject* clip = out.clip;
    if (MakeProjectCurrent(clip->mId) == 0 || clip->mCurrentLayer == nullptr || GetCurrentImage() == nullptr) {
        return false;
    }
    clip->mBackgroundFlags = cMultiProject::kBackgroundPlain;
    clip->mBackgroundColor1 = background;
    cRGBABlock image(width, height);
    for (int32_t l = 0; l < layers; ++l) {
        cLayer* layer = l == 0 ? clip->mCurrentLayer : new cLayer(clip, width, height, cLayer::kTypeSequence);
        if (l > 0) {
            cMultiProject::InsertLayerAfter(clip, nullptr, layer);
        }
        paint(image, l);
        layer->SetImage(image, 0, nullptr);
        out.bottomUp.push_back(layer);
        if (made) {
            made(image, l);
        }
    }
    return true;
}

// A layer's picture: cleared, then 2 to 5 soft round blobs of a colour drawn from the seed, opaque or at 60 %,
// premultiplied. Where blobs overlap, a later blob covers an earlier one, or with laterOnTop false is painted only
// where the earlier ones left transparency.
inline void PaintBlobLayer(cRGBABlock& image, uint32_t seed, bool laterOnTop) {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    image.Clear();
    const int32_t blobs = 2 + int32_t(random() % 4);
    for (int32_t i = 0; i < blobs; ++i) {
        const double cx = unit(random) * width, cy = unit(random) * height, r = 30 + unit(random) * 120;
        const double colour[3] = {unit(random), unit(random), unit(random)};
        const double opacity = random() % 3 == 0 ? 0.6 : 1.0;
        const int32_t x0 = std::max(0, int32_t(cx - r)), x1 = std::min(width - 1, int32_t(cx + r));
        const int32_t y0 = std::max(0, int32_t(cy - r)), y1 = std::min(height - 1, int32_t(cy + r));
        for (int32_t y = y0; y <= y1; ++y) {
            for (int32_t x = x0; x <= x1; ++x) {
                const double coverage = std::clamp((r - std::hypot(x + 0.5 - cx, y + 0.5 - cy)) / (r * 0.25), 0.0, 1.0);
                if (coverage <= 0) {
                    continue;
                }
                const double a = coverage * opacity;
                cRGBAPixel& p = image.At(x, y);
                if (laterOnTop || p.a == 0) {
                    p = cRGBAPixel{uint8_t(colour[2] * a * 255), uint8_t(colour[1] * a * 255),
                                   uint8_t(colour[0] * a * 255), uint8_t(a * 255)};
                }
            }
        }
    }
}

// A layer's picture painted over the whole frame, as a painted scene's layers are: colour that drifts across the
// frame in a few broad waves, with a grain of a few levels on every channel of every pixel, premultiplied. With `opaque` (the
// painted background) every pixel is opaque; otherwise the cover drifts between about 16 % and 90 %, never clear
// and never whole, so every pixel of every layer is blended.
inline void PaintDenseLayer(cRGBABlock& image, uint32_t seed, bool opaque) {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // Each channel (blue, green, red, cover) is a sum of one wave across and one wave down.
    double across[4][3], down[4][3];
    for (int32_t c = 0; c < 4; ++c) {
        across[c][0] = 1.0 + unit(random) * 5.0;
        across[c][1] = unit(random) * 6.283;
        across[c][2] = 0.2 + unit(random) * 0.3;
        down[c][0] = 1.0 + unit(random) * 4.0;
        down[c][1] = unit(random) * 6.283;
        down[c][2] = 0.2 + unit(random) * 0.3;
    }
    std::vector<double> columns(size_t(width) * 4), rows(size_t(height) * 4);
    for (int32_t x = 0; x < width; ++x) {
        for (int32_t c = 0; c < 4; ++c) {
            columns[size_t(x) * 4 + size_t(c)] =
                across[c][2] * std::sin(across[c][0] * 6.283 * x / width + across[c][1]);
        }
    }
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t c = 0; c < 4; ++c) {
            rows[size_t(y) * 4 + size_t(c)] = down[c][2] * std::sin(down[c][0] * 6.283 * y / height + down[c][1]);
        }
    }
    uint32_t grain = seed * 2654435761u + 1;
    for (int32_t y = 0; y < height; ++y) {
        cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            grain = grain * 1664525u + 1013904223u;
            const double* cx = &columns[size_t(x) * 4];
            const double* cy = &rows[size_t(y) * 4];
            const double a = opaque ? 1.0 : std::clamp(0.53 + cx[3] + cy[3], 0.16, 0.9);
            // Each channel's grain from its own bits, as a paper's or a sensor's grain is.
            auto channel = [&](int32_t c) {
                const double noise = double(int32_t(grain >> (29 - 3 * c) & 7) - 4) / 255.0;
                return uint8_t(std::clamp(0.5 + cx[c] + cy[c] + noise, 0.0, 1.0) * a * 255.0 + 0.5);
            };
            row[x] = cRGBAPixel{channel(0), channel(1), channel(2), uint8_t(a * 255.0 + 0.5)};
        }
    }
}
