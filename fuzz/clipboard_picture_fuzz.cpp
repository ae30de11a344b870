// fuzz-deps: corvana_shell corvana_formats corvana_image corvana_foundation corvana_platform
// A picture pasted from the clipboard is outside data: its first byte here picks the type (even "image/bmp", odd
// "image/png"), the rest is the clipboard's bytes. Whatever they declare, nothing is allocated for a size beyond the
// readers' limits, and a picture that is read has the size its header declared.
#include <cstdint>
#include <cstdlib>

#include "formats/codecs/png_file.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "shell/clipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20))
        return 0;
    static const bool installed = [] {
        cClipboardSeams seams;
        seams.decodePng = DecodePngBytes;
        SetClipboardSeams(seams);
        return true;
    }();
    (void)installed;
    const char* type = (data[0] & 1) != 0 ? nPlatform::kClipboardPNG : nPlatform::kClipboardBMP;
    const cClipboardPicture picture = DecodeClipboardPicture(type, data + 1, size - 1);
    if (picture.tooLarge && (picture.image != nullptr || cRGBABlock::IsLoadableSize(picture.width, picture.height)))
        std::abort();
    if (picture.image != nullptr &&
        (picture.image->Width() != picture.width || picture.image->Height() != picture.height ||
         !cRGBABlock::IsLoadableSize(picture.width, picture.height)))
        std::abort();
    return 0;
}
