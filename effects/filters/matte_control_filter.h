#pragma once
// The MatteControl filter: reworks the picture's matte (its alpha) and leaves the colours alone. The alpha goes into a
// 16-bit mask that is lifted, amplified, passed through a curve, choked, softened from the inside and blurred, and
// comes back as the new alpha. The curve's editor shows the histogram of the result.
#include "effects/filters/filter.h"
#include "image/transfer_function.h"

class cMask16Block;

namespace nFilterStack {

class cParameterBoundedDouble;
class cParameterBoundedInteger;
class cParameterHistogram;

class cFSFMatteControl : public cFilter {
public:
    static constexpr double kDefaultGain = 100.0;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "MatteControl".
    static void Register();

    explicit cFSFMatteControl(cFilterStack* stack);
    ~cFSFMatteControl() override;

    cFilter* NewInstance() override;
    // The base reset, then the identity curve, no choke, softness or blur, gain 100, no lift.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The straight source in the destination, its alpha (where not 0) replaced by the reworked matte of the frame or
    // of each field's deinterlaced picture (the second half a frame later), premultiplied again, then shown to the
    // curve's editor. Without the context's work mask (or, for fields, its work image) the source is copied.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // The matte steps on a mask (65535 opaque) with the current settings: lift, gain, curve, choke, inner softness,
    // blur.
    void ProcessMatte(cMask16Block& mask, double pixelAspect);

    cParameterHistogram* Curve() const { return mCurve; }
    cParameterBoundedDouble* Choke() const { return mChoke; }
    cParameterBoundedDouble* InnerSoftness() const { return mInnerSoftness; }
    cParameterBoundedDouble* BlurX() const { return mBlurX; }
    cParameterBoundedDouble* BlurY() const { return mBlurY; }
    cParameterBoundedDouble* Gain() const { return mGain; }
    cParameterBoundedInteger* Lift() const { return mLift; }

private:
    cParameterHistogram* mCurve = nullptr;
    cParameterBoundedDouble* mChoke = nullptr;
    cParameterBoundedDouble* mInnerSoftness = nullptr;
    cParameterBoundedDouble* mBlurX = nullptr;
    cParameterBoundedDouble* mBlurY = nullptr;
    cParameterBoundedDouble* mGain = nullptr;
    cParameterBoundedInteger* mLift = nullptr;
    // The alpha curve, its points set from the curve's value at each render.
    nImage8::cTransferFunctionHolder mTone;
};

} // namespace nFilterStack
