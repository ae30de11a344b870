#pragma once
// Test support: steps run from the toolkit's idle callbacks, one for each window that comes to the front while an
// editor waits on it (a popup menu, its submenu, the file chooser, a question), so that a test answers them with
// the pointer and keys of the headless display wherever they open. For tests only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/internal/key_input_test_support.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "platform/display_headless.h"
#include "shell/input_queue.h"

namespace nFrontWindowScript {

using tWindowStep = std::function<void(cAIRequester* window)>;

// Rows of a popup menu at interface scale 1: the inset above the first row and the row height.
inline constexpr int32_t kMenuInset = 4;
inline constexpr int32_t kMenuRow = 17;

struct cScript {
    std::vector<tWindowStep> steps;
    // The windows seen at the front; the first is the one in front when the script began.
    std::vector<cAIRequester*> seen;
    nPlatform::cHeadlessDisplay* display = nullptr;
    int32_t idleRuns = 0;
};

inline cScript& Script() {
    static cScript script;
    return script;
}

// The idle callback: a window new at the front gets the next step.
inline void RunFrontWindowSteps(void*) {
    cScript& script = Script();
    cAIRequester* front = GetFrontRequester();
    if (front == nullptr || script.seen.empty())
        return;
    if (std::find(script.seen.begin(), script.seen.end(), front) != script.seen.end()) {
        // A window left open long after its step fails the test instead of hanging it.
        if (script.seen.size() > 1 && front != script.seen.front() && ++script.idleRuns > 20000)
            cAIRequester::Delete(front);
        return;
    }
    script.seen.push_back(front);
    const size_t step = script.seen.size() - 2;
    if (step < script.steps.size() && script.steps[step])
        script.steps[step](front);
}

inline void Install(nPlatform::cHeadlessDisplay* display) {
    Script() = cScript{};
    Script().display = display;
    AddIdleCallback(cCallbackFunctor{RunFrontWindowSteps, nullptr, nullptr}, true);
}
inline void Uninstall() {
    RemoveIdleCallback(cCallbackFunctor{RunFrontWindowSteps, nullptr, nullptr});
    Script() = cScript{};
}

// Runs the action (a press that opens windows) with the steps answering the windows in the order they come; every
// step must have had its window.
inline void RunWithSteps(std::vector<tWindowStep> steps, const std::function<void()>& action) {
    cScript& script = Script();
    ResetInputQueue();
    script.steps = std::move(steps);
    script.seen = {GetFrontRequester()};
    script.idleRuns = 0;
    action();
    ResetInputQueue();
    EXPECT_EQ(script.seen.size(), script.steps.size() + 1) << "every window the steps expected came";
    script.seen.clear();
}

// The screen point of a menu's row.
inline void MenuRowPoint(const cAIRequester* menu, int32_t row, int32_t* x, int32_t* y) {
    *x = menu->mX + 30;
    *y = menu->mY + kMenuInset + row * kMenuRow + kMenuRow / 2;
}
// Chooses the menu's row: the pointer moves there and a key typed on the way makes the click come on a later pass.
inline tWindowStep ChooseRow(int32_t row) {
    return [row](cAIRequester* menu) {
        nPlatform::cHeadlessDisplay& display = *Script().display;
        int32_t x = 0;
        int32_t y = 0;
        MenuRowPoint(menu, row, &x, &y);
        display.PushMotion(x, y);
        QueueKey(display, 'x', "x");
        display.PushButton(nPlatform::kButtonLeft, true, x, y);
        display.PushButton(nPlatform::kButtonLeft, false, x, y);
    };
}
// Opens the submenu of the row with the button held; the release comes in the submenu (ReleaseOnRow).
inline tWindowStep HoldOnRow(int32_t row) {
    return [row](cAIRequester* menu) {
        int32_t x = 0;
        int32_t y = 0;
        MenuRowPoint(menu, row, &x, &y);
        Script().display->PushMotion(x, y);
        Script().display->PushButton(nPlatform::kButtonLeft, true, x, y);
    };
}
inline tWindowStep ReleaseOnRow(int32_t row) {
    return [row](cAIRequester* menu) {
        nPlatform::cHeadlessDisplay& display = *Script().display;
        int32_t x = 0;
        int32_t y = 0;
        MenuRowPoint(menu, row, &x, &y);
        display.PushMotion(x, y);
        QueueKey(display, 'x', "x");
        display.PushButton(nPlatform::kButtonLeft, false, x, y);
    };
}
// A key for the window (Escape leaves a menu, the chooser or a question; Return answers a question's first button).
inline tWindowStep PressKey(uint32_t keySym, const std::string& text) {
    return [keySym, text](cAIRequester*) { QueueKey(*Script().display, keySym, text); };
}
// The file chooser's name field takes the text, and Enter chooses it.
inline tWindowStep TypeAndEnter(const std::string& text) {
    return [text](cAIRequester*) {
        QueueFieldText(*Script().display, text);
        QueueKey(*Script().display, nPlatform::kKeyReturn, "\r");
    };
}

} // namespace nFrontWindowScript
