#pragma once
// Connects the keyboard configuration to the program: its keyboard files ask for their paths through the program's
// file dialogs, the new-layer preset panel's shortcut button opens the shortcut panel, and the toolkit's gadgets, menus
// and tooltips show the key bound to their action.

void InstallKeyboardConfiguration();
