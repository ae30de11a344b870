// The real-number, slider and variation editors in the effect-stack panel's window on a real stack of a real clip:
// every gesture (a typed value, a jog drag, a slider drag, an answered amount request) becomes one entry of the
// panel's history, and the panel's undo brings the value before the gesture back, into the parameter and the editor.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_double.h"
#include "effects/stack_panel/filter_rows.h"
#include "effects/stack_panel/number_editors.h"
#include "effects/stack_panel/slider_editors.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_panel.h"
#include "effects/stack_panel/variation_editors.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/scroller.h"
#include "gui/string_gadget.h"

namespace {

using namespace nFilterStack;
namespace nPanelIds = nFilterStack::nStackPanelIds;

// A registered filter with one parameter of each editor family: a real (default editor), a luma slider and a real
// with a variation.
class cRealsFilter : public cFilter {
public:
    // Parsed once, at the first call. This id and the bin id differ in the last digit only, and
    // the virtual overrides below return the same two objects.
    static const cGUID& StaticClassAUID() {
        static const cGUID id = cGUID::Parse("8d1f6a52-3c0b-4e7a-9f21-5a0e7c4b9d11");
        return id;
    }
    static const cGUID& StaticBinAUID() {
        static const cGUID id = cGUID::Parse("8d1f6a52-3c0b-4e7a-9f21-5a0e7c4b9d12");
        return id;
    }
    explicit cRealsFilter(cFilterStack* stack) : cFilter(stack, cWString(u"Reals"), cWString(u"Reals"), true) {
        mRadius = new cParameterBoundedDouble(this, cWString(u"Radius"), 2.0, 0.0, 50.0, false, 0, 0, cWString(),
                                              cWString(u"px"), 0.5);
        mLuma = new cParameterBoundedDouble(this, cWString(u"Luma"), 0.5, 0.0, 1.0, false, 0, 11, cWString(),
                                            cWString(), 0.1);
        // Starts with a variation of 0.0, so an answered request for 3 is a visible change.
        mSpeed = new cParameterBoundedDoubleVariation(this, cWString(u"Speed"), {10.0, 0.0}, 0.0, 100.0, false, 0, 0,
                                                      cWString(), cWString());
        // The order of adding is the order of the editors in the row: the test finds the radius at
        // index 0, the luma at 1 and the speed at 2.
        AddParameter(mRadius);
        AddParameter(mLuma);
        AddParameter(mSpeed);
    }
    bool IsInPlace() override { return true; }
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterBoundedDouble* mRadius;
    cParameterBoundedDouble* mLuma;
    cParameterBoundedDoubleVariation* mSpeed;
};

// The amount request's answer, given while its modal loop waits.
const char16_t* gHistoryAmount = nullptr;
// Runs as an idle callback, because the code that opened the request is still waiting in its modal
// loop and cannot answer it itself.
void AnswerHistoryAmount(void*) {
    cAIRequester* dialog = FindModalRequester();
    // With no amount set the callback does nothing, so it can stay installed for the whole test
    // and acts only during the gesture that sets one.
    if (dialog == nullptr || gHistoryAmount == nullptr)
        return;
    // The text goes in before event 201 is sent, so that the amount is in place when the dialog
    // handles its button.
    cAIRequester::SetStringGadgetText(dialog, 100, cWString(gHistoryAmount));
    cAIPointerEvent event;
    event.gadget = 102;
    dialog->SendEvent(201, &event);
}

class RealEditorsHistoryTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        // Done before any filter is made. An undo makes the filter anew, so the class has to be
        // known by more than the object created below.
        RegisterFilterClassAndBin<cRealsFilter>(cWString(u"Reals"));
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(32, 24, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(32, 24, cWString(u"reals"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        mModel = cStackGUI::Create();
        mModel->Stack()->SetModified(false);
        InstallStackPanelView();
        mPanel = CurrentStackPanel();
        ASSERT_NE(mPanel, nullptr);
        mModel->ShowPanel(false);
        mFilter = new cRealsFilter(mModel->Stack());
        mModel->Stack()->AddFilter(mFilter);
        mModel->Modified();
        // Adding the filter is taken into the history here, before any gesture; otherwise it would
        // be mixed into the entry of the first one.
        Turn();
        ASSERT_EQ(mPanel->Count(), 1);
        gHistoryAmount = nullptr;
        // Installed after the amount is cleared and after the first idle turn.
        AddIdleCallback(cCallbackFunctor{AnswerHistoryAmount, nullptr, nullptr}, true);
    }
    // Takes things down from the outside in: the callback, the panel's view, the model, the clip
    // and then the document the clip was created with. The functor must hold the same three values
    // as the one added in SetUp.
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{AnswerHistoryAmount, nullptr, nullptr});
        UninstallStackPanelView();
        cStackGUI::Destroy();
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        cRequesterScreenTest::TearDown();
    }

    // The program's idle turn: the change becomes an entry of the clip's history, the panel catches up.
    void Turn() {
        mModel->Snapshot();
        RunIdleCallbacks();
    }
    // Goes through the panel's event callback with the id of its undo button, so the button's
    // handling is tested along with the history. The idle callbacks then let the panel catch up.
    void Undo() {
        cAIPointerEvent event;
        event.gadget = nPanelIds::kUndo;
        cStackPanel::EventCallback(mPanel->Window(), 201, &event);
        RunIdleCallbacks();
    }
    // The filter and the row as they are now (an undo makes both anew).
    cRealsFilter* Filter() const { return dynamic_cast<cRealsFilter*>(mModel->Stack()->FilterAt(0)); }
    cFilterGUI* Row() const { return static_cast<cFilterGUI*>(mPanel->Line(0)); }
    // Gives null for a missing row, an index past the end or an editor of another class, so a null
    // check also proves which editor class was chosen.
    template <class tEditor> tEditor* Editor(int32_t index) const {
        cFilterGUI* row = Row();
        return row != nullptr && index < row->Count() ? dynamic_cast<tEditor*>(row->Line(index)) : nullptr;
    }
    cAIRequester* RowWindow() const { return Row()->RowWindow(); }
    std::string Text(int32_t id) const {
        std::string narrow;
        const cWString text = cAIRequester::GetGadgetText(RowWindow(), id);
        // Keeps the low byte of each character, which is enough for the plain digits and signs
        // compared here.
        for (char16_t c : text.View())
            narrow.push_back(char(c));
        return narrow;
    }
    // Calls the row window's callback directly, as the window would for a pointer event; value
    // carries the step of a jog drag and stays 0 otherwise.
    void Send(uint32_t code, int32_t gadget, int32_t value = 0) const {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.value = value;
        RowWindow()->mEventCallback(RowWindow(), code, &event);
    }
    // Follows a typed entry in its order: the change is offered first, then the text is set, then
    // the entry is completed with event 201. The gadget gets change.text instead of the argument,
    // so an alteration made by the callback is kept.
    void Enter(int32_t id, const char16_t* text) const {
        cStringChangeRecord change{id, cWString(text), 0, false};
        RowWindow()->mEventCallback(RowWindow(), 106, &change);
        cAIRequester::SetStringGadgetText(RowWindow(), id, change.text);
        Send(201, id);
    }
    void Slide(int32_t slider, std::initializer_list<int32_t> positions) {
        Send(200, slider);
        cAIScrollEvent event;
        event.gadget = slider;
        for (int32_t p : positions) {
            event.valueX = p;
            RowWindow()->mEventCallback(RowWindow(), 213, &event);
            mModel->Snapshot(); // an idle turn during the drag records nothing: nothing changed yet
        }
        // The event still holds the last position of the list, so {140, 180, 220, 204} ends the
        // drag at 204, not at its furthest point.
        RowWindow()->mEventCallback(RowWindow(), 214, &event);
    }
    int32_t Entries() const { return mClip->mStackHistory.Count(); }

    // Declared first and so destroyed last, after the other members of the fixture.
    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    cStackGUI* mModel = nullptr;
    cStackPanel* mPanel = nullptr;
    // Used only while SetUp adds the filter. The test asks Filter() each time, since this pointer
    // does not follow an undo.
    cRealsFilter* mFilter = nullptr;
};

TEST_F(RealEditorsHistoryTest, EachGestureIsOneHistoryEntryAndUndoBringsTheValueBackIntoTheEditor) {
    // These checks stop the test before the gestures below use the editors without testing for
    // null.
    ASSERT_NE(Editor<cParameterDoubleDefaultGUI>(0), nullptr);
    ASSERT_NE(Editor<cParameterDoubleSliderLumaGUI>(1), nullptr);
    ASSERT_NE(Editor<cParameterDoubleVariationDefaultGUI>(2), nullptr);

    struct cGesture {
        const char* what;
        std::function<void()> run;
        std::function<std::string()> value; // the edited value, and what its editor shows, as text
    };
    // Each lambda looks up the filter and the editor when it runs. Pointers kept from one gesture
    // to the next would be stale, because undo and redo replace both objects.
    const std::vector<cGesture> gestures = {
        {"a typed radius", [&] { Enter(Editor<cParameterDoubleDefaultGUI>(0)->Ids().text, u"7.5"); },
         [&] {
             // Joins the parameter's value and the editor's text, so a mismatch in either one
             // fails the comparison. A radius of 7.5 begins the string with 7.500000.
             return std::to_string(Filter()->mRadius->Value()) + " " +
                    Text(Editor<cParameterDoubleDefaultGUI>(0)->Ids().text);
         }},
        {"a jog drag of the radius",
         [&] {
             const int32_t jog = Editor<cParameterDoubleDefaultGUI>(0)->Ids().jog;
             Send(200, jog);
             // Four steps of 2 between one press and one release, with a snapshot after each. If a
             // step were recorded by itself, the count of entries would grow by more than one.
             for (int32_t i = 0; i < 4; ++i) {
                 Send(212, jog, 2);
                 mModel->Snapshot();
             }
             Send(201, jog);
         },
         [&] {
             return std::to_string(Filter()->mRadius->Value()) + " " +
                    Text(Editor<cParameterDoubleDefaultGUI>(0)->Ids().text);
         }},
        {"a slider drag",
         [&] {
             Slide(Editor<cParameterDoubleSliderLumaGUI>(1)->SliderId(), {140, 180, 220, 204});
         },
         [&] {
             auto* luma = Editor<cParameterDoubleSliderLumaGUI>(1);
             int32_t total = 0, visible = 0, position = 0;
             // The knob's position is compared as well, so an undo that restored the number but
             // left the slider where it was would be noticed.
             RowWindow()->GetScrollerValues(luma->SliderId(), &total, &visible, &position);
             return std::to_string(Filter()->mLuma->Value()) + " " + Text(luma->TextId()) + " " +
                    std::to_string(position);
         }},
        {"an amount asked for",
         [&] {
             // Set before the events, because the request is answered while they are being
             // handled, and cleared afterwards so that no later dialog gets an answer.
             gHistoryAmount = u"3";
             auto* speed = Editor<cParameterDoubleVariationDefaultGUI>(2);
             Send(200, speed->VariationButtonId());
             Send(201, speed->VariationButtonId());
             gHistoryAmount = nullptr;
         },
         [&] {
             auto* speed = Editor<cParameterDoubleVariationDefaultGUI>(2);
             // The button's selected state is the part of the editor compared here, next to the
             // variation itself.
             return std::to_string(Filter()->mSpeed->Value().variation) + " " +
                    (RowWindow()->IsGadgetSelected(speed->VariationButtonId()) ? "selected" : "plain");
         }},
    };
    for (const cGesture& g : gestures) {
        SCOPED_TRACE(g.what);
        const std::string before = g.value();
        // Read anew for each gesture, so the check does not depend on how many entries came
        // before.
        const int32_t entries = Entries();
        g.run();
        Turn();
        const std::string after = g.value();
        // Without this a gesture that did nothing would pass the undo check below, as its value
        // would equal the one before.
        EXPECT_NE(after, before);
        EXPECT_EQ(Entries(), entries + 1) << "one entry per gesture";
        Undo();
        EXPECT_EQ(g.value(), before);
        // Redo it, so the next gesture starts from here.
        cAIPointerEvent event;
        event.gadget = nPanelIds::kRedo;
        cStackPanel::EventCallback(mPanel->Window(), 201, &event);
        RunIdleCallbacks();
        // Checks the redo as well, and confirms that the next gesture starts from the edited
        // state.
        EXPECT_EQ(g.value(), after);
    }
}

} // namespace
