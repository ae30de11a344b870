#include "gui/value_requester.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/geometry.h"
#include "gui/internal/key_input_test_support.h"
#include "gui/internal/screen_test_support.h"
#include "gui/layout_rect.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "platform/display.h"
#include "shell/input_queue.h"

namespace {

// Steps run from the idle callbacks while a dialog's modal loop waits for input: each gets the open dialog.
std::vector<std::function<void(cAIRequester*)>> gSteps;
size_t gNextStep = 0;
int32_t gIdleRuns = 0;

// Runs the next scripted step once per idle pass; a dialog still open long after the script ends is deleted, so a
// run that never ends fails the test instead of hanging it.
void RunValueScript(void*) {
    cAIRequester* dialog = FindModalRequester();
    if (dialog == nullptr)
        return;
    if (gNextStep < gSteps.size()) {
        gSteps[gNextStep++](dialog);
        return;
    }
    if (++gIdleRuns > 20000)
        cAIRequester::Delete(dialog);
}

class ValueRequesterTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        gSteps.clear();
        gNextStep = 0;
        gIdleRuns = 0;
        AddIdleCallback(cCallbackFunctor{RunValueScript, nullptr, nullptr}, true);
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{RunValueScript, nullptr, nullptr});
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }

    void Key(uint32_t keySym, const std::string& text = {}) { QueueKey(*mDisplay, keySym, text); }
    // Empties the active field whatever its caret, then types the text.
    void Type(const std::string& text) { QueueFieldText(*mDisplay, text); }
    void Enter() { Key(nPlatform::kKeyReturn, "\r"); }
    void Escape() { Key(nPlatform::kKeyEscape, "\x1b"); }

    bool TimedOut() const { return gIdleRuns > 20000; }
};

// Typed answers: the field filters what it takes, leaving it clamps, Enter confirms, Escape cancels the integer
// dialog but only reverts the real one's field.
TEST_F(ValueRequesterTest, TypedAnswersAreFilteredClampedAndWrittenOnlyOnConfirm) {
    struct cCase {
        const char* name;
        bool integer;
        double minimum, maximum, start;
        const char* typed;
        int32_t escapes; // Escapes after the typing; 0: Enter
        int32_t result;
        double expected;
    };
    const cCase cases[] = {
        {"integer above the maximum", true, 0, 10, 5, "25", 0, 0, 10},
        {"integer filtered", true, 0, 100, 5, "12a", 0, 0, 12},
        {"integer Escape cancels", true, 0, 10, 5, "7", 1, -1, 5},
        {"real below the minimum", false, 0, 10, 2, "-3", 0, 0, 0},
        {"real filtered", false, -10, 10, 2, "-2.5x", 0, 0, -2.5},
        {"real Escape reverts, then cancels", false, 0, 10, 2, "7.5", 2, -1, 2},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        Type(c.typed);
        for (int32_t i = 0; i < c.escapes; ++i)
            Escape();
        if (c.escapes == 0)
            Enter();
        int32_t result = 0;
        double value = c.start;
        if (c.integer) {
            int32_t integer = int32_t(c.start);
            result = RequestInteger(cWString(u"Count"), &integer, int32_t(c.minimum), int32_t(c.maximum));
            value = integer;
        } else {
            result = RequestReal(cWString(), &value, c.minimum, c.maximum);
        }
        ASSERT_FALSE(TimedOut());
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(FindModalRequester(), nullptr);
        ResetInputQueue();
    }
}

// Dragging the step gadget changes only the field, within the limits; the value follows only on OK.
TEST_F(ValueRequesterTest, DragStepsClampTheFieldAndOnlyOkWritesTheValue) {
    std::vector<std::string> shown;
    auto step = [](int32_t delta) {
        return [delta](cAIRequester* dialog) {
            cAIPointerEvent event;
            event.gadget = 101;
            event.value = delta;
            dialog->SendEvent(212, &event);
        };
    };
    auto read = [&shown](cAIRequester* dialog) {
        shown.push_back(cNarrowText(cAIRequester::GetGadgetText(dialog, 100)).Data());
    };
    auto press = [](int32_t id) {
        return [id](cAIRequester* dialog) {
            cAIPointerEvent event;
            event.gadget = id;
            dialog->SendEvent(201, &event);
        };
    };
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        shown.clear();
        gSteps = {step(5), read, step(5), read, step(-3), read, press(ok ? 102 : 103)};
        gNextStep = 0;
        int32_t value = 8;
        EXPECT_EQ(RequestInteger(cWString(), &value, 0, 10), ok ? 0 : -1);
        ASSERT_FALSE(TimedOut());
        EXPECT_EQ(shown, (std::vector<std::string>{"10", "10", "7"}));
        EXPECT_EQ(value, ok ? 7 : 8);
    }

    shown.clear();
    gSteps = {step(-4), read, press(102)};
    gNextStep = 0;
    double real = 1.25;
    EXPECT_EQ(RequestReal(cWString(), &real, -1.0, 5.0), 0);
    EXPECT_EQ(shown, std::vector<std::string>{"-1.00"});
    EXPECT_EQ(real, -1.0);
}

// Two dialogs open at once, the second from inside the first: each keeps its own value and limits.
TEST_F(ValueRequesterTest, ANestedDialogKeepsItsOwnTargetAndLimits) {
    static int32_t inner = 50;
    static int32_t innerResult = 0;
    inner = 50;
    // The first step opens the inner dialog and answers it with keys (idle callbacks do not run inside it); the
    // second cancels the outer one.
    gSteps = {[this](cAIRequester*) {
                  Type("99");
                  Enter();
                  innerResult = RequestInteger(cWString(), &inner, 0, 60);
              },
              [](cAIRequester* dialog) {
                  cAIPointerEvent event;
                  event.gadget = 103;
                  dialog->SendEvent(201, &event);
              }};
    int32_t outer = 3;
    EXPECT_EQ(RequestInteger(cWString(), &outer, 0, 5), -1);
    ASSERT_FALSE(TimedOut());
    EXPECT_EQ(innerResult, 0);
    EXPECT_EQ(inner, 60);
    EXPECT_EQ(outer, 3);
}

TEST_F(ValueRequesterTest, TextAnswersAreWrittenOnOkAndCutToTheNarrowBuffer) {
    Type("replaced");
    Enter();
    cWString text(u"first");
    EXPECT_EQ(RequestString(cWString(u"Name"), &text), 0);
    EXPECT_EQ(text, cWString(u"replaced"));
    ResetInputQueue();

    Type("ignored");
    Escape();
    EXPECT_EQ(RequestString(cWString(), &text), -1);
    EXPECT_EQ(text, cWString(u"replaced"));
    ResetInputQueue();

    // A buffer of 8 bytes keeps the first 7 characters of a 20-character answer and its NUL.
    Type("abcdefghijklmnopqrst");
    Enter();
    char buffer[8] = "start";
    EXPECT_EQ(RequestStringA("Title", buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(buffer), "abcdefg");
    ResetInputQueue();

    // Confirming the block of text through OK.
    gSteps = {[](cAIRequester* dialog) {
        cAIPointerEvent event;
        event.gadget = 102;
        dialog->SendEvent(201, &event);
    }};
    gNextStep = 0;
    cWString block(u"one\ntwo");
    const int32_t before = GetRequesterRegistry().Count();
    EXPECT_TRUE(RequestText(cWString(), &block));
    EXPECT_EQ(GetRequesterRegistry().Count(), before) << "the dialog's text field went with it";
    EXPECT_EQ(block, cWString(u"one\ntwo"));
    ASSERT_FALSE(TimedOut());
}

// The line-of-text dialog grows to fit a long text and starts the next one at that width.
TEST_F(ValueRequesterTest, LineDialogGrowsForALongTextAndKeepsTheWidth) {
    static std::vector<int32_t> widths;
    widths.clear();
    auto measure = [](cAIRequester* dialog) {
        widths.push_back(dialog->GetInnerRect().width);
        cAIPointerEvent event;
        event.gadget = 103;
        dialog->SendEvent(201, &event);
    };
    cWString text(u"a rather long text that does not fit a small dialog at all, not even close to it");
    gSteps = {measure};
    RequestString(cWString(), &text);
    cWString shortText(u"x");
    gSteps = {measure};
    gNextStep = 0;
    RequestString(cWString(), &shortText);
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_GT(widths[0], 200);
    EXPECT_EQ(widths[1], widths[0]);
}

// An interactive resize may not make the line dialog narrower than 100 units nor change its height; the block dialog
// keeps at least 200 x 100 units.
TEST_F(ValueRequesterTest, ResizeStepsKeepTheMinimumSizes) {
    static std::vector<std::pair<int32_t, int32_t>> answers;
    static int32_t innerHeight = 0;
    answers.clear();
    auto constrain = [](cAIRequester* dialog) {
        innerHeight = dialog->mInnerHeight;
        for (const auto& [w, h] : {std::pair{50, 300}, std::pair{400, 20}, std::pair{500, 400}}) {
            cAILayoutRect rect(10, 10, w, h, 0x2);
            dialog->SendEvent(107, &rect);
            answers.emplace_back(rect.width, rect.height);
        }
        cAIPointerEvent event;
        event.gadget = 103;
        dialog->SendEvent(201, &event);
    };
    cWString text(u"x");
    gSteps = {constrain};
    RequestString(cWString(), &text);
    EXPECT_EQ(answers, (std::vector<std::pair<int32_t, int32_t>>{
                           {UiScale(100), innerHeight}, {400, innerHeight}, {500, innerHeight}}));
    answers.clear();
    gSteps = {constrain};
    gNextStep = 0;
    RequestText(cWString(), &text);
    EXPECT_EQ(answers,
              (std::vector<std::pair<int32_t, int32_t>>{{UiScale(200), 300}, {400, UiScale(100)}, {500, 400}}));
    ASSERT_FALSE(TimedOut());
}

} // namespace
