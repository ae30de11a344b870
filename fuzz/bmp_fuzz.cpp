// fuzz-deps: corvana_formats corvana_image corvana_foundation
// BMP files come from anywhere. Each input is probed and read into a fixed image and, when the probe accepts it and
// the size is modest, into an image of the probed size. A file that is read must leave premultiplied pixels; a
// refusal must say why. The probe refuses sizes beyond what the file holds, so the image it sizes stays small.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/codecs/bmp_file.h"
#include "fuzz/scratch_file.h"
#include "image/rgba_block.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

cFuzzScratchFile& Scratch() {
    static cFuzzScratchFile file("bmp");
    return file;
}

void CheckRead(const char* path, cRGBABlock& image) {
    std::string reason;
    if (ReadBMP(path, &image, &reason) != 0) {
        Check(!reason.empty());
        return;
    }
    for (int32_t y = 0; y < image.Height(); ++y)
        for (int32_t x = 0; x < image.Width(); ++x) {
            const cRGBAPixel p = image.At(x, y);
            Check(p.r <= p.a && p.g <= p.a && p.b <= p.a);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cFuzzScratchFile& scratch = Scratch();
    scratch.Write(data, size);
    const char* path = scratch.Path().c_str();

    cRGBABlock fixed(40, 30);
    CheckRead(path, fixed);
    int32_t width = 0, height = 0, bits = 0;
    if (ProbeBMP(path, &width, &height, &bits) == 0) {
        Check(width > 0 && height > 0);
        if (int64_t(width) * height <= (1 << 22)) {
            cRGBABlock probed(width, height);
            CheckRead(path, probed);
        }
    }
    return 0;
}
