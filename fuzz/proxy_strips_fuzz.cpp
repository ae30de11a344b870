// fuzz-deps: corvana_formats corvana_document corvana_image corvana_foundation
// Proxy frames are drawn from coded strips held in the disk map. The input is cut into strips (a 16-bit length
// before each) and drawn as a proxy image through the program's JPEG strip decoder into a frame of the size the
// first two bytes pick; a damaged or foreign strip must leave its rows, never write outside them.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "document/proxy_file.h"
#include "formats/proxy_jpeg_codec.h"
#include "image/rgba_block.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        InstallProxyJpegCodec();
        return true;
    }();
    (void)ready;
    if (size < 2)
        return 0;
    const int32_t width = 1 + data[0] % 200;
    const int32_t height = 1 + data[1] % 300;
    cProxyFileJPEG::cImageJPEG image(nullptr, width, height);
    size_t at = 2;
    while (at + 2 <= size && image.mBuffers.size() < 8) {
        size_t length = size_t(data[at]) << 8 | data[at + 1];
        at += 2;
        if (length > size - at)
            length = size - at;
        image.mBuffers.emplace_back(data + at, data + at + length);
        image.mLengths.push_back(int32_t(length));
        at += length;
    }
    cRGBABlock target(width, height);
    const cRGBAPixel mark{1, 2, 3, 4};
    target.FillRect(0, 0, width - 1, height - 1, &mark);
    if (!image.Draw(&target))
        std::abort();
    // Rows no strip covers keep what the frame held.
    const int64_t covered = int64_t(image.mLengths.size()) * cProxyFileJPEG::kStripRows;
    for (int64_t y = covered; y < height; ++y)
        if (!(target.At(0, int32_t(y)) == mark))
            std::abort();
    return 0;
}
