// The Multi Color Replacer's editor in the effect-stack panel's own window on the headless screen, around a real
// filter on a real clip: the rows it draws for a list (toggles, ids, warnings, swatches, "?" fields), the edits made
// by clicks and typing on the screen, each one entry of the stack's history that undo takes back, and the source
// colour picked on the canvas from the image entering the filter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/multi_color_replacer_filter.h"
#include "effects/params/parameter_multi_color_replacer.h"
#include "effects/stack_panel/editor_multi_color_replacer.h"
#include "effects/stack_panel/filter_rows.h"
#include "effects/stack_panel/internal/screen_click_test_support.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_panel.h"
#include "effects/stack_panel/stack_preview_tool.h"
#include "effects/values/gradient.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/string_gadget.h"
#include "shell/input_queue.h"

namespace {

std::string McrText(const cWString& text) {
    return std::string(cNarrowText(text, true).View());
}

using nFilterStack::cColorReplacerValue;
using nFilterStack::cFSFMultiColorReplacer;
using nFilterStack::cMultiColorReplacerValue;
using nFilterStack::cParameterGUIMultiColorReplacer;
using nFilterStack::cStackGUI;

constexpr uint32_t kRed = 0xFFC80000u;
constexpr uint32_t kBlue = 0xFF0000C8u;
constexpr uint32_t kGreen = 0xFF00C800u;
constexpr uint32_t kGrey = 0xFF646464u;

cColorReplacerValue McrReplacer(uint32_t source, std::vector<uint32_t> destinations, bool active,
                                const char16_t* name) {
    cColorReplacerValue replacer;
    replacer.SetSourceColor(source);
    cValueArray<int32_t> list;
    for (uint32_t d : destinations)
        list.Append(int32_t(d));
    replacer.SetDestinations(list);
    replacer.SetActive(active);
    replacer.SetName(cWString(name));
    return replacer;
}

// The warnings shown, as the program's dialog would show them.
std::vector<std::string> gMcrWarnings;
void McrWarning(const cWString& message, const cWString&) {
    gMcrWarnings.push_back(McrText(message));
}

// The pen colours the program gives: the A pen is the one a new replacer starts with.
struct cMcrPens : nGradient::cPenColorHooks {
    cRGBAPixel GetAPenColor() override { return cRGBAPixel{0x30, 0x20, 0x10, 255}; }
};

class McrEditorTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        ASSERT_TRUE(mDisplay->ResizeFrameBuffer(1000, 700));
        ASSERT_EQ(DisplayResized(mRecord), 1);
        RegisterBuiltinFilters();
        nGradient::InstallHooks(&mPens);
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(64, 48, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(64, 48, cWString(u"replacer"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        mModel = cStackGUI::Create();
        nFilterStack::InstallStackPanelView();
        nFilterStack::InstallPreviewCanvasHosts();
        mModel->ShowPanel(false);
        // Tall enough to show the filter's row whole.
        ASSERT_TRUE(nFilterStack::CurrentStackPanel()->Window()->SetSize(477, 520));
        nFilterStack::CurrentStackPanel()->Relayout();
        for (const auto& [id, text] : {std::pair<uint32_t, const char*>{nFilterStack::kTextAddColorReplacer, "Add"},
                                       {nFilterStack::kTextColorReplacerNameFormat, "Color %d"},
                                       {nFilterStack::kTextSameSourceColor, "Rows %d and %d share their source."},
                                       {nFilterStack::kTextSameSourceColorAdvice, " The first applies."},
                                       {nFilterStack::kTextReplacerNotToggleable, "Choose one destination."}})
            SetLocalizedText(nullptr, id, text, 0, MultiByteToWString(text, 1));
        nBase::nUserInteraction::SetLocalizedTextHook(&GetLocalizedText);
        gMcrWarnings.clear();
        nBase::nUserInteraction::SetWarningHook(&McrWarning);
        mFilter = new cFSFMultiColorReplacer(mModel->Stack());
        mModel->Stack()->AddFilter(mFilter);
        mModel->Modified();
        mModel->Snapshot();
        RunIdleCallbacks();
    }
    void TearDown() override {
        ResetInputQueue();
        mModel->SetPreview(false);
        nFilterStack::UninstallPreviewCanvasHosts();
        nFilterStack::UninstallStackPanelView();
        cStackGUI::Destroy();
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        nGradient::InstallHooks(nullptr);
        nBase::nUserInteraction::SetLocalizedTextHook(nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        cRequesterScreenTest::TearDown();
    }

    cFSFMultiColorReplacer* Filter() const {
        return static_cast<cFSFMultiColorReplacer*>(mModel->Stack()->FilterAt(0));
    }
    cMultiColorReplacerValue Value() const { return Filter()->Replacers()->Value(); }
    int32_t Entries() const { return mClip->mStackHistory.Count(); }
    // The idle turn's record of a change, as the program's idle callback makes it.
    bool Record() { return mModel->Snapshot(); }
    // The editor of the filter's row (found afresh: an undo rebuilds the rows).
    cParameterGUIMultiColorReplacer* Editor() const {
        auto* row = static_cast<nFilterStack::cFilterGUI*>(nFilterStack::CurrentStackPanel()->Line(0));
        for (int32_t i = 0; row != nullptr && i < row->Count(); ++i)
            if (auto* editor = dynamic_cast<cParameterGUIMultiColorReplacer*>(row->Line(i)))
                return editor;
        return nullptr;
    }
    static cAIRequester* RowWindow() {
        return static_cast<nFilterStack::cFilterGUI*>(nFilterStack::CurrentStackPanel()->Line(0))->RowWindow();
    }
    void SetList(std::initializer_list<cColorReplacerValue> replacers) {
        cMultiColorReplacerValue value;
        for (const cColorReplacerValue& r : replacers)
            value.AddColorReplacer(r, cWString());
        Filter()->Replacers()->SetValue(value);
        RunIdleCallbacks();
        Record();
    }
    // The text a label or a field of the row window shows.
    static cWString Label(int32_t id) {
        const cAIButton* gadget = cAIRequester::FindGadget(RowWindow(), id);
        return gadget != nullptr ? gadget->mLabel : cWString(u"<none>");
    }
    void Click(int32_t id, const std::function<void()>& after = {}) {
        ClickGadgetOnScreen(mDisplay, RowWindow(), id, after);
    }
    // The screen colour in the middle of a gadget of the row window (0x00RRGGBB).
    uint32_t GadgetColor(int32_t id) {
        cAIRequester* window = RowWindow();
        int32_t w = 0;
        int32_t h = 0;
        int32_t x = 0;
        int32_t y = 0;
        EXPECT_EQ(cAIRequester::GetGadgetSize(window, id, &w, &h), 1);
        EXPECT_EQ(window->GadgetToScreen(id, w / 2, h / 2, &x, &y), 1);
        return Screen(x, y) & 0xFFFFFFu;
    }
    int32_t GadgetHeight(int32_t id) {
        int32_t w = 0;
        int32_t h = 0;
        EXPECT_EQ(cAIRequester::GetGadgetSize(RowWindow(), id, &w, &h), 1);
        return h;
    }
    // The stack renders the frame as the preview does: the filter keeps the image entering it.
    void RenderInput(const cRGBABlock& input) {
        std::unique_ptr<cRGBABlock> source(cRGBABlock::Clone(&input));
        cRGBABlock result(input.Width(), input.Height());
        cFilterRenderContext context(input.Width(), input.Height(), 24.0, 1.0, 0, 0, 0, 0, 1.0, true);
        ASSERT_EQ(mModel->Stack()->RenderImage(source.get(), &result, context), 0);
    }
    void Canvas(uint32_t buttons, double x, double y) {
        cPenEvent event{};
        event.buttons = buttons;
        event.x = x;
        event.y = y;
        cHudContext overlay;
        nFilterStack::PreviewTool().PointerEvent(event, overlay, 4, 1);
    }

    cScopedDiskMap mDiskMap;
    cMcrPens mPens;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    cStackGUI* mModel = nullptr;
    cFSFMultiColorReplacer* mFilter = nullptr;
};

TEST_F(McrEditorTest, TheRowsShowEachReplacerAndWarnOfSharedSourceColours) {
    // Rows 0 and 2 apply the same source colour; row 1 shares it too but waits for one of two destinations, row 3 is
    // off.
    SetList({McrReplacer(kRed, {kBlue}, true, u"first"), McrReplacer(kRed, {kBlue, kGreen}, true, u"open"),
             McrReplacer(kRed, {kGreen}, true, u"second"), McrReplacer(kGrey, {kGreen}, false, u"off")});
    cParameterGUIMultiColorReplacer* editor = Editor();
    ASSERT_NE(editor, nullptr);
    cAIRequester* window = RowWindow();
    EXPECT_EQ(GadgetHeight(editor->SeparatorId()), 19 * 4 + 19);

    struct cRow {
        bool selected;
        const char16_t* id;
        bool warned;
        uint32_t source;
        uint32_t destination; // 0: the "?" field
        const char16_t* name;
    };
    const cRow rows[] = {{true, u"1", true, 0xC80000, 0x0000C8, u"first"},
                         {false, u"2", false, 0xC80000, 0, u"open"},
                         {true, u"3", true, 0xC80000, 0x00C800, u"second"},
                         {false, u"4", false, 0x646464, 0x00C800, u"off"}};
    ASSERT_EQ(editor->ToggleIds().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const cRow& row = rows[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(window->IsGadgetSelected(editor->ToggleIds()[i]), row.selected);
        EXPECT_EQ(Label(editor->IdLabelIds()[i]), cWString(row.id));
        EXPECT_EQ(GadgetColor(editor->SourceIds()[i]), row.source);
        if (row.destination == 0) {
            EXPECT_EQ(editor->DestinationIds()[i], -1);
            EXPECT_EQ(Label(editor->QuestionIds()[i]), cWString(u"?"));
        } else {
            EXPECT_EQ(editor->QuestionIds()[i], -1);
            EXPECT_EQ(GadgetColor(editor->DestinationIds()[i]), row.destination);
        }
        EXPECT_EQ(cAIRequester::GetGadgetText(window, editor->NameIds()[i]), cWString(row.name));
        // A warned row's swatch makes room for the warning button.
        int32_t w = 0;
        int32_t h = 0;
        cAIRequester::GetGadgetSize(window, editor->SourceIds()[i], &w, &h);
        EXPECT_EQ(w, row.warned ? 17 : 34);
    }
    ASSERT_EQ(editor->WarningIds().size(), 2u);
    const std::string first = McrText(editor->WarningMessages()[0]);
    const std::string second = McrText(editor->WarningMessages()[1]);
    EXPECT_NE(first.find("0 and 1"), std::string::npos) << first;
    EXPECT_NE(second.find("2 and 0"), std::string::npos) << second;

    // A warning button shows its row's message.
    Click(editor->WarningIds()[1]);
    EXPECT_EQ(gMcrWarnings, std::vector<std::string>{second});
}

TEST_F(McrEditorTest, EachEditOnTheRowsIsOneHistoryEntryThatUndoTakesBack) {
    ASSERT_NE(Editor(), nullptr);
    const int32_t entries = Entries();
    EXPECT_EQ(GadgetHeight(Editor()->SeparatorId()), 19);

    // Added twice: the A pen's colour to itself, named after the next id.
    Click(Editor()->AddButtonId());
    EXPECT_TRUE(Record());
    Click(Editor()->AddButtonId());
    EXPECT_TRUE(Record());
    ASSERT_EQ(Value().Count(), 2);
    EXPECT_EQ(Value().At(1)->Id(), 2);
    EXPECT_EQ(McrText(Value().At(1)->Name()), "Color 2");
    EXPECT_EQ(Value().At(1)->SourceColor(), 0xFF102030u);
    EXPECT_EQ(Value().At(1)->DestinationAt(0), 0xFF102030u);
    EXPECT_EQ(GadgetHeight(Editor()->SeparatorId()), 19 * 2 + 19);
    // Two replacers of the same source: both rows warn.
    EXPECT_EQ(Editor()->WarningIds().size(), 2u);

    // The toggle turns the first one off.
    Click(Editor()->ToggleIds()[0]);
    EXPECT_TRUE(Record());
    EXPECT_FALSE(Value().At(0)->IsActive());
    EXPECT_FALSE(RowWindow()->IsGadgetSelected(Editor()->ToggleIds()[0]));
    // The second still shares its source with the first, which no longer applies: only the second warns.
    ASSERT_EQ(Editor()->WarningIds().size(), 1u);
    EXPECT_EQ(Label(Editor()->SourceIds()[0]), cWString());
    int32_t w = 0;
    int32_t h = 0;
    cAIRequester::GetGadgetSize(RowWindow(), Editor()->SourceIds()[1], &w, &h);
    EXPECT_EQ(w, 17);

    // A name typed into the second row's field.
    {
        cAIRequester* window = RowWindow();
        const int32_t id = Editor()->NameIds()[1];
        cAIButton* field = cAIRequester::FindGadget(window, id);
        ASSERT_NE(field, nullptr);
        cAIRequester::SetStringGadgetText(window, id, cWString());
        field->mText->mCaret = 0;
        SetActiveInputGadget(window, field);
        for (const char16_t* c = u"sky"; *c != 0; ++c)
            EditStringGadget(cWString(c, 1), field, window, 0x10000, 0);
        EndStringGadgetEdit(field, window, kEntryEndEnter);
    }
    EXPECT_EQ(McrText(Value().At(1)->Name()), "sky");
    EXPECT_TRUE(Record());

    // The first one deleted; the ids stay those given.
    Click(Editor()->DeleteIds()[0]);
    EXPECT_TRUE(Record());
    ASSERT_EQ(Value().Count(), 1);
    EXPECT_EQ(Value().At(0)->Id(), 2);
    EXPECT_EQ(Entries(), entries + 5);
    EXPECT_FALSE(Record()) << "nothing more changed";

    // Each undo takes one edit back, and the rebuilt rows show it.
    ASSERT_TRUE(mModel->Undo());
    RunIdleCallbacks();
    ASSERT_EQ(Value().Count(), 2);
    EXPECT_FALSE(Value().At(0)->IsActive());
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->ToggleIds().size(), 2u);
    ASSERT_TRUE(mModel->Undo());
    RunIdleCallbacks();
    EXPECT_EQ(McrText(Value().At(1)->Name()), "Color 2");
    EXPECT_EQ(cAIRequester::GetGadgetText(RowWindow(), Editor()->NameIds()[1]), cWString(u"Color 2"));
    ASSERT_TRUE(mModel->Undo());
    RunIdleCallbacks();
    EXPECT_TRUE(Value().At(0)->IsActive());
    EXPECT_TRUE(RowWindow()->IsGadgetSelected(Editor()->ToggleIds()[0]));
}

TEST_F(McrEditorTest, AReplacerWithoutOneDestinationIsChosenInItsMenuBeforeItCanBeToggled) {
    SetList({McrReplacer(kRed, {kBlue, kGreen}, true, u"open")});
    const int32_t entries = Entries();
    ASSERT_NE(Editor(), nullptr);

    // The toggle refuses (a warning) and changes nothing.
    Click(Editor()->ToggleIds()[0]);
    EXPECT_EQ(gMcrWarnings, std::vector<std::string>{"Choose one destination."});
    EXPECT_FALSE(RowWindow()->IsGadgetSelected(Editor()->ToggleIds()[0]));
    EXPECT_EQ(Value().At(0)->DestinationCount(), 2);
    EXPECT_FALSE(Record());

    // The "?" field's menu, left with Escape, changes nothing.
    Click(Editor()->QuestionIds()[0], [this] {
        mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        mDisplay->PushKey(nPlatform::kKeyEscape, false);
    });
    EXPECT_EQ(Value().At(0)->DestinationCount(), 2);
    EXPECT_FALSE(Record());
    ResetInputQueue();
    ResetInputState();

    // Its second item makes green the only destination: the row applies.
    // The menu opens with its first item under the pointer, where the field was pressed.
    int32_t x = 0;
    int32_t y = 0;
    {
        const int32_t id = Editor()->QuestionIds()[0];
        const cAIButton* field = cAIRequester::FindGadget(RowWindow(), id);
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(RowWindow()->GadgetToScreen(id, (field->mX2 - field->mX1) / 2, (field->mY2 - field->mY1) / 2, &x, &y),
                  1);
    }
    Click(Editor()->QuestionIds()[0], [this, x, y] {
        for (int32_t i = 0; i < 2; ++i) {
            mDisplay->PushMotion(x + 40, y + 17);
            mDisplay->PushButton(nPlatform::kButtonLeft, true, x + 40, y + 17);
            mDisplay->PushButton(nPlatform::kButtonLeft, false, x + 40, y + 17);
        }
    });
    ASSERT_EQ(Value().At(0)->DestinationCount(), 1);
    EXPECT_EQ(Value().At(0)->DestinationAt(0), kGreen);
    EXPECT_TRUE(Value().At(0)->IsApplicable());
    EXPECT_TRUE(Record());
    EXPECT_EQ(Entries(), entries + 1);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(GadgetColor(Editor()->DestinationIds()[0]), 0x00C800u);
    EXPECT_TRUE(RowWindow()->IsGadgetSelected(Editor()->ToggleIds()[0]));
}

TEST_F(McrEditorTest, TheDestinationIsPickedAnywhereOnTheScreenAndEscapeKeepsIt) {
    SetList({McrReplacer(kRed, {kBlue}, true, u"first")});
    const int32_t entries = Entries();
    ASSERT_NE(Editor(), nullptr);
    // A window of another colour to pick from, right of the panel.
    cAIRequester* source = Window(700, 500, 80, 40, 0xff336699);
    const int32_t x = source->mX + 30;
    const int32_t y = source->mY + 20;

    // Escape ends the pick: the value and the swatch stay blue.
    Click(Editor()->DestinationIds()[0], [this, x, y] {
        mDisplay->PushMotion(x, y);
        mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        mDisplay->PushKey(nPlatform::kKeyEscape, false);
    });
    EXPECT_EQ(Value().At(0)->DestinationAt(0), kBlue);
    EXPECT_EQ(GadgetColor(Editor()->DestinationIds()[0]), 0x0000C8u);
    EXPECT_FALSE(Record());
    ResetInputQueue();
    ResetInputState();

    // A click over the other window takes its colour, opaque: one entry.
    Click(Editor()->DestinationIds()[0], [this, x, y] {
        mDisplay->PushMotion(x, y);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        mDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
    });
    EXPECT_EQ(Value().At(0)->DestinationAt(0), 0xFF336699u);
    EXPECT_EQ(Value().At(0)->DestinationCount(), 1);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(GadgetColor(Editor()->DestinationIds()[0]), 0x336699u);
    EXPECT_TRUE(Record());
    EXPECT_EQ(Entries(), entries + 1);
}

TEST_F(McrEditorTest, TheSourceColourIsPickedOnTheCanvasFromTheImageEnteringTheFilter) {
    SetList({McrReplacer(kRed, {kBlue}, true, u"first")});
    const int32_t entries = Entries();
    ASSERT_NE(Editor(), nullptr);
    // The open editor keeps the filter's input.
    EXPECT_EQ(Filter()->GetCaptureMode(), nFilterStack::cFilter::kCaptureInput);

    cRGBABlock input(4, 1);
    input.Pixels()[0] = cRGBAPixel{20, 20, 100, 128}; // straight 199 39 39
    input.Pixels()[1] = cRGBAPixel{0, 255, 0, 255};
    input.Pixels()[2] = cRGBAPixel{0, 0, 0, 0};
    input.Pixels()[3] = cRGBAPixel{50, 60, 70, 255};

    Click(Editor()->SourceIds()[0]);
    ASSERT_TRUE(Editor()->Pick().IsRunning());
    EXPECT_TRUE(mModel->IsPreviewOn());
    EXPECT_TRUE(RowWindow()->IsGadgetSelected(Editor()->SourceIds()[0]));
    RenderInput(input);

    // Outside the image nothing happens; pressed and dragged, the source follows the pointer; the release ends the
    // pick where it is.
    Canvas(1, -1.0, 0.5);
    EXPECT_EQ(Value().At(0)->SourceColor(), kRed);
    Canvas(1, 0.5, 0.5);
    EXPECT_EQ(Value().At(0)->SourceColor(), 0xFFC72727u);
    Canvas(1, 1.5, 0.5);
    EXPECT_EQ(Value().At(0)->SourceColor(), 0xFF00FF00u);
    Canvas(0, 3.5, 0.5);
    EXPECT_EQ(Value().At(0)->SourceColor(), 0xFF463C32u);
    EXPECT_FALSE(Editor()->Pick().IsRunning());
    EXPECT_FALSE(RowWindow()->IsGadgetSelected(Editor()->SourceIds()[0]));
    EXPECT_EQ(GadgetColor(Editor()->SourceIds()[0]), 0x463C32u);
    // The editor still keeps the input for the probe.
    EXPECT_EQ(Filter()->GetCaptureMode(), nFilterStack::cFilter::kCaptureInput);

    // The whole gesture is one entry.
    EXPECT_TRUE(Record());
    EXPECT_EQ(Entries(), entries + 1);
    ASSERT_TRUE(mModel->Undo());
    RunIdleCallbacks();
    EXPECT_EQ(Value().At(0)->SourceColor(), kRed);

    // A pick the panel abandons (the preview switched off) changes nothing.
    ASSERT_NE(Editor(), nullptr);
    Click(Editor()->SourceIds()[0]);
    ASSERT_TRUE(Editor()->Pick().IsRunning());
    mModel->SetPreview(false);
    EXPECT_FALSE(Editor()->Pick().IsRunning());
    EXPECT_EQ(Value().At(0)->SourceColor(), kRed);
}

} // namespace
