/*
 * Places a flat picture in 3D, projects its four corners onto the canvas and maps the pixels
 * between them. ComputeCorners holds the geometry: Render calls it for each field and blur sample,
 * and DrawHud calls it for the overlay, so the outline and the picture follow the same keys. The
 * constructor builds the parameters that both read. ImportKeyFrames fills their key tracks by way
 * of a temporary key list. The jitter generator is shared by the whole process, and only a Render
 * that is not a preview draws from it.
 */
#include "effects/motion/key_framer_filter.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <new>

#include "config/localisation.h"
#include "document/custom_brush.h"
#include "document/multi_project.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handle_3d.h"
#include "effects/manipulators/meta_path.h"
#include "effects/motion/internal/motion_parameters.h"
#include "effects/motion/matrix_3d.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_rotation.h"
#include "effects/values/image_source.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "image/blend_span.h"
#include "image/blending_modes.h"
#include "image/perspective_map.h"
#include "image/pixel_source.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

// Degrees to radians, pi / 180: the rotation parameters hold degrees, while atan2 and the matrix
// work in radians.
constexpr double kFramerRadians = 0.017453292519943295;
constexpr uint32_t kTextFramerUnitPercent = 1050;
constexpr int32_t kFramerTabStyle = 8;
constexpr int32_t kFramerPageStyle = 2;
constexpr int32_t kFramerCheckBoxStyle = 7;
constexpr int32_t kFramerEdgeTile = 1;
constexpr uint32_t kFramerPathColour = 0xFF808080u;
// The most frame outlines the overlay draws along the keyed path.
constexpr int32_t kFramerHudSteps = 2048;
constexpr uint32_t kFramerDarkColour = 0xFF404040u;
constexpr uint32_t kFramerLightColour = 0xFFC0C0C0u;
constexpr uint32_t kFramerOutlineColour = 0xFFFFFF00u;

// State of the two generators. The start values are fixed, so each run of the program begins the
// same sequence, and the jitter a filter gets depends on how many draws came before it.
int32_t gNoiseOne = -1144240155;
int32_t gNoiseTwo = -58793868;

// The id of the parameter's first key track (0 without one).
int32_t FramerTrackId(cParameter* parameter) {
    const cValueArray<int32_t> ids = parameter->KeyTrackIds();
    return ids.Count() > 0 ? ids[0] : 0;
}

cWString FramerText(uint32_t id) {
    return GetLocalizedText(id);
}

cPathPoint3D FramerCentre() {
    cPathPoint3D centre;
    // Without a project the default point is returned. A 1920 x 1080 clip gives (960, 540).
    if (const cMultiProject* clip = GetCurrentProject()) {
        centre.x = clip->mWidth / 2.0;
        centre.y = clip->mHeight / 2.0;
    }
    return centre;
}

// The value has no bounds here, unlike the opacity, which is a bounded parameter from 0 to 100.
cParameterDouble* FramerPercent(cFilter* filter, uint32_t name, uint32_t help, double value) {
    return new cParameterDouble(filter, FramerText(name), value, false, 0, 0, FramerText(help),
                                FramerText(kTextFramerUnitPercent), 1.0);
}

// One pass of the projected picture into the image: the picture's rectangle onto the corners.
void FramerMap(nImage8::cPixelSourceRGBA* pixels, const cRGBABlock& picture, cRGBABlock* image,
               const cKeyFramerCorner (&c)[4], int32_t antiAliasing, int32_t field, int32_t mode, int32_t opacity,
               bool tile) {
    // Top left, top right, bottom right, bottom left: the same order as rect in ComputeCorners. If
    // the two orders differed, the picture would come out turned or mirrored.
    const cPoint2D s0(0, 0), s1(picture.Width(), 0), s2(picture.Width(), picture.Height()), s3(0, picture.Height());
    // The mapper is not used after this statement, so constructing it is what draws. The
    // anti-aliasing choice shrinks to on or off here; its exact value went into the pixel source.
    nImage8::cPerspectiveWrappingPixelSource mapper(pixels, image, s0, s1, s2, s3, cPoint2D(c[0].x, c[0].y),
                                                    cPoint2D(c[1].x, c[1].y), cPoint2D(c[2].x, c[2].y),
                                                    cPoint2D(c[3].x, c[3].y), antiAliasing != 0 ? 1 : 0, field, mode,
                                                    opacity, false, tile);
}

} // namespace

double NextNoiseRandom() {
    // The products wrap in unsigned arithmetic, because the same overflow in signed integers would
    // be undefined. The division s / q stays signed and rounds toward zero. A negative result is
    // raised by m.
    auto step = [](int32_t s, uint32_t a, int32_t q, uint32_t b, int32_t m) {
        int32_t v = int32_t(uint32_t(s) * a - uint32_t(s / q) * b);
        if (v < 0)
            v = int32_t(uint32_t(v) + uint32_t(m));
        return v;
    };
    gNoiseOne = step(gNoiseOne, 2147523747u, 53668, 4561780u, 2147483563);
    gNoiseTwo = step(gNoiseTwo, 2147524589u, 52774, 13140726u, 2147483399);
    int32_t z = int32_t(uint32_t(gNoiseOne) - uint32_t(gNoiseTwo));
    // A difference of zero or less is moved up into the positive range: -5 becomes 2147483557.
    if (z < 1)
        z = int32_t(uint32_t(z) + 2147483562u);
    // Both ends can occur: z = 65535 gives exactly 1.0 and z = 65536 gives 0.0.
    return double(z % 65536) / 65535.0;
}

const cGUID& cFSFKeyFramer::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("3296ea12-bc40-11d7-97d1-00105aafaaab");
    return id;
}

const cGUID& cFSFKeyFramer::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("32c0ca58-bc40-11d7-9397-00105aafaaab");
    return id;
}

void cFSFKeyFramer::Register() {
    RegisterFilterClassAndBin<cFSFKeyFramer>(cWString(u"KeyFramer"));
}

cFSFKeyFramer::cFSFKeyFramer(cFilterStack* stack)
    : cFilter(stack, cWString(u"KeyFramer"), GetLocalizedText(29200), true) {
    // Only this page group is handed to AddParameter; the other parameters hang below it through
    // the Add calls of their groups.
    mPages = new cParameterGroupEnum(this, FramerText(29395), 0, kFramerTabStyle, FramerText(29520));
    AddParameter(mPages);
    auto* placement = new cParameterGroup(this, FramerText(29201), kFramerPageStyle, cWString());
    mPages->Add(placement);
    mPosition = new cParameterPoint3(this, FramerText(29240), FramerCentre(), false, 0, 0, FramerText(29400));
    placement->Add(mPosition);
    mPivot = new cParameterPoint3(this, FramerText(29241), cPathPoint3D{}, false, 0, 0, FramerText(29401));
    placement->Add(mPivot);
    mHeading = new cParameterRotationH(this, FramerText(29255), cRotationAlign{}, false, 0, 0, FramerText(29410));
    placement->Add(mHeading);
    mPitch = new cParameterRotationP(this, FramerText(29256), cRotationAlign{}, false, 0, 0, FramerText(29412));
    placement->Add(mPitch);
    mBank = new cParameterRotationB(this, FramerText(29257), cRotationAlign{}, false, 0, 0, FramerText(29414));
    placement->Add(mBank);
    // The order of the pages matters: ComputeCorners takes width and height when the value is 0,
    // the first page added, and otherwise size and ratio, the second.
    mSizeMode = new cParameterGroupEnum(this, FramerText(29263), 0, kFramerCheckBoxStyle, FramerText(29419));
    placement->Add(mSizeMode);
    auto* free = new cParameterGroup(this, FramerText(29263), kFramerPageStyle, cWString());
    mSizeMode->Add(free);
    mWidth = FramerPercent(this, 29260, 29420, 100);
    free->Add(mWidth);
    mHeight = FramerPercent(this, 29261, 29422, 100);
    free->Add(mHeight);
    auto* uniform = new cParameterGroup(this, FramerText(29263), kFramerPageStyle, cWString());
    mSizeMode->Add(uniform);
    mSize = FramerPercent(this, 29262, 29418, 100);
    uniform->Add(mSize);
    mRatio = new cParameterDouble(this, FramerText(29259), 1, true, 0, 0, FramerText(29423), cWString(), 1.0);
    uniform->Add(mRatio);
    // The noise is a distance in the units of the position, not a percentage: 100 moves the
    // picture by up to 100 to either side.
    mNoise = new cParameterBoundedDouble(this, FramerText(29270), 0, 0, 100, false, 0, 0, FramerText(29430), cWString(),
                                         0.1);
    placement->Add(mNoise);

    auto* rendering = new cParameterGroup(this, FramerText(29202), kFramerPageStyle, cWString());
    mPages->Add(rendering);
    mPicture = new cParameterImageSource(this, FramerText(29319), cImageSource(cImageSource::kTypeFilterInput), false,
                                         0, 0, FramerText(29457));
    rendering->Add(mPicture);
    mBlending = new cParameterEnum<int32_t>(this, FramerText(29313), 0, GetBlendingModeNumbers(),
                                            GetBlendingModeDisplayNames(), 0, FramerText(29450));
    rendering->Add(mBlending);
    mOpacity = new cParameterBoundedDouble(this, FramerText(29273), 100, 0, 100, false, 0, 0, FramerText(29433),
                                           FramerText(kTextFramerUnitPercent), 1.0);
    rendering->Add(mOpacity);
    mTile = new cParameterBool(this, FramerText(29372), false, true, 0, 0, FramerText(29454));
    rendering->Add(mTile);
    mMotionBlur = new cParameterGroupBool(this, FramerText(29271), false, 0, FramerText(29447));
    rendering->Add(mMotionBlur);
    mBlurAmount = FramerPercent(this, 29274, 29431, 50);
    mMotionBlur->Add(mBlurAmount);
    mSamples = new cParameterBoundedInteger(this, FramerText(29268), 8, 2, 64, true, 0, 0, FramerText(29432),
                                            cWString());
    mMotionBlur->Add(mSamples);
    mAntiAliasing = MakeMotionAntiAliasing(this, 1);
    rendering->Add(mAntiAliasing);
    // The lower bound of 10 keeps the focal distance positive, so a point at depth 0 is projected
    // at its own size.
    mFocal = new cParameterBoundedDouble(this, FramerText(29396), 1000, 10, 100000, false, 0, 0, FramerText(29525),
                                         cWString(), 1.0);
    rendering->Add(mFocal);
}

cFSFKeyFramer::~cFSFKeyFramer() = default;

cFilter* cFSFKeyFramer::NewInstance() {
    // Yields null when the memory for the new filter cannot be had. The new filter belongs to the
    // same stack and starts from the constructor's defaults, not from this filter's values.
    return new (std::nothrow) cFSFKeyFramer(Stack());
}

void cFSFKeyFramer::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    if (parameter == mPosition)
        mPosition->SetValue(FramerCentre());
    else if (parameter == mPivot)
        mPivot->SetValue(cPathPoint3D{});
}

void cFSFKeyFramer::Reset() {
    // The base class resets first and the values below then overwrite its result. They repeat the
    // constructor's defaults, so a changed default has to be changed in both places.
    cFilter::Reset();
    for (cParameterPoint3* point : {mPosition, mPivot}) {
        point->SetLockX(false);
        point->SetLockY(false);
        point->SetLockZ(false);
    }
    mPosition->SetValue(FramerCentre());
    mPivot->SetValue(cPathPoint3D{});
    mPicture->SetValue(cImageSource(cImageSource::kTypeFilterInput));
    mBlending->SetValue(0);
    for (cParameterRotationHPB* rotation : {mHeading, mPitch, mBank})
        rotation->SetValue(cRotationAlign{});
    mSizeMode->SetValue(0);
    mWidth->SetValue(100);
    mHeight->SetValue(100);
    mSize->SetValue(100);
    mRatio->SetValue(1);
    mNoise->SetValue(0);
    mOpacity->SetValue(100);
    mTile->SetValue(false);
    mMotionBlur->SetValue(false);
    mBlurAmount->SetValue(50);
    mSamples->SetValue(8);
    mAntiAliasing->SetValue(1);
}

// The picture is scaled around its pivot, rotated, moved to the position relative to the canvas
// centre, projected and shifted back to canvas coordinates. Heights are computed in units
// multiplied by the pixel aspect a and divided by it at the end. With the defaults and a 1920 x
// 1080 picture on a canvas of that size, the first corner is -960 + 960 = 0 and -540 + 540 = 0, so
// the picture fills the canvas exactly.
void cFSFKeyFramer::ComputeCorners(double time, double iw, double ih, double s, double W, double H, double a,
                                   bool noise, cKeyFramerCorner (&corners)[4]) {
    const double t = WrapTime(time);
    double sx = 1.0, sy = 1.0;
    if (mSizeMode->Value() == 0) {
        sx = mWidth->ValueAt(t) / 100.0;
        sy = mHeight->ValueAt(t) / 100.0;
    } else {
        double r = mRatio->ValueAt(t);
        // A ratio near zero is held at 0.01 with its sign kept, which limits the height factor to
        // 100 times the width factor. Size 100 with ratio 2 gives sx = 1 and sy = 0.5.
        if (std::abs(r) < 0.01)
            r = r < 0 ? -0.01 : 0.01;
        sx = mSize->ValueAt(t) / 100.0;
        sy = sx / r;
    }
    const cPathPoint3D pivot = mPivot->ValueAt(t);
    // The picture's handle: its centre, or the custom brush's handle point when the picture is the brush.
    double cx = iw / 2.0, cy = ih / 2.0;
    if (mPicture->Value().Type() == cImageSource::kTypeCustomBrush) {
        int32_t x = 0, y = 0, hx = 0, hy = 0;
        GetCustomBrushPlacement(x, y, hx, hy);
        cx = hx;
        cy = hy;
    }
    // The pivot is an offset from the handle. The two parts of oy are scaled differently because
    // cy counts picture rows, with the picture's aspect s, while pivot.y counts canvas rows, with
    // a.
    const double ox = pivot.x + cx, oy = s * cy + a * pivot.y;
    const cRotationAlign h = mHeading->ValueAt(t), p = mPitch->ValueAt(t), b = mBank->ValueAt(t);
    double heading = h.angle * kFramerRadians, pitch = p.angle * kFramerRadians, bank = b.angle * kFramerRadians;
    cPoint3D samples[3];
    // Positions a tenth of a frame before, at and after the time. The middle one places the
    // picture; the outer two give the direction of travel for the aligned angles.
    for (int32_t i = 0; i < 3; ++i) {
        const cPathPoint3D at = mPosition->ValueAt(t + (i - 1) * 0.1);
        samples[i] = {at.x - W / 2, (at.y - H / 2) * a, at.z};
    }
    const cPoint3D& p0 = samples[0];
    const cPoint3D& p2 = samples[2];
    // A copy, because the jitter moves only the place of the picture. The direction is taken from
    // p0 and p2, so noise never turns an aligned picture.
    cPoint3D p1 = samples[1];
    const double n = mNoise->ValueAt(t);
    // Each offset lies between -m and m: with m = 10, a draw of 0.75 gives 0.75 * 20 - 10 = 5. At
    // zero noise nothing is drawn, which leaves the shared generator where it was.
    if (noise && n != 0.0) {
        const double m = std::abs(n);
        const double u = NextNoiseRandom();
        const double v = NextNoiseRandom();
        p1.x += u * 2 * m - m;
        p1.y += v * 2 * m - m;
    }
    // Alignment adds the direction of travel to the keyed angle. Movement to the right at constant
    // depth gives atan2(dx, 0), a quarter turn; without movement in x or z the keyed heading
    // stands.
    if (h.align && !(p2.x - p0.x == 0 && p0.z - p2.z == 0))
        heading += std::atan2(p2.x - p0.x, p0.z - p2.z);
    // Without this test, a level move into the depth would give atan2(0, negative) and pitch the
    // picture by half a turn.
    if (p.align && p2.y != p0.y)
        pitch += std::atan2(p2.y - p0.y, p0.z - p2.z);
    // The sign of y is flipped because canvas y grows downward: equal movement right and down
    // gives -45 degrees.
    if (b.align && !(p2.y - p0.y == 0 && p2.x - p0.x == 0))
        bank += std::atan2(-(p2.y - p0.y), p2.x - p0.x);
    // Corners measured from the pivot, which thereby lies on the axes the rotation turns around.
    // The pivot's depth offsets the whole plane before it is turned.
    cPoint3D rect[4] = {{-ox * sx, -oy * sy, pivot.z},
                        {iw * sx - ox * sx, -oy * sy, pivot.z},
                        {iw * sx - ox * sx, ih * s * sy - oy * sy, pivot.z},
                        {-ox * sx, ih * s * sy - oy * sy, pivot.z}};
    cMatrix3D matrix;
    // The scale arguments stay 1 because the size is already in rect; scaling here would apply it
    // a second time.
    matrix.SetRotationScale(heading, pitch, bank, 1, 1, 1);
    matrix.TransformPoints(rect, rect, 4);
    const double f = mFocal->ValueAt(t);
    for (int32_t i = 0; i < 4; ++i) {
        const double z = p1.z + rect[i].z, X = p1.x + rect[i].x, Y = p1.y + rect[i].y;
        double d = f + z;
        // A corner exactly in the plane of the camera, such as z = -1000 with a focal distance of
        // 1000, would divide by zero.
        if (d == 0.0)
            d = 0.00001;
        // The perspective factor: with f = 1000, depth 1000 gives 0.5 and halves the picture,
        // while depth -500 gives 2 and doubles it.
        const double k = f / d;
        corners[i] = {k * X + W / 2, (k * Y + H * a / 2) / a, z};
    }
}

void cFSFKeyFramer::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels())
        return;
    // Interlaced output is drawn in two passes, one for each field. Mode 1 draws field 1 and then
    // field 2, mode 2 the reverse.
    const int32_t passes = context.FieldMode == 0 ? 1 : 2;
    int32_t field = context.FieldMode == 1 ? 1 : context.FieldMode == 2 ? 2 : 0;
    // A picture from elsewhere is laid over the source, so the source is copied as the background.
    // When the picture is the filter's input, the destination starts empty, or the unmoved input
    // would show behind the moved one. It is also cleared when the sizes differ.
    if (mPicture->Value().Type() != cImageSource::kTypeFilterInput &&
        source->Width() == destination->Width() && source->Height() == destination->Height())
        source->CopyRectTo(0, 0, destination, 0, 0, destination->Width(), destination->Height());
    else
        destination->Clear();
    const bool blur = mMotionBlur->Value() && mSamples->Value() > 1;
    cRGBABlock* accumulation = blur ? context.WorkImage() : nullptr;
    // The blur needs a work image of the destination's size, since the last step blends the two
    // row by row. Without one, only the background is left in the destination.
    if (blur && (accumulation == nullptr || accumulation->Width() != destination->Width() ||
                 accumulation->Height() != destination->Height()))
        return;
    if (accumulation != nullptr)
        accumulation->Clear();
    // A preview drops anti-aliasing and jitter, so it takes no numbers from the shared generator.
    const int32_t antiAliasing = context.Preview != 0 ? 0 : mAntiAliasing->Value();
    const bool noise = context.Preview == 0;
    const double W = destination->Width(), H = destination->Height(), a = context.PixelAspect > 0 ? context.PixelAspect : 1.0;
    double t = context.Frame;
    const bool tile = mTile->Value();
    // Percent to the 0 to 256 scale of the blending: 100 becomes 256 and 50 becomes 128. It is
    // read once, before the time is moved, and so holds for both fields and all blur samples.
    const int32_t opacity = int32_t(mOpacity->Value() * 256 * 0.01);
    const int32_t mode = mBlending->Value();
    for (int32_t pass = 0; pass < passes; ++pass) {
        cImageSource imageSource = mPicture->Value();
        imageSource.SetContext(context);
        // The image obtained here is released through DeleteImage at the end of each pass, also on
        // an early return. The pixel source is built on it and declared after it, so it is
        // destroyed first.
        std::unique_ptr<cRGBABlock, void (*)(cRGBABlock*)> picture(imageSource.GetImage(source, passes == 1, false),
                                                                   nImageSource::DeleteImage);
        if (!picture || !picture->HasPixels())
            return;
        std::unique_ptr<nImage8::cPixelSourceRGBA> pixels(
            nImage8::CreatePixelSource(picture.get(), antiAliasing, tile ? kFramerEdgeTile : 0));
        if (!pixels)
            return;
        const double pw = picture->Width(), ph = picture->Height(), ps = imageSource.PixelAspect();
        cKeyFramerCorner corners[4];
        // Without blur the picture goes straight into the destination with the chosen mode and
        // opacity.
        if (!blur) {
            ComputeCorners(t, pw, ph, ps, W, H, a, noise, corners);
            FramerMap(pixels.get(), *picture, destination, corners, antiAliasing, field, mode, opacity, tile);
        } else {
            const int32_t n = mSamples->Value();
            const double amount = mBlurAmount->Value();
            // The samples run back in time from t. An amount of 50 with 8 samples gives a step of
            // -0.0625 frames, so the last one lies at t - 0.4375. A field lasts half a frame,
            // hence the halved step.
            double step = -amount * 0.01 / n;
            if (passes == 2)
                step /= 2;
            for (int32_t k = 0; k < n; ++k) {
                const double tk = t + k * step;
                SetTime(tk);
                ComputeCorners(tk, pw, ph, ps, W, H, a, noise, corners);
                // The falling weights 256, 128, 85, 64 form a running average: the second sample
                // counts one half, the third about one third, so that all samples end up with
                // nearly equal shares. Mode and opacity are held back until the average is
                // complete.
                FramerMap(pixels.get(), *picture, accumulation, corners, antiAliasing, field, kBlendCopy,
                          k == 0 ? 256 : int32_t(256 / (k + 1)), tile);
            }
        }
        // The second field is drawn half a frame later, 10.5 after 10, into the other set of
        // lines. SetTime also brings the filter back from the last blur sample's time.
        if (passes == 2) {
            t += 0.5;
            SetTime(t);
            field = context.FieldMode == 1 ? 2 : context.FieldMode == 2 ? 1 : 0;
        }
    }
    // The finished average is blended over the background once, after both fields. Doing it for
    // each sample would apply the mode and opacity repeatedly.
    if (accumulation != nullptr) {
        const tBlendSpanKernel kernel = GetBlendingModeSpanKernel(mode);
        for (int32_t y = 0; y < destination->Height(); ++y)
            kernel(accumulation->Row(y), destination->Row(y), destination->Width(), opacity);
    }
}

cMetaHudContext* cFSFKeyFramer::CreateHudContext() {
    // The handles receive the filter's parameter objects, not copies of their values, and all
    // share mFocal as their depth parameter, which ties them to the projection used for the
    // picture.
    auto* context = new cMetaHudContext(this);
    auto* pivot = new cMetaPivot3d(mPivot);
    pivot->SetDepthParameter(mFocal);
    pivot->SetEnabled(1);
    context->AddMetaObject(pivot);
    cMetaPath* path = AddMetaPath(context, mPosition);
    path->SetDepthParameter(mFocal);
    path->SetEnabled(1);
    context->mFlag = 1;
    auto* rotation = new cMetaSimpleHandle3D(mPosition, mHeading, mPitch, mBank, 0);
    rotation->SetDepthParameter(mFocal);
    context->AddMetaObject(rotation);
    return context;
}

void cFSFKeyFramer::DrawOutline(cMetaHudContext& context, const cKeyFramerCorner (&c)[4], uint32_t colour) {
    // The modulo closes the outline: the last line runs from corner 3 back to corner 0.
    for (int32_t i = 0; i < 4; ++i)
        context.DrawLine(cPoint2D(c[i].x, c[i].y), cPoint2D(c[(i + 1) % 4].x, c[(i + 1) % 4].y), colour);
}

void cFSFKeyFramer::DrawHud(cMetaHudContext* context) {
    const cMultiProject* clip = GetCurrentProject();
    if (context == nullptr || clip == nullptr)
        return;
    const double W = clip->mWidth, H = clip->mHeight, a = context->PixelAspect();
    cImageSource imageSource = mPicture->Value();
    // Another picture gets a width of at least 1 and takes the canvas's proportions for its
    // height: a width of 400 on 1920 x 1080 gives 225. All calls below pass false for noise, so
    // drawing the overlay neither shakes nor advances the generator.
    const double pw = imageSource.Type() == cImageSource::kTypeFilterInput ? W : std::max(1, imageSource.GetSourceWidth());
    const double ph = imageSource.Type() == cImageSource::kTypeFilterInput ? H : pw * H / W;
    cKeyList* keys = KeyList();
    const int32_t track = FramerTrackId(mPosition);
    if (keys != nullptr && keys->KeyCount(track) > 0) {
        const double b = keys->FirstKeyTime(track), e = keys->LastKeyTime(track);
        // One outline a frame, but no more than the overlay can show apart: keys a billion frames apart would
        // otherwise keep the window drawing.
        const int32_t h = int32_t(std::min(std::ceil(e - b), double(kFramerHudSteps))) + 4;
        // The four extra steps keep h above zero even when there is a single key; the step is then
        // 0 and the outlines coincide. Keys at 0 and 24 give 28 steps of about 0.857 frames.
        const double step = (e - b) / h;
        cKeyFramerCorner previous[4], next[4];
        ComputeCorners(b, pw, ph, 1.0, W, H, a, false, previous);
        DrawOutline(*context, previous, kFramerPathColour);
        // Each step joins the four corners to their previous places. Dark and light segments
        // alternate, so their length shows the speed along the path.
        for (int32_t j = 1; j <= h; ++j) {
            ComputeCorners(b + j * step, pw, ph, 1.0, W, H, a, false, next);
            for (int32_t i = 0; i < 4; ++i)
                context->DrawLine(cPoint2D(previous[i].x, previous[i].y), cPoint2D(next[i].x, next[i].y),
                                  j % 2 == 1 ? kFramerDarkColour : kFramerLightColour);
            std::copy(next, next + 4, previous);
        }
        DrawOutline(*context, previous, kFramerPathColour);
    }
    cKeyFramerCorner c[4];
    // With field order 2 the current outline is taken half a frame later.
    ComputeCorners(clip->mCurrentFrame + (clip->mFieldOrder == 2 ? 0.5 : 0.0), pw, ph, 1.0, W, H, a, false, c);
    DrawOutline(*context, c, kFramerOutlineColour);
    // A short line cuts off the picture's top left corner, a tenth of the way along both edges, so
    // that a turned or mirrored picture still shows which way up it is.
    context->DrawLine(cPoint2D(0.9 * c[0].x + 0.1 * c[1].x, 0.9 * c[0].y + 0.1 * c[1].y),
                      cPoint2D(0.9 * c[0].x + 0.1 * c[3].x, 0.9 * c[0].y + 0.1 * c[3].y), kFramerOutlineColour);
}

bool cFSFKeyFramer::ImportKeyFrames(const cFilePath& path) {
    cConfigFile file(path);
    return ImportKeyFrames(file);
}

bool cFSFKeyFramer::ImportKeyFrames(cConfigFile& file) {
    // The file is read into a temporary list first, so a failed read leaves the filter's own keys
    // untouched. The list has to be destroyed on each way out below.
    cKeyList* temporary = CreateKeyList("KeyFrames", "KeyFrames");
    if (temporary == nullptr)
        return false;
    struct cImportedTrack {
        int32_t id;
        const char* name;
        int32_t type;
        cParameter* target;
        bool percent;
    };
    // The ids name the tracks inside the temporary list only; the filter's own track is looked up
    // from the target parameter. Pivot, size and ratio have no entry, so an import does not change
    // them.
    const cImportedTrack tracks[] = {
        {-65557, "Position", kKeyTypePoint, mPosition, false}, {-65541, "H", kKeyTypeReal, mHeading, false},
        {-65542, "P", kKeyTypeReal, mPitch, false},             {-65543, "B", kKeyTypeReal, mBank, false},
        {-65545, "Width", kKeyTypeReal, mWidth, true},          {-65546, "Height", kKeyTypeReal, mHeight, true},
        {-65554, "Noise", kKeyTypeReal, mNoise, false},         {-65555, "MBlur", kKeyTypeReal, mBlurAmount, true},
        {-65556, "Opacity", kKeyTypeReal, mOpacity, true},
    };
    // The tracks have to exist before LoadAll, with the point or real type their keys will have.
    for (const cImportedTrack& track : tracks)
        temporary->CreateTrack(track.id, track.name, track.type,
                               track.type == kKeyTypePoint ? cKeyArgs::Point(0, 0, 0) : cKeyArgs::Real(0));
    bool read = file.HasSection(cWString(u"KeyFrames"));
    cConfigFile* handle = &file;
    if (read)
        read = temporary->LoadAll(&handle, cWString(u"KeyFrames")) != 0;
    cKeyList* keys = KeyList();
    if (!read || keys == nullptr) {
        cKeyList::Destroy(temporary);
        return false;
    }
    // Every change to the filter's keys lies between BeginChange and EndChange. A return added in
    // between would leave the change open.
    keys->BeginChange();
    // Only the tracks the file brings are scaled: the keys of a parameter the file leaves alone stay as they were.
    bool copied[std::size(tracks)] = {};
    for (size_t i = 0; i < std::size(tracks); ++i)
        if (temporary->KeyCount(tracks[i].id) > 0)
            copied[i] = keys->CopyTrackKeys(temporary, tracks[i].id, FramerTrackId(tracks[i].target)) != 0;
    cKeyList::Destroy(temporary);
    for (size_t i = 0; i < std::size(tracks); ++i) {
        const cImportedTrack& track = tracks[i];
        if (!track.percent || !copied[i])
            continue;
        // The scaling works on the filter's track after the copy, when the temporary list is
        // already gone.
        cKeyTrack* target = keys->FindTrack(FramerTrackId(track.target));
        if (target == nullptr)
            continue;
        for (int32_t i = 0; i < target->KeyCount(); ++i) {
            cKey* key = target->KeyAt(i);
            cKeyValue value = key->Value();
            // The file stores fractions where the parameters hold percent: 0.5 becomes 50. Only
            // tracks copied just now may pass here, or existing keys would grow a hundredfold.
            value.real *= 100;
            target->SetKeyValue(key, value);
        }
    }
    keys->EndChange();
    RefreshTrack(0);
    // Success means that the section was read; it may have brought no keys for any track.
    return true;
}

} // namespace nFilterStack
