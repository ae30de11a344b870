#pragma once
// Test support: a key typed into the headless display and routed through the toolkit as the main loop does.
#include <cstdint>
#include <string>

#include "gui/event_routing.h"
#include "platform/display_headless.h"
#include "shell/input_queue.h"

// Presses and releases the key with its text and modifiers, then routes every pending event.
inline void TypeKey(nPlatform::cHeadlessDisplay& display, uint32_t keySym, const std::string& text,
                    uint32_t modifiers) {
    display.PushKey(keySym, true, text, modifiers);
    display.PushKey(keySym, false, {}, modifiers);
    while (cInputEvent* event = PumpAndPopInputEvent(1)) {
        RouteInputEvent(event);
        DeleteInputEvent(event);
    }
}
