#pragma once
#include <cstdint>

#include "image/rgba_block.h"

// Rectangle operations on colour images: copies, compositing with the Color paint mode, fills, alpha and colour
// operations, checkerboard and background fills. Pixels are premultiplied and pixel (x, y) is at
// mPixels + y x mWidth + x; only the width x height area is read or written.
//
// Every rectangle is clipped to every image it touches, whatever the operation's own clipping rule: a null image, an
// image without pixels, a width or height of 0 or less, or a rectangle wholly outside does nothing. Where an
// operation clips one side only, the other side is clipped as well by cutting the same pixels from both rectangles,
// so a pixel is never moved to another place. Positions and sizes are worked out in 64 bits.
//
// Rectangles are given either as origin and size or as two inclusive corners (x0, y0) - (x1, y1). "Any order" corners
// are sorted first; the other corner forms take x0 > x1 or y0 > y1 as empty.
//
// The operations on one image are members of cRGBABlock (declared in image/rgba_block.h, defined in rect_ops.cpp);
// where one image is copied or composed onto another, the image called is the source. Their rules:
//
// CopyRectTo, CopyRectClipDst, CopyRectUnclipped (sx, sy, destination, dx, dy, width, height): copy a width x height
//   rectangle from (sx, sy) of this image to (dx, dy) of the destination. The destination may be this image,
//   rectangles overlapping or not. The three forms differ only in which clipping their callers rely on.
// CopyRectInClip (..., x0, y0, x1, y1): the same, also limited to the inclusive clip rectangle of the destination.
// CopyTo (destination): same width and height: copies every pixel. Otherwise this image is scaled over the whole
//   destination (ScaleToRect, no field options, no angle). False only for a null destination.
//
// BlendOnto (sx, sy, destination, dx, dy, width, height, opacity): composes the rectangle onto the destination with
//   the Color paint mode at the opacity (0-256; 255 and above are full strength).
// BlendOntoInClip (..., x0, y0, x1, y1, opacity): the same, limited to the inclusive rectangle of the destination.
// BlendRectTo (..., opacity): the rows go through ComposeRectOver.
// BlendRectToInClip (..., x0, y0, x1, y1): ComposeRectOver at full strength, limited to the inclusive rectangle of
//   the destination.
//
// FillRect (x0, y0, x1, y1, value): fills with the value; corners in any order. A null value does nothing (here
//   and in the other fills).
// FillRectInClip (..., value, clip x0, clip y0, clip x1, clip y1): fills the part of (x0, y0) - (x1, y1) inside the
//   clip rectangle; neither rectangle is sorted.
// FillRectOver: composes the value over the pixels (exact over); corners in any order. A value of alpha 0 changes
//   nothing.
// FillRectBehind: composes the value behind the pixels (the pixels over the value); corners in any order.
//
// SetAlpha (value), SetAlphaRect (x, y, width, height, value): set the alpha byte (colour bytes unchanged).
// InvertRect (x0, y0, x1, y1): each colour byte c becomes alpha - c; alpha unchanged. Corners in any order.
// ThresholdRect (x0, y0, x1, y1): B + G + R below 384 gives opaque white, anything else opaque black. Corners in any
//   order.
// StampContrast (sx, sy, destination, dx, dy, width, height): wherever this image's pixel is not 0, the destination
//   pixel becomes opaque black when its green byte is 128 or more, else opaque white.
// CompositeOnCheckerboard (colour a, colour b, n): composes the whole image over a checkerboard of squares of n
//   pixels (colour a at (0, 0)). A size of 0 or less does nothing. The two scaled-colour tables are kept per thread
//   and rebuilt only when a colour changes.
// ComposeCheckeredTint (source, x, y, width, height, d, e): writes into the rectangle of this image a darkened copy
//   of the same rectangle of the source: each straight colour byte is lowered by trunc(d x 255) on 5-pixel squares
//   whose row and column parities agree (the square at (0, 0)), by trunc(e x 255) on the others (each clamped to
//   0-255). Transparent source pixels leave this image's pixel.

// The default row writer of the area drawers: composes count pixels of the span at (x, y) with the Color paint mode
// at full strength. A row outside the image is ignored; a negative x skips as many span pixels.
void ComposeRowOntoImage(const cRGBAPixel* span, cRGBABlock* image, int32_t x, int32_t y, int32_t count);

// Background flags (the clip's background mode bits).
constexpr int32_t kBackgroundPlain = 0x08;        // colour 1 behind every pixel
constexpr int32_t kBackgroundCheckerboard = 0x10; // 16-pixel squares of colour 1 and colour 2 behind the pixels
constexpr int32_t kBackgroundMask = 0x18;

// The background settings handed to ApplyBackground: colours as 32-bit pixel words (0xAARRGGBB), then the flags.
struct cBackgroundSettings {
    uint32_t mColor1 = 0;
    uint32_t mColor2 = 0;
    int32_t mFlags = 0;
};

// Where ApplyClipBackground finds the current clip's two background colours. The project code, which lives above
// this library, installs its lookup; until then, and after installing null, both colours are 0 (a background of 0
// leaves the pixels as they are). Installing is atomic.
using tClipBackgroundLookup = void (*)(uint32_t* color1, uint32_t* color2);
void SetClipBackgroundLookup(tClipBackgroundLookup lookup);

// Lays the current clip's background behind the rectangle by the flags (masked with 0x18): plain, checkerboard (the
// square at image position (0, 0) takes colour 1), or for any other value makes the rectangle opaque (alpha 255).
void ApplyClipBackground(cRGBABlock* image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t flags);
// The same with the settings' colours and flags; a value other than plain or checkerboard does nothing.
void ApplyBackground(cRGBABlock* image, int32_t x, int32_t y, int32_t width, int32_t height,
                     const cBackgroundSettings* settings);
