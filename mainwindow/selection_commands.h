#pragma once
// The script command cv_selectionmask: operations on the current clip's selection, given as pairs of words
// ("action clear", "action invert"); it answers "empty" when the selection selects nothing afterwards.

// Fills the command table's row of cv_selectionmask.
void InstallSelectionCommands();
