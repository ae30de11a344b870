// fuzz-deps: corvana_formats corvana_document corvana_image corvana_foundation
// TGA images come from anywhere. Each input is probed and, when the probe accepts it, read into an image of its own
// size and into a small one, with the alpha load mode taken from the input. With premultiplying on, every pixel read
// must be premultiplied.
#include <cstdint>
#include <cstdlib>

#include "formats/codecs/tga_input.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "fuzz/image_fuzz.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"

using namespace nImageFuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cFuzzScratchFile& scratch = Scratch("tga");
    scratch.Write(data, size);
    const cFilePath path(MultiByteToWString(scratch.Path().c_str(), 1));
    const int32_t mode = size > 17 ? data[17] % 6 : 2;
    const int32_t oldMode = SetAlphaLoadMode(mode);

    int32_t width = 0, height = 0, bytesPerPixel = 0;
    if (IsTgaFile(path, &width, &height, &bytesPerPixel) == 0) {
        Check(width > 0 && height > 0 && int64_t(width) * height <= kTgaMaxPixels);
        Check(bytesPerPixel >= 1 && bytesPerPixel <= 4);
        // What the probe accepts is backed by the input (128 pixels a byte at most), so this stays small.
        Check(int64_t(width) * height <= 128 * int64_t(size));
        cRGBABlock image(width, height);
        if (LoadTga(path, &image) == 1 && mode == 2)
            CheckPremultiplied(image);
    }
    cRGBABlock small(7, 5);
    LoadTga(path, &small);
    SetAlphaLoadMode(oldMode);
    return 0;
}
