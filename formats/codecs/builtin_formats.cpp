#include "formats/codecs/builtin_formats.h"

#include "formats/codecs/png_file.h"
#include "formats/deep_file.h"
#include "formats/image_files.h"
#include "formats/probe/image_format_registry.h"

namespace {

// A DEEP file without animation header is one frame of square pixels; the probe reads frames and aspect only when
// it finds that header.
bool ProbeDeep(const cFilePath& path, cImageFileInfo& info) {
    info.frameCount = 1;
    info.pixelAspect = 1.0;
    return ProbeDeepFile(path, &info.width, &info.height, nullptr, &info.frameCount, &info.frameRate,
                         &info.pixelAspect) == kImageFormatDeep;
}

} // namespace

void RegisterBuiltInImageFormats() {
    RegisterPngFormat();
    RegisterImageFormatReader({kImageFormatDeep, nullptr, true, &ProbeDeep, &LoadDeepImage});
    RegisterDocumentFileFormats();
}
