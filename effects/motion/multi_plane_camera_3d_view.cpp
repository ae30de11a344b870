/*
 * Shows the scene of a multi-plane camera filter in four panes of one window and lets the pointer
 * edit it. Window events reach OnWindowEvent, which offers them to the panes first; a pane turns
 * drags into new values of the filter's parameters and then has the four panes redrawn from those
 * values. A redraw sets up the pane's mPipeline for its mode and draws axes, camera and planes
 * through it, so SetupProjection must come before drawing or hit testing. Panes share one pan and
 * zoom held by the view unless switched to their own. A pane's gadgets and picture live from
 * Layout to RemoveGadgets, and closing the window ends in the deletion of the view.
 */
#include "effects/motion/multi_plane_camera_3d_view.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/motion/multi_plane_camera_filter.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_image_source.h"
#include "effects/params/parameter_point.h"
#include "effects/values/image_source.h"
#include "gui/color_scheme.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/layout_rect.h"
#include "gui/menu.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/perspective_map.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

using nFSFMPCLOCAL::cPlaneArray;
using cPane = cFSFMultiPlaneCamera3DView::cPane;

constexpr double kViewPi = 3.14159265358979323846;
constexpr uint32_t kTextViewTitle = 44629;
// The label of mode m is text kTextFirstMode + m, for example 44634 for mode 4, so the eight ids
// must stay consecutive and in mode order.
constexpr uint32_t kTextFirstMode = 44630;
constexpr uint32_t kTextModeTip = 44680;
constexpr uint32_t kTextZoom = 44638;
constexpr uint32_t kTextLocalView = 44640;
constexpr uint32_t kTextResetView = 44641;
constexpr uint32_t kTextShowFocus = 44642;
constexpr uint32_t kTextShowCamera = 44643;
constexpr uint32_t kTextShowPictures = 44644;
constexpr uint32_t kTextPanTip = 44689;
constexpr uint32_t kTextZoomTip = 44688;
constexpr uint32_t kTextLocalViewTip = 44690;
constexpr uint32_t kTextResetViewTip = 44691;
constexpr uint32_t kTextShowFocusTip = 44692;
constexpr uint32_t kTextShowCameraTip = 44693;
constexpr uint32_t kTextShowPicturesTip = 44694;

constexpr uint32_t kViewWindowFlags = 0x40 | 0x100000;
// Pane measures are in layout units, before interface scaling: LayoutPanes divides the window's
// inner size by the scale before it hands out the rectangles.
constexpr int32_t kPaneRow = 17;
constexpr int32_t kPaneButton = 17;
// The distance from one button to the next; with a button 17 wide this leaves a gap of 3.
constexpr int32_t kPaneSlot = 20;
constexpr int32_t kModeFieldWidth = 119;
constexpr int32_t kSchemeBackground = 24; // mGadgetDefaultInvert
constexpr int32_t kSchemeCamera = 44;     // mGadgetElementCurrent
constexpr uint32_t kViewBlack = 0xFF000000u;
constexpr uint32_t kViewRed = 0xFFFF0000u;
// The reach handed to HitTestSegment. The focus line in HitTestCamera is tested against its own
// literal 3, so a change here does not reach it.
constexpr double kHitReach = 3.0;
// The length in scene units of the camera's sight lines when they are hit tested. The drawn lines
// are 100 * Zoom() long, which is the same 100000 at the reset zoom of 1000 and differs at other
// zooms.
constexpr double kHitLength = 100000.0;

// Indexed by pane, not by mode: 0 top left, 1 top right, 2 bottom left, 3 bottom right. Reordering
// them would give the saved modes to other panes.
const char16_t* const kModeKeys[4] = {u"View0_Mode", u"View1_Mode", u"View2_Mode", u"View3_Mode"};
const char16_t* const kModeDefaults[4] = {u"4", u"6", u"1", u"2"};
const cWString kViewSection(u"MPC3Dview");

cVector3 V3(double x, double y, double z) {
    cVector3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

// The word holds alpha in the top byte, then red, green and blue, while the pixel is filled blue
// first. So 0xFFFF0000 becomes b 0, g 0, r 255, a 255. PixelWord is the exact inverse.
cRGBAPixel WordPixel(uint32_t word) {
    return cRGBAPixel{uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
}

uint32_t PixelWord(const cRGBAPixel& p) {
    return uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b;
}

// Divides each of the four bytes by 3, alpha included, so the result is a fainter premultiplied
// colour and not a darker opaque one: 0xFFFF0000 gives 0x55550000.
uint32_t DimWord(uint32_t word) {
    uint32_t out = 0;
    for (int32_t shift = 0; shift < 32; shift += 8)
        out |= (((word >> shift) & 0xFF) / 3) << shift;
    return out;
}

// The dashed lines' composition: a pixel of 0 or an opaque colour takes the colour; else premultiplied over.
void ComposeDash(cRGBAPixel& pixel, uint32_t colour) {
    // Colour 0 stands for the gap of a dash pattern and leaves the pixel as it is.
    if (colour == 0)
        return;
    const cRGBAPixel c = WordPixel(colour);
    if (PixelWord(pixel) == 0 || c.a == 255) {
        pixel = c;
        return;
    }
    auto over = [&](uint8_t source, uint8_t under) {
        // Divides by 255 with rounding, without a division. For under 200 and alpha 85: 200 * 170
        // + 128 = 34128, plus 34128 >> 8 = 133, gives 34261, and >> 8 gives 133. The minimum below
        // keeps a source channel larger than its alpha from wrapping round in uint8_t.
        const uint32_t t = uint32_t(under) * (255 - c.a) + 128;
        return uint8_t(std::min<uint32_t>(255, source + ((t + (t >> 8)) >> 8)));
    };
    pixel = cRGBAPixel{over(c.b, pixel.b), over(c.g, pixel.g), over(c.r, pixel.r), over(c.a, pixel.a)};
}

// The colour composed over the pixel at the coverage (0 to 1), premultiplied.
void ComposeCoverage(cRGBAPixel& pixel, const cRGBAPixel& colour, double coverage) {
    // What hides the pixel below is alpha times coverage. Opaque red at coverage 0.25 over grey
    // 100 gives red 63.75 + 75 + 0.5, cut to 139, and green 75. The 0.5 turns the cut into
    // rounding, and the clamp keeps the cast in range.
    const double a = colour.a / 255.0 * coverage;
    auto mix = [&](uint8_t c, uint8_t under) {
        return uint8_t(std::clamp(c * coverage + under * (1 - a) + 0.5, 0.0, 255.0));
    };
    pixel = cRGBAPixel{mix(colour.b, pixel.b), mix(colour.g, pixel.g), mix(colour.r, pixel.r), mix(colour.a, pixel.a)};
}

// An anti-aliased line between two integer points of the picture, already clipped to it.
void DrawLineAA(cRGBABlock* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t word) {
    const cRGBAPixel colour = WordPixel(word);
    // The bounds are tested here although the ends are clipped, because the second pixel of a
    // pair, base + 1, can fall just outside the picture.
    auto plot = [&](int32_t x, int32_t y, double c) {
        if (x >= 0 && y >= 0 && x < image->Width() && y < image->Height() && c > 0)
            ComposeCoverage(image->At(x, y), colour, std::min(c, 1.0));
    };
    // Swaps the axes of a steep line so that the loop steps along the longer one. The other
    // coordinate then moves by at most 1 a step and the line has no gaps; plot gets the axes
    // swapped back.
    const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
    if (steep) {
        std::swap(x0, y0);
        std::swap(x1, y1);
    }
    // The loop counts upwards, so the ends are put in rising order.
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // After the axis swap, x1 == x0 means that both ends are the same point; the gradient of 0
    // avoids dividing by zero and the loop plots that point once.
    const double gradient = x1 == x0 ? 0.0 : double(y1 - y0) / double(x1 - x0);
    double y = y0;
    for (int32_t x = x0; x <= x1; ++x, y += gradient) {
        // The two pixels on either side of the exact line share its coverage: y = 3.25 gives 0.75
        // to row 3 and 0.25 to row 4.
        const int32_t base = int32_t(std::floor(y));
        const double fraction = y - base;
        if (steep) {
            plot(base, x, 1 - fraction);
            plot(base + 1, x, fraction);
        } else {
            plot(x, base, 1 - fraction);
            plot(x, base + 1, fraction);
        }
    }
}

// What DrawClippedSegment needs beyond the end points, carried through the void pointer of
// ClipSegmentInt.
struct cLineTarget {
    cRGBABlock* image;
    uint32_t colour;
};

// The callback given to ClipSegmentInt by cPane::Line; it receives the clipped ends. The target is
// a local of Line, so the pointer must not be kept.
int32_t DrawClippedSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, void* user) {
    auto* target = static_cast<cLineTarget*>(user);
    DrawLineAA(target->image, x0, y0, x1, y1, target->colour);
    return 1;
}

// Projected coordinates can be huge or not finite, and casting such a double to int32_t is
// undefined. Non-finite values become 0 and the rest is limited to ±1e9, which leaves room for
// adding the pane offsets. Cuts towards zero: -2.9 gives -2.
int32_t TruncatedInt(double v) {
    if (!std::isfinite(v))
        return 0;
    return int32_t(std::clamp(std::trunc(v), -1.0e9, 1.0e9));
}

// The camera icons, loaded once.
const cFSFMultiPlaneCamera3DView::cCameraIcon& CameraIcon(int32_t mode) {
    // One set of icons serves the panes of any view for the life of the program.
    static cFSFMultiPlaneCamera3DView::cCameraIcon icons[4];
    static bool loaded[4] = {false, false, false, false};
    // Relies on top, bottom, left and right being consecutive modes in this order; another mode
    // would be clamped to the nearest icon.
    const int32_t i = std::clamp(mode - cFSFMultiPlaneCamera3DView::eViewModeTop, 0, 3);
    // The flag is set even when loading gives no image, so a failed load is not tried again at
    // each redraw. Users of the icon therefore have to accept a null image.
    if (!loaded[i]) {
        static const char16_t* const names[4] = {u"FX-Camera-Top.dip", u"FX-Camera-Bottom.dip", u"FX-Camera-Left.dip",
                                                 u"FX-Camera-Right.dip"};
        cFSFMultiPlaneCamera3DView::cCameraIcon& icon = icons[i];
        icon.image = LoadIcon(cWString(names[i]));
        const int32_t w = icon.image != nullptr ? icon.image->Width() : 0;
        const int32_t h = icon.image != nullptr ? icon.image->Height() : 0;
        // The hot spot is the point of the icon that is laid on the camera's position. In an icon
        // of 30 x 20 it is (15, 1) for top, (15, 18) for bottom, (1, 14) for left and (28, 14) for
        // right.
        switch (i) {
        case 0:
            icon.hotX = w / 2;
            icon.hotY = 1;
            break;
        case 1:
            icon.hotX = w / 2;
            icon.hotY = h - 2;
            break;
        case 2:
            icon.hotX = 1;
            icon.hotY = int32_t(h * 0.7);
            break;
        default:
            icon.hotX = w - 2;
            icon.hotY = int32_t(h * 0.7);
            break;
        }
        loaded[i] = true;
    }
    return icons[i];
}

// A copy of the camera parameters for one drawing or one hit test. The two angles have different
// units, so look at them before using either in a formula.
struct cCameraValues {
    cVector3 position;
    double roll = 0;        // radians
    double fieldOfView = 0; // degrees
    double depthOfField = 0;
    double focus = 0;
};

cCameraValues CameraValues(cFSFMultiPlaneCamera* filter) {
    cCameraValues values;
    const cPathPoint3D p = filter->CameraPosition()->Value();
    values.position = V3(p.x, p.y, p.z);
    // Roll is converted here, but the field of view stays in degrees: SetupProjection multiplies
    // it by pi / 180, and the tangent of the half angle in DrawCamera and HitTestCamera uses pi /
    // 360.
    values.roll = filter->Roll()->Value() * kViewPi / 180;
    values.fieldOfView = filter->FieldOfView()->Value();
    values.depthOfField = filter->DepthOfField()->Value();
    values.focus = filter->FocusDistance()->Value();
    return values;
}

// Gives 1 when there is no clip or its height is 0, so callers need no check. The cast comes
// before the division, which would otherwise be a whole-number one: 1920 x 1080 gives about 1.78,
// not 1.
double ClipAspect() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->mHeight > 0 ? double(clip->mWidth) / clip->mHeight : 1.0;
}

// A range test, so the enumerators from top to back must stay consecutive with no other kind of
// mode between them.
bool IsOrthographic(int32_t mode) {
    return mode >= cFSFMultiPlaneCamera3DView::eViewModeTop && mode <= cFSFMultiPlaneCamera3DView::eViewModeBack;
}

// The size of a picture source as doubles.
void PictureSize(cParameterGroup* plane, double& w, double& h) {
    cImageSource source = cPlaneArray::Picture(plane)->Value();
    w = source.GetSourceWidth();
    h = source.GetSourceHeight();
}

// The planes in drawing order: by depth, farthest first, by the exchange sort.
std::vector<int32_t> PlanesByDepth(cPlaneArray* planes) {
    std::vector<int32_t> order;
    for (int32_t i = 0; i < planes->PlaneCount(); ++i)
        order.push_back(i);
    // Sorts by rising z: the camera looks towards smaller z, so the nearest plane is drawn last
    // and covers the others. The exchange can reverse planes of equal depth: z values 5, 5, 1
    // start as 0, 1, 2 and end as 2, 1, 0. Another sort could therefore change which of two such
    // planes lies on top.
    auto z = [&](int32_t i) { return cPlaneArray::Position(planes->Plane(i))->Value().z; };
    if (order.size() >= 2)
        for (size_t i = 0; i + 1 < order.size(); ++i)
            for (size_t j = i; j < order.size(); ++j)
                if (!(z(order[j]) >= z(order[i])))
                    std::swap(order[i], order[j]);
    return order;
}

// Multiplies the plane's placement onto the current matrix, so callers wrap it in PushMatrix and
// PopMatrix. Read the calls from the bottom up to follow a point: moved by the anchor, turned,
// scaled, then carried to the plane's position. The order matters, as turning and scaling happen
// about the anchor. Scale is in percent, so 50 gives 0.5, and z is not scaled.
void PlaceFrame(cView3D& view, cParameterGroup* plane) {
    const cPathPoint3D position = cPlaneArray::Position(plane)->Value();
    const cPathPoint2D anchor = cPlaneArray::Anchor(plane)->Value();
    const double s = cPlaneArray::Scale(plane)->Value() * 0.01;
    view.Translate(position.x, position.y, position.z);
    view.Scale(s, s, 1);
    view.RotateZ(-cPlaneArray::Rotation(plane)->Value() * kViewPi / 180);
    view.Translate(-anchor.x, -anchor.y, 0);
}

} // namespace

// ---- a pane -------------------------------------------------------------------------------------------------------

cPane::cPane(cFSFMultiPlaneCamera3DView* view, int32_t idBase, int32_t mode)
    : mView(view), mIdBase(idBase), mMode(mode) {}

cPane::~cPane() = default;

// The three pan values in force, as a pointer that is also written through. Without the local view
// a drag changes the view's shared values and so moves the other panes that use them.
double* cPane::Pan() {
    return mLocalView ? mLocalPan : mView->mSharedPan;
}

// A reference, so that OnEvent can scale or reset whichever zoom is in force. The value is half
// the width of the visible square in scene units; a smaller one magnifies.
double& cPane::Zoom() {
    return mLocalView ? mLocalZoom : mView->mSharedZoom;
}

// Projects with the current matrices and adds the offset that centres the square of the
// orthographic modes. In a pane of 300 x 200 the square is 200 and the offset 50, so a projected x
// of 10.7 becomes 60.
cPoint2D cPane::ToPane(const cVector3& p) {
    const cPoint2D q = mPipeline.Project2D(p);
    // SetupProjection does not touch the offsets in camera mode, so they may still hold those of
    // an earlier mode and must not be added.
    if (mMode == eViewModeCamera)
        return {double(TruncatedInt(q.x)), double(TruncatedInt(q.y))};
    return {double(TruncatedInt(q.x) + mOffsetX), double(TruncatedInt(q.y) + mOffsetY)};
}

// Builds the gadgets and the picture for the current mode and draws them. On a second call
// RemoveGadgets has to come first, as in ChooseMode and the resize event, or the same gadget ids
// would be added twice.
void cPane::Layout(const cIntRect& rect) {
    cAIRequester* window = mView->Window();
    // Stored even without a window; ChooseMode lays the pane out again in this rectangle.
    mRect = rect;
    if (window == nullptr)
        return;
    const int32_t x = rect.x;
    const int32_t y = rect.y;
    const int32_t w = rect.width;
    const int32_t h = rect.height;
    window->AddInvertedText(Id(kArea), cIntRect{false, x, y, w, std::max(1, h - kPaneRow)}, cWString());
    // The size of the picture is read back from the gadget just added instead of being computed
    // from the rectangle, which is in layout units. The limits of 1 keep the picture from being
    // empty in a tiny pane.
    int32_t ax = 0, ay = 0, aw = 1, ah = 1;
    cAIRequester::GetScrollAreaOffset(window, Id(kArea), &ax, &ay, &aw, &ah);
    mImageWidth = std::max(1, aw);
    mImageHeight = std::max(1, ah);
    mImage = new cRGBABlock(mImageWidth, mImageHeight);
    mImage->Clear();
    cAIRequester::SetGadgetImage(window, Id(kArea), mImage, 2);

    const int32_t row = y + h - kPaneRow;
    window->AddValueField(Id(kModeField), cIntRect{false, x, row, kModeFieldWidth, kPaneRow}, cWString());
    window->SetGadgetHelp(Id(kModeField), GetLocalizedText(kTextModeTip), cWString());
    // Slots count from the right edge, starting at 1. With x = 0 and w = 300, slot 1 starts at
    // 283, slot 2 at 263 and slot 4 at 223.
    auto slot = [&](int32_t k) {
        return cIntRect{false, x + w - kPaneButton - kPaneSlot * (k - 1), row, kPaneButton, kPaneRow};
    };
    // Adds a switch button and shows the pane's flag on it. The flags outlive the gadgets, so a
    // switch keeps its state through a resize or a change of mode.
    auto state = [&](int32_t offset, int32_t k, uint32_t label, uint32_t tip, bool on) {
        window->AddStatButton(Id(offset), slot(k), GetLocalizedText(label));
        cAIRequester::SelectGadget(window, Id(offset), on);
        window->SetGadgetHelp(Id(offset), GetLocalizedText(tip), cWString());
    };
    if (IsOrthographic(mMode)) {
        window->AddDragButton(Id(kZoom), slot(1), GetLocalizedText(kTextZoom));
        window->SetGadgetHelp(Id(kZoom), GetLocalizedText(kTextZoomTip), cWString());
        window->AddDragButton(Id(kPan), slot(2), cWString());
        cAIRequester::SetGadgetImage(window, Id(kPan), LoadIconCopy(cWString(u"ViewPanning.dip")), 0);
        window->SetGadgetHelp(Id(kPan), GetLocalizedText(kTextPanTip), cWString());
        state(kLocalView, 3, kTextLocalView, kTextLocalViewTip, mLocalView);
        window->AddActionButton(Id(kResetView), slot(4), GetLocalizedText(kTextResetView));
        window->SetGadgetHelp(Id(kResetView), GetLocalizedText(kTextResetViewTip), cWString());
        // Front and back look along z, where the focus plane lies flat to the eye and has no line
        // to show; DrawAxes leaves it out there too.
        if (mMode != eViewModeFront && mMode != eViewModeBack)
            state(kShowFocus, 6, kTextShowFocus, kTextShowFocusTip, mShowFocus);
        state(kShowCamera, 7, kTextShowCamera, kTextShowCameraTip, mShowCamera);
    } else if (mMode == eViewModePerspective) {
        state(kShowCamera, 6, kTextShowCamera, kTextShowCameraTip, mShowCamera);
        state(kShowPictures, 7, kTextShowPictures, kTextShowPicturesTip, mShowPictures);
    } else if (mMode == eViewModeCamera) {
        state(kShowPictures, 7, kTextShowPictures, kTextShowPicturesTip, mShowPictures);
    }
    UpdateModeLabel();
    Redraw();
}

// The range must cover the offsets of the gadgets that Layout adds, and OnEvent accepts the same
// range; a new gadget outside it would stay behind and get no events. The picture pointer is
// dropped without a delete, and while it is null Redraw and the line functions do nothing.
void cPane::RemoveGadgets() {
    cAIRequester* window = mView->Window();
    if (window != nullptr)
        window->RemoveGadgetRange(Id(2), Id(11));
    mImage = nullptr;
}

void cPane::UpdateModeLabel() {
    cAIRequester* window = mView->Window();
    if (window == nullptr)
        return;
    // The mode comes from the settings unchecked, so a value outside 0 to 7 can arrive here and
    // gets a placeholder instead of some unrelated text.
    const cWString label =
        mMode >= 0 && mMode <= 7 ? GetLocalizedText(kTextFirstMode + uint32_t(mMode)) : cWString(u"*******");
    window->SetGadgetLabelAlign(Id(kModeField), 1, label);
}

// Each mode has its own set of buttons, so a choice rebuilds the pane in place. An answer outside
// 0 to 7 changes nothing. The choice is written to the settings later, by SaveModes.
void cPane::ChooseMode() {
    cAIMenu menu;
    for (int32_t mode = 0; mode < 8; ++mode)
        menu.AddItem(GetLocalizedText(kTextFirstMode + uint32_t(mode)), mode, mode == mMode ? 1u : 0u, nullptr,
                     nullptr);
    const int32_t chosen = menu.Popup(mMode);
    if (chosen < 0 || chosen > 7)
        return;
    mMode = chosen;
    RemoveGadgets();
    Layout(mRect);
}

void cPane::Redraw() {
    if (mImage == nullptr)
        return;
    // Comes first because the three drawing steps project through mPipeline. Their order is the
    // stacking order: planes cover the camera's lines, which cover the axes.
    SetupProjection();
    const cRGBAPixel background = WordPixel(GetSchemeColor(kSchemeBackground));
    for (int32_t y = 0; y < mImage->Height(); ++y)
        for (int32_t x = 0; x < mImage->Width(); ++x)
            mImage->At(x, y) = background;
    DrawAxes();
    DrawCamera();
    DrawPlanes();
    if (cAIRequester* window = mView->Window())
        window->RedrawGadget(Id(kArea));
}

// Rebuilds the matrices from the present parameter values and the pane's size, keeping nothing of
// the last call. OnEvent calls it as well before hit testing, so that a press is judged against
// the present scene.
void cPane::SetupProjection() {
    const cCameraValues camera = CameraValues(mView->Filter());
    const double aspect = double(mImageWidth) / std::max(1, mImageHeight);
    switch (mMode) {
    case eViewModeCamera: {
        mPipeline.Reset();
        mPipeline.SetViewport(0, 0, mImageWidth, mImageHeight);
        mPipeline.matrixMode = cView3D::kProjection;
        mPipeline.LoadIdentity();
        mPipeline.Perspective(camera.fieldOfView * kViewPi / 180, aspect, 1.0, 1000.0);
        mPipeline.matrixMode = cView3D::kModelView;
        mPipeline.LoadIdentity();
        const cVector3& p = camera.position;
        // The camera looks straight along -z, so the target differs from the eye in z alone and
        // its distance has no effect. Roll tilts the up vector: 0 gives (0, 1, 0) and 90 degrees
        // gives (-1, 0, 0).
        mPipeline.LookAt(p, V3(p.x, p.y, p.z - 1000), V3(-std::sin(camera.roll), std::cos(camera.roll), 0));
        break;
    }
    case eViewModePerspective:
        // This mode fills the whole pane. Offsets left by an orthographic mode would shift both
        // the drawing in ToPane and the hit tests.
        mOffsetX = 0;
        mOffsetY = 0;
        mPipeline.Reset();
        mPipeline.SetViewport(0, 0, mImageWidth, mImageHeight);
        mPipeline.matrixMode = cView3D::kProjection;
        mPipeline.LoadIdentity();
        mPipeline.Perspective(kViewPi / 4, aspect, 1.0, 1000.0);
        mPipeline.matrixMode = cView3D::kModelView;
        mPipeline.LoadIdentity();
        mPipeline.LookAt(V3(1000, -1000, 2000), V3(0, 0, 0), V3(0, 1, 0));
        // Roll turns the scene here, not the eye. DrawCamera turns back by the same angle for the
        // camera's own lines, so they stay upright while the planes turn.
        mPipeline.RotateZ(-camera.roll);
        break;
    default: {
        // For an unknown mode the matrices stay as they were.
        if (!IsOrthographic(mMode))
            return;
        // The largest centred square is used so that scene units are equally long on both axes. It
        // shows 2 * zoom units across mSquare pixels: zoom 1000 and a square of 400 give 5 units a
        // pixel, the factor OnEvent uses for drags.
        mSquare = std::max(1, std::min(mImageWidth, mImageHeight));
        mOffsetX = (mImageWidth - mSquare) / 2;
        mOffsetY = (mImageHeight - mSquare) / 2;
        const double zoom = Zoom();
        const double* pan = Pan();
        mPipeline.Reset();
        mPipeline.SetViewport(0, 0, mSquare, mSquare);
        mPipeline.matrixMode = cView3D::kProjection;
        mPipeline.LoadIdentity();
        mPipeline.Ortho(-zoom, zoom, -zoom, zoom, -zoom, zoom);
        mPipeline.matrixMode = cView3D::kModelView;
        mPipeline.LoadIdentity();
        mPipeline.LookAt(V3(0, 0, 1), V3(0, 0, 0), V3(0, 1, 0));
        // Starts from the front view and turns the scene to show another side. The drag switches
        // in OnEvent repeat the resulting axes by hand (in the top view x runs across and z down),
        // so a changed turn needs changes there too.
        switch (mMode) {
        case eViewModeTop:
            mPipeline.RotateX(-kViewPi / 2);
            break;
        case eViewModeBottom:
            mPipeline.RotateX(kViewPi / 2);
            break;
        case eViewModeLeft:
            mPipeline.RotateY(kViewPi / 2);
            break;
        case eViewModeRight:
            mPipeline.RotateY(-kViewPi / 2);
            break;
        case eViewModeBack:
            mPipeline.RotateY(kViewPi);
            break;
        default:
            break;
        }
        // Issued after the turn, so the pan is in scene axes and not in pane axes. That is what
        // lets panes share it: panning z in the top view moves the left view along with it.
        mPipeline.Translate(pan[0], pan[1], pan[2]);
        break;
    }
    }
}

// The last stage for solid lines: cuts the ends to whole pixels and clips to the picture, whose
// last column and row are Width() - 1 and Height() - 1.
void cPane::Line(const cPoint2D& a, const cPoint2D& b, uint32_t colour) {
    if (mImage == nullptr)
        return;
    cLineTarget target{mImage, colour};
    ClipSegmentInt(TruncatedInt(a.x), TruncatedInt(a.y), TruncatedInt(b.x), TruncatedInt(b.y), 0, 0,
                   mImage->Width() - 1, mImage->Height() - 1, DrawClippedSegment, nullptr, &target);
}

void cPane::Segment3D(const cVector3& a, const cVector3& b, uint32_t colour) {
    Line(ToPane(a), ToPane(b), colour);
}

// Takes a projected y without the pane's offset and adds it here. The row runs across the whole
// pane, beyond the centred square.
void cPane::DrawDashedRow(double y, uint32_t first, int32_t firstCount, uint32_t second, int32_t secondCount) {
    if (mImage == nullptr)
        return;
    const int32_t row = TruncatedInt(y) + mOffsetY;
    if (row < 0 || row >= mImage->Height())
        return;
    // At least 1, because x % period with 0 is undefined.
    const int32_t period = std::max(1, firstCount + secondCount);
    for (int32_t x = 0; x < mImage->Width(); ++x)
        ComposeDash(mImage->At(x, row), x % period < firstCount ? first : second);
}

void cPane::DrawDashedColumn(double x, uint32_t first, int32_t firstCount, uint32_t second, int32_t secondCount) {
    if (mImage == nullptr)
        return;
    const int32_t column = TruncatedInt(x) + mOffsetX;
    if (column < 0 || column >= mImage->Width())
        return;
    const int32_t period = std::max(1, firstCount + secondCount);
    for (int32_t y = 0; y < mImage->Height(); ++y)
        ComposeDash(mImage->At(column, y), y % period < firstCount ? first : second);
}

// The marks at the scene's origin reach 10 pixels to either side whatever the zoom, because they
// are added after projection. Lines that must follow the scene go through Segment3D instead.
void cPane::DrawAxes() {
    const cCameraValues camera = CameraValues(mView->Filter());
    const cPoint2D o = ToPane(V3(0, 0, 0));
    const cVector3& p = camera.position;
    const double d = camera.focus;
    const double a = camera.depthOfField;
    // The focus point: the focus distance in front of the camera along -z.
    const cVector3 f = V3(p.x, p.y, p.z - d);
    switch (mMode) {
    case eViewModeCamera:
    case eViewModePerspective:
    case eViewModeFront:
    case eViewModeBack:
        Line({o.x - 10, o.y}, {o.x + 10, o.y}, kViewBlack);
        Line({o.x, o.y - 10}, {o.x, o.y + 10}, kViewBlack);
        break;
    case eViewModeTop:
    case eViewModeBottom: {
        DrawDashedRow(mPipeline.Project2D(V3(0, 0, 0)).y, kViewBlack, 3, 0, 3);
        Line({o.x, o.y - 10}, {o.x, o.y + 10}, kViewBlack);
        if (!mShowFocus)
            break;
        // Colours the second half of the period where the black axis row colours the first: black
        // on x % 6 of 0 to 2, red on 3 to 5. Both stay visible when the focus plane lies on the
        // origin.
        DrawDashedRow(mPipeline.Project2D(f).y, 0, 3, kViewRed, 3);
        // Two straight lines that cross at the focus point, each drawn as two pieces of equal
        // slope. With a = 2 and d = 100 one piece goes 20 units sideways over a depth of 100, the
        // other 2000 over 10000, both 0.2 a unit. Without depth of field there is nothing to draw.
        if (a > 0) {
            Segment3D(f, V3(f.x + 10 * a, f.y, p.z), kViewRed);
            Segment3D(f, V3(f.x - 1000 * a, f.y, f.z - 100 * d), kViewRed);
            Segment3D(f, V3(f.x - 10 * a, f.y, p.z), kViewRed);
            Segment3D(f, V3(f.x + 1000 * a, f.y, f.z - 100 * d), kViewRed);
        }
        break;
    }
    case eViewModeLeft:
    case eViewModeRight: {
        DrawDashedColumn(mPipeline.Project2D(V3(0, 0, 0)).x, kViewBlack, 3, 0, 3);
        Line({o.x - 10, o.y}, {o.x + 10, o.y}, kViewBlack);
        if (!mShowFocus)
            break;
        DrawDashedColumn(mPipeline.Project2D(f).x, 0, 3, kViewRed, 3);
        // The same crossing lines as in the top view, opening along y because this view shows y
        // and z.
        if (a > 0) {
            Segment3D(f, V3(f.x, f.y + 10 * a, p.z), kViewRed);
            Segment3D(f, V3(f.x, f.y - 1000 * a, f.z - 100 * d), kViewRed);
            Segment3D(f, V3(f.x, f.y - 10 * a, p.z), kViewRed);
            Segment3D(f, V3(f.x, f.y + 1000 * a, f.z - 100 * d), kViewRed);
        }
        break;
    }
    default:
        break;
    }
}

void cPane::Icon(const cCameraIcon& icon) {
    if (icon.image == nullptr || mImage == nullptr)
        return;
    // Puts the icon's hot spot on the projected camera position. The hit test of the icon in
    // HitTestCamera repeats this sum, so the two must change together.
    const cPoint2D c = mPipeline.Project2D(CameraValues(mView->Filter()).position);
    icon.image->BlendOnto(0, 0, mImage, TruncatedInt(c.x - icon.hotX) + mOffsetX,
                          TruncatedInt(c.y - icon.hotY) + mOffsetY, icon.image->Width(), icon.image->Height(), 256);
}

// Shows the camera's field of view from outside; in camera mode the eye is at the camera itself,
// so there is nothing to show.
void cPane::DrawCamera() {
    if (!mShowCamera || mMode == eViewModeCamera)
        return;
    const cCameraValues camera = CameraValues(mView->Filter());
    // The tangent of half the vertical field of view, which is half the visible height per unit of
    // distance. For 90 degrees it is 1, so at distance 500 the camera sees 500 units up and down.
    const double t = std::tan(camera.fieldOfView * kViewPi / 360);
    const double aspect = ClipAspect();
    const double d = camera.focus;
    // The lines grow with the zoom, so they reach well beyond the 2 * zoom units that an
    // orthographic pane shows.
    const double l = 100 * Zoom();
    const cVector3& p = camera.position;
    const uint32_t colour = GetSchemeColor(kSchemeCamera);
    auto at = [&](double x, double y, double z) { return V3(p.x + x, p.y + y, p.z + z); };
    // The rectangle the camera sees at the focus distance. With t = 1, an aspect of 2 and d = 500
    // its corners lie 1000 to the side and 500 up or down. HitTestCamera builds the same corners.
    auto frame = [&] {
        const cVector3 corners[4] = {at(d * t * aspect, d * t, -d), at(d * t * aspect, -d * t, -d),
                                     at(-d * t * aspect, -d * t, -d), at(-d * t * aspect, d * t, -d)};
        for (int32_t i = 0; i < 4; ++i)
            Segment3D(corners[i], corners[(i + 1) % 4], colour);
    };
    switch (mMode) {
    case eViewModePerspective:
        // Cancels the turn by -roll from SetupProjection for the camera's lines; the pop puts it
        // back before the planes are drawn.
        mPipeline.PushMatrix();
        mPipeline.RotateZ(camera.roll);
        for (const cVector3& end : {at(l * t * aspect, l * t, -l), at(l * t * aspect, -l * t, -l),
                                    at(-l * t * aspect, -l * t, -l), at(-l * t * aspect, l * t, -l)})
            Segment3D(p, end, colour);
        frame();
        mPipeline.PopMatrix();
        break;
    case eViewModeTop:
    case eViewModeBottom:
        // Seen from above or below the lines spread by half the width, hence the aspect. The left
        // and right views show the height and leave it out.
        Segment3D(p, at(l * t * aspect, 0, -l), colour);
        Segment3D(p, at(-l * t * aspect, 0, -l), colour);
        Icon(CameraIcon(mMode));
        break;
    case eViewModeLeft:
    case eViewModeRight:
        Segment3D(p, at(0, l * t, -l), colour);
        Segment3D(p, at(0, -l * t, -l), colour);
        Icon(CameraIcon(mMode));
        break;
    case eViewModeFront:
    case eViewModeBack:
        frame();
        break;
    default:
        break;
    }
}

void cPane::DrawPlanes() {
    cPlaneArray* planes = mView->Planes();
    if (mImage == nullptr || planes == nullptr)
        return;
    for (const int32_t index : PlanesByDepth(planes)) {
        cParameterGroup* plane = planes->Plane(index);
        double w = 0, h = 0;
        PictureSize(plane, w, h);
        // Paired with the pop at the end of the loop body; otherwise the next plane would be
        // placed relative to this one.
        mPipeline.PushMatrix();
        PlaceFrame(mPipeline, plane);
        // The plane's own origin is the centre of its picture: a width of 200 runs from -100 to
        // 100.
        const cVector3 a = V3(-w / 2, -h / 2, 0);
        const cVector3 b = V3(w / 2, -h / 2, 0);
        const cVector3 c = V3(w / 2, h / 2, 0);
        const cVector3 d = V3(-w / 2, h / 2, 0);
        const cRGBAPixel pixel = cPlaneArray::Colour(plane)->Value();
        const uint32_t colour = PixelWord(pixel);
        const uint32_t dim = DimWord(colour);
        if (mShowPictures && (mMode == eViewModeCamera || mMode == eViewModePerspective)) {
            cImageSource source = cPlaneArray::Picture(plane)->Value();
            // The image has to be released through DeleteImage, and the smart pointer does so on
            // leaving the block; a null result is simply skipped.
            std::unique_ptr<cRGBABlock, void (*)(cRGBABlock*)> picture(source.GetImage(GetCurrentImage(), true, true),
                                                                       nImageSource::DeleteImage);
            if (picture && picture->HasPixels()) {
                // The picture is laid out by the size of the loaded image, while the outline uses
                // the size that the source reports.
                const double ow = picture->Width();
                const double oh = picture->Height();
                const cVector3 pa = V3(-ow / 2, -oh / 2, 0);
                const cVector3 pb = V3(ow / 2, -oh / 2, 0);
                const cVector3 pc = V3(ow / 2, oh / 2, 0);
                const cVector3 pd = V3(-ow / 2, oh / 2, 0);
                // Drawn before the outline so that the outline stays visible. Opacity goes from
                // percent to 0 to 255 and is cut, not rounded: 50 gives 127 and 100 gives 255.
                nImage8::cPerspectiveWrappingPixel(picture.get(), mImage, ToPane(pa), ToPane(pb), ToPane(pc),
                                                   ToPane(pd), 0, 0, cPlaneArray::BlendMode(plane)->Value(),
                                                   int32_t(cPlaneArray::Opacity(plane)->Value() * 255 * 0.01), false);
            }
        }
        // The perspective view treats a plane as untiled, so the long lines below do not clutter
        // it.
        const int32_t tile = mMode == eViewModePerspective ? 0 : cPlaneArray::TileMode(plane)->Value();
        if (tile >= 0 && tile <= 3) {
            Segment3D(a, b, colour);
            Segment3D(b, c, colour);
            Segment3D(c, d, colour);
            Segment3D(d, a, colour);
        }
        // Modes 1 and 3 repeat the picture sideways, 2 and 3 up and down. Dim lines run ten
        // picture sizes outwards from the corners to hint at it: for a width of 200 the left ones
        // go from -100 to -2100.
        if (tile == 1 || tile == 3) {
            Segment3D(a, V3(a.x - 10 * w, a.y, 0), dim);
            Segment3D(b, V3(b.x + 10 * w, b.y, 0), dim);
            Segment3D(c, V3(c.x + 10 * w, c.y, 0), dim);
            Segment3D(d, V3(d.x - 10 * w, d.y, 0), dim);
        }
        if (tile == 2 || tile == 3) {
            Segment3D(a, V3(a.x, a.y - 10 * h, 0), dim);
            Segment3D(b, V3(b.x, b.y - 10 * h, 0), dim);
            Segment3D(c, V3(c.x, c.y + 10 * h, 0), dim);
            Segment3D(d, V3(d.x, d.y + 10 * h, 0), dim);
        }
        mPipeline.PopMatrix();
    }
}

// The ends are in the space of the current matrix, so plane corners need PlaceFrame first. The
// point is relative to the viewport, with the pane's offset already taken off.
bool cPane::NearSegment(const cVector3& a, const cVector3& b, int32_t hx, int32_t hy) {
    return mPipeline.HitTestSegment(a, b, hx, hy, kHitReach);
}

// Finds the plane whose outline runs near the press; a press inside the outline does not count.
// Needs mLastX, mLastY and the matrices to be set, and leaves an existing selection alone.
void cPane::HitTestPlanes() {
    if (mSelection != kSelectNone || mMode < eViewModePerspective || mMode > eViewModeBack)
        return;
    // Takes off the offset that ToPane adds, since the pipeline knows just the square: with an
    // offset of 50, pointer x 60 is tested as 10.
    const int32_t hx = TruncatedInt(mLastX - mOffsetX);
    const int32_t hy = TruncatedInt(mLastY - mOffsetY);
    cPlaneArray* planes = mView->Planes();
    for (int32_t i = 0; i < planes->PlaneCount(); ++i) {
        cParameterGroup* plane = planes->Plane(i);
        double w = 0, h = 0;
        PictureSize(plane, w, h);
        mPipeline.PushMatrix();
        PlaceFrame(mPipeline, plane);
        const cVector3 corners[4] = {V3(-w / 2, -h / 2, 0), V3(w / 2, -h / 2, 0), V3(w / 2, h / 2, 0),
                                     V3(-w / 2, h / 2, 0)};
        bool hit = false;
        for (int32_t k = 0; k < 4 && !hit; ++k)
            hit = NearSegment(corners[k], corners[(k + 1) % 4], hx, hy);
        // Popped before the early return below, so the matrix stack stays balanced on both paths.
        mPipeline.PopMatrix();
        if (hit) {
            // The first plane by index wins, not the nearest in depth.
            mSelection = i;
            mView->Filter()->ShowPlane(i);
            return;
        }
    }
}

// Runs after HitTestPlanes and does nothing if a plane was hit, so planes take precedence over the
// camera, and the camera over the focus line.
void cPane::HitTestCamera() {
    if (mSelection != kSelectNone || !IsOrthographic(mMode))
        return;
    const int32_t hx = TruncatedInt(mLastX - mOffsetX);
    const int32_t hy = TruncatedInt(mLastY - mOffsetY);
    const cCameraValues camera = CameraValues(mView->Filter());
    const double t = std::tan(camera.fieldOfView * kViewPi / 360);
    const double aspect = ClipAspect();
    const double d = camera.focus;
    const cVector3& p = camera.position;
    const double l = kHitLength;
    // The rectangle in which Icon draws the camera icon, in viewport coordinates.
    auto iconHit = [&]() {
        const cCameraIcon& icon = CameraIcon(mMode);
        const int32_t w = icon.image != nullptr ? icon.image->Width() : 0;
        const int32_t h = icon.image != nullptr ? icon.image->Height() : 0;
        const cPoint2D c = mPipeline.Project2D(p);
        return hx >= TruncatedInt(c.x - icon.hotX) && hx <= TruncatedInt(c.x - icon.hotX + w + 1) &&
               hy >= TruncatedInt(c.y - icon.hotY) && hy <= TruncatedInt(c.y - icon.hotY + h + 1);
    };
    const cVector3 f = V3(p.x, p.y, p.z - d);
    if (mMode == eViewModeTop || mMode == eViewModeBottom || mMode == eViewModeLeft || mMode == eViewModeRight) {
        // True where x runs across the pane. The focus plane is then a row and is compared by y;
        // in the left and right views it is a column and is compared by x.
        const bool across = mMode == eViewModeTop || mMode == eViewModeBottom;
        if (mShowCamera) {
            const cVector3 e1 = across ? V3(p.x + l * t * aspect, p.y, p.z - l) : V3(p.x, p.y + l * t, p.z - l);
            const cVector3 e2 = across ? V3(p.x - l * t * aspect, p.y, p.z - l) : V3(p.x, p.y - l * t, p.z - l);
            if (NearSegment(p, e1, hx, hy) || NearSegment(p, e2, hx, hy) || iconHit())
                mSelection = kSelectCamera;
        }
        if (mSelection == kSelectNone && mShowFocus) {
            const cPoint2D q = mPipeline.Project2D(f);
            // A press up to 2 pixels from the line counts, anywhere along its length.
            if (across ? std::abs(hy - TruncatedInt(q.y)) < 3 : std::abs(hx - TruncatedInt(q.x)) < 3)
                mSelection = kSelectFocus;
        }
    } else if (mShowCamera) {
        // Front and back draw the camera as the focus rectangle and not as an icon, so its four
        // edges are tested.
        const cVector3 corners[4] = {
            V3(p.x + d * t * aspect, p.y + d * t, p.z - d), V3(p.x + d * t * aspect, p.y - d * t, p.z - d),
            V3(p.x - d * t * aspect, p.y - d * t, p.z - d), V3(p.x - d * t * aspect, p.y + d * t, p.z - d)};
        for (int32_t k = 0; k < 4 && mSelection == kSelectNone; ++k)
            if (NearSegment(corners[k], corners[(k + 1) % 4], hx, hy))
                mSelection = kSelectCamera;
    }
    if (mSelection == kSelectCamera || mSelection == kSelectFocus)
        mView->Filter()->ShowCamera();
}

// Handles the pointer events of this pane's gadgets: code 200 starts a drag, 201 ends it or works
// a switch, 209 carries it on. A nonzero answer claims the event; 0 lets OnWindowEvent offer it to
// the next pane.
int64_t cPane::OnEvent(cAIRequester* window, uint32_t code, void* data) {
    (void)window;
    // The cast alone proves nothing, as other codes come with other data. The event is read after
    // the code has been checked, and that order must stay.
    const auto* event = static_cast<const cAIPointerEvent*>(data);
    if (event == nullptr || (code != 200 && code != 201 && code != 209))
        return 0;
    const int32_t id = event->gadget;
    if (id < Id(2) || id > Id(11))
        return 0;
    cFSFMultiPlaneCamera* filter = mView->Filter();
    if (code == 200) {
        if (id == Id(kModeField)) {
            ChooseMode();
            return 1;
        }
        if (id == Id(kZoom) || id == Id(kPan)) {
            mLastX = event->x;
            mLastY = event->y;
            return 1;
        }
        if (id == Id(kArea)) {
            mLastX = event->x;
            mLastY = event->y;
            const bool shift = (event->modifiers & 1) != 0;
            const bool alt = (event->modifiers & 4) != 0;
            // Drag states: 0 free, 1 moves the view (Alt), 2 is Shift before the direction is
            // settled, 3 is locked to horizontal and 4 to vertical. Shift wins when both keys are
            // held.
            mDragState = shift ? 2 : alt ? 1 : 0;
            mSelection = kSelectNone;
            if (mMode != eViewModeCamera) {
                // Brings the matrices up to date before the two tests, the second of which gives
                // way to a hit of the first.
                SetupProjection();
                HitTestPlanes();
                HitTestCamera();
            }
            return 1;
        }
        return 0;
    }
    if (code == 201) {
        mDragState = 0;
        if (id == Id(kArea)) {
            // Without a selection, later moves over the area change no parameter.
            mSelection = kSelectNone;
            return 1;
        }
        cAIRequester* w = mView->Window();
        // Flips the pane's flag first, then brings the button and the drawing into line with it.
        auto toggle = [&](bool& flag, int32_t offset) {
            flag = !flag;
            if (w != nullptr)
                cAIRequester::SelectGadget(w, Id(offset), flag);
            mView->RedrawAll();
        };
        if (id == Id(kShowCamera))
            toggle(mShowCamera, kShowCamera);
        else if (id == Id(kShowPictures))
            toggle(mShowPictures, kShowPictures);
        else if (id == Id(kShowFocus))
            toggle(mShowFocus, kShowFocus);
        else if (id == Id(kLocalView)) {
            mLocalView = !mLocalView;
            if (w != nullptr)
                cAIRequester::SelectGadget(w, Id(kLocalView), mLocalView);
            // Starts from the shared values so that the picture does not jump. Switching off goes
            // back to the shared ones, and the pane's own are overwritten the next time.
            if (mLocalView) {
                mLocalZoom = mView->mSharedZoom;
                std::copy(mView->mSharedPan, mView->mSharedPan + 3, mLocalPan);
            }
            mView->RedrawAll();
        } else if (id == Id(kResetView)) {
            // Resets the values in force: in a pane without the local view this resets the others
            // that share them as well.
            double* pan = Pan();
            pan[0] = pan[1] = pan[2] = 0;
            Zoom() = 1000.0;
            mView->RedrawAll();
        }
        // Button releases are left unclaimed. The other panes reject them by gadget id, and
        // OnWindowEvent then answers 1.
        return 0;
    }
    // A move while a tracking gadget is held.
    const double x = event->x;
    const double y = event->y;
    const bool right = (event->buttons & 2) != 0;
    const bool left = (event->buttons & 1) != 0;
    if (id == Id(kZoom) || (id == Id(kArea) && mDragState == 1 && right)) {
        // The direction of the move counts, not its length: each event is one step. The factors
        // are inverse, so a step right and a step left cancel: 1000, 909.09, 1000. Moving right
        // magnifies.
        const double dx = x - mLastX;
        if (dx > 0)
            Zoom() *= 0.9090909090909091;
        else if (dx < 0)
            Zoom() *= 1.1;
        mLastX = x;
        mLastY = y;
        mView->RedrawAll();
        return 1;
    }
    if (id == Id(kPan) || (id == Id(kArea) && mDragState == 1 && left)) {
        // Scene units per pixel, so that the scene follows the pointer. The limit of 1 guards
        // against dividing by zero.
        const double scale = Zoom() * 2 / std::max(1, mSquare);
        const double dd = (x - mLastX) * scale;
        const double e = (y - mLastY) * scale;
        double* pan = Pan();
        // Adds the move to the two scene axes that the mode shows, with the sign that its turn in
        // SetupProjection gives them. The camera and perspective modes use no pan.
        switch (mMode) {
        case eViewModeTop:
            pan[0] += dd;
            pan[2] += e;
            break;
        case eViewModeBottom:
            pan[0] += dd;
            pan[2] -= e;
            break;
        case eViewModeLeft:
            pan[2] += dd;
            pan[1] += e;
            break;
        case eViewModeRight:
            pan[2] -= dd;
            pan[1] += e;
            break;
        case eViewModeFront:
            pan[0] += dd;
            pan[1] += e;
            break;
        case eViewModeBack:
            pan[0] -= dd;
            pan[1] += e;
            break;
        default:
            break;
        }
        mLastX = x;
        mLastY = y;
        mView->RedrawAll();
        return 1;
    }
    if (id != Id(kArea))
        return 0;
    const double dx = x - mLastX;
    const double dy = y - mLastY;
    double t = 0;
    double u = 0;
    if (mMode == eViewModeCamera) {
        t = 2 * dx;
        u = 2 * dy;
    } else if (mMode == eViewModePerspective) {
        t = 4 * dx;
        u = 4 * dy;
    } else {
        // The same scale as for panning, so a dragged object keeps up with the pointer: at zoom
        // 1000 in a square of 400, 10 pixels are 50 units.
        const double scale = Zoom() * 2 / std::max(1, mSquare);
        t = dx * scale;
        u = dy * scale;
    }
    // The first axis to pass 3 pixels decides the lock. Horizontal is tested first, so a jump of 5
    // by 5 locks to horizontal.
    if (mDragState == 2) {
        if (std::abs(dx) > 3)
            mDragState = 3;
        else if (std::abs(dy) > 3)
            mDragState = 4;
    }
    if (mDragState == 3)
        u = 0;
    if (mDragState == 4)
        t = 0;
    if (mSelection == kSelectCamera && IsOrthographic(mMode)) {
        // Changes a copy of the position and writes it back whole, so the axis that the view does
        // not show keeps its value.
        cPathPoint3D p = filter->CameraPosition()->Value();
        switch (mMode) {
        case eViewModeTop:
            p.x += t;
            p.z += u;
            break;
        case eViewModeBottom:
            p.x += t;
            p.z -= u;
            break;
        case eViewModeLeft:
            p.y += u;
            p.z += t;
            break;
        case eViewModeRight:
            p.y += u;
            p.z -= t;
            break;
        case eViewModeFront:
            p.x += t;
            p.y += u;
            break;
        default:
            p.x -= t;
            p.y += u;
            break;
        }
        filter->CameraPosition()->SetValue(p);
    } else if (mSelection >= 0 && mSelection < mView->Planes()->PlaneCount()) {
        // Selections from 0 upwards are plane indices. The range is checked at each move, so an
        // index with no plane behind it is not used.
        cParameterPoint3* position = cPlaneArray::Position(mView->Planes()->Plane(mSelection));
        cPathPoint3D q = position->Value();
        switch (mMode) {
        case eViewModeTop:
            q.x += t;
            q.z += u;
            break;
        case eViewModeBottom:
            q.x += t;
            q.z -= u;
            break;
        case eViewModeLeft:
            q.y += u;
            q.z += t;
            break;
        case eViewModeRight:
            q.y += u;
            q.z -= t;
            break;
        case eViewModeBack:
            q.x -= t;
            q.y += u;
            break;
        // The front and the perspective view both move the plane in x and y; depth cannot be
        // changed by dragging there.
        default:
            q.x += t;
            q.y += u;
            break;
        }
        position->SetValue(q);
    } else if (mSelection == kSelectFocus && mMode >= eViewModeTop && mMode <= eViewModeRight) {
        // The focus plane lies at camera z minus the distance, so dragging it towards larger z
        // shortens the distance. In the top view a distance of 500 and a drag of 10 pixels down at
        // 5 units each gives 450. Bottom and right have z reversed, hence the plus signs.
        double focus = filter->FocusDistance()->Value();
        if (mMode == eViewModeTop)
            focus -= u;
        else if (mMode == eViewModeBottom)
            focus += u;
        else if (mMode == eViewModeLeft)
            focus -= t;
        else
            focus += t;
        filter->FocusDistance()->SetValue(focus);
    }
    // While the direction of a Shift drag is open, the anchor stays at the press, so the threshold
    // is measured from there and not from the last event.
    if (mDragState != 2) {
        mLastX = x;
        mLastY = y;
    }
    mView->RedrawAll();
    return 1;
}

// ---- the view -----------------------------------------------------------------------------------------------------

cFSFMultiPlaneCamera3DView::cFSFMultiPlaneCamera3DView(cFSFMultiPlaneCamera* filter, nFSFMPCLOCAL::cPlaneArray* planes)
    : mFilter(filter), mPlanes(planes) {
    // Makes the panes with their saved modes before there is a window; they get gadgets and
    // pictures once Open calls LayoutPanes. The id bases lie 1000 apart so that an event can
    // belong to just one pane.
    for (int32_t i = 0; i < 4; ++i)
        mPanes[i] =
            new cPane(this, 1000 * (i + 1),
                      GetConfigString(kViewSection, cWString(kModeKeys[i]), cWString(kModeDefaults[i])).ToInt());
}

cFSFMultiPlaneCamera3DView::~cFSFMultiPlaneCamera3DView() {
    SaveModes();
    if (mWindow != nullptr) {
        cAIRequester* window = mWindow;
        // The size of a collapsed window is not the one to restore, so the saved geometry is left
        // as it was.
        if (!window->mCollapsed) {
            int32_t x = 0, y = 0, w = 0, h = 0;
            window->GetScreenPosition(&x, &y);
            window->GetInnerSize(&w, &h);
            SaveGeometry(x, y, w, h);
        }
        // The link between window and view is cut in both directions before the deletion, so an
        // event sent while the window goes away finds no view in WindowCallback.
        mWindow = nullptr;
        cAIRequester::SetUserData(window, nullptr);
        cAIRequester::Delete(window);
    }
    // The same function and object as in Open. It must be gone before the view's memory is,
    // because OnIdle uses the object without a check.
    RemoveIdleCallback(cCallbackFunctor{OnIdle, this, nullptr});
    for (cPane*& pane : mPanes) {
        delete pane;
        pane = nullptr;
    }
}

void cFSFMultiPlaneCamera3DView::SaveModes() {
    for (int32_t i = 0; i < 4; ++i)
        if (mPanes[i] != nullptr)
            SetConfigString(kViewSection, cWString(kModeKeys[i]), cWString::Format(u"%d", mPanes[i]->mMode));
}

// The members keep screen pixels, while the settings get values without the interface scale. Open
// scales them again, so a saved window fits a later change of scale.
void cFSFMultiPlaneCamera3DView::SaveGeometry(int32_t x, int32_t y, int32_t width, int32_t height) {
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    SetConfigString(kViewSection, cWString(u"WIN_X"), cWString::Format(u"%d", UiUnscaleFloor(x)));
    SetConfigString(kViewSection, cWString(u"WIN_Y"), cWString::Format(u"%d", UiUnscaleFloor(y)));
    SetConfigString(kViewSection, cWString(u"WIN_W"), cWString::Format(u"%d", UiUnscaleFloor(width)));
    SetConfigString(kViewSection, cWString(u"WIN_H"), cWString::Format(u"%d", UiUnscaleFloor(height)));
}

void cFSFMultiPlaneCamera3DView::Open() {
    // There is one window per view; a second call just brings it to the front.
    if (mWindow != nullptr) {
        cAIRequester::Raise(mWindow, false);
        return;
    }
    auto setting = [](const char16_t* key, int32_t pixels) {
        return UiScale(
            GetConfigString(kViewSection, cWString(key), cWString::Format(u"%d", UiUnscaleFloor(pixels))).ToInt());
    };
    // The size is read first because GetPopupPosition works out a place for it. That place then
    // serves as the default for WIN_X and WIN_Y, so a saved position takes precedence.
    mWidth = setting(u"WIN_W", mWidth);
    mHeight = setting(u"WIN_H", mHeight);
    GetPopupPosition(mX, mY, mWidth, mHeight);
    mX = setting(u"WIN_X", mX);
    mY = setting(u"WIN_Y", mY);
    mWindow =
        CreateRequesterXY(mX, mY, mWidth, mHeight, kViewWindowFlags, GetLocalizedText(kTextViewTitle), WindowCallback);
    if (mWindow != nullptr) {
        // Set before the panes are laid out, because WindowCallback drops events for as long as
        // the window has no view attached.
        cAIRequester::SetUserData(mWindow, this);
        LayoutPanes();
    }
    AddIdleCallback(cCallbackFunctor{OnIdle, this, nullptr}, true);
}

void cFSFMultiPlaneCamera3DView::LayoutPanes() {
    if (mWindow == nullptr)
        return;
    int32_t innerWidth = 0, innerHeight = 0;
    mWindow->GetInnerSize(&innerWidth, &innerHeight);
    const int32_t scale = std::max(1, GetUiScale());
    const int32_t x0 = 6;
    const int32_t y0 = 5;
    // Turns window pixels into layout units, rounded up, and takes off the margins: 6 left and
    // right, 5 above and 4 below. An inner width of 1001 at scale 2 gives 501 - 12 = 489.
    const int32_t w = (innerWidth + scale - 1) / scale - 12;
    const int32_t h = (innerHeight + scale - 1) / scale - 9;
    // Columns are 3 units apart and rows 2, so these are taken off before the rest is split in
    // two.
    const int32_t w0 = SpreadRemainder(w - 3, 2, 0);
    const int32_t w1 = SpreadRemainder(w - 3, 2, 1);
    const int32_t h0 = SpreadRemainder(h - 2, 2, 0);
    const int32_t h1 = SpreadRemainder(h - 2, 2, 1);
    cAIRequester::BeginUpdate(mWindow);
    mPanes[0]->Layout(cIntRect{false, x0, y0, w0, h0});
    mPanes[1]->Layout(cIntRect{false, x0 + w0 + 3, y0, w1, h0});
    mPanes[3]->Layout(cIntRect{false, x0 + w0 + 3, y0 + h0 + 2, w1, h1});
    mPanes[2]->Layout(cIntRect{false, x0, y0 + h0 + 2, w0, h1});
    cAIRequester::EndUpdate(mWindow);
}

// A change of a parameter or of the shared pan shows in more than one pane, so the four are
// redrawn together. A pane without a picture returns at once.
void cFSFMultiPlaneCamera3DView::RedrawAll() {
    for (cPane* pane : mPanes)
        pane->Redraw();
}

// Gathers any number of redraw requests into one redraw at the next idle moment.
void cFSFMultiPlaneCamera3DView::OnIdle(void* object) {
    auto* view = static_cast<cFSFMultiPlaneCamera3DView*>(object);
    if (!view->mRedrawPending)
        return;
    view->mRedrawPending = false;
    view->RedrawAll();
    // Cleared again because drawing may itself raise the request; otherwise the view could go on
    // redrawing at each idle call.
    view->mRedrawPending = false;
}

int64_t cFSFMultiPlaneCamera3DView::WindowCallback(cAIRequester* window, uint32_t code, void* data) {
    auto* view = static_cast<cFSFMultiPlaneCamera3DView*>(cAIRequester::GetUserData(window));
    // The window is being made or taken down and has no view; the event is answered and goes no
    // further.
    if (view == nullptr)
        return 1;
    return view->OnWindowEvent(window, code, data);
}

int64_t cFSFMultiPlaneCamera3DView::OnWindowEvent(cAIRequester* window, uint32_t code, void* data) {
    // The panes come first. The codes below are not pointer codes, so OnEvent returns 0 for them
    // without reading their data.
    for (cPane* pane : mPanes)
        if (const int64_t answer = pane->OnEvent(window, code, data); answer != 0)
            return answer;
    if (code == 107) {
        if (auto* rect = static_cast<cAILayoutRect*>(data)) {
            // Corrects the proposed size in place: at least 600 x 400 before scaling, and even, so
            // 701 becomes 700.
            rect->SetWidth(std::max(rect->width, UiScale(600)) & ~1);
            rect->SetHeight(std::max(rect->height, UiScale(400)) & ~1);
        }
    } else if (code == 105) {
        if (auto* rect = static_cast<cAILayoutRect*>(data); rect != nullptr && mWindow != nullptr) {
            cAIRequester::BeginUpdate(mWindow);
            // The old gadgets go before the new bounds are set, and LayoutPanes builds them afresh
            // with pictures of the new size. The update bracket spans the whole exchange.
            for (cPane* pane : mPanes)
                pane->RemoveGadgets();
            mWindow->SetBounds(rect->x, rect->y, rect->width, rect->height);
            mWidth = rect->width;
            mHeight = rect->height;
            LayoutPanes();
            cAIRequester::EndUpdate(mWindow);
        }
    } else if (code == 101) {
        // Modes and geometry are saved while the window still exists, and mWindow is cleared
        // before the view is deleted, so the destructor does not delete the window a second time.
        SaveModes();
        if (mWindow != nullptr && !mWindow->mCollapsed) {
            int32_t x = 0, y = 0, w = 0, h = 0;
            mWindow->GetGeometry(&x, &y, &w, &h);
            SaveGeometry(x, y, w, h);
        }
        if (mWindow != nullptr) {
            cAIRequester::SetUserData(mWindow, nullptr);
            mWindow = nullptr;
            // Deletes this view: nothing of it is touched afterwards.
            mFilter->ResetViewActions();
        }
    }
    return 1;
}

} // namespace nFilterStack
