// fuzz-deps: corvana_image corvana_foundation
// Perspective mapping takes its corners from effects, tools and scripts: any quadrilateral, degenerate, crossed,
// huge or not made of numbers, must map without reading or writing outside the images, and an untiled mapping that
// does not clear must leave every pixel outside the corners' bounding box alone. The pixel sources and the projective
// matrices are driven through the same geometry.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "image/blending_modes.h"
#include "image/mask_block.h"
#include "image/perspective_map.h"
#include "image/pixel_source.h"
#include "image/quad_mapping.h"

namespace {

// Destination images and the mask output are made in this size, and CheckOutsideUntouched loops
// over these bounds, so an image passed to it must be exactly this large.
constexpr int32_t kWidth = 29;
constexpr int32_t kHeight = 23;
// Source pixels end in 90, 255, so none of them equals this marker and a plain copy of one over it
// shows.
const cRGBAPixel kMarker{1, 2, 3, 4};

// Hands out the input in order without copying it, so the bytes must outlive the reader. Past the
// end it yields zeros: a short input still fills three quads, the missing corners falling on 0, 0.
class cReader {
public:
    cReader(const uint8_t* data, size_t size) : mData(data), mSize(size) {}
    uint8_t Byte() { return mAt < mSize ? mData[mAt++] : 0; }
    // Either a raw double (anything, NaN and infinities included) or a small coordinate in quarter pixels.
    double Coordinate(bool raw) {
        if (raw) {
            uint8_t bytes[8] = {};
            for (uint8_t& b : bytes)
                b = Byte();
            double value;
            std::memcpy(&value, bytes, sizeof value);
            return value;
        }
        // The cast to int16_t makes half of the patterns negative, and % keeps the sign, so
        // results run from -99.75 to 99.75. For example -1001 leaves -201, which gives -50.25.
        const int32_t v = int16_t(uint16_t(Byte()) | uint16_t(Byte()) << 8);
        return (v % 400) / 4.0;
    }
    // Takes 16 bytes for small coordinates and 64 for raw ones, x before y, corner by corner.
    void Quad(cPoint2D (&q)[4], bool raw) {
        for (cPoint2D& p : q) {
            p.x = Coordinate(raw);
            p.y = Coordinate(raw);
        }
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mAt = 0;
};

// An opaque gradient in which every pixel differs. The largest products, 30 * 6 = 180 and 40 * 4 =
// 160, fit a byte.
std::unique_ptr<cRGBABlock> Source() {
    auto image = std::make_unique<cRGBABlock>(7, 5);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 7; ++x)
            image->At(x, y) = {uint8_t(30 * x), uint8_t(40 * y), 90, 255};
    return image;
}

void CheckOutsideUntouched(const cRGBABlock& image, const cPoint2D (&q)[4]) {
    double minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
    for (const cPoint2D& p : q) {
        // With a NaN or infinite corner there is no usable bounding box, so nothing is checked.
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            return;
        minX = std::fmin(minX, p.x);
        maxX = std::fmax(maxX, p.x);
        minY = std::fmin(minY, p.y);
        maxY = std::fmax(maxY, p.y);
    }
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            // Leaves about a pixel of slack for edge coverage. With x corners from 5.5 to 10.25,
            // columns 4 to 11 may change, while columns up to 3 and from 12 on must keep the
            // marker.
            const bool outside = x + 1 < std::floor(minX) || x > std::floor(maxX) + 1 || y + 1 < std::floor(minY) ||
                                 y > std::floor(maxY) + 1;
            if (outside && !(image.At(x, y) == kMarker))
                std::abort();
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // At most 195 bytes are used: three for the choices and 64 for each of three raw quads.
    if (size < 4 || size > 1024)
        return 0;
    cReader in(data, size);
    const uint8_t kind = in.Byte() % 8;
    const uint8_t flags = in.Byte();
    const bool raw = (flags & 1) != 0;
    // The remainders also take in the higher bits, so the settings overlap. Flags 0x2A give small
    // coordinates, antiAliasing 21 % 3 = 0, rowSelection 5 % 3 = 2, clearing on and tiling off.
    const int32_t antiAliasing = (flags >> 1) % 3;
    const int32_t rowSelection = (flags >> 3) % 3;
    const bool clearOutside = (flags & 0x20) != 0;
    const bool tiled = (flags & 0x40) != 0;
    const int32_t option = in.Byte();
    // The bounding box check uses p. The quad b serves only the motion blur and, through its first
    // two points, the matrix checks at the end.
    cPoint2D p[4], s[4], b[4];
    in.Quad(p, raw);
    in.Quad(s, raw);
    in.Quad(b, raw);

    // Built once and shared by all later inputs, so a mapping that wrote to it would change what
    // they see.
    static const std::unique_ptr<cRGBABlock> source = Source();
    cRGBABlock destination(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x)
            destination.At(x, y) = kMarker;

    switch (kind) {
    case 0:
        nImage8::cPerspectiveWrappingPixel(source.get(), &destination, s[0], s[1], s[2], s[3], p[0], p[1], p[2], p[3],
                                           antiAliasing, rowSelection, kBlendCopy, 256, clearOutside);
        // Clearing may write beyond the corners, so the marker test holds only without it.
        if (!clearOutside)
            CheckOutsideUntouched(destination, p);
        break;
    case 1:
        // Here the blend mode and amount vary too: option 255 gives mode 15 and amount 256.
        nImage8::cPerspectiveWrappingPixel(source.get(), &destination, p[0], p[1], p[2], p[3], antiAliasing,
                                           rowSelection, option % 30, 1 + option, clearOutside);
        break;
    case 2: {
        // The pixel source classes by their option number, tiled or not.
        std::unique_ptr<nImage8::cPixelSource<cRGBAPixel>> pixels;
        switch (option % 6) {
        case 0:
            pixels = std::make_unique<nImage8::cPixelSourceRGBANearestPoint>(source.get());
            break;
        case 1:
            pixels = std::make_unique<nImage8::cPixelSourceRGBANearestPointTile>(source.get());
            break;
        case 2:
            pixels = std::make_unique<nImage8::cPixelSourceRGBABilinear>(source.get());
            break;
        case 3:
            pixels = std::make_unique<nImage8::cPixelSourceRGBASurface>(source.get());
            break;
        case 4:
            pixels = std::make_unique<nImage8::cPixelSourceRGBATrilinear>(source.get());
            break;
        default:
            pixels = std::make_unique<nImage8::cPixelSourceRGBAMipMap>(source.get());
            break;
        }
        nImage8::cPerspectiveWrappingPixelSource(pixels.get(), &destination, s[0], s[1], s[2], s[3], p[0], p[1], p[2],
                                                 p[3], antiAliasing, rowSelection, kBlendCopy, 256, clearOutside,
                                                 tiled);
        // A tiled mapping may also paint outside the corners, so both flags must be off.
        if (!clearOutside && !tiled)
            CheckOutsideUntouched(destination, p);
        break;
    }
    case 3:
        nImage8::cPerspectiveWrappingPixelTile(source.get(), &destination, p[0], p[1], p[2], p[3], antiAliasing,
                                               rowSelection, kBlendCopy, 256, 1 + option % 3);
        break;
    case 4:
    case 5: {
        // Both byte mappings share this setup, but only kind 4 passes the tiled flag on. The
        // largest mask value is 50 * 4 + 2 = 202.
        cMask8Block mask(5, 3, 1), out(kWidth, kHeight, 1);
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 5; ++x)
                mask.Row(y)[x] = uint8_t(50 * x + y);
        if (kind == 4)
            nImage8::cPerspectiveWrappingByte(&mask, &out, s[0], s[1], s[2], s[3], p[0], p[1], p[2], p[3], antiAliasing,
                                              rowSelection, tiled);
        else
            nImage8::cPerspectiveWrappingByteTile(&mask, &out, s[0], s[1], s[2], s[3], p[0], p[1], p[2], p[3],
                                                  antiAliasing, rowSelection);
        break;
    }
    case 6:
        nImage8::cPerspectiveWrappingMotionBlur(source.get(), &destination, s[0], s[1], s[2], s[3], b[0], b[1], b[2],
                                                b[3], p[0], p[1], p[2], p[3], rowSelection);
        break;
    default: {
        const double corners[8] = {p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y};
        // The two option arguments run from -40 to 215 and from 0 to 255.
        nImage8OBSOLETE::DrawPerspectiveRows(&destination, source.get(), corners, nullptr, nullptr, tiled,
                                             int32_t(option) - 40, int32_t(option), antiAliasing);
        if (!tiled)
            CheckOutsideUntouched(destination, p);
        break;
    }
    }

    // The matrices never hand out values that are not numbers.
    cProjectiveMatrix m;
    // Runs after every kind, on the same quads, however degenerate they are.
    QuadToQuad(m, p, s);
    cPoint2D mapped;
    // MapPoint may refuse a point, and then mapped is not looked at. Only an accepted point must
    // be finite.
    if (m.MapPoint(b[0], mapped) && (!std::isfinite(mapped.x) || !std::isfinite(mapped.y)))
        std::abort();
    // No result is tested here, so the point must come back finite for any corners, NaN included.
    MapPointQuadToQuad(mapped, b[1], s[0], s[1], s[2], s[3], p[0], p[1], p[2], p[3]);
    if (!std::isfinite(mapped.x) || !std::isfinite(mapped.y))
        std::abort();
    return 0;
}
