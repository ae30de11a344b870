#pragma once
#include <cstdint>

class cRGBABlock;

// Thumbnails and previews: the picture fitted into a square of n pixels on its longer side, keeping its proportions
// as seen on screen (its height multiplied by its pixel aspect). These work on any cRGBABlock; they live here, with
// the image files that store and show thumbnails, rather than as members of the image.

// The size MakeScaledCopy gives for a width x height source: n below 1 counts as 1; with H = height x aspect, a
// source wider than H gets width n and height n / width x H (truncated, at least 1), else height n and width
// n / max(H, 1) x width (truncated, at least 1).
void GetThumbnailSize(int32_t width, int32_t height, int32_t n, double pixelAspect, int32_t* newWidth,
                      int32_t* newHeight);
// The same for the whole image; always true.
bool GetThumbnailSize(const cRGBABlock& image, int32_t n, double pixelAspect, int32_t* newWidth, int32_t* newHeight);

// A new image (owned by the caller) of the thumbnail size of the rectangle, holding the rectangle scaled into it:
// nearest pixels when some direction is not reduced, else bilinear or trilinear. Null for a null image, a size of 0
// or a failed allocation.
cRGBABlock* MakeScaledCopy(const cRGBABlock* image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t n,
                           double pixelAspect, bool bilinear);
// The whole image at pixel aspect 1.0, trilinear.
cRGBABlock* MakeThumbnail(const cRGBABlock* image, int32_t n);
// The whole image.
cRGBABlock* MakeThumbnailAspect(const cRGBABlock* image, int32_t n, double pixelAspect, bool bilinear);
