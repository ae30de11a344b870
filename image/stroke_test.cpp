// A whole brush stroke: each dab is accumulated into the coverage buffer, then the dab's rectangle of the layer is
// composed anew from the stroke's source image. The expected pixels come from a reference model written here from
// the coverage and paint formulas, independent of the kernels, and are checked after every dab from the first one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "image/dab_coverage.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "image/tool_span.h"

namespace {

constexpr int32_t kCanvasWidth = 40;
constexpr int32_t kCanvasHeight = 24;
constexpr int32_t kTip = 15;      // the dab mask is kTip x kTip
constexpr double kOpacity = 0.75; // exact in single precision, so every reading of the float formulas agrees

struct cDab {
    double x, y;
};
// Along a slanted line, closer than a tip's width so neighbours overlap, from a first dab hanging over the top left
// corner of the canvas to a last one over the right and bottom edges; several sit at fractional positions.
const std::vector<cDab> kDabs = {{-3.5, -2.25}, {2.0, 1.0}, {7.5, 3.25}, {13.0, 5.0}, {18.75, 6.5}, {27.5, 10.75}};

int32_t Div255(int32_t v) {
    const int32_t x = v + 128;
    return (x + (x >> 8)) >> 8;
}

uint8_t Blend255(int32_t a, int32_t b, int32_t w) {
    const int32_t d = w * (b - a) + 128;
    return uint8_t(a + ((d + (d >> 8)) >> 8));
}

uint8_t Channel(const cRGBAPixel& p, int32_t i) {
    return reinterpret_cast<const uint8_t*>(&p)[i];
}

// Round soft tip: full inside half the radius, falling linearly to 0 at the rim.
std::vector<uint16_t> TipSamples() {
    std::vector<uint16_t> tip(kTip * kTip);
    const double centre = (kTip - 1) / 2.0, radius = kTip / 2.0;
    for (int32_t y = 0; y < kTip; ++y)
        for (int32_t x = 0; x < kTip; ++x) {
            const double r = std::hypot(x - centre, y - centre);
            tip[y * kTip + x] = uint16_t(std::lround(65535.0 * std::clamp((radius - r) / (radius / 2), 0.0, 1.0)));
        }
    return tip;
}

// The stroke's source layer: columns of transparent, opaque and partly transparent pixels, so that behind and erase
// have something to do and something to leave alone.
cRGBAPixel SourcePixel(int32_t x, int32_t y) {
    static const uint8_t kAlphas[] = {0, 255, 128, 60, 200};
    const uint8_t a = kAlphas[(x / 2 + y / 3) % 5];
    return {uint8_t(a * 3 / 7), uint8_t(a * (x % 5) / 4), uint8_t(a * (y % 4) / 3), a};
}
uint8_t PaperByte(int32_t x, int32_t y) {
    return uint8_t(90 + (x * 7 + y * 13) % 166);
}
uint8_t StencilByte(int32_t x, int32_t y) {
    static const uint8_t kLevels[] = {255, 0, 128, 200, 17};
    return kLevels[(x + 2 * y) % 5];
}

const cRGBAPixel kColour{30, 90, 160, 200};

// The random source given to the coverage kernels: the 15-bit linear congruential sequence, which the model replays
// from the same seed, so one draw too many or too few shows in the grain.
int32_t NextDraw(uint32_t& state) {
    state = state * 214013u + 2531011u;
    return int32_t((state >> 16) & 0x7FFF);
}
uint32_t gDrawState = 1;
int32_t SequenceDraw() {
    return NextDraw(gDrawState);
}

// Coverage model: the dab formulas, applied to a canvas-sized array in the kernels' row order.
class cCoverageModel {
public:
    cCoverageModel(int32_t dabMode, bool paper, const std::vector<uint16_t>& tip, int32_t start)
        : mMode(dabMode), mPaper(paper), mTip(tip), mCoverage(kCanvasWidth * kCanvasHeight, uint16_t(start)) {}

    uint16_t At(int32_t x, int32_t y) const { return mCoverage[y * kCanvasWidth + x]; }

    void AddDab(const cDab& dab, const float* table) {
        // Clipping: cut at the right and bottom, and a part left of or above the canvas moves the mask origin and
        // drops the fraction. Sub-pixel modes read one more sample right and down, so their rectangle is one less.
        const bool subPixel = mMode == 0 || mMode == 6 || mMode == 7;
        double fx = dab.x, fy = dab.y;
        int32_t x0 = int32_t(fx), y0 = int32_t(fy), mx = 0, my = 0;
        int32_t width = std::min(kTip, kCanvasWidth - x0), height = std::min(kTip, kCanvasHeight - y0);
        if (fx < 0) {
            mx = -x0, width += x0, x0 = 0, fx = 0.0;
        }
        if (fy < 0) {
            my = -y0, height += y0, y0 = 0, fy = 0.0;
        }
        if (subPixel) {
            width = std::min(width, kTip - mx - 1);
            height = std::min(height, kTip - my - 1);
        }
        const int32_t u = 256 - int32_t((fx - std::floor(fx)) * 256);
        const int32_t v = 256 - int32_t((fy - std::floor(fy)) * 256);
        for (int32_t i = 0; i < height; ++i)
            for (int32_t j = 0; j < width; ++j) {
                const int32_t tx = mx + j, ty = my + i;
                int32_t m = Tip(tx, ty);
                if (subPixel) {
                    const int32_t n = Tip(tx, ty) + ((u * (Tip(tx + 1, ty) - Tip(tx, ty))) >> 8);
                    const int32_t lower = Tip(tx, ty + 1) + ((u * (Tip(tx + 1, ty + 1) - Tip(tx, ty + 1))) >> 8);
                    m = n + ((v * (lower - n)) >> 8);
                }
                const int32_t x = x0 + j, y = y0 + i;
                uint16_t& c = mCoverage[y * kCanvasWidth + x];
                c = uint16_t(std::clamp<int64_t>(Rule(m, c, PaperByte(x, y), table), 0, 65535));
            }
    }

private:
    int32_t Tip(int32_t x, int32_t y) const { return mTip[y * kTip + x]; }

    int64_t Rule(int32_t m, int64_t c, int32_t p, const float* table) {
        const int64_t add = int64_t(kOpacity * 32768), sub = int64_t(kOpacity * 4096);
        switch (mMode) {
        case 1:
            return m == 0 ? c : std::min<int64_t>(add * m / 32768 + c, 65535);
        case 2:
            return m == 0 ? c : std::max<int64_t>(c - ((sub * m) >> 12), 0);
        case 3:
            return m == 0 ? c : std::max<int64_t>(c, (add * m) >> 15);
        case 4: {
            const int64_t g = mPaper ? Div255(m * p) : m;
            if (g == 0 || (g >> 8) < Draw())
                return c;
            return std::min<int64_t>(c + ((add * g) >> 15), 65535);
        }
        case 5:
            if (m == 0 || (m >> 8) < Draw())
                return c;
            return std::max<int64_t>(c - ((add * m) >> 15), 0);
        case 6: {
            if (m == 0)
                return c;
            const int32_t index = mPaper ? Div255(p * (m >> 8)) : m >> 8;
            return c + int64_t(std::trunc(float(65535 - c) * table[index]));
        }
        case 7: {
            if (m == 0)
                return c;
            const int32_t r = Draw();
            if (mPaper)
                return c + int64_t(std::trunc(double(m) * p * r * double(float(kOpacity) * 2.3466393e-10f) *
                                              double(65535 - c)));
            return c + int64_t(std::trunc(float(65535 - c) * (float(m * r) * (float(kOpacity) * 5.98393e-8f))));
        }
        default:
            if (m == 0)
                return c;
            if (mPaper)
                return c +
                       int64_t(std::trunc(double(float(m * p) * (float(kOpacity) * 5.98393e-8f)) * double(65535 - c)));
            return c + int64_t(std::trunc(float(m) * (float(kOpacity) * 1.5259022e-5f) * float(65535 - c)));
        }
    }

    int32_t Draw() { return NextDraw(mDrawState) & 0xFF; }

    int32_t mMode;
    bool mPaper;
    const std::vector<uint16_t>& mTip;
    std::vector<uint16_t> mCoverage;
    uint32_t mDrawState = 1;
};

// Paint model of drawing modes 0 (colour), 2 (behind) and 6 (erase) without an opacity table.
cRGBAPixel PaintModel(int32_t drawingMode, cRGBAPixel s, int32_t c, int32_t stencil, bool hasStencil) {
    if (c == 0)
        return s;
    const int32_t t = c >> 8;
    cRGBAPixel out = s;
    auto set = [&out](int32_t i, int32_t value) { reinterpret_cast<uint8_t*>(&out)[i] = uint8_t(value); };
    switch (drawingMode) {
    case 2: {
        if (s.a == 255)
            return s;
        const int32_t u = hasStencil ? Div255(stencil * (255 - s.a)) : 255 - s.a;
        const int32_t v = Div255(t * u);
        for (int32_t i = 0; i < 3; ++i)
            set(i, Channel(s, i) + Div255(v * Channel(kColour, i)));
        set(3, s.a + v);
        return out;
    }
    case 6: {
        if (s.a == 0)
            return s;
        if (!hasStencil) {
            if (t == 255)
                return {0, 0, 0, 0};
            for (int32_t i = 0; i < 4; ++i)
                set(i, Div255(Channel(s, i) * (255 - t)));
            return out;
        }
        const double x = 1.0 - double(t * stencil) * 1.5378700499807768e-05;
        if (x == 0.0)
            return {0, 0, 0, 0};
        if (x == 1.0)
            return s;
        const int32_t h = int32_t(x * 255);
        for (int32_t i = 0; i < 4; ++i)
            set(i, Div255(Channel(s, i) * h));
        return out;
    }
    default: {
        const int32_t w = hasStencil ? Div255(stencil * t) : t;
        if (w == 255)
            return kColour;
        for (int32_t i = 0; i < 4; ++i)
            set(i, Blend255(Channel(s, i), Channel(kColour, i), w));
        return out;
    }
    }
}

// Puts the process-wide dab state back as the test found it.
class cDabStateGuard {
public:
    cDabStateGuard() { std::copy(DabResponseTable(), DabResponseTable() + 256, mTable); }
    ~cDabStateGuard() {
        SetDabRandomSource(nullptr);
        SetDabReliefSwitchQuery(nullptr);
        std::copy(mTable, mTable + 256, DabResponseTable());
    }
    cDabStateGuard(const cDabStateGuard&) = delete;
    cDabStateGuard& operator=(const cDabStateGuard&) = delete;

private:
    float mTable[256];
};

struct cProbe {
    std::string name;
    int32_t x, y;
};

// Centre, rim and corner of the newest dab, the middle of its overlap with the previous one, and a pixel that no dab
// rectangle reaches; those off the canvas are left out.
std::vector<cProbe> ProbesAfter(size_t dab) {
    const int32_t x = int32_t(kDabs[dab].x), y = int32_t(kDabs[dab].y), half = kTip / 2;
    std::vector<cProbe> probes = {{"centre", x + half, y + half},
                                  {"rim", x + 1, y + half},
                                  {"corner outside the tip", x, y},
                                  {"beyond every dab", 0, kCanvasHeight - 1}};
    if (dab > 0) {
        const int32_t px = int32_t(kDabs[dab - 1].x), py = int32_t(kDabs[dab - 1].y);
        probes.push_back({"overlap with the previous dab", (x + px) / 2 + half, (y + py) / 2 + half});
    }
    std::erase_if(probes,
                  [](const cProbe& p) { return p.x < 0 || p.y < 0 || p.x >= kCanvasWidth || p.y >= kCanvasHeight; });
    return probes;
}

TEST(StrokeTest, EveryDabModePaintsTheModelsPixelsFromTheFirstDab) {
    cDabStateGuard guard;
    SetDabReliefSwitchQuery(nullptr); // dab mode 4 is random add, colour mode 0 is not relief
    SetDabRandomSource(&SequenceDraw);
    float* table = DabResponseTable();
    for (int32_t i = 0; i < 256; ++i)
        table[i] = float(i) / 400.0f;

    const std::vector<uint16_t> tip = TipSamples();
    cMask16Block mask(kTip, kTip, 1);
    std::copy(tip.begin(), tip.end(), mask.mSamples);
    cRGBABlock source(kCanvasWidth, kCanvasHeight);
    cMask8Block paper(kCanvasWidth, kCanvasHeight, 1);
    cMask8Block stencil(kCanvasWidth, kCanvasHeight, 1);
    for (int32_t y = 0; y < kCanvasHeight; ++y)
        for (int32_t x = 0; x < kCanvasWidth; ++x) {
            source.At(x, y) = SourcePixel(x, y);
            paper.Row(y)[x] = PaperByte(x, y);
            stencil.Row(y)[x] = StencilByte(x, y);
        }

    for (int32_t dabMode = 0; dabMode <= 7; ++dabMode)
        for (bool withPaper : {false, true})
            for (bool withStencil : {false, true})
                for (int32_t drawingMode : {0, 2, 6}) {
                    const std::string what = "dab mode " + std::to_string(dabMode) + (withPaper ? " paper" : "") +
                                             (withStencil ? " stencil" : "") + " drawing mode " +
                                             std::to_string(drawingMode);
                    // The subtracting modes take paint away from a stroke that already covers the canvas.
                    const int32_t start = dabMode == 2 || dabMode == 5 ? 50000 : 0;
                    cMask16Block coverage(kCanvasWidth, kCanvasHeight, 1);
                    std::fill(coverage.mSamples, coverage.mSamples + kCanvasWidth * kCanvasHeight, uint16_t(start));
                    cRGBABlock layer(kCanvasWidth, kCanvasHeight);
                    cRGBABlock::CopyPixelsTo(&source, &layer);
                    const cRGBAPixel colour = kColour;
                    cToolSpanContext context;
                    context.mDab = {&coverage, withPaper ? &paper : nullptr};
                    context.mWidth = kCanvasWidth;
                    context.mHeight = kCanvasHeight;
                    context.mSource = &source;
                    context.mDestination = &layer;
                    context.mStencil = withStencil ? &stencil : nullptr;
                    context.mColour = &colour;

                    gDrawState = 1;
                    cCoverageModel model(dabMode, withPaper, tip, start);
                    std::vector<bool> painted(kCanvasWidth * kCanvasHeight, false);
                    for (size_t n = 0; n < kDabs.size(); ++n) {
                        const cDab& dab = kDabs[n];
                        const int32_t x = int32_t(dab.x), y = int32_t(dab.y);
                        RunDabCoverageKernel(mask, 0, 0, context.mDab, dab.x, dab.y, kTip, kTip, kOpacity,
                                             GetDabCoverageKernel(dabMode));
                        RunToolSpanKernel(coverage, x, y, x, y, kTip, kTip, context, nullptr,
                                          GetToolSpanKernel(drawingMode));
                        model.AddDab(dab, table);
                        for (int32_t i = std::max(y, 0); i < std::min(y + kTip, kCanvasHeight); ++i)
                            for (int32_t j = std::max(x, 0); j < std::min(x + kTip, kCanvasWidth); ++j)
                                painted[i * kCanvasWidth + j] = true;

                        auto expected = [&](int32_t px, int32_t py) {
                            if (!painted[py * kCanvasWidth + px])
                                return SourcePixel(px, py);
                            return PaintModel(drawingMode, SourcePixel(px, py), model.At(px, py), StencilByte(px, py),
                                              withStencil);
                        };
                        const std::string after = what + " after dab " + std::to_string(n + 1);
                        for (const cProbe& probe : ProbesAfter(n)) {
                            EXPECT_EQ(coverage.Row(probe.y)[probe.x], model.At(probe.x, probe.y))
                                << after << ", coverage at the " << probe.name;
                            EXPECT_EQ(layer.At(probe.x, probe.y), expected(probe.x, probe.y))
                                << after << ", pixel at the " << probe.name;
                        }
                        int32_t wrong = 0, changed = 0;
                        for (int32_t py = 0; py < kCanvasHeight; ++py)
                            for (int32_t px = 0; px < kCanvasWidth; ++px) {
                                wrong += layer.At(px, py) != expected(px, py);
                                changed += layer.At(px, py) != SourcePixel(px, py);
                            }
                        EXPECT_EQ(wrong, 0) << after << ": pixels unlike the model";
                        if (n == 0) {
                            EXPECT_GT(changed, 0) << after << ": the first dab paints nothing";
                        }
                    }
                }
}

// Two identical dabs at one place: the layer shows the coverage laid once over the source, never the first dab's
// paint painted over again.
TEST(StrokeTest, RepeatedDabsDoNotPaintOverThemselves) {
    const std::vector<uint16_t> tip = TipSamples();
    cMask16Block mask(kTip, kTip, 1);
    std::copy(tip.begin(), tip.end(), mask.mSamples);
    const uint32_t grey = 0xFF808080u; // opaque mid grey
    cRGBABlock source = cRGBABlock::ConstructFilled(kCanvasWidth, kCanvasHeight, &grey);
    cRGBABlock layer = cRGBABlock::CopyConstruct(source);
    cMask16Block coverage(kCanvasWidth, kCanvasHeight, 1);
    const cRGBAPixel colour{0, 0, 255, 255};
    cToolSpanContext context;
    context.mDab = {&coverage, nullptr};
    context.mWidth = kCanvasWidth;
    context.mHeight = kCanvasHeight;
    context.mSource = &source;
    context.mDestination = &layer;
    context.mColour = &colour;
    const int32_t cx = 10 + kTip / 2, cy = 5 + kTip / 2;
    // At a quarter opacity add doubles the centre's coverage with the second dab; maximum keeps it.
    for (int32_t dabMode : {1, 3}) {
        coverage.Clear();
        cRGBABlock::CopyPixelsTo(&source, &layer);
        std::vector<cRGBAPixel> seen;
        std::vector<int32_t> covered;
        for (int32_t n = 0; n < 2; ++n) {
            RunDabCoverageKernel(mask, 0, 0, context.mDab, 10.0, 5.0, kTip, kTip, 0.25, GetDabCoverageKernel(dabMode));
            RunToolSpanKernel(coverage, 10, 5, 10, 5, kTip, kTip, context, nullptr, GetToolSpanKernel(0));
            seen.push_back(layer.At(cx, cy));
            covered.push_back(coverage.Row(cy)[cx]);
        }
        ASSERT_EQ(covered[0], 16383) << dabMode; // 8192 * 65535 / 32768
        EXPECT_EQ(covered[1], dabMode == 1 ? 2 * 16383 : 16383) << dabMode;
        const int32_t w = covered[1] >> 8;
        const cRGBAPixel once{Blend255(128, 0, w), Blend255(128, 0, w), Blend255(128, 255, w), 255};
        EXPECT_EQ(seen[1], once) << dabMode;
        if (dabMode == 3) {
            EXPECT_EQ(seen[1], seen[0]) << "a second identical maximum dab changes nothing";
        }
    }
}

} // namespace
