/*
 * Turns a colour sampled from the canvas into new limits for up to three linked channel ranges,
 * and supplies the editor line with the buttons that start such picks. A button's release goes
 * through HandleEvent to StartPick, which binds the kind of pick to a sample callback. Each sample
 * then passes through OnSample to ApplyRangePick, which makes the colour straight, converts it to
 * the picker's colour model and rewrites the ranges that the pick applies to. The editor itself
 * keeps only the gadget ids, the running pick and the last exactly picked colour, which the swatch
 * shows.
 */
#include "effects/stack_panel/editor_color_range_picker.h"

#include "effects/params/parameter_color.h"
#include "effects/stack_panel/stack_gui.h"
#include "foundation/color_space.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/cursor_shapes.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/requester.h"

namespace nFilterStack {

namespace {

// The sample as a straight colour: opaque stays as it is, otherwise each colour byte x 255 / alpha; alpha 255.
cRGBAPixel RangePickStraight(cRGBAPixel sample) {
    cRGBAPixel straight = sample;
    if (sample.a != 255) {
        // The divisions below need a nonzero alpha; ApplyRangePick turns away samples under
        // kRangePickMinAlpha before calling this.
        const int32_t a = sample.a;
        // The integer division rounds down: 100 at alpha 128 gives 25500 / 128 = 199. A byte
        // larger than its alpha would overflow the cast, so it is capped: 200 at alpha 128 gives
        // 398 and is stored as 255.
        straight.r = static_cast<uint8_t>(sample.r * 255 / a > 255 ? 255 : sample.r * 255 / a);
        straight.g = static_cast<uint8_t>(sample.g * 255 / a > 255 ? 255 : sample.g * 255 / a);
        straight.b = static_cast<uint8_t>(sample.b * 255 / a > 255 ? 255 : sample.b * 255 / a);
    }
    straight.a = 255;
    return straight;
}

// Works on a copy and returns it, so the parameter changes once, through the caller's SetValue.
// The exclude cases rely on RangePickApplies having accepted the colour: with a softness band of
// 0.3 to 0.7, a colour of 0.9 would otherwise move the out end up to 0.9 and widen the band.
cColorChannelRange PickedRange(cColorChannelRange range, eRangePick pick, double c) {
    switch (pick) {
    case eRangePick::kExact:
        // All four limits are replaced, whatever they were, so they are assigned directly: the
        // tolerance shrinks to the single value c and the softness reaches one margin to either
        // side. The remaining member of the range is kept.
        range.softnessIn = c - kExactPickMargin;
        range.toleranceIn = c;
        range.toleranceOut = c;
        range.softnessOut = c + kExactPickMargin;
        break;
    case eRangePick::kIncludeSoftness:
        if (c > range.softnessOut) {
            range.SetSoftnessOut(c);
        } else if (c < range.softnessIn) {
            range.SetSoftnessIn(c);
        }
        break;
    case eRangePick::kIncludeTolerance:
        // Only a colour outside the band moves an end. The setter may carry the softness along:
        // for limits 0.3, 0.4, 0.6, 0.7 a colour of 1.0 gives 0.3, 0.4, 1.0, 1.0.
        if (c > range.toleranceOut) {
            range.SetToleranceOut(c);
        } else if (c < range.toleranceIn) {
            range.SetToleranceIn(c);
        }
        break;
    case eRangePick::kExcludeSoftness:
        // A tie moves the out end.
        if (c - range.softnessIn >= range.softnessOut - c) {
            range.SetSoftnessOut(c);
        } else {
            range.SetSoftnessIn(c);
        }
        break;
    case eRangePick::kExcludeTolerance:
        // The end nearer to the colour moves onto it, which cuts off the smaller part. In a
        // tolerance of 0.4 to 0.6, a colour of 0.45 moves the in end and one of 0.5 or more the
        // out end.
        if (c - range.toleranceIn >= range.toleranceOut - c) {
            range.SetToleranceOut(c);
        } else {
            range.SetToleranceIn(c);
        }
        break;
    }
    return range;
}

// The exclude picks only narrow a band the colour lies strictly inside.
bool RangePickApplies(const cColorChannelRange& range, eRangePick pick, double c) {
    switch (pick) {
    case eRangePick::kExcludeSoftness:
        return range.softnessIn < c && c < range.softnessOut;
    case eRangePick::kExcludeTolerance:
        return range.toleranceIn < c && c < range.toleranceOut;
    default:
        return true;
    }
}

} // namespace

// Fills all three channels in the order of the picker's links, so channel i is compared with
// linked range i. An unlisted colour model is treated as RGB.
void RangePickChannels(int32_t colorModel, cRGBAPixel color, double channels[3]) {
    const int32_t r = color.r;
    const int32_t g = color.g;
    const int32_t b = color.b;
    switch (colorModel) {
    case kColorModelYUV:
        // Fixed point with 12 fraction bits. 67584 is 16.5 x 4096, an offset of 16 plus a half for
        // rounding, and 526336 is 128.5 x 4096. Black gives 16 and white 235 here, while greys
        // give 128 in the other two channels; the sums stay positive, so the shift never meets a
        // negative number.
        channels[0] = ((1051 * r + 2064 * g + 401 * b + 67584) >> 12) / 255.0;
        channels[1] = ((1799 * b - 1191 * g - 607 * r + 526336) >> 12) / 255.0;
        channels[2] = ((1799 * r - 1506 * g - 295 * b + 526336) >> 12) / 255.0;
        break;
    case kColorModelHSL:
        RGBToHSL(r / 255.0, g / 255.0, b / 255.0, &channels[0], &channels[1], &channels[2]);
        break;
    default:
        channels[0] = r / 255.0;
        channels[1] = g / 255.0;
        channels[2] = b / 255.0;
        break;
    }
}

// Returns false only for a sample that is too transparent, and then leaves both the ranges and the
// output colour untouched. True means the sample was usable, even if no range changed. The
// straight pointer may be null.
bool ApplyRangePick(cParameterColorRangePicker& picker, eRangePick pick, cRGBAPixel sample, cRGBAPixel* straight) {
    if (sample.a < kRangePickMinAlpha) {
        return false;
    }
    const cRGBAPixel color = RangePickStraight(sample);
    double channels[3];
    RangePickChannels(picker.ColorModel(), color, channels);
    for (int32_t i = 0; i < 3; ++i) {
        cParameterColorChannelRange* range = picker.LinkedRange(i);
        if (range == nullptr) {
            continue;
        }
        const cColorChannelRange current = range->Value();
        // Each channel is judged alone, so an exclude pick can narrow one range and skip another.
        // A skipped range gets no SetValue at all.
        if (!RangePickApplies(current, pick, channels[i])) {
            continue;
        }
        range->SetValue(PickedRange(current, pick, channels[i]));
    }
    if (straight != nullptr) {
        *straight = color;
    }
    return true;
}

// ---- cParameterColorRangePickerDefaultGUI ---------------------------------------------------------------------------

namespace {

constexpr int32_t kRangePickerHeight = 38;
constexpr int32_t kRangePickButtonWidth = 34;
constexpr int32_t kRangePickWaitCursor = 2;

cIntRect RangePickRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, width, height);
    return rect;
}

} // namespace

cParameterColorRangePickerDefaultGUI::cParameterColorRangePickerDefaultGUI(cGroupGUI* group,
                                                                           cParameterColorRangePicker* parameter)
    : cParameterGUI(group, parameter), mPickerParameter(parameter), mPick(parameter->Filter(), EditorPickHost(this)) {
    mPick.onEnded = [this](int32_t gadgetId) {
        // Only a button of this build: after a rebuild the id may name another gadget.
        const bool ours = gadgetId == mSwatchId || gadgetId == mAddToleranceId || gadgetId == mRemoveToleranceId ||
                          gadgetId == mAddSoftnessId || gadgetId == mRemoveSoftnessId;
        // The test for -1 is needed because a gadget that is not built can hold -1 too and would
        // count as a match.
        if (Window() != nullptr && gadgetId != -1 && ours) {
            cAIRequester::SelectGadget(Window(), gadgetId, false);
        }
    };
}

cParameterColorRangePickerDefaultGUI::~cParameterColorRangePickerDefaultGUI() {
    // The callback captures this object, so it is cleared before the members are destroyed; a pick
    // ending during that destruction must not reach back into the editor.
    mPick.onEnded = nullptr;
}

void cParameterColorRangePickerDefaultGUI::CreateGadgets(nHierarchicalGUI::cGUIContext& context) {
    using nBase::nUserInteraction::LocalizedText;
    SetWindow(context.Requester());
    cAIRequester* window = context.Requester();
    const cWString help = HelpText();
    const int32_t y0 = context.Y();
    const int32_t c0 = context.Column(0);
    const int32_t c3 = context.Column(3);
    const int32_t c5 = context.Column(5);
    // Records the id the gadget was just added with and only then advances the context. It must
    // therefore follow each Add call directly, before anything else uses up an id.
    auto take = [&](int32_t& id) {
        id = context.GadgetId();
        window->SetGadgetHelp(id, help, cWString());
        context.AddGadgetIds(1);
    };
    auto button = [&](int32_t& id, const cIntRect& rect, uint32_t text) {
        window->AddStatButton(context.GadgetId(), rect, LocalizedText(text));
        take(id);
    };
    auto label = [&](int32_t& id, const cIntRect& rect, uint32_t text, int32_t alignment) {
        window->AddTextAligned(context.GadgetId(), rect, LocalizedText(text), alignment);
        take(id);
    };

    window->AddSeparator(context.GadgetId(), 1, RangePickRect(c5, y0, 1, kRangePickerHeight), cWString());
    take(mSeparatorId);
    label(mLabelId, RangePickRect(c0, y0 + 10, 68, kEditorControlHeight), kTextRangePickLabel, 2);
    window->AddStatButton(context.GadgetId(), RangePickRect(c0 + 71, y0 + 10, 21, kEditorControlHeight), cWString());
    take(mSwatchId);
    // The last colour lives in the editor and not in the gadget, so a rebuild shows it again.
    ShowColorSwatch(window, mSwatchId, mLastColour, false);
    const int32_t rowA = y0 + kEditorRowOffset;
    const int32_t rowB = y0 + 21;
    // With column 3 at 100 and column 5 at 260, the left buttons span 100 to 134, the labels 137
    // to 219 and the right buttons 223 to 257, just short of the separator at 260.
    const int32_t rightButton = c5 - 37;
    const int32_t labelLeft = c3 + 37;
    const int32_t labelWidth = c5 - 41 - labelLeft;
    button(mAddToleranceId, RangePickRect(c3, rowA, kRangePickButtonWidth, kEditorControlHeight), kTextRangePickAdd);
    button(mRemoveToleranceId, RangePickRect(rightButton, rowA, kRangePickButtonWidth, kEditorControlHeight),
           kTextRangePickRemove);
    label(mToleranceLabelId, RangePickRect(labelLeft, rowA, labelWidth, kEditorControlHeight), kTextRangePickTolerance,
          0);
    label(mSoftnessLabelId, RangePickRect(labelLeft, rowB, labelWidth, kEditorControlHeight), kTextRangePickSoftness,
          0);
    button(mRemoveSoftnessId, RangePickRect(rightButton, rowB, kRangePickButtonWidth, kEditorControlHeight),
           kTextRangePickRemove);
    button(mAddSoftnessId, RangePickRect(c3, rowB, kRangePickButtonWidth, kEditorControlHeight), kTextRangePickAdd);
    context.AddY(kRangePickerHeight);
}

void cParameterColorRangePickerDefaultGUI::RemoveGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    for (int32_t* id : {&mSwatchId, &mLabelId, &mAddToleranceId, &mRemoveToleranceId, &mAddSoftnessId,
                        &mRemoveSoftnessId, &mSeparatorId, &mToleranceLabelId, &mSoftnessLabelId}) {
        RemoveGadgetId(context, *id);
    }
    // Moves on by the same height as CreateGadgets, which keeps the context's position in step for
    // the lines that follow.
    context.AddY(kRangePickerHeight);
}

int32_t cParameterColorRangePickerDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    if (code == kEventGadgetDown || code == kEventGadgetUp) {
        const int32_t id = EventGadget(data);
        const struct {
            int32_t gadget;
            eRangePick pick;
        } buttons[] = {{mSwatchId, eRangePick::kExact},
                       {mAddToleranceId, eRangePick::kIncludeTolerance},
                       {mRemoveToleranceId, eRangePick::kExcludeTolerance},
                       {mAddSoftnessId, eRangePick::kIncludeSoftness},
                       {mRemoveSoftnessId, eRangePick::kExcludeSoftness}};
        // The table is rebuilt from the current ids on each press or release, so it stays right
        // after a rebuild. Events of other gadgets fall through to the base class.
        for (const auto& b : buttons) {
            if (id != -1 && id == b.gadget) {
                // The buttons hold the press: taking it lets the toolkit follow it to its release, which picks.
                if (code == kEventGadgetUp)
                    StartPick(id, b.pick);
                return 1;
            }
        }
    }
    return cParameterGUI::HandleEvent(window, code, data);
}

void cParameterColorRangePickerDefaultGUI::StartPick(int32_t gadgetId, eRangePick pick) {
    // The old pick is stopped before the new button is selected. In the other order, its ending
    // could release the button just pressed when the same one is clicked twice.
    mPick.Stop();
    if (Window() != nullptr) {
        // The four range buttons stay pressed while their pick runs; the pick button is left as the click left it.
        if (gadgetId != mSwatchId) {
            cAIRequester::SelectGadget(Window(), gadgetId, true);
        }
    }
    int32_t cursor = 0;
    PushCursor(cursor, kRangePickWaitCursor);
    // The kind of pick is captured by value, so every sample of this pick is applied the same way.
    // The wait cursor covers only the start, not the pick itself.
    mPick.Start(
        this, gadgetId, [this, pick](cRGBAPixel pixel, int32_t, int32_t) { OnSample(pick, pixel); }, false);
    PopCursor(cursor);
}

void cParameterColorRangePickerDefaultGUI::OnSample(eRangePick pick, cRGBAPixel pixel) {
    cRGBAPixel straight{};
    // ApplyRangePick stands first in the condition because it has to run for every kind of pick;
    // only the swatch update is limited to exact ones. A drag delivers several samples, each
    // applied to the ranges as the previous one left them, so an include pick keeps widening.
    if (!ApplyRangePick(*mPickerParameter, pick, pixel, &straight) || pick != eRangePick::kExact) {
        return;
    }
    mLastColour = straight;
    if (Window() != nullptr && mSwatchId != -1) {
        ShowColorSwatch(Window(), mSwatchId, mLastColour, false);
    }
}

void cParameterColorRangePickerDefaultGUI::Update(int32_t reason) {
    (void)reason;
    // Any refresh, whatever its reason, resets the colour to opaque black. This happens even
    // without a window, so the next build starts from black as well.
    mLastColour = cRGBAPixel{0, 0, 0, 255};
    if (Window() != nullptr && mSwatchId != -1) {
        ShowColorSwatch(Window(), mSwatchId, mLastColour, false);
    }
}

void RegisterColorRangePickerGUI() {
    // The editor class comes first and the parameter class it serves second.
    RegisterParameterGUIClass<cParameterColorRangePickerDefaultGUI, cParameterColorRangePicker>(
        "cParameterColorRangePickerDefaultGUI");
}

} // namespace nFilterStack
