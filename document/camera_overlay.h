#pragma once
#include <cstdint>

class cHudContext;

// Whether the clips' overlays show the camera frame, and its display colour (0xAARRGGBB); the main window installs
// it. Until then (and with null) no camera frame is shown.
using tCameraDisplayLookup = bool (*)(uint32_t& colour);
void SetCameraDisplayLookup(tCameraDisplayLookup lookup);

// The camera frame of the current document's current clip on the overlay, while the display shows it.
void DrawCurrentCameraOverlay(cHudContext& overlay);
