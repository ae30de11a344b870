/*
 * Stamps an image into the destination of a tool context, with one blending rule per drawing mode.
 * GetToolImageSpanKernel turns a mode number into a function, and RunToolImageSpanKernel clips the
 * rectangle before calling it, since the kernels do no clipping themselves. A kernel packs its
 * arguments into a cDabRun, which drops masks smaller than the canvas, and usually hands a
 * per-pixel lambda to ForEachDabPixel, which walks the rows and applies the field test. Unmasked
 * over and the lighten and darken pair work on larger pieces instead. Pixels are premultiplied,
 * with colour in bytes 0 to 2 and alpha in byte 3.
 */
#include "image/image_dab.h"

#include <algorithm>
#include <cassert>

#include "foundation/color_space.h"
#include "image/blend_span.h"
#include "image/compositing.h"
#include "image/internal/blend_arithmetic.h"
#include "image/mask_block.h"
#include "image/tool_span.h"

namespace {

using nBlendArithmetic::Blend255;
using nBlendArithmetic::Div255;
using nBlendArithmetic::IsZero;

// The doubles nearest 1 / 65025 and 1 / 255^3.
constexpr double kK2 = 1.5378700499807768e-05;
constexpr double kK3 = 6.030862941101084e-08;

// Results of valid input stay within a byte; out-of-range opacities are held there instead of wrapping.
uint8_t ClampedByte(int64_t v) {
    return uint8_t(std::clamp<int64_t>(v, 0, 255));
}

// Null, empty and undersized images all fail. A larger one passes, because its rows and columns
// are addressed from the same top-left origin as the canvas.
bool Covers(const cRGBABlock* image, const cToolSpanContext& context) {
    return image && image->HasPixels() && image->mWidth >= context.mWidth && image->mHeight >= context.mHeight;
}

bool Covers(const cMask8Block* mask, const cToolSpanContext& context) {
    return mask && mask->HasSamples() && mask->mWidth >= context.mWidth && mask->mHeight >= context.mHeight;
}

// What a per-pixel rule sees: the image pixel, the destination pixel, the source pixel (when the mode reads it), the
// stencil and paper bytes (255 when absent) and whether each mask is bound.
struct cDabPixel {
    const cRGBAPixel& I;
    // Refers to the pixel in the destination row, so a write shows at once in later reads of D. A
    // rule that needs the old alpha must take it before writing byte 3.
    cRGBAPixel& D;
    // Null unless the walk was started with needsSource, which only the restore rule does.
    const cRGBAPixel* S;
    int32_t s;
    int32_t p;
};

// Holds references to the caller's image and context, so it must not outlive the kernel call that
// made it.
struct cDabRun {
    const cRGBABlock& image;
    int32_t imageX, imageY;
    const cToolSpanContext& context;
    int32_t x, y, width, height;
    // The opacity as passed in, without clamping; a rule that needs it bounded has to clamp it
    // itself.
    double o;
    const cMask8Block* stencil;
    const cMask8Block* paper;
    bool Masked() const { return stencil || paper; }
};

cDabRun MakeRun(const cRGBABlock& image, int32_t imageX, int32_t imageY, const cToolSpanContext& context, int32_t x,
                int32_t y, int32_t width, int32_t height, double opacity) {
    // An undersized mask becomes null here, so later code only tests the pointer and may index a
    // bound mask at any canvas pixel.
    const cMask8Block* stencil = Covers(context.mStencil, context) ? context.mStencil : nullptr;
    const cMask8Block* paper = Covers(context.mDab.mPaper, context) ? context.mDab.mPaper : nullptr;
    return {image, imageX, imageY, context, x, y, width, height, opacity, stencil, paper};
}

// Visits every pixel of the rectangle on the rows the field test keeps, left to right.
template <typename tRule> void ForEachDabPixel(const cDabRun& run, bool needsSource, tRule&& rule) {
    const cToolSpanContext& context = run.context;
    // Tested once before the loops, so a missing or undersized block leaves the whole rectangle
    // untouched rather than part of it.
    if (!Covers(context.mDestination, context) || (needsSource && !Covers(context.mSource, context)))
        return;
    for (int32_t i = 0; i < run.height; ++i) {
        int32_t row = run.y + i;
        // The test takes the canvas row, not the row within the stamp, so which rows are skipped
        // does not shift with the stamp's position.
        if (context.IsRowSkipped(row))
            continue;
        // Only the image has an origin of its own; destination, source and masks share the canvas
        // coordinates.
        const cRGBAPixel* image = run.image.Row(run.imageY + i) + run.imageX;
        cRGBAPixel* destination = context.mDestination->Row(row) + run.x;
        const cRGBAPixel* source = needsSource ? context.mSource->Row(row) + run.x : nullptr;
        const uint8_t* stencil = run.stencil ? run.stencil->Row(row) + run.x : nullptr;
        const uint8_t* paper = run.paper ? run.paper->Row(row) + run.x : nullptr;
        // An absent mask reads as 255, so a rule may multiply by s or p without a branch as long
        // as its divisor counts that factor.
        for (int32_t j = 0; j < run.width; ++j)
            rule(cDabPixel{image[j], destination[j], source ? source + j : nullptr, stencil ? stencil[j] : 255,
                           paper ? paper[j] : 255});
    }
}

// The image's straight colour in double precision: alpha 255 keeps the bytes, otherwise trunc(byte x 255 / A).
void StraightOf(const cRGBAPixel& I, int32_t out[3]) {
    // The caller must have dropped pixels with alpha 0, since alpha is the divisor. Byte 51 under
    // alpha 102 gives 51 x 2.5 = 127.5, cut to 127.
    const uint8_t* b = nBlendArithmetic::Bytes(&I);
    for (int32_t c = 0; c < 3; ++c)
        out[c] = I.a == 255 ? b[c] : int32_t(b[c] * (255.0 / I.a));
}

uint8_t* PixelBytes(cRGBAPixel& p) {
    return nBlendArithmetic::Bytes(&p);
}
const uint8_t* PixelBytes(const cRGBAPixel& p) {
    return nBlendArithmetic::Bytes(&p);
}

// One parameter list for all the kernels keeps them assignable to tToolImageSpanKernel. DAB_RUN
// picks up these parameter names, so it works only inside a function declared with this list.
#define DAB_KERNEL_ARGS                                                                                               \
    const cRGBABlock &image, int32_t imageX, int32_t imageY, const cToolSpanContext &context, int32_t x, int32_t y,   \
        int32_t width, int32_t height, double opacity
#define DAB_RUN MakeRun(image, imageX, imageY, context, x, y, width, height, opacity)

void OverKernel(DAB_KERNEL_ARGS) {
    cDabRun run = DAB_RUN;
    if (!run.Masked()) {
        // Every row is composed, field or not.
        if (!Covers(context.mDestination, context))
            return;
        // Opacity becomes a whole number on a 0-256 scale, and the last two arguments are the
        // pixels left over in each row beside the rectangle.
        ComposeRectOver(context.mDestination->Row(y) + x, image.Row(imageY) + imageX, width, height,
                        int32_t(opacity * 256), context.mDestination->mWidth - width, image.mWidth - width);
        return;
    }
    ForEachDabPixel(run, false, [&](cDabPixel q) {
        if (q.I.a == 0)
            return;
        // l ends up as a fraction, 1 for open masks at full opacity. With stencil 128, no paper
        // and opacity 1 it is 0.502; image alpha 100 then gives u = 0.803, and a destination byte
        // 100 under image byte 20 becomes 80.3 + 10.0, cut to 90.
        double l = run.stencil ? q.s : 255;
        l = run.paper ? q.p * l * kK2 : l / 255;
        l *= run.o;
        if (l == 0)
            return;
        // An opaque image pixel at full strength hides the destination, so it is copied without
        // any rounding.
        if (q.I.a * l == 255) {
            q.D = q.I;
            return;
        }
        double u = 1 - q.I.a * l / 255;
        uint8_t* d = PixelBytes(q.D);
        const uint8_t* i = PixelBytes(q.I);
        for (int32_t c = 0; c < 4; ++c)
            d[c] = l != 1 ? ClampedByte(int64_t(d[c] * u + i[c] * l)) : ClampedByte(int64_t(d[c] * u) + i[c]);
    });
}

// Fills only the part of the destination pixel that its alpha leaves open. With destination alpha
// 155 the room is 100, so at full opacity m = 100 / 255 = 0.392, and image byte 100 adds 39.
void BehindKernel(DAB_KERNEL_ARGS) {
    cDabRun run = DAB_RUN;
    ForEachDabPixel(run, false, [&](cDabPixel q) {
        if (q.D.a == 255)
            return;
        double m;
        if (!run.Masked()) {
            m = (255 - q.D.a) * (run.o / 255);
        } else {
            // The masked branch first cuts the opacity to a whole level and then narrows it by the
            // stencil: opacity 1 gives 256, and stencil 128 turns that into 128.
            int32_t l = int32_t(run.o * 256);
            if (run.stencil)
                l = (l * q.s) >> 8;
            m = double((255 - q.D.a) * l);
            m = run.paper ? m * q.p * kK3 : m * kK2;
            if (m == 1) {
                q.D = q.I;
                return;
            }
        }
        if (m == 0)
            return;
        uint8_t* d = PixelBytes(q.D);
        const uint8_t* i = PixelBytes(q.I);
        for (int32_t c = 0; c < 4; ++c)
            d[c] = ClampedByte(d[c] + int64_t(i[c] * m));
    });
}

// The masked strength shared by light, shade, multiply and screen: s (or 255) scaled by the paper and the opacity.
double MaskedWeight(const cDabRun& run, const cDabPixel& q) {
    // The result is a fraction, not a byte: stencil 128 without paper at opacity 0.5 gives 128 x
    // 0.5 / 255 = 0.251.
    double w = run.stencil ? q.s : 255;
    return run.paper ? q.p * w * (run.o * kK2) : w * (run.o / 255);
}

// Adds one amount to all four channels; the image counts only through its alpha, not its colour.
// Image alpha 100 over destination alpha 200 at full opacity gives 78, so byte 10 becomes 88 and
// the alpha stops at 255.
void LightKernel(DAB_KERNEL_ARGS) {
    cDabRun run = DAB_RUN;
    ForEachDabPixel(run, false, [&](cDabPixel q) {
        if (q.I.a == 0)
            return;
        // Computed once before the channel loop, because the loop overwrites the destination alpha
        // that goes into it.
        int64_t v;
        if (!run.Masked()) {
            v = int64_t(q.D.a * (run.o / 255) * q.I.a);
        } else {
            double w = MaskedWeight(run, q);
            if (w == 0)
                return;
            v = Div255(int32_t(int64_t(q.I.a * w) * q.D.a));
        }
        uint8_t* d = PixelBytes(q.D);
        for (int32_t c = 0; c < 4; ++c)
            d[c] = ClampedByte(std::min<int64_t>(d[c] + v, 255));
    });
}

// The counterpart of light: one amount is taken off the three colour channels and alpha stays.
// Unmasked, image alpha 100 over destination alpha 200 at opacity 0.5 gives 39, so byte 60 becomes
// 21; smaller bytes stop at 0.
void ShadeKernel(DAB_KERNEL_ARGS) {
    cDabRun run = DAB_RUN;
    ForEachDabPixel(run, false, [&](cDabPixel q) {
        if (q.I.a == 0)
            return;
        int64_t k;
        if (!run.Masked()) {
            k = int64_t(q.I.a * q.D.a * run.o / 255);
        } else {
            double w = MaskedWeight(run, q);
            if (w == 0)
                return;
            k = int64_t(q.I.a * w);
        }
        uint8_t* d = PixelBytes(q.D);
        for (int32_t c = 0; c < 3; ++c)
            d[c] = ClampedByte(d[c] - k);
    });
}

// Scales all four bytes by the same factor, so colour and alpha shrink together and the pixel
// stays premultiplied. Image alpha 51 at full opacity leaves l = 0.8, and destination alpha 204
// becomes 163.
void EraseKernel(DAB_KERNEL_ARGS) {
    cDabRun run = DAB_RUN;
    ForEachDabPixel(run, false, [&](cDabPixel q) {
        if (q.I.a == 0)
            return;
        double l;
        if (!run.Masked()) {
            l = 1 - run.o / 255 * q.I.a;
        } else {
            // s is 255 without a stencil, so the paper-only case goes through the same product.
            double m = q.I.a * double(q.s);
            l = 1 - (run.paper ? q.p * m * (run.o * kK3) : run.o * kK2 * m);
        }
        // An opacity above 1 can push l below 0, which clears the pixel just as an exact 0 does.
        if (l <= 0) {
            q.D = {};
            return;
        }
        uint8_t* d = PixelBytes(q.D);
        for (int32_t c = 0; c < 4; ++c)
            d[c] = ClampedByte(int64_t(d[c] * l));
    });
}

// Blends the colour channels toward the result of TransferHue and keeps the destination alpha. An
// empty destination pixel has no colour to change and is skipped.
void TintKernel(DAB_KERNEL_ARGS) {
    cDabRun run = DAB_RUN;
    ForEachDabPixel(run, false, [&](cDabPixel q) {
        if (q.I.a == 0 || q.D.a == 0)
            return;
        double w = run.stencil ? q.s : 255;
        w = run.paper ? q.p * w * kK2 : w / 255;
        w *= run.o;
        if (w == 0)
            return;
        cRGBAPixel n = TransferHue(q.I, q.D);
        // Multiplying by the image alpha moves the weight from 0-1 to 0-255. Alpha 255 at opacity
        // 0.5 gives 127.5, cut to 127 for the blend.
        w *= q.I.a;
        if (w == 255) {
            q.D = n;
            return;
        }
        int32_t k = int32_t(w);
        q.D.b = ClampedByte(Blend255(q.D.b, n.b, k));
        q.D.g = ClampedByte(Blend255(q.D.g, n.g, k));
        q.D.r = ClampedByte(Blend255(q.D.r, n.r, k));
    });
}

// Takes hue and saturation from the image pixel and lightness from the destination pixel, then
// blends the colour channels toward that mix. Both alphas must be non-zero, because each pixel is
// divided by its alpha before the conversion.
void ColorizeKernel(DAB_KERNEL_ARGS) {
    cDabRun run = DAB_RUN;
    ForEachDabPixel(run, false, [&](cDabPixel q) {
        if (q.I.a == 0 || q.D.a == 0)
            return;
        float m = run.stencil ? float(q.s) : 255.0f;
        m = run.paper ? float(q.p) * m / 65025.0f : m / 255.0f;
        m *= float(run.o);
        if (m == 0)
            return;
        cRGBAPixel n = q.D;
        float ia = float(q.I.a);
        double h, sat, l;
        RGBToHSL(float(q.I.r) / ia, float(q.I.g) / ia, float(q.I.b) / ia, &h, &sat, &l);
        // Both sides are narrowed to float before the comparison below, so differences beyond
        // float precision do not count as another hue.
        float hf = float(h), sf = float(sat);
        // A grey image pixel has no hue to give, so n stays equal to the destination and the blend
        // has the same colour on both sides.
        if (sf != 0) {
            float inverse = 1.0f / float(q.D.a);
            double h2, sat2, l2;
            RGBToHSL(float(q.D.r) * inverse, float(q.D.g) * inverse, float(q.D.b) * inverse, &h2, &sat2, &l2);
            // When hue and saturation already match, the trip through HSL is skipped, since the
            // truncation on the way back could lower a byte.
            if (hf != float(h2) || sf != float(sat2)) {
                double r, g, b;
                HSLToRGB(hf, sf, float(l2), &r, &g, &b);
                float da = float(q.D.a);
                // The converted colour is straight, so multiplying by the destination alpha makes
                // it premultiplied again.
                n = {ClampedByte(int64_t(da * float(b))), ClampedByte(int64_t(da * float(g))),
                     ClampedByte(int64_t(da * float(r))), q.D.a};
            }
        }
        m *= ia;
        if (m == 255) {
            q.D = n;
            return;
        }
        int32_t k = int32_t(m);
        q.D.b = ClampedByte(Blend255(q.D.b, n.b, k));
        q.D.g = ClampedByte(Blend255(q.D.g, n.g, k));
        q.D.r = ClampedByte(Blend255(q.D.r, n.r, k));
    });
}

// The opacity on the 0-256 scale, narrowed by the stencil and the paper with the rounded division.
int32_t MaskedLevel(const cDabRun& run, const cDabPixel& q, int32_t level) {
    // Each mask has its own division, so the level is a whole number after every step. Level 256
    // under paper 200 alone gives 51200 / 255, rounded to 201.
    if (run.stencil)
        level = Div255(level * q.s);
    if (run.paper)
        level = Div255(level * q.p);
    return level;
}

void AddDabKernel(DAB_KERNEL_ARGS) {
    cDabRun run = DAB_RUN;
    // Clamping here keeps an out-of-range opacity from making the products below negative or too
    // large.
    int32_t level = std::clamp(int32_t(opacity * 256), 0, 256);
    ForEachDabPixel(run, false, [&](cDabPixel q) {
        if (IsZero(q.I))
            return;
        int32_t l = MaskedLevel(run, q, level);
        uint8_t* d = PixelBytes(q.D);
        const uint8_t* i = PixelBytes(q.I);
        for (int32_t c = 0; c < 4; ++c)
            d[c] = ClampedByte(std::min(d[c] + ((l * i[c]) >> 8), 255));
    });
}

// Subtracts the image's complement, alpha minus colour byte, so a channel as bright as its alpha
// takes nothing off. Level 256 with destination alpha 200 gives m = 200; image alpha 100 and byte
// 20 then take off 200 x 80 / 255 = 63, and 100 becomes 37.
void SubKernel(DAB_KERNEL_ARGS) {
    cDabRun run = DAB_RUN;
    int32_t level = std::clamp(int32_t(opacity * 256), 0, 256);
    ForEachDabPixel(run, false, [&](cDabPixel q) {
        if (q.I.a == 0)
            return;
        int32_t m = MaskedLevel(run, q, (level * q.D.a) >> 8);
        uint8_t* d = PixelBytes(q.D);
        const uint8_t* i = PixelBytes(q.I);
        for (int32_t c = 0; c < 3; ++c) {
            // Adding 128 and folding in the high byte divides by 255 with rounding, without a real
            // division.
            int32_t t = m * (q.I.a - i[c]) + 128;
            d[c] = ClampedByte(std::max(d[c] - ((t + (t >> 8)) >> 8), 0));
        }
    });
}

// Moves the destination back toward the source pixel, with the image alpha as weight; the image's
// colour bytes are not read.
void RestoreDabKernel(DAB_KERNEL_ARGS) {
    cDabRun run = DAB_RUN;
    int32_t level = std::clamp(int32_t(opacity * 256), 0, 256);
    ForEachDabPixel(run, true, [&](cDabPixel q) {
        if (q.I.a == 0)
            return;
        uint8_t* d = PixelBytes(q.D);
        const uint8_t* s = PixelBytes(*q.S);
        if (!run.Masked()) {
            // Level 256 with alpha 255 gives exactly 255, the full weight of the blend.
            int32_t u = (level * q.I.a) >> 8;
            for (int32_t c = 0; c < 4; ++c)
                d[c] = ClampedByte(Blend255(d[c], s[c], u));
            return;
        }
        double v = q.I.a * run.o * q.s;
        v = run.paper ? v * q.p * kK3 : v * kK2;
        if (v == 0)
            return;
        // The difference is signed and its product is truncated toward zero, so with v up to 1 the
        // byte moves toward the source without passing it.
        for (int32_t c = 0; c < 4; ++c)
            d[c] = ClampedByte(d[c] + int64_t((s[c] - d[c]) * v));
    });
}

// Multiply (screen false) and screen (screen true) share the weight; only the channel rule differs.
void MultiplyOrScreen(const cDabRun& run, bool screen) {
    ForEachDabPixel(run, false, [&](cDabPixel q) {
        if (q.I.a == 0 || q.D.a == 0)
            return;
        double w;
        if (!run.Masked()) {
            // The weight holds two divisions by 255, one for the image alpha and one for the
            // colour byte e[c] that multiplies it below.
            w = q.I.a * kK2 * run.o;
        } else {
            double m = MaskedWeight(run, q);
            if (m == 0)
                return;
            w = q.I.a * m * kK2;
        }
        // The weight already contains the image alpha, so the colour must be straight or alpha
        // would count twice.
        int32_t e[3];
        StraightOf(q.I, e);
        uint8_t* d = PixelBytes(q.D);
        // Screen measures the distance to the destination alpha, which is white for a
        // premultiplied pixel. With image byte 51, destination byte 100 and alpha 200 at full
        // weight, multiply gives 100 - 80 = 20 and screen gives 100 + 20 = 120.
        for (int32_t c = 0; c < 3; ++c)
            d[c] = screen ? ClampedByte(d[c] + int64_t((q.D.a - d[c]) * e[c] * w))
                          : ClampedByte(d[c] + int64_t((e[c] - 255) * d[c] * w));
    });
}

void MultiplyKernel(DAB_KERNEL_ARGS) {
    MultiplyOrScreen(DAB_RUN, false);
}

void ScreenKernel(DAB_KERNEL_ARGS) {
    MultiplyOrScreen(DAB_RUN, true);
}

// Paints the context's colour through the image alpha, ignoring the image's own colour. Without a
// colour in the context, an all-zero pixel is used.
void ColorMaskKernel(DAB_KERNEL_ARGS) {
    cDabRun run = DAB_RUN;
    cRGBAPixel k = context.mColour ? *context.mColour : cRGBAPixel{};
    double f = opacity / 255;
    ForEachDabPixel(run, false, [&](cDabPixel q) {
        if (q.I.a == 0)
            return;
        uint8_t* d = PixelBytes(q.D);
        const uint8_t* kc = PixelBytes(k);
        if (!run.Masked()) {
            double w = q.I.a * f;
            if (w == 1) {
                q.D = k;
                return;
            }
            for (int32_t c = 0; c < 3; ++c)
                d[c] = ClampedByte(d[c] + int64_t((kc[c] - d[c]) * w));
            d[3] = ClampedByte(d[3] + int64_t((255 - d[3]) * w));
            return;
        }
        int32_t u = q.p;
        // v is a byte weight: image alpha 255 and stencil 128 without paper at opacity 1 give 128.
        int64_t v = run.stencil ? int64_t(q.I.a * q.s * u * f / 255) : int64_t(q.I.a * u * f);
        if (v == 255) {
            q.D = k;
            return;
        }
        if (v == 0)
            return;
        // An opacity above 1 can carry v past 255, beyond the range of a blend weight.
        int32_t vv = int32_t(std::clamp<int64_t>(v, 0, 255));
        for (int32_t c = 0; c < 3; ++c)
            d[c] = ClampedByte(Blend255(d[c], kc[c], vv));
        d[3] = ClampedByte(Blend255(d[3], 255, vv));
    });
}

void DiffKernel(DAB_KERNEL_ARGS) {
    cDabRun run = DAB_RUN;
    int32_t level = std::clamp(int32_t(opacity * 256), 0, 256);
    ForEachDabPixel(run, false, [&](cDabPixel q) {
        if (IsZero(q.I))
            return;
        int32_t h = MaskedLevel(run, q, level);
        const uint8_t* i = PixelBytes(q.I);
        int32_t p[4];
        for (int32_t c = 0; c < 4; ++c)
            p[c] = (h * i[c]) >> 8;
        uint8_t* d = PixelBytes(q.D);
        // This branch implies a non-zero destination alpha, which the division below needs.
        if (p[3] < q.D.a) {
            // f is the share of the destination that fills the alpha left over by the image, on a
            // 0-256 scale. Scaled image alpha 100 over destination alpha 200 gives f = 128, so
            // image byte 20 over destination byte 100 gives 20 + 50 = 70, while alpha stays 200.
            int32_t f = ((q.D.a - p[3]) << 8) / q.D.a;
            int32_t da = q.D.a;
            for (int32_t c = 0; c < 3; ++c)
                d[c] = ClampedByte(std::min(p[c] + ((f * d[c]) >> 8), 255));
            d[3] = ClampedByte(std::min(p[3] + ((da * f) >> 8), 255));
        } else {
            for (int32_t c = 0; c < 4; ++c)
                d[c] = ClampedByte(p[c]);
        }
    });
}

// Lighten and darken start each row from the source, so repeated stamps in one stroke do not accumulate.
void LightenOrDarken(const cDabRun& run, tBlendSpanKernel kernel) {
    const cToolSpanContext& context = run.context;
    if (!Covers(context.mDestination, context) || !Covers(context.mSource, context))
        return;
    // The span kernels get the opacity on a 0-255 scale, unlike the 0-256 levels above: 0.5
    // becomes 127.
    int32_t level = int32_t(run.o * 255);
    for (int32_t i = 0; i < run.height; ++i) {
        int32_t row = run.y + i;
        if (context.IsRowSkipped(row))
            continue;
        cRGBAPixel* d = context.mDestination->Row(row) + run.x;
        const cRGBAPixel* s = context.mSource->Row(row) + run.x;
        // The copy must come before the kernel, which blends in place. It also discards whatever
        // an earlier stamp left in this part of the row.
        CopyPixels32(d, s, run.width);
        kernel(run.image.Row(run.imageY + i) + run.imageX, d, run.width, level);
        if (!run.stencil)
            continue;
        const uint8_t* st = run.stencil->Row(row) + run.x;
        for (int32_t j = 0; j < run.width; ++j) {
            uint8_t* db = PixelBytes(d[j]);
            const uint8_t* sb = PixelBytes(s[j]);
            // Stencil 0 gives back the source byte and 255 keeps the blended one.
            for (int32_t c = 0; c < 4; ++c)
                db[c] = ClampedByte(Blend255(sb[c], db[c], st[j]));
        }
    }
}

void LightenKernel(DAB_KERNEL_ARGS) {
    LightenOrDarken(DAB_RUN, BlendSpanLighten);
}

void DarkenKernel(DAB_KERNEL_ARGS) {
    LightenOrDarken(DAB_RUN, BlendSpanDarken);
}

#undef DAB_KERNEL_ARGS
#undef DAB_RUN

} // namespace

tToolImageSpanKernel GetToolImageSpanKernel(int32_t mode) {
    switch (mode) {
    case 2: return BehindKernel;
    case 3: return LightKernel;
    case 4: return ShadeKernel;
    case 6: return EraseKernel;
    case 7: return TintKernel;
    case 8: return ColorizeKernel;
    case 21:
        return AddDabKernel;
    case 22: return SubKernel;
    case 23:
        return RestoreDabKernel;
    case 24: return MultiplyKernel;
    case 25: return ScreenKernel;
    case 34: return ColorMaskKernel;
    case 38: return DiffKernel;
    case 43: return LightenKernel;
    case 44: return DarkenKernel;
    // Over has no case of its own, so mode 0 and unlisted numbers both end here.
    default: return OverKernel;
    }
}

void RunToolImageSpanKernel(const cRGBABlock& image, int32_t imageX, int32_t imageY, const cToolSpanContext& context,
                            int32_t x, int32_t y, int32_t width, int32_t height, double opacity,
                            tToolImageSpanKernel kernel) {
    if (!kernel || !image.HasPixels())
        return;
    // The right edge is cut while x is still the caller's value; cutting after x moved to 0 would
    // keep too many columns. The sum is taken in 64 bits so that a large x cannot overflow it.
    if (int64_t(x) + width > context.mWidth)
        width = context.mWidth - x;
    // With x = -2 and width 4 the image origin moves right by 2 and two columns remain, starting
    // at canvas column 0.
    if (x < 0) {
        imageX -= x;
        width += x;
        x = 0;
    }
    if (int64_t(y) + height > context.mHeight)
        height = context.mHeight - y;
    if (y < 0) {
        imageY -= y;
        height += y;
        y = 0;
    }
    // The caller keeps the image over the rectangle; a rectangle reaching outside it is cut rather than read past.
    assert(imageX >= 0 && imageY >= 0 && int64_t(imageX) + width <= image.mWidth &&
           int64_t(imageY) + height <= image.mHeight);
    // With asserts compiled out, a negative image origin drops the whole stamp.
    if (imageX < 0 || imageY < 0)
        return;
    width = int32_t(std::min<int64_t>(width, int64_t(image.mWidth) - imageX));
    height = int32_t(std::min<int64_t>(height, int64_t(image.mHeight) - imageY));
    // A rectangle wholly off the canvas arrives here with a zero or negative size, so this one
    // test rejects it.
    if (width > 0 && height > 0)
        kernel(image, imageX, imageY, context, x, y, width, height, opacity);
}

// Maps each image channel linearly from the image's range to the destination's. Image {10, 50, 30}
// over destination {100, 40, 200} spreads 40 to 200 and gives {40, 200, 120}.
cRGBAPixel TransferHue(cRGBAPixel image, cRGBAPixel destination) {
    const uint8_t* i = nBlendArithmetic::Bytes(&image);
    const uint8_t* d = nBlendArithmetic::Bytes(&destination);
    int32_t iMax = std::max({i[0], i[1], i[2]}), iMin = std::min({i[0], i[1], i[2]});
    int32_t dMax = std::max({d[0], d[1], d[2]}), dMin = std::min({d[0], d[1], d[2]});
    // A zero image range would divide by zero below, and a zero destination range leaves nothing
    // to spread.
    if (iMax == iMin || dMax == dMin)
        return destination;
    cRGBAPixel result = destination;
    uint8_t* r = nBlendArithmetic::Bytes(&result);
    for (int32_t c = 0; c < 3; ++c)
        r[c] = uint8_t(dMin + ((dMax - dMin) * (i[c] - iMin)) / (iMax - iMin));
    return result;
}
