/*
 * Moves a clip's camera path between memory and a settings text, and swaps whole paths in and out
 * of the current clip as undo steps. A load checks the text first, then reads it into a copy of
 * the caller's path, and replaces the original only when that is done, so a refused file changes
 * nothing. Saving runs the same keys the other way. The two halves share no state: loading fills a
 * path the caller owns, and only RecordCameraPathChange puts a path on the current clip.
 */
#include "document/camera/camera_path_file.h"

#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>

#include "config/localisation.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/result_code.h"

namespace {

// The name of the undo step.
constexpr uint32_t kTextCameraPathUndo = 10085084;
// How the clip's settings keep the profile keys, and how the camera path file writes them.
constexpr const char16_t* kStoredProfilePrefix = u"mProfile_";
// The two prefixes are exchanged on the way in and out: the stored key "mProfile_Prof_Point0" is
// written as "ProfileProf_Point0", and reading turns it back.
constexpr const char16_t* kFileProfilePrefix = u"Profile";
// The profile's own keys begin with this after the prefix.
constexpr const char16_t* kProfileKeyStart = u"Prof_";
// The profile keys the file must hold for a profile to be read: fewer points leave it as it was.
constexpr int32_t kFewestProfilePoints = 2;

// Built once at the first call, so the reference stays valid for as long as the program runs.
const cWString& Section() {
    static const cWString section(kCameraPathSection);
    return section;
}

// Index 2 and channel "X" give "Point.2.X". Reading, writing and checking all build their names
// here, so they cannot drift apart.
cWString PointKey(int32_t index, const char16_t* channel) {
    cWString key = cWString::Format(u"Point.%d.", index);
    key += channel;
    return key;
}

// The key with its first count characters replaced by the prefix.
cWString Reprefixed(const cWString& key, int32_t count, const char16_t* prefix) {
    // The count must not exceed the key's length. The callers see to that by testing the key's
    // start with StartsWithNoCase first.
    cWString result(prefix);
    result.Append(key.Text() + count, key.Length() - count);
    return result;
}

// The length is compared first, so a key shorter than the prefix is never taken for a match.
bool StartsWithNoCase(const cWString& key, const cWString& prefix) {
    return key.Length() >= prefix.Length() && key.EqualsNoCase(prefix, prefix.Length());
}

// A stored value that is absent, or that reads entirely as a finite number.
bool IsFiniteOrAbsent(cConfigFileInterface& file, const cWString& key) {
    if (!file.HasKey(Section(), key)) {
        return true;
    }
    // The narrow copy is held in a local because begin and end point into it until the last line.
    const cNarrowText text(file.GetValue(Section(), key));
    const char* begin = text.Data();
    char* end = nullptr;
    const double value = std::strtod(begin, &end);
    // Nothing was read as a number, as with "many" or a value that holds no text.
    if (end == begin) {
        return false;
    }
    // Blanks after the number are allowed, other text is not: "12 " passes, while "12abc" stops at
    // 'a' and fails. "nan" and "inf" are read to their end and then fail the finite test.
    while (*end == ' ' || *end == '\t') {
        ++end;
    }
    return *end == '\0' && std::isfinite(value);
}

// The point count's text: absent, or decimal digits of a count from 0 to the limit.
bool IsSoundCount(cConfigFileInterface& file) {
    const cWString key(u"PointCount");
    if (!file.HasKey(Section(), key)) {
        return true;
    }
    const cWString& value = file.GetValue(Section(), key);
    // Six digits reach 999999 at most, which fits 32 bits, so GetInt cannot overflow before the
    // limit is tested. A sign is no digit, so "-1" is refused here.
    if (value.IsEmpty() || value.Length() > 6 || !value.IsDigits(0, value.Length())) {
        return false;
    }
    return file.GetInt(Section(), key, 0) <= kMaxCameraPathFileKeys;
}

// The count is checked before it drives the loop; otherwise a damaged count could make the loop
// run far beyond the limit. Points past the count are not looked at, as ReadSettings does not read
// them either.
bool IsSoundPath(cConfigFileInterface& file) {
    if (!file.HasSection(Section()) || !IsSoundCount(file)) {
        return false;
    }
    static const char16_t* const kChannels[] = {u"X", u"Y", u"Rotation", u"Zoom"};
    const int32_t count = file.GetInt(Section(), cWString(u"PointCount"), 0);
    for (int32_t i = 0; i < count; ++i) {
        for (const char16_t* channel : kChannels) {
            if (!IsFiniteOrAbsent(file, PointKey(i, channel))) {
                return false;
            }
        }
    }
    return IsFiniteOrAbsent(file, cWString(u"MotionBlur")) && IsFiniteOrAbsent(file, cWString(u"Mode"));
}

} // namespace

// Leaves one key at the middle of the document, or a default key when no storyboard is current.
// The four channel locks and the motion blur are not touched, and no key is marked as edited,
// although one exists.
void cCameraPath::Reset() {
    mLockAll = 0;
    mPoints.clear();
    // No stored keys: the default profile.
    mProfile.mKeys.clear();
    mMode = kModeLocalSpline;
    mEditedPoint = -1;
    cPlacement key;
    if (const cStoryboard* document = GetCurrentStoryboard()) {
        const double aspect = document->GetPixelAspectRatio() > 0 ? document->GetPixelAspectRatio() : 1.0;
        // The width is halved as an integer, so a document 301 wide puts the key at 150, not
        // 150.5.
        key.x = double(document->GetWidth() / 2);
        key.y = document->GetHeight() / aspect * 0.5;
    }
    mPoints.push_back(key);
    if (cMultiProject* clip = GetCurrentProject()) {
        clip->SetRedrawPending();
    }
}

// Overwrites the path in place and reports no failure, so damaged text has to be refused
// beforehand, as LoadCameraPathSettings does. Missing keys take the defaults given here: 0 for
// position and rotation, 1 for zoom. The redraw request at the end goes to the current clip,
// whichever path is being read.
void cCameraPath::ReadSettings(cConfigFileInterface& file) {
    const cWString& section = Section();
    mPoints.clear();
    mLockAll = file.GetBool(section, cWString(u"LockAll"), false) ? 1 : 0;
    int32_t count = file.GetInt(section, cWString(u"PointCount"), 0);
    // The count is limited here as well, since this method can be called without the check. A
    // count of -5 reads as 0.
    count = count < 0 ? 0 : (count > kMaxCameraPathFileKeys ? kMaxCameraPathFileKeys : count);
    mPoints.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        cPlacement key;
        key.x = file.GetDouble(section, PointKey(i, u"X"), 0.0);
        key.y = file.GetDouble(section, PointKey(i, u"Y"), 0.0);
        key.rotation = file.GetDouble(section, PointKey(i, u"Rotation"), 0.0);
        key.zoom = file.GetDouble(section, PointKey(i, u"Zoom"), 1.0);
        mPoints.push_back(key);
    }
    // The profile's keys under the file's prefix become the clip's stored keys; too few points leave it as it was.
    cWString filePrefix(kFileProfilePrefix);
    filePrefix += kProfileKeyStart;
    if (file.GetInt(section, filePrefix + u"NumPoint", 0) >= kFewestProfilePoints) {
        struct cWalk {
            const cWString* prefix;
            int32_t keep; // characters of the file prefix replaced
            // Pairs are gathered in the order the settings list them, and replace the old profile
            // only after the walk is over.
            std::vector<std::pair<cWString, cWString>> keys;
        } walk{&filePrefix, int32_t(std::char_traits<char16_t>::length(kFileProfilePrefix)), {}};
        file.EnumerateKeys(
            section,
            [](const cWString&, const cWString& key, const cWString& value, void* data) -> int32_t {
                // The callback captures nothing; the prefix and the list it fills reach it through
                // the data pointer.
                auto* walk = static_cast<cWalk*>(data);
                if (StartsWithNoCase(key, *walk->prefix)) {
                    walk->keys.emplace_back(Reprefixed(key, walk->keep, kStoredProfilePrefix), value);
                }
                return 0;
            },
            &walk);
        mProfile.mKeys = std::move(walk.keys);
    }
    mMode = file.GetInt(section, cWString(u"Mode"), kModeLocalSpline);
    mXLock = file.GetBool(section, cWString(u"XLock"), false) ? 1 : 0;
    mYLock = file.GetBool(section, cWString(u"YLock"), false) ? 1 : 0;
    mRotationLock = file.GetBool(section, cWString(u"RotationLock"), false) ? 1 : 0;
    mZoomLock = file.GetBool(section, cWString(u"ZoomLock"), false) ? 1 : 0;
    mMotionBlur = file.GetDouble(section, cWString(u"MotionBlur"), 0.0);
    // The edited key is not part of the file. The first key becomes the edited one, or none when
    // the path is empty.
    mEditedPoint = mPoints.empty() ? -1 : 0;
    if (cMultiProject* clip = GetCurrentProject()) {
        clip->SetRedrawPending();
    }
}

// Sets keys without removing any. Writing one point over a file that had three leaves the old
// "Point.2.X" in place, and the new PointCount of 1 makes the reader pass over it.
void cCameraPath::WriteSettings(cConfigFileInterface& file) const {
    const cWString& section = Section();
    file.SetBool(section, cWString(u"LockAll"), mLockAll != 0);
    const int32_t count = int32_t(mPoints.size());
    file.SetInt(section, cWString(u"PointCount"), count);
    for (int32_t i = 0; i < count; ++i) {
        const cPlacement& key = mPoints[size_t(i)];
        file.SetDouble(section, PointKey(i, u"X"), key.x);
        file.SetDouble(section, PointKey(i, u"Y"), key.y);
        file.SetDouble(section, PointKey(i, u"Rotation"), key.rotation);
        file.SetDouble(section, PointKey(i, u"Zoom"), key.zoom);
    }
    const cWString storedPrefix(kStoredProfilePrefix);
    for (const auto& [key, value] : mProfile.mKeys) {
        if (StartsWithNoCase(key, storedPrefix)) {
            // Drops the nine characters of "mProfile_" and puts "Profile" before the rest.
            file.SetString(section, Reprefixed(key, storedPrefix.Length(), kFileProfilePrefix), value);
        }
    }
    file.SetInt(section, cWString(u"Mode"), mMode);
    file.SetBool(section, cWString(u"XLock"), mXLock != 0);
    file.SetBool(section, cWString(u"YLock"), mYLock != 0);
    file.SetBool(section, cWString(u"RotationLock"), mRotationLock != 0);
    file.SetBool(section, cWString(u"ZoomLock"), mZoomLock != 0);
    file.SetDouble(section, cWString(u"MotionBlur"), mMotionBlur);
}

cFilePath WithCameraPathExtension(const cFilePath& chosen) {
    cFilePath path(chosen);
    path.SetExtensionName(cWString(u"cpt"));
    return path;
}

int32_t LoadCameraPathSettings(cConfigFileInterface& file, int32_t readResult, cCameraPath& path) {
    if (readResult != 0 || !IsSoundPath(file)) {
        return FourCC("frmt");
    }
    // Starts from a copy of the path and not from an empty one, so that the old profile survives
    // when the file holds none.
    cCameraPath loaded = path;
    loaded.ReadSettings(file);
    path = std::move(loaded);
    return 0;
}

int32_t ReadCameraPathFile(const cFilePath& file, cCameraPath& path) {
    if (!file.Exists()) {
        // Every key takes its default.
        cConfigFile empty;
        cCameraPath loaded = path;
        loaded.ReadSettings(empty);
        path = std::move(loaded);
        return 0;
    }
    cConfigFile settings(file);
    const int32_t read = settings.Reload();
    // A file that cannot be read is told apart from a damaged one before the content is judged,
    // because LoadCameraPathSettings answers 'frmt' to every failed read.
    if (settings.IsUnreadable() || read == FourCC("open")) {
        return FourCC("open");
    }
    return LoadCameraPathSettings(settings, read, path);
}

int32_t WriteCameraPathFile(const cFilePath& file, const cCameraPath& path) {
    cConfigFile settings(file);
    path.WriteSettings(settings);
    return settings.Save();
}

// The after copy is taken before the body runs, and the clip's path is saved before it is
// overwritten; swapping those two lines would make undo restore the new path.
cCameraPathUndo::cCameraPathUndo(const cCameraPath& after)
    : cUndoInterface(GetLocalizedText(kTextCameraPathUndo)), mClip(GetCurrentProject()), mAfter(after) {
    if (mClip != nullptr) {
        mBefore = mClip->mCameraPath;
        mClip->mCameraPath = mAfter;
        mClip->SetRedrawPending();
    }
}

// Serves changes already made in place, such as a drag, where the clip no longer holds the old
// path. After may be the clip's own path, since it is copied before anything is assigned.
cCameraPathUndo::cCameraPathUndo(const cCameraPath& before, const cCameraPath& after)
    : cUndoInterface(GetLocalizedText(kTextCameraPathUndo)), mClip(GetCurrentProject()), mBefore(before),
      mAfter(after) {
    if (mClip != nullptr) {
        mClip->mCameraPath = mAfter;
        mClip->SetRedrawPending();
    }
}

// Adds 32 for each key in both copies: 2 keys before and 3 after add 160. Profile keys are not
// counted.
int64_t cCameraPathUndo::MemorySize() {
    return int64_t(sizeof(*this)) + 32 * int64_t(mBefore.mPoints.size() + mAfter.mPoints.size());
}

// Works on the clip that was current when the record was made, not on the one current now.
int32_t cCameraPathUndo::Undo() {
    if (mClip != nullptr) {
        mClip->mCameraPath = mBefore;
        mClip->SetRedrawPending();
    }
    mUndone = 1;
    return 1;
}

int32_t cCameraPathUndo::Redo() {
    if (mClip != nullptr) {
        mClip->mCameraPath = mAfter;
        mClip->SetRedrawPending();
    }
    mUndone = 0;
    return 1;
}

namespace {

// Takes charge of a new record: a pushed one belongs to the history and must not be deleted here,
// one that was not pushed is deleted and the path set directly.
bool Record(cCameraPathUndo* record, const cCameraPath& after) {
    if (record == nullptr) {
        // No memory for the record: the change is not made.
        return false;
    }
    if (!record->WasPushed()) {
        delete record;
        if (cMultiProject* clip = GetCurrentProject()) {
            clip->mCameraPath = after;
            clip->SetRedrawPending();
        }
    }
    return GetCurrentProject() != nullptr;
}

} // namespace

// The clip is tested before the record is made, so no undo step arises that has nothing to change.
bool RecordCameraPathChange(const cCameraPath& after) {
    if (GetCurrentProject() == nullptr) {
        return false;
    }
    return Record(new (std::nothrow) cCameraPathUndo(after), after);
}

bool RecordCameraPathChange(const cCameraPath& before, const cCameraPath& after) {
    if (GetCurrentProject() == nullptr) {
        return false;
    }
    return Record(new (std::nothrow) cCameraPathUndo(before, after), after);
}
