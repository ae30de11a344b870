/*
 * Edits an angle that may span many turns, through a round dial and a pair of number fields that
 * together show one value. Pointer work runs on the shared sDragValue: a press loads it, moves or
 * jog steps change it and refresh the display, and the release alone writes it to the parameter.
 * Typed text is filtered while it changes and read from both fields on release. Update redraws
 * dial and fields from the stored value.
 */
#include "effects/stack_panel/editor_angle.h"

#include <algorithm>
#include <climits>
#include <cmath>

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

// These numbers are passed to LocalText to fetch the two row captions and the suffix of the
// degrees field.
constexpr uint32_t kTextAngleDegrees = 25805;
constexpr uint32_t kTextAngleTurns = 25806;
constexpr uint32_t kTextDegreeSign = 1051;

constexpr double kDialPi = 3.14159265358979323846;

// Uses floor rather than fmod so that negative angles wrap upward: -30 gives -30 + 360 = 330, the
// position where the dial shows it.
double AngleMod360(double value) {
    return value - 360.0 * std::floor(value / 360.0);
}

} // namespace

using nEditorGadgets::Box;
using nEditorGadgets::Span;

// ---- angle ----------------------------------------------------------------------------------------------------------

cParameterAngleDefaultGUI::cParameterAngleDefaultGUI(cGroupGUI* group, cParameterAngle* parameter)
    : cSimpleParameterGUI<double>(group, parameter), mAngle(parameter) {}

cParameterAngleDefaultGUI::~cParameterAngleDefaultGUI() = default;

int32_t cParameterAngleDefaultGUI::Turns(double degrees) {
    double turns = std::floor(degrees / 360.0);
    // floor goes down for negative angles, so one turn is given back unless the angle is an exact
    // multiple. -400 has floor -2 and becomes -1, while -720 stays -2.
    if (degrees < 0 && turns * 360.0 != degrees)
        turns += 1.0;
    // Converting a double outside the int32 range is undefined in C++, so the limit is applied
    // before the cast.
    return int32_t(std::clamp(turns, double(INT32_MIN), double(INT32_MAX)));
}

// Takes the sign of the angle because Turns rounds toward zero: 750 leaves 30, and -400 leaves
// -40.
double cParameterAngleDefaultGUI::DegreesInTurn(double degrees) {
    return degrees - 360.0 * Turns(degrees);
}

void cParameterAngleDefaultGUI::CreateGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = Window();
    const int32_t y0 = context.Y();
    const int32_t r = y0 + 2;
    mSeparatorId = AddKeySeparator(context, 38);
    cIntRect jog = Box(context.Column(5) - 24, r, 21, 17);
    cIntRect field = Span(context.Column(4), context.Column(5) - 28, r, 17);
    const cIntRect dial = Box(context.Column(3), r, mDialWidth, mDialHeight);
    cIntRect small = Span(context.Column(3) + mDialWidth + 3, context.Column(4) - 4, r, 17);
    // Centres the 17 high label on the 36 high dial, 9 below its top; the key buttons below use
    // the same offset.
    mLabelId = AddNameLabel(context, context.Column(0), r + (mDialHeight - 17) / 2, context.Column(3) - 4);

    mDialId = context.GadgetId();
    window->AddText(mDialId, dial, cWString());
    // A text gadget takes no presses of its own: the dial takes them and reports the pointer while it is held.
    window->EnableGadget(mDialId, 1);
    window->SetGadgetHoldReport(mDialId, true);
    int32_t w = 0;
    int32_t h = 0;
    // The image takes the size the gadget really has, which may differ from the 36 by 36 asked
    // for. At least one pixel each way keeps the block from being empty.
    cAIRequester::GetGadgetSize(window, mDialId, &w, &h);
    cAIRequester::SetGadgetImage(window, mDialId, new cRGBABlock(std::max(w, 1), std::max(h, 1)), 0);
    window->SetGadgetHelp(mDialId, HelpText(), cWString());
    context.AddGadgetIds(1);
    // Has to follow SetGadgetImage, because DrawDial paints into the image it fetches back from
    // the gadget.
    DrawDial(mAngle->Value());

    // The rectangles are captured by reference, so moving them by 19 between the two calls places
    // the second row. The ids are written through reference parameters into the members.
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
    AddKeyButtons(context, r + 9);
    context.AddY(38);
}

void cParameterAngleDefaultGUI::RemoveGadgets(nHierarchicalGUI::cGUIContext& context) {
    SetWindow(context.Requester());
    for (int32_t* id : {&mLabelId, &mDialId, &mDegreesLabelId, &mDegreesFieldId, &mDegreesJogId, &mTurnsLabelId,
                        &mTurnsFieldId, &mTurnsJogId, &mSeparatorId})
        RemoveGadgetId(context, *id);
    RemoveKeyButtons(context);
    context.AddY(38);
}

// Changes the text of the fields and leaves the parameter alone, so drags can use it as a preview.
// 750.5 shows as 30.50 and 2.
void cParameterAngleDefaultGUI::Display(double degrees) {
    cAIRequester* window = Window();
    if (window == nullptr)
        return;
    if (mDegreesFieldId != -1)
        cAIRequester::SetStringGadgetText(window, mDegreesFieldId, cWString::Format(u"%.2f", DegreesInTurn(degrees)));
    if (mTurnsFieldId != -1)
        cAIRequester::SetStringGadgetText(window, mTurnsFieldId, cWString::Format(u"%d", Turns(degrees)));
}

void cParameterAngleDefaultGUI::DrawDial(double degrees) {
    cAIRequester* window = Window();
    if (window == nullptr || mDialId == -1)
        return;
    cRGBABlock* image = cAIRequester::GetGadgetImage(window, mDialId, false);
    if (image == nullptr)
        return;
    const int32_t w = image->Width();
    const int32_t h = image->Height();
    // Integer halving: a 36 by 36 image gives radius 16, and the added 0.5 puts the centre in the
    // middle of pixel 18.
    const double radius = std::min(w, h) / 2 - 2;
    const double cx = w / 2 + 0.5;
    const double cy = h / 2 + 0.5;
    image->Clear();
    // Three discs made of capsules without length. The dark one is shifted up and left and the
    // light one down and right, so the grey face painted over them leaves a thin shaded rim. The
    // order matters, as the face has to cover both.
    FillCapsule(image, cx - 1, cy - 1, radius, cx - 1, cy - 1, radius, ArgbPixel(0xff333333));
    FillCapsule(image, cx + 1, cy + 1, radius, cx + 1, cy + 1, radius, ArgbPixel(0xffeeeeee));
    FillCapsule(image, cx, cy, radius, cx, cy, radius, ArgbPixel(0xffc0c0c0));
    // The mark for zero degrees, on the right near the rim.
    FillCapsule(image, cx + radius / 2, cy, 0, cx + radius - 1, cy, 0, ArgbPixel(0xff000000));
    const double a = degrees * kDialPi / 180.0;
    const double length = radius - 2;
    // The hand runs through the centre, from a tail of radius 3 to a pointed tip. Image rows grow
    // downward, so the sine is subtracted at the tip: 90 degrees points up.
    FillCapsule(image, cx - length * std::cos(a), cy + length * std::sin(a), 3, cx + length * std::cos(a),
                cy - length * std::sin(a), 0, ArgbPixel(0xffc80000));
    window->RedrawGadget(mDialId);
}

// Also redraws the dial, so the hand follows the pointer itself while the fields show the rounded
// value.
double cParameterAngleDefaultGUI::PointerAngle(double x, double y) {
    int32_t c = 0;
    int32_t d = 0;
    cAIRequester::GetGadgetSize(Window(), mDialId, &c, &d);
    const double cx = c / 2;
    const double cy = d / 2;
    double angle = 0.0;
    // The exact centre has no direction and counts as 0. With a size of 36 the centre is (18, 18):
    // the point (18, 4) gives 90, and (18, 30) gives -90, which becomes 270.
    if (x != cx || y != cy) {
        angle = std::atan2(cy - y, x - cx) * 180.0 / kDialPi;
        if (angle < 0)
            angle += 360.0;
    }
    DrawDial(angle);
    return angle;
}

int32_t cParameterAngleDefaultGUI::HandleEvent(cAIRequester* requester, uint32_t code, void* data) {
    if (data == nullptr)
        return cSimpleParameterGUI<double>::HandleEvent(requester, code, data);
    if (code == kEventStringChanged) {
        auto* change = static_cast<cStringChangeRecord*>(data);
        if (change->gadget != -1 && change->gadget == mDegreesFieldId) {
            // Filters the text being typed and stores nothing.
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
    if (id == -1)
        return cSimpleParameterGUI<double>::HandleEvent(requester, code, data);
    const bool jog = id == mDegreesJogId || id == mTurnsJogId;
    const bool field = id == mDegreesFieldId || id == mTurnsFieldId;
    if (code == kEventGadgetDown && jog) {
        // Jog steps are added to this starting value.
        sDragValue = mAngle->Value();
        return 1;
    }
    if (code == kEventGadgetDown && id == mDialId) {
        const double current = mAngle->Value();
        const double pointed = PointerAngle(pointer->x, pointer->y);
        // Moves the current angle to the pointed direction within its turn, in whole degrees. From
        // 370 with the pointer at 90 the result is 370 + (90 - 10) = 450, so the full turn
        // survives the click.
        sDragValue = std::floor(current + (pointed - AngleMod360(current)) + 0.5);
        Display(sDragValue);
        return 1;
    }
    if (code == kEventGadgetHeld && id == mDialId) {
        // Takes the shorter way round, which lets a drag pass zero and count turns. From 350 to a
        // pointer at 5 the difference is -345, corrected to 15, and the value becomes 365.
        double delta = PointerAngle(pointer->x, pointer->y) - AngleMod360(sDragValue);
        if (delta > 180.0)
            delta -= 360.0;
        else if (delta < -180.0)
            delta += 360.0;
        sDragValue = std::floor(sDragValue + delta + 0.5);
        Display(sDragValue);
        return 1;
    }
    if (code == kEventValueStep && jog) {
        // One unit of movement is a degree on the upper jog and a whole turn on the lower one.
        sDragValue += (id == mTurnsJogId ? 360.0 : 1.0) * pointer->value;
        mAngle->Clamp(sDragValue);
        Display(sDragValue);
        DrawDial(sDragValue);
        return 1;
    }
    if (code == kEventGadgetUp && field) {
        // Both fields are read whichever was edited. 400 degrees and 0 turns make 400, which
        // Display rewrites as 40 and 1.
        double value = cAIRequester::GetGadgetText(Window(), mDegreesFieldId).ToDouble() +
                       360.0 * nEditorGadgets::FieldInteger(Window(), mTurnsFieldId);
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
        // The release is the single point where a dial or jog drag reaches the parameter.
        Display(sDragValue);
        mAngle->SetValueNoKey(sDragValue);
        return 1;
    }
    return cSimpleParameterGUI<double>::HandleEvent(requester, code, data);
}

void cParameterAngleDefaultGUI::Update(int32_t reason) {
    cSimpleParameterGUI<double>::Update(reason);
    // The id tests let an update arrive while the gadgets do not exist.
    if (mDialId != -1)
        DrawDial(mAngle->Value());
    if (mDegreesFieldId != -1 && mTurnsFieldId != -1)
        Display(mAngle->Value());
}

} // namespace nFilterStack
