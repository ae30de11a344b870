// The point, rotation and quaternion editors on the headless screen, made by the editor factory for real parameters
// of the test filter and driven with the toolkit's own input: typing into a field, dragging a jog gadget (released or
// given up with Escape), the lock, align and key buttons. Each gesture checks the parameter's value, the number of
// changes the panel records (one per gesture, none while a jog is dragged) and the drawn editor, which must show what
// a freshly built editor for the stored value shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "document/neighbours.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_point.h"
#include "effects/params/parameter_quaternion.h"
#include "effects/params/parameter_rotation.h"
#include "effects/stack_panel/internal/editor_screen_test_support.h"
#include "effects/stack_panel/internal/screen_click_test_support.h"
#include "effects/stack_panel/point_editors.h"
#include "effects/stack_panel/rotation_editors.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_preview_tool.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/internal/requester_script_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "platform/display.h"
#include "shell/input_queue.h"

namespace {

using namespace nFilterStack;

// The panel's columns for the test panel 340 wide: the value area from 196 to 276, key buttons at 280.
std::vector<int32_t> PointEditorColumns() {
    return {4, 24, 48, 100, 196, 276, 280};
}

std::string PointText(const cPathPoint2D& p) {
    return Narrow(cWString::Format(u"%g %g i%d", p.x, p.y, p.interpolation));
}
std::string PointText(const cPathPoint3D& p) {
    return Narrow(cWString::Format(u"%g %g %g i%d", p.x, p.y, p.z, p.interpolation));
}
// Writes the grid's points in index order with " | " between them. Point 0 is the centre, so it is
// the first group in the expected strings, and the neighbours after it show whether a gesture
// moved more than the centre.
std::string GridText(const cPointGrid3D& g) {
    std::string text;
    for (int32_t i = 0; i < cPointGrid3D::kPointCount; ++i) {
        const cVector3& p = g.Point(i);
        text += (i == 0 ? "" : " | ") + Narrow(cWString::Format(u"%g %g %g", p.x, p.y, p.z));
    }
    return text;
}
// The flags appear in the text only when they are set, so an expected "725" also checks that the
// heading is neither aligned nor locked.
std::string RotationText(cParameterRotationHPB& r) {
    return Narrow(cWString::Format(u"%g", r.Value().angle)) + (r.Value().align ? " align" : "") +
           (r.Locked() ? " locked" : "");
}
std::string QuaternionText(const cQuaternion& q) {
    return Narrow(cWString::Format(u"%g %g %g %g", q.x, q.y, q.z, q.w));
}

// Fixture for editors built into the base fixture's panel. The drag state is static because the
// panel calls DragPanelEvent as a plain function without a fixture pointer; SetUp and DragJog fill
// that state in before a drag starts.
class PointRotationEditorTest : public cEditorScreenTest {
public:
    void SetUp() override {
        cEditorScreenTest::SetUp();
        SetUiScale(1);
        // Puts DragPanelEvent in front of the usual panel handler. It passes events on to
        // PanelEvent, so the editors work as before while the drags can be logged and ended.
        mPanel->mEventCallback = DragPanelEvent;
        sDragEnd = kDragEndNone;
        sDragDisplay = mDisplay;
        // Gives fixed texts to the ids used here, so that what the tests draw does not hang on a
        // loaded language. 25890, 25891 and 25892 are the interpolation modes 0, 1 and 2, in the
        // order of the menu's rows.
        for (const auto& [id, text] : std::vector<std::pair<uint32_t, const char16_t*>>{{25730, u"X"},
                                                                                        {25731, u"Y"},
                                                                                        {25732, u"Z"},
                                                                                        {25880, u"Path"},
                                                                                        {25895, u"Align"},
                                                                                        {25890, u"Linear"},
                                                                                        {25891, u"Handles"},
                                                                                        {25892, u"Smooth"}})
            SetLocalizedText(nullptr, id, Narrow(cWString(text)).c_str(), 0, cWString(text));
    }

    // Builds the group with the panel's columns; the height it took.
    int32_t BuildEditors() {
        // The context starts at height 0 and at kFirstId, and CreateGadgets advances both. Y() is
        // therefore the height taken, and mNextId less kFirstId is the number of ids taken. mBuilt
        // tells a later teardown that there are gadgets to remove.
        nHierarchicalGUI::cGUIContext context(mPanel, kFirstId, 0);
        std::vector<int32_t> columns = PointEditorColumns();
        context.SetColumns(columns);
        mGroup.CreateGadgets(context);
        mBuilt = true;
        mNextId = context.GadgetId();
        return context.Y();
    }
    // Removes the gadgets; the height and the ids the removal stepped over.
    std::pair<int32_t, int32_t> RemoveEditors() {
        // Removal walks the editors with a context that starts exactly like the one in
        // BuildEditors, with the same first id and the same columns. The ids and the height it
        // passes over can then be compared with those of the build.
        nHierarchicalGUI::cGUIContext context(mPanel, kFirstId, 0);
        std::vector<int32_t> columns = PointEditorColumns();
        context.SetColumns(columns);
        mGroup.RemoveGadgets(context);
        mBuilt = false;
        return {context.Y(), context.GadgetId() - kFirstId};
    }

    // The pixels the gadgets show on the screen, one after the other.
    std::vector<uint32_t> Picture(const std::vector<int32_t>& ids) {
        // The pixels of all gadgets go into one flat list without sizes or ids between them, so
        // two pictures are comparable only when they were taken with the same gadgets in the same
        // order.
        std::vector<uint32_t> pixels;
        for (int32_t id : ids) {
            const cAIButton* gadget = cAIRequester::FindGadget(mPanel, id);
            EXPECT_NE(gadget, nullptr) << id;
            // A missing gadget has already failed the check above; skipping it lets the remaining
            // gadgets still be read.
            if (gadget == nullptr)
                continue;
            // mX2 and mY2 belong to the gadget, hence the inclusive bounds: a gadget from 196 to
            // 276 gives 81 columns.
            for (int32_t y = 0; y <= gadget->mY2 - gadget->mY1; ++y)
                for (int32_t x = 0; x <= gadget->mX2 - gadget->mX1; ++x) {
                    int32_t sx = 0;
                    int32_t sy = 0;
                    mPanel->GadgetToScreen(id, x, y, &sx, &sy);
                    pixels.push_back(Screen(sx, sy));
                }
        }
        return pixels;
    }

    // How a jog drag under way ends once the first step arrived: the user lets the button go, or presses Escape.
    enum eDragEnd { kDragEndNone, kDragEndRelease, kDragEndEscape };
    // Armed by DragJog and used up by the first step in DragPanelEvent, so one drag queues one
    // ending.
    static inline eDragEnd sDragEnd = kDragEndNone;
    static inline nPlatform::cHeadlessDisplay* sDragDisplay = nullptr;
    // Log of the pointer events the panel received, in order. It is static and outlives a single
    // gesture, so the gesture test clears it before each case and prints it when a check fails.
    static inline std::vector<std::string> sEvents;
    // Called after each step of a jog drag has been handled.
    static inline std::function<void()> sOnStep;

    // The panel's events go to the group; the first step of a drag ends it as the case asks.
    static int64_t DragPanelEvent(cAIRequester* requester, uint32_t code, void* data) {
        // These three codes carry a cAIPointerEvent. 200 is a press on a gadget and 212 a step of
        // a value drag, for which the dragged value is logged too, in the form 212:id/value.
        if (code == 200 || code == 201 || code == 212) {
            const auto* pointer = static_cast<const cAIPointerEvent*>(data);
            sEvents.push_back(std::to_string(code) + ":" + std::to_string(pointer->gadget) +
                              (code == 212 ? "/" + std::to_string(pointer->value) : ""));
        }
        // The editor handles the step first. The hook below then sees the field as the step left
        // it, and the input that ends the drag is queued only after the step has taken effect.
        const int64_t answer = PanelEvent(requester, code, data);
        if (code == 212 && sOnStep)
            sOnStep();
        if (code == 212 && sDragEnd != kDragEndNone) {
            if (sDragEnd == kDragEndEscape)
                sDragDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
            else
                sDragDisplay->PushButton(nPlatform::kButtonLeft, false, 0, 0);
            // Cleared at once, because giving a drag up with Escape sends a further step back to
            // the start value, and that step must not queue a second Escape.
            sDragEnd = kDragEndNone;
        }
        return answer;
    }

    // A left-button drag of a jog gadget by dx pixels to the right, through the toolkit's value drag; Escape instead
    // of the release gives the drag up.
    void DragJog(int32_t id, int32_t dx, bool escape) {
        // Four pixels of travel make one step, counted from the start value: 20 pixels right take
        // a y of 20 to 25, and 40 pixels left take an x of 10 to 0. For a turns jog a step is 360
        // degrees, for a quaternion component 0.01.
        const cAIButton* gadget = cAIRequester::FindGadget(mPanel, id);
        // A failed ASSERT leaves this helper alone and not the calling test, whose value check
        // then fails as well.
        ASSERT_NE(gadget, nullptr) << id;
        int32_t x = 0;
        int32_t y = 0;
        // The press lands in the middle of the jog's width and 4 pixels below its top edge,
        // converted to screen coordinates because the display takes those.
        ASSERT_EQ(mPanel->GadgetToScreen(id, (gadget->mX2 - gadget->mX1) / 2, 4, &x, &y), 1);
        // The manual clock jumps forward before each drag, so that this press is well separated in
        // time from whatever input came before it.
        sClock += 100000;
        mDisplay->UseManualClock(sClock);
        mDisplay->PushMotion(x, y);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        // Reads input until the press has arrived. The limit of 100 polls ends the loop even if it
        // never does, so a broken input path gives a failed check and not a hanging test.
        for (int32_t i = 0; i < 100 && PollInput(0) != kPollLeftPressed; ++i) {
        }
        // The movement is queued after the press was read and before the drag begins, so it is
        // still waiting when the value drag looks for input and becomes its first step. Queued
        // earlier, it could be polled away with the press.
        mDisplay->PushMotion(x + dx, y);
        sDragEnd = escape ? kDragEndEscape : kDragEndRelease;
        // The point pressed must belong to the panel and not to another requester lying over it.
        cAIRequester* hit = RequesterAt(x, y, true);
        ASSERT_EQ(hit, mPanel);
        // Runs the whole drag: it reads the queued movement, reports the step to DragPanelEvent
        // and goes on until the release or the Escape queued there ends it. The value is therefore
        // settled when this call returns.
        HandleGadgetPress(mPanel, cAIRequester::FindGadget(mPanel, id), kGadgetPressLeft);
        // Empties the queue, so that leftovers of this drag are not taken for the start of the
        // next gesture.
        for (int32_t i = 0; i < 100 && PollInput(0) != kPollNothing; ++i) {
        }
        // Escape ended the drag with the button still held down. The release is sent afterwards
        // and read away, or the next press would meet a button that is already down.
        if (escape) {
            mDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
            for (int32_t i = 0; i < 100 && PollInput(0) != kPollNothing; ++i) {
            }
        }
    }
    void Click(int32_t id) { ClickGadgetOnScreen(mDisplay, mPanel, id); }
    void Type(int32_t id, const char16_t* text) { TypeInto(mPanel, id, text); }
};

// One gesture on a freshly built editor of one kind.
struct cGestureCase {
    // Shown with a failure through SCOPED_TRACE, so it should tell the case apart from the other
    // rows of the table.
    const char* name;
    // Creates the parameter with its start value and adds it to the given filter. It has to fit
    // the row's other functions, which cast the parameter and its editor to one particular kind.
    std::function<cParameter*(cFilter&)> make;
    // The gesture, given the editor the factory made.
    std::function<void(PointRotationEditorTest&, nHierarchicalGUI::cGUILine*)> gesture;
    // Renders the stored value as text, which lets one table hold points, grids, headings and
    // quaternions and makes a mismatch readable.
    std::function<std::string(cParameter*)> value;
    std::string expected;
    // The changes the panel records for the gesture (the undo steps).
    int32_t changes;
    // The value gadgets whose pictures must match a freshly built editor (by the editor's ids).
    std::function<std::vector<int32_t>(nHierarchicalGUI::cGUILine*)> shown;
};

// Starts at 10 20 with mode 0. The false after the value makes the point animated; the layout test
// passes true there and gets an editor without key buttons.
cParameterPoint2* MakePoint2(cFilter& f) {
    auto* p =
        new cParameterPoint2(&f, cWString(u"Centre"), cPathPoint2D{10.0, 20.0, 0}, false, 1, 0, cWString(u"Centre"));
    f.AddParameter(p);
    return p;
}
// Starts in mode 1, unlike the 2D point, so an edit that reset the mode to 0 would show as i0 in
// the expected text.
cParameterPoint3* MakePoint3(cFilter& f) {
    auto* p =
        new cParameterPoint3(&f, cWString(u"Light"), cPathPoint3D{1.0, 2.0, 3.0, 1}, false, 1, 0, cWString(u"Light"));
    f.AddParameter(p);
    return p;
}
cParameterPointGrid3* MakeGrid(cFilter& f) {
    cPointGrid3D grid;
    // Point i is (i, 10i, -i), so the five points all differ and a changed neighbour is noticed.
    // The minus is applied to the integer, which leaves the centre's z at 0 and not at a negative
    // zero that %g would print as "-0".
    for (int32_t i = 0; i < cPointGrid3D::kPointCount; ++i)
        grid.Point(i) = cVector3{double(i), double(10 * i), double(-i)};
    auto* p = new cParameterPointGrid3(&f, cWString(u"Grid"), grid, false, 0, cWString(u"Grid"));
    f.AddParameter(p);
    return p;
}
// 725 is 2 turns and 5 degrees. An edit of one field keeps the other part: -1 typed into the turns
// gives -360 + 5 = -355. For "-1.9" the field drops the point and holds -19, which gives -6840 + 5
// = -6835.
cParameterRotationH* MakeHeading(cFilter& f) {
    auto* p = new cParameterRotationH(&f, cWString(u"Heading"), cRotationAlign{725.0, false}, false, 1, 0,
                                      cWString(u"Heading"));
    f.AddParameter(p);
    return p;
}
// -400 is -1 turn and -40 degrees. Typing 30 degrees keeps the turn, so the result is -360 + 30 =
// -330. The value is set before an editor exists, so it counts as the start value and not as a
// change.
cParameterRotationH* MakeHeadingAtMinus400(cFilter& f) {
    cParameterRotationH* p = MakeHeading(f);
    p->SetValue(cRotationAlign{-400.0, false});
    return p;
}
// Not of unit length on purpose of the checks: the squares add up to 1.25, so an editor that
// normalised the value would no longer give "0 0.5 0 1".
cParameterQuaternion* MakeQuaternion(cFilter& f) {
    auto* p = new cParameterQuaternion(&f, cWString(u"Turn"), cQuaternion{0.0, 0.5, 0.0, 1.0}, 0, cWString(u"Turn"));
    f.AddParameter(p);
    return p;
}

// The editor as its concrete class, or null when it is of another kind. The callers use the result
// at once, so a table row has to pair its make function with the editor class that the factory
// gives for it.
template <class E> E* As(nHierarchicalGUI::cGUILine* line) {
    return dynamic_cast<E*>(line);
}

// The cast is unchecked, here and in the value functions below: each may be paired only with a
// make function that creates its kind of parameter.
std::string Point2Value(cParameter* p) {
    return PointText(static_cast<cParameterPoint2*>(p)->Value());
}
std::string Point3Value(cParameter* p) {
    return PointText(static_cast<cParameterPoint3*>(p)->Value());
}
std::string GridValue(cParameter* p) {
    return GridText(static_cast<cParameterPointGrid3*>(p)->Value());
}
std::string HeadingValue(cParameter* p) {
    return RotationText(*static_cast<cParameterRotationHPB*>(p));
}
std::string QuaternionValue(cParameter* p) {
    return QuaternionText(static_cast<cParameterQuaternion*>(p)->Value());
}

// Lists what the value and the button states are drawn with: fields, locks, mode button and key
// button. The jogs are left out. The ids are asked from the editor passed in, so the same function
// serves the edited editor and the fresh one.
std::vector<int32_t> Point2Shown(nHierarchicalGUI::cGUILine* line) {
    auto* e = As<cParameterPoint2DefaultGUI>(line);
    return {e->Axis(0).text, e->Axis(1).text, e->Axis(0).lock, e->Axis(1).lock, e->InterpolationButtonId(), e->KeyId()};
}
// The third row is what a 3D point adds, so of the locks z alone is compared here.
std::vector<int32_t> Point3Shown(nHierarchicalGUI::cGUILine* line) {
    auto* e = As<cParameterPoint3DefaultGUI>(line);
    return {e->Axis(0).text, e->Axis(1).text, e->Axis(2).text, e->Axis(2).lock, e->KeyId()};
}
std::vector<int32_t> GridShown(nHierarchicalGUI::cGUILine* line) {
    auto* e = As<cParameterPointGrid3DefaultGUI>(line);
    return {e->Axis(0).text, e->Axis(1).text, e->Axis(2).text, e->KeyId()};
}
std::vector<int32_t> HeadingShown(nHierarchicalGUI::cGUILine* line) {
    auto* e = As<cParameterRotationHPBDefaultGUI>(line);
    return {e->DegreesFieldId(), e->TurnsFieldId(), e->AlignToggleId(), e->LockId(), e->KeyId()};
}
// The four component fields and no key button, since the layout test expects a quaternion editor
// to have none.
std::vector<int32_t> QuaternionShown(nHierarchicalGUI::cGUILine* line) {
    auto* e = As<cParameterQuaternionDefaultGUI>(line);
    return {e->ComponentFieldId(0), e->ComponentFieldId(1), e->ComponentFieldId(2), e->ComponentFieldId(3)};
}

using cEditorLine = nHierarchicalGUI::cGUILine;
using cTest = PointRotationEditorTest;

// clang-format off
const cGestureCase kGestureCases[] = {
    // 2D points: x and y rows; letters other than digits, sign and point never reach a field.
    {"2D: typed x", MakePoint2,
     [](cTest& t, cEditorLine* l) { t.Type(As<cParameterPoint2DefaultGUI>(l)->Axis(0).text, u"-12.5abc"); },
     Point2Value, "-12.5 20 i0", 1, Point2Shown},
    {"2D: typed y, only the longest number at the start counts", MakePoint2,
     [](cTest& t, cEditorLine* l) { t.Type(As<cParameterPoint2DefaultGUI>(l)->Axis(1).text, u"7.25.5"); },
     Point2Value, "10 7.25 i0", 1, Point2Shown},
    {"2D: typed nothing numeric gives 0", MakePoint2,
     [](cTest& t, cEditorLine* l) { t.Type(As<cParameterPoint2DefaultGUI>(l)->Axis(0).text, u"-"); },
     Point2Value, "0 20 i0", 1, Point2Shown},
    {"2D: y jog dragged 20 pixels right is 5 steps", MakePoint2,
     [](cTest& t, cEditorLine* l) { t.DragJog(As<cParameterPoint2DefaultGUI>(l)->Axis(1).jog, 20, false); },
     Point2Value, "10 25 i0", 1, Point2Shown},
    {"2D: x jog dragged left", MakePoint2,
     [](cTest& t, cEditorLine* l) { t.DragJog(As<cParameterPoint2DefaultGUI>(l)->Axis(0).jog, -40, false); },
     Point2Value, "0 20 i0", 1, Point2Shown},
    {"2D: Escape during the drag stores the start value", MakePoint2,
     [](cTest& t, cEditorLine* l) { t.DragJog(As<cParameterPoint2DefaultGUI>(l)->Axis(1).jog, 20, true); },
     Point2Value, "10 20 i0", 1, Point2Shown},
    {"2D: locked x refuses a typed x, y still takes one", MakePoint2,
     [](cTest& t, cEditorLine* l) {
         // Three changes are expected: the lock click, the refused 99 and the accepted -4. A
         // refused text still records a change although the value stays, and the picture check
         // then demands that the field shows 10 again.
         auto* e = As<cParameterPoint2DefaultGUI>(l);
         t.Click(e->Axis(0).lock);
         t.Type(e->Axis(0).text, u"99");
         t.Type(e->Axis(1).text, u"-4");
     },
     Point2Value, "10 -4 i0", 3, Point2Shown},
    {"2D: a locked x ignores its jog", MakePoint2,
     [](cTest& t, cEditorLine* l) {
         // Unlocked, 40 pixels would be 10 steps and x would become 20. With the lock on, the drag
         // stores the unchanged point, so the lock and the drag make two changes.
         auto* e = As<cParameterPoint2DefaultGUI>(l);
         t.Click(e->Axis(0).lock);
         t.DragJog(e->Axis(0).jog, 40, false);
     },
     Point2Value, "10 20 i0", 2, Point2Shown},
    {"2D: the lock clicked twice is open again", MakePoint2,
     [](cTest& t, cEditorLine* l) {
         // The final 3 proves the lock is open, since a locked row would have kept 20. Two clicks
         // and one typed text make the three changes.
         auto* e = As<cParameterPoint2DefaultGUI>(l);
         t.Click(e->Axis(1).lock);
         t.Click(e->Axis(1).lock);
         t.Type(e->Axis(1).text, u"3");
     },
     Point2Value, "10 3 i0", 3, Point2Shown},
    {"2D: the interpolation menu dismissed stores the point once", MakePoint2,
     [](cTest& t, cEditorLine* l) { t.Click(As<cParameterPoint2DefaultGUI>(l)->InterpolationButtonId()); },
     Point2Value, "10 20 i0", 1, Point2Shown},
    {"2D: key button sets a key at the current time", MakePoint2,
     [](cTest& t, cEditorLine* l) {
         t.Click(As<cParameterPoint2DefaultGUI>(l)->KeyId());
         // The value text does not mention keys and the stored point stays 10 20, so the key
         // itself has to be checked here, while the editor still exists.
         EXPECT_EQ(As<cParameterPoint2DefaultGUI>(l)->Parameter()->KeyState(), kKeyStateAtKey);
     },
     Point2Value, "10 20 i0", 1, Point2Shown},
    // 3D points: the third row.
    {"3D: typed z", MakePoint3,
     [](cTest& t, cEditorLine* l) { t.Type(As<cParameterPoint3DefaultGUI>(l)->Axis(2).text, u"-300"); },
     Point3Value, "1 2 -300 i1", 1, Point3Shown},
    {"3D: z jog dragged right", MakePoint3,
     [](cTest& t, cEditorLine* l) { t.DragJog(As<cParameterPoint3DefaultGUI>(l)->Axis(2).jog, 12, false); },
     Point3Value, "1 2 6 i1", 1, Point3Shown},
    {"3D: locked z refuses a typed z", MakePoint3,
     [](cTest& t, cEditorLine* l) {
         // The lock click and the refused 8 are one change each, and z stays 3.
         auto* e = As<cParameterPoint3DefaultGUI>(l);
         t.Click(e->Axis(2).lock);
         t.Type(e->Axis(2).text, u"8");
     },
     Point3Value, "1 2 3 i1", 2, Point3Shown},
    {"3D: key button", MakePoint3,
     [](cTest& t, cEditorLine* l) { t.Click(As<cParameterPoint3DefaultGUI>(l)->KeyId()); },
     Point3Value, "1 2 3 i1", 1, Point3Shown},
    // Grid points: the centre alone changes.
    {"grid: typed x of the centre", MakeGrid,
     [](cTest& t, cEditorLine* l) { t.Type(As<cParameterPointGrid3DefaultGUI>(l)->Axis(0).text, u"42"); },
     GridValue, "42 0 0 | 1 10 -1 | 2 20 -2 | 3 30 -3 | 4 40 -4", 1, GridShown},
    {"grid: y jog of the centre", MakeGrid,
     [](cTest& t, cEditorLine* l) { t.DragJog(As<cParameterPointGrid3DefaultGUI>(l)->Axis(1).jog, -8, false); },
     GridValue, "0 -2 0 | 1 10 -1 | 2 20 -2 | 3 30 -3 | 4 40 -4", 1, GridShown},
    {"grid: Escape gives the drag up", MakeGrid,
     [](cTest& t, cEditorLine* l) { t.DragJog(As<cParameterPointGrid3DefaultGUI>(l)->Axis(2).jog, 40, true); },
     GridValue, "0 0 0 | 1 10 -1 | 2 20 -2 | 3 30 -3 | 4 40 -4", 1, GridShown},
    {"grid: key button", MakeGrid,
     [](cTest& t, cEditorLine* l) { t.Click(As<cParameterPointGrid3DefaultGUI>(l)->KeyId()); },
     GridValue, "0 0 0 | 1 10 -1 | 2 20 -2 | 3 30 -3 | 4 40 -4", 1, GridShown},
    // Heading (725 degrees: 5.00 and 2 turns).
    {"heading: 30 typed with the turns at -1 is -330", MakeHeadingAtMinus400,
     [](cTest& t, cEditorLine* l) { t.Type(As<cParameterRotationHPBDefaultGUI>(l)->DegreesFieldId(), u"30"); },
     HeadingValue, "-330", 1, HeadingShown},
    {"heading: -1 typed into the turns of 725", MakeHeading,
     [](cTest& t, cEditorLine* l) { t.Type(As<cParameterRotationHPBDefaultGUI>(l)->TurnsFieldId(), u"-1"); },
     HeadingValue, "-355", 1, HeadingShown},
    {"heading: a point typed into the turns never reaches the field", MakeHeading,
     [](cTest& t, cEditorLine* l) { t.Type(As<cParameterRotationHPBDefaultGUI>(l)->TurnsFieldId(), u"-1.9"); },
     HeadingValue, "-6835", 1, HeadingShown},
    {"heading: turns jog 2 steps right adds 720", MakeHeading,
     [](cTest& t, cEditorLine* l) { t.DragJog(As<cParameterRotationHPBDefaultGUI>(l)->TurnsJogId(), 8, false); },
     HeadingValue, "1445", 1, HeadingShown},
    {"heading: degrees jog, no limit", MakeHeading,
     [](cTest& t, cEditorLine* l) { t.DragJog(As<cParameterRotationHPBDefaultGUI>(l)->DegreesJogId(), -40, false); },
     HeadingValue, "715", 1, HeadingShown},
    {"heading: Escape on the turns jog stores the start angle", MakeHeading,
     [](cTest& t, cEditorLine* l) { t.DragJog(As<cParameterRotationHPBDefaultGUI>(l)->TurnsJogId(), 8, true); },
     HeadingValue, "725", 1, HeadingShown},
    {"heading: align toggle keeps the angle", MakeHeading,
     [](cTest& t, cEditorLine* l) { t.Click(As<cParameterRotationHPBDefaultGUI>(l)->AlignToggleId()); },
     HeadingValue, "725 align", 1, HeadingShown},
    {"heading: lock button", MakeHeading,
     [](cTest& t, cEditorLine* l) { t.Click(As<cParameterRotationHPBDefaultGUI>(l)->LockId()); },
     HeadingValue, "725 locked", 1, HeadingShown},
    {"heading: key button", MakeHeading,
     [](cTest& t, cEditorLine* l) {
         // The test has moved the parameter to time 0 beforehand, so that is where the key lands;
         // the angle stays 725.
         t.Click(As<cParameterRotationHPBDefaultGUI>(l)->KeyId());
         EXPECT_EQ(As<cParameterRotationHPBDefaultGUI>(l)->Parameter()->KeyState(), kKeyStateAtKey);
     },
     HeadingValue, "725", 1, HeadingShown},
    // Quaternions: no normalisation; a jog step is 0.01.
    {"quaternion: typed w", MakeQuaternion,
     [](cTest& t, cEditorLine* l) { t.Type(As<cParameterQuaternionDefaultGUI>(l)->ComponentFieldId(3), u"2.5"); },
     QuaternionValue, "0 0.5 0 2.5", 1, QuaternionShown},
    {"quaternion: 10 steps on component 3 add 0.1", MakeQuaternion,
     [](cTest& t, cEditorLine* l) { t.DragJog(As<cParameterQuaternionDefaultGUI>(l)->ComponentJogId(3), 40, false); },
     QuaternionValue, "0 0.5 0 1.1", 1, QuaternionShown},
    {"quaternion: Escape", MakeQuaternion,
     [](cTest& t, cEditorLine* l) { t.DragJog(As<cParameterQuaternionDefaultGUI>(l)->ComponentJogId(0), 40, true); },
     QuaternionValue, "0 0.5 0 1", 1, QuaternionShown},
};
// clang-format on

TEST_F(PointRotationEditorTest, EachGestureStoresOnceAndTheEditorShowsTheStoredValue) {
    for (const cGestureCase& c : kGestureCases) {
        SCOPED_TRACE(c.name);
        // A new filter and parameter for each row, so locks, keys and modes left by one gesture do
        // not reach the next.
        nParameterTest::cTestFilter filter;
        cParameter* parameter = c.make(filter);
        // Fixes the current time before the editor is made, because the key buttons act at the
        // current time and show whether a key lies there.
        nParameterTest::GoTo(*parameter, 0.0);
        cEditorLine* editor = MakeEditor<cEditorLine>(parameter);
        ASSERT_NE(editor, nullptr);
        BuildEditors();
        // The group's counter runs on over all rows, so the difference is compared. It is read
        // after the build, which keeps anything counted during construction out of the gesture's
        // number.
        const int32_t changesBefore = mGroup.modifications;
        sEvents.clear();
        c.gesture(*this, editor);
        std::string events;
        // The event log is joined into one line and attached to the checks below, so a failure
        // also tells which presses and steps reached the panel.
        for (const std::string& e : sEvents)
            events += e + " ";
        SCOPED_TRACE(events);
        EXPECT_EQ(c.value(parameter), c.expected);
        EXPECT_EQ(mGroup.modifications - changesBefore, c.changes);
        // Taken before the gadgets go, since their ids and their pixels on the screen are gone
        // after the removal.
        const std::vector<uint32_t> after = Picture(c.shown(editor));

        // A fresh editor of the stored value draws the same value gadgets.
        RemoveEditors();
        // The gadgets have to be removed first: RemoveGadgets works through the group's editors,
        // which this call deletes.
        mGroup.DeleteParameterGUIs();
        editor = MakeEditor<cEditorLine>(parameter);
        ASSERT_NE(editor, nullptr);
        BuildEditors();
        // The fresh editor has the same first id and columns and knows just the stored parameter.
        // A difference means the edited editor kept something on the screen that the parameter
        // does not hold, such as a refused text.
        EXPECT_EQ(after, Picture(c.shown(editor)));
        RemoveEditors();
        // The editors go before the end of the loop body, where the filter they were made for is
        // destroyed.
        mGroup.DeleteParameterGUIs();
    }
}

// Height and gadget ids of each editor, built and torn down: the removal steps over as many ids as the build took;
// a kind that is not animated has no key buttons; editor style 1 gives the empty editor.
TEST_F(PointRotationEditorTest, EachEditorTakesItsHeightAndGivesItsIdsBack) {
    struct cLayoutCase {
        const char* name;
        std::function<cParameter*(cFilter&)> make;
        // The two-row editors take 38 pixels and the three-row ones 57, which is 19 for a row.
        int32_t height;
        // Written as the editor's own gadgets plus 3 for the key buttons: the animated 2D point
        // takes 15 ids, the one that is not animated 12.
        int32_t ids;
        bool keyButtons;
    };
    const cLayoutCase cases[] = {
        {"2D point", [](cFilter& f) -> cParameter* { return MakePoint2(f); }, 38, 12 + 3, true},
        {"2D point, not animated",
         [](cFilter& f) -> cParameter* {
             // The true after the value is what makes this point not animated; otherwise it is
             // built like MakePoint2.
             auto* p = new cParameterPoint2(&f, cWString(u"Fixed"), cPathPoint2D{}, true, 1, 0, cWString(u"Fixed"));
             f.AddParameter(p);
             return p;
         },
         38, 12, false},
        {"2D point, style 1",
         [](cFilter& f) -> cParameter* {
             // With this style the factory still returns an editor, but one that takes no height
             // and no ids. The group can treat it like the others.
             auto* p = new cParameterPoint2(&f, cWString(u"Hidden"), cPathPoint2D{}, false, 1, kEditorStyleNone,
                                            cWString(u"Hidden"));
             f.AddParameter(p);
             return p;
         },
         0, 0, false},
        {"3D point", [](cFilter& f) -> cParameter* { return MakePoint3(f); }, 57, 16 + 3, true},
        {"grid point", [](cFilter& f) -> cParameter* { return MakeGrid(f); }, 57, 12 + 3, true},
        {"heading", [](cFilter& f) -> cParameter* { return MakeHeading(f); }, 38, 11 + 3, true},
        {"quaternion", [](cFilter& f) -> cParameter* { return MakeQuaternion(f); }, 80, 10, false},
    };
    for (const cLayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        nParameterTest::cTestFilter filter;
        cParameter* parameter = c.make(filter);
        // KeyId belongs to cParameterGUI, which is common to the editors here, so the rows need no
        // cast to a concrete editor class.
        auto* editor = dynamic_cast<cParameterGUI*>(MakeEditor<cEditorLine>(parameter));
        ASSERT_NE(editor, nullptr);
        // Must run before the next check, because it sets mNextId, and before KeyId is asked,
        // because the ids are given out during the build.
        EXPECT_EQ(BuildEditors(), c.height);
        EXPECT_EQ(mNextId - kFirstId, c.ids);
        EXPECT_EQ(editor->KeyId() != -1, c.keyButtons);
        const auto [height, ids] = RemoveEditors();
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(ids, c.ids);
        mGroup.DeleteParameterGUIs();
    }
}

// The rotation editor's fields: degrees within the turn ("%.2f") and whole turns, rounded toward zero.
TEST_F(PointRotationEditorTest, TheHeadingShowsDegreesWithinTheTurnAndWholeTurns) {
    nParameterTest::cTestFilter filter;
    cParameterRotationH* heading = MakeHeading(filter);
    auto* editor = MakeEditor<cParameterRotationHPBDefaultGUI>(heading);
    ASSERT_NE(editor, nullptr);
    BuildEditors();
    // 725 is 2 * 360 + 5. -725 gives -2 and -5, where rounding down would give -3 and 355. -720
    // must show "0.00" without a minus sign. 359.999 stays at 0 turns and reaches 360.00 only
    // through the two printed decimals.
    const struct {
        double angle;
        const char* degrees;
        const char* turns;
    } cases[] = {{725, "5.00", "2"}, {-725, "-5.00", "-2"}, {-720, "0.00", "-2"}, {359.999, "360.00", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        // The editor stays open over all four values. Setting the parameter from outside must
        // bring both fields up to date without a rebuild.
        heading->SetValue(cRotationAlign{c.angle, false});
        EXPECT_EQ(Narrow(cAIRequester::GetGadgetText(mPanel, editor->DegreesFieldId())), c.degrees);
        EXPECT_EQ(Narrow(cAIRequester::GetGadgetText(mPanel, editor->TurnsFieldId())), c.turns);
    }
    RemoveEditors();
    mGroup.DeleteParameterGUIs();
}

// While a jog is dragged the field follows the steps and the parameter keeps its value until the release.
TEST_F(PointRotationEditorTest, ADraggedJogShowsItsValueAndStoresNothingUntilTheRelease) {
    nParameterTest::cTestFilter filter;
    cParameterPoint2* point = MakePoint2(filter);
    auto* editor = MakeEditor<cParameterPoint2DefaultGUI>(point);
    ASSERT_NE(editor, nullptr);
    BuildEditors();
    std::vector<std::string> during;
    // Records the field's text next to the stored point after each step. The lambda refers to
    // local variables of this test.
    sOnStep = [&] {
        during.push_back(Narrow(cAIRequester::GetGadgetText(mPanel, editor->Axis(1).text)) + " / " +
                         PointText(point->Value()));
    };
    // 20 pixels are 5 steps, so the field shows 25 while the stored y is still 20. The whole
    // movement arrives as one step, hence a single entry.
    DragJog(editor->Axis(1).jog, 20, false);
    EXPECT_EQ(during, std::vector<std::string>{"25 / 10 20 i0"});
    during.clear();
    // This drag starts from the 25 stored by the first one and shows 30. Escape then causes a
    // second step that puts the field back to 25, and the stored point never leaves 25.
    DragJog(editor->Axis(1).jog, 20, true);
    EXPECT_EQ(during, (std::vector<std::string>{"30 / 10 25 i0", "25 / 10 25 i0"})) << "Escape steps back";
    // The hook is static and outlives the test, while the variables it refers to do not. Left set,
    // the next drag would call into them.
    sOnStep = nullptr;
    EXPECT_EQ(PointText(point->Value()), "10 25 i0");
    RemoveEditors();
    mGroup.DeleteParameterGUIs();
}

// ---- the canvas ----

// The marks the canvas is asked to draw.
class cMarkOverlay : public cHudContext {
public:
    // Notes the position and puts a star after it when the handle is drawn highlighted, as it is
    // during a drag. Kind and style are not compared.
    void DrawPointHandle(const cPoint2D& point, int32_t kind, const cHudStyle& style, uint8_t highlighted) override {
        (void)kind;
        (void)style;
        marks.push_back(Narrow(cWString::Format(u"%g %g%s", point.x, point.y, highlighted ? u"*" : u"")));
    }
    std::vector<std::string> marks;
};

// Adds the stack window state and the preview tool to the editor fixture. The parameters of these
// tests are made in mStackFilter, a filter that belongs to the current stack.
class PointCanvasTest : public PointRotationEditorTest {
public:
    void SetUp() override {
        PointRotationEditorTest::SetUp();
        cStackGUI::Create();
        mStackFilter = new nParameterTest::cTestFilter;
        cStackGUI::Current()->Stack()->AddFilter(mStackFilter);
    }
    void TearDown() override {
        // A test may have removed its gadgets already, or may have stopped early at a failed
        // ASSERT with them still in place; mBuilt tells the two apart.
        if (mBuilt)
            RemoveEditors();
        mGroup.DeleteParameterGUIs();
        // The preview is switched off while the stack GUI still exists, and the preview tool is
        // told as well, so that no canvas state is carried into the next test.
        cStackGUI::Current()->SetPreview(false);
        nFilterStack::PreviewTool().PreviewSwitched(false);
        cStackGUI::Destroy();
        PointRotationEditorTest::TearDown();
    }

    // A canvas pointer event through the preview tool (image 200 x 100, one screen pixel per image pixel).
    void Canvas(uint32_t buttons, double x, double y) {
        // One call is one event: buttons 1 for the press and the moves after it, 0 for the
        // release. A complete drag therefore needs at least two calls, the last with 0.
        cPenEvent event(x, y);
        event.buttons = buttons;
        nFilterStack::PreviewTool().PointerEvent(event, mOverlay, 200, 100);
    }
    std::vector<std::string> Marks() {
        mOverlay.marks.clear();
        // Without a context nobody has the canvas, and the list stays empty.
        if (nFilterStack::PreviewTool().Context() != nullptr)
            nFilterStack::PreviewTool().Context()->Draw(mOverlay);
        return mOverlay.marks;
    }

    nParameterTest::cTestFilter* mStackFilter = nullptr;
    cMarkOverlay mOverlay;
};

TEST_F(PointCanvasTest, TheNameGivesTheCanvasToThePointAndADragPlacesItOnce) {
    cParameterPoint2* point = MakePoint2(*mStackFilter);
    auto* editor = MakeEditor<cParameterPoint2DefaultGUI>(point);
    ASSERT_NE(editor, nullptr);
    BuildEditors();
    // Kept for the end of the test, where the name must look exactly like this again once the
    // canvas is given back.
    const std::vector<uint32_t> nameBefore = Picture({editor->LabelId()});

    // A click on the name switches the preview on and shows the point's mark; the name takes the mark's colour.
    Click(editor->LabelId());
    EXPECT_TRUE(cStackGUI::Current()->IsPreviewOn());
    EXPECT_TRUE(IsPlacingPointOnCanvas(point));
    EXPECT_NE(Picture({editor->LabelId()}), nameBefore);
    // The mark stands at the stored point and has no star, since nothing is being dragged yet.
    EXPECT_EQ(Marks(), std::vector<std::string>{"10 20"});

    // Press, drag, release: the mark follows the pointer, the point is stored once at the release.
    const int32_t changesBefore = mGroup.modifications;
    // The press alone already moves the mark to the pointer, without first having to hit the old
    // mark at 10 20.
    Canvas(1, 30.5, 40.5);
    EXPECT_EQ(Marks(), std::vector<std::string>{"30.5 40.5*"});
    Canvas(1, 120.5, 60.5);
    EXPECT_EQ(PointText(point->Value()), "10 20 i0") << "nothing stored while dragging";
    // The release stores the point at the pointer's last position. It is the one change counted
    // below; the earlier press and move add none.
    Canvas(0, 120.5, 60.5);
    EXPECT_EQ(PointText(point->Value()), "120.5 60.5 i0");
    EXPECT_EQ(mGroup.modifications - changesBefore, 1);
    EXPECT_EQ(Marks(), std::vector<std::string>{"120.5 60.5"});
    // The fields show the placed point as a fresh editor does.
    const std::vector<uint32_t> fields = Picture({editor->Axis(0).text, editor->Axis(1).text});

    // With y locked the canvas moves x alone.
    Click(editor->Axis(1).lock);
    // x follows to 5.5, while y keeps the 60.5 stored before and does not take the pointer's 7.5.
    Canvas(1, 5.5, 7.5);
    Canvas(0, 5.5, 7.5);
    EXPECT_EQ(PointText(point->Value()), "5.5 60.5 i0");

    // A second click on the name gives the canvas back; the canvas no longer moves the point.
    Click(editor->LabelId());
    EXPECT_FALSE(IsPlacingPointOnCanvas(point));
    EXPECT_EQ(Picture({editor->LabelId()}), nameBefore);
    // The same press and release that placed the point before now has no effect, as the point no
    // longer has the canvas.
    Canvas(1, 99.5, 99.5);
    Canvas(0, 99.5, 99.5);
    EXPECT_EQ(PointText(point->Value()), "5.5 60.5 i0");

    Click(editor->Axis(1).lock);
    // y is still 60.5 because it was locked, so typing 120.5 into x restores the point placed
    // earlier. The fields must then look as they did after the canvas drag, whichever way the
    // value came in.
    Type(editor->Axis(0).text, u"120.5");
    EXPECT_EQ(Picture({editor->Axis(0).text, editor->Axis(1).text}), fields);
}

TEST_F(PointCanvasTest, AGridPointsCanvasMovesItsCentreAndTheEditorsEndGivesTheCanvasBack) {
    cParameterPointGrid3* grid = MakeGrid(*mStackFilter);
    auto* editor = MakeEditor<cParameterPointGrid3DefaultGUI>(grid);
    ASSERT_NE(editor, nullptr);
    BuildEditors();
    Click(editor->LabelId());
    ASSERT_TRUE(IsPlacingPointOnCanvas(grid));
    // The canvas gives x and y alone: the centre goes from 0 0 0 to 50 25 0, its z untouched, and
    // the four neighbours stay.
    Canvas(1, 50, 25);
    Canvas(0, 50, 25);
    EXPECT_EQ(GridText(grid->Value()), "50 25 0 | 1 10 -1 | 2 20 -2 | 3 30 -3 | 4 40 -4");

    // The editor goes (the panel rebuilt): the point no longer has the canvas.
    RemoveEditors();
    mGroup.DeleteParameterGUIs();
    EXPECT_FALSE(IsPlacingPointOnCanvas(grid));
    // The deleted editor must also have taken its context out of the preview tool, which would
    // otherwise go on drawing and steering a point without an editor.
    EXPECT_EQ(nFilterStack::PreviewTool().Context(), nullptr);
}

// ---- the interpolation menu ----

cRequesterScript gModeMenuScript;
// Global because the script steps are run from an idle callback, outside the fixture. It is set
// for the duration of an InterpolationMenuTest and null otherwise.
nPlatform::cHeadlessDisplay* gModeMenuDisplay = nullptr;

// Runs while the popup menu waits for input in its own loop. The front requester is then the menu,
// which is how the script gets at it although the test itself is still inside the call that opened
// it.
void RunModeMenuSteps(void*) {
    gModeMenuScript.Run(GetFrontRequester());
}

// A click on a row of the popup menu once the menu takes clicks (from its fourth pass on; each key is a pass).
tRequesterStep ClickModeRow(int32_t row) {
    return [row](cAIRequester* menu) {
        const int32_t x = menu->mX + 24;
        // Rows are 17 pixels high and start 4 below the menu's top, and 8 more reaches the middle
        // of a row: rows 0, 1 and 2 are clicked at 12, 29 and 46.
        const int32_t y = menu->mY + 4 + row * 17 + 8;
        gModeMenuDisplay->PushMotion(x, y);
        // Three key presses use up the passes in which the menu does not yet take clicks, so the
        // click queued after them falls into the fourth.
        for (int32_t i = 0; i < 3; ++i) {
            gModeMenuDisplay->PushKey('x', true, "x");
            gModeMenuDisplay->PushKey('x', false);
        }
        gModeMenuDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        gModeMenuDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
    };
}
tRequesterStep DismissModeMenu() {
    return [](cAIRequester*) {
        gModeMenuDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        gModeMenuDisplay->PushKey(nPlatform::kKeyEscape, false);
    };
}

// The program's key-list hooks as far as the interpolation buttons need them.
class cModeMenuHooks : public cKeyListHooks {
public:
    // Leads the buttons to the real popup menu, so the tests cover the way from the button through
    // the hook to the menu and back.
    int32_t PopupInterpolationMenu(uint32_t mode) override { return PopupInterpolationModeMenu(mode); }
};

class InterpolationMenuTest : public PointRotationEditorTest {
public:
    void SetUp() override {
        PointRotationEditorTest::SetUp();
        gModeMenuDisplay = mDisplay;
        BeginScriptedRun(gModeMenuScript, mDisplay);
        // Says yes for any requester, so a step is not held back once the menu is in front.
        gModeMenuScript.takesStepAtOnce = [](cAIRequester*) { return true; };
        AddIdleCallback(cCallbackFunctor{RunModeMenuSteps, nullptr, nullptr}, true);
        // The hooks are a member of the fixture, so TearDown has to uninstall them before the
        // fixture is destroyed.
        InstallKeyListHooks(&mHooks);
    }
    void TearDown() override {
        InstallKeyListHooks(nullptr);
        // The functor has the same function and arguments as the one added in SetUp, which
        // identifies the callback to remove.
        RemoveIdleCallback(cCallbackFunctor{RunModeMenuSteps, nullptr, nullptr});
        // Drops input a script may have queued beyond what the menu read, so it does not reach the
        // next test.
        ResetInputQueue();
        gModeMenuDisplay = nullptr;
        PointRotationEditorTest::TearDown();
    }
    // The press the value field reports when it is clicked (event 200 on the gadget).
    void Pressed(int32_t id) {
        // Sends the event straight to the panel and puts nothing into the input queue, so the menu
        // it opens meets just the input of the script.
        cAIPointerEvent event;
        event.gadget = id;
        event.buttons = 1;
        mPanel->SendEvent(200, &event);
    }
    cModeMenuHooks mHooks;
};

TEST_F(InterpolationMenuTest, TheMenuOffersTheThreeModesAndADismissalKeepsNone) {
    const struct {
        tRequesterStep step;
        int32_t chosen;
    } cases[] = {{ClickModeRow(0), 0}, {ClickModeRow(1), 1}, {ClickModeRow(2), 2}, {DismissModeMenu(), -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // The script has to be ready before the menu opens, since the next call returns only when
        // the menu has closed.
        gModeMenuScript.Start({c.step});
        // The 1 is the current mode. The result follows the clicked row and not this mode, and a
        // dismissal gives -1, which is no mode.
        EXPECT_EQ(PopupInterpolationModeMenu(1), c.chosen);
        // All steps must have been used. Otherwise the menu closed without the script, and the
        // right answer would prove nothing.
        EXPECT_EQ(gModeMenuScript.next, gModeMenuScript.steps.size());
    }
    // The key lists' choice keeps the current mode when the menu is dismissed.
    gModeMenuScript.Start({DismissModeMenu()});
    // Here the menu's -1 is turned into the mode passed in, so the caller always gets a usable
    // mode.
    EXPECT_EQ(ChooseInterpolationMode(2), 2u);
}

TEST_F(InterpolationMenuTest, TheMenuChosenFromTheButtonSetsTheModeAndTheButtonShowsIt) {
    nParameterTest::cTestFilter filter;
    cParameterPoint3* point = MakePoint3(filter);
    auto* editor = MakeEditor<cParameterPoint3DefaultGUI>(point);
    ASSERT_NE(editor, nullptr);
    BuildEditors();
    // The point starts in mode 1, so this is how the button looks for handles; the last case
    // returns to that mode and is compared with it.
    const std::vector<uint32_t> handles = Picture({editor->InterpolationButtonId()});

    struct cCase {
        const char* name;
        tRequesterStep step;
        const char* value;
    };
    // The rows build on each other: the first leaves mode 2, the dismissal has to keep it, and the
    // third goes back to 1. Reordering them changes the expected values.
    const cCase cases[] = {
        {"smooth chosen", ClickModeRow(2), "1 2 3 i2"},
        {"dismissed: the mode stays, the point is stored once", DismissModeMenu(), "1 2 3 i2"},
        {"handles chosen again", ClickModeRow(1), "1 2 3 i1"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t changesBefore = mGroup.modifications;
        gModeMenuScript.Start({c.step});
        // Returns after the menu has closed, so the value and the change count can be checked
        // straight away.
        Pressed(editor->InterpolationButtonId());
        EXPECT_EQ(gModeMenuScript.next, gModeMenuScript.steps.size());
        EXPECT_EQ(PointText(point->Value()), c.value);
        // One change per press, the dismissed menu included, since the point is stored then as
        // well with its mode unchanged.
        EXPECT_EQ(mGroup.modifications - changesBefore, 1);
    }
    // Back at handles, the button draws as it did at the start.
    EXPECT_EQ(Picture({editor->InterpolationButtonId()}), handles);
    RemoveEditors();
    mGroup.DeleteParameterGUIs();
}

} // namespace
