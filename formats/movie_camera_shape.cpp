/*
 * Builds a frame source that shows a rectangle of another source's frames, scaled to a fixed
 * output size over the clip's background, optionally with the camera frame drawn on top.
 * CreateMovieCameraShape checks the request, converts the rectangle from document units to inner
 * pixels and returns the record inside a new cMovieCameraShape. A later GetFrame call runs Frame,
 * which looks up the clip, reads the inner frame into mFrame and asks Place for scale and offset.
 * The blit and the camera lines use that same placement, so they stay aligned.
 */
#include <algorithm>
#include <cmath>
#include <new>

#include "document/document.h"
#include "document/multi_project.h"
#include "formats/movie_source.h"
#include "image/capsule_scan.h"
#include "image/rgba_block.h"
#include "image/scaled_blit.h"

namespace {

class cMovieCameraShape : public cMovieSourceOwner {
public:
    cMovieCameraShape(cMovieSource* inner, uint32_t clipId)
        : mInner(inner), mClipId(clipId), mFrame(inner->mWidth, inner->mHeight) {}
    // The shape owns the inner source, so code that releases the shape must not release the inner
    // source as well.
    ~cMovieCameraShape() override { ReleaseMovieSource(mInner); }

    cMovieSource* mInner;
    uint32_t mClipId;
    // One whole inner frame, allocated once and overwritten by each Frame call, so calls on the
    // same source must not overlap.
    cRGBABlock mFrame;
    // The rectangle in inner pixels.
    int32_t mX = 0;
    int32_t mY = 0;
    // Place divides by both sizes, so they must stay at least 1; CreateMovieCameraShape refuses
    // anything smaller.
    int32_t mWidth = 1;
    int32_t mHeight = 1;
    // Document units to inner pixels.
    double mToInner = 1.0;
    bool mCameraFrame = false;
    int32_t mLineWidth = 1;
    cRGBAPixel mColour;

    struct cPlacement {
        double scaleX;
        double scaleY;
        double left;
        double top;
    };

    // Where the rectangle lands in the output: its size fitted at the inner pixel aspect, centred.
    cPlacement Place(const cRGBABlock& output) const {
        int32_t fittedWidth = 0;
        int32_t fittedHeight = 0;
        const double aspect = mInner->mPixelAspect > 0.0 ? mInner->mPixelAspect : 1.0;
        FitSizeKeepAspect(mWidth, mHeight, aspect, output.Width(), output.Height(), 1.0, &fittedWidth, &fittedHeight);
        cPlacement placement;
        placement.scaleX = double(fittedWidth) / double(mWidth);
        placement.scaleY = double(fittedHeight) / double(mHeight);
        // A 100 by 50 rectangle at (10, 20), fitted to 200 by 100 in a 200 by 200 output, has both
        // scales 2, left 0 - 20 = -20 and top 50 - 40 = 10. Inner pixel (10, 20) then lands at (0,
        // 50), the corner of the centred area.
        placement.left = (output.Width() - fittedWidth) / 2.0 - mX * placement.scaleX;
        placement.top = (output.Height() - fittedHeight) / 2.0 - mY * placement.scaleY;
        return placement;
    }

    cPoint2D ToOutput(const cPlacement& placement, const cPoint2D& point) const {
        return {point.x * mToInner * placement.scaleX + placement.left,
                point.y * mToInner * placement.scaleY + placement.top};
    }

    void DrawCamera(cMultiProject* clip, const cPlacement& placement, int32_t index, cRGBABlock* image) const {
        cStoryboard* document = clip->GetStoryboard();
        // The fallback of 24 keeps the division below away from zero. At that rate frame 48 of a
        // movie starting at frame 0 falls at 2 seconds; frames before the first count as time 0.
        const double rate = document != nullptr && document->GetFrameRate() > 0.0 ? document->GetFrameRate() : 24.0;
        // The camera follows the frames to the clip's end (the corners stay at the path's end past it).
        const double seconds = std::max(0.0, (index - mInner->mFirstFrame) / rate);
        cPoint2D corners[4];
        if (!clip->GetCameraCorners(seconds, corners))
            return;
        cPoint2D p[4];
        for (int32_t i = 0; i < 4; ++i)
            p[i] = ToOutput(placement, corners[i]);
        for (int32_t i = 0; i < 4; ++i) {
            const cPoint2D& a = p[i];
            const cPoint2D& b = p[(i + 1) % 4];
            FillCapsule(image, a.x, a.y, mLineWidth, b.x, b.y, mLineWidth, mColour);
        }
        if (document == nullptr)
            return;
        const cStoryboardCamera& camera = document->GetCamera();
        // The division is on integers, so a width of 5 gives 2.0 and a width of 1 gives 0.0.
        const double half = double(mLineWidth / 2);
        if (camera.show43Border != 0) {
            // The two lines cut an eighth off each side and keep the middle 75 percent of the
            // width: a 16:9 frame times 0.75 is 4:3.
            for (const double f : {0.125, 0.875}) {
                const cPoint2D from = p[0] + (p[1] - p[0]) * f;
                const cPoint2D to = p[3] + (p[2] - p[3]) * f;
                FillCapsuleDashed(2, image, from.x, from.y, half, to.x, to.y, half, mColour);
            }
        }
        if (camera.safeArea != 0) {
            for (const double m : {camera.safeAreaBorderOut, camera.safeAreaBorderIn}) {
                // a and b are the fraction m of the two edges that meet at p[0]. With m = 0.1 each
                // corner moves inwards by a tenth of both edges, also when the camera frame is
                // rotated.
                const cPoint2D a = (p[1] - p[0]) * m;
                const cPoint2D b = (p[3] - p[0]) * m;
                const cPoint2D inset[4] = {p[0] + a + b, p[1] - a + b, p[2] - a - b, p[3] + a - b};
                for (int32_t i = 0; i < 4; ++i) {
                    const cPoint2D& from = inset[i];
                    const cPoint2D& to = inset[(i + 1) % 4];
                    FillCapsule(image, from.x, from.y, half, to.x, to.y, half, mColour);
                }
            }
        }
    }

    static int32_t Frame(cMovieSource* source, int32_t index, cRGBABlock* image) {
        auto* self = static_cast<cMovieCameraShape*>(source->mOwner);
        // Found again by its identifier: a closed clip fails instead of being read after it was freed.
        cMultiProject* clip = FindProjectById(self->mClipId);
        if (clip == nullptr)
            return 0;
        self->mFrame.Clear();
        // Both failure returns come before the first write to image, so a failed call leaves the
        // caller's pixels as they were.
        if (GetMovieSourceFrame(self->mInner, index, &self->mFrame) == 0)
            return 0;
        clip->FillBackground(*image);
        const cPlacement placement = self->Place(*image);
        // The offsets can be negative, where a plain cast would round towards zero: -3.7 + 0.5
        // casts to -3, while floor gives -4.
        const int32_t left = int32_t(std::floor(placement.left + 0.5));
        const int32_t top = int32_t(std::floor(placement.top + 0.5));
        // The whole inner frame is scaled, not just the rectangle, so its surroundings can show in
        // the margins beside the fitted area.
        const int32_t width = int32_t(self->mFrame.Width() * placement.scaleX + 0.5);
        const int32_t height = int32_t(self->mFrame.Height() * placement.scaleY + 0.5);
        if (width > 0 && height > 0)
            self->mFrame.ScaleToRect(0, image, 0, left, top, width, height, 0);
        if (self->mCameraFrame)
            self->DrawCamera(clip, placement, index, image);
        return 1;
    }
};

} // namespace

// Takes over inner in every case: the failure paths release it, and on success the new shape does
// so when it is destroyed.
cMovieSource* CreateMovieCameraShape(cMovieSource* inner, cMultiProject* clip, double x, double y, double width,
                                     double height, int32_t outputWidth, int32_t outputHeight, bool cameraFrame,
                                     int32_t lineWidth, uint32_t lineColour) {
    if (inner == nullptr)
        return nullptr;
    cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    const double documentWidth = document != nullptr ? document->GetWidth() : 0.0;
    // The product is widened to 64 bits before the comparison, so large sizes cannot wrap past the
    // limit. NaN has to be refused here because it would pass both range comparisons on the
    // rectangle below.
    if (clip == nullptr || documentWidth <= 0.0 || inner->mWidth <= 0 || inner->mHeight <= 0 || outputWidth <= 0 ||
        outputHeight <= 0 || int64_t(outputWidth) * outputHeight > (int64_t(1) << 28) || !std::isfinite(x) ||
        !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height)) {
        ReleaseMovieSource(inner);
        return nullptr;
    }
    // One factor, taken from the widths, serves both axes: an inner width of 960 for a document
    // width of 1920 gives 0.5, and a rectangle 800 units wide becomes 400 pixels.
    const double toInner = double(inner->mWidth) / documentWidth;
    const double rectWidth = std::floor(width * toInner + 0.5);
    const double rectHeight = std::floor(height * toInner + 0.5);
    if (rectWidth < 1.0 || rectHeight < 1.0 || rectWidth > 1e9 || rectHeight > 1e9) {
        ReleaseMovieSource(inner);
        return nullptr;
    }
    auto* owner = new (std::nothrow) cMovieCameraShape(inner, clip->mId);
    if (owner == nullptr) {
        ReleaseMovieSource(inner);
        return nullptr;
    }
    owner->mToInner = toInner;
    // The clamp keeps a far-off position within the range of int32_t before the cast.
    owner->mX = int32_t(std::clamp(std::floor(x * toInner + 0.5), -1e9, 1e9));
    owner->mY = int32_t(std::clamp(std::floor(y * toInner + 0.5), -1e9, 1e9));
    owner->mWidth = int32_t(rectWidth);
    owner->mHeight = int32_t(rectHeight);
    owner->mCameraFrame = cameraFrame;
    owner->mLineWidth = std::max(lineWidth, 0);
    // The colour is packed with alpha in the top byte: 0x80FF4020 gives a = 0x80, r = 0xFF, g =
    // 0x40 and b = 0x20.
    owner->mColour.r = uint8_t(lineColour >> 16);
    owner->mColour.g = uint8_t(lineColour >> 8);
    owner->mColour.b = uint8_t(lineColour);
    owner->mColour.a = uint8_t(lineColour >> 24);
    cMovieSource& source = owner->mSource;
    source.mFormatCode = inner->mFormatCode;
    source.mWidth = outputWidth;
    source.mHeight = outputHeight;
    source.mFrameCount = inner->mFrameCount;
    source.mFieldOrder = inner->mFieldOrder;
    source.mFirstFrame = inner->mFirstFrame;
    source.mFrameRate = inner->mFrameRate;
    // Place has already applied the inner pixel aspect to the fit, so passing it on would stretch
    // the picture twice.
    source.mPixelAspect = 1.0;
    source.mCurrentFrame = inner->mCurrentFrame;
    source.mSoundMixer = inner->mSoundMixer;
    source.mSoundStart = inner->mSoundStart;
    source.mAlphaLoadMode = inner->mAlphaLoadMode;
    source.GetFrame = &cMovieCameraShape::Frame;
    return &source;
}
