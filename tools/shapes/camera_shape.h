#pragma once
// The "camera" shape of the main panel: the camera path tool. While it is current the camera tool is the current tool
// and the canvas shows the current clip's camera path: the frame of the first key in green, of the last in red, the
// current key's frame with its handles in light blue, the centres of the other keys in red and the path in blue.
// Pen events edit the path: a press on a key selects and moves it, a press on the path inserts a key there, a corner
// handle zooms the current key, the rotation handle turns it, Ctrl moves the whole path, the second button opens the
// path's menu; each finished edit is one undo step. It paints nothing. A path without keys gets the default key at
// the document's centre, made current, at the first pointer event on the canvas and when the shape's area is
// refreshed. User-interface thread only.
#include <cstdint>

class cAIMenu;
class cShape;
class cWString;
struct cCameraPath;
struct cPenEvent;
struct cPlacement;

cShape* InitCameraPathShape();
// Without a key in the current clip's path: appends the key at the document centre (x = width div 2, y = height /
// pixel aspect x 0.5, no rotation, zoom 1) and makes it current. True when it added one.
bool EnsureCameraKey();

// The shape's slots.
void CameraPathPenEvent(cShape* shape, cPenEvent& event);
void DrawCameraPathOverlay(cShape* shape);
// The EraseLast slot (action "ShapeEraseLast"): deletes the current key in one undo step; the key before it becomes
// current when it was the last one, else none. A locked path sounds the warning.
void DeleteCurrentCameraKey(cShape* shape, const cWString* arguments);

// Whether the event lies within the hit distance of a key's position; the first such key becomes current.
bool HitCameraKeyPosition(cShape* shape, const cPenEvent& event);
// Whether the event lies on the path; unless testing, a key is inserted there (one undo step) and made current.
bool InsertCameraKeyOnPath(cShape* shape, const cPenEvent& event, bool testOnly);
// The path's hit test: true with the parameter and the point (all four channels) of the path near the point.
bool HitCameraPath(cShape* shape, cPlacement& point, double& parameter);
// The second button's menu of the path.
void CameraPathContextMenu(cShape* shape, const cPenEvent& event);

// The popup of the path's menu: the chosen id, -1 for none. The default shows the menu at the pointer; tests install
// their own (null restores the default).
void SetCameraPathMenuPopup(int32_t (*popup)(cAIMenu& menu));

// Frame colours of the keys and of the path.
inline constexpr uint32_t kCameraFirstKeyColour = 0xFF00FF00;
inline constexpr uint32_t kCameraLastKeyColour = 0xFFFF0000;
inline constexpr uint32_t kCameraCurrentKeyColour = 0xFF6464FF;
inline constexpr uint32_t kCameraPathColour = 0xFF0000FF;

// Ids of the path menu's entries.
inline constexpr int32_t kCameraPathMenuDelete = 1;
inline constexpr int32_t kCameraPathMenuInsert = 2;
inline constexpr int32_t kCameraPathMenuPrevious = 10;
inline constexpr int32_t kCameraPathMenuNext = 11;
inline constexpr int32_t kCameraPathMenuFit = 12;
inline constexpr int32_t kCameraPathMenuReset = 13;
