#pragma once
// The Gaussian blur filter: separate horizontal and vertical radii and a choice of how pixels beyond the border
// count, rendered by the parallel fast Gaussian (image/fast_gauss.h) with the vertical radius corrected for the pixel
// aspect ratio.
#include <cstdint>

#include "effects/filters/filter.h"
#include "image/fast_gauss.h"

namespace nFilterStack {

class cParameterBoundedDouble;
template <class E> class cParameterEnum;

class cFSFGaussianBlur : public cFilter {
public:
    static constexpr double kDefaultRadius = 5.0;
    static constexpr nImage8::cFastGauss2::eBorderMode kDefaultBorder = nImage8::cFastGauss2::kBorderExtend;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "GaussianBlur".
    static void Register();

    explicit cFSFGaussianBlur(cFilterStack* stack);
    ~cFSFGaussianBlur() override;

    cFilter* NewInstance() override;
    // The base reset, then both radii 5 and the edge pixels repeated.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // Progressive: the source copied into the destination, which is blurred in place. Fields: each field deinterlaced
    // into the work image, blurred there with the full-height radii, and its rows copied out; the second field with
    // the values half a frame later. Without a work image nothing is rendered.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterBoundedDouble* RadiusX() const { return mRadiusX; }
    cParameterBoundedDouble* RadiusY() const { return mRadiusY; }
    cParameterEnum<nImage8::cFastGauss2::eBorderMode>* Border() const { return mBorder; }

private:
    // The vertical radius corrected for the context's pixel aspect ratio.
    double VerticalRadius(const cFilterRenderContext& context);

    cParameterBoundedDouble* mRadiusX = nullptr;
    cParameterBoundedDouble* mRadiusY = nullptr;
    cParameterEnum<nImage8::cFastGauss2::eBorderMode>* mBorder = nullptr;
};

} // namespace nFilterStack
