/*
 * Draws an image and its selection mask through the perspective mapping of quad a onto quad b,
 * then lays the moved selection over the source image. RenderPositionSelection checks the four
 * blocks, draws image and mask with RenderPosition and RenderPositionMask, and then runs
 * cRenderPosition over the rows. That last step reads both transformed blocks, so they must be
 * complete before it starts, and it writes its result over the transformed image. The mapper
 * objects draw while they are constructed and are not used afterwards.
 */
#include "effects/engines/selection_transform.h"

#include <cmath>
#include <memory>

#include "effects/engines/internal/engine_pixels.h"
#include "image/blending_modes.h"
#include "image/mask_block.h"
#include "image/perspective_map.h"
#include "image/pixel_source.h"
#include "image/rgba_block.h"

namespace nRender8 {

namespace {

constexpr int32_t kPositionEdgeTile = 1;
constexpr int32_t kPositionEdgeNone = 0;

bool UsableMask(const cMask8Block* mask) {
    return mask != nullptr && mask->HasSamples() && mask->mWidth > 0 && mask->mHeight > 0;
}

bool UsableImage(const cRGBABlock* image) {
    return image != nullptr && image->HasPixels() && image->Width() > 0 && image->Height() > 0;
}

// Scales alpha together with the colour, so a premultiplied pixel stays premultiplied. Factor 255
// returns the pixel unchanged and 0 empties it.
cRGBAPixel ScalePixel(cRGBAPixel p, uint32_t factor) {
    if (factor == 255)
        return p;
    return cRGBAPixel{uint8_t(ScaleRounded255(p.b, factor)), uint8_t(ScaleRounded255(p.g, factor)),
                      uint8_t(ScaleRounded255(p.r, factor)), uint8_t(ScaleRounded255(p.a, factor))};
}

} // namespace

int32_t AutomaticTransformQuality(double scalePercent, double rotationDegrees) {
    const double quarter = std::fmod(std::fabs(rotationDegrees), 90.0);
    // Both sides are tested because an angle just under a multiple leaves a remainder near 90, not
    // near 0: 179.999999 leaves 89.999999.
    const bool square = quarter < 0.00001 || 90.0 - quarter < 0.00001;
    if (std::fabs(scalePercent - 100.0) < 0.00001 && square)
        return kTransformNearest;
    // Reached at 100 % too when the rotation is not square: 100 % at 45 degrees gives Blackman, 50
    // % at 0 degrees gives mip-map.
    return scalePercent < 100.0 ? kTransformMipMap : kTransformBlackman;
}

// Stores the pointers without checking or owning them. The caller must pass existing blocks of one
// size, since ProcessRange takes its width from the source image and applies it to all four.
cRenderPosition::cRenderPosition(const cMask8Block* sourceMask, const cMask8Block* transformedMask,
                                 const cRGBABlock* sourceImage, cRGBABlock* transformedImage, bool cut, int32_t field)
    : cRowEngine(transformedImage), mSourceMask(sourceMask), mTransformedMask(transformedMask),
      mSourceImage(sourceImage), mCut(cut ? 1 : 0), mField(field) {}

void cRenderPosition::ProcessRange(int32_t first, int32_t last) {
    const int32_t width = mSourceImage->Width();
    for (int32_t y = first; y <= last; ++y) {
        if (!RowInField(y, mField))
            continue;
        const uint8_t* mask = mSourceMask->Row(y);
        const uint8_t* moved = mTransformedMask->Row(y);
        const cRGBAPixel* image = mSourceImage->Row(y);
        cRGBAPixel* out = mImage->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            // With cut, a mask value of 64 leaves 191/255 of the image and 255 leaves nothing.
            const cRGBAPixel under = mCut ? ScalePixel(image[x], 255u - mask[x]) : image[x];
            // out still holds the transformed image at this point, so it must be read before the
            // result replaces it.
            const cRGBAPixel top = ScalePixel(out[x], moved[x]);
            if (IsZero(under) || top.a == 255) {
                out[x] = top;
            } else if (!IsZero(top)) {
                // Usual "over" for premultiplied colour: a top alpha of 128 keeps 127/255 of what
                // lies below, and over an opaque pixel the alpha becomes 128 + 127 = 255.
                const uint32_t keep = 255u - top.a;
                // Bytes that are not premultiplied could pass 255; they stop there rather than wrap.
                auto over = [keep](uint8_t t, uint8_t u) {
                    const uint32_t v = t + ScaleRounded255(u, keep);
                    return uint8_t(v > 255u ? 255u : v);
                };
                out[x] =
                    cRGBAPixel{over(top.b, under.b), over(top.g, under.g), over(top.r, under.r), over(top.a, under.a)};
            } else {
                // An empty top still needs this write, because out may hold transformed image from
                // outside the moved selection.
                out[x] = under;
            }
        }
    }
}

void RenderPositionMask(const cMask8Block* source, cMask8Block* destination, const cPoint2D* a, const cPoint2D* b,
                        bool tile, int32_t field, int32_t quality) {
    if (!UsableMask(source) || !UsableMask(destination) || a == nullptr || b == nullptr)
        return;
    const int32_t antiAliasing = quality != kTransformNearest ? 1 : 0;
    if (tile) {
        nImage8::cPerspectiveWrappingByteTile mapper(source, destination, a[0], a[1], a[2], a[3], b[0], b[1], b[2],
                                                     b[3], antiAliasing, field);
        return;
    }
    destination->Clear();
    nImage8::cPerspectiveWrappingByte mapper(source, destination, a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3],
                                             antiAliasing, field, false);
}

void RenderPosition(const cRGBABlock* source, cRGBABlock* destination, const cPoint2D* a, const cPoint2D* b, bool tile,
                    int32_t field, int32_t quality) {
    // The images must differ because the destination is cleared and drawn while the source is
    // still being sampled.
    if (!UsableImage(source) || !UsableImage(destination) || source == destination || a == nullptr || b == nullptr)
        return;
    std::unique_ptr<nImage8::cPixelSourceRGBA> pixels(
        nImage8::CreatePixelSource(source, quality, tile ? kPositionEdgeTile : kPositionEdgeNone));
    // Tested before the clear, so a failure to create the pixel source leaves the destination as
    // it was.
    if (!pixels)
        return;
    if (!tile)
        destination->Clear();
    // The mapper samples through the raw pointer; pixels is declared first and therefore outlives
    // it.
    nImage8::cPerspectiveWrappingPixelSource mapper(pixels.get(), destination, a[0], a[1], a[2], a[3], b[0], b[1], b[2],
                                                    b[3], quality != kTransformNearest ? 1 : 0, field, kBlendCopy, 256,
                                                    tile, tile);
}

void RenderPositionSelection(const cMask8Block* sourceMask, cMask8Block* transformedMask, const cRGBABlock* sourceImage,
                             cRGBABlock* transformedImage, const cPoint2D* a, const cPoint2D* b, bool cut, bool tile,
                             int32_t field, int32_t quality) {
    // The sources must not be the transformed blocks: the composition reads the original image and
    // mask again after the mapping has been drawn.
    if (!UsableImage(sourceImage) || !UsableImage(transformedImage) || !UsableMask(sourceMask) ||
        !UsableMask(transformedMask) || sourceImage == transformedImage || sourceMask == transformedMask ||
        a == nullptr || b == nullptr)
        return;
    const int32_t w = sourceImage->Width();
    const int32_t h = sourceImage->Height();
    // cRenderPosition walks all four blocks with one width and one row range and has no checks of
    // its own, so a smaller block would be read past its end.
    if (transformedImage->Width() != w || transformedImage->Height() != h || sourceMask->mWidth != w ||
        sourceMask->mHeight != h || transformedMask->mWidth != w || transformedMask->mHeight != h)
        return;
    RenderPosition(sourceImage, transformedImage, a, b, tile, field, quality);
    RenderPositionMask(sourceMask, transformedMask, a, b, tile, field, quality);
    // The same field goes to all three steps, so the rows composed here are those the mapping was
    // asked to draw.
    cRenderPosition engine(sourceMask, transformedMask, sourceImage, transformedImage, cut, field);
    engine.RunParallel(0, h - 1);
}

} // namespace nRender8
