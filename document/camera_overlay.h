#pragma once
#include <cstdint>

class cCameraPath;
class cHudContext;
class cMultiProject;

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
