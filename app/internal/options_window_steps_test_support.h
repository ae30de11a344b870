#pragma once
// The save-options windows run modally: a test gives the steps that act on the front window, run one per idle pass
// of the toolkit. A window the steps did not close is closed after many passes, so that a broken run fails instead
// of hanging.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "gui/requester.h"

namespace nOptionsWindowTest {

struct cOptionsWindowSteps {
    std::vector<std::function<void(cAIRequester*)>> steps;
    size_t next = 0;
    int32_t idlePasses = 0;
    void Reset() {
        steps.clear();
        next = 0;
        idlePasses = 0;
    }
};

inline cOptionsWindowSteps& OptionsWindowSteps() {
    static cOptionsWindowSteps steps;
    return steps;
}

// The idle callback: the next step on the options window in front (known by its gadget 10).
inline void RunOptionsWindowSteps(void*) {
    cAIRequester* window = GetFrontRequester();
    if (window == nullptr || !window->HasGadget(10))
        return;
    cOptionsWindowSteps& run = OptionsWindowSteps();
    if (run.next < run.steps.size()) {
        run.steps[run.next++](window);
        return;
    }
    if (++run.idlePasses > 20000)
        cAIRequester::Delete(window);
}

} // namespace nOptionsWindowTest
