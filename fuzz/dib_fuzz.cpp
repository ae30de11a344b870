// fuzz-deps: corvana_shell corvana_config corvana_image corvana_foundation corvana_platform
// DIBs and BMP files come from the clipboard, the scanner and movie frames: every reader must stay inside the bytes
// it is given, and a DIB that reads as a new image must read the same into an existing image of its size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "image/rgba_block.h"
#include "shell/clipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20))
        return 0;
    int32_t count = 0;
    GetDibColorCount(data, size, count);
    std::unique_ptr<cRGBABlock> made = ReadDibAsImage(data, size);
    // The YUY2 code is read into existing images only.
    const bool yuy2 = size >= 20 && std::memcmp(data + 16, "YUY2", 4) == 0;
    if (made && !yuy2) {
        cRGBABlock same(made->Width(), made->Height());
        if (ReadDibIntoImage(data, size, &same, false) != 1)
            std::abort();
        for (int32_t y = 0; y < made->Height(); ++y)
            if (std::memcmp(made->Row(y), same.Row(y), size_t(made->Width()) * 4) != 0)
                std::abort();
    }
    for (const bool keepAlpha : {false, true}) {
        cRGBABlock small(7, 5);
        ReadDibIntoImage(data, size, &small, keepAlpha);
        ReadBmpFileIntoImage(data, size, &small, keepAlpha);
    }
    int32_t width = 0, height = 0;
    GetBmpFileImageSize(data, size, width, height);
    return 0;
}
