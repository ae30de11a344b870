#include "formats/savers/csv_saver.h"

#include "formats/savers/saver_mode.h"

namespace {

cSaverMode gExposureSheetOptions(4, 4, 0, false, 256, 2, 2, -1, 100, 0, 0);
const cSaverDescription kExposureSheetDescription = {0, "33bd8fcc-bc40-11d7-993f-00105aafaaab", u".csv",
                                                     &gExposureSheetOptions};

} // namespace

cSaverCSV::cSaverCSV() : cSaverProjectFile(kExposureSheetDescription) {}

cSaverCSV::~cSaverCSV() = default;

void cSaverCSV::SetOutputPath(const cWString& path) {
    mOutputPath = ReplaceExtension(path, u".csv");
}

bool cSaverCSV::SaveClip(cMultiProject& clip, int32_t frame) {
    (void)clip;
    (void)frame;
    return false;
}

bool cSaverCSV::ConvertImage(cRGBABlock& image) {
    (void)image;
    return true;
}

bool cSaverCSV::IsMovie() {
    return true;
}

cWString cSaverCSV::GetImagesFolder() const {
    return ReplaceExtension(mOutputPath, u".layers");
}

bool cSaverCSV::SaveProject(cMultiProject& clip) {
    (void)clip;
    return false;
}
