#pragma once
// Test support: a script of steps run from the toolkit's idle callbacks while a requester's modal loop waits, each
// once the input the step before queued has been handled. A window still open long after the script ended is
// deleted, so that a run that never ends fails instead of hanging.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "gui/requester.h"
#include "platform/display_headless.h"
#include "shell/input_queue.h"

using tRequesterStep = std::function<void(cAIRequester*)>;

struct cRequesterScript {
    static constexpr int32_t kMostIdleRuns = 20000;

    std::vector<tRequesterStep> steps;
    size_t next = 0;
    int32_t quietPasses = 0;
    int32_t idleRuns = 0;
    nPlatform::cHeadlessDisplay* display = nullptr;
    // Asked once the queued input has been handled: true when the window takes its step at once, without waiting
    // for idle passes (a popup menu waits for input without them). Unset: every step waits.
    std::function<bool(cAIRequester*)> takesStepAtOnce;
    // Called with the window just before each step. Unset: nothing.
    std::function<void(cAIRequester*)> beforeStep;

    // Starts the script over with these steps.
    void Start(std::vector<tRequesterStep> newSteps) {
        steps = std::move(newSteps);
        Rewind();
    }

    // Starts the script's steps over.
    void Rewind() {
        next = 0;
        quietPasses = 0;
        idleRuns = 0;
    }

    // One idle call with `window` the requester the script acts on (null: none open).
    void Run(cAIRequester* window) {
        if (window == nullptr)
            return;
        if (next < steps.size()) {
            // A few idle passes in a row with nothing queued: the last event taken has been handled too.
            if (display->PendingEventCount() > 0 || GetInputEventCount() > 0) {
                quietPasses = 0;
                return;
            }
            const bool atOnce = takesStepAtOnce && takesStepAtOnce(window);
            if (!atOnce && ++quietPasses < 4)
                return;
            quietPasses = 0;
            if (beforeStep)
                beforeStep(window);
            steps[next++](window);
            return;
        }
        if (++idleRuns > kMostIdleRuns)
            cAIRequester::Delete(window);
    }
};

// Prepares a scripted run on the headless display: no input queued, the display's clock standing still (a wait that
// finds nothing returns at once) and the script empty.
inline void BeginScriptedRun(cRequesterScript& script, nPlatform::cHeadlessDisplay* display) {
    ResetInputQueue();
    display->UseManualClock(100000);
    script = cRequesterScript{};
    script.display = display;
}

// After a scripted run: every step ran, no window was left open for good and none is left.
inline void ExpectScriptedRunFinished(const cRequesterScript& script) {
    EXPECT_EQ(script.next, script.steps.size());
    EXPECT_LE(script.idleRuns, cRequesterScript::kMostIdleRuns) << "a window stayed open";
    EXPECT_EQ(GetFrontRequester(), nullptr);
}

// Queues a click of the left button on a gadget of the window, as the screen delivers it.
inline void QueueGadgetClick(nPlatform::cHeadlessDisplay& display, cAIRequester* window, int32_t id) {
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_EQ(window->GadgetToScreen(id, 6, 5, &x, &y), 1) << id;
    display.PushButton(nPlatform::kButtonLeft, true, x, y);
    display.PushButton(nPlatform::kButtonLeft, false, x, y);
}
