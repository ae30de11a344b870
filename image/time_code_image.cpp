#include "image/time_code_image.h"

#include <cstring>
#include <memory>

#include "foundation/time_code.h"
#include "image/rgba_block.h"

namespace {

// Picture words hold alpha in the top byte, then red, green and blue: in memory that is the pixel's byte order.
cRGBABlock* MakeTimeCodeImage(const cTimeCodePicture& picture) {
    const int64_t count = int64_t(picture.width) * picture.height;
    if (picture.width <= 0 || picture.height <= 0 || int64_t(picture.pixels.size()) < count)
        return nullptr;
    auto image = std::make_unique<cRGBABlock>(picture.width, picture.height);
    if (!image->HasPixels())
        return nullptr;
    static_assert(sizeof(cRGBAPixel) == sizeof(uint32_t));
    for (int32_t y = 0; y < picture.height; ++y) {
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint32_t word = picture.pixels[size_t(int64_t(y) * picture.width + x)];
            image->At(x, y) =
                cRGBAPixel{uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
        }
    }
    return image.release();
}

} // namespace

void InstallTimeCodeImageHook() {
    SetTimeCodeImageHook(MakeTimeCodeImage);
}
