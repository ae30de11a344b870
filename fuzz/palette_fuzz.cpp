// fuzz-deps: corvana_formats corvana_image corvana_foundation
// Palette files come from anywhere. Each input is read as a palette text file and then through every palette source
// in turn (text file, ILBM colour map, PCX palette, GIF global table). The counts must stay within the buffer and
// every entry written must be opaque; the entry past the buffer must keep its marker.
#include <cstdint>

#include "formats/palette_files.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "fuzz/image_fuzz.h"
#include "image/rgba_block.h"

using namespace nImageFuzz;

namespace {

constexpr cRGBAPixel kMarker = {1, 2, 3, 4};

void CheckEntries(const cRGBAPixel* entries, int32_t count, int32_t limit) {
    Check(count >= 0 && count <= limit);
    for (int32_t i = 0; i < count; ++i)
        Check(entries[i].a == 255);
    Check(entries[kPaletteFileMaxEntries] == kMarker);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    cFuzzScratchFile& scratch = Scratch("palette");
    scratch.Write(data, size);
    const cFilePath path(MultiByteToWString(scratch.Path().c_str(), 1));

    cRGBAPixel entries[kPaletteFileMaxEntries + 1];
    for (cRGBAPixel& entry : entries)
        entry = kMarker;
    CheckEntries(entries, ReadPaletteTextFile(path, entries), kPaletteFileMaxEntries);
    for (cRGBAPixel& entry : entries)
        entry = kMarker;
    CheckEntries(entries, ReadPaletteFromFile(path, entries), kPaletteFileMaxEntries);
    return 0;
}
