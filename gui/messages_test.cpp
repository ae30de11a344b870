#include "gui/messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "gui/button.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/interface_text.h"
#include "gui/internal/screen_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/toolkit_seams.h"
#include "gui/unattended_answer.h"
#include "image/rgba_block.h"
#include "platform/display.h"
#include "shell/desktop_services.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/unattended_run.h"

namespace {

namespace nUI = nBase::nUserInteraction;
using nPlatform::kButtonLeft;

const std::map<uint32_t, cWString>& Texts() {
    static const std::map<uint32_t, cWString> texts = {
        {40, u"#"},           {1001, u"Yes"},        {1002, u"No"},           {1005, u"OK"},
        {1101, u"Resize"},    {1102, u"Close it"},   {1103, u"Drag to move"}, {1104, u"Front or back"},
        {1110, u"Full size"}, {19920, u"Shortcut:"},
    };
    return texts;
}

const cWString& LookUp(uint32_t id) {
    static const cWString empty;
    const auto found = Texts().find(id);
    return found != Texts().end() ? found->second : empty;
}

// What a question window looked like while it ran, in units relative to its inner area.
struct cQuestionSeen {
    bool seen = false;
    int32_t innerWidth = 0;
    int32_t innerHeight = 0;
    int32_t level = 0;
    std::map<int32_t, cIntRect> buttons; // 31, 32, 33
    std::map<int32_t, cWString> labels;
    cIntRect frame;                              // screen pixels
    std::map<int32_t, cIntRect> buttonsOnScreen; // screen pixels
    std::vector<cWString> lines;                 // the texts of the line gadgets, in order
};

// The action a running question gets, on the first idle tick that finds it.
struct cScript {
    std::function<void(cAIRequester*)> act;
    cQuestionSeen seen;
};
cScript gScript;
nPlatform::cHeadlessDisplay* gMessagesDisplay = nullptr;
int32_t gIdleTicks = 0;

void PressKey(uint32_t keySym, const std::string& text) {
    gMessagesDisplay->PushKey(keySym, true, text);
    gMessagesDisplay->PushKey(keySym, false);
}

void Click(cAIRequester* window, int32_t id) {
    const cAIButton* button = cAIRequester::FindGadget(window, id);
    ASSERT_NE(button, nullptr);
    int32_t x = 0;
    int32_t y = 0;
    window->LocalToScreen((button->mX1 + button->mX2) / 2, (button->mY1 + button->mY2) / 2, &x, &y);
    gMessagesDisplay->PushMotion(x, y);
    gMessagesDisplay->PushButton(kButtonLeft, true, x, y);
    gMessagesDisplay->PushButton(kButtonLeft, false, x, y);
}

void WatchQuestion(void*) {
    // A question that never ends by itself fails the test instead of hanging it.
    if (++gIdleTicks > 20000) {
        if (cAIRequester* modal = FindModalRequester())
            cAIRequester::Delete(modal);
        return;
    }
    cAIRequester* window = FindModalRequester();
    if (window == nullptr || gScript.seen.seen)
        return;
    cQuestionSeen& seen = gScript.seen;
    seen.seen = true;
    seen.innerWidth = UiUnscale(window->mInnerWidth);
    seen.innerHeight = UiUnscale(window->mInnerHeight);
    seen.level = window->mLevel;
    for (int32_t id = 31; id <= 33; ++id) {
        if (cAIButton* button = cAIRequester::FindGadget(window, id)) {
            cIntRect rect;
            rect.Set(UiUnscale(button->mX1 - window->mInnerLeft), UiUnscale(button->mY1 - window->mInnerTop),
                     UiUnscale(button->mX2 - button->mX1 + 1), UiUnscale(button->mY2 - button->mY1 + 1));
            seen.buttons[id] = rect;
            seen.labels[id] = button->mLabel;
            int32_t x = 0;
            int32_t y = 0;
            window->LocalToScreen(button->mX1, button->mY1, &x, &y);
            seen.buttonsOnScreen[id].Set(x, y, button->mX2 - button->mX1 + 1, button->mY2 - button->mY1 + 1);
        }
    }
    seen.frame.Set(window->mX, window->mY, window->mWidth, window->mHeight);
    for (int32_t id = 100; cAIButton* line = cAIRequester::FindGadget(window, id); ++id)
        seen.lines.push_back(line->mLabel);
    if (gScript.act)
        gScript.act(window);
}

class MessagesTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        gMessagesDisplay = mDisplay;
        gScript = cScript{};
        gIdleTicks = 0;
        nUI::SetLocalizedTextHook(LookUp);
        AddIdleCallback(cCallbackFunctor{WatchQuestion, nullptr, nullptr}, true);
        ASSERT_TRUE(InitTextRenderer());
        EnableMessageWindows();
    }
    void TearDown() override {
        RemoveIdleCallback(cCallbackFunctor{WatchQuestion, nullptr, nullptr});
        CloseAngleDial();
        DisableMessageWindows();
        SetSystemMessageBox(nullptr);
        SetTooltipMode(2);
        ForgetStatusHelpPair();
        SetQuitRequested(0);
        nUI::SetWarningHook(nullptr);
        nUI::SetErrorHook(nullptr);
        nUI::SetYesNoHook(nullptr);
        nUI::SetChoiceHook(nullptr);
        nUI::SetMainWindowHooks(nUI::cMainWindowHooks());
        nUI::SetLocalizedTextHook(nullptr);
        ResetInputQueue();
        gMessagesDisplay = nullptr;
        cRequesterScreenTest::TearDown();
    }
};

// --- questions ---

TEST_F(MessagesTest, AskButtonsLaysOutItsWindowAndAnswersByButtonEnterAndEscape) {
    // Short labels: every button is 75 units wide. The buttons row starts 19 x lines + 9 units down.
    // Wider than three buttons, narrower than the main window's screen.
    const cWString wide = u"A line wider than three short buttons in a row";
    ASSERT_GT(UiUnscaleCeil(MeasureText(wide.Text(), wide.Length())) + 8, 3 * 75 + 40);
    struct cCase {
        const char* name;
        int32_t scale;
        cWString message;
        cWString label2, label3;
        int32_t press; // the button clicked; 0 Enter, -1 Escape
        int32_t answer;
        int32_t innerHeight;
        // Expected button x positions (none: one button, centred).
        std::map<int32_t, int32_t> xFromLeft;  // measured from the inner area's left edge
        std::map<int32_t, int32_t> xFromRight; // the button's right edge this far from the inner right edge
    };
    const cCase cases[] = {
        {"one button, Enter", 1, u"Saved.", u"", u"", 0, 1, 49, {}, {}},
        {"three lines, Escape", 1, u"one\ntwo\nthree", u"", u"", -1, -1, 87, {}, {}},
        {"three lines at scale 2", 2, u"one\ntwo\nthree", u"", u"", -1, -1, 87, {}, {}},
        {"two buttons at the edges, the second pressed", 1, wide, u"No", u"", 32, 2, 49, {{31, 6}}, {{32, 6}}},
        {"three buttons, the third pressed", 1, wide, u"Maybe", u"No", 33, 3, 49, {{31, 6}}, {{33, 6}, {32, 84}}},
        {"first and third only, the first pressed", 1, wide, u"", u"No", 31, 1, 49, {{31, 6}}, {{33, 6}}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUiScale(c.scale);
        gScript = cScript{};
        static int32_t sPress;
        sPress = c.press;
        gScript.act = [](cAIRequester* w) {
            if (sPress == 0)
                PressKey(nPlatform::kKeyReturn, "\r");
            else if (sPress < 0)
                PressKey(nPlatform::kKeyEscape, "\x1b");
            else
                Click(w, sPress);
        };
        gIdleTicks = 0;
        const int32_t before = GetRequesterRegistry().Count();
        const int32_t answer = AskButtons(c.message, u"OK", c.label2, c.label3);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(GetRequesterRegistry().Count(), before) << "the window is gone";
        ASSERT_TRUE(gScript.seen.seen);
        const cQuestionSeen& seen = gScript.seen;
        EXPECT_EQ(seen.innerHeight, c.innerHeight);
        EXPECT_EQ(seen.buttons.count(32), c.label2.IsEmpty() ? 0u : 1u);
        EXPECT_EQ(seen.buttons.count(33), c.label3.IsEmpty() ? 0u : 1u);
        for (const auto& [id, rect] : seen.buttons) {
            EXPECT_EQ(rect.width, 75) << id;
            EXPECT_EQ(rect.height, 17) << id;
            EXPECT_EQ(rect.y, seen.innerHeight - 21) << id;
        }
        if (c.xFromLeft.empty() && c.xFromRight.empty()) {
            // A lone button is centred.
            const cIntRect& only = seen.buttons.at(31);
            EXPECT_LE(std::abs(2 * only.x + only.width - seen.innerWidth), 1);
        }
        for (const auto& [id, x] : c.xFromLeft)
            EXPECT_EQ(seen.buttons.at(id).x, x) << id;
        for (const auto& [id, x] : c.xFromRight)
            EXPECT_EQ(seen.innerWidth - seen.buttons.at(id).x - 75, x) << id;
    }
}

TEST_F(MessagesTest, AskButtonsGrowsItsButtonsForLongLabels) {
    const cWString label = u"A considerably longer label";
    gScript.act = [](cAIRequester*) { PressKey(nPlatform::kKeyReturn, "\r"); };
    EXPECT_EQ(AskButtons(u"?", u"OK", label, u""), 1);
    const int32_t f = UiUnscaleCeil(MeasureText(label.Text(), label.Length())) + 34;
    ASSERT_GT(f, 75);
    EXPECT_EQ(gScript.seen.buttons.at(31).width, f);
    EXPECT_EQ(gScript.seen.buttons.at(32).width, f);
    // Two buttons and 3 units between them fill the row; the window is 12 units wider.
    EXPECT_EQ(gScript.seen.innerWidth, 2 * f + 3 + 12);
}

TEST_F(MessagesTest, AQuitRequestEndsTheQuestionWithoutAnAnswerAndLeavesNoWindow) {
    SetQuitRequested(1);
    EXPECT_EQ(IsQuitRequested(), 1);
    const int32_t before = GetRequesterRegistry().Count();
    EXPECT_EQ(AskButtons(u"Go on?", u"Yes", u"No", u""), -1);
    EXPECT_EQ(GetRequesterRegistry().Count(), before);
}

// In a run that nobody watches no question waits: each takes its default key at once (Escape, or the key the window
// names) and is gone, its texts written to standard error; a window with input of its own (playback) still runs.
TEST_F(MessagesTest, AnUnattendedRunAnswersEveryQuestionAtOnceWithItsDefault) {
    SetUnattendedRun(true);
    const int32_t before = GetRequesterRegistry().Count();
    testing::internal::CaptureStderr();
    EXPECT_EQ(AskButtons(u"The file is gone.\nGo on?", u"Locate", u"Search", u"Skip"), -1);
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(gScript.seen.seen) << "the question waited for input";
    EXPECT_EQ(GetRequesterRegistry().Count(), before);
    EXPECT_EQ(written, "The file is gone.\nGo on?\n");

    // A window whose default is another key gets that key.
    static cWString sTyped;
    sTyped = cWString();
    const auto record = [](cAIRequester* window, uint32_t code, void* data) -> int64_t {
        if (code == 230)
            sTyped = static_cast<const cAITypedText*>(data)->text;
        (void)window;
        return 1;
    };
    cAIRequester* keyed = CreateRequesterEx(200, 100, 0, 0, 0x2000014, cWString(u"Leave?"), record, 0, -2);
    ASSERT_NE(keyed, nullptr);
    SetUnattendedAnswer(keyed, u'q');
    testing::internal::CaptureStderr();
    cAIRequester::RunModal(keyed, 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Leave?\n");
    EXPECT_TRUE(sTyped == cWString(u"q"));
    EXPECT_EQ(GetRequesterRegistry().Count(), before) << "the window is closed after its answer";

    // Continuous input of its own: the run goes on until the window ends it.
    static int32_t sTicks = 0;
    sTicks = 0;
    const auto playing = [](cAIRequester* window, uint32_t code, void*) -> int64_t {
        if (code == 211) {
            if (++sTicks == 3)
                cAIRequester::Delete(window);
        }
        return 1;
    };
    cAIRequester* player = CreateRequesterEx(50, 50, 0, 0, 0x2000014, cWString(), playing, 0, -2);
    ASSERT_NE(player, nullptr);
    player->SetSizingFlags(3);
    cAIRequester::RunModal(player, 0);
    EXPECT_GE(sTicks, 3);
    SetUnattendedRun(false);
}

TEST_F(MessagesTest, AskWithImageShowsTheImageOverThreeButtonsAndBeepsFirst) {
    static std::vector<int32_t> sSounds;
    sSounds.clear();
    const cDesktopSeams saved = GetDesktopSeams();
    cDesktopSeams seams = saved;
    seams.playSystemSound = [](int32_t kind) { sSounds.push_back(kind); };
    SetDesktopSeams(seams);
    cRGBABlock image(300, 40);
    gScript.act = [](cAIRequester* w) {
        EXPECT_NE(cAIRequester::GetGadgetImage(w, 10, false), nullptr);
        Click(w, 32);
    };
    EXPECT_EQ(AskWithImage(&image, u"A", u"B", u"C"), 2);
    SetDesktopSeams(saved);
    EXPECT_EQ(sSounds, std::vector<int32_t>{2});
    const cQuestionSeen& seen = gScript.seen;
    ASSERT_EQ(seen.buttons.size(), 3u);
    EXPECT_EQ(seen.innerWidth, 312);
    EXPECT_EQ(seen.innerHeight, 72);
    // The room left by the buttons is spread over the four gaps; they add up to the content width.
    const int32_t f = seen.buttons.at(31).width;
    const int32_t room = 300 - 3 * f;
    EXPECT_EQ(seen.buttons.at(31).x, 6 + SpreadRemainder(room, 4, 0));
    EXPECT_EQ(seen.buttons.at(32).x, seen.buttons.at(31).x + f + SpreadRemainder(room, 4, 1));
    EXPECT_EQ(seen.buttons.at(33).x, seen.buttons.at(32).x + f + SpreadRemainder(room, 4, 2));
    EXPECT_EQ(seen.buttons.at(31).y, 40 + 11);
}

// --- messages and the user-interaction hooks ---

std::vector<std::string> gSystemMessages;
void RecordSystemMessage(const cWString& message) {
    gSystemMessages.push_back(cNarrowText(message).Data());
}

TEST_F(MessagesTest, MessagesUseTheSystemBoxUntilWindowsAreEnabled) {
    struct cCase {
        const char* name;
        bool windows;
        size_t systemMessages;
        bool question;
    };
    const cCase cases[] = {
        {"before the windows exist", false, 1, false},
        {"with message windows", true, 0, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        gSystemMessages.clear();
        SetSystemMessageBox(RecordSystemMessage);
        c.windows ? EnableMessageWindows() : DisableMessageWindows();
        gScript = cScript{};
        gScript.act = [](cAIRequester*) { PressKey(nPlatform::kKeyReturn, "\r"); };
        ShowMessage(u"Disk full");
        EXPECT_EQ(gSystemMessages.size(), c.systemMessages);
        EXPECT_EQ(gScript.seen.seen, c.question);
        if (c.question) {
            EXPECT_EQ(gScript.seen.labels.at(31), cWString(u"OK"));
        }
    }
    gScript = cScript{};
    gScript.act = [](cAIRequester*) { PressKey(nPlatform::kKeyReturn, "\r"); };
    ShowWarning(u"Careful", u"Understood");
    EXPECT_EQ(gScript.seen.labels.at(31), cWString(u"Understood"));
}

TEST_F(MessagesTest, InstalledHooksAskThroughTheQuestionWindow) {
    InstallMessageWindowHooks();
    gScript.act = [](cAIRequester* w) { Click(w, 33); };
    EXPECT_EQ(nUI::AskChoice(u"Which?", u"One", u"Two", u"Three"), 3);

    gScript = cScript{};
    gScript.act = [](cAIRequester*) { PressKey(nPlatform::kKeyReturn, "\r"); };
    EXPECT_TRUE(nUI::AskYesNoDefault(u"Sure?"));
    EXPECT_EQ(gScript.seen.labels.at(31), cWString(u"Yes"));
    EXPECT_EQ(gScript.seen.labels.at(32), cWString(u"No"));

    // Escape is not the first button: no.
    gScript = cScript{};
    gScript.act = [](cAIRequester*) { PressKey(nPlatform::kKeyEscape, "\x1b"); };
    EXPECT_FALSE(nUI::AskYesNo(u"Sure?", u"Do it", u"Leave it"));

    gScript = cScript{};
    gScript.act = [](cAIRequester*) { PressKey(nPlatform::kKeyReturn, "\r"); };
    nUI::Error(u"Broken");
    EXPECT_EQ(gScript.seen.labels.at(31), cWString(u"OK"));
}

// A rectangle lies inside the drawable screen.
::testing::AssertionResult OnScreen(const cIntRect& rect) {
    int32_t width = 0;
    int32_t height = 0;
    GetScreenArea(nullptr, nullptr, &width, &height);
    if (rect.x >= 0 && rect.y >= 0 && rect.x + rect.width <= width && rect.y + rect.height <= height)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << rect.x << "," << rect.y << " " << rect.width << "x" << rect.height
                                         << " on a screen of " << width << "x" << height;
}

// The words of a text, blanks and line breaks dropped.
std::u16string Words(const std::vector<cWString>& lines) {
    std::u16string words;
    for (const cWString& line : lines)
        for (char16_t c : line.View())
            if (c != u' ' && c != u'\n')
                words += c;
    return words;
}

TEST_F(MessagesTest, ALongMessageWrapsSoTheWindowAndItsButtonFitTheScreen) {
    std::u16string sentence;
    for (int i = 0; i < 30; ++i)
        sentence += u"word" + std::u16string(1, char16_t(u'a' + i % 26)) + u" ";
    const struct {
        const char* name;
        int32_t scale;
        std::u16string message;
    } cases[] = {
        {"words", 1, sentence},
        {"words at scale 2", 2, sentence},
        {"one long word", 1, std::u16string(400, u'x')},
        {"a long line between short ones", 1, u"Start\n" + sentence + u"\nEnd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUiScale(c.scale);
        gScript = cScript{};
        gScript.act = [](cAIRequester* w) { Click(w, 31); };
        gIdleTicks = 0;
        const cWString message(c.message.data(), int32_t(c.message.size()));
        EXPECT_EQ(AskButtons(message, u"OK", u"", u""), 1) << "the OK button answers when clicked";
        const cQuestionSeen& seen = gScript.seen;
        ASSERT_TRUE(seen.seen);
        EXPECT_TRUE(OnScreen(seen.frame));
        EXPECT_TRUE(OnScreen(seen.buttonsOnScreen.at(31)));
        EXPECT_GT(seen.lines.size(), 1u) << "the text wraps";
        EXPECT_EQ(Words(seen.lines), Words({message})) << "every character is shown, in order";
        for (const cWString& line : seen.lines)
            EXPECT_LE(UiUnscaleCeil(MeasureText(line.Text(), line.Length())) + 8 + 12, seen.innerWidth);
    }
}

TEST_F(MessagesTest, AMessageTooLongForTheScreenHeightEndsInDotsAboveItsButton) {
    std::u16string message;
    for (int i = 0; i < 400; ++i)
        message += u"line" + std::u16string(1, char16_t(u'a' + i % 26)) + u"\n";
    gScript.act = [](cAIRequester* w) { Click(w, 31); };
    EXPECT_EQ(AskButtons(cWString(message.data(), int32_t(message.size())), u"OK", u"", u""), 1);
    const cQuestionSeen& seen = gScript.seen;
    ASSERT_TRUE(seen.seen);
    EXPECT_TRUE(OnScreen(seen.frame));
    EXPECT_TRUE(OnScreen(seen.buttonsOnScreen.at(31)));
    ASSERT_FALSE(seen.lines.empty());
    EXPECT_LT(seen.lines.size(), 400u);
    EXPECT_TRUE(seen.lines.back().View().ends_with(u"...")) << std::string(cNarrowText(seen.lines.back(), true).View());
    EXPECT_EQ(seen.lines.front(), cWString(u"linea"));
}

TEST_F(MessagesTest, EachWarningHasItsOwnWindowAndNoButtonIsBlank) {
    InstallMessageWindowHooks();
    const struct {
        const char* name;
        std::function<void()> ask;
        const char16_t* text;
    } cases[] = {
        {"a warning without a label", [] { nUI::Warning(u"First notice", cWString()); }, u"First notice"},
        {"a second warning", [] { nUI::WarningDefaultButton(u"Second notice"); }, u"Second notice"},
        {"a three-choice question without a first label", [] { nUI::AskChoice(u"Third", u"", u"", u""); }, u"Third"},
        {"a message without a label", [] { ShowWarning(u"Fourth", u""); }, u"Fourth"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gScript = cScript{};
        gScript.act = [](cAIRequester*) { PressKey(nPlatform::kKeyReturn, "\r"); };
        gIdleTicks = 0;
        c.ask();
        ASSERT_TRUE(gScript.seen.seen);
        EXPECT_EQ(gScript.seen.lines, std::vector<cWString>{cWString(c.text)});
        EXPECT_EQ(gScript.seen.labels.at(31), cWString(u"OK"));
    }
    // Without localised texts the button still says what it does.
    nUI::SetLocalizedTextHook(nullptr);
    gScript = cScript{};
    gScript.act = [](cAIRequester*) { PressKey(nPlatform::kKeyReturn, "\r"); };
    nUI::Warning(u"Untranslated", cWString());
    EXPECT_EQ(gScript.seen.labels.at(31), cWString(u"OK"));
}

// --- gadget help and tooltips ---

class TooltipTest : public MessagesTest {
protected:
    void SetUp() override {
        MessagesTest::SetUp();
        mOwner = Window(100, 100, 200, 100, 0xff808080, 3);
        mOwner->mEventCallback = Accept;
        mGadget = new cAIButton(mOwner, 5);
        mGadget->mX1 = 10;
        mGadget->mY1 = 10;
        mGadget->mX2 = 59;
        mGadget->mY2 = 29;
        mOwner->mGadgets.Append(mGadget);
        SetPointer(120, 115);
    }
    void TearDown() override {
        ResetToolkitSeams();
        MessagesTest::TearDown();
    }
    static void SetPointer(int32_t x, int32_t y) {
        GetInputState().windowX = x;
        GetInputState().windowY = y;
    }
    static int32_t Width(const cWString& text) { return MeasureText(text.Text(), text.Length()); }
    static int32_t ExpectedHeight(int32_t lines) {
        const int32_t lineHeight = GetTextRendererAscent() + GetTextRendererDescent();
        return 5 + UiScale(4) + (lines - 1) * UiScale(2) + lines * (lineHeight + UiScale(6));
    }

    cAIRequester* mOwner = nullptr;
    cAIButton* mGadget = nullptr;
};

TEST_F(TooltipTest, TheModeAndTheMarkerChooseTheLinesShown) {
    struct cCase {
        const char* name;
        int32_t mode;
        cWString help;
        std::vector<cWString> lines; // empty: no tooltip
    };
    const cCase cases[] = {
        {"short mode: short and long part without the marker", 1, u"Short#Long", {u"ShortLong"}},
        {"short mode: only the marker's line", 1, u"First # line\nSecond line", {u"First  line"}},
        {"short mode: no marker, every line", 1, u"Alpha\nBeta", {u"Alpha", u"Beta"}},
        {"short mode: only a long part", 1, u"#Long only", {}},
        {"full mode: only a long part", 2, u"#Long only", {u"Long only"}},
        {"full mode: every line, the first marker gone", 2, u"Short#Long\nMore # here", {u"ShortLong", u"More # here"}},
        {"no tooltips", 0, u"Anything", {}},
        {"no help", 2, u"", {}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetTooltipMode(c.mode);
        mGadget->mHelp = c.help;
        cAIRequester* tooltip = OpenTooltip(mOwner, mGadget);
        if (c.lines.empty()) {
            EXPECT_EQ(tooltip, nullptr);
            continue;
        }
        ASSERT_NE(tooltip, nullptr);
        int32_t widest = 0;
        for (const cWString& line : c.lines)
            widest = std::max(widest, Width(line));
        EXPECT_EQ(tooltip->mWidth, widest + UiScale(12));
        EXPECT_EQ(tooltip->mHeight, ExpectedHeight(int32_t(c.lines.size())));
        EXPECT_EQ(tooltip->mLevel, 2) << "one level in front of its requester";
        EXPECT_TRUE(tooltip->mOpen);
        EXPECT_TRUE(tooltip->mShown);
        cAIRequester::Delete(tooltip);
    }
}

TEST_F(TooltipTest, SetTooltipModeIgnoresValuesOutsideTheRange) {
    SetTooltipMode(1);
    for (int32_t mode : {5, -1, 3})
        SetTooltipMode(mode);
    EXPECT_EQ(GetTooltipMode(), 1);
}

TEST_F(TooltipTest, BoundKeysAddAShortcutLine) {
    cToolkitSeams seams;
    seams.getActionShortcuts = [](const cWString& action) {
        return action == cWString(u"Undo") ? cWString(u"Ctrl+Z") : cWString();
    };
    SetToolkitSeams(seams);
    mGadget->mHelp = u"Takes back the last step";
    const cWString shortcut = u"Shortcut: Ctrl+Z";
    const int32_t widest = std::max(Width(mGadget->mHelp), Width(shortcut));
    struct cCase {
        const char* name;
        int32_t mode;
        cWString action, helpAction;
        int32_t lines;
    };
    const cCase cases[] = {
        {"full mode: a blank line before it", 2, u"Undo", u"", 3},
        {"short mode: right under the help", 1, u"Undo", u"", 2},
        {"the help action wins over the action", 2, u"Undo", u"Redo", 1},
        {"from the help action", 1, u"Other", u"Undo", 2},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetTooltipMode(c.mode);
        mGadget->mAction = c.action;
        mGadget->mHelpAction = c.helpAction;
        cAIRequester* tooltip = OpenTooltip(mOwner, mGadget);
        ASSERT_NE(tooltip, nullptr);
        EXPECT_EQ(tooltip->mHeight, ExpectedHeight(c.lines));
        EXPECT_EQ(tooltip->mWidth, (c.lines == 1 ? Width(mGadget->mHelp) : widest) + UiScale(12));
        cAIRequester::Delete(tooltip);
    }
}

TEST_F(TooltipTest, TheTooltipStaysInsideTheMonitorAreaUnderThePointer) {
    mGadget->mHelp = u"Help";
    int32_t areaX = 0, areaY = 0, areaWidth = 0, areaHeight = 0;
    ASSERT_TRUE(GetMonitorArea(10, 10, areaX, areaY, areaWidth, areaHeight));
    const int32_t right = areaX + areaWidth;
    const int32_t bottom = areaY + areaHeight;
    struct cCase {
        const char* name;
        int32_t x, y;
        bool leftOfPointer, abovePointer;
    };
    const cCase cases[] = {
        {"room below and to the right", 300, 200, false, false},
        {"bottom-right corner: above and to the left", right - 3, bottom - 3, true, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetPointer(c.x, c.y);
        cAIRequester* tooltip = OpenTooltip(mOwner, mGadget);
        ASSERT_NE(tooltip, nullptr);
        EXPECT_EQ(tooltip->mX, c.leftOfPointer ? right - tooltip->mWidth : c.x);
        EXPECT_EQ(tooltip->mY, c.abovePointer ? c.y - tooltip->mHeight - 10 : c.y + 16);
        EXPECT_GE(tooltip->mX, areaX);
        EXPECT_LE(tooltip->mX + tooltip->mWidth, right);
        EXPECT_LE(tooltip->mY + tooltip->mHeight, bottom);
        // Painted: the light top-left border, the dark bottom-right one.
        EXPECT_EQ(Rgb(Screen(tooltip->mX + 2, tooltip->mY)), 0xffffffu);
        EXPECT_EQ(Rgb(Screen(tooltip->mX + tooltip->mWidth - 1, tooltip->mY + 2)), 0u);
        cAIRequester::Delete(tooltip);
    }
}

TEST_F(TooltipTest, TheRequesterMayChangeTheHelpForThePointerPosition) {
    mOwner->mEventCallback = [](cAIRequester* requester, uint32_t code, void* data) -> int64_t {
        if (code == 219) {
            const auto* event = static_cast<cAIPointerEvent*>(data);
            cAIButton* gadget = cAIRequester::FindGadget(requester, event->gadget);
            gadget->mHelp = cWString::Format(u"at %d,%d", int32_t(event->x), int32_t(event->y));
        }
        return 1;
    };
    // The gadget's frame corner (10, 10) is at (110, 110) on the screen.
    SetPointer(117, 113);
    EXPECT_EQ(GetGadgetHelp(mOwner, mGadget), cWString(u"at 7,3"));
}

TEST_F(TooltipTest, SystemGadgetsWithoutHelpGetTheirStandardTexts) {
    const std::pair<int32_t, const char16_t*> cases[] = {
        {-1, u"Front or back"}, {-2, u"Drag to move"}, {-3, u"Close it"}, {-4, u"Resize"},
        {-5, u"Full size"},     {-6, u"Full size"},    {-7, u""},
    };
    for (const auto& [id, text] : cases) {
        SCOPED_TRACE(id);
        auto gadget = std::make_unique<cAIButton>(mOwner, id);
        EXPECT_EQ(GetGadgetHelp(mOwner, gadget.get()), cWString(text));
        gadget->mHelp = u"Own help";
        EXPECT_EQ(GetGadgetHelp(mOwner, gadget.get()), cWString(u"Own help"));
    }
    // An ordinary gadget without help has none.
    EXPECT_TRUE(GetGadgetHelp(mOwner, mGadget).IsEmpty());
}

TEST_F(TooltipTest, TheStatusBarShowsTheFirstHelpLineOncePerPair) {
    static std::vector<std::string> sTexts;
    sTexts.clear();
    nUI::cMainWindowHooks hooks;
    hooks.setInfoBarText = [](const cWString& text, const cWString&, bool) {
        sTexts.push_back(cNarrowText(text).Data());
    };
    nUI::SetMainWindowHooks(hooks);
    mGadget->mHelp = u"Short#Long\nSecond line";
    ShowGadgetHelpInStatusBar(mOwner, mGadget);
    ShowGadgetHelpInStatusBar(mOwner, mGadget);
    ShowGadgetHelpInStatusBar(nullptr, mGadget);
    ShowGadgetHelpInStatusBar(mOwner, nullptr);
    EXPECT_EQ(sTexts, std::vector<std::string>{"ShortLong"});
    auto other = std::make_unique<cAIButton>(mOwner, -3);
    ShowGadgetHelpInStatusBar(mOwner, other.get());
    EXPECT_EQ(sTexts, (std::vector<std::string>{"ShortLong", "Close it"}));
    ForgetStatusHelpPair();
}

// --- the angle dial ---

TEST_F(TooltipTest, TheDialNeedlePointsAlongTheAngle) {
    EXPECT_EQ(DrawAngleDial(0), FourCC("nreq"));
    ASSERT_EQ(OpenAngleDial(mOwner, 5, 0), 0);
    cAIRequester* dial = GetAngleDial();
    ASSERT_NE(dial, nullptr);
    // Placed at the gadget's corner plus one pixel.
    EXPECT_EQ(dial->mX + dial->mInnerLeft, 111);
    EXPECT_EQ(dial->mY + dial->mInnerTop, 111);
    const cRGBABlock* image = cAIRequester::GetGadgetImage(dial, 1, false);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->Width(), 34);
    // Radius 15 around (17.5, 17.5); the needle runs 13 pixels each way, thick (3) at its tail and thin at its tip.
    const auto red = [image](int32_t px, int32_t py) {
        const cRGBAPixel p = image->Row(py)[px];
        return p.r > 150 && p.g < 60 && p.b < 60;
    };
    struct cCase {
        double degrees;
        int32_t dx, dy; // the pointing direction on the image (y down)
    };
    const cCase cases[] = {{0, 1, 0}, {90, 0, -1}, {180, -1, 0}, {270, 0, 1}};
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.degrees);
        ASSERT_EQ(DrawAngleDial(c.degrees), 0);
        // Two pixels off the axis, 10 pixels from the centre: inside the tail, outside the tip.
        const int32_t side = 2;
        const int32_t tipX = 17 + 10 * c.dx + side * c.dy;
        const int32_t tipY = 17 + 10 * c.dy + side * c.dx;
        const int32_t tailX = 17 - 10 * c.dx + side * c.dy;
        const int32_t tailY = 17 - 10 * c.dy + side * c.dx;
        EXPECT_TRUE(red(17 + 11 * c.dx, 17 + 11 * c.dy)) << "on the axis near the tip";
        EXPECT_FALSE(red(tipX, tipY));
        EXPECT_TRUE(red(tailX, tailY));
    }
    // Outside the discs the image stays clear; the rim is light at the upper left, grey at the lower right.
    EXPECT_EQ(image->Row(0)[0].a, 0);
    const cRGBAPixel upperLeft = image->Row(6)[6];
    const cRGBAPixel lowerRight = image->Row(28)[28];
    EXPECT_EQ(upperLeft.r, 0xee);
    EXPECT_EQ(lowerRight.r, 0xc0);

    // A second dial replaces the first; closing leaves none.
    ASSERT_EQ(OpenAngleDial(mOwner, 5, 45), 0);
    EXPECT_FALSE(IsRequesterValid(dial));
    CloseAngleDial();
    EXPECT_EQ(GetAngleDial(), nullptr);
    EXPECT_EQ(DrawAngleDial(10), FourCC("nreq"));
}

} // namespace
