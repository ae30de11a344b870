// The colour panel's gradients at interface scale 2, beside pixman's gradients drawing the same pictures, the two
// timed in turns in one loop. The counter "ours_over_pixman" is our time over pixman's (at most 1: we are at least
// as fast); "vs_pixman" is its inverse, as the other benchmarks print it.
//
// - The chromatic wheel of a 180 x 180 unit content area (360 x 360 pixels): ours is the wheel's whole picture
//   (clearing both images, the two hue rings and the dark circle between them as anti-aliased discs with a disc held
//   out, the shaded triangle, the hue, triangle and three complementary markers, the copy into the area image).
//   pixman draws the same: each ring is a conical gradient through the sextant colours of its saturation and value,
//   composed through a radial gradient that is opaque between the ring's radii and fades over one pixel at each;
//   the dark circle is solid black through such a radial mask; the triangle is opaque black with the hue and the
//   white added as linear gradients over it (pixman_composite_triangles, anti-aliased); every marker disc is a solid
//   colour through a radial mask; the wheel is copied into an area image of the same size. Each drawing of ours is of
//   another hue, saturation and value, as while the painter drags on the wheel; pixman draws the colour ours drew
//   last.
// - The colour sliders' ramps, each a slider of the panel's narrowest content (125 x 17 units, 250 x 34 pixels):
//   the red channel ramp, the hue rainbow, the saturation and the lightness ramps, drawn by the sliders' own routines,
//   beside pixman's linear gradient filling a strip of the same size through the stops that make the same ramp (two
//   for the channel and the saturation, the seven sextant colours for the hue, black, the half-lightness colour and
//   white for the lightness).
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/bench_support.h"
#include "foundation/color_space.h"
#include "gui/interface_scale.h"
#include "image/rgba_block.h"
#include "panels/colour/color_panel_chromatic_wheel.h"
#include "panels/colour/color_ramps.h"

namespace {

constexpr int32_t kScale = 2;
constexpr int32_t kWheelArea = 180 * kScale;
// A slider of the sliders sub-panel in the panel's narrowest content (125 x 17 units).
constexpr int32_t kStripWidth = 125 * kScale;
constexpr int32_t kStripHeight = 17 * kScale;
constexpr double kHue = 0.1;
constexpr double kSaturation = 0.6;
constexpr double kValue = 0.8;

pixman_color_t Color16(double r, double g, double b, double a) {
    auto c = [](double v) { return uint16_t(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0)); };
    return {c(r * a), c(g * a), c(b * a), c(a)};
}

pixman_color_t HsvColor(double h, double s, double v) {
    double r = 0, g = 0, b = 0;
    HSVToRGB(h, s, v, &r, &g, &b);
    return Color16(r, g, b, 1);
}

// The seven stops of a hue circle at saturation s and value v.
std::vector<pixman_gradient_stop_t> HueStops(double s, double v) {
    std::vector<pixman_gradient_stop_t> stops;
    for (int32_t i = 0; i <= 6; ++i)
        stops.push_back({pixman_double_to_fixed(i / 6.0), HsvColor(std::fmod(i / 6.0, 1.0), s, v)});
    return stops;
}

// A radial mask about (cx, cy) that is opaque between the radii inner and outer and fades over one pixel at each.
pixman_image_t* RingMask(double cx, double cy, double inner, double outer) {
    const double reach = outer + 0.5;
    const pixman_color_t clear = Color16(0, 0, 0, 0);
    const pixman_color_t opaque = Color16(0, 0, 0, 1);
    std::vector<pixman_gradient_stop_t> stops;
    if (inner > 0) {
        stops.push_back({pixman_double_to_fixed(std::max(inner - 0.5, 0.0) / reach), clear});
        stops.push_back({pixman_double_to_fixed((inner + 0.5) / reach), opaque});
    } else {
        stops.push_back({0, opaque});
    }
    stops.push_back({pixman_double_to_fixed((outer - 0.5) / reach), opaque});
    stops.push_back({pixman_int_to_fixed(1), clear});
    const pixman_point_fixed_t centre = {pixman_double_to_fixed(cx), pixman_double_to_fixed(cy)};
    return pixman_image_create_radial_gradient(&centre, &centre, 0, pixman_double_to_fixed(reach), stops.data(),
                                               int(stops.size()));
}

void Composite(pixman_op_t op, pixman_image_t* source, pixman_image_t* mask, pixman_image_t* target, int32_t x,
               int32_t y, int32_t w, int32_t h) {
    pixman_image_composite32(op, source, mask, target, x, y, x, y, x, y, w, h);
}

// The wheel drawn by pixman into an image of the wheel's size, then copied into the area image.
struct cPixmanWheel {
    const cColorPanelChromaticWheel& geometry;
    pixman_image_t* wheel;
    pixman_image_t* area;

    explicit cPixmanWheel(const cColorPanelChromaticWheel& g)
        : geometry(g),
          wheel(pixman_image_create_bits(PIXMAN_a8r8g8b8, g.mWheelImage->mWidth, g.mWheelImage->mHeight, nullptr, 0)),
          area(pixman_image_create_bits(PIXMAN_a8r8g8b8, kWheelArea, kWheelArea, nullptr, 0)) {}
    ~cPixmanWheel() {
        pixman_image_unref(wheel);
        pixman_image_unref(area);
    }
    cPixmanWheel(const cPixmanWheel&) = delete;
    cPixmanWheel& operator=(const cPixmanWheel&) = delete;

    void Ring(pixman_image_t* source, double inner, double outer) {
        const double cx = geometry.mCentreX;
        const double cy = geometry.mCentreY;
        pixman_image_t* mask = RingMask(cx, cy, inner, outer);
        const int32_t x0 = int32_t(std::floor(cx - outer - 1));
        const int32_t size = int32_t(std::ceil(2 * outer + 2)) + 1;
        Composite(PIXMAN_OP_OVER, source, mask, wheel, x0, int32_t(std::floor(cy - outer - 1)), size, size);
        pixman_image_unref(mask);
    }

    void HueRing(double s, double v, double inner, double outer) {
        const std::vector<pixman_gradient_stop_t> stops = HueStops(s, v);
        const pixman_point_fixed_t centre = {pixman_double_to_fixed(geometry.mCentreX),
                                             pixman_double_to_fixed(geometry.mCentreY)};
        pixman_image_t* conical =
            pixman_image_create_conical_gradient(&centre, pixman_double_to_fixed(90), stops.data(), int(stops.size()));
        Ring(conical, inner, outer);
        pixman_image_unref(conical);
    }

    void Disc(double x, double y, double radius, pixman_color_t color) {
        pixman_image_t* solid = pixman_image_create_solid_fill(&color);
        pixman_image_t* mask = RingMask(x, y, 0, radius);
        const int32_t x0 = int32_t(std::floor(x - radius - 1));
        const int32_t y0 = int32_t(std::floor(y - radius - 1));
        const int32_t size = int32_t(std::ceil(2 * radius + 2)) + 1;
        Composite(PIXMAN_OP_OVER, solid, mask, wheel, x0, y0, size, size);
        pixman_image_unref(mask);
        pixman_image_unref(solid);
    }

    // The triangle's colour is black + lh * hue + lw * white (lh, lw the barycentric weights of the hue and white
    // corners): opaque black, then each weight as a linear gradient from the opposite edge to its corner, added.
    void Triangle() {
        const cPoint2D& h = geometry.mHueVertex;
        const cPoint2D& w = geometry.mWhiteVertex;
        const cPoint2D& b = geometry.mBlackVertex;
        const pixman_triangle_t triangle = {{pixman_double_to_fixed(h.x), pixman_double_to_fixed(h.y)},
                                            {pixman_double_to_fixed(w.x), pixman_double_to_fixed(w.y)},
                                            {pixman_double_to_fixed(b.x), pixman_double_to_fixed(b.y)}};
        const pixman_color_t black = Color16(0, 0, 0, 1);
        pixman_image_t* solid = pixman_image_create_solid_fill(&black);
        pixman_composite_triangles(PIXMAN_OP_OVER, solid, wheel, PIXMAN_a8, 0, 0, 0, 0, 1, &triangle);
        pixman_image_unref(solid);
        auto addWeight = [&](const cPoint2D& corner, const cPoint2D& e0, const cPoint2D& e1, pixman_color_t color) {
            const cPoint2D foot = cLine2D::Through(e0, e1).Project(corner);
            const pixman_point_fixed_t p0 = {pixman_double_to_fixed(foot.x), pixman_double_to_fixed(foot.y)};
            const pixman_point_fixed_t p1 = {pixman_double_to_fixed(corner.x), pixman_double_to_fixed(corner.y)};
            const pixman_gradient_stop_t stops[2] = {{0, Color16(0, 0, 0, 0)}, {pixman_int_to_fixed(1), color}};
            pixman_image_t* ramp = pixman_image_create_linear_gradient(&p0, &p1, stops, 2);
            pixman_composite_triangles(PIXMAN_OP_ADD, ramp, wheel, PIXMAN_a8, 0, 0, 0, 0, 1, &triangle);
            pixman_image_unref(ramp);
        };
        addWeight(h, w, b, HsvColor(geometry.mHue, 1, 1));
        addWeight(w, h, b, Color16(1, 1, 1, 1));
    }

    void Draw() {
        const int32_t d = geometry.mWheelImage->mWidth;
        std::fill_n(pixman_image_get_data(wheel), size_t(d) * size_t(d), 0u);
        std::fill_n(pixman_image_get_data(area), size_t(kWheelArea) * size_t(kWheelArea), 0u);
        const double r0 = geometry.mOuterRadius;
        const double r1 = geometry.mMiddleRadius;
        const double r2 = geometry.mInnerRadius;
        HueRing(geometry.mSaturation, geometry.mValue, r1 + 0.25, r0);
        const pixman_color_t black = Color16(0, 0, 0, 1);
        pixman_image_t* solid = pixman_image_create_solid_fill(&black);
        Ring(solid, r1, r1 + 0.25);
        pixman_image_unref(solid);
        HueRing(1, 1, r2, r1);
        Triangle();
        const int32_t k = geometry.mOuterRadius - geometry.mInnerRadius;
        const pixman_color_t grey = Color16(0.25, 0.25, 0.25, 1);
        auto marker = [&](const cPoint2D& at, int32_t radius, double hue) {
            Disc(std::trunc(at.x), std::trunc(at.y), radius + 1, grey);
            Disc(std::trunc(at.x), std::trunc(at.y), radius, HsvColor(hue, geometry.mSaturation, geometry.mValue));
        };
        marker(geometry.PointAtHue(geometry.mHue, r1), k / 3, geometry.mHue);
        marker(geometry.PointFromSatVal(geometry.mSaturation, geometry.mValue), k / 3, geometry.mHue);
        for (int32_t i = 0; i < geometry.mModel.GetOffsetCount(); ++i) {
            const double hue = std::fmod(geometry.mModel.GetOffset(i) + geometry.mHue, 1.0);
            marker(geometry.PointAtHue(hue, r1), k / 5, hue);
        }
        pixman_image_composite32(PIXMAN_OP_SRC, wheel, nullptr, area, 0, 0, 0, 0, geometry.mOffsetX, geometry.mOffsetY,
                                 d, d);
    }
};

void ReportWheel(benchmark::State& state, double peerOverOurs) {
    state.counters["vs_pixman"] = peerOverOurs;
    state.counters["ours_over_pixman"] = peerOverOurs > 0 ? 1.0 / peerOverOurs : 0.0;
}

void BM_ChromaticWheelScale2(benchmark::State& state) {
    const int32_t savedScale = GetUiScale();
    SetUiScale(kScale);
    cColorPanelChromaticWheel wheel;
    wheel.MakeImages(kWheelArea, kWheelArea);
    wheel.mHue = kHue;
    wheel.mSaturation = kSaturation;
    wheel.mValue = kValue;
    wheel.mModel.ChangeModel(4);
    wheel.UpdateTriangleVertices();
    cPixmanWheel peer(wheel);
    // Every drawing is of another colour, as while the painter drags on the wheel.
    int32_t step = 0;
    const double ratio = TimeInTurns(
        state,
        [&] {
            step = (step + 1) % 64;
            wheel.mHue = std::fmod(kHue + step / 64.0, 1.0);
            wheel.mSaturation = kSaturation + step / 256.0;
            wheel.mValue = kValue - step / 256.0;
            wheel.UpdateTriangleVertices();
            wheel.DrawWheelPicture();
            benchmark::ClobberMemory();
        },
        [&] {
            peer.Draw();
            benchmark::ClobberMemory();
        });
    ReportWheel(state, ratio);
    state.SetItemsProcessed(int64_t(state.iterations()) * kWheelArea * kWheelArea);
    SetUiScale(savedScale);
}
BENCHMARK(BM_ChromaticWheelScale2)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A strip filled by pixman's linear gradient from its left edge to its right edge through the stops.
struct cPixmanStrip {
    pixman_image_t* strip = pixman_image_create_bits(PIXMAN_a8r8g8b8, kStripWidth, kStripHeight, nullptr, 0);
    pixman_image_t* ramp = nullptr;
    explicit cPixmanStrip(const std::vector<pixman_gradient_stop_t>& stops) {
        const pixman_point_fixed_t p0 = {0, 0};
        const pixman_point_fixed_t p1 = {pixman_int_to_fixed(kStripWidth), 0};
        ramp = pixman_image_create_linear_gradient(&p0, &p1, stops.data(), int(stops.size()));
    }
    ~cPixmanStrip() {
        pixman_image_unref(ramp);
        pixman_image_unref(strip);
    }
    cPixmanStrip(const cPixmanStrip&) = delete;
    cPixmanStrip& operator=(const cPixmanStrip&) = delete;
    void Fill() { Composite(PIXMAN_OP_SRC, ramp, nullptr, strip, 0, 0, kStripWidth, kStripHeight); }
};

pixman_color_t HslColor(double h, double s, double l) {
    double r = 0, g = 0, b = 0;
    HSLToRGB(h, s, l, &r, &g, &b);
    return Color16(r, g, b, 1);
}

// One slider ramp of ours beside pixman's gradient through the stops, timed in turns.
template <class tRender>
void RunRamp(benchmark::State& state, tRender&& render, const std::vector<pixman_gradient_stop_t>& stops) {
    cRGBABlock strip(kStripWidth, kStripHeight);
    cPixmanStrip peer(stops);
    const double ratio = TimeInTurns(
        state,
        [&] {
            render(strip);
            benchmark::ClobberMemory();
        },
        [&] {
            peer.Fill();
            benchmark::ClobberMemory();
        });
    ReportWheel(state, ratio);
    state.SetItemsProcessed(int64_t(state.iterations()) * kStripWidth * kStripHeight);
}

constexpr int32_t kSliderHue = 200;
constexpr int32_t kSliderSaturation = 180;
constexpr int32_t kSliderLightness = 100;

// The red ramp of the colour (80, 140, 200): red from 0 to 255, green and blue fixed.
void BM_SliderChannelRampScale2(benchmark::State& state) {
    const cRGBAPixel color = {200, 140, 80, 255};
    RunRamp(state, [&](cRGBABlock& strip) { RenderChannelRamp(strip, color, eColorRampChannel::kRed); },
            {{0, Color16(0, 140 / 255.0, 200 / 255.0, 1)},
             {pixman_int_to_fixed(1), Color16(1, 140 / 255.0, 200 / 255.0, 1)}});
}
BENCHMARK(BM_SliderChannelRampScale2)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The hue rainbow (drawn when the sliders are built): seven sextant stops for pixman.
void BM_SliderHueRampScale2(benchmark::State& state) {
    RunRamp(
        state, [](cRGBABlock& strip) { RenderHueRamp(strip); }, HueStops(1, 1));
}
BENCHMARK(BM_SliderHueRampScale2)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The saturation ramp at the hue and lightness: the colour runs straight from the grey to the saturated colour.
void BM_SliderSaturationRampScale2(benchmark::State& state) {
    const double h = kSliderHue / 360.0;
    const double l = kSliderLightness / 255.0;
    RunRamp(state, [](cRGBABlock& strip) { RenderSaturationRamp(strip, kSliderHue, kSliderLightness); },
            {{0, HslColor(h, 0, l)}, {pixman_int_to_fixed(1), HslColor(h, 1, l)}});
}
BENCHMARK(BM_SliderSaturationRampScale2)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The lightness ramp at the hue and saturation: black, the colour at half lightness, white.
void BM_SliderLightnessRampScale2(benchmark::State& state) {
    const double h = kSliderHue / 360.0;
    const double s = kSliderSaturation / 255.0;
    RunRamp(state, [](cRGBABlock& strip) { RenderLightnessRamp(strip, kSliderHue, kSliderSaturation); },
            {{0, HslColor(h, s, 0)},
             {pixman_double_to_fixed(0.5), HslColor(h, s, 0.5)},
             {pixman_int_to_fixed(1), HslColor(h, s, 1)}});
}
BENCHMARK(BM_SliderLightnessRampScale2)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
