/*
 * Tests the channel range editors end to end: a range parameter is added to the fixture's filter,
 * an editor is made for it, and Build creates its gadgets on the panel. Input then goes in as
 * typed text, drags or raw panel events, and the checks read back the parameter's value, the field
 * texts and the screen pixels. Gadget ids are -1 until Build has run, so input and pixel checks
 * come after it. Tests that need a second editor call Remove and then DeleteParameterGUIs before
 * they build it.
 */
#include "effects/stack_panel/editor_channel_range.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "effects/params/parameter_color.h"
#include "effects/stack_panel/internal/editor_screen_test_support.h"
#include "gui/layout_rect.h"
#include "image/rgba_block.h"

namespace {

using namespace nFilterStack;

// The arguments run in ascending order along the channel, as fractions of its range: 0.2, 0.4,
// 0.6, 0.8 is a band that is full from 0.4 to 0.6 with a soft edge on either side.
cColorChannelRange Band(double s0, double t0, double t1, double s1, bool active = true) {
    cColorChannelRange r;
    r.softnessIn = s0;
    r.toleranceIn = t0;
    r.toleranceOut = t1;
    r.softnessOut = s1;
    r.active = active;
    return r;
}

class ChannelRangeEditorTest : public cEditorScreenTest {
protected:
    // The range is handed to the filter through AddParameter and is not deleted here. The style
    // number decides which editor class is made for it later.
    cParameterColorChannelRange* AddRange(int32_t style, const cColorChannelRange& start, bool notAnimated = false) {
        auto* range = new cParameterColorChannelRange(&mFilter, cWString(u"Key band"), &start, notAnimated, style,
                                                      cWString(u"The band that is keyed out"));
        mFilter.AddParameter(range);
        return range;
    }
    // Replaces mRange, so after a second call the value checks look at the newer range. The editor
    // has no gadgets yet; the test still has to call Build.
    cParameterColorChannelRangeDefaultGUI* AddEditor(int32_t style, const cColorChannelRange& start,
                                                     bool notAnimated = false) {
        mRange = AddRange(style, start, notAnimated);
        return MakeEditor<cParameterColorChannelRangeDefaultGUI>(mRange);
    }

    // The screen colour at a pixel of a gadget.
    uint32_t GadgetPixel(int32_t id, int32_t x, int32_t y) const {
        int32_t sx = 0;
        int32_t sy = 0;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a colour.
        EXPECT_EQ(mPanel->GadgetToScreen(id, x, y, &sx, &sy), 1);
        return Screen(sx, sy);
    }
    cWString FieldText(const cParameterColorChannelRangeDefaultGUI* editor, int32_t position) const {
        return cAIRequester::GetGadgetText(mPanel, editor->FieldId(position));
    }

    // The range of the latest editor; null until a test adds one.
    cParameterColorChannelRange* mRange = nullptr;
};

// Styles 0 and 33 both give the default editor, so the eleven cases cover ten classes.
TEST_F(ChannelRangeEditorTest, TheFactoryPicksTheVariantByEditorStyle) {
    struct cCase {
        int32_t style;
        // A reference, because std::type_info cannot be copied.
        const std::type_info& type;
    } const cases[] = {
        {0, typeid(cParameterColorChannelRangeDefaultGUI)}, {33, typeid(cParameterColorChannelRangeDefaultGUI)},
        {30, typeid(cParameterColorChannelRangeRedGUI)},    {31, typeid(cParameterColorChannelRangeGreenGUI)},
        {32, typeid(cParameterColorChannelRangeBlueGUI)},   {34, typeid(cParameterColorChannelRangeUGUI)},
        {35, typeid(cParameterColorChannelRangeVGUI)},      {36, typeid(cParameterColorChannelRangeSGUI)},
        {37, typeid(cParameterColorChannelRangeHGUI)},      {38, typeid(cParameterColorChannelRangeNoneGUI)},
        {39, typeid(cParameterColorChannelRangeHWheelGUI)},
    };
    for (const cCase& c : cases) {
        cParameterColorChannelRangeDefaultGUI* editor = AddEditor(c.style, Band(0.2, 0.4, 0.6, 0.8));
        // Has to stop the test on null: typeid of a dereferenced null pointer to a polymorphic
        // type throws std::bad_typeid.
        ASSERT_NE(editor, nullptr) << c.style;
        // The pointer has the base type, but typeid on a polymorphic object gives the class the
        // factory really created.
        EXPECT_EQ(typeid(*editor), c.type) << c.style;
    }
}

TEST_F(ChannelRangeEditorTest, TwoRowsShowTheValueWithKeyButtonsAndTakeIdsInOrder) {
    cParameterColorChannelRangeDefaultGUI* editor = AddEditor(0, Band(0.2, 0.4, 0.6, 0.8));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Build(), 38);
    EXPECT_EQ(editor->SeparatorId(), kFirstId);
    EXPECT_EQ(editor->LabelId(), kFirstId + 1);
    EXPECT_EQ(editor->ToggleId(), kFirstId + 2);
    EXPECT_EQ(editor->GraphId(), kFirstId + 3);
    // Fields and jogs alternate, so position 3 takes offsets 10 and 11 and the key buttons start
    // at 12. They use three ids, which leaves 15 as the next free one.
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(editor->FieldId(i), kFirstId + 4 + 2 * i) << i;
        EXPECT_EQ(editor->JogId(i), kFirstId + 5 + 2 * i) << i;
    }
    EXPECT_EQ(editor->PreviousKeyId(), kFirstId + 12);
    EXPECT_EQ(mNextId, kFirstId + 15);

    // The default fields count in 255ths: 0.2 * 255 = 51, 0.4 * 255 = 102, and so on.
    const char16_t* shown[4] = {u"51", u"102", u"153", u"204"};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(FieldText(editor, i), cWString(shown[i])) << i;
    EXPECT_TRUE(mPanel->IsGadgetSelected(editor->ToggleId()));
    EXPECT_EQ(editor->GraphWidth(), cAIRequester::GetGadgetWidth(mPanel, editor->GraphId()));
    // The fields and jogs fill the value area up to 4 units left of column 5.
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    ASSERT_EQ(mPanel->GetGadgetPositionUnits(editor->JogId(3), &x, &y), 0);
    ASSERT_EQ(cAIRequester::GetGadgetSizeUnits(mPanel, editor->JogId(3), &w, nullptr), 0);
    EXPECT_EQ(x + w, Columns()[5] - 3);

    // Removal takes the same ids and height and forgets every gadget.
    EXPECT_EQ(Remove(), 38);
    // The editor's own id is reset, so the lookup of the removed gadget below has to spell out the
    // id the graph had.
    EXPECT_EQ(editor->GraphId(), -1);
    EXPECT_EQ(cAIRequester::FindGadget(mPanel, kFirstId + 3), nullptr);
}

// The dragged handle pushes its softness outwards but never passes the opposite tolerance, so
// softness in <= tolerance in <= tolerance out <= softness out holds after each drag.
TEST_F(ChannelRangeEditorTest, DraggingAHandleMovesItInOrderAndCommitsOnRelease) {
    struct cCase {
        double from;
        double to;
        cColorChannelRange expected;
    } const cases[] = {
        {0.4, 0.3, Band(0.2, 0.3, 0.6, 0.8)}, // tolerance in moves
        {0.4, 0.1, Band(0.1, 0.1, 0.6, 0.8)}, // and pushes softness in along
        {0.4, 0.7, Band(0.2, 0.6, 0.6, 0.8)}, // but stops at tolerance out
        {0.8, 0.5, Band(0.2, 0.4, 0.6, 0.6)}, // softness out stops at tolerance out
        {0.6, 0.9, Band(0.2, 0.4, 0.9, 0.9)}, // tolerance out pushes softness out
        {0.2, 0.05, Band(0.05, 0.4, 0.6, 0.8)},
    };
    for (const cCase& c : cases) {
        mRange = AddRange(0, Band(0.2, 0.4, 0.6, 0.8));
        auto* editor = MakeEditor<cParameterColorChannelRangeDefaultGUI>(mRange);
        ASSERT_NE(editor, nullptr);
        Build();
        const int32_t width = editor->GraphWidth();
        // More than 100 pixels keeps the one pixel tolerance used below under 0.01, well below the
        // smallest movement in the table, 0.1.
        ASSERT_GT(width, 100);
        // Counted after Build, so only edits caused by the drag can satisfy the check below.
        const size_t edits = mFilter.edited.size();
        DragOnGadget(mPanel, editor->GraphId(), int32_t(width * c.from), 5, int32_t(width * c.to + 0.5), 5);
        const cColorChannelRange got = mRange->Value();
        // The mouse can only hit whole pixels: the press is rounded down and the release to the
        // nearest pixel, so a position can be off by a fraction of a pixel.
        const double pixel = 1.0 / width;
        EXPECT_NEAR(got.softnessIn, c.expected.softnessIn, pixel) << c.from << " to " << c.to;
        EXPECT_NEAR(got.toleranceIn, c.expected.toleranceIn, pixel) << c.from << " to " << c.to;
        EXPECT_NEAR(got.toleranceOut, c.expected.toleranceOut, pixel) << c.from << " to " << c.to;
        EXPECT_NEAR(got.softnessOut, c.expected.softnessOut, pixel) << c.from << " to " << c.to;
        EXPECT_GT(mFilter.edited.size(), edits);
        // The picked handle is static and shared by the editors of the default family, so a handle
        // left set after the release would carry over into the next editor.
        EXPECT_EQ(cParameterColorChannelRangeDefaultGUI::PickedHandle(), kChannelNoHandle);
        Remove();
        mGroup.DeleteParameterGUIs();
    }
}

TEST_F(ChannelRangeEditorTest, TypedFieldsReachTheParameterInTheirUnits) {
    cParameterColorChannelRangeDefaultGUI* editor = AddEditor(0, Band(0.2, 0.4, 0.6, 0.8));
    ASSERT_NE(editor, nullptr);
    Build();
    const int32_t changesBefore = mGroup.parameterChanges;
    TypeInto(mPanel, editor->FieldId(kChannelToleranceIn), u"1x2a8"); // the letters never reach the field
    EXPECT_DOUBLE_EQ(mRange->Value().toleranceIn, 128.0 / 255.0);
    EXPECT_EQ(FieldText(editor, kChannelToleranceIn), cWString(u"128"));
    EXPECT_GT(mGroup.parameterChanges, changesBefore);
    EXPECT_EQ(mFilter.edited.back(), mRange);

    // 200 / 255 is about 0.78, beyond tolerance out at 0.6. The value is clamped and the field is
    // rewritten to match: 0.6 * 255 = 153.
    TypeInto(mPanel, editor->FieldId(kChannelToleranceIn), u"200"); // stops at tolerance out
    EXPECT_DOUBLE_EQ(mRange->Value().toleranceIn, 0.6);
    EXPECT_EQ(FieldText(editor, kChannelToleranceIn), cWString(u"153"));

    // Signs and fractions are accepted, and positions are not cut off at zero: -25.5 / 255 = -0.1.
    TypeInto(mPanel, editor->FieldId(kChannelSoftnessIn), u"-25.5");
    EXPECT_DOUBLE_EQ(mRange->Value().softnessIn, -0.1);

    // Hues are typed in 359ths of a turn; a full turn shows as 0.
    Remove();
    mGroup.DeleteParameterGUIs();
    cParameterColorChannelRangeDefaultGUI* hue = AddEditor(37, Band(0.2, 0.4, 0.6, 0.8));
    ASSERT_NE(hue, nullptr);
    Build();
    // 359 / 359 = 1.0 lies beyond softness out at 0.8, yet it is taken in full: a softness does
    // not stop a tolerance that moves outwards.
    TypeInto(mPanel, hue->FieldId(kChannelToleranceOut), u"359");
    EXPECT_DOUBLE_EQ(mRange->Value().toleranceOut, 1.0);
    EXPECT_EQ(FieldText(hue, kChannelToleranceOut), cWString(u"0"));
    TypeInto(mPanel, hue->FieldId(kChannelToleranceIn), u"180");
    EXPECT_DOUBLE_EQ(mRange->Value().toleranceIn, 180.0 / 359.0);
    EXPECT_EQ(FieldText(hue, kChannelToleranceIn), cWString(u"180"));
}

// Event 200 presses the jog, 212 carries its steps and 201 releases it. Each step is worth 0.01 of
// the channel, not one unit of the field.
TEST_F(ChannelRangeEditorTest, JogStepsPreviewAndTheReleaseCommits) {
    cParameterColorChannelRangeDefaultGUI* editor = AddEditor(0, Band(0.2, 0.4, 0.6, 0.8));
    ASSERT_NE(editor, nullptr);
    Build();
    cAIPointerEvent event;
    event.gadget = editor->JogId(kChannelSoftnessOut);
    mPanel->SendEvent(200, &event);
    event.value = 5;
    mPanel->SendEvent(212, &event);
    EXPECT_DOUBLE_EQ(mRange->Value().softnessOut, 0.8); // not committed yet
    // 0.8 plus five steps is 0.85, and 0.85 * 255 = 216.75; the field drops the fraction.
    EXPECT_EQ(FieldText(editor, kChannelSoftnessOut), cWString(u"216"));
    mPanel->SendEvent(201, &event);
    // The record still holds the value 5 at the release, but the steps are not added a second
    // time. The small tolerance allows for floating point rounding.
    EXPECT_NEAR(mRange->Value().softnessOut, 0.85, 1e-12);
}

TEST_F(ChannelRangeEditorTest, ADisabledRangeIsDarkenedPicksNoHandleButJogsStillWork) {
    cParameterColorChannelRangeDefaultGUI* editor = AddEditor(0, Band(0.2, 0.4, 0.6, 0.8));
    ASSERT_NE(editor, nullptr);
    Build();
    const int32_t width = editor->GraphWidth();
    // Near the right end, past softness out at 0.8, the bare ramp shows without a handle bar. It
    // is grey, so comparing the lowest byte is enough to tell that it got darker.
    const uint32_t litRamp = Rgb(GadgetPixel(editor->GraphId(), width - 3, 8));
    // The column of softness in, where the enabled graph draws a yellow bar.
    EXPECT_EQ(Rgb(GadgetPixel(editor->GraphId(), int32_t(width * 0.2), 8)), 0xFFFF00u);

    // The toggle turns the range off through the parameter.
    ReleaseGadget(mPanel, editor->ToggleId());
    EXPECT_FALSE(mRange->Value().active);
    EXPECT_FALSE(mPanel->IsGadgetSelected(editor->ToggleId()));
    const uint32_t darkRamp = Rgb(GadgetPixel(editor->GraphId(), width - 3, 8));
    EXPECT_LT(darkRamp & 0xFF, litRamp & 0xFF);
    EXPECT_NE(Rgb(GadgetPixel(editor->GraphId(), int32_t(width * 0.2), 8)), 0xFFFF00u);

    // A drag on the graph changes nothing.
    DragOnGadget(mPanel, editor->GraphId(), int32_t(width * 0.4), 5, int32_t(width * 0.1), 5);
    // With the range enabled the same drag would have moved both tolerance in and softness in to
    // 0.1.
    EXPECT_EQ(mRange->Value(), Band(0.2, 0.4, 0.6, 0.8, false));
    EXPECT_EQ(cParameterColorChannelRangeDefaultGUI::PickedHandle(), kChannelNoHandle);

    // The jogs still step the values.
    cAIPointerEvent event;
    event.gadget = editor->JogId(kChannelSoftnessIn);
    mPanel->SendEvent(200, &event);
    event.value = -10;
    mPanel->SendEvent(212, &event);
    mPanel->SendEvent(201, &event);
    EXPECT_NEAR(mRange->Value().softnessIn, 0.1, 1e-12);
}

// The panel hands its other events to every editor with records of their own: a new bounds record is not a pointer
// record, whatever its fields would read as there (here a height whose bytes make a huge pointer position).
TEST_F(ChannelRangeEditorTest, EventsOfOtherKindsAreNotReadAsPointerEvents) {
    cParameterColorChannelRangeDefaultGUI* editor = AddEditor(0, Band(0.2, 0.4, 0.6, 0.8));
    ASSERT_NE(editor, nullptr);
    Build();
    const size_t edits = mFilter.edited.size();
    cAILayoutRect bounds(0, 0, 0, int32_t(0xFFE00000u), 0);
    // The record arrives as a void pointer, so the event code is the only thing that tells the
    // handler what it points to. The code has to be checked before the record is read.
    for (uint32_t code : {105u, 122u, 160u})
        editor->HandleEvent(mPanel, code, &bounds);
    EXPECT_EQ(mRange->Value(), Band(0.2, 0.4, 0.6, 0.8));
    EXPECT_EQ(mFilter.edited.size(), edits);
}

TEST_F(ChannelRangeEditorTest, AChangeOfTheParameterRedrawsTheGraphAndTheFields) {
    cParameterColorChannelRangeDefaultGUI* editor = AddEditor(30, Band(0.2, 0.4, 0.6, 0.8));
    ASSERT_NE(editor, nullptr);
    Build();
    const int32_t width = editor->GraphWidth();
    // A tenth of the width lies left of softness in at 0.2, so the ramp shows there until the band
    // is moved onto it.
    const int32_t probe = int32_t(width * 0.1);
    // The red ramp under the band.
    const uint32_t before = Rgb(GadgetPixel(editor->GraphId(), probe, 8));
    EXPECT_EQ(before & 0x00FFFF, 0u);
    EXPECT_GT(before >> 16, 0u);

    // A script moves softness in onto the probe: the yellow bar follows.
    mRange->SetValue(Band(0.1, 0.4, 0.6, 0.8));
    EXPECT_EQ(Rgb(GadgetPixel(editor->GraphId(), probe, 8)), 0xFFFF00u);
    // 0.1 * 255 = 25.5, shown without its fraction.
    EXPECT_EQ(FieldText(editor, kChannelSoftnessIn), cWString(u"25"));
    EXPECT_GT(mGroup.modifications, 0);
}

TEST_F(ChannelRangeEditorTest, TheKeyButtonStoresAKeyOfTheRange) {
    cParameterColorChannelRangeDefaultGUI* editor = AddEditor(0, Band(0.2, 0.4, 0.6, 0.8));
    ASSERT_NE(editor, nullptr);
    Build();
    ASSERT_NE(editor->KeyId(), -1);
    EXPECT_EQ(mRange->KeyState(), kKeyStateNone);
    ReleaseGadget(mPanel, editor->KeyId());
    EXPECT_EQ(mRange->KeyState(), kKeyStateAtKey);
    // The four positions have a key track each, and one press of the button stores a key in all
    // four.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(mFilter.KeyList()->KeyCount(mRange->KeyTrackIds()[i]), 1) << i;
    EXPECT_TRUE(mPanel->IsGadgetSelected(editor->KeyId()));

    // Not animated: no key buttons and no ids for them.
    Remove();
    mGroup.DeleteParameterGUIs();
    cParameterColorChannelRangeDefaultGUI* fixed = AddEditor(0, Band(0.2, 0.4, 0.6, 0.8), true);
    ASSERT_NE(fixed, nullptr);
    Build();
    EXPECT_EQ(fixed->KeyId(), -1);
    // Three fewer ids than the animated editor, which ends at 15.
    EXPECT_EQ(mNextId, kFirstId + 12);
}

TEST_F(ChannelRangeEditorTest, TheNoneVariantTakesNothingButStillTellsTheGroup) {
    cParameterColorChannelRangeDefaultGUI* editor = AddEditor(38, Band(0.2, 0.4, 0.6, 0.8));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Build(), 0);
    EXPECT_EQ(mNextId, kFirstId);
    EXPECT_EQ(editor->GraphId(), -1);
    // Taken after Build, so the increase has to come from SetValue. The variant has no gadgets to
    // refresh but must still pass the change on.
    const int32_t before = mGroup.modifications;
    mRange->SetValue(Band(0.1, 0.4, 0.6, 0.8));
    EXPECT_GT(mGroup.modifications, before);
    EXPECT_EQ(Remove(), 0);
}

TEST_F(ChannelRangeEditorTest, TheHueWheelShowsTheBandAndTypedHuesCommit) {
    // Both tolerances are at a quarter turn, so their spokes fall on the same line. On the wheel
    // of 81 pixels the centre is at 40, and the pixel checked below is 20 above it.
    cParameterColorChannelRangeDefaultGUI* editor = AddEditor(39, Band(0.0, 0.25, 0.25, 0.5));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Build(), 102);
    EXPECT_EQ(editor->GraphWidth(), 81);
    // The wheel layout has fields only, so the jog ids stay at -1.
    EXPECT_EQ(editor->JogId(0), -1);
    EXPECT_EQ(cAIRequester::FindGadget(mPanel, editor->FieldId(3))->mLabel, cWString(u"Softness Out"));
    // The tolerances' spoke straight up from the centre.
    EXPECT_EQ(Rgb(GadgetPixel(editor->GraphId(), 40, 20)), 0xFFFFFFu);
    // 0.25 * 359 = 89.75, shown as 89.
    EXPECT_EQ(FieldText(editor, kChannelToleranceIn), cWString(u"89"));

    // Fractions count when typed, though they are not displayed: 269.25 / 359 = 0.75.
    TypeInto(mPanel, editor->FieldId(kChannelSoftnessOut), u"269.25");
    EXPECT_DOUBLE_EQ(mRange->Value().softnessOut, 0.75);

    // A drag on the wheel only previews: the parameter keeps its value.
    const cColorChannelRange before = mRange->Value();
    // Unlike on the linear graph, the release does not commit here; of the two inputs tried on the
    // wheel, only the typed field changes the parameter.
    DragOnGadget(mPanel, editor->GraphId(), 60, 40, 40, 20);
    EXPECT_EQ(mRange->Value(), before);
}

} // namespace
