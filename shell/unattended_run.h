#pragma once

// A run that nobody watches: the program made the headless back end for itself, so no one sees its windows or
// answers them. Questions then take their default answer at once instead of waiting (gui/unattended_answer.h).
// Tests set it by hand.
void SetUnattendedRun(bool unattended);
bool IsUnattendedRun();
