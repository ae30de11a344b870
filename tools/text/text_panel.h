#pragma once
// The text tool's panel in the tools panel, the bigger text window beside it, and the typed-text history they share.
// User-interface thread only.
#include <cstdint>

#include "config/config_access.h"
#include "foundation/wide_string.h"

class cAIRequester;
struct cTextTool;

// Gadgets of the panel.
inline constexpr int32_t kLetteringPanelTextField = 145;
inline constexpr int32_t kLetteringPanelRecentButton = 150;
inline constexpr int32_t kLetteringPanelBiggerButton = 146;
inline constexpr int32_t kLetteringPanelChooserButton = 13;
inline constexpr int32_t kLetteringPanelLetterButton = 26;
inline constexpr int32_t kLetteringPanelStringButton = 25;
inline constexpr int32_t kLetteringPanelAnimationField = 136;
inline constexpr int32_t kLetteringPanelStepToggle = 144;
inline constexpr int32_t kLetteringPanelStepField = 140;
inline constexpr int32_t kLetteringPanelResetButton = 155;
inline constexpr int32_t kLetteringPanelBrushButton = 160;
// The panel's height in interface units.
inline constexpr int32_t kLetteringPanelHeight = 409;
// At most this many recent texts are offered.
inline constexpr int32_t kLetteringPanelRecentPopupLimit = 20;

// The panel's events (the tools panel area's callback).
int64_t TextToolPanelEvent(cAIRequester* panel, uint32_t code, void* data);
// Removes the mode row and lays it out again for the tool's Letter.
void LayoutTextModeRow(cTextTool* tool);
void SetAnimationModeLabel(cAIRequester* panel, uint32_t mode);
// The recent-text popup: true when a choice changed the text.
bool ChooseRecentText(cTextTool* tool);
void ChooseFontScript(cAIRequester* panel, cTextTool* tool);
void ChooseFontStyle(cAIRequester* panel, cTextTool* tool);
// The panel shown last (event 100) until it goes away; the font popups label its fields.
cAIRequester* GetTextPanel();
// Shows the text in field 145 of the open panel and its length in the readout.
void ShowPanelText(cTextTool* tool);
// Field 170 shows the text's length, and the stamp mode follows the switches; nothing while the panel is closed.
void RefreshTextPanel(cTextTool* tool);
// While the panel is open: every value, switch, colour and label from the tool, the mode row laid out again.
void ShowTextPanelSettings(cTextTool* tool);
// While the panel is open: the family name, the script and style names and the orientation.
void ShowTextPanelFont(cTextTool* tool);
// While the panel is open: the size (as "%.f") and the text's length, or the opacity, after a step of the size or
// opacity keys (index 0 or 1).
void ShowTextPanelStep(cTextTool* tool, int32_t which);

// --- the typed-text history ------------------------------------------------------------------------------------------

// The program's recent-text list lives with the application's other histories; the application installs the two
// operations. Without them nothing is remembered and the popup offers nothing.
using tAddRecentText = void (*)(const cWString& text);
using tGetRecentText = const cWString* (*)(int32_t index);
void SetTextHistoryHooks(tAddRecentText add, tGetRecentText get);
void AddRecentText(const cWString& text);
// The text at that position, null past the end.
const cWString* GetRecentText(int32_t index);

// --- the bigger text window ------------------------------------------------------------------------------------------

inline constexpr int32_t kBiggerTextMinimumWidth = 191;
inline constexpr int32_t kBiggerTextHeight = 26;

// Opens the window for the tool's text, or raises the open one.
void OpenBiggerTextWindow(cTextTool* tool);
// Deletes the open window (the panel closes).
void CloseBiggerTextWindow(cTextTool* tool);
int64_t BiggerTextEvent(cAIRequester* window, uint32_t code, void* data);
void LayoutBiggerTextWindow(cAIRequester* window, const cWString& text);
// Section "BiggerText" of the current set's configuration: read at start-up, written at the end.
void LoadBiggerTextSettings();
void SaveBiggerTextSettings();
// The stored rectangle in interface units (x, y, width).
int32_t GetBiggerTextX();
int32_t GetBiggerTextY();
int32_t GetBiggerTextWidth();
// Forgets the stored rectangle (tests).
void ResetBiggerTextSettings();
