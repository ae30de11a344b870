#pragma once
// The shape settings panel: the pantograph offset (the distance between the pointer and the point the panto drawing
// mode copies from), the healing source mode and the healing source point, each set by typing, by dragging the handle
// beside its entry, or by a pick on the canvas. The panel also owns section "ShapeSettings" for these values and for
// the last circle and spline variants that the shape tools keep there. User-interface thread only.
#include <cstdint>

class cAIRequester;
class cHudContext;

// Gadgets of the window.
inline constexpr int32_t kShapeSettingsHealingModeLabel = 111;
inline constexpr int32_t kShapeSettingsHealingMode = 110;
inline constexpr int32_t kShapeSettingsPantoLabel = 30;
inline constexpr int32_t kShapeSettingsPantoPick = 31;
inline constexpr int32_t kShapeSettingsPantoXLabel = 325;
inline constexpr int32_t kShapeSettingsPantoX = 32;
inline constexpr int32_t kShapeSettingsPantoXHandle = 35;
inline constexpr int32_t kShapeSettingsPantoYLabel = 335;
inline constexpr int32_t kShapeSettingsPantoY = 33;
inline constexpr int32_t kShapeSettingsPantoYHandle = 36;
inline constexpr int32_t kShapeSettingsHealingLabel = 100;
inline constexpr int32_t kShapeSettingsHealingPick = 101;
inline constexpr int32_t kShapeSettingsHealingXLabel = 1055;
inline constexpr int32_t kShapeSettingsHealingX = 102;
inline constexpr int32_t kShapeSettingsHealingXHandle = 105;
inline constexpr int32_t kShapeSettingsHealingYLabel = 1065;
inline constexpr int32_t kShapeSettingsHealingY = 103;
inline constexpr int32_t kShapeSettingsHealingYHandle = 106;

// Start-up: the six keys of "ShapeSettings" (missing ones 0; the healing source point set from them), then the
// window, closed. Shut-down: the window deleted (its layout saved under "ShapeSettings-"), then the keys written.
void LoadShapeSettings();
void SaveShapeSettings();

// The actions: Open raises an open window, opens a closed one (or its bin) and creates it when there is none; Close
// closes it when it exists.
void OpenShapeSettingsPanel();
void CloseShapeSettingsPanel();
void CreateShapeSettingsPanel();
void DeleteShapeSettingsPanel();
cAIRequester* GetShapeSettingsWindow();
int64_t ShapeSettingsPanelEvent(cAIRequester* window, uint32_t code, void* data);
// The window's openings and closings (events 128 and 129) go to the listener, which keeps the main window's toggle in
// step; null for none.
void SetShapeSettingsPanelListener(void (*listener)(uint32_t event));

// The canvas picks. The panto pick makes the offset the vector of one drag (the second button ends it unchanged); the
// action "ChangePanto" and button 31 stop it when it runs, else start it.
void StartPantoPick();
void TogglePantoPick();
bool IsPantoPickRunning();
void DrawPantoPickOverlay(cHudContext* overlay);
// The action "ChangeHealing" and button 101: the healing source pick, stopped or started.
void ToggleHealingPick();

// The current healing source mode's name in gadget 110 (nothing for a mode outside 0..5); with the source point in
// entries 102 and 103 after a script changed them.
void ShowHealingSourceMode();
void RefreshHealingSource();
