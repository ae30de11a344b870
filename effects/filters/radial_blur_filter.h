#pragma once
// The Radial blur filter: spins the picture around a centre. Every pixel becomes the average of the picture along
// the arc of the circle through it, centred on the pixel and spanning the blur angle (100 % is 45 degrees). The final
// road samples points along the arc; the preview road walks it with straight segments of about 16 pixels and
// computes every other column.
#include <atomic>
#include <cstdint>

#include "effects/filters/filter.h"
#include "foundation/parallel.h"

struct cRGBAPixel;

namespace nFilterStack {

class cParameterBoundedDouble;
class cParameterPoint2;

class cFSFRadialBlur : public cFilter, public nOS::cParallelProcess {
public:
    static constexpr double kDefaultAmount = 20.0;
    // Entries of the arc table: 1024 steps per full turn, and the turn's end.
    static constexpr int32_t kArcSteps = 1024;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "RadialBlur".
    static void Register();

    explicit cFSFRadialBlur(cFilterStack* stack);
    ~cFSFRadialBlur() override;

    cFilter* NewInstance() override;
    // The centre goes back to the middle of the current clip; the other settings are left alone.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    // The base reset, then the centre in the middle of the clip and the amount 20.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // Every destination pixel from the blur of the source (the frame, or each field from its own deinterlaced
    // picture, the second half a frame later); the preview flag picks the preview road. Without a work image for
    // fields the destination is left as it was.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    // The centre's motion-path handle.
    cMetaHudContext* CreateHudContext() override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // Keeps the render state, builds the arc table and shades the rows of the field (0 all, 1 odd, 2 even). An
    // amount below 1 % copies the whole source instead.
    void ShadeField(cRGBABlock* destination, const cRGBABlock* source, double centreX, double centreY, double amount,
                    double pixelAspect, bool careful, int32_t field, cFilterRenderContext* context);
    void Run() override;
    // One destination row.
    void ProcessItem(int32_t row) override;
    // The final road's average of one pixel over the arc of the blur angle (radians).
    cRGBAPixel ArcAverage(int32_t column, int32_t row, float blurAngle) const;
    // The preview road's average: the arc walked with straight segments from the pixel's corner.
    cRGBAPixel ArcAverageFast(int32_t column, int32_t row, float blurAngle) const;
    // Adds the pixels of Bresenham's line from (x0, y0) to (x1, y1) to the four channel sums (b, g, r, a), the start
    // left out unless asked for, each point held to the source when an end lies outside it; how many it added.
    int32_t AccumulateLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t* sums, bool includeStart) const;

    cParameterPoint2* Centre() const { return mCentre; }
    cParameterBoundedDouble* Amount() const { return mAmount; }

private:
    // The arc table's (cosine, sine) at the angle.
    // Half the arc angle of a pixel at the radius: no more than half a turn, its arc no longer than at the reach.
    float ArcHalf(float blurAngle, float radius) const;
    void ArcAt(float angle, float& c, float& s) const;
    void RenderFrame(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context, int32_t field);

    cParameterPoint2* mCentre = nullptr;
    cParameterBoundedDouble* mAmount = nullptr;

    // The render state of the field being shaded.
    cRGBABlock* mDestination = nullptr;
    const cRGBABlock* mSource = nullptr;
    float mCentreX = 0;
    // The radius beyond which a pixel's arc grows no longer: the picture's diagonal.
    float mReach = 0;
    float mCentreY = 0;
    float mFactor = 0;
    float mAspect = 1;
    float mInverseAspect = 1;
    uint8_t mCareful = 1;
    float mArc[kArcSteps + 1][2] = {};
    int32_t mField = 0;
    cFilterRenderContext* mContext = nullptr;
};

} // namespace nFilterStack
