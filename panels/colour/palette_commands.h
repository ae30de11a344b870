#pragma once
// The script commands that read palette files into the colour panel's palette store and write its current palette:
// cv_loadpalette <file or folder> and cv_savepalette <file>.

// Installs their handlers in the command table.
void InstallPaletteCommands();
