// fuzz-deps: corvana_formats corvana_document corvana_config corvana_image corvana_foundation
// PNG files come from anywhere: drops, the file browser, scripts. Each input is probed (signature only, then the
// header), recognised by the detector, loaded at its declared size under an alpha load mode picked from the input,
// and loaded into a small fixed image (the picture larger than the image); the bytes are also decoded in memory as
// the clipboard's pictures are. Load mode 2 must give premultiplied pixels. Inputs stay below 64 KiB and loads below
// 4 million pixels, within the fuzzer's memory.
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "formats/codecs/png_file.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "fuzz/image_fuzz.h"
#include "image/rgba_block.h"

using namespace nImageFuzz;

namespace {

cFuzzScratchFile& Scratch() {
    cFuzzScratchFile& file = nImageFuzz::Scratch("png");
    RegisterPngFormat();
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16))
        return 0;
    cFuzzScratchFile& scratch = Scratch();
    scratch.Write(data, size);
    const cFilePath path(MultiByteToWString(scratch.Path().c_str(), 1));
    const int32_t mode = size > 0 ? data[size - 1] % 6 : 2;

    const int32_t signature = IsPngFile(path, nullptr, nullptr, nullptr);
    int32_t width = 0, height = 0, bits = 0;
    const int32_t header = IsPngFile(path, &width, &height, &bits);
    Check(header == 0 || signature == 1);
    cImageFileInfo info;
    const int32_t format = DetectImageFileFormat(path, &info, true);
    Check(format == -1 || format == kImageFormatPng);
    if (header == 0)
        return 0;
    Check(width >= 1 && height >= 1 && width <= kPngMaxSide && height <= kPngMaxSide);
    Check(bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16 || bits % 3 == 0 || bits % 4 == 0);

    if (int64_t(width) * height <= (int64_t(4) << 20)) {
        cRGBABlock image(width, height);
        Check(image.HasPixels());
        if (LoadPng(path, &image, mode) == 1 && mode == 2)
            CheckPremultiplied(image);
        // The same bytes as another program's clipboard picture: the declared size, premultiplied, or refused.
        std::unique_ptr<cRGBABlock> pasted(DecodePngBytes(data, size));
        if (pasted) {
            Check(pasted->Width() == width && pasted->Height() == height);
            CheckPremultiplied(*pasted);
        }
    }
    cRGBABlock small(7, 5);
    if (LoadPng(path, &small, 2) == 1)
        CheckPremultiplied(small);
    return 0;
}
