/*
 * Two editors draw a parameter's value into the image of a gadget and turn pointer events on that
 * gadget into changes of the parameter. Both follow one path: CreateGadgets sets the window, gives
 * the gadget its image and draws, and later every Update draws again from the parameter. They
 * differ in when the parameter learns of an edit. The profile is changed in place by a separate
 * curve window, whose callbacks then store it, while the range is edited in a working copy that is
 * stored once, at the release.
 */
#include "effects/stack_panel/profile_editors.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/params/parameter_profile.h"
#include "effects/stack_panel/filter_rows.h"
#include "effects/stack_panel/internal/editor_events.h"
#include "effects/stack_panel/internal/editor_gadgets.h"
#include "effects/stack_panel/internal/editor_rows.h"
#include "effects/values/profile.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace nFilterStack {

using nEditorRows::At;
using nEditorRows::TakeId;
using nEditorRows::Through;
using nHierarchicalGUI::cGUIContext;

namespace {

// A 32-bit word instead of a cRGBAPixel, because Fill takes the address of one. With every byte
// 0xff the order of the channels does not matter.
constexpr uint32_t kProfileWhite = 0xffffffff;
constexpr cRGBAPixel kProfileBlack{0, 0, 0, 255};
constexpr cRGBAPixel kRangeBlack{0, 0, 0, 255};
constexpr cRGBAPixel kRangeGrey{0x80, 0x80, 0x80, 255};
constexpr cRGBAPixel kRangeWhite{255, 255, 255, 255};
constexpr int32_t kMarkerHalfBase = 5;
constexpr int32_t kMarkerReach = 5; // a press picks a marker strictly closer than this (pixels)

// A filled triangle with its tip at (x, y) and its 11-pixel base 5 rows below (down) or above it, white with a
// black outline.
void DrawMarker(cRGBABlock& image, int32_t x, int32_t y, bool down) {
    // Row r is 2r + 1 pixels wide, so the rows run 1, 3, 5, 7, 9, 11. Each pixel is clipped on its
    // own, because a limit of 1.0 puts the tip at column w, one past the image, and the left half
    // must still be drawn.
    for (int32_t r = 0; r <= kMarkerHalfBase; ++r) {
        const int32_t row = down ? y + r : y - r;
        if (row < 0 || row >= image.Height())
            continue;
        for (int32_t dx = -r; dx <= r; ++dx) {
            const int32_t column = x + dx;
            if (column < 0 || column >= image.Width())
                continue;
            const bool edge = r == kMarkerHalfBase || dx == -r || dx == r;
            image.At(column, row) = edge ? kRangeBlack : kRangeWhite;
        }
    }
}

// With whole pixels this means at most 4 away: a marker at 100 is picked from 96 to 104.
bool Near(double x, double limitPixel) {
    return std::fabs(x - limitPixel) < kMarkerReach;
}

} // namespace

// ---- Profile --------------------------------------------------------------------------------------------------------

cParameterProfileDefaultGUI::cParameterProfileDefaultGUI(cGroupGUI* group, cParameterProfile* parameter)
    : cSimpleParameterGUI<cProfile>(group, parameter), mProfile(parameter) {}

cParameterProfileDefaultGUI::~cParameterProfileDefaultGUI() {
    // The editor's callbacks capture this object, so the editor goes first, while the other
    // members still exist.
    mCurveEditor.reset();
}

void cParameterProfileDefaultGUI::CreateGadgets(cGUIContext& context) {
    // Comes first because Window(), used here and in DrawProfile, depends on it.
    SetWindow(context.Requester());
    cAIRequester* window = Window();
    const int32_t y = context.Y();
    const int32_t c4 = context.Column(4);
    // The preview is as wide as the space between columns 4 and 5 less 3, and just as high.
    // Columns at 200 and 300 give a side of 97 and a line height of 99. The lower bound of 1 keeps
    // the size positive when the columns are close together.
    const int32_t side = std::max(context.Column(5) - c4 - 3, 1);
    mHeight = side + 2;
    const cWString help = HelpText();
    mSeparatorId = TakeId(context);
    window->AddSeparator(mSeparatorId, 1, At(context.Column(5), y, 1, mHeight), cWString());
    mPreviewId = TakeId(context);
    window->AddInvertedText(mPreviewId, At(c4, y + kEditorRowOffset, side, side), cWString());
    // Must precede DrawProfile, which returns without drawing when the gadget has no image.
    nEditorGadgets::GiveGadgetImage(window, mPreviewId);
    window->SetGadgetHelp(mPreviewId, help, cWString());
    DrawProfile();
    mLabelId = TakeId(context);
    window->AddTextAligned(mLabelId,
                           Through(context.Column(0), c4 - 4, y + kEditorRowOffset + (side - kEditorControlHeight) / 2,
                                   kEditorControlHeight),
                           mProfile->Name(), 2);
    window->SetGadgetHelp(mLabelId, help, cWString());
    context.AddY(mHeight);
}

// Moves the context on by the height of the last build, so the line takes the same space as when
// it was created. An open curve editor is left alone.
void cParameterProfileDefaultGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveGadgetId(context, mLabelId);
    RemoveGadgetId(context, mPreviewId);
    RemoveGadgetId(context, mSeparatorId);
    context.AddY(mHeight);
}

void cParameterProfileDefaultGUI::DrawProfileInto(const cProfile& profile, cRGBABlock& image) {
    image.Fill(&kProfileWhite);
    const int32_t w = image.Width();
    const int32_t h = image.Height();
    if (w <= 0 || h <= 0)
        return;
    // One sample per column: entries 0 to w - 1 span the curve from end to end (one more entry is written).
    std::vector<uint16_t> table(size_t(w) + 2, 0);
    // The scale is w - 1 so that the last column falls on the curve's end; the lower bound keeps
    // it at 1 for an image one column wide.
    profile.EvaluateTable16(table.data(), double(std::max(w - 1, 1)));
    for (int32_t i = 0; i < w; ++i) {
        // The number of black rows from the top, rounded to the nearest. For h = 100, a value of
        // 65535 gives 0.5, cut to 0 rows, 32768 gives 50, and 0 gives 100.5, cut to 100. The
        // product is 64-bit because 65535 * h leaves the 32-bit range once h passes 32768.
        const int64_t j = std::min<int64_t>((int64_t(65535 - table[size_t(i)]) * h) / 65535.0 + 0.5, h);
        const int32_t column = w - 1 - i;
        for (int32_t row = 0; row < j; ++row)
            image.At(column, row) = kProfileBlack;
    }
}

void cParameterProfileDefaultGUI::DrawProfile() {
    cAIRequester* window = Window();
    // Update can ask for a drawing while the line has no gadgets; there is then nothing to draw
    // into.
    if (window == nullptr || mPreviewId == -1)
        return;
    cRGBABlock* image = cAIRequester::GetGadgetImage(window, mPreviewId, false);
    if (image == nullptr || !image->HasPixels())
        return;
    DrawProfileInto(*mProfile->ValueAddress(), *image);
    window->RedrawGadget(mPreviewId);
}

// A profile that may be animated tells no listener of a value set by an editor: the line tells the group itself.
void cParameterProfileDefaultGUI::StoreProfile() {
    // The curve editor has already altered the value through ValueAddress, so the parameter is
    // handed its own value just to go through the setter.
    mProfile->SetValueNoKey(mProfile->Value());
    Update(0);
}

void cParameterProfileDefaultGUI::OpenCurveEditor(int32_t screenX, int32_t screenY) {
    // A window closed by the user leaves its editor object behind with this flag set. It is
    // deleted here, at the next opening, or in the destructor, both outside the close callback.
    if (mCurveEditorClosed) {
        mCurveEditor.reset();
        mCurveEditorClosed = false;
    }
    if (!mCurveEditor) {
        // Every edit in the window changes the profile in place: the picture follows and the parameter announces
        // the change (the filter, the keys and the preview follow). Closing stores it once more.
        mCurveEditor.reset(MakeRowCurveEditor(
            mProfile->ValueAddress(),
            [this] {
                DrawProfile();
                StoreProfile();
            },
            [this] {
                StoreProfile();
                mCurveEditorClosed = true;
            }));
    }
    if (mCurveEditor)
        mCurveEditor->Show(mProfile->ValueAddress()->GetName(), screenX, screenY);
}

// The press is only claimed, by returning 1; the window opens at the release. Other codes and
// other gadgets go to the base class.
int32_t cParameterProfileDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    const int32_t id = EventGadget(data);
    // The test for a negative id is needed because mPreviewId is -1 until the gadget exists, and
    // an event id of -1 would otherwise match it.
    if (id < 0 || id != mPreviewId)
        return cSimpleParameterGUI<cProfile>::HandleEvent(window, code, data);
    if (code == kEditorEventPressed)
        return 1;
    if (code != kEditorEventReleased)
        return cSimpleParameterGUI<cProfile>::HandleEvent(window, code, data);
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    int32_t screenX = 0;
    int32_t screenY = 0;
    if (Window() != nullptr)
        Window()->GadgetToScreen(mPreviewId, int32_t(pointer->x), int32_t(pointer->y), &screenX, &screenY);
    OpenCurveEditor(screenX, screenY);
    return 1;
}

void cParameterProfileDefaultGUI::Update(int32_t reason) {
    cSimpleParameterGUI<cProfile>::Update(reason);
    DrawProfile();
    // Keeps an open curve window in step when the profile changes elsewhere. StoreProfile also
    // gets here, so an edit made in the window refreshes it too.
    if (HasCurveEditor())
        mCurveEditor->Refresh();
}

// ---- Tone range -----------------------------------------------------------------------------------------------------

cParameterSMHRangeDefaultGUI::cParameterSMHRangeDefaultGUI(cGroupGUI* group, cParameterSMHRange* parameter)
    : cSimpleParameterGUI<cSMHRange>(group, parameter), mRange(parameter) {
    // These limits only serve to create the curves; DrawRange sets the limits of the actual range
    // before each drawing.
    nImage8::CreateTransferFunctionRange(mShadowCurve, 8, 0.0, 0.5);
    nImage8::CreateTransferFunctionMidTone(mMidToneCurve, 9, 0.0, 0.5, 0.5, 1.0);
    nImage8::CreateTransferFunctionRange(mHighlightCurve, 10, 0.5, 1.0);
}

cParameterSMHRangeDefaultGUI::~cParameterSMHRangeDefaultGUI() = default;

void cParameterSMHRangeDefaultGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = Window();
    const int32_t y = context.Y();
    mSeparatorId = TakeId(context);
    window->AddSeparator(mSeparatorId, 1, At(context.Column(5), y, 1, kHeight), cWString());
    mAreaId = TakeId(context);
    window->AddInvertedText(mAreaId, Through(context.Column(1), context.Column(5) - 4, y + kEditorRowOffset, 102),
                            cWString());
    window->SetGadgetHoldReport(mAreaId, true); // a drag reports every move
    // The image width is the scale between pixels and limits: both the hit test at a press and
    // Move divide or multiply by it.
    mAreaWidth = nEditorGadgets::GiveGadgetImage(window, mAreaId);
    window->SetGadgetHelp(mAreaId, HelpText(), cWString());
    DrawRange(mRange->Value());
    AddKeyButtons(context, y + kEditorRowOffset + (102 - kEditorControlHeight) / 2);
    context.AddY(kHeight);
}

void cParameterSMHRangeDefaultGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveGadgetId(context, mAreaId);
    RemoveGadgetId(context, mSeparatorId);
    RemoveKeyButtons(context);
    context.AddY(kHeight);
}

// The range is an argument because a drag draws mWork, while Update draws the value the parameter
// holds.
void cParameterSMHRangeDefaultGUI::DrawRange(const cSMHRange& range) {
    cAIRequester* window = Window();
    if (window == nullptr || mAreaId == -1)
        return;
    cRGBABlock* image = cAIRequester::GetGadgetImage(window, mAreaId, false);
    if (image == nullptr || !image->HasPixels())
        return;
    const int32_t w = image->Width();
    const int32_t h = image->Height();
    image->Clear();
    mShadowCurve->SetRange2(range.shadows, range.midtonesMin);
    mMidToneCurve->SetParameters(range.shadows, range.midtonesMin, range.midtonesMax, range.highlights);
    mHighlightCurve->SetRange2(range.midtonesMax, range.highlights);
    // With h = 102 and a scale of 1 the plot takes 81 rows from row 2, rows 2 to 82, and the ramp
    // the 17 rows from 85 on, which leaves a small gap between them.
    const int32_t plotHeight = h - UiScale(19) - UiScale(2);
    const int32_t plotTop = UiScale(2);
    nImage8::DrawTransferCurve(mShadowCurve, *image, kRangeBlack, w, plotHeight, 0, plotTop, 0.0, 1.0);
    nImage8::DrawTransferCurve(mMidToneCurve, *image, kRangeGrey, w, plotHeight, 0, plotTop, 0.0, 1.0);
    nImage8::DrawTransferCurve(mHighlightCurve, *image, kRangeWhite, w, plotHeight, 0, plotTop, 0.0, 1.0);
    // The product is cut to a whole pixel just as in the hit test of HandleEvent. The two must
    // agree, or a press would miss the marker it sees.
    DrawMarker(*image, int32_t(w * range.shadows), UiScale(3), true);
    DrawMarker(*image, int32_t(w * range.midtonesMin), UiScale(3), true);
    DrawMarker(*image, int32_t(w * range.midtonesMax), h - UiScale(20), false);
    DrawMarker(*image, int32_t(w * range.highlights), h - UiScale(20), false);
    const int32_t rampRows = std::max(UiScale(17), 1);
    for (int32_t row = std::max(h - rampRows, 0); row < h; ++row) {
        cRGBAPixel* pixels = image->Row(row);
        for (int32_t j = 0; j < w; ++j) {
            // Since j < w, the level stays below 256: with w = 512, column 0 gives 0 and column
            // 511 gives 255.
            const auto level = uint8_t(int64_t(j) * 256 / w);
            pixels[j] = cRGBAPixel{level, level, level, 255};
        }
    }
    window->RedrawGadget(mAreaId);
}

// Works on mWork alone. The clamps rely on the limits being in order within 0 to 1, and keep them
// so. In an area 200 wide, x = 150 gives 0.75, but shadows stops at a midtonesMin of 0.5. A
// pointer outside the area ends at a bound in the same way.
void cParameterSMHRangeDefaultGUI::Move(double x) {
    const double b = mAreaWidth > 0 ? x / mAreaWidth : 0.0;
    switch (sDragMarker) {
    case kShadows:
        mWork.shadows = std::clamp(b, 0.0, mWork.midtonesMin);
        break;
    case kMidtonesMin:
        mWork.midtonesMin = std::clamp(b, mWork.shadows, mWork.midtonesMax);
        break;
    case kMidtonesMax:
        mWork.midtonesMax = std::clamp(b, mWork.midtonesMin, mWork.highlights);
        break;
    case kHighlights:
        mWork.highlights = std::clamp(b, mWork.midtonesMax, 1.0);
        break;
    default:
        break;
    }
}

int32_t cParameterSMHRangeDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    const int32_t id = EventGadget(data);
    if (id < 0 || id != mAreaId)
        return cSimpleParameterGUI<cSMHRange>::HandleEvent(window, code, data);
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    const double x = std::trunc(pointer->x);
    const double y = std::trunc(pointer->y);
    switch (code) {
    case kEditorEventPressed: {
        // The marker is shared by all editors of this class, so a press first drops what an
        // earlier drag may have left.
        sDragMarker = kNoMarker;
        mWork = mRange->Value();
        const auto at = [this](double limit) { return double(int32_t(mAreaWidth * limit)); };
        // Only the strip at the top can pick the two upper limits, and only the one below 68 the
        // two lower ones; a press between them picks nothing. Where both markers of a strip are in
        // reach, the one tested first wins.
        if (y < UiScale(17)) {
            if (Near(x, at(mWork.shadows)))
                sDragMarker = kShadows;
            else if (Near(x, at(mWork.midtonesMin)))
                sDragMarker = kMidtonesMin;
        }
        if (sDragMarker == kNoMarker && y > UiScale(68)) {
            if (Near(x, at(mWork.midtonesMax)))
                sDragMarker = kMidtonesMax;
            else if (Near(x, at(mWork.highlights)))
                sDragMarker = kHighlights;
        }
        return 1;
    }
    case kEditorEventHeld:
        // Only the picture follows the drag. An Update in the middle would show the stored range
        // again until the next move.
        if (sDragMarker != kNoMarker) {
            Move(x);
            DrawRange(mWork);
        }
        return 1;
    case kEditorEventReleased:
        if (sDragMarker == kNoMarker)
            return cSimpleParameterGUI<cSMHRange>::HandleEvent(window, code, data);
        // The release position counts too, even if no held event reported it.
        Move(x);
        sDragMarker = kNoMarker;
        // The single store of the whole drag; Update then draws what the parameter really holds.
        mRange->SetValueNoKey(mWork);
        Update(0);
        return 1;
    default:
        return cSimpleParameterGUI<cSMHRange>::HandleEvent(window, code, data);
    }
}

void cParameterSMHRangeDefaultGUI::Update(int32_t reason) {
    cSimpleParameterGUI<cSMHRange>::Update(reason);
    DrawRange(mRange->Value());
}

void RegisterProfileParameterGUIs() {
    // Pairs each editor class with the parameter class it edits, under the editor's class name.
    RegisterParameterGUIClass<cParameterProfileDefaultGUI, cParameterProfile>("cParameterProfileDefaultGUI");
    RegisterParameterGUIClass<cParameterSMHRangeDefaultGUI, cParameterSMHRange>("cParameterSMHRangeDefaultGUI");
}

} // namespace nFilterStack
