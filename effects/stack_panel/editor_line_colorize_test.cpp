// The Line Colorize Enhanced editor in the effect-stack panel's own window on the headless screen, around a real
// filter on a real clip: the rows it shows and the colours on screen, the warnings it raises for ambiguous colours,
// and the user's gestures (adding and deleting rows, a range typed and dragged, a box ticked, a tone picked from the
// screen, a menu choice), each one entry of the stack's history that the panel's undo takes back.
#include "effects/stack_panel/editor_line_colorize.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/localisation.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/multi_project.h"
#include "document/undo.h"
#include "effects/filters/filter_registry.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/line_colorize_enhanced_filter.h"
#include "effects/params/parameter_line_colorize.h"
#include "effects/stack_panel/filter_rows.h"
#include "effects/stack_panel/internal/screen_click_test_support.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_panel.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/gadget_press.h"
#include "gui/input_state.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/string_gadget.h"
#include "shell/input_queue.h"

namespace {

using nFilterStack::cColorSetValue;
using nFilterStack::cDestinationValue;
using nFilterStack::cFSFLineColorizeEnhanced;
using nFilterStack::cLineColorizeEnhancedValue;
using nFilterStack::cParameterGUILineColorizeEnhanced;
using nFilterStack::cStackGUI;

// Opaque test colours, alpha in the top byte. Each set runs from dark to light, and no colour
// repeats among the two sets and the line colour, so the start value raises no warning. ShownAt
// gives the colour without alpha, so a comparison with the screen masks these with 0xFFFFFF.
constexpr uint32_t kLgDark = 0xFF602000u, kLgNormal = 0xFFA04000u, kLgLight = 0xFFE08000u;
constexpr uint32_t kLgGreenDark = 0xFF006000u, kLgGreenNormal = 0xFF00A000u, kLgGreenLight = 0xFF00E000u;
constexpr uint32_t kLgLine = 0xFF101010u;
constexpr uint32_t kLgSourceColor = 0xFF336699u; // a window the screen pick takes its colour from

// The warning hook is a lambda without captures and can't reach the fixture, so the messages it
// receives gather here. SetUp empties the list, since a global outlives the single test.
std::vector<std::string> gLgWarnings;

// The order of the tones matters: the position in the list is the tone index that fixed
// destination types and swatch positions refer to.
cColorSetValue LgSet(std::vector<uint32_t> tones, bool active = true) {
    cColorSetValue set;
    set.active = active;
    for (uint32_t tone : tones)
        set.AddColor(tone);
    return set;
}

// Two sets of three tones and one destination of range 12.
cLineColorizeEnhancedValue LgStart() {
    // Both the value the filter starts with and the one the gesture test must arrive at after its
    // last undo. The sets take the ids 1 and 2, so a set added by the user is expected to get id
    // 3.
    cLineColorizeEnhancedValue value;
    value.AddColorSet(LgSet({kLgDark, kLgNormal, kLgLight}), cWString(u"Set %d"));
    value.AddColorSet(LgSet({kLgGreenDark, kLgGreenNormal, kLgGreenLight}), cWString(u"Set %d"));
    value.AddDestination(cDestinationValue(kLgLine, nFilterStack::kLineToneBefore, 12));
    return value;
}

// Runs the real panel, filter and clip on a headless display. Tests change the value through the
// filter's setting or through simulated input, then look at three things: the value, the editor's
// gadgets and the pixels shown.
class LineColorizeEditorTest : public cRequesterScreenTest {
protected:
    // The order matters: texts and filters are registered before the model and its view exist, and
    // the filter holds its start value before it joins the stack. The snapshot then records that
    // state, so later history counts and undos begin from a stack that already has the filter.
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        SetUiScale(1);
        ResetInputQueue();
        // The screen must hold the panel window of 560 by 520 as well as the small window the
        // colour pick test opens near 900, 640; colours are read from real pixels and clicks land
        // at real positions.
        ASSERT_TRUE(mDisplay->ResizeFrameBuffer(1000, 700));
        ASSERT_EQ(DisplayResized(mRecord), 1);
        // The labels expected by the tests come from these texts. "Dark " and "Light " end in a
        // space because a number follows, as in "Dark 2"; "Normal" stands alone. The %d and %ls
        // places are filled with set ids and with tone or type names.
        for (const auto& [id, text] :
             {std::pair{11063231u, u"Previous tone"}, std::pair{11063234u, u"Next tone"},
              std::pair{11063238u, u"Dark "}, std::pair{11063239u, u"Normal"}, std::pair{11063240u, u"Light "},
              std::pair{11063246u, u"%d tones"}, std::pair{11063237u, u"Colour set %d"},
              std::pair{11063243u, u"Colour set %d and %d: "},
              std::pair{11063244u, u"tones %ls and %ls have the same colour for \"%ls\"."},
              std::pair{11063254u, u"tone %ls is a line colour."},
              std::pair{11063253u, u"Another destination has the same colour."}})
            SetLocalizedText(nullptr, id, "t", 0, cWString(text));
        RegisterBuiltinFilters();
        ASSERT_TRUE(mDiskMap.IsOpen());
        mDocument = std::make_unique<cStoryboard>(64, 48, 24.0, 1.0, 0, 0);
        mClip = new cMultiProject(64, 48, cWString(u"lines"), 24.0, 1.0, 0, 0, mDocument.get());
        ASSERT_NE(MakeProjectCurrent(mClip->mId), 0u);
        mModel = cStackGUI::Create();
        nFilterStack::InstallStackPanelView();
        mModel->ShowPanel(false);
        auto* filter = new cFSFLineColorizeEnhanced(mModel->Stack());
        filter->Setting()->SetValue(LgStart());
        mModel->Stack()->AddFilter(filter);
        mModel->Modified();
        mModel->Snapshot();
        RunIdleCallbacks();
        // Room for the whole editor on the screen.
        nFilterStack::cStackPanel* panel = nFilterStack::CurrentStackPanel();
        ASSERT_NE(panel->Window(), nullptr);
        // The taller window takes effect in the rows through Relayout, and the idle callbacks
        // finish pending work, so tests find gadgets in their final places.
        ASSERT_TRUE(panel->Window()->SetSize(560, 520));
        panel->Relayout();
        RunIdleCallbacks();
        gLgWarnings.clear();
        nBase::nUserInteraction::SetWarningHook(
            [](const cWString& message, const cWString&) { gLgWarnings.push_back(Narrow(message)); });
    }
    // Takes things down roughly in reverse: the hook goes first so nothing more is collected, the
    // view goes before the model it shows, and the clip is closed before the document it was
    // created with. The base class comes last because the steps before it still use its screen.
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        ResetInputQueue();
        nFilterStack::UninstallStackPanelView();
        cStackGUI::Destroy();
        cMultiProject::Close(mClip);
        mDocument.reset();
        FreeAllUndoRecords();
        cRequesterScreenTest::TearDown();
    }

    // Cuts each character down to one char, so it suits only ASCII text, which is what the labels
    // and messages in these tests are.
    static std::string Narrow(const cWString& text) {
        std::string out;
        for (int32_t i = 0; i < text.Length(); ++i)
            out += char(text[i]);
        return out;
    }
    // Looks the filter up at every call instead of keeping a pointer, so it stays right when an
    // undo replaces what the stack holds. The cast is unchecked and relies on the filter from
    // SetUp being at index 0.
    cFSFLineColorizeEnhanced* Filter() const {
        return static_cast<cFSFLineColorizeEnhanced*>(mModel->Stack()->FilterAt(0));
    }
    // Returns a copy, which lets the gesture test keep earlier values while the setting moves on.
    cLineColorizeEnhancedValue Value() const { return Filter()->Setting()->Value(); }
    int32_t Entries() const { return mClip->mStackHistory.Count(); }
    // The row's editor and window, found afresh: an undo rebuilds the rows.
    static nFilterStack::cFilterGUI* Row() {
        return static_cast<nFilterStack::cFilterGUI*>(nFilterStack::CurrentStackPanel()->Line(0));
    }
    static cParameterGUILineColorizeEnhanced* Editor() {
        nFilterStack::cFilterGUI* row = Row();
        return row != nullptr && row->Count() > 1 ? dynamic_cast<cParameterGUILineColorizeEnhanced*>(row->Line(1))
                                                  : nullptr;
    }
    // Needs an existing row; unlike Editor, it has no null result to offer.
    static cAIRequester* RowWindow() { return Row()->RowWindow(); }
    // True when the snapshot added a history entry, false when nothing changed since the last one.
    // Edits made between two calls therefore share one entry.
    bool Record() { return mModel->Snapshot(); }

    // 0xRRGGBB shown at the centre of a gadget of the row window.
    uint32_t ShownAt(int32_t id) const {
        // Uses EXPECT rather than ASSERT because ASSERT returns without a value and can't stand in
        // a function that returns one. On failure the function goes on and reads whatever pixel
        // the coordinates name.
        int32_t width = 0;
        int32_t height = 0;
        EXPECT_EQ(cAIRequester::GetGadgetSize(RowWindow(), id, &width, &height), 1);
        int32_t x = 0;
        int32_t y = 0;
        EXPECT_EQ(RowWindow()->GadgetToScreen(id, width / 2, height / 2, &x, &y), 1);
        return Screen(x, y);
    }

    // The label a value field shows.
    static std::string Label(int32_t id) {
        const cAIButton* gadget = cAIRequester::FindGadget(RowWindow(), id);
        // A missing gadget yields "(none)", so the comparison fails with a readable text instead
        // of following a null pointer.
        return gadget != nullptr ? Narrow(gadget->mLabel) : "(none)";
    }

    // Some clicks open a menu or a colour pick that waits for more input; afterRelease queues that
    // input so the wait can end. An edit rebuilds the gadgets, so ids read before a click must be
    // fetched again after it.
    void Click(int32_t id, const std::function<void()>& afterRelease = {}) {
        ClickGadgetOnScreen(mDisplay, RowWindow(), id, afterRelease);
        RunIdleCallbacks();
    }

    void TypeInto(int32_t id, const char16_t* text) {
        cAIRequester* window = RowWindow();
        cAIButton* field = cAIRequester::FindGadget(window, id);
        ASSERT_NE(field, nullptr);
        // Without emptying the field and moving the caret to the start, the new digits would mix
        // with the old ones: typing 40 into a field showing 12 would not leave 40.
        cAIRequester::SetStringGadgetText(window, id, cWString());
        field->mText->mCaret = 0;
        SetActiveInputGadget(window, field);
        // Feeds one character per call, as keystrokes arrive, so the field can treat each one
        // separately. In "3x00" the x must not end the number.
        for (const char16_t* c = text; *c != 0; ++c)
            EditStringGadget(cWString(c, 1), field, window, 0x10000, 0);
        // Ending the entry with Enter is what turns the typed text into an edit of the value;
        // until then only the field's text has changed.
        EndStringGadgetEdit(field, window, kEntryEndEnter);
    }

    // A drag of a jog gadget to the right by dx pixels, pressed where it shows and routed as the pointer routes it.
    void DragRight(int32_t id, int32_t dx) {
        cAIRequester* window = RowWindow();
        cAIButton* jog = cAIRequester::FindGadget(window, id);
        ASSERT_NE(jog, nullptr);
        int32_t x = 0;
        int32_t y = 0;
        ASSERT_EQ(window->GadgetToScreen(id, 10, 8, &x, &y), 1);
        // The clock is static and moves on by 100000 for each drag, so time never runs backwards
        // from one drag or test to the next.
        sClock += 100000;
        mDisplay->UseManualClock(sClock);
        mDisplay->PushMotion(x, y);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
        // Delivers the press completely before the movement is queued, so this loop can't consume
        // the motion and release that the drag itself has to read.
        while (mDisplay->PendingEventCount() > 0 || GetInputEventCount() > 0)
            PollInput(0);
        mDisplay->PushMotion(x + dx, y);
        mDisplay->PushButton(nPlatform::kButtonLeft, false, x + dx, y);
        // The movement and the release are already waiting in the queue, because this call follows
        // the drag until the button goes up and no other code could supply them meanwhile. The
        // loop after it empties what is left over.
        HandleGadgetPress(window, jog, kGadgetPressLeft);
        while (PollInput(0) != kPollNothing) {
        }
    }

    // Declared first and so destroyed last, after the members below it.
    cScopedDiskMap mDiskMap;
    std::unique_ptr<cStoryboard> mDocument;
    cMultiProject* mClip = nullptr;
    cStackGUI* mModel = nullptr;
    static inline int64_t sClock = 7000000;
};

TEST_F(LineColorizeEditorTest, ShowsEachSetAndDestinationAsARowOfItsColours) {
    cParameterGUILineColorizeEnhanced* editor = Editor();
    ASSERT_NE(editor, nullptr);
    // Two sets and one destination: three rows of 19 over the fixed 80.
    EXPECT_EQ(editor->Height(), 137);
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_EQ(cAIRequester::GetGadgetSize(RowWindow(), editor->SeparatorId(), &width, &height), 1);
    EXPECT_EQ(height, 137);
    // Two sets of three tones make six swatches, listed set by set and tone by tone: swatch 3 is
    // tone 0 of the second set. The other tests count on the same order.
    ASSERT_EQ(editor->SetSwatchIds().size(), 6u);
    ASSERT_EQ(editor->DestinationSwatchIds().size(), 1u);
    EXPECT_TRUE(editor->WarningIds().empty());
    const uint32_t tones[] = {kLgDark, kLgNormal, kLgLight, kLgGreenDark, kLgGreenNormal, kLgGreenLight};
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(ShownAt(editor->SetSwatchIds()[i]), tones[i] & 0xFFFFFFu) << i;
    EXPECT_EQ(ShownAt(editor->DestinationSwatchIds()[0]), kLgLine & 0xFFFFFFu);
    EXPECT_EQ(Narrow(cAIRequester::GetGadgetText(RowWindow(), editor->RangeFieldIds()[0])), "12");
    EXPECT_EQ(Label(editor->TypeFieldIds()[0]), "Previous tone");
    EXPECT_EQ(Label(editor->ColorsPerSetFieldId()), "3 tones");
    // Names count from the middle tone, index (tones - 1) / 2. With five tones the middle is 2, so
    // type 0 is two steps darker, "Dark 2". With four tones it is 1, so type 3 is "Light 2". Types
    // 20 and 21 are the previous and the next tone, whatever the number of tones.
    EXPECT_EQ(Narrow(cParameterGUILineColorizeEnhanced::TypeName(0, 5)), "Dark 2");
    EXPECT_EQ(Narrow(cParameterGUILineColorizeEnhanced::TypeName(2, 5)), "Normal");
    EXPECT_EQ(Narrow(cParameterGUILineColorizeEnhanced::TypeName(3, 4)), "Light 2");
    EXPECT_EQ(Narrow(cParameterGUILineColorizeEnhanced::TypeName(21, 3)), "Next tone");

    // A change from elsewhere lays the line out again with the new rows.
    cLineColorizeEnhancedValue one = LgStart();
    one.RemoveColorSet(1);
    Filter()->Setting()->SetValue(one);
    // The editor is looked up again, since the change lays the line out anew and the pointer from
    // the start of the test may no longer be valid. Two rows remain: 80 + 2 x 19 = 118.
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->Height(), 118) << "one set fewer: 19 less";
    ASSERT_EQ(cAIRequester::GetGadgetSize(RowWindow(), Editor()->SeparatorId(), &width, &height), 1);
    EXPECT_EQ(height, 118);
    EXPECT_EQ(Editor()->SetSwatchIds().size(), 3u);
}

// Each case: a value and how many warning buttons the editor shows for it.
TEST_F(LineColorizeEditorTest, WarnsWhereAColourMakesTheRecolouringAmbiguous) {
    // S is the shared colour and the other letters are distinct. A clash counts only if the
    // destination type leads to different results: with S as tone 1 of both sets, fixed tone 1
    // gives S either way, but the previous tone gives A in one set and D in the other. In {A, S,
    // S} the next tone can't tell the two S apart, while the previous tone gives A for one and S
    // for the other.
    const uint32_t A = 0xFF111111u, B = 0xFF222222u, C = 0xFF333333u, S = 0xFF777777u;
    const uint32_t D = 0xFF444444u, E = 0xFF555555u, F = 0xFF666666u;
    struct cCase {
        const char* what;
        std::vector<std::vector<uint32_t>> sets;
        std::vector<std::pair<uint32_t, int32_t>> destinations; // colour, type
        // Counts buttons, not clashes: two destinations of one colour make one clash but two
        // warnings, one for each row involved.
        size_t warnings;
        const char* firstMessage; // null: not checked
    };
    const cCase cases[] = {
        {"distinct colours", {{A, B, C}, {D, E, F}}, {{kLgLine, 20}}, 0, nullptr},
        {"two destinations of one colour",
         {{A, B, C}},
         {{kLgLine, 20}, {kLgLine, 1}},
         2,
         "Another destination has the same colour."},
        {"same tone in two sets, fixed tone of that index", {{A, S, C}, {D, S, F}}, {{kLgLine, 1}}, 0, nullptr},
        {"same tone in two sets, previous tone",
         {{A, S, C}, {D, S, F}},
         {{kLgLine, 20}},
         2,
         "Colour set 1 and 2: tones Normal and Normal have the same colour for \"Previous tone\"."},
        {"both at tone 0, previous tone", {{S, B, C}, {S, E, F}}, {{kLgLine, 20}}, 0, nullptr},
        {"both at tone 0, fixed tone 2",
         {{S, B, C}, {S, E, F}},
         {{kLgLine, 2}},
         2,
         "Colour set 1 and 2: tones Dark 1 and Dark 1 have the same colour for \"Light 1\"."},
        {"twice in one set, next tone over the last two", {{A, S, S}}, {{kLgLine, 21}}, 0, nullptr},
        {"twice in one set, previous tone", {{A, S, S}}, {{kLgLine, 20}}, 2, nullptr},
        {"a tone that is a line colour",
         {{A, kLgLine, C}},
         {{kLgLine, 20}},
         2,
         "Colour set 1 and 0: tone Normal is a line colour."},
        {"no active destination", {{A, S, C}, {D, S, F}}, {}, 0, nullptr},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        cLineColorizeEnhancedValue value;
        for (const auto& tones : c.sets)
            value.AddColorSet(LgSet(tones), cWString());
        for (const auto& [colour, type] : c.destinations)
            value.AddDestination(cDestinationValue(colour, type, 0));
        Filter()->Setting()->SetValue(value);
        ASSERT_NE(Editor(), nullptr);
        EXPECT_EQ(Editor()->WarningIds().size(), c.warnings);
        EXPECT_EQ(Editor()->WarningMessages().size(), c.warnings);
        // The check for an empty list keeps a wrong count from turning into an access past its
        // end; the size comparisons above already report the failure.
        if (c.firstMessage != nullptr && !Editor()->WarningMessages().empty()) {
            EXPECT_EQ(Narrow(Editor()->WarningMessages()[0]), c.firstMessage);
        }
    }
    // The warning button shows its message.
    cLineColorizeEnhancedValue twice;
    // The types differ, 20 and 21, and there are no sets at all, yet both rows still warn: equal
    // destination colours are enough.
    twice.AddDestination(cDestinationValue(kLgLine, 20, 0));
    twice.AddDestination(cDestinationValue(kLgLine, 21, 0));
    Filter()->Setting()->SetValue(twice);
    ASSERT_EQ(Editor()->WarningIds().size(), 2u);
    Click(Editor()->WarningIds()[0]);
    ASSERT_EQ(gLgWarnings.size(), 1u);
    EXPECT_EQ(gLgWarnings[0], "Another destination has the same colour.");
}

TEST_F(LineColorizeEditorTest, EachGestureIsOneHistoryEntryThatUndoTakesBack) {
    const int32_t entries = Entries();
    std::vector<cLineColorizeEnhancedValue> before;
    // Stores the value before the gesture, performs it, then records. The stored value is pushed
    // first, so before.size() equals the number of gestures so far and also the number of new
    // history entries expected. A gesture that made two entries, or none, would fail here.
    auto gesture = [&](const char* what, const std::function<void()>& act) {
        SCOPED_TRACE(what);
        before.push_back(Value());
        act();
        RunIdleCallbacks();
        EXPECT_TRUE(Record());
        EXPECT_EQ(Entries(), entries + int32_t(before.size()));
        ASSERT_NE(Editor(), nullptr);
    };

    gesture("add a set", [&] { Click(Editor()->AddSetId()); });
    ASSERT_EQ(Value().ColorSetCount(), 3);
    EXPECT_EQ(Value().ColorSets()[2].id, 3);
    // A new set gets three tones to match the existing ones, here a dark, a full and a light blue,
    // all opaque.
    EXPECT_EQ(Value().ColorSets()[2].colors, (std::vector<uint32_t>{0xFF00007Fu, 0xFF0000FFu, 0xFF7F7FFFu}));
    EXPECT_EQ(Narrow(Value().ColorSets()[2].name), "Colour set 3");
    EXPECT_EQ(Editor()->SetSwatchIds().size(), 9u);
    // Swatch 6 is the first tone of the third set, after two sets of three.
    EXPECT_EQ(ShownAt(Editor()->SetSwatchIds()[6]), 0x00007Fu);

    gesture("type a range beyond the limit", [&] { TypeInto(Editor()->RangeFieldIds()[0], u"3x00"); });
    // The x is dropped and 300 is held to the upper limit of 255. Had reading stopped at the x,
    // the range would be 3.
    EXPECT_EQ(Value().Destinations()[0].range, 255);
    EXPECT_EQ(Narrow(cAIRequester::GetGadgetText(RowWindow(), Editor()->RangeFieldIds()[0])), "255");

    gesture("type a range", [&] { TypeInto(Editor()->RangeFieldIds()[0], u"40"); });
    EXPECT_EQ(Value().Destinations()[0].range, 40);

    gesture("drag the range", [&] { DragRight(Editor()->RangeDragIds()[0], 48); });
    const int32_t dragged = Value().Destinations()[0].range;
    // The exact distance per pixel is left open; what counts is that the range grew and that the
    // field shows the same number as the value.
    EXPECT_GT(dragged, 40);
    EXPECT_EQ(Narrow(cAIRequester::GetGadgetText(RowWindow(), Editor()->RangeFieldIds()[0])), std::to_string(dragged));

    gesture("untick the destination", [&] { Click(Editor()->DestinationCheckIds()[0]); });
    EXPECT_FALSE(Value().Destinations()[0].active);

    gesture("pick a tone from the screen", [&] {
        cAIRequester* source = Window(900, 640, 60, 40, kLgSourceColor, 100);
        const int32_t x = source->mX + 20;
        const int32_t y = source->mY + 10;
        // Swatch 4 is tone 1 of the second set (1 x 3 + 1). The click starts the screen pick, and
        // the queued press on the other window supplies the colour.
        Click(Editor()->SetSwatchIds()[4], [&] {
            mDisplay->PushMotion(x, y);
            mDisplay->PushButton(nPlatform::kButtonLeft, true, x, y);
            mDisplay->PushButton(nPlatform::kButtonLeft, false, x, y);
        });
    });
    EXPECT_EQ(Value().ColorSets()[1].colors[1], kLgSourceColor);
    EXPECT_EQ(ShownAt(Editor()->SetSwatchIds()[4]), kLgSourceColor & 0xFFFFFFu);

    gesture("add a destination", [&] { Click(Editor()->AddDestinationId()); });
    ASSERT_EQ(Value().DestinationCount(), 2);
    // A new destination starts active, in opaque blue, with the previous tone as its rule and a
    // range of 0.
    EXPECT_EQ(Value().Destinations()[1], cDestinationValue(0xFF0000FFu, 20, 0, true));

    gesture("delete the first set", [&] { Click(Editor()->SetDeleteIds()[0]); });
    ASSERT_EQ(Value().ColorSetCount(), 2);
    EXPECT_EQ(Value().ColorSets()[0].colors[0], kLgGreenDark);
    // Four rows: the green set, the added blue set and two destinations.
    EXPECT_EQ(Editor()->Height(), 80 + 19 * 4);
    // Shows that the last gesture left nothing unrecorded, so the undos below match the gestures
    // one to one.
    EXPECT_FALSE(Record()) << "nothing more changed";

    // Undo takes the gestures back one by one, the rebuilt editor showing each value.
    while (!before.empty()) {
        SCOPED_TRACE(before.size());
        ASSERT_TRUE(mModel->Undo());
        RunIdleCallbacks();
        // The last stored value is the state just before the latest gesture still in effect, so
        // each undo must bring back exactly that one. The first stored value is the start value.
        EXPECT_EQ(Value(), before.back());
        ASSERT_NE(Editor(), nullptr);
        EXPECT_EQ(Editor()->Height(), 80 + 19 * (before.back().ColorSetCount() + before.back().DestinationCount()));
        before.pop_back();
    }
    EXPECT_EQ(Value(), LgStart());
}

// The menus: the tones per set and a destination's tone rule; Escape changes nothing.
TEST_F(LineColorizeEditorTest, MenusChangeTheTonesPerSetAndTheToneRule) {
    // The menu opens with the current entry under the pointer, rows 17 high; row -1 cancels with Escape.
    auto queueChoice = [&](int32_t x, int32_t y, int32_t row) {
        if (row >= 0) {
            for (int32_t i = 0; i < 2; ++i) {
                mDisplay->PushMotion(x + 30, y + row * 17);
                mDisplay->PushButton(nPlatform::kButtonLeft, true, x + 30, y + row * 17);
                mDisplay->PushButton(nPlatform::kButtonLeft, false, x + 30, y + row * 17);
            }
        }
        // Escape follows a choice too, so a menu still open after the clicks ends instead of
        // waiting for input that never comes.
        mDisplay->PushKey(nPlatform::kKeyEscape, true, "\x1b");
        mDisplay->PushKey(nPlatform::kKeyEscape, false);
    };
    auto centre = [&](int32_t id, int32_t* x, int32_t* y) {
        int32_t width = 0;
        int32_t height = 0;
        ASSERT_EQ(cAIRequester::GetGadgetSize(RowWindow(), id, &width, &height), 1);
        ASSERT_EQ(RowWindow()->GadgetToScreen(id, width / 2, height / 2, x, y), 1);
    };
    // The type menu opens on the press: previous tone (row 0, current), then the tones, then the next tone.
    for (const auto& [row, type] : {std::pair{2, 1}, std::pair{-1, 1}, std::pair{4, 21}}) {
        SCOPED_TRACE(row);
        // Input left unread by the previous pass would otherwise reach the next menu and choose or
        // cancel there.
        ResetInputQueue();
        int32_t x = 0;
        int32_t y = 0;
        centre(Editor()->TypeFieldIds()[0], &x, &y);
        const int32_t current = Value().Destinations()[0].type == 1 ? 2 : 0;
        // Clicks are placed relative to the current entry, which opens under the pointer. In the
        // last pass type 1 is current at row 2, so row 4 lies two rows, 34 units, below. A
        // negative difference would be read as a cancel.
        queueChoice(x, y, row < 0 ? row : row - current);
        int32_t width = 0;
        int32_t height = 0;
        cAIRequester::GetGadgetSize(RowWindow(), Editor()->TypeFieldIds()[0], &width, &height);
        // This menu opens on the press, so its input had to be queued before the call.
        PressGadgetAt(RowWindow(), Editor()->TypeFieldIds()[0], width / 2, height / 2);
        RunIdleCallbacks();
        EXPECT_EQ(Value().Destinations()[0].type, type);
    }
    EXPECT_EQ(Label(Editor()->TypeFieldIds()[0]), "Next tone");

    // The tones-per-set menu opens on the release of a click with 3 (row 0) current: 5 is two rows down.
    ResetInputQueue();
    int32_t x = 0;
    int32_t y = 0;
    centre(Editor()->ColorsPerSetFieldId(), &x, &y);
    Click(Editor()->ColorsPerSetFieldId(), [&] { queueChoice(x, y, 2); });
    EXPECT_EQ(Value().ColorsPerSet(), 5);
    // Going from three to five tones keeps the middle one in the middle and repeats the outer
    // ones: one more dark at the start, one more light at the end.
    EXPECT_EQ(Value().ColorSets()[0].colors, (std::vector<uint32_t>{kLgDark, kLgDark, kLgNormal, kLgLight, kLgLight}));
    EXPECT_EQ(Value().Destinations()[0].type, 21) << "the next tone stays the next tone";
    EXPECT_EQ(Editor()->SetSwatchIds().size(), 10u);
    EXPECT_EQ(Label(Editor()->ColorsPerSetFieldId()), "5 tones");

    // The tones per set are not stored, yet a later step taken back keeps the five tones and the destination's rule.
    EXPECT_TRUE(Record());
    const cLineColorizeEnhancedValue five = Value();
    TypeInto(Editor()->RangeFieldIds()[0], u"7");
    RunIdleCallbacks();
    EXPECT_TRUE(Record());
    ASSERT_TRUE(mModel->Undo());
    RunIdleCallbacks();
    EXPECT_EQ(Value(), five);
    ASSERT_NE(Editor(), nullptr);
    EXPECT_EQ(Editor()->SetSwatchIds().size(), 10u);
    ASSERT_TRUE(mModel->Undo());
    RunIdleCallbacks();
    EXPECT_EQ(Value().ColorsPerSet(), 3);
    EXPECT_EQ(Value().ColorSets()[0].colors, (std::vector<uint32_t>{kLgDark, kLgNormal, kLgLight}));
}

} // namespace
