#pragma once
// The tool actions whose operation belongs to the application: the used-tools history lives with the application's
// tool states. The application installs the operations at start-up; a missing one says in the info bar that the
// action is not available yet.
struct cToolActionSeams {
    // Goes back to the tool state used before the current one.
    void (*selectPreviousUsedTool)() = nullptr;
};
void SetToolActionSeams(const cToolActionSeams& seams);
const cToolActionSeams& GetToolActionSeams();

// The action PreviousUsedTool.
void PreviousUsedToolAction();
