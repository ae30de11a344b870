#pragma once
// The preferences of section "System" of the current configuration set: the custom-brush limit ("CustomBrush") and
// mode ("BrushMode"), the toolkit's tooltip mode ("Bulle") and the choice of file dialogs ("Browser"). Each value
// lives with its owner; these read them at start-up and write them at shut-down.

// Reads "CustomBrush", "Bulle", "BrushMode" and "Browser"; a missing key gives its default.
void LoadSystemPreferences();
// Writes "CustomBrush", "Bulle", "Browser" and "BrushMode".
void SaveSystemPreferences();
