/*
 * Lays out one line of editable text as an on-screen object with a frame, a caret and a selection,
 * and turns pointer gestures and key presses into changes of the text. Values come from bound
 * parameters or, where none is bound, from fallbacks kept in the binding. Refresh turns them into
 * a frame and a list of caret boundaries, which drawing, hit testing and dragging then read, so it
 * has to run before those are used. Starting to edit installs a global key hook that passes keys
 * to the one active text; HandleKey edits a copy of the string and hands it to StoreText, which
 * lays it out again.
 */
#include "effects/manipulators/meta_enhanced_text.h"

#include <algorithm>
#include <cmath>

#include "document/multi_project.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_font.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_text.h"
#include "gui/modal_loop.h"
#include "image/enhanced_text.h"
#include "image/rgba_block.h"
#include "shell/clipboard.h"
#include "shell/input_queue.h"

namespace nFilterStack {

namespace {

constexpr double kTextRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr int32_t kTextKeyTab = 9;
constexpr int32_t kTextKeyEnd = 0x23;
constexpr int32_t kTextKeyHome = 0x24;
constexpr int32_t kTextKeyLeft = 0x25;
constexpr int32_t kTextKeyRight = 0x27;
// A bit within the key code, not a code of its own: HandleKey drops any key that carries it, so an
// edit is made on the press and not repeated on the release.
constexpr int32_t kTextKeyReleased = 0x20000;
constexpr uint32_t kTextShift = 2;

// The one text that receives keys. It is not owned; the destructor clears it through
// ClearTextKeyHook, so the hook never calls into a text that is gone.
cMetaEnhancedText* gActiveText = nullptr;

void TextKeyHandler(int32_t keyCode, const cWString& text, uint32_t modifiers, int32_t buttonHeld) {
    (void)buttonHeld;
    if (gActiveText != nullptr)
        gActiveText->HandleKey(keyCode, text, modifiers);
}

// A later call for another text simply takes the keys over; ClearTextKeyHook relies on this when
// it compares the active text with its own.
void InstallTextKeyHook(cMetaEnhancedText* text) {
    SetKeyHook(&TextKeyHandler);
    gActiveText = text;
}

// Clears the hook and the active text when they are the text's.
void ClearTextKeyHook(const cMetaEnhancedText* text) {
    // A text that has lost the keys to another one may still be stopped or destroyed later, and
    // must not take the hook away from its successor.
    if (gActiveText != text)
        return;
    gActiveText = nullptr;
    cKeyHookFunctor hook;
    GetKeyHook(&hook);
    // The hook is removed only while it is still this handler; one that other code has installed
    // in the meantime stays in place.
    if (hook.function == &TextKeyHandler)
        SetKeyHook(nullptr);
}

// Answers 1.0, square pixels, when there is no current project or its aspect is not positive, so
// the layout never gets a zero or negative aspect from here.
double TextClipAspect() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->mPixelAspect > 0 ? clip->mPixelAspect : 1.0;
}

// The sign tells which way b turns from a: (1, 0) with (0, 1) gives 1, and swapped gives -1.
// InsideQuad depends on this sign.
double Cross(const cPoint2D& a, const cPoint2D& b) {
    return a.x * b.y - a.y * b.x;
}

// Inside a quadrilateral whose edges all turn the same way: every edge's cross product with the point is <= 0.
bool InsideQuad(const cPoint2D* corners, const cPoint2D& point) {
    for (int32_t k = 0; k < 4; ++k) {
        const cPoint2D& a = corners[k];
        const cPoint2D& b = corners[(k + 1) % 4];
        // Points on an edge count as inside, and an edge of zero length gives 0 and so rejects
        // nothing. Corners listed in the opposite turning order would refuse the points inside.
        if (Cross(b - a, point - a) > 0)
            return false;
    }
    return true;
}

// Characters from `from` up to but not including `to`. Both ends are clamped, so callers may pass
// positions beyond the text: "abc" from 1 to 9 gives "bc", and from 2 to 1 gives an empty string.
cWString TextPart(const cWString& text, int32_t from, int32_t to) {
    from = std::clamp(from, 0, text.Length());
    to = std::clamp(to, from, text.Length());
    return cWString(text.Text() + from, to - from);
}

} // namespace

// Builds the layout from the values of this moment, at position (0, 0) and with the project's
// pixel aspect. Refresh later supplies the real position and the aspect of the context.
cMetaEnhancedText::cMetaEnhancedText(cParameterWString* text, const cMetaTextBinding& binding,
                                     const tMetaCallable& begin, const tMetaTabCallable& tab,
                                     const tMetaEnterCallable& enter)
    : mTab(tab), mEnter(enter), mBound(text), mBinding(binding) {
    SetBeginCallback(begin);
    mBoundaries.reserve(16);
    const cMetaTextBinding& b = mBinding;
    // Percent values become factors, 150 to 1.5. The index order is fixed and shared with Refresh:
    // 0 horizontal scale, 1 spacing, 2 shear, 3 advance scale.
    const auto percent = [&](int32_t i) { return (b.percent[i] != nullptr ? b.percent[i]->Value() : b.percentFallback[i]) / 100; };
    nRender8::cTextLayer face;
    face.colour = ArgbPixel(0xFF000000u);
    mLayout = std::make_unique<nRender8::cEnhancedText>(
        b.text != nullptr ? b.text->Value() : b.textFallback, b.font != nullptr ? b.font->Value() : b.fontFallback,
        b.size != nullptr ? b.size->Value() : b.sizeFallback, percent(0), percent(1), percent(2),
        (b.angle != nullptr ? b.angle->Value() : b.angleFallback) * kTextRadiansPerDegree, percent(3),
        b.justification != nullptr ? b.justification->Value() : b.justificationFallback, cPoint2D(0, 0),
        TextClipAspect(), 0, face);
}

cMetaEnhancedText::~cMetaEnhancedText() {
    ClearTextKeyHook(this);
}

cMetaEnhancedText* cMetaEnhancedText::ActiveText() {
    return gActiveText;
}

bool cMetaEnhancedText::IsBoundTo(const cParameter* parameter) const {
    return parameter != nullptr && parameter == mBound;
}

void cMetaEnhancedText::StartEditing() {
    mEditing = 1;
    InstallTextKeyHook(this);
}

void cMetaEnhancedText::StopEditing() {
    mEditing = 0;
    ClearTextKeyHook(this);
}

// Switching on twice does nothing the second time. Switching off needs no such test, because
// ClearTextKeyHook ignores a text that is not the active one.
void cMetaEnhancedText::SetEditing(bool on) {
    if (on && mEditing != 0)
        return;
    if (on)
        StartEditing();
    else
        StopEditing();
}

cWString cMetaEnhancedText::Text() const {
    return mBinding.text != nullptr ? mBinding.text->Value() : mBinding.textFallback;
}

// Writes to the parameter, or to the fallback when none is bound, which is also where Text reads
// from. The refresh at the end brings the boundaries in line with the new string before the caret
// is drawn.
void cMetaEnhancedText::StoreText(const cWString& text) {
    if (mBinding.text != nullptr)
        mBinding.text->SetValue(text);
    else
        mBinding.textFallback = text;
    Refresh();
}

// ---- layout -----------------------------------------------------------------------------------------------------

void cMetaEnhancedText::Refresh() {
    const cMetaTextBinding& b = mBinding;
    const cWString text = Text();
    cPoint2D position = b.positionFallback;
    if (b.position != nullptr)
        position = {b.position->Value().x, b.position->Value().y};
    const double size = b.size != nullptr ? b.size->Value() : b.sizeFallback;
    double percent[4];
    for (int32_t i = 0; i < 4; ++i)
        percent[i] = (b.percent[i] != nullptr ? b.percent[i]->Value() : b.percentFallback[i]) / 100;
    const double angle = (b.angle != nullptr ? b.angle->Value() : b.angleFallback) * kTextRadiansPerDegree;
    const int32_t justification = b.justification != nullptr ? b.justification->Value() : b.justificationFallback;
    // The context's aspect wins once the object belongs to one; the project's is used until then.
    const double aspect = HudContext() != nullptr ? HudContext()->PixelAspect() : TextClipAspect();
    // The layout is costly next to this comparison, and Refresh is called on each draw and hit
    // test. A value added to this test must also be stored at the end of the method, or the
    // shortcut would compare with a stale one.
    if (text == mCachedText && position.x == mCachedPosition.x && position.y == mCachedPosition.y &&
        size == mCachedSize && std::equal(percent, percent + 4, mCachedPercent) && angle == mCachedAngle &&
        justification == mCachedJustification && aspect == mCachedAspect)
        return;
    mLayout->SetText(text);
    mLayout->SetPosition(position);
    mLayout->SetSize(size);
    mLayout->SetXScale(percent[0]);
    mLayout->SetSpacing(percent[1]);
    mLayout->SetShear(percent[2]);
    mLayout->SetAdvanceScale(percent[3]);
    mLayout->SetAngle(angle);
    mLayout->SetJustification(justification);
    mLayout->SetPixelAspect(aspect);
    cPoint2D origin, width, height;
    mBoundaries.clear();
    mLayout->GetGlyphPositions(origin, width, height, &mBoundaries);
    // Corners run along the baseline, then up and back. With origin (0, 0), width (100, 0) and
    // height (0, -20) they are (0, 0), (100, 0), (100, -20), (0, -20), the turning order
    // InsideQuad accepts.
    mFrame[0] = origin;
    mFrame[1] = origin + width;
    mFrame[2] = origin + width + height;
    mFrame[3] = origin + height;
    // The caret takes the frame's side vector, so it leans and rotates with the text.
    mCaretVector = height;
    mCachedText = Text();
    mCachedPosition = position;
    mCachedSize = size;
    std::copy(percent, percent + 4, mCachedPercent);
    mCachedAngle = angle;
    mCachedJustification = justification;
    mCachedAspect = aspect;
}

// Finds the caret position nearest to a point along the text by splitting it halfway between
// neighbouring boundaries. Boundaries at x = 0, 10 and 30 have middles 5 and 20, so x = 12 answers
// 1 and x = 25 answers 2; on a middle the lower index wins. Answers -1 outside the cells or with
// fewer than two boundaries, and callers then keep the caret where it was.
int32_t cMetaEnhancedText::BoundaryAt(const cPoint2D& point) const {
    const int32_t n = int32_t(mBoundaries.size());
    if (n < 2)
        return -1;
    const cPoint2D& v = mCaretVector;
    const auto inCell = [&](const cPoint2D& from, const cPoint2D& to) {
        // The cell from the baseline segment up along v; its corners turn the way the frame's do.
        const cPoint2D cell[4] = {from, to, to + v, from + v};
        return InsideQuad(cell, point);
    };
    const auto mid = [&](int32_t i) { return (mBoundaries[size_t(i)] + mBoundaries[size_t(i + 1)]) * 0.5; };
    if (inCell(mBoundaries[0], mid(0)))
        return 0;
    for (int32_t i = 1; i <= n - 2; ++i)
        if (inCell(mid(i - 1), mid(i)))
            return i;
    if (inCell(mid(n - 2), mBoundaries[size_t(n - 1)]))
        return n - 1;
    return -1;
}

// ---- drawing and the pointer ------------------------------------------------------------------------------------

void cMetaEnhancedText::Draw(cMetaHudContext& context) {
    Refresh();
    const cHudStyle frame(mEditing != 0 || mHovered != 0 ? kMetaTextActiveFrameColor : kMetaTextFrameColor);
    for (int32_t k = 0; k < 4; ++k)
        context.DrawLine(mFrame[k], mFrame[(k + 1) % 4], frame);
    if (mEditing == 0 || mBoundaries.empty())
        return;
    const cHudStyle caret(kMetaTextCaretColor);
    const int32_t last = int32_t(mBoundaries.size()) - 1;
    // Anchor and caret are positions in the string and may lie past the end if the text became
    // shorter elsewhere, so they are clamped for drawing without being changed.
    const cPoint2D p = mBoundaries[size_t(std::clamp(mAnchor, 0, last))];
    const cPoint2D q = mBoundaries[size_t(std::clamp(mCaret, 0, last))];
    const cPoint2D& v = mCaretVector;
    context.DrawLine(p, p + v, caret);
    // With a selection, the second caret line and the two lines joining the ends close an outline
    // around the selected characters.
    if (mAnchor != mCaret) {
        context.DrawLine(q, q + v, caret);
        context.DrawLine(p, q, caret);
        context.DrawLine(q + v, p + v, caret);
    }
}

// The anchor becomes the event's own position inside the frame, and otherwise the nearest frame
// corner, compared by squared distance; on a tie the earlier corner stays.
bool cMetaEnhancedText::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    Refresh();
    const cPoint2D pos = EventPosition(event);
    if (InsideQuad(mFrame, pos)) {
        anchor = pos;
        return false;
    }
    int32_t nearest = 0;
    for (int32_t k = 1; k < 4; ++k) {
        const cPoint2D a = mFrame[k] - pos, b = mFrame[nearest] - pos;
        if (a.x * a.x + a.y * a.y < b.x * b.x + b.y * b.y)
            nearest = k;
    }
    anchor = mFrame[nearest];
    return false;
}

void cMetaEnhancedText::Hover(const cPoint2D& anchor) {
    (void)anchor;
    mHovered = 1;
}

void cMetaEnhancedText::RubberBandTrack(const cPoint2D& start, const cPoint2D& end) {
    (void)start;
    (void)end;
    mHovered = 1;
}

void cMetaEnhancedText::RubberBandUntrack(const cPoint2D& start, const cPoint2D& end) {
    (void)start;
    (void)end;
    mHovered = 0;
}

// Sets both ends of the selection, while Drag moves only the caret, so the selected range runs
// from the press to the pointer. Neither refreshes; they use the boundaries of the last Refresh.
void cMetaEnhancedText::BeginDrag(const cPenEvent& event) {
    if (mBoundaries.size() < 2) {
        mAnchor = mCaret = 0;
        return;
    }
    const int32_t at = BoundaryAt(EventPosition(event));
    if (at >= 0)
        mAnchor = mCaret = at;
}

void cMetaEnhancedText::Drag(const cPenEvent& event) {
    if (mBoundaries.size() < 2) {
        mCaret = 0;
        return;
    }
    const int32_t at = BoundaryAt(EventPosition(event));
    if (at >= 0)
        mCaret = at;
}

void cMetaEnhancedText::EndDrag(const cPenEvent& event) {
    (void)event;
    FireBegin();
}

bool cMetaEnhancedText::RightPress(const cPenEvent& event) {
    (void)event;
    return true;
}

bool cMetaEnhancedText::ControlPress(const cPoint2D& anchor) {
    Refresh();
    mEditing = InsideQuad(mFrame, anchor) ? 1 : 0;
    return true;
}

bool cMetaEnhancedText::RubberBandEnd(const cPoint2D& start, const cPoint2D& end) {
    (void)start;
    (void)end;
    mEditing = 0;
    return true;
}

void cMetaEnhancedText::Pick(const cPoint2D& anchor) {
    if (mEditing == 0)
        StartEditing();
    Refresh();
    if (mBoundaries.size() < 2) {
        mAnchor = mCaret = 0;
        return;
    }
    const int32_t at = BoundaryAt(anchor);
    if (at >= 0)
        mAnchor = mCaret = at;
}

void cMetaEnhancedText::Unpick() {
    StopEditing();
}

void cMetaEnhancedText::Deselect(const cPoint2D& anchor) {
    (void)anchor;
    StopEditing();
}

void cMetaEnhancedText::DeselectInRect(const cPoint2D& start, const cPoint2D& end) {
    (void)start;
    (void)end;
    StopEditing();
}

// ---- keys -------------------------------------------------------------------------------------------------------

bool cMetaEnhancedText::RemoveSelection(cWString& text) {
    if (mAnchor == mCaret)
        return false;
    const int32_t from = std::min(mAnchor, mCaret), to = std::max(mAnchor, mCaret);
    text = TextPart(text, 0, from) + TextPart(text, to, text.Length());
    mAnchor = mCaret = from;
    return true;
}

void cMetaEnhancedText::RequestRedraw() {
    if (cMetaHudContext* context = HudContext())
        context->Redraw();
    else if (cMultiProject* clip = GetCurrentProject())
        clip->SetRedrawPending();
}

// Printable input is handled first and returns; then come keys known by their code, then control
// characters known by the typed character. Each path but a key release ends in a redraw.
void cMetaEnhancedText::HandleKey(int32_t keyCode, const cWString& typed, uint32_t modifiers) {
    if ((keyCode & kTextKeyReleased) != 0)
        return;
    cWString text = Text();
    const int32_t length = text.Length();
    // The text may have changed since the last key, so both positions are brought into range
    // before they index it.
    mAnchor = std::clamp(mAnchor, 0, length);
    mCaret = std::clamp(mCaret, 0, length);
    const bool shift = (modifiers & kTextShift) != 0;
    if (typed.Length() > 0 && typed[0] >= 32 && typed[0] != 127) {
        // A selection is replaced: in "abcd" with anchor 1 and caret 3, typing x first leaves "ad"
        // with both at 1, then gives "axd" with the caret at 2.
        RemoveSelection(text);
        const cWString one = TextPart(typed, 0, 1);
        text = TextPart(text, 0, mCaret) + one + TextPart(text, mCaret, text.Length());
        mAnchor = mCaret = mCaret + 1;
        StoreText(text);
        RequestRedraw();
        return;
    }
    switch (keyCode) {
    case kTextKeyTab:
        if (mTab)
            mTab(shift ? -1 : 1);
        break;
    case kTextKeyEnd:
        mCaret = length;
        // Without shift the anchor follows the caret and the selection collapses; with shift it
        // stays and the selection grows or shrinks. The other movement keys do the same.
        if (!shift)
            mAnchor = mCaret;
        break;
    case kTextKeyHome:
        mCaret = 0;
        if (!shift)
            mAnchor = 0;
        break;
    case kTextKeyLeft:
        if (mCaret > 0)
            --mCaret;
        if (!shift)
            mAnchor = mCaret;
        break;
    case kTextKeyRight:
        if (mCaret < length)
            ++mCaret;
        if (!shift)
            mAnchor = mCaret;
        break;
    default:
        if (typed.Length() == 0)
            break;
        switch (typed[0]) {
        case 1:
            mAnchor = 0;
            mCaret = length;
            StoreText(text);
            break;
        case 3:
            SetClipboardText(TextPart(text, std::min(mAnchor, mCaret), std::max(mAnchor, mCaret)));
            break;
        case 8:
            if (RemoveSelection(text)) {
                StoreText(text);
            } else if (mCaret >= 1) {
                // `length` is still right here, because RemoveSelection has just answered false
                // and left the string alone.
                text = TextPart(text, 0, mCaret - 1) + TextPart(text, mCaret, length);
                mAnchor = mCaret = mCaret - 1;
                StoreText(text);
            }
            break;
        case 13:
            if (mEnter)
                mEnter();
            // The callable may have changed bound values, so the layout is brought up to date
            // before the redraw.
            Refresh();
            break;
        case 22: {
            cWString pasted = GetClipboardText();
            cWString clean;
            for (int32_t i = 0; i < pasted.Length(); ++i) {
                // Line breaks, tabs and other control characters each become one space, which
                // keeps the text on one line and the count unchanged: "a", carriage return, line
                // feed, "b" becomes "a", two spaces, "b".
                const char16_t c = pasted[i] < 32 ? u' ' : pasted[i];
                clean = clean + cWString(&c, 1);
            }
            RemoveSelection(text);
            // The length is read afresh, since removing the selection may have shortened the
            // string.
            text = TextPart(text, 0, mCaret) + clean + TextPart(text, mCaret, text.Length());
            mAnchor = mCaret = mCaret + clean.Length();
            StoreText(text);
            break;
        }
        case 24:
            // The copy has to come first: RemoveSelection cuts the characters out and collapses
            // the range that names them.
            SetClipboardText(TextPart(text, std::min(mAnchor, mCaret), std::max(mAnchor, mCaret)));
            RemoveSelection(text);
            StoreText(text);
            break;
        case 27:
            StopEditing();
            break;
        case 127:
            if (RemoveSelection(text)) {
                StoreText(text);
            } else if (mCaret < length) {
                // Deletes the character after the caret, which stays put: "abcd" with the caret at
                // 1 becomes "acd".
                text = TextPart(text, 0, mCaret) + TextPart(text, mCaret + 1, length);
                StoreText(text);
            }
            break;
        default:
            break;
        }
        break;
    }
    RequestRedraw();
}

} // namespace nFilterStack
