/*
 * Builds the panel rows that edit point parameters and turns their gadget events into stored
 * values. CreateGadgets lays the gadgets out and keeps their ids, HandleEvent finds the axis from
 * an id, and Update writes the parameter's state back to the gadgets. A jog works on a static copy
 * that is loaded at the press, changed by each drag step and stored at the release, so those
 * events must come in that order. Placing a point on the canvas pushes a context over the filter's
 * manipulators; a static pointer to that context tells the editors whether their point has the
 * canvas.
 */
#include "effects/stack_panel/point_editors.h"

#include <string>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "effects/filters/filter.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter.h"
#include "effects/stack_panel/internal/editor_events.h"
#include "effects/stack_panel/internal/editor_gadgets.h"
#include "effects/stack_panel/internal/editor_rows.h"
#include "effects/manipulators/meta_context.h"
#include "effects/stack_panel/path_menu.h"
#include "effects/stack_panel/stack_preview_tool.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/hierarchical_gui.h"
#include "gui/interface_scale.h"
#include "gui/internal/toolkit_helpers.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "shell/input_queue.h"

namespace nFilterStack {

using nEditorGadgets::Box;
using nEditorGadgets::Span;
using nEditorRows::TakeId;
using nHierarchicalGUI::cGUIContext;

namespace {

constexpr uint32_t kTextAxisX = 25730; // the axis letters; y and z follow
constexpr uint32_t kTextPathButton = 25880;
constexpr int32_t kPointRowStep = 19;

// Returns a reference, so the same call reads an axis and assigns it. The axis is not range
// checked: whatever is not matched earlier ends up as the last coordinate.
double& PointAxis(cPathPoint2D& point, int32_t axis) {
    return axis == 0 ? point.x : point.y;
}
double& PointAxis(cPathPoint3D& point, int32_t axis) {
    return axis == 0 ? point.x : (axis == 1 ? point.y : point.z);
}
double& PointAxis(cVector3& point, int32_t axis) {
    return axis == 0 ? point.x : (axis == 1 ? point.y : point.z);
}

// %g gives six significant digits, so 1234.5678 is shown as 1234.57. Showing a value does not
// round the parameter itself.
cWString PointNumber(double value) {
    return cWString::Format(u"%g", value);
}

// The text of a point's field read as a real number (the longest valid beginning; none gives 0).
double FieldNumber(cAIRequester* window, int32_t id) {
    return cAIRequester::GetGadgetText(window, id).ToDouble();
}

// A lock button's two pictures: the closed padlock while selected, the open one otherwise.
void SetLockImages(cAIRequester* window, int32_t id) {
    cAIRequester::SetGadgetImage(window, id, LoadIconCopy(cWString(u"Lock.dip")), 1);
    cAIRequester::SetGadgetImage(window, id, LoadIconCopy(cWString(u"Unlock.dip")), 0);
}

// Does nothing without a window or while the id is still -1, so an editor can be refreshed before
// its gadgets exist.
void ShowField(cAIRequester* window, int32_t id, double value) {
    if (window != nullptr && id != -1)
        cAIRequester::SetStringGadgetText(window, id, PointNumber(value));
}

} // namespace

// ---- the canvas ---------------------------------------------------------------------------------------------------

namespace {

constexpr uint32_t kPointMarkColor = 0xFF00C0FFu;
constexpr int32_t kPointMarkKind = 0;

// The canvas position of a point parameter (the centre of a grid point); false for other kinds.
bool PointPosition(cParameter* point, cPoint2D* at) {
    // The casts are tried in turn. A null point fails each of them, and *at is left unwritten when
    // the result is false.
    if (auto* p2 = dynamic_cast<cParameterPoint2*>(point)) {
        *at = cPoint2D{p2->Value().x, p2->Value().y};
        return true;
    }
    if (auto* p3 = dynamic_cast<cParameterPoint3*>(point)) {
        *at = cPoint2D{p3->Value().x, p3->Value().y};
        return true;
    }
    if (auto* grid = dynamic_cast<cParameterPointGrid3*>(point)) {
        *at = cPoint2D{grid->Value().center.x, grid->Value().center.y};
        return true;
    }
    return false;
}

// Stores x and y of a canvas position into the point, as a typed value is stored.
void StorePosition(cParameter* point, const cPoint2D& at) {
    if (auto* p2 = dynamic_cast<cParameterPoint2*>(point)) {
        // Starting from the current value keeps what the canvas cannot give, such as the
        // interpolation mode and, for 3D points, z.
        cPathPoint2D value = p2->Value();
        value.x = at.x;
        value.y = at.y;
        p2->SetValueNoKey(value);
    } else if (auto* p3 = dynamic_cast<cParameterPoint3*>(point)) {
        cPathPoint3D value = p3->Value();
        value.x = at.x;
        value.y = at.y;
        p3->SetValueNoKey(value);
    } else if (auto* grid = dynamic_cast<cParameterPointGrid3*>(point)) {
        cPointGrid3D value = grid->Value();
        value.center.x = at.x;
        value.center.y = at.y;
        // Moving the centre may take the grid out of its limits, so the whole grid goes through
        // Clamp before it is stored, as it does for a typed value.
        grid->Clamp(value);
        grid->SetValueNoKey(value);
    }
}

// The canvas shows the marks again at its next idle step.
void RedrawCanvasMarks() {
    if (cMultiProject* clip = GetCurrentProject())
        clip->SetRedrawPending();
}

// The context a point editor pushes over the filter's manipulators.
class cPointCanvasContext : public cMetaContext {
public:
    // The point must not be null, since its filter is read here for the base class. The newest
    // context becomes the one that Current() returns.
    explicit cPointCanvasContext(cParameter* point) : cMetaContext(point->Filter()), mPoint(point) { sPlacing = this; }
    ~cPointCanvasContext() override {
        // Clears the pointer only if it is still this context. When a second point's context is
        // constructed before this one is destroyed, sPlacing already belongs to the second and
        // must stay.
        if (sPlacing == this)
            sPlacing = nullptr;
    }

    // The button state of each event drives the drag. With a press at (10, 20), a move to (30, 40)
    // and a release at (31, 41), the mark follows the first two positions and the point is stored
    // once, at (31, 41). Events without the button are ignored when no drag is under way.
    void OnMouseEvent(cPenEvent& event, cHudContext& overlay) override {
        (void)overlay;
        if (Filter() == nullptr)
            return;
        const cPoint2D at{event.x, event.y};
        if ((event.buttons & kMetaFirstButton) != 0) {
            // There is no hit test or threshold: the mark jumps to the pointer at the first press.
            // The parameter keeps its old value until the release.
            mDragging = 1;
            mDragAt = at;
            RedrawCanvasMarks();
        } else if (mDragging != 0) {
            // The drag ends before the value is stored, so the next Draw takes the position from
            // the parameter again and not from mDragAt.
            mDragging = 0;
            StorePosition(mPoint, at);
            RedrawCanvasMarks();
        }
    }
    void Draw(cHudContext& overlay) override {
        cPoint2D at;
        if (Filter() == nullptr || !PointPosition(mPoint, &at))
            return;
        // During a drag the parameter still holds the old position, so the mark is drawn at
        // mDragAt instead.
        overlay.DrawPointHandle(mDragging != 0 ? mDragAt : at, kPointMarkKind, cHudStyle(kPointMarkColor), mDragging);
    }
    // Dropping the flag is enough to abandon a drag, because nothing has been written to the
    // parameter yet; the mark returns to the stored position.
    void Cancel() override { mDragging = 0; }

    cParameter* Point() const { return mPoint; }
    static cPointCanvasContext* Current() { return sPlacing; }

private:
    cParameter* mPoint;
    cPoint2D mDragAt;
    uint8_t mDragging = 0;
    // The context constructed last, or null. It does not own the object; the constructor and
    // destructor keep it up to date.
    static inline cPointCanvasContext* sPlacing = nullptr;
};

// Shows the name in the colour of the canvas mark while its point has the canvas.
void ShowPlacing(cAIRequester* window, int32_t labelId, const cParameter* point) {
    if (window != nullptr && labelId != -1)
        window->SetGadgetTextColor(labelId, kPointMarkColor, IsPlacingPointOnCanvas(point));
}

// The name label takes presses (followed to their release when the press is taken): a release on it switches
// placing on the canvas.
void LetNameTakePresses(cAIRequester* window, int32_t labelId, const cParameter* point) {
    window->SetGadgetHoldReport(labelId, true);
    // Sets the colour at once, because the gadgets may be built while the point already has the
    // canvas.
    ShowPlacing(window, labelId, point);
}

} // namespace

// A remembered context is not enough: it must belong to this point and also be the one the preview
// tool is using now. A context that exists but is not the tool's current one counts as not
// placing.
bool IsPlacingPointOnCanvas(const cParameter* point) {
    const cPointCanvasContext* current = cPointCanvasContext::Current();
    return point != nullptr && current != nullptr && current->Point() == point && PreviewTool().Context() == current;
}

bool PlacePointOnCanvas(cParameter* point, bool on) {
    if (point == nullptr || point->Filter() == nullptr)
        return false;
    if (!on) {
        // Pops the context only if it is this point's own. An editor can therefore ask for the end
        // in its destructor without taking the canvas from another point; ending when nothing is
        // placed still returns true.
        if (IsPlacingPointOnCanvas(point))
            PopCanvasContext(cPointCanvasContext::Current());
        return true;
    }
    // Starting twice is a success without a second context, so one call to end it is enough.
    if (IsPlacingPointOnCanvas(point))
        return true;
    return PushCanvasContext(new cPointCanvasContext(point));
}

int32_t PopupInterpolationModeMenu(uint32_t mode) {
    cAIMenu menu;
    // The mode itself is the item id, so the result of Popup needs no translation back. The loop
    // includes both end modes.
    for (uint32_t m = kInterpolationLinear; m <= kInterpolationSmooth; ++m)
        menu.AddItem(InterpolationModeName(m), int32_t(m), m == mode ? kMenuItemMarked : 0, nullptr, nullptr);
    // A mode beyond the last one marks no item, and 0 is passed as the item to start from.
    return menu.Popup(mode <= kInterpolationSmooth ? int32_t(mode) : 0);
}

void RunPointPathMenu(cParameter* point) {
    if (point == nullptr || point->Filter() == nullptr)
        return;
    cFilter* filter = point->Filter();
    // Works on a copy, so the appended text does not change the filter's own name. A filter "Glow"
    // with a parameter "Centre" gives "Glow - Centre".
    cWString title = *filter->UserName();
    title += u" - ";
    title += point->Name();
    cPathMenu menu(filter->Stack());
    menu.Run(std::string(cNarrowText(title).View()), point);
}

// ---- 2D and 3D points -----------------------------------------------------------------------------------------------

template <class tParameter, class tValue, int32_t N>
cPathPointGUI<tParameter, tValue, N>::cPathPointGUI(cGroupGUI* group, tParameter* parameter)
    : cSimpleParameterGUI<tValue>(group, parameter), mPoint(parameter) {}

// The canvas is given back with the editor: the point may go with it.
template <class tParameter, class tValue, int32_t N> cPathPointGUI<tParameter, tValue, N>::~cPathPointGUI() {
    PlacePointOnCanvas(mPoint, false);
}

// Places the row around columns 4 and 5. With column 4 at 200 and column 5 at 300, the letter
// starts at 160, the lock at 180, the field runs from 200 to 272 and the jog starts at 276.
template <class tParameter, class tValue, int32_t N>
void cPathPointGUI<tParameter, tValue, N>::AddAxisRow(cGUIContext& context, int32_t axis, int32_t y) {
    cAIRequester* window = context.Requester();
    const int32_t c4 = context.Column(4);
    const int32_t c5 = context.Column(5);
    cPointAxisIds& ids = mAxes[axis];
    // A local copy is needed because PointAxis takes a reference it could write through.
    tValue value = mPoint->Value();

    ids.label = TakeId(context);
    window->AddTextAligned(ids.label, Box(c4 - 40, y, 17, 17), LocalText(kTextAxisX + uint32_t(axis)), 0);
    ids.lock = TakeId(context);
    window->AddStatButton(ids.lock, Box(c4 - 20, y, 17, 17), cWString());
    SetLockImages(window, ids.lock);
    cAIRequester::SelectGadget(window, ids.lock, mPoint->Locked(axis));
    window->SetGadgetHelp(ids.lock, this->HelpText(), cWString());
    ids.text = TakeId(context);
    window->AddStringGadget(ids.text, Span(c4, c5 - 28, y, 17), PointNumber(PointAxis(value, axis)));
    window->SetGadgetHelp(ids.text, this->HelpText(), cWString());
    ids.jog = TakeId(context);
    window->AddGadgetKind14(ids.jog, Box(c5 - 24, y, 21, 17), cWString());
}

// Ends at column 4 - 44, which leaves 4 units before the axis letter at column 4 - 40. The text is
// set as an aligned label, the same call ShowInterpolation uses to change it later.
template <class tParameter, class tValue, int32_t N>
int32_t cPathPointGUI<tParameter, tValue, N>::AddSideButton(cGUIContext& context, int32_t y, const cWString& text) {
    cAIRequester* window = context.Requester();
    const int32_t id = TakeId(context);
    window->AddValueField(id, Span(context.Column(3), context.Column(4) - 44, y, 17), cWString());
    window->SetGadgetLabelAlign(id, 1, text);
    window->SetGadgetHelp(id, this->HelpText(), cWString());
    return id;
}

template <class tParameter, class tValue, int32_t N>
void cPathPointGUI<tParameter, tValue, N>::RemoveGadgets(cGUIContext& context) {
    this->SetWindow(context.Requester());
    this->RemoveGadgetId(context, mLabelId);
    this->RemoveGadgetId(context, mInterpolationButtonId);
    for (cPointAxisIds& ids : mAxes) {
        this->RemoveGadgetId(context, ids.label);
        this->RemoveGadgetId(context, ids.text);
        this->RemoveGadgetId(context, ids.jog);
    }
    this->RemoveGadgetId(context, mPathButtonId);
    for (cPointAxisIds& ids : mAxes)
        this->RemoveGadgetId(context, ids.lock);
    this->RemoveGadgetId(context, mSeparatorId);
    this->RemoveKeyButtons(context);
    // Moves the context on by the same height as CreateGadgets does, so that positions worked out
    // after this editor agree in both passes.
    context.AddY(Height());
}

// Changes the field's text and not the parameter, which lets a drag show values that are not
// stored yet.
template <class tParameter, class tValue, int32_t N>
void cPathPointGUI<tParameter, tValue, N>::ShowAxis(int32_t axis, double value) {
    ShowField(this->Window(), mAxes[axis].text, value);
}

// Reads the mode from the parameter, so after a change it has to be called once the new value is
// stored.
template <class tParameter, class tValue, int32_t N> void cPathPointGUI<tParameter, tValue, N>::ShowInterpolation() {
    if (this->Window() != nullptr && mInterpolationButtonId != -1)
        this->Window()->SetGadgetLabelAlign(mInterpolationButtonId, 1,
                                            InterpolationModeName(uint32_t(mPoint->Value().interpolation)));
}

// The member pointer picks which gadget of the row to compare: with &cPointAxisIds::jog, the id of
// the y jog gives 1. Ids still at -1 are skipped so that a gadget not created never matches. The
// result is -1 when no axis has the id.
template <class tParameter, class tValue, int32_t N>
int32_t cPathPointGUI<tParameter, tValue, N>::AxisOfGadget(int32_t id, int32_t cPointAxisIds::*field) const {
    for (int32_t axis = 0; axis < N; ++axis)
        if (mAxes[axis].*field != -1 && mAxes[axis].*field == id)
            return axis;
    return -1;
}

// Returns 1 for events it takes and passes the rest to the base class. The type behind data
// depends on the code: a text edit brings a cStringChangeRecord, and the other codes handled here
// bring a cAIPointerEvent, so the text edit must be dealt with before the second cast.
template <class tParameter, class tValue, int32_t N>
int32_t cPathPointGUI<tParameter, tValue, N>::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    if (data == nullptr)
        return cSimpleParameterGUI<tValue>::HandleEvent(window, code, data);
    if (code == kEditorEventTextEdited) {
        auto* change = static_cast<cStringChangeRecord*>(data);
        if (AxisOfGadget(change->gadget, &cPointAxisIds::text) < 0)
            return cSimpleParameterGUI<tValue>::HandleEvent(window, code, data);
        // Filters the text while it is being edited; the parameter is written later, by the
        // release branch for the field.
        KeepSignedReal(change->text);
        return 1;
    }
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    const int32_t id = pointer->gadget;
    // The label and button ids below are compared without a check for -1, so an event without a
    // gadget would match any of them that has not been created.
    if (id == -1)
        return cSimpleParameterGUI<tValue>::HandleEvent(window, code, data);
    const int32_t jogAxis = AxisOfGadget(id, &cPointAxisIds::jog);
    const int32_t textAxis = AxisOfGadget(id, &cPointAxisIds::text);
    const int32_t lockAxis = AxisOfGadget(id, &cPointAxisIds::lock);
    if (code == kEditorEventPressed && jogAxis >= 0) {
        // The drag steps add to this copy. Without a fresh load at the press they would continue
        // from the value of the previous interaction, possibly of another editor.
        sJogValue = mPoint->Value();
        return 1;
    }
    // The lock buttons follow the press to its release only when the press is taken.
    if (code == kEditorEventPressed && (lockAxis >= 0 || id == mLabelId))
        return 1;
    if (code == kEditorEventPressed && id == mPathButtonId) {
        RunPointPathMenu(mPoint);
        return 1;
    }
    if (code == kEditorEventPressed && id == mInterpolationButtonId) {
        // The value is put into the shared copy before the mode is chosen, so JogValue() already
        // gives this point's value during the choice.
        sJogValue = mPoint->Value();
        const int32_t chosen = int32_t(ChooseInterpolationMode(uint32_t(sJogValue.interpolation)));
        mPoint->Clamp(sJogValue);
        sJogValue.interpolation = chosen;
        mPoint->SetValueNoKey(sJogValue);
        ShowInterpolation();
        return 1;
    }
    if (code == kEditorEventReleased && textAxis >= 0) {
        const double typed = FieldNumber(this->Window(), id);
        // Rewrites the field with the number that was understood: "12abc" becomes 12, and text
        // that does not begin with a number becomes 0.
        ShowAxis(textAxis, typed);
        // The typed number replaces one axis of the current value, so the other axes and the
        // interpolation mode stay as they are.
        tValue value = mPoint->Value();
        PointAxis(value, textAxis) = typed;
        sJogValue = value;
        mPoint->SetValueNoKey(value);
        return 1;
    }
    if (code == kEditorEventReleased && jogAxis >= 0) {
        // Stores the whole drag as one change. From 5, steps of +2 and +3 show 7 and 10, and 10 is
        // written here.
        mPoint->Clamp(sJogValue);
        ShowAxis(jogAxis, PointAxis(sJogValue, jogAxis));
        mPoint->SetValueNoKey(sJogValue);
        return 1;
    }
    if (code == kEditorEventReleased && lockAxis >= 0) {
        // The new state is derived from the parameter, not from the button's picture; Update then
        // sets the button to match.
        mPoint->SetLocked(lockAxis, !mPoint->Locked(lockAxis));
        Update(0);
        return 1;
    }
    if (code == kEditorEventReleased && id == mLabelId) {
        PlacePointOnCanvas(mPoint, !IsPlacingPointOnCanvas(mPoint));
        // Asks again whether the point has the canvas instead of assuming it, so the name keeps
        // its normal colour when placing could not start.
        ShowPlacing(this->Window(), mLabelId, mPoint);
        return 1;
    }
    if (code == kEditorEventDragStep && jogAxis >= 0) {
        // The event carries a change and not a position. Clamping at each step drops any
        // overshoot: if the limit is 100, a step of +5 from 98 gives 100, and a following -1 gives
        // 99 at once.
        PointAxis(sJogValue, jogAxis) += pointer->value;
        mPoint->Clamp(sJogValue);
        ShowAxis(jogAxis, PointAxis(sJogValue, jogAxis));
        return 1;
    }
    return cSimpleParameterGUI<tValue>::HandleEvent(window, code, data);
}

// Reloads name colour, mode, fields and locks from the parameter after the base class has done its
// part. The checks for a window and for -1 ids let it run before CreateGadgets.
template <class tParameter, class tValue, int32_t N> void cPathPointGUI<tParameter, tValue, N>::Update(int32_t reason) {
    cSimpleParameterGUI<tValue>::Update(reason);
    ShowPlacing(this->Window(), mLabelId, mPoint);
    ShowInterpolation();
    tValue value = mPoint->Value();
    for (int32_t axis = 0; axis < N; ++axis) {
        ShowAxis(axis, PointAxis(value, axis));
        if (this->Window() != nullptr && mAxes[axis].lock != -1)
            cAIRequester::SelectGadget(this->Window(), mAxes[axis].lock, mPoint->Locked(axis));
    }
}

// The template's members are defined in this file, so other files can link only against the
// instances named here. Another point type needs its own line.
template class cPathPointGUI<cParameterPoint2, cPathPoint2D, 2>;
template class cPathPointGUI<cParameterPoint3, cPathPoint3D, 3>;

cParameterPoint2DefaultGUI::~cParameterPoint2DefaultGUI() = default;

// With y at 100 the axis rows lie at 102 and 121, each side button level with one of them, and the
// name at 110 between them. The context moves on to 138.
void cParameterPoint2DefaultGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    const int32_t y = context.Y();
    mSeparatorId = AddKeySeparator(context, Height());
    mLabelId = AddNameLabel(context, context.Column(0), y + 10, context.Column(3) - 4);
    // Needs the id that AddNameLabel has just returned. Without the hold report, the release that
    // switches canvas placing would not reach HandleEvent.
    LetNameTakePresses(context.Requester(), mLabelId, mPoint);
    mInterpolationButtonId =
        AddSideButton(context, y + 2, InterpolationModeName(uint32_t(mPoint->Value().interpolation)));
    AddAxisRow(context, 0, y + 2);
    mPathButtonId = AddSideButton(context, y + 2 + kPointRowStep, LocalText(kTextPathButton));
    AddAxisRow(context, 1, y + 2 + kPointRowStep);
    AddKeyButtons(context, y + 10);
    context.AddY(Height());
}

cParameterPoint3DefaultGUI::~cParameterPoint3DefaultGUI() = default;

// With y at 100 the axis rows lie at 102, 121 and 140. The two side buttons sit between them at
// 110 and 129, the name is level with the middle row at 121, and the context moves on to 157.
void cParameterPoint3DefaultGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    const int32_t y = context.Y();
    mSeparatorId = AddKeySeparator(context, Height());
    mLabelId = AddNameLabel(context, context.Column(0), y + 21, context.Column(3) - 4);
    LetNameTakePresses(context.Requester(), mLabelId, mPoint);
    AddAxisRow(context, 0, y + 2);
    mInterpolationButtonId =
        AddSideButton(context, y + 10, InterpolationModeName(uint32_t(mPoint->Value().interpolation)));
    AddAxisRow(context, 1, y + 2 + kPointRowStep);
    mPathButtonId = AddSideButton(context, y + 29, LocalText(kTextPathButton));
    AddAxisRow(context, 2, y + 2 + 2 * kPointRowStep);
    AddKeyButtons(context, y + 21);
    context.AddY(Height());
}

// ---- grid points ----------------------------------------------------------------------------------------------------

cParameterPointGrid3DefaultGUI::cParameterPointGrid3DefaultGUI(cGroupGUI* group, cParameterPointGrid3* parameter)
    : cSimpleParameterGUI<cPointGrid3D>(group, parameter), mGrid(parameter) {}

cParameterPointGrid3DefaultGUI::~cParameterPointGrid3DefaultGUI() {
    PlacePointOnCanvas(mGrid, false);
}

// One copy shared by the grid editors and created at the first call. It plays the part that
// sJogValue has in the 2D and 3D editors and is returned by reference so that drag steps can
// change it.
cPointGrid3D& cParameterPointGrid3DefaultGUI::JogValue() {
    static cPointGrid3D value;
    return value;
}

// With y at 100 the rows lie at 103, 122 and 141, and the name and path button are level with the
// middle one. With no lock in the row, the axis letter takes the place at column 4 - 20, and the
// path button can reach to column 4 - 24.
void cParameterPointGrid3DefaultGUI::CreateGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    cAIRequester* window = context.Requester();
    const int32_t y = context.Y();
    const int32_t c4 = context.Column(4);
    const int32_t c5 = context.Column(5);
    mSeparatorId = AddKeySeparator(context, 57);
    const cVector3 centre = mGrid->Value().center;
    cVector3 shown = centre;
    for (int32_t axis = 0; axis < 3; ++axis) {
        const int32_t row = y + 3 + axis * kPointRowStep;
        cPointAxisIds& ids = mAxes[axis];
        ids.label = TakeId(context);
        window->AddTextAligned(ids.label, Box(c4 - 20, row, 17, 17), LocalText(kTextAxisX + uint32_t(axis)), 0);
        ids.text = TakeId(context);
        window->AddStringGadget(ids.text, Span(c4, c5 - 28, row, 17), PointNumber(PointAxis(shown, axis)));
        window->SetGadgetHelp(ids.text, HelpText(), cWString());
        ids.jog = TakeId(context);
        window->AddGadgetKind14(ids.jog, Box(c5 - 24, row, 21, 17), cWString());
    }
    mPathButtonId = TakeId(context);
    window->AddValueField(mPathButtonId, Span(context.Column(3), c4 - 24, y + 22, 17), LocalText(kTextPathButton));
    window->SetGadgetHelp(mPathButtonId, HelpText(), cWString());
    mLabelId = AddNameLabel(context, context.Column(0), y + 22, context.Column(3) - 4);
    LetNameTakePresses(window, mLabelId, mGrid);
    AddKeyButtons(context, y + 3);
    // The 57 is three rows of 19. The separator's height above and the step in RemoveGadgets use
    // the same number and must change with it.
    context.AddY(57);
}

void cParameterPointGrid3DefaultGUI::RemoveGadgets(cGUIContext& context) {
    SetWindow(context.Requester());
    RemoveGadgetId(context, mLabelId);
    for (cPointAxisIds& ids : mAxes) {
        RemoveGadgetId(context, ids.label);
        RemoveGadgetId(context, ids.text);
        RemoveGadgetId(context, ids.jog);
    }
    RemoveGadgetId(context, mPathButtonId);
    RemoveGadgetId(context, mSeparatorId);
    RemoveKeyButtons(context);
    context.AddY(57);
}

void cParameterPointGrid3DefaultGUI::ShowAxis(int32_t axis, double value) {
    ShowField(Window(), mAxes[axis].text, value);
}

// Follows the same press, drag and release steps as the 2D and 3D editors, but works on the centre
// of a grid and has no branches for locks or interpolation.
int32_t cParameterPointGrid3DefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    if (data == nullptr)
        return cSimpleParameterGUI<cPointGrid3D>::HandleEvent(window, code, data);
    // Does the work of AxisOfGadget for this class, which does not share the template; the check
    // for -1 keeps gadgets not created from matching.
    auto axisOf = [this](int32_t id, int32_t cPointAxisIds::*field) {
        for (int32_t axis = 0; axis < 3; ++axis)
            if (mAxes[axis].*field != -1 && mAxes[axis].*field == id)
                return axis;
        return -1;
    };
    if (code == kEditorEventTextEdited) {
        auto* change = static_cast<cStringChangeRecord*>(data);
        if (axisOf(change->gadget, &cPointAxisIds::text) < 0)
            return cSimpleParameterGUI<cPointGrid3D>::HandleEvent(window, code, data);
        KeepSignedReal(change->text);
        return 1;
    }
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    const int32_t id = pointer->gadget;
    if (id == -1)
        return cSimpleParameterGUI<cPointGrid3D>::HandleEvent(window, code, data);
    const int32_t jogAxis = axisOf(id, &cPointAxisIds::jog);
    const int32_t textAxis = axisOf(id, &cPointAxisIds::text);
    // A reference to the shared copy, not a local value: press, drag steps and release arrive as
    // separate calls and must find the same grid.
    cPointGrid3D& jog = JogValue();
    if (code == kEditorEventPressed && jogAxis >= 0) {
        jog = mGrid->Value();
        return 1;
    }
    if (code == kEditorEventPressed && id == mPathButtonId) {
        RunPointPathMenu(mGrid);
        return 1;
    }
    // Taking the press is what makes the release on the name follow, and the next branch acts on
    // that release.
    if (code == kEditorEventPressed && id == mLabelId)
        return 1;
    if (code == kEditorEventReleased && id == mLabelId) {
        PlacePointOnCanvas(mGrid, !IsPlacingPointOnCanvas(mGrid));
        ShowPlacing(Window(), mLabelId, mGrid);
        return 1;
    }
    if (code == kEditorEventReleased && textAxis >= 0) {
        const double typed = FieldNumber(Window(), id);
        ShowAxis(textAxis, typed);
        // Takes the current grid and replaces one coordinate of its centre, so the rest of the
        // grid is carried over.
        cPointGrid3D grid = mGrid->Value();
        PointAxis(grid.center, textAxis) = typed;
        mGrid->Clamp(grid);
        mGrid->SetValueNoKey(grid);
        return 1;
    }
    if (code == kEditorEventReleased && jogAxis >= 0) {
        mGrid->Clamp(jog);
        ShowAxis(jogAxis, PointAxis(jog.center, jogAxis));
        mGrid->SetValueNoKey(jog);
        return 1;
    }
    if (code == kEditorEventDragStep && jogAxis >= 0) {
        // Moves the centre alone, but Clamp receives the whole grid. The field shows the limited
        // result, and the parameter is left alone until the release.
        PointAxis(jog.center, jogAxis) += pointer->value;
        mGrid->Clamp(jog);
        ShowAxis(jogAxis, PointAxis(jog.center, jogAxis));
        return 1;
    }
    return cSimpleParameterGUI<cPointGrid3D>::HandleEvent(window, code, data);
}

void cParameterPointGrid3DefaultGUI::Update(int32_t reason) {
    cSimpleParameterGUI<cPointGrid3D>::Update(reason);
    ShowPlacing(Window(), mLabelId, mGrid);
    // A copy that is not const, as PointAxis requires; writing the fields from it does not touch
    // the parameter.
    cVector3 centre = mGrid->Value().center;
    for (int32_t axis = 0; axis < 3; ++axis)
        ShowAxis(axis, PointAxis(centre, axis));
}

void RegisterPointParameterGUIs() {
    // Each call pairs an editor class with the parameter class it edits, under the editor's name
    // as a string. A new point editor needs a line here.
    RegisterParameterGUIClass<cParameterPoint2DefaultGUI, cParameterPoint2>("cParameterPoint2DefaultGUI");
    RegisterParameterGUIClass<cParameterPoint3DefaultGUI, cParameterPoint3>("cParameterPoint3DefaultGUI");
    RegisterParameterGUIClass<cParameterPointGrid3DefaultGUI, cParameterPointGrid3>("cParameterPointGrid3DefaultGUI");
}

} // namespace nFilterStack
