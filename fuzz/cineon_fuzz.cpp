// fuzz-deps: corvana_formats corvana_document corvana_config corvana_image corvana_foundation
// Cineon files come from anywhere. Each input is probed and read into a small image, and probed and loaded as the
// format detector does, under settings taken from the input. The detector takes only sizes the input holds.
#include <cstdint>

#include "formats/codecs/cineon_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "fuzz/image_fuzz.h"
#include "fuzz/registered_reader_fuzz.h"
#include "image/rgba_block.h"

using namespace nImageFuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cFuzzScratchFile& scratch = Scratch("cineon");
    scratch.Write(data, size);
    // Settings from bytes of the header that readers do not look at, the degenerate ones included.
    if (size > 160)
        SetCineonSettings({data[156] % 3, data[157] * 4, data[158] * 4, data[159] % 51, data[160] / 127.0});
    int32_t width = 0, height = 0;
    ProbeCineon(scratch.Path().c_str(), &width, &height);
    cRGBABlock small(9, 7);
    if (ReadCineon(scratch.Path().c_str(), &small) == 0)
        CheckPremultiplied(small);
    // A pixel takes 4 bytes.
    CheckRegisteredReader(kImageFormatCineon, cFilePath(MultiByteToWString(scratch.Path().c_str(), 1)), size,
                          kCineonMaxPixels, 1);
    SetCineonSettings(cCineonSettings());
    return 0;
}
