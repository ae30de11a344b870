#pragma once
// The Center blur filter: a radial (zoom) blur around a centre point. Pixels within the radius keep their colour;
// every pixel farther out becomes the average of the source pixels on the straight line from it towards the centre,
// over a length that grows with its distance beyond the radius and with the amount. The filter is its own
// row-parallel engine.
#include "effects/filters/filter.h"
#include "foundation/parallel.h"
#include "image/rgba_block.h"

namespace nFilterStack {

class cParameterBoundedDouble;
class cParameterPoint2;

class cFSFCenterBlur : public cFilter, public nOS::cParallelProcess {
public:
    static constexpr double kDefaultAmount = 100.0;
    static constexpr double kDefaultRadius = 200.0;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "CenterBlur".
    static void Register();

    explicit cFSFCenterBlur(cFilterStack* stack);
    ~cFSFCenterBlur() override;

    cFilter* NewInstance() override;
    // The centre goes back to the middle of the current clip; other parameters have no clip-dependent default.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    // The base reset, then the centre to the middle of the current clip, amount 100, radius 200.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // Progressive: every row from the source. Fields: each field deinterlaced into the work image and its rows
    // rendered from there, the second field with the values half a frame later.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    cMetaHudContext* CreateHudContext() override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    void Run() override;
    // One destination row (rows outside the field are left alone).
    void ProcessItem(int32_t row) override;

    cParameterPoint2* Centre() const { return mCentre; }
    cParameterBoundedDouble* Amount() const { return mAmount; }
    cParameterBoundedDouble* Radius() const { return mRadius; }

    // The average of the premultiplied pixels on the line from (x0, y0) to (x1, y1), both ends included; positions
    // are clamped into the image unless both ends lie inside it.
    static cRGBAPixel LineAverage(const cRGBABlock& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

private:
    // Reads the parameters and runs the rows of the field (0 all) from source into destination.
    void RunEngine(const cRGBABlock* source, cRGBABlock* destination, int32_t field, cFilterRenderContext& context);

    cParameterPoint2* mCentre = nullptr;
    cParameterBoundedDouble* mAmount = nullptr;
    cParameterBoundedDouble* mRadius = nullptr;

    // The run's fields.
    const cRGBABlock* mSource = nullptr;
    cRGBABlock* mDestination = nullptr;
    double mCx = 0, mCy = 0, mR = 0, mR2 = 0, mA = 0, mAspect = 1;
    // The longest line a pixel averages: the picture's diagonal.
    double mReach = 0;
    int32_t mField = 0;
    bool mPreview = false;
    cFilterRenderContext* mContext = nullptr;
};

} // namespace nFilterStack
