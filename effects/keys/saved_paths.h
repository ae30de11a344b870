#pragma once
// The saved motion paths of the key framer: a program-wide list of named paths, each a key list "KeyFrames" whose
// position track (kPathPositionTrack) holds the path. The path menu of point parameters saves tracks into it and
// applies them back; the stroke recorder records new paths into a record before it names and lists it.
// User-interface thread only.
#include <cstdint>
#include <string>

class cKeyList;

// The position track of a saved path, and the pen track a recording writes beside it.
inline constexpr int32_t kPathPositionTrack = static_cast<int32_t>(0xFFFEFFEB);
inline constexpr int32_t kPathPenTrack = static_cast<int32_t>(0xFFFEFFF0);
// The pen's channels a recording writes when the pointer reports them (each starts at 1.0).
inline constexpr int32_t kPathSpeedTrack = static_cast<int32_t>(0xFFFEFFF1);
inline constexpr int32_t kPathWheelTrack = static_cast<int32_t>(0xFFFEFFF2);
inline constexpr int32_t kPathAzimuthTrack = static_cast<int32_t>(0xFFFEFFF3);
inline constexpr int32_t kPathAltitudeTrack = static_cast<int32_t>(0xFFFEFFF4);
inline constexpr int32_t kPathPressureTrack = static_cast<int32_t>(0xFFFEFFF5);

struct cKeyFramePath {
    std::string name; // narrow text in the system code page
    cKeyList* keys = nullptr;
};

// A new record with its key list and tracks, not in the list yet; null when memory runs out.
cKeyFramePath* CreateSavedPath(const std::string& name);
// Takes ownership of the record and appends it to the list.
void AppendSavedPath(cKeyFramePath* path);
cKeyFramePath* CreateAndAppendSavedPath(const std::string& name);
// Null beyond the count.
cKeyFramePath* GetSavedPath(int32_t index);
int32_t SavedPathCount();
// The first path of that name (case kept), or null.
cKeyFramePath* FindSavedPath(const std::string& name);
// Removes the record from the list when it is there and destroys it with its key list; null does nothing.
void DeleteSavedPath(cKeyFramePath* path);
// Hands a named path to the path manager, which lists it (once) and makes it the current path.
void RegisterSavedPath(cKeyFramePath* path);
// The path manager's current path, which the stroke queries read: the path handed to it last, until that path is
// deleted; null when there is none.
cKeyFramePath* GetCurrentSavedPath();
// Every key of every track removed and each track back to its default value.
void ResetSavedPath(cKeyFramePath* path);
// Destroys every saved path (exit and tests).
void DeleteAllSavedPaths();
