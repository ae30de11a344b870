// The records of the two built-in image-library modules: the TIFF codec (through libtiff) and the SGI codec.
#include "formats/codecs/sgi_file.h"
#include "formats/codecs/tiff_file.h"
#include "formats/modules/image_lib_modules.h"

#include <cstdlib>

namespace {

int32_t Answer0() {
    return 0;
}

// Frees the settings of either module (made from the C heap by its InitInstance).
void ImageLibFreeInstance(cImageLibInstance* instance) {
    if (instance == nullptr)
        return;
    std::free(instance->settings);
    instance->settings = nullptr;
}

// Neither module reads thumbnails; the host never asks.
int32_t ReadNoThumbnail(cImageLibInstance*, const char*, cRGBABlock*) {
    return -1;
}

const cImageLibModule kTiff = {"Tiff",   "TIFF",           "Tiff",       ".tif",          "Tiff",          1,
                               Answer0,  TiffInitInstance, ImageLibFreeInstance, TiffIdentify, ReadNoThumbnail,
                               TiffOptionsDialog, TiffLoad, TiffSave};
const cImageLibModule kSgi = {"SGI imagelib", "rgb",           "Sgi",       ".rgb",          "Sgi",           0,
                              Answer0,        SgiInitInstance, ImageLibFreeInstance, SgiIdentify, ReadNoThumbnail,
                              SgiOptionsDialog, SgiLoad, SgiSave};

} // namespace

const cImageLibModule* GetTiffImageLibModule() {
    return &kTiff;
}

const cImageLibModule* GetSgiImageLibModule() {
    return &kSgi;
}
