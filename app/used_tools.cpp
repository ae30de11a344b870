#include "app/used_tools.h"

#include <cstddef>
#include <vector>

#include "app/tool_snapshot.h"
#include "mainwindow/main_panel.h"

namespace {

std::vector<cToolSnapshot*> gHistory;

void TakeIcon(cToolSnapshot* state, const cRGBABlock* icon) {
    if (icon != nullptr) {
        state->SetImage(icon);
    }
}

} // namespace

void PushUsedToolState(const cRGBABlock* icon) {
    if (!gHistory.empty() && gHistory.front()->IsCurrent()) {
        TakeIcon(gHistory.front(), icon);
        return;
    }
    const size_t searched = gHistory.size() < size_t(kUsedToolsLimit) ? gHistory.size() : size_t(kUsedToolsLimit);
    for (size_t i = 1; i < searched; i++) {
        cToolSnapshot* state = gHistory[i];
        if (state->IsCurrent()) {
            gHistory.erase(gHistory.begin() + std::ptrdiff_t(i));
            gHistory.insert(gHistory.begin(), state);
            TakeIcon(state, icon);
            MarkToolHistoryChanged();
            return;
        }
    }
    // Nothing is recorded for a tool that cannot be compared or copied.
    cToolSnapshot* state = CaptureCurrentTool(icon);
    if (state == nullptr) {
        return;
    }
    gHistory.insert(gHistory.begin(), state);
    while (gHistory.size() > size_t(kUsedToolsLimit)) {
        delete gHistory.back();
        gHistory.pop_back();
    }
    MarkToolHistoryChanged();
}

cRGBABlock* GetUsedToolIcon() {
    PushUsedToolState(nullptr);
    return gHistory.empty() ? nullptr : gHistory.front()->GetImage();
}

void SelectPreviousUsedTool() {
    PushUsedToolState(nullptr);
    if (gHistory.size() >= 2) {
        gHistory[1]->Apply();
        MarkToolHistoryChanged();
    }
}

int32_t GetUsedToolCount() {
    return int32_t(gHistory.size());
}

cToolSnapshot* GetUsedToolAt(int32_t index) {
    return index >= 0 && index < GetUsedToolCount() ? gHistory[size_t(index)] : nullptr;
}

int32_t GetFirstUsedToolId() {
    return gHistory.empty() ? 0 : gHistory.front()->GetId();
}

void FreeUsedToolsHistory() {
    for (cToolSnapshot* state : gHistory) {
        delete state;
    }
    gHistory.clear();
}
