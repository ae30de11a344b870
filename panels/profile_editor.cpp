/*
 * Shows a profile's curve in a window and lets the user edit its points with the mouse. Window
 * events arrive through ProfileEditorEventCallback at OnEvent, which changes the cProfile and
 * calls Redraw; that paints a new image and tells the owner through mOnChange. The editor holds a
 * pointer to the profile without owning it, and does not open while that pointer is null. The free
 * functions at the end share one global editor, which CreateGlobalProfileEditor must make first
 * and RetargetProfileEditor points at a profile and the hook of its owner.
 */
#include "panels/profile_editor.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "config/localisation.h"
#include "effects/values/profile.h"
#include "gui/interface_scale.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "panels/internal/panel_window.h"

namespace {

constexpr uint32_t kTextProfileTitle = 22614;
constexpr uint32_t kTextMirrorX = 22610;
constexpr uint32_t kTextMirrorY = 22611;
constexpr uint32_t kTextProfileDelete = 22613;
constexpr uint32_t kTextModeLinear = 22618;
constexpr uint32_t kTextModeSmooth = 22619;
constexpr uint32_t kTextModePolynomial = 22620;
constexpr uint32_t kTextHelpCurve = 22650;
constexpr uint32_t kTextHelpMirrorX = 22652;
constexpr uint32_t kTextHelpMirrorY = 22653;
constexpr uint32_t kTextHelpDelete = 22654;
constexpr uint32_t kTextHelpMode = 22655;
constexpr uint32_t kTextPresets = 22637;
constexpr uint32_t kTextHelpPresets = 22638;

constexpr int32_t kDefaultWidth = 286;
constexpr int32_t kDefaultHeight = 191;
// The buttons take x = 1 to 96, and the curve starts at 98.
constexpr int32_t kColumnWidth = 98;
constexpr int32_t kButtonWidth = 95;
constexpr int32_t kButtonHeight = 17;
// Pixels kept free on each side of the curve. Drawing and mouse handling both use it to convert
// between pixels and the profile's 0 to 1, so the two must stay in step.
constexpr int32_t kProfileMargin = 3;
// A radius of 15 pixels, squared so that PointNear needs no square root.
constexpr double kGrabDistanceSquared = 225.0;
// Pixels the pointer must be beyond the curve area when the button is let go for the dragged point
// to be removed.
constexpr double kDeleteSlack = 32.0;
// The least distance in x that a dragged inner point keeps from its neighbours, so that the points
// stay in order.
constexpr double kMinimumGap = 0.0001;
constexpr int32_t kLeftButton = 1;

constexpr cRGBAPixel kGridColour{0, 0, 0, 64};
constexpr cRGBAPixel kCurveColour{255, 64, 64, 255};
constexpr cRGBAPixel kPointShadow{64, 64, 64, 255};
constexpr cRGBAPixel kPointColour{255, 255, 255, 255};
constexpr cRGBAPixel kCurrentShadow{0, 64, 64, 255};
constexpr cRGBAPixel kCurrentColour{0, 255, 255, 255};

cPanelProfileEditor* gGlobalEditor = nullptr;
// The hook and data of whoever the global editor works for at present. RetargetProfileEditor sets
// both together.
void (*gOwnerHook)(void*) = nullptr;
void* gOwnerData = nullptr;

// The window's title: text 22614 followed by the name.
cWString TitleOf(const cWString& name) {
    cWString title = GetLocalizedText(kTextProfileTitle);
    title += name;
    return title;
}

// Finds the editor through the window's user data. Events that come before Build has set it,
// during the window's creation, find null and return 0.
int64_t ProfileEditorEventCallback(cAIRequester* requester, uint32_t code, void* data) {
    auto* editor = static_cast<cPanelProfileEditor*>(cAIRequester::GetUserData(requester));
    return editor != nullptr ? editor->OnEvent(code, data) : 0;
}

// The callback fixed into the global editor. It looks the hook up at the time of the call, so a
// new owner needs no new SetOnChange.
void CallOwnerHook(void* data) {
    (void)data;
    if (gOwnerHook != nullptr) {
        gOwnerHook(gOwnerData);
    }
}

// A square of the side centred on (x, y), clipped to the image.
void Square(cRGBABlock& image, int32_t x, int32_t y, int32_t half, const cRGBAPixel& colour) {
    // The corners are inclusive: half 1 gives 3 x 3 pixels, half 2 gives 5 x 5. A square wholly
    // outside the image ends up with x0 > x1 or y0 > y1 and is left out.
    const int32_t x0 = std::max(x - half, 0);
    const int32_t y0 = std::max(y - half, 0);
    const int32_t x1 = std::min(x + half, image.Width() - 1);
    const int32_t y1 = std::min(y + half, image.Height() - 1);
    if (x0 <= x1 && y0 <= y1) {
        image.FillRect(x0, y0, x1, y1, &colour);
    }
}

} // namespace

// Makes no window yet. The profile may be null, as for the global editor, until one is set.
cPanelProfileEditor::cPanelProfileEditor(const cWString& name, cProfile* profile) : mProfile(profile), mName(name) {
    mRect.Set(200, 200, kDefaultWidth, kDefaultHeight);
}

// The window's user data points to this object, so the window has to go with it.
cPanelProfileEditor::~cPanelProfileEditor() {
    // The window's closing must not reach the owner of an editor being deleted.
    mOnClose = nullptr;
    Close();
    // Keeps the global pointer from outliving an editor that was deleted by another way than
    // DeleteGlobalProfileEditor.
    if (gGlobalEditor == this) {
        gGlobalEditor = nullptr;
    }
}

// Called by Redraw after the image is painted; RedrawQuiet leaves it out.
void cPanelProfileEditor::SetOnChange(tCallback callback, void* data) {
    mOnChange = callback;
    mOnChangeData = data;
}

// Called when the button is let go after a press on the curve, whether or not a point moved.
void cPanelProfileEditor::SetOnEditEnd(tCallback callback, void* data) {
    mOnEditEnd = callback;
    mOnEditEndData = data;
}

// Called when the window is deleted, by the user or by Close, but not from the destructor.
void cPanelProfileEditor::SetOnClose(tCallback callback, void* data) {
    mOnClose = callback;
    mOnCloseData = data;
}

void cPanelProfileEditor::SetName(const cWString& name) {
    if (name == mName) {
        return;
    }
    mName = name;
    if (IsOpen()) {
        cAIRequester::SetTitle(mRequester, TitleOf(mName));
    }
}

bool cPanelProfileEditor::IsOpen() const {
    // A pointer alone is not enough: the window may have been deleted in the meantime, so it is
    // also checked for being a valid requester.
    return mRequester != nullptr && IsRequesterValid(mRequester);
}

// A window that is open is raised where it stands, and the position given is ignored.
void cPanelProfileEditor::Open(int32_t x, int32_t y) {
    if (IsOpen()) {
        cAIRequester::Raise(mRequester, false);
        return;
    }
    if (mProfile == nullptr) {
        return;
    }
    mRect.x = x;
    mRect.y = y;
    Build();
}

void cPanelProfileEditor::OpenAt(int32_t screenX, int32_t screenY) {
    // The position is held in unscaled units. At scale 2 a screen point of (200, 100) gives (210 /
    // 2, 100 / 2) = (105, 50). The lower limit of 1 rules out a division by zero.
    const int32_t scale = std::max(UiScale(1), 1);
    Open((screenX + 10) / scale, screenY / scale);
}

// Uses the place where the window last stood, which OnEvent saves on deletion.
void cPanelProfileEditor::Reopen() {
    Open(mRect.x, mRect.y);
}

// Tells whether there was a window to close. A pointer to a window that is no longer valid is
// dropped.
bool cPanelProfileEditor::Close() {
    if (!IsOpen()) {
        mRequester = nullptr;
        return false;
    }
    cAIRequester::Delete(mRequester);
    mRequester = nullptr;
    return true;
}

void cPanelProfileEditor::Build() {
    constexpr uint32_t kSizable = 0x40;
    mRequester = CreateRequester(mRect, kSizable, TitleOf(mName), ProfileEditorEventCallback);
    if (mRequester == nullptr) {
        return;
    }
    // From here on the window's events reach this editor.
    cAIRequester::SetUserData(mRequester, this);
    cAIRequester& window = *mRequester;
    window.AddArea(kProfileEditorCurve, cIntRect{false, kColumnWidth, 0, mRect.width - kColumnWidth, mRect.height});
    // Asks for the events OnEvent handles as kEventHeld; dragging a point depends on them.
    window.SetGadgetHoldReport(kProfileEditorCurve, true);
    window.SetGadgetHelp(kProfileEditorCurve, GetLocalizedText(kTextHelpCurve), cWString());
    const struct {
        int32_t id;
        uint32_t label;
        uint32_t help;
    } buttons[] = {{kProfileEditorMirrorX, kTextMirrorX, kTextHelpMirrorX},
                   {kProfileEditorMirrorY, kTextMirrorY, kTextHelpMirrorY},
                   {kProfileEditorDelete, kTextProfileDelete, kTextHelpDelete}};
    window.AddValueField(kProfileEditorPresets, cIntRect{false, 1, 0, kButtonWidth, kButtonHeight},
                         GetLocalizedText(kTextPresets));
    window.SetGadgetHelp(kProfileEditorPresets, GetLocalizedText(kTextHelpPresets), cWString());
    // Row 0 is the presets field. With 19 units to a row, the three buttons come at y = 19, 38 and
    // 57, and the mode field after them at 76.
    int32_t row = 1;
    for (const auto& button : buttons) {
        window.AddActionButton(button.id, cIntRect{false, 1, row * (kButtonHeight + 2), kButtonWidth, kButtonHeight},
                               GetLocalizedText(button.label));
        window.SetGadgetHelp(button.id, GetLocalizedText(button.help), cWString());
        ++row;
    }
    window.AddValueField(kProfileEditorMode, cIntRect{false, 1, row * (kButtonHeight + 2), kButtonWidth, kButtonHeight},
                         cWString());
    window.SetGadgetHelp(kProfileEditorMode, GetLocalizedText(kTextHelpMode), cWString());
    // The mode field was added with an empty label, which this fills in from the profile.
    UpdateModeLabel();
    // Quiet, since opening the window changes nothing the owner should hear of.
    RedrawQuiet();
}

void cPanelProfileEditor::UpdateModeLabel() {
    if (!IsOpen() || mProfile == nullptr) {
        return;
    }
    const int32_t mode = mProfile->GetMode();
    // Mode 0 is smooth, 1 linear, and any other value shows as polynomial.
    const uint32_t text = mode == 0 ? kTextModeSmooth : (mode == 1 ? kTextModeLinear : kTextModePolynomial);
    mRequester->SetGadgetLabel(kProfileEditorMode, GetLocalizedText(text));
}

// True just when the area is larger than its margins, so callers can divide by width - 6 and
// height - 6 without meeting zero or a negative number. On false the two values must not be used.
bool cPanelProfileEditor::CurveSize(int32_t* width, int32_t* height) const {
    return IsOpen() && cAIRequester::GetGadgetSize(mRequester, kProfileEditorCurve, width, height) != 0 &&
           *width > 2 * kProfileMargin && *height > 2 * kProfileMargin;
}

// Paints a whole new image each time, in the order grid, curve, points, so that the points lie on
// top.
void cPanelProfileEditor::DrawCurveImage() {
    int32_t width = 0;
    int32_t height = 0;
    if (mProfile == nullptr || !CurveSize(&width, &height)) {
        return;
    }
    auto* image = new (std::nothrow) cRGBABlock(width, height);
    // A block whose width is not the one asked for did not get its pixels and is given up; the
    // gadget then keeps its former image.
    if (image == nullptr || image->Width() != width) {
        delete image;
        return;
    }
    // The grid: quarters inside a frame 3 pixels in.
    const int32_t w = width - 2 * kProfileMargin;
    const int32_t h = height - 2 * kProfileMargin;
    // The third value is three quarters of h written with the full height: 3 * (height - 6) = 3 *
    // height - 18. At height 191 the rows are 49, 95 and 141.
    for (const int32_t row : {kProfileMargin + h / 4, kProfileMargin + h / 2, kProfileMargin + (3 * height - 18) / 4}) {
        cRGBABlock::DrawHLine(image, kProfileMargin, width - kProfileMargin, row, &kGridColour);
    }
    for (const int32_t column : {kProfileMargin + w / 4, kProfileMargin + w / 2, kProfileMargin + 3 * w / 4}) {
        image->DrawVLine(column, kProfileMargin, height - kProfileMargin, &kGridColour);
    }
    cRGBABlock::DrawHLine(image, kProfileMargin, width - kProfileMargin, kProfileMargin, &kGridColour);
    image->DrawVLine(kProfileMargin, kProfileMargin, height - kProfileMargin, &kGridColour);
    cRGBABlock::DrawHLine(image, 0, width - kProfileMargin, height - kProfileMargin, &kGridColour);
    image->DrawVLine(width - kProfileMargin, 0, height - kProfileMargin, &kGridColour);

    // The curve through the profile's own evaluation, one piece per column, kept inside the frame. The evaluation
    // runs x backwards (EvaluateAt(s) is the curve at x = 1 - s): column i shows x = i / w, as the points do.
    auto rowOf = [h](double y) { return kProfileMargin + int32_t(std::lround((1.0 - std::clamp(y, 0.0, 1.0)) * h)); };
    // The left end of the curve, x = 0. The loop joins each column to the one before it, so it
    // needs this row to start from. A height of 1 lies on row 3, a height of 0 on row 3 + h.
    int32_t lastRow = rowOf(mProfile->EvaluateAt(1.0));
    for (int32_t i = 1; i <= w; ++i) {
        const int32_t next = rowOf(mProfile->EvaluateAt(1.0 - double(i) / w));
        cRGBABlock::DrawLine(image, kProfileMargin + i - 1, lastRow, kProfileMargin + i, next, &kCurveColour);
        lastRow = next;
    }
    // The points: grey squares with a shadow, the current one larger in yellow.
    for (int32_t k = 0; k < mProfile->PointCount(); ++k) {
        const cProfilePoint& point = mProfile->GetPoint(k);
        const int32_t x = kProfileMargin + int32_t(std::lround(point.x * w));
        const int32_t y = kProfileMargin + int32_t(std::lround((1.0 - point.y) * h));
        const bool current = k == mProfile->GetCurrent();
        const int32_t half = current ? 2 : 1;
        // The shadow lies one pixel to the right and below and is drawn first, so that the square
        // covers all but its edge.
        Square(*image, x + 1, y + 1, half, current ? kCurrentShadow : kPointShadow);
        Square(*image, x, y, half, current ? kCurrentColour : kPointColour);
    }
    cAIRequester::SetGadgetImage(mRequester, kProfileEditorCurve, image, 0);
}

void cPanelProfileEditor::RedrawQuiet() {
    if (IsOpen()) {
        DrawCurveImage();
    }
}

// Paints and then reports the change. While the callback runs mBusy is set, so an owner that
// answers with NotifyProfileChanged does not start a second round. The flag is cleared after the
// callback, which must therefore leave this editor alive.
void cPanelProfileEditor::Redraw() {
    if (!IsOpen() || mBusy) {
        return;
    }
    mBusy = true;
    DrawCurveImage();
    Call(mOnChange, mOnChangeData);
    mBusy = false;
}

void cPanelProfileEditor::Call(tCallback callback, void* data) {
    if (callback != nullptr) {
        callback(data);
    }
}

// Gives the index of the point nearest to the pointer, or -1 when none is within 15 pixels. The
// pointer is first brought into the area, so distances are measured from its edge at most. The
// profile must not be null.
int32_t cPanelProfileEditor::PointNear(double x, double y, int32_t width, int32_t height) const {
    const double px = std::clamp(x, 0.0, double(width - 1));
    const double py = std::clamp(y, 0.0, double(height - 1));
    int32_t found = -1;
    double best = kGrabDistanceSquared;
    for (int32_t k = 0; k < mProfile->PointCount(); ++k) {
        const cProfilePoint& point = mProfile->GetPoint(k);
        const double dx = kProfileMargin + point.x * (width - 2 * kProfileMargin) - px;
        const double dy = kProfileMargin + (1.0 - point.y) * (height - 2 * kProfileMargin) - py;
        const double d = dx * dx + dy * dy;
        // The first match may lie at exactly the limit: offsets of 9 and 12 pixels give 81 + 144 =
        // 225. After that a point has to be nearer than the best, so among equals the lowest index
        // wins.
        if (d < best || (found < 0 && d <= best)) {
            best = d;
            found = k;
        }
    }
    return found;
}

int64_t cPanelProfileEditor::OnEvent(uint32_t code, void* data) {
    // Handled before the data is looked at, since it needs neither a pointer event nor a profile.
    // The position is scaled back for Reopen, and mRequester is cleared before the callback, which
    // thus sees the editor as closed.
    if (code == kEventDeleted) {
        if (mRequester != nullptr) {
            mRect.x = mRequester->mX / std::max(UiScale(1), 1);
            mRect.y = mRequester->mY / std::max(UiScale(1), 1);
        }
        mRequester = nullptr;
        Call(mOnClose, mOnCloseData);
        return 1;
    }
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    if (pointer == nullptr || mProfile == nullptr) {
        return 1;
    }
    int32_t width = 0;
    int32_t height = 0;
    // Width and height are filled in for events on the curve alone, so the branches below test
    // this flag before they use them.
    const bool area = pointer->gadget == kProfileEditorCurve && CurveSize(&width, &height);
    switch (code) {
    case kEventPressed: {
        if (pointer->gadget == kProfileEditorPresets) {
            ShowPresetMenu();
            // Follows the menu in any case, so the owner is told even if the profile stayed as it
            // was.
            Redraw();
            return 1;
        }
        if (!area) {
            // The three buttons act on release, so their press is just acknowledged. A press on
            // another gadget returns -1.
            return pointer->gadget == kProfileEditorMirrorX || pointer->gadget == kProfileEditorMirrorY ||
                           pointer->gadget == kProfileEditorDelete
                       ? 1
                       : -1;
        }
        // An exact match: a press with a second button held down does nothing.
        if (pointer->buttons != kLeftButton) {
            return 1;
        }
        const int32_t near = PointNear(pointer->x, pointer->y, width, height);
        if (near < 0) {
            // The reverse of the drawing: in an area 188 wide, pointer x = 94 gives (94 - 3) / 182
            // = 0.5. For y the result is turned round, since rows count downwards.
            const double x = std::clamp((pointer->x - kProfileMargin) / (width - 2 * kProfileMargin), 0.0, 1.0);
            const double y = 1.0 - std::clamp((pointer->y - kProfileMargin) / (height - 2 * kProfileMargin), 0.0, 1.0);
            mProfile->AddPoint(x, y);
            // The point was made right under the pointer, so a drag that follows has no offset to
            // keep.
            mGrabX = 0.0;
            mGrabY = 0.0;
        } else {
            mProfile->SetCurrent(near);
            const cProfilePoint& point = mProfile->GetPoint(near);
            // The distance from the point's centre to the pointer. Subtracting it while dragging
            // keeps a point that was grabbed 4 pixels off its centre from jumping by those 4
            // pixels.
            mGrabX = pointer->x - (kProfileMargin + point.x * (width - 2 * kProfileMargin));
            mGrabY = pointer->y - (kProfileMargin + (1.0 - point.y) * (height - 2 * kProfileMargin));
        }
        Redraw();
        return 1;
    }
    case kEventHeld: {
        if (!area) {
            return 1;
        }
        const int32_t current = mProfile->GetCurrent();
        const int32_t last = mProfile->PointCount() - 1;
        // The profile may have no current point, or fewer points than at the press.
        if (current < 0 || current > last) {
            return 1;
        }
        cProfilePoint point = mProfile->GetPoint(current);
        const double x = std::clamp((pointer->x - kProfileMargin - mGrabX) / (width - 2 * kProfileMargin), 0.0, 1.0);
        point.y = 1.0 - std::clamp((pointer->y - kProfileMargin - mGrabY) / (height - 2 * kProfileMargin), 0.0, 1.0);
        // The first and last points move up and down only: point is a copy whose x stays as it
        // was. An inner point between neighbours at 0.2 and 0.6 is held to 0.2001 and 0.5999.
        if (current != 0 && current != last) {
            // An inner point stays between its neighbours.
            point.x = std::clamp(x, mProfile->GetPoint(current - 1).x + kMinimumGap,
                                 mProfile->GetPoint(current + 1).x - kMinimumGap);
        }
        mProfile->SetPoint(current, point);
        Redraw();
        return 1;
    }
    case kEventReleased:
        switch (pointer->gadget) {
        case kProfileEditorCurve: {
            if (!area) {
                return 1;
            }
            const int32_t current = mProfile->GetCurrent();
            const bool inner = current > 0 && current < mProfile->PointCount() - 1;
            // Tests the pointer, not the point, which dragging keeps inside the area. In an area
            // 188 wide, x has to be below -32 or above 220.
            const bool far = pointer->x < -kDeleteSlack || pointer->y < -kDeleteSlack ||
                             pointer->x > width + kDeleteSlack || pointer->y > height + kDeleteSlack;
            if (pointer->buttons == kLeftButton && inner && far) {
                mProfile->DeleteCurrentPoint();
            }
            // Comes before the Redraw below, so the owner hears of the end of the edit first and
            // of the change after it.
            Call(mOnEditEnd, mOnEditEndData);
            break;
        }
        case kProfileEditorMirrorX:
            mProfile->FlipHorizontal();
            break;
        case kProfileEditorMirrorY:
            mProfile->FlipVertical();
            break;
        case kProfileEditorDelete:
            mProfile->DeleteCurrentPoint();
            break;
        default:
            // Leaves without a Redraw, so letting go of the presets or mode field reports no
            // change.
            return 1;
        }
        Redraw();
        return 1;
    default:
        return 1;
    }
}

// Calling it again keeps the editor that exists. It starts without a profile, so it does not open
// until RetargetProfileEditor has given it one.
void CreateGlobalProfileEditor() {
    if (gGlobalEditor == nullptr) {
        gGlobalEditor = new (std::nothrow) cPanelProfileEditor(cWString(), nullptr);
        if (gGlobalEditor != nullptr) {
            gGlobalEditor->SetOnChange(CallOwnerHook, nullptr);
        }
    }
}

void DeleteGlobalProfileEditor() {
    delete gGlobalEditor;
    gGlobalEditor = nullptr;
    // Cleared with the editor, so that one created later does not call the hook of a former owner.
    gOwnerHook = nullptr;
    gOwnerData = nullptr;
}

cPanelProfileEditor* GetGlobalProfileEditor() {
    return gGlobalEditor;
}

// Does nothing when profile, hook and data are all the same, which spares the owner a call.
void RetargetProfileEditor(cProfile* profile, void (*hook)(void* data), void* data) {
    if (gGlobalEditor == nullptr ||
        (gGlobalEditor->GetProfile() == profile && gOwnerHook == hook && gOwnerData == data)) {
        return;
    }
    gGlobalEditor->SetProfile(profile);
    // Set before the Redraw below, which calls the hook: with the window open, the new owner is
    // called at once and the former one no longer.
    gOwnerHook = hook;
    gOwnerData = data;
    // With a null profile an open window stays as it is, and OnEvent ignores mouse events until a
    // profile is set.
    if (gGlobalEditor->IsOpen() && profile != nullptr) {
        cAIRequester::SetTitle(gGlobalEditor->GetRequester(), profile->GetName());
        gGlobalEditor->UpdateModeLabel();
        gGlobalEditor->Redraw();
    }
}

void OpenProfileEditor() {
    if (gGlobalEditor != nullptr) {
        gGlobalEditor->Reopen();
    }
}

void CloseProfileEditor() {
    if (gGlobalEditor != nullptr) {
        gGlobalEditor->Close();
    }
}

// For a profile changed outside the editor. It goes through Redraw, so the owner's hook runs too,
// unless the call comes from within that hook.
void NotifyProfileChanged() {
    if (gGlobalEditor != nullptr && gGlobalEditor->IsOpen()) {
        gGlobalEditor->Redraw();
    }
}
