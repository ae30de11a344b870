#pragma once
#include <cstdint>

class cMask16Block;
struct cToolSpanContext;

// The painting options enforced against the source image after a rectangle was painted.
enum eStrokeOption : uint32_t {
    kStrokeKeepSourceAlpha = 0x1, // preserve transparency
    kStrokeRedSelected = 0x2,
    kStrokeGreenSelected = 0x4,
    kStrokeBlueSelected = 0x8,
    kStrokeOddRowsOnly = 0x10,  // even canvas rows are restored from the source
    kStrokeEvenRowsOnly = 0x20, // odd canvas rows are restored (ignored with kStrokeOddRowsOnly)
};

// Runs after painting over the rectangle (clipped to the canvas here): keeps the source alpha, restores the rows of
// the unpainted video field, and restores the channels that are not selected (when at least one channel bit is set;
// with none set every channel is painted). Does nothing when the source or destination is missing or smaller than
// the canvas.
void ApplyStrokeOptions(const cToolSpanContext& context, int32_t x, int32_t y, int32_t width, int32_t height,
                        uint32_t options);

// Restores one colour channel (byte index 0 blue, 1 green, 2 red) over the already clipped rectangle: the destination
// alpha is raised to the source alpha where lower, and the channel becomes the source's straight value premultiplied
// by the destination alpha.
void RestoreChannelFromSource(const cToolSpanContext& context, int32_t x, int32_t y, int32_t width, int32_t height,
                              int32_t channel);

// Stamps the 16-bit dab mask with its origin at the fractional canvas position (x, y) straight into the destination
// image in the paint colour, bilinearly sampled, at the opacity (1.0 full). The rectangle is clipped to the canvas;
// a part left of or above it moves the mask origin (and drops the fraction). Field-skipped rows are left alone.
void StampMaskAt(const cMask16Block& mask, int32_t maskX, int32_t maskY, double x, double y, int32_t width,
                 int32_t height, const cToolSpanContext& context, double opacity);
