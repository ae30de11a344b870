#pragma once

// The timeline's answers to the document's seams: the program-wide Paste of clipboard content of kind 5 and the
// Copy and Select All of the exposure-sheet selection (kind 5) reach the source frames of the current clip.
// Installed once at start-up; installing again is harmless.
void InstallTimelineHooks();
