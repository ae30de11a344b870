/*
 * Edits a band of four positions plus an on/off state, drawn over a colour ramp or a hue wheel.
 * Events load the parameter's value into mWork, change it there and preview it, and a commit
 * writes it back. The linear editors share HandleRangeEvent and ShowRangeValue and differ in the
 * ramp, in how field text is read and in the variable for the picked handle. The wheel has its own
 * layout and handler but reuses the drawing path, where ShowValue calls DrawGraph, which calls the
 * DrawRamp and DrawRange overrides.
 */
#include "effects/stack_panel/editor_channel_range.h"

#include <cmath>

#include "effects/params/parameter_color.h"
#include "effects/stack_panel/internal/editor_events.h"
#include "effects/stack_panel/internal/editor_gadgets.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/rgba_block.h"

namespace nFilterStack {

using nHierarchicalGUI::cGUIContext;

namespace {

// The linear layout is two rows 19 apart, 38 in total. A jog and its gap take 21 + 3 = 24, a
// number the field layout relies on.
constexpr int32_t kRangeLineHeight = 38;
constexpr int32_t kRangeJogWidth = 21;
constexpr int32_t kRangeToggleWidth = 21;
constexpr int32_t kRangeFieldGap = 3;
constexpr int32_t kRangeRowStep = 19;
constexpr int32_t kWheelFieldWidth = 45;
constexpr int32_t kWheelRowStep = 20;

cIntRect RangeRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, width, height);
    return rect;
}

// Valid for events that carry a pointer record, so callers check the event code first.
const cAIPointerEvent* Pointer(void* data) {
    return static_cast<const cAIPointerEvent*>(data);
}

} // namespace

// ---- The default editor ---------------------------------------------------------------------------------------------

cParameterColorChannelRangeDefaultGUI::cParameterColorChannelRangeDefaultGUI(cGroupGUI* group,
                                                                             cParameterColorChannelRange* range)
    : cSimpleParameterGUI<cColorChannelRange>(group, range), mRange(range) {
    // A starting band from 0.3 to 0.7 with both tolerances at 0.5. It is what the editor shows
    // when it has no parameter, since ParameterValue then returns mWork.
    mWork.softnessIn = 0.3;
    mWork.toleranceIn = 0.5;
    mWork.toleranceOut = 0.5;
    mWork.softnessOut = 0.7;
    mWork.active = true;
}

cParameterColorChannelRangeDefaultGUI::~cParameterColorChannelRangeDefaultGUI() = default;

cColorChannelRange cParameterColorChannelRangeDefaultGUI::ParameterValue() const {
    return mRange != nullptr ? mRange->Value() : mWork;
}

// Without a parameter there are no limits to apply, and mWork stays as it is.
void cParameterColorChannelRangeDefaultGUI::ClampWork() {
    if (mRange != nullptr)
        mRange->Clamp(mWork);
}

// The step that makes an edit permanent. Without a parameter the edit simply remains in mWork.
void cParameterColorChannelRangeDefaultGUI::CommitWork() {
    if (mRange != nullptr)
        mRange->SetValueNoKey(mWork);
}

// Turns a gadget id into the position index 0 to 3 used by ChannelPosition and SetChannelPosition.
// Negative ids are refused first, so an event without a gadget cannot match a field that has not
// been created.
int32_t cParameterColorChannelRangeDefaultGUI::FieldIndex(int32_t id) const {
    if (id < 0)
        return -1;
    for (int32_t i = 0; i < 4; ++i)
        if (mFieldIds[i] == id)
            return i;
    return -1;
}

// The same lookup for the jogs; jog i changes the same position as field i.
int32_t cParameterColorChannelRangeDefaultGUI::JogIndex(int32_t id) const {
    if (id < 0)
        return -1;
    for (int32_t i = 0; i < 4; ++i)
        if (mJogIds[i] == id)
            return i;
    return -1;
}

// The upper row holds name, toggle and graph, the lower row the four number fields with their
// jogs. The value is read once at the start, so the toggle and the final display agree.
void cParameterColorChannelRangeDefaultGUI::CreateGadgets(cGUIContext& context) {
    cParameterGUI::CreateGadgets(context);
    cAIRequester* window = context.Requester();
    const cWString help = HelpText();
    const int32_t y0 = context.Y();
    const int32_t row = y0 + kEditorRowOffset;
    const int32_t c2 = context.Column(2);
    const int32_t c5 = context.Column(5);
    const cColorChannelRange value = ParameterValue();

    mSeparatorId = AddKeySeparator(context, kRangeLineHeight);

    mLabelId = context.GadgetId();
    window->AddTextAligned(mLabelId, RangeRect(context.Column(0), row, kEditorControlHeight, kEditorControlHeight),
                           Parameter() != nullptr ? Parameter()->Name() : cWString(), 0);
    context.AddGadgetIds(1);

    mToggleId = context.GadgetId();
    window->AddToggleGadget(mToggleId, RangeRect(context.Column(1), row, kRangeToggleWidth, kEditorControlHeight),
                            cWString(), value.active);
    window->SetGadgetHelp(mToggleId, help, cWString());
    context.AddGadgetIds(1);

    mGraphId = context.GadgetId();
    window->AddInvertedText(mGraphId, RangeRect(c2, row, c5 - kEditorValueGap - c2, kEditorControlHeight), cWString());
    window->SetGadgetHelp(mGraphId, help, cWString());
    window->SetGadgetHoldReport(mGraphId, true); // drags on the graph report each move
    // The width of the image is kept because pointer positions are divided by it to get a place
    // along the ramp.
    mGraphWidth = nEditorGadgets::GiveGadgetImage(window, mGraphId);
    context.AddGadgetIds(1);

    // Four fields sharing what the jogs and gaps leave of the value area, each with its jog right beside it.
    const int32_t row2 = row + kRangeRowStep;
    // 96 is four times a jog of 21 and a gap of 3. With 300 between the columns, 204 is left for
    // the fields, 51 each.
    const int32_t shared = c5 - c2 - 96;
    int32_t x = c2;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t width = SpreadRemainder(shared, 4, i);
        mFieldIds[i] = context.GadgetId();
        window->AddStringGadget(mFieldIds[i], RangeRect(x, row2, width, kEditorControlHeight), cWString());
        window->SetGadgetHelp(mFieldIds[i], help, cWString());
        context.AddGadgetIds(1);
        x += width;
        // The jog follows its field without a gap; the gap of 3 comes after the jog and sets the
        // pairs apart.
        mJogIds[i] = context.GadgetId();
        window->AddGadgetKind14(mJogIds[i], RangeRect(x, row2, kRangeJogWidth, kEditorControlHeight), cWString());
        context.AddGadgetIds(1);
        x += kRangeJogWidth + kRangeFieldGap;
    }

    // Places the key buttons level with the lower row.
    AddKeyButtons(context, row + kRangeRowStep);
    context.AddY(kRangeLineHeight);
    // Comes last, since it fills the fields and paints the graph through the ids assigned above.
    ShowValue(value);
}

void cParameterColorChannelRangeDefaultGUI::RemoveGadgets(cGUIContext& context) {
    cParameterGUI::RemoveGadgets(context);
    RemoveGadgetId(context, mToggleId);
    RemoveGadgetId(context, mLabelId);
    RemoveGadgetId(context, mGraphId);
    for (int32_t i = 0; i < 4; ++i)
        RemoveGadgetId(context, mFieldIds[i]);
    for (int32_t i = 0; i < 4; ++i)
        RemoveGadgetId(context, mJogIds[i]);
    RemoveGadgetId(context, mSeparatorId);
    RemoveKeyButtons(context);
    // Adds the same 38 as CreateGadgets does.
    context.AddY(kRangeLineHeight);
}

void cParameterColorChannelRangeDefaultGUI::Update(int32_t reason) {
    cParameterGUI::Update(reason);
    ShowValue(ParameterValue());
}

// The band over a straight ramp. It gets the interface scale because the graph's pixels depend on
// it; the wheel replaces this method.
void cParameterColorChannelRangeDefaultGUI::DrawRange(cRGBABlock* image, const cColorChannelRange& value) {
    DrawChannelBand(image, value, GetUiScale());
}

// Supplies the grey background; the hue editors replace it with their own ramp.
void cParameterColorChannelRangeDefaultGUI::DrawRamp(cRGBABlock* image, int32_t index, int32_t firstRow, int32_t count,
                                                     int32_t rows) {
    DrawChannelRamp(image, eChannelRamp::kGrey, index, firstRow, count, rows);
}

void cParameterColorChannelRangeDefaultGUI::ShowValue(const cColorChannelRange& value) {
    ShowRangeValue(value, false);
}

// Pushes a value into toggle, graph and fields without touching the parameter, which is why
// previews and updates can both use it. The hue flag chooses how ChannelFieldText writes the
// numbers and has to match the flag used to read them back.
void cParameterColorChannelRangeDefaultGUI::ShowRangeValue(const cColorChannelRange& value, bool hue) {
    cAIRequester* window = Window();
    if (window == nullptr)
        return;
    if (mToggleId != -1)
        cAIRequester::SelectGadget(window, mToggleId, value.active);
    DrawGraph(value);
    for (int32_t i = 0; i < 4; ++i)
        if (mFieldIds[i] != -1)
            cAIRequester::SetStringGadgetText(window, mFieldIds[i], ChannelFieldText(ChannelPosition(value, i), hue));
}

// Repaints the whole graph from the value it is given, be it stored or a preview.
void cParameterColorChannelRangeDefaultGUI::DrawGraph(const cColorChannelRange& value) {
    cAIRequester* window = Window();
    if (window == nullptr || mGraphId == -1)
        return;
    cRGBABlock* image = cAIRequester::GetGadgetImage(window, mGraphId, false);
    // There may be no image yet, or one without pixels, and then nothing is drawn.
    if (image == nullptr || !image->HasPixels())
        return;
    // The order counts: the ramp covers the cleared image, and the band or the darkening is laid
    // over the ramp.
    image->Clear();
    DrawRamp(image, 0, 0, image->Width(), image->Height());
    if (value.active)
        DrawRange(image, value);
    else
        DarkenChannelGraph(image);
    window->RedrawGadget(mGraphId);
}

// Hands over its own picked-handle variable by reference, so the shared handler can remember a
// handle between press and release without knowing which editor runs it.
int32_t cParameterColorChannelRangeDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    return HandleRangeEvent(window, code, data, false, sPickedHandle);
}

// Handles the events of the linear editors. Returning 1 claims an event; anything that breaks out
// of the switch continues to the base editor.
int32_t cParameterColorChannelRangeDefaultGUI::HandleRangeEvent(cAIRequester* window, uint32_t code, void* data,
                                                                bool hue, int32_t& picked) {
    if (data == nullptr)
        return cParameterGUI::HandleEvent(window, code, data);
    if (code == kEditorEventTextEdited) {
        auto* change = static_cast<cStringChangeRecord*>(data);
        if (FieldIndex(change->gadget) < 0)
            return cParameterGUI::HandleEvent(window, code, data);
        // Filters the text while typing. The number is read later, when the field is released.
        KeepSignedReal(change->text);
        return 1;
    }
    const int32_t id = EventGadget(data);
    const int32_t field = FieldIndex(id);
    const int32_t jog = JogIndex(id);
    const bool onGraph = id != -1 && id == mGraphId;
    // Only the pointer events carry a pointer record; the panel hands its other events (new bounds, scrolling) to
    // every editor with records of their own.
    const bool pointerEvent = code == kEditorEventPressed || code == kEditorEventHeld ||
                              code == kEditorEventReleased || code == kEditorEventDragStep;
    const double x = pointerEvent ? Pointer(data)->x : 0.0;
    // Turns the pointer's x into a fraction of the graph: 50 on a graph 200 wide gives 0.25. A
    // graph without width or an x that is not finite gives 0, which avoids a division by zero.
    const double along = mGraphWidth > 0 && std::isfinite(x) ? std::trunc(x) / double(mGraphWidth) : 0.0;

    switch (code) {
    case kEditorEventPressed:
        if (jog >= 0) {
            // Loads the start value for the steps that follow, then lets the base editor see the
            // press too.
            mWork = ParameterValue();
            break;
        }
        if (onGraph) {
            mWork = ParameterValue();
            // An inactive range picks no handle. Moves and releases test mWork.active as well, so
            // a handle remembered from before has no effect.
            if (mWork.active)
                picked = PickChannelHandle(mWork, int32_t(x), mGraphWidth);
            return 1;
        }
        break;
    case kEditorEventHeld:
        // Moves the picked handle and shows it. Nothing is committed until the release.
        if (onGraph && picked != kChannelNoHandle && mWork.active) {
            SetChannelPosition(mWork, picked, along);
            ShowValue(mWork);
            return 1;
        }
        break;
    case kEditorEventDragStep:
        if (jog >= 0) {
            // Steps add up in mWork, each unit being 0.01: from 0.50 a movement of 3 leads to
            // 0.53. Clamping at each step keeps the preview within the parameter's limits.
            SetChannelPosition(mWork, jog, ChannelPosition(mWork, jog) + 0.01 * Pointer(data)->value);
            ClampWork();
            ShowValue(mWork);
            return 1;
        }
        break;
    case kEditorEventReleased:
        if (id != -1 && id == mToggleId) {
            // Reloaded from the parameter, so that flipping the state does not write back
            // positions left in mWork by an earlier drag.
            mWork = ParameterValue();
            mWork.active = !mWork.active;
            CommitWork();
            Update(0);
            return 1;
        }
        if (field >= 0) {
            mWork = ParameterValue();
            // Changes the one position that belongs to this field; the other three come from the
            // parameter.
            SetChannelPosition(mWork, field, ChannelFieldValue(cAIRequester::GetGadgetText(window, id), hue));
            CommitWork();
            Update(0);
            return 1;
        }
        if (jog >= 0) {
            // Here mWork is not reloaded, because it holds the steps collected since the press.
            ClampWork();
            CommitWork();
            Update(0);
            return 1;
        }
        if (onGraph && picked != kChannelNoHandle && mWork.active) {
            // Uses the release point as the final position, so the result is right even if no move
            // was reported just before.
            SetChannelPosition(mWork, picked, along);
            // Forgets the handle, so a later move or release without a new pick changes nothing.
            picked = kChannelNoHandle;
            CommitWork();
            Update(0);
            return 1;
        }
        break;
    default:
        break;
    }
    return cParameterGUI::HandleEvent(window, code, data);
}

// ---- Hues -----------------------------------------------------------------------------------------------------------

cParameterColorChannelRangeHGUI::~cParameterColorChannelRangeHGUI() = default;

// Differs from the default editor by the hue flag, which changes how typed numbers are read, and
// by a picked handle of its own.
int32_t cParameterColorChannelRangeHGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    return HandleRangeEvent(window, code, data, true, sHuePickedHandle);
}

// Passes the same hue flag as the handler, so the text shown in a field can be read back as the
// same position.
void cParameterColorChannelRangeHGUI::ShowValue(const cColorChannelRange& value) {
    ShowRangeValue(value, true);
}

void cParameterColorChannelRangeHGUI::DrawRamp(cRGBABlock* image, int32_t index, int32_t firstRow, int32_t count,
                                               int32_t rows) {
    DrawChannelRamp(image, eChannelRamp::kHue, index, firstRow, count, rows);
}

// ---- Nothing shown --------------------------------------------------------------------------------------------------

cParameterColorChannelRangeNoneGUI::~cParameterColorChannelRangeNoneGUI() = default;

// Creates no gadgets of its own and adds no height, so the next editor starts at the same y.
void cParameterColorChannelRangeNoneGUI::CreateGadgets(cGUIContext& context) {
    cParameterGUI::CreateGadgets(context);
    context.AddY(0);
}

void cParameterColorChannelRangeNoneGUI::RemoveGadgets(cGUIContext& context) {
    cParameterGUI::RemoveGadgets(context);
    context.AddY(0);
}

int32_t cParameterColorChannelRangeNoneGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    return cParameterGUI::HandleEvent(window, code, data);
}

// There is no toggle, graph or field to fill.
void cParameterColorChannelRangeNoneGUI::ShowValue(const cColorChannelRange&) {}

// ---- The hue wheel --------------------------------------------------------------------------------------------------

cParameterColorChannelRangeHWheelGUI::~cParameterColorChannelRangeHWheelGUI() = default;

// Places the wheel on the left and a column of toggle and labelled fields on the right, 20 apart.
// There are no jogs, and the line's separator is created here directly.
void cParameterColorChannelRangeHWheelGUI::CreateGadgets(cGUIContext& context) {
    cParameterGUI::CreateGadgets(context);
    cAIRequester* window = context.Requester();
    const int32_t y0 = context.Y();
    const int32_t c4 = context.Column(4);
    const cColorChannelRange value = ParameterValue();

    // Placed with the toolkit's unscaled calls: the positions and sizes are used as given.
    mToggleId = context.GadgetId();
    window->AddToggleGadgetPx(mToggleId, c4, y0, kRangeToggleWidth, kEditorControlHeight, cWString(u"Enable"),
                              value.active);
    context.AddGadgetIds(1);

    const int32_t y1 = y0 + kWheelRowStep;
    // Set from the constant because the wheel's image has exactly this size; the band drawing and
    // the pointer's centre both use it.
    mGraphWidth = kWheelSize;
    mGraphId = context.GadgetId();
    window->AddInvertedTextAt(mGraphId, context.Column(1), y1 - 11, kWheelSize, kWheelSize, cWString());
    // The image has to be in place before ShowValue below, since DrawGraph paints into the
    // gadget's image.
    cAIRequester::SetGadgetImage(window, mGraphId, new cRGBABlock(kWheelSize, kWheelSize), 0);
    window->SetGadgetHoldReport(mGraphId, true);
    context.AddGadgetIds(1);

    // The order is that of the position index: label i names the field whose text comes from
    // ChannelPosition(value, i).
    static const char16_t* const kFieldLabels[4] = {u"Softness In", u"Tolerance In", u"Tolerance Out", u"Softness Out"};
    for (int32_t i = 0; i < 4; ++i) {
        mFieldIds[i] = context.GadgetId();
        window->AddStringGadgetPx(mFieldIds[i], c4, y1 + i * kWheelRowStep, kWheelFieldWidth, kEditorControlHeight,
                                  cWString());
        window->SetGadgetLabel(mFieldIds[i], cWString(kFieldLabels[i]));
        context.AddGadgetIds(1);
    }

    mSeparatorId = context.GadgetId();
    window->AddSeparatorVPx(mSeparatorId, context.Column(5), y0, 1, kWheelLineHeight);
    context.AddGadgetIds(1);

    // y1 + 40 is the height of the third field.
    AddKeyButtons(context, y1 + 2 * kWheelRowStep);
    context.AddY(kWheelLineHeight);
    ShowValue(value);
}

void cParameterColorChannelRangeHWheelGUI::RemoveGadgets(cGUIContext& context) {
    cParameterGUI::RemoveGadgets(context);
    RemoveGadgetId(context, mToggleId);
    RemoveGadgetId(context, mGraphId);
    for (int32_t i = 0; i < 4; ++i)
        RemoveGadgetId(context, mFieldIds[i]);
    RemoveGadgetId(context, mSeparatorId);
    RemoveKeyButtons(context);
    context.AddY(kWheelLineHeight);
}

// Has its own handler because a drag on the wheel turns the whole band instead of moving one
// handle.
int32_t cParameterColorChannelRangeHWheelGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    if (data == nullptr)
        return cParameterGUI::HandleEvent(window, code, data);
    if (code == kEditorEventTextEdited) {
        auto* change = static_cast<cStringChangeRecord*>(data);
        if (FieldIndex(change->gadget) < 0)
            return cParameterGUI::HandleEvent(window, code, data);
        KeepSignedReal(change->text);
        return 1;
    }
    const int32_t id = EventGadget(data);
    const bool onWheel = id != -1 && id == mGraphId;
    if (code == kEditorEventPressed && onWheel) {
        mWork = ParameterValue();
        // A press on an inactive wheel ends here; on an active one it goes on to the base editor.
        if (!mWork.active)
            return 1;
    } else if (code == kEditorEventReleased && id != -1 && id == mToggleId) {
        mWork = ParameterValue();
        mWork.active = !mWork.active;
        CommitWork();
        Update(0);
        return 1;
    } else if (code == kEditorEventReleased && FieldIndex(id) >= 0) {
        mWork = ParameterValue();
        // Reads the text as a hue, matching the flag ShowValue passes when it writes the field.
        SetChannelPosition(mWork, FieldIndex(id), ChannelFieldValue(cAIRequester::GetGadgetText(window, id), true));
        CommitWork();
        Update(0);
        return 1;
    } else if (code == kEditorEventHeld && onWheel) {
        // A preview only: the band turned to the pointer, shown on the wheel and never stored.
        mWork = ParameterValue();
        if (mWork.active) {
            const double centre = mGraphWidth / 2.0;
            // mWork was reloaded just above, so each move turns the stored band afresh. Otherwise
            // the turns of successive moves would add up. The centre is half the wheel's size in
            // both directions.
            TurnChannelRange(mWork, HueWheelPointerTurn(Pointer(data)->x, Pointer(data)->y, centre, centre));
            // Repaints the wheel alone; the number fields keep showing the stored positions.
            DrawGraph(mWork);
        }
        return 1;
    }
    return cParameterGUI::HandleEvent(window, code, data);
}

// Draws the band around the wheel, using the unscaled wheel size rather than the interface scale.
void cParameterColorChannelRangeHWheelGUI::DrawRange(cRGBABlock* image, const cColorChannelRange& value) {
    DrawHueWheelBand(image, value, mGraphWidth);
}

void cParameterColorChannelRangeHWheelGUI::ShowValue(const cColorChannelRange& value) {
    ShowRangeValue(value, true);
}

void cParameterColorChannelRangeHWheelGUI::DrawRamp(cRGBABlock* image, int32_t index, int32_t firstRow, int32_t count,
                                                    int32_t rows) {
    DrawChannelRamp(image, eChannelRamp::kHueWheel, index, firstRow, count, rows);
}

// ---- Registration ---------------------------------------------------------------------------------------------------

void RegisterColorChannelRangeGUIs() {
    using P = cParameterColorChannelRange;
    // Each editor class is registered for the same parameter type under the text of its own name,
    // so the text and the class in a line have to be changed together.
    RegisterParameterGUIClass<cParameterColorChannelRangeDefaultGUI, P>("cParameterColorChannelRangeDefaultGUI");
    RegisterParameterGUIClass<cParameterColorChannelRangeRedGUI, P>("cParameterColorChannelRangeRedGUI");
    RegisterParameterGUIClass<cParameterColorChannelRangeGreenGUI, P>("cParameterColorChannelRangeGreenGUI");
    RegisterParameterGUIClass<cParameterColorChannelRangeBlueGUI, P>("cParameterColorChannelRangeBlueGUI");
    RegisterParameterGUIClass<cParameterColorChannelRangeUGUI, P>("cParameterColorChannelRangeUGUI");
    RegisterParameterGUIClass<cParameterColorChannelRangeVGUI, P>("cParameterColorChannelRangeVGUI");
    RegisterParameterGUIClass<cParameterColorChannelRangeSGUI, P>("cParameterColorChannelRangeSGUI");
    RegisterParameterGUIClass<cParameterColorChannelRangeHGUI, P>("cParameterColorChannelRangeHGUI");
    RegisterParameterGUIClass<cParameterColorChannelRangeNoneGUI, P>("cParameterColorChannelRangeNoneGUI");
    RegisterParameterGUIClass<cParameterColorChannelRangeHWheelGUI, P>("cParameterColorChannelRangeHWheelGUI");
}

} // namespace nFilterStack
