/*
 * Blurs chroma in straight colour: Render un-premultiplies the source into the destination, hands
 * the destination and a work copy to BlurChroma, and premultiplies the destination at the end.
 * ToWorkForm packs luma and the two colour differences into the bytes of an ordinary pixel, so the
 * general pixel blur can run on them, and FromWorkForm turns them back into colour. Unblurred luma
 * and alpha are read from the destination, so it has to be filled before BlurChroma starts. In
 * field modes 1 and 2 the blur runs once per field, and the filter's time moves between the passes
 * so that a keyed radius can differ.
 */
#include "effects/filters/chroma_blur_filter.h"

#include "config/localisation.h"
#include "effects/engines/engine.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_double.h"
#include "image/fast_gauss.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextChromaBlurName = 40200;
constexpr uint32_t kTextChromaBlurRadius = 40210;
constexpr uint32_t kTextChromaBlurRadiusTip = 40250;

// Truncates toward zero before clamping, so 255.6 gives 255 and -0.5 gives 0. The conversions
// depend on this truncation; rounding would shift their results by one.
uint8_t ChromaByte(float value) {
    const int32_t whole = int32_t(value);
    return uint8_t(whole < 0 ? 0 : whole > 255 ? 255 : whole);
}

// All four bytes must be 0: opaque black has alpha 255 and is treated as a normal pixel.
bool IsZeroPixel(cRGBAPixel p) {
    return p.r == 0 && p.g == 0 && p.b == 0 && p.a == 0;
}

} // namespace

const cGUID& cFSFChromaBlur::StaticClassAUID() {
    // Parsed once, on the first call; the static keeps the returned reference valid afterwards.
    static const cGUID id = cGUID::Parse("32919102-bc40-11d7-879f-00105aafaaab");
    return id;
}

const cGUID& cFSFChromaBlur::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32b41bf0-bc40-11d7-84c6-00105aafaaab");
    return id;
}

void cFSFChromaBlur::Register() {
    RegisterFilterClassAndBin<cFSFChromaBlur>(cWString(u"ChromaBlur"));
}

cFSFChromaBlur::cFSFChromaBlur(cFilterStack* stack)
    : cFilter(stack, cWString(u"ChromaBlur"), GetLocalizedText(kTextChromaBlurName), true) {
    mRadius = new cParameterBoundedDouble(this, GetLocalizedText(kTextChromaBlurRadius), kDefaultRadius, 0.0, 10000.0,
                                          false, 0, 0, GetLocalizedText(kTextChromaBlurRadiusTip), cWString(), 1.0);
    AddParameter(mRadius);
}

cFSFChromaBlur::~cFSFChromaBlur() = default;

cFilter* cFSFChromaBlur::NewInstance() {
    // A failed allocation gives null instead of throwing.
    return new (std::nothrow) cFSFChromaBlur(Stack());
}

void cFSFChromaBlur::Reset() {
    cFilter::Reset();
    mRadius->SetValue(kDefaultRadius);
}

cRGBAPixel cFSFChromaBlur::ToWorkForm(cRGBAPixel p) {
    cRGBAPixel work;
    if (IsZeroPixel(p)) {
        work.b = 128;
        work.g = 128;
        work.r = 0;
        work.a = 0;
        return work;
    }
    // For r 10, g 200, b 30 the luma 123.81 is cut to 123; the red difference is -113 x 0.713 +
    // 128 = 47.4, stored as 47, and the blue one -93 x 0.565 + 128 = 75.5, stored as 75.
    const int32_t y = ChromaByte(0.299f * float(p.r) + 0.587f * float(p.g) + 0.114f * float(p.b));
    work.b = ChromaByte(float(int32_t(p.r) - y) * 0.713f + 128.0f);
    work.g = ChromaByte(float(int32_t(p.b) - y) * 0.565f + 128.0f);
    work.r = uint8_t(y);
    work.a = p.a;
    return work;
}

cRGBAPixel cFSFChromaBlur::FromWorkForm(cRGBAPixel p, cRGBAPixel work) {
    // The luma is worked out again from the pixel's own colour, because the luma byte in the work
    // pixel has been blurred along with the rest.
    const float y = 0.299f * float(p.r) + 0.587f * float(p.g) + 0.114f * float(p.b);
    const float cr = float(int32_t(work.b) - 128);
    const float cb = float(int32_t(work.g) - 128);
    cRGBAPixel result;
    result.r = ChromaByte(y + 1.403f * cr);
    result.g = ChromaByte(y - 0.344f * cb - 0.714f * cr);
    result.b = ChromaByte(y + 1.77f * cb);
    result.a = p.a;
    return result;
}

void cFSFChromaBlur::BlurChroma(cRGBABlock* work, cRGBABlock* destination, int32_t field) {
    const double radius = mRadius->Value();
    // Leaving before the conversion also spares the pixels its truncation loss, which occurs even
    // where the blur changes nothing.
    if (radius == 0.0)
        return;
    const int64_t count = int64_t(work->Width()) * work->Height();
    for (int64_t i = 0; i < count; ++i)
        work->Pixels()[i] = ToWorkForm(work->Pixels()[i]);
    { nImage8::cFastGauss2 blur(work, radius, radius, nImage8::cFastGauss2::kBorderExtend, false); }
    const int32_t width = destination->Width();
    for (int32_t y = 0; y < destination->Height(); ++y) {
        // The whole work image was converted and blurred, but only this field's rows are written;
        // the others keep what they hold for their own pass.
        if (!nRender8::RowInField(y, field))
            continue;
        cRGBAPixel* row = destination->Pixels() + int64_t(y) * width;
        // The destination's width serves as the row step of both images, which holds because
        // Render calls this only when their sizes match.
        const cRGBAPixel* workRow = work->Pixels() + int64_t(y) * width;
        for (int32_t x = 0; x < width; ++x)
            if (!IsZeroPixel(row[x]))
                row[x] = FromWorkForm(row[x], workRow[x]);
    }
}

void cFSFChromaBlur::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    const int32_t count = destination->Width() * destination->Height();
    UnpremultiplySpan(source->Pixels(), destination->Pixels(), count);
    cRGBABlock* work = context.WorkImage();
    if (work != nullptr && work->Width() == destination->Width() && work->Height() == destination->Height()) {
        if (context.FieldMode != 1 && context.FieldMode != 2) {
            destination->CopyRectTo(0, 0, work, 0, 0, destination->Width(), destination->Height());
            BlurChroma(work, destination, 0);
        } else {
            const int32_t first = context.FieldMode;
            const int32_t second = first == 1 ? 2 : 1;
            for (int32_t field : {first, second}) {
                // Only the second field moves the time; the first uses the time the caller set.
                // BlurChroma reads the radius on each call and so picks up the change.
                if (field == second)
                    SetTime(double(context.Frame) + 0.5);
                // In the second pass the destination already holds the first field's blurred rows,
                // so the work image must be built from the rows of the requested field alone.
                destination->DeinterlaceTo(field, work, 0);
                BlurChroma(work, destination, field);
            }
        }
    }
    // Without a work image the frame goes out as it came in.
    PremultiplySpanInPlace(destination->Pixels(), count);
}

} // namespace nFilterStack
