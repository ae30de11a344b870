/*
 * Builds and runs the swatch editors of colour parameters and the picks that feed them. The plain
 * and alpha editors pick from the screen: releasing the swatch runs a modal loop that repaints it
 * as the pointer moves, and the value is set once the loop reports a taken colour. The
 * unmultiplied editor starts a cCanvasPick instead, which returns at once and is fed later: a
 * canvas mouse event reaches the picker context, which looks up the pixel in the filter's captured
 * input and hands it through cCanvasPick::OnSample to the editor's handler. The routing host has
 * to be installed before an editor is made, because its pick keeps a copy. The static sEnding
 * counter mutes samples of all picks while one is ending.
 */
#include "effects/stack_panel/editor_color.h"

#include <algorithm>
#include <utility>

#include "effects/filters/filter.h"
#include "effects/params/parameter_color.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/cursor_shapes.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kCheckerWhite = 0xFFFFFFFFu;
constexpr uint32_t kCheckerBlack = 0xFF000000u;
constexpr int32_t kCheckerSquare = 4;
constexpr int32_t kWaitCursor = 2;
// CreateGadgets and RemoveGadgets of the alpha editor both advance the layout by this height, so
// the gadgets below keep their place in either pass.
constexpr int32_t kAlphaEditorHeight = 38;
constexpr int32_t kAlphaJogWidth = 21;

cIntRect ColorEditorRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, width, height);
    return rect;
}

// The function-local static is constructed on first use, so the slot can be read before any host
// was installed; its three functions are then empty.
cPickerContextHost& PickHostSlot() {
    static cPickerContextHost host;
    return host;
}

// The screen eyedropper's state: the swatch that follows the pointer and the last colour it showed.
struct cSwatchPick {
    cAIRequester* window;
    int32_t swatchId;
    bool checkerboard;
    cRGBAPixel last;
};

// Callback of TrackPointerUntilClick. The userData is a cSwatchPick on the stack of the function
// that started the tracking, so it is valid only during that call.
int32_t FollowSwatchPick(void* userData, uint32_t color, int32_t state) {
    (void)state;
    auto& pick = *static_cast<cSwatchPick*>(userData);
    // The top byte is forced to 255, whatever the screen colour carries there: 0x00336699 becomes
    // 0xFF336699. A picked colour is therefore opaque, and an editor that keeps alpha must put its
    // own back.
    pick.last = ArgbPixel(color | 0xFF000000u);
    ShowColorSwatch(pick.window, pick.swatchId, pick.last, pick.checkerboard);
    return 1;
}

// The swatch button at the rectangle with the parameter's help, showing the colour; takes one gadget id.
int32_t AddColorSwatch(nHierarchicalGUI::cGUIContext& context, const cIntRect& rect, const cWString& help,
                       cRGBAPixel color, bool checkerboard) {
    const int32_t id = context.GadgetId();
    cAIRequester* window = context.Requester();
    window->AddStatButton(id, rect, cWString());
    window->SetGadgetHelp(id, help, cWString());
    // The swatch can be painted only after AddStatButton, since ShowColorSwatch gives up when the
    // window has no gadget of this id.
    ShowColorSwatch(window, id, color, checkerboard);
    context.AddGadgetIds(1);
    return id;
}

// Packs alpha into the top byte, then red, green and blue: r 0x12, g 0x34, b 0x56, a 0xFF gives
// 0xFF123456. The casts come before the shifts because a byte would otherwise promote to signed
// int, where 255 << 24 does not fit.
uint32_t PackedPixel(cRGBAPixel pixel) {
    return (uint32_t(pixel.a) << 24) | (uint32_t(pixel.r) << 16) | (uint32_t(pixel.g) << 8) | uint32_t(pixel.b);
}

} // namespace

// With alpha 100, (200, 50, 10) becomes (100, 50, 10); with alpha 0 all three colour bytes become
// 0.
cRGBAPixel CappedAtAlpha(cRGBAPixel color) {
    color.r = std::min(color.r, color.a);
    color.g = std::min(color.g, color.a);
    color.b = std::min(color.b, color.a);
    return color;
}

bool ShowColorSwatch(cAIRequester* window, int32_t gadgetId, cRGBAPixel color, bool checkerboard) {
    if (window == nullptr || gadgetId < 0 || !window->HasGadget(gadgetId)) {
        return false;
    }
    int32_t width = 0;
    int32_t height = 0;
    cAIRequester::GetGadgetSize(window, gadgetId, &width, &height);
    // A gadget whose size is reported as 0, or not filled in at all, still gets an image of at
    // least 1 by 1 pixel.
    auto* image = new cRGBABlock(std::max(width, 1), std::max(height, 1));
    // The cap has to happen before the fill, as the composition works on the filled image. Without
    // the checkerboard the colour bytes are used as they are, even above alpha.
    const uint32_t fill = PackedPixel(checkerboard ? CappedAtAlpha(color) : color);
    image->Fill(&fill);
    if (checkerboard) {
        image->CompositeOnCheckerboard(kCheckerWhite, kCheckerBlack, kCheckerSquare);
    }
    // The new image is set before the redraw so that the redraw shows it. Nothing below touches
    // the block again.
    cAIRequester::SetGadgetImage(window, gadgetId, image, 0);
    window->RedrawGadget(gadgetId);
    return true;
}

// "300" gives 255 and "-5" gives 0, so the result always fits the alpha byte.
int32_t AlphaFromText(const cWString& text) {
    return std::clamp(text.ToInt(), 0, 255);
}

cWString AlphaText(int32_t alpha) {
    return cWString::Format(u"%d", alpha);
}

// The sum is formed in 64 bits, so even an extreme step count cannot overflow before the clamp:
// 250 and 10 steps give 255, 5 and -20 steps give 0.
int32_t JogAlpha(int32_t alpha, int32_t steps) {
    return static_cast<int32_t>(std::clamp(int64_t(alpha) + int64_t(steps), int64_t(0), int64_t(255)));
}

// The division truncates: a byte of 64 at alpha 128 gives 64 * 255 / 128 = 127. A byte of 200 at
// alpha 100 would give 510 and is held at 255. Alpha 0 skips the division and leaves the opaque
// black set up first.
cRGBAPixel StraightOpaqueColor(cRGBAPixel premultiplied) {
    cRGBAPixel straight{0, 0, 0, 255};
    if (premultiplied.a != 0) {
        const int32_t a = premultiplied.a;
        // A pixel brighter than its alpha is not a valid premultiplied pixel; its bytes are held at 255.
        straight.r = static_cast<uint8_t>(std::min(premultiplied.r * 255 / a, 255));
        straight.g = static_cast<uint8_t>(std::min(premultiplied.g * 255 / a, 255));
        straight.b = static_cast<uint8_t>(std::min(premultiplied.b * 255 / a, 255));
    }
    return straight;
}

cColorPickerMetaContext::cColorPickerMetaContext(cFilter* filter, void* editor, int32_t gadgetId,
                                                 tColorSampleHandler onSample)
    : mFilter(filter), mEditor(editor), mGadgetId(gadgetId), mOnSample(std::move(onSample)) {}

cColorPickerMetaContext::~cColorPickerMetaContext() = default;

// Turns button states into press, drag and release by comparing bit 0 with mHeld. Moves without
// the button and without a pick in progress are dropped at once.
void cColorPickerMetaContext::OnMouseEvent(int32_t buttons, double x, double y) {
    const bool pressed = (buttons & 1) != 0;
    int32_t kind = kColorSamplePress;
    if (mHeld == 0) {
        if (!pressed) {
            return;
        }
        mHeld = 1;
        kind = kColorSamplePress;
    } else if (pressed) {
        kind = kColorSampleDrag;
    } else {
        mHeld = 0;
        kind = kColorSampleRelease;
    }
    // The checks come after mHeld has changed, so the button is followed even when nothing can be
    // sampled. After a press outside the image, the first report is a drag sample once the pointer
    // moves inside.
    if (!mOnSample || mFilter == nullptr) {
        return;
    }
    const cRGBABlock* source = mFilter->CapturedSource();
    if (source == nullptr || !source->HasPixels()) {
        return;
    }
    // Anything left of or above the image is outside (truncation alone would fold -0.5 into column 0).
    if (!(x >= 0.0) || !(y >= 0.0) || x >= double(source->Width()) || y >= double(source->Height())) {
        return;
    }
    // Both coordinates are now at least 0 and below the image size, so truncation picks the pixel
    // that contains the point: 3.9 is column 3. The negated comparisons above also turn away NaN,
    // which would make this cast undefined.
    const auto ix = static_cast<int32_t>(x);
    const auto iy = static_cast<int32_t>(y);
    // The handler may end the pick and delete this context: it runs from a copy and nothing is touched after it.
    const tColorSampleHandler handler = mOnSample;
    // Pixels lie row by row: in an image 100 wide, column 3 of row 2 is index 2 * 100 + 3 = 203.
    // The row is widened first so that the product cannot overflow 32 bits. The pixel and the
    // gadget id are read before the handler runs.
    handler(source->Pixels()[int64_t(iy) * source->Width() + ix], mGadgetId, kind);
}

// Runs a copy of the handler for the same reason as a sample does: in a canvas pick the cancel
// leads to cCanvasPick::End, which deletes this context.
void cColorPickerMetaContext::Cancel() {
    if (mOnSample) {
        const tColorSampleHandler handler = mOnSample;
        handler(cRGBAPixel{0, 0, 0, 0}, mGadgetId, kColorSampleCancel);
    }
}

// The two derived pickers inherit the constructor and override only the destructor, so they sample
// exactly as the base does and differ in type alone.
cColorAlphaPickerMetaContext::~cColorAlphaPickerMetaContext() = default;

cSrcColorAlphaPickerMetaContext::~cSrcColorAlphaPickerMetaContext() = default;

cCanvasPick::cCanvasPick(cFilter* filter, cPickerContextHost host) : mFilter(filter), mHost(std::move(host)) {}

// onEnded is emptied first, so ending a running pick from here cannot call back into an owner that
// is itself being destroyed.
cCanvasPick::~cCanvasPick() {
    onEnded = nullptr;
    End();
}

// Shared end of a pick for release, cancel, Stop, restart and destruction; it does nothing when no
// pick runs. mApply is left in place, because OnSample still needs it after a release has ended
// the pick.
void cCanvasPick::End() {
    cColorPickerMetaContext* picker = mPicker;
    if (picker == nullptr) {
        return;
    }
    // Popping the context cancels it, and that cancel arrives in OnSample while mPicker is still
    // set. The raised counter makes OnSample ignore it; otherwise End would be entered again and
    // delete the same context twice.
    ++sEnding;
    if (mFilter != nullptr && !mKeepsCapture) {
        mFilter->SetCaptureMode(cFilter::kCaptureNone);
    }
    if (mHost.pop) {
        mHost.pop(picker);
    }
    mPicker = nullptr;
    // The id is read before the context is deleted, for the call to onEnded below.
    const int32_t gadgetId = picker->GadgetId();
    delete picker;
    --sEnding;
    // Called last, when mPicker is null and the counter is lowered again, so the callback sees a
    // pick that is no longer running.
    if (onEnded) {
        onEnded(gadgetId);
    }
}

// The old pick is ended before mApply is replaced. The context's handler captures this object by
// pointer, which holds because the object cannot be copied and its destructor ends the pick.
void cCanvasPick::Start(void* editor, int32_t gadgetId, tColorSampleHandler apply, eKind kind) {
    End();
    mApply = std::move(apply);
    auto onSample = [this](cRGBAPixel pixel, int32_t id, int32_t sampleKind) { OnSample(pixel, id, sampleKind); };
    switch (kind) {
    case eKind::kColorAlpha:
        mPicker = new cColorAlphaPickerMetaContext(mFilter, editor, gadgetId, onSample);
        break;
    case eKind::kSourceColorAlpha:
        mPicker = new cSrcColorAlphaPickerMetaContext(mFilter, editor, gadgetId, onSample);
        break;
    case eKind::kColor:
        mPicker = new cColorPickerMetaContext(mFilter, editor, gadgetId, onSample);
        break;
    }
    // mPicker is already set at this point, so a sample that arrives as soon as the context is
    // pushed is not dropped by OnSample.
    if (mHost.push) {
        mHost.push(mPicker);
    }
    // The mode is left alone only when the editor keeps its capture and the input is already being
    // captured, as setting it again would clear the kept copy. An editor that keeps its capture
    // but has none running still gets it switched on here.
    const bool capturing = mFilter != nullptr && (mFilter->GetCaptureMode() == cFilter::kCaptureInput ||
                                                  mFilter->GetCaptureMode() == cFilter::kCaptureBoth);
    if (mFilter != nullptr && !(mKeepsCapture && capturing)) {
        mFilter->SetCaptureMode(cFilter::kCaptureInput);
    }
    // Asked for last, since the capture mode must be set before the render that is to fill the
    // captured input. Until that copy exists, the picker reports no samples.
    if (mHost.rerender) {
        mHost.rerender();
    }
}

// Press and drag only apply; release ends the pick and then applies; cancel only ends it. A
// release is applied with the capture already off and the context deleted, which works because the
// pixel and id are held by value and the context ran a copy of its handler.
void cCanvasPick::OnSample(cRGBAPixel pixel, int32_t gadgetId, int32_t kind) {
    if (sEnding != 0 || mPicker == nullptr) {
        return;
    }
    if (kind == kColorSampleCancel || kind == kColorSampleRelease) {
        End();
    }
    if (kind != kColorSampleCancel && mApply) {
        mApply(pixel, gadgetId, kind);
    }
}

void CommitCanvasColor(cParameterColorUnmultiplied& parameter, cRGBAPixel sample) {
    parameter.SetValueNoKey(StraightOpaqueColor(sample));
}

void SetCanvasPickHost(cPickerContextHost host) {
    PickHostSlot() = std::move(host);
}

// The reference is to the shared slot itself, so its content changes with the next
// SetCanvasPickHost; copy it to keep the current routing.
const cPickerContextHost& CanvasPickHost() {
    return PickHostSlot();
}

// ---- cParameterColorDefaultGUI --------------------------------------------------------------------------------------

cParameterColorDefaultGUI::cParameterColorDefaultGUI(cGroupGUI* group, cParameterColor* parameter)
    : cParameterColorDefaultGUI(group, static_cast<cColorValueParameter*>(parameter)) {}

// The public constructor and the unmultiplied editor both arrive here by casting their parameter
// to cColorValueParameter. In the public constructor the cast selects this overload; without it
// the constructor would delegate to itself.
cParameterColorDefaultGUI::cParameterColorDefaultGUI(cGroupGUI* group, cColorValueParameter* parameter)
    : cSimpleParameterGUI<cRGBAPixel>(group, parameter), mColor(parameter) {}

cParameterColorDefaultGUI::~cParameterColorDefaultGUI() = default;

// One row: the name label from column 0, the swatch between columns 4 and 5, and the key buttons.
// The row position is taken first and the layout moves on only at the end.
void cParameterColorDefaultGUI::CreateGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    const int32_t row = context.Y() + kEditorRowOffset;
    mSeparatorId = AddKeySeparator(context, kEditorLineHeight);
    const int32_t valueLeft = context.Column(4);
    const int32_t valueRight = context.Column(5) - kEditorValueGap;
    mLabelId = AddNameLabel(context, context.Column(0), row, valueLeft - kEditorValueGap);
    mSwatchId = AddColorSwatch(context, ColorEditorRect(valueLeft, row, valueRight - valueLeft, kEditorControlHeight),
                               HelpText(), mColor->Value(), false);
    AddKeyButtons(context, row);
    context.AddY(kEditorLineHeight);
}

void cParameterColorDefaultGUI::RemoveGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveGadgetId(context, mLabelId);
    RemoveGadgetId(context, mSpareId);
    RemoveGadgetId(context, mSwatchId);
    RemoveGadgetId(context, mSeparatorId);
    RemoveKeyButtons(context);
    // Advances by the same height as CreateGadgets, although gadgets are being removed, so the
    // running position stays in step for whatever follows.
    context.AddY(kEditorLineHeight);
}

// Only tracks and reports: it neither sets the parameter nor repaints the swatch after a cancel,
// so the caller does both. On a cancel picked is left untouched.
bool cParameterColorDefaultGUI::PickFromScreen(cRGBAPixel* picked, bool checkerboard) {
    // The last colour starts as the current value, so a click taken before the first callback
    // returns that value unchanged.
    cSwatchPick pick{Window(), mSwatchId, checkerboard, mColor->Value()};
    const bool taken = TrackPointerUntilClick(&FollowSwatchPick, &pick) == 1;
    if (taken) {
        *picked = pick.last;
    }
    return taken;
}

int32_t cParameterColorDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    // The swatch holds the press: taking it lets the toolkit follow it to its release, which picks.
    if (code == kEventGadgetDown && mSwatchId != -1 && EventGadget(data) == mSwatchId)
        return 1;
    if (code == kEventGadgetUp) {
        const int32_t id = EventGadget(data);
        // The test against -1 matters because mSwatchId is also -1 until its gadget exists; an
        // event without a gadget would otherwise count as a click on the swatch.
        if (id != -1 && id == mSwatchId) {
            cRGBAPixel picked{};
            if (PickFromScreen(&picked, false)) {
                mColor->SetValueNoKey(picked);
            } else {
                // The swatch followed the pointer; it shows the value again.
                ShowColorSwatch(Window(), mSwatchId, mColor->Value(), false);
            }
            return 1;
        }
        if (id != -1 && id == mSpareId) {
            return 1;
        }
    }
    return cParameterGUI::HandleEvent(window, code, data);
}

void cParameterColorDefaultGUI::Update(int32_t reason) {
    cParameterGUI::Update(reason);
    // An update may arrive while the editor has no gadgets, and then there is no swatch to
    // repaint.
    if (mSwatchId != -1 && Window() != nullptr) {
        ShowColorSwatch(Window(), mSwatchId, mColor->Value(), false);
    }
}

// ---- cParameterColorAlphaDefaultGUI ---------------------------------------------------------------------------------

cParameterColorAlphaDefaultGUI::cParameterColorAlphaDefaultGUI(cGroupGUI* group, cParameterColorAlpha* parameter)
    : cSimpleParameterGUI<cRGBAPixel>(group, parameter), mColor(parameter) {}

cParameterColorAlphaDefaultGUI::~cParameterColorAlphaDefaultGUI() = default;

void cParameterColorAlphaDefaultGUI::CreateGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = context.Requester();
    const cWString help = HelpText();
    const cRGBAPixel value = mColor->Value();
    int32_t row = context.Y() + kEditorRowOffset;
    mSeparatorId = AddKeySeparator(context, kAlphaEditorHeight);
    const int32_t c0 = context.Column(0);
    const int32_t c4 = context.Column(4);
    const int32_t c5 = context.Column(5);
    mLabelId = AddNameLabel(context, c0, row, c4 - kEditorValueGap);
    mSwatchId = AddColorSwatch(context, ColorEditorRect(c4, row, c5 - kEditorValueGap - c4, kEditorControlHeight), help,
                               value, true);

    // The second row: alpha label, field and jog.
    const int32_t firstRow = row;
    row += kEditorLineHeight;
    mAlphaLabelId = context.GadgetId();
    window->AddTextAligned(mAlphaLabelId, ColorEditorRect(c0, row, c4 - kEditorValueGap - c0, kEditorControlHeight),
                           nBase::nUserInteraction::LocalizedText(kTextAlphaLabel), 2);
    window->SetGadgetHelp(mAlphaLabelId, help, cWString());
    context.AddGadgetIds(1);
    mAlphaFieldId = context.GadgetId();
    // The field stops 28 short of column 5 and the jog starts 24 short of it, leaving a gap of 4.
    // With column 4 at 100 and column 5 at 200, the field spans 100 to 172 and the jog 176 to 197.
    window->AddStringGadget(mAlphaFieldId, ColorEditorRect(c4, row, c5 - 28 - c4, kEditorControlHeight),
                            AlphaText(value.a));
    window->SetGadgetHelp(mAlphaFieldId, help, cWString());
    context.AddGadgetIds(1);
    mAlphaJogId = context.GadgetId();
    window->AddGadgetKind14(mAlphaJogId, ColorEditorRect(c5 - 24, row, kAlphaJogWidth, kEditorControlHeight),
                            cWString());
    window->SetGadgetHelp(mAlphaJogId, help, cWString());
    context.AddGadgetIds(1);

    // The key buttons sit between the two rows.
    AddKeyButtons(context, firstRow + kEditorLineHeight - kEditorControlHeight / 2);
    context.AddY(kAlphaEditorHeight);
}

void cParameterColorAlphaDefaultGUI::RemoveGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    for (int32_t* id :
         {&mLabelId, &mSpareId, &mSwatchId, &mAlphaLabelId, &mAlphaFieldId, &mAlphaJogId, &mSeparatorId}) {
        RemoveGadgetId(context, *id);
    }
    RemoveKeyButtons(context);
    context.AddY(kAlphaEditorHeight);
}

// Shared by the field and the jog. It writes the clamped number back to the field, so a typed
// "300" turns into "255", and then changes only the alpha byte of the current value. The clamp
// also protects the byte cast, in which 256 would become 0.
void cParameterColorAlphaDefaultGUI::CommitAlpha(int32_t alpha) {
    alpha = std::clamp(alpha, 0, 255);
    if (mAlphaFieldId != -1 && Window() != nullptr) {
        cAIRequester::SetStringGadgetText(Window(), mAlphaFieldId, AlphaText(alpha));
    }
    cRGBAPixel value = mColor->Value();
    value.a = static_cast<uint8_t>(alpha);
    mColor->SetValueNoKey(value);
}

int32_t cParameterColorAlphaDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    // This event carries a cStringChangeRecord, so it is dealt with before EventGadget reads the
    // data below.
    if (code == kEventStringChanged && data != nullptr) {
        auto* change = static_cast<cStringChangeRecord*>(data);
        if (change->gadget != -1 && change->gadget == mAlphaFieldId) {
            // Typing only filters the text. The parameter changes when the field sends its
            // kEventGadgetUp.
            KeepDigits(change->text);
            return 1;
        }
        return cParameterGUI::HandleEvent(window, code, data);
    }
    const int32_t id = EventGadget(data);
    // Returning here for -1 lets the comparisons below do without their own test: an id of a
    // gadget that was not made, such as mSpareId, can no longer match.
    if (id == -1) {
        return cParameterGUI::HandleEvent(window, code, data);
    }
    if (code == kEventGadgetDown && id == mSwatchId) {
        return 1; // the swatch holds the press: taking it lets the toolkit follow it to its release
    }
    if (code == kEventGadgetDown && id == mAlphaJogId) {
        // Each jog drag starts from the parameter's alpha. The running value is static, shared by
        // all alpha editors, so it serves one drag at a time and must be seeded on every press.
        sJogAlpha = mColor->Value().a;
        return 1;
    }
    if (code == kEventValueStep && id == mAlphaJogId) {
        // The clamp applies at each step, so overshoot is not remembered: from 250, +10 gives 255
        // and a following -3 gives 252. Only the field follows the drag; the parameter is set on
        // release.
        sJogAlpha = JogAlpha(sJogAlpha, static_cast<const cAIPointerEvent*>(data)->value);
        if (mAlphaFieldId != -1 && Window() != nullptr) {
            cAIRequester::SetStringGadgetText(Window(), mAlphaFieldId, AlphaText(sJogAlpha));
        }
        return 1;
    }
    if (code == kEventGadgetUp) {
        if (id == mSwatchId) {
            cSwatchPick pick{Window(), mSwatchId, true, mColor->Value()};
            if (TrackPointerUntilClick(&FollowSwatchPick, &pick) == 1) {
                cRGBAPixel value = pick.last;
                // The tracked colour has alpha 255, so the parameter's own alpha is put back and
                // the pick changes only red, green and blue.
                value.a = mColor->Value().a;
                mColor->SetValueNoKey(value);
            } else {
                ShowColorSwatch(Window(), mSwatchId, mColor->Value(), true);
            }
            return 1;
        }
        if (id == mAlphaFieldId) {
            // The text is read from the gadget at this moment; an empty field commits alpha 0.
            CommitAlpha(AlphaFromText(cAIRequester::GetGadgetText(Window(), mAlphaFieldId)));
            return 1;
        }
        if (id == mAlphaJogId) {
            CommitAlpha(sJogAlpha);
            return 1;
        }
        if (id == mSpareId) {
            return 1;
        }
    }
    return cParameterGUI::HandleEvent(window, code, data);
}

void cParameterColorAlphaDefaultGUI::Update(int32_t reason) {
    cParameterGUI::Update(reason);
    if (Window() == nullptr) {
        return;
    }
    const cRGBAPixel value = mColor->Value();
    if (mSwatchId != -1) {
        ShowColorSwatch(Window(), mSwatchId, value, true);
    }
    if (mAlphaFieldId != -1) {
        cAIRequester::SetStringGadgetText(Window(), mAlphaFieldId, AlphaText(value.a));
    }
}

// ---- cParameterColorUnmultipliedDefaultGUI --------------------------------------------------------------------------

cPickerContextHost EditorPickHost(cParameterGUI* editor) {
    // A copy, so giving it this editor's rerender leaves the shared routing as it is.
    cPickerContextHost host = CanvasPickHost();
    // The editor is captured as a bare pointer and must outlive the host. It does for the
    // unmultiplied editor, whose pick is one of its own members.
    host.rerender = [editor] {
        if (cStackGUI* panel = cStackGUI::Current()) {
            panel->SetPreview(true);
        }
        if (editor->Group() != nullptr) {
            editor->Group()->ParameterChanged();
        }
    };
    return host;
}

cParameterColorUnmultipliedDefaultGUI::cParameterColorUnmultipliedDefaultGUI(cGroupGUI* group,
                                                                             cParameterColorUnmultiplied* parameter)
    : cParameterColorDefaultGUI(group, static_cast<cColorValueParameter*>(parameter)), mUnmultiplied(parameter),
      mPick(parameter->Filter(), EditorPickHost(this)) {
    // Deselects the swatch once the pick is over, however it ended. The editor may have no window
    // by then, or a different swatch id, and in that case nothing is touched.
    mPick.onEnded = [this](int32_t gadgetId) {
        if (Window() != nullptr && gadgetId != -1 && gadgetId == mSwatchId) {
            cAIRequester::SelectGadget(Window(), gadgetId, false);
        }
    };
}

cParameterColorUnmultipliedDefaultGUI::~cParameterColorUnmultipliedDefaultGUI() {
    // mPick is destroyed after this body and ends a running pick at that point, when the editor's
    // own part is already gone; with onEnded empty nothing calls back into it.
    mPick.onEnded = nullptr;
}

void cParameterColorUnmultipliedDefaultGUI::CreateGadgets(nHierarchicalGUI::cGUIContext& context) {
    cParameterColorDefaultGUI::CreateGadgets(context);
}

int32_t cParameterColorUnmultipliedDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    // The swatch holds the press: taking it lets the toolkit follow it to its release, which picks.
    if (code == kEventGadgetDown && mSwatchId != -1 && EventGadget(data) == mSwatchId)
        return 1;
    if (code == kEventGadgetUp) {
        const int32_t id = EventGadget(data);
        if (id != -1 && id == mSwatchId) {
            int32_t cursor = 0;
            PushCursor(cursor, kWaitCursor);
            // Returns without waiting for a colour. Every later press, drag and release sample is
            // committed, so the parameter follows the pointer during a drag. Clicking the swatch
            // again ends the running pick and opens a new one.
            mPick.Start(
                this, mSwatchId,
                [this](cRGBAPixel pixel, int32_t, int32_t) { CommitCanvasColor(*mUnmultiplied, pixel); }, true);
            PopCursor(cursor);
            return 1;
        }
        if (id != -1 && id == mSpareId) {
            return 1;
        }
    }
    // Goes straight to cParameterGUI and past the direct base class, whose handler would answer a
    // swatch release with the screen eyedropper.
    return cParameterGUI::HandleEvent(window, code, data);
}

// Each registration pairs an editor class with the parameter class that its public constructor
// takes.
void RegisterColorParameterGUIs() {
    RegisterParameterGUIClass<cParameterColorDefaultGUI, cParameterColor>("cParameterColorDefaultGUI");
    RegisterParameterGUIClass<cParameterColorAlphaDefaultGUI, cParameterColorAlpha>("cParameterColorAlphaDefaultGUI");
    RegisterParameterGUIClass<cParameterColorUnmultipliedDefaultGUI, cParameterColorUnmultiplied>(
        "cParameterColorUnmultipliedDefaultGUI");
}

} // namespace nFilterStack
