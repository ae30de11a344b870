// fuzz-deps: corvana_image corvana_foundation
// Pixel sources and the shared mip chain take positions and footprints from callers' geometry, which can be anything
// a projection gives: huge, negative, infinite or not a number. Over a random image held in a buffer of exactly its
// size, every source kind and edge rule and every chain sampler must answer any such query without reading outside
// the image, and every answer must stay premultiplied.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/system_info.h"
#include "image/mip_chain.h"
#include "image/pixel_source.h"
#include "image/rgba_block.h"

namespace {

class cReader {
public:
    cReader(const uint8_t* data, size_t size) : mAt(data), mEnd(data + size) {}
    bool Empty() const { return mAt >= mEnd; }
    uint8_t Byte() { return mAt < mEnd ? *mAt++ : 0; }
    int32_t Int16() {
        const int32_t low = Byte();
        return int16_t(uint16_t(low | (Byte() << 8)));
    }
    // Mostly ordinary coordinates (sixteenths of a pixel around the image); sometimes any bit pattern.
    double Real() {
        const uint8_t kind = Byte();
        if (kind < 224)
            return double(Int16()) / 16.0;
        if (kind < 240) {
            const double special[] = {0.0,      -0.0,      1e-300, 65535.0, 65536.0, 1e9, -1e9,    2147483648.0,
                                      INFINITY, -INFINITY, NAN,    1e300,   -1e300,  0.5, 16384.0, 131070.0};
            return special[kind - 224];
        }
        uint8_t bytes[8];
        for (uint8_t& b : bytes)
            b = Byte();
        double value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

private:
    const uint8_t* mAt;
    const uint8_t* mEnd;
};

void CheckPixel(cRGBAPixel p) {
    if (p.b > p.a || p.g > p.a || p.r > p.a)
        std::abort();
}

void CheckPixels(const std::vector<cRGBAPixel>& values, size_t count) {
    for (size_t i = 0; i < count; ++i)
        CheckPixel(values[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 4096)
        return 0;
    cReader in(data, size);
    const int32_t width = 1 + in.Byte() % 24;
    const int32_t height = 1 + in.Byte() % 24;
    const uint8_t choice = in.Byte();
    nOS::SetUseSSE((choice & 1) != 0);
    const int32_t quality = (choice >> 1) % 4;
    const int32_t edge = (choice >> 3) % 6;

    // Exactly width x height pixels: no spare rows for a reader to stray into.
    std::vector<cRGBAPixel> pixels(size_t(width) * height);
    const uint8_t seed = in.Byte();
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t a = uint8_t(seed * 37 + i * 91);
        auto channel = [&](int32_t salt) { return a == 0 ? uint8_t(0) : uint8_t((seed + i * salt) % (a + 1)); };
        pixels[i] = {channel(13), channel(29), channel(53), a};
    }
    cRGBABlock image = cRGBABlock::ConstructWrapping(pixels.data(), width, height, 1);

    std::unique_ptr<nImage8::cPixelSourceRGBA> source(nImage8::CreatePixelSource(&image, quality, edge));
    if (!source)
        return 0;
    auto* mipmap = dynamic_cast<nImage8::cPixelSourceRGBAMipMap*>(source.get());
    const bool chain = BuildSharedMipChain(&image);
    if (!chain)
        std::abort();

    std::vector<cRGBAPixel> values(64);
    while (!in.Empty()) {
        const uint8_t op = in.Byte();
        const double x = in.Real(), y = in.Real();
        switch (op % 12) {
        case 0:
            CheckPixel(source->Sample(x, y));
            break;
        case 1:
            CheckPixel(source->SampleFiltered(x, y, in.Real(), in.Real()));
            break;
        case 2: {
            const int32_t count = in.Byte() % 65;
            source->SampleRow(values.data(), in.Int16(), in.Int16(), count);
            CheckPixels(values, size_t(count));
            break;
        }
        case 3: {
            const double x1 = in.Real(), y1 = in.Real();
            const int32_t count = in.Byte() % 65;
            source->SampleLine(values.data(), x, y, x1, y1, count);
            CheckPixels(values, size_t(count));
            break;
        }
        case 4: {
            const double x1 = in.Real(), y1 = in.Real(), dx = in.Real(), dy = in.Real();
            const int32_t count = in.Byte() % 65;
            source->SampleLineFiltered(values.data(), x, y, x1, y1, count, dx, dy);
            CheckPixels(values, size_t(count));
            break;
        }
        case 5: {
            const double x1 = in.Real(), y1 = in.Real();
            const int32_t count = in.Byte() % 65;
            source->SampleLineNearest(values.data(), x, y, x1, y1, count);
            CheckPixels(values, size_t(count));
            break;
        }
        case 6:
            if (mipmap != nullptr) {
                const cRGBABlock* level = mipmap->GetLevel(int8_t(in.Byte()));
                if (level == nullptr || !level->HasPixels())
                    std::abort();
                CheckPixel(mipmap->SampleLevel(level, x, y));
            }
            break;
        case 7:
            CheckPixel(SampleSharedMipTile(nullptr, x, y, in.Real(), in.Real()));
            break;
        case 8:
            CheckPixel(SampleSharedMipTileX(nullptr, x, y, in.Real(), in.Real()));
            break;
        case 9:
            CheckPixel(SampleSharedMipTileY(nullptr, x, y, in.Real(), in.Real()));
            break;
        case 10: {
            const int32_t level = int8_t(in.Byte());
            CheckPixel(SampleSharedLevelTile(level, x, y));
            CheckPixel(SampleSharedLevelTileX(level, x, y));
            CheckPixel(SampleSharedLevelTileY(level, x, y));
            break;
        }
        default:
            // A level read with the source's own widening rule, when it has one.
            if (auto* sinc = dynamic_cast<nImage8::cPixelSourceRGBAMipMapBlackman*>(source.get()))
                CheckPixel(sinc->SampleLevelScaled(sinc->GetLevel(in.Byte() % 16), x, y, in.Real()));
            break;
        }
    }
    FreeSharedMipChain();
    return 0;
}
