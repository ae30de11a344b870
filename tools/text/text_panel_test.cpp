#include "tools/text/text_panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/custom_brush.h"
#include "document/clip_views.h"
#include "document/multi_project.h"
#include "foundation/config_file.h"
#include "image/rgba_block.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "gui/interface_text.h"
#include "gui/messages.h"
#include "gui/requester_geometry.h"
#include "gui/scroller.h"
#include "gui/string_gadget.h"
#include "image/vector_font_list.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "tools/panel/internal/tool_panel_test_support.h"
#include "tools/framework/paint_context.h"
#include "tools/text/font_chooser.h"
#include "tools/text/text_tool.h"

namespace {

std::vector<cWString> gTypedTexts;

void RememberTypedText(const cWString& text) {
    for (size_t i = 0; i < gTypedTexts.size(); ++i) {
        if (gTypedTexts[i] == text) {
            gTypedTexts.erase(gTypedTexts.begin() + std::ptrdiff_t(i));
            break;
        }
    }
    gTypedTexts.insert(gTypedTexts.begin(), text);
}

const cWString* TypedTextAt(int32_t index) {
    return index >= 0 && size_t(index) < gTypedTexts.size() ? &gTypedTexts[size_t(index)] : nullptr;
}

std::string TextOf(const cWString& text) {
    return std::string(cNarrowText(text).View());
}

// The text tool current in the tools panel, its own panel built by the tool as the program builds it, in DejaVu Sans.
class TextPanelTest : public cToolPanelTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(OpenPanel(kToolKindTextTool, CreateTextTool, TextToolPanelEvent));
        mTool = AsTextTool(GetCurrentTool());
        ASSERT_NE(mTool, nullptr);
        mFamily = FindFontFamily(cWString(u"DejaVu Sans"));
        ASSERT_GE(mFamily, 0) << "the test font is installed";
        SelectTextFont(mFamily, mTool);
        gTypedTexts.clear();
        SetTextHistoryHooks(RememberTypedText, TypedTextAt);
        BuildTextToolPanel(&Context());
        mPanel = mTool->text.panel;
        ASSERT_NE(mPanel, nullptr);
        ASSERT_EQ(GetTextPanel(), mPanel);
    }
    void TearDown() override {
        SetTextHistoryHooks(nullptr, nullptr);
        cToolPanelTest::TearDown();
    }

    cTextToolParams& P() { return mTool->text; }

    // A field entered, its edit ended with the end code (4: Return).
    int64_t EnterWith(int32_t field, const char* text, int32_t endCode) {
        cAIRequester::SetStringGadgetText(mPanel, field, MultiByteToWString(text, 1));
        cAIPointerEvent event;
        event.gadget = field;
        event.buttons = endCode;
        return mPanel->SendEvent(kReleased, &event);
    }

    // The font field shows the family's name, or as much of it as fits followed by ".".
    bool ShowsFamily(int32_t family) const {
        const std::string name = TextOf(GetFontFamilyName(family));
        const std::string shown = Label(10);
        return !shown.empty() &&
               (shown == name || (shown.back() == '.' && name.rfind(shown.substr(0, shown.size() - 1), 0) == 0));
    }

    cTextTool* mTool = nullptr;
    int32_t mFamily = -1;
};

TEST_F(TextPanelTest, ThePanelShowsTheToolAndItsConnectionsAreBound) {
    EXPECT_EQ(Label(10), "DejaVu Sans");
    EXPECT_EQ(Field(30), "50.0");
    EXPECT_EQ(Field(145), TextOf(GetTextToolText(mTool)));
    EXPECT_TRUE(mPanel->IsGadgetSelected(26));
    EXPECT_FALSE(mPanel->IsGadgetSelected(25));
    // Letter mode: the animation row, not the step row.
    EXPECT_TRUE(mPanel->HasGadget(136));
    EXPECT_FALSE(mPanel->HasGadget(140));
    // Each gadget of the panel lies inside its height.
    const cAIButton* readout = cAIRequester::FindGadget(mPanel, 170);
    ASSERT_NE(readout, nullptr);
    EXPECT_LE(readout->mY2, kLetteringPanelHeight + mPanel->GetInnerRect().y);
    // A press on a connection's button is its menu's, and the event answers 0 so the toolkit stops there.
    ResetInputQueue();
    mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
    mDisplay->PushKey(nPlatform::kKeyEscape, false);
    EXPECT_EQ(Send(kPressed, 33), 0);
}

TEST_F(TextPanelTest, TypedValuesAreClampedAndFiltered) {
    struct cCase {
        int32_t field;
        const char* typed;
        const char* shown;
        const char* kept; // what typing the text leaves in the field
    };
    const cCase cases[] = {
        {30, "5000", "3072.0", "5000"}, {30, "2", "4.0", "2"},     {30, "12.5x", "12.5", "12.5"},
        {60, "-20a", "-20.0", "-20"},   {90, "250", "100", "250"}, {90, "0", "1", "0"},
        {100, "40", "16", "40"},        {110, "0", "1", "0"},      {130, "99", "48", "99"},
        {95, "4.5", "45", "45"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.typed);
        EXPECT_EQ(Typed(c.field, c.typed), c.kept);
        EnterWith(c.field, c.kept, 0);
        EXPECT_EQ(Field(c.field), c.shown);
    }
    EXPECT_EQ(P().Size, 12.5);
    EXPECT_EQ(P().Italic, -20.0);
    EXPECT_EQ(P().Opacity, 1u);
    EXPECT_EQ(P().Outline, 16u);
    EXPECT_EQ(P().Smooth, 1u);
    EXPECT_EQ(P().Glow, 48u);
    EXPECT_EQ(P().Opacity2, 45u);
    EXPECT_EQ(P().opacity2Table[200], uint8_t(200 * 45 / 100));
    // The arrows move the size in whole pixels and never outside its range.
    EXPECT_EQ(Send(kStepped, 31, 100000), 1);
    EXPECT_EQ(P().Size, 3072.0);
    EXPECT_EQ(Field(30), "3072");
    Send(kStepped, 31, -100000);
    EXPECT_EQ(P().Size, 4.0);
}

TEST_F(TextPanelTest, EndCodeFourSwitchesTheRowOnAndOutlineAndBorderExcludeEachOther) {
    P().ItalicOn = 0;
    EnterWith(60, "30", kEntryEndTab);
    EXPECT_EQ(P().Italic, 30.0);
    EXPECT_EQ(P().ItalicOn, 0);
    EnterWith(60, "35", kEntryEndEnter);
    EXPECT_EQ(P().ItalicOn, 1);
    EXPECT_TRUE(mPanel->IsGadgetSelected(64));

    EnterWith(120, "3", kEntryEndEnter);
    EXPECT_EQ(P().BorderOn, 1u);
    EXPECT_EQ(P().OutlineOn, 0u);
    EnterWith(100, "5", kEntryEndEnter);
    EXPECT_EQ(P().OutlineOn, 1u);
    EXPECT_EQ(P().BorderOn, 0u);
    EXPECT_FALSE(mPanel->IsGadgetSelected(125));
    Send(kReleased, 125);
    EXPECT_EQ(P().BorderOn, 1u);
    EXPECT_EQ(P().OutlineOn, 0u);
    EXPECT_FALSE(mPanel->IsGadgetSelected(104));
    Send(kReleased, 125);
    EXPECT_EQ(P().BorderOn, 0u);
    EXPECT_EQ(P().OutlineOn, 0u);
    // An effect switched on makes the tool stamp a rendered image.
    Send(kReleased, 135);
    EXPECT_EQ(P().GlowOn, 1u);
    EXPECT_EQ(P().Stamp, 0u);
    Send(kReleased, 135);
    EXPECT_EQ(P().Stamp, 1u);
    // An arrow of a row switches it on too.
    P().SmoothOn = 0;
    Send(kStepped, 112, 2);
    EXPECT_EQ(P().SmoothOn, 1u);
    EXPECT_EQ(P().Smooth, 3u);
}

TEST_F(TextPanelTest, LetterAndStringModeSwapTheModeRowAtTheSameHeight) {
    const int32_t animationY = cAIRequester::FindGadget(mPanel, 136)->mY1;
    Send(kReleased, 25);
    EXPECT_EQ(P().Letter, 0u);
    EXPECT_TRUE(mPanel->IsGadgetSelected(25));
    EXPECT_FALSE(mPanel->IsGadgetSelected(26));
    for (const int32_t id : {140, 141, 142, 144}) {
        ASSERT_TRUE(mPanel->HasGadget(id)) << id;
        EXPECT_EQ(cAIRequester::FindGadget(mPanel, id)->mY1, animationY) << id;
    }
    EXPECT_FALSE(mPanel->HasGadget(136));
    EXPECT_EQ(Field(140), "50.00");
    Send(kStepped, 141, 3);
    EXPECT_EQ(P().StepVAL, 51.5);
    EnterWith(140, "-3", 0);
    EXPECT_EQ(P().StepVAL, 0.0);
    Send(kReleased, 26);
    EXPECT_EQ(P().Letter, 1u);
    EXPECT_TRUE(mPanel->HasGadget(136));
    EXPECT_EQ(cAIRequester::FindGadget(mPanel, 136)->mY1, animationY);
    EXPECT_FALSE(mPanel->HasGadget(140));
}

// A view of the clip that looks, at every redraw of a feedback rectangle, at the pixels of the live image that differ
// from the clean one there: their count and their box.
class cTextPreviewView : public cClipView {
public:
    void RedrawRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) override {
        if ((flags & kUpdateFeedback) == 0) {
            return;
        }
        const cPaintContext& context = GetMainPaintContext();
        for (int32_t r = std::max(y, 0); r < std::min(y + height, context.height); ++r) {
            for (int32_t c = std::max(x, 0); c < std::min(x + width, context.width); ++c) {
                if (context.currentImage->Row(r)[c] != context.backupImage->Row(r)[c]) {
                    ++ink;
                    left = std::min(left, c), right = std::max(right, c);
                    top = std::min(top, r), bottom = std::max(bottom, r);
                }
            }
        }
    }
    int32_t ink = 0;
    int32_t left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};

// The guideline the pointer preview test holds the pointer on: the column x = 200, within 3 pixels.
bool HoldTextOnColumn200(const cPenEvent& sample, double& x, double& y) {
    if (std::fabs(sample.x - 200.0) > 3.0) {
        return false;
    }
    x = 200.0;
    y = sample.y;
    return true;
}

cPenEvent TextPanelSample(double x, double y) {
    cPenEvent sample{};
    sample.x = x;
    sample.y = y;
    sample.pressure = 1.0;
    sample.pressureValid = 1;
    return sample;
}

bool SameTextPanelImages(const cRGBABlock& a, const cRGBABlock& b) {
    for (int32_t y = 0; y < a.Height(); ++y) {
        for (int32_t x = 0; x < a.Width(); ++x) {
            if (a.Row(y)[x] != b.Row(y)[x]) {
                return false;
            }
        }
    }
    return true;
}

// A change in the panel shows the text in the middle of the canvas for a moment: drawn into the live image for the
// views, taken away from it again at once, and cleared by the panel's tick a second and a half later. Meanwhile the
// pointer preview keeps away.
TEST_F(TextPanelTest, AChangeShowsTheTextInTheMiddleOfTheCanvasForAMoment) {
    cTextPreviewView view;
    view.mClip = mClip;
    AttachView(&view, true);
    SetTextToolText(mTool, cWString(u"Hi"));
    const cRGBABlock clean = cRGBABlock::CopyConstruct(*Context().currentImage);
    EnterWith(30, "60", 0);
    EXPECT_GT(view.ink, 200) << "the views saw the text";
    EXPECT_EQ(Context().feedbackShown, 1);
    EXPECT_NEAR(Context().feedbackX * 2 + Context().feedbackWidth, Context().width, 1);
    EXPECT_NEAR(Context().feedbackY * 2 + Context().feedbackHeight, Context().height, 1);
    EXPECT_GE(view.left, Context().feedbackX);
    EXPECT_LT(view.right, Context().feedbackX + Context().feedbackWidth);
    EXPECT_TRUE(SameTextPanelImages(clean, *Context().currentImage)) << "the live image is put back";
    EXPECT_GT(P().previewTime, 0.0);

    // The pointer on a guideline within the moment: no pointer preview.
    SetTextToolGuideSnapHook(HoldTextOnColumn200);
    const int32_t seen = view.ink;
    mTool->Hover(&Context(), TextPanelSample(200.5, 150.5), 0);
    EXPECT_EQ(view.ink, seen);
    // The tick before the moment is over keeps the preview, after it clears it.
    Send(211, 0);
    EXPECT_EQ(Context().feedbackShown, 1);
    P().previewTime -= 2.0;
    Send(211, 0);
    EXPECT_EQ(Context().feedbackShown, 0);
    EXPECT_EQ(P().previewTime, 0.0);
    SetTextToolGuideSnapHook(nullptr);
    DetachView(&view, 0);
}

// While a guideline holds the pointer the text (in letter mode its first letter) shows where a click would place it,
// centred on the point on the guideline, and the live image stays as it was; away from a guideline nothing shows.
TEST_F(TextPanelTest, ThePointerOnAGuidelineShowsWhereTheTextWouldGo) {
    cTextPreviewView view;
    view.mClip = mClip;
    AttachView(&view, true);
    SetTextToolText(mTool, cWString(u"HIH"));
    const cRGBABlock clean = cRGBABlock::CopyConstruct(*Context().currentImage);
    mTool->Hover(&Context(), TextPanelSample(200.5, 150.5), 0);
    EXPECT_EQ(view.ink, 0) << "no guideline is known";
    SetTextToolGuideSnapHook(HoldTextOnColumn200);
    struct cCase {
        uint32_t letter;
        double widthInSizes; // the ink's width, at most, in sizes
    };
    for (const cCase& c : {cCase{1, 0.7}, cCase{0, 2.0}}) {
        SCOPED_TRACE(c.letter);
        P().Letter = c.letter;
        view = cTextPreviewView{};
        view.mClip = mClip;
        mTool->Hover(&Context(), TextPanelSample(201.5, 150.5), 0);
        ASSERT_GT(view.ink, 100);
        EXPECT_EQ(Context().feedbackShown, 1);
        EXPECT_NEAR((view.left + view.right) / 2.0, 200.0, 2.0) << "centred on the guideline";
        EXPECT_LE(view.right - view.left, c.widthInSizes * P().Size);
        EXPECT_GE(view.right - view.left, c.widthInSizes * P().Size * 0.5);
        EXPECT_LT(view.top, 150);
        EXPECT_TRUE(SameTextPanelImages(clean, *Context().currentImage));
    }
    // Off the guideline: the preview is taken away.
    mTool->Hover(&Context(), TextPanelSample(100.5, 150.5), 0);
    EXPECT_EQ(Context().feedbackShown, 0);
    SetTextToolGuideSnapHook(nullptr);
    DetachView(&view, 0);
}

// Settings naming a family that is not installed select the first family of the list, and the open panel shows it;
// script keywords show what they change in the open panel.
TEST_F(TextPanelTest, TheOpenPanelShowsWhatSettingsAndScriptsChange) {
    cConfigFile file;
    cConfigFile* cell = &file;
    ASSERT_EQ(mTool->SavePreset(mTool, &cell, cWString(u"Text")), 1);
    file.SetString(cWString(u"Text"), cWString(u"FontName"), cWString(u"No Such Family At All"));
    file.SetString(cWString(u"Text"), cWString(u"Size"), cWString(u"33.00"));
    ASSERT_EQ(mTool->LoadPreset(mTool, &cell, cWString(u"Text")), 1);
    EXPECT_EQ(P().fontIndex, 0);
    // The name, or as much of it as the field's width holds, ending in ".".
    const auto expectShortened = [&](int32_t family) {
        const cAIButton* field = cAIRequester::FindGadget(mPanel, 10);
        ASSERT_NE(field, nullptr);
        EXPECT_LE(MeasureText(field->mLabel.Text(), field->mLabel.Length()), 110) << Label(10);
        EXPECT_TRUE(ShowsFamily(family)) << Label(10) << " for " << TextOf(GetFontFamilyName(family));
    };
    expectShortened(0);
    // The longest name of the list.
    int32_t longest = 0;
    for (int32_t i = 1; i < GetVectorFontCount(); ++i) {
        if (GetFontFamilyName(i).Length() > GetFontFamilyName(longest).Length()) {
            longest = i;
        }
    }
    SelectTextFont(longest, mTool);
    if (P().fontIndex == longest) {
        expectShortened(longest);
    }

    cWString answer;
    mTool->ParseScriptArgs(mTool, cWString(u"size 48 angle off letter 0 string \"Hello\" outline 3"), answer);
    EXPECT_EQ(Field(30), "48.0");
    EXPECT_FALSE(mPanel->IsGadgetSelected(74));
    EXPECT_TRUE(mPanel->IsGadgetSelected(104));
    EXPECT_EQ(Field(100), "3");
    EXPECT_EQ(Field(145), "Hello");
    EXPECT_EQ(Label(170), TextOf(cWString::Format(u"%.1f", GetTextLength(mTool, mTool->GetGlyphs()))));
    EXPECT_TRUE(mPanel->IsGadgetSelected(25));
    EXPECT_TRUE(mPanel->HasGadget(140)) << "the step row of string mode";
    // The size and opacity keys step the values the panel shows.
    cTool* const before = Context().tool;
    Context().tool = mTool;
    TextToolIncrease(&Context(), 0);
    EXPECT_EQ(Field(30), "49");
    EXPECT_EQ(Label(170), TextOf(cWString::Format(u"%.1f", GetTextLength(mTool, mTool->GetGlyphs()))));
    TextToolDecrease(&Context(), 1);
    EXPECT_EQ(Field(90), "99");
    Context().tool = before;
}

TEST_F(TextPanelTest, TheTextFieldAndTheBiggerTextWindowEditTheToolsText) {
    EXPECT_EQ(Typed(145, "Hel"), "Hel");
    EXPECT_EQ(TextOf(GetTextToolText(mTool)), "Hel");
    EXPECT_TRUE(gTypedTexts.empty());
    EnterWith(145, "Hello", 4);
    EXPECT_EQ(TextOf(GetTextToolText(mTool)), "Hello");
    ASSERT_EQ(gTypedTexts.size(), 1u);
    EXPECT_EQ(TextOf(gTypedTexts[0]), "Hello");
    EXPECT_NE(Label(170), "");

    Send(kReleased, 146);
    cAIRequester* window = P().biggerTextWindow;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(TextOf(cAIRequester::GetGadgetText(window, 145)), "Hello");
    int32_t width = 0;
    int32_t height = 0;
    window->GetInnerSize(&width, &height);
    EXPECT_GE(width, kBiggerTextMinimumWidth);
    EXPECT_EQ(height, kBiggerTextHeight);
    // The field and the recent-text button lie in the window's row.
    const cIntRect inner = window->GetInnerRect();
    for (const int32_t id : {145, 150}) {
        const cAIButton* gadget = cAIRequester::FindGadget(window, id);
        ASSERT_NE(gadget, nullptr);
        EXPECT_GE(gadget->mX1, inner.x) << id;
        EXPECT_LE(gadget->mX2, inner.x + inner.width) << id;
        EXPECT_GE(gadget->mY1, inner.y) << id;
        EXPECT_LE(gadget->mY2, inner.y + inner.height) << id;
    }
    // A second press raises the same window.
    Send(kReleased, 146);
    EXPECT_EQ(P().biggerTextWindow, window);

    // Typing into the window changes the tool and the panel's field letter by letter; the history only at the end.
    cStringChangeRecord edit;
    edit.gadget = 145;
    edit.text = cWString(u"Hello w");
    window->SendEvent(106, &edit);
    EXPECT_EQ(TextOf(GetTextToolText(mTool)), "Hello w");
    EXPECT_EQ(Field(145), "Hello w");
    EXPECT_EQ(gTypedTexts.size(), 1u);
    cAIRequester::SetStringGadgetText(window, 145, cWString(u"Hello world"));
    cAIPointerEvent ended;
    ended.gadget = 145;
    ended.buttons = kEntryEndEnter;
    window->SendEvent(201, &ended);
    EXPECT_EQ(Field(145), "Hello world");
    ASSERT_EQ(gTypedTexts.size(), 2u);
    EXPECT_EQ(TextOf(gTypedTexts[0]), "Hello world");
    // The panel's field typed into shows in the window.
    Typed(145, "Hi");
    EXPECT_EQ(TextOf(cAIRequester::GetGadgetText(window, 145)), "Hi");

    // Closing the panel closes the window; the tool keeps its text.
    DeleteToolsPanel();
    EXPECT_EQ(P().biggerTextWindow, nullptr);
    EXPECT_FALSE(IsRequesterValid(window));
    EXPECT_EQ(GetTextPanel(), nullptr);
    EXPECT_EQ(TextOf(GetTextToolText(mTool)), "Hi");
}

TEST_F(TextPanelTest, TheBrushButtonMakesTheTextTheCustomBrush) {
    ReleaseCustomBrush();
    SetTextToolText(mTool, cWString(u"Ab"));
    Send(kReleased, 160);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(GetCustomBrushSize(width, height));
    // The two letters at 50 pixels: wider than one letter, about as high as the size.
    EXPECT_GT(width, 40);
    EXPECT_GT(height, 30);
    EXPECT_LT(height, 80);
    ReleaseCustomBrush();
    // An empty text makes no brush.
    SetTextToolText(mTool, cWString());
    Send(kReleased, 160);
    EXPECT_FALSE(GetCustomBrushSize(width, height));
}

// The recent-text popup: the current text goes in first; a choice of another text takes it, the same text changes
// nothing.
TEST_F(TextPanelTest, TheRecentTextPopupOffersTheTypedTexts) {
    SetTextToolText(mTool, cWString(u"Hello"));
    gTypedTexts = {cWString(u"World"), cWString(u"Hello")};
    PressWithPopupChoice(150, 0);
    EXPECT_EQ(TextOf(GetTextToolText(mTool)), "Hello");
    ASSERT_EQ(gTypedTexts.size(), 2u);
    EXPECT_EQ(TextOf(gTypedTexts[0]), "Hello");
    PressWithPopupChoice(150, 1);
    EXPECT_EQ(TextOf(GetTextToolText(mTool)), "World");
    EXPECT_EQ(Field(145), "World");
    EXPECT_EQ(TextOf(gTypedTexts[0]), "World");
}

// The popups of the value fields: the row below the marked one is taken, and the field shows it.
TEST_F(TextPanelTest, ThePopupFieldsChooseDirectionAnimationScriptStyleAndFamily) {
    ASSERT_GE(GetVectorFontScriptCount(mFamily), 2) << "DejaVu Sans covers several scripts";
    ASSERT_GE(GetVectorFontStyleCount(mFamily), 2);
    PressWithPopupChoice(15, 1);
    EXPECT_EQ(P().Vertical, 1);
    EXPECT_EQ(Label(15), TextOf(GetLocalizedText(kTextToolVerticalText)));
    PressWithPopupChoice(136, 1);
    EXPECT_EQ(P().Loop, kLetterLoopPingPong);
    EXPECT_EQ(Label(136), TextOf(GetLocalizedText(kLetterAnimationPingPongName)));
    PressWithPopupChoice(20, 1);
    EXPECT_EQ(P().fontScript, 1);
    EXPECT_EQ(Label(20), TextOf(GetVectorFontScript(mFamily, 1)));
    PressWithPopupChoice(22, 1);
    EXPECT_EQ(P().fontStyle, 1);
    EXPECT_EQ(Label(22), TextOf(GetVectorFontStyle(mFamily, 1)));
    EXPECT_NE(P().font, nullptr);
    // Escape keeps everything.
    PressWithPopupChoice(22, kDismiss);
    EXPECT_EQ(P().fontStyle, 1);
    if (mFamily + 1 < GetVectorFontCount()) {
        PressWithPopupChoice(10, 1);
        EXPECT_EQ(P().fontIndex, mFamily + 1);
        EXPECT_TRUE(ShowsFamily(mFamily + 1)) << Label(10);
        EXPECT_EQ(P().fontStyle, 0);
    }
}

TEST_F(TextPanelTest, TheRotationArrowsOpenTheAngleDialWhileHeld) {
    P().RotateOn = 0;
    Send(kPressed, 72);
    EXPECT_NE(GetAngleDial(), nullptr);
    Send(kStepped, 72, 15);
    EXPECT_EQ(P().Rotate, 15.0);
    EXPECT_EQ(P().RotateOn, 1);
    EXPECT_EQ(Field(70), "15.0");
    Send(kReleased, 72);
    EXPECT_EQ(GetAngleDial(), nullptr);
}

TEST_F(TextPanelTest, TheResetButtonBringsBackTheDefaultsAndShowsThem) {
    EnterWith(30, "120", 0);
    Send(kReleased, 25);
    EnterWith(100, "7", kEntryEndEnter);
    Send(kReleased, 155);
    EXPECT_EQ(P().Size, 50.0);
    EXPECT_EQ(P().Letter, 1u);
    EXPECT_EQ(P().OutlineOn, 0u);
    EXPECT_EQ(Field(30), "50.0");
    EXPECT_EQ(Field(100), "2");
    EXPECT_TRUE(mPanel->HasGadget(136));
    EXPECT_EQ(P().fontIndex, mFamily);
}

// The chooser opened from button 13 and driven in its own loop by the keyboard: Down selects the next family and
// Return closes it with OK, so that family becomes the tool's font.
TEST_F(TextPanelTest, TheFontChooserRunsFromTheFontButtonAndOkTakesItsChoice) {
    ASSERT_LT(mFamily + 1, GetVectorFontCount());
    constexpr uint32_t kKeyDownArrow = 0xFF54;
    ResetInputQueue();
    mDisplay->PushKey(kKeyDownArrow, true);
    mDisplay->PushKey(kKeyDownArrow, false);
    mDisplay->PushKey(nPlatform::kKeyReturn, true, "\r");
    mDisplay->PushKey(nPlatform::kKeyReturn, false);
    Send(kReleased, 13);
    EXPECT_TRUE(GetFontChooserState().accepted);
    EXPECT_EQ(GetOpenFontChooser(), nullptr);
    EXPECT_EQ(P().fontIndex, mFamily + 1);
    EXPECT_NE(P().font, nullptr);
    EXPECT_EQ(P().Size, 50.0);
    EXPECT_TRUE(ShowsFamily(mFamily + 1)) << Label(10);

    // Escape cancels: the tool keeps its font.
    ResetInputQueue();
    mDisplay->PushKey(kKeyDownArrow, true);
    mDisplay->PushKey(kKeyDownArrow, false);
    mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
    mDisplay->PushKey(nPlatform::kKeyEscape, false);
    Send(kReleased, 13);
    EXPECT_FALSE(GetFontChooserState().accepted);
    EXPECT_EQ(P().fontIndex, mFamily + 1);
}

// The chooser built on its own and driven through its requester's events.
TEST_F(TextPanelTest, TheFontChooserSelectsByTypingKeysRowsAndSizes) {
    cFontChooserState& state = GetFontChooserState();
    state = cFontChooserState{};
    state.family = mFamily;
    state.size = 50.0;
    SetTextToolText(mTool, cWString(u"Preview"));
    cFontChooser chooser(&Context(), mTool);
    cAIRequester* dialog = chooser.Requester();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(TextOf(cAIRequester::GetGadgetText(dialog, kFontChooserFamilyField)), "DejaVu Sans");
    EXPECT_EQ(TextOf(cAIRequester::GetGadgetText(dialog, kFontChooserSizeField)), "50");
    ASSERT_NE(cAIRequester::GetGadgetImage(dialog, kFontChooserPreview, false), nullptr);

    // The preview stands on the clip's background: its plain colour, or its checkerboard of 16-pixel squares.
    cMultiProject* clip = GetCurrentProject();
    ASSERT_NE(clip, nullptr);
    clip->mBackgroundColor1 = 0xFF20C040;
    clip->mBackgroundColor2 = 0xFF102030;
    for (const uint32_t mode : {cMultiProject::kBackgroundPlain, cMultiProject::kBackgroundChecker}) {
        clip->mBackgroundFlags = mode;
        chooser.RefreshPreview();
        const cRGBABlock* preview = cAIRequester::GetGadgetImage(dialog, kFontChooserPreview, false);
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->At(0, 0), (cRGBAPixel{0x40, 0xC0, 0x20, 255}));
        const cRGBAPixel second = mode == cMultiProject::kBackgroundPlain ? cRGBAPixel{0x40, 0xC0, 0x20, 255}
                                                                          : cRGBAPixel{0x30, 0x20, 0x10, 255};
        EXPECT_EQ(preview->At(16, 0), second);
        // The text is drawn in the middle.
        int32_t ink = 0;
        for (int32_t y = 0; y < preview->mHeight; ++y) {
            for (int32_t x = 0; x < preview->mWidth; ++x) {
                const cRGBAPixel p = preview->At(x, y);
                const bool background = p == cRGBAPixel{0x40, 0xC0, 0x20, 255} || p == cRGBAPixel{0x30, 0x20, 0x10, 255};
                ink += background ? 0 : 1;
            }
        }
        EXPECT_GT(ink, 100);
    }

    // Typing selects the first family, in list order, whose name begins with the text, case ignored.
    const int32_t count = GetVectorFontCount();
    int32_t expected = -1;
    for (int32_t i = 0; i < count && expected < 0; ++i) {
        if (cWString(cWString(GetFontFamilyName(i)).Left(4)).EqualsNoCase(cWString(u"deja"))) {
            expected = i;
        }
    }
    ASSERT_GE(expected, 0);
    cStringChangeRecord typed;
    typed.gadget = kFontChooserFamilyField;
    typed.text = cWString(u"dEjA");
    dialog->SendEvent(106, &typed);
    EXPECT_EQ(state.family, expected);

    // Down at the last family keeps it, Up at the first keeps it.
    cAITypedText key;
    key.keyCode = 40;
    state.family = count - 1;
    dialog->SendEvent(230, &key);
    EXPECT_EQ(state.family, count - 1);
    key.keyCode = 38;
    state.family = 0;
    dialog->SendEvent(230, &key);
    EXPECT_EQ(state.family, 0);
    key.keyCode = 40;
    dialog->SendEvent(230, &key);
    EXPECT_EQ(state.family, std::min(1, count - 1));

    // Sizes: typed ones are clamped, the arrows step in whole points.
    struct cSize {
        const char* typed;
        double size;
    };
    for (const cSize& c : {cSize{"2", 4.0}, cSize{"10000", 3072.0}, cSize{"13.5", 13.5}}) {
        cAIRequester::SetStringGadgetText(dialog, kFontChooserSizeField, MultiByteToWString(c.typed, 1));
        cAIPointerEvent entered;
        entered.gadget = kFontChooserSizeField;
        dialog->SendEvent(201, &entered);
        EXPECT_EQ(state.size, c.size) << c.typed;
    }
    cAIPointerEvent step;
    step.gadget = kFontChooserSizeSteps;
    step.value = 2;
    dialog->SendEvent(212, &step);
    EXPECT_EQ(state.size, 15.0);

    // A row past the end of the style list changes nothing; a size row sets its size.
    state.family = mFamily;
    state.style = 0;
    cAIPointerEvent row;
    row.gadget = kFontChooserStyleRows + chooser.VisibleRows() - 1;
    if (GetVectorFontStyleCount(mFamily) < chooser.VisibleRows()) {
        dialog->SendEvent(201, &row);
        EXPECT_EQ(state.style, 0);
    }
    row.gadget = kFontChooserSizeRows;
    dialog->SendEvent(201, &row);
    EXPECT_EQ(state.size, GetFontChooserSize(chooser.FirstVisible(3)));

    // The family scroller moves the rows: the first row shows the family at the scroller's value, whole or, when
    // the name is wider than the row, shortened around dots so that it fits.
    cAIScrollEvent scroll;
    scroll.gadget = kFontChooserFamilyScroller;
    scroll.valueY = count - 1;
    dialog->SendEvent(213, &scroll);
    EXPECT_EQ(chooser.FirstVisible(0), count - 1);
    const cAIButton* firstRow = cAIRequester::FindGadget(dialog, kFontChooserFamilyRows);
    ASSERT_NE(firstRow, nullptr);
    const std::string name = TextOf(GetFontFamilyName(count - 1));
    const std::string shown = TextOf(firstRow->mLabel);
    if (shown != name) {
        const size_t dots = shown.find("...");
        ASSERT_NE(dots, std::string::npos) << shown;
        EXPECT_EQ(name.substr(0, 3), shown.substr(0, 3));
        EXPECT_EQ(name.substr(name.size() - 3), shown.substr(shown.size() - 3));
        EXPECT_LE(MeasureText(firstRow->mLabel.Text(), firstRow->mLabel.Length()), firstRow->mX2 - firstRow->mX1 - 1);
    }
    const cAIButton* secondRow = cAIRequester::FindGadget(dialog, kFontChooserFamilyRows + 1);
    ASSERT_NE(secondRow, nullptr);
    EXPECT_TRUE(secondRow->mLabel.IsEmpty());

    // Escape closes as Cancel.
    key = cAITypedText{};
    key.text = cWString(u"\x1b");
    dialog->SendEvent(230, &key);
    EXPECT_FALSE(state.accepted);
}

// A real configuration set for the bigger text window's place.
class BiggerTextSettings : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n"));
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
        ResetBiggerTextSettings();
    }
    void TearDown() override {
        cConfigManager::Destroy();
        ResetBiggerTextSettings();
    }
    void Store(const char16_t* key, int32_t value) {
        SetConfigString(cWString(u"BiggerText"), cWString(key), cWString::Format(u"%d", value));
    }

    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

TEST_F(BiggerTextSettings, StoredPlacesAreKeptOnTheScreenAndWidthsAtTheMinimum) {
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    GetScreenArea(nullptr, nullptr, &screenWidth, &screenHeight);
    // Nothing stored: the smallest width, centred.
    LoadBiggerTextSettings();
    EXPECT_EQ(GetBiggerTextWidth(), kBiggerTextMinimumWidth);
    EXPECT_EQ(GetBiggerTextX(), screenWidth / 2 - kBiggerTextMinimumWidth / 2);
    EXPECT_EQ(GetBiggerTextY(), screenHeight / 2 - kBiggerTextHeight / 2);

    struct cCase {
        int32_t size, x, y;
        int32_t width, expectedX, expectedY;
    };
    const cCase cases[] = {
        {100, 5, 6, kBiggerTextMinimumWidth, 5, 6},
        {200, -5, -7, 200, 10, 10},
        {200, screenWidth, screenHeight, 200, screenWidth - 200, screenHeight - kBiggerTextHeight},
    };
    for (const cCase& c : cases) {
        Store(u"SIZE", c.size);
        Store(u"WIN_X", c.x);
        Store(u"WIN_Y", c.y);
        LoadBiggerTextSettings();
        EXPECT_EQ(GetBiggerTextWidth(), c.width) << c.size;
        EXPECT_EQ(GetBiggerTextX(), c.expectedX) << c.x;
        EXPECT_EQ(GetBiggerTextY(), c.expectedY) << c.y;
    }
    // Written back in the same keys.
    SaveBiggerTextSettings();
    EXPECT_EQ(TextOf(GetConfigString(cWString(u"BiggerText"), cWString(u"SIZE"), cWString())), "200");
    EXPECT_EQ(TextOf(GetConfigString(cWString(u"BiggerText"), cWString(u"WIN_X"), cWString())),
              std::to_string(screenWidth - 200));
}

} // namespace
