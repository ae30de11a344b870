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

// Queues a key's press and release for a modal loop to route.
inline void QueueKey(nPlatform::cHeadlessDisplay& display, uint32_t keySym, const std::string& text = {}) {
    display.PushKey(keySym, true, text);
    display.PushKey(keySym, false);
}

// Queues keys that empty the active text field whatever its caret (up to 16 characters), then type the text.
inline void QueueFieldText(nPlatform::cHeadlessDisplay& display, const std::string& text) {
    for (int32_t i = 0; i < 16; ++i) {
        QueueKey(display, nPlatform::kKeyBackSpace, "\b");
        QueueKey(display, nPlatform::kKeyDelete);
    }
    for (char c : text)
        QueueKey(display, uint32_t(uint8_t(c)), std::string(1, c));
}
