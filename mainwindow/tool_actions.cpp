#include "mainwindow/tool_actions.h"

#include "mainwindow/action_table.h"

namespace {
cToolActionSeams gSeams;
} // namespace

void SetToolActionSeams(const cToolActionSeams& seams) {
    gSeams = seams;
}

const cToolActionSeams& GetToolActionSeams() {
    return gSeams;
}

void PreviousUsedToolAction() {
    if (gSeams.selectPreviousUsedTool == nullptr) {
        ActionNotAvailable();
        return;
    }
    gSeams.selectPreviousUsedTool();
}
