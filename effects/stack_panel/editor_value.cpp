/*
 * Builds and runs the panel editors for angle, boolean and vector grid parameters, and registers
 * them together with the editors for action parameters. CreateGadgets lays out one editor and
 * keeps its gadget ids in members, where -1 stands for no gadget; HandleEvent compares incoming
 * events with those ids and hands what it does not recognise to cSimpleParameterGUI. An angle drag
 * builds up in sDragValue and is stored when the gadget is released, a toggle is stored at once,
 * and a grid size is collected in a modal dialog and sent through the parameter's size callback on
 * confirmation. For angles and booleans, Update carries the parameter's value back to the gadgets.
 */
#include "effects/stack_panel/editor_value.h"

#include <algorithm>
#include <cmath>

#include "document/multi_project.h"
#include "effects/stack_panel/editor_action.h"
#include "effects/stack_panel/internal/editor_gadgets.h"
#include "foundation/geometry.h"
#include "gui/hierarchical_gui.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/internal/toolkit_helpers.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/capsule_scan.h"
#include "image/rgba_block.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextAngleDegrees = 25805;
constexpr uint32_t kTextAngleTurns = 25806;
constexpr uint32_t kTextDegreeSign = 1051;
constexpr uint32_t kTextGridButton = 27260;
constexpr uint32_t kTextGridTitle = 27261;
constexpr uint32_t kTextGridWidth = 1087;
constexpr uint32_t kTextGridHeight = 1088;
constexpr uint32_t kGridDialogFlags = 0x2000014;

constexpr double kPi = 3.14159265358979323846;

// Wraps an angle into one turn counted from below, so negative angles come out positive: -30 gives
// 330. This matches the range of PointerAngle; DegreesInTurn differs by keeping the sign.
double FloorMod360(double value) { return value - 360.0 * std::floor(value / 360.0); }

cWString IntegerText(int32_t value) { return cWString::Format(u"%d", value); }

// Parses as 64 bit and clamps before narrowing, so an overlong number in a field ends at the
// int32_t limit instead of wrapping.
int32_t FieldInteger(cAIRequester* window, int32_t id) {
    return int32_t(std::clamp<int64_t>(ParseSignedDecimal(cAIRequester::GetGadgetText(window, id).Text()), INT32_MIN,
                                       INT32_MAX));
}

} // namespace

using nEditorGadgets::Box;
using nEditorGadgets::Span;

// ---- angle ----------------------------------------------------------------------------------------------------------

cParameterAngleDefaultGUI::cParameterAngleDefaultGUI(cGroupGUI* group, cParameterAngle* parameter)
    : cSimpleParameterGUI<double>(group, parameter), mAngle(parameter) {}

cParameterAngleDefaultGUI::~cParameterAngleDefaultGUI() = default;

// Counts whole turns towards zero, so that turns and remaining degrees carry the same sign. For
// -400 the floor is -2, which is not exact and is raised to -1, leaving -40 degrees; for -360 the
// floor of -1 is exact and stays.
int32_t cParameterAngleDefaultGUI::Turns(double degrees) {
    double turns = std::floor(degrees / 360.0);
    if (degrees < 0 && turns * 360.0 != degrees)
        turns += 1.0;
    // Converting a double outside the int32_t range is undefined in C++, hence the clamp before
    // the cast.
    return int32_t(std::clamp(turns, double(INT32_MIN), double(INT32_MAX)));
}

// Complements Turns: 360 * Turns(d) + DegreesInTurn(d) gives d back, which is how HandleEvent
// rebuilds the value from the two fields.
double cParameterAngleDefaultGUI::DegreesInTurn(double degrees) { return degrees - 360.0 * Turns(degrees); }

void cParameterAngleDefaultGUI::CreateGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = Window();
    const int32_t y0 = context.Y();
    const int32_t r = y0 + 2;
    mSeparatorId = AddKeySeparator(context, 38);
    // The columns are filled from the right: the jog ends 3 pixels before column 5, the field
    // stops 4 pixels before the jog, and the small label sits between the dial and column 4. These
    // rectangles describe the degrees row and are moved down later for the turns row.
    cIntRect jog = Box(context.Column(5) - 24, r, 21, 17);
    cIntRect field = Span(context.Column(4), context.Column(5) - 28, r, 17);
    const cIntRect dial = Box(context.Column(3), r, mDialWidth, mDialHeight);
    cIntRect small = Span(context.Column(3) + mDialWidth + 3, context.Column(4) - 4, r, 17);
    mLabelId = AddNameLabel(context, context.Column(0), r + (mDialHeight - 17) / 2, context.Column(3) - 4);

    mDialId = context.GadgetId();
    window->AddText(mDialId, dial, cWString());
    int32_t w = 0;
    int32_t h = 0;
    // The image takes the size the gadget reports, with at least one pixel each way so that an
    // empty gadget still gets a valid block. It has to be attached before DrawDial, which paints
    // into the gadget's own image.
    cAIRequester::GetGadgetSize(window, mDialId, &w, &h);
    cAIRequester::SetGadgetImage(window, mDialId, new cRGBABlock(std::max(w, 1), std::max(h, 1)), 0);
    window->SetGadgetHelp(mDialId, HelpText(), cWString());
    context.AddGadgetIds(1);
    DrawDial(mAngle->Value());

    // Adds one label, field and jog row. The rectangles are captured by reference, so shifting
    // them between two calls is what places the second row. Each id is taken from the context
    // before the gadget is added and then counted off with AddGadgetIds, otherwise the next gadget
    // would receive the same id.
    auto addRow = [&](int32_t& labelId, uint32_t labelText, int32_t& fieldId, const cWString* suffix, int32_t& jogId) {
        labelId = context.GadgetId();
        window->AddTextAligned(labelId, small, LocalText(labelText), 2);
        context.AddGadgetIds(1);
        fieldId = context.GadgetId();
        window->AddStringGadget(fieldId, field, cWString());
        if (suffix != nullptr)
            window->SetStringGadgetSuffix(fieldId, *suffix);
        window->SetGadgetHelp(fieldId, HelpText(), cWString());
        context.AddGadgetIds(1);
        jogId = context.GadgetId();
        window->AddGadgetKind14(jogId, jog, cWString());
        context.AddGadgetIds(1);
    };
    addRow(mDegreesLabelId, kTextAngleDegrees, mDegreesFieldId, &LocalText(kTextDegreeSign), mDegreesJogId);
    small.y += 19;
    field.y += 19;
    jog.y += 19;
    addRow(mTurnsLabelId, kTextAngleTurns, mTurnsFieldId, nullptr, mTurnsJogId);

    Display(mAngle->Value());
    // With rows 19 pixels apart, an offset of 9 puts the key buttons midway between the degrees
    // and turns rows.
    AddKeyButtons(context, r + 9);
    context.AddY(38);
}

void cParameterAngleDefaultGUI::RemoveGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    for (int32_t* id : {&mLabelId, &mDialId, &mDegreesLabelId, &mDegreesFieldId, &mDegreesJogId, &mTurnsLabelId,
                        &mTurnsFieldId, &mTurnsJogId, &mSeparatorId})
        RemoveGadgetId(context, *id);
    RemoveKeyButtons(context);
    // Advances by the same 38 pixels as CreateGadgets, two rows of 19; a change of the editor's
    // height has to be made in both, and in the separator's height.
    context.AddY(38);
}

// Shows the given value without touching the parameter, so a drag can preview an angle that is not
// stored yet. 760 appears as 40.00 degrees and 2 turns.
void cParameterAngleDefaultGUI::Display(double degrees) {
    cAIRequester* window = Window();
    if (window == nullptr)
        return;
    if (mDegreesFieldId != -1)
        cAIRequester::SetStringGadgetText(window, mDegreesFieldId, cWString::Format(u"%.2f", DegreesInTurn(degrees)));
    if (mTurnsFieldId != -1)
        cAIRequester::SetStringGadgetText(window, mTurnsFieldId, IntegerText(Turns(degrees)));
}

// Repaints the whole dial for an angle and asks the window to redraw it. Full turns make no
// difference here, since only the sine and cosine of the angle are used.
void cParameterAngleDefaultGUI::DrawDial(double degrees) {
    cAIRequester* window = Window();
    if (window == nullptr || mDialId == -1)
        return;
    cRGBABlock* image = cAIRequester::GetGadgetImage(window, mDialId, false);
    if (image == nullptr)
        return;
    const int32_t w = image->Width();
    const int32_t h = image->Height();
    const double radius = std::min(w, h) / 2 - 2;
    const double cx = w / 2 + 0.5;
    const double cy = h / 2 + 0.5;
    image->Clear();
    // Capsules with both ends at one point are discs. The dark one is shifted up and left, the
    // light one down and right, and the grey face covers all but their rims, which gives a sunken
    // edge; the face must therefore come last.
    FillCapsule(image, cx - 1, cy - 1, radius, cx - 1, cy - 1, radius, ArgbPixel(0xff333333));
    FillCapsule(image, cx + 1, cy + 1, radius, cx + 1, cy + 1, radius, ArgbPixel(0xffeeeeee));
    FillCapsule(image, cx, cy, radius, cx, cy, radius, ArgbPixel(0xffc0c0c0));
    // Marks zero degrees, on the right hand side of the face.
    FillCapsule(image, cx + radius / 2, cy, 0, cx + radius - 1, cy, 0, ArgbPixel(0xff000000));
    const double a = degrees * kPi / 180.0;
    const double length = radius - 2;
    // Image rows grow downwards, so the sine is subtracted at the tip to make angles run
    // anticlockwise: at 90 degrees the tip lies straight above the centre. The needle tapers from
    // radius 3 at the tail to a point at the tip.
    FillCapsule(image, cx - length * std::cos(a), cy + length * std::sin(a), 3, cx + length * std::cos(a),
                cy - length * std::sin(a), 0, ArgbPixel(0xffc80000));
    window->RedrawGadget(mDialId);
}

// Turns a position inside the dial gadget into degrees from 0 to 360 and, as a side effect,
// redraws the needle there. A pointer straight below the centre gives -90 from atan2 and so 270.
double cParameterAngleDefaultGUI::PointerAngle(double x, double y) {
    int32_t c = 0;
    int32_t d = 0;
    cAIRequester::GetGadgetSize(Window(), mDialId, &c, &d);
    const double cx = c / 2;
    const double cy = d / 2;
    double angle = 0.0;
    // The exact centre has no direction, so it counts as 0.
    if (x != cx || y != cy) {
        angle = std::atan2(cy - y, x - cx) * 180.0 / kPi;
        if (angle < 0)
            angle += 360.0;
    }
    DrawDial(angle);
    return angle;
}

int32_t cParameterAngleDefaultGUI::HandleEvent(cAIRequester* requester, uint32_t code, void* data) {
    if (data == nullptr)
        return cSimpleParameterGUI<double>::HandleEvent(requester, code, data);
    // This event carries a cStringChangeRecord, not a pointer event, so it has to be dealt with
    // before the cast further down. The text is only filtered here; the value is taken over when
    // the field reports gadget up.
    if (code == kEventStringChanged) {
        auto* change = static_cast<cStringChangeRecord*>(data);
        if (change->gadget != -1 && change->gadget == mDegreesFieldId) {
            KeepSignedReal(change->text);
            return 1;
        }
        if (change->gadget != -1 && change->gadget == mTurnsFieldId) {
            KeepSignedInteger(change->text);
            return 1;
        }
        return cSimpleParameterGUI<double>::HandleEvent(requester, code, data);
    }
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    const int32_t id = pointer->gadget;
    // Ids of gadgets that do not exist are -1 too, so without this test an event for no gadget
    // would match them.
    if (id == -1)
        return cSimpleParameterGUI<double>::HandleEvent(requester, code, data);
    const bool jog = id == mDegreesJogId || id == mTurnsJogId;
    const bool field = id == mDegreesFieldId || id == mTurnsFieldId;
    if (code == kEventGadgetDown && jog) {
        // A jog drag starts from the stored value; the steps that follow add to sDragValue and
        // leave the parameter alone until release.
        sDragValue = mAngle->Value();
        return 1;
    }
    if (code == kEventGadgetDown && id == mDialId) {
        const double current = mAngle->Value();
        const double pointed = PointerAngle(pointer->x, pointer->y);
        // Moves to the pointed angle within the current turn, rounded to a whole degree. With 730
        // stored and the pointer at 90, the offset is 90 - 10 = 80 and the result 810, so the two
        // full turns survive the click.
        sDragValue = std::floor(current + (pointed - FloorMod360(current)) + 0.5);
        Display(sDragValue);
        return 1;
    }
    if (code == kEventGadgetHeld && id == mDialId) {
        // Takes the shorter way round from the last position, which lets a drag across zero count
        // turns. From 350 to a pointer at 10 the raw difference is -340, corrected to 20, so the
        // value becomes 370 and not 10.
        double delta = PointerAngle(pointer->x, pointer->y) - FloorMod360(sDragValue);
        if (delta > 180.0)
            delta -= 360.0;
        else if (delta < -180.0)
            delta += 360.0;
        sDragValue = std::floor(sDragValue + delta + 0.5);
        Display(sDragValue);
        return 1;
    }
    if (code == kEventValueStep && jog) {
        // One step is a full turn on the turns jog and one degree on the degrees jog. The range
        // limit is applied before the fields and the dial show the result.
        sDragValue += (id == mTurnsJogId ? 360.0 : 1.0) * pointer->value;
        mAngle->Clamp(sDragValue);
        Display(sDragValue);
        DrawDial(sDragValue);
        return 1;
    }
    if (code == kEventGadgetUp && field) {
        // Both fields are read whichever one was edited, as neither holds the whole angle. Degrees
        // may exceed a turn: 400 with 1 turn makes 760, which Display then rewrites as 40.00 and 2
        // if the parameter's range allows it.
        double value = cAIRequester::GetGadgetText(Window(), mDegreesFieldId).ToDouble() +
                       360.0 * FieldInteger(Window(), mTurnsFieldId);
        mAngle->Clamp(value);
        Display(value);
        mAngle->SetValueNoKey(value);
        return 1;
    }
    if (code == kEventGadgetUp && (jog || id == mDialId)) {
        if (jog)
            mAngle->Clamp(sDragValue);
        else
            sDragValue = std::floor(sDragValue + 0.5);
        Display(sDragValue);
        // End of a dial or jog drag: the value collected in sDragValue is handed to the parameter
        // here, once per drag.
        mAngle->SetValueNoKey(sDragValue);
        return 1;
    }
    return cSimpleParameterGUI<double>::HandleEvent(requester, code, data);
}

// The ids are tested because an update may find the editor without gadgets. Display needs both
// fields, the dial is checked on its own.
void cParameterAngleDefaultGUI::Update(int32_t reason) {
    cSimpleParameterGUI<double>::Update(reason);
    if (mDialId != -1)
        DrawDial(mAngle->Value());
    if (mDegreesFieldId != -1 && mTurnsFieldId != -1)
        Display(mAngle->Value());
}

// ---- boolean --------------------------------------------------------------------------------------------------------

cParameterBoolDefaultGUI::cParameterBoolDefaultGUI(cGroupGUI* group, cParameterBool* parameter)
    : cSimpleParameterGUI<bool>(group, parameter), mFlag(parameter) {}

cParameterBoolDefaultGUI::~cParameterBoolDefaultGUI() = default;

void cParameterBoolDefaultGUI::CreateGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    const int32_t r = context.Y() + 2;
    mSeparatorId = AddKeySeparator(context, 19);
    mLabelId = AddNameLabel(context, context.Column(0), r, context.Column(4) - 4);
    // The name needs no tooltip of its own here: the toggle carries it.
    Window()->SetGadgetHelp(mLabelId, cWString(), cWString());
    mToggleId = context.GadgetId();
    Window()->AddToggleGadget(mToggleId, Box(context.Column(4), r, 21, 17), cWString(), mFlag->Value());
    Window()->SetGadgetHelp(mToggleId, HelpText(), cWString());
    context.AddGadgetIds(1);
    AddKeyButtons(context, r);
    // One row of 19 pixels; RemoveGadgets advances by the same amount.
    context.AddY(19);
}

void cParameterBoolDefaultGUI::RemoveGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveGadgetId(context, mLabelId);
    RemoveGadgetId(context, mToggleId);
    RemoveGadgetId(context, mSeparatorId);
    RemoveKeyButtons(context);
    context.AddY(19);
}

// Testing mToggleId for -1 first keeps an event without a gadget from matching a toggle that was
// not created.
int32_t cParameterBoolDefaultGUI::HandleEvent(cAIRequester* requester, uint32_t code, void* data) {
    if (code != kEventGadgetUp || mToggleId == -1 || EventGadget(data) != mToggleId)
        return cSimpleParameterGUI<bool>::HandleEvent(requester, code, data);
    // The new state is the inverse of the parameter's value, not the state of the gadget. The
    // toggle is then set from the parameter again, so it shows what was really stored.
    mFlag->SetValueNoKey(!mFlag->Value());
    if (Window() != nullptr && mToggleId != -1)
        cAIRequester::SelectGadget(Window(), mToggleId, mFlag->Value());
    return 1;
}

void cParameterBoolDefaultGUI::Update(int32_t reason) {
    cSimpleParameterGUI<bool>::Update(reason);
    if (Window() != nullptr && mToggleId != -1)
        cAIRequester::SelectGadget(Window(), mToggleId, mFlag->Value());
}

// ---- vector grid ----------------------------------------------------------------------------------------------------

cParameterArrayVectorDefaultGUI::cParameterArrayVectorDefaultGUI(cGroupGUI* group, cParameterArrayVector* parameter)
    : cSimpleParameterGUI<cArrayVector>(group, parameter), mGrid(parameter) {}

cParameterArrayVectorDefaultGUI::~cParameterArrayVectorDefaultGUI() = default;

void cParameterArrayVectorDefaultGUI::CreateGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    const int32_t r = context.Y() + 2;
    mSeparatorId = AddKeySeparator(context, 19);
    // The name starts at column 1 here, and the button spans columns 3 to 5 where other editors
    // place their value gadgets.
    mLabelId = AddNameLabel(context, context.Column(1), r, context.Column(3) - 4);
    mButtonId = context.GadgetId();
    Window()->AddDialogButton(mButtonId, Span(context.Column(3), context.Column(5) - 4, r, 17), cWString());
    Window()->SetGadgetLabelAlign(mButtonId, 0, LocalText(kTextGridButton));
    Window()->SetGadgetHelp(mButtonId, HelpText(), cWString());
    context.AddGadgetIds(1);
    AddKeyButtons(context, r);
    context.AddY(19);
}

void cParameterArrayVectorDefaultGUI::RemoveGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveGadgetId(context, mLabelId);
    RemoveGadgetId(context, mButtonId);
    RemoveGadgetId(context, mSeparatorId);
    RemoveKeyButtons(context);
    context.AddY(19);
}

int32_t cParameterArrayVectorDefaultGUI::HandleEvent(cAIRequester* requester, uint32_t code, void* data) {
    if (code != kEventGadgetUp || mButtonId == -1 || EventGadget(data) != mButtonId)
        return cSimpleParameterGUI<cArrayVector>::HandleEvent(requester, code, data);
    RunDialog();
    return 1;
}

// Limits one side of the grid to between 4 and one element per 8 pixels of the clip, and to what
// the element limit leaves beside the other side. For a 1920 pixel side, 500 becomes at most 240.
// A clipSide of 0 means no clip is known and skips the pixel limit.
int32_t cParameterArrayVectorDefaultGUI::ClampCount(int32_t count, int32_t clipSide, int32_t otherCount) {
    if (count < 4)
        return 4;
    if (clipSide > 0)
        count = std::min(count, clipSide / 8);
    // The parameter refuses a grid of more elements than it may hold (a damaged file's guard): never ask for one.
    count = std::min(count, kMostArrayVectorElements / std::max(otherCount, 4));
    // The minimum is applied last and wins over the pixel limit: a 20 pixel side would allow 20 /
    // 8 = 2, but 4 is returned.
    return std::max(count, 4);
}

namespace {
// Reports 0 by 0 when there is no current project, which ClampCount takes as no pixel limit.
void ClipSize(int32_t* width, int32_t* height) {
    const cMultiProject* clip = GetCurrentProject();
    *width = clip != nullptr ? clip->mWidth : 0;
    *height = clip != nullptr ? clip->mHeight : 0;
}

int64_t GridDialogCallback(cAIRequester* dialog, uint32_t code, void* data) {
    // The user data is null until RunDialog sets it and again after the dialog is finished, so
    // events outside that span are answered with 1 and never reach an editor.
    auto* editor = static_cast<cParameterArrayVectorDefaultGUI*>(cAIRequester::GetUserData(dialog));
    return editor != nullptr ? editor->HandleDialogEvent(dialog, code, data) : 1;
}
} // namespace

int32_t cParameterArrayVectorDefaultGUI::ClampWidth(int32_t count, int32_t height) const {
    int32_t w = 0;
    int32_t h = 0;
    ClipSize(&w, &h);
    return ClampCount(count, w, height);
}

int32_t cParameterArrayVectorDefaultGUI::ClampHeight(int32_t count, int32_t width) const {
    int32_t w = 0;
    int32_t h = 0;
    ClipSize(&w, &h);
    return ClampCount(count, h, width);
}

// Runs the size dialog modally with the current grid size filled in. The grid itself is changed
// only by HandleDialogEvent when the dialog is confirmed.
void cParameterArrayVectorDefaultGUI::RunDialog() {
    cAIRequester* dialog =
        CreateRequester(Box(0, 0, 191, 68), kGridDialogFlags, LocalText(kTextGridTitle), GridDialogCallback);
    if (dialog == nullptr)
        return;
    cAIRequester::SetUserData(dialog, this);
    const cIntRect inner = dialog->GetRect(3);
    cIntRect jog = Box(inner.x + inner.width - 21, inner.y, 21, 17);
    cIntRect field = Span(inner.x + inner.width / 2, jog.x - 4, inner.y, 17);
    cIntRect label = Span(inner.x, field.x - 4, inner.y, 17);
    const cArrayVector grid = mGrid->Value();
    // Works like the angle editor's rows: the captured rectangles are moved down between the two
    // calls. The ids are fixed constants, since the dialog has its own window.
    auto addRow = [&](int32_t labelId, uint32_t text, int32_t fieldId, int32_t count, int32_t jogId) {
        dialog->AddTextAligned(labelId, label, LocalText(text), 2);
        dialog->AddStringGadget(fieldId, field, IntegerText(count));
        dialog->SetGadgetHelp(fieldId, HelpText(), cWString());
        dialog->SetStringGadgetSuffix(fieldId, mGrid->UnitText());
        dialog->AddGadgetKind14(jogId, jog, cWString());
    };
    addRow(kWidthLabel, kTextGridWidth, kWidthField, grid.Width(), kWidthJog);
    label.y += 19;
    field.y += 19;
    jog.y += 19;
    addRow(kHeightLabel, kTextGridHeight, kHeightField, grid.Height(), kHeightJog);
    const int32_t separatorY = jog.y + 19;
    dialog->AddSeparator(kDialogSeparator, 0, Box(inner.x, separatorY, inner.width, 2), cWString());
    dialog->AddActionButton(kDialogOk, Box(inner.x, separatorY + 4, 75, 17), LocalText(kTextOk));
    dialog->AddActionButton(kDialogCancel, Box(inner.x + inner.width - 75, separatorY + 4, 75, 17),
                            LocalText(kTextCancel));
    // The serial is noted before the run because the dialog may be gone afterwards and another
    // window could have taken its address. Comparing it shows whether the pointer still means this
    // dialog; validity is tested first, so a dead window is not read.
    const int32_t serial = dialog->mSerial;
    cAIRequester::RunModal(dialog, 0);
    // A run ended by the program's quit request may leave the window behind: it must not point at this editor.
    if (IsRequesterValid(dialog) && dialog->mSerial == serial) {
        // Detached before deletion, so that events sent while the window closes find no editor.
        cAIRequester::SetUserData(dialog, nullptr);
        cAIRequester::Delete(dialog);
    }
}

int32_t cParameterArrayVectorDefaultGUI::HandleDialogEvent(cAIRequester* dialog, uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    // Closes the dialog for both outcomes. The fields are read first, while the window surely
    // exists, and the editor is detached before the modal run ends so that later events are
    // ignored.
    auto finish = [&](bool confirmed) {
        const int32_t width = FieldInteger(dialog, kWidthField);
        const int32_t height = FieldInteger(dialog, kHeightField);
        cAIRequester::SetUserData(dialog, nullptr);
        cAIRequester::EndModal(dialog);
        if (confirmed) {
            // The height is limited against the smallest width, 4, and the width then against that
            // final height. If the two together exceed the element limit, the reduction therefore
            // falls on the width.
            const int32_t h = ClampHeight(height, 4);
            mGrid->CallSizeCallback(ClampWidth(width, h), h);
        }
    };
    switch (code) {
    case kEventStringChanged:
        // Typing is filtered but not limited, otherwise the 1 of a typed 16 would turn into 4 at
        // once. The limits follow when the field reports gadget up.
        if (data != nullptr)
            KeepSignedInteger(static_cast<cStringChangeRecord*>(data)->text);
        break;
    case kEventGadgetUp:
        if (pointer == nullptr)
            break;
        // A finished field is limited against the other field's current text, and only the edited
        // one is rewritten.
        if (pointer->gadget == kWidthField)
            cAIRequester::SetStringGadgetText(
                dialog, kWidthField,
                IntegerText(ClampWidth(FieldInteger(dialog, kWidthField), FieldInteger(dialog, kHeightField))));
        else if (pointer->gadget == kHeightField)
            cAIRequester::SetStringGadgetText(
                dialog, kHeightField,
                IntegerText(ClampHeight(FieldInteger(dialog, kHeightField), FieldInteger(dialog, kWidthField))));
        else if (pointer->gadget == kDialogOk || pointer->gadget == kDialogCancel)
            finish(pointer->gadget == kDialogOk);
        break;
    case kEventValueStep:
        if (pointer == nullptr)
            break;
        // Steps start from the text in the field, so they continue from a number typed before, and
        // each result is limited straight away.
        if (pointer->gadget == kWidthJog)
            cAIRequester::SetStringGadgetText(dialog, kWidthField,
                                              IntegerText(ClampWidth(FieldInteger(dialog, kWidthField) + pointer->value,
                                                                     FieldInteger(dialog, kHeightField))));
        else if (pointer->gadget == kHeightJog)
            cAIRequester::SetStringGadgetText(
                dialog, kHeightField,
                IntegerText(ClampHeight(FieldInteger(dialog, kHeightField) + pointer->value,
                                        FieldInteger(dialog, kWidthField))));
        break;
    case kEventTypedKeys: {
        const auto* typed = static_cast<const cAITypedText*>(data);
        if (typed == nullptr || typed->text.Length() == 0)
            break;
        // Only the first character counts: 13 is carriage return and confirms, 27 is escape and
        // cancels.
        const char16_t first = typed->text.Text()[0];
        if (first == 13 || first == 27)
            finish(first == 13);
        break;
    }
    default:
        break;
    }
    return 1;
}

// ---- registration ---------------------------------------------------------------------------------------------------

void RegisterValueAndActionParameterGUIs() {
    // Ties each editor class to the parameter class it edits, under a name equal to the class
    // name.
    RegisterParameterGUIClass<cParameterAngleDefaultGUI, cParameterAngle>("cParameterAngleDefaultGUI");
    RegisterParameterGUIClass<cParameterBoolDefaultGUI, cParameterBool>("cParameterBoolDefaultGUI");
    RegisterParameterGUIClass<cParameterArrayVectorDefaultGUI, cParameterArrayVector>(
        "cParameterArrayVectorDefaultGUI");
    // Four editors serve the same parameter class, so here the name is what tells them apart.
    RegisterParameterGUIClass<cParameterActionMenuGUI, cParameterAction>("cParameterActionMenuGUI");
    RegisterParameterGUIClass<cParameterActionButtonsGUI, cParameterAction>("cParameterActionButtonsGUI");
    RegisterParameterGUIClass<cParameterActionButtonsToggleExclusiveGUI, cParameterAction>(
        "cParameterActionButtonsToggleExclusiveGUI");
    RegisterParameterGUIClass<cParameterActionIconsGUI, cParameterAction>("cParameterActionIconsGUI");
}

} // namespace nFilterStack
