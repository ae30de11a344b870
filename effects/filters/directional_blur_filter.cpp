/*
 * Averages, for every output pixel, samples taken along a segment centred on it. Render validates
 * the images and calls Blur once for a progressive frame or once per field, the latter from a
 * deinterlaced work image. Blur turns angle and length into a step count and a segment vector,
 * stores them in members and calls Run, which spreads the rows over ProcessItem. Those members are
 * shared by all row workers, so they must stay unchanged until the run ends, and two blurs on one
 * object must not overlap.
 */
#include "effects/filters/directional_blur_filter.h"

#include <cmath>
#include <new>
#include <vector>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextDirectionalBlurName = 40300;
constexpr uint32_t kTextDirectionalBlurLength = 40310;
constexpr uint32_t kTextDirectionalBlurAngle = 40311;
constexpr uint32_t kTextDirectionalBlurLengthTip = 40350;
constexpr uint32_t kTextDirectionalBlurAngleTip = 40351;
// The angle parameter holds degrees and Blur expects radians; this factor converts between them.
constexpr double kDirectionalDegrees = 3.14159265358979323846 / 180.0;

} // namespace

const cGUID& cFSFDirectionalBlur::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("32944550-bc40-11d7-885b-00105aafaaab");
    return id;
}

const cGUID& cFSFDirectionalBlur::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32ba8116-bc40-11d7-8696-00105aafaaab");
    return id;
}

void cFSFDirectionalBlur::Register() {
    RegisterFilterClassAndBin<cFSFDirectionalBlur>(cWString(u"DirectionalBlur"));
}

cFSFDirectionalBlur::cFSFDirectionalBlur(cFilterStack* stack)
    : cFilter(stack, cWString(u"DirectionalBlur"), GetLocalizedText(kTextDirectionalBlurName), true) {
    mLength = new cParameterBoundedDouble(this, GetLocalizedText(kTextDirectionalBlurLength), kDefaultLength, 0.0,
                                          10000.0, false, 0, 0, GetLocalizedText(kTextDirectionalBlurLengthTip),
                                          cWString(), 1.0);
    AddParameter(mLength);
    mAngle = new cParameterAngle(this, GetLocalizedText(kTextDirectionalBlurAngle), 0.0, false, 0, 0,
                                 GetLocalizedText(kTextDirectionalBlurAngleTip));
    AddParameter(mAngle);
    // The anchor of the angle's canvas handle: a fixed name, not animated, no editor row, never read by the render.
    mHudPoint = new cParameterPoint2(this, cWString(u"HudPoint"), CurrentClipCentre(), true, 0, 1, cWString());
    AddParameter(mHudPoint);
}

cFSFDirectionalBlur::~cFSFDirectionalBlur() = default;

cFilter* cFSFDirectionalBlur::NewInstance() {
    return new (std::nothrow) cFSFDirectionalBlur(Stack());
}

void cFSFDirectionalBlur::Reset() {
    cFilter::Reset();
    mLength->SetValue(kDefaultLength);
    mAngle->SetValue(0.0);
}

void cFSFDirectionalBlur::Run() {
    RunParallel(0, mDestination->Height() - 1);
}

void cFSFDirectionalBlur::ProcessItem(int32_t y) {
    // Tested once per row, so an abort keeps the rows already written and leaves the remaining
    // ones as they were.
    if (mContext != nullptr && mContext->Abort.load() != 0)
        return;
    if ((mRows == 1 && y % 2 == 0) || (mRows == 2 && y % 2 == 1))
        return;
    const int32_t width = mSource->Width();
    const int32_t height = mSource->Height();
    // Four sums per column (blue, green, red, alpha), kept per worker thread between rows.
    thread_local std::vector<uint32_t> sums;
    // Every row starts from zero sums; assign reuses the storage the thread already holds when it
    // is large enough.
    sums.assign(size_t(width) * 4, 0u);
    const int32_t n = mSteps;
    // Zero steps means a single sample at the pixel itself, and the guard avoids dividing by zero.
    const double stepX = n > 0 ? mDx / n : 0.0;
    const double stepY = n > 0 ? mDy / n : 0.0;
    double ox = -mDx / 2;
    double oy = -mDy / 2;
    for (int32_t k = 0; k <= n; ++k) {
        const double at = y + oy;
        // Clamped while still a double, so a far offset is never converted out of the integer
        // range. The row truncates y plus the offset, but the column below truncates the offset
        // alone. Four offsets from -1.5 to 1.5 give rows 3, 4, 5, 6 around y = 5, yet column
        // shifts of -1, 0, 0, 1.
        const int32_t r = at <= 0.0 ? 0 : at >= double(height - 1) ? height - 1 : int32_t(at);
        const int32_t m = int32_t(ox);
        const cRGBAPixel* row = mSource->Row(r);
        uint32_t* sum = sums.data();
        // The column shift is the same for the whole row, so one pass adds this sample for every
        // pixel, and only the border columns need clamping.
        for (int32_t x = 0; x < width; ++x, sum += 4) {
            const int32_t from = x + m;
            const cRGBAPixel p = row[from < 0 ? 0 : from >= width ? width - 1 : from];
            sum[0] += p.b;
            sum[1] += p.g;
            sum[2] += p.r;
            sum[3] += p.a;
        }
        ox += stepX;
        oy += stepY;
    }
    // There are n steps but n + 1 samples, both ends included. The division drops the fraction,
    // and the mean of byte values always fits a byte again.
    const uint32_t count = uint32_t(n) + 1;
    cRGBAPixel* out = mDestination->Row(y);
    const uint32_t* sum = sums.data();
    for (int32_t x = 0; x < width; ++x, sum += 4)
        out[x] = cRGBAPixel{uint8_t(sum[0] / count), uint8_t(sum[1] / count), uint8_t(sum[2] / count),
                            uint8_t(sum[3] / count)};
}

void cFSFDirectionalBlur::Blur(const cRGBABlock* source, cRGBABlock* destination, double angle, double length,
                               int32_t rows, cFilterRenderContext& context) {
    const int32_t width = source->Width();
    // Whole pixels, at most the width: every offset stays within half the width.
    const int32_t steps = length >= double(width) ? width : length > 0.0 ? int32_t(length) : 0;
    const double aspect = context.PixelAspect > 0.0 ? context.PixelAspect : 1.0;
    mSource = source;
    mDestination = destination;
    mRadians = angle;
    mSteps = steps;
    mDx = std::cos(angle) * steps;
    // Rows count downwards, hence the minus for an angle that turns upwards. Dividing by the
    // aspect converts to rows: length 8 at 90 degrees with aspect 2 spans 4 rows, still sampled in
    // 8 steps.
    mDy = -std::sin(angle) * steps / aspect;
    mRows = rows;
    mContext = &context;
    Run();
    // The context belongs to the caller, so the pointer is dropped as soon as the run is over.
    mContext = nullptr;
}

void cFSFDirectionalBlur::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    if (context.FieldMode != 1 && context.FieldMode != 2) {
        Blur(source, destination, mAngle->Value() * kDirectionalDegrees, mLength->Value(), 0, context);
        return;
    }
    cRGBABlock* work = context.WorkImage();
    if (work == nullptr || work->Width() != source->Width() || work->Height() != source->Height())
        return;
    // The field mode is itself the number of the field that comes first, and the same number
    // selects the rows Blur writes.
    const int32_t first = context.FieldMode;
    const int32_t second = first == 1 ? 2 : 1;
    for (int32_t field : {first, second}) {
        // The time has to move before the values are read below. The first field uses the time the
        // caller has set on the filter.
        if (field == second)
            SetTime(double(context.Frame) + 0.5);
        // The work image is overwritten for each field, so the blur of one field must be complete
        // before the next is extracted.
        source->DeinterlaceTo(field, work, 0);
        Blur(work, destination, mAngle->Value() * kDirectionalDegrees, mLength->Value(), field, context);
    }
}

cMetaHudContext* cFSFDirectionalBlur::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    AddMetaHandle(context, mHudPoint, 0, cWString(), 0)->SetEnabled(1);
    context->AddMetaObject(new cMetaAngle(mHudPoint, mAngle, mLength, 2));
    return context;
}

} // namespace nFilterStack
