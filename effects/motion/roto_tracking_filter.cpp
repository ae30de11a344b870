/*
 * Cuts the image with a matte made from the filter's spline shapes. RenderInPlace clears the
 * context's work mask, lets the inherited RenderShapesMask fill it and passes it to ApplyMatte,
 * which scales all four channels of each pixel down. An interlaced frame runs the last two steps
 * twice, with the filter's time moved between them, so the shapes can differ from field to field.
 * The caller sets the time for the first pass.
 */
#include "effects/motion/roto_tracking_filter.h"

#include <new>

#include "config/localisation.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextRotoName = 42900;
constexpr uint32_t kTextRotoStrength = 42920;
constexpr uint32_t kTextRotoInvert = 42921;
constexpr uint32_t kTextRotoStrengthTip = 42950;
constexpr uint32_t kTextRotoInvertTip = 42951;
constexpr uint32_t kTextRotoPercent = 1050;

// c·w/255 rounded, for a channel and a weight of 0 to 255.
inline uint32_t ScaleBy255(uint32_t c, uint32_t w) {
    // For c 80 and w 128: 10240 + 128 = 10368, plus 40 is 10408, and the shift gives 40. A weight
    // of 255 returns c itself.
    const uint32_t t = c * w + 128;
    return (t + (t >> 8)) >> 8;
}

} // namespace

const cGUID& cFSFRotoSpline::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("67546adc-c806-11d7-9c4e-00105aafaaab");
    return id;
}

const cGUID& cFSFRotoSpline::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("675540f6-c806-11d7-983d-00105aafaaab");
    return id;
}

void cFSFRotoSpline::Register() {
    RegisterFilterClassAndBin<cFSFRotoSpline>(cWString(u"RotoTracking"));
}

cFSFRotoSpline::cFSFRotoSpline(cFilterStack* stack)
    : cSplineShapesFilter(stack, cWString(u"RotoTracking"), GetLocalizedText(kTextRotoName)) {
    mStrength =
        new cParameterBoundedDouble(this, GetLocalizedText(kTextRotoStrength), 100.0, 0.0, 100.0, false, 0, 0,
                                    GetLocalizedText(kTextRotoStrengthTip), GetLocalizedText(kTextRotoPercent), 1.0);
    AddParameter(mStrength);
    mInvert = new cParameterBool(this, GetLocalizedText(kTextRotoInvert), false, false, 0, 0,
                                 GetLocalizedText(kTextRotoInvertTip));
    AddParameter(mInvert);
    // The member comes from the base class, but this constructor creates it.
    mShapes = new nSplineShapes::cRSArray(this);
    AddParameter(mShapes);
}

cFilter* cFSFRotoSpline::NewInstance() {
    // Gives a filter with default settings on the same stack, or null when memory runs out.
    return new (std::nothrow) cFSFRotoSpline(Stack());
}

void cFSFRotoSpline::Reset() {
    // The HUD is emptied before the shapes are removed and built again once the defaults are in
    // place.
    ClearHud(Hud());
    mStrength->SetValue(100.0);
    mInvert->SetValue(false);
    cFilter::Reset();
    mShapes->RemoveAll();
    BuildHud(Hud());
}

void cFSFRotoSpline::ApplyMatte(cRGBABlock* image, const cMask16Block* mask, int32_t field) {
    // Percent to 256ths: 100 gives 256, which selects the exact branch below, and 50 gives 128.
    const uint32_t strength = uint32_t(mStrength->Value() * 2.56);
    const bool invert = mInvert->Value();
    for (int32_t y = 0; y < image->Height(); ++y) {
        if ((field == 1 && (y & 1) == 0) || (field == 2 && (y & 1) != 0))
            continue;
        cRGBAPixel* row = image->Row(y);
        const uint16_t* matte = mask->Row(y);
        for (int32_t x = 0; x < image->Width(); ++x) {
            cRGBAPixel& p = row[x];
            if (p.b == 0 && p.g == 0 && p.r == 0 && p.a == 0)
                continue;
            const uint32_t m = matte[x] >> 8;
            // The share to take away, not to keep: 0 inside the matte and 255 outside, or the
            // reverse when inverted.
            const uint32_t w = invert ? m : 255 - m;
            uint8_t* channels[4] = {&p.b, &p.g, &p.r, &p.a};
            if (strength >= 256) {
                for (uint8_t* c : channels)
                    *c = uint8_t(*c - ScaleBy255(*c, w));
            } else {
                // At strength 128 and w 255, scaled is 128: a channel of 80 loses 40, and one of
                // 255 loses 127 and keeps 128.
                const uint32_t scaled = ScaleBy255(strength, w);
                for (uint8_t* c : channels)
                    *c = uint8_t(*c - ((uint32_t(*c) * scaled) >> 8));
            }
        }
    }
}

void cFSFRotoSpline::RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) {
    // Without a usable shape the image stays whole; an empty matte would clear all of it.
    if (image == nullptr || !image->HasPixels() || !HasUsableShape())
        return;
    // The mask may be larger than the image but not smaller, since ApplyMatte reads it at the
    // image's coordinates.
    cMask16Block* mask = context.WorkMask();
    if (mask == nullptr || !mask->HasSamples() || mask->mWidth < image->Width() || mask->mHeight < image->Height())
        return;
    mask->Clear();
    const bool interlaced = context.FieldMode == 1 || context.FieldMode == 2;
    // The field mode names the field drawn first: mode 2 at frame 10 takes the even rows at 10 and
    // the odd rows at 10.5.
    int32_t field = interlaced ? context.FieldMode : 0;
    for (int32_t pass = 0; pass < (interlaced ? 2 : 1); ++pass) {
        if (pass == 1) {
            // The second field half a frame later; each pass writes only its own rows of the mask.
            SetTime(double(context.Frame) + 0.5);
            field = field == 1 ? 2 : 1;
        }
        RenderShapesMask(mask, field, context.Preview != 0);
        ApplyMatte(image, mask, field);
    }
}

} // namespace nFilterStack
