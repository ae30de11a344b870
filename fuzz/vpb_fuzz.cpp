// fuzz-deps: corvana_formats corvana_image corvana_foundation
// VPB pictures come from anywhere. Each input's records are walked for the picture's size and, when they give one,
// read into an image of that size and into a small fixed one. A picture read must leave premultiplied pixels; a
// refusal must say why. The size is backed by the input: 2 bytes per pixel at least.
#include <cstdint>

#include "formats/codecs/vpb_file.h"
#include "fuzz/image_fuzz.h"
#include "image/rgba_block.h"

using namespace nImageFuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cFuzzScratchFile& scratch = Scratch("vpb");
    scratch.Write(data, size);
    const char* path = scratch.Path().c_str();

    cRGBABlock fixed(9, 7);
    CheckRead(VpbLoad, path, fixed);
    int32_t width = 0, height = 0;
    if (VpbReadInfo(path, &width, &height) == 0) {
        Check(width > 0 && height > 0);
        Check(2 * int64_t(width) * height <= int64_t(size));
        Check(VpbReadInfoFromBytes(data, size, int64_t(size), &width, &height) == 0);
        cRGBABlock probed(width, height);
        CheckRead(VpbLoad, path, probed);
        cRGBABlock fromBytes(width, height);
        if (VpbLoadFromBytes(data, size, &fromBytes) == 0)
            CheckPremultiplied(fromBytes);
    }
    return 0;
}
