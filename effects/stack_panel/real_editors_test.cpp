// The real-number editors (default and percent), the slider editors with their colour ramps and the editors of a real
// with a variation, each made by the editor factory for a real parameter and built in a window of the headless
// screen: typed and dragged values reach the parameter once per gesture and clamped to its range, the key button
// sets and removes a key, and the window shows what the parameter holds (pixels of the field, the ramp, the buttons).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "effects/params/parameter_double.h"
#include "effects/stack_panel/filter_rows.h"
#include "effects/stack_panel/internal/editor_screen_test_support.h"
#include "effects/stack_panel/internal/screen_click_test_support.h"
#include "effects/stack_panel/number_editors.h"
#include "effects/stack_panel/slider_editors.h"
#include "effects/stack_panel/variation_editors.h"
#include "effects/values/profile.h"
#include "foundation/user_interaction.h"
#include "gui/modal_loop.h"
#include "gui/scroller.h"
#include "image/rgba_block.h"

namespace {

using namespace nFilterStack;

std::string RealNarrow(const cWString& text) {
    std::string narrow;
    for (char16_t c : text.View())
        narrow.push_back(char(c));
    return narrow;
}

int64_t cEditorTestGroupEvents(cAIRequester* requester, uint32_t code, void* data) {
    auto* group = static_cast<cEditorTestGroup*>(requester->mUserData);
    return group != nullptr ? group->HandleEvent(requester, code, data) : 1;
}

// Steps run while the amount request waits: the dialog's field gets the text, then OK or Cancel is released.
const char16_t* gAmountText = nullptr;
bool gAmountOk = true;
int32_t gAmountRequests = 0;
std::string gAmountTitle;
int32_t gAmountIdle = 0;
void AnswerAmountRequest(void*) {
    cAIRequester* dialog = FindModalRequester();
    if (dialog == nullptr)
        return;
    if (++gAmountIdle > 20000) {
        cAIRequester::Delete(dialog);
        return;
    }
    ++gAmountRequests;
    if (const cAIButton* title = cAIRequester::FindGadget(dialog, cAIRequester::kTitleGadget))
        gAmountTitle = RealNarrow(title->mLabel);
    if (gAmountText != nullptr)
        cAIRequester::SetStringGadgetText(dialog, 100, cWString(gAmountText));
    cAIPointerEvent event;
    event.gadget = gAmountOk ? 102 : 103;
    dialog->SendEvent(201, &event);
}

// A drag as a user makes it: the toolkit's drag loops report each turn to the window (a value poll of a jog, a move
// of a slider); the first turn gets the pointer moved, a later one the button released.
struct cGestureScript {
    nPlatform::cHeadlessDisplay* display = nullptr;
    int32_t toX = 0;
    int32_t toY = 0;
    int32_t turns = 0;
    bool escape = false; // Escape instead of the release
};
cGestureScript gGesture;

int64_t DriveGesture(cAIRequester* requester, uint32_t code, void* data) {
    const int64_t answer = cEditorTestGroupEvents(requester, code, data);
    if (gGesture.display != nullptr && (code == 216 || code == 213)) {
        if (gGesture.turns == 0)
            gGesture.display->PushMotion(gGesture.toX, gGesture.toY);
        else if (gGesture.turns == 1 && gGesture.escape)
            gGesture.display->PushKey(0xff1b, true, "\x1b");
        else if (gGesture.turns == 1)
            gGesture.display->PushButton(nPlatform::kButtonLeft, false, gGesture.toX, gGesture.toY);
        ++gGesture.turns;
    }
    return answer;
}

class RealEditorsTest : public cEditorScreenTest {
protected:
    static constexpr int32_t kWideWidth = 600;
    static constexpr int32_t kWideX = 10;
    static constexpr int32_t kWideY = 300;

    void SetUp() override {
        cEditorScreenTest::SetUp();
        SetUiScale(1);
        ASSERT_TRUE(mDisplay->ResizeFrameBuffer(800, 600));
        ASSERT_EQ(DisplayResized(mRecord), 1);
        mWide = Window(kWideX, kWideY, kWideWidth, 60, kBackground);
        mWide->mEventCallback = DriveGesture;
        gGesture = {};
        mWide->mInputHandler = cAIRequester::DispatchInput;
        mWide->mUserData = &mGroup;
        gAmountText = nullptr;
        gAmountOk = true;
        gAmountRequests = 0;
        gAmountIdle = 0;
        AddIdleCallback(cCallbackFunctor{AnswerAmountRequest, nullptr, nullptr}, true);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{AnswerAmountRequest, nullptr, nullptr});
        if (mWideBuilt)
            RemoveWide();
        cEditorScreenTest::TearDown();
    }

    // The panel's columns for the wide window, as the effect-stack panel sets them.
    void WideColumns(nHierarchicalGUI::cGUIContext& context) const {
        std::vector<int32_t> columns{0, 20, 44, 132, 288, kWideWidth - 64, kWideWidth - 60};
        context.SetColumns(columns);
    }
    // The factory's editor for the parameter, built alone in the wide window.
    template <class tEditor> tEditor* BuildWide(cParameter* parameter) {
        nHierarchicalGUI::cGUILine* made = MakeParameterGUI(&mGroup, parameter);
        auto* editor = dynamic_cast<tEditor*>(made);
        EXPECT_NE(editor, nullptr);
        if (editor == nullptr) {
            delete made;
            return nullptr;
        }
        mGroup.AddLine(editor, false);
        nHierarchicalGUI::cGUIContext context(mWide, kFirstId, 0);
        WideColumns(context);
        mGroup.CreateGadgets(context);
        mWideBuilt = true;
        mWideIds = context.GadgetId() - kFirstId;
        mWideHeight = context.Y();
        return editor;
    }
    void RemoveWide() {
        nHierarchicalGUI::cGUIContext context(mWide, kFirstId, 0);
        WideColumns(context);
        mGroup.RemoveGadgets(context);
        mWideBuilt = false;
    }
    void Drop() {
        if (mWideBuilt)
            RemoveWide();
        mGroup.DeleteParameterGUIs();
    }

    std::string Text(int32_t id) const { return RealNarrow(cAIRequester::GetGadgetText(mWide, id)); }
    // The screen colour (0xRRGGBB) at a pixel of a gadget.
    uint32_t Pixel(int32_t id, int32_t x, int32_t y) const {
        int32_t sx = 0;
        int32_t sy = 0;
        EXPECT_EQ(mWide->GadgetToScreen(id, x, y, &sx, &sy), 1);
        return Screen(sx, sy);
    }
    // Every screen pixel of a gadget, row by row.
    std::vector<uint32_t> Pixels(int32_t id) const {
        const cAIButton* gadget = cAIRequester::FindGadget(mWide, id);
        std::vector<uint32_t> pixels;
        if (gadget == nullptr)
            return pixels;
        for (int32_t y = 0; y <= gadget->mY2 - gadget->mY1; ++y)
            for (int32_t x = 0; x <= gadget->mX2 - gadget->mX1; ++x)
                pixels.push_back(Pixel(id, x, y));
        return pixels;
    }
    int32_t GadgetWidth(int32_t id) const {
        const cAIButton* gadget = cAIRequester::FindGadget(mWide, id);
        return gadget != nullptr ? gadget->mX2 - gadget->mX1 + 1 : 0;
    }
    int32_t GadgetHeight(int32_t id) const {
        const cAIButton* gadget = cAIRequester::FindGadget(mWide, id);
        return gadget != nullptr ? gadget->mY2 - gadget->mY1 + 1 : 0;
    }
    int32_t SliderPosition(int32_t id) const {
        int32_t total = 0;
        int32_t visible = 0;
        int32_t position = 0;
        mWide->GetScrollerValues(id, &total, &visible, &position);
        return position;
    }
    int32_t SliderTotal(int32_t id) const {
        int32_t total = 0;
        int32_t visible = 0;
        int32_t position = 0;
        mWide->GetScrollerValues(id, &total, &visible, &position);
        return total;
    }
    // What reached the filter and the group so far: one gesture adds one of each.
    struct cReached {
        size_t edits;
        int32_t changes;
    };
    cReached Reached() const { return {mFilter.edited.size(), mGroup.parameterChanges}; }
    void ExpectOneStep(const cReached& before, const char* gesture) const {
        EXPECT_EQ(mFilter.edited.size(), before.edits + 1) << gesture << ": one edit of the filter";
        EXPECT_EQ(mGroup.parameterChanges, before.changes + 1) << gesture << ": one change reaches the panel";
    }

    // A drag with the left button on a gadget from one point to another (gadget pixels), pressed as a user presses
    // it: a slider's knob jumps to the press and follows the pointer, a jog steps with the pointer's moves.
    void Drag(int32_t id, int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool escape = false) {
        int32_t fromX = 0;
        int32_t fromY = 0;
        ASSERT_EQ(mWide->GadgetToScreen(id, x0, y0, &fromX, &fromY), 1);
        gGesture = {};
        ASSERT_EQ(mWide->GadgetToScreen(id, x1, y1, &gGesture.toX, &gGesture.toY), 1);
        cAIButton* gadget = cAIRequester::FindGadget(mWide, id);
        ASSERT_NE(gadget, nullptr);
        sClock += 100000;
        mDisplay->UseManualClock(sClock);
        mDisplay->PushMotion(fromX, fromY);
        mDisplay->PushButton(nPlatform::kButtonLeft, true, fromX, fromY);
        for (int32_t i = 0; i < 100 && PollInput(0) != kPollLeftPressed; ++i) {
        }
        ASSERT_EQ(GetInputState().leftDown, 1);
        gGesture.display = mDisplay;
        gGesture.escape = escape;
        HandleGadgetPress(mWide, gadget, kGadgetPressLeft);
        gGesture.display = nullptr;
        if (escape)
            mDisplay->PushButton(nPlatform::kButtonLeft, false, gGesture.toX, gGesture.toY);
        for (int32_t i = 0; i < 100 && PollInput(0) != kPollNothing; ++i) {
        }
        EXPECT_GE(gGesture.turns, 2) << "the drag moved and ended";
        EXPECT_EQ(GetInputState().leftDown, 0);
    }

    cAIRequester* mWide = nullptr;
    bool mWideBuilt = false;
    int32_t mWideIds = 0;
    int32_t mWideHeight = 0;
};

cParameterBoundedDouble* AddReal(nParameterTest::cTestFilter& filter, int32_t style, double value, double minimum,
                                 double maximum, double step = 0.1, const char16_t* unit = u"px") {
    auto* real = new cParameterBoundedDouble(&filter, cWString(u"Amount"), value, minimum, maximum, false, 0, style,
                                             cWString(u"How much"), cWString(unit), step);
    filter.AddParameter(real);
    return real;
}

cParameterBoundedDoubleVariation* AddVariation(nParameterTest::cTestFilter& filter, int32_t style,
                                               cDoubleVariation value) {
    auto* variation = new cParameterBoundedDoubleVariation(&filter, cWString(u"Speed"), value, 0.0, 100.0, false, 0,
                                                           style, cWString(u"How fast"), cWString(u"px"));
    filter.AddParameter(variation);
    return variation;
}

// ---- The number row: default and percent ---------------------------------------------------------------------------

TEST_F(RealEditorsTest, NumberRowsTypeDragClampKeyAndShowTheValue) {
    struct cCase {
        const char* what;
        int32_t style;
        const std::type_info& type;
        double start;
        const char* shownAtStart;
        const char16_t* typed;
        double stored;
        const char* shownAfter;
        const char16_t* outOfRange;
        double clamped;
        const char* clampedText;
        int32_t dragPixels; // to the right of the press; the jog takes one step per 4 pixels
        double afterDrag;
    } const cases[] = {
        {"default", 0, typeid(cParameterDoubleDefaultGUI), 3.0, "3", u"4x.5", 4.5, "4.5", u"25", 10.0, "10", -12, 9.7},
        {"default, drag down", 7, typeid(cParameterDoubleDefaultGUI), 3.0, "3", u"abc", 0.0, "0", u"-3", 0.0, "0", 12,
         0.3},
        {"percent", 5, typeid(cParameterDoublePercentGUI), 0.025, "2.5", u"50", 0.5, "50", u"2000", 10.0, "1000", -40,
         9.9},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        cParameterBoundedDouble* real = AddReal(mFilter, c.style, c.start, 0.0, 10.0);
        auto* editor = BuildWide<cParameterDoubleDefaultGUI>(real);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(typeid(*editor), c.type);
        EXPECT_EQ(mWideHeight, kEditorLineHeight);
        const int32_t text = editor->Ids().text;
        EXPECT_EQ(Text(text), c.shownAtStart);
        const std::vector<uint32_t> startPixels = Pixels(text);

        cReached before = Reached();
        TypeInto(mWide, text, c.typed);
        EXPECT_NEAR(real->Value(), c.stored, 1e-9);
        EXPECT_EQ(Text(text), c.shownAfter);
        ExpectOneStep(before, "typing");
        EXPECT_NE(Pixels(text), startPixels) << "the field shows the new number";

        TypeInto(mWide, text, c.outOfRange);
        EXPECT_NEAR(real->Value(), c.clamped, 1e-9);
        EXPECT_EQ(Text(text), c.clampedText);

        // A drag of the jog gadget: one change at the release, clamped.
        before = Reached();
        const int32_t jogHeight = GadgetHeight(editor->Ids().jog);
        Drag(editor->Ids().jog, 10, jogHeight / 2, 10 + c.dragPixels, jogHeight / 2);
        EXPECT_NEAR(real->Value(), c.afterDrag, 1e-9);
        ExpectOneStep(before, "the jog drag");

        // Escape during a drag takes its steps back: the value stays.
        const std::string shownBefore = Text(text);
        Drag(editor->Ids().jog, 10, jogHeight / 2, 10 + c.dragPixels, jogHeight / 2, true);
        EXPECT_NEAR(real->Value(), c.afterDrag, 1e-9);
        EXPECT_EQ(Text(text), shownBefore);

        // The key button sets a key at the current time and takes it away again.
        ReleaseGadget(mWide, editor->KeyId());
        EXPECT_EQ(real->KeyCount(), 1);
        EXPECT_TRUE(mWide->IsGadgetSelected(editor->KeyId()));
        ReleaseGadget(mWide, editor->KeyId());
        EXPECT_EQ(real->KeyCount(), 0);

        // Back to the start value from outside: the field shows exactly what it showed at first.
        real->SetValue(c.start);
        EXPECT_EQ(Text(text), c.shownAtStart);
        EXPECT_EQ(Pixels(text), startPixels);
        Drop();
    }
}

// ---- The sliders --------------------------------------------------------------------------------------------------

constexpr uint32_t kNoRamp = 0xffffffffu;

TEST_F(RealEditorsTest, SlidersTypeDragClampKeyAndDrawTheirRamps) {
    struct cCase {
        int32_t style;
        const std::type_info& type;
        const char* caption; // null: the parameter's name
        uint32_t left;       // the ramp's colour at its left and right ends (upper part for the two-colour ramps)
        uint32_t right;
        bool twoColour;
    } const cases[] = {
        {6, typeid(cParameterDoubleSliderGUI), nullptr, kNoRamp, kNoRamp, false},
        {9, typeid(cParameterDoubleSliderTemperatureGUI), "T", 0xff8000, 0x0080ff, false},
        {10, typeid(cParameterDoubleSliderMagentaGUI), "M", 0x42ff42, 0xc003c0, false},
        {11, typeid(cParameterDoubleSliderLumaGUI), "L", 0x000000, 0xffffff, false},
        {12, typeid(cParameterDoubleSliderRedGUI), "R", 0x00ffff, 0xff0000, false},
        {13, typeid(cParameterDoubleSliderGreenGUI), "G", 0xff00ff, 0x00ff00, false},
        {14, typeid(cParameterDoubleSliderBlueGUI), "B", 0xffff00, 0x0000ff, false},
        {15, typeid(cParameterDoubleSliderAlphaGUI), "A", 0x000000, 0xffffff, false},
        {16, typeid(cParameterDoubleSliderRedToGreenGUI), nullptr, 0xff0000, 0x00ff00, true},
        {17, typeid(cParameterDoubleSliderGreenToBlueGUI), nullptr, 0x00ff00, 0x0000ff, true},
        {18, typeid(cParameterDoubleSliderBlueToRedGUI), nullptr, 0x0000ff, 0xff0000, true},
        {19, typeid(cParameterDoubleSliderRedToYellowGUI), nullptr, 0xff0000, 0xffff00, true},
        {20, typeid(cParameterDoubleSliderYellowToGreenGUI), nullptr, 0xffff00, 0x00ff00, true},
        {21, typeid(cParameterDoubleSliderGreenToCyanGUI), nullptr, 0x00ff00, 0x00ffff, true},
        {22, typeid(cParameterDoubleSliderCyanToBlueGUI), nullptr, 0x00ffff, 0x0000ff, true},
        {23, typeid(cParameterDoubleSliderBlueToMagentaGUI), nullptr, 0x0000ff, 0xff00ff, true},
        {24, typeid(cParameterDoubleSliderMagentaToRedGUI), nullptr, 0xff00ff, 0xff0000, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.style);
        cParameterBoundedDouble* real = AddReal(mFilter, c.style, 0.5, 0.0, 1.0, 0.1, u"");
        auto* editor = BuildWide<cParameterDoubleSliderGUI>(real);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(typeid(*editor), c.type);
        EXPECT_EQ(RealNarrow(editor->Caption()), c.caption != nullptr ? c.caption : "Amount");
        // Separator, label, slider, field and the three key buttons, one line.
        EXPECT_EQ(mWideIds, 7);
        EXPECT_EQ(mWideHeight, kEditorLineHeight);
        EXPECT_EQ(editor->SliderId(), editor->LabelId() + 1);
        EXPECT_EQ(editor->TextId(), editor->SliderId() + 1);
        EXPECT_EQ(editor->LabelRect().width, c.twoColour ? 132 - 4 - 20 + 1 : kEditorControlHeight);
        EXPECT_EQ(editor->SliderRect().x, editor->LabelRect().x + editor->LabelRect().width + 3);
        EXPECT_EQ(editor->SliderRect().x + editor->SliderRect().width - 1, editor->TextRect().x - 4);
        // 0.5 is 128 of 255; the slider has 256 positions over [0, 1].
        const int32_t text = editor->TextId();
        const int32_t slider = editor->SliderId();
        EXPECT_EQ(Text(text), "128");
        EXPECT_EQ(SliderTotal(slider), 256);
        EXPECT_EQ(SliderPosition(slider), 128);

        // The ramp behind the slider: the colour of each end (the knob sits in the middle); for a two-colour ramp
        // its upper part left of the value in the left colour, right of it in the right colour.
        int32_t trackX = 0;
        int32_t trackY = 0;
        int32_t trackWidth = 0;
        int32_t trackHeight = 0;
        ASSERT_EQ(cAIRequester::GetScrollAreaOffset(mWide, slider, &trackX, &trackY, &trackWidth, &trackHeight), 0);
        ASSERT_GT(trackWidth, 100);
        const int32_t probeY = trackY + 1;
        const uint32_t leftEnd = Pixel(slider, trackX + 2, probeY);
        const uint32_t rightEnd = Pixel(slider, trackX + trackWidth - 3, probeY);
        auto near = [](uint32_t a, uint32_t b) {
            for (int32_t shift : {0, 8, 16})
                if (std::abs(int32_t((a >> shift) & 0xff) - int32_t((b >> shift) & 0xff)) > 4)
                    return false;
            return true;
        };
        if (c.left == kNoRamp) {
            EXPECT_EQ(editor->RampImage(), nullptr);
            EXPECT_EQ(leftEnd, rightEnd) << "a plain slider has an even track";
        } else {
            ASSERT_NE(editor->RampImage(), nullptr);
            EXPECT_EQ(editor->RampImage()->Width(), trackWidth);
            EXPECT_EQ(editor->RampImage()->Height(), trackHeight);
            EXPECT_EQ(editor->RampImage()->Row(0)[0], ArgbPixel(0xff000000u | c.left));
            EXPECT_TRUE(near(leftEnd, c.left)) << std::hex << leftEnd << " " << c.left;
            // The gradient's last column stops one 256th of the way short of the right colour.
            EXPECT_TRUE(near(rightEnd, c.right)) << std::hex << rightEnd << " " << c.right;
        }
        if (c.twoColour) {
            // The lower rows keep the hue ramp: at the left end it is the left colour's hue.
            EXPECT_TRUE(near(Pixel(slider, trackX + 2, trackY + trackHeight - 2), c.left));
        }
        const std::vector<uint32_t> startPixels = Pixels(slider);

        // Typing 300 stores the maximum and shows 255; typing 64 stores 64/255.
        cReached before = Reached();
        TypeInto(mWide, text, u"64");
        EXPECT_NEAR(real->Value(), 64.0 / 255.0, 1e-12);
        EXPECT_EQ(Text(text), "64");
        EXPECT_EQ(SliderPosition(slider), 64);
        ExpectOneStep(before, "typing");
        TypeInto(mWide, text, u"300");
        EXPECT_DOUBLE_EQ(real->Value(), 1.0);
        EXPECT_EQ(Text(text), "255");
        TypeInto(mWide, text, u"-7x");
        EXPECT_DOUBLE_EQ(real->Value(), 0.0);
        EXPECT_EQ(Text(text), "0");
        EXPECT_NE(Pixels(slider), startPixels) << "the knob moved";

        // A drag of the knob from the left end to three quarters: one change, at the release.
        before = Reached();
        const int32_t height = GadgetHeight(slider);
        Drag(slider, trackX + 1, height / 2, trackX + trackWidth * 3 / 4, height / 2);
        EXPECT_NEAR(real->Value(), 0.75, 0.02);
        EXPECT_EQ(Text(text), std::to_string(cParameterDoubleSliderGUI::RoundTo255(real->Value())));
        ExpectOneStep(before, "the slider drag");
        if (c.twoColour) {
            // The split follows the value: left of three quarters now shows the left colour.
            EXPECT_EQ(Pixel(slider, trackX + trackWidth * 2 / 3, probeY), c.left);
            EXPECT_TRUE(near(Pixel(slider, trackX + trackWidth - 3, probeY), c.right));
        }

        ReleaseGadget(mWide, editor->KeyId());
        EXPECT_EQ(real->KeyCount(), 1);
        ReleaseGadget(mWide, editor->KeyId());
        EXPECT_EQ(real->KeyCount(), 0);

        // The start value again from outside: the slider looks as it did.
        real->SetValue(0.5);
        EXPECT_EQ(Text(text), "128");
        EXPECT_EQ(Pixels(slider), startPixels);
        Drop();
    }
}

TEST_F(RealEditorsTest, SliderValuesRoundToSteps255AndFollowTheRange) {
    struct cCase {
        double value;
        int32_t rounded;
    } const rounding[] = {{0.5, 128}, {0.0004, 0}, {-0.5, -128}, {1.0, 255}, {-0.0009, 0}, {0.002, 1}, {-1.0, -255}};
    for (const auto& r : rounding)
        EXPECT_EQ(cParameterDoubleSliderGUI::RoundTo255(r.value), r.rounded) << r.value;

    struct cRange {
        const char* what;
        bool bounded;
        double minimum, maximum, value;
        int32_t total, position;
    } const ranges[] = {
        {"unbounded: -1 to 1", false, 0, 0, 0.0, 511, 255},
        {"bounded 0 to 2", true, 0.0, 2.0, 1.0, 511, 255},
        {"bounded -1 to 1 at -0.5", true, -1.0, 1.0, -0.5, 511, 127},
    };
    for (const cRange& c : ranges) {
        SCOPED_TRACE(c.what);
        cParameterDouble* real = c.bounded ? AddReal(mFilter, 12, c.value, c.minimum, c.maximum)
                                           : new cParameterDouble(&mFilter, cWString(u"Shift"), c.value, false, 0, 12,
                                                                  cWString(), cWString(), 0.1);
        if (!c.bounded)
            mFilter.AddParameter(real);
        auto* editor = BuildWide<cParameterDoubleSliderGUI>(real);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(SliderTotal(editor->SliderId()), c.total);
        EXPECT_EQ(SliderPosition(editor->SliderId()), c.position);
        Drop();
    }
}

TEST_F(RealEditorsTest, ATwoColourSplitFollowsTheKnobWhileTheParameterWaitsForTheRelease) {
    cParameterBoundedDouble* real = AddReal(mFilter, 17, 0.0, 0.0, 1.0);
    auto* editor = BuildWide<cParameterDoubleSliderGUI>(real);
    ASSERT_NE(editor, nullptr);
    const int32_t slider = editor->SliderId();
    const cRGBABlock* ramp = editor->RampImage();
    ASSERT_NE(ramp, nullptr);
    const int32_t w = ramp->Width();
    const cReached before = Reached();

    // The press, moves as the toolkit reports them, then the release.
    cAIPointerEvent press;
    press.gadget = slider;
    mWide->SendEvent(200, &press);
    cAIScrollEvent moving;
    moving.gadget = slider;
    moving.valueX = 192;
    mWide->SendEvent(213, &moving);
    EXPECT_EQ(real->Value(), 0.0) << "the parameter waits for the release";
    EXPECT_EQ(Text(editor->TextId()), "192");
    EXPECT_NEAR(editor->LiveValue(), 192.0 / 255.0, 1e-12);
    // The ramp image is redrawn in place (the same image): its split column follows the live value.
    EXPECT_EQ(editor->RampImage(), ramp);
    const int32_t split = int32_t(192.0 / 1.0 * (w - 1) / 255.0);
    EXPECT_EQ(ramp->Row(0)[split], (cRGBAPixel{0, 255, 0, 255}));
    EXPECT_EQ(ramp->Row(0)[split + 1], (cRGBAPixel{255, 0, 0, 255}));
    EXPECT_EQ(mFilter.edited.size(), before.edits);

    moving.valueX = 51;
    mWide->SendEvent(214, &moving);
    EXPECT_NEAR(real->Value(), 0.2, 1e-12);
    EXPECT_EQ(Text(editor->TextId()), "51");
    ExpectOneStep(before, "press, move, release");

    // A resized slider gets a ramp of its new size at the next refresh.
    mWide->ResizeGadget(slider, GadgetWidth(slider) - 40, GadgetHeight(slider));
    real->SetValue(0.5);
    int32_t width = 0;
    cAIRequester::GetScrollAreaOffset(mWide, slider, nullptr, nullptr, &width, nullptr);
    ASSERT_NE(editor->RampImage(), nullptr);
    EXPECT_EQ(editor->RampImage()->Width(), width);
    EXPECT_EQ(editor->RampImage()->Width(), w - 40);
}

TEST_F(RealEditorsTest, TheRedToGreenSplitIsPlacedInWholeStepsTheOthersInFractions) {
    // Range [0, 2], value 0.3: 77 steps of 255, 38.5 per unit of range. Red to green truncates to 38 first, then
    // takes 38 x 361 / 255 = 53 whole columns; the others take 38.5 x 361 / 255 = 54.5, column 54.
    struct cCase {
        int32_t style;
        int32_t split; // the last column in the left colour
        cRGBAPixel left;
        cRGBAPixel right;
    } const cases[] = {
        {16, 53, cRGBAPixel{0, 0, 255, 255}, cRGBAPixel{0, 255, 0, 255}},
        {17, 54, cRGBAPixel{0, 255, 0, 255}, cRGBAPixel{255, 0, 0, 255}},
        {24, 54, cRGBAPixel{255, 0, 255, 255}, cRGBAPixel{0, 0, 255, 255}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.style);
        cParameterBoundedDouble* real = AddReal(mFilter, c.style, 0.3, 0.0, 2.0);
        auto* editor = BuildWide<cParameterDoubleSliderGUI>(real);
        ASSERT_NE(editor, nullptr);
        const cRGBABlock* ramp = editor->RampImage();
        ASSERT_NE(ramp, nullptr);
        ASSERT_EQ(ramp->Width(), 362);
        EXPECT_EQ(ramp->Row(0)[c.split], c.left);
        EXPECT_EQ(ramp->Row(0)[c.split + 1], c.right);
        // The upper 70 % of the rows are split, the rest keep the hue ramp.
        const int32_t lastSplitRow = int32_t(ramp->Height() * 0.7 - 1);
        EXPECT_EQ(ramp->Row(lastSplitRow)[0], c.left);
        EXPECT_NE(ramp->Row(lastSplitRow + 1)[ramp->Width() / 2], ramp->Row(0)[ramp->Width() / 2]);
        Drop();
    }
}

// ---- The variation editors ----------------------------------------------------------------------------------------

TEST_F(RealEditorsTest, VariationRowsTypeJogAskForTheAmountAndKey) {
    struct cCase {
        const char* what;
        int32_t style;
        const std::type_info& type;
        int32_t ids; // gadgets of the row with the key buttons
    } const cases[] = {
        {"default", 0, typeid(cParameterDoubleVariationDefaultGUI), 8},
        {"profile", 41, typeid(cParameterDoubleVariationProfileGUI), 9},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        gAmountRequests = 0;
        cParameterBoundedDoubleVariation* speed = AddVariation(mFilter, c.style, {10.0, 0.0});
        auto* editor = BuildWide<cParameterDoubleVariationDefaultGUI>(speed);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(typeid(*editor), c.type);
        EXPECT_EQ(mWideIds, c.ids);
        const int32_t text = editor->TextId();
        const int32_t button = editor->VariationButtonId();
        EXPECT_EQ(Text(text), "10");
        EXPECT_FALSE(mWide->IsGadgetSelected(button));
        const std::vector<uint32_t> unselected = Pixels(button);

        // Typing: the base value, clamped to the range; the variation stays.
        cReached before = Reached();
        TypeInto(mWide, text, u"12.5");
        EXPECT_DOUBLE_EQ(speed->Value().value, 12.5);
        EXPECT_EQ(Text(text), "12.5");
        ExpectOneStep(before, "typing");
        TypeInto(mWide, text, u"250");
        EXPECT_DOUBLE_EQ(speed->Value().value, 100.0);
        EXPECT_EQ(Text(text), "100");

        // A jog of 3 steps (12 pixels to the left) moves the base by 3, whatever the range.
        before = Reached();
        const int32_t jogHeight = GadgetHeight(editor->JogId());
        Drag(editor->JogId(), 20, jogHeight / 2, 8, jogHeight / 2);
        EXPECT_DOUBLE_EQ(speed->Value().value, 97.0);
        EXPECT_EQ(Text(text), "97");
        ExpectOneStep(before, "the jog drag");

        // The variation button asks for the amount: 2.5 selects it, Cancel changes nothing, 0 clears it.
        gAmountText = u"2.5";
        before = Reached();
        ClickGadgetOnScreen(mDisplay, mWide, button);
        EXPECT_EQ(gAmountRequests, 1);
        EXPECT_EQ(gAmountTitle, "Speed" + RealNarrow(nBase::nUserInteraction::LocalizedText(kTextVariationTitle)));
        EXPECT_DOUBLE_EQ(speed->Value().variation, 2.5);
        EXPECT_DOUBLE_EQ(speed->Value().value, 97.0);
        EXPECT_TRUE(mWide->IsGadgetSelected(button));
        EXPECT_NE(Pixels(button), unselected);
        ExpectOneStep(before, "the amount request");
        gAmountText = u"7";
        gAmountOk = false;
        before = Reached();
        ClickGadgetOnScreen(mDisplay, mWide, button);
        EXPECT_EQ(gAmountRequests, 2);
        EXPECT_DOUBLE_EQ(speed->Value().variation, 2.5);
        EXPECT_TRUE(mWide->IsGadgetSelected(button)) << "a cancelled request leaves the button as it was";
        EXPECT_EQ(mFilter.edited.size(), before.edits);
        gAmountText = u"0";
        gAmountOk = true;
        ClickGadgetOnScreen(mDisplay, mWide, button);
        EXPECT_DOUBLE_EQ(speed->Value().variation, 0.0);
        EXPECT_FALSE(mWide->IsGadgetSelected(button));
        EXPECT_EQ(Pixels(button), unselected);

        // The key button keys both the base and the variation.
        ReleaseGadget(mWide, editor->KeyId());
        EXPECT_EQ(speed->KeyState(), kKeyStateAtKey);
        ReleaseGadget(mWide, editor->KeyId());
        EXPECT_NE(speed->KeyState(), kKeyStateAtKey);
        Drop();
    }
}

// The profile window as the program makes it, seen from the editor: how often it was made and shown, and its
// callbacks.
struct cProfileWindowLog {
    int32_t made = 0;
    int32_t shown = 0;
    cProfile* profile = nullptr;
    std::function<void()> changed;
    std::function<void()> closed;
};
cProfileWindowLog gProfileWindows;

class cLoggedProfileWindow : public cRowCurveEditor {
public:
    void Show(const cWString&, int32_t, int32_t) override { ++gProfileWindows.shown; }
    void SetName(const cWString&) override {}
};

cRowCurveEditor* MakeLoggedProfileWindow(cProfile* profile, std::function<void()> changed,
                                         std::function<void()> closed) {
    ++gProfileWindows.made;
    gProfileWindows.profile = profile;
    gProfileWindows.changed = std::move(changed);
    gProfileWindows.closed = std::move(closed);
    return new cLoggedProfileWindow();
}

TEST_F(RealEditorsTest, TheProfileButtonShowsTheCurveAndOpensOneWindowOnTheProfile) {
    cParameterBoundedDoubleVariation* speed = AddVariation(mFilter, 41, {10.0, 1.0});
    const tRowCurveEditorMaker saved = RowCurveEditorMaker();
    SetRowCurveEditorMaker(&MakeLoggedProfileWindow);
    gProfileWindows = {};
    auto* editor = BuildWide<cParameterDoubleVariationProfileGUI>(speed);
    ASSERT_NE(editor, nullptr);
    const int32_t button = editor->ProfileButtonId();
    EXPECT_EQ(button, editor->TextId() + 1);
    EXPECT_EQ(editor->VariationButtonId(), button + 1);
    EXPECT_TRUE(mWide->IsGadgetSelected(editor->VariationButtonId()));

    // The thumbnail: white below the curve and black above it, the curve's start at the right. A flat curve at the
    // top is all white; at the bottom all black.
    const cRGBABlock* thumbnail = cAIRequester::GetGadgetImage(mWide, button, false);
    ASSERT_NE(thumbnail, nullptr);
    const int32_t w = thumbnail->Width();
    const int32_t h = thumbnail->Height();
    ASSERT_GT(w, 4);
    ASSERT_GT(h, 4);
    auto flat = [&](double y) {
        cProfile& profile = speed->VariationProfile();
        profile.Reset();
        profile.SetPoint(0, cProfilePoint{0.0, y});
        profile.SetPoint(profile.PointCount() - 1, cProfilePoint{1.0, y});
        editor->DrawProfileThumbnail();
    };
    auto count = [&](cRGBAPixel colour) {
        int32_t n = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                n += thumbnail->Row(y)[x] == colour ? 1 : 0;
        return n;
    };
    const cRGBAPixel white{255, 255, 255, 255};
    const cRGBAPixel black{0, 0, 0, 255};
    flat(1.0);
    EXPECT_EQ(count(white), w * h);
    flat(0.0);
    EXPECT_EQ(count(black), w * h);
    // A rising line: its end (x = 1, at the top) in the rightmost column, all white; its start (x = 0, at the
    // bottom) in the leftmost, black from the top down.
    cProfile& profile = speed->VariationProfile();
    profile.SetPoint(0, cProfilePoint{0.0, 0.0});
    profile.SetPoint(profile.PointCount() - 1, cProfilePoint{1.0, 1.0});
    editor->DrawProfileThumbnail();
    EXPECT_EQ(thumbnail->Row(0)[w - 1], white);
    EXPECT_EQ(thumbnail->Row(h - 1)[w - 1], white);
    EXPECT_EQ(thumbnail->Row(0)[0], black);
    EXPECT_EQ(thumbnail->Row(h / 2)[w / 4], black);
    EXPECT_EQ(thumbnail->Row(h / 2)[w * 3 / 4], white);
    // The window shows it: dark above the curve at the left, light at the right.
    EXPECT_EQ(Pixel(button, w / 4, h / 2), 0x000000u);
    EXPECT_EQ(Pixel(button, w * 3 / 4, h / 2), 0xffffffu);

    // A click opens the window on the parameter's own profile; a second click shows the same window again.
    ClickGadgetOnScreen(mDisplay, mWide, button);
    EXPECT_EQ(gProfileWindows.made, 1);
    EXPECT_EQ(gProfileWindows.shown, 1);
    EXPECT_EQ(gProfileWindows.profile, &speed->VariationProfile());
    ClickGadgetOnScreen(mDisplay, mWide, button);
    EXPECT_EQ(gProfileWindows.made, 1);
    EXPECT_EQ(gProfileWindows.shown, 2);

    // An edit in the window redraws the thumbnail and reaches the filter.
    flat(0.0);
    flat(1.0);
    EXPECT_EQ(count(white), w * h);
    profile.SetPoint(0, cProfilePoint{0.0, 0.0});
    profile.SetPoint(profile.PointCount() - 1, cProfilePoint{1.0, 0.0});
    const cReached before = Reached();
    gProfileWindows.changed();
    EXPECT_EQ(count(black), w * h);
    ExpectOneStep(before, "an edit of the curve");

    // Closed by the user: the next click makes a new window.
    gProfileWindows.closed();
    EXPECT_EQ(editor->ProfileEditor(), nullptr);
    ClickGadgetOnScreen(mDisplay, mWide, button);
    EXPECT_EQ(gProfileWindows.made, 2);
    EXPECT_NE(editor->ProfileEditor(), nullptr);
    Drop();
    SetRowCurveEditorMaker(saved);
}

} // namespace
