#pragma once
#include <cstdint>

#include "effects/keys/key_list.h"
#include "effects/params/parameter.h"

namespace nFilterStack {

// A parameter whose value lives in key tracks of the filter's key list, in one track or spread over several. The
// kind says how many tracks its value fills, what each track holds of it and how it reads its value back; this part
// refreshes from the tracks, evaluates them at a time, stores keys and pushes a new value into them alike for every
// such kind.
template <class T> class cTrackedParameter : public cSimpleParameter<T> {
public:
    using cSimpleParameter<T>::cSimpleParameter;

    // The key state, the clamped value the tracks hold now, then the change callback (with 0) and the value hook.
    // Nothing when not animated, nor while a write that holds the refresh has written only some of the tracks.
    void Refresh() override;
    // Sets the clamped value of the tracks at the time, without telling anyone.
    void EvaluateAt(double time, double unwrappedTime) override;
    // The clamped value of the tracks at the time, not stored.
    T ValueAt(double time) override;
    // The value into every track with a key at the current time on each, then the key state and the change callback
    // (with 1).
    void StoreKey(tPassThrough a = 0, tPassThrough b = 0) override;
    // The value into every track without a key; when not animated, the change callback (with 0) and the value hook.
    void NotifyValueChanged(tPassThrough a = 0, tPassThrough b = 0) override;

    // True while StoreKey or NotifyValueChanged of a kind that holds its refresh has written only some of the tracks.
    bool Storing() const { return mStoring; }

protected:
    // How many tracks the value fills.
    virtual int32_t TrackCount() const = 0;
    // What the index-th track holds of the value.
    virtual cKeyArgs TrackValue(const T& value, int32_t index) const = 0;
    // Reads the tracks into the value: their current values without a time, their values at *time otherwise. False
    // when the value is to stay as it was (and is not clamped).
    virtual bool ReadTracks(T& value, const double* time) const = 0;
    // Writes the value as it is now into the tracks in order, with a key at the current time on each when asked. The
    // callers turn the automatic keys off around it.
    virtual void WriteTracks(bool addKeys);

    // For kinds whose value spans several tracks: a change report of one track's write that refreshes the parameter
    // would read a mix of old and new parts, so the refresh waits until the last track is written, and the report of
    // that last write reads them all.
    void HoldRefreshWhileWriting() { mHoldRefresh = true; }
    // Another way to the same end: the writes (and the creation of the tracks) make one change report of the key
    // list, after the last of them. Without a key list nothing is written.
    void WriteTracksInOneChange() { mOneChange = true; }

    // SetKeyTrackIds of the one-track kinds whose track id is shared between filters: keeps the shared id of the
    // kind's constant for the first number and creates the track, named after the parameter, with the value.
    void CreateSharedTrack(const cValueArray<int32_t>& ids, int32_t kindConstant, int32_t keyType);
    // SetKeyTrackIds of the kinds with tracks of fixed names: keeps the ids and creates a track with the value for
    // each of the first TrackCount() ids that is not 0, named from the list.
    void CreateNamedTracks(const cValueArray<int32_t>& ids, const char* const* names, int32_t keyType);

private:
    bool mHoldRefresh = false;
    bool mOneChange = false;
    bool mStoring = false;
};

template <class T> void cTrackedParameter<T>::Refresh() {
    if (this->NotAnimated() || mStoring) {
        return;
    }
    this->RefreshKeyState();
    T value = this->mValue;
    if (ReadTracks(value, nullptr) && this->Admit(value, 0)) {
        this->mValue = value;
    }
    this->NotifyChanged(0);
    this->CallValueHook();
}

template <class T> void cTrackedParameter<T>::EvaluateAt(double time, double unwrappedTime) {
    (void)unwrappedTime;
    if (this->NotAnimated()) {
        return;
    }
    T value = this->mValue;
    if (ReadTracks(value, &time) && this->Admit(value, 0)) {
        this->mValue = value;
    }
}

template <class T> T cTrackedParameter<T>::ValueAt(double time) {
    T value = this->mValue;
    if (this->IsAnimated() && ReadTracks(value, &time) && this->Admit(value, 0)) {
        return value;
    }
    return this->mValue;
}

template <class T> void cTrackedParameter<T>::StoreKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    if (this->NotAnimated()) {
        return;
    }
    cAutoKeyOff autoKeyOff;
    WriteTracks(true);
    this->SetKeyState(kKeyStateAtKey);
    this->NotifyChanged(1);
}

template <class T> void cTrackedParameter<T>::NotifyValueChanged(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    if (this->NotAnimated()) {
        this->NotifyChanged(0);
        this->CallValueHook();
        return;
    }
    cAutoKeyOff autoKeyOff;
    WriteTracks(false);
}

template <class T> void cTrackedParameter<T>::WriteTracks(bool addKeys) {
    cKeyList* keys = this->Keys();
    if (mOneChange) {
        if (keys == nullptr) {
            return;
        }
        keys->BeginChange();
    }
    // A refresh caused by one track's write may change the value held before the later tracks are written: they
    // take the value as it was when the writing began.
    const T value = this->mValue;
    const int32_t count = TrackCount();
    mStoring = mHoldRefresh && count > 1;
    for (int32_t i = 0; i < count; ++i) {
        if (i == count - 1) {
            mStoring = false;
        }
        this->WriteTrack(i, TrackValue(value, i));
        if (addKeys) {
            this->AddTrackKey(i);
        }
    }
    if (mOneChange) {
        keys->EndChange();
    }
}

template <class T>
void cTrackedParameter<T>::CreateSharedTrack(const cValueArray<int32_t>& ids, int32_t kindConstant, int32_t keyType) {
    cValueArray<int32_t> own;
    own.Append(SharedTrackId(kindConstant, ids.Count() > 0 ? ids[0] : 0));
    this->TakeKeyTrackIds(own);
    cAutoKeyOff autoKeyOff;
    this->CreateOwnTrack(0, keyType, TrackValue(this->mValue, 0));
}

template <class T>
void cTrackedParameter<T>::CreateNamedTracks(const cValueArray<int32_t>& ids, const char* const* names,
                                             int32_t keyType) {
    this->TakeKeyTrackIds(ids);
    cKeyList* keys = this->Keys();
    if (keys == nullptr) {
        return;
    }
    cAutoKeyOff autoKeyOff;
    if (mOneChange) {
        keys->BeginChange();
    }
    for (int32_t i = 0; i < TrackCount() && i < ids.Count(); ++i) {
        if (ids[i] != 0) {
            keys->CreateTrack(ids[i], names[i], keyType, TrackValue(this->mValue, i));
        }
    }
    if (mOneChange) {
        keys->EndChange();
    }
}

// The one-track kinds of plain values: integers in key type 0 (blended, truncated toward zero), booleans as 0 or 1
// in key type 4 (no blending between keys), reals in key type 1. Defined for int, bool and double.
template <class T> class cValueTrackParameter : public cTrackedParameter<T> {
public:
    using cTrackedParameter<T>::cTrackedParameter;

protected:
    // SetKeyTrackIds: keeps the ids and creates the track, named after the parameter, with the current value.
    void CreateValueTrack(const cValueArray<int32_t>& ids);
    int32_t TrackCount() const override { return 1; }
    cKeyArgs TrackValue(const T& value, int32_t index) const override;
    bool ReadTracks(T& value, const double* time) const override;
};

extern template class cValueTrackParameter<int>;
extern template class cValueTrackParameter<double>;
extern template class cValueTrackParameter<bool>;

} // namespace nFilterStack
