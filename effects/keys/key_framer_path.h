#pragma once
// The key-framer paths: named, program-wide animation paths, each a key list "KeyFrames" with fifteen fixed tracks
// (position, heading, pitch, bank, size, the pen's channels, noise, motion blur, opacity and pen up/down). The key
// framer filter, the path menu of point parameters, the stroke recorder, the pixel tracker and the path manager read,
// fill or copy them. The paths live in one ordered list that owns them, with one current path; the list is saved in
// the configuration set by the path manager. A path file (".akf") is a configuration file whose section "KeyFrames"
// holds one path's key list. User-interface thread only.
#include <cstdint>
#include <string>

class cKeyList;
class cWString;
class cConfigFile;
typedef cConfigFile** tConfigFileHandle;

// The tracks of a path: 0xffff0000 minus a channel number.
inline constexpr int32_t kPathPositionTrack = static_cast<int32_t>(0xFFFEFFEB);
inline constexpr int32_t kPathHeadingTrack = static_cast<int32_t>(0xFFFEFFFB);
inline constexpr int32_t kPathPitchTrack = static_cast<int32_t>(0xFFFEFFFA);
inline constexpr int32_t kPathBankTrack = static_cast<int32_t>(0xFFFEFFF9);
inline constexpr int32_t kPathWidthTrack = static_cast<int32_t>(0xFFFEFFF7);
inline constexpr int32_t kPathHeightTrack = static_cast<int32_t>(0xFFFEFFF6);
inline constexpr int32_t kPathPressureTrack = static_cast<int32_t>(0xFFFEFFF5);
inline constexpr int32_t kPathAltitudeTrack = static_cast<int32_t>(0xFFFEFFF4);
inline constexpr int32_t kPathAzimuthTrack = static_cast<int32_t>(0xFFFEFFF3);
inline constexpr int32_t kPathWheelTrack = static_cast<int32_t>(0xFFFEFFF2);
inline constexpr int32_t kPathSpeedTrack = static_cast<int32_t>(0xFFFEFFF1);
inline constexpr int32_t kPathNoiseTrack = static_cast<int32_t>(0xFFFEFFEE);
inline constexpr int32_t kPathMBlurTrack = static_cast<int32_t>(0xFFFEFFED);
inline constexpr int32_t kPathOpacityTrack = static_cast<int32_t>(0xFFFEFFEC);
inline constexpr int32_t kPathPenTrack = static_cast<int32_t>(0xFFFEFFF0); // UpDown: 1 pen down, 0 pen up
// The track of a channel number (the key framer and plug-in key panels address tracks by it).
inline constexpr int32_t PathTrackOfChannel(int32_t channel) {
    return static_cast<int32_t>(0xFFFF0000u - static_cast<uint32_t>(channel));
}
inline constexpr int32_t kPathTrackCount = 15;
// The tracks in the order they are made, reset and sampled.
extern const int32_t kPathTracks[kPathTrackCount];

// Every track's value at one time, in track order.
struct cKeyFramerSample {
    double x = 0, y = 0, z = 0;
    double heading = 0, pitch = 0, bank = 0, width = 0, height = 0, pressure = 0, altitude = 0, azimuth = 0,
           fingerWheel = 0, speed = 0, noise = 0, motionBlur = 0, opacity = 0;
    int32_t upDown = 0;
};

class cKeyFramerPath {
public:
    cKeyFramerPath() = default;
    cKeyFramerPath(const cKeyFramerPath&) = delete;
    cKeyFramerPath& operator=(const cKeyFramerPath&) = delete;

    // The path's name is its key list's name (narrow text in the system code page).
    std::string Name() const;
    void SetName(const std::string& name);

    // Every track evaluated at the time.
    void Sample(cKeyFramerSample* out, double time);
    // Back to the default values (Position at the current clip's centre) with no keys; the options stay.
    void Reset();
    // A registered copy with the same name and every track and key; its options are the creation values. Null when
    // the copy cannot be made.
    cKeyFramerPath* Duplicate();
    // Each pen key takes the state its successor had; the last keeps its own.
    void ReversePenStates();
    // A Position key on the current path at each Position key time of this path.
    void CopyKeyTimesToCurrent();

    cKeyList* keys = nullptr; // owned; its owner field points back here
    int32_t uniqueNumber = 0;
    int32_t lockBits = 0xd000; // "LockBits", read by the key framer filter
    int32_t alignH = 0, alignP = 0, alignB = 0;
    int32_t sizeConst = 1;
};

// A new path, not in the list: its key list (name, "KeyFrames") with the fifteen tracks at their defaults and the
// path file reader and writer. Null when memory runs out.
cKeyFramerPath* CreateKeyFramerPath(const std::string& name);
// Creates a path and appends it to the list.
cKeyFramerPath* AddKeyFramerPath(const std::string& name);
// Appends the path (the list takes it over).
void RegisterKeyFramerPath(cKeyFramerPath* path);
// Takes the path out of the list when it is there and destroys it with its key list; null does nothing. A current
// path that goes leaves no current path.
void DestroyKeyFramerPath(cKeyFramerPath* path);
// Destroys every path, first to last (finish and tests).
void DeleteAllKeyFramerPaths();
// Null outside 0 to count - 1.
cKeyFramerPath* GetKeyFramerPath(int32_t index);
int32_t GetKeyFramerPathCount();
// The index of the path in the list, or -1.
int32_t IndexOfKeyFramerPath(const cKeyFramerPath* path);
// The first path of that name (case kept), or null.
cKeyFramerPath* FindKeyFramerPath(const std::string& name);
// The path owning a key list, when the list is a path's; else null.
cKeyFramerPath* KeyFramerPathOf(const cKeyList* keys);
cKeyFramerPath* GetCurrentKeyFramerPath();
void SetCurrentKeyFramerPath(cKeyFramerPath* path);
// Makes the path current (appending it when it is not listed) and lets the path manager show it.
void SelectKeyFramerPath(cKeyFramerPath* path);

// A new registered path of that name whose key list is read from the section of the source (a file opened with
// OpenConfigFile, or null for the current configuration set), with its five options read from the current set's
// section of that name. From the current set the list's entries are then removed from the section. Null when the
// list cannot be read (nothing is left behind).
cKeyFramerPath* LoadKeyFramerPath(tConfigFileHandle source, const cWString& section, const std::string& name);
// The path options in the current set's section: "LockBits", "Align_H", "Align_P", "Align_B", "Size_Const".
void ReadKeyFramerPathOptions(cKeyFramerPath* path, const cWString& section);
void WriteKeyFramerPathOptions(const cKeyFramerPath* path, const cWString& section);
// The path file reader: a new path named after the file (without folder and extension) becomes current. False when
// the file cannot be opened or holds no path.
bool LoadKeyFramerPathFile(cKeyList* keys, const char* path);
// The path file writer: the list into the file's section "KeyFrames", the owning path's options into the current
// set. False when the file cannot be written.
bool SaveKeyFramerPathFile(cKeyList* keys, const char* path);

// What the path manager window hears from the list. The defaults do nothing.
struct cKeyFramerPathHooks {
    void (*selected)(cKeyFramerPath* path) = nullptr;     // a path became current through SelectKeyFramerPath
    void (*forgotten)(cKeyFramerPath* path) = nullptr;    // a path is being destroyed
};
void SetKeyFramerPathHooks(const cKeyFramerPathHooks& hooks);

// The path manager's edits. Each new path is made, registered and selected before its keys are written.
// A new path whose Position keys lie at every Position key time of the sources and hold their mean there. Slots 0 and
// 1 are required (null otherwise); slot 2 adds a third source, slots 2 and 3 a fourth (slot 3 alone counts nothing).
cKeyFramerPath* AverageKeyFramerPaths(cKeyFramerPath* const sources[4], const std::string& name);
// A new path with a key at each Position key time g of the source: the mean of the source's Position at g - j and
// g + j for j = 1 to width (g itself not counted), and the source's pen state at g.
cKeyFramerPath* SmoothKeyFramerPath(cKeyFramerPath* source, int32_t width, const std::string& name);
// Every Position key's point and handles multiplied componentwise, about the image's top-left corner.
void ScaleKeyFramerPath(cKeyFramerPath* path, double scaleX, double scaleY, double scaleZ);
// Every track's key times mirrored within its span (the selected run, else the whole track), then the pen states
// moved to match.
void ReverseKeyFramerPath(cKeyFramerPath* path);
// The inner Position keys re-timed by the path length travelled, y measured times the pixel aspect.
void EvenSpeedKeyFramerPath(cKeyFramerPath* path, double pixelAspect);
