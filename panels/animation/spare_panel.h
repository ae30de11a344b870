#pragma once
// The spare panel: combines the spare image with the current image of the current layer, on the current image or
// over the chosen range of images, in one of four modes (the spare in front, the spare behind, the image kept or
// removed where the spare is opaque), with a live preview. The mode is kept as "Mode" in the section "Spare".
// User-interface thread only.
#include <cstdint>

// Raises the open panel, else makes and opens it.
void OpenSparePanel();
// Deletes the panel's window (at finish).
void CloseSparePanel();
bool IsSparePanelOpen();

// The chosen combination, 1 to 4.
int32_t GetSpareMode();
void SetSpareMode(int32_t mode);
// "Mode" of the section "Spare" (the current mode when absent), held to 1 .. 4.
void LoadSpareSettings();
void SaveSpareSettings();
// The panel's apply: the mode's combination on every image of the run; false with a message without a spare image.
bool ApplySpareCombination();
