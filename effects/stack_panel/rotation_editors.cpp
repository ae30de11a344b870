/*
 * Builds and runs the panel rows that edit a rotation angle with its align flag and lock, and a
 * quaternion component by component. CreateGadgets takes gadget ids from the context and keeps
 * them in members; HandleEvent matches event ids against those members, and the display helpers
 * write text through them, so a gadget must exist before it can show a value. A jog press copies
 * the parameter into a static, drag steps change that copy and the shown text, and the release
 * writes it to the parameter. Typed text is likewise stored on release. Events no branch takes go
 * to the base class.
 */
#include "effects/stack_panel/rotation_editors.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "effects/stack_panel/internal/editor_events.h"
#include "effects/stack_panel/internal/editor_gadgets.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/hierarchical_gui.h"
#include "gui/interface_scale.h"
#include "gui/internal/toolkit_helpers.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"

namespace nFilterStack {

using nEditorGadgets::Box;
using nEditorGadgets::Span;
using nHierarchicalGUI::cGUIContext;

namespace {

constexpr uint32_t kTextRotationDegrees = 25805;
constexpr uint32_t kTextRotationTurns = 25806;
constexpr uint32_t kTextRotationAlign = 25895;
constexpr uint32_t kTextRotationDegreeSign = 1051;
// Creation and removal both advance the context by this height, so the rows below stay aligned in
// either pass. It holds two rows of 19: the lower one starts at y + 21 and is 17 high, ending at y
// + 38.
constexpr int32_t kRotationHeight = 38;
constexpr int32_t kQuaternionHeight = 80;
// Change of a component per unit of jog movement: a drag step with value 5 adds 0.05.
constexpr double kQuaternionStep = 0.01;

// Whole turns of an angle, rounded toward zero.
int32_t RotationTurns(double degrees) {
    // floor rounds down, so a negative angle that is not a whole number of turns is moved up by
    // one. For -450, floor(-1.25) is -2 and becomes -1, leaving -90 degrees; for -720 the product
    // matches exactly and -2 stays.
    double turns = std::floor(degrees / 360.0);
    if (degrees < 0 && turns * 360.0 != degrees)
        turns += 1.0;
    // Bounded while still a double, because converting a value outside the int32_t range is
    // undefined behaviour.
    return int32_t(std::clamp(turns, double(INT32_MIN), double(INT32_MAX)));
}

// Reads the context's next free id and moves the counter on, so two calls in a row never hand out
// the same id.
int32_t NextGadgetId(cGUIContext& context) {
    const int32_t id = context.GadgetId();
    context.AddGadgetIds(1);
    return id;
}

} // namespace

double& QuaternionComponent(cQuaternion& q, int32_t k) {
    // Any index other than 0, 1 or 2 ends at w, so callers must keep k within 0 to 3 themselves.
    // The result refers into q and can be assigned through.
    switch (k) {
    case 0:
        return q.x;
    case 1:
        return q.y;
    case 2:
        return q.z;
    default:
        return q.w;
    }
}

// ---- heading, pitch and bank ----------------------------------------------------------------------------------------

cParameterRotationHPBDefaultGUI::cParameterRotationHPBDefaultGUI(cGroupGUI* group, cParameterRotationHPB* parameter)
    : cSimpleParameterGUI<cRotationAlign>(group, parameter), mRotation(parameter) {}

cParameterRotationHPBDefaultGUI::~cParameterRotationHPBDefaultGUI() = default;

// Places the align toggle and name label at mid height, with degrees above turns beside them. The
// text fields start empty and are filled by one Display call at the end.
void cParameterRotationHPBDefaultGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = context.Requester();
    const int32_t y = context.Y();
    const int32_t c2 = context.Column(2);
    const int32_t c3 = context.Column(3);
    const int32_t c4 = context.Column(4);
    const int32_t c5 = context.Column(5);
    const cRotationAlign value = mRotation->Value();

    mSeparatorId = AddKeySeparator(context, kRotationHeight);
    mAlignLabelId = NextGadgetId(context);
    window->AddTextAligned(mAlignLabelId, Span(c2 + 34, c3 - 4, y + 10, 17), LocalText(kTextRotationAlign), 2);
    mAlignToggleId = NextGadgetId(context);
    window->AddToggleGadget(mAlignToggleId, Box(c3, y + 10, 21, 17), cWString(), value.align);
    window->SetGadgetHelp(mAlignToggleId, HelpText(), cWString());
    mLabelId = AddNameLabel(context, context.Column(0), y + 10, c2 + 30);

    mDegreesLabelId = NextGadgetId(context);
    window->AddTextAligned(mDegreesLabelId, Span(c3 + 24, c4 - 24, y + 2, 17), LocalText(kTextRotationDegrees), 2);
    window->SetGadgetHelp(mDegreesLabelId, HelpText(), cWString());
    mLockId = NextGadgetId(context);
    window->AddStatButton(mLockId, Box(c4 - 20, y + 2, 17, 17), cWString());
    window->SetGadgetHelp(mLockId, HelpText(), cWString());
    // Needs both the window and mLockId set, since ShowLock returns without doing anything while
    // either is missing.
    ShowLock();
    mDegreesFieldId = NextGadgetId(context);
    window->AddStringGadget(mDegreesFieldId, Span(c4, c5 - 28, y + 2, 17), cWString());
    window->SetStringGadgetSuffix(mDegreesFieldId, LocalText(kTextRotationDegreeSign));
    window->SetGadgetHelp(mDegreesFieldId, HelpText(), cWString());
    mDegreesJogId = NextGadgetId(context);
    window->AddGadgetKind14(mDegreesJogId, Box(c5 - 24, y + 2, 21, 17), cWString());

    mTurnsLabelId = NextGadgetId(context);
    window->AddTextAligned(mTurnsLabelId, Span(c3 + 24, c4 - 24, y + 21, 17), LocalText(kTextRotationTurns), 2);
    mTurnsFieldId = NextGadgetId(context);
    window->AddStringGadget(mTurnsFieldId, Span(c4, c5 - 28, y + 21, 17), cWString());
    window->SetGadgetHelp(mTurnsFieldId, HelpText(), cWString());
    mTurnsJogId = NextGadgetId(context);
    window->AddGadgetKind14(mTurnsJogId, Box(c5 - 24, y + 21, 21, 17), cWString());

    AddKeyButtons(context, y + 10);
    // Comes after both fields are created: Display skips a field whose id is still -1, which would
    // leave it blank.
    Display(value.angle);
    context.AddY(kRotationHeight);
}

void cParameterRotationHPBDefaultGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    // The list holds addresses so that the helper is handed the members themselves. A gadget added
    // in CreateGadgets needs its id listed here too.
    for (int32_t* id : {&mLabelId, &mAlignToggleId, &mAlignLabelId, &mDegreesLabelId, &mDegreesFieldId, &mDegreesJogId,
                        &mTurnsLabelId, &mTurnsFieldId, &mTurnsJogId, &mLockId, &mSeparatorId})
        RemoveGadgetId(context, *id);
    RemoveKeyButtons(context);
    context.AddY(kRotationHeight);
}

void cParameterRotationHPBDefaultGUI::Display(double degrees) {
    cAIRequester* window = Window();
    if (window == nullptr)
        return;
    // Both parts carry the sign of the angle, so degrees + 360 * turns gives it back: -450 is
    // shown as -90.00 and -1, and 450 as 90.00 and 1.
    const int32_t turns = RotationTurns(degrees);
    if (mDegreesFieldId != -1)
        cAIRequester::SetStringGadgetText(window, mDegreesFieldId, cWString::Format(u"%.2f", degrees - 360.0 * turns));
    if (mTurnsFieldId != -1)
        cAIRequester::SetStringGadgetText(window, mTurnsFieldId, cWString::Format(u"%d", turns));
}

void cParameterRotationHPBDefaultGUI::ShowLock() {
    if (Window() == nullptr || mLockId == -1)
        return;
    // Selection and picture are both derived from the parameter's flag, so they cannot disagree
    // after a change made elsewhere once Update has run.
    const bool locked = mRotation->Locked();
    cAIRequester::SelectGadget(Window(), mLockId, locked);
    cAIRequester::SetGadgetImage(Window(), mLockId, LoadIconCopy(cWString(locked ? u"Lock.dip" : u"Unlock.dip")), 0);
    Window()->RedrawGadget(mLockId);
}

int32_t cParameterRotationHPBDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    if (data == nullptr)
        return cSimpleParameterGUI<cRotationAlign>::HandleEvent(window, code, data);
    // The event code decides what data points to: a text record for an edit, a pointer event for
    // the codes handled below. This test must therefore precede the pointer cast.
    if (code == kEditorEventTextEdited) {
        auto* change = static_cast<cStringChangeRecord*>(data);
        if (change->gadget != -1 && change->gadget == mDegreesFieldId) {
            // Filters the text while it is being typed; nothing is stored until the field's
            // release event.
            KeepSignedReal(change->text);
            return 1;
        }
        if (change->gadget != -1 && change->gadget == mTurnsFieldId) {
            KeepSignedInteger(change->text);
            return 1;
        }
        return cSimpleParameterGUI<cRotationAlign>::HandleEvent(window, code, data);
    }
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    const int32_t id = pointer->gadget;
    // Gadget members hold -1 until they are created, so an event without a gadget would otherwise
    // match one of them in the comparisons below.
    if (id == -1)
        return cSimpleParameterGUI<cRotationAlign>::HandleEvent(window, code, data);
    const bool jog = id == mDegreesJogId || id == mTurnsJogId;
    const bool field = id == mDegreesFieldId || id == mTurnsFieldId;
    if (code == kEditorEventPressed && jog) {
        // Seeds the drag from the stored angle. The static is shared by all editors of this class,
        // so without this step a drag would continue from the last value left there.
        sJogValue = mRotation->Value().angle;
        return 1;
    }
    // The toggle and the lock follow the press to its release only when the press is taken.
    if (code == kEditorEventPressed && (id == mAlignToggleId || id == mLockId))
        return 1;
    if (code == kEditorEventDragStep && jog) {
        // One unit on the turns jog is a full turn: a step of 2 adds 720 there and 2 on the
        // degrees jog. The parameter is untouched until the release.
        sJogValue += (id == mTurnsJogId ? 360.0 : 1.0) * pointer->value;
        Display(sJogValue);
        return 1;
    }
    if (code == kEditorEventReleased && field) {
        // Either field's release reads both, as the angle is their sum. Degrees beyond a turn are
        // carried over by Display: 400 with 1 turn gives 760, shown again as 40.00 and 2.
        const double typed = cAIRequester::GetGadgetText(Window(), mDegreesFieldId).ToDouble() +
                             360.0 * nEditorGadgets::FieldInteger(Window(), mTurnsFieldId);
        Display(typed);
        // Starts from the current value so that the align flag survives; only the angle is
        // replaced.
        cRotationAlign value = mRotation->Value();
        value.angle = typed;
        mRotation->SetValueNoKey(value);
        return 1;
    }
    if (code == kEditorEventReleased && jog) {
        Display(sJogValue);
        cRotationAlign value = mRotation->Value();
        value.angle = sJogValue;
        mRotation->SetValueNoKey(value);
        return 1;
    }
    if (code == kEditorEventReleased && id == mAlignToggleId) {
        cRotationAlign value = mRotation->Value();
        value.align = !value.align;
        mRotation->SetValueNoKey(value);
        // Reads the flag back from the parameter, so the toggle shows what was actually stored.
        cAIRequester::SelectGadget(Window(), mAlignToggleId, mRotation->Value().align);
        return 1;
    }
    if (code == kEditorEventReleased && id == mLockId) {
        mRotation->SetLocked(!mRotation->Locked());
        // Refreshes through Update, which ends in ShowLock, so the button follows the new flag.
        Update(0);
        return 1;
    }
    return cSimpleParameterGUI<cRotationAlign>::HandleEvent(window, code, data);
}

void cParameterRotationHPBDefaultGUI::Update(int32_t reason) {
    cSimpleParameterGUI<cRotationAlign>::Update(reason);
    const cRotationAlign value = mRotation->Value();
    if (Window() != nullptr && mAlignToggleId != -1)
        cAIRequester::SelectGadget(Window(), mAlignToggleId, value.align);
    Display(value.angle);
    ShowLock();
}

// ---- quaternions ----------------------------------------------------------------------------------------------------

cParameterQuaternionDefaultGUI::cParameterQuaternionDefaultGUI(cGroupGUI* group,
                                                               cSimpleParameter<cQuaternion>* parameter)
    : cSimpleParameterGUI<cQuaternion>(group, parameter), mQuaternion(parameter) {}

cParameterQuaternionDefaultGUI::~cParameterQuaternionDefaultGUI() = default;

void cParameterQuaternionDefaultGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = context.Requester();
    const int32_t y = context.Y();
    const int32_t c1 = context.Column(1);
    const int32_t c4 = context.Column(4);
    // A copy that is not const, because QuaternionComponent takes a reference it could write
    // through.
    cQuaternion value = mQuaternion->Value();

    mLabelId = NextGadgetId(context);
    window->AddTextAt(mLabelId, c1, y + 22, context.Column(3) - c1 - 1, 0, cWString());
    window->SetGadgetLabelAlign(mLabelId, 2, mQuaternion->Name());
    window->SetGadgetHelp(mLabelId, HelpText(), cWString());
    for (int32_t k = 0; k < 4; ++k) {
        // Rows are 20 apart, at y + 2, 22, 42 and 62, which fills the height of 80. Index k ties a
        // row's field, its jog and the quaternion component together.
        const int32_t row = y + 2 + 20 * k;
        mComponentFieldIds[k] = NextGadgetId(context);
        window->AddStringGadgetAt(mComponentFieldIds[k], c4, row, 52, 0,
                                  cWString::Format(u"%g", QuaternionComponent(value, k)));
        window->SetGadgetHelp(mComponentFieldIds[k], HelpText(), cWString());
        mComponentJogIds[k] = NextGadgetId(context);
        window->AddJogAt(mComponentJogIds[k], c4 + 55, row, 0, 0);
    }
    mSeparatorId = NextGadgetId(context);
    window->AddVerticalSeparatorAt(mSeparatorId, context.Column(5), y, kQuaternionHeight);
    AddKeyButtons(context, y + 32);
    context.AddY(kQuaternionHeight);
}

void cParameterQuaternionDefaultGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveGadgetId(context, mLabelId);
    for (int32_t& id : mComponentFieldIds)
        RemoveGadgetId(context, id);
    for (int32_t& id : mComponentJogIds)
        RemoveGadgetId(context, id);
    RemoveGadgetId(context, mSeparatorId);
    RemoveKeyButtons(context);
    context.AddY(kQuaternionHeight);
}

// Writes the text only and never the parameter, so it can be used for values still being dragged.
void cParameterQuaternionDefaultGUI::ShowComponent(int32_t k, double value) {
    if (Window() != nullptr && mComponentFieldIds[k] != -1)
        cAIRequester::SetStringGadgetText(Window(), mComponentFieldIds[k], cWString::Format(u"%g", value));
}

int32_t cParameterQuaternionDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    if (data == nullptr)
        return cSimpleParameterGUI<cQuaternion>::HandleEvent(window, code, data);
    // Maps a gadget id to its component index, or -1 if it is not in the array. Entries of -1 are
    // skipped, so an event without a gadget cannot match a row that was never created.
    auto componentOf = [](const int32_t(&ids)[4], int32_t id) {
        for (int32_t k = 0; k < 4; ++k)
            if (ids[k] != -1 && ids[k] == id)
                return k;
        return -1;
    };
    if (code == kEditorEventTextEdited) {
        auto* change = static_cast<cStringChangeRecord*>(data);
        if (componentOf(mComponentFieldIds, change->gadget) < 0)
            return cSimpleParameterGUI<cQuaternion>::HandleEvent(window, code, data);
        KeepSignedReal(change->text);
        return 1;
    }
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    const int32_t id = pointer->gadget;
    if (id == -1)
        return cSimpleParameterGUI<cQuaternion>::HandleEvent(window, code, data);
    const int32_t jog = componentOf(mComponentJogIds, id);
    const int32_t field = componentOf(mComponentFieldIds, id);
    if (code == kEditorEventPressed && jog >= 0) {
        // Copies the whole quaternion: the drag alters one component, but the release stores all
        // four from this copy.
        sJogValue = mQuaternion->Value();
        return 1;
    }
    if (code == kEditorEventDragStep && jog >= 0) {
        QuaternionComponent(sJogValue, jog) += kQuaternionStep * pointer->value;
        // Clamped at every step, so the accumulated value does not run past the limits and the
        // shown number is the one that would be stored.
        mQuaternion->Clamp(sJogValue);
        ShowComponent(jog, QuaternionComponent(sJogValue, jog));
        return 1;
    }
    if (code == kEditorEventReleased && field >= 0) {
        const double typed = cAIRequester::GetGadgetText(Window(), id).ToDouble();
        // Rewrites the entry in the %g form used everywhere else, so 0.500 becomes 0.5.
        ShowComponent(field, typed);
        cQuaternion value = mQuaternion->Value();
        QuaternionComponent(value, field) = typed;
        sJogValue = value;
        mQuaternion->SetValueNoKey(value);
        return 1;
    }
    if (code == kEditorEventReleased && jog >= 0) {
        mQuaternion->Clamp(sJogValue);
        ShowComponent(jog, QuaternionComponent(sJogValue, jog));
        mQuaternion->SetValueNoKey(sJogValue);
        return 1;
    }
    return cSimpleParameterGUI<cQuaternion>::HandleEvent(window, code, data);
}

void cParameterQuaternionDefaultGUI::Update(int32_t reason) {
    cSimpleParameterGUI<cQuaternion>::Update(reason);
    cQuaternion value = mQuaternion->Value();
    // Refreshes all four rows; ShowComponent passes over rows without a gadget, so this also works
    // before creation.
    for (int32_t k = 0; k < 4; ++k)
        ShowComponent(k, QuaternionComponent(value, k));
}

// Each call pairs an editor class with the parameter class it edits.
void RegisterRotationParameterGUIs() {
    RegisterParameterGUIClass<cParameterRotationHPBDefaultGUI, cParameterRotationHPB>(
        "cParameterRotationHPBDefaultGUI");
    RegisterParameterGUIClass<cParameterQuaternionDefaultGUI, cSimpleParameter<cQuaternion>>(
        "cParameterQuaternionDefaultGUI");
}

} // namespace nFilterStack
