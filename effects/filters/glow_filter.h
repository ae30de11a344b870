#pragma once
// The Glow filter: a soft halo of one colour around the opaque parts of the picture. The picture's silhouette, tinted
// with the glow colour and blurred, is added wherever it is more opaque than the picture, so the picture stays on top.
#include "effects/filters/filter.h"

struct cRGBAPixel;

namespace nFilterStack {

class cParameterBoundedDouble;
class cParameterColorAlpha;

class cFSFGlow : public cFilter {
public:
    static constexpr double kDefaultRadius = 20.0;
    // Opaque red.
    static const cRGBAPixel kDefaultColour;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Glow".
    static void Register();

    explicit cFSFGlow(cFilterStack* stack);
    ~cFSFGlow() override;

    cFilter* NewInstance() override;
    // The base reset, then both radii 20 and opaque red.
    void Reset() override;
    bool IsInPlace() override { return true; }
    // The tinted, blurred silhouette in the context's work image (each field from its own deinterlaced picture, the
    // second half a frame later), then added where it is more opaque than the picture. Nothing without a work image.
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // The glow pixel of a picture pixel: transparent for alpha 0, else the colour at the pixel's alpha scaled by the
    // colour's alpha (the pixel's own colour is ignored).
    static cRGBAPixel Tint(cRGBAPixel pixel, cRGBAPixel colour);
    // The picture pixel with the glow added under it: unchanged unless the glow is more opaque; then the glow's
    // colour at the difference of the alphas is added, each byte held to 255.
    static cRGBAPixel AddGlow(cRGBAPixel picture, cRGBAPixel glow);

    cParameterBoundedDouble* RadiusX() const { return mRadiusX; }
    cParameterBoundedDouble* RadiusY() const { return mRadiusY; }
    cParameterColorAlpha* Colour() const { return mColour; }

private:
    // The silhouette of the picture tinted in place and blurred.
    void MakeGlow(cRGBABlock& glow, double pixelAspect);

    cParameterBoundedDouble* mRadiusX = nullptr;
    cParameterBoundedDouble* mRadiusY = nullptr;
    cParameterColorAlpha* mColour = nullptr;
};

} // namespace nFilterStack
