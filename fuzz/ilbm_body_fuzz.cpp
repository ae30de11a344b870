// fuzz-deps: corvana_image corvana_foundation
// IFF pictures come from outside: the chunk walk and the body decoder must stay inside the bytes they are given and
// inside the target image, whatever the header, palette, display mode and run-length data say.
//
// Input: image width - 1, image height - 1, alpha load mode, then either a whole "FORM" file, or a raw call:
// 20 header bytes ("BMHD" layout), 4 display-mode bytes, a flag byte (bit 0 chunky form, bit 1 a palette), a palette
// entry count, the palette bytes and the body.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/user_interaction.h"
#include "image/alpha_load_mode.h"
#include "image/codec_helpers.h"
#include "image/ilbm_body.h"
#include "image/rgba_block.h"

namespace {

void IgnoreWarning(const cWString&, const cWString&) {}

uint16_t Big16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3 || size > (1u << 20))
        return 0;
    nBase::nUserInteraction::SetWarningHook(IgnoreWarning);
    SetAlphaLoadMode(data[2] % 6);
    cRGBABlock image(int32_t(data[0]) + 1, int32_t(data[1]) + 1);
    if (!image.HasPixels())
        return 0;
    // An exact-size copy so that any read past the picture's bytes is caught.
    const std::vector<uint8_t> bytes(data + 3, data + size);
    const uint8_t* begin = bytes.data();
    const uint8_t* end = begin + bytes.size();

    if (bytes.size() >= 4 && std::memcmp(begin, "FORM", 4) == 0) {
        const int32_t result = ParseIlbmInMemory(begin, int64_t(bytes.size()), &image);
        if (result != 0 && result != -1)
            std::abort();
        return 0;
    }
    if (bytes.size() < 26)
        return 0;
    cIlbmBitmapHeader header;
    header.width = Big16(begin);
    header.height = Big16(begin + 2);
    header.planes = begin[8];
    header.masking = begin[9];
    header.compression = begin[10];
    const uint32_t displayMode =
        uint32_t(begin[20]) << 24 | uint32_t(begin[21]) << 16 | uint32_t(begin[22]) << 8 | begin[23];
    const bool pbm = (begin[24] & 1) != 0;
    const uint8_t* at = begin + 26;
    const int32_t paletteBytes = std::min<int32_t>(3 * begin[25], int32_t(end - at));
    const uint8_t* palette = (begin[24] & 2) != 0 ? at : nullptr;
    if (palette != nullptr)
        at += paletteBytes;
    const int32_t result = DecodeIlbmBody(at, palette, paletteBytes, header, &image, displayMode, end, pbm);
    if (result != 0 && result != -1)
        std::abort();
    return 0;
}
