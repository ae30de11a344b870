#pragma once
// The "camera" shape of the main panel: while it is current the camera tool is the current tool and the canvas shows
// the frames of the current clip's camera keys (the first in green, the last in red, the current one in light blue).
// It paints nothing. A path without keys gets the default key at the document's centre, made current, at the first
// pointer event on the canvas and when the shape's area is refreshed. User-interface thread only.
#include <cstdint>

class cShape;

cShape* SelectCameraShape();
// Without a key in the current clip's path: appends the key at the document centre (x = width div 2, y = height /
// pixel aspect x 0.5, no rotation, zoom 1) and makes it current. True when it added one.
bool EnsureCameraKey();

// Frame colours of the keys.
inline constexpr uint32_t kCameraFirstKeyColour = 0xFF00FF00;
inline constexpr uint32_t kCameraLastKeyColour = 0xFFFF0000;
inline constexpr uint32_t kCameraCurrentKeyColour = 0xFF6464FF;
