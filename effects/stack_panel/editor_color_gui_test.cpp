// The colour editors in a requester on the headless screen, made by the editor factory for real parameters of a
// filter, and driven through the toolkit's input: the swatch follows the parameter, the screen eyedropper and the
// canvas picks commit what they pick, the key button keys the colour and the range picker's buttons move the ranges.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_color.h"
#include "effects/stack_panel/editor_color.h"
#include "effects/stack_panel/editor_color_range_picker.h"
#include "effects/stack_panel/internal/screen_click_test_support.h"
#include "effects/stack_panel/parameter_editor.h"
#include "gui/internal/screen_test_support.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/string_gadget.h"
#include "platform/display.h"
#include "shell/input_queue.h"

namespace {

using nFilterStack::cColorPickerMetaContext;
using nFilterStack::cFilter;
using nFilterStack::cGroupGUI;
using nFilterStack::cParameterColor;
using nFilterStack::cParameterColorAlpha;
using nFilterStack::cParameterColorAlphaDefaultGUI;
using nFilterStack::cParameterColorChannelRange;
using nFilterStack::cParameterColorDefaultGUI;
using nFilterStack::cParameterColorRangePicker;
using nFilterStack::cParameterColorRangePickerDefaultGUI;
using nFilterStack::cParameterColorUnmultiplied;
using nFilterStack::cParameterColorUnmultipliedDefaultGUI;
using nFilterStack::cPickerContextHost;
using nParameterTest::cTestFilter;

cRGBAPixel GuiRgba(int r, int g, int b, int a) {
    return cRGBAPixel{uint8_t(b), uint8_t(g), uint8_t(r), uint8_t(a)};
}

std::string GuiText(const cRGBAPixel& c) {
    return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
}

// The editors' group as a filter row is to them: it holds the editors and hears each change.
class cColorEditorGroup : public cGroupGUI {
public:
    cColorEditorGroup() : cGroupGUI(nullptr) { SetOpen(true, false); }
    void CreateHeaderGadgets(nHierarchicalGUI::cGUIContext&) override {}
    void RemoveHeaderGadgets(nHierarchicalGUI::cGUIContext&) override {}
    int32_t HandleHeaderEvent(cAIRequester*, uint32_t, void*) override { return 0; }
    // The editors sit at the columns, as in a filter row.
    bool IndentsChildren() const override { return false; }
    void ParameterChanged() override { ++changed; }
    int32_t changed = 0;
};

class ColorEditorScreenTest : public cRequesterScreenTest {
protected:
    static constexpr uint32_t kPanelColor = 0xff404040;
    static constexpr uint32_t kSourceColor = 0xff336699; // a window the eyedropper picks from

    void SetUp() override {
        cRequesterScreenTest::SetUp();
        nFilterStack::SetCanvasPickHost(Routing());
        mPanel = Window(4, 4, 330, 120, kPanelColor);
        mPanel->mUserData = &mGroup;
        mPanel->mEventCallback = &RouteToGroup;
        mSource = Window(4, 140, 60, 30, kSourceColor);
    }
    void TearDown() override {
        if (mBuilt) {
            nHierarchicalGUI::cGUIContext context(mPanel, 100, 0);
            mGroup.RemoveGadgets(context);
        }
        mGroup.DeleteParameterGUIs();
        nFilterStack::SetCanvasPickHost({});
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    // The panel's window hands every event to its lines, as the panel does.
    static int64_t RouteToGroup(cAIRequester* requester, uint32_t code, void* data) {
        auto* group = static_cast<cColorEditorGroup*>(requester->mUserData);
        return group != nullptr ? group->HandleEvent(requester, code, data) : 0;
    }

    // The panel's routing of the canvas to the pushed context; taking a context out cancels it.
    cPickerContextHost Routing() {
        cPickerContextHost host;
        host.push = [this](cColorPickerMetaContext* c) { mRouted.push_back(c); };
        host.pop = [this](cColorPickerMetaContext* c) {
            for (auto it = mRouted.begin(); it != mRouted.end(); ++it) {
                if (*it == c) {
                    mRouted.erase(it);
                    c->Detach();
                    return;
                }
            }
        };
        return host;
    }

    // An editor for each parameter through the factory, built in the panel's window.
    void Build(std::initializer_list<nFilterStack::cParameter*> parameters) {
        for (auto* p : parameters) {
            mFilter.AddParameter(p);
            mGroup.CreateParameterGUI(p);
        }
        nHierarchicalGUI::cGUIContext context(mPanel, 100, 0);
        std::vector<int32_t> columns = {2, 22, 46, 100, 150, 260, 264};
        context.SetColumns(columns);
        mGroup.CreateGadgets(context);
        mBuilt = true;
    }
    template <class T> T* Editor(int32_t index) { return dynamic_cast<T*>(mGroup.Line(index)); }

    // The screen colour in the middle of a gadget.
    uint32_t GadgetColor(int32_t id) {
        int32_t w = 0;
        int32_t h = 0;
        int32_t x = 0;
        int32_t y = 0;
        EXPECT_EQ(cAIRequester::GetGadgetSize(mPanel, id, &w, &h), 1);
        EXPECT_EQ(mPanel->GadgetToScreen(id, w / 2, h / 2, &x, &y), 1);
        return Screen(x, y);
    }
    void Release(int32_t id, uint32_t code = kEventGadgetUp) {
        cAIPointerEvent event;
        event.gadget = id;
        event.buttons = 0;
        mPanel->SendEvent(code, &event);
    }
    void Step(int32_t id, int32_t steps) {
        cAIPointerEvent event;
        event.gadget = id;
        event.value = steps;
        mPanel->SendEvent(kEventValueStep, &event);
    }
    // The filter's input as a render of the preview hands it over: a transparent, a half-transparent grey, an opaque
    // red and a half-transparent red pixel.
    void Render() {
        cRGBABlock input(4, 1);
        input.Pixels()[0] = GuiRgba(0, 0, 0, 0);
        input.Pixels()[1] = GuiRgba(64, 64, 64, 128);
        input.Pixels()[2] = GuiRgba(255, 0, 0, 255);
        input.Pixels()[3] = GuiRgba(100, 50, 0, 128);
        mFilter.CaptureSource(&input);
    }
    void Canvas(int32_t buttons, double x) {
        ASSERT_FALSE(mRouted.empty());
        mRouted.back()->OnMouseEvent(buttons, x, 0.5);
        Render();
    }

    cTestFilter mFilter;
    cColorEditorGroup mGroup;
    cAIRequester* mPanel = nullptr;
    cAIRequester* mSource = nullptr;
    std::vector<cColorPickerMetaContext*> mRouted;
    bool mBuilt = false;
};

TEST_F(ColorEditorScreenTest, TheSwatchFollowsTheParameterAndTheEyedropperCommitsOnlyAClick) {
    const cRGBAPixel start = GuiRgba(10, 200, 30, 255);
    auto* color = new cParameterColor(&mFilter, cWString(u"tint"), &start, false, 0, 0, cWString(u"Tint"));
    Build({color});
    auto* editor = Editor<cParameterColorDefaultGUI>(0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(GadgetColor(editor->SwatchId()), 0x0ac81eu);

    // A change from elsewhere (a script, a key) redraws the swatch and reaches the row.
    color->SetValue(GuiRgba(0, 0, 255, 255));
    EXPECT_EQ(GadgetColor(editor->SwatchId()), 0x0000ffu);
    EXPECT_GE(mGroup.changed, 1);

    // Escape ends the eyedropper: nothing is committed and the swatch shows the value again.
    mDisplay->PushMotion(mSource->mX + 20, mSource->mY + 10);
    mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
    ReleaseGadget(mPanel, editor->SwatchId());
    EXPECT_EQ(GuiText(color->Value()), "0 0 255 255");
    EXPECT_EQ(GadgetColor(editor->SwatchId()), 0x0000ffu);
    EXPECT_TRUE(mFilter.edited.empty());
    ResetInputQueue();
    ResetInputState();

    // A click over another window takes the colour shown there.
    const int32_t x = mSource->mX + 20;
    const int32_t y = mSource->mY + 10;
    mDisplay->PushMotion(x, y);
    mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
    mDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
    ReleaseGadget(mPanel, editor->SwatchId());
    EXPECT_EQ(GuiText(color->Value()), "51 102 153 255");
    EXPECT_EQ(GadgetColor(editor->SwatchId()), 0x336699u);
    EXPECT_EQ(mFilter.edited.size(), 1u);

    // The key button stores a key of the colour at the current time.
    ASSERT_NE(editor->KeyId(), -1);
    ReleaseGadget(mPanel, editor->KeyId());
    EXPECT_EQ(color->KeyState(), nFilterStack::kKeyStateAtKey);
}

TEST_F(ColorEditorScreenTest, TheAlphaEditorClampsTheFieldAndTheJogAndShowsTheSwatchOverACheckerboard) {
    const cRGBAPixel start = GuiRgba(200, 0, 0, 128);
    auto* color = new cParameterColorAlpha(&mFilter, cWString(u"glow"), &start, false, 0, 0, cWString(u"Glow"));
    Build({color});
    auto* editor = Editor<cParameterColorAlphaDefaultGUI>(0);
    ASSERT_NE(editor, nullptr);
    const cRGBABlock* swatch = cAIRequester::GetGadgetImage(mPanel, editor->SwatchId(), false);
    ASSERT_NE(swatch, nullptr);
    // Red capped at the alpha 128: over a white square 128 + 127, over a black one 128.
    EXPECT_EQ(GuiText(swatch->Pixels()[0]), "255 127 127 255");
    EXPECT_EQ(GuiText(swatch->Pixels()[4]), "128 0 0 255");
    EXPECT_EQ(cAIRequester::GetGadgetText(mPanel, editor->AlphaFieldId()), cWString(u"128"));

    // Typed text keeps its digits only; 300 enters as 255.
    cStringChangeRecord typed{editor->AlphaFieldId(), cWString(u"3a0-0"), 0, false};
    mPanel->SendEvent(kEventStringChanged, &typed);
    EXPECT_EQ(typed.text, cWString(u"300"));
    cAIRequester::SetStringGadgetText(mPanel, editor->AlphaFieldId(), typed.text);
    Release(editor->AlphaFieldId());
    EXPECT_EQ(GuiText(color->Value()), "200 0 0 255");
    EXPECT_EQ(cAIRequester::GetGadgetText(mPanel, editor->AlphaFieldId()), cWString(u"255"));

    // The jog shows each step in the field and commits on its release: 250 + 10 stops at 255.
    color->SetValue(GuiRgba(200, 0, 0, 250));
    Release(editor->AlphaJogId(), kEventGadgetDown);
    Step(editor->AlphaJogId(), 10);
    EXPECT_EQ(cAIRequester::GetGadgetText(mPanel, editor->AlphaFieldId()), cWString(u"255"));
    EXPECT_EQ(color->Value().a, 250);
    Step(editor->AlphaJogId(), -60);
    Release(editor->AlphaJogId());
    EXPECT_EQ(GuiText(color->Value()), "200 0 0 195");
    EXPECT_EQ(cAIRequester::GetGadgetText(mPanel, editor->AlphaFieldId()), cWString(u"195"));

    // The eyedropper keeps the alpha.
    const int32_t x = mSource->mX + 5;
    const int32_t y = mSource->mY + 5;
    mDisplay->PushMotion(x, y);
    mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
    mDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
    ReleaseGadget(mPanel, editor->SwatchId());
    EXPECT_EQ(GuiText(color->Value()), "51 102 153 195");
}

TEST_F(ColorEditorScreenTest, TheUnmultipliedEditorPicksFromTheFiltersInputOnTheCanvas) {
    const cRGBAPixel start = GuiRgba(10, 20, 30, 255);
    auto* color = new cParameterColorUnmultiplied(&mFilter, cWString(u"key"), &start, false, 0, 0, cWString(u"Key"));
    Build({color});
    auto* editor = Editor<cParameterColorUnmultipliedDefaultGUI>(0);
    ASSERT_NE(editor, nullptr);

    ReleaseGadget(mPanel, editor->SwatchId());
    ASSERT_EQ(mRouted.size(), 1u);
    EXPECT_EQ(mFilter.GetCaptureMode(), cFilter::kCaptureInput);
    EXPECT_GE(mGroup.changed, 1); // the preview renders again, and the filter captures its input
    Render();

    // A second click on the swatch replaces the pick: the old context leaves the canvas first.
    ReleaseGadget(mPanel, editor->SwatchId());
    ASSERT_EQ(mRouted.size(), 1u);
    EXPECT_EQ(mFilter.GetCaptureMode(), cFilter::kCaptureInput);
    Render();

    Canvas(1, 0.0); // transparent: opaque black
    EXPECT_EQ(GuiText(color->Value()), "0 0 0 255");
    EXPECT_EQ(GadgetColor(editor->SwatchId()), 0x000000u);
    Canvas(1, 1.0); // (64, 64, 64, 128)
    EXPECT_EQ(GuiText(color->Value()), "127 127 127 255");
    Canvas(0, 2.0); // released over red: committed, and the pick is over
    EXPECT_EQ(GuiText(color->Value()), "255 0 0 255");
    EXPECT_TRUE(mRouted.empty());
    EXPECT_EQ(mFilter.GetCaptureMode(), cFilter::kCaptureNone);
    EXPECT_FALSE(editor->Pick().IsRunning());
    EXPECT_FALSE(mPanel->IsGadgetSelected(editor->SwatchId()));
    EXPECT_EQ(GadgetColor(editor->SwatchId()), 0xff0000u);

    // The editor goes away during a pick: the context leaves the canvas and the capture stops.
    ReleaseGadget(mPanel, editor->SwatchId());
    ASSERT_EQ(mRouted.size(), 1u);
    nHierarchicalGUI::cGUIContext context(mPanel, 100, 0);
    mGroup.RemoveGadgets(context);
    mBuilt = false;
    mGroup.DeleteParameterGUIs();
    EXPECT_TRUE(mRouted.empty());
    EXPECT_EQ(mFilter.GetCaptureMode(), cFilter::kCaptureNone);
    EXPECT_EQ(GuiText(color->Value()), "255 0 0 255");
}

TEST_F(ColorEditorScreenTest, TheRangePickersButtonsSetWidenAndNarrowTheLinkedRanges) {
    cParameterColorChannelRange* ranges[3];
    for (auto*& r : ranges) {
        const cColorChannelRange start{0.3, 0.4, 0.6, 0.7, true};
        r = new cParameterColorChannelRange(&mFilter, cWString(u"r"), &start, false, 0, cWString());
        mFilter.AddParameter(r);
    }
    auto* picker = new cParameterColorRangePicker(&mFilter, 0, cWString(u"Pick"));
    picker->SetLinks(ranges[0], ranges[1], nullptr);
    Build({picker});
    auto* editor = Editor<cParameterColorRangePickerDefaultGUI>(0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(GadgetColor(editor->SwatchId()), 0x000000u);
    EXPECT_EQ(editor->KeyId(), -1); // no key buttons

    // An exact pick over the half-transparent red (199, 99, 0): a narrow band around each channel; the third range
    // is not linked and stays.
    ReleaseGadget(mPanel, editor->SwatchId());
    ASSERT_EQ(mRouted.size(), 1u);
    EXPECT_EQ(mFilter.GetCaptureMode(), cFilter::kCaptureInput);
    Render();
    Canvas(1, 3.0);
    Canvas(0, 3.0);
    EXPECT_TRUE(mRouted.empty());
    EXPECT_NEAR(ranges[0]->Value().toleranceIn, 199 / 255.0, 1e-9);
    EXPECT_NEAR(ranges[0]->Value().softnessOut, 199 / 255.0 + 0.02, 1e-9);
    EXPECT_NEAR(ranges[1]->Value().toleranceOut, 99 / 255.0, 1e-9);
    EXPECT_EQ(ranges[2]->Value(), (cColorChannelRange{0.3, 0.4, 0.6, 0.7, true}));
    EXPECT_EQ(GuiText(editor->LastColour()), "199 99 0 255");
    EXPECT_EQ(GadgetColor(editor->SwatchId()), 0xc76300u);

    // Adding to the tolerance: the button stays pressed while the pick runs; a press on a nearly transparent pixel
    // changes nothing, the drag over pure red widens the first range's tolerance up to 1.
    ranges[0]->SetValue(cColorChannelRange{0.3, 0.4, 0.6, 0.7, false});
    ReleaseGadget(mPanel, editor->AddToleranceId());
    EXPECT_TRUE(mPanel->IsGadgetSelected(editor->AddToleranceId()));
    Render();
    Canvas(1, 0.0);
    EXPECT_EQ(ranges[0]->Value(), (cColorChannelRange{0.3, 0.4, 0.6, 0.7, false}));
    Canvas(0, 2.0);
    EXPECT_EQ(ranges[0]->Value(), (cColorChannelRange{0.3, 0.4, 1.0, 1.0, false}));
    EXPECT_FALSE(mPanel->IsGadgetSelected(editor->AddToleranceId()));
    EXPECT_EQ(GuiText(editor->LastColour()), "199 99 0 255"); // only the exact pick shows its colour

    // A pick abandoned by the panel applies nothing.
    ReleaseGadget(mPanel, editor->RemoveSoftnessId());
    ASSERT_EQ(mRouted.size(), 1u);
    mRouted.back()->OnToolLeave();
    EXPECT_EQ(mFilter.GetCaptureMode(), cFilter::kCaptureNone);
    EXPECT_FALSE(editor->Pick().IsRunning());

    // A refresh forgets the last colour.
    editor->Update(0);
    EXPECT_EQ(GadgetColor(editor->SwatchId()), 0x000000u);
}

// The range picker's buttons take the press, so a click where they show reaches its release and starts a pick.
TEST_F(ColorEditorScreenTest, ClicksOnTheRangePickersButtonsStartAPick) {
    auto* picker = new cParameterColorRangePicker(&mFilter, 0, cWString(u"Pick"));
    Build({picker});
    auto* editor = Editor<cParameterColorRangePickerDefaultGUI>(0);
    ASSERT_NE(editor, nullptr);
    // The toolkit's own input dispatch, as every requester made by the toolkit has it.
    mPanel->mInputHandler = cAIRequester::DispatchInput;
    for (int32_t id : {editor->SwatchId(), editor->AddToleranceId(), editor->RemoveToleranceId(),
                       editor->AddSoftnessId(), editor->RemoveSoftnessId()}) {
        ClickGadgetOnScreen(mDisplay, mPanel, id);
        ASSERT_EQ(mRouted.size(), 1u) << id;
        EXPECT_TRUE(editor->Pick().IsRunning()) << id;
        // The panel abandons the pick before the next button.
        mRouted.back()->OnToolLeave();
        EXPECT_FALSE(editor->Pick().IsRunning()) << id;
    }
}

// The swatches take the press, so a click where they show reaches its release and starts the eyedropper (which
// takes the colour of the window clicked next) or the pick on the canvas.
TEST_F(ColorEditorScreenTest, ClicksOnTheSwatchesStartTheirPicks) {
    const cRGBAPixel start = GuiRgba(10, 20, 30, 255);
    auto* plain = new cParameterColor(&mFilter, cWString(u"tint"), &start, false, 0, 0, cWString(u"Tint"));
    auto* alpha = new cParameterColorAlpha(&mFilter, cWString(u"glow"), &start, false, 0, 0, cWString(u"Glow"));
    auto* key = new cParameterColorUnmultiplied(&mFilter, cWString(u"key"), &start, false, 0, 0, cWString(u"Key"));
    Build({plain, alpha, key});
    mPanel->mInputHandler = cAIRequester::DispatchInput;
    auto* plainEditor = Editor<cParameterColorDefaultGUI>(0);
    auto* alphaEditor = Editor<cParameterColorAlphaDefaultGUI>(1);
    auto* keyEditor = Editor<cParameterColorUnmultipliedDefaultGUI>(2);
    ASSERT_NE(plainEditor, nullptr);
    ASSERT_NE(alphaEditor, nullptr);
    ASSERT_NE(keyEditor, nullptr);
    // The click that follows lands on the other window.
    const auto clickOnSource = [this] {
        const int32_t x = mSource->mX + 20;
        const int32_t y = mSource->mY + 10;
        mDisplay->PushMotion(x, y);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        mDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
    };
    ClickGadgetOnScreen(mDisplay, mPanel, plainEditor->SwatchId(), clickOnSource);
    EXPECT_EQ(GuiText(plain->Value()), "51 102 153 255");
    ClickGadgetOnScreen(mDisplay, mPanel, alphaEditor->SwatchId(), clickOnSource);
    EXPECT_EQ(GuiText(alpha->Value()), "51 102 153 255"); // the alpha stays the editor's own
    EXPECT_EQ(mFilter.edited.size(), 2u);

    ClickGadgetOnScreen(mDisplay, mPanel, keyEditor->SwatchId());
    ASSERT_EQ(mRouted.size(), 1u);
    EXPECT_EQ(mFilter.GetCaptureMode(), cFilter::kCaptureInput);
    mRouted.back()->OnToolLeave();
}

} // namespace
