#pragma once
// The custom brush edit panel ("CustomBrushEdit") and its operations.

// Deletes the edit panel's window when it is open.
void CloseBrushEditPanel();
