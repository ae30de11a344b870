/*
 * Draws one frame of a slide or shrink by clearing the destination and placing the whole source in
 * it, either as a shifted copy or through a perspective mapping onto a smaller rectangle.
 * RenderWipeSlide runs a temporary engine, and the source is only read.
 */
#include "effects/engines/wipe_slide.h"

#include "foundation/geometry.h"
#include "image/perspective_map.h"
#include "image/rect_ops.h"
#include "image/rgba_block.h"

namespace nRender8 {

void cWipeSlide::Render() {
    if (mDestination == nullptr || mSource == nullptr || !mDestination->HasPixels() || !mSource->HasPixels())
        return;
    const int32_t w = mDestination->Width();
    const int32_t h = mDestination->Height();
    // Tested before the direction, so even an unknown direction gives a copy at progress 0.
    if (mProgress == 0.0) {
        mSource->CopyRectTo(0, 0, mDestination, 0, 0, mSource->Width(), mSource->Height());
        return;
    }
    mDestination->Clear();
    if (mProgress >= 0.999)
        return;
    // Truncated to whole pixels: width 30 at progress 0.25 moves by 7, not 7.5.
    const int32_t dx = int32_t(double(w) * mProgress);
    const int32_t dy = int32_t(double(h) * mProgress);
    // The entries must follow the order of eDirection, whose value is the index.
    const int32_t offsets[8][2] = {{dx, 0}, {-dx, 0}, {0, dy}, {0, -dy}, {-dx, -dy}, {-dx, dy}, {dx, -dy}, {dx, dy}};
    if (mDirection >= kRight && mDirection <= kDownRight) {
        mSource->CopyRectTo(0, 0, mDestination, offsets[mDirection][0], offsets[mDirection][1], mSource->Width(),
                            mSource->Height());
        return;
    }
    if (mDirection != kShrink)
        return;
    const double cx = w / 2.0;
    const double cy = h / 2.0;
    // Half the size of the target: 64 x 48 at progress 0.25 gives 24 and 18, so the corners run
    // from (8, 6) to (56, 42).
    const double hw = (1.0 - mProgress) * w / 2.0;
    const double hh = (1.0 - mProgress) * h / 2.0;
    nImage8::cPerspectiveWrappingPixel map(mSource, mDestination, cPoint2D{cx - hw, cy - hh},
                                           cPoint2D{cx + hw, cy - hh}, cPoint2D{cx + hw, cy + hh},
                                           cPoint2D{cx - hw, cy + hh}, 1, 0, 0, 256, false);
    map.Run();
}

void RenderWipeSlide(cRGBABlock* destination, const cRGBABlock* source, double progress, int32_t direction) {
    cWipeSlide engine(destination, source, progress, direction);
    engine.Render();
}

} // namespace nRender8
