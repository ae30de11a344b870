#pragma once
// The Directional blur filter: smears an image along one direction. Every output pixel is the plain average of the
// source pixels on a straight segment of the given length and angle centred on it, edge pixels repeating beyond the
// borders. The filter is its own row-parallel engine.
#include <cstdint>

#include "effects/filters/filter.h"
#include "foundation/parallel.h"

namespace nFilterStack {

class cParameterAngle;
class cParameterBoundedDouble;
class cParameterPoint2;

class cFSFDirectionalBlur : public cFilter, public nOS::cParallelProcess {
public:
    static constexpr double kDefaultLength = 5.0;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "DirectionalBlur".
    static void Register();

    explicit cFSFDirectionalBlur(cFilterStack* stack);
    ~cFSFDirectionalBlur() override;

    cFilter* NewInstance() override;
    // The base reset, then length 5 and angle 0; the canvas anchor keeps its place.
    void Reset() override;
    // The anchor handle on "HudPoint" and the angle arrow from it, as long as the blur.
    cMetaHudContext* CreateHudContext() override;
    bool IsInPlace() override { return false; }
    // Progressive: every row blurred from the source. Fields: each field deinterlaced into the work image and its rows
    // blurred from there, the second field with the values half a frame later. Without a work image nothing is
    // rendered.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    void Run() override;
    // One destination row; rows outside the selection are left alone.
    void ProcessItem(int32_t row) override;

    cParameterBoundedDouble* Length() const { return mLength; }
    cParameterAngle* Angle() const { return mAngle; }
    cParameterPoint2* HudPoint() const { return mHudPoint; }

private:
    // Blurs the rows of the selection (0 all, 1 odd, 2 even) of the source into the destination; angle in radians.
    void Blur(const cRGBABlock* source, cRGBABlock* destination, double angle, double length, int32_t rows,
              cFilterRenderContext& context);

    cParameterBoundedDouble* mLength = nullptr;
    cParameterAngle* mAngle = nullptr;
    cParameterPoint2* mHudPoint = nullptr;

    // The run's fields, read by the row worker.
    const cRGBABlock* mSource = nullptr;
    cRGBABlock* mDestination = nullptr;
    double mRadians = 0.0;
    int32_t mSteps = 0;
    double mDx = 0.0;
    double mDy = 0.0;
    int32_t mRows = 0;
    cFilterRenderContext* mContext = nullptr;
};

} // namespace nFilterStack
