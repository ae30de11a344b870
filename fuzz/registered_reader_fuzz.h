#pragma once
// For fuzz targets of the readers that register with the format detector: the reader's probe and load as the
// detector runs them, on an image of the probed size. What the probe accepts must be of a positive size within the
// format's limit and backed by the input; a load that succeeds must leave premultiplied pixels.
#include <cstdint>

#include "formats/probe/image_format_registry.h"
#include "foundation/file_path.h"
#include "fuzz/image_fuzz.h"
#include "image/rgba_block.h"

namespace nImageFuzz {

// pixelsPerByte: how many pixels a byte of the input may declare at most for the format.
inline void CheckRegisteredReader(int32_t format, const cFilePath& path, size_t size, int64_t maxPixels,
                                  int64_t pixelsPerByte) {
    RegisterImageFormats();
    const cImageFormatReader* reader = FindImageFormatReader(format);
    Check(reader != nullptr && reader->probe != nullptr && reader->load != nullptr);
    cImageFileInfo info;
    if (!reader->probe(path, info))
        return;
    const int64_t pixels = int64_t(info.width) * info.height;
    Check(info.width > 0 && info.height > 0 && pixels <= maxPixels && pixels <= pixelsPerByte * int64_t(size));
    // Large pictures are legal but slow to fill again and again; their rows are read by the fixed-size reads.
    if (pixels > (int64_t(1) << 22))
        return;
    cRGBABlock image(info.width, info.height);
    if (reader->load(path, &image) == 0)
        CheckPremultiplied(image);
}

} // namespace nImageFuzz
