#pragma once
// The canvas pixel block: the off-screen picture of one canvas view. The canvas overlay composes the clip image and
// its overlay drawings into the block (the surface) and flushes rectangles of it into the main window. The surface is
// a plain premultiplied 32-bit image in memory; flushing copies its rows to the window through the screen output.
// User-interface thread only.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/geometry.h"

class cRGBABlock;
struct cRGBAPixel;

// One frame or field as a video device delivers it. The device owns the buffers; the record only points at them.
struct cVideoFrameDescription {
    int32_t width = 0;
    // Lines of the frame, or of one field.
    int32_t rowsDelivered = 0;
    // 1 or 2 when the delivery is one field of an interlaced frame, any other value for a whole frame.
    int32_t fieldNumber = 0;
    int32_t bytesPerPixel = 0;
    int32_t rowStride = 0;
    // 0 32-bit BGRA, 1 4:2:2 as Cb Y0 Cr Y1, 2 4:2:2 as Y0 Cb Y1 Cr, 3 32-bit BGR with an ignored fourth byte.
    int32_t pixelFormat = 0;
    const uint8_t* pixels = nullptr;
    int32_t alphaStride = 0;
    // The 8-bit alpha plane of the rows at pixels, or of field buffer A.
    const uint8_t* alpha = nullptr;
    const uint8_t* alphaB = nullptr;
    // Both fields of a frame in one delivery.
    const uint8_t* fieldA = nullptr;
    const uint8_t* fieldB = nullptr;
    // 0 progressive; 1 or 2 which field buffer holds the even rows (B for 1, A for 2).
    int32_t fieldOrder = 0;
};
static_assert(offsetof(cVideoFrameDescription, pixels) == 24 && offsetof(cVideoFrameDescription, alpha) == 40 &&
              offsetof(cVideoFrameDescription, fieldA) == 56 && offsetof(cVideoFrameDescription, fieldOrder) == 72);

// Converts the frame into the image's rows on the worker pool: min(frame width, image width) columns and
// min(rows, image height) rows, a field delivery counting twice its rows. Rows of a missing field buffer and columns
// beyond the frame are left as they are. Nothing happens when either is missing.
void ConvertVideoFrame(cRGBABlock* image, const cVideoFrameDescription* frame);

// One rectangle to flush: where it is in the surface, where it goes in the main window's client area, its size.
struct cFlushRect {
    int32_t sourceX = 0;
    int32_t sourceY = 0;
    int32_t destX = 0;
    int32_t destY = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// A counted array of flush rectangles.
struct cFlushRectList {
    int32_t count = 0;
    int32_t capacity = 0;
    cFlushRect* items = nullptr;
};

// The platform-neutral surface.
class cOSPixelBlock {
public:
    virtual ~cOSPixelBlock() = default;
    // Converts a video frame into the surface (the columns and rows both have).
    virtual void PutVideoFrame(const cVideoFrameDescription* frame) = 0;
    // Copies an image of the surface's size, or scales any other over the whole surface.
    virtual void PutImage(const cRGBABlock* source) = 0;
    // Maps the source quadrilateral onto the surface quadrilateral in perspective. The selector picks the mapper's
    // quality: 0 plain, 1 antialiased, any other value the middle quality.
    virtual void MapQuadArea(const cRGBABlock* source, const cPoint2D (&sourceCorners)[4],
                             const cPoint2D (&destCorners)[4], int32_t quality) = 0;
    virtual void MapImage(const cRGBABlock* source, const cPoint2D (&destCorners)[4], int32_t quality) = 0;
    virtual void MapBlock(cOSPixelBlock* block, const cPoint2D (&destCorners)[4]) = 0;
    // Surface = top composed over bottom, for a rectangle of all three.
    virtual void ComposeOverInto(const cRGBABlock* bottom, int32_t bottomX, int32_t bottomY, const cRGBABlock* top,
                                 int32_t topX, int32_t topY, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void CopyRect(const cRGBABlock* source, int32_t sourceX, int32_t sourceY, int32_t x, int32_t y,
                          int32_t width, int32_t height) = 0;
    // Composes the first image's rectangle over the surface, then the second's over the result.
    virtual void BlendTwo(const cRGBABlock* first, int32_t firstX, int32_t firstY, const cRGBABlock* second,
                          int32_t secondX, int32_t secondY, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void BlendRect(const cRGBABlock* source, int32_t sourceX, int32_t sourceY, int32_t x, int32_t y,
                           int32_t width, int32_t height) = 0;
    // Scales a rectangle of the surface into a rectangle of the destination image.
    virtual void ReadRect(double x, double y, double width, double height, cRGBABlock* destination, int32_t destX,
                          int32_t destY, int32_t destWidth, int32_t destHeight) = 0;
    // Copies the rectangles to the main window. True.
    virtual bool Flush(const cFlushRectList& rects) = 0;

    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mReserved = 0;
};

class cPCPixelBlock : public cOSPixelBlock {
public:
    cPCPixelBlock(int32_t width, int32_t height);
    ~cPCPixelBlock() override;

    void PutVideoFrame(const cVideoFrameDescription* frame) override;
    void PutImage(const cRGBABlock* source) override;
    void MapQuadArea(const cRGBABlock* source, const cPoint2D (&sourceCorners)[4], const cPoint2D (&destCorners)[4],
                     int32_t quality) override;
    void MapImage(const cRGBABlock* source, const cPoint2D (&destCorners)[4], int32_t quality) override;
    void MapBlock(cOSPixelBlock* block, const cPoint2D (&destCorners)[4]) override;
    void ComposeOverInto(const cRGBABlock* bottom, int32_t bottomX, int32_t bottomY, const cRGBABlock* top,
                         int32_t topX, int32_t topY, int32_t x, int32_t y, int32_t width, int32_t height) override;
    void CopyRect(const cRGBABlock* source, int32_t sourceX, int32_t sourceY, int32_t x, int32_t y, int32_t width,
                  int32_t height) override;
    void BlendTwo(const cRGBABlock* first, int32_t firstX, int32_t firstY, const cRGBABlock* second, int32_t secondX,
                  int32_t secondY, int32_t x, int32_t y, int32_t width, int32_t height) override;
    void BlendRect(const cRGBABlock* source, int32_t sourceX, int32_t sourceY, int32_t x, int32_t y, int32_t width,
                   int32_t height) override;
    void ReadRect(double x, double y, double width, double height, cRGBABlock* destination, int32_t destX,
                  int32_t destY, int32_t destWidth, int32_t destHeight) override;
    bool Flush(const cFlushRectList& rects) override;
    // Copies a surface rectangle (each value plus 0.00001, truncated) stretched to a window rectangle. True.
    virtual bool FlushScaled(double sourceX, double sourceY, double sourceWidth, double sourceHeight, int32_t x,
                             int32_t y, int32_t width, int32_t height);

    // The backing image (made when missing; null only when memory runs out).
    cRGBABlock* GetImage();

private:
    bool EnsureImage();

    std::unique_ptr<cRGBABlock> mImage;
};

// A new surface with a cleared backing image of the size; null only when the image object cannot be made.
cPCPixelBlock* CreateCanvasPixelBlock(int32_t width, int32_t height);

// One row of the surface's composition: `count` top pixels over as many bottom pixels into `out` (premultiplied; the
// clear runs of the top show the bottom as it is). `out` is neither input.
void ComposeOverRow(const cRGBAPixel* bottom, const cRGBAPixel* top, cRGBAPixel* out, int32_t count);
