#pragma once

class cAIRequester;

// In a run that nobody watches (`IsUnattendedRun`) a modal window that waits for input is not waited on: its title
// and text lines go to standard error, so that the run's output still says what was asked; then its default key is
// typed into it (Escape, closed without a choice, unless set here), and it is closed when still there. Windows with
// continuous input of their own (playback) run as usual.
// The key the window takes as its default answer; forgotten with the window.
void SetUnattendedAnswer(cAIRequester* requester, char16_t key);
