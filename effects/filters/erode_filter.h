#pragma once
// The Erode filter: shrinks the opaque parts of the frame; transparency spreads inwards from every transparent or
// partly transparent pixel over a soft elliptical neighbourhood of the two radii, through the fast erosion engine.
// No field rendering and no pixel-aspect correction.
#include "effects/filters/filter.h"

namespace nFilterStack {

class cParameterBoundedDouble;

class cFSFErode : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Erode".
    static void Register();

    explicit cFSFErode(cFilterStack* stack);
    ~cFSFErode() override;

    cFilter* NewInstance() override;
    // The base reset, then both radii 2.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The engine from source to destination with the two radii; the context is not read.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterBoundedDouble* RadiusX() const { return mRadiusX; }
    cParameterBoundedDouble* RadiusY() const { return mRadiusY; }

private:
    cParameterBoundedDouble* mRadiusX = nullptr;
    cParameterBoundedDouble* mRadiusY = nullptr;
};

} // namespace nFilterStack
