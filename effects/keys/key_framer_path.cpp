/*
 * Manages key-framed paths: each path owns a key list with a fixed set of tracks for position,
 * scalar brush values and pen state. Paths are created with their tracks at default values,
 * entered in a global list in order of registration, and sampled at a time into one flat record.
 * Selecting a path registers it, makes it current and informs the selected hook. Destroying one
 * informs the forgotten hook first, then removes every reference held here before the memory goes.
 * Loading from a file always creates a new path, and saving writes the given list to a section
 * named by its id text.
 */
#include "effects/keys/key_framer_path.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/keys/key_list.h"
#include "foundation/unique_number.h"
#include "foundation/wide_string.h"

// Reset walks this table to delete keys, so a track missing here would keep its keys through a
// reset.
const int32_t kPathTracks[kPathTrackCount] = {
    kPathPositionTrack, kPathHeadingTrack, kPathPitchTrack,   kPathBankTrack,  kPathWidthTrack,
    kPathHeightTrack,   kPathPressureTrack, kPathAltitudeTrack, kPathAzimuthTrack, kPathWheelTrack,
    kPathSpeedTrack,    kPathNoiseTrack,   kPathMBlurTrack,   kPathOpacityTrack, kPathPenTrack};

namespace {

// Holds the registered paths, which DestroyKeyFramerPath removes and frees. A path from
// CreateKeyFramerPath is not in it until it is registered or selected.
std::vector<cKeyFramerPath*> gPaths;
cKeyFramerPath* gCurrentPath = nullptr;
cKeyFramerPathHooks gPathHooks;

constexpr char kPathIdText[] = "KeyFrames";

// The scalar tracks with their name texts and default values, in track order after Position.
struct cScalarTrack {
    int32_t id;
    uint32_t name;
    double value;
};
// The order matters: Sample pairs each row with the output field at the same index, so a row added
// or moved here needs the same change there.
constexpr cScalarTrack kScalarTracks[] = {
    {kPathHeadingTrack, 25733, 0.0},  {kPathPitchTrack, 25734, 0.0},    {kPathBankTrack, 25735, 0.0},
    {kPathWidthTrack, 25736, 1.0},    {kPathHeightTrack, 25737, 1.0},   {kPathPressureTrack, 25738, 1.0},
    {kPathAltitudeTrack, 25739, 1.0}, {kPathAzimuthTrack, 25740, 1.0},  {kPathWheelTrack, 25741, 1.0},
    {kPathSpeedTrack, 25749, 1.0},    {kPathNoiseTrack, 25742, 0.0},    {kPathMBlurTrack, 25743, 0.5},
    {kPathOpacityTrack, 25744, 1.0}};
constexpr uint32_t kTextPositionTrack = 25760;
constexpr uint32_t kTextPenTrack = 25745;

// For a clip of 64 by 48 this is (32, 24, 0); without a clip it is the origin.
cKeyArgs ClipCentre() {
    const cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return cKeyArgs::Point(0.0, 0.0, 0.0);
    return cKeyArgs::Point(clip->mWidth * 0.5, clip->mHeight * 0.5, 0.0);
}

// Allocated with malloc because SetName releases a list's name with free. Null when memory runs
// out.
char* CopyName(const std::string& name) {
    char* copy = static_cast<char*>(std::malloc(name.size() + 1));
    if (copy != nullptr)
        std::memcpy(copy, name.c_str(), name.size() + 1);
    return copy;
}

// Stored as the list's fileLoad callback. The list passed in only supplies the section name; its
// keys stay as they are, and the loaded ones go to a new path.
bool PathFileLoad(cKeyList* keys, const char* path) {
    return LoadKeyFramerPathFile(keys, path);
}

bool PathFileSave(cKeyList* keys, const char* path) {
    return SaveKeyFramerPathFile(keys, path);
}

void CreatePathTracks(cKeyList* keys) {
    // The tracks start at their defaults, not as keys, whatever the automatic-key switch says.
    const int32_t autoKey = gAutoKey;
    // The switch is global, so it is put back after the last track; a return added in between
    // would leave automatic keys off for the whole program.
    gAutoKey = 0;
    keys->CreateTrack(kPathPositionTrack, GetLocalizedTextA(kTextPositionTrack), kKeyTypePoint, ClipCentre());
    for (const cScalarTrack& track : kScalarTracks)
        keys->CreateTrack(track.id, GetLocalizedTextA(track.name), kKeyTypeReal, cKeyArgs::Real(track.value));
    keys->CreateTrack(kPathPenTrack, GetLocalizedTextA(kTextPenTrack), kKeyTypeInteger, cKeyArgs::Int(1));
    gAutoKey = autoKey;
}

int32_t ReadOption(const cWString& section, const char16_t* key, const char16_t* fallback) {
    // The value is read as text and converted by atol, so an entry that does not start with a
    // number counts as 0, not as the fallback.
    char text[256];
    GetConfigStringA(section, cWString(key), text, cWString(fallback), int32_t(sizeof text));
    return int32_t(std::atol(text));
}

// The file's name without folder and without an extension of one to four characters.
std::string PathNameOfFile(const char* file) {
    std::string name = file;
    const size_t slash = name.find_last_of("/\\:");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    // The length includes the dot: "walk.key" gives 4 and becomes "walk", while "walk.frames"
    // gives 7 and "walk." gives 1, and both stay whole. Only the last dot counts, so "a.b.key"
    // becomes "a.b".
    if (dot != std::string::npos && name.size() - dot >= 2 && name.size() - dot <= 5)
        name.erase(dot);
    return name;
}

} // namespace

std::string cKeyFramerPath::Name() const {
    return keys != nullptr && keys->name != nullptr ? std::string(keys->name) : std::string();
}

void cKeyFramerPath::SetName(const std::string& name) {
    if (keys == nullptr)
        return;
    // The copy is made before the old name is freed, so a failed allocation leaves the path with
    // its old name.
    char* copy = CopyName(name);
    if (copy == nullptr)
        return;
    std::free(keys->name);
    keys->name = copy;
}

void cKeyFramerPath::Sample(cKeyFramerSample* out, double time) {
    if (out == nullptr || keys == nullptr)
        return;
    cKeyArgs value;
    keys->EvaluateTrack(kPathPositionTrack, time, &value);
    out->x = value.d[0];
    out->y = value.d[1];
    out->z = value.d[2];
    // Thirteen fields in the row order of kScalarTracks, which the loop below indexes in parallel.
    // Position and pen are read apart because their tracks are of other key types.
    double* scalars[] = {&out->heading,  &out->pitch,    &out->bank,    &out->width,       &out->height,
                         &out->pressure, &out->altitude, &out->azimuth, &out->fingerWheel, &out->speed,
                         &out->noise,    &out->motionBlur, &out->opacity};
    for (size_t i = 0; i < std::size(kScalarTracks); ++i) {
        cKeyArgs real;
        keys->EvaluateTrack(kScalarTracks[i].id, time, &real);
        *scalars[i] = real.d[0];
    }
    cKeyArgs pen;
    keys->EvaluateTrack(kPathPenTrack, time, &pen);
    out->upDown = pen.integer;
}

void cKeyFramerPath::Reset() {
    if (keys == nullptr)
        return;
    // The whole reset runs inside one batch of the list.
    keys->BeginChange();
    keys->SetTime(0.0, false);
    keys->SetTrackValue(kPathPositionTrack, ClipCentre());
    for (const cScalarTrack& track : kScalarTracks)
        keys->SetTrackValue(track.id, cKeyArgs::Real(track.value));
    keys->SetTrackValue(kPathPenTrack, cKeyArgs::Int(1));
    // The keys go after the defaults are set, so a key that setting a value may have created is
    // removed as well. Deleting always at index 0 empties a track, as the next key moves up, until
    // DeleteKeyAt returns 0.
    for (int32_t id : kPathTracks) {
        while (keys->DeleteKeyAt(id, 0) != 0) {
        }
    }
    keys->EndChange();
}

cKeyFramerPath* cKeyFramerPath::Duplicate() {
    if (keys == nullptr)
        return nullptr;
    cKeyFramerPath* copy = AddKeyFramerPath(Name());
    if (copy == nullptr)
        return nullptr;
    // The new path already has a list with default tracks. It is replaced only once the clone
    // exists; if cloning fails, the half-made path is destroyed and taken off the global list
    // again.
    cKeyList* keysCopy = keys->Clone();
    if (keysCopy == nullptr) {
        DestroyKeyFramerPath(copy);
        return nullptr;
    }
    cKeyList::Destroy(copy->keys);
    copy->keys = keysCopy;
    return copy;
}

void cKeyFramerPath::ReversePenStates() {
    cKeyTrack* track = keys != nullptr ? keys->FindTrack(kPathPenTrack) : nullptr;
    if (track == nullptr)
        return;
    keys->BeginChange();
    // Each key but the last takes the state of the key after it, so pen changes move one key
    // earlier: 1, 0, 0, 1 becomes 0, 0, 1, 1. Going forward is essential, since each comparison
    // needs the next key's value still unchanged.
    for (cKey* key = track->firstKey; key != nullptr && key->next != nullptr; key = key->next) {
        if (key->Value().integer != key->next->Value().integer) {
            cKeyValue value = key->Value();
            value.integer = value.integer != 0 ? 0 : 1;
            // Written through the track and not into the key, because SetKeyValue keeps the
            // track's index in step.
            track->SetKeyValue(key, value);
        }
    }
    keys->NotifyChange(kPathPenTrack);
    keys->EndChange();
}

void cKeyFramerPath::CopyKeyTimesToCurrent() {
    cKeyFramerPath* current = GetCurrentKeyFramerPath();
    if (current == nullptr || current->keys == nullptr || keys == nullptr)
        return;
    const int32_t count = keys->KeyCount(kPathPositionTrack);
    // Only the times of the position keys are used, not their values. AddKey works at the list's
    // current time, so each time is set first, and the current path's list is left at the last
    // one.
    for (int32_t i = 0; i < count; ++i) {
        current->keys->SetTime(keys->KeyTime(kPathPositionTrack, i), false);
        current->keys->AddKey(kPathPositionTrack);
    }
}

cKeyFramerPath* CreateKeyFramerPath(const std::string& name) {
    auto* path = new (std::nothrow) cKeyFramerPath;
    if (path == nullptr)
        return nullptr;
    // The list is the only part that can fail after the allocation; without it the path is freed,
    // so callers never get one with null keys.
    path->keys = CreateKeyList(name.c_str(), kPathIdText);
    if (path->keys == nullptr) {
        delete path;
        return nullptr;
    }
    path->uniqueNumber = int32_t(NextUniqueNumber());
    // The list points back to its path, while the path owns the list.
    path->keys->owner = path;
    path->keys->fileLoad = PathFileLoad;
    path->keys->fileSave = PathFileSave;
    CreatePathTracks(path->keys);
    return path;
}

cKeyFramerPath* AddKeyFramerPath(const std::string& name) {
    cKeyFramerPath* path = CreateKeyFramerPath(name);
    // Registering ignores null, so a failed creation simply passes through as null.
    RegisterKeyFramerPath(path);
    return path;
}

void RegisterKeyFramerPath(cKeyFramerPath* path) {
    // The search keeps a path from being entered twice; destroying a path that stood in the list
    // twice would otherwise be a double free in DeleteAllKeyFramerPaths.
    if (path != nullptr && IndexOfKeyFramerPath(path) < 0)
        gPaths.push_back(path);
}

void DestroyKeyFramerPath(cKeyFramerPath* path) {
    if (path == nullptr)
        return;
    // Called first, while the path and its keys are still whole, so the receiver can look at them
    // while letting go.
    if (gPathHooks.forgotten != nullptr)
        gPathHooks.forgotten(path);
    if (gCurrentPath == path)
        gCurrentPath = nullptr;
    std::erase(gPaths, path);
    cKeyList::Destroy(path->keys);
    delete path;
}

// Takes the front each time because destroying a path erases it from the vector, which would
// invalidate an iterator.
void DeleteAllKeyFramerPaths() {
    while (!gPaths.empty())
        DestroyKeyFramerPath(gPaths.front());
}

cKeyFramerPath* GetKeyFramerPath(int32_t index) {
    return index >= 0 && size_t(index) < gPaths.size() ? gPaths[size_t(index)] : nullptr;
}

int32_t GetKeyFramerPathCount() {
    return int32_t(gPaths.size());
}

int32_t IndexOfKeyFramerPath(const cKeyFramerPath* path) {
    const auto found = std::find(gPaths.begin(), gPaths.end(), path);
    return found == gPaths.end() ? -1 : int32_t(found - gPaths.begin());
}

// Names need not be unique, since a duplicate keeps its original's name; the path registered first
// wins.
cKeyFramerPath* FindKeyFramerPath(const std::string& name) {
    for (cKeyFramerPath* path : gPaths) {
        if (path->Name() == name)
            return path;
    }
    return nullptr;
}

cKeyFramerPath* KeyFramerPathOf(const cKeyList* keys) {
    for (cKeyFramerPath* path : gPaths) {
        if (path->keys == keys)
            return path;
    }
    return nullptr;
}

cKeyFramerPath* GetCurrentKeyFramerPath() {
    return gCurrentPath;
}

void SetCurrentKeyFramerPath(cKeyFramerPath* path) {
    gCurrentPath = path;
}

// Null is allowed: nothing is registered, no path is current afterwards, and the hook is still
// told.
void SelectKeyFramerPath(cKeyFramerPath* path) {
    RegisterKeyFramerPath(path);
    SetCurrentKeyFramerPath(path);
    if (gPathHooks.selected != nullptr)
        gPathHooks.selected(path);
}

void ReadKeyFramerPathOptions(cKeyFramerPath* path, const cWString& section) {
    path->lockBits = ReadOption(section, u"LockBits", u"0");
    path->alignH = ReadOption(section, u"Align_H", u"0");
    path->alignP = ReadOption(section, u"Align_P", u"0");
    path->alignB = ReadOption(section, u"Align_B", u"0");
    path->sizeConst = ReadOption(section, u"Size_Const", u"1");
}

void WriteKeyFramerPathOptions(const cKeyFramerPath* path, const cWString& section) {
    SetConfigString(section, cWString(u"LockBits"), cWString::Format(u"%ld", long(path->lockBits)));
    SetConfigString(section, cWString(u"Align_H"), cWString::Format(u"%d", path->alignH));
    SetConfigString(section, cWString(u"Align_P"), cWString::Format(u"%d", path->alignP));
    SetConfigString(section, cWString(u"Align_B"), cWString::Format(u"%d", path->alignB));
    SetConfigString(section, cWString(u"Size_Const"), cWString::Format(u"%d", path->sizeConst));
}

cKeyFramerPath* LoadKeyFramerPath(tConfigFileHandle source, const cWString& section, const std::string& name) {
    cKeyFramerPath* path = AddKeyFramerPath(name);
    if (path == nullptr)
        return nullptr;
    // The path is already registered at this point, so a failed load has to destroy it, not just
    // return.
    if (path->keys->LoadAll(source, section) == 0) {
        DestroyKeyFramerPath(path);
        return nullptr;
    }
    // Without an open source file, the key entries are removed from the section once they are
    // loaded; those in a file the caller opened stay.
    if (source == nullptr || *source == nullptr)
        path->keys->RemoveKeyEntries(nullptr, section);
    ReadKeyFramerPathOptions(path, section);
    return path;
}

bool LoadKeyFramerPathFile(cKeyList* keys, const char* file) {
    if (keys == nullptr || file == nullptr)
        return false;
    tConfigFileHandle handle = OpenConfigFile(MultiByteToWString(file, 0));
    // The handle is a pointer to a pointer, and both levels can be null. It goes to
    // CloseConfigFile on this way out too.
    if (handle == nullptr || *handle == nullptr) {
        CloseConfigFile(handle);
        return false;
    }
    const cWString section = MultiByteToWString(keys->idText != nullptr ? keys->idText : kPathIdText, 0);
    cKeyFramerPath* path = LoadKeyFramerPath(handle, section, PathNameOfFile(file));
    CloseConfigFile(handle);
    if (path == nullptr)
        return false;
    // Selected only after a complete load, so a failed one leaves the current path as it was.
    SelectKeyFramerPath(path);
    return true;
}

bool SaveKeyFramerPathFile(cKeyList* keys, const char* file) {
    if (keys == nullptr || file == nullptr)
        return false;
    tConfigFileHandle handle = OpenConfigFile(MultiByteToWString(file, 0));
    if (handle == nullptr || *handle == nullptr) {
        CloseConfigFile(handle);
        return false;
    }
    const cWString section = MultiByteToWString(keys->idText != nullptr ? keys->idText : kPathIdText, 0);
    keys->SaveAll(handle, section);
    // SaveIfModified reports success as 0, hence the comparison.
    const bool written = (*handle)->SaveIfModified() == 0;
    if (const cKeyFramerPath* path = KeyFramerPathOf(keys))
        WriteKeyFramerPathOptions(path, section);
    CloseConfigFile(handle);
    return written;
}

void SetKeyFramerPathHooks(const cKeyFramerPathHooks& hooks) {
    gPathHooks = hooks;
}
