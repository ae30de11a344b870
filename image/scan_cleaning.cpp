/*
 * Applies a tone curve to the luminance of each pixel to turn an image into black line work, and
 * starts three image operations through hooks that other subsystems install. A Run function hands
 * its texts and a step function to the driver hook, the step fetches the current image through
 * another hook, and the cleaning or the render then works on that image in place. The hooks sit in
 * one file-wide struct and are read at the moment of use, so they have to be installed before an
 * operation is started.
 */
#include "image/scan_cleaning.h"

#include <algorithm>
#include <cmath>

#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/compositing.h"
#include "image/internal/blend_arithmetic.h"

using nBlendArithmetic::Mul255;

namespace {

// Localised texts: undo name, then progress title.
constexpr uint32_t kBasicScanCleanerUndoText = 9544842;
constexpr uint32_t kBasicScanCleanerProgressText = 9544843;
constexpr uint32_t kFastScanCleanerUndoText = 9544840;
constexpr uint32_t kFastScanCleanerProgressText = 9544841;
constexpr uint32_t kManhattanUndoText = 11044840;
constexpr uint32_t kManhattanProgressText = 11044841;

// Starts with null members. The functions here test a member before calling it, so a hook that is
// not installed falls back instead of crashing.
cImageOperationHooks gHooks;

// The default curve, the straight line from (0, 0) to (1, 1), sampled mirrored: entry i holds its value at
// x = 1 - i / count, so entry 0 is 65535 and the last entry is its value just above x = 0.
void SampleStraightCurve(uint16_t* table, int32_t count) {
    // With 256 entries, entry 128 is 32767.5, which lround takes up to 32768, and entry 255 is
    // 256, not 0.
    for (int32_t i = 0; i < count; ++i)
        table[i] = uint16_t(std::lround(65535.0 * double(count - i) / double(count)));
}

void MarkWholeImageDirty(const cRGBABlock* image) {
    AddMainDirtyRect(0, 0, image->Width(), image->Height());
}

bool RunDriver(uint32_t undoText, uint32_t progressText, tImageOperationStep step, void* userData) {
    if (!gHooks.runCurrentImageOperation)
        return false;
    return gHooks.runCurrentImageOperation(nBase::nUserInteraction::LocalizedText(undoText),
                                           nBase::nUserInteraction::LocalizedText(progressText), step, userData, 0);
}

// Null stands for three cases: no hook, no current image, or an image without pixels.
cRGBABlock* DriverImage() {
    cRGBABlock* image = gHooks.currentImage ? gHooks.currentImage() : nullptr;
    return image && image->HasPixels() ? image : nullptr;
}

int32_t BasicScanCleanerStep(int32_t, int32_t, void* userData) {
    if (cRGBABlock* image = DriverImage()) {
        CleanScanWithCurve(image, static_cast<const uint16_t*>(userData));
        MarkWholeImageDirty(image);
    }
    // Success is reported even without an image, so that the driver goes on with the rest of the
    // range.
    return 1;
}

int32_t FastScanCleanerStep(int32_t, int32_t, void*) {
    if (cRGBABlock* image = DriverImage()) {
        image->CleanScan();
        MarkWholeImageDirty(image);
    }
    return 1;
}

int32_t ManhattanStep(int32_t, int32_t, void*) {
    cRGBABlock* image = DriverImage();
    if (!image)
        return 1;
    cRGBABlock below(image->Width(), image->Height(), 0);
    if (!below.HasPixels())
        return 1;
    if (gHooks.composeLayersBelowCurrent)
        gHooks.composeLayersBelowCurrent(&below);
    // The current image is input and output at once, so the result replaces it.
    if (gHooks.runManhattanRender)
        gHooks.runManhattanRender(&below, image, image, 100, 1, 0);
    return 1;
}

} // namespace

void BuildScanCleanerCurve(uint16_t curve[kScanCleanerCurveSize]) {
    // The table arrives uninitialised from the callers here, so an installed hook has to fill
    // every entry.
    if (gHooks.sampleScanCleanerCurve)
        gHooks.sampleScanCleanerCurve(curve, kScanCleanerCurveSize);
    else
        SampleStraightCurve(curve, kScanCleanerCurveSize);
}

void CleanScanWithCurve(cRGBABlock* image, const uint16_t curve[kScanCleanerCurveSize]) {
    if (!image || !image->HasPixels() || !curve)
        return;
    // Widened before multiplying, so the pixel count of a large image cannot overflow 32 bits.
    int64_t total = int64_t(image->Width()) * image->Height();
    cRGBAPixel* pixels = image->Pixels();
    for (int64_t i = 0; i < total; ++i) {
        const uint8_t* p = nBlendArithmetic::Bytes(pixels + i);
        if (nBlendArithmetic::Word(pixels + i) == 0)
            continue;
        int32_t straight[4];
        nBlendArithmetic::StraightColour(p, straight);
        // Straight colour bytes of a pixel that is not premultiplied may exceed 255; keep the index in the table.
        int32_t y = std::min((2 * straight[1] + straight[2] + straight[0]) >> 2, kScanCleanerCurveSize - 1);
        // Scales 16 bits to 8 and rounds down. White has y = 255 and the default entry 256, and
        // 256 x 255 / 65535 truncates to 0, so paper vanishes entirely; rounding to nearest would
        // leave alpha 1.
        int32_t b = int32_t(uint32_t(curve[y]) * 255u / 65535u);
        pixels[i] = cRGBAPixel{0, 0, 0, uint8_t(Mul255(p[3], b))};
    }
}

void cRGBABlock::CleanScan() {
    uint16_t curve[kScanCleanerCurveSize];
    BuildScanCleanerCurve(curve);
    CleanScanWithCurve(this, curve);
}

bool RunBasicScanCleaner() {
    // The steps read this stack array through userData, so the driver has to finish them before it
    // returns.
    uint16_t curve[kScanCleanerCurveSize];
    BuildScanCleanerCurve(curve);
    return RunDriver(kBasicScanCleanerUndoText, kBasicScanCleanerProgressText, BasicScanCleanerStep, curve);
}

bool RunFastScanCleaner() {
    return RunDriver(kFastScanCleanerUndoText, kFastScanCleanerProgressText, FastScanCleanerStep, nullptr);
}

bool RunManhattanOperation() {
    return RunDriver(kManhattanUndoText, kManhattanProgressText, ManhattanStep, nullptr);
}

// Replaces the whole set, so a member left null in the argument also drops the hook installed
// before.
void SetImageOperationHooks(const cImageOperationHooks& hooks) {
    gHooks = hooks;
}

const cImageOperationHooks& GetImageOperationHooks() {
    return gHooks;
}
