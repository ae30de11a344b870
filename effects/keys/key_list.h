#pragma once
#include <cstdint>

class cConfigFile;
class cWString;
class cKeyList;
struct cKeyIndex;
struct cKeyTrackOrder;
// A heap cell holding an open configuration file; null (or a cell holding null) means the current set's file.
typedef cConfigFile** tConfigFileHandle;

// The key types of a track. Every other number behaves as the plain integer type 0.
enum eKeyType : int32_t {
    kKeyTypeInteger0 = 0,   // integer, interpolated as a truncated blend
    kKeyTypeReal = 1,       // one double
    kKeyTypeColour = 2,     // R, G, B, A doubles (0-255), set from four doubles
    kKeyTypePixel = 3,      // the same colour, set from a packed pixel
    kKeyTypeInteger = 4,    // integer that steps at each key
    kKeyTypePoint = 5,      // x, y, z
    kKeyTypeQuaternion = 7, // four doubles, spherical interpolation
};

// The interpolation modes of a key.
enum eKeyInterpolation : uint32_t {
    kInterpolationLinear = 0,
    kInterpolationHandles = 1,
    kInterpolationSmooth = 2,
};

// The value block of a key and of a track's current value. A new block is all zeros.
struct cKeyValue {
    uint32_t mode = 0;
    double red = 0, green = 0, blue = 0, alpha = 0;
    int32_t integer = 0;
    double real = 0;
    double x = 0, y = 0, z = 0;
    double inHandle[3] = {0, 0, 0};  // incoming handle (x only for reals)
    double outHandle[3] = {0, 0, 0}; // outgoing handle
    double quaternion[4] = {0, 0, 0, 0};
    double reserved1 = 0, reserved2 = 0; // carried with the value, never interpreted
};

// A value in the form a key type is set from or read as:
//   type 1: d[0]; type 2: d[0..3] = R, G, B, A when set, pixel when read; type 3: pixel both ways;
//   type 5: d[0..2] = x, y, z; type 7: d[0..3]; types 0, 4 and any other: integer.
// A packed pixel holds R in bits 16-23, G in 8-15, B in 0-7 and A in 24-31.
struct cKeyArgs {
    double d[4] = {0, 0, 0, 0};
    int32_t integer = 0;
    uint32_t pixel = 0;

    static cKeyArgs Real(double value);
    static cKeyArgs Int(int32_t value);
    static cKeyArgs Pixel(uint32_t value);
    static cKeyArgs Colour(double red, double green, double blue, double alpha);
    static cKeyArgs Point(double x, double y, double z);
    static cKeyArgs Quaternion(double a, double b, double c, double d);
};

// One key of a track, linked in time order. Its time and value are read here and written only by the operations of
// its track and list (and SetKeyTime / SetKeyValue), so that a real track's index, which keeps each key's time, real
// and mode beside it, always hears of a change.
class cKey {
public:
    cKey() = default;
    cKey(double time, const cKeyValue& value) : mTime(time), mValue(value) {}
    cKey(const cKey&) = default;
    // A key is not overwritten whole: its time and value change through its track.
    cKey& operator=(const cKey&) = delete;

    const double& Time() const { return mTime; }
    const cKeyValue& Value() const { return mValue; }

    cKey* next = nullptr;
    cKey* previous = nullptr;

private:
    double mTime = 0;

public:
    int32_t selected = 0;

private:
    cKeyValue mValue;

public:
    // Set once the automatic handles of the segment that starts here are computed; cleared by every change nearby.
    int32_t handlesValid = 0;

private:
    friend class cKeyTrack;
    friend struct cKeyAccess;
};

// One animated value of a key list: an id, a key type and its keys in time order.
class cKeyTrack {
public:
    cKeyTrack() = default;
    cKeyTrack(const cKeyTrack&) = delete;
    cKeyTrack& operator=(const cKeyTrack&) = delete;

    // Stores the time and forgets the current key; with evaluate the current value becomes the value there.
    void SetTime(double time, bool evaluate);
    // Adds a key at the current time from the current value; 1, or 0 when memory runs out.
    int32_t AddKey();
    // Adds the delta (in the key type's set-from form) to every selected key; the number of selected keys.
    int32_t OffsetSelectedKeys(const cKeyArgs& delta);
    int32_t DeleteSelectedKeys();
    // 1 when the index-th key existed and was deleted.
    int32_t DeleteKeyAt(int32_t index);
    // Writes the value into the current value (and the current key), starting from the current key's block.
    int32_t SetValueArgs(const cKeyArgs& value);
    // Writes the value into the current value (and the current key).
    int32_t SetValue(const cKeyArgs& value);
    // The current value in the key type's read-as form.
    void GetValue(cKeyArgs* out) const;
    // Side non-zero: the out handle of the index-th key, else its in handle. 1, or 0 when there is no such key.
    int32_t SetKeyTangent(int32_t index, int32_t side, const double vector[3]);
    // Write a key's time or whole value in place (the key stays where it is linked); the handles around it are
    // cleared and the track's index hears of it. A time that breaks the time order is kept: lookups then walk.
    void SetKeyTime(cKey* key, double time);
    void SetKeyValue(cKey* key, const cKeyValue& value);
    // The value at the time in the read-as form; only the search hint changes.
    void EvaluateAt(double time, cKeyArgs* out);
    // The whole block at the time, as EvaluateAt finds it.
    void EvaluateBlockAt(double time, cKeyValue* out);
    // Frees every key, the name and the track.
    void Destroy();

    // The index-th key (0-based) or null.
    cKey* KeyAt(int32_t index) const;
    int32_t KeyCount() const;

    cKeyTrack* next = nullptr;
    cKeyTrack* previous = nullptr;
    char* name = nullptr; // owned
    int32_t id = 0;
    int32_t keyType = 0;
    double currentTime = 0;
    cKey* currentKey = nullptr;
    cKey* searchHint = nullptr;
    cKeyValue currentValue;
    cKey* firstKey = nullptr;
    cKey* lastKey = nullptr;
    cKeyList* list = nullptr; // the list that owns the track
    // Derived from the keys so that a time is found by a binary search rather than a walk along the list; made on
    // first need and dropped by every operation that links, unlinks, frees or re-times keys. Owned.
    cKeyIndex* keyIndex = nullptr;

private:
    ~cKeyTrack() = default;
    friend class cKeyList;
};

// Called before an operation changes a list, with the track id and the operation's own numeric arguments.
typedef void (*tKeyBeforeChangeHook)(cKeyList* list, int32_t id, const double* args, int32_t argCount);
// Called after a change of the track (id 0: of several tracks).
typedef void (*tKeyChangeHook)(cKeyList* list, int32_t id);
// Called after the list's time changed.
typedef void (*tKeyTimeHook)(cKeyList* list);
// Visits one key; returning 0 stops the walk.
typedef int32_t (*tKeyVisitor)(cKeyTrack* track, cKey* key, void* userData);

// The animation store of one filter: tracks of keys, found by their 32-bit ids. A track id of 0 means every track
// where an operation allows it and no track otherwise. Lists are made by CreateKeyList and freed by Destroy.
class cKeyList {
public:
    cKeyList(const cKeyList&) = delete;
    cKeyList& operator=(const cKeyList&) = delete;

    // Removes the list from the registry and frees it with its tracks and keys; null does nothing.
    static void Destroy(cKeyList* list);

    // One track in a section under the prefix; id 0 names no track.
    bool LoadTrack(cConfigFile& file, const cWString& section, const cWString& prefix, int32_t id);
    bool SaveTrack(cConfigFile& file, const cWString& section, const cWString& prefix, int32_t id);

    // Tracks
    int32_t CreateTrack(int32_t id, const char* trackName, int32_t keyType, const cKeyArgs& initial);
    void RemoveTrack(int32_t id);
    void RenameTrack(int32_t id, const char* trackName);
    void DeleteAllKeys(int32_t id);
    double SetTime(double time, bool evaluate);
    int32_t AddKey(int32_t id);
    int32_t SetTrackValue(int32_t id, const cKeyArgs& value);
    int32_t SetTrackValueArgs(int32_t id, const cKeyArgs& value);
    // Mask bit 1 writes x, 2 writes y, 4 writes z.
    int32_t SetPointComponents(int32_t id, uint32_t mask, double x, double y, double z);
    int32_t SetSelectedPointComponents(int32_t id, uint32_t mask, double x, double y, double z);
    int32_t GetTrackValue(int32_t id, cKeyArgs* out);
    int32_t EvaluateTrack(int32_t id, double time, cKeyArgs* out);
    int32_t ShiftKeys(int32_t id, double offset);
    int32_t MoveKey(int32_t id, int32_t index, double time);
    int32_t ShiftSelectedKeys(int32_t id, double offset);
    int32_t SaveAll(tConfigFileHandle profile, const cWString& section);
    int32_t LoadAll(tConfigFileHandle profile, const cWString& section);
    void RemoveKeyEntries(tConfigFileHandle profile, const cWString& section);
    cKeyList* CopySelectedKeys();
    int32_t PasteKeys(cKeyList* source);
    uint32_t BeginChange();
    uint32_t EndChange();
    int32_t OffsetSelectedKeys(int32_t id, const cKeyArgs& delta);
    int32_t DeleteSelectedKeys(int32_t id);
    int32_t DeleteKeyAt(int32_t id, int32_t index);
    int32_t SetKeyTangent(int32_t id, int32_t index, int32_t side, const double vector[3]);
    void GetKeyTangent(double out[3], int32_t id, int32_t index, int32_t side);
    int32_t SetCurrentKeyTangent(int32_t id, int32_t side, const double vector[3]);
    cKeyList* Clone();
    int32_t KeyCount(int32_t id);
    double KeyTime(int32_t id, int32_t index);
    double LastKeyTime(int32_t id);
    double FirstKeyTime(int32_t id);
    cKeyTrack* FindTrack(int32_t id);
    int32_t SelectCurrentKey(int32_t id, int32_t selected);
    int32_t SelectKey(int32_t id, int32_t index, int32_t selected);
    int32_t IsKeySelected(int32_t id, int32_t index);
    int32_t HasSelectedKeys(int32_t id);
    // Bit 1: the key at the time is selected; 2: the key before; 4: the key after (see the source).
    uint32_t SelectionAround(int32_t id, double time);
    int32_t TrackIdAt(int32_t index);
    const char* TrackName(int32_t id);
    int32_t IsEmpty(int32_t id);
    int32_t HasCurrentKey(int32_t id);
    int32_t SetInterpolation(int32_t id, uint32_t mode);
    int32_t SetKeyInterpolation(int32_t id, int32_t index, uint32_t mode);
    uint32_t GetInterpolation(int32_t id);
    uint32_t KeyInterpolation(int32_t id, int32_t index);
    void ScaleKeyTimes(int32_t id, double origin, double factor);
    void ReverseSelectedKeys(int32_t id);
    int32_t CopyTrackKeys(cKeyList* source, int32_t sourceId, int32_t targetId);
    int32_t ForEachKey(int32_t id, tKeyVisitor visitor, void* userData, bool reverse);
    // The interpolation step between two neighbouring keys of the track.
    void Interpolate(const cKeyTrack* track, const cKey* a, const cKey* b, cKeyValue* out, double time);

    // Notifications: held back while a batch is open; nothing while the program quits.
    void NotifyChange(int32_t id);
    void NotifyTime();
    // The before-change hook with the operation's arguments, when no batch is open and the program is not quitting.
    void CallBeforeChange(int32_t id, const double* args = nullptr, int32_t argCount = 0);
    // Every track evaluated again at the list's current time, without a notification.
    void ReevaluateAll();

    char* name = nullptr;   // owned, may be null
    char* idText = nullptr; // owned, may be null; the kind of owner
    double currentTime = 0;
    uint32_t batchDepth = 0;
    int32_t heldChanges = 0;
    int32_t heldTimes = 0;
    cKeyTrack* firstTrack = nullptr;
    cKeyTrack* lastTrack = nullptr;
    cKeyTrack* cacheTrack = nullptr;
    int32_t cacheIndex = 0;
    tKeyBeforeChangeHook beforeChangeHook = nullptr;
    tKeyChangeHook changeHook = nullptr; // null: no call
    tKeyTimeHook timeHook = nullptr;     // null: the change hook with id 0
    void* owner = nullptr;               // kept for the owner; never read here
    // The list's own file reader and writer (a key-framer path's list has them); null for a plain list. Copies of a
    // list carry none.
    bool (*fileLoad)(cKeyList* list, const char* path) = nullptr;
    bool (*fileSave)(cKeyList* list, const char* path) = nullptr;

private:
    cKeyList() = default;
    ~cKeyList() = default;
    friend cKeyList* CreateKeyList(const char* name, const char* idText);
    friend void DestroyAllKeyLists();

    void ForgetCache();
    // Evaluates every track at the time through the track order; false when the order cannot be had.
    bool EvaluateTracksInOrder(double time);
    // Unlinks and frees the track.
    void DestroyTrack(cKeyTrack* track);
    cKeyTrack* AppendTrack(int32_t id, const char* trackName, int32_t keyType);

    // The tracks in link order, derived and checked against the links at each use. Owned.
    cKeyTrackOrder* trackOrder = nullptr;
};

// A new list in the registry, its time the current clip's current frame; either text may be null. Null only when
// memory runs out.
cKeyList* CreateKeyList(const char* name, const char* idText);
// Destroys every list still in the registry (at program end).
void DestroyAllKeyLists();
// The number of live lists.
int32_t KeyListCount();

// Re-times the keys of a point track so that time runs with the length of its path (y scaled).
void RetimeByArcLength(cKeyList* list, int32_t id, double yScale);
// Multiplies the real of every key of the track.
void ScaleTrackValues(cKeyList* list, int32_t id, double factor);
// Orders the tracks by name, ASCII case-insensitively.
void SortTracksByName(cKeyList* list);
// Clears the handles-valid flag of the key and of two keys on each side.
void InvalidateKeyHandles(cKey* key);
// The localised name of an interpolation mode; empty for other modes.
cWString InterpolationModeName(uint32_t mode);
// Lets the user pick a mode from a menu; the given mode when the menu is dismissed.
uint32_t ChooseInterpolationMode(uint32_t mode);

// Conveniences for the parameter kinds and the animation panels; the context is ignored.
int32_t PutTrackValue(void* context, cKeyList* list, int32_t id, const cKeyArgs& value);
int32_t PutTrackColour(void* context, cKeyList* list, int32_t id, uint32_t pixel);
int32_t PutTrackInt(void* context, cKeyList* list, int32_t id, int32_t value);
int32_t PutTrackReal(void* context, cKeyList* list, int32_t id, double value);

// The automatic-key switch: while non-zero, setting a track's value also adds a key at the current time.
extern int32_t gAutoKey;

// What the key lists ask of higher folders; the defaults show no list, redraw nothing and dismiss the menu.
class cKeyListHooks {
public:
    virtual ~cKeyListHooks() = default;
    // The list the timeline shows, or null.
    virtual const cKeyList* TimelineKeyList() { return nullptr; }
    virtual void RedrawTimeline() {}
    // Shows the three mode names with the given one checked; the chosen item, or -1 when dismissed.
    virtual int32_t PopupInterpolationMenu(uint32_t mode) {
        (void)mode;
        return -1;
    }
};
cKeyListHooks& KeyListHooks();
// Null restores the defaults.
void InstallKeyListHooks(cKeyListHooks* hooks);
