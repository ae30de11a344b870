#pragma once
// Test support for the editors' gadgets: a click of the left button where a gadget shows on the headless screen,
// routed as a user's click is. For tests only.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "gui/button.h"
#include "gui/event_dispatch.h"
#include "gui/gadget_press.h"
#include "gui/input_state.h"
#include "gui/requester.h"
#include "platform/display_headless.h"

// Clicks the left button at the centre of gadget `id` of `window` on the screen: the press goes through the
// pointer's routing (the requester and the gadget under the pointer, then the toolkit's press handling) and the
// release comes from the display's queue. The window must show the gadget on the screen. `afterRelease` queues
// input that follows the click (say, the key that ends what the click started).
inline void ClickGadgetOnScreen(nPlatform::cHeadlessDisplay* display, cAIRequester* window, int32_t id,
                                const std::function<void()>& afterRelease = {}) {
    const cAIButton* target = cAIRequester::FindGadget(window, id);
    ASSERT_NE(target, nullptr) << id;
    int32_t x = 0;
    int32_t y = 0;
    ASSERT_EQ(window->GadgetToScreen(id, (target->mX2 - target->mX1) / 2, (target->mY2 - target->mY1) / 2, &x, &y), 1);
    display->PushMotion(x, y);
    display->PushButton(nPlatform::kButtonLeft, true, x, y);
    for (int32_t i = 0; i < 100 && PollInput(0) != kPollLeftPressed; ++i) {
    }
    ASSERT_EQ(GetInputState().leftDown, 1);
    display->PushButton(nPlatform::kButtonLeft, false, x, y);
    if (afterRelease)
        afterRelease();
    cAIRequester* hit = RequesterAt(x, y, true);
    ASSERT_EQ(hit, window);
    int32_t localX = 0;
    int32_t localY = 0;
    cAIRequester::ScreenToLocalInt(hit, x, y, &localX, &localY);
    cAIButton* gadget = cAIRequester::GadgetAt(hit, localX, localY);
    ASSERT_NE(gadget, nullptr);
    ASSERT_EQ(gadget->mId, id);
    HandleGadgetPress(hit, gadget, kGadgetPressLeft);
    for (int32_t i = 0; i < 100 && PollInput(0) != kPollNothing; ++i) {
    }
    EXPECT_EQ(GetInputState().leftDown, 0);
}
