#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cAIButton;
class cAIRequester;
class cRGBABlock;

// The toolkit's small standard windows: the modal message and question window, the question window with an image,
// the tooltip and status-bar help of the gadget under the pointer, the angle dial, and the program's quit flag.
// Sizes are in interface units unless stated.

// --- questions and messages ---
// A modal question with up to three buttons; an empty label2 or label3 leaves that button out. Answers 1, 2 or 3
// for the button chosen, -1 for Escape, a window closed otherwise, or a window that cannot be made.
int32_t AskButtons(const cWString& message, const cWString& label1, const cWString& label2, const cWString& label3);
// Two buttons: 1 for the first, else 0.
int32_t AskYesNoLabels(const cWString& message, const cWString& yesLabel, const cWString& noLabel);
// Two buttons with the localised yes and no labels (1001, 1002).
int32_t AskYesNo(const cWString& message);
// One button labelled with localised text 1005; the system message box while there is no main screen or while
// message windows are not enabled yet.
void ShowMessage(const cWString& message);
// The same with the given label on the single button.
void ShowWarning(const cWString& message, const cWString& buttonLabel);
// Lets messages use the toolkit's window from now on.
void EnableMessageWindows();
// Back to the system message box (tests).
void DisableMessageWindows();
// True while messages and questions can use the toolkit's windows: a main screen exists and they were enabled.
bool AreMessageWindowsEnabled();
// The system message box messages use before the toolkit's windows can show them (the program installs its own;
// null, the default, writes the message to the console).
typedef void (*tSystemMessageBox)(const cWString& message);
void SetSystemMessageBox(tSystemMessageBox box);
// A question showing an image above three buttons; answers like `AskButtons`. Sounds the warning beep first.
int32_t AskWithImage(const cRGBABlock* image, const cWString& label1, const cWString& label2, const cWString& label3);
// Installs the functions above as the user-interaction hooks for warnings, errors, yes/no and three-choice questions.
void InstallMessageWindowHooks();

// --- gadget help and tooltips ---
// 0 no tooltips, 1 short tooltips, 2 full tooltips; other values are ignored.
int32_t GetTooltipMode();
void SetTooltipMode(int32_t mode);
// The gadget's help, after its requester had the chance to change it for the pointer position; the system
// gadgets without help give their standard texts.
cWString GetGadgetHelp(cAIRequester* requester, cAIButton* gadget);
// Shows the first line of the gadget's help in the status bar, unless it is the pair shown last.
void ShowGadgetHelpInStatusBar(cAIRequester* requester, cAIButton* gadget);
// Forgets the pair shown last (tests, and when the gadget is gone).
void ForgetStatusHelpPair();
// Builds, places and opens the tooltip window of a gadget; null when there is nothing to show.
cAIRequester* OpenTooltip(cAIRequester* requester, cAIButton* gadget);
// The help marker text (localised text 40); its first character splits a help into a short and a long part.
cWString GetHelpMarkerText();

// --- the angle dial ---
// Opens the dial at the gadget's top-left corner showing the angle; 0, or "open" when the window cannot be made.
int32_t OpenAngleDial(cAIRequester* requester, int32_t gadgetId, double degrees);
// Redraws the open dial's needle; 0, or "nreq" when no dial is open.
int32_t DrawAngleDial(double degrees);
void CloseAngleDial();
// The open dial or null.
cAIRequester* GetAngleDial();

// --- the quit flag ---
void SetQuitRequested(int32_t flag);
int32_t IsQuitRequested();
