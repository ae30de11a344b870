// fuzz-deps: corvana_formats corvana_image corvana_foundation
// PCX files come from anywhere. Each input is probed, read into a fixed image and into one of the probed size, and
// its palette taken. A file that is read must leave premultiplied pixels; a refusal must say why. The probe refuses
// sizes beyond what the coded bytes can hold, so the image it sizes stays within 63 pixels a byte.
#include <cstdint>

#include "formats/codecs/pcx_file.h"
#include "fuzz/image_fuzz.h"
#include "image/rgba_block.h"

using namespace nImageFuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cFuzzScratchFile& scratch = Scratch("pcx");
    scratch.Write(data, size);
    const char* path = scratch.Path().c_str();

    cRGBABlock fixed(40, 30);
    CheckRead(ReadPCX, path, fixed);
    int32_t width = 0, height = 0, bits = 0;
    if (ProbePCX(path, &width, &height, &bits) == 0) {
        Check(width > 0 && height > 0 && bits == 8);
        Check(int64_t(width) * height <= 63 * int64_t(size));
        cRGBABlock probed(width, height);
        CheckRead(ReadPCX, path, probed);
    }
    cRGBAPixel palette[256];
    const int32_t entries = ReadPCXPalette(path, palette);
    Check(entries == 0 || entries == 256);
    return 0;
}
