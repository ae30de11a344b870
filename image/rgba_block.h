#pragma once
#include <cstdint>

// One premultiplied colour pixel: bytes B, G, R, A in memory (as a little-endian 32-bit word: alpha in the top byte,
// then red, green, blue). Every colour byte is at most alpha; a pixel of alpha 0 is all zero.
struct cRGBAPixel {
    uint8_t b;
    uint8_t g;
    uint8_t r;
    uint8_t a;

    bool operator==(const cRGBAPixel&) const = default;
};
static_assert(sizeof(cRGBAPixel) == 4);

// The pixel of an ARGB word (alpha in the top byte, blue in the lowest).
inline cRGBAPixel ArgbPixel(uint32_t argb) {
    return {uint8_t(argb), uint8_t(argb >> 8), uint8_t(argb >> 16), uint8_t(argb >> 24)};
}

class cRGBABlock;
class cWString;
class cMask16Block;
using tRGBABlockDeleteRoutine = void (*)(cRGBABlock* image);
using tRGBABlockFillRoutine = void (*)(cRGBABlock* image, uint32_t value);

// Copies count pixels (4 x count bytes); a count of 0 or less does nothing.
void CopyPixels32(cRGBAPixel* destination, const cRGBAPixel* source, int64_t count);
// Writes the 32-bit value into count consecutive pixels.
void FillPixels32(cRGBAPixel* destination, int64_t count, const uint32_t* value);
// The stored fill routine: every row of the width x height area gets the value.
void RGBABlockFillCallback(cRGBABlock* image, uint32_t value);
// The stored delete routine: ignores null; frees the owned pixels, a heap row table and the record (made by new).
void RGBABlockDeleteCallback(cRGBABlock* image);

// The colour image. Pixel (x, y) is at mPixels + y * mWidth + x. An owning image holds one zero-filled block of
// width x (height + 2) pixels: the two rows after the last one stay zero so edge readers may fetch one row and one
// pixel beyond the image. A wrapping image points at a caller's buffer and never frees it.
//
// Allocation never throws: a size whose pixel count is negative or whose memory accounting does not fit 31 bits, or
// an allocation that still fails after one ReleaseMemory and retry, leaves an image of 0 x 0 with null pixels and
// null row table (HasPixels() false). Copies are deep and explicit (Assign, CopyConstruct); the record itself is not
// copyable because its inline row table points into itself.
class cRGBABlock {
public:
    static constexpr uint32_t kFormatTag = 0x03000102;
    static constexpr int32_t kInlineRows = 8;

    // Owned block of zero pixels (always zero whatever the flag).
    cRGBABlock(int32_t width, int32_t height, uint8_t clear = 1);
    ~cRGBABlock();
    cRGBABlock(const cRGBABlock&) = delete;
    cRGBABlock& operator=(const cRGBABlock&) = delete;

    // Same size as other, its width x height pixels copied in (spare rows zero).
    static cRGBABlock CopyConstruct(const cRGBABlock& other);
    // Owned block with every pixel of the width x height area set to *value.
    static cRGBABlock ConstructFilled(int32_t width, int32_t height, const uint32_t* value);
    // Wraps the caller's pixels (not copied, not freed). With noRowTable set, the row table is null.
    static cRGBABlock ConstructWrapping(cRGBAPixel* pixels, int32_t width, int32_t height, uint8_t noRowTable);
    // 1 x 1 transparent image (block of 3 zero pixels).
    static cRGBABlock ConstructDefault();

    // Unchanged size: true, content kept. Otherwise a fresh zero block of the new size (a wrapped buffer is only
    // dropped); returns whether pixels are present.
    bool Resize(int32_t width, int32_t height);
    // Resize to other's size, then copy its pixels.
    cRGBABlock& Assign(const cRGBABlock& other);
    void Clear();
    void Fill(const uint32_t* value);
    // New heap image (delete it, or call its stored delete routine), or null for a null source / failed copy.
    static cRGBABlock* Clone(const cRGBABlock* image);
    // True when every pixel of the width x height area is the word 0 (also for height <= 0).
    bool IsEmpty() const;
    // Bytes for memory accounting: 128 + 8 x height (+ 4 x width x (height + 2) when owned).
    int32_t MemorySize() const;
    // The largest width or height of a picture the image readers take from outside data.
    static constexpr int32_t kLargestLoadableSide = 32768;
    // Whether a picture of the size may be read from outside data: both sides 1 to kLargestLoadableSide and its
    // owned image's memory size (MemorySize) within 32 bits.
    static bool IsLoadableSize(int64_t width, int64_t height);
    // Copies source's width x height pixels into destination's block (sizes not compared); nulls ignored.
    static void CopyPixelsTo(const cRGBABlock* source, cRGBABlock* destination);
    // Copies only when both are non-null and of equal width and height.
    static void CopyIfSameSize(const cRGBABlock* source, cRGBABlock* destination);
    // This image translated by (dx, dy) into the destination (defined in image/selection_moves.cpp): a fractional
    // offset (a fractional part of at least 0.01 in x or y) with quality set goes through the windowed-sinc mip-map
    // with anti-aliasing; otherwise nearest points, the offsets taken as floor + 0.01. With tile the image repeats,
    // else what falls outside is cleared.
    void ShiftImage(cRGBABlock* destination, double dx, double dy, int32_t tile, int32_t quality) const;

    // Rectangle operations, defined in image/rect_ops.cpp (see image/rect_ops.h for the clipping rules). This image is
    // the source of the copies and compositions; a null destination or source argument does nothing.
    void CopyRectTo(int32_t sx, int32_t sy, cRGBABlock* destination, int32_t dx, int32_t dy, int32_t width,
                    int32_t height) const;
    void CopyRectClipDst(int32_t sx, int32_t sy, cRGBABlock* destination, int32_t dx, int32_t dy, int32_t width,
                         int32_t height) const;
    void CopyRectUnclipped(int32_t sx, int32_t sy, cRGBABlock* destination, int32_t dx, int32_t dy, int32_t width,
                           int32_t height) const;
    void CopyRectInClip(int32_t sx, int32_t sy, cRGBABlock* destination, int32_t dx, int32_t dy, int32_t width,
                        int32_t height, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    bool CopyTo(cRGBABlock* destination) const;
    void BlendOnto(int32_t sx, int32_t sy, cRGBABlock* destination, int32_t dx, int32_t dy, int32_t width,
                   int32_t height, int32_t opacity) const;
    void BlendOntoInClip(int32_t sx, int32_t sy, cRGBABlock* destination, int32_t dx, int32_t dy, int32_t width,
                         int32_t height, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t opacity) const;
    void BlendRectTo(int32_t sx, int32_t sy, cRGBABlock* destination, int32_t dx, int32_t dy, int32_t width,
                     int32_t height, int32_t opacity) const;
    void BlendRectToInClip(int32_t sx, int32_t sy, cRGBABlock* destination, int32_t dx, int32_t dy, int32_t width,
                           int32_t height, int32_t x0, int32_t y0, int32_t x1, int32_t y1) const;
    void FillRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const cRGBAPixel* value);
    void FillRectInClip(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const cRGBAPixel* value, int32_t clipX0,
                        int32_t clipY0, int32_t clipX1, int32_t clipY1);
    void FillRectOver(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const cRGBAPixel* value);
    void FillRectBehind(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const cRGBAPixel* value);
    void SetAlpha(uint8_t value);
    void SetAlphaRect(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t value);
    void InvertRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void ThresholdRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void StampContrast(int32_t sx, int32_t sy, cRGBABlock* destination, int32_t dx, int32_t dy, int32_t width,
                       int32_t height) const;
    void CompositeOnCheckerboard(uint32_t colorA, uint32_t colorB, int32_t n);
    void ComposeCheckeredTint(const cRGBABlock* source, int32_t x, int32_t y, int32_t width, int32_t height, double d,
                              double e);

    // Scaled blits and blends, defined in image/scaled_blit.cpp (see image/scaled_blit.h). The field mode (0 whole
    // frame, 1 odd rows, 2 even rows) says which source rows form the picture; the row selection (0 all, 1 odd, 2 even,
    // by the absolute destination row) says which destination rows are written; opacity 0-256; paint mode a number of
    // the paint-mode registry; a non-zero angle takes the half-turn paths.
    void CopyScaledTo(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection) const;
    void ScaleBilinearTo(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection, int32_t x, int32_t y,
                         int32_t width, int32_t height, int32_t angle) const;
    void BlitRectTo(float sourceX, float sourceY, float sourceWidth, float sourceHeight, int32_t fieldMode,
                    cRGBABlock* destination, int32_t rowSelection, int32_t x, int32_t y, int32_t width,
                    int32_t height) const;
    void ScaleTo(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection) const;
    void ScaleToRect(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection, int32_t x, int32_t y,
                     int32_t width, int32_t height, int32_t angle) const;
    void CopyScaledFastTrilinearTo(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection) const;
    void ScaleBoxLinearTo(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection, int32_t x, int32_t y,
                          int32_t width, int32_t height) const;
    void BlendScaledTo(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection, int32_t opacity,
                       int32_t paintMode) const;
    void BlendScaledToRect(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection, int32_t x, int32_t y,
                           int32_t width, int32_t height, int32_t opacity, int32_t angle, int32_t paintMode) const;
    void BlendScaledFastToRect(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection, int32_t x, int32_t y,
                               int32_t width, int32_t height, int32_t opacity, int32_t paintMode) const;

    // Quarter-turn scaling and deinterlacing, defined in image/quarter_turn.cpp (see image/quarter_turn.h).
    void RotateScaledTo(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection, int32_t x, int32_t y,
                        int32_t width, int32_t height, int32_t angle) const;
    void BlendRotatedScaledTo(int32_t fieldMode, cRGBABlock* destination, int32_t rowSelection, int32_t x, int32_t y,
                              int32_t width, int32_t height, int32_t opacity, int32_t angle, int32_t paintMode) const;
    void DeinterlaceTo(int32_t mode, cRGBABlock* destination, int32_t rowSelection) const;
    void DeinterlaceRectTo(int32_t mode, int32_t sourceX, int32_t sourceY, cRGBABlock* destination,
                           int32_t rowSelection, int32_t x, int32_t y, int32_t width, int32_t height) const;
    void DeinterlaceBlendTo(int32_t mode, cRGBABlock* destination, int32_t rowSelection, int32_t weight) const;

    // Mirroring in place, defined in image/image_transforms.cpp: pixel j of every row swaps with pixel width - 1 - j,
    // or row i with row height - 1 - i; the middle column or row of an odd size stays where it is.
    void MirrorHorizontal();
    void MirrorVertical();

    // Field operations, smoothing, bounds, scaled blends and rotations, defined in image/image_transforms.cpp (see
    // image/image_transforms.h).
    void DuplicateField(int32_t which);
    void InterleaveFields(const cRGBABlock* oddRowSource, cRGBABlock* destination) const;
    void DoubleFieldsInCurrent(const cRGBABlock* oddRowSource, cRGBABlock* destination) const;
    void SmoothVertically();
    bool GetBoundingBox(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const;
    void BlendScaled(double sx, double sy, cRGBABlock* destination, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                     double xStep, double yStep, int32_t opacity) const;
    void BlendScaledNearest(double sx, double sy, cRGBABlock* destination, int32_t dx, int32_t dy, int32_t dw,
                            int32_t dh, double xStep, double yStep, int32_t opacity) const;
    void RotateNearestTo(cRGBABlock* destination, double angle, double b, double c) const;
    void RotateBilinearTo(cRGBABlock* destination, double angle, double b, double c) const;

    // Anti-aliased lines and arcs, defined in image/raster_draw.cpp (see image/raster_draw.h).
    void DrawSmoothLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const cRGBAPixel& colour);
    void DrawArc(int32_t cx, int32_t cy, int32_t radius, double startAngle, double endAngle, const cRGBAPixel& colour);

    // Solid drawing, defined in image/draw_on_image.cpp (see image/draw_on_image.h). The static forms ignore a null
    // image (DrawLineNoCheck and DrawLineRaw excepted); DrawLineRaw and DrawLineOver do not clip.
    static void DrawLine(cRGBABlock* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const cRGBAPixel* colour);
    static void DrawLineNoCheck(cRGBABlock* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                                const cRGBAPixel* colour);
    static void DrawLineRaw(cRGBABlock* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                            const cRGBAPixel* colour);
    void DrawLineOver(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const cRGBAPixel* colour);
    static void DrawHLine(cRGBABlock* image, int32_t x0, int32_t x1, int32_t y, const cRGBAPixel* colour);
    void DrawVLine(int32_t x, int32_t y0, int32_t y1, const cRGBAPixel* colour);
    void PutPixel(int32_t x, int32_t y, const cRGBAPixel* colour);
    static void DrawCircle(cRGBABlock* image, int32_t cx, int32_t cy, int32_t r, const cRGBAPixel* colour);
    static void DrawDisc(cRGBABlock* image, int32_t cx, int32_t cy, int32_t r, const cRGBAPixel* colour);
    static void DrawRectFrame(cRGBABlock* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                              const cRGBAPixel* colour, int32_t thickness);
    // Interface text with its baseline at y + GetTextLineHeight(), clipped to the image or to the rectangle (itself
    // limited to the image).
    static void DrawText(cRGBABlock* image, int32_t x, int32_t y, const cWString& text, const cRGBAPixel* colour);
    static void DrawTextClipped(cRGBABlock* image, int32_t x, int32_t y, const cWString& text,
                                const cRGBAPixel* colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    static void DrawTextClippedRaw(cRGBABlock* image, int32_t x, int32_t y, const char16_t* text,
                                   const cRGBAPixel* colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    static void DrawTextOnBackground(cRGBABlock* image, int32_t x, int32_t y, const cWString& text,
                                     const cRGBAPixel* colour, const cRGBAPixel* background);
    static void DrawTextOnBackgroundClipped(cRGBABlock* image, int32_t x, int32_t y, const cWString& text,
                                            const cRGBAPixel* colour, const cRGBAPixel* background, int32_t x0,
                                            int32_t y0, int32_t x1, int32_t y1);

    // Edge smoothing, defined in image/edge_smoothing.cpp (see image/edge_smoothing.h). BlendColorThroughMask16
    // composes the colour, its alpha scaled by the sample, over every pixel whose mask sample is not 0 (mask of the
    // image's size). SmoothFlatColors redraws this flat-colour image into the destination (same size, cleared first)
    // with smoothed edges around each colour; it uses process-wide scratch masks, so one call at a time.
    void BlendColorThroughMask16(const cMask16Block& mask, cRGBAPixel colour);
    int32_t SmoothFlatColors(cRGBABlock* destination) const;

    // Fading, defined in image/compositing.cpp: ScaleSpanByOpacity with the factor on every row.
    void ScaleByOpacity(int32_t factor);
    // Box smoothing, defined in image/box_smooth.cpp (see image/box_smooth.h). Smooth blurs all four channels over
    // the (2 x radius + 1) square; SmoothDensity blurs only the alpha plane and then clears (smoothed alpha below 128),
    // fades or keeps each pixel by it. Radius 0 changes nothing.
    void Smooth(int32_t radius);
    void SmoothDensity(int32_t radius);
    // The scan cleaner on this image with a curve table of its own, defined in image/scan_cleaning.cpp.
    void CleanScan();

    bool HasPixels() const { return mPixels != nullptr; }
    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    cRGBAPixel* Pixels() const { return mPixels; }
    cRGBAPixel* Row(int32_t y) const { return mPixels + int64_t(y) * mWidth; }
    cRGBAPixel& At(int32_t x, int32_t y) const { return mPixels[int64_t(y) * mWidth + x]; }
    cRGBAPixel** Rows() const { return mRows; }
    bool OwnsPixels() const { return mOwnsPixels != 0; }

    // The record, fields in order (public: the image is a plain value that callers read directly).
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    uint32_t mFormat = kFormatTag;
    cRGBAPixel* mPixels = nullptr;
    void* mReserved0 = nullptr;
    cRGBAPixel** mRows = nullptr;
    tRGBABlockDeleteRoutine mDeleteRoutine = nullptr;
    tRGBABlockFillRoutine mFillRoutine = nullptr;
    uint8_t mOwnsPixels = 0;
    int32_t mReserved1 = 0;
    cRGBAPixel* mInlineRowTable[kInlineRows] = {};

private:
    struct tCopyTag {};
    struct tFilledTag {};
    struct tWrapTag {};
    cRGBABlock(tCopyTag, const cRGBABlock& other);
    cRGBABlock(tFilledTag, int32_t width, int32_t height, const uint32_t* value);
    cRGBABlock(tWrapTag, cRGBAPixel* pixels, int32_t width, int32_t height, uint8_t noRowTable);
    void InitRecord();
    bool AllocatePixels(int32_t width, int32_t height);
    bool BuildRowTable();
    void FreeStorage();
    void MarkFailed();
};
