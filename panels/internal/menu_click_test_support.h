#pragma once
// Clicks on the rows of popup menus in tests on the headless screen, as the pointer would.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "gui/requester.h"
#include "platform/display_headless.h"

namespace nMenuClickTest {

// The rows to click, one in each menu that comes to the front in turn. The window that opens the menus (`owner`) is
// never taken for a menu, and no menu is clicked twice.
struct cMenuRowClicks {
    const cAIRequester* owner = nullptr;
    nPlatform::cHeadlessDisplay* display = nullptr;
    std::vector<int32_t> rows;
    std::vector<cAIRequester*> seen;
    // The menu's row count (separators are rows) when it may be taller than the screen and wrap into columns; 0 for
    // one column.
    int32_t count = 0;
};

// When a menu has come to the front, clicks the next of the rows in it: the pointer on the row, then the click.
inline void ClickNextMenuRow(cMenuRowClicks& clicks) {
    cAIRequester* front = GetFrontRequester();
    if (front == nullptr || front == clicks.owner || clicks.rows.empty() ||
        std::find(clicks.seen.begin(), clicks.seen.end(), front) != clicks.seen.end())
        return;
    clicks.seen.push_back(front);
    const int32_t row = clicks.rows.front();
    clicks.rows.erase(clicks.rows.begin());
    const int32_t perColumn = clicks.count > 0 ? std::max((front->mHeight - 8) / 17, 1) : row + 1;
    const int32_t columns = clicks.count > 0 ? std::max((clicks.count + perColumn - 1) / perColumn, 1) : 1;
    const int32_t x = front->mX + 4 + (row / perColumn) * ((front->mWidth - 8) / columns) + 20;
    const int32_t y = front->mY + 4 + (row % perColumn) * 17 + 8;
    clicks.display->PushMotion(x, y);
    // A menu takes clicks from its fourth pass on; each typed key is a pass of its own.
    for (int32_t i = 0; i < 3; ++i) {
        clicks.display->PushKey('x', true, "x");
        clicks.display->PushKey('x', false);
    }
    clicks.display->PushButton(nPlatform::kButtonLeft, true, x, y);
    clicks.display->PushButton(nPlatform::kButtonLeft, false, x, y);
}

} // namespace nMenuClickTest
