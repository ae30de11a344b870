#pragma once
// The script commands on text files and the diagnostics selector: cv_readtextfile reads one line of a file or one
// entry of a folder, cv_writetextfile tests, makes, removes, creates and extends files and folders under a
// permission the user grants once per run, and cv_magicnumber hands its text to the diagnostics menu's selector.
// Paths holding a ".." component are refused by both file commands, so a script cannot climb out of the folders
// its names resolve to.
#include <cstdint>

// Fills the command table's rows of cv_readtextfile, cv_writetextfile and cv_magicnumber.
void InstallTextFileCommands();

// The write permission of this run: 0 not asked yet, 1 granted, -1 refused. Setting it is for tests.
int32_t GetScriptWritePermission();
void SetScriptWritePermission(int32_t permission);
