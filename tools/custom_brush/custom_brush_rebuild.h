#pragma once
// The custom brush rebuild: every frame of the source brush scaled to the tool's Width x Height, mirrored, given an
// outline, rotated, made opaque and optionally cropped to its content, giving the edited brush that is drawn. The
// brush edit operations, the edit panel and the script arguments all end here.
#include <cstdint>
#include <functional>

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
// Null with the reason when there is no source brush or memory runs out. The caller owns the one reference. step, when
// given, is called after each frame made and each frame cropped; when it answers true the rebuild stops there: the
// frames made so far stay, uncropped.
cCustomBrushImage* RebuildCustomBrushImage(cCustomBrushImage* source, const cCustomBrushRebuildSettings& settings,
                                           double pixelAspect, cRGBAPixel opaqueColour, int32_t* failure,
                                           const std::function<bool()>& step = nullptr);

// --- the rebuild of the custom brush tool ---

class cPaintContext;
struct cCustomBrushTool;

// The tool's rebuild settings.
cCustomBrushRebuildSettings GetCustomBrushRebuildSettings(const cCustomBrushTool* tool);
// The size of the edited brush the rebuild makes for the tool; 0 x 0 without a source brush.
void GetRebuiltBrushSize(const cCustomBrushTool* tool, double pixelAspect, int32_t& width, int32_t& height);
// Rebuilds the edited brush of the context's custom brush tool from its source brush: the frames made anew, Step and
// the handle point recomputed (handle mode 5 keeps the point), the source brush's frames unloaded and the current
// frame kept. When memory runs out the program's low-memory warning is shown and the tool keeps the brush it had.
// False when nothing was rebuilt.
bool RebuildCustomBrush(cPaintContext* ctx);
// The values of an edit stored in the context's custom brush tool (Width and Height below 2 become 1), then the
// rebuild; a null colour keeps BorderColor.
struct cCustomBrushEdit {
    int32_t width = 1;
    int32_t height = 1;
    double rotation = 0.0;
    int32_t borderWidth = 0;
    const uint32_t* borderColour = nullptr;
    int32_t opaque = 0;
    int32_t flipX = 0;
    int32_t flipY = 0;
    int32_t optimize = 0;
    int32_t opacityMapOn = 0;
    int32_t resampleQuality = 1;
};
bool ApplyCustomBrushEdit(cPaintContext* ctx, const cCustomBrushEdit& edit);
// Stores the values as ApplyCustomBrushEdit does and shows the first frame so transformed in the middle of the
// canvas for a moment: drawn into the live image, shown as the feedback area and taken out of the live image again
// (the views keep showing it until the feedback is cleared; the tool's feedback time is set). False without a brush.
bool PreviewCustomBrushEdit(cPaintContext* ctx, const cCustomBrushEdit& edit);
