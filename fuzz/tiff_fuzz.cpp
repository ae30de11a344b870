// fuzz-deps: corvana_formats corvana_document corvana_image corvana_foundation
// TIFF files come from anywhere; libtiff reads them from memory, and from a scratch file as the module does. Each
// input is identified and, when taken, read into a small image and into one of the identified size. What Identify
// takes is backed by the input (a bounded number of pixel bytes per file byte); with premultiplying on, every pixel
// read must be premultiplied.
#include <cstdint>

#include "formats/codecs/tiff_file.h"
#include "formats/modules/image_lib_modules.h"
#include "fuzz/image_fuzz.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"

using namespace nImageFuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    // The module's instance: its settings, and libtiff's own messages off.
    static cImageLibInstance instance{};
    static const bool initialised = TiffInitInstance(&instance) == 0;
    Check(initialised);
    cFuzzScratchFile& scratch = Scratch("tiff");
    scratch.Write(data, size);
    SetAlphaLoadMode(2);

    cRGBABlock fixed(23, 17);
    if (LoadTiffBytes(data, size, &fixed) == 0)
        CheckPremultiplied(fixed);
    cImageLibImageInfo memoryInfo{}, fileInfo{};
    const int32_t fromMemory = IdentifyTiffBytes(data, size, &memoryInfo);
    const int32_t fromFile = TiffIdentify(&instance, scratch.Path().c_str(), &fileInfo);
    Check(fromMemory == fromFile);
    if (fromMemory != 0)
        return 0;
    Check(memoryInfo.width == fileInfo.width && memoryInfo.height == fileInfo.height);
    Check(memoryInfo.width > 0 && memoryInfo.height > 0);
    const int64_t pixels = int64_t(memoryInfo.width) * memoryInfo.height;
    Check(pixels <= kTiffMaxPixels);
    Check(pixels * (memoryInfo.bitsPerPixel / 8) <= int64_t(size) * kTiffMaxBytesPerFileByte);
    // Larger pictures are left to the fixed image: the bound above already keeps them within the input's reach.
    if (pixels > (int64_t(1) << 22))
        return 0;
    cRGBABlock sized(memoryInfo.width, memoryInfo.height);
    if (TiffLoad(&instance, scratch.Path().c_str(), &sized) == 0)
        CheckPremultiplied(sized);
    return 0;
}
