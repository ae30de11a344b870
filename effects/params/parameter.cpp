/*
 * Carries the value-independent half of a filter parameter: its track ids, its key state and the
 * calls that turn both into work on the filter's key list. Each operation fetches that list anew
 * through Keys(), and most fall back to a neutral answer when there is none. The state in
 * mKeyState is a cache: RefreshKeyState recomputes it from the list, while ToggleKey and CommitKey
 * act on it and update it, so a change of time needs a Refresh before either. Moves in time go
 * through one process-wide hook, and saved tracks are named by their place in the parameter.
 */
#include "effects/params/parameter.h"

#include <cmath>

#include "document/frame_scope.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_stack.h"
#include "effects/keys/key_list.h"
#include "foundation/config_file.h"

namespace nFilterStack {

namespace {

double DefaultAnimationTime(double time) {
    // Without the animation panels the time maps straight onto the clip's frames.
    const double frame = std::floor(time);
    // The range test comes before the cast because converting a double outside int32_t is
    // undefined. A time of 12.9 goes to frame 12; -0.5 floors to -1 and moves nothing, yet the
    // time is still returned unchanged.
    if (std::isfinite(frame) && frame >= 0.0 && frame < 2147483647.0) {
        GoToFrame(nullptr, static_cast<int32_t>(frame), kSelectPlain, false);
    }
    return time;
}

tAnimationTimeHook gAnimationTimeHook = &DefaultAnimationTime;

} // namespace

void InstallAnimationTimeHook(tAnimationTimeHook hook) {
    // The pointer is never null, which lets GoToAnimationTime call it without a test.
    gAnimationTimeHook = hook != nullptr ? hook : &DefaultAnimationTime;
}

double GoToAnimationTime(double time) {
    return gAnimationTimeHook(time);
}

int32_t SharedTrackId(int32_t kindConstant, int32_t n) {
    // Unsigned arithmetic wraps as the 32-bit id scheme expects, without overflow.
    const uint32_t magnitude = 65536u + 256u * static_cast<uint32_t>(n) + static_cast<uint32_t>(kindConstant);
    // For kind constant 8 and n = 2 the magnitude is 65536 + 512 + 8 = 66056, so the id is -66056.
    return static_cast<int32_t>(0u - magnitude);
}

cParameter::cParameter(cFilter* filter, const cWString& name, int32_t typeCode, bool notAnimated, int32_t unused,
                       int32_t editorStyle, const cWString& label, const cWString& unitText)
    : mFilter(filter), mName(name), mTypeCode(typeCode), mNotAnimated(notAnimated ? 1 : 0), mEditorStyle(editorStyle),
      mLabel(label), mUnitText(unitText) {
    (void)unused;
}

// The filter is dereferenced here to reach its key list, so it must still be alive when an
// animated parameter is destroyed. Ids of 0 are skipped because they name no track of this
// parameter.
cParameter::~cParameter() {
    mValueHook = nullptr;
    mChangeCallback = nullptr;
    cKeyList* keys = Keys();
    if (IsAnimated() && keys != nullptr) {
        for (int32_t i = 0; i < mKeyTrackIds.Count(); ++i) {
            if (mKeyTrackIds[i] != 0) {
                keys->RemoveTrack(mKeyTrackIds[i]);
            }
        }
    }
}

int32_t cParameter::KeyState() {
    return mKeyState;
}

// The choice between adding and deleting rests on the cached state, not on a fresh look at the
// list. With keys at 0 and 10 and the time at 10, the key at 10 goes and the state becomes
// kKeyStateAnimated; a second toggle there stores it again. Deleting the last key gives
// kKeyStateNone.
int32_t cParameter::ToggleKey(tPassThrough a, tPassThrough b, tPassThrough c) {
    (void)c;
    cKeyList* keys = Keys();
    if (NotAnimated() || keys == nullptr || mKeyState < kKeyStateNone || mKeyState > kKeyStateAtKey) {
        return mKeyState;
    }
    keys->BeginChange();
    if (mKeyState == kKeyStateAtKey) {
        DeleteKeysAt(a, b);
        mKeyState = KeyCount(a) != 0 ? kKeyStateAnimated : kKeyStateNone;
    } else {
        StoreKey(a, b);
        mKeyState = kKeyStateAtKey;
    }
    keys->EndChange();
    return mKeyState;
}

int32_t cParameter::CommitKey(tPassThrough a, tPassThrough b) {
    if (NotAnimated()) {
        return mKeyState;
    }
    // Both setters of cSimpleParameter call Refresh just before this, so the state belongs to the
    // current time. Without that, a stale kKeyStateNone would lose the key.
    if (mKeyState == kKeyStateAnimated || mKeyState == kKeyStateAtKey) {
        StoreKey(a, b);
        mKeyState = kKeyStateAtKey;
    }
    return mKeyState;
}

bool cParameter::HasKeyAt(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    // Asked whatever the animation flag says: a never-animated kind's id 0 asks whether any track of the list has a
    // key at its current time.
    cKeyList* keys = Keys();
    if (keys == nullptr || mKeyTrackIds.Count() == 0) {
        return false;
    }
    return keys->HasCurrentKey(mKeyTrackIds[0]) != 0;
}

bool cParameter::HasKeyBefore(tPassThrough a, tPassThrough b) {
    if (KeyCount(a) == 0) {
        return false;
    }
    (void)b;
    // A KeyCount other than 0 implies that the key list exists, so the pointer is not tested
    // again; an override of KeyCount has to keep that promise.
    cKeyList* keys = Keys();
    return keys->FirstKeyTime(FirstKeyTrackId()) < keys->currentTime;
}

bool cParameter::HasKeyAfter(tPassThrough a, tPassThrough b) {
    if (KeyCount(a) == 0) {
        return false;
    }
    (void)b;
    cKeyList* keys = Keys();
    return keys->LastKeyTime(FirstKeyTrackId()) > keys->currentTime;
}

// Walks the first track in time order and remembers the latest key strictly before the current
// time. With keys at 0, 10 and 20 and the time at 10, it notes 0, stops at 10 and returns 0;
// NextKeyTime returns 20 for the same keys.
double cParameter::PreviousKeyTime(tPassThrough a, tPassThrough b) {
    (void)b;
    if (KeyCount(a) == 0) {
        return kNoPreviousKeyTime;
    }
    cKeyList* keys = Keys();
    const cKeyTrack* track = keys->FindTrack(FirstKeyTrackId());
    double found = kNoPreviousKeyTime;
    for (const cKey* key = track != nullptr ? track->firstKey : nullptr; key != nullptr; key = key->next) {
        if (!(key->Time() < keys->currentTime)) {
            break;
        }
        found = key->Time();
    }
    return found;
}

double cParameter::NextKeyTime(tPassThrough a, tPassThrough b) {
    (void)b;
    if (KeyCount(a) == 0) {
        return kNoNextKeyTime;
    }
    cKeyList* keys = Keys();
    const cKeyTrack* track = keys->FindTrack(FirstKeyTrackId());
    for (const cKey* key = track != nullptr ? track->firstKey : nullptr; key != nullptr; key = key->next) {
        if (key->Time() > keys->currentTime) {
            return key->Time();
        }
    }
    return kNoNextKeyTime;
}

void cParameter::GoToPreviousKey(tPassThrough a, tPassThrough b, tPassThrough c) {
    if (NotAnimated() && !IsContainer(a, b, c)) {
        return;
    }
    const double t = PreviousKeyTime(a, b);
    // The exact comparison works because the query hands back the constant itself, never a
    // computed value.
    if (t != kNoPreviousKeyTime) {
        SetTime(t, true, a);
    }
}

void cParameter::GoToNextKey(tPassThrough a, tPassThrough b, tPassThrough c) {
    if (NotAnimated() && !IsContainer(a, b, c)) {
        return;
    }
    const double t = NextKeyTime(a, b);
    if (t != kNoNextKeyTime) {
        SetTime(t, true, a);
    }
}

// The document moves first, then the key list, and the selection is rebuilt last, once the list
// stands at the new time. The change bracket makes these steps one change of the list. Without a
// key list only the document moves.
void cParameter::SetTime(double time, bool select, tPassThrough a) {
    (void)a;
    cKeyList* keys = Keys();
    if (keys == nullptr) {
        GoToAnimationTime(time);
        return;
    }
    keys->BeginChange();
    GoToAnimationTime(time);
    keys->SetTime(time, true);
    keys->SelectKey(0, -1, 0);
    if (select) {
        keys->SelectCurrentKey(0, 1);
    }
    SetSelectionKind(kSelectionKeys);
    keys->EndChange();
}

bool cParameter::IsContainer(tPassThrough a, tPassThrough b, tPassThrough c) {
    (void)a;
    (void)b;
    (void)c;
    return false;
}

namespace {

// Track i of a parameter is stored under the prefix followed by "Key_i_": its place in the parameter's own list of
// tracks. A parameter made anew (an element a list creates while loading, or one made after others were removed)
// has the same places as the one that was saved, while the ids the filter numbers for it may differ.
cWString TrackPrefix(const cWString& prefix, int32_t index) {
    cWString key = prefix;
    key += cWString::Format(u"Key_%d_", index);
    return key;
}

// Earlier files named each track by its id. They never hold "Key_0_" entries, since an id of 0 names no track,
// while a saved animated parameter always writes "Key_0_KP_Val" for its first track: that tells the two apart.
bool StoredByPlace(cConfigFile& file, const cWString& section, const cWString& prefix) {
    return file.HasKey(section, TrackPrefix(prefix, 0) + cWString(u"KP_Val"));
}

} // namespace

bool cParameter::Load(cConfigFile& file, const cWString& section, const cWString& prefix) {
    if (cKeyList* keys = Keys()) {
        // Decided once for the whole parameter, so its tracks are never read under mixed names. A
        // second track with id 7 is looked up under "Key_1_" by place, or under "Key_7_" in the
        // earlier form.
        const bool byPlace = StoredByPlace(file, section, prefix);
        for (int32_t i = 0; i < mKeyTrackIds.Count(); ++i) {
            const int32_t id = mKeyTrackIds[i];
            keys->LoadTrack(file, section, TrackPrefix(prefix, byPlace ? i : id), id);
        }
    }
    // Comes after the tracks are loaded, since the key state, and in animated kinds the value, is
    // derived from them.
    Refresh();
    return true;
}

bool cParameter::Save(cConfigFile& file, const cWString& section, const cWString& prefix) {
    if (cKeyList* keys = Keys()) {
        for (int32_t i = 0; i < mKeyTrackIds.Count(); ++i) {
            keys->SaveTrack(file, section, TrackPrefix(prefix, i), mKeyTrackIds[i]);
        }
    }
    cWString key = prefix;
    key += u"_MyName";
    file.SetString(section, key, mName);
    return true;
}

void cParameter::Refresh() {
    RefreshKeyState();
}

// The base holds no value, so it has nothing to put in a key. A kind that overrides this also has
// to send NotifyChanged(1) itself, as neither ToggleKey nor CommitKey does.
void cParameter::StoreKey(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
}

void cParameter::DeleteKeysAt(tPassThrough a, tPassThrough b) {
    (void)a;
    (void)b;
    cKeyList* keys = Keys();
    if (NotAnimated() || keys == nullptr) {
        return;
    }
    // At most one key per track sits at the current time; each track is searched over its own keys.
    const double now = keys->currentTime;
    for (int32_t t = 0; t < mKeyTrackIds.Count(); ++t) {
        const int32_t id = mKeyTrackIds[t];
        if (id == 0) {
            continue;
        }
        const int32_t count = keys->KeyCount(id);
        for (int32_t i = 0; i < count; ++i) {
            if (keys->KeyTime(id, i) == now) {
                keys->DeleteKeyAt(id, i);
                // Deleting a key makes the count and the later indices out of date, so the search
                // of this track ends here.
                break;
            }
        }
    }
    // Sent once for the whole parameter, even if no key matched. The key state is left to the
    // caller.
    NotifyChanged(1);
}

int32_t cParameter::KeyCount(tPassThrough a) {
    (void)a;
    cKeyList* keys = Keys();
    // An id of 0 would count every track of the list: the parameter has no track of its own yet.
    if (NotAnimated() || keys == nullptr || FirstKeyTrackId() == 0) {
        return 0;
    }
    // The first track speaks for the whole parameter: keys that sit only on a later track count as
    // none.
    return keys->KeyCount(FirstKeyTrackId());
}

namespace {

int32_t AppendKeyTime(cKeyTrack* track, cKey* key, void* userData) {
    (void)track;
    static_cast<cValueArray<double>*>(userData)->Append(key->Time());
    return 1;
}

} // namespace

cValueArray<double>& cParameter::DescribeKeys(cValueArray<double>& times, int32_t trackId) {
    // Earlier contents are dropped even when the parameter turns out to have no keys to list.
    times.Clear();
    cKeyList* keys = Keys();
    if (NotAnimated() || keys == nullptr) {
        return times;
    }
    keys->ForEachKey(trackId, &AppendKeyTime, &times, false);
    return times;
}

void cParameter::NotifyChanged(int32_t argument) {
    if (mChangeCallback) {
        mChangeCallback(argument);
    }
}

void cParameter::SetChangeCallback(tChangeCallback callback) {
    mChangeCallback = std::move(callback);
}

void cParameter::ClearChangeCallback() {
    mChangeCallback = nullptr;
}

void cParameter::SetValueHook(tValueHook hook) {
    mValueHook = std::move(hook);
}

void cParameter::ClearValueHook() {
    mValueHook = nullptr;
}

void cParameter::SetName(const cWString& name) {
    cKeyList* keys = Keys();
    if (keys != nullptr && FirstKeyTrackId() != 0) {
        cNarrowText narrow(name);
        keys->RenameTrack(FirstKeyTrackId(), narrow.Data());
    }
    mName = name;
    // A rename sends the same 0 as a value change, so a listener cannot tell them apart by the
    // argument.
    NotifyChanged(0);
}

void cParameter::BeginStackChange() {
    if (IsAnimated() && mFilter != nullptr && mFilter->Stack() != nullptr) {
        mFilter->Stack()->BeginChange();
    }
}

void cParameter::EndStackChange() {
    // The condition must stay the same as in BeginStackChange, or the stack's change counter would
    // not return to its former level.
    if (IsAnimated() && mFilter != nullptr && mFilter->Stack() != nullptr) {
        mFilter->Stack()->EndChange();
    }
}

void cParameter::AddKeyTrackId(int32_t id, int32_t counterKind) {
    mKeyTrackIds.Append(id);
    mCounterKinds.Append(counterKind);
}

void cParameter::TakeKeyTrackIds(const cValueArray<int32_t>& ids) {
    if (&ids != &mKeyTrackIds) {
        // The counter kinds stay as they are, so the new ids must keep the order and number in
        // which AddKeyTrackId paired them.
        mKeyTrackIds = ids;
    }
}

void cParameter::ClearKeyTrackIds() {
    mKeyTrackIds.Clear();
    mCounterKinds.Clear();
}

cKeyList* cParameter::Keys() const {
    return mFilter != nullptr ? mFilter->KeyList() : nullptr;
}

void cParameter::RefreshKeyState() {
    // The count is tested first because HasKeyAt with an id of 0 would answer for any track of the
    // list. With keys at 0 and 10, time 10 gives kKeyStateAtKey and time 5 gives
    // kKeyStateAnimated.
    if (KeyCount(0) != 0) {
        mKeyState = HasKeyAt(0, 0) ? kKeyStateAtKey : kKeyStateAnimated;
    } else {
        mKeyState = kKeyStateNone;
    }
}

void cParameter::CallValueHook() {
    if (mValueHook) {
        mValueHook();
    }
}

void cParameter::TellFilterListChanged() {
    if (mFilter != nullptr) {
        mFilter->ParameterListChanged(this);
    }
}

std::string cParameter::NarrowName() const {
    cNarrowText narrow(mName);
    // Returns a copy that owns its text, because the view ends with the local converter.
    return std::string(narrow.View());
}

bool cParameter::ReadTrack(int32_t index, cKeyArgs* out) const {
    cKeyList* keys = Keys();
    if (keys == nullptr || index < 0 || index >= mKeyTrackIds.Count() || mKeyTrackIds[index] == 0) {
        return false;
    }
    return keys->GetTrackValue(mKeyTrackIds[index], out) != 0;
}

bool cParameter::EvaluateTrackAt(int32_t index, double time, cKeyArgs* out) const {
    cKeyList* keys = Keys();
    if (keys == nullptr || index < 0 || index >= mKeyTrackIds.Count() || mKeyTrackIds[index] == 0) {
        return false;
    }
    return keys->EvaluateTrack(mKeyTrackIds[index], time, out) != 0;
}

bool cParameter::ReadTrackAt(int32_t index, const double* time, cKeyArgs* out) const {
    return time != nullptr ? EvaluateTrackAt(index, *time, out) : ReadTrack(index, out);
}

void cParameter::WriteTrack(int32_t index, const cKeyArgs& value) {
    cKeyList* keys = Keys();
    if (keys != nullptr && index >= 0 && index < mKeyTrackIds.Count() && mKeyTrackIds[index] != 0) {
        // The automatic-key switch is not touched here; a caller that wants no key from this write
        // holds a cAutoKeyOff around it.
        keys->SetTrackValue(mKeyTrackIds[index], value);
    }
}

void cParameter::AddTrackKey(int32_t index) {
    cKeyList* keys = Keys();
    if (keys != nullptr && index >= 0 && index < mKeyTrackIds.Count() && mKeyTrackIds[index] != 0) {
        keys->AddKey(mKeyTrackIds[index]);
    }
}

void cParameter::CreateOwnTrack(int32_t index, int32_t keyType, const cKeyArgs& initial, const char* suffix) {
    cKeyList* keys = Keys();
    if (keys != nullptr && index >= 0 && index < mKeyTrackIds.Count() && mKeyTrackIds[index] != 0) {
        // The id must already be in the list, so kinds take their ids before creating tracks. Name
        // "Amount" with suffix "X" gives "AmountX"; the named string keeps c_str() valid during
        // the call.
        const std::string trackName = NarrowName() + suffix;
        keys->CreateTrack(mKeyTrackIds[index], trackName.c_str(), keyType, initial);
    }
}

// Scopes nest: an inner one saves 0 and puts 0 back, and the outer one then restores the value it
// found.
cAutoKeyOff::cAutoKeyOff() : mSaved(gAutoKey) {
    gAutoKey = 0;
}

cAutoKeyOff::~cAutoKeyOff() {
    gAutoKey = mSaved;
}

// The header declares these three instantiations extern, so other source files link against the
// members generated here. The two lists have to change together.
template class cSimpleParameter<int>;
template class cSimpleParameter<double>;
template class cSimpleParameter<bool>;

} // namespace nFilterStack
