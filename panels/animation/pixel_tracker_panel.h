#pragma once
// The pixel tracker panel: the reference patch (centre and size), the search window, the channel mode, the sub-pixel
// grid and the reference refresh of a tracking run, with buttons that track forward and backward. A run makes a new
// key-framer path that the artist names, or, when the panel was opened from a point parameter's path menu, goes into
// that parameter's track. The values persist in the section "PixelTracker" and in tracker files (".trk").
// User-interface thread only.
#include <cstdint>
#include <string>

#include "panels/animation/pixel_tracking.h"

class cAIRequester;
class cKeyList;
class cRGBABlock;
struct cPenEvent;

// Gadgets.
inline constexpr int32_t kTrackerSource = 200;
inline constexpr int32_t kTrackerFirstButton = 210;
inline constexpr int32_t kTrackerFirst = 211;
inline constexpr int32_t kTrackerFirstDrag = 212;
inline constexpr int32_t kTrackerLastButton = 213;
inline constexpr int32_t kTrackerLast = 214;
inline constexpr int32_t kTrackerLastDrag = 215;
inline constexpr int32_t kTrackerShapeButton = 330;
inline constexpr int32_t kTrackerReference = 350;
inline constexpr int32_t kTrackerChannel = 352;
inline constexpr int32_t kTrackerSubPixel = 354;
inline constexpr int32_t kTrackerPreview = 365;
inline constexpr int32_t kTrackerRefX = 300;
inline constexpr int32_t kTrackerRefY = 302;
inline constexpr int32_t kTrackerTrackW = 310;
inline constexpr int32_t kTrackerTrackH = 312;
inline constexpr int32_t kTrackerRefW = 320;
inline constexpr int32_t kTrackerRefH = 322;
inline constexpr int32_t kTrackerForward = 380;
inline constexpr int32_t kTrackerBackward = 381;

// The values of the panel, and its source and frame range (clip frames).
cPixelTrackerSettings& GetPixelTrackerSettings();
void SetPixelTrackerRange(int32_t source, int32_t first, int32_t last);

// Opens the panel as a free window (raised when open), or inside the global filters frame with its tools menu.
void BuildPixelTrackerPanel(bool freeWindow);
void ShowPixelTrackerPanel();
void ClosePixelTrackerPanel();
// The action: opens the panel when it is closed, else closes it.
void TogglePixelTrackerPanel();
cAIRequester* GetPixelTrackerWindow();
// From a point parameter's path menu: the panel titled with the text and bound to the track of the key list, the
// reference centre at the point's current value.
void OpenPixelTrackerForChannel(const std::string& title, cKeyList* keys, int32_t track);
// A point parameter goes away: a panel bound to its track closes and unbinds.
void ReleasePixelTrackerChannel(cKeyList* keys, int32_t track);
cKeyList* GetPixelTrackerBoundList();
// Tracks forward (0) or backward (1): into the bound track, or into a new path the artist names.
void TrackPixels(int32_t direction);
// Tracker files: the nine values. Loading gives false for a file that cannot be read or holds no tracker section.
bool LoadTrackerFile(const char* path);
bool SaveTrackerFile(const char* path);
void ResetPixelTracker();
// The tracker's canvas shape (button 330): dragging on the canvas places and sizes the patch and the search window.
void TogglePixelTrackerShape();
bool IsPixelTrackerShapeActive();
// A canvas pointer event as the running shape takes it (nothing when it does not run).
void PixelTrackerShapePointer(cPenEvent& event);
// The first and last frame of the run (clip frames) and the source.
int32_t GetPixelTrackerFirstFrame();
int32_t GetPixelTrackerLastFrame();
// Redraws the preview: the patch of w x h (made odd) around the centre, from the image or else from the source, in
// the channel mode's view, scaled to the preview with a cross at its centre.
void UpdateTrackerPreview(double x, double y, int32_t w, int32_t h, const cRGBABlock* image);
void LoadPixelTrackerSettings();
void SavePixelTrackerSettings();
void SetPixelTrackerListener(void (*listener)(bool shown));
