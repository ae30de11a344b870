#pragma once
#include <cstdint>

class cHudContext;
class cMultiProject;
class cRGBABlock;

// Whether the clips' overlays show the camera frame, and its display colour (0xAARRGGBB); the main window installs
// it. Until then (and with null) no camera frame is shown.
using tCameraDisplayLookup = bool (*)(uint32_t& colour);
void SetCameraDisplayLookup(tCameraDisplayLookup lookup);

// The camera frame of the current document's current clip on the overlay, while the display shows it.
void DrawCurrentCameraOverlay(cHudContext& overlay);

// The clip's camera path drawn into an image that shows the region (x, y, width, height) of the clip's pixels: the
// first key's frame in the first colour, the last key's frame in the second, the path of the frame's centre in the
// third (colours 0xAARRGGBB). Nothing for a path without keys or an image without pixels.
void DrawCameraPathOnImage(cRGBABlock& image, const cMultiProject& clip, double x, double y, double width,
                           double height, uint32_t firstColour, uint32_t lastColour, uint32_t pathColour);
