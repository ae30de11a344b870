#pragma once
#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/value_array.h"
#include "foundation/wide_string.h"

class cConfigFile;
class cKeyList;
struct cKeyArgs;

namespace nFilterStack {

class cFilter;

// The extra values a key operation hands on unchanged to the operations it calls; the parameter gives them no
// meaning.
using tPassThrough = intptr_t;
// Called after the value changed (bound by the parameter's editor line in the effect-stack panel).
using tValueHook = std::function<void()>;
// Called with 0 after a value change and with 1 after a key was stored or deleted.
using tChangeCallback = std::function<void(int32_t)>;

// Type codes: the kind of a parameter, from which the effect-stack panel chooses its editor.
constexpr int32_t kParameterTypeGroup = 0;
constexpr int32_t kParameterTypeGroupBool = 1;
constexpr int32_t kParameterTypeGroupEnum = 2;
constexpr int32_t kParameterTypeGroupArray = 3;
constexpr int32_t kParameterTypeInteger = 4;
constexpr int32_t kParameterTypeDouble = 6;
constexpr int32_t kParameterTypeDoubleVariation = 8;
constexpr int32_t kParameterTypeBool = 9;
constexpr int32_t kParameterTypeEnum = 10;
constexpr int32_t kParameterTypeAngle = 11;
constexpr int32_t kParameterTypeColor = 14;
constexpr int32_t kParameterTypeColorUnmultiplied = 15;
constexpr int32_t kParameterTypeColorAlpha = 16;
constexpr int32_t kParameterTypePoint2 = 17;
constexpr int32_t kParameterTypePoint3 = 18;
constexpr int32_t kParameterTypeRotationH = 19;
constexpr int32_t kParameterTypeRotationP = 20;
constexpr int32_t kParameterTypeRotationB = 21;
constexpr int32_t kParameterTypeImageSource = 24;
constexpr int32_t kParameterTypeImageChannel = 25;
constexpr int32_t kParameterTypeProfile = 26;
constexpr int32_t kParameterTypeGradient = 27;
constexpr int32_t kParameterTypeSeparator = 28;
constexpr int32_t kParameterTypeStroke = 29;
constexpr int32_t kParameterTypeFont = 30;
constexpr int32_t kParameterTypeTimeCode = 31;
constexpr int32_t kParameterTypeHistogram = 33;
constexpr int32_t kParameterTypeSMHRange = 34;
constexpr int32_t kParameterTypeColorChannelRange = 35;
constexpr int32_t kParameterTypeColorRangePicker = 36;
constexpr int32_t kParameterTypePointGrid3 = 37;
constexpr int32_t kParameterTypeSequenceSource = 38;
constexpr int32_t kParameterTypePreviewPanel = 39;
constexpr int32_t kParameterTypeWString = 41;
constexpr int32_t kParameterTypeAction = 44;
constexpr int32_t kParameterTypeQuaternion = 45;
constexpr int32_t kParameterTypeConvolveMatrix = 46;
constexpr int32_t kParameterTypeArrayVector = 47;
constexpr int32_t kParameterTypeMultiColorReplacer = 48;
constexpr int32_t kParameterTypeLineColorizeEnhanced = 49;

// Editor style 1 gives no editor, whatever the kind.
constexpr int32_t kEditorStyleNone = 1;

// Key states shown by the key button of a parameter's row.
constexpr int32_t kKeyStateNone = 0;     // no keys
constexpr int32_t kKeyStateAnimated = 1; // keys, none at the current time
constexpr int32_t kKeyStateAtKey = 2;    // a key at the current time

// Answers of the key-time queries when there is no such key (or the parameter is not animated).
constexpr double kNoPreviousKeyTime = -1e9;
constexpr double kNoNextKeyTime = 1e9;

// Kinds whose keys paste between filters of different classes turn the number n the filter gives them into an id
// shared by every filter: -(65536 + 256 n + c), in 32-bit arithmetic, with c the kind's constant below.
constexpr int32_t kSharedTrackRotationH = 5;
constexpr int32_t kSharedTrackRotationP = 6;
constexpr int32_t kSharedTrackAngle = 7; // angles and bank rotations
constexpr int32_t kSharedTrackColor = 8;
constexpr int32_t kSharedTrackPoint = 21;
int32_t SharedTrackId(int32_t kindConstant, int32_t n);

// The counter kinds (index of the filter's next-id counter) that go with the shared ids.
constexpr int32_t kCounterKindPlain = 0;
constexpr int32_t kCounterKindPoint = 1;
constexpr int32_t kCounterKindRotationH = 3;
constexpr int32_t kCounterKindRotationP = 4;
constexpr int32_t kCounterKindAngle = 5;
constexpr int32_t kCounterKindColor = 6;

// Moves the current clip to an animation time. The default goes to the frame the time falls in; the animation
// panels install the version that passes the time through their own mapping and tells their listener. Installing
// null restores the default.
using tAnimationTimeHook = double (*)(double time);
void InstallAnimationTimeHook(tAnimationTimeHook hook);
double GoToAnimationTime(double time);

// The base of every filter parameter: one named, typed setting of a filter, animated by key tracks in the filter's
// key list. The base does everything about keys that does not depend on the value: the key state, adding and
// deleting the keys at the current time, stepping between keys, saving and loading the tracks.
class cParameter {
public:
    cParameter(cFilter* filter, const cWString& name, int32_t typeCode, bool notAnimated, int32_t unused,
               int32_t editorStyle, const cWString& label, const cWString& unitText);
    cParameter(const cParameter&) = delete;
    cParameter& operator=(const cParameter&) = delete;
    // Empties both callables and, when animated, removes the parameter's tracks from the filter's key list.
    virtual ~cParameter() = 0;

    virtual int32_t KeyState();
    // The key button: adds the key at the current time or deletes it; returns the new key state.
    virtual int32_t ToggleKey(tPassThrough a = 0, tPassThrough b = 0, tPassThrough c = 0);
    // After a value change: stores the key when the parameter has keys; one without keys never gains one here.
    virtual int32_t CommitKey(tPassThrough a = 0, tPassThrough b = 0);
    virtual bool HasKeyAt(tPassThrough a = 0, tPassThrough b = 0);
    virtual bool HasKeyBefore(tPassThrough a = 0, tPassThrough b = 0);
    virtual bool HasKeyAfter(tPassThrough a = 0, tPassThrough b = 0);
    virtual double PreviousKeyTime(tPassThrough a = 0, tPassThrough b = 0);
    virtual double NextKeyTime(tPassThrough a = 0, tPassThrough b = 0);
    virtual void GoToPreviousKey(tPassThrough a = 0, tPassThrough b = 0, tPassThrough c = 0);
    virtual void GoToNextKey(tPassThrough a = 0, tPassThrough b = 0, tPassThrough c = 0);
    // Moves the document and the key list to the time; with the select flag the keys at that time become the
    // selected ones.
    virtual void SetTime(double time, bool select, tPassThrough a = 0);
    virtual bool IsContainer(tPassThrough a = 0, tPassThrough b = 0, tPassThrough c = 0);
    // The base reads and writes the key tracks (and the name); kinds handle their values first, then call these.
    virtual bool Load(cConfigFile& file, const cWString& section, const cWString& prefix);
    virtual bool Save(cConfigFile& file, const cWString& section, const cWString& prefix);
    // Takes the ids and creates the kind's tracks in the filter's key list.
    virtual void SetKeyTrackIds(const cValueArray<int32_t>& ids) = 0;
    // Recomputes the key state; animated kinds also re-read their value from the tracks and tell their listeners.
    virtual void Refresh();
    virtual void StoreKey(tPassThrough a = 0, tPassThrough b = 0);
    virtual void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) = 0;
    virtual void DeleteKeysAt(tPassThrough a = 0, tPassThrough b = 0);
    virtual int32_t KeyCount(tPassThrough a = 0);
    // The times of the keys of the given track, in order, appended to the array; returns the array.
    virtual cValueArray<double>& DescribeKeys(cValueArray<double>& times, int32_t trackId);
    virtual void SnapshotValue(int32_t firstFrame, int32_t lastFrame) = 0;
    // Sets the value from the tracks at the time (clamped), without telling anyone.
    virtual void EvaluateAt(double time, double unwrappedTime) = 0;
    virtual void RestoreValue(int32_t firstFrame, int32_t lastFrame) = 0;

    cValueArray<int32_t> KeyTrackIds() const { return mKeyTrackIds; }
    cValueArray<int32_t> CounterKinds() const { return mCounterKinds; }
    int32_t TypeCode() const { return mTypeCode; }
    int32_t EditorStyle() const { return mEditorStyle; }
    bool NotAnimated() const { return mNotAnimated != 0; }
    bool IsAnimated() const { return mNotAnimated == 0; }
    bool SnapshotTaken() const { return mSnapshotTaken != 0; }
    cFilter* Filter() const { return mFilter; }
    const cWString& Name() const { return mName; }
    const cWString& Label() const { return mLabel; }
    const cWString& UnitText() const { return mUnitText; }

    // Calls the change callback with the argument when it is set.
    void NotifyChanged(int32_t argument);
    void SetChangeCallback(tChangeCallback callback);
    void ClearChangeCallback();
    void SetValueHook(tValueHook hook);
    void ClearValueHook();
    // Renames the first track as well, then tells the change callback.
    void SetName(const cWString& name);
    // Raise and lower the change counter of the filter's stack around track writes (animated parameters only).
    void BeginStackChange();
    void EndStackChange();

protected:
    // Appends one track id and the counter kind the filter numbers it from.
    void AddKeyTrackId(int32_t id, int32_t counterKind);
    // Replaces the id list (the kinds' SetKeyTrackIds call it first).
    void TakeKeyTrackIds(const cValueArray<int32_t>& ids);
    // Empties both the id list and the counter kinds (kinds whose number of tracks changes with their value).
    void ClearKeyTrackIds();
    int32_t FirstKeyTrackId() const { return mKeyTrackIds.Count() > 0 ? mKeyTrackIds[0] : 0; }
    // The filter's key list, or null.
    cKeyList* Keys() const;
    // The key state from the key count and the key at the current time (the base part of Refresh).
    void RefreshKeyState();
    void SetKeyState(int32_t state) { mKeyState = state; }
    void SetSnapshotTaken(bool taken) { mSnapshotTaken = taken ? 1 : 0; }
    void CallValueHook();
    // The filter's ParameterListChanged with this parameter.
    void TellFilterListChanged();
    // The narrow form of the name, as the tracks are named.
    std::string NarrowName() const;
    // The index-th track of the parameter: its current value, its value at a time (both false without the track,
    // the output untouched), a new current value without a key, and a key at the list's current time.
    bool ReadTrack(int32_t index, cKeyArgs* out) const;
    bool EvaluateTrackAt(int32_t index, double time, cKeyArgs* out) const;
    // ReadTrack without a time, EvaluateTrackAt at *time otherwise.
    bool ReadTrackAt(int32_t index, const double* time, cKeyArgs* out) const;
    void WriteTrack(int32_t index, const cKeyArgs& value);
    void AddTrackKey(int32_t index);
    // Creates the index-th track with the key type and initial value, named after the parameter plus the suffix.
    void CreateOwnTrack(int32_t index, int32_t keyType, const cKeyArgs& initial, const char* suffix = "");

private:
    cFilter* mFilter;
    cWString mName;
    int32_t mTypeCode;
    uint8_t mNotAnimated;
    cValueArray<int32_t> mKeyTrackIds;
    cValueArray<int32_t> mCounterKinds;
    int32_t mEditorStyle;
    int32_t mKeyState = kKeyStateNone;
    uint8_t mSnapshotTaken = 0;
    tValueHook mValueHook;
    tChangeCallback mChangeCallback;
    cWString mLabel;
    cWString mUnitText;
};

// Turns the key list's automatic-key switch off for the life of the scope and restores it afterwards, so that the
// parameter's own track writes add no key.
class cAutoKeyOff {
public:
    cAutoKeyOff();
    ~cAutoKeyOff();
    cAutoKeyOff(const cAutoKeyOff&) = delete;
    cAutoKeyOff& operator=(const cAutoKeyOff&) = delete;

private:
    int32_t mSaved;
};

// Whether every real of a value is a number: a value from outside (a stored value, a key, a script's argument, the
// blend of two extreme keys) that is not is refused where it enters, and the parameter keeps the value it had. The
// kinds whose values hold reals add their overloads beside their value types; values without reals always pass.
template <class T> bool FiniteValue(const T&) {
    return true;
}
inline bool FiniteValue(double value) {
    return std::isfinite(value);
}

// A parameter with a value of type T, a backup for snapshot and restore and a step value (the editors' increment for
// numbers, a neutral value for other kinds).
template <class T> class cSimpleParameter : public cParameter {
public:
    cSimpleParameter(cFilter* filter, const cWString& name, int32_t typeCode, bool notAnimated, int32_t unused,
                     int32_t editorStyle, const cWString& label, const cWString& unitText, const T& defaultValue,
                     const T& stepValue)
        : cParameter(filter, name, typeCode, notAnimated, unused, editorStyle, label, unitText), mValue(defaultValue),
          mBackup(defaultValue), mStepValue(stepValue) {}

    void SnapshotValue(int32_t firstFrame, int32_t lastFrame) override {
        (void)firstFrame;
        (void)lastFrame;
        mBackup = mValue;
        SetSnapshotTaken(true);
    }
    // The value taken back tells the change callback only when it differs: a render that left the value as it was
    // changes nothing (a filter would drop what it learnt from its settings, an editor ask for another render).
    void RestoreValue(int32_t firstFrame, int32_t lastFrame) override {
        (void)firstFrame;
        (void)lastFrame;
        bool changed = true;
        if constexpr (std::equality_comparable<T>)
            changed = !(mValue == mBackup);
        mValue = mBackup;
        SetSnapshotTaken(false);
        if (changed)
            NotifyChanged(0);
    }

    // The value at a time; animated kinds evaluate their tracks there (clamped) without storing the result.
    virtual T ValueAt(double time) {
        (void)time;
        return mValue;
    }
    // The program's setter: clamps, stores, pushes the value into the tracks, and stores the key at the current
    // time when the parameter has keys.
    virtual void SetValue(const T& value, tPassThrough a = 0) {
        ApplyValue(value, a);
        if (IsAnimated()) {
            NotifyChanged(0);
            CallValueHook();
        }
    }
    virtual T Value() { return mValue; }
    virtual const T* ValueAddress() const { return &mValue; }
    virtual T* ValueAddress() { return &mValue; }
    // The editors' setter: as SetValue, and the filter hears that a parameter was edited.
    virtual void SetValueNoKey(const T& value, tPassThrough a = 0) {
        T v = value;
        if (!Admit(v, a))
            return;
        BeginStackChange();
        mValue = v;
        NotifyValueChanged(a, 0);
        Refresh();
        CommitKey(a, 0);
        RefreshKeyState();
        CallValueHook();
        TellFilterListChanged();
        EndStackChange();
    }
    virtual bool IsValid(T value) {
        (void)value;
        return true;
    }
    // Brings the value within the kind's limits; false when it changed it.
    virtual bool Clamp(T& value, tPassThrough a = 0) {
        (void)value;
        (void)a;
        return true;
    }
    virtual T StepValue() { return mStepValue; }

protected:
    // Clamps the value; false when it still holds a real that is not a number (the value is then not taken).
    bool Admit(T& value, tPassThrough a) {
        Clamp(value, a);
        return FiniteValue(value);
    }
    // SetValue up to the listeners: clamps, stores, pushes the value into the tracks (one change of the filter's
    // stack), refreshes, and stores the key at the current time when the parameter has keys.
    void ApplyValue(const T& value, tPassThrough a) {
        T v = value;
        if (!Admit(v, a))
            return;
        mValue = v;
        BeginStackChange();
        NotifyValueChanged(a, 0);
        EndStackChange();
        Refresh();
        CommitKey(a, 0);
    }

    T mValue;
    T mBackup;
    T mStepValue;
};

extern template class cSimpleParameter<int>;
extern template class cSimpleParameter<double>;
extern template class cSimpleParameter<bool>;

} // namespace nFilterStack
