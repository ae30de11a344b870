#include "document/layer_blending.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "document/frame_composition.h"
#include "document/image_list.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/layer_test_constants.h"
#include "document/layer.h"
#include "document/neighbours.h"
#include "document/layers/run_length_row.h"
#include "document/tile_run_store.h"
#include "foundation/system_info.h"
#include "image/blending_modes.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace {


// ---- The reference: every pixel on its own, written from the formulas ------------------------------------------

uint32_t Mul255(uint32_t x, uint32_t y) {
    const uint32_t v = x * y + 128;
    return (v + (v >> 8)) >> 8;
}

cRGBAPixel Pixel(uint32_t w) {
    cRGBAPixel p;
    std::memcpy(&p, &w, 4);
    return p;
}

bool Bit4Differs(int32_t x, int32_t y) {
    return ((x >> 4) & 1) != ((y >> 4) & 1);
}

// The live current layer goes through the span kernels: the source scaled with rounding.
void SpanColor(const cRGBAPixel& source, cRGBAPixel& d, int32_t opacity) {
    if (opacity <= 0) {
        return;
    }
    uint8_t s[4] = {source.b, source.g, source.r, source.a};
    if (opacity < 255) {
        for (uint8_t& c : s) {
            c = uint8_t(Mul255(c, uint32_t(opacity)));
        }
    }
    const cRGBAPixel sp{s[0], s[1], s[2], s[3]};
    if (Word(sp) == 0) {
        return;
    }
    if (sp.a == 255 || Word(d) == 0) {
        d = sp;
        return;
    }
    const uint32_t keep = 255u - sp.a;
    d = cRGBAPixel{uint8_t(sp.b + Mul255(d.b, keep)), uint8_t(sp.g + Mul255(d.g, keep)),
                   uint8_t(sp.r + Mul255(d.r, keep)), uint8_t(sp.a + Mul255(d.a, keep))};
}

void SpanErase(const cRGBAPixel& s, cRGBAPixel& d, int32_t opacity) {
    if (Word(s) == 0 || Word(d) == 0) {
        return;
    }
    if (opacity >= 255) {
        const uint32_t keep = 255u - s.a;
        d = cRGBAPixel{uint8_t(Mul255(d.b, keep)), uint8_t(Mul255(d.g, keep)), uint8_t(Mul255(d.r, keep)),
                       uint8_t(Mul255(d.a, keep))};
        return;
    }
    const uint32_t f = 256 - Mul255(uint32_t(opacity), s.a);
    d = cRGBAPixel{uint8_t((d.b * f) >> 8), uint8_t((d.g * f) >> 8), uint8_t((d.r * f) >> 8), uint8_t((d.a * f) >> 8)};
}

// The stored layers go through the run kernels: below full opacity the source is scaled by (o x c) >> 8, and a
// pixel whose weight (o x alpha) >> 8 is 0 is left out.
void RunColor(const cRGBAPixel& s, cRGBAPixel& d, int32_t opacity) {
    const bool full = opacity >= 255;
    if (s.a == 0) {
        return;
    }
    const uint32_t k = full ? s.a : (uint32_t(opacity) * s.a) >> 8;
    if (k == 0) {
        return;
    }
    const auto scale = [&](uint8_t c) { return full ? c : uint8_t((uint32_t(opacity) * c) >> 8); };
    const cRGBAPixel p{scale(s.b), scale(s.g), scale(s.r), scale(s.a)};
    if (p.a == 255 || d.a == 0) {
        d = p;
        return;
    }
    d = cRGBAPixel{uint8_t(p.b + Mul255(d.b, 255 - k)), uint8_t(p.g + Mul255(d.g, 255 - k)),
                   uint8_t(p.r + Mul255(d.r, 255 - k)), uint8_t(p.a + Mul255(d.a, 255 - k))};
}

void RunErase(const cRGBAPixel& s, cRGBAPixel& d, int32_t opacity) {
    const bool full = opacity >= 255;
    if (s.a == 0 || (!full && ((uint32_t(opacity) * s.a) >> 8) == 0)) {
        return;
    }
    const uint32_t f = full ? 255u - s.a : 256 - Mul255(uint32_t(opacity), s.a);
    const auto apply = [&](uint8_t c) { return uint8_t(full ? Mul255(c, f) : (c * f) >> 8); };
    d = cRGBAPixel{apply(d.b), apply(d.g), apply(d.r), apply(d.a)};
}

void RefBlend(bool live, int32_t mode, const cRGBAPixel& s, cRGBAPixel& d, int32_t opacity) {
    if (mode == kBlendErase) {
        (live ? SpanErase : RunErase)(s, d, opacity);
    } else {
        (live ? SpanColor : RunColor)(s, d, opacity);
    }
}

// One layer of the reference, bottom first.
struct cRefLayer {
    const cRGBABlock* image;
    int32_t mode;
    int32_t opacity;
    bool live = false; // the current image, through the span kernel
};

struct cRefFrame {
    uint32_t background = 0; // mode bits
    uint32_t color1 = 0;
    uint32_t color2 = 0;
    std::vector<cRefLayer> layers;
    bool behind = false;
    const cMask8Block* stencil = nullptr;
    uint32_t stencilA = 0; // pixel words
    uint32_t stencilB = 0;
    int32_t stencilOpacity = 0;
};

cRGBAPixel RefPixel(const cRefFrame& frame, int32_t x, int32_t y) {
    const uint32_t mode = frame.background & 0x18;
    const bool checker = mode == 0x10;
    const uint32_t bg = checker && Bit4Differs(x, y) ? frame.color2 : frame.color1;
    cRGBAPixel d = mode == 0x08 || checker ? Pixel(bg) : Pixel(0);
    for (const cRefLayer& layer : frame.layers) {
        RefBlend(layer.live, layer.mode, layer.image->At(x, y), d, layer.opacity);
    }
    if (frame.behind && (mode == 0x08 || checker) && d.a < 255) {
        const cRGBAPixel b = Pixel(bg);
        const uint32_t k = 255u - d.a;
        d = cRGBAPixel{uint8_t(d.b + Mul255(b.b, k)), uint8_t(d.g + Mul255(b.g, k)), uint8_t(d.r + Mul255(b.r, k)),
                       uint8_t(d.a + Mul255(b.a, k))};
    }
    if (frame.stencil != nullptr && frame.stencil->Row(y)[x] < 255) {
        const int32_t m = ((255 - frame.stencil->Row(y)[x]) * frame.stencilOpacity) >> 8;
        const cRGBAPixel c = Pixel(Bit4Differs(x, y) ? frame.stencilA : frame.stencilB);
        const auto move = [m](uint8_t v, uint8_t t) { return uint8_t(v + ((int32_t(t) - int32_t(v)) * m >> 8)); };
        d = cRGBAPixel{move(d.b, c.b), move(d.g, c.g), move(d.r, c.r), move(d.a, c.a)};
    }
    return d;
}

// A premultiplied test pattern: squares of 5 pixels of four colours and three alphas (0 included), different for
// every seed, so that tile edges, runs and literals all occur.
cRGBABlock TilePattern(int32_t seed) {
    cRGBABlock image(kTwoTileSide, kTwoTileSide);
    static const uint8_t kAlphas[] = {0, 90, 255, 160};
    for (int32_t y = 0; y < kTwoTileSide; ++y) {
        for (int32_t x = 0; x < kTwoTileSide; ++x) {
            const int32_t cell = (x / 5 + seed) * 7 + (y / 5) * 3 + seed;
            const uint8_t a = kAlphas[cell % 4];
            const uint8_t r = uint8_t(Mul255(uint32_t((cell * 37) & 255), a));
            const uint8_t g = uint8_t(Mul255(uint32_t((cell * 91 + x) & 255), a));
            const uint8_t b = uint8_t(Mul255(uint32_t((cell * 53 + y) & 255), a));
            image.At(x, y) = cRGBAPixel{b, g, r, a};
        }
    }
    return cRGBABlock::CopyConstruct(image);
}

class LayerBlending : public cClipTest {
protected:
    void SetUp() override {
        mSSE = nOS::UseSSE();
        // The reference follows the plain kernels, whose bytes the vector twins do not all match.
        nOS::SetUseSSE(false);
        OpenDocument(kTwoTileSide, kTwoTileSide, u"clip");
    }
    void TearDown() override {
        SetStencilMasks(nullptr, nullptr);
        SetLayerBlendingCache(1);
        nOS::SetUseSSE(mSSE);
        cClipTest::TearDown();
    }

    // A new Sequence layer showing the image at frame 0, put above `below` (null: on top).
    cLayer* AddLayer(const cRGBABlock& image, int32_t mode, int32_t density) {
        auto* layer = new cLayer(mClip, kTwoTileSide, kTwoTileSide, cLayer::kTypeSequence);
        cMultiProject::InsertLayerAfter(mClip, nullptr, layer);
        layer->SetBlendingMode(mode);
        layer->mDensity = density;
        EXPECT_EQ(layer->SetImage(image, 0, nullptr), 1);
        return layer;
    }

    // Builds a stack and composes the rectangle into an output prefilled with a sentinel.
    cRGBABlock Compose(const cRGBABlock& current, int32_t x, int32_t y, int32_t width, int32_t height) {
        cLayerBlendingStack stack(mClip);
        cRGBABlock scratch(kTwoTileSide, kTwoTileSide);
        stack.Build(mClip->mCurrentFrame, &scratch);
        cRGBABlock output(kTwoTileSide, kTwoTileSide);
        for (int32_t py = 0; py < kTwoTileSide; ++py) {
            std::fill_n(output.Row(py), kTwoTileSide, cRGBAPixel{1, 2, 3, 4});
        }
        stack.ComposeRegion(&output, &current, x, y, width, height);
        return cRGBABlock::CopyConstruct(output);
    }

    bool mSSE = false;
};

void ExpectFrame(const cRGBABlock& output, const cRefFrame& reference, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    int32_t failures = 0;
    for (int32_t y = 0; y < kTwoTileSide; ++y) {
        for (int32_t x = 0; x < kTwoTileSide; ++x) {
            const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
            const uint32_t expected = inside ? Word(RefPixel(reference, x, y)) : Word(cRGBAPixel{1, 2, 3, 4});
            const uint32_t got = Word(output.At(x, y));
            if (got != expected && ++failures <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): got " << std::hex << got << ", expected "
                              << expected;
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// ---- The composition against the reference ----------------------------------------------------------------------

// The clip from the bottom: layer A (below), the current layer, layer B (above); the table varies the settings.
TEST_F(LayerBlending, ComposeRegionMatchesThePerPixelReference) {
    struct cCase {
        const char* name;
        int32_t allLayers;
        uint8_t attenuationActive;
        double attenuation;
        uint32_t background;
        int32_t modeA, densityA;
        int32_t modeCurrent, densityCurrent;
        int32_t modeB, densityB;
        bool hideCurrent, hideB;
        bool stencil;
        int32_t x, y, width, height; // the composed pixel rectangle
    };
    const cCase cases[] = {
        {"all layers, plain", 1, 0, 0.0, 0x08, kBlendColor, 255, kBlendColor, 255, kBlendColor, 200, false, false,
         false, 0, 0, kTwoTileSide, kTwoTileSide},
        {"checkerboard, partial opacities", 1, 0, 0.0, 0x10, kBlendColor, 120, kBlendColor, 77, kBlendColor, 255, false,
         false, false, 0, 0, kTwoTileSide, kTwoTileSide},
        {"no background", 1, 0, 0.0, 0x00, kBlendColor, 255, kBlendColor, 255, kBlendColor, 128, false, false, false, 0,
         0, kTwoTileSide, kTwoTileSide},
        {"attenuated others", 0, 1, 0.45, 0x08, kBlendColor, 255, kBlendErase, 200, kBlendColor, 201, false, false,
         false, 0, 0, kTwoTileSide, kTwoTileSide},
        {"attenuation off: current only", 0, 0, 0.45, 0x10, kBlendColor, 255, kBlendColor, 255, kBlendColor, 255, false,
         false, false, 0, 0, kTwoTileSide, kTwoTileSide},
        {"attenuation 0: current only", 0, 1, 0.0, 0x08, kBlendColor, 255, kBlendColor, 180, kBlendColor, 255, false,
         false, false, 0, 0, kTwoTileSide, kTwoTileSide},
        {"hidden current composed without all layers", 0, 0, 0.0, 0x08, kBlendColor, 255, kBlendColor, 255, kBlendColor,
         255, true, false, false, 0, 0, kTwoTileSide, kTwoTileSide},
        {"hidden current left out with all layers", 1, 0, 0.0, 0x08, kBlendColor, 255, kBlendColor, 255, kBlendColor,
         255, true, false, false, 0, 0, kTwoTileSide, kTwoTileSide},
        {"erase above lays the background behind", 1, 0, 0.0, 0x10, kBlendColor, 255, kBlendColor, 255, kBlendErase,
         255, false, false, false, 0, 0, kTwoTileSide, kTwoTileSide},
        {"partial erase below", 1, 0, 0.0, 0x08, kBlendErase, 140, kBlendColor, 255, kBlendColor, 90, false, false,
         false, 0, 0, kTwoTileSide, kTwoTileSide},
        {"hidden erase layer adds nothing", 1, 0, 0.0, 0x08, kBlendColor, 255, kBlendColor, 255, kBlendErase, 255,
         false, true, false, 0, 0, kTwoTileSide, kTwoTileSide},
        {"stencil display", 1, 0, 0.0, 0x88, kBlendColor, 255, kBlendColor, 160, kBlendColor, 255, false, false, true,
         0, 0, kTwoTileSide, kTwoTileSide},
        {"stencil over checkerboard, erase current", 1, 0, 0.0, 0x90, kBlendColor, 255, kBlendErase, 255, kBlendColor,
         255, false, false, true, 0, 0, kTwoTileSide, kTwoTileSide},
        {"one dirty tile", 1, 0, 0.0, 0x10, kBlendColor, 255, kBlendColor, 200, kBlendColor, 200, false, false, false,
         0, 0, 64, 64},
        {"edge tile only", 1, 0, 0.0, 0x08, kBlendColor, 255, kBlendColor, 200, kBlendColor, 200, false, false, true,
         64, 64, 6, 6},
        {"right column", 1, 0, 0.0, 0x10, kBlendColor, 255, kBlendColor, 200, kBlendErase, 200, false, false, false, 64,
         0, 6, kTwoTileSide},
    };
    const cRGBABlock imageA = TilePattern(1);
    const cRGBABlock imageCurrent = TilePattern(2);
    const cRGBABlock imageB = TilePattern(3);
    // Mask values 0 to 255 across, with a band of 255 (unprotected) rows.
    cMask8Block mask(kTwoTileSide, kTwoTileSide, 1);
    for (int32_t y = 0; y < kTwoTileSide; ++y) {
        for (int32_t x = 0; x < kTwoTileSide; ++x) {
            mask.Row(y)[x] = y >= 30 && y < 36 ? 255 : uint8_t(x * 255 / (kTwoTileSide - 1));
        }
    }

    cLayer* current = mClip->mCurrentLayer;
    cLayer* layerA = current; // the clip's first layer is at the bottom; a new current goes above it
    cLayer* layerCurrent = AddLayer(TilePattern(9), kBlendColor, 255);
    cLayer* layerB = AddLayer(imageB, kBlendColor, 255);
    ASSERT_EQ(layerA->SetImage(imageA, 0, nullptr), 1);
    mClip->mCurrentLayer = layerCurrent;
    mClip->mBackgroundColor1 = 0xff3080c0;
    mClip->mBackgroundColor2 = 0xffe0d0a0;

    for (const uint8_t cache : {uint8_t(1), uint8_t(0)}) {
        SetLayerBlendingCache(cache);
        for (const cCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (cache != 0 ? " (cache)" : " (copied tiles)"));
            mClip->mAllLayersDisplay = c.allLayers;
            mClip->mAttenuationActive = c.attenuationActive;
            mClip->mAttenuation = c.attenuation;
            mClip->mBackgroundFlags = c.background;
            layerA->SetBlendingMode(c.modeA);
            layerA->mDensity = c.densityA;
            layerCurrent->SetBlendingMode(c.modeCurrent);
            layerCurrent->mDensity = c.densityCurrent;
            layerCurrent->mFlags = c.hideCurrent ? cLayer::kFlagHidden : 0;
            layerB->SetBlendingMode(c.modeB);
            layerB->mDensity = c.densityB;
            layerB->mFlags = c.hideB ? cLayer::kFlagHidden : 0;
            SetStencilMasks(c.stencil ? &mask : nullptr, nullptr);

            cRefFrame reference;
            reference.background = c.background;
            reference.color1 = mClip->mBackgroundColor1;
            reference.color2 = mClip->mBackgroundColor2;
            const bool others = c.allLayers != 0 || (c.attenuationActive != 0 && c.attenuation > 0.0);
            const auto otherOpacity = [&](int32_t density) {
                return c.allLayers != 0 ? density : int32_t(density * c.attenuation);
            };
            if (others) {
                reference.layers.push_back(cRefLayer{&imageA, c.modeA, otherOpacity(c.densityA)});
            }
            if (!(c.allLayers != 0 && c.hideCurrent)) {
                reference.layers.push_back(
                    cRefLayer{&imageCurrent, c.allLayers != 0 ? c.modeCurrent : kBlendColor, c.densityCurrent, true});
            }
            if (others && !c.hideB) {
                reference.layers.push_back(cRefLayer{&imageB, c.modeB, otherOpacity(c.densityB)});
            }
            reference.behind = c.modeCurrent == kBlendErase || (others && c.modeA == kBlendErase) ||
                               (others && !c.hideB && c.modeB == kBlendErase);
            if (c.stencil && (c.background & 0x80) != 0) {
                // The default stencil colour 255 0 0 128: red, and its lightness complement.
                reference.stencil = &mask;
                reference.stencilA = 0xffff0000;
                reference.stencilB = 0xffff0101;
                reference.stencilOpacity = 128;
            }
            const cRGBABlock output = Compose(imageCurrent, c.x, c.y, c.width, c.height);
            // The whole tiles of the rectangle are composed.
            const int32_t x0 = c.x / 64 * 64;
            const int32_t y0 = c.y / 64 * 64;
            const int32_t x1 = std::min(kTwoTileSide, ((c.x + c.width - 1) / 64 + 1) * 64);
            const int32_t y1 = std::min(kTwoTileSide, ((c.y + c.height - 1) / 64 + 1) * 64);
            ExpectFrame(output, reference, x0, y0, x1, y1);
        }
    }
}

TEST_F(LayerBlending, BuildPlacesTheStepsInTheirLists) {
    cLayer* below = mClip->mCurrentLayer;
    cLayer* current = AddLayer(TilePattern(1), kBlendColor, 255);
    AddLayer(TilePattern(2), kBlendErase, 255);
    mClip->mCurrentLayer = current;
    mClip->mBackgroundFlags = 0x88;
    cMask8Block mask(kTwoTileSide, kTwoTileSide, 1);
    SetStencilMasks(&mask, nullptr);
    below->mPostBehaviour = cLayer::kBehaviourNone;

    cLayerBlendingStack stack(mClip);
    cRGBABlock scratch(kTwoTileSide, kTwoTileSide);
    stack.Build(0, &scratch);
    ASSERT_EQ(stack.LowerList().Count(), 2); // background, the layer below
    ASSERT_EQ(stack.UpperList().Count(), 3); // the layer above, background behind, stencil
    EXPECT_NE(dynamic_cast<cLayerBlendingBackground*>(static_cast<cLayerBlending*>(stack.LowerList()[0])), nullptr);
    EXPECT_NE(dynamic_cast<cLayerBlendingCache*>(static_cast<cLayerBlending*>(stack.LowerList()[1])), nullptr);
    EXPECT_NE(dynamic_cast<cLayerBlendingBackgroundBehind*>(static_cast<cLayerBlending*>(stack.UpperList()[1])),
              nullptr);
    EXPECT_NE(dynamic_cast<cLayerBlendingStencil*>(static_cast<cLayerBlending*>(stack.UpperList()[2])), nullptr);

    // Copied tiles without the cache flag; a layer outside its frames adds no step.
    SetLayerBlendingCache(0);
    stack.Build(5, &scratch);
    EXPECT_EQ(stack.LowerList().Count(), 1);
    stack.Build(0, &scratch);
    EXPECT_NE(dynamic_cast<cLayerBlendingBasic*>(static_cast<cLayerBlending*>(stack.LowerList()[1])), nullptr);
    stack.Clear();
    EXPECT_EQ(stack.LowerList().Count(), 0);
    EXPECT_EQ(stack.UpperList().Count(), 0);
}

// ---- Steps on their own -----------------------------------------------------------------------------------------

TEST_F(LayerBlending, StencilColoursFollowTheSetting) {
    struct cCase {
        uint32_t color; // 0xAARRGGBB as the setting gives it
        uint32_t a, b;
        int32_t opacity;
    };
    // B is the lightness complement: t = ((min + max) & ~1) - 255 taken from every channel.
    const cCase cases[] = {
        {0x80ff0000, 0xffff0000, 0xffff0101, 0x80}, // the default: mid lightness, t = -1
        {0x4010c020, 0xff10c020, 0xff3fef4f, 0x40},
        {0xff000000, 0xff000000, 0xffffffff, 0xff},
        {0x00ffffff, 0xffffffff, 0xff000000, 0x00},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.color);
        const cLayerBlendingStencil step(mClip, nullptr, c.color);
        EXPECT_EQ(step.mColorA, c.a);
        EXPECT_EQ(step.mColorB, c.b);
        EXPECT_EQ(step.mOpacity, c.opacity);
    }
}

TEST_F(LayerBlending, BackgroundBehindAddsTheScaledBackground) {
    mClip->mBackgroundFlags = 0x08;
    mClip->mBackgroundColor1 = 0xff204060;
    const cLayerBlendingBackgroundBehind plain(mClip);
    cRGBABlock image(4, 1);
    image.At(0, 0) = cRGBAPixel{0, 0, 0, 0};
    image.At(1, 0) = cRGBAPixel{10, 20, 30, 100};
    image.At(2, 0) = cRGBAPixel{1, 2, 3, 255};
    image.At(3, 0) = cRGBAPixel{0, 0, 0, 254};
    plain.Apply(0, image, 0, 0, 4, 1);
    EXPECT_EQ(Word(image.At(0, 0)), 0xff204060u);
    EXPECT_EQ(Word(image.At(1, 0)), Word(cRGBAPixel{uint8_t(10 + Mul255(0x60, 155)), uint8_t(20 + Mul255(0x40, 155)),
                                                    uint8_t(30 + Mul255(0x20, 155)), 255}));
    EXPECT_EQ(Word(image.At(2, 0)), Word(cRGBAPixel{1, 2, 3, 255}));
    EXPECT_EQ(Word(image.At(3, 0)), Word(cRGBAPixel{0, 0, 0, 255}));

    // Neither plain nor checkerboard: nothing behind.
    mClip->mBackgroundFlags = 0;
    const cLayerBlendingBackgroundBehind none(mClip);
    cRGBABlock clear(2, 1);
    none.Apply(0, clear, 0, 0, 2, 1);
    EXPECT_EQ(Word(clear.At(0, 0)), 0u);
}

// Sources whose paper image and live input a test sets.
struct cBackgroundSources : nLayerBlending::cLayerBlendingSources {
    const cMask8Block* GetPaperImage(const cMultiProject*) override { return paper; }
    bool IsLiveInputActive(const cMultiProject*) override { return live; }
    const cMask8Block* paper = nullptr;
    bool live = false;
};

TEST_F(LayerBlending, BackgroundUsesThePaperImageAndTheLiveInput) {
    cBackgroundSources sources;
    nLayerBlending::InstallSources(&sources);
    cMask8Block paper(kTwoTileSide, kTwoTileSide, 1);
    for (int32_t x = 0; x < kTwoTileSide; ++x) {
        paper.Row(0)[x] = uint8_t(x * 3);
        paper.Row(17)[x] = uint8_t(x * 3);
    }
    sources.paper = &paper;
    mClip->mBackgroundColor1 = 0xff80ff40;
    mClip->mBackgroundColor2 = 0xff102030;
    cRGBABlock image(kTwoTileSide, kTwoTileSide);

    struct cCase {
        uint32_t flags;
        int32_t x, y;
        uint32_t expected;
    };
    const auto scaled = [](uint32_t color, uint32_t i) {
        return 0xff000000u | Mul255((color >> 16) & 255, i) << 16 | Mul255((color >> 8) & 255, i) << 8 |
               Mul255(color & 255, i);
    };
    const cCase cases[] = {
        {0x28, 10, 0, scaled(0xff80ff40, 30)},  // plain: colour 1 by the paper
        {0x30, 10, 0, scaled(0xff80ff40, 30)},  // checker, bits 4 agree: table A
        {0x30, 10, 17, scaled(0xff102030, 30)}, // checker, bits 4 differ: table B
        {0x20, 10, 0, 0xff1e1e1e},              // other modes: grey of the paper byte
        {0x08, 10, 0, 0xff80ff40},              // no paper bit
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " " << c.x << ", " << c.y);
        mClip->mBackgroundFlags = c.flags;
        const cLayerBlendingBackground step(mClip);
        step.Apply(0, image, 0, 0, kTwoTileSide, kTwoTileSide);
        EXPECT_EQ(Word(image.At(c.x, c.y)), c.expected);
    }
    sources.live = true;
    mClip->mBackgroundFlags = 0x08;
    const cLayerBlendingBackground step(mClip);
    step.Apply(0, image, 0, 0, kTwoTileSide, kTwoTileSide);
    EXPECT_EQ(Word(image.At(3, 3)), 0u);
    nLayerBlending::InstallSources(nullptr);
}

// The tile tints give what the image tints give on the decoded pixels (for opaque colours, where the two agree).
TEST_F(LayerBlending, TileTintsMatchImageTints) {
    const cRGBABlock pattern = TilePattern(4);
    for (const bool luminance : {false, true}) {
        for (const uint32_t color : {0xffff0000u, 0xff3366ccu}) {
            SCOPED_TRACE(testing::Message() << luminance << " " << std::hex << color);
            cRGBABlock expected = cRGBABlock::CopyConstruct(pattern);
            cTileRunStore store;
            cPointerArray tiles;
            ASSERT_TRUE(EncodeTiles(pattern, store, tiles));
            if (luminance) {
                cLayerBlendingStack::TintImageLuminance(expected, color);
                cLayerBlendingStack::TintTilesLuminance(tiles, kTwoTileSide, kTwoTileSide, color);
            } else {
                cLayerBlendingStack::TintImageFlat(expected, color);
                cLayerBlendingStack::TintTilesFlat(tiles, kTwoTileSide, kTwoTileSide, color);
            }
            ASSERT_EQ(tiles.Count(), 4);
            for (int32_t t = 0; t < 4; ++t) {
                const int32_t x = (t % 2) * 64, y = (t / 2) * 64;
                const int32_t w = std::min(64, kTwoTileSide - x), h = std::min(64, kTwoTileSide - y);
                const auto* data = static_cast<const uint8_t*>(tiles[t]);
                ASSERT_NE(data, nullptr);
                for (int32_t row = 0; row < h; ++row) {
                    std::vector<cRGBAPixel> decoded(static_cast<size_t>(w));
                    data = RunLengthDecodeRow(decoded.data(), data, data + 20480, w);
                    ASSERT_NE(data, nullptr);
                    for (int32_t col = 0; col < w; ++col) {
                        ASSERT_EQ(Word(decoded[size_t(col)]), Word(expected.At(x + col, y + row)))
                            << "at " << x + col << ", " << y + row;
                    }
                }
            }
        }
    }
}

TEST(LightTableState, SlotsTakeTheirOpacityAndTheWholeRangeTable) {
    cLightTableState state;
    state.mActive = 1;
    EXPECT_FALSE(state.IsActive()); // no slot switch on
    state.mPrevSlotOn[0] = 1;
    state.mPrevSlotValue[0] = 50;
    state.mDensity = 80;
    EXPECT_TRUE(state.IsActive());
    EXPECT_FLOAT_EQ(state.SlotOpacity(false, 1), 0.4f);
    EXPECT_EQ(state.SlotOpacity(true, 1), 0.0f);   // switch off
    EXPECT_EQ(state.SlotOpacity(false, 11), 0.0f); // beyond the ten slots
    state.mModePrev = 2;
    for (int32_t i = 0; i < 10; ++i) {
        state.mPrevRange[i] = 0xff000000u + uint32_t(i);
    }
    EXPECT_EQ(state.SlotColor(false, 1), 0xff000000u);
    EXPECT_EQ(state.SlotColor(false, 9), 0xff000008u);
    EXPECT_EQ(state.SlotColor(false, 10), 0xff000009u);
    state.mModePrev = 1;
    EXPECT_EQ(state.SlotColor(false, 3), state.mPrevColor);
}

// An active light table with one previous-image slot at 50 in "Color" mode, full density, interval 1,
// in the given blend mode.
void SetOneTintedPreviousSlot(cLightTableState& state, int32_t blendMode) {
    state.mActive = 1;
    state.mPrevSlotOn[0] = 1;
    state.mPrevSlotValue[0] = 50;
    state.mDensity = 100;
    state.mInterval = 1;
    state.mModePrev = 1;
    state.mPrevColor = 0xff0000ff;
    state.mBlendMode = blendMode;
}

// A previous-image slot in "Color" mode adds the frame before, tinted flat, at layer opacity x slot opacity.
TEST_F(LayerBlending, LightTableAddsTintedNeighbours) {
    struct cSources : nLayerBlending::cLayerBlendingSources {
        void GetLightTableSettings(cLightTableState& s) override { s = state; }
        cLightTableState state;
    } sources;
    SetOneTintedPreviousSlot(sources.state, 0); // Back
    nLayerBlending::InstallSources(&sources);

    cLayer* layer = mClip->mCurrentLayer;
    layer->mFlags |= cLayer::kFlagLightTable;
    ASSERT_TRUE(layer->AddExposures(0, 1));
    const cRGBABlock previous = TilePattern(5);
    ASSERT_EQ(layer->SetImage(previous, 0, nullptr), 1);
    ASSERT_EQ(layer->SetImage(TilePattern(6), 1, nullptr), 1);
    mClip->mCurrentFrame = 1;
    mClip->mBackgroundFlags = 0;

    cLayerBlendingStack stack(mClip);
    cRGBABlock scratch(kTwoTileSide, kTwoTileSide);
    stack.Build(1, &scratch);
    ASSERT_EQ(stack.LowerList().Count(), 2); // background, the slot
    const auto* slot = dynamic_cast<cLayerBlendingBasic*>(static_cast<cLayerBlending*>(stack.LowerList()[1]));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->mOpacity, 127);

    cRGBABlock tinted = cRGBABlock::CopyConstruct(previous);
    cLayerBlendingStack::TintImageFlat(tinted, 0xff0000ff);
    cRGBABlock output(kTwoTileSide, kTwoTileSide);
    cRGBABlock empty(kTwoTileSide, kTwoTileSide);
    stack.ComposeRegion(&output, &empty, 0, 0, kTwoTileSide, kTwoTileSide);
    cRefFrame reference;
    reference.layers.push_back(cRefLayer{&tinted, kBlendColor, 127});
    ExpectFrame(output, reference, 0, 0, kTwoTileSide, kTwoTileSide);
    nLayerBlending::InstallSources(nullptr);
}

// The region update goes through the clip's stack once the clip has one.
TEST_F(LayerBlending, RegionUpdateComposesThroughTheClipStack) {
    mClip->mBackgroundFlags = 0x08;
    mClip->PrepareLayerBlending();
    ASSERT_NE(GetLayerBlendingStack(mClip, false), nullptr);
    cRGBABlock* current = GetCurrentImage();
    cRGBABlock* display = mClip->GetDisplayBuffer();
    ASSERT_NE(current, nullptr);
    ASSERT_NE(display, nullptr);
    current->At(65, 65) = cRGBAPixel{0, 0, 255, 255};
    mClip->UpdateRegion(65, 65, 1, 1, 0);
    EXPECT_EQ(Word(display->At(65, 65)), 0xffff0000u);
    EXPECT_EQ(Word(display->At(69, 64)), Word(Pixel(mClip->mBackgroundColor1)));
    ReleaseLayerBlendingStack(mClip);
    EXPECT_EQ(GetLayerBlendingStack(mClip, false), nullptr);
}

// The current layer's live image, empty over a tile or painted in a few places only, composes the bytes of its mode's
// kernel run over every pixel of the tile, as the stack did before it left the empty stretches out: for the modes
// that leave the output alone under an empty pixel and for those that do not (Behind, Copy, Inside), at full and
// partial opacity, on both paths.
TEST_F(LayerBlending, EmptyLiveImageComposesTheBytesOfTheWholeKernel) {
    cLayer* below = mClip->mCurrentLayer;
    ASSERT_EQ(below->SetImage(TilePattern(4), 0, nullptr), 1);
    cLayer* current = AddLayer(TilePattern(5), kBlendColor, 255);
    mClip->mCurrentLayer = current;
    mClip->mAllLayersDisplay = 1;
    mClip->mBackgroundFlags = 0x10;
    cRGBABlock empty(kTwoTileSide, kTwoTileSide);
    cRGBABlock sparse(kTwoTileSide, kTwoTileSide);
    for (const int32_t x : {0, 15, 16, 31, 40, 63, 64, 69}) {
        sparse.At(x, x % 7) = cRGBAPixel{20, 40, 60, 90};
        sparse.At(x, 33) = cRGBAPixel{255, 0, 0, 255};
    }
    for (const bool sse : {false, true}) {
        nOS::SetUseSSE(sse);
        for (const int32_t mode : {kBlendColor, kBlendAdd, kBlendDarken, kBlendBehind, kBlendCopy, kBlendInside}) {
            for (const int32_t density : {255, 128}) {
                current->SetBlendingMode(mode);
                current->mDensity = density;
                for (const cRGBABlock* live : {&empty, &sparse}) {
                    SCOPED_TRACE(testing::Message() << "sse " << sse << " mode " << mode << " density " << density
                                                    << (live == &empty ? " empty" : " sparse"));
                    cLayerBlendingStack stack(mClip);
                    cRGBABlock scratch(kTwoTileSide, kTwoTileSide);
                    stack.Build(mClip->mCurrentFrame, &scratch);
                    // Without a live image the stack composes what lies under it; the kernel over the whole rows of
                    // the tile then gives the expected bytes.
                    cRGBABlock expected(kTwoTileSide, kTwoTileSide);
                    stack.ComposeRegion(&expected, nullptr, 0, 0, 64, 64);
                    for (int32_t y = 0; y < 64; ++y) {
                        GetBlendingModeSpanKernel(mode)(live->Row(y), expected.Row(y), 64, density);
                    }
                    cRGBABlock output(kTwoTileSide, kTwoTileSide);
                    stack.ComposeRegion(&output, live, 0, 0, 64, 64);
                    for (int32_t y = 0; y < kTwoTileSide; ++y) {
                        ASSERT_EQ(std::memcmp(output.Row(y), expected.Row(y), kTwoTileSide * 4), 0) << "row " << y;
                    }
                }
            }
        }
    }
}

// The live image over a background of one word with no layer below is written in one pass; everywhere else the
// background and the layers are laid first. Each case is checked against the stack without the live image, then the
// mode's kernel over the rows of each window: backgrounds plain (opaque and translucent), none, checkerboard, paper
// and live input, the current layer alone or with layers shown around it, modes taking the pass and not, densities
// full, partial and 0, windows across tile edges and the short edge tiles, on both paths.
TEST_F(LayerBlending, LiveImageOverAPlainBackgroundInOnePass) {
    cBackgroundSources sources;
    nLayerBlending::InstallSources(&sources);
    struct cUninstall {
        ~cUninstall() { nLayerBlending::InstallSources(nullptr); }
    } uninstall;
    cMask8Block paper(kTwoTileSide, kTwoTileSide, 1);
    for (int32_t y = 0; y < kTwoTileSide; ++y) {
        for (int32_t x = 0; x < kTwoTileSide; ++x) {
            paper.Row(y)[x] = uint8_t(x * 3 + y);
        }
    }
    cLayer* below = mClip->mCurrentLayer;
    ASSERT_EQ(below->SetImage(TilePattern(4), 0, nullptr), 1);
    cLayer* current = AddLayer(TilePattern(5), kBlendColor, 255);
    cLayer* above = AddLayer(TilePattern(6), kBlendColor, 200);
    mClip->mCurrentLayer = current;
    struct cCase {
        const char* name;
        uint32_t flags;
        uint32_t color1;
        bool paper, liveInput;
        int32_t allLayers; // with the layer above hidden: the reference lays nothing over the live image
    };
    const cCase cases[] = {
        {"plain, opaque", 0x08, 0xff3080c0, false, false, 0},
        {"plain, translucent", 0x08, 0x80402010, false, false, 0},
        {"plain, empty word", 0x08, 0x00000000, false, false, 0},
        {"no background", 0x00, 0xff3080c0, false, false, 0},
        {"live input", 0x08, 0xff3080c0, false, true, 0},
        {"checkerboard", 0x10, 0xff3080c0, false, false, 0},
        {"plain with paper", 0x28, 0xff3080c0, true, false, 0},
        {"plain, paper bit without a paper", 0x28, 0xff3080c0, false, false, 0},
        {"plain, all layers", 0x08, 0xff3080c0, false, false, 1},
        {"checkerboard, all layers", 0x10, 0xff3080c0, false, false, 1},
    };
    // The live image as a stroke leaves it: empty but for a band of the pattern, plus single pixels on tile edges.
    cRGBABlock stroke(kTwoTileSide, kTwoTileSide);
    const cRGBABlock pattern = TilePattern(7);
    for (int32_t y = 0; y < kTwoTileSide; ++y) {
        for (int32_t x = std::max(0, y - 12); x < std::min(kTwoTileSide, y + 9); ++x) {
            stroke.At(x, y) = pattern.At(x, y);
        }
    }
    stroke.At(63, 2) = cRGBAPixel{0, 0, 200, 255};
    stroke.At(64, 40) = cRGBAPixel{10, 20, 30, 40};
    stroke.At(69, 69) = cRGBAPixel{3, 4, 5, 0};
    const cRGBABlock dense = TilePattern(8);
    const cPixelWindow windows[] = {{0, 0, 61, 5}, {58, 5, 70, 40}, {3, 40, 9, 41}, {10, 45, 70, 70}, {0, 64, 9, 70}};
    mClip->mBackgroundColor2 = 0xffe0d0a0;
    for (const bool sse : {false, true}) {
        nOS::SetUseSSE(sse);
        for (const cCase& c : cases) {
            mClip->mBackgroundFlags = c.flags;
            mClip->mBackgroundColor1 = c.color1;
            mClip->mAllLayersDisplay = c.allLayers;
            above->mFlags =
                c.allLayers != 0 ? above->mFlags | cLayer::kFlagHidden : above->mFlags & ~cLayer::kFlagHidden;
            sources.paper = c.paper ? &paper : nullptr;
            sources.live = c.liveInput;
            for (const int32_t mode : {kBlendColor, kBlendAdd}) {
                for (const int32_t density : {255, 130, 0}) {
                    current->SetBlendingMode(mode);
                    current->mDensity = density;
                    // Without all layers shown the current layer is composed in the colour mode.
                    const int32_t shownMode = c.allLayers != 0 ? mode : kBlendColor;
                    for (const cRGBABlock* live : {static_cast<const cRGBABlock*>(&stroke), &dense}) {
                        SCOPED_TRACE(testing::Message()
                                     << c.name << ", sse " << sse << ", mode " << shownMode << ", density " << density
                                     << (live == &stroke ? ", stroke" : ", dense"));
                        cLayerBlendingStack stack(mClip);
                        cRGBABlock scratch(kTwoTileSide, kTwoTileSide);
                        stack.Build(mClip->mCurrentFrame, &scratch);
                        cRGBABlock expected(kTwoTileSide, kTwoTileSide);
                        cRGBABlock output(kTwoTileSide, kTwoTileSide);
                        for (int32_t y = 0; y < kTwoTileSide; ++y) {
                            std::fill_n(expected.Row(y), kTwoTileSide, cRGBAPixel{1, 2, 3, 4});
                            std::fill_n(output.Row(y), kTwoTileSide, cRGBAPixel{1, 2, 3, 4});
                        }
                        stack.ComposeWindows(&expected, nullptr, windows, int32_t(std::size(windows)));
                        for (const cPixelWindow& w : windows) {
                            for (int32_t y = w.top; y < w.bottom; ++y) {
                                GetBlendingModeSpanKernel(shownMode)(live->Row(y) + w.left, expected.Row(y) + w.left,
                                                                     w.right - w.left, density);
                            }
                        }
                        stack.ComposeWindows(&output, live, windows, int32_t(std::size(windows)));
                        for (int32_t y = 0; y < kTwoTileSide; ++y) {
                            ASSERT_EQ(std::memcmp(output.Row(y), expected.Row(y), kTwoTileSide * 4), 0) << "row " << y;
                        }
                    }
                }
            }
        }
    }
}

// A region of many tiles is shared out over the worker pool, a small one is composed on the calling thread: on a
// clip of 10 x 10 tiles (the last column and row cut), the whole clip composed at once over four threads gives the
// bytes that composing it tile by tile gives, and a small region leaves everything outside its tiles alone.
class LayerBlendingLargeClip : public cClipTest {
protected:
    static constexpr int32_t kLarge = 610;
    void SetUp() override { OpenDocument(kLarge, kLarge, u"large"); }
    void TearDown() override {
        nOS::SetProcessorOverride(0);
        cClipTest::TearDown();
    }
};

TEST_F(LayerBlendingLargeClip, PoolAndCallingThreadComposeTheSameBytes) {
    cRGBABlock below(kLarge, kLarge);
    cRGBABlock current(kLarge, kLarge);
    for (int32_t y = 0; y < kLarge; ++y) {
        for (int32_t x = 0; x < kLarge; ++x) {
            const uint8_t a = uint8_t((x * 7 + y * 3) % 3 == 0 ? 0 : (x + y) % 2 == 0 ? 255 : 120);
            below.At(x, y) = cRGBAPixel{uint8_t(Mul255(uint32_t(x & 255), a)), 0, uint8_t(Mul255(90, a)), a};
            const uint8_t c = uint8_t(((x / 9) + (y / 13)) % 4 == 0 ? 200 : 0);
            current.At(x, y) = cRGBAPixel{0, uint8_t(Mul255(150, c)), c, c};
        }
    }
    ASSERT_EQ(mClip->mCurrentLayer->SetImage(below, 0, nullptr), 1);
    auto* top = new cLayer(mClip, kLarge, kLarge, cLayer::kTypeSequence);
    cMultiProject::InsertLayerAfter(mClip, nullptr, top);
    ASSERT_EQ(top->SetImage(current, 0, nullptr), 1);
    mClip->mCurrentLayer = top;
    mClip->mAllLayersDisplay = 1;
    mClip->mBackgroundFlags = 0x08;
    mClip->mBackgroundColor1 = 0xff204060;

    cLayerBlendingStack stack(mClip);
    cRGBABlock scratch(kLarge, kLarge);
    stack.Build(mClip->mCurrentFrame, &scratch);
    nOS::SetProcessorOverride(4);
    cRGBABlock whole(kLarge, kLarge);
    stack.ComposeRegion(&whole, &current, 0, 0, kLarge, kLarge);
    cRGBABlock tiled(kLarge, kLarge);
    for (int32_t y = 0; y < kLarge; y += 64) {
        for (int32_t x = 0; x < kLarge; x += 64) {
            stack.ComposeRegion(&tiled, &current, x + 5, y + 5, 1, 1);
        }
    }
    cRGBABlock small(kLarge, kLarge);
    stack.ComposeRegion(&small, &current, 130, 70, 60, 60);
    int32_t failures = 0;
    for (int32_t y = 0; y < kLarge; ++y) {
        for (int32_t x = 0; x < kLarge; ++x) {
            const bool inSmall = x >= 128 && x < 192 && y >= 64 && y < 192;
            const uint32_t expected = Word(whole.At(x, y));
            const uint32_t small0 = inSmall ? expected : 0u;
            if ((Word(tiled.At(x, y)) != expected || Word(small.At(x, y)) != small0) && ++failures <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): whole " << std::hex << expected << ", tiled "
                              << Word(tiled.At(x, y)) << ", small region " << Word(small.At(x, y));
            }
        }
    }
    EXPECT_EQ(failures, 0);
    // The whole composition is not the background alone: both layers reached it.
    EXPECT_NE(Word(whole.At(0, 0)), Word(whole.At(1, 0)));
}

// Region updates keep the stored tiles they read: a second update runs them from the stack's own bytes. Every way
// through gives the bytes of the plain kernels on copied tiles (the reference path): cache on and off, the vector
// kernels on and off, the first update and the later ones, a few tiles before the whole clip and the whole clip at
// once; a new build starts with nothing kept.
TEST_F(LayerBlendingLargeClip, KeptTilesGiveTheBytesOfTheReadTiles) {
    const bool sse = nOS::UseSSE();
    // Three layers over a checkerboard: transparent rows and tiles, flat runs, literal runs and translucent pixels.
    const auto pattern = [](int32_t seed) {
        cRGBABlock image(kLarge, kLarge);
        for (int32_t y = 0; y < kLarge; ++y) {
            for (int32_t x = 0; x < kLarge; ++x) {
                const int32_t cell = (x / (7 + seed) + y / (5 + seed) + seed) % 5;
                const bool empty = (y / 64 + x / 128 + seed) % 3 == 0 || (y % 64) < 9 * seed;
                const uint8_t a = empty ? 0 : uint8_t(cell == 0 ? 0 : cell == 1 ? 255 : 60 * cell + (x % 3));
                image.At(x, y) = cRGBAPixel{uint8_t(Mul255(uint32_t(x * seed) & 255, a)),
                                            uint8_t(Mul255(uint32_t(y + seed * 40) & 255, a)),
                                            uint8_t(Mul255(uint32_t(cell * 50), a)), a};
            }
        }
        return cRGBABlock::CopyConstruct(image);
    };
    const cRGBABlock current = pattern(2);
    ASSERT_EQ(mClip->mCurrentLayer->SetImage(pattern(1), 0, nullptr), 1);
    for (int32_t seed : {2, 3}) {
        auto* layer = new cLayer(mClip, kLarge, kLarge, cLayer::kTypeSequence);
        cMultiProject::InsertLayerAfter(mClip, nullptr, layer);
        ASSERT_EQ(layer->SetImage(pattern(seed), 0, nullptr), 1);
        layer->mDensity = seed == 3 ? 170 : 255;
    }
    mClip->mAllLayersDisplay = 1;
    mClip->mBackgroundFlags = 0x10;
    mClip->mBackgroundColor1 = 0xff204060;
    mClip->mBackgroundColor2 = 0xffa0b0c0;
    cRGBABlock scratch(kLarge, kLarge);

    // The reference: copied tiles, plain kernels.
    nOS::SetUseSSE(false);
    SetLayerBlendingCache(0);
    cRGBABlock reference(kLarge, kLarge);
    {
        cLayerBlendingStack stack(mClip);
        stack.Build(mClip->mCurrentFrame, &scratch);
        stack.ComposeRegion(&reference, &current, 0, 0, kLarge, kLarge);
        EXPECT_EQ(stack.KeptTileBytes(), 0);
    }
    const auto expectSame = [&](const cRGBABlock& got) {
        int32_t failures = 0;
        for (int32_t y = 0; y < kLarge; ++y) {
            for (int32_t x = 0; x < kLarge; ++x) {
                if (Word(got.At(x, y)) != Word(reference.At(x, y)) && ++failures <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): got " << std::hex << Word(got.At(x, y))
                                  << ", expected " << Word(reference.At(x, y));
                }
            }
        }
        EXPECT_EQ(failures, 0);
    };
    for (const bool vector : {false, true}) {
        for (const uint8_t cache : {uint8_t(1), uint8_t(0)}) {
            SCOPED_TRACE(testing::Message() << (vector ? "vector" : "plain") << (cache != 0 ? ", cache" : ", copied"));
            nOS::SetUseSSE(vector);
            SetLayerBlendingCache(cache);
            cLayerBlendingStack stack(mClip);
            stack.Build(mClip->mCurrentFrame, &scratch);
            nOS::SetProcessorOverride(3);
            cRGBABlock output(kLarge, kLarge);
            // A few tiles first (on the calling thread), then the whole clip twice (on the pool).
            stack.ComposeRegion(&output, &current, 100, 100, 90, 30);
            const int64_t keptAfterFew = stack.KeptTileBytes();
            stack.ComposeRegion(&output, &current, 0, 0, kLarge, kLarge);
            expectSame(output);
            const int64_t kept = stack.KeptTileBytes();
            output.Clear();
            stack.ComposeRegion(&output, &current, 0, 0, kLarge, kLarge);
            expectSame(output);
            if (cache != 0) {
                EXPECT_GT(keptAfterFew, 0);
                EXPECT_GT(kept, keptAfterFew);
                // Nothing more is read to keep: everything was kept the first time.
                EXPECT_EQ(stack.KeptTileBytes(), kept);
                stack.Build(mClip->mCurrentFrame, &scratch);
                EXPECT_EQ(stack.KeptTileBytes(), 0);
            } else {
                EXPECT_EQ(kept, 0);
            }
            nOS::SetProcessorOverride(0);
        }
    }
    SetLayerBlendingCache(1);
    nOS::SetUseSSE(sse);
}

// Sources that show a paper image.
struct cPaperSources : nLayerBlending::cLayerBlendingSources {
    const cMask8Block* GetPaperImage(const cMultiProject*) override { return paper; }
    const cMask8Block* paper = nullptr;
};

// A paper image that does not reach over a whole row of tiles: the tiles it covers show it, the others the plain
// colour, as each tile's own background pass decides (the row is not laid in one pass then).
TEST_F(LayerBlending, PaperNarrowerThanTheRowIsDecidedTileByTile) {
    cPaperSources sources;
    nLayerBlending::InstallSources(&sources);
    cMask8Block paper(64, kTwoTileSide, 1);
    for (int32_t y = 0; y < kTwoTileSide; ++y) {
        std::memset(paper.Row(y), 100, 64);
    }
    sources.paper = &paper;
    mClip->mBackgroundFlags = 0x28;
    mClip->mBackgroundColor1 = 0xff80ff40;
    mClip->mAllLayersDisplay = 1;
    const cRGBABlock output = Compose(cRGBABlock(kTwoTileSide, kTwoTileSide), 0, 0, kTwoTileSide, kTwoTileSide);
    const uint32_t papered = 0xff000000u | Mul255(0x80, 100) << 16 | Mul255(0xff, 100) << 8 | Mul255(0x40, 100);
    EXPECT_EQ(Word(output.At(10, 10)), papered);
    EXPECT_EQ(Word(output.At(63, 69)), papered);
    EXPECT_EQ(Word(output.At(64, 10)), 0xff80ff40u);
    EXPECT_EQ(Word(output.At(69, 69)), 0xff80ff40u);
    nLayerBlending::InstallSources(nullptr);
}

// A window of a region (the blocks a brush flush changed) is composed with the bytes the whole tiles give its
// pixels, and nothing outside it is written: every paint mode of the layers below and above, at full and partial
// opacity, on the plain and the vector kernels (whose bytes depend on where in a run a pixel lies), from stored and
// copied tiles; windows inside one tile, across tile edges, of one pixel and at the clip's edges, cutting the runs of
// the coded tiles anywhere; with the background behind an erase, a stencil and a paper image that cover only some
// tiles (decided for the whole tile, as the tile's composition does). The windows handed over together, overlapping,
// give the same bytes.
TEST_F(LayerBlending, ComposeWindowGivesTheWholeTilesBytesInsideTheWindowAlone) {
    cPaperSources sources;
    nLayerBlending::InstallSources(&sources);
    cMask8Block paper(kTwoTileSide - 3, kTwoTileSide, 1);
    cMask8Block stencil(kTwoTileSide, kTwoTileSide - 2, 1);
    for (int32_t y = 0; y < kTwoTileSide; ++y) {
        for (int32_t x = 0; x < kTwoTileSide; ++x) {
            if (x < paper.mWidth) {
                paper.Row(y)[x] = uint8_t(40 + (x * 5 + y * 3) % 200);
            }
            if (y < stencil.mHeight) {
                stencil.Row(y)[x] = uint8_t(x * 255 / (kTwoTileSide - 1));
            }
        }
    }
    struct cWindow {
        int32_t x, y, width, height;
    };
    const cWindow windows[] = {{17, 9, 16, 8},     {50, 58, 19, 10}, {3, 37, 61, 1}, {64 + 2, 3, 3, 61},
                               {13, 64 + 1, 1, 1}, {0, 0, kTwoTileSide, 5}, {61, 61, 9, 9}};
    cLayer* below = mClip->mCurrentLayer;
    ASSERT_EQ(below->SetImage(TilePattern(6), 0, nullptr), 1);
    cLayer* current = AddLayer(TilePattern(7), kBlendColor, 255);
    cLayer* above = AddLayer(TilePattern(8), kBlendColor, 255);
    mClip->mCurrentLayer = current;
    mClip->mAllLayersDisplay = 1;
    mClip->mBackgroundColor1 = 0xff3080c0;
    mClip->mBackgroundColor2 = 0xffe0d0a0;
    const cRGBABlock live = TilePattern(9);
    int32_t run = 0;
    for (const bool sse : {true, false}) {
        nOS::SetUseSSE(sse);
        for (int32_t mode = kBlendColor; mode <= kBlendOverlay2; ++mode) {
            // The extras go round with the modes: stored or copied tiles, the background kinds, paper and stencil.
            const uint8_t cache = uint8_t(run % 2);
            const uint32_t background = run % 3 == 0 ? 0x10 : run % 3 == 1 ? 0x28 : 0x88;
            ++run;
            SetLayerBlendingCache(cache);
            mClip->mBackgroundFlags = background;
            sources.paper = (background & 0x20) != 0 ? &paper : nullptr;
            SetStencilMasks((background & 0x80) != 0 ? &stencil : nullptr, nullptr);
            for (const int32_t density : {255, 140}) {
                SCOPED_TRACE(testing::Message() << "sse " << sse << ", mode " << mode << ", density " << density
                                                << ", cache " << int32_t(cache) << ", background " << background);
                below->SetBlendingMode(mode);
                below->mDensity = density;
                above->SetBlendingMode(mode == kBlendErase ? kBlendErase : (mode + 7) % (kBlendOverlay2 + 1));
                above->mDensity = 395 - density;
                current->SetBlendingMode(mode);
                current->mDensity = density;
                cLayerBlendingStack stack(mClip);
                cRGBABlock scratch(kTwoTileSide, kTwoTileSide);
                stack.Build(mClip->mCurrentFrame, &scratch);
                cRGBABlock whole(kTwoTileSide, kTwoTileSide);
                stack.ComposeRegion(&whole, &live, 0, 0, kTwoTileSide, kTwoTileSide);
                for (const cWindow& w : windows) {
                    SCOPED_TRACE(testing::Message()
                                 << "window " << w.x << ", " << w.y << ", " << w.width << " x " << w.height);
                    cRGBABlock output(kTwoTileSide, kTwoTileSide);
                    for (int32_t y = 0; y < kTwoTileSide; ++y) {
                        std::fill_n(output.Row(y), kTwoTileSide, cRGBAPixel{1, 2, 3, 4});
                    }
                    stack.ComposeWindow(&output, &live, w.x, w.y, w.width, w.height);
                    int32_t failures = 0;
                    for (int32_t y = 0; y < kTwoTileSide; ++y) {
                        for (int32_t x = 0; x < kTwoTileSide; ++x) {
                            const bool inside = x >= w.x && x < w.x + w.width && y >= w.y && y < w.y + w.height;
                            const uint32_t expected = inside ? Word(whole.At(x, y)) : Word(cRGBAPixel{1, 2, 3, 4});
                            if (Word(output.At(x, y)) != expected && ++failures <= 3) {
                                ADD_FAILURE() << "pixel (" << x << ", " << y << "): got " << std::hex
                                              << Word(output.At(x, y)) << ", expected " << expected;
                            }
                        }
                    }
                    ASSERT_EQ(failures, 0);
                }
                // All the windows in one call, as a brush flush hands over its changed row spans.
                std::vector<cPixelWindow> list;
                for (const cWindow& w : windows) {
                    list.push_back(cPixelWindow{w.x, w.y, w.x + w.width, w.y + w.height});
                }
                cRGBABlock output(kTwoTileSide, kTwoTileSide);
                for (int32_t y = 0; y < kTwoTileSide; ++y) {
                    std::fill_n(output.Row(y), kTwoTileSide, cRGBAPixel{1, 2, 3, 4});
                }
                stack.ComposeWindows(&output, &live, list.data(), int32_t(list.size()));
                int32_t failures = 0;
                for (int32_t y = 0; y < kTwoTileSide; ++y) {
                    for (int32_t x = 0; x < kTwoTileSide; ++x) {
                        const bool inside = std::any_of(list.begin(), list.end(), [&](const cPixelWindow& w) {
                            return x >= w.left && x < w.right && y >= w.top && y < w.bottom;
                        });
                        const uint32_t expected = inside ? Word(whole.At(x, y)) : Word(cRGBAPixel{1, 2, 3, 4});
                        if (Word(output.At(x, y)) != expected && ++failures <= 3) {
                            ADD_FAILURE() << "windows together, pixel (" << x << ", " << y << "): got " << std::hex
                                          << Word(output.At(x, y)) << ", expected " << expected;
                        }
                    }
                }
                ASSERT_EQ(failures, 0);
            }
        }
    }
    nLayerBlending::InstallSources(nullptr);
}

// ---- Scribbles, out-of-peg slots and the pegs bar ---------------------------------------------------------------

// The overlay of a Scribbles current layer: each painted pixel, un-premultiplied, darkened (or lightened) by one of
// two values on a checkerboard of 5-pixel squares, premultiplied again and written over the output.
void RefScribblesOverlay(cRGBABlock& output, const cRGBABlock& scribbles, double value1, double value2) {
    const int32_t reduce1 = int32_t(255 * value1);
    const int32_t reduce2 = int32_t(255 * value2);
    for (int32_t y = 0; y < kTwoTileSide; ++y) {
        for (int32_t x = 0; x < kTwoTileSide; ++x) {
            const cRGBAPixel p = scribbles.At(x, y);
            if (p.a == 0) {
                continue;
            }
            const int32_t reduce = ((y / 5) % 2) != ((x / 5) % 2) ? reduce2 : reduce1;
            const auto channel = [&](uint8_t c) {
                const int32_t plain = std::min<int32_t>(255, (c * 255 + p.a / 2) / p.a);
                return uint8_t(Mul255(uint32_t(std::clamp(plain - reduce, 0, 255)), p.a));
            };
            output.At(x, y) = cRGBAPixel{channel(p.b), channel(p.g), channel(p.r), p.a};
        }
    }
}

cRGBABlock RefCompose(const cRefFrame& frame) {
    cRGBABlock image(kTwoTileSide, kTwoTileSide);
    for (int32_t y = 0; y < kTwoTileSide; ++y) {
        for (int32_t x = 0; x < kTwoTileSide; ++x) {
            image.At(x, y) = RefPixel(frame, x, y);
        }
    }
    return cRGBABlock::CopyConstruct(image);
}

void ExpectSame(const cRGBABlock& got, const cRGBABlock& expected) {
    int32_t failures = 0;
    for (int32_t y = 0; y < kTwoTileSide; ++y) {
        for (int32_t x = 0; x < kTwoTileSide; ++x) {
            if (Word(got.At(x, y)) != Word(expected.At(x, y)) && ++failures <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): got " << std::hex << Word(got.At(x, y))
                              << ", expected " << Word(expected.At(x, y));
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// A Scribbles current layer is composed from its stored image in the lower list (never live), and with all-layers
// display on and its scribbles shown, the live image is laid over everything with the checkerboard shading.
TEST_F(LayerBlending, ScribblesCurrentLayerAndItsOverlay) {
    struct cCase {
        const char* name;
        int32_t allLayers;
        uint32_t flags;
        bool step;    // the stored scribbles take part
        bool overlay; // the live image is laid over
    };
    const cCase cases[] = {
        {"all layers, scribbles shown", 1, 0, true, true},
        {"all layers off: stored scribbles only", 0, 0, true, false},
        {"hidden layer: nothing of it", 1, cLayer::kFlagHidden, false, false},
        {"scribbles hidden: stored scribbles, no overlay", 1, cLayer::kFlagScribblesHidden, true, false},
    };
    const cRGBABlock imageA = TilePattern(1);
    const cRGBABlock stored = TilePattern(4);
    const cRGBABlock live = TilePattern(7);
    const cRGBABlock imageB = TilePattern(3);
    cLayer* layerA = mClip->mCurrentLayer;
    ASSERT_EQ(layerA->SetImage(imageA, 0, nullptr), 1);
    auto* scribbles = new cLayer(mClip, kTwoTileSide, kTwoTileSide, cLayer::kTypeScribbles);
    cMultiProject::InsertLayerAfter(mClip, nullptr, scribbles);
    // The stack shows a Scribbles layer's result images; the live image stands for what is being drawn.
    ASSERT_NE(scribbles->GetScribbleImages(), nullptr);
    ASSERT_EQ(scribbles->GetScribbleImages()->SetImage(stored, 0), 1);
    scribbles->mDensity = 255;
    AddLayer(imageB, kBlendColor, 170);
    mClip->mCurrentLayer = scribbles;
    mClip->mBackgroundFlags = 0x08;
    mClip->mBackgroundColor1 = 0xff3080c0;
    mClip->mCheckboardValue1 = 0.2;
    mClip->mCheckboardValue2 = -0.1;
    mClip->mAttenuationActive = 0;

    for (const uint8_t cache : {uint8_t(1), uint8_t(0)}) {
        SetLayerBlendingCache(cache);
        for (const cCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (cache != 0 ? " (cache)" : " (copied tiles)"));
            mClip->mAllLayersDisplay = c.allLayers;
            scribbles->mFlags = c.flags;
            cRefFrame reference;
            reference.background = 0x08;
            reference.color1 = mClip->mBackgroundColor1;
            if (c.allLayers != 0) {
                reference.layers.push_back(cRefLayer{&imageA, kBlendColor, 255});
            }
            if (c.step) {
                reference.layers.push_back(cRefLayer{&stored, kBlendColor, 255});
            }
            if (c.allLayers != 0) {
                reference.layers.push_back(cRefLayer{&imageB, kBlendColor, 170});
            }
            cRGBABlock expected = RefCompose(reference);
            if (c.overlay) {
                RefScribblesOverlay(expected, live, 0.2, -0.1);
            }
            ExpectSame(Compose(live, 0, 0, kTwoTileSide, kTwoTileSide), expected);
        }
    }
}

// The view-transform renderer stand-in: an integer move by the transform's offset, copied pixel for pixel.
class cShiftingToolHooks : public nTools::cToolHooks {
public:
    bool DrawThroughViewTransform(cRGBABlock& destination, const cRGBABlock& layerImage, const cMultiProject*,
                                  const double transform[4], int32_t, int32_t) override {
        ++mCalls;
        const int32_t dx = int32_t(transform[0]);
        const int32_t dy = int32_t(transform[1]);
        for (int32_t y = 0; y < destination.Height(); ++y) {
            for (int32_t x = 0; x < destination.Width(); ++x) {
                const int32_t sx = x - dx;
                const int32_t sy = y - dy;
                if (sx >= 0 && sy >= 0 && sx < layerImage.Width() && sy < layerImage.Height()) {
                    destination.At(x, y) = layerImage.At(sx, sy);
                }
            }
        }
        return true;
    }
    int32_t mCalls = 0;
};

cRGBABlock Shifted(const cRGBABlock& image, int32_t dx, int32_t dy) {
    cRGBABlock out(kTwoTileSide, kTwoTileSide);
    out.Clear();
    for (int32_t y = 0; y < kTwoTileSide; ++y) {
        for (int32_t x = 0; x < kTwoTileSide; ++x) {
            if (x - dx >= 0 && y - dy >= 0 && x - dx < kTwoTileSide && y - dy < kTwoTileSide) {
                out.At(x, y) = image.At(x - dx, y - dy);
            }
        }
    }
    return cRGBABlock::CopyConstruct(out);
}

// The current layer's light table in "Front" mode, with the frame before in slot 1 at half opacity and tinted flat.
// An out-of-peg transform on a slot draws that slot's image through it; any transform (even on a slot beyond the
// ten, which adds no image of its own) brings the peg pass: the pegs bar as it is, then the bar through each
// transformed slot, at the end of the upper list.
TEST_F(LayerBlending, OutOfPegSlotsAndThePegsBar) {
    struct cSources : nLayerBlending::cLayerBlendingSources {
        void GetLightTableSettings(cLightTableState& s) override { s = state; }
        bool GetLightTableOutOfPegTransform(int32_t slot, double transform[4]) override {
            if (slot != transformSlot) {
                return false;
            }
            transform[0] = 5;
            transform[1] = 3;
            transform[2] = 0;
            transform[3] = 1;
            return true;
        }
        void DrawLightTablePegsBar(cRGBABlock& image) override {
            for (int32_t y = 60; y < 66; ++y) {
                for (int32_t x = 10; x < 68; ++x) {
                    image.At(x, y) = cRGBAPixel{40, 200, 90, 255};
                }
            }
        }
        cLightTableState state;
        int32_t transformSlot = 0; // 0: none
    } sources;
    SetOneTintedPreviousSlot(sources.state, 1); // Front
    nLayerBlending::InstallSources(&sources);
    cShiftingToolHooks tools;
    nTools::InstallHooks(&tools);

    cLayer* layer = mClip->mCurrentLayer;
    layer->mFlags |= cLayer::kFlagLightTable;
    ASSERT_TRUE(layer->AddExposures(0, 1));
    const cRGBABlock previous = TilePattern(5);
    ASSERT_EQ(layer->SetImage(previous, 0, nullptr), 1);
    ASSERT_EQ(layer->SetImage(TilePattern(6), 1, nullptr), 1);
    mClip->mCurrentFrame = 1;
    mClip->mBackgroundFlags = 0;

    cRGBABlock tinted = cRGBABlock::CopyConstruct(previous);
    cLayerBlendingStack::TintImageFlat(tinted, 0xff0000ff);
    cRGBABlock bar(kTwoTileSide, kTwoTileSide);
    bar.Clear();
    sources.DrawLightTablePegsBar(bar);
    cRGBABlock tintedBar = cRGBABlock::CopyConstruct(bar);
    cLayerBlendingStack::TintImageFlat(tintedBar, 0xff0000ff);
    const cRGBABlock tintedShifted = Shifted(tinted, 5, 3);
    const cRGBABlock barShifted = Shifted(tintedBar, 5, 3);

    struct cCase {
        const char* name;
        int32_t transformSlot;
        std::vector<cRefLayer> upper; // the upper list's steps in order
        int32_t renders;              // images drawn through a transform
    };
    const cCase cases[] = {
        {"no transform: slot 1 from the copied tiles", 0, {{&tinted, kBlendColor, 127}}, 0},
        {"slot -1 moved: the slot, the bar, the moved bar",
         -1,
         {{&tintedShifted, kBlendColor, 127}, {&bar, kBlendColor, 255}, {&barShifted, kBlendColor, 127}},
         2},
        {"slot +12 moved: no image of its own, but the bar",
         12,
         {{&tinted, kBlendColor, 127}, {&bar, kBlendColor, 255}},
         0},
    };
    const cRGBABlock empty = [] {
        cRGBABlock image(kTwoTileSide, kTwoTileSide);
        image.Clear();
        return cRGBABlock::CopyConstruct(image);
    }();
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        sources.transformSlot = c.transformSlot;
        tools.mCalls = 0;
        cLayerBlendingStack stack(mClip);
        cRGBABlock scratch(kTwoTileSide, kTwoTileSide);
        stack.Build(1, &scratch);
        EXPECT_EQ(tools.mCalls, c.renders);
        EXPECT_EQ(stack.LowerList().Count(), 1); // the background
        ASSERT_EQ(stack.UpperList().Count(), int32_t(c.upper.size()));
        for (int32_t i = 0; i < stack.UpperList().Count(); ++i) {
            const auto* step = dynamic_cast<cLayerBlendingBasic*>(static_cast<cLayerBlending*>(stack.UpperList()[i]));
            ASSERT_NE(step, nullptr);
            EXPECT_EQ(step->mOpacity, c.upper[size_t(i)].opacity);
        }
        cRGBABlock output(kTwoTileSide, kTwoTileSide);
        stack.ComposeRegion(&output, &empty, 0, 0, kTwoTileSide, kTwoTileSide);
        cRefFrame reference;
        reference.layers = c.upper;
        ExpectFrame(output, reference, 0, 0, kTwoTileSide, kTwoTileSide);
    }
    nTools::InstallHooks(nullptr);
    nLayerBlending::InstallSources(nullptr);
}

} // namespace
