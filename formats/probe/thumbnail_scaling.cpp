/*
 * Works out how large a thumbnail is and fills a new image of that size from a source rectangle.
 * The thumbnail calls narrow down to MakeScaledCopy, which asks GetThumbnailSize for the size,
 * allocates the copy and then picks one of three scalers. Nothing is kept between calls.
 */
#include "formats/probe/thumbnail_scaling.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "image/image_transforms.h"
#include "image/rgba_block.h"
#include "image/scaled_blit.h"

void GetThumbnailSize(int32_t width, int32_t height, int32_t n, double pixelAspect, int32_t* newWidth,
                      int32_t* newHeight) {
    n = std::max(n, 1);
    const double h = height * pixelAspect;
    int32_t w2, h2;
    if (width > h) {
        w2 = n;
        h2 = int32_t(double(n) / width * h);
    } else {
        h2 = n;
        // The lower limit of 1.0 keeps a zero height from dividing by zero. A 100 x 300 source at
        // aspect 0.5 and n 64 has h = 150, so the width is 64 / 150 x 100 = 42.67, cut to 42.
        w2 = int32_t(double(n) / std::max(h, 1.0) * width);
    }
    *newWidth = std::max(w2, 1);
    *newHeight = std::max(h2, 1);
}

bool GetThumbnailSize(const cRGBABlock& image, int32_t n, double pixelAspect, int32_t* newWidth, int32_t* newHeight) {
    GetThumbnailSize(image.Width(), image.Height(), n, pixelAspect, newWidth, newHeight);
    return true;
}

cRGBABlock* MakeScaledCopy(const cRGBABlock* image, int32_t x, int32_t y, int32_t width, int32_t height, int32_t n,
                           double pixelAspect, bool bilinear) {
    if (image == nullptr || width <= 0 || height <= 0)
        return nullptr;
    n = std::max(n, 1);
    int32_t w2 = 0, h2 = 0;
    GetThumbnailSize(width, height, n, pixelAspect, &w2, &h2);
    std::unique_ptr<cRGBABlock> copy(new (std::nothrow) cRGBABlock(w2, h2));
    if (!copy || !copy->HasPixels())
        return nullptr;
    if (w2 >= width || h2 >= height) {
        ScaleRectNearest(image, x, y, width, height, copy.get(), 0, 0, w2, h2);
        return copy.release();
    }
    int32_t dx = 0, dy = 0, dw = w2, dh = h2;
    const bool whole = x == 0 && y == 0 && width == image->Width() && height == image->Height();
    if (!whole) {
        // The whole source is placed at one scale and shifted so that the rectangle's corner lands
        // on 0,0. For the right half of a 100 x 100 image at n 10, s is 10 / 100 = 0.1, dx is -5
        // and dw is 10, so source columns 50 to 99 fall on columns 0 to 4.
        const double s = w2 == n ? double(w2) / width : double(h2) / height;
        dx = int32_t(std::floor(-x * s));
        dy = int32_t(std::floor(-y * s));
        dw = std::min(image->Width(), int32_t(std::ceil(image->Width() * s)));
        dh = std::min(image->Height(), int32_t(std::ceil(image->Height() * s)));
    }
    if (bilinear)
        image->ScaleToRect(0, copy.get(), 0, dx, dy, dw, dh, 0);
    else
        BlitFastTrilinear(image, 0, copy.get(), 0, dx, dy, dw, dh);
    return copy.release();
}

cRGBABlock* MakeThumbnail(const cRGBABlock* image, int32_t n) {
    return MakeThumbnailAspect(image, n, 1.0, false);
}

cRGBABlock* MakeThumbnailAspect(const cRGBABlock* image, int32_t n, double pixelAspect, bool bilinear) {
    if (image == nullptr)
        return nullptr;
    return MakeScaledCopy(image, 0, 0, image->Width(), image->Height(), n, pixelAspect, bilinear);
}
