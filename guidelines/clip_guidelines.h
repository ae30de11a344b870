#pragma once
// Gives every clip its guideline list: the clip makes, loads, saves, draws and deletes it through these calls, which
// the program installs at start-up.

// Installs the calls (null restores the clip's default: no list).
void InstallClipGuidelines();
void RemoveClipGuidelines();
