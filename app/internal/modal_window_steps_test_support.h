#pragma once
// Test support for the program's modal windows: the window under test runs modally, and the steps of a test act on
// it from the toolkit's idle callbacks, once the front window has the gadget that marks it. A window the steps do not
// close is closed after many idle passes, so that a broken run fails instead of hanging.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "gui/button.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"

class cModalWindowSteps {
public:
    using tStep = std::function<void(cAIRequester*)>;

    // Runs the steps on the front window once it has the marking gadget; registered until the object goes.
    explicit cModalWindowSteps(int32_t markingGadget) {
        State() = {markingGadget, {}, 0, 0};
        AddIdleCallback(cCallbackFunctor{&RunSteps, nullptr, nullptr}, true);
    }
    ~cModalWindowSteps() { RemoveIdleCallback(cCallbackFunctor{&RunSteps, nullptr, nullptr}); }
    cModalWindowSteps(const cModalWindowSteps&) = delete;
    cModalWindowSteps& operator=(const cModalWindowSteps&) = delete;

    // Drops the steps that were set and those that ran, for the next run of the window.
    void Clear() { State() = {State().marker, {}, 0, 0}; }
    void Add(tStep step) { State().steps.push_back(std::move(step)); }
    size_t StepsRun() const { return State().next; }

    // A gadget's release (event 201), a value step (event 212) and typed keys (event 230), as the toolkit sends them.
    static void Release(cAIRequester* window, int32_t gadget) { Send(window, 201, gadget, 0); }
    static void Step(cAIRequester* window, int32_t gadget, int32_t value) { Send(window, 212, gadget, value); }
    static void Type(cAIRequester* window, const char16_t* text, int32_t keyCode) {
        cAITypedText typed{cWString(text), 0, keyCode};
        window->SendEvent(230, &typed);
    }

private:
    struct cState {
        int32_t marker = 0;
        std::vector<tStep> steps;
        size_t next = 0;
        int32_t idlePasses = 0;
    };
    static cState& State() {
        static cState state;
        return state;
    }
    static void Send(cAIRequester* window, uint32_t code, int32_t gadget, int32_t value) {
        cAIPointerEvent event;
        event.gadget = gadget;
        event.value = value;
        window->SendEvent(code, &event);
    }
    static void RunSteps(void*) {
        cState& state = State();
        cAIRequester* window = GetFrontRequester();
        if (window == nullptr || !window->HasGadget(state.marker))
            return;
        if (state.next < state.steps.size()) {
            const size_t step = state.next++;
            state.steps[step](window);
            return;
        }
        if (++state.idlePasses > 20000)
            cAIRequester::Delete(window);
    }
};
