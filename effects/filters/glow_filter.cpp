/*
 * Renders a coloured halo by building a separate glow picture and merging it into the image at the
 * end. RenderInPlace fills the context's work image, MakeGlow tints and blurs it through Tint, and
 * AddGlow combines the two pixel by pixel. For field rendering the glow is built in two passes,
 * with the filter's time moved between them so that animated settings differ. The source image
 * must stay untouched until the final loop, since both passes read from it.
 */
#include "effects/filters/glow_filter.h"

#include <algorithm>
#include <new>

#include "config/localisation.h"
#include "effects/engines/internal/engine_pixels.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "image/fast_gauss.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextGlowName = 41000;
constexpr uint32_t kTextGlowRadiusX = 41010;
constexpr uint32_t kTextGlowRadiusY = 41011;
constexpr uint32_t kTextGlowColour = 41012;
constexpr uint32_t kTextGlowRadiusXTip = 41050;
constexpr uint32_t kTextGlowRadiusYTip = 41051;
constexpr uint32_t kTextGlowColourTip = 41052;

} // namespace

// Members run blue, green, red, alpha, so the third value is the red one.
const cRGBAPixel cFSFGlow::kDefaultColour{0, 0, 255, 255};

const cGUID& cFSFGlow::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("67116020-c806-11d7-82e2-00105aafaaab");
    return id;
}

const cGUID& cFSFGlow::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("6712331a-c806-11d7-81ce-00105aafaaab");
    return id;
}

void cFSFGlow::Register() {
    RegisterFilterClassAndBin<cFSFGlow>(cWString(u"Glow"));
}

cFSFGlow::cFSFGlow(cFilterStack* stack) : cFilter(stack, cWString(u"Glow"), GetLocalizedText(kTextGlowName), true) {
    mRadiusX = new cParameterBoundedDouble(this, GetLocalizedText(kTextGlowRadiusX), kDefaultRadius, 0.0, 200.0, false,
                                           0, 0, GetLocalizedText(kTextGlowRadiusXTip), cWString(), 1.0);
    AddParameter(mRadiusX);
    mRadiusY = new cParameterBoundedDouble(this, GetLocalizedText(kTextGlowRadiusY), kDefaultRadius, 0.0, 200.0, false,
                                           0, 0, GetLocalizedText(kTextGlowRadiusYTip), cWString(), 1.0);
    AddParameter(mRadiusY);
    mColour = new cParameterColorAlpha(this, GetLocalizedText(kTextGlowColour), &kDefaultColour, false, 0, 0,
                                       GetLocalizedText(kTextGlowColourTip));
    AddParameter(mColour);
}

cFSFGlow::~cFSFGlow() = default;

cFilter* cFSFGlow::NewInstance() {
    // Gives null if memory for the object can't be had. The new filter shares this one's stack but
    // starts from default settings, not from the current ones.
    return new (std::nothrow) cFSFGlow(Stack());
}

void cFSFGlow::Reset() {
    cFilter::Reset();
    mRadiusX->SetValue(kDefaultRadius);
    mRadiusY->SetValue(kDefaultRadius);
    mColour->SetValue(kDefaultColour);
}

cRGBAPixel cFSFGlow::Tint(cRGBAPixel pixel, cRGBAPixel colour) {
    if (pixel.a == 0)
        return cRGBAPixel{};
    using nRender8::ScaleRounded255;
    // The result is premultiplied. With pixel alpha 128 and an opaque red of alpha 128, a is 128 *
    // 128 / 255, rounded to 64, and red becomes 64 too.
    const uint32_t a = ScaleRounded255(pixel.a, colour.a);
    return cRGBAPixel{uint8_t(ScaleRounded255(colour.b, a)), uint8_t(ScaleRounded255(colour.g, a)),
                      uint8_t(ScaleRounded255(colour.r, a)), uint8_t(a)};
}

cRGBAPixel cFSFGlow::AddGlow(cRGBAPixel picture, cRGBAPixel glow) {
    // Past this test the glow's alpha is at least 1 and above the picture's, so the divisions
    // below are valid and n lies between 1 and 255.
    if (glow.a == 0 || glow.a <= picture.a)
        return picture;
    uint32_t b = glow.b, g = glow.g, r = glow.r;
    if (glow.a != 255) {
        // Undoes the premultiplication, rounding down, before scaling to the missing alpha. Glow
        // red 50 at alpha 100 gives 127; over a picture alpha of 40, n is 60 and red 30 is added.
        b = b * 255 / glow.a;
        g = g * 255 / glow.a;
        r = r * 255 / glow.a;
    }
    const uint32_t n = uint32_t(glow.a - picture.a);
    if (n != 255) {
        b = nRender8::ScaleRounded255(b, n);
        g = nRender8::ScaleRounded255(g, n);
        r = nRender8::ScaleRounded255(r, n);
    }
    // The alpha sum is exactly the glow's alpha and can't pass 255; the limit matters for colour
    // bytes larger than their alpha allows.
    auto add = [](uint8_t to, uint32_t more) { return uint8_t(std::min<uint32_t>(255, to + more)); };
    return cRGBAPixel{add(picture.b, b), add(picture.g, g), add(picture.r, r), add(picture.a, n)};
}

void cFSFGlow::MakeGlow(cRGBABlock& glow, double pixelAspect) {
    const cRGBAPixel colour = mColour->Value();
    cRGBAPixel* pixels = glow.Pixels();
    const int64_t count = int64_t(glow.Width()) * glow.Height();
    for (int64_t i = 0; i < count; ++i)
        pixels[i] = Tint(pixels[i], colour);
    // A zero or negative aspect counts as 1, which also avoids dividing by zero. A vertical radius
    // of 12 at aspect 2 blurs by 6.
    const double aspect = pixelAspect > 0 ? pixelAspect : 1.0;
    nImage8::cFastGauss2 blur(&glow, mRadiusX->Value(), mRadiusY->Value() / aspect, nImage8::cFastGauss2::kBorderExtend,
                              false);
}

void cFSFGlow::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    if (image == nullptr || !image->HasPixels())
        return;
    cRGBABlock* glow = context.WorkImage();
    // The final loop walks both blocks with one index, so a work image of another size leaves the
    // picture unchanged.
    if (glow == nullptr || glow->Width() != image->Width() || glow->Height() != image->Height())
        return;
    if (context.FieldMode != 1 && context.FieldMode != 2) {
        image->CopyRectTo(0, 0, glow, 0, 0, image->Width(), image->Height());
        MakeGlow(*glow, context.PixelAspect);
    } else {
        cRGBABlock field(image->Width(), image->Height());
        if (!field.HasPixels())
            return;
        // With mode 1 the first pass makes the odd rows, counted from 0, and the second the even
        // ones; mode 2 does the reverse.
        int32_t f = context.FieldMode;
        for (int32_t pass = 0; pass < 2; ++pass) {
            image->DeinterlaceTo(f, &field, 0);
            MakeGlow(field, context.PixelAspect);
            // Writes just this field's rows, so the second pass keeps what the first put into the
            // glow.
            field.DeinterlaceTo(f, glow, f);
            if (pass == 0) {
                // Must fall between the passes: MakeGlow reads the radii and colour afresh, so at
                // frame 4 the second field uses their values at 4.5.
                SetTime(double(context.Frame) + 0.5);
                f = f == 1 ? 2 : 1;
            }
        }
    }
    const int64_t count = int64_t(image->Width()) * image->Height();
    cRGBAPixel* picture = image->Pixels();
    const cRGBAPixel* added = glow->Pixels();
    for (int64_t i = 0; i < count; ++i)
        picture[i] = AddGlow(picture[i], added[i]);
}

} // namespace nFilterStack
