#pragma once
// The custom brush rebuild: every frame of the source brush scaled to the tool's Width x Height, mirrored, given an
// outline, rotated, made opaque and optionally cropped to its content, giving the edited brush that is drawn. The
// brush edit operations, the edit panel and the script arguments all end here.
#include <cstdint>

#include "image/rgba_block.h"

class cCustomBrushImage;

// The settings the rebuild reads (fields of the custom brush tool).
struct cCustomBrushRebuildSettings {
    int32_t width = 1;
    int32_t height = 1;
    double rotation = 0.0; // degrees
    int32_t borderWidth = 0;
    uint32_t borderColour = 0xFF000000u; // ARGB
    int32_t opaque = 0;
    int32_t flipX = 0;
    int32_t flipY = 0;
    int32_t optimize = 0;
    int32_t opacityMapOn = 0;
    // 0 nearest, 1 bilinear, 2 filtered, 3 automatic (by the width and the dab angle).
    int32_t resampleQuality = 1;
    // The tool's dab angle, which the automatic quality looks at.
    double dabAngle = 0.0;
};

// The size of the edited brush the rebuild makes from the settings at the pixel aspect: the bounds of the
// (width + 2 border) x (height + 2 border) rectangle rotated by the rotation, with the parities of the width and height
// kept (exchanged in the octants that turn the brush on its side).
void GetRebuiltBrushSize(const cCustomBrushRebuildSettings& settings, double pixelAspect, int32_t& width,
                         int32_t& height);

// The resampling quality the settings give (3 resolved: below 100 pixels wide the filtered scaling, above it
// bilinear, exactly 100 with no dab angle nearest, otherwise bilinear).
int32_t RebuildResampleQuality(const cCustomBrushRebuildSettings& settings);

// One frame through the rebuild's steps before cropping, into out (of the rebuilt size, cleared first): scaled,
// flipped, outlined, rotated, and with opaque and without optimize laid over the colour. False when a work image
// cannot be made.
bool RebuildBrushFrame(const cRGBABlock& frame, const cCustomBrushRebuildSettings& settings, double pixelAspect,
                       cRGBAPixel opaqueColour, cRGBABlock& out);

// Why a rebuild made no brush.
inline constexpr int32_t kRebuildNoSource = 1;
inline constexpr int32_t kRebuildOutOfMemory = 2;

// The edited brush rebuilt from every frame of the source brush (animated when the source has more than one frame),
// at the pixel aspect, with optimize cropped to the union of the frames' content and with opaque laid over the colour.
// Null with the reason when there is no source brush or memory runs out. The caller owns the one reference.
cCustomBrushImage* RebuildCustomBrushImage(cCustomBrushImage* source, const cCustomBrushRebuildSettings& settings,
                                           double pixelAspect, cRGBAPixel opaqueColour, int32_t* failure);
