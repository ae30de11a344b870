// fuzz-deps: corvana_formats corvana_document corvana_config corvana_image corvana_foundation
// 6RN files come from anywhere. Each input is probed and read into a small image, and probed and loaded as the
// format detector does. Pixels read are premultiplied; the detector takes only rows the input can hold.
#include <cstdint>

#include "formats/codecs/sixrn_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "fuzz/image_fuzz.h"
#include "fuzz/registered_reader_fuzz.h"
#include "image/rgba_block.h"

using namespace nImageFuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cFuzzScratchFile& scratch = Scratch("sixrn");
    scratch.Write(data, size);
    Probe6RN(scratch.Path().c_str(), nullptr, nullptr);
    cRGBABlock small(9, 7);
    if (Read6RN(scratch.Path().c_str(), &small) == 0)
        CheckPremultiplied(small);
    // A row takes a record of 6 bytes at least, of at most 32767 pixels.
    CheckRegisteredReader(kImageFormat6RN, cFilePath(MultiByteToWString(scratch.Path().c_str(), 1)), size,
                          k6RNMaxPixels, 32767 / 6 + 1);
    return 0;
}
