// The text form of keys and values, their storage in configuration-file sections, and the copies of key lists.
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <new>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "effects/keys/internal/key_list_internal.h"
#include "effects/keys/key_list.h"
#include "foundation/config_file.h"
#include "foundation/wide_string.h"

namespace {

// Numbers are written in their shortest form that reads back to the same double, so that a saved and reloaded list
// animates exactly as before; the text is the C locale's whatever the user's locale says.
void AppendDouble(std::string& text, double value) {
    char buffer[40];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, r.ptr);
}

void AppendInt(std::string& text, int32_t value) {
    char buffer[16];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    text.append(buffer, r.ptr);
}

// Reads numbers one after another as the C library's scanner would ("%lf", "%d"): white space skipped, and the first
// field that does not scan ends the reading, leaving it and the fields after it as they were. A real that is not
// finite (an infinity, a NaN, a number too large for a double) counts as a field that does not scan: it would reach
// every evaluation of the track, and the blends and handles of the keys around it.
class cFieldReader {
public:
    explicit cFieldReader(const char* text) : mText(text) {}

    cFieldReader& Double(double& field) {
        if (mFailed)
            return *this;
        SkipSpace();
        char* end = nullptr;
        const double value = strtod_l(mText, &end, CLocale());
        if (end == mText || !std::isfinite(value)) {
            mFailed = true;
            return *this;
        }
        field = value;
        mText = end;
        return *this;
    }

    // Out-of-range numbers clamp to the int32 range.
    cFieldReader& Int(int32_t& field) {
        if (mFailed)
            return *this;
        SkipSpace();
        char* end = nullptr;
        const long long value = strtoll_l(mText, &end, 10, CLocale());
        if (end == mText) {
            mFailed = true;
            return *this;
        }
        field = value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : int32_t(value);
        mText = end;
        return *this;
    }

    cFieldReader& Mode(uint32_t& field) {
        int32_t mode = int32_t(field);
        Int(mode);
        field = uint32_t(mode);
        return *this;
    }

    bool Failed() const { return mFailed; }

private:
    static locale_t CLocale() {
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
        return locale;
    }
    void SkipSpace() {
        while (*mText == ' ' || (*mText >= '\t' && *mText <= '\r'))
            ++mText;
    }

    const char* mText;
    bool mFailed = false;
};

// The value text of a key type: the value part, then the mode, handles and reserved fields.
std::string ValueText(int32_t keyType, const cKeyValue& v) {
    std::string text;
    auto number = [&](double d) {
        AppendDouble(text, d);
        text += ' ';
    };
    switch (keyType) {
    case kKeyTypeReal:
        number(v.real);
        break;
    case kKeyTypeColour:
    case kKeyTypePixel:
        number(v.red);
        number(v.green);
        number(v.blue);
        number(v.alpha);
        break;
    case kKeyTypePoint:
        number(v.x);
        number(v.y);
        number(v.z);
        break;
    case kKeyTypeQuaternion:
        for (double q : v.quaternion)
            number(q);
        break;
    default:
        AppendInt(text, v.integer);
        text += ' ';
        break;
    }
    AppendInt(text, int32_t(v.mode));
    const double* tail[] = {&v.inHandle[0],  &v.outHandle[0], &v.inHandle[1],
                            &v.outHandle[1], &v.inHandle[2],  &v.outHandle[2]};
    const int32_t handles = keyType == kKeyTypePoint ? 6 : 2;
    for (int32_t i = 0; i < handles; ++i) {
        text += ' ';
        AppendDouble(text, *tail[i]);
    }
    text += ' ';
    AppendDouble(text, v.reserved1);
    text += ' ';
    AppendDouble(text, v.reserved2);
    return text;
}

std::string KeyText(int32_t keyType, const cKey& key) {
    std::string text;
    AppendDouble(text, key.Time());
    text += ' ';
    return text + ValueText(keyType, key.Value());
}

// Reads a value text (after the time, when a key text is read) into the block.
void ReadValueFields(cFieldReader& reader, int32_t keyType, cKeyValue& v) {
    switch (keyType) {
    case kKeyTypeReal:
        reader.Double(v.real);
        break;
    case kKeyTypeColour:
    case kKeyTypePixel:
        reader.Double(v.red).Double(v.green).Double(v.blue).Double(v.alpha);
        break;
    case kKeyTypePoint:
        reader.Double(v.x).Double(v.y).Double(v.z);
        break;
    case kKeyTypeQuaternion:
        for (double& q : v.quaternion)
            reader.Double(q);
        break;
    default:
        reader.Int(v.integer);
        break;
    }
    reader.Mode(v.mode);
    if (keyType == kKeyTypePoint) {
        for (int32_t c = 0; c < 3; ++c)
            reader.Double(v.inHandle[c]).Double(v.outHandle[c]);
    } else {
        reader.Double(v.inHandle[0]).Double(v.outHandle[0]);
    }
    reader.Double(v.reserved1).Double(v.reserved2);
}

void ReadValueText(const char* text, int32_t keyType, cKeyValue& v) {
    cFieldReader reader(text);
    ReadValueFields(reader, keyType, v);
}

// Reads a key text; false when no time could be read.
bool ReadKeyText(const char* text, int32_t keyType, double& time, cKeyValue& v) {
    cFieldReader reader(text);
    reader.Double(time);
    if (reader.Failed())
        return false;
    ReadValueFields(reader, keyType, v);
    return true;
}

cWString Wide(const std::string& text) {
    return MultiByteToWString(text.c_str(), 1);
}

std::string Narrow(const cWString& text) {
    cNarrowText narrow(text, true);
    return std::string(narrow.View());
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c, char letter) {
    return c == letter || c == letter - 'A' + 'a';
}

// Reads "<letters><t>_" at the start of a lower-cased entry name: the decimal t written by "%d" for a track number
// (no sign, no leading zero); -1 when the name does not start that way or t does not fit.
int32_t TrackNumberAfter(const std::string& name, const char* letters) {
    const size_t n = std::strlen(letters);
    if (name.size() < n + 2)
        return -1;
    for (size_t i = 0; i < n; ++i) {
        if (!IsLetter(name[i], letters[i]))
            return -1;
    }
    size_t i = n;
    if (!IsDigit(name[i]) || (name[i] == '0' && i + 1 < name.size() && IsDigit(name[i + 1])))
        return -1;
    int64_t value = 0;
    for (; i < name.size() && IsDigit(name[i]); ++i) {
        value = value * 10 + (name[i] - '0');
        if (value > INT32_MAX)
            return -1;
    }
    if (i >= name.size() || name[i] != '_')
        return -1;
    return int32_t(value);
}

struct cStoredKey {
    int32_t track;
    std::string text;
};

// Gathers the key entries of a section by their track number in one walk, so that loading stays linear in the size
// of the section whatever numbers a damaged file holds.
int32_t CollectKeyEntry(const cWString&, const cWString& key, const cWString& value, void* userData) {
    auto* keys = static_cast<std::vector<cStoredKey>*>(userData);
    const int32_t track = TrackNumberAfter(Narrow(key), "KE");
    if (track >= 0)
        keys->push_back(cStoredKey{track, Narrow(value)});
    return 0;
}

int32_t RemoveKeyEntry(const cWString&, const cWString& key, const cWString&, void*) {
    const char16_t* name = key.Text();
    if (key.Length() >= 3 && (name[0] == u'K' || name[0] == u'k') &&
        (name[1] == u'P' || name[1] == u'p' || name[1] == u'E' || name[1] == u'e') && name[2] >= u'0' &&
        name[2] <= u'9')
        return -1;
    return 0;
}

// A copy of a source track's keys, taken before the target changes (the source may be the target).
std::vector<cKey> SnapshotKeys(const cKeyTrack* track, bool selectedOnly) {
    std::vector<cKey> keys;
    for (const cKey* key = track->firstKey; key != nullptr; key = key->next) {
        if (!selectedOnly || key->selected)
            keys.push_back(*key);
    }
    return keys;
}

bool SameKind(const char* a, const char* b) {
    return a != nullptr && b != nullptr && CompareNoCaseAscii(a, b) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// One track

bool cKeyList::SaveTrack(cConfigFile& file, const cWString& section, const cWString& prefix, int32_t id) {
    cKeyTrack* track = FindTrack(id);
    if (track == nullptr)
        return true;
    file.SetString(section, prefix + cWString(u"KP_Val"), Wide(ValueText(track->keyType, track->currentValue)));
    int32_t n = 0;
    for (const cKey* key = track->firstKey; key != nullptr; key = key->next, ++n)
        file.SetString(section, prefix + cWString::Format(u"KE_%d", n), Wide(KeyText(track->keyType, *key)));
    return true;
}

bool cKeyList::LoadTrack(cConfigFile& file, const cWString& section, const cWString& prefix, int32_t id) {
    cKeyTrack* track = FindTrack(id);
    if (track == nullptr)
        return false;
    DeleteAllTrackKeys(track);
    for (int32_t n = 0; n < INT32_MAX; ++n) {
        const cWString name = prefix + cWString::Format(u"KE_%d", n);
        if (!file.HasKey(section, name))
            break;
        const std::string text = Narrow(file.GetValue(section, name));
        // A key text without a finite time is damaged: it adds no key (fields read before the failure stay as read).
        if (!ReadKeyText(text.c_str(), track->keyType, track->currentTime, track->currentValue))
            continue;
        track->currentKey = nullptr;
        track->AddKey();
    }
    const cWString valueName = prefix + cWString(u"KP_Val");
    if (file.HasKey(section, valueName))
        ReadValueText(Narrow(file.GetValue(section, valueName)).c_str(), track->keyType, track->currentValue);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Whole lists

void cKeyList::RemoveKeyEntries(tConfigFileHandle profile, const cWString& section) {
    if (cConfigFile* file = GetConfigFile(profile))
        file->EnumerateKeys(section, RemoveKeyEntry, nullptr);
}

int32_t cKeyList::SaveAll(tConfigFileHandle profile, const cWString& section) {
    cConfigFile* file = GetConfigFile(profile);
    if (file == nullptr)
        return 1;
    RemoveKeyEntries(profile, section);
    file->SetString(section, cWString(u"KeyListNameID"), idText != nullptr ? idText : "");
    int32_t t = 0;
    for (cKeyTrack* track = lastTrack; track != nullptr; track = track->previous, ++t) {
        file->SetString(section, cWString::Format(u"KP%d_ID", t), Wide(std::to_string(track->id)));
        file->SetString(section, cWString::Format(u"KP%d_Name", t), track->name != nullptr ? track->name : "");
        file->SetString(section, cWString::Format(u"KP%d_Type", t), Wide(std::to_string(track->keyType)));
        file->SetString(section, cWString::Format(u"KP%d_Val", t),
                        Wide(ValueText(track->keyType, track->currentValue)));
        int32_t k = 0;
        for (const cKey* key = track->firstKey; key != nullptr; key = key->next, ++k)
            file->SetString(section, cWString::Format(u"KE%d_%d", t, k), Wide(KeyText(track->keyType, *key)));
    }
    return 1;
}

int32_t cKeyList::LoadAll(tConfigFileHandle profile, const cWString& section) {
    cConfigFile* file = GetConfigFile(profile);
    if (file == nullptr)
        return 0;
    std::string stored = Narrow(file->GetString(section, cWString(u"KeyListNameID"), ""));
    if (stored.size() > 1023)
        stored.resize(1023);
    if (idText == nullptr || CompareNoCaseAscii(stored.c_str(), idText) != 0)
        return 0;

    CallBeforeChange(0);
    BeginChange();
    const double time = currentTime;

    std::vector<cStoredKey> entries;
    file->EnumerateKeys(section, CollectKeyEntry, &entries);
    // Entries ordered by track number, so that each track finds its own by a search whatever numbers a damaged
    // file holds.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const cStoredKey& a, const cStoredKey& b) { return a.track < b.track; });
    for (int32_t t = 0; t < INT32_MAX; ++t) {
        const int64_t id = ParseSignedDecimal(file->GetValue(section, cWString::Format(u"KP%d_ID", t)).Text());
        if (id == 0)
            break;
        cKeyTrack* track = id >= INT32_MIN && id <= INT32_MAX ? FindTrack(int32_t(id)) : nullptr;
        if (track == nullptr)
            continue;
        DeleteAllTrackKeys(track);
        const cWString valueName = cWString::Format(u"KP%d_Val", t);
        if (file->HasKey(section, valueName))
            ReadValueText(Narrow(file->GetValue(section, valueName)).c_str(), track->keyType, track->currentValue);
        const auto first = std::lower_bound(entries.begin(), entries.end(), t,
                                            [](const cStoredKey& entry, int32_t n) { return entry.track < n; });
        for (auto entry = first; entry != entries.end() && entry->track == t; ++entry) {
            double keyTime = 0;
            cKeyValue block;
            // A key without a readable, finite time is damaged and left out.
            if (!ReadKeyText(entry->text.c_str(), track->keyType, keyTime, block))
                continue;
            cKey* key = new (std::nothrow) cKey(keyTime, block);
            if (key == nullptr)
                break;
            InsertKey(track, key);
        }
    }

    SetTime(time, true);
    NotifyChange(0);
    EndChange();
    return 1;
}

// ---------------------------------------------------------------------------------------------------------------
// Copies

// Copies the tracks (all keys, or the selected ones) into a new list; null when memory runs out.
static cKeyList* CopyList(cKeyList* source, bool selectedOnly) {
    cKeyList* copy = CreateKeyList(source->name, source->idText);
    if (copy == nullptr)
        return nullptr;
    for (cKeyTrack* from = source->firstTrack; from != nullptr; from = from->next) {
        cKeyTrack* track = copy->FindTrack(from->id);
        if (track == nullptr && copy->CreateTrack(from->id, from->name, from->keyType, cKeyArgs()) != 0) {
            track = copy->lastTrack;
            // The new track goes to the front, so the copy holds the tracks in reverse order.
            if (track != copy->firstTrack) {
                copy->lastTrack = track->previous;
                copy->lastTrack->next = nullptr;
                track->previous = nullptr;
                track->next = copy->firstTrack;
                copy->firstTrack->previous = track;
                copy->firstTrack = track;
                copy->cacheTrack = nullptr;
                copy->cacheIndex = 0;
            }
        }
        if (track == nullptr) {
            cKeyList::Destroy(copy);
            return nullptr;
        }
        int32_t copied = 0;
        for (const cKey* key = from->firstKey; key != nullptr; key = key->next) {
            if (selectedOnly && !key->selected)
                continue;
            track->currentTime = key->Time();
            track->currentValue = key->Value();
            track->currentKey = nullptr;
            if (track->AddKey() == 0) {
                cKeyList::Destroy(copy);
                return nullptr;
            }
            ++copied;
        }
        if (!selectedOnly)
            track->currentValue = from->currentValue;
        else if (copied == 0)
            copy->RemoveTrack(from->id);
    }
    source->ReevaluateAll();
    source->NotifyChange(0);
    return copy;
}

cKeyList* cKeyList::Clone() {
    return CopyList(this, false);
}

cKeyList* cKeyList::CopySelectedKeys() {
    if (HasSelectedKeys(0) == 0)
        return nullptr;
    return CopyList(this, true);
}

int32_t cKeyList::PasteKeys(cKeyList* source) {
    CallBeforeChange(0);
    BeginChange();
    bool found = false;
    double start = 0;
    if (source != nullptr) {
        for (cKeyTrack* track = source->firstTrack; track != nullptr; track = track->next) {
            if (track->firstKey != nullptr && (!found || track->firstKey->Time() < start)) {
                start = track->firstKey->Time();
                found = true;
            }
        }
    }
    if (!found) {
        EndChange();
        return 0;
    }
    // Tracks with ids of 0 or more belong to one kind of owner; only the shared negative ids paste across kinds.
    const bool sameKind = SameKind(idText, source->idText);
    int32_t count = 0;
    for (cKeyTrack* from = source->firstTrack; from != nullptr; from = from->next) {
        if (!sameKind && from->id >= 0)
            continue;
        cKeyTrack* target = FindTrack(from->id);
        if (target == nullptr)
            continue;
        for (const cKey& key : SnapshotKeys(from, false)) {
            target->SetTime(key.Time() - start + currentTime, true);
            if (target->currentKey != nullptr)
                target->DeleteSelectedKeys();
            target->currentValue = key.Value();
            target->AddKey();
            ++count;
        }
    }
    SetTime(currentTime, true);
    NotifyChange(0);
    EndChange();
    return count;
}

int32_t cKeyList::CopyTrackKeys(cKeyList* source, int32_t sourceId, int32_t targetId) {
    cKeyTrack* from = source != nullptr ? source->FindTrack(sourceId) : nullptr;
    cKeyTrack* target = FindTrack(targetId);
    if (from == nullptr || target == nullptr)
        return 0;
    CallBeforeChange(targetId);
    BeginChange();
    const std::vector<cKey> keys = SnapshotKeys(from, false);
    DeleteAllTrackKeys(target);
    for (const cKey& key : keys) {
        cKey* copy = new (std::nothrow) cKey(key.Time(), key.Value());
        if (copy == nullptr)
            break;
        const double time = key.Time();
        const cKeyValue value = key.Value();
        cKey* stored = InsertKey(target, copy);
        // Onto a key of equal time only the value is copied.
        if (stored->Time() == time)
            target->SetKeyValue(stored, value);
    }
    NotifyChange(targetId);
    EndChange();
    return 1;
}
