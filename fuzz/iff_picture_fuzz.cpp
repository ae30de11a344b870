// fuzz-deps: corvana_formats corvana_document corvana_image corvana_foundation
// IFF pictures come from anywhere: the entry point reads the "FORM", hands an ILBM or PBM to the chunk walk, an RGB8
// to the run reader and a DEEP to its reader. Each input is probed, read into a fixed image and into one of the
// probed size, and its colour map taken. The probe bounds the size by what the file's bytes can fill; every pixel
// read is premultiplied.
#include <cstdint>

#include "formats/codecs/ilbm_file.h"
#include "formats/codecs/raster_files.h"
#include "formats/palette_files.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "fuzz/image_fuzz.h"
#include "image/rgba_block.h"

using namespace nImageFuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cFuzzScratchFile& scratch = Scratch("iff");
    scratch.Write(data, size);
    const char* path = scratch.Path().c_str();
    const cFilePath filePath(MultiByteToWString(path, 1));

    cRGBABlock fixed(40, 30);
    fixed.Clear();
    const int32_t read = LoadIffImage(filePath, &fixed);
    Check(read == 0 || read == -1);
    CheckPremultiplied(fixed);
    cRGBABlock other(9, 4);
    other.Clear();
    const int32_t rgb8 = LoadIffRgb8(path, &other);
    Check(rgb8 == 0 || rgb8 == -1);
    CheckPremultiplied(other);
    int32_t width = 0, height = 0, planes = 0;
    if (ReadIffImageSize(path, &width, &height, &planes)) {
        Check(width > 0 && height > 0 && int64_t(width) * height <= 16384 * int64_t(size));
        if (int64_t(width) * height <= (int64_t(1) << 20)) {
            cRGBABlock probed(width, height);
            probed.Clear();
            LoadIffImage(filePath, &probed);
            CheckPremultiplied(probed);
        }
    }
    cRGBAPixel entries[kPaletteFileMaxEntries];
    const int32_t count = ReadIlbmColourMap(path, entries);
    Check(count >= 0 && count <= 256);
    return 0;
}
