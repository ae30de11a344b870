#pragma once
#include <cstdint>

#include "effects/keys/key_list.h"

// Steps shared by the key-list operations and their persistence and copies.

// The handles of a key, which the steps here write in place: no index keeps a copy of them. A key's time, real and
// mode are written only through cKeyTrack::SetKeyTime and SetKeyValue, which keep the track's index in step.
struct cKeyAccess {
    static double* InHandle(cKey* key) { return key->mValue.inHandle; }
    static double* OutHandle(cKey* key) { return key->mValue.outHandle; }
};

// Writes a value in the key type's set-from form into the block's fields of that type.
void WriteKeyArgs(int32_t keyType, const cKeyArgs& in, cKeyValue* value);
// Reads the block in the key type's read-as form.
void ReadKeyArgs(int32_t keyType, const cKeyValue& value, cKeyArgs* out);
// The value at the fraction x of the segment from a to b, into out (only the fields of the key type).
void InterpolateFraction(int32_t keyType, const cKey* a, const cKey* b, cKeyValue* out, double x);
// Links a new key in time order and makes it the search hint; onto a key of equal time the new key is freed and
// the existing one returned.
cKey* InsertKey(cKeyTrack* track, cKey* key);
// Unlinks and frees the key; clears the search hint, and the current key when it was this one.
void UnlinkKey(cKeyTrack* track, cKey* key);
void DeleteAllTrackKeys(cKeyTrack* track);
// Drops the track's derived time index; called by cKeyTrack::SetKeyTime, by every step that links, unlinks or frees
// keys, and by those that change the real or mode of several keys at once.
void InvalidateKeyIndex(cKeyTrack* track);
// Brings the index's copy of the key's real and mode in step after a change of them (or drops the index).
void KeyValueChanged(cKeyTrack* track, const cKey* key);
// ASCII case-insensitive comparison; null compares as empty.
int CompareNoCaseAscii(const char* a, const char* b);
