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

// Gadgets.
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
void LoadPixelTrackerSettings();
void SavePixelTrackerSettings();
void SetPixelTrackerListener(void (*listener)(bool shown));
