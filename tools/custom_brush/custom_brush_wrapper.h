#pragma once
// The custom brush's stamp: one frame of the brush mapped into the paint context's image through a four-corner
// mapping. The frame is placed by its handle, scaled, turned and optionally projected; the destination rows run in
// parallel on the perspective mapper's worker pool, each resampled span going through the pick-up step, the shift
// step and the stamping kernel. A wrapper is a one-shot job: constructing it stamps; the caller then reads the
// destination rectangle and the pick-up sums and destroys it.
#include <atomic>
#include <cstdint>

#include "foundation/geometry.h"
#include "image/image_dab.h"
#include "image/perspective_map.h"
#include "image/tool_span.h"

class cPaintContext;
struct cPenEvent;

namespace nImage8 {
class cPixelSourceRGBA;
}

// A destination rectangle in image pixels.
struct cCustomBrushRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
};

class cWrappingCustomBrushImage : public nImage8::cPerspectiveWrapping<cRGBAPixel> {
public:
    // Stamps the frame at (x, y) (image pixels) with its handle pixel (handleX, handleY) there, scaled by scale and
    // turned by angle (radians), at opacity 0 to 1 through the kernel (null: nothing is painted, the pick-up sums are
    // still gathered). Quality 0 nearest on whole pixels, 1 mip-map, 2 filtered mip-map, 3 chosen from scale and
    // angle. A shift strength above 0 drags the pixels of the shift image (whose first pixel lies at the shift origin)
    // under the brush; pick-up paints *pickUpColour through the brush's alpha and gathers the colour under it from the
    // pick-up image (null: the live image). projection: the pen event whose tilt projects the dab, or null.
    cWrappingCustomBrushImage(const cPenEvent* projection, bool wrapToScreen, const cRGBABlock* frame, double handleX,
                              double handleY, cPaintContext* ctx, double x, double y, double scale, double opacity,
                              tToolImageSpanKernel kernel, int32_t quality, double angle, double shiftStrength,
                              const cRGBABlock* shiftImage, int32_t shiftOriginX, int32_t shiftOriginY, bool pickUp,
                              const uint32_t* pickUpColour, const cRGBABlock* pickUpImage);
    ~cWrappingCustomBrushImage() override;
    cWrappingCustomBrushImage(const cWrappingCustomBrushImage&) = delete;
    cWrappingCustomBrushImage& operator=(const cWrappingCustomBrushImage&) = delete;

    // The average premultiplied colour of that area of the frame, weighted by partial pixel coverage.
    cRGBAPixel SampleArea(double x, double y, double width, double height) override;
    // Paints one destination span of count resampled frame pixels at image row y from column x.
    void EmitSpan(const cRGBAPixel* span, int32_t x, int32_t y, int32_t count);
    void ComposeSpan(const cRGBAPixel* span, int32_t x, int32_t y, int32_t count) override;
    // The nearest frame pixel at (floor x, floor y); transparent outside the frame.
    cRGBAPixel SamplePoint(double x, double y) override;
    // Filtered samples from (x, y) to (x + (n - 1) stepX, y + (n - 1) stepY) through the pixel source.
    void SampleSpan(double x, double y, double stepX, double stepY, double footprintWidth, double footprintHeight,
                    cRGBAPixel* out, int32_t count) override;
    // The frame's own nearest samples along the line.
    void SampleSpanNearest(double x, double y, double stepX, double stepY, cRGBAPixel* out, int32_t count) override;
    void SamplePoints(const double* xs, const double* ys, cRGBAPixel* out, int32_t count) override;

    // The dab's pixel box clipped to the image (w and h 0 when nothing was stamped).
    const cCustomBrushRect& DestinationRect() const { return mRect; }
    // The quality the stamp used (3 resolved).
    int32_t Quality() const { return mQuality; }
    // Whether rows ran at all (false when the corners lie wholly off the image or the mapping failed).
    bool Stamped() const { return mStamped; }
    // The pick-up sums: m x red, m x green, m x blue, m x alpha and m, m being the brush alpha. They are kept in 64
    // bits: a brush of a few hundred pixels square already sums past 32.
    int64_t PickUpSum(int32_t index) const;
    // The four destination corners the frame was mapped to.
    const cPoint2D (&Corners() const)[4] { return mCorners; }

private:
    nImage8::cPixelSourceRGBA* mPixelSource = nullptr;
    const cRGBABlock* mFrame = nullptr;
    double mHandleX = 0;
    double mHandleY = 0;
    cPaintContext* mContext = nullptr;
    double mX = 0;
    double mY = 0;
    double mScale = 1;
    double mOpacity = 1;
    tToolImageSpanKernel mKernel = nullptr;
    cCustomBrushRect mRect;
    int32_t mQuality = 0;
    float mShiftStrength = 0;
    const cRGBABlock* mShiftImage = nullptr;
    int32_t mShiftOriginX = 0;
    int32_t mShiftOriginY = 0;
    std::atomic<int64_t> mSums[5] = {};
    cToolSpanContext mSpanContext;
    bool mPickUp = false;
    uint32_t mPickUpColour = 0;
    const cRGBABlock* mPickUpImage = nullptr;
    bool mStamped = false;
    cPoint2D mCorners[4];
};

// The quality a stamp uses for the quality setting 0-3: 3 gives 2 below scale 0.99999, 0 at scale up to 1.00001 with
// the angle (brought into [0, 2 pi)) within 1e-5 of 0, pi / 4, pi / 2 or 3 pi / 4, else 1.
int32_t ResolveCustomBrushQuality(int32_t quality, double scale, double angle);

// The four canvas corners (top left, top right, bottom right, bottom left) of a width x height brush rectangle with
// its handle at (handleX, handleY), turned by angle (radians) under the pixel aspect, scaled and placed at
// (positionX, positionY). For the on-canvas frames of the interactive tools.
void GetBrushFrameCorners(double width, double height, double pixelAspect, double handleX, double handleY,
                          double positionX, double positionY, double scale, double angle, cPoint2D (&corners)[4]);

// The corners of a dab as the wrapper places them: relative to the handle, turned under the pixel aspect (or, with
// wrapToScreen, turned on the screen through the view mapping), scaled, moved to (x, y) and projected by the pen's
// tilt. The wrapper passes x + 0.5, y + 0.5 (floored for quality 0); the dab box passes x, y.
void GetCustomBrushDabCorners(const cPenEvent* projection, bool wrapToScreen, double width, double height,
                              double pixelAspect, double handleX, double handleY, double x, double y, double scale,
                              double angle, cPoint2D (&corners)[4]);

// The "Projection" setting: when the pen event is given and its altitude is not 1, the corners are mapped through the
// projective transform that carries the tilt's trapezoid onto the square round their centre. Corners that do not map
// keep their place.
void ProjectBrushQuad(const cPenEvent* sample, cPoint2D (&corners)[4]);

// The dab's extent for the effects and the stroke: the corners placed at (x, y) without the half pixel, widened by
// one pixel on each side.
cCustomBrushRect GetDabBox(const cPenEvent* projection, bool wrapToScreen, double width, double height,
                           double pixelAspect, double handleX, double handleY, double x, double y, double scale,
                           double angle);

// The mapping between image pixels and the active view of the current clip that WrapToScreen turns the brush in.
// The application installs it; the default is the identity (no view).
struct cCustomBrushViewMapping {
    bool (*imageToView)(double x, double y, double& viewX, double& viewY) = nullptr;
    bool (*viewToImage)(double x, double y, double& imageX, double& imageY) = nullptr;
};
void SetCustomBrushViewMapping(const cCustomBrushViewMapping& mapping);
