#pragma once
// Connects the keyboard configuration to the program: its keyboard files ask for their paths through the program's
// file dialogs, and the new-layer preset panel's shortcut button opens the shortcut panel.

void InstallKeyboardConfiguration();
