#pragma once
// Test support: a script of steps run from the toolkit's idle callbacks against a window under test and the popup
// menus it opens. A window step acts on the window, a popup step on a newly opened menu; a step never runs while a
// step of the same window is still running (a field's menu or a colour pick polls input from inside its step). A
// window left open long after the script ended is deleted, so that a broken run fails instead of hanging.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "gui/requester.h"
#include "platform/display_headless.h"

struct cWindowScriptStep {
    bool popup = false;
    std::function<void(cAIRequester*)> run;
};

struct cWindowScript {
    // Tells the window under test from the popups.
    bool (*isWindow)(cAIRequester* requester) = nullptr;
    std::vector<cWindowScriptStep> steps;
    size_t next = 0;
    std::vector<cAIRequester*> busy;
    std::vector<cAIRequester*> popupsSeen;
    int32_t idlePasses = 0;
    bool windowOpened = false;
    nPlatform::cHeadlessDisplay* display = nullptr;

    // Adds a step that clicks row `row` of the next popup menu of `count` rows (separators are rows); a menu taller
    // than the room it has is split into columns. Sizes are those of a menu at scale 1.
    void ClickMenuRow(int32_t row, int32_t count) {
        nPlatform::cHeadlessDisplay** screen = &display;
        steps.push_back({true, [row, count, screen](cAIRequester* menu) {
                             constexpr int32_t kRow = 17;
                             constexpr int32_t kInset = 4;
                             constexpr int32_t kColumnGap = 6;
                             const int32_t perColumn = std::min(count, (menu->mHeight - 2 * kInset) / kRow);
                             const int32_t columns = (count + perColumn - 1) / perColumn;
                             const int32_t pitch = (menu->mWidth - 2 * kInset + kColumnGap) / columns;
                             const int32_t x = menu->mX + kInset + row / perColumn * pitch + 20;
                             const int32_t y = menu->mY + kInset + row % perColumn * kRow + kRow / 2;
                             (*screen)->PushMotion(x, y);
                             // A menu takes clicks from its fourth pass on; each typed key is a pass of its own.
                             for (int32_t i = 0; i < 3; ++i) {
                                 (*screen)->PushKey('x', true, "x");
                                 (*screen)->PushKey('x', false);
                             }
                             (*screen)->PushButton(nPlatform::kButtonLeft, true, x, y);
                             (*screen)->PushButton(nPlatform::kButtonLeft, false, x, y);
                         }});
    }

    // One idle call: the next step when its window or popup is in front.
    void Run() {
        cAIRequester* front = GetFrontRequester();
        if (front == nullptr || std::find(busy.begin(), busy.end(), front) != busy.end())
            return;
        const bool window = isWindow(front);
        windowOpened = windowOpened || window;
        const bool newPopup = !window && std::find(popupsSeen.begin(), popupsSeen.end(), front) == popupsSeen.end();
        if (next < steps.size() && (steps[next].popup ? newPopup : window)) {
            if (!window)
                popupsSeen.push_back(front);
            const cWindowScriptStep& step = steps[next++];
            busy.push_back(front);
            step.run(front);
            std::erase(busy, front);
            return;
        }
        if (++idlePasses > 20000 && window)
            cAIRequester::Delete(front);
    }
};
