#pragma once
// The exposure sheet as "CSV 1.1": a project line, one row per layer property and one row per frame naming, for every
// layer, the image file shown on that frame; beside the sheet the images as PNG files, one folder per layer, so that
// another application can rebuild the animation.
#include <cstdint>

#include "formats/savers/builtin_savers.h"
#include "foundation/wide_string.h"

class cMultiProject;

class cSaverCSV : public cSaverProjectFile {
public:
    cSaverCSV();
    ~cSaverCSV() override;

    // The path with the extension ".csv".
    void SetOutputPath(const cWString& path) override;
    bool SaveClip(cMultiProject& clip, int32_t frame) override;
    // The sheet and its images: false when the work image, the images folder or the sheet cannot be made (the user
    // is told which); images that cannot be written are named in the sheet all the same.
    bool SaveProject(cMultiProject& clip) override;
    bool ConvertImage(cRGBABlock& image) override;
    bool IsMovie() override;
    bool HasWriter() override { return true; }

    // Set: one image file per frame of every layer, named by the clip frame. Clear: one per exposure.
    void SetAllImages(bool flag) { mAllImages = flag ? 1 : 0; }
    // Set: only the sheet is written, no folder and no image.
    void SetCsvOnly(bool flag) { mCsvOnly = flag ? 1 : 0; }
    // Written instead of the file name in a cell that continues the exposure of the cell above (empty: never).
    void SetExposureLabel(const cWString& label) { mExposureLabel = label; }

    // The folder beside the sheet that holds the layer folders (sheet.csv: sheet.layers).
    cWString GetImagesFolder() const;

private:
    uint8_t mAllImages = 0;
    uint8_t mCsvOnly = 0;
    cWString mExposureLabel;
};
