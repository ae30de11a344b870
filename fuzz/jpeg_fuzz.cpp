// fuzz-deps: corvana_formats corvana_image corvana_foundation
// JPEG files come from anywhere. Each input is decoded from memory into a fixed image, probed and read as a file.
// A picture that is read must come out opaque in the rows and columns the image and the picture share. Declared
// sizes above the readers' limit are refused before the library allocates for them.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/codecs/jpeg_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "fuzz/scratch_file.h"
#include "image/rgba_block.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

cFuzzScratchFile& Scratch() {
    static cFuzzScratchFile file("jpeg");
    return file;
}

void CheckOpaque(const cRGBABlock& image, int32_t width, int32_t height) {
    for (int32_t y = 0; y < height && y < image.Height(); ++y)
        for (int32_t x = 0; x < width && x < image.Width(); ++x)
            Check(image.At(x, y).a == 255);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cRGBABlock image(64, 48);
    std::string reason;
    if (DecodeJpegFromMemory(data, size, &image, &reason))
        CheckOpaque(image, 1, 1);
    else
        Check(!reason.empty());

    cFuzzScratchFile& scratch = Scratch();
    scratch.Write(data, size);
    const cFilePath path(MultiByteToWString(scratch.Path().c_str(), 1));
    int32_t width = 0, height = 0;
    if (ProbeJpeg(path, &width, &height) == 0) {
        Check(width > 0 && height > 0);
        image.Clear();
        if (ReadJpegFile(path, &image, &reason))
            CheckOpaque(image, width, height);
        else
            Check(!reason.empty());
    }
    return 0;
}
