#include "effects/engines/blender.h"

#include <cstring>
#include <vector>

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

// The strips of one level are moved through the buffer in pieces of 64 columns whatever their width, so that narrow
// strips cost one wide copy per row rather than one tiny copy per strip and row. Every column belongs to one strip
// and is rotated by that strip's shift, so the result is the same as rotating the strips one by one.
void cBlender::RotateColumnStrips(cRGBABlock& buffer, int32_t strip, const int32_t* shifts) {
    const int32_t imageWidth = mImage->Width();
    const int32_t height = mImage->Height();
    cRGBAPixel* pixels = mImage->Pixels();
    cRGBAPixel* a = buffer.Pixels();
    for (int32_t piece = 0; piece < imageWidth; piece += kPiece) {
        const int32_t columns = imageWidth - piece < kPiece ? imageWidth - piece : kPiece;
        const size_t bytes = size_t(columns) * sizeof(cRGBAPixel);
        for (int32_t y = 0; y < height; ++y)
            std::memcpy(a + int64_t(y) * kPiece, pixels + int64_t(y) * imageWidth + piece, bytes);
        // The runs of columns of this piece that share a strip, and their shifts.
        int32_t runStart[kPiece + 1];
        int32_t runShift[kPiece];
        int32_t runs = 0;
        for (int32_t x = 0; x < columns;) {
            const int32_t index = (piece + x) / strip;
            const int32_t end = (index + 1) * strip - piece;
            runStart[runs] = x;
            runShift[runs] = shifts[index];
            ++runs;
            x = end < columns ? end : columns;
        }
        runStart[runs] = columns;
        // New row y is old row (y + shift) mod height, column by column of each run.
        for (int32_t y = 0; y < height; ++y) {
            cRGBAPixel* row = pixels + int64_t(y) * imageWidth + piece;
            for (int32_t r = 0; r < runs; ++r) {
                int32_t from = y + runShift[r];
                if (from >= height)
                    from -= height;
                const cRGBAPixel* source = a + int64_t(from) * kPiece;
                for (int32_t x = runStart[r]; x < runStart[r + 1]; ++x)
                    row[x] = source[x];
            }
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

    std::vector<int32_t> shifts;
    shifts.reserve(size_t(width));
    int32_t sx = width - 1;
    int32_t sy = height - 1;
    int32_t levels = 0;
    for (int32_t v = sx > sy ? sx : sy; v > 0; v >>= 1)
        ++levels;
    for (int32_t level = 0; level < levels && (sx > 0 || sy > 0); ++level) {
        if (sx > 0) {
            // The draws are taken first, in the strips' order; the rotation draws nothing.
            shifts.clear();
            for (int32_t e = 0; e < width; e += sx)
                shifts.push_back(DrawShift(sx, height));
            RotateColumnStrips(columnBuffer, sx, shifts.data());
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
