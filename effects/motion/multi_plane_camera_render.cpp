/*
 * Draws a list of flat pictures into the destination as one camera view. The free function settles
 * the sampling quality, then builds a renderer that lives for the one call. Render sets up the
 * camera matrix, sorts the planes by depth and, for each plane it can show, fetches the picture,
 * projects its four corners and maps the picture onto them. Without depth of field that mapping
 * writes straight into the destination. With it, the plane is drawn into a work block shared by
 * all planes, blurred there and blended in row by row.
 */
#include "effects/motion/multi_plane_camera_render.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_multiplane.h"
#include "foundation/geometry.h"
#include "foundation/view_3d.h"
#include "image/blending_modes.h"
#include "image/fast_gauss.h"
#include "image/perspective_map.h"
#include "image/pixel_source.h"
#include "image/rgba_block.h"

namespace {

// The pixel sources' edge rule of a tile mode: none, along x, along y, both.
int32_t PlaneEdgeMode(int32_t tileMode) {
    switch (tileMode) {
    case cRenderMultiPlaneCamera::eTileModeNone:
        return 0;
    case cRenderMultiPlaneCamera::eTileModeHorizontal:
        return 2;
    case cRenderMultiPlaneCamera::eTileModeVertical:
        return 3;
    // Tiling both ways, and also any value outside the enum.
    default:
        return 1;
    }
}

// A box blur of window 2 radius + 1 along the rows and then the columns, the edge pixels repeated.
void PlaneBoxBlur(cRGBABlock* image, int32_t radius) {
    const int32_t width = image->Width();
    const int32_t height = image->Height();
    if (radius < 1 || width < 1 || height < 1)
        return;
    const int32_t window = 2 * radius + 1;
    auto pass = [&](int32_t lines, int32_t length, auto at) {
        // The blur writes back into the image, so the line is copied first; the running sums must
        // keep reading unblurred pixels.
        std::vector<cRGBAPixel> line(static_cast<size_t>(length));
        for (int32_t l = 0; l < lines; ++l) {
            for (int32_t i = 0; i < length; ++i)
                line[size_t(i)] = at(l, i);
            // Unsigned on purpose: removing a pixel adds its negative modulo 2^32, and the result
            // is right because the true sum is never below zero.
            uint32_t sum[4] = {0, 0, 0, 0};
            auto add = [&](int32_t i, int32_t sign) {
                const cRGBAPixel& p = line[size_t(std::clamp(i, 0, length - 1))];
                sum[0] += uint32_t(sign * p.b);
                sum[1] += uint32_t(sign * p.g);
                sum[2] += uint32_t(sign * p.r);
                sum[3] += uint32_t(sign * p.a);
            };
            // Fills the window centred on pixel 0; with radius 1 that is pixels -1, 0 and 1, where
            // -1 is clamped to pixel 0.
            for (int32_t i = -radius; i <= radius; ++i)
                add(i, 1);
            for (int32_t i = 0; i < length; ++i) {
                // The division truncates. With radius 1, the values 10, 40, 100 give sums of 60,
                // 150 and 240, so 20, 50 and 80 are written.
                at(l, i) = cRGBAPixel{uint8_t(sum[0] / window), uint8_t(sum[1] / window), uint8_t(sum[2] / window),
                                      uint8_t(sum[3] / window)};
                add(i + radius + 1, 1);
                add(i - radius, -1);
            }
        }
    };
    // The column pass works on the result of the row pass, which together make a square window.
    pass(height, width, [&](int32_t y, int32_t x) -> cRGBAPixel& { return image->At(x, y); });
    pass(width, height, [&](int32_t x, int32_t y) -> cRGBAPixel& { return image->At(x, y); });
}

// Rows count from 0, so field 1 takes rows 1, 3, 5 and field 2 takes rows 0, 2, 4. A field outside
// 0 to 2 takes no row.
bool PlaneRowInField(int32_t y, int32_t field) {
    return field == 0 || (field == 1 && (y & 1) != 0) || (field == 2 && (y & 1) == 0);
}

} // namespace

// Copies the plane list but only borrows the two blocks and the context, which must outlive the
// renderer. A null destination is accepted: the size becomes 0 by 0 and Render returns at once.
cRenderMultiPlaneCamera::cRenderMultiPlaneCamera(cRGBABlock* source, cRGBABlock* destination, const cVector3& eye,
                                                 const cVector3& target, double roll, double fieldOfView,
                                                 double depthOfField, double focusDistance, const cPlaneList& planes,
                                                 cFilterRenderContext& context, int32_t field, int32_t quality)
    : mSource(source), mDestination(destination), mWidth(destination != nullptr ? destination->Width() : 0),
      mHeight(destination != nullptr ? destination->Height() : 0), mEye(eye), mTarget(target), mRoll(roll),
      mFieldOfView(fieldOfView), mDepthOfField(depthOfField), mFocusDistance(focusDistance), mPlanes(planes),
      mContext(context), mField(field), mPixelAspect(context.PixelAspect), mQuality(quality) {}

cRenderMultiPlaneCamera::~cRenderMultiPlaneCamera() = default;

void cRenderMultiPlaneCamera::Render() {
    if (mDestination == nullptr || !mDestination->HasPixels() || mPlanes.empty())
        return;
    cView3D view;
    // Looking from the eye towards eye + (0, 0, -1000), the up vector turned by the roll.
    nFilterStack::BuildCameraViewFrom(view, mWidth, mHeight, mEye, mRoll, mFieldOfView);

    // Farthest first (most negative z), by the exchange sort that fixes the order of equal depths.
    std::vector<const cPlane*> order;
    // The pointers refer to the member list, which must not change while they are in use.
    for (const cPlane& plane : mPlanes)
        order.push_back(&plane);
    // Equal depths do not simply keep their list order. For A at 0, B at 0 and C at -100, swapping
    // A with C gives C, B, A, so A is drawn over B. A stable sort would give C, A, B and change
    // the picture.
    for (size_t i = 0; i + 1 < order.size(); ++i)
        for (size_t j = i; j < order.size(); ++j)
            if (order[j]->z < order[i]->z)
                std::swap(order[i], order[j]);

    std::unique_ptr<cRGBABlock> work;
    if (mDepthOfField > 0)
        work = std::make_unique<cRGBABlock>(mWidth, mHeight);
    const bool preview = mContext.Preview != 0;
    for (const cPlane* plane : order) {
        if (plane->opacity == 0)
            continue;
        // A plane on the eye's own depth (or behind it) has no outline.
        if (plane->z >= mEye.z)
            continue;
        // The plane is const, so the context is set on a copy of its image source.
        cImageSource picture = plane->picture;
        picture.SetContext(mContext);
        // Declared before the pixel source that is built on it, so the image is destroyed after
        // that source, whichever way the loop body ends.
        std::unique_ptr<cRGBABlock, void (*)(cRGBABlock*)> image(picture.GetImage(mSource, true, true),
                                                                 nImageSource::DeleteImage);
        if (!image || !image->HasPixels())
            continue;
        const double w = image->Width();
        const double h = image->Height();
        // Each plane starts again from the bare camera matrix; the pop below removes its own
        // placement.
        view.PushMatrix();
        // The calls act on a point from the last to the first: anchor to the origin, turn, scale,
        // then move into place. With anchor (10, 0), scale 2, no angle and position (100, 50), the
        // picture point (-20, -10) becomes (-30, -10), then (-60, -20), and lands at (40, 30).
        view.Translate(plane->x, plane->y, plane->z);
        view.Scale(plane->scale, plane->scale, 1);
        view.RotateZ(-plane->angle);
        view.Translate(-plane->anchorX, -plane->anchorY, 0);
        // The picture is centred on its own origin. The corners run top left, top right, bottom
        // right, bottom left, and s0 to s3 must keep the same order or the picture is twisted.
        const cPoint2D p0 = view.Project2D({-w / 2, -h / 2, 0});
        const cPoint2D p1 = view.Project2D({w / 2, -h / 2, 0});
        const cPoint2D p2 = view.Project2D({w / 2, h / 2, 0});
        const cPoint2D p3 = view.Project2D({-w / 2, h / 2, 0});
        view.PopMatrix();

        std::unique_ptr<nImage8::cPixelSourceRGBA> pixels(
            nImage8::CreatePixelSource(image.get(), mQuality, PlaneEdgeMode(plane->tileMode)));
        if (!pixels)
            continue;
        const bool tiled = plane->tileMode != eTileModeNone;
        // Truncated to whole steps: an opacity of 0.5 gives 127.
        const int32_t opacity = int32_t(plane->opacity * 255);
        const cPoint2D s0{0, 0};
        const cPoint2D s1{w, 0};
        const cPoint2D s2{w, h};
        const cPoint2D s3{0, h};
        // Also the way taken when the work block has no pixels; the plane is then drawn sharp.
        if (!work || !work->HasPixels()) {
            nImage8::cPerspectiveWrappingPixelSource(pixels.get(), mDestination, s0, s1, s2, s3, p0, p1, p2, p3,
                                                     preview ? 0 : 1, mField, plane->blendMode, opacity, false, tiled);
            continue;
        }
        // The block still holds the previous plane.
        work->Clear();
        nImage8::cPerspectiveWrappingPixelSource(pixels.get(), work.get(), s0, s1, s2, s3, p0, p1, p2, p3,
                                                 preview ? 0 : 1, mField, plane->blendMode, opacity, false, tiled);
        // The blur's reach stops at the picture's diagonal.
        const double reach = std::hypot(double(work->Width()), double(work->Height()));
        // The focal plane lies the focus distance in front of the eye. With the eye at z 1000 and
        // a focus distance of 1000 it is at z 0, so a plane at -500 with depth of field 20 and
        // weight 1 gets 500 * 20 * 0.001 = 10.
        const double depthBlur =
            std::fabs(plane->z - (mEye.z - mFocusDistance)) * mDepthOfField * plane->blurWeight * 0.001;
        // A value that is not a number fails both comparisons and becomes 0.
        const double r = depthBlur < reach ? depthBlur : depthBlur >= reach ? reach : 0.0;
        if (!preview) {
            // The pixel aspect changes one of the two radii: 10 with an aspect of 1.25 gives 10
            // and 8. The preview's box blur uses one whole radius for both directions and starts
            // at 2, so 1.9 stays sharp.
            nImage8::cFastGauss2 blur(work.get(), r, mPixelAspect > 0 ? r / mPixelAspect : r,
                                      nImage8::cFastGauss2::kBorderExtend, false);
        } else if (int32_t(r) > 1) {
            PlaneBoxBlur(work.get(), int32_t(r));
        }
        const tBlendSpanKernel kernel = GetBlendingModeSpanKernel(plane->blendMode);
        if (kernel == nullptr)
            continue;
        // Rows of the other field keep what the destination already holds.
        for (int32_t y = 0; y < mHeight; ++y)
            if (PlaneRowInField(y, mField))
                kernel(work->Row(y), mDestination->Row(y), mWidth, opacity);
    }
}

void RenderMultiPlaneCamera(cRGBABlock* source, cRGBABlock* destination, const cVector3& eye, const cVector3& target,
                            double roll, double fieldOfView, double depthOfField, double focusDistance,
                            const cRenderMultiPlaneCamera::cPlaneList& planes, cFilterRenderContext& context,
                            int32_t field, int32_t quality) {
    if (quality == nImage8::eAATypeMipMapBlackman && context.Preview != 0)
        quality = nImage8::eAATypeMipMap;
    cRenderMultiPlaneCamera renderer(source, destination, eye, target, roll, fieldOfView, depthOfField, focusDistance,
                                     planes, context, field, quality);
    renderer.Render();
}
