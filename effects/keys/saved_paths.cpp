/*
 * Keeps the saved paths in one vector of owning pointers, beside a second pointer that marks the
 * current path and owns nothing. A path is built with its key list and tracks first and stays the
 * caller's until it is appended or registered; registering also makes it current. DeleteSavedPath
 * clears both references before it frees the record, so neither is left pointing at freed memory.
 */
#include "effects/keys/saved_paths.h"

#include <new>
#include <vector>

#include "config/localisation.h"
#include "effects/keys/key_list.h"

namespace {

std::vector<cKeyFramePath*> gSavedPaths;
cKeyFramePath* gCurrentPath = nullptr; // the path manager's current path

struct cChannelTrack {
    int32_t id;
    uint32_t name;
};
// Creation and reset both run over this table, so a channel added here gets its track and its
// default of 1.0 in both. The second number selects the localised track name.
constexpr cChannelTrack kChannelTracks[] = {{kPathPressureTrack, 25738},
                                            {kPathSpeedTrack, 25749},
                                            {kPathAzimuthTrack, 25740},
                                            {kPathAltitudeTrack, 25739},
                                            {kPathWheelTrack, 25741}};
constexpr uint32_t kTextPositionTrack = 25760;
constexpr uint32_t kTextPenTrack = 25745;

void CreateSavedPathTracks(cKeyList* keys) {
    keys->CreateTrack(kPathPositionTrack, GetLocalizedTextA(kTextPositionTrack), kKeyTypePoint,
                      cKeyArgs::Point(0.0, 0.0, 0.0));
    keys->CreateTrack(kPathPenTrack, GetLocalizedTextA(kTextPenTrack), kKeyTypeInteger, cKeyArgs::Int(1));
    for (const cChannelTrack& channel : kChannelTracks)
        keys->CreateTrack(channel.id, GetLocalizedTextA(channel.name), kKeyTypeReal, cKeyArgs::Real(1.0));
}

} // namespace

cKeyFramePath* CreateSavedPath(const std::string& name) {
    auto* path = new (std::nothrow) cKeyFramePath;
    if (path == nullptr)
        return nullptr;
    path->name = name;
    path->keys = CreateKeyList("KeyFrames", nullptr);
    // The half-built record is freed here, so callers get either a complete path or null.
    if (path->keys == nullptr) {
        delete path;
        return nullptr;
    }
    CreateSavedPathTracks(path->keys);
    return path;
}

void AppendSavedPath(cKeyFramePath* path) {
    if (path != nullptr)
        gSavedPaths.push_back(path);
}

cKeyFramePath* CreateAndAppendSavedPath(const std::string& name) {
    cKeyFramePath* path = CreateSavedPath(name);
    AppendSavedPath(path);
    return path;
}

cKeyFramePath* GetSavedPath(int32_t index) {
    return index >= 0 && size_t(index) < gSavedPaths.size() ? gSavedPaths[size_t(index)] : nullptr;
}

int32_t SavedPathCount() {
    return int32_t(gSavedPaths.size());
}

cKeyFramePath* FindSavedPath(const std::string& name) {
    for (cKeyFramePath* path : gSavedPaths) {
        if (path->name == name)
            return path;
    }
    return nullptr;
}

void DeleteSavedPath(cKeyFramePath* path) {
    if (path == nullptr)
        return;
    if (gCurrentPath == path)
        gCurrentPath = nullptr;
    // Does nothing for a path that was not listed, so a record can also be discarded before it is
    // appended.
    std::erase(gSavedPaths, path);
    cKeyList::Destroy(path->keys);
    delete path;
}

void RegisterSavedPath(cKeyFramePath* path) {
    if (path == nullptr)
        return;
    gCurrentPath = path;
    for (cKeyFramePath* listed : gSavedPaths) {
        if (listed == path)
            return;
    }
    gSavedPaths.push_back(path);
}

cKeyFramePath* GetCurrentSavedPath() {
    return gCurrentPath;
}

void ResetSavedPath(cKeyFramePath* path) {
    if (path == nullptr || path->keys == nullptr)
        return;
    // Walks the tracks by position until TrackIdAt answers 0, the id that marks the end.
    for (int32_t i = 0;; ++i) {
        const int32_t id = path->keys->TrackIdAt(i);
        if (id == 0)
            break;
        path->keys->DeleteAllKeys(id);
    }
    path->keys->SetTrackValue(kPathPositionTrack, cKeyArgs::Point(0.0, 0.0, 0.0));
    path->keys->SetTrackValue(kPathPenTrack, cKeyArgs::Int(1));
    for (const cChannelTrack& channel : kChannelTracks)
        path->keys->SetTrackValue(channel.id, cKeyArgs::Real(1.0));
}

void DeleteAllSavedPaths() {
    // Ends because each call removes the last entry. That relies on the list holding no null,
    // which DeleteSavedPath would leave in place; both functions that add paths refuse null.
    while (!gSavedPaths.empty())
        DeleteSavedPath(gSavedPaths.back());
}
