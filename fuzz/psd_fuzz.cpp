// fuzz-deps: corvana_formats corvana_document corvana_image corvana_foundation
// Photoshop documents come from anywhere. Each input is probed and opened; an opened document has its merged
// picture read at the probed size and into a fixed image, and its layers read as frames. The probe and the reader
// agree on the size and layer count, nothing is allocated beyond what the file can hold, and every pixel handed back
// is premultiplied.
#include <cstdint>

#include "formats/codecs/psd_file.h"
#include "foundation/file_path.h"
#include "fuzz/image_fuzz.h"
#include "image/rgba_block.h"

using namespace nImageFuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cFuzzScratchFile& scratch = Scratch("psd");
    scratch.Write(data, size);
    const cFilePath path(MultiByteToWString(scratch.Path().c_str(), 1));

    int32_t width = 0, height = 0, bits = 0, layers = 0;
    const bool probed = ProbePSDFile(scratch.Path().c_str(), &width, &height, &bits, &layers) == 0;
    cPSDReader reader(path);
    if (reader.GetStatus() != 0) {
        Check(!reader.Reason().empty());
        return 0;
    }
    Check(probed && width == reader.Width() && height == reader.Height() && layers == reader.LayerCount());
    // The merged picture's planes fit the file's bytes coded at PackBits' highest ratio (128 bytes from two); a bitmap
    // document holds 8 pixels a byte of each plane.
    const int64_t pixelsPerByte = reader.Depth() == 1 ? 8 : 1;
    Check(int64_t(width) * height <= pixelsPerByte * (64 * int64_t(size) + 64));
    cRGBABlock fixed(16, 8);
    reader.ReadMergedImage(fixed);
    CheckPremultiplied(fixed);
    cRGBABlock probedSize(width, height);
    if (reader.ReadMergedImage(probedSize) == 0)
        CheckPremultiplied(probedSize);
    for (int32_t f = 0; f < reader.LayerCount() && f < 64; ++f) {
        Check(reader.ReadFrame(f, &probedSize) == 1);
        CheckPremultiplied(probedSize);
    }
    return 0;
}
