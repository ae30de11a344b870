// fuzz-deps: corvana_formats corvana_document corvana_config corvana_image corvana_foundation
// DPX files come from anywhere. Each input is opened and decoded into a small image, and probed and loaded as the
// format detector does. Decoded pixels must be premultiplied; the detector takes only sizes the input holds.
#include <cstdint>
#include <memory>

#include "formats/codecs/dpx_image.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "fuzz/image_fuzz.h"
#include "fuzz/registered_reader_fuzz.h"
#include "image/rgba_block.h"

using namespace nImageFuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cFuzzScratchFile& scratch = Scratch("dpx");
    scratch.Write(data, size);
    const cFilePath path(MultiByteToWString(scratch.Path().c_str(), 1));
    if (std::unique_ptr<cImageDPX> dpx{cImageDPX::Open(path)}) {
        cRGBABlock small(9, 7);
        if (dpx->ReadPixels(&small))
            CheckPremultiplied(small);
    }
    // A pixel takes at least 4 bytes.
    CheckRegisteredReader(kImageFormatDpx, path, size, kDpxMaxPixels, 1);
    return 0;
}
