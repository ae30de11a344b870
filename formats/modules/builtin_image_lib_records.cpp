// The records of the two built-in image-library modules. Their codecs are not part of the program yet: until they
// are, each module keeps its name, identifiers, extension and mode name, recognises and loads nothing, and has no
// writer (so that their save formats are refused when chosen).
#include "formats/modules/image_lib_modules.h"

namespace {

int32_t Answer0() {
    return 0;
}

int32_t InitNothing(cImageLibInstance*) {
    return 0;
}

void FreeNothing(cImageLibInstance*) {}

int32_t IdentifyNothing(cImageLibInstance*, const char*, cImageLibImageInfo*) {
    return -1;
}

int32_t ReadNoThumbnail(cImageLibInstance*, const char*, cRGBABlock*) {
    return -1;
}

void NoOptions(cImageLibInstance*) {}

int32_t LoadNothing(cImageLibInstance*, const char*, cRGBABlock*) {
    return -1;
}

const cImageLibModule kTiff = {"Tiff",      "TIFF",      "Tiff",      ".tif",          "Tiff",          1,
                               Answer0,     InitNothing, FreeNothing, IdentifyNothing, ReadNoThumbnail, NoOptions,
                               LoadNothing, nullptr};
const cImageLibModule kSgi = {"SGI imagelib", "rgb",       "Sgi",       ".rgb",          "Sgi",           0,
                              Answer0,        InitNothing, FreeNothing, IdentifyNothing, ReadNoThumbnail, NoOptions,
                              LoadNothing,    nullptr};

} // namespace

const cImageLibModule* GetTiffImageLibModule() {
    return &kTiff;
}

const cImageLibModule* GetSgiImageLibModule() {
    return &kSgi;
}
