/*
 * Holds a configuration text of [section] headers and key=value lines in memory and moves it
 * between a file and typed getters and setters. Load opens the path and Read turns its lines into
 * sections kept in file order; getters go through FindSection and FindValue, and setters end in
 * SetString, which checks the text before storing it. Keys are stored in lower case and section
 * names are compared without case. mModified tells SaveIfModified whether there is work, and
 * mUnreadable blocks Save. mRemembered points at the section last set, so it must be cleared
 * whenever sections are deleted.
 */
#include "foundation/config_file.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "foundation/file.h"
#include "foundation/file_system.h"
#include "foundation/guid.h"
#include "foundation/result_code.h"
#include "foundation/whole_file.h"
#include "foundation/wide_scan.h"
#include "platform/file_ops.h"
#include "platform/wide_text.h"

namespace {

// The line reader's buffer: a line holds at most 32765 bytes, a longer one continues as the next line.
constexpr int32_t kLineBufferSize = 32766;
// One byte of the buffer is kept for the terminating NUL.
constexpr int32_t kMaxLineBytes = kLineBufferSize - 1;
// No header in the first 33 lines: the file is not a configuration file.
constexpr int32_t kMaxLinesBeforeHeader = 32;
// Files up to this size are read into memory once instead of byte by byte through the line reader.
constexpr int64_t kMaxBufferedRead = 64 << 20;

// NUL counts as a break because the reader ends a line there, so the rest of such a text would not
// be read back as part of it.
bool HasLineBreak(const cWString& text) {
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text[i];
        if (c == u'\n' || c == u'\r' || c == u'\0') {
            return true;
        }
    }
    return false;
}

// A key reads back as itself only when its line does not begin like a header or with white space (which the reader
// skips) and the first '=' of the line is the one after the key.
bool IsReadableKey(const cWString& key) {
    if (HasLineBreak(key) || key.FindChar(u'=') >= 0) {
        return false;
    }
    // An empty key is allowed: its line "=value" reads back with an empty key, because the '=' is
    // then the first character.
    return key.IsEmpty() || (key[0] != u'[' && !nWideText::IsSpace(key[0]));
}

// UTF-8 bytes of the texts together, as the writer produces them.
int64_t Utf8Length(const cWString& a, const cWString& b) {
    // The null buffer with capacity 0 asks only for the length, so nothing is written.
    return int64_t(nWideText::Utf16ToUtf8(a.Text(), size_t(a.Length()), nullptr, 0)) +
           int64_t(nWideText::Utf16ToUtf8(b.Text(), size_t(b.Length()), nullptr, 0));
}

// True when "first" + two more characters (the separator or brackets and the line feed) fit in one line.
bool FitsOneLine(const cWString& first, const cWString& second) {
    // Summed in 64 bits, since two int32_t lengths can overflow. Up to 10921 units (32763 bytes at
    // worst) pass without measuring; longer texts are measured exactly, so plain ASCII may use
    // nearly the full line.
    const int64_t units = int64_t(first.Length()) + second.Length() + 2;
    // A UTF-16 unit never takes more than 3 bytes of UTF-8.
    return units * 3 <= kMaxLineBytes || Utf8Length(first, second) + 2 <= kMaxLineBytes;
}

// The first c in text[from, to), or -1.
int32_t FindIn(const char16_t* text, int32_t from, int32_t to, char16_t c) {
    for (int32_t i = from; i < to; ++i) {
        if (text[i] == c) {
            return i;
        }
    }
    return -1;
}

// Converts the line to UTF-8 or to the ANSI code page and treats a short write as a failure, so a
// full disk is noticed at the line where it happens.
int32_t WriteLine(cFileInterface& file, const cWString& line, bool utf8) {
    cNarrowText narrow(line, utf8);
    return file.Write(narrow.Data(), narrow.Length()) == narrow.Length() ? 0 : FourCC("writ");
}

// Appends a section, doubling the list's room when it is full: the arrays' own rule of 16 more slots at a time would
// make reading a file of many sections take time quadratic in their number.
void AppendSection(cPointerArray& sections, cConfigSection* section) {
    const int32_t capacity = sections.Capacity();
    // The bound keeps capacity * 2 within int32_t; above it Append is left to grow the list
    // itself. Otherwise the room goes 16, 32, 64 and so on.
    if (sections.Count() == capacity && capacity < INT32_MAX / 2) {
        sections.SetCapacity(capacity < 16 ? 16 : capacity * 2);
    }
    sections.Append(section);
}

// Whether there is an entry at the path, a link that leads nowhere included.
bool IsPresent(const cFilePath& path, cFileSystemInterface* fileSystem) {
    if (fileSystem != GetOSFileSystem()) {
        return path.Exists();
    }
    nPlatform::cEntryStatus status;
    // Looks at the link itself rather than at its target, so a broken link counts as present. Load
    // uses this to tell a missing file from one that is there but cannot be opened.
    return nPlatform::GetLinkStatus(path.GetNarrowText(), status);
}

// Keys pass through here before they are stored or looked up, which makes them independent of
// case; the section's own methods compare exactly.
cWString Lower(const cWString& key) {
    cWString lower;
    key.ToLower(lower);
    return lower;
}

} // namespace

// ---- sections -------------------------------------------------------------------------------------------------

// Each key's text is viewed in place: an entry's key never changes while the entry lives.
struct cConfigSection::cKeyIndex {
    std::unordered_map<std::u16string_view, cKeyEntry*> entries;
    // emplace keeps an entry already filed under the same text, so callers add only keys that are
    // not there yet. The view points into the entry's own key and must be erased before the entry
    // is deleted.
    void Add(cKeyEntry* entry) { entries.emplace(entry->Key().View(), entry); }
};

// Copies the table and then builds a new index over the copied entries. Copying the other index
// instead would leave pointers and views into entries that belong to the other section.
cConfigSection::cConfigSection(const cConfigSection& other) : name(other.name) {
    if (other.keys != nullptr) {
        keys = new cKeyTable(*other.keys);
        index = new cKeyIndex();
        index->entries.reserve(size_t(keys->Count()));
        for (int32_t b = 0; b < keys->BucketCount(); ++b) {
            const cPointerArray& bucket = keys->Bucket(b);
            for (int32_t j = 0; j < bucket.Count(); ++j) {
                index->Add(static_cast<cKeyEntry*>(bucket[j]));
            }
        }
    }
}

cConfigSection::~cConfigSection() {
    // The index holds bare pointers to the table's entries, so deleting it frees none of them.
    delete index;
    delete keys;
}

// The table and the index are created together on the first key, so a section without keys costs
// neither and FindKey needs to test only the index.
void cConfigSection::MakeKeys() {
    if (keys == nullptr) {
        keys = new cKeyTable(kBucketCount, 0.75);
        index = new cKeyIndex();
    }
}

// Expects a key that is already in lower case. The entry is returned writable from a const method,
// which SetKey uses to replace the value.
cConfigSection::cKeyEntry* cConfigSection::FindKey(const cWString& lowerKey) const {
    if (index == nullptr) {
        return nullptr;
    }
    const auto found = index->entries.find(lowerKey.View());
    return found != index->entries.end() ? found->second : nullptr;
}

void cConfigSection::SetKey(const cWString& lowerKey, const cWString& value) {
    if (cKeyEntry* entry = FindKey(lowerKey)) {
        // Replacing only the value keeps the entry and its key text where they are, so the view in
        // the index stays valid. A repeated key therefore ends up as one entry with the last
        // value.
        entry->SetValue(value);
        return;
    }
    MakeKeys();
    auto* entry = new cKeyEntry(lowerKey, value);
    // FindKey has just shown that the key is absent, which is what AppendAbsent relies on.
    keys->AppendAbsent(entry);
    index->Add(entry);
}

bool cConfigSection::RemoveKey(const cWString& lowerKey) {
    if (FindKey(lowerKey) == nullptr) {
        return false;
    }
    // The index goes first: its key is a view into the entry's text, which is gone once the table
    // has removed the entry. For the same reason lowerKey must not refer to the entry's own key,
    // since it is still read by the second call.
    index->entries.erase(lowerKey.View());
    keys->Remove(lowerKey);
    return true;
}

// ---- construction ---------------------------------------------------------------------------------------------

cConfigFile::cConfigFile() : mModified(false), mRemembered(nullptr) {}

// The result of Load is not passed on, so after a failure the object is simply empty or holds the
// sections read before the error. A caller that needs the reason can use the default constructor's
// siblings Load or Reload.
cConfigFile::cConfigFile(const cFilePath& path) : mPath(path), mModified(false), mRemembered(nullptr) {
    Load();
}

// A copy counts as modified because its contents have not been saved through it. mRemembered
// starts null, since the other object's pointer leads to a section this one does not own.
cConfigFile::cConfigFile(const cConfigFile& other)
    : mPath(other.mPath), mModified(true), mUnreadable(other.mUnreadable), mRemembered(nullptr) {
    CopySections(other);
}

cConfigFile& cConfigFile::operator=(const cConfigFile& other) {
    // Without this test a self-assignment would delete the sections it is about to copy.
    if (this == &other) {
        return *this;
    }
    FreeSections();
    mPath = other.mPath;
    mUnreadable = other.mUnreadable;
    CopySections(other);
    mModified = true;
    mRemembered = nullptr;
    mRememberedName = cWString();
    return *this;
}

cConfigFile::~cConfigFile() {
    FreeSections();
}

// Leaves mRemembered as it is, so a caller that goes on using the object must reset it, as Clear
// and the assignment do.
void cConfigFile::FreeSections() {
    for (int32_t i = 0; i < mSections.Count(); ++i) {
        delete static_cast<cConfigSection*>(mSections[i]);
    }
    // The list holds plain pointers, so dropping them comes after the deletes and frees no section
    // itself.
    mSections.RemoveAt(0, mSections.Count());
}

// Makes deep copies in the same order. It appends, so the list has to be empty before the call.
void cConfigFile::CopySections(const cConfigFile& other) {
    for (int32_t i = 0; i < other.mSections.Count(); ++i) {
        AppendSection(mSections, new cConfigSection(*static_cast<const cConfigSection*>(other.mSections[i])));
    }
}

// ---- lookup ---------------------------------------------------------------------------------------------------

cConfigSection* cConfigFile::FindSection(const cWString& name) const {
    // SetString remembers the section it found or added, which makes a series of settings in one
    // section skip the scan. Since that is the first section of its name, the shortcut gives the
    // same answer as the loop.
    if (mRemembered != nullptr && mRememberedName.EqualsNoCase(name)) {
        return mRemembered;
    }
    // When a file repeats a section name, the first one wins; later ones stay in the list and are
    // written back, but lookups do not reach their keys.
    for (int32_t i = 0; i < mSections.Count(); ++i) {
        cConfigSection* section = static_cast<cConfigSection*>(mSections[i]);
        if (section->name.EqualsNoCase(name)) {
            return section;
        }
    }
    return nullptr;
}

// Null means that the key is absent, while an empty value gives a pointer to an empty string; the
// getters treat the two differently. The pointer leads into the entry and ends with it, so it must
// not be kept across a removal or reload.
const cWString* cConfigFile::FindValue(const cWString& section, const cWString& key) const {
    const cConfigSection* found = FindSection(section);
    if (found == nullptr || found->Keys() == nullptr) {
        return nullptr;
    }
    const cHashEntry<cWString, cWString>* entry = found->FindKey(Lower(key));
    return entry != nullptr ? &entry->Value() : nullptr;
}

const cWString& cConfigFile::GetValue(const cWString& section, const cWString& key) const {
    // A static object, so the returned reference stays valid for a missing key. A caller that must
    // tell missing from empty uses HasKey.
    static const cWString kEmpty;
    const cWString* value = FindValue(section, key);
    return value != nullptr ? *value : kEmpty;
}

bool cConfigFile::HasSection(const cWString& section) const {
    return FindSection(section) != nullptr;
}

bool cConfigFile::HasKey(const cWString& section, const cWString& key) const {
    return FindValue(section, key) != nullptr;
}

// ---- getters --------------------------------------------------------------------------------------------------

cGUID cConfigFile::GetGUID(const cWString& section, const cWString& key, const cGUID& defaultValue) const {
    const cWString* value = FindValue(section, key);
    // 36 characters is the hyphenated form: 32 digits and 4 hyphens. Any other length, such as 38
    // with braces, gives the default.
    if (value == nullptr || value->Length() != 36) {
        return defaultValue;
    }
    cGUID id;
    id.FromString(*value);
    return id;
}

void cConfigFile::GetVector3(const cWString& section, const cWString& key, double value[3],
                             const double defaultValue[3]) const {
    const cWString* text = FindValue(section, key);
    if (text == nullptr || text->IsEmpty()) {
        value[0] = defaultValue[0];
        value[1] = defaultValue[1];
        value[2] = defaultValue[2];
        return;
    }
    // Once a value is present the default no longer takes part: numbers missing at the end become
    // 0, so "1 2" gives 1, 2, 0.
    value[0] = value[1] = value[2] = 0.0;
    ScanWide(text->Text(), u"%lf %lf %lf", &value[0], &value[1], &value[2]);
}

void cConfigFile::GetVector2(const cWString& section, const cWString& key, double value[2],
                             const double defaultValue[2]) const {
    const cWString* text = FindValue(section, key);
    if (text == nullptr || text->IsEmpty()) {
        value[0] = defaultValue[0];
        value[1] = defaultValue[1];
        return;
    }
    // As in GetVector3, a text with a single number leaves the second component at 0 instead of
    // the default.
    value[0] = value[1] = 0.0;
    ScanWide(text->Text(), u"%lf %lf", &value[0], &value[1]);
}

bool cConfigFile::GetBool(const cWString& section, const cWString& key, bool defaultValue) const {
    const cWString* value = FindValue(section, key);
    if (value == nullptr || value->IsEmpty()) {
        return defaultValue;
    }
    if (value->EqualsNoCase(u"on") || value->EqualsNoCase(u"yes") || value->EqualsNoCase(u"true")) {
        return true;
    }
    if (value->EqualsNoCase(u"off") || value->EqualsNoCase(u"no") || value->EqualsNoCase(u"false")) {
        return false;
    }
    // Other texts are judged as numbers, so "1" and "-3" are true and "0" is false. SetBool writes
    // "1" or "0" and depends on this line.
    return value->ToInt() != 0;
}

double cConfigFile::GetDouble(const cWString& section, const cWString& key, double defaultValue) const {
    const cWString* value = FindValue(section, key);
    // An empty value counts as missing here and in the integer getters below, so a line "key="
    // gives the default rather than 0.
    return value == nullptr || value->IsEmpty() ? defaultValue : value->ToDouble();
}

int32_t cConfigFile::GetInt(const cWString& section, const cWString& key, int32_t defaultValue) const {
    const cWString* value = FindValue(section, key);
    return value == nullptr || value->IsEmpty() ? defaultValue : value->ToInt();
}

uint64_t cConfigFile::GetUInt64(const cWString& section, const cWString& key, uint64_t defaultValue) const {
    const cWString* value = FindValue(section, key);
    // Parsed by a 64-bit function because ToInt, which serves GetInt, would not cover the range.
    return value == nullptr || value->IsEmpty() ? defaultValue : ParseUnsignedDecimal(value->Text());
}

int64_t cConfigFile::GetInt64(const cWString& section, const cWString& key, int64_t defaultValue) const {
    const cWString* value = FindValue(section, key);
    return value == nullptr || value->IsEmpty() ? defaultValue : ParseSignedDecimal(value->Text());
}

cFilePath cConfigFile::GetPath(const cWString& section, const cWString& key, const cFilePath& defaultValue) const {
    const cWString* value = FindValue(section, key);
    // Only a missing key gives the default; an empty value gives a path made from empty text. The
    // default is rebuilt from its text as well.
    return cFilePath(value != nullptr ? *value : defaultValue.GetText(), nullptr);
}

cWString cConfigFile::GetString(const cWString& section, const cWString& key, const char* defaultValue) const {
    const cWString* value = FindValue(section, key);
    // The default is converted with flag 0, the ANSI code page, as Read does for a file without a
    // byte-order mark. An empty value is returned as it is in these GetString overloads.
    return value != nullptr ? *value : MultiByteToWString(defaultValue, 0);
}

cWString cConfigFile::GetString(const cWString& section, const cWString& key, const char16_t* defaultValue) const {
    const cWString* value = FindValue(section, key);
    // A null default is accepted and gives an empty string.
    return value != nullptr ? *value : defaultValue != nullptr ? cWString(defaultValue) : cWString();
}

cWString cConfigFile::GetString(const cWString& section, const cWString& key, const cWString& defaultValue) const {
    const cWString* value = FindValue(section, key);
    return value != nullptr ? *value : defaultValue;
}

uint32_t cConfigFile::GetColor(const cWString& section, const cWString& key, uint32_t defaultValue) const {
    const cWString* value = FindValue(section, key);
    if (value == nullptr || value->IsEmpty()) {
        return defaultValue;
    }
    // The text order is red, green, blue, alpha, but the result has alpha in the top byte: "255
    // 128 0 64" becomes 0x40FF8000. Channels that are not given stay 0, alpha included, so "255 0
    // 0" becomes 0x00FF0000.
    int32_t channels[4] = {0, 0, 0, 0}; // red, green, blue, alpha
    ScanWide(value->Text(), u"%d %d %d %d", &channels[0], &channels[1], &channels[2], &channels[3]);
    uint32_t bytes[4];
    for (int i = 0; i < 4; ++i) {
        // Clamps to 0 to 255, for instance 300 to 255 and -5 to 0; a larger number would spill
        // into the neighbouring channel when shifted.
        bytes[i] = uint32_t(channels[i] < 0 ? 0 : channels[i] > 255 ? 255 : channels[i]);
    }
    return bytes[3] << 24 | bytes[0] << 16 | bytes[1] << 8 | bytes[2];
}

// ---- setters --------------------------------------------------------------------------------------------------

void cConfigFile::Insert(cConfigSection& section, const cWString& lowerKey, const cWString& value) {
    section.SetKey(lowerKey, value);
}

// The other setters end here, so its checks and its false result hold for them too. The checks
// come before the first change, which means that a refused call leaves sections, mModified and
// mRemembered untouched.
bool cConfigFile::SetString(const cWString& section, const cWString& key, const cWString& value) {
    const cWString lower = Lower(key);
    if (HasLineBreak(section) || !IsReadableKey(lower) || HasLineBreak(value) || !FitsOneLine(section, cWString()) ||
        !FitsOneLine(lower, value)) {
        return false;
    }
    cConfigSection* found = FindSection(section);
    if (found == nullptr) {
        // A new section goes to the end of the list and thus to the end of the saved text.
        found = new cConfigSection(section);
        AppendSection(mSections, found);
    }
    Insert(*found, lower, value);
    // Kept for the next FindSection. The name is copied beside the pointer so that the comparison
    // there does not touch the section itself.
    mRemembered = found;
    mRememberedName = found->name;
    // Set even when the new value equals the old one.
    mModified = true;
    return true;
}

bool cConfigFile::SetString(const cWString& section, const cWString& key, const char* value) {
    return SetString(section, key, MultiByteToWString(value, 0));
}

bool cConfigFile::SetString(const cWString& section, const cWString& key, const char16_t* value) {
    // A null value stores an empty string. Write leaves out entries with empty values, so such a
    // key is gone after saving and loading.
    return SetString(section, key, value != nullptr ? cWString(value) : cWString());
}

bool cConfigFile::AddString(const cWString& section, const cWString& key, const cWString& value) {
    // Behaves exactly like SetString: an existing value is replaced and no second entry is made.
    return SetString(section, key, value);
}

bool cConfigFile::SetGUID(const cWString& section, const cWString& key, const cGUID& value) {
    return SetString(section, key, value.ToString());
}

bool cConfigFile::SetVector3(const cWString& section, const cWString& key, const double value[3]) {
    // %g keeps six significant digits, so 0.1234567 is stored as 0.123457 and the value read back
    // may differ slightly. SetVector2 and SetDouble round in the same way.
    return SetString(section, key, cWString::Format(u"%g %g %g", value[0], value[1], value[2]));
}

bool cConfigFile::SetVector2(const cWString& section, const cWString& key, const double value[2]) {
    return SetString(section, key, cWString::Format(u"%g %g", value[0], value[1]));
}

bool cConfigFile::SetPath(const cWString& section, const cWString& key, const cFilePath& value) {
    cWString text = value.GetText();
    // Works on a copy of the text, so the caller's path keeps its backslashes and only the stored
    // value has forward slashes.
    text.ReplaceAll(u"\\", 1, u"/", 1);
    return SetString(section, key, text);
}

bool cConfigFile::SetBool(const cWString& section, const cWString& key, bool value) {
    return SetString(section, key, value ? u"1" : u"0");
}

bool cConfigFile::SetDouble(const cWString& section, const cWString& key, double value) {
    return SetString(section, key, cWString::Format(u"%g", value));
}

bool cConfigFile::SetUInt64(const cWString& section, const cWString& key, uint64_t value) {
    // The cast makes the argument match %llu on platforms where uint64_t is unsigned long;
    // SetInt64 does the same for %lld.
    return SetString(section, key, cWString::Format(u"%llu", static_cast<unsigned long long>(value)));
}

bool cConfigFile::SetInt64(const cWString& section, const cWString& key, int64_t value) {
    return SetString(section, key, cWString::Format(u"%lld", static_cast<long long>(value)));
}

bool cConfigFile::SetInt(const cWString& section, const cWString& key, int32_t value) {
    return SetString(section, key, cWString::Format(u"%d", int(value)));
}

// The reverse of GetColor: 0x40FF8000 is written as "255 128 0 64", with alpha moved from the top
// byte to the end.
bool cConfigFile::SetColor(const cWString& section, const cWString& key, uint32_t value) {
    return SetString(section, key,
                     cWString::Format(u"%d %d %d %d", int((value >> 16) & 0xFF), int((value >> 8) & 0xFF),
                                      int(value & 0xFF), int(value >> 24)));
}

// ---- removal and enumeration ----------------------------------------------------------------------------------

void cConfigFile::RemoveKey(const cWString& section, const cWString& key) {
    cConfigSection* found = FindSection(section);
    if (found == nullptr || found->Keys() == nullptr) {
        return;
    }
    // mModified changes only if the key was there. The section stays even after its last key is
    // gone and is still written as a bare header.
    if (found->RemoveKey(Lower(key))) {
        mModified = true;
    }
}

void cConfigFile::RemoveSection(const cWString& section) {
    // Removes each section with this name, not just the first one that lookups see. Going
    // backwards keeps the positions still to be visited unchanged when an item is taken out.
    for (int32_t i = mSections.Count() - 1; i >= 0; --i) {
        cConfigSection* candidate = static_cast<cConfigSection*>(mSections[i]);
        if (candidate->name.EqualsNoCase(section)) {
            mSections.RemoveAt(i, 1);
            delete candidate;
            mModified = true;
        }
    }
    // The remembered section may be among those just deleted, and FindSection would return the
    // dangling pointer without checking the list.
    mRemembered = nullptr;
    mRememberedName = cWString();
}

// Keeps the path and mUnreadable, so emptying the object does not by itself allow Save to replace
// a file that could not be read.
void cConfigFile::Clear() {
    FreeSections();
    mRemembered = nullptr;
    mRememberedName = cWString();
    mModified = true;
}

// Calls back for each key of the named section, or of all sections when the name is empty. A
// result above 0 stops the walk and is returned, -1 removes the key just shown, and other results
// go on. The order follows the hash buckets, not the file. The callback must not add or remove
// keys or sections itself, because the walk holds pointers into them.
int32_t cConfigFile::EnumerateKeys(const cWString& section, tKeyCallback callback, void* userData) {
    const bool all = section.IsEmpty();
    cConfigSection* first = all ? nullptr : FindSection(section);
    if (!all && first == nullptr) {
        return 0;
    }
    const int32_t sectionCount = all ? mSections.Count() : 1;
    for (int32_t s = 0; s < sectionCount; ++s) {
        cConfigSection* walked = all ? static_cast<cConfigSection*>(mSections[s]) : first;
        const cConfigSection::cKeyTable* keys = walked->Keys();
        for (int32_t b = 0; keys != nullptr && b < keys->BucketCount(); ++b) {
            const cPointerArray& bucket = keys->Bucket(b);
            int32_t j = 0;
            while (j < bucket.Count()) {
                const auto* entry = static_cast<const cHashEntry<cWString, cWString>*>(bucket[j]);
                // Passes on the name the caller gave, so in a walk over all sections the callback
                // gets an empty name and cannot tell which section a key is in.
                const int32_t result = callback(section, entry->Key(), entry->Value(), userData);
                if (result > 0) {
                    return result;
                }
                if (result == -1) {
                    const cWString key = entry->Key(); // the entry dies in RemoveKey
                    walked->RemoveKey(key);
                    mModified = true;
                    continue; // the next entry moved into slot j
                }
                ++j;
            }
        }
    }
    return 0;
}

// An estimate built from fixed amounts per section and per entry plus the capacities of their
// texts. The lookup index is not included.
uint32_t cConfigFile::MemorySize() const {
    uint32_t total = 0;
    for (int32_t i = 0; i < mSections.Count(); ++i) {
        const cConfigSection* section = static_cast<const cConfigSection*>(mSections[i]);
        total += 48 + uint32_t(section->name.Capacity());
        if (section->Keys() == nullptr) {
            continue;
        }
        section->Keys()->ForEach([&total](const cHashEntry<cWString, cWString>& entry) {
            total += 16 + uint32_t(entry.Key().Capacity()) + uint32_t(entry.Value().Capacity());
        });
    }
    return total;
}

// ---- reading --------------------------------------------------------------------------------------------------

int32_t cConfigFile::Read(cFileInterface& file) {
    // A UTF-8 byte-order mark decides the encoding; without it the text is in the ANSI code page.
    uint8_t head[3] = {0, 0, 0};
    // Files shorter than three bytes fail the first test and are treated as having no mark.
    const bool utf8 = file.Read(head, 3) == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF;
    if (!utf8) {
        // The bytes just read belong to the first line, so they have to be read again.
        file.Rewind();
    }

    std::unique_ptr<char[]> line(new char[kLineBufferSize]);
    // Stays null until the first header; lines with keys before it are passed over without an
    // error.
    cConfigSection* current = nullptr;
    bool seenHeader = false;
    mFirstCutLine = 0;
    bool full = false; // the line before filled the buffer without ending
    for (int32_t lineNumber = 1;; ++lineNumber) {
        const int32_t length = file.ReadLine(line.get(), kLineBufferSize);
        if (length <= 0) {
            break;
        }
        // The format's lines hold 32765 bytes: a longer one goes on as the next line, and is noted as cut.
        if (full && mFirstCutLine == 0 && !(length == 1 && line[0] == '\n')) {
            // The cut line is the one before, hence the - 1. If the rest is only a line feed, the
            // line held exactly 32765 bytes of text and lost nothing, so it is not noted. Only the
            // first cut is kept, and the number counts lines as the reader delivers them.
            mFirstCutLine = lineNumber - 1;
        }
        full = length >= kMaxLineBytes && line[length - 1] != '\n';
        const cWString text = MultiByteToWString(line.get(), utf8 ? 1 : 0);
        const char16_t* p = text.Text();
        int32_t start = 0;
        // Line breaks count as white space here, so a blank line runs to its end and is skipped.
        while (start < text.Length() && nWideText::IsSpace(p[start])) {
            ++start;
        }
        if (start < text.Length()) {
            int32_t end = text.Length();
            // Only line breaks are taken off the end; trailing spaces remain part of the value.
            while (end > start && (p[end - 1] == u'\n' || p[end - 1] == u'\r')) {
                --end;
            }
            if (p[start] == u'[') {
                // The name runs to the end of the line less its last character, which is expected to be ']'.
                const int32_t close = FindIn(p, start + 1, end, u']');
                if (close < 0) {
                    // Sections read before the broken header stay in the list, and OnReadEnd is
                    // not called.
                    return FourCC("frmt");
                }
                // For "[ab]" end - start is 4 and the name takes 2 characters. The ']' found above
                // guarantees at least two characters, so the length cannot be negative, and "[]"
                // gives an empty name. A name may itself contain ']': "[a]b]" reads as "a]b".
                current = new cConfigSection(cWString(p + start + 1, end - start - 2));
                // Each header starts a new section, even when the name has occurred before;
                // nothing is merged.
                AppendSection(mSections, current);
                seenHeader = true;
                continue;
            }
            if (current != nullptr) {
                const int32_t equals = FindIn(p, start, end, u'=');
                // A line without '=' is a key with an empty value. Spaces before the '=' stay in
                // the key while those after it are skipped: "a = 1" gives the key "a " and the
                // value "1". There is no comment syntax, so a line starting with ';' is stored as
                // a key like the others.
                const int32_t keyEnd = equals >= 0 ? equals : end;
                int32_t valueStart = equals >= 0 ? equals + 1 : end;
                while (valueStart < end && nWideText::IsSpace(p[valueStart])) {
                    ++valueStart;
                }
                Insert(*current, Lower(cWString(p + start, keyEnd - start)),
                       cWString(p + valueStart, end - valueStart));
            }
        }
        // Blank lines count too. A shorter text that ends without a header is not an error: it
        // gives 0 and no sections.
        if (!seenHeader && lineNumber > kMaxLinesBeforeHeader) {
            return FourCC("nsec");
        }
    }
    OnReadEnd();
    return 0;
}

namespace {

// A memory file whose line reader takes the bytes of a line at once: the lines are those a file's ReadLine gives
// (at most capacity - 1 bytes, carriage returns left out, ended after the line feed or at a NUL, which is taken but
// not kept).
class cLineMemory final : public cFileMemory {
public:
    using cFileMemory::cFileMemory;

    int32_t ReadLine(char* buffer, int32_t capacity) override {
        if (buffer == nullptr || capacity <= 0) {
            // 0 is also what the end of the data gives, so Read simply stops.
            return 0;
        }
        // Capped because Peek takes an int32_t length.
        const int64_t left = std::min<int64_t>(Size() - Tell(), INT32_MAX);
        const uint8_t* at = left > 0 ? Peek(int32_t(left)) : nullptr;
        const int32_t limit = capacity - 1;
        int32_t stored = 0;
        int64_t taken = 0;
        // stored and taken are counted apart: dropped carriage returns use up input but no room,
        // so a line may take more bytes than the buffer holds.
        while (at != nullptr && stored < limit && taken < left) {
            const char c = char(at[taken++]);
            if (c == '\r') {
                continue;
            }
            // A NUL at the start of a line gives length 0, which Read takes as the end of the
            // text; after other characters it only ends that line.
            if (c == '\0') {
                break;
            }
            buffer[stored++] = c;
            if (c == '\n') {
                break;
            }
        }
        // The bytes were only looked at until now; this moves the position past what was used, so
        // the next call starts behind it.
        if (taken > 0) {
            (void)Seek(taken, 1);
        }
        // stored is at most capacity - 1, so the terminator fits even with a capacity of 1.
        buffer[stored] = '\0';
        return stored;
    }
};

} // namespace

// Adds the sections of the file to those already held; Reload is the call that starts from an
// empty list. An empty path is not opened and gives "open" like a missing file.
int32_t cConfigFile::Load() {
    cFileSystemInterface* fileSystem = mPath.GetFileSystem();
    cFileInterface* file = mPath.GetComponentCount() > 0 ? fileSystem->Open(mPath, 1) : nullptr;
    if (file == nullptr) {
        // True when something is at the path but would not open. Save then refuses, since it would
        // replace contents that were never read. For a missing file it stays false and Save may
        // create it.
        mUnreadable = mPath.GetComponentCount() > 0 && IsPresent(mPath, fileSystem);
        return FourCC("open");
    }
    mUnreadable = false;
    int32_t result;
    const int64_t size = file->Size();
    // The upper limit of 64 MiB also keeps the size within the int32_t that Read takes. Larger
    // files, and those reporting no size, go through the file's own line reader.
    if (size > 0 && size <= kMaxBufferedRead) {
        // One read instead of one per byte; the memory file's lines are the file's.
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(size)]);
        const int32_t got = file->Read(bytes.get(), int32_t(size));
        // After a short read only the bytes that arrived are parsed, and a negative result counts
        // as none.
        cLineMemory memory(bytes.get(), got > 0 ? got : 0);
        result = Read(memory);
    } else {
        result = Read(*file);
    }
    // Reached for parse errors as well, because the result is kept and returned only after the
    // file is closed and deleted.
    file->Close();
    delete file;
    return result;
}

int32_t cConfigFile::Reload() {
    // Unsaved changes are dropped before the file is opened, so a failed Load leaves no sections.
    Clear();
    return Load();
}

// ---- writing --------------------------------------------------------------------------------------------------

int32_t cConfigFile::WriteSections(cFileInterface& file, bool byteOrderMark, bool keepEmptyValues) const {
    // The one flag chooses both the mark and the encoding of the lines, which keeps them in
    // agreement: Read decodes as UTF-8 only when it finds the mark.
    if (byteOrderMark) {
        static const uint8_t kMark[3] = {0xEF, 0xBB, 0xBF};
        if (file.Write(kMark, 3) != 3) {
            return FourCC("utf8");
        }
    }
    const cWString lineFeed(u"\n");
    for (int32_t i = 0; i < mSections.Count(); ++i) {
        const cConfigSection* section = static_cast<const cConfigSection*>(mSections[i]);
        int32_t result = WriteLine(file, u"[" + section->name + u"]\n", byteOrderMark);
        const cConfigSection::cKeyTable* keys = section->Keys();
        // The test of result in both loop headers stops at the first failed write. Keys come out
        // in bucket order, which need not be the order in which they were read.
        for (int32_t b = 0; result == 0 && keys != nullptr && b < keys->BucketCount(); ++b) {
            const cPointerArray& bucket = keys->Bucket(b);
            for (int32_t j = 0; result == 0 && j < bucket.Count(); ++j) {
                const auto* entry = static_cast<const cHashEntry<cWString, cWString>*>(bucket[j]);
                // A key with an empty value is normally left out, so after the next load HasKey is
                // false for it and GetString gives its default instead of an empty string.
                if (!entry->Value().IsEmpty() || keepEmptyValues) {
                    result = WriteLine(file, entry->Key() + u"=" + entry->Value() + lineFeed, byteOrderMark);
                }
            }
        }
        if (result == 0) {
            // An empty line closes each section; Read skips it as white space.
            result = WriteLine(file, lineFeed, byteOrderMark);
        }
        if (result != 0) {
            return result;
        }
    }
    return 0;
}

int32_t cConfigFile::Write(cFileInterface& file, bool byteOrderMark) {
    return WriteSections(file, byteOrderMark, false);
}

int32_t cConfigFile::WriteTo(cFileInterface& file) {
    // With the mark the text is UTF-8, so characters outside the ANSI code page survive. Save
    // takes this way for both kinds of file system.
    return Write(file, true);
}

int32_t cConfigFile::SaveIfModified() {
    // Returns 0 when there is nothing to save. mModified is cleared only by a successful Save, so
    // a failed one is tried again at the next call.
    return mModified ? Save() : 0;
}

int32_t cConfigFile::Save() {
    if (mPath.GetComponentCount() == 0) {
        return FourCC("open");
    }
    // Set by Load when an existing file could not be opened; a later Load that opens it lifts the
    // block.
    if (mUnreadable) {
        return FourCC("open");
    }
    cFileSystemInterface* fileSystem = mPath.GetFileSystem();
    // Creates missing parent folders first. The result is not looked at, because a folder that
    // could not be made shows up as a failure of the write that follows.
    fileSystem->MakeDirectory(mPath.GetParent(), true, 0777);
    int32_t result;
    if (fileSystem == GetOSFileSystem()) {
        result = SaveReplacing();
    } else {
        // Other file systems offer no replacement by rename: write in place, still checking every write.
        cFileInterface* file = fileSystem->Open(mPath, 2);
        if (file == nullptr) {
            return FourCC("open");
        }
        result = WriteTo(*file);
        file->Close();
        delete file;
    }
    if (result == 0) {
        mModified = false;
    }
    return result;
}

int32_t cConfigFile::SaveReplacing() {
    // The whole text first, so that nothing touches the disk when it cannot be made.
    cFileMemory text;
    int32_t result = WriteTo(text);
    if (result == 0) {
        // Close can fail too, so its result must be 0 before the text is used.
        result = text.Close();
    }
    if (result != 0) {
        return result;
    }
    if (mPath.TypeOnDisk() == kFileTypeFolder) {
        return FourCC("open");
    }
    // The user made the file read-only: a rename would replace it all the same, since only the folder's permission
    // counts for that. The mode bits are looked at rather than access(), which lets the superuser write anything.
    nPlatform::cEntryStatus status;
    // 0222 covers the write bits of owner, group and others, and saving is refused only when none
    // is set: 0444 gives 0 and stops, 0644 leaves 0200 and goes on. If there is no file yet the
    // status call fails and the save continues.
    if (nPlatform::GetEntryStatus(mPath.GetNarrowText(), status) && status.kind == nPlatform::kEntryFile &&
        (status.permissions & 0222) == 0) {
        return FourCC("writ");
    }
    // Returns the result of the replacement, so Save clears mModified only after the text has
    // reached the file.
    return WriteWholeFile(mPath, text.GetData(), size_t(text.Size()));
}
