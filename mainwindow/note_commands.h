#pragma once
// The script commands of the timeline's notes strip: cv_notetext, cv_noterect, cv_noteblitimage and cv_notelock.

// Fills the command table's rows of these commands.
void InstallNoteCommands();
