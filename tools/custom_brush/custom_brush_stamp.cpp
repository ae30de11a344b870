/*
 * Chooses the frame an animated brush shows, recolours frames for the stamp modes 2, 3 and 4, and
 * samples a brush image with an outline. The frame functions keep no state of their own: the
 * caller passes the current index and the ping-pong flag and stores what comes back, though random
 * steps advance the generator behind RuntimeRand. Recolouring goes row by row from premultiplied
 * input to premultiplied output. The outline settings live in two globals, so SetBrushOutline has
 * to run before OutlineBrushSampler is used for a new outline.
 */
#include "tools/custom_brush/custom_brush_stamp.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/color_space.h"
#include "foundation/random.h"
#include "image/pixel_conversion.h"
#include "shell/input_queue.h"

namespace {

// The sampler's signature has no room for the outline, so its width and colour are kept here
// between SetBrushOutline and the sampling calls.
int32_t gOutlineWidth = 0;
uint32_t gOutlineColour = 0xFF000000u;

// The channel a channel-driven animation mode reads; false when the sample lacks it.
bool AnimationChannel(int32_t anim, const cPenEvent& sample, double& value) {
    const cPenChannel* channel = nullptr;
    switch (anim) {
    case 6:
        if (sample.pressureValid == 0)
            return false;
        value = sample.pressure;
        return true;
    case 7:
        channel = &sample.speed;
        break;
    case 8:
        channel = &sample.direction;
        break;
    case 9:
        channel = &sample.azimuth;
        break;
    case 10:
        channel = &sample.spare1;
        break;
    case 11:
        channel = &sample.twist;
        break;
    case 12:
        channel = &sample.altitude;
        break;
    default:
        return false;
    }
    if (channel->valid == 0)
        return false;
    value = channel->value;
    return true;
}

// Neither end frame is shown twice in a row: with 4 frames, frame 3 going forwards sets backwards
// and gives 2, and frame 0 going backwards clears it and gives 1.
int32_t PingPongFrame(int32_t current, int32_t count, int32_t& backwards) {
    if (backwards == 0) {
        if (current + 1 < count)
            return current + 1;
        backwards = 1;
        return std::max(current - 1, 0);
    }
    if (current > 0)
        return current - 1;
    backwards = 0;
    return std::min(1, count - 1);
}

// The count must not be 0; both callers have already returned for counts below 2.
int32_t RandomFrame(int32_t count) {
    return RuntimeRand() % count;
}

// x x y / 255 with the rounding of the byte kernels.
int32_t MulStamp255(int32_t x, int32_t y) {
    // Stays in integers and gives x back for y = 255: 191 x 255 + 128 = 48833, plus 190 is 49023,
    // and shifted by 8 that is 191.
    const int32_t e = x * y + 128;
    return (e + (e >> 8)) >> 8;
}

uint8_t ClampStampByte(int32_t v) {
    return uint8_t(std::clamp(v, 0, 255));
}

} // namespace

int32_t ChannelAnimationFrame(int32_t anim, bool invert, const cPenEvent& sample, int32_t count, int32_t current) {
    double v = 0.0;
    if (count < 2 || !AnimationChannel(anim, sample, v))
        return current;
    if (invert)
        v = 1.0 - v;
    const double frame = v * double(count - 1);
    // Written as a negated comparison so that a NaN channel value ends at frame 0 too, instead of
    // reaching the integer conversion.
    if (!(frame > 0.0))
        return 0;
    return std::min(int32_t(frame), count - 1);
}

bool FadeAllowsAnimationFrame(const cPenEvent& sample, int32_t current, int32_t count) {
    if (count < 2)
        return true;
    // A sample without fade counts as not faded, which lets every valid frame index through.
    const double t = sample.fade.valid != 0 ? sample.fade.value : 0.0;
    return 1.0 - t >= double(current) / double(count - 1);
}

int32_t NextDabFrame(int32_t anim, int32_t current, int32_t count, int32_t& backwards) {
    if (count < 2)
        return current;
    switch (anim) {
    case 1:
    case 2:
    case 16:
        return std::min(current + 1, count - 1);
    case 3:
    case 13:
    case 14:
        return (current + 1) % count;
    case 4:
        return PingPongFrame(current, count, backwards);
    case 5:
        return RandomFrame(count);
    default:
        return current;
    }
}

int32_t NextFrameOutsideStroke(int32_t anim, int32_t current, int32_t count, int32_t& backwards) {
    if (count < 2)
        return current;
    // Differs from NextDabFrame in the modes 13, 14 and 15, which jump to a random frame here
    // instead of wrapping or holding.
    switch (anim) {
    case 1:
    case 2:
    case 16:
        return std::min(current + 1, count - 1);
    case 3:
        return (current + 1) % count;
    case 4:
        return PingPongFrame(current, count, backwards);
    case 5:
    case 13:
    case 14:
    case 15:
        return RandomFrame(count);
    default:
        return current;
    }
}

bool StampModeRecolours(int32_t stamp) {
    return stamp == 2 || stamp == 3 || stamp == 4;
}

bool RecolourStampFrame(int32_t stamp, const cRGBABlock& frame, cRGBAPixel aPen, cRGBAPixel bPen, cRGBABlock& out) {
    if (!StampModeRecolours(stamp) || !frame.HasPixels() || !out.HasPixels() || out.Width() != frame.Width() ||
        out.Height() != frame.Height())
        return false;
    // Mode 4 is mode 2 with light and dark exchanged. The pens are passed by value, so the
    // caller's colours stay as they are.
    if (stamp == 4)
        std::swap(aPen, bPen);
    double hue = 0.0;
    double saturation = 0.0;
    double lightness = 0.0;
    if (stamp == 3)
        RGBToHSL(aPen.r / 256.0, aPen.g / 256.0, aPen.b / 256.0, &hue, &saturation, &lightness);
    const int32_t width = frame.Width();
    std::vector<cRGBAPixel> row(size_t(std::max(width, 1)));
    for (int32_t y = 0; y < frame.Height(); ++y) {
        // The colours have to be straight here: premultiplied ones would make a translucent pixel
        // look darker than it is and shift its place between the two pens.
        UnpremultiplySpan(frame.Row(y), row.data(), width);
        for (cRGBAPixel& p : row) {
            if (p.a == 0) {
                p = cRGBAPixel{};
                continue;
            }
            if (stamp == 3) {
                double h = 0.0;
                double s = 0.0;
                double l = 0.0;
                RGBToHSL(p.r / 256.0, p.g / 256.0, p.b / 256.0, &h, &s, &l);
                double r = 0.0;
                double g = 0.0;
                double b = 0.0;
                // Of the pen's saturation only zero or not zero matters: a grey pen gives a grey
                // brush, a coloured one leaves the pixel its own saturation.
                HSLToRGB(hue, saturation != 0.0 ? s : 0.0, l, &r, &g, &b);
                p.r = ClampStampByte(int32_t(r * 255.0));
                p.g = ClampStampByte(int32_t(g * 255.0));
                p.b = ClampStampByte(int32_t(b * 255.0));
                continue;
            }
            const int32_t luminance = (p.b + 2 * p.g + p.r) >> 2;
            auto spread = [luminance](uint8_t light, uint8_t dark) {
                // The difference is negative when the light pen is darker. With luminance 200,
                // light 0 and dark 255 the shifts round down to -200, so the result is 55.
                const int32_t e = luminance * (int32_t(light) - int32_t(dark)) + 128;
                return ClampStampByte(int32_t(dark) + ((e + (e >> 8)) >> 8));
            };
            p.r = spread(aPen.r, bPen.r);
            p.g = spread(aPen.g, bPen.g);
            p.b = spread(aPen.b, bPen.b);
        }
        PremultiplySpan(row.data(), out.Row(y), width);
    }
    return true;
}

cRGBAPixel OutlineBrushPixel(const cRGBABlock& image, double x, double y, int32_t width, uint32_t colour) {
    const int32_t w = image.Width();
    const int32_t h = image.Height();
    if (!image.HasPixels() || w <= 0 || h <= 0)
        return cRGBAPixel{};
    if (width <= 0) {
        const int32_t i = int32_t(x);
        const int32_t j = int32_t(y);
        return i >= 0 && j >= 0 && i < w && j < h ? image.At(i, j) : cRGBAPixel{};
    }
    // Stretches the canvas over the image plus its border: for a 5-pixel image and width 1, x from
    // 0 to 5 maps to -1 to 6.
    const int32_t i = int32_t(x / w * (w + 2 * width) - width);
    const int32_t j = int32_t(y / h * (h + 2 * width) - width);
    const cRGBAPixel f = i >= 0 && j >= 0 && i < w && j < h ? image.At(i, j) : cRGBAPixel{};
    if (f.a == 255)
        return f;
    // The search covers a square reaching width pixels each way, cut to the image. The range comes
    // out empty when the point lies farther outside than the width.
    const int32_t left = std::max(i - width, 0);
    const int32_t right = std::min(i + width, w - 1);
    const int32_t top = std::max(j - width, 0);
    const int32_t bottom = std::min(j + width, h - 1);
    if (left > right || top > bottom)
        return cRGBAPixel{};
    int32_t most = 0;
    for (int32_t yy = top; yy <= bottom && most < 255; ++yy) {
        const cRGBAPixel* row = image.Row(yy);
        for (int32_t xx = left; xx <= right && most < 255; ++xx)
            most = std::max<int32_t>(most, row[xx].a);
    }
    // The outline gets what the pixel's own alpha leaves free, scaled by the strongest alpha
    // nearby: alpha 64 beside an opaque pixel leaves 191, so an opaque outline brings the sum to
    // 255.
    const int32_t r = MulStamp255(255 - f.a, most);
    const cRGBAPixel k = ArgbPixel(colour);
    cRGBAPixel result;
    result.r = ClampStampByte(f.r + MulStamp255(k.r, r));
    result.g = ClampStampByte(f.g + MulStamp255(k.g, r));
    result.b = ClampStampByte(f.b + MulStamp255(k.b, r));
    result.a = ClampStampByte(f.a + MulStamp255(k.a, r));
    return result;
}

void SetBrushOutline(int32_t width, uint32_t colour) {
    gOutlineWidth = width;
    gOutlineColour = colour;
}

void OutlineBrushSampler(cRGBAPixel* out, const cRGBABlock* image, double x, double y) {
    if (out == nullptr)
        return;
    *out = image != nullptr ? OutlineBrushPixel(*image, x, y, gOutlineWidth, gOutlineColour) : cRGBAPixel{};
}
