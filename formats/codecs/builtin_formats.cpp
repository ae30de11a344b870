#include "formats/codecs/builtin_formats.h"

#include "formats/codecs/bmp_file.h"
#include "formats/codecs/jpeg_file.h"
#include "formats/codecs/pcx_file.h"
#include "formats/codecs/png_file.h"
#include "formats/deep_file.h"
#include "formats/probe/image_format_registry.h"

namespace {

bool ProbeDeep(const cFilePath& path, cImageFileInfo& info) {
    return ProbeDeepFile(path, &info.width, &info.height, nullptr, &info.frameCount, &info.frameRate,
                         &info.pixelAspect) == kImageFormatDeep;
}

} // namespace

void RegisterBuiltInImageFormats() {
    RegisterPngFormat();
    RegisterBmpFormat();
    RegisterPcxFormat();
    RegisterJpegFormat();
    RegisterImageFormatReader({kImageFormatDeep, nullptr, true, &ProbeDeep, &LoadDeepImage});
}
