#pragma once
#include <cstdint>

class cCameraPath;
class cHudContext;
class cMultiProject;
class cRGBABlock;

// Whether the clips' overlays show the camera frame, and its display colour (0xAARRGGBB); the main window installs
// it. Until then (and with null) no camera frame is shown.
using tCameraDisplayLookup = bool (*)(uint32_t& colour);
void SetCameraDisplayLookup(tCameraDisplayLookup lookup);
// Whether the display shows the camera frame; when it does, colour is its display colour.
bool GetCameraDisplay(uint32_t& colour);

// The camera frame of the current document's current clip on the overlay, while the display shows it.
void DrawCurrentCameraOverlay(cHudContext& overlay);

// While the display shows the camera: the clip's overlay shows, in place of what it showed, the camera frame of the
// path (another clip's) at the relative position t (0 at that clip's first frame, 1 at its last), with the clip's
// guidelines. The storyboard's scrub uses it to show the camera of the clip under the cursor.
void DrawClipCameraFrame(cMultiProject* current, const cCameraPath& path, double t);

// The clip's camera path drawn into an image that shows the region (x, y, width, height) of the clip's pixels: the
// first key's frame in the first colour, the last key's frame in the second, the path of the frame's centre in the
// third (colours 0xAARRGGBB). Nothing for a path without keys or an image without pixels.
void DrawCameraPathOnImage(cRGBABlock& image, const cMultiProject& clip, double x, double y, double width,
                           double height, uint32_t firstColour, uint32_t lastColour, uint32_t pathColour);
