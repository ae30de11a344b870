// fuzz-deps: corvana_formats corvana_document corvana_config corvana_image corvana_foundation
// Softimage PIC files come from anywhere. Each input is probed and read into a small image under an alpha load mode
// taken from the input, and probed and loaded as the format detector does. With premultiplying on, pixels read are
// premultiplied; the detector takes only rows the input can hold.
#include <cstdint>

#include "formats/codecs/softimage_pic.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "fuzz/image_fuzz.h"
#include "fuzz/registered_reader_fuzz.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"

using namespace nImageFuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cFuzzScratchFile& scratch = Scratch("softimage_pic");
    scratch.Write(data, size);
    const int32_t mode = size > 8 ? data[8] % 6 : 2;
    const int32_t oldMode = SetAlphaLoadMode(mode);
    int32_t width = 0, height = 0, bits = 0;
    if (IsSoftimagePicFile(scratch.Path().c_str(), &width, &height, &bits) == 1)
        Check(bits == 24 || bits == 32);
    cRGBABlock small(9, 7);
    if (LoadSoftimagePic(scratch.Path().c_str(), &small) == 1 && mode == 2)
        CheckPremultiplied(small);
    SetAlphaLoadMode(2);
    // A row takes a 16-bit run of 6 bytes at least, of at most 32767 pixels.
    CheckRegisteredReader(kImageFormatSoftimage, cFilePath(MultiByteToWString(scratch.Path().c_str(), 1)), size,
                          kPicMaxPixels, 32767 / 6 + 1);
    SetAlphaLoadMode(oldMode);
    return 0;
}
