#include "image/stock_images.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>

#include "image/rgba_block.h"
#include "image/rle_block.h"

namespace {

// The stored pictures are run-length row streams built when the program is compiled, so they live in the program's
// initialised data: a header byte h (signed) followed by one pixel repeated 1 - h times when h < 0, or by h + 1
// literal pixels, each pixel as bytes B, G, R, A (premultiplied).

struct cStockPixel {
    uint8_t b, g, r, a;
    constexpr bool operator==(const cStockPixel&) const = default;
};

constexpr bool InRoundedRect(int x, int y, int width, int height, int radius) {
    int cx = x < radius ? radius : x >= width - radius ? width - radius - 1 : x;
    int cy = y < radius ? radius : y >= height - radius ? height - radius - 1 : y;
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
}

// The logo: a rounded dark tile shaded in bands, with a ring at its left and a bar across it.
constexpr cStockPixel LogoPixel(int x, int y) {
    using namespace nStockImages;
    if (!InRoundedRect(x, y, kLogoWidth, kLogoHeight, 12))
        return {0, 0, 0, 0};
    int dx = x - 36, dy = y - 35;
    int d2 = dx * dx + dy * dy;
    if (d2 <= 24 * 24 && d2 >= 15 * 15 && !(dx > 8 && dy > -10 && dy < 10))
        return {90, 200, 250, 255};
    if (x >= 70 && x < 176 && y >= 30 && y < 41)
        return {240, 240, 240, 255};
    uint8_t shade = uint8_t(60 + (y / 8) * 6);
    return {shade, uint8_t(shade / 2), 30, 255};
}

// The banner: a half-transparent strip shaded in bands with a bright line along its middle.
constexpr cStockPixel BannerPixel(int x, int y) {
    using namespace nStockImages;
    if (y >= kBannerHeight / 2 - 2 && y < kBannerHeight / 2 + 2)
        return {250, 250, 250, 255};
    if (!InRoundedRect(x, y, kBannerWidth, kBannerHeight, 20))
        return {0, 0, 0, 0};
    uint8_t band = uint8_t(100 + (x / 35) * 8);
    return {uint8_t(band / 2), uint8_t(band / 3), uint8_t(band / 4), band};
}

// Codes every pixel of the picture in row order as repeat runs of at most 128 equal pixels and literal runs of single
// pixels. With a null output only the size is counted.
template <typename tPixelOf> constexpr size_t EncodePicture(int width, int height, tPixelOf pixelOf, uint8_t* out) {
    size_t size = 0;
    auto put = [&](uint8_t byte) {
        if (out)
            out[size] = byte;
        ++size;
    };
    int count = width * height;
    int i = 0;
    while (i < count) {
        cStockPixel p = pixelOf(i % width, i / width);
        int run = 1;
        while (run < 128 && i + run < count && pixelOf((i + run) % width, (i + run) / width) == p)
            ++run;
        put(run == 1 ? uint8_t(0) : uint8_t(int8_t(1 - run)));
        put(p.b);
        put(p.g);
        put(p.r);
        put(p.a);
        i += run;
    }
    return size;
}

template <int tWidth, int tHeight, auto tPixelOf> struct cStoredPicture {
    static constexpr size_t kSize = EncodePicture(tWidth, tHeight, tPixelOf, nullptr);
    static constexpr std::array<uint8_t, kSize> Build() {
        std::array<uint8_t, kSize> bytes{};
        EncodePicture(tWidth, tHeight, tPixelOf, bytes.data());
        return bytes;
    }
    static constexpr std::array<uint8_t, kSize> kBytes = Build();
};

using cLogoPicture = cStoredPicture<nStockImages::kLogoWidth, nStockImages::kLogoHeight, LogoPixel>;
using cBannerPicture = cStoredPicture<nStockImages::kBannerWidth, nStockImages::kBannerHeight, BannerPixel>;

// A cleared image with every pixel of the stored stream decoded into it; null when it cannot be allocated or the
// stream does not hold exactly the picture.
cRGBABlock* DecodeStock(int32_t width, int32_t height, const uint8_t* data, size_t size) {
    auto* image = new (std::nothrow) cRGBABlock(width, height);
    if (!image)
        return nullptr;
    if (!image->HasPixels() ||
        DecodeRLEBlock32(data, data + size, image->Pixels(), width * height) != data + size) {
        delete image;
        return nullptr;
    }
    return image;
}

} // namespace

cRGBABlock* CreateStockImage() {
    return DecodeStock(nStockImages::kLogoWidth, nStockImages::kLogoHeight, cLogoPicture::kBytes.data(),
                       cLogoPicture::kSize);
}

cRGBABlock* CreateStockBanner() {
    return DecodeStock(nStockImages::kBannerWidth, nStockImages::kBannerHeight, cBannerPicture::kBytes.data(),
                       cBannerPicture::kSize);
}
