// The image source and image channel editors in the effect-stack panel's own window, on a real stack of a real clip:
// each gesture on an editor (a menu choice, a typed offset, a jog drag, a channel choice) is one step of the panel's
// history, and the panel's undo button takes the steps back one at a time, the rebuilt editors showing each state.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_image_channel.h"
#include "effects/params/parameter_image_source.h"
#include "effects/stack_panel/filter_rows.h"
#include "effects/stack_panel/image_source_editors.h"
#include "effects/stack_panel/internal/front_window_script_test_support.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_panel.h"
#include "foundation/guid.h"
#include "foundation/internal/text_test_support.h"
#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/string_gadget.h"

namespace {

using namespace nFilterStack;
namespace nScript = nFrontWindowScript;

// A filter of the two kinds, registered so that the panel's history can make it again.
class cSourceKindsFilter : public cFilter {
public:
    // One id for the whole run: the filter reports it as both class and bin id, and SetUp
    // registers the factory under the same one.
    static const cGUID& StaticClassAUID() {
        static const cGUID id = cGUID::Parse("3d9b6e41-27c5-4f0a-b8d3-6a1e9c5f2b70");
        return id;
    }
    // The order of the two parameters matters: Source() and Channel() in the fixture cast
    // parameter 0 and parameter 1 without checking their types.
    explicit cSourceKindsFilter(cFilterStack* stack)
        : cFilter(stack, cWString(u"SourceKinds"), cWString(u"Source kinds"), true) {
        AddParameter(
            new cParameterImageSource(this, cWString(u"Matte"), cImageSource(), false, 0, 0, cWString(u"Matte")));
        AddParameter(new cParameterImageChannel(this, cWString(u"Channel"), cImageChannel(cImageChannel::kLuminance), 0,
                                                cWString(u"Channel")));
    }
    cFilter* NewInstance() override { return new cSourceKindsFilter(Stack()); }
    bool IsInPlace() override { return true; }
    // Renders nothing, as these tests look at parameters, editors and history, not at pixels.
    void RenderInPlace(cRGBABlock*, cFilterRenderContext&) override {}
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticClassAUID(); }
};

// The factory given to RegisterFilterClass. It ignores the id and the config file, so a filter
// made here starts with the constructor's defaults.
cFilter* CreateSourceKindsFilter(const cGUID&, cFilterStack* stack, cConfigFile*) {
    return new cSourceKindsFilter(stack);
}

class SourceEditorsPanelTest : public cRequesterScreenTest {
protected:
    // The order matters: the display comes first, then the texts and the filter class, then
    // document and clip, and last the model and its panel, which work on the clip made current
    // here.
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ASSERT_TRUE(mDisplay->ResizeFrameBuffer(1280, 800));
        ASSERT_EQ(DisplayResized(mRecord), 1);
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        // The tests compare button labels with these words, so they are set here and do not depend
        // on an installed language.
        for (const auto& [id, text] : std::vector<std::pair<uint32_t, const char16_t*>>{{25870, u"None"},
                                                                                        {25871, u"Play"},
                                                                                        {25872, u"Current Frame"},
                                                                                        {25873, u"Loop"},
                                                                                        {25875, u"Random"},
                                                                                        {25837, u"Luminance"},
                                                                                        {25838, u"Red"}})
            SetLocalizedText(nullptr, id, Narrow(cWString(text)).c_str(), 0, cWString(text));
        // A static initialiser runs once per process, so the class is not registered again for
        // each test of the fixture.
        static const bool registered = [] {
            RegisterFilterClass(0, cSourceKindsFilter::StaticClassAUID(), cWString(u"SourceKinds"),
                                CreateSourceKindsFilter);
            return true;
        }();
        (void)registered;
        nScript::Install(mDisplay);
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(64, 48, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(64, 48, cWString(u"panel"), 24.0, 1.0, 0, 0, mDocument.get());
        // Must precede cStackGUI::Create: the test counts the model's steps in this clip's
        // mStackHistory.
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        mModel = cStackGUI::Create();
        mModel->Stack()->SetModified(false);
        InstallStackPanelView();
        mPanel = CurrentStackPanel();
        ASSERT_NE(mPanel, nullptr);
        mModel->ShowPanel(false);
        // The snapshot after adding the filter makes the untouched filter a state of its own. The
        // third undo in the test therefore lands on a stack that still holds one filter.
        mPanel->AddFilter(new cSourceKindsFilter(mModel->Stack()), -1);
        mModel->Snapshot();
        RunIdleCallbacks();
    }
    // Takes things down from the outside in: script, view and model first, then the clip, and only
    // then the document it was created with.
    void TearDown() override {
        nScript::Uninstall();
        UninstallStackPanelView();
        cStackGUI::Destroy();
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    cFilterGUI* Row() const { return mPanel->Count() > 0 ? static_cast<cFilterGUI*>(mPanel->Line(0)) : nullptr; }
    // Finds the first line of the row that is a T, or null. Look the editor up again after each
    // undo rather than keeping the pointer, since the editors are rebuilt.
    template <class T> T* Editor() const {
        cFilterGUI* row = Row();
        for (int32_t i = 0; row != nullptr && i < row->Count(); ++i)
            if (auto* editor = dynamic_cast<T*>(row->Line(i)))
                return editor;
        return nullptr;
    }
    // Reads through the model's stack each time, so it gives the current value even if an undo has
    // put another filter object in place.
    cImageSource Source() const {
        return static_cast<cParameterImageSource*>(mModel->Stack()->FilterAt(0)->Parameter(0))->Value();
    }
    int32_t Channel() const {
        return static_cast<cParameterImageChannel*>(mModel->Stack()->FilterAt(0)->Parameter(1))->Value().Kind();
    }
    std::string Label(int32_t id) const {
        const cAIButton* gadget = cAIRequester::FindGadget(Row()->RowWindow(), id);
        // A missing gadget gives a text of its own, so a failed comparison does not look like an
        // empty label.
        return gadget != nullptr ? Narrow(gadget->mLabel) : "(none)";
    }
    std::string Field(int32_t id) const { return Narrow(cAIRequester::GetGadgetText(Row()->RowWindow(), id)); }
    // A press on an editor's button of the row window; the steps answer the menu.
    void PressOnRow(int32_t id, std::vector<nScript::tWindowStep> steps) {
        // The steps are handed over before the press, because the menu opens during the press and
        // has to be answered there.
        nScript::RunWithSteps(std::move(steps), [&] { PressGadgetAt(Row()->RowWindow(), id, 5, 8); });
    }
    // The text typed into a field of the row window and entered.
    void TypeOnRow(int32_t id, const char16_t* text) {
        cAIRequester* window = Row()->RowWindow();
        cAIButton* field = cAIRequester::FindGadget(window, id);
        ASSERT_NE(field, nullptr);
        // Emptying the field and putting the caret at 0 makes the typed text the whole content:
        // over a shown "0", typing "7" gives 7.
        cAIRequester::SetStringGadgetText(window, id, cWString());
        field->mText->mCaret = 0;
        SetActiveInputGadget(window, field);
        // Each character goes in as an edit of its own, as from a keyboard, so the editor's text
        // filter sees every intermediate text.
        for (const char16_t* c = text; *c != 0; ++c)
            EditStringGadget(cWString(c, 1), field, window, 0x10000, 0);
        EndStringGadgetEdit(field, window, kEntryEndEnter);
    }
    // Sends the undo button's event straight to the panel's callback, then runs the idle callbacks
    // so that the rebuilt editors are there for the checks.
    void Undo() {
        cAIPointerEvent event;
        event.gadget = nStackPanelIds::kUndo;
        cStackPanel::EventCallback(mPanel->Window(), 201, &event);
        RunIdleCallbacks();
    }

    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    // A plain pointer: TearDown closes the clip through cMultiProject::Close.
    cMultiProject* mClip = nullptr;
    cStackGUI* mModel = nullptr;
    cStackPanel* mPanel = nullptr;
};

TEST_F(SourceEditorsPanelTest, EachGestureIsOneStepOfThePanelsHistory) {
    ASSERT_NE(Editor<cParameterImageSourceDefaultGUI>(), nullptr);
    ASSERT_NE(Editor<cParameterImageChannelDefaultGUI>(), nullptr);
    // SetUp has already left steps in the history, so the test counts from here and not from zero.
    const int32_t recorded = mClip->mStackHistory.Count();

    // The behaviour during the source: its fourth entry (value 3, shown as "Random").
    PressOnRow(Editor<cParameterImageSourceDefaultGUI>()->BehaviourButtonId(), {nScript::ChooseRow(3)});
    EXPECT_EQ(Source().Behaviour(), cImageSource::kBehaviourPingPong);
    // Snapshot returns true when it records a change and false when there is nothing new. The pair
    // of calls shows that the gesture was recorded, and in a single step.
    EXPECT_TRUE(mModel->Snapshot());
    EXPECT_FALSE(mModel->Snapshot()) << "one step for the gesture";
    RunIdleCallbacks();

    TypeOnRow(Editor<cParameterImageSourceDefaultGUI>()->OffsetFieldId(), u"7");
    EXPECT_EQ(Source().Offset(), 7);
    EXPECT_TRUE(mModel->Snapshot());
    EXPECT_FALSE(mModel->Snapshot());
    RunIdleCallbacks();

    PressOnRow(Editor<cParameterImageChannelDefaultGUI>()->ChannelButtonId(), {nScript::ChooseRow(3)});
    EXPECT_EQ(Channel(), cImageChannel::kRed);
    EXPECT_TRUE(mModel->Snapshot());
    EXPECT_FALSE(mModel->Snapshot());
    RunIdleCallbacks();
    // Three gestures, three steps: behaviour, offset and channel.
    EXPECT_EQ(mClip->mStackHistory.Count(), recorded + 3);

    // Back one gesture at a time; the rebuilt editors show each state.
    struct cState {
        // The first three fields are the values expected in the parameters, the last three the
        // texts expected on the editors, so a value restored without its display is caught too.
        int32_t channel;
        int32_t offset;
        int32_t behaviour;
        const char* channelShown;
        const char* offsetShown;
        const char* behaviourShown;
    };
    // Before the first undo the state is red, 7, "Random". The undos go back in reverse order of
    // the gestures: the channel returns to luminance, then the offset to 0, then the behaviour to
    // "Play".
    const cState states[] = {
        {cImageChannel::kLuminance, 7, cImageSource::kBehaviourPingPong, "Luminance", "7", "Random"},
        {cImageChannel::kLuminance, 0, cImageSource::kBehaviourPingPong, "Luminance", "0", "Random"},
        {cImageChannel::kLuminance, 0, cImageSource::kBehaviourPlay, "Luminance", "0", "Play"},
    };
    for (const cState& s : states) {
        SCOPED_TRACE(s.offsetShown);
        Undo();
        // An ASSERT, because the checks below read FilterAt(0) and cannot go on without a filter.
        ASSERT_EQ(mModel->Stack()->FilterCount(), 1);
        EXPECT_EQ(Channel(), s.channel);
        EXPECT_EQ(Source().Offset(), s.offset);
        EXPECT_EQ(Source().Behaviour(), s.behaviour);
        auto* source = Editor<cParameterImageSourceDefaultGUI>();
        auto* channel = Editor<cParameterImageChannelDefaultGUI>();
        ASSERT_NE(source, nullptr);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(Label(channel->ChannelButtonId()), s.channelShown);
        EXPECT_EQ(Field(source->OffsetFieldId()), s.offsetShown);
        EXPECT_EQ(Label(source->BehaviourButtonId()), s.behaviourShown);
    }
}

} // namespace
