/*
 * Each storyboard clip is shown by a pane, a child window with position, title, duration,
 * thumbnail and, depending on the kind of pane, the clip's texts. Toolkit events enter through
 * PaneEventCallback, which finds the pane in the window's user data, diverts panning and the wheel
 * to the view and passes the rest to HandleEvent. The three kinds differ in Layout, which drops
 * the gadgets and builds them again from the clip's state. The tick event repaints the picture,
 * steered by the hover state and mThumbnailPending. Document calls may delete the pane, so
 * handlers finish with locals or test the window first.
 */
#include "storyboard/storyboard_pane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "document/color_groups.h"
#include "document/document.h"
#include "document/frame_scope.h"
#include "document/internal_clipboard.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "document/storyboard_navigation.h"
#include "foundation/system_info.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "gui/color_scheme.h"
#include "gui/event_dispatch.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/small_windows.h"
#include "image/blending_modes.h"
#include "image/capsule_scan.h"
#include "image/draw_on_image.h"
#include "image/rgba_block.h"
#include "shell/desktop_services.h"
#include "storyboard/storyboard_actions.h"
#include "storyboard/storyboard_panel.h"
#include "storyboard/storyboard_view.h"
#include "timeline/timeline_menus.h"

namespace {

using cDrawing = cStoryboard::cDrawing;
using cShot = cStoryboard::cShot;
using P = cPanelStoryboardDrawing;

// The pane window: borderless, no title gadget, no close gadget.
constexpr uint32_t kPaneWindowFlags = 0x40000E;

// These numbers are the toolkit's own: PaneEventCallback and HandleEvent compare them with the
// code they are handed, so they cannot be renumbered here.
constexpr uint32_t kEventGoing = 101;
constexpr uint32_t kEventMoved = 108;
constexpr uint32_t kEventEmptyPress = 118;
constexpr uint32_t kEventResized = 123;
constexpr uint32_t kEventDragEnded = 124;
constexpr uint32_t kEventOpened = 128;
constexpr uint32_t kEventClosed = 129;
constexpr uint32_t kEventPointerOver = 130;
constexpr uint32_t kEventPointerLeft = 131;
constexpr uint32_t kEventPress = 200;
constexpr uint32_t kEventRelease = 201;
constexpr uint32_t kEventReleaseOutside = 202;
constexpr uint32_t kEventHeld = 209;
constexpr uint32_t kEventTick = 211;
constexpr uint32_t kEventHelp = 219;
constexpr uint32_t kEventWheel = 260;
constexpr int64_t kTaken = 42;

// Modifiers are bits and are tested with a mask: Shift and Ctrl together arrive as 3. kRightButton
// belongs to the separate buttons field, so its 2 does not clash with kCtrl.
constexpr int32_t kShift = 1;
constexpr int32_t kCtrl = 2;
constexpr int32_t kAlt = 4;
constexpr int32_t kRightButton = 2;

// Compared both with the input mode's kind and with the selection's kind; EnterClipSelection
// leaves things alone only when the two agree on it.
constexpr int32_t kClipSelection = 6;
constexpr int32_t kSchemeSelected = 34;
// Packed as alpha, red, green, blue from the top byte down, so this is an opaque red.
constexpr uint32_t kCurrentTitleColor = 0xFFDC3232u;

constexpr uint32_t kTextPositionFormat = 9580205;
constexpr uint32_t kTextDuration = 9580206;
constexpr uint32_t kTextAction = 9580210;
constexpr uint32_t kTextDialog = 9580211;
constexpr uint32_t kTextNote = 9580212;
constexpr uint32_t kTextColorMenu = 95191051;

// Seconds a returning pointer continues the running preview.
constexpr double kHoverGrace = 0.2;
// The header strip's height and the corner size (units).
constexpr int32_t kStrip = 17;
constexpr int32_t kCorner = 10;
// A drag counts as a move once the window is this many pixels from where it started.
constexpr int32_t kDragSlop = 10;
// The inline editor's width over the title (units).
constexpr int32_t kRenameWidth = 250;

// Context menu ids.
constexpr int32_t kMenuRename = 11;
constexpr int32_t kMenuHide = 90;
constexpr int32_t kMenuNewClip = 111;
constexpr int32_t kMenuNewClipBefore = 112;
constexpr int32_t kMenuDeleteClip = 113;
constexpr int32_t kMenuDuplicateClip = 114;
constexpr int32_t kMenuNewShot = 121;
constexpr int32_t kMenuNewShotBefore = 122;
constexpr int32_t kMenuDeleteShot = 123;
constexpr int32_t kMenuDuplicateShot = 124;
constexpr int32_t kMenuSelectClip = 210;
constexpr int32_t kMenuSelectShot = 220;
constexpr int32_t kMenuSelectColor = 225;
constexpr int32_t kMenuSelectAll = 230;
constexpr int32_t kMenuCut = 240;
constexpr int32_t kMenuCopy = 241;
constexpr int32_t kMenuPaste = 250;
constexpr int32_t kMenuPasteAfter = 251;
// The hundred ids from here belong to the colour submenu: 1003 means colour group 3. Ids of other
// menu items have to stay outside 1000 to 1099, because RunContextMenuItem tests this range before
// its switch.
constexpr int32_t kMenuColorBase = 1000;
// Runs of ids are told apart by equality in RunContextMenuItem, where "before" inserts at the
// index of the pane's clip and the plain item inserts one place after it.
constexpr int32_t kMenuColorEditor = 1014;
constexpr int32_t kMenuNewFromSelection = 261;

// ---- What the pane asks of its view ----
double GetPaneViewZoom() {
    return GetStoryboardViewZoom();
}
// A missing event gives a null pen, so the pan and wheel calls below can be made without testing
// the event first.
const cPenEvent* PenOf(const cAIPointerEvent* event) {
    return event != nullptr ? event->pen : nullptr;
}
// The pane may have no view. This helper and its neighbours then do nothing, which spares the
// event code a test at each call.
void ViewBeginPanDrag(cPanelStoryboardView* view, cAIPointerEvent* event) {
    if (view != nullptr)
        view->BeginPanDrag(PenOf(event));
}
void ViewPanDrag(cPanelStoryboardView* view, cAIPointerEvent* event) {
    if (view != nullptr)
        view->PanDrag(PenOf(event));
}
void ViewEndPanDrag(cPanelStoryboardView* view, cAIPointerEvent* event) {
    if (view != nullptr)
        view->EndPanDrag(PenOf(event));
}
void ViewScrollWheel(cPanelStoryboardView* view, cAIPointerEvent* event) {
    if (view != nullptr)
        view->ScrollWheel(PenOf(event), 0, event != nullptr ? event->value : 0);
}
void ViewDragPane(cPanelStoryboardView* view, cPanelStoryboardDrawing* pane, bool ctrl, bool drop) {
    if (view != nullptr)
        view->DragPane(pane, ctrl, drop);
}
void ViewResetTracking(cPanelStoryboardView* view) {
    if (view != nullptr)
        view->ResetTracking();
}
void ViewSetRelayoutPending(cPanelStoryboardView* view) {
    if (view != nullptr)
        view->SetRelayoutPending();
}

// The time of the previous title press of any pane (a second one within the double-click time renames).
double gLastTitlePress = -1e30;

const cWString& PaneText(uint32_t id) {
    return nBase::nUserInteraction::LocalizedText(id);
}

// The clock of the preview. PressTitle measures its double-click with ToolkitNow instead, so times
// taken from the two must not be compared with each other.
double Now() {
    return nOS::GetTime();
}

// Shifts red, green and blue by delta, clamped to 0..255, and keeps alpha. With +32, 0xFF604020
// becomes 0xFF806040, and a channel at 0xF0 stops at 0xFF instead of carrying into its neighbour.
uint32_t AddToRgb(uint32_t color, int32_t delta) {
    uint32_t out = color & 0xFF000000u;
    for (int32_t shift = 0; shift <= 16; shift += 8) {
        const int32_t c = std::clamp(int32_t((color >> shift) & 0xFF) + delta, 0, 255);
        out |= uint32_t(c) << shift;
    }
    return out;
}

// As AddToRgb, but alpha is shifted and clamped too: +64 turns 0xFF604020 into 0xFFA08060, the
// alpha staying at its ceiling.
uint32_t AddToAll(uint32_t color, int32_t delta) {
    uint32_t out = 0;
    for (int32_t shift = 0; shift <= 24; shift += 8) {
        const int32_t c = std::clamp(int32_t((color >> shift) & 0xFF) + delta, 0, 255);
        out |= uint32_t(c) << shift;
    }
    return out;
}

// Unpacks a colour whose lowest byte is blue and whose highest is alpha: 0xFFDC3232 gives a =
// 0xFF, r = 0xDC, g = 0x32, b = 0x32.
cRGBAPixel Pixel(uint32_t color) {
    cRGBAPixel p;
    p.b = uint8_t(color);
    p.g = uint8_t(color >> 8);
    p.r = uint8_t(color >> 16);
    p.a = uint8_t(color >> 24);
    return p;
}

// A null clip, or one without a document, counts as not locked. Code that goes on to write to the
// clip therefore has to test the pointer as well, as the text field releases do.
bool IsLocked(const cDrawing* drawing) {
    const cStoryboard* document = drawing != nullptr ? drawing->GetStoryboard() : nullptr;
    return document != nullptr && document->IsLocked();
}

// The clip selection is the input mode (as the clips' own selected test sees it).
bool ClipSelectionActive() {
    return nToolkit::Hooks().GetInputModeKind() == kClipSelection;
}

// Makes the clip selection the input mode unless it is already: entering it again would drop the clips selected so
// far.
void EnterClipSelection() {
    if (!ClipSelectionActive() || GetSelectionKind() != kClipSelection)
        SetSelectionKind(kClipSelection);
}

void RequestPanelRefresh() {
    RefreshStoryboardPanel(false);
}

// Every clip of the document in storyboard order.
std::vector<cDrawing*> AllDrawings(const cStoryboard* document) {
    // A snapshot of pointers, empty for a null document. Position in the list follows the shots
    // first and then the clips inside each shot.
    std::vector<cDrawing*> all;
    if (document == nullptr)
        return all;
    for (int32_t s = 0; s < document->CountShots(); ++s) {
        const cShot* shot = document->GetShot(s);
        for (int32_t d = 0; d < shot->CountDrawings(); ++d)
            all.push_back(shot->GetDrawing(d));
    }
    return all;
}

// The box w x h fitted to the ratio width : height, at least 1 x 1.
void FitThumbnailSize(int32_t& w, int32_t& h, double width, double height) {
    // With nothing sensible to fit, the sizes are merely raised to 1, so later divisions by them
    // and image allocations still get a positive number.
    if (width <= 0 || height <= 0 || w <= 0 || h <= 0) {
        w = std::max(w, 1);
        h = std::max(h, 1);
        return;
    }
    // The side that would overflow decides. A box of 256 x 256 with the ratio 1920 : 1080 is too
    // tall (1.78 against 1), so h becomes 256 * 1080 / 1920 = 144 and w stays.
    if (width / height > double(w) / double(h))
        h = std::max(1, int32_t(std::lround(double(w) * height / width)));
    else
        w = std::max(1, int32_t(std::lround(double(h) * width / height)));
}

// Draws the camera move of a clip onto its thumbnail, which shows the whole clip: the frame at the path's start in
// green, at its end in red, the trails of the frame's corners in blue.
void DrawThumbnailCameraPath(cRGBABlock& image, const cMultiProject* clip) {
    if (clip == nullptr || clip->mCameraPath.mPoints.empty() || clip->mWidth <= 0 || clip->mHeight <= 0 ||
        !image.HasPixels())
        return;
    // The thumbnail's own pixel aspect, so that the clip's height spans the thumbnail's.
    const cStoryboard* document = GetCurrentStoryboard();
    const double documentAspect =
        document != nullptr && document->GetPixelAspectRatio() > 0 ? document->GetPixelAspectRatio() : 1.0;
    // Thumbnail pixels per clip pixel, taken separately for each axis. They differ when the
    // thumbnail's proportions are not those of the clip, and their quotient corrects the
    // document's aspect in the call below.
    const double sx = double(image.Width()) / clip->mWidth;
    const double sy = double(image.Height()) / clip->mHeight;
    clip->mCameraPath.DrawPreviewRegion(image, 0.0, 0.0, clip->mWidth, clip->mHeight, 1.0, 0xFF00FF00u, 0xFFFF0000u,
                                        1.0, 0xFF0000FFu, documentAspect * sx / sy);
}

// The localised format with its "%d" places filled by the numbers in turn; any other '%' stays as it is, so that a
// damaged text can never read arguments that are not there.
cWString FormatNumbers(const cWString& format, std::initializer_list<int32_t> numbers) {
    cWString out;
    // The iterator moves on only when a place is filled. With more places than numbers, the
    // remaining "%d" are copied as plain text; with fewer, the numbers left over are ignored.
    auto next = numbers.begin();
    for (int32_t i = 0; i < format.Length(); ++i) {
        if (format[i] == u'%' && i + 1 < format.Length() && format[i + 1] == u'd' && next != numbers.end()) {
            out += cWString::Format(u"%d", *next++);
            // Steps over the 'd', which otherwise would be copied after the number.
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

cIntRect Rect(int32_t x, int32_t y, int32_t w, int32_t h) {
    cIntRect r;
    r.Set(x, y, w, h);
    return r;
}

// An inverted-text gadget at the rectangle (units) holding the text; a gadget there already is moved and gets the
// text only when it changed.
void PlaceInvertedText(cAIRequester* window, int32_t id, const cIntRect& rect, const cWString& text) {
    if (!window->HasGadget(id)) {
        window->AddInvertedText(id, rect, text);
        return;
    }
    // AddInvertedText takes a rectangle in units, whereas moving and resizing work in window
    // pixels. Hence the scaling here, and the inner offset added to the position.
    window->MoveGadget(id, UiScale(rect.x) + window->mInnerLeft, UiScale(rect.y) + window->mInnerTop, true);
    window->ResizeGadget(id, UiScale(rect.width), UiScale(rect.height));
    window->SetGadgetTextIfChanged(id, text);
}

void SetSelectedColor(cAIRequester* window, int32_t id, bool selected) {
    if (selected)
        window->SetGadgetColor(id, GetSchemeColor(kSchemeSelected), 0);
    else
        window->ClearGadgetColor(id);
}

// An image gadget at pixels of the inner area, showing the image (owned by the gadget).
void PlaceImage(cAIRequester* window, int32_t id, int32_t x, int32_t y, cRGBABlock* image) {
    // The old gadget goes before the image is examined, so an empty image leaves no outdated
    // picture behind.
    window->RemoveGadget(id);
    if (image == nullptr || !image->HasPixels()) {
        // The function takes ownership whatever happens: an image that reaches no gadget is
        // deleted here, and the caller must not touch it after the call.
        delete image;
        return;
    }
    window->AddTextPx(id, x, y, image->Width(), image->Height(), cWString(), true);
    cAIRequester::SetGadgetImage(window, id, image, 0);
}

// Returns a new image that the caller owns. Sizes below 1 are raised to 1, so a stripe of a window
// without extent still has a pixel.
cRGBABlock* SolidImage(int32_t w, int32_t h, uint32_t color) {
    const uint32_t value = color;
    auto* image = new cRGBABlock(cRGBABlock::ConstructFilled(std::max(w, 1), std::max(h, 1), &value));
    return image;
}

} // namespace

// ---- Construction and the window ---------------------------------------------------------------------------------

cPanelStoryboardDrawing::cPanelStoryboardDrawing(cPanelStoryboardView* view, cStoryboard::cDrawing* drawing)
    : mView(view), mDrawing(drawing) {
    const cStoryboard* document = drawing != nullptr ? drawing->GetStoryboard() : nullptr;
    if (document == nullptr)
        return;
    const double width = std::max(document->GetWidth(), 1);
    const double height = std::max(document->GetHeight(), 1);
    const double aspect = document->GetPixelAspectRatio() > 0 ? document->GetPixelAspectRatio() : 1.0;
    // The size is worked out in units first: at zoom 1, a 1920 x 1080 document with square pixels
    // gives 256 x 144.
    int32_t w = std::max(1, int32_t(std::lround(256.0 * GetPaneViewZoom())));
    int32_t h = std::max(1, int32_t(std::lround(w * aspect * height / width)));
    FitThumbnailSize(w, h, width, height * aspect);
    const cStoryboardCamera& camera = const_cast<cStoryboard*>(document)->GetCamera();
    // A camera taller in proportion than the document gets its full height, so that its preview
    // fits under the same width. With the 256 x 144 above and a square camera, h grows to 256.
    if (camera.width > 0 && camera.height > 0)
        h = std::max(h, int32_t(std::lround(aspect * camera.height / camera.width * w)));
    // Scaled to pixels only after all rounding. As these are whole multiples of the scale,
    // ThumbnailWidthUnits and ThumbnailHeightUnits divide back to the exact unit size while the
    // scale stays the same.
    mThumbnailWidth = w * GetUiScale();
    mThumbnailHeight = h * GetUiScale();
}

cPanelStoryboardDrawing::~cPanelStoryboardDrawing() {
    if (mWindow != nullptr && IsRequesterValid(mWindow)) {
        // The pane goes before its window: the window must no longer reach it.
        cAIRequester::SetUserData(mWindow, nullptr);
    }
}

uint32_t cPanelStoryboardDrawing::PaneColor(const cStoryboard::cDrawing* drawing) {
    // The clip's label colour, lightened by 32 per channel while the clip is current. Alpha is
    // forced to full at the end, so a label colour of 0x00604020 comes out as 0xFF604020, and a
    // null clip as opaque black.
    uint32_t color = drawing != nullptr ? drawing->GetLabelColor() : 0;
    if (drawing != nullptr && drawing->IsCurrent())
        color = AddToRgb(color, 32);
    return color | 0xFF000000u;
}

uint32_t cPanelStoryboardDrawing::ViewBackgroundColor() {
    return AddToRgb(GetSchemeColor(0), -32);
}

void cPanelStoryboardDrawing::UpdateBackground(uint32_t color) {
    // Nothing is repainted when the colour is already the window's own. Both tests are needed: the
    // stored colour may happen to match while the window is not yet marked as having its own
    // background.
    if (mWindow == nullptr || (mWindow->mBackgroundColor == color && mWindow->mOwnBackground))
        return;
    mWindow->mBackgroundColor = color;
    mWindow->mOwnBackground = true;
    if (mWindow->mOpen)
        mWindow->Redraw();
}

void cPanelStoryboardDrawing::SetHighlight(bool on) {
    // Switching off computes the colour again instead of restoring a remembered one, so a new
    // label colour or a change of the current clip made during the highlight is not lost.
    UpdateBackground(on ? GetSchemeColor(kSchemeSelected) : PaneColor(mDrawing));
}

void cPanelStoryboardDrawing::CreateWindow(const cIntRect& rect) {
    // A child window waits closed until the view attaches it to its pane area and opens the panes in sight.
    mWindow = CreateChildRequester(rect, kPaneWindowFlags, cWString(), PaneEventCallback);
    if (mWindow == nullptr)
        return;
    // From here the callback can find the pane. Events that arrive earlier, while the window is
    // being created, meet a null user data and are merely answered with 1.
    cAIRequester::SetUserData(mWindow, this);
    mWindow->mBackgroundColor = PaneColor(mDrawing);
    mWindow->mOwnBackground = true;
    mWindow->SetSizingFlags(1);
    cAIRequester::SendRefresh(mWindow);
    // The window opened while it did not know its pane yet: its gadgets come now.
    if (mWindow != nullptr && mWindow->mOpen) {
        Layout();
        mWindow->Redraw();
    }
}

int32_t cPanelStoryboardDrawing::ThumbnailWidthUnits() const {
    return mThumbnailWidth / std::max(GetUiScale(), 1);
}

int32_t cPanelStoryboardDrawing::ThumbnailHeightUnits() const {
    return mThumbnailHeight / std::max(GetUiScale(), 1);
}

// ---- Texts ---------------------------------------------------------------------------------------------------------

cWString cPanelStoryboardDrawing::GetPositionText(bool longForm) const {
    const cShot* shot = mDrawing != nullptr ? mDrawing->mShot : nullptr;
    const cStoryboard* document = mDrawing != nullptr ? mDrawing->GetStoryboard() : nullptr;
    if (shot == nullptr || document == nullptr)
        return cWString();
    // Indices count from 0 and the display from 1. The third clip of five in the second shot has
    // the short form "2-3/5".
    const int32_t shotNumber = document->GetShotIndex(shot) + 1;
    const int32_t clipNumber = shot->GetDrawingIndex(mDrawing) + 1;
    const int32_t clipCount = shot->CountDrawings();
    if (!longForm)
        return cWString::Format(u"%d-%d/%d", shotNumber, clipNumber, clipCount);
    cWString text = FormatNumbers(PaneText(kTextPositionFormat), {shotNumber, clipNumber, clipCount});
    text += u"\n";
    text += PaneText(kTextDuration);
    text += GetDurationText();
    text += u"\n";
    text += mDrawing->GetTitle(true);
    text += u"\n";
    // Label and content in pairs, so that the loop gives the three texts the same shape. The
    // pointers refer to the clip's own strings and are used at once, before anything could change
    // them.
    const std::pair<uint32_t, const cWString*> texts[] = {{kTextAction, &mDrawing->GetAction()},
                                                          {kTextDialog, &mDrawing->GetDialog()},
                                                          {kTextNote, &mDrawing->GetNote()}};
    for (const auto& [label, content] : texts) {
        text += PaneText(label);
        text += u":\n";
        text += *content;
        text += u"\n";
    }
    return text;
}

cWString cPanelStoryboardDrawing::GetDurationText() const {
    if (mDrawing == nullptr)
        return cWString();
    // Both ends count: a clip marked in at frame 10 and ending at frame 33 lasts 24 frames.
    const int32_t frames = mDrawing->GetEndFrame() - mDrawing->GetMarkInFrame() + 1;
    if (GetFrameDisplayMode() != 1)
        return cWString::Format(u"%d", frames);
    const cStoryboard* document = mDrawing->GetStoryboard();
    cWString code = FormatTimeCode(frames, document != nullptr ? document->GetFrameRate() : 30.0);
    // Leading empty groups go while the code stays readable: 00:00:01:12 shows as 01:12.
    while (code.Length() >= 6 && code.EqualsNoCase(cWString(u"00:"), 3))
        code.Remove(0, 3);
    return code;
}

// ---- Layout --------------------------------------------------------------------------------------------------------

void cPanelStoryboardDrawing::LayoutStacked(bool withTexts) {
    if (mWindow == nullptr)
        return;
    // Starting from an empty window means that marks, text boxes and colours of an earlier state
    // need no separate removal. It also drops the picture, which BuildHeader puts back or marks as
    // pending.
    cAIRequester::RemoveAllGadgets(mWindow);
    BuildShotStartMarks(false);
    BuildShotEndMarks(false);
    const int32_t tw = ThumbnailWidthUnits();
    const int32_t th = ThumbnailHeightUnits();
    // Measured in units from a margin of 10. The extra 8 and 25 leave 4 units around the thumbnail
    // on each side and 17 for the strip: a thumbnail of 256 x 144 gets a header of 264 x 169.
    const cIntRect header = Rect(10, 10, tw + 8, th + 25);
    BuildHeader(header);
    if (!withTexts)
        return;
    // The texts start 2 units below the header and reach down to 11 units above the inner bottom,
    // but never get less than 60. With the header of 169 and an inner height of 500, they start at
    // 181 and are 308 high. In a window too low for that, they run past its bottom.
    cIntRect texts = Rect(header.x, header.y + header.height + 2, header.width, 60);
    const int32_t bottom = UiUnscale(mWindow->mInnerHeight) - 11;
    if (bottom - texts.y >= 60)
        texts.height = bottom - texts.y;
    BuildTexts(texts, false);
}

void cPanelStoryboardDrawing::LayoutSideBySide() {
    if (mWindow == nullptr)
        return;
    cAIRequester::RemoveAllGadgets(mWindow);
    BuildShotStartMarks(true);
    BuildShotEndMarks(true);
    const int32_t tw = ThumbnailWidthUnits();
    const int32_t th = ThumbnailHeightUnits();
    const cIntRect header = Rect(10, 10, tw + 8, th + 25);
    BuildHeader(header);
    // The same rule turned on its side: the texts stand 3 units right of the header, share its
    // height and take the remaining width, with 60 as the least.
    cIntRect texts = Rect(header.x + header.width + 3, header.y, 60, header.height);
    const int32_t right = UiUnscale(mWindow->mInnerWidth) - 11;
    if (right - texts.x >= 60)
        texts.width = right - texts.x;
    BuildTexts(texts, true);
}

void cPanelStoryboardDrawing::BuildHeader(const cIntRect& rect) {
    if (mWindow == nullptr || mDrawing == nullptr)
        return;
    // The strip holds three gadgets: the position at the left, the duration at the right and the
    // title in what is left between them. The picture fills the rest of the rectangle below.
    const cWString position = GetPositionText(false);
    const cWString duration = GetDurationText();
    const int32_t wp = UiUnscaleCeil(GetTextWidth(position));
    const int32_t wd = UiUnscaleCeil(GetTextWidth(duration));
    // The duration gadget is at least 28 wide however short the text, which keeps it large enough
    // to click; its release hides or shows the clip.
    int32_t bd = wd <= 20 ? 28 : wd + 8;
    int32_t bp = wp + 8;
    // Texts 40 and 30 wide give bd = 38, bp = 48 and a need of 103. The position's own 8 units of
    // padding are not in the sum, so at exactly this width the title has 17 units left.
    const int32_t need = wp + bd + 25;
    if (rect.width < need) {
        // The shortage is shared equally by the two outer gadgets. For a width of 83 and the need
        // of 103, each gives up 10: 38 and 28 remain, and the title keeps its 17. Once one reaches
        // the floor of 4, the title starts to shrink, down to 1.
        const int32_t shrink = (need - rect.width) / 2;
        bp = std::max(4, bp - shrink);
        bd = std::max(4, bd - shrink);
    }
    PlaceInvertedText(mWindow, kPositionGadget, Rect(rect.x, rect.y, bp, kStrip), position);
    PlaceInvertedText(mWindow, kDurationGadget, Rect(rect.x + rect.width - bd, rect.y, bd, kStrip), duration);
    PlaceInvertedText(mWindow, kTitleGadget, Rect(rect.x + bp, rect.y, std::max(rect.width - bp - bd, 1), kStrip),
                      mDrawing->GetTitle(true));
    // Only the title shows the hidden state in the strip. The duration stays enabled, since it is
    // the gadget that brings the clip back.
    mWindow->EnableGadget(kTitleGadget, mDrawing->IsHidden() ? 0 : 1);
    PlaceInvertedText(mWindow, kPictureGadget, Rect(rect.x, rect.y + kStrip, rect.width, rect.height - kStrip),
                      cWString());
    // The title and the picture report their presses (the drag, the context menu) before their releases; the picture
    // takes the right button too.
    mWindow->SetGadgetHoldReport(kTitleGadget, true);
    mWindow->SetGadgetHoldReport(kPictureGadget, true);
    mWindow->SetGadgetRightButton(kPictureGadget, true);

    const bool selected = mDrawing->IsSelected();
    // ClearGadgetColor in the helper makes this work in both directions, whatever colour the
    // gadget had before.
    SetSelectedColor(mWindow, kPositionGadget, selected);
    SetSelectedColor(mWindow, kDurationGadget, selected);
    SetSelectedColor(mWindow, kPictureGadget, selected);
    // Being current wins over being selected for the title, while the other three gadgets still
    // show the selection. A clip that is both can thus be recognised.
    if (mDrawing->IsCurrent())
        mWindow->SetGadgetColor(kTitleGadget, kCurrentTitleColor, 0);
    else
        SetSelectedColor(mWindow, kTitleGadget, selected);

    // With a cached thumbnail the picture appears at once. Without one, or when no image could be
    // made, the flag leaves the work to a later tick, and the layout itself does not wait for a
    // thumbnail.
    if (mDrawing->GetCachedThumbnail() != nullptr) {
        if (cRGBABlock* image = MakeThumbnailImage())
            cAIRequester::SetGadgetImage(mWindow, kPictureGadget, image, 0);
        else
            mThumbnailPending = 1;
    } else {
        mThumbnailPending = 1;
    }
}

void cPanelStoryboardDrawing::BuildTexts(const cIntRect& rect, bool horizontal) {
    if (mDrawing == nullptr)
        return;
    if (horizontal) {
        // The action and dialog sizes are fractions of the rectangle, and the note takes the rest.
        // With a width of 400 and fractions of 0.25, the boxes are 100 and 100 wide, with gaps of
        // 3, and the note starts at 206 and gets 194.
        const int32_t actionWidth = std::max(30, int32_t(mDrawing->GetActionSize() * rect.width));
        const int32_t dialogWidth = std::max(30, int32_t(mDrawing->GetDialogSize() * rect.width));
        const cIntRect action = Rect(rect.x, rect.y, actionWidth, rect.height);
        const cIntRect dialog = Rect(action.x + action.width + 3, rect.y, dialogWidth, rect.height);
        cIntRect note = Rect(dialog.x + dialog.width + 3, rect.y, 30, rect.height);
        if (rect.x + rect.width - note.x >= 30)
            note.width = rect.x + rect.width - note.x;
        BuildActionBox(action);
        BuildDialogBox(dialog);
        BuildNoteBox(note);
        return;
    }
    // Stacked boxes touch each other, and none goes below 15, the height of a label. For a height
    // of 300 and fractions of 0.25, action and dialog get 75 each and the note 150. When the
    // fractions use up the height, the note still gets its 15 and runs past the rectangle.
    const int32_t actionHeight = std::max(15, int32_t(mDrawing->GetActionSize() * rect.height));
    const int32_t dialogHeight = std::max(15, int32_t(mDrawing->GetDialogSize() * rect.height));
    const cIntRect action = Rect(rect.x, rect.y, rect.width, actionHeight);
    const cIntRect dialog = Rect(rect.x, action.y + action.height, rect.width, dialogHeight);
    cIntRect note = Rect(rect.x, dialog.y + dialog.height, rect.width, 15);
    if (rect.y + rect.height - note.y >= 15)
        note.height = rect.y + rect.height - note.y;
    BuildActionBox(action);
    BuildDialogBox(dialog);
    BuildNoteBox(note);
}

namespace {

// A text box: its label at the top, 15 high, and the clip's text below it when at least 5 remain.
void BuildTextBox(cAIRequester* window, const cStoryboard::cDrawing* drawing, const cIntRect& rect, int32_t labelId,
                  uint32_t labelText, int32_t fieldId, const cWString& text) {
    if (window == nullptr)
        return;
    // The label is built whatever the height; the field may be absent, so code that addresses a
    // field by its id cannot assume that it exists.
    window->AddText(labelId, Rect(rect.x, rect.y, rect.width, 15), PaneText(labelText), true);
    // The lock decides here whether the field is built for editing. HandleEvent tests it once more
    // when the field reports, because the document can be locked while the field is on show.
    if (rect.height - 15 >= 5)
        window->AddMultiLineText(fieldId, Rect(rect.x, rect.y + 15, rect.width, rect.height - 15), text,
                                 !IsLocked(drawing));
}

} // namespace

void cPanelStoryboardDrawing::BuildDialogBox(const cIntRect& rect) {
    if (mDrawing != nullptr)
        BuildTextBox(mWindow, mDrawing, rect, kDialogLabel, kTextDialog, kDialogField, mDrawing->GetDialog());
}

void cPanelStoryboardDrawing::BuildActionBox(const cIntRect& rect) {
    if (mDrawing != nullptr)
        BuildTextBox(mWindow, mDrawing, rect, kActionLabel, kTextAction, kActionField, mDrawing->GetAction());
}

void cPanelStoryboardDrawing::BuildNoteBox(const cIntRect& rect) {
    if (mDrawing != nullptr)
        BuildTextBox(mWindow, mDrawing, rect, kNoteLabel, kTextNote, kNoteField, mDrawing->GetNote());
}

// ---- Shot marks ----------------------------------------------------------------------------------------------------

cRGBABlock* cPanelStoryboardDrawing::MakeCornerImage(uint32_t paneColor, int32_t kind) {
    // The kind picks the corner that is cut away: 0 top left, 1 top right, 2 bottom right, 3
    // bottom left. The triangle outside the cut gets the view's background, so the pane looks
    // bevelled. The caller owns the image.
    const int32_t n = UiScale(kCorner);
    auto* image = new cRGBABlock(n, n);
    if (!image->HasPixels())
        return image;
    const cRGBAPixel background = Pixel(ViewBackgroundColor());
    const cRGBAPixel light = Pixel(AddToAll(paneColor, 64));
    const cRGBAPixel dark = Pixel(AddToRgb(paneColor, -64));
    // For kind 0 and n = 10, row 0 fills x = 0..8 and puts the edge at x = 9, while row 9 fills
    // nothing and has its edge at x = 0. The pixels inside the cut are not written.
    for (int32_t y = 0; y < n; ++y) {
        cRGBAPixel* row = image->Row(y);
        for (int32_t x = 0; x < n; ++x) {
            bool fill = false;
            switch (kind) {
            case 0:
                fill = x <= n - 2 - y;
                break;
            case 1:
                fill = x > y;
                break;
            case 2:
                fill = x >= n - y;
                break;
            default:
                fill = x < y;
                break;
            }
            if (fill)
                row[x] = background;
        }
        // One edge pixel per row, right beside the filled part. The top corners get the light
        // shade and the bottom ones the dark shade, like a raised edge lit from above.
        switch (kind) {
        case 0:
            row[n - 1 - y] = light;
            break;
        case 1:
            row[y] = light;
            break;
        case 2:
            row[n - 1 - y] = dark;
            break;
        default:
            row[y] = dark;
            break;
        }
    }
    return image;
}

void cPanelStoryboardDrawing::BuildShotStartMarks(bool horizontal) {
    // A clip that is alone in its shot is both first and last, so it gets the start marks and the
    // end marks together.
    if (mWindow == nullptr || mDrawing == nullptr || !mDrawing->IsFirstInShot())
        return;
    const int32_t n = UiScale(kCorner);
    const int32_t stripe = UiScale(2);
    const int32_t w = mWindow->mInnerWidth;
    const int32_t h = mWindow->mInnerHeight;
    // The corners are drawn for the background the window has at this moment. A later
    // UpdateBackground does not rebuild them; a new Layout does.
    const uint32_t pane = mWindow->mBackgroundColor;
    // Top left is cut in both arrangements. The second corner and the stripe then mark the top
    // edge for the side-by-side layout and the left edge for the stacked one.
    PlaceImage(mWindow, kStartCornerA, 0, 0, MakeCornerImage(pane, 0));
    if (horizontal) {
        PlaceImage(mWindow, kStartCornerB, w - n, 0, MakeCornerImage(pane, 1));
        PlaceImage(mWindow, kStartStripe, 0, 0, SolidImage(w, stripe, ViewBackgroundColor()));
    } else {
        PlaceImage(mWindow, kStartCornerB, 0, h - n, MakeCornerImage(pane, 3));
        PlaceImage(mWindow, kStartStripe, 0, 0, SolidImage(stripe, h, ViewBackgroundColor()));
    }
}

void cPanelStoryboardDrawing::BuildShotEndMarks(bool horizontal) {
    if (mWindow == nullptr || mDrawing == nullptr || !mDrawing->IsLastInShot())
        return;
    const int32_t n = UiScale(kCorner);
    const int32_t stripe = UiScale(2);
    const int32_t w = mWindow->mInnerWidth;
    const int32_t h = mWindow->mInnerHeight;
    const uint32_t pane = mWindow->mBackgroundColor;
    // The mirror image of the start marks: the bottom edge side by side, the right edge when
    // stacked. Positions are in pixels and count back from the inner size, so the marks have to be
    // built again after a resize.
    if (horizontal) {
        PlaceImage(mWindow, kEndCornerA, 0, h - n, MakeCornerImage(pane, 3));
        PlaceImage(mWindow, kEndCornerB, w - n, h - n, MakeCornerImage(pane, 2));
        PlaceImage(mWindow, kEndStripe, 0, h - stripe, SolidImage(w, stripe, ViewBackgroundColor()));
    } else {
        PlaceImage(mWindow, kEndCornerA, w - n, 0, MakeCornerImage(pane, 1));
        PlaceImage(mWindow, kEndCornerB, w - n, h - n, MakeCornerImage(pane, 2));
        PlaceImage(mWindow, kEndStripe, w - stripe, 0, SolidImage(stripe, h, ViewBackgroundColor()));
    }
}

// ---- The picture ---------------------------------------------------------------------------------------------------

void cPanelStoryboardDrawing::DimHiddenThumbnail(cRGBABlock& image) {
    if (!image.HasPixels())
        return;
    // Changes the image in place, which is why the callers pass a copy or a freshly rendered
    // frame, never the clip's own thumbnail.
    for (int32_t y = 0; y < image.Height(); ++y)
        ScaleSpanByOpacity(image.Row(y), image.Width(), 64);
    // The cross runs through the centres of the corner pixels, hence the size less 1: in an image
    // 256 wide, the last column is 255.
    const double w = image.Width() - 1;
    const double h = image.Height() - 1;
    const cRGBAPixel black = Pixel(0xFF000000u);
    FillCapsule(&image, 0, 0, 1, w, h, 1, black);
    FillCapsule(&image, 0, h, 1, w, 0, 1, black);
}

cRGBABlock* cPanelStoryboardDrawing::MakeThumbnailImage() {
    if (mDrawing == nullptr)
        return nullptr;
    // The clip may have to make or update its thumbnail for this size, and it can come back with
    // none. The callers treat a null result as "no picture yet".
    cRGBABlock* thumbnail = mDrawing->GetThumbnail(mThumbnailWidth, mThumbnailHeight);
    if (thumbnail == nullptr || !thumbnail->HasPixels())
        return nullptr;
    // The camera path and the dimming are painted on a copy. Painted on the clip's thumbnail
    // itself, they would pile up with each refresh. The copy belongs to the caller, who hands it
    // to a gadget or deletes it.
    cRGBABlock* image = cRGBABlock::Clone(thumbnail);
    if (image == nullptr)
        return nullptr;
    DrawThumbnailCameraPath(*image, mDrawing->GetContent());
    if (mDrawing->IsHidden())
        DimHiddenThumbnail(*image);
    return image;
}

void cPanelStoryboardDrawing::RefreshThumbnail() {
    if (mWindow == nullptr || !mWindow->mOpen || !mWindow->HasGadget(kPictureGadget)) {
        // A closed window needs no picture. The request can be dropped, because opening runs
        // Layout, which sets the picture or raises the flag again.
        mThumbnailPending = 0;
        return;
    }
    cRGBABlock* image = MakeThumbnailImage();
    cRGBABlock* shown = cAIRequester::GetGadgetImage(mWindow, kPictureGadget, false);
    if (image != nullptr && shown != nullptr && shown->Width() == image->Width() &&
        shown->Height() == image->Height()) {
        // With equal sizes the pixels go into the image the gadget already holds, and the new one
        // is deleted. After a preview the sizes can differ, since preview frames have the camera's
        // proportions; then the gadget gets the new image instead.
        image->CopyTo(shown);
        delete image;
        mWindow->RedrawGadget(kPictureGadget);
    } else if (image != nullptr) {
        cAIRequester::SetGadgetImage(mWindow, kPictureGadget, image, 0);
    }
    mThumbnailPending = 0;
}

void cPanelStoryboardDrawing::PlayPreviewFrame() {
    if (mWindow == nullptr || !mWindow->mOpen || mDrawing == nullptr || mDrawing->GetContent() == nullptr)
        return;
    cStoryboard* document = mDrawing->GetStoryboard();
    if (document == nullptr)
        return;
    const int32_t frames = mDrawing->GetEndFrame() - mDrawing->GetMarkInFrame() + 1;
    const double fps = document->GetFrameRate() > 0 ? document->GetFrameRate() : 30.0;
    // Time in seconds within the clip's content, starting at the mark-in. For a mark-in of 12, 48
    // frames and 24 per second, a preview begun 5 seconds ago shows 0.5 + fmod(5, 2) = 1.5.
    double t = mDrawing->GetMarkInFrame() / fps;
    // A clip of a single frame stands still at its mark-in; this also keeps fmod away from a
    // length of zero or less.
    if (frames >= 2)
        t += std::fmod(Now() - mPreviewStart, frames / fps);
    const cStoryboardCamera& camera = document->GetCamera();
    const double aspect = camera.pixelAspectRatio > 0 ? camera.pixelAspectRatio : 1.0;
    // The shape of the camera picture as seen on screen, with 1 as the fallback for a camera
    // without size.
    const double r = camera.width > 0 && camera.height > 0 ? camera.width / (camera.height * aspect) : 1.0;
    const double w = mThumbnailWidth;
    const double h = mThumbnailHeight;
    int32_t pw = 0;
    int32_t ph = 0;
    // Fits that shape into the thumbnail's box. A square camera in 256 x 144 has 1 against 1.78,
    // so the height decides and the frame is 144 x 144.
    if (r > w / h) {
        pw = int32_t(std::ceil(w));
        ph = int32_t(std::ceil(w / r));
    } else {
        pw = int32_t(std::ceil(h * r));
        ph = int32_t(std::ceil(h));
    }
    auto* image = new cRGBABlock(std::max(pw, 1), std::max(ph, 1));
    if (!image->HasPixels()) {
        delete image;
        return;
    }
    const double rate = camera.frameRate > 0 ? camera.frameRate : fps;
    mDrawing->RenderCamera(rate, 0, *image, t, false, 0);
    // Full alpha comes before the dimming, so that whatever the dimming does to the pixels is left
    // standing.
    image->SetAlpha(255);
    if (mDrawing->IsHidden())
        DimHiddenThumbnail(*image);
    cAIRequester::SetGadgetImage(mWindow, kPictureGadget, image, 0);
}

// ---- Events --------------------------------------------------------------------------------------------------------

namespace {

// A window and its serial: whether the window (and so its pane) is still there after a call that may rebuild the
// panel.
struct cPaneWindowRef {
    // The address alone is not enough: a new window may be created where the deleted one was. The
    // serial tells them apart, and it is read only after IsRequesterValid has accepted the
    // pointer.
    cAIRequester* window = nullptr;
    int32_t serial = 0;
    explicit cPaneWindowRef(cAIRequester* w) : window(w), serial(w != nullptr ? w->mSerial : 0) {}
    bool Alive() const { return window != nullptr && IsRequesterValid(window) && window->mSerial == serial; }
};

int32_t Modifiers(const void* event) {
    return event != nullptr ? static_cast<const cAIPointerEvent*>(event)->modifiers : 0;
}

} // namespace

int64_t cPanelStoryboardDrawing::PaneEventCallback(cAIRequester* window, uint32_t code, void* event) {
    // Null while the window is being created, and again after the pane has let go of it. In both
    // cases there is nothing to call.
    auto* pane = static_cast<cPanelStoryboardDrawing*>(cAIRequester::GetUserData(window));
    if (pane == nullptr || code == 99) // 99: the toolkit asks before it deletes the window; it may
        return 1;
    auto* pointer = static_cast<cAIPointerEvent*>(event);
    switch (code) {
    case kEventPress:
        if (pointer != nullptr && (pointer->modifiers & kAlt) != 0) {
            // The flag claims the whole gesture. Until the release, the held events go to the view
            // even when Alt is let go, and HandleEvent sees neither the press nor the release, so
            // nothing is selected or dragged.
            pane->mPanDragging = true;
            ViewBeginPanDrag(pane->mView, pointer);
            // Answered non-zero: the moves (209) and the release follow.
            return 1;
        }
        break;
    case kEventHeld:
        if (pane->mPanDragging) {
            ViewPanDrag(pane->mView, pointer);
            return 0;
        }
        break;
    case kEventRelease:
    // A release outside the gadget has to end the pan as well, or later held events would go on
    // scrolling the view.
    case kEventReleaseOutside:
        if (pane->mPanDragging) {
            pane->mPanDragging = false;
            ViewEndPanDrag(pane->mView, pointer);
            return 0;
        }
        break;
    case kEventWheel:
        ViewScrollWheel(pane->mView, pointer);
        return kTaken;
    default:
        break;
    }
    // Must stay the last use of the pane here, since HandleEvent can delete it.
    return pane->HandleEvent(window, code, event);
}

int64_t cPanelStoryboardDrawing::HandleEvent(cAIRequester* window, uint32_t code, void* event) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(event);
    const int32_t gadget = pointer != nullptr ? pointer->gadget : 0;
    switch (code) {
    case kEventGoing:
        // The window takes its pane with it. mWindow is cleared before the delete, so that the
        // destructor does not reach for a window that is on its way out.
        if (window == mWindow) {
            cAIRequester::SetUserData(window, nullptr); // its last events must not find the pane
            mWindow = nullptr;
            delete this;
        }
        return 1;
    case kEventMoved: {
        const auto* move = static_cast<const cAIMoveEvent*>(event);
        if (move == nullptr)
            return 0;
        // Compared with the inner corner stored by PressTitle. From x = 100, a position of 110 is
        // still a click and 111 is a move. The count never goes down during a drag, so returning
        // to the start does not turn a move back into a click.
        if (std::abs(move->x - mDragStartX) > kDragSlop || std::abs(move->y - mDragStartY) > kDragSlop)
            ++mMoveCount;
        // The view hears of each move, even below the slop, with drop false; the final call with
        // drop true comes from the end of the drag.
        ViewDragPane(mView, this, move->control, false);
        return 0;
    }
    case kEventEmptyPress:
        if (pointer != nullptr)
            PressEmpty(*pointer);
        return 0;
    case kEventResized:
        if (mWindow != nullptr && mWindow->mOpen)
            Layout();
        return 0;
    case kEventDragEnded: {
        const auto* move = static_cast<const cAIMoveEvent*>(event);
        // mMoveCount is left standing here on purpose of order: the title's release reads it to
        // tell a drop from a click, and clears it.
        if (mMoveCount > 0)
            ViewDragPane(mView, this, move != nullptr && move->control, true);
        else
            ViewSetRelayoutPending(mView);
        return 0;
    }
    case kEventOpened:
        // An answer of 0 would refuse the opening, and the closing below.
        Layout();
        return 1;
    case kEventClosed:
        if (mWindow != nullptr)
            cAIRequester::RemoveAllGadgets(mWindow);
        return 1;
    case kEventPointerOver:
        // The preview starts anew only for a pointer that was away longer than the grace time.
        // Left at 10.0 and back at 10.15, it runs on; back at 10.3, it begins at the mark-in.
        // Testing mHovering keeps repeated reports from restarting it.
        if (mHovering == 0 && Now() >= mHoverGraceEnd)
            mPreviewStart = Now();
        mHovering = 1;
        return 0;
    case kEventPointerLeft:
        mHovering = 0;
        mHoverGraceEnd = Now() + kHoverGrace;
        // The preview's last frame is still on the gadget, so the thumbnail has to be put back
        // once the grace time is over.
        mThumbnailPending = 1;
        return 0;
    case kEventPress:
        if (pointer == nullptr)
            return 0;
        // Answered non-zero: the release follows. The pane may be gone after either press.
        if (gadget == kTitleGadget)
            PressTitle();
        else if (gadget == kPictureGadget)
            PressPicture(*pointer);
        return 1;
    case kEventRelease:
        switch (gadget) {
        case kTitleGadget:
            // The release that ends a drag of the pane is the drop, not a click on the title: the moved clip stays
            // where it is in the undo history, on top.
            if (mMoveCount > 0) {
                mMoveCount = 0;
                break;
            }
            ReleaseTitle(Modifiers(event));
            break;
        case kDurationGadget:
            ToggleHidden();
            break;
        case kPictureGadget:
            // The release of the button that opened the context menu selects nothing.
            if (pointer != nullptr && (pointer->buttons & kRightButton) == 0)
                ReleasePicture(Modifiers(event));
            break;
        case kDialogField:
            // The clip takes the text when the field reports its release; until then, the typed
            // text exists only in the gadget.
            if (mDrawing != nullptr && !IsLocked(mDrawing))
                mDrawing->SetDialog(cAIRequester::GetMultiLineText(mWindow, kDialogField));
            break;
        case kActionField:
            if (mDrawing != nullptr && !IsLocked(mDrawing))
                mDrawing->SetAction(cAIRequester::GetMultiLineText(mWindow, kActionField));
            break;
        case kNoteField:
            if (mDrawing != nullptr && !IsLocked(mDrawing))
                mDrawing->SetNote(cAIRequester::GetMultiLineText(mWindow, kNoteField));
            break;
        default:
            break;
        }
        return 0;
    case kEventTick:
        if (mDrawing == nullptr)
            return 0;
        // While the preview runs, the flag is raised with each tick, so the first tick after it
        // repaints the thumbnail even if that thumbnail has not changed.
        if (mHovering != 0 || Now() < mHoverGraceEnd) {
            PlayPreviewFrame();
            mThumbnailPending = 1;
        } else if (mThumbnailPending != 0 || mDrawing->IsThumbnailStale()) {
            RefreshThumbnail();
        }
        return 0;
    case kEventHelp:
        // The long text is put together on request, so it shows the clip's present numbers and
        // texts. The picture is left out.
        if (pointer != nullptr && gadget != kPictureGadget && mWindow != nullptr && mWindow->HasGadget(gadget))
            mWindow->SetGadgetHelp(gadget, GetPositionText(true), cWString());
        return 0;
    default:
        // The toolkit reads 0 as a refusal (of new bounds, for one).
        return 1;
    }
}

void cPanelStoryboardDrawing::PressEmpty(const cAIPointerEvent& event) {
    cStoryboard* document = mDrawing != nullptr ? mDrawing->GetStoryboard() : nullptr;
    if (document == nullptr)
        return;
    const bool ctrl = (event.modifiers & kCtrl) != 0;
    // With Ctrl held, a double-click is treated like a single one and falls through to the shot's
    // toggle below.
    if (event.doubleClick && !ctrl) {
        SelectAllDrawings(document);
        return;
    }
    if (ctrl) {
        const cShot* shot = mDrawing->mShot;
        // Ctrl toggles the shot as a whole: if one clip is missing, all are selected, and only a
        // fully selected shot is deselected.
        bool all = true;
        for (int32_t i = 0; i < shot->CountDrawings(); ++i)
            all = all && shot->GetDrawing(i)->IsSelected();
        if (!all) {
            // The mode is entered before the clips are marked, since entering it afterwards would
            // drop the marks just set.
            EnterClipSelection();
            for (int32_t i = 0; i < shot->CountDrawings(); ++i)
                shot->GetDrawing(i)->Select();
        } else {
            for (int32_t i = 0; i < shot->CountDrawings(); ++i)
                shot->GetDrawing(i)->mSelected = 0;
        }
        RequestPanelRefresh();
        return;
    }
    // A plain press beside the gadgets gives up the clip selection, but leaves another kind of
    // selection alone.
    if (ClipSelectionActive())
        SetSelectionKind(kSelectionNone);
}

void cPanelStoryboardDrawing::PressPicture(const cAIPointerEvent& event) {
    if ((event.buttons & kRightButton) != 0) {
        // The menu can delete the pane, so nothing may follow it here. HandleEvent, too, goes
        // straight to its return after the press.
        ShowContextMenu();
        return;
    }
    if (event.doubleClick) {
        // The layer panel's timeline tab.
        nTimelineMenus::Hooks().RunAction("OpenTimeLinePanel");
        return;
    }
    if ((event.modifiers & kCtrl) != 0 && mDrawing != nullptr) {
        // Read before the clip selection is entered, because entering can change the answer.
        const bool was = mDrawing->IsSelected();
        EnterClipSelection();
        mDrawing->mSelected = was ? 0 : 1;
        Layout();
    }
}

void cPanelStoryboardDrawing::ReleaseTitle(int32_t modifiers) {
    cStoryboard* document = mDrawing != nullptr ? mDrawing->GetStoryboard() : nullptr;
    if (document == nullptr)
        return;
    cDrawing* drawing = mDrawing;
    // Runs while the formerly current clip is still current, before the activation below changes
    // that.
    if ((modifiers & kShift) != 0)
        SelectDrawingRange(document, drawing);
    // Making the clip current may rebuild the panel and so delete this pane: only locals from here on.
    document->ActivateDrawing(drawing);
    if ((modifiers & kCtrl) != 0)
        SelectDrawingRange(document, drawing);
}

void cPanelStoryboardDrawing::ReleasePicture(int32_t modifiers) {
    cStoryboard* document = mDrawing != nullptr ? mDrawing->GetStoryboard() : nullptr;
    if (document == nullptr)
        return;
    cDrawing* drawing = mDrawing;
    if ((modifiers & kShift) != 0) {
        SelectDrawingRange(document, drawing);
        document->ActivateDrawing(drawing);
        return;
    }
    // The current clip joins the selection together with the pressed one, and both are marked
    // before the activation, after which the pane may no longer exist.
    if ((modifiers & kCtrl) != 0) {
        EnterClipSelection();
        if (cDrawing* current = document->GetCurrentDrawing())
            current->Select();
        drawing->Select();
        document->ActivateDrawing(drawing);
        return;
    }
    EnterClipSelection();
    // Clears the other clips directly through their flag, which keeps the input mode in place.
    for (cDrawing* other : AllDrawings(document))
        if (other != drawing)
            other->mSelected = 0;
    // For the clip that is already current, the mark is set and the panel refreshed from here; any
    // other clip goes through activation.
    if (drawing->IsCurrent()) {
        drawing->Select();
        RequestPanelRefresh();
    } else {
        document->ActivateDrawing(drawing);
    }
}

void cPanelStoryboardDrawing::ToggleHidden() {
    cStoryboard* document = mDrawing != nullptr ? mDrawing->GetStoryboard() : nullptr;
    if (document == nullptr)
        return;
    // The view is copied first, since the pane's members may be out of reach after HideDrawing.
    // The lock is not consulted: hiding stays available in a locked document, from the duration
    // gadget and from the menu.
    cPanelStoryboardView* view = mView;
    document->HideDrawing(mDrawing, !mDrawing->IsHidden());
    ViewResetTracking(view);
    RequestPanelRefresh();
}

void cPanelStoryboardDrawing::PressTitle() {
    cStoryboard* document = mDrawing != nullptr ? mDrawing->GetStoryboard() : nullptr;
    if (document == nullptr || mWindow == nullptr)
        return;
    // On the toolkit's clock, as its own double-clicks.
    const double now = ToolkitNow();
    // The stored time starts at -1e30, so the first press always lands here as a single one. It is
    // kept outside the panes because the release of the first click may rebuild the panel, and a
    // member would be gone by the second.
    if (now - gLastTitlePress >= GetDoubleClickSeconds()) {
        // The drag is refused without storing the time, so in a locked document a second press
        // does not turn into a rename. The release still follows and makes the clip current.
        if (document->IsLocked()) {
            nToolkit::Hooks().PlayFeedbackSound(2);
            return;
        }
        gLastTitlePress = now;
        cAIRequester::BringToFront(mWindow, false);
        // Takes the shot marks off for the drag. The call works by number, so a gadget whose id
        // lies between these two would go as well.
        mWindow->RemoveGadgetRange(kStartCornerA, kEndCornerB);
        // Count and start position are set before the drag begins, because its first move event
        // already compares against them.
        mMoveCount = 0;
        mDragStartX = mWindow->mX + mWindow->mInnerLeft;
        mDragStartY = mWindow->mY + mWindow->mInnerTop;
        // The drag reports its moves and its end to this pane (108, 124); the pane may be gone when it returns.
        BeginRequesterDrag(mWindow);
        return;
    }
    // Forgets the pair of presses, so a third quick press starts a new drag instead of another
    // rename.
    gLastTitlePress = -1e30;
    cDrawing* drawing = mDrawing;
    // Taken before the activation: afterwards, mWindow could only be read from a pane that may be
    // deleted.
    const cPaneWindowRef ref(mWindow);
    document->ActivateDrawing(drawing);
    if (document->IsLocked() || !ref.Alive())
        return;
    cAIInlineEditor editor;
    editor.Init(drawing->GetTitle(true));
    editor.mWidth = kRenameWidth;
    editor.Open(mWindow, kTitleGadget, 0);
    // The rename applies to whichever clip is current, hence the check that it is still this one.
    // Only the pointer is compared, and the pane itself is no longer used.
    if (!editor.WasCancelled() && document->GetCurrentDrawing() == drawing)
        RenameCurrentClip(editor.mText);
}

// ---- The context menu ----------------------------------------------------------------------------------------------

namespace {

void AddPaneItem(cAIMenu& menu, uint32_t text, int32_t id, uint32_t flags, const char* action) {
    // Each entry is added with its slashes escaped, so a slash in a translated text does not open
    // a submenu.
    menu.AddItem(PaneText(text), id, flags | kMenuItemEscapeSlash, action, nullptr);
}

} // namespace

void cPanelStoryboardDrawing::BuildContextMenu(cAIMenu& menu) {
    if (mDrawing == nullptr)
        return;
    cStoryboard* document = mDrawing->GetStoryboard();
    // Holds a menu flag, not a truth value: kMenuItemDisabled in a locked document and 0
    // otherwise, so it can be passed straight on as an entry's flags.
    const uint32_t locked = IsLocked(mDrawing) ? kMenuItemDisabled : 0;
    const bool active = ClipSelectionActive();
    const uint32_t needsSelection = active ? 0 : kMenuItemDisabled;
    // Pasting needs storyboard clips on the clipboard and an unlocked document; the first failing
    // condition disables the entry.
    const uint32_t paste = GetClipboardKind() == kClipboardKindStoryboardClips ? locked : kMenuItemDisabled;

    AddPaneItem(menu, 9580220, kMenuRename, locked, "RenameClip");
    menu.AddSeparator();
    AddPaneItem(menu, 9580225, kMenuHide, mDrawing->IsHidden() ? kMenuItemMarked : 0, "HideClip");
    menu.AddSeparator();
    AddPaneItem(menu, 9580221, kMenuNewClip, locked, "NewClip");
    AddPaneItem(menu, 9580222, kMenuNewClipBefore, locked, "NewClipBefore");
    AddPaneItem(menu, 9580223, kMenuDeleteClip, locked, "DeleteClip");
    AddPaneItem(menu, 9580224, kMenuDuplicateClip, locked, "DuplicateClip");
    menu.AddSeparator();
    AddPaneItem(menu, 9580230, kMenuNewShot, locked, "NewScene");
    AddPaneItem(menu, 9580231, kMenuNewShotBefore, locked, "NewSceneBefore");
    AddPaneItem(menu, 9580232, kMenuDeleteShot, locked, "DeleteScene");
    AddPaneItem(menu, 9580233, kMenuDuplicateShot, locked, "DuplicateScene");
    menu.AddSeparator();
    AddPaneItem(menu, 9580240, kMenuSelectClip, 0, "SelectClip");
    AddPaneItem(menu, 9580241, kMenuSelectShot, 0, "SelectSceneClips");
    AddPaneItem(menu, 10080243, kMenuSelectColor, 0, "SelectColorClips");
    AddPaneItem(menu, 9580242, kMenuSelectAll, 0, "SelectAllClips");
    // Cutting needs both an active clip selection and an unlocked document, whereas copying
    // changes nothing and asks for the selection alone.
    AddPaneItem(menu, 9580250, kMenuCut, active ? locked : kMenuItemDisabled, "Cut");
    AddPaneItem(menu, 9580251, kMenuCopy, needsSelection, "Copy");
    AddPaneItem(menu, 9580252, kMenuPaste, paste, "Paste");
    AddPaneItem(menu, 9580253, kMenuPasteAfter, paste, nullptr);
    menu.AddSeparator();
    const cLayerColorGroups* groups = document != nullptr ? document->GetColorGroups() : nullptr;
    if (locked != 0 || groups == nullptr) {
        AddPaneItem(menu, kTextColorMenu, kMenuColorBase, kMenuItemDisabled, nullptr);
    } else {
        cAIMenu colors;
        nTimelineMenus::Hooks().FillColorGroupMenu(*groups, colors, mDrawing->GetColorIdx(), kMenuColorBase);
        // The submenu's title is one level, whatever it holds.
        cWString title = PaneText(kTextColorMenu);
        // Replaces each '/' with the escaped form, since PushPath would otherwise read "a/b" as
        // two levels. The search goes on behind the replaced place, and the length stays the same.
        for (int32_t at = title.FindChar(u'/'); at >= 0; at = title.FindChar(u'/', at + 1))
            title.ResizeBuffer(title.Length())[at] = kMenuEscapedSlash;
        menu.PushPath(title);
        menu.AddItemsWhole(colors);
        menu.PopPath();
    }
    menu.AddSeparator();
    AddPaneItem(menu, 9580254, kMenuNewFromSelection, needsSelection, "StoryboardNewFromSelectedDrawings");
}

void cPanelStoryboardDrawing::ShowContextMenu() {
    cAIMenu menu;
    BuildContextMenu(menu);
    // The popup lets time pass in which the panel may be rebuilt. The check after it prevents
    // running the chosen entry on a deleted pane; a negative id means that nothing was chosen.
    const cPaneWindowRef ref(mWindow);
    const int32_t id = menu.Popup(0);
    if (id >= 0 && ref.Alive())
        RunContextMenuItem(id);
}

void cPanelStoryboardDrawing::ChooseColor(int32_t id) {
    cStoryboard* document = mDrawing != nullptr ? mDrawing->GetStoryboard() : nullptr;
    // The offset in the colour range is the group itself: 1003 gives group 3. Offsets outside 0 to
    // 99 are ignored.
    const int32_t group = id - kMenuColorBase;
    if (document == nullptr || group < 0 || group > 99)
        return;
    if (id == kMenuColorEditor) {
        if (cLayerColorGroups* groups = document->GetColorGroups())
            nTimelineMenus::Hooks().OpenColorGroupsPanel(*groups);
        return;
    }
    // When the pane's clip belongs to the active selection, the whole selection gets the colour. A
    // clip outside it is coloured alone, and the selection stays as it is.
    if (ClipSelectionActive() && mDrawing->IsSelected()) {
        std::vector<cDrawing*> selected;
        for (cDrawing* drawing : AllDrawings(document))
            if (drawing->IsSelected())
                selected.push_back(drawing);
        document->SetDrawingsColor(selected.data(), int32_t(selected.size()), group);
        ViewResetTracking(mView);
        RequestPanelRefresh();
        return;
    }
    // The address of the member serves as an array of one. With a single clip changed, repainting
    // this pane's background is enough, and the panel need not be refreshed.
    document->SetDrawingsColor(&mDrawing, 1, group);
    ViewResetTracking(mView);
    UpdateBackground(PaneColor(mDrawing));
}

void cPanelStoryboardDrawing::RunContextMenuItem(int32_t id) {
    cStoryboard* document = mDrawing != nullptr ? mDrawing->GetStoryboard() : nullptr;
    if (document == nullptr)
        return;
    // Clip, shot and indices are gathered up front, because the document calls below may delete
    // the pane. After those calls, the cases return without touching a member.
    cDrawing* drawing = mDrawing;
    cShot* shot = drawing->mShot;
    const bool locked = document->IsLocked();
    const int32_t index = shot->GetDrawingIndex(drawing);
    const int32_t shotIndex = document->GetShotIndex(shot);
    if (id >= kMenuColorBase && id < kMenuColorBase + 100) {
        // The lock is tested again here although the menu disables these entries, so the rule does
        // not hang on how the menu was built.
        if (!locked)
            ChooseColor(id);
        return;
    }
    switch (id) {
    case kMenuRename:
        if (locked)
            return;
        document->ActivateDrawing(drawing);
        // The question names the current clip: only when the clip did become current.
        if (document->GetCurrentDrawing() == drawing)
            RenameCurrentClip();
        return;
    case kMenuHide:
        ToggleHidden();
        return;
    case kMenuNewClip:
    case kMenuNewClipBefore:
        // In a shot of four clips with this one at index 1, "new" inserts at 2, behind it, and
        // "before" inserts at 1 and pushes it along.
        if (!locked)
            document->NewDrawing(shot, id == kMenuNewClip ? index + 1 : index, true);
        return;
    case kMenuDeleteClip:
        if (!locked)
            document->RemoveDrawing(drawing);
        return;
    case kMenuDuplicateClip:
        if (!locked)
            document->DuplicateDrawing(drawing);
        return;
    case kMenuNewShot:
    case kMenuNewShotBefore:
        if (!locked)
            document->NewShot(id == kMenuNewShot ? shotIndex + 1 : shotIndex, true);
        return;
    case kMenuDeleteShot:
        if (!locked)
            document->RemoveShot(shot);
        return;
    case kMenuDuplicateShot:
        if (!locked)
            document->DuplicateShot(shot);
        return;
    case kMenuSelectClip:
        EnterClipSelection();
        drawing->Select();
        // Only this pane's look has changed, so it is laid out again by itself; the cases that
        // mark several clips refresh the panel.
        Layout();
        return;
    case kMenuSelectShot:
        EnterClipSelection();
        for (int32_t i = 0; i < shot->CountDrawings(); ++i)
            shot->GetDrawing(i)->Select();
        RequestPanelRefresh();
        return;
    case kMenuSelectColor:
        // Adds to an existing clip selection instead of replacing it, as the mode is not entered a
        // second time.
        EnterClipSelection();
        for (cDrawing* other : AllDrawings(document))
            if (other->GetColorIdx() == drawing->GetColorIdx())
                other->Select();
        RequestPanelRefresh();
        return;
    case kMenuSelectAll:
        SelectAllDrawings(document);
        return;
    case kMenuCut:
        if (ClipSelectionActive() && !locked)
            nTimelineMenus::Hooks().RunAction("Cut");
        return;
    case kMenuCopy:
        if (ClipSelectionActive())
            nTimelineMenus::Hooks().RunAction("Copy");
        return;
    case kMenuPaste:
    case kMenuPasteAfter:
        // The clipboard is asked again at this point, since its content may have changed while the
        // menu was open.
        if (!locked && GetClipboardKind() == kClipboardKindStoryboardClips)
            PasteDrawings(document, id == kMenuPasteAfter);
        return;
    case kMenuNewFromSelection:
        if (ClipSelectionActive())
            NewFromSelectedDrawings(document);
        return;
    default:
        return;
    }
}

// ---- The kinds -----------------------------------------------------------------------------------------------------

namespace {

cIntRect InitialRect(int32_t width, int32_t height) {
    return Rect(0, 0, width, height);
}

} // namespace

cPanelStoryboardDrawingColumn::cPanelStoryboardDrawingColumn(cPanelStoryboardView* view, cStoryboard::cDrawing* drawing)
    : cPanelStoryboardDrawing(view, drawing) {
    // CreateWindow can call Layout, so it belongs in the constructors of the kinds: during the
    // base constructor, the override would not be in place yet. The width of 28 beyond the
    // thumbnail is the header's 8 and a margin of 10 on either side.
    CreateWindow(InitialRect(ThumbnailWidthUnits() + 28, 500));
}

cPanelStoryboardDrawingColumn::~cPanelStoryboardDrawingColumn() = default;

void cPanelStoryboardDrawingColumn::Layout() {
    LayoutStacked(true);
}

cPanelStoryboardDrawingRow::cPanelStoryboardDrawingRow(cPanelStoryboardView* view, cStoryboard::cDrawing* drawing)
    : cPanelStoryboardDrawing(view, drawing) {
    // The width is only a start; the text boxes follow the inner width on each resize. The height
    // holds the header, 25 more than the thumbnail, and two margins of 10.
    CreateWindow(InitialRect(1000, ThumbnailHeightUnits() + 45));
}

cPanelStoryboardDrawingRow::~cPanelStoryboardDrawingRow() = default;

void cPanelStoryboardDrawingRow::Layout() {
    LayoutSideBySide();
}

cPanelStoryboardDrawingThumbnail::cPanelStoryboardDrawingThumbnail(cPanelStoryboardView* view,
                                                                   cStoryboard::cDrawing* drawing)
    : cPanelStoryboardDrawing(view, drawing) {
    // Both sides fit the header exactly, as there are no texts: a thumbnail of 256 x 144 gives a
    // window of 284 x 189.
    CreateWindow(InitialRect(ThumbnailWidthUnits() + 28, ThumbnailHeightUnits() + 45));
}

cPanelStoryboardDrawingThumbnail::~cPanelStoryboardDrawingThumbnail() = default;

void cPanelStoryboardDrawingThumbnail::Layout() {
    LayoutStacked(false);
}
