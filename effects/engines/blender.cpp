#include "effects/engines/blender.h"

#include <cstring>

#include "foundation/random.h"
#include "image/rgba_block.h"

namespace nRender8 {

namespace {

// Strips are moved through the buffers in pieces of at most this many columns (or rows).
constexpr int32_t kPiece = 64;

// The shift of one strip: a magnitude 1 .. limit from the first draw, negative when the second draw is odd, brought
// into 0 .. size - 1.
int32_t DrawShift(int32_t limit, int32_t size) {
    const int32_t r1 = RuntimeRand();
    const int32_t r2 = RuntimeRand();
    int32_t m = r1 % limit + 1;
    if ((r2 & 1) != 0)
        m = -m;
    return (m % size + size) % size;
}

} // namespace

void cBlender::RotateColumnStrip(cRGBABlock& buffer, int32_t first, int32_t width, int32_t shift) {
    const int32_t imageWidth = mImage->Width();
    const int32_t height = mImage->Height();
    cRGBAPixel* pixels = mImage->Pixels();
    cRGBAPixel* a = buffer.Pixels();
    for (int32_t piece = first; piece < first + width; piece += kPiece) {
        const int32_t columns = first + width - piece < kPiece ? first + width - piece : kPiece;
        const size_t bytes = size_t(columns) * sizeof(cRGBAPixel);
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(a + int64_t(y) * kPiece, pixels + int64_t(y) * imageWidth + piece, bytes);
        // New row y is old row (y + shift) mod height.
        for (int32_t y = 0; y < height; ++y) {
            int32_t from = y + shift;
            if (from >= height)
                from -= height;
            std::memcpy(pixels + int64_t(y) * imageWidth + piece, a + int64_t(from) * kPiece, bytes);
        }
    }
}

void cBlender::RotateRowStrip(cRGBABlock& buffer, int32_t first, int32_t height, int32_t shift) {
    const int32_t width = mImage->Width();
    cRGBAPixel* pixels = mImage->Pixels();
    cRGBAPixel* b = buffer.Pixels();
    for (int32_t piece = first; piece < first + height; piece += kPiece) {
        const int32_t rows = first + height - piece < kPiece ? first + height - piece : kPiece;
        std::memcpy(b, pixels + int64_t(piece) * width, size_t(rows) * width * sizeof(cRGBAPixel));
        // New column x is old column (x + shift) mod width: the columns shift .. width - 1 come first.
        for (int32_t r = 0; r < rows; ++r) {
            cRGBAPixel* row = pixels + int64_t(piece + r) * width;
            const cRGBAPixel* from = b + int64_t(r) * width;
            std::memcpy(row, from + shift, size_t(width - shift) * sizeof(cRGBAPixel));
            std::memcpy(row + width - shift, from, size_t(shift) * sizeof(cRGBAPixel));
        }
    }
}

void cBlender::Blend() {
    if (mImage == nullptr || !mImage->HasPixels())
        return;
    const int32_t width = mImage->Width();
    const int32_t height = mImage->Height();
    if (width <= 1 || height <= 1)
        return;
    cRGBABlock columnBuffer(kPiece, height, 0);
    cRGBABlock rowBuffer(width, kPiece, 0);
    if (!columnBuffer.HasPixels() || !rowBuffer.HasPixels())
        return;

    int32_t sx = width - 1;
    int32_t sy = height - 1;
    int32_t levels = 0;
    for (int32_t v = sx > sy ? sx : sy; v > 0; v >>= 1)
        ++levels;
    for (int32_t level = 0; level < levels && (sx > 0 || sy > 0); ++level) {
        if (sx > 0) {
            for (int32_t e = 0; e < width; e += sx) {
                const int32_t w = width - e < sx ? width - e : sx;
                RotateColumnStrip(columnBuffer, e, w, DrawShift(sx, height));
            }
        }
        if (sy > 0) {
            for (int32_t e = 0; e < height; e += sy) {
                const int32_t h = height - e < sy ? height - e : sy;
                RotateRowStrip(rowBuffer, e, h, DrawShift(sy, width));
            }
        }
        sx /= 2;
        sy /= 2;
    }
}

void RenderBlender(cRGBABlock* image) {
    cBlender engine(image);
    engine.Blend();
}

} // namespace nRender8
