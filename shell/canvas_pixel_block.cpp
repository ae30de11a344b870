/*
 * Draws into an off-screen 32-bit image and copies rectangles of it to the main window. The image
 * is made on first use, and a drawing call that finds no usable image or source returns without
 * drawing. Video frames go through a parallel job in which each row picks its own field buffer and
 * pixel format. Composition shifts negative origins first and trims the sizes second, so its row
 * loop can run without bounds checks. Drawing changes only the surface; the window gets the pixels
 * when one of the flush methods runs.
 */
#include "shell/canvas_pixel_block.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/parallel.h"
#include "image/blending_modes.h"
#include "image/perspective_map.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"
#include "shell/main_window.h"
#include "shell/screen_output.h"

namespace {

// Shifts origins together so that none is negative, shortening the size by as much; false when nothing is left.
bool ShiftNegative(std::initializer_list<int32_t*> origins, int32_t& size) {
    // The shift is the distance of the most negative origin from zero, held in 64 bits because the
    // lowest int32_t has no positive counterpart. Origins -3, 0 and 2 with size 10 become 0, 3 and
    // 5 with size 7.
    int64_t shift = 0;
    for (int32_t* origin : origins)
        shift = std::max<int64_t>(shift, -int64_t(*origin));
    if (shift > 0) {
        // All origins move by the same amount, so a source pixel still meets the target pixel it
        // was paired with before the shift.
        for (int32_t* origin : origins)
            *origin = int32_t(*origin + shift);
        size = int32_t(std::max<int64_t>(int64_t(size) - shift, 0));
    }
    return size > 0;
}

// Cuts the size so that the run from each origin fits its image's extent.
int32_t FitSize(int32_t size, std::initializer_list<std::pair<int32_t, int32_t>> originsAndExtents) {
    // An origin past its extent gives a negative rest, which ends as 0. Origin 90 in an extent of
    // 100 leaves at most 10. Origins must already be non-negative, or the rest would exceed the
    // extent.
    int64_t fitted = size;
    for (const auto& [origin, extent] : originsAndExtents)
        fitted = std::min<int64_t>(fitted, int64_t(extent) - origin);
    return int32_t(std::max<int64_t>(fitted, 0));
}

bool Usable(const cRGBABlock* image) {
    return image && image->HasPixels();
}

// Converts rows of a video frame into an image, a range of rows per job.
class cConvertVideoBlock : public nOS::cParallelProcess {
public:
    // Works out the area once, before any row is converted, so that the workers need no checks
    // against the image size. A field delivery of 540 lines covers 1080 rows, or 540 when the
    // field order is 0.
    cConvertVideoBlock(cRGBABlock* image, const cVideoFrameDescription* frame) : mImage(image), mFrame(frame) {
        const bool oneField = frame->fieldNumber == 1 || frame->fieldNumber == 2;
        const int64_t delivered = std::max(frame->rowsDelivered, 0);
        int64_t rows = oneField ? 2 * delivered : delivered;
        // A progressive frame has only the rows delivered, whatever its field number says.
        if (frame->fieldOrder == 0)
            rows = std::min(rows, delivered);
        mRows = int32_t(std::min<int64_t>(rows, image->Height()));
        mColumns = std::min(frame->width, image->Width());
        // Never read past a row of the stride given.
        const int32_t bytesPerPixel = frame->pixelFormat == 1 || frame->pixelFormat == 2 ? 2 : 4;
        // Only a positive stride limits the columns: 1440 bytes allow 720 pixels of a 4:2:2
        // format, or 360 of a 32-bit one.
        if (frame->rowStride > 0)
            mColumns = std::min(mColumns, frame->rowStride / bytesPerPixel);
    }

    // The last row is passed inclusively, as ProcessRange reads it, so an empty area is stopped
    // here instead of being passed as the range 0 to -1.
    void Run() override {
        if (mRows > 0 && mColumns > 0)
            RunParallel(0, mRows - 1);
    }

    void ProcessRange(int32_t first, int32_t last) override {
        for (int32_t row = first; row <= last; ++row)
            ConvertRow(row);
    }

private:
    // Writes nothing but its own image row and only reads the frame, so rows can be converted in
    // any order and on several threads at once.
    void ConvertRow(int32_t row) {
        const cVideoFrameDescription& frame = *mFrame;
        const uint8_t* pixels = frame.pixels;
        const uint8_t* alpha = frame.alpha;
        int64_t line = row;
        if (frame.fieldOrder != 0) {
            // Both fields in one delivery: even rows from B for field order 1 (from A otherwise), odd rows from the
            // other buffer.
            const bool fromB = (row % 2 == 0) == (frame.fieldOrder == 1);
            pixels = fromB ? frame.fieldB : frame.fieldA;
            alpha = fromB ? frame.alphaB : frame.alpha;
            line = row / 2;
        }
        if (!pixels)
            return;
        // The line number is 64 bits wide, so the product with the stride is not cut to 32 bits.
        const uint8_t* source = pixels + line * frame.rowStride;
        const uint8_t* alphaRow = alpha ? alpha + line * frame.alphaStride : nullptr;
        cRGBAPixel* target = mImage->Row(row);
        switch (frame.pixelFormat) {
        case 0:
            CopyPixels32(target, reinterpret_cast<const cRGBAPixel*>(source), mColumns);
            break;
        case 3:
            CopyPixels32(target, reinterpret_cast<const cRGBAPixel*>(source), mColumns);
            // The fourth byte of this format carries no alpha, so the copied value has to be
            // overwritten before the row is used as a premultiplied picture.
            MakeSpanOpaque(target, mColumns);
            break;
        case 1:
            // In 4:2:2 two neighbouring pixels share one Cb and Cr pair, so a single column is not
            // converted and the image row stays as it was.
            if (mColumns >= 2)
                Yuv422ToSpan(source, alphaRow, target, mColumns);
            break;
        case 2:
            if (const uint8_t* swapped = mColumns >= 2 ? SwappedRow(source) : nullptr)
                Yuv422ToSpan(swapped, alphaRow, target, mColumns);
            break;
        default:
            break;
        }
    }

    // The row with the bytes of every 16-bit unit swapped (Y0 Cb Y1 Cr to Cb Y0 Cr Y1), in this thread's buffer;
    // null when memory is short.
    const uint8_t* SwappedRow(const uint8_t* source) {
        // One buffer per thread keeps parallel rows apart without a lock. It grows to the widest
        // row seen and is reused, so the returned pointer holds good only until the next call on
        // the same thread.
        thread_local std::vector<uint32_t> buffer;
        // Two pixels of two bytes fill one 32-bit word, and an odd count is rounded up: 5 columns
        // take 3 words.
        const size_t words = (size_t(mColumns) + 1) / 2;
        if (buffer.size() < words) {
            try {
                buffer.resize(words);
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
        }
        // SwapBytes16 is given the source directly only when it is aligned to a 32-bit word. Other
        // rows are first copied into the aligned buffer and swapped there.
        if (reinterpret_cast<uintptr_t>(source) % alignof(uint32_t) == 0) {
            SwapBytes16(buffer.data(), source, mColumns);
        } else {
            std::memcpy(buffer.data(), source, size_t(mColumns) * 2);
            SwapBytes16InPlace(buffer.data(), mColumns);
        }
        return reinterpret_cast<const uint8_t*>(buffer.data());
    }

    // The image and the frame are borrowed, and both must outlive the run.
    cRGBABlock* mImage;
    const cVideoFrameDescription* mFrame;
    int32_t mRows = 0;
    int32_t mColumns = 0;
};

} // namespace

void ConvertVideoFrame(cRGBABlock* image, const cVideoFrameDescription* frame) {
    if (!Usable(image) || !frame)
        return;
    cConvertVideoBlock job(image, frame);
    job.Run();
}

// Only records the size; the backing image is made by the first EnsureImage call.
cPCPixelBlock::cPCPixelBlock(int32_t width, int32_t height) {
    mWidth = width;
    mHeight = height;
}

// Defined here, where cRGBABlock is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete the image.
cPCPixelBlock::~cPCPixelBlock() = default;

// A failed allocation is tried again at the next call, while an image object that exists is never
// replaced. The result also covers an object that has no pixels.
bool cPCPixelBlock::EnsureImage() {
    if (!mImage)
        mImage.reset(new (std::nothrow) cRGBABlock(mWidth, mHeight));
    return mImage && mImage->HasPixels();
}

// Ignores the result of EnsureImage, so the image returned may be one without pixels; callers have
// to test for that as well as for null.
cRGBABlock* cPCPixelBlock::GetImage() {
    EnsureImage();
    return mImage.get();
}

void cPCPixelBlock::PutVideoFrame(const cVideoFrameDescription* frame) {
    if (EnsureImage())
        ConvertVideoFrame(mImage.get(), frame);
}

void cPCPixelBlock::PutImage(const cRGBABlock* source) {
    if (!EnsureImage() || !Usable(source))
        return;
    if (source->Width() == mImage->Width() && source->Height() == mImage->Height())
        source->CopyTo(mImage.get());
    else
        source->BlitRectTo(0, 0, float(source->Width()), float(source->Height()), 0, mImage.get(), 0, 0, 0,
                           mImage->Width(), mImage->Height());
}

void cPCPixelBlock::MapQuadArea(const cRGBABlock* source, const cPoint2D (&sourceCorners)[4],
                                const cPoint2D (&destCorners)[4], int32_t quality) {
    if (!EnsureImage() || !Usable(source))
        return;
    // The mapper numbers its qualities differently: selector 1 becomes 2, and any value other than
    // 0 or 1 becomes 1. Passing the selector through would swap the upper two levels.
    const int32_t mapperQuality = quality == 0 ? 0 : quality == 1 ? 2 : 1;
    const cPoint2D(&s)[4] = sourceCorners;
    const cPoint2D(&d)[4] = destCorners;
    nImage8::cPerspectiveWrappingPixel(source, mImage.get(), s[0], s[1], s[2], s[3], d[0], d[1], d[2], d[3],
                                       mapperQuality, 0, kBlendCopy, 256, false);
}

void cPCPixelBlock::MapImage(const cRGBABlock* source, const cPoint2D (&destCorners)[4], int32_t quality) {
    if (!Usable(source))
        return;
    // The corners run from top left to top right, bottom right and bottom left, and destCorners
    // must use the same order, since corners are paired by index.
    const double w = source->Width(), h = source->Height();
    const cPoint2D whole[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    MapQuadArea(source, whole, destCorners, quality);
}

void cPCPixelBlock::MapBlock(cOSPixelBlock* block, const cPoint2D (&destCorners)[4]) {
    // A null block or another kind of surface fails the cast and leaves this surface unchanged.
    cPCPixelBlock* other = dynamic_cast<cPCPixelBlock*>(block);
    if (!other || !EnsureImage())
        return;
    MapImage(other->GetImage(), destCorners, 0);
}

namespace {

// The end of the run of clear pixels (all four bytes zero) from `from`, at most `count`: compared two pixels at a time.
int32_t ClearPixelsFrom(const cRGBAPixel* pixels, int32_t from, int32_t count) {
    static_assert(sizeof(cRGBAPixel) == 4, "a pixel is four bytes");
    int32_t end = from;
    for (uint64_t two = 0; end + 2 <= count; end += 2) {
        // The copy into an integer avoids any demand on the alignment of the pixels. With pixel 3
        // the first non-clear one, the pairs stop at 2 and the single steps below go on to 3.
        std::memcpy(&two, pixels + end, sizeof two);
        if (two != 0)
            break;
    }
    for (uint32_t one = 0; end < count; ++end) {
        std::memcpy(&one, pixels + end, sizeof one);
        if (one != 0)
            break;
    }
    return end;
}

} // namespace

void cPCPixelBlock::ComposeOverInto(const cRGBABlock* bottom, int32_t bottomX, int32_t bottomY, const cRGBABlock* top,
                                    int32_t topX, int32_t topY, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!EnsureImage() || !Usable(bottom) || !Usable(top))
        return;
    // The shift has to come before FitSize. All three origins of an axis go in together, which
    // keeps bottom, top and surface in step.
    if (!ShiftNegative({&bottomX, &topX, &x}, width) || !ShiftNegative({&bottomY, &topY, &y}, height))
        return;
    // Kept inside all three images, whatever the caller passed.
    width = FitSize(width, {{bottomX, bottom->Width()}, {topX, top->Width()}, {x, mImage->Width()}});
    height = FitSize(height, {{bottomY, bottom->Height()}, {topY, top->Height()}, {y, mImage->Height()}});
    for (int32_t row = 0; row < height; ++row)
        ComposeOverRow(bottom->Row(bottomY + row) + bottomX, top->Row(topY + row) + topX, mImage->Row(y + row) + x,
                       width);
}

void ComposeOverRow(const cRGBAPixel* under, const cRGBAPixel* over, cRGBAPixel* out, int32_t width) {
    for (int32_t i = 0; i < width;) {
        // Most of an overlay is clear: its clear runs show the bottom as it is, copied whole.
        const int32_t clear = ClearPixelsFrom(over, i, width);
        // Copying also keeps the bottom exact: blending with a clear pixel would multiply by
        // 255/256 and turn 200 into 199. A pixel with alpha 0 but some colour is not clear here
        // and adds its colour below.
        if (clear > i) {
            std::memcpy(out + i, under + i, size_t(clear - i) * sizeof(cRGBAPixel));
            i = clear;
            continue;
        }
        const cRGBAPixel t = over[i];
        if (t.a == 255) {
            out[i] = t;
        } else {
            // For a top alpha of 128, keep is 127 and a bottom value of 200 adds 200 * 127 / 256 =
            // 99. The sums fit a byte because premultiplied colours do not exceed their alpha.
            const int32_t keep = 255 - t.a;
            const cRGBAPixel b = under[i];
            out[i] = {uint8_t(t.b + b.b * keep / 256), uint8_t(t.g + b.g * keep / 256), uint8_t(t.r + b.r * keep / 256),
                      uint8_t(t.a + b.a * keep / 256)};
        }
        ++i;
    }
}

void cPCPixelBlock::CopyRect(const cRGBABlock* source, int32_t sourceX, int32_t sourceY, int32_t x, int32_t y,
                             int32_t width, int32_t height) {
    if (!EnsureImage() || !Usable(source))
        return;
    // Only negative origins are trimmed here: x = -5 with width 20 starts 5 pixels further into
    // the source and copies 15. Right and bottom overruns are passed on to CopyRectClipDst.
    if (!ShiftNegative({&sourceX, &x}, width) || !ShiftNegative({&sourceY, &y}, height))
        return;
    source->CopyRectClipDst(sourceX, sourceY, mImage.get(), x, y, width, height);
}

void cPCPixelBlock::BlendTwo(const cRGBABlock* first, int32_t firstX, int32_t firstY, const cRGBABlock* second,
                             int32_t secondX, int32_t secondY, int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!EnsureImage() || !Usable(first) || !Usable(second))
        return;
    if (firstX >= first->Width() || firstY >= first->Height() || secondX >= second->Width() ||
        secondY >= second->Height() || x >= mImage->Width() || y >= mImage->Height())
        return;
    if (!ShiftNegative({&firstX, &secondX, &x}, width) || !ShiftNegative({&firstY, &secondY, &y}, height))
        return;
    // Both layers are cut to the area that fits both images and the surface, so a part covered by
    // just one of them is not drawn.
    width = FitSize(width, {{firstX, first->Width()}, {secondX, second->Width()}, {x, mImage->Width()}});
    height = FitSize(height, {{firstY, first->Height()}, {secondY, second->Height()}, {y, mImage->Height()}});
    if (width <= 0 || height <= 0)
        return;
    // The order matters, since the second image lands on the result of the first. Unlike
    // ComposeOverInto, what the surface held before takes part in the blend.
    first->BlendOnto(firstX, firstY, mImage.get(), x, y, width, height, 256);
    second->BlendOnto(secondX, secondY, mImage.get(), x, y, width, height, 256);
}

void cPCPixelBlock::BlendRect(const cRGBABlock* source, int32_t sourceX, int32_t sourceY, int32_t x, int32_t y,
                              int32_t width, int32_t height) {
    if (!EnsureImage() || !Usable(source))
        return;
    if (!ShiftNegative({&sourceX, &x}, width) || !ShiftNegative({&sourceY, &y}, height))
        return;
    source->BlendOnto(sourceX, sourceY, mImage.get(), x, y, width, height, 256);
}

void cPCPixelBlock::ReadRect(double x, double y, double width, double height, cRGBABlock* destination, int32_t destX,
                             int32_t destY, int32_t destWidth, int32_t destHeight) {
    if (!EnsureImage() || !Usable(destination) || destWidth <= 0 || destHeight <= 0)
        return;
    // A whole-pixel rectangle of the destination's size is copied by the blit itself.
    mImage->BlitRectTo(float(x), float(y), float(width), float(height), 0, destination, 0, destX, destY, destWidth,
                       destHeight);
}

bool cPCPixelBlock::Flush(const cFlushRectList& rects) {
    if (!EnsureImage())
        return true;
    cDisplayRecord* display = GetMainDisplay();
    // The test of items lets a list with a count but no array pass as empty.
    for (int32_t i = 0; i < rects.count && rects.items; ++i) {
        const cFlushRect& rect = rects.items[i];
        BlitPixels(mImage->Pixels(), mImage->Width(), mImage->Width(), mImage->Height(), rect.sourceX, rect.sourceY,
                   display, rect.destX, rect.destY, rect.width, rect.height);
    }
    return true;
}

bool cPCPixelBlock::FlushScaled(double sourceX, double sourceY, double sourceWidth, double sourceHeight, int32_t x,
                                int32_t y, int32_t width, int32_t height) {
    if (!EnsureImage() || width <= 0 || height <= 0)
        return true;
    // Keeps a value that rounding left just under a whole number from losing a pixel: 99.999995
    // becomes 100, not 99.
    const double nudge = 0.00001;
    const int64_t sx = int64_t(sourceX + nudge), sy = int64_t(sourceY + nudge);
    const int64_t sw = int64_t(sourceWidth + nudge), sh = int64_t(sourceHeight + nudge);
    // A source rectangle that reaches outside the surface is dropped whole, not clipped, and the
    // result is still true. The check sees truncated values, so an origin of -0.5 counts as 0.
    if (sw <= 0 || sh <= 0 || sx < 0 || sy < 0 || sx + sw > mImage->Width() || sy + sh > mImage->Height())
        return true;
    cDisplayRecord* display = GetMainDisplay();
    if (sw == width && sh == height) {
        BlitPixels(mImage->Pixels(), mImage->Width(), mImage->Width(), mImage->Height(), int32_t(sx), int32_t(sy),
                   display, x, y, width, height);
        return true;
    }
    // Stretched: each window pixel takes the surface pixel its position falls on.
    std::vector<cRGBAPixel> stretched;
    try {
        stretched.resize(size_t(width) * size_t(height));
    } catch (const std::bad_alloc&) {
        return true;
    }
    // The integer division maps 100 window rows on 50 surface rows as 0, 0, 1, 1 and so on up to
    // 49. The index stays below sh, and the 64-bit product cannot overflow.
    for (int32_t row = 0; row < height; ++row) {
        const cRGBAPixel* source = mImage->Row(int32_t(sy + int64_t(row) * sh / height));
        cRGBAPixel* out = stretched.data() + size_t(row) * size_t(width);
        for (int32_t i = 0; i < width; ++i)
            out[i] = source[sx + int64_t(i) * sw / width];
    }
    BlitPixels(stretched.data(), width, width, height, 0, 0, display, x, y, width, height);
    return true;
}

cPCPixelBlock* CreateCanvasPixelBlock(int32_t width, int32_t height) {
    cPCPixelBlock* block = new (std::nothrow) cPCPixelBlock(width, height);
    if (!block)
        return nullptr;
    // Makes the backing image now, so that a lack of memory shows at creation and not at the first
    // drawing. The caller owns the returned block and must delete it.
    if (!block->GetImage()) {
        delete block;
        return nullptr;
    }
    return block;
}
