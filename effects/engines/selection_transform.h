#pragma once
// Selection transform rendering: an image, a selection mask, or both, drawn through the perspective mapping that
// carries one quad onto another, and the transformed selection composed back over its image. The transform tools
// render through it while a selection or a layer is moved, scaled, rotated or distorted: the first quad is the
// bounding rectangle of what is transformed, the second the corners the tool computed (corners top-left, top-right,
// bottom-right, bottom-left).
#include <cstdint>

#include "effects/engines/engine.h"
#include "foundation/geometry.h"

class cMask8Block;
class cRGBABlock;

namespace nRender8 {

// The sampling qualities of the mapping; a quality other than nearest point also smooths the mapped edges.
constexpr int32_t kTransformNearest = 0;
constexpr int32_t kTransformMipMap = 1;
constexpr int32_t kTransformBlackman = 2;

// The quality the transform tool picks by itself: nearest point at a scale of 100 % with a rotation that is a
// multiple of 90 degrees (each within 0.00001), mip-map below 100 %, Blackman mip-map otherwise.
int32_t AutomaticTransformQuality(double scalePercent, double rotationDegrees);

// Composes the transformed selection over the image, row by row of the source image: F = the transformed image
// scaled by the transformed mask; with cut, F goes over the image with the selection cut out (the image scaled by
// 255 - mask), without it over the image as it is. The result replaces the transformed image. A row-parallel engine;
// rows outside the field (0 all, 1 odd, 2 even) are left alone.
class cRenderPosition final : public cRowEngine {
public:
    cRenderPosition(const cMask8Block* sourceMask, const cMask8Block* transformedMask, const cRGBABlock* sourceImage,
                    cRGBABlock* transformedImage, bool cut, int32_t field);

    void ProcessRange(int32_t first, int32_t last) override;

private:
    const cMask8Block* mSourceMask;
    const cMask8Block* mTransformedMask;
    const cRGBABlock* mSourceImage;
    uint8_t mCut;
    int32_t mField;
};

// The mask through the mapping of quad a (where samples are taken) onto quad b (where they land). With tile the
// source repeats both ways and the destination is overwritten; without it the destination is cleared first and
// only quad b is drawn. Null or empty masks are left alone.
void RenderPositionMask(const cMask8Block* source, cMask8Block* destination, const cPoint2D* a, const cPoint2D* b,
                        bool tile, int32_t field, int32_t quality);

// The image through the same mapping, sampled at the quality (with tile, repeated both ways). Null or empty images
// are left alone; source and destination must be different images.
void RenderPosition(const cRGBABlock* source, cRGBABlock* destination, const cPoint2D* a, const cPoint2D* b, bool tile,
                    int32_t field, int32_t quality);

// Image and mask through the mapping, then composed (cRenderPosition). All four have the size of the source image;
// otherwise, or when any is missing, nothing is drawn.
void RenderPositionSelection(const cMask8Block* sourceMask, cMask8Block* transformedMask, const cRGBABlock* sourceImage,
                             cRGBABlock* transformedImage, const cPoint2D* a, const cPoint2D* b, bool cut, bool tile,
                             int32_t field, int32_t quality);

} // namespace nRender8
