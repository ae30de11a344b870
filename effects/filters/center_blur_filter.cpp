/*
 * Renders a zoom blur in which each pixel outside a radius takes the average of a line running
 * towards the centre. Render checks the images and makes one pass over the whole picture or two
 * passes over its fields; each pass goes through RunEngine, which copies the parameter values and
 * image pointers into members before Run hands the rows to ProcessItem. The rows share those
 * members read-only and write just their own pixels, so they need no locking, but one object can
 * carry out one pass at a time. Parameter values are read at the filter's current time, so the
 * time has to be set before a pass starts.
 */
#include "effects/filters/center_blur_filter.h"

#include <cmath>
#include <cstdlib>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/manipulators/meta_path.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

// The id of a tip is the id of its label plus 40: 40110 goes with 40150.
constexpr uint32_t kTextCenterBlurName = 40100;
constexpr uint32_t kTextCenterBlurCentre = 40110;
constexpr uint32_t kTextCenterBlurRadius = 40111;
constexpr uint32_t kTextCenterBlurAmount = 40112;
constexpr uint32_t kTextCenterBlurCentreTip = 40150;
constexpr uint32_t kTextCenterBlurRadiusTip = 40151;
constexpr uint32_t kTextCenterBlurAmountTip = 40152;

// Gives the nearest index in 0 to size - 1: for size 5, -2 becomes 0 and 7 becomes 4. The size
// must be at least 1, since value 0 with size 0 would give -1.
int32_t ClampInto(int32_t value, int32_t size) {
    return value < 0 ? 0 : value >= size ? size - 1 : value;
}

} // namespace

// Parsed once, at the first call; the reference stays valid for later callers. CreateFilter finds
// the filter by this id, FindBin by the other one below.
const cGUID& cFSFCenterBlur::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("3290a71a-bc40-11d7-9764-00105aafaaab");
    return id;
}

const cGUID& cFSFCenterBlur::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32b1780a-bc40-11d7-857e-00105aafaaab");
    return id;
}

void cFSFCenterBlur::Register() {
    RegisterFilterClassAndBin<cFSFCenterBlur>(cWString(u"CenterBlur"));
}

cFSFCenterBlur::cFSFCenterBlur(cFilterStack* stack)
    : cFilter(stack, cWString(u"CenterBlur"), GetLocalizedText(kTextCenterBlurName), true) {
    // The order of the AddParameter calls fixes the indices: 0 centre, 1 amount, 2 radius.
    mCentre = new cParameterPoint2(this, GetLocalizedText(kTextCenterBlurCentre), CurrentClipCentre(), false, 0, 0,
                                   GetLocalizedText(kTextCenterBlurCentreTip));
    AddParameter(mCentre);
    // The amount is a percentage, which RunEngine turns into a factor of 0 to 100. Its lower bound
    // of 0 matters: a negative factor could bring the divisor in ProcessItem to zero.
    mAmount = new cParameterBoundedDouble(this, GetLocalizedText(kTextCenterBlurAmount), kDefaultAmount, 0.0, 10000.0,
                                          false, 0, 0, GetLocalizedText(kTextCenterBlurAmountTip), cWString(), 1.0);
    AddParameter(mAmount);
    mRadius = new cParameterBoundedDouble(this, GetLocalizedText(kTextCenterBlurRadius), kDefaultRadius, 0.0, 10000.0,
                                          false, 0, 0, GetLocalizedText(kTextCenterBlurRadiusTip), cWString(), 1.0);
    AddParameter(mRadius);
}

cFSFCenterBlur::~cFSFCenterBlur() = default;

// The new filter belongs to the same stack but starts with the default values; nothing is copied
// from this one. A failed allocation gives null.
cFilter* cFSFCenterBlur::NewInstance() {
    return new (std::nothrow) cFSFCenterBlur(Stack());
}

void cFSFCenterBlur::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    if (parameter == mCentre)
        mCentre->SetValue(CurrentClipCentre());
}

// The base reset comes first so that the values set here are the ones that remain.
void cFSFCenterBlur::Reset() {
    cFilter::Reset();
    mCentre->SetValue(CurrentClipCentre());
    mAmount->SetValue(kDefaultAmount);
    mRadius->SetValue(kDefaultRadius);
}

// Walks the line with Bresenham's integer steps, adding up each channel, and divides once at the
// end.
cRGBAPixel cFSFCenterBlur::LineAverage(const cRGBABlock& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    // The image is a rectangle, so a line with both ends inside never leaves it and its samples
    // can be read without clamping.
    const bool inside =
        x0 >= 0 && x0 < width && y0 >= 0 && y0 < height && x1 >= 0 && x1 < width && y1 >= 0 && y1 < height;
    const int32_t ax = std::abs(x1 - x0);
    const int32_t ay = std::abs(y1 - y0);
    const int32_t sx = x1 >= x0 ? 1 : -1;
    const int32_t sy = y1 >= y0 ? 1 : -1;
    const bool xMajor = ax >= ay;
    const int32_t major = xMajor ? ax : ay;
    const int32_t minor = xMajor ? ay : ax;
    // A 32-bit sum holds about 16.8 million samples of 255; the line length limit in ProcessItem
    // keeps the filter's own lines far shorter for ordinary picture sizes.
    uint32_t sum[4] = {0, 0, 0, 0};
    int32_t x = x0;
    int32_t y = y0;
    // From (4, 2) to (0, 0) major is 4, minor 2 and the error starts at 0. It then runs 0, -4, 0,
    // -4, and a step is diagonal at 0 and straight at -4, which samples (4,2) (3,1) (2,1) (1,0)
    // (0,0).
    int32_t error = 2 * minor - major;
    for (int32_t i = 0; i <= major; ++i) {
        const cRGBAPixel p = inside ? image.Pixels()[int64_t(y) * width + x]
                                    : image.Pixels()[int64_t(ClampInto(y, height)) * width + ClampInto(x, width)];
        sum[0] += p.b;
        sum[1] += p.g;
        sum[2] += p.r;
        sum[3] += p.a;
        if (error >= 0) {
            // A diagonal step.
            x += sx;
            y += sy;
            error += 2 * (minor - major);
        } else {
            if (xMajor)
                x += sx;
            else
                y += sy;
            error += 2 * minor;
        }
    }
    // Both ends count, so a line of one point divides by 1, not 0. The division drops the
    // fraction: 504 / 5 gives 100. Dividing the channels by the same count keeps premultiplied
    // colours at or below alpha.
    const uint32_t count = uint32_t(major) + 1;
    cRGBAPixel average;
    average.b = uint8_t(sum[0] / count);
    average.g = uint8_t(sum[1] / count);
    average.r = uint8_t(sum[2] / count);
    average.a = uint8_t(sum[3] / count);
    return average;
}

void cFSFCenterBlur::Run() {
    RunParallel(0, mDestination->Height() - 1);
}

void cFSFCenterBlur::ProcessItem(int32_t y) {
    // Checked once per row; rows skipped after an abort keep what the destination held before.
    if (mContext != nullptr && mContext->Abort.load() != 0)
        return;
    // Counting from 0, field 1 owns the odd rows and field 2 the even ones; field 0 renders them
    // all.
    if ((mField == 1 && y % 2 == 0) || (mField == 2 && y % 2 == 1))
        return;
    const int32_t width = mDestination->Width();
    cRGBAPixel* row = mDestination->Pixels() + int64_t(y) * width;
    const cRGBAPixel* sourceRow = mSource->Pixels() + int64_t(y) * mSource->Width();
    // The pixel aspect stretches the distance but not the line's end point, which uses the plain
    // row offset further down. With aspect 1.4, a pixel 5 rows below the centre counts as 7 away.
    const double dy = (y - mCy) * mAspect;
    const auto pixelAt = [&](int32_t x) {
        const double dx = x - mCx;
        const double d2 = dx * dx + dy * dy;
        // Comparing squares spares the root for the inner disc, and a pixel exactly on the circle
        // is kept. Beyond it k is the share of the offset left at the line's far end. With radius
        // 5, amount 100 and distance 10, k = 10 / (5 * 1 + 10) = 2/3.
        if (d2 <= mR2)
            return sourceRow[x];
        // A centre too far for the square of its distance: the pull of a centre at infinity.
        const double k = std::isfinite(d2) ? std::sqrt(d2) / ((std::sqrt(d2) - mR) * mA + std::sqrt(d2))
                                           : 1.0 / (mA + 1.0);
        if (!std::isfinite(k))
            return sourceRow[x];
        // The line runs from the pixel by (k - 1) times its offset from the centre; its reach stops at the
        // picture's diagonal, so that a centre far outside the picture costs no more than one inside it.
        const double ex = y - mCy;
        const double ox = (k - 1.0) * dx, oy = (k - 1.0) * ex;
        // The end point is cut to whole pixels, not rounded: with the centre at 20, pixel 30 and k
        // = 2/3, it is 26.67 and becomes 26, so five samples are averaged.
        if (ox * ox + oy * oy <= mReach * mReach)
            return LineAverage(*mSource, x, y, int32_t(k * dx + mCx), int32_t(k * ex + mCy));
        // Dividing by the larger component first keeps the arguments of hypot within -1 to 1, so a
        // huge offset cannot overflow. The negative scale for k below 1 turns the line towards the
        // centre.
        const double m = std::max(std::fabs(dx), std::fabs(ex));
        const double scale = (k < 1.0 ? -mReach : mReach) / std::hypot(dx / m, ex / m);
        return LineAverage(*mSource, x, y, int32_t(x + dx / m * scale), int32_t(y + ex / m * scale));
    };
    // With width 5, x is 1 and then 3, filling columns 0 to 3, and column 4 takes the source
    // pixel.
    if (mPreview) {
        // Every second pixel, written to itself and its left neighbour; an odd width's last column copies the
        // source.
        for (int32_t x = 1; x < width; x += 2)
            row[x] = row[x - 1] = pixelAt(x);
        if (width % 2 == 1)
            row[width - 1] = sourceRow[width - 1];
    } else {
        for (int32_t x = 0; x < width; ++x)
            row[x] = pixelAt(x);
    }
}

void cFSFCenterBlur::RunEngine(const cRGBABlock* source, cRGBABlock* destination, int32_t field,
                               cFilterRenderContext& context) {
    const cPathPoint2D centre = mCentre->Value();
    mSource = source;
    mDestination = destination;
    mCx = centre.x;
    mCy = centre.y;
    mR = mRadius->Value();
    mR2 = mR * mR;
    mReach = std::hypot(double(mSource->Width()), double(mSource->Height()));
    mA = mAmount->Value() * 0.01;
    mAspect = context.PixelAspect;
    mField = field;
    mPreview = context.Preview != 0;
    // The rows look up the abort flag through this pointer. It refers to the caller's context, so
    // it is cleared once the pass is over.
    mContext = &context;
    Run();
    mContext = nullptr;
}

void cFSFCenterBlur::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    // ProcessItem uses the same x and y in both images, so their sizes must match. On a refusal
    // the destination is left as it was.
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    if (context.FieldMode != 1 && context.FieldMode != 2) {
        RunEngine(source, destination, 0, context);
        return;
    }
    cRGBABlock* work = context.WorkImage();
    if (work == nullptr)
        return;
    const int32_t first = context.FieldMode;
    const int32_t second = first == 1 ? 2 : 1;
    // The field named by FieldMode is rendered first, at the time the caller set, and the other
    // half a frame later: frame 5 gives 5 and 5.5. SetTime has to come before RunEngine, which
    // reads the parameters. The two passes together fill all the rows.
    for (int32_t field : {first, second}) {
        if (field == second)
            SetTime(double(context.Frame) + 0.5);
        source->DeinterlaceTo(field, work, 0);
        RunEngine(work, destination, field, context);
    }
}

// The caller takes over the context. Both handles use the centre parameter, so moving the path
// also moves the point the radius is measured from; just the path starts enabled.
cMetaHudContext* cFSFCenterBlur::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    AddMetaPath(context, mCentre)->SetEnabled(1);
    AddMetaRadius(context, mCentre, mRadius);
    return context;
}

} // namespace nFilterStack
