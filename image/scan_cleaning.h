#pragma once
#include <cstdint>

#include "image/rgba_block.h"

class cWString;

// The scan cleaner turns a scanned drawing into black line work: every non-zero pixel becomes black with its alpha
// scaled by a tone curve of its luminance, so white paper becomes transparent and dark lines keep their alpha.
// Beside it, the diagnostic Manhattan operation. Both run through the image-operation driver on the current layer.

constexpr int32_t kScanCleanerCurveSize = 256;

// Fills the curve table of the scan cleaner (the tone curve "BasicScanCleaner" in its default state, sampled with
// the horizontal axis mirrored: entry 0 holds the curve at its right end).
void BuildScanCleanerCurve(uint16_t curve[kScanCleanerCurveSize]);
// The per-pixel rule with a given curve: a non-zero pixel with straight colour (B, G, R) and luminance index
// y = (2G + R + B) >> 2 becomes black with alpha mul255(A, curve[y] x 255 / 65535). Pixels of 0 stay 0.
void CleanScanWithCurve(cRGBABlock* image, const uint16_t curve[kScanCleanerCurveSize]);
// The scan cleaner on one image with a curve table of its own is the image's own operation, cRGBABlock::CleanScan
// (defined in scan_cleaning.cpp).

// The three operations of the menus and actions. Each returns what the driver returns: false when there is no
// editable current image. Their steps always report success and mark the whole image dirty.
// The curve is built once and shared by every image of the range.
bool RunBasicScanCleaner();
// The curve is built afresh for each image (through cRGBABlock::CleanScan).
bool RunFastScanCleaner();
// Composes the layers below the current one and runs the Manhattan render with them as its source.
bool RunManhattanOperation();

// ---- Seams to the subsystems above this library, installed by them when they exist ----

// A step of an image operation: the index of the image within the range, the number of images and the user data;
// non-zero goes on.
using tImageOperationStep = int32_t (*)(int32_t index, int32_t count, void* userData);

struct cImageOperationHooks {
    // The image-operation driver of the panel code: opens an undo group named undoName and calls the step once per
    // image of the current layer's range (with a progress gauge titled progressTitle), making each the current
    // image first. False without calling the step when there is nothing it may change. Default: false.
    bool (*runCurrentImageOperation)(const cWString& undoName, const cWString& progressTitle, tImageOperationStep step,
                                     void* userData, int32_t flag) = nullptr;
    // The driver's current image during a step. Default: null (the steps then do nothing).
    cRGBABlock* (*currentImage)() = nullptr;
    // Fills the curve table from the tone-curve code (a fresh curve named "BasicScanCleaner"). Default: the
    // straight line from (0, 0) to (1, 1), mirrored, 65535 at entry 0.
    void (*sampleScanCleanerCurve)(uint16_t* table, int32_t count) = nullptr;
    // Composes into the image the layers of the current clip below its current layer at the current frame, with the
    // clip's background. Default: leaves the image as it is.
    void (*composeLayersBelowCurrent)(cRGBABlock* image) = nullptr;
    // Runs the Manhattan render (source, input, output and its three settings). Default: nothing (the operation
    // passes the current image as both input and output, which the render leaves as it is without a source).
    void (*runManhattanRender)(const cRGBABlock* source, cRGBABlock* input, cRGBABlock* output, int32_t setting1,
                               int32_t setting2, int32_t setting3) = nullptr;
};
// Installs the hooks (each null member keeps its default). Installed at start-up on the user-interface thread.
void SetImageOperationHooks(const cImageOperationHooks& hooks);
const cImageOperationHooks& GetImageOperationHooks();
