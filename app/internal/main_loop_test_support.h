#pragma once
// The main loop's input steps for tests on the headless screen: one pass routes the next queued event, then the
// pointer; running the queue repeats passes until the display and the input queue are empty.
#include <cstdint>

#include "app/pointer_routing.h"
#include "gui/event_routing.h"
#include "gui/input_state.h"
#include "gui/modal_loop.h"
#include "platform/display_headless.h"
#include "shell/input_queue.h"

namespace nMainLoopTest {

// One pass of the main loop: the next event routed, then the pointer.
inline void Pass() {
    cInputState& state = GetInputState();
    state.leftPressed = 0;
    state.rightPressed = 0;
    state.buttonTransition = 0;
    cInputEvent* event = TakeInputEvent(0);
    if (event != nullptr) {
        RouteInputEvent(event);
        FreeInputEvent(event);
    }
    nPointerRouting::RoutePointer();
}

// Passes until nothing is pending (at most 100, so that a fault that queues events without end cannot hang a test).
inline void RunQueued(nPlatform::cHeadlessDisplay* display) {
    for (int32_t guard = 0; guard < 100 && (display->PendingEventCount() > 0 || GetInputEventCount() > 0); ++guard) {
        Pass();
    }
}

} // namespace nMainLoopTest
