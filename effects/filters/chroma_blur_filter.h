#pragma once
// The Chroma blur filter: blurs only the colour difference of an image. A copy is turned into luma and blue and red
// differences and blurred with the fast Gaussian blur; each pixel is then rebuilt from its own unblurred luma and
// alpha and the blurred colour differences. It removes colour noise and chroma fringes without softening detail.
#include "effects/filters/filter.h"
#include "image/rgba_block.h"

namespace nFilterStack {

class cParameterBoundedDouble;

class cFSFChromaBlur : public cFilter {
public:
    static constexpr double kDefaultRadius = 5.0;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "ChromaBlur".
    static void Register();

    explicit cFSFChromaBlur(cFilterStack* stack);
    ~cFSFChromaBlur() override;

    cFilter* NewInstance() override;
    // The base reset, then radius 5.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The source un-premultiplied into the destination, its colour differences blurred in the context's work image
    // (field by field in an interlaced context, the second field half a frame later), each pixel rebuilt, and the
    // destination premultiplied again. Without a work image the frame passes unchanged.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterBoundedDouble* Radius() const { return mRadius; }

    // The work form of a straight pixel: byte 0 (blue's place) red difference, byte 1 blue difference, byte 2 luma,
    // byte 3 alpha; a pixel of value 0 becomes neutral (128, 128, 0, 0).
    static cRGBAPixel ToWorkForm(cRGBAPixel straight);
    // The straight pixel of its own luma and alpha with the colour differences of the work pixel.
    static cRGBAPixel FromWorkForm(cRGBAPixel straight, cRGBAPixel work);

private:
    // Forward conversion, blur and back conversion into the destination's rows of the field (0 all).
    void BlurChroma(cRGBABlock* work, cRGBABlock* destination, int32_t field);

    cParameterBoundedDouble* mRadius = nullptr;
};

} // namespace nFilterStack
