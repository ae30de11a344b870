// Writing the project file: the chunk tree, the shot and clip writers, and the save procedure with its temporary
// file and dated backups.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <new>
#include <vector>

#include "config/product.h"
#include "document/file/clip_content.h"
#include "document/clip_settings.h"
#include "document/clip_views.h"
#include "document/color_groups.h"
#include "document/document.h"
#include "document/file/internal/clip_chunk_checks.h"
#include "document/file/internal/project_icon.h"
#include "document/library_images.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/file/project_file.h"
#include "document/shot.h"
#include "document/track_storyboard.h"
#include "document/undo.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/string_map.h"
#include "foundation/system_info.h"
#include "foundation/tag_file.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "image/rgba_block.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"
#include "sound/sound_data.h"

namespace {

using nProjectFile::Steps;
using nProjectFile::StoreIconRow;
using nProjectFile::cProjectFileHooks;
using nProjectFile::cSaveSteps;
using nProjectFile::kIconBox;
using nProjectFile::kIconRowBytes;
using nProjectFile::kResultCancelled;
using nProjectFile::kResultClip;
using nProjectFile::kResultMove;
using nProjectFile::kResultNoFolder;
using nProjectFile::kResultNoOverwrite;
using nProjectFile::kResultOpen;
using nProjectFile::kResultPathInUse;
using nProjectFile::kResultSound;
using nProjectFile::kResultTextTooLong;
using nProjectFile::kResultUserBreak;
using nProjectFile::kResultWrite;
using nBase::nUserInteraction::LocalizedText;

constexpr uint32_t kTextSaving = 9580052;
constexpr uint32_t kTextCannotCreate = 9580060;
constexpr uint32_t kTextCannotWrite = 9580061;
constexpr uint32_t kTextCannotClose = 9580062;
constexpr uint32_t kTextCannotListBackups = 9580063;
constexpr uint32_t kTextSaveAsTitle = 9580065;
constexpr uint32_t kTextPathInUse = 9580066;
constexpr uint32_t kTextSavedIncomplete = 9580071;
constexpr int32_t kMaxCountedString = 65535;
// Length of ".YYYYMMDD.hhmmss" after the project file name.
constexpr int32_t kBackupSuffixLength = 16;
// How many numbered temporary names a save tries before it gives up.
constexpr int32_t kMaxTemporaryNames = 10000;

const char16_t kPlatformName[] = u"LINUX64";

cProjectFileHooks gDefaultProjectFileHooks;
cProjectFileHooks* gProjectFileHooks = &gDefaultProjectFileHooks;
cSaveSteps gDefaultSteps;
cSaveSteps* gSteps = &gDefaultSteps;

// A string map whose texts are checked against the counted-string limit before it is written, so that a text that
// does not fit fails the save instead of being stored cut.
class cCheckedMap {
public:
    void Text(const char16_t* key, const cWString& value) {
        mTooLong = mTooLong || value.Length() > kMaxCountedString;
        mMap.Set(cWString(key), value);
    }
    void Int(const char16_t* key, int32_t value) { mMap.Set(cWString(key), cWString::Format(u"%d", value)); }
    void Real(const char16_t* key, double value) { mMap.Set(cWString(key), cWString::Format(u"%f", value)); }
    void Flag(const char16_t* key, bool value) { mMap.Set(cWString(key), cWString(value ? u"1" : u"0")); }
    int32_t Write(cTagFile& file) {
        if (mTooLong) {
            return kResultTextTooLong;
        }
        mMap.Write(file);
        return 0;
    }

private:
    cStringMap mMap;
    bool mTooLong = false;
};

// Keeps the first failure of a run of steps.
void KeepFirstFailure(int32_t& result, int32_t step) {
    if (result == 0 && step != 0) {
        result = step;
    }
}

// Begins a chunk, runs the body and ends the chunk; the first failure is the result.
template <typename tBody> int32_t WriteTagChunk(cTagFile& file, const cGUID& kind, tBody body) {
    int32_t result = file.BeginChunk(kind) == 8 ? 0 : kResultWrite;
    if (result == 0) {
        KeepFirstFailure(result, body());
    }
    KeepFirstFailure(result, file.EndChunk());
    return result;
}

// Runs a body on a file that writes the open chunk's payload.
template <typename tBody> int32_t WriteThroughChunkWriter(cTagFile& file, int32_t noWriter, tBody body) {
    cFileSubFile* writer = file.OpenChunkWriter();
    if (writer == nullptr) {
        return noWriter;
    }
    const int32_t result = body(*writer);
    delete writer;
    return result;
}

// The temporary file of a save, written through a buffer. Every write is checked: the first failure is kept and the
// save fails on it. The tag file seeks back to patch chunk lengths, so the buffer is written out before each seek.
class cSaveFile : public cFileInterface {
public:
    explicit cSaveFile(int fd) : mHandle(fd) {}
    ~cSaveFile() override {
        if (mHandle >= 0) {
            Steps().Close(mHandle);
        }
    }
    cSaveFile(const cSaveFile&) = delete;
    cSaveFile& operator=(const cSaveFile&) = delete;

    // Writes out the buffer, flushes the file to the device and closes it.
    int32_t Finish() {
        int32_t result = Flush() ? 0 : kResultWrite;
        if (result == 0 && !Steps().Sync(mHandle)) {
            result = kResultWrite;
        }
        if (!Steps().Close(mHandle)) {
            KeepFirstFailure(result, kResultWrite);
        }
        mHandle = -1;
        return result;
    }
    bool Failed() const { return mFailed; }

    int32_t Close() override { return Finish(); }
    int32_t OpenReadWrite(const cFilePath&) override { return FourCC("!IMP"); }
    int32_t OpenRead(const cFilePath&) override { return FourCC("!IMP"); }
    int32_t OpenWrite(const cFilePath&) override { return FourCC("!IMP"); }
    // What was written is read back for the check values of the clip streams.
    int32_t Read(void* buffer, int32_t length) override {
        if (mFailed || mHandle < 0 || length < 0 || !Flush()) {
            return -1;
        }
        if (nPlatform::SeekDescriptor(mHandle, mPosition, 0) < 0) {
            return -1;
        }
        const int64_t got = nPlatform::ReadDescriptor(mHandle, buffer, size_t(length));
        if (got < 0) {
            return -1;
        }
        mPosition += got;
        return int32_t(got);
    }
    int32_t Write(const void* buffer, int32_t length) override {
        if (mFailed || mHandle < 0 || length < 0) {
            return -1;
        }
        if (mUsed + size_t(length) > sizeof(mBuffer) && !Flush()) {
            return -1;
        }
        if (size_t(length) >= sizeof(mBuffer)) {
            if (Steps().Write(mHandle, buffer, size_t(length)) != length) {
                mFailed = true;
                return -1;
            }
        } else {
            std::copy_n(static_cast<const uint8_t*>(buffer), length, mBuffer + mUsed);
            mUsed += size_t(length);
        }
        mPosition += length;
        mSize = std::max(mSize, mPosition);
        return length;
    }
    int32_t Seek(int64_t offset, int32_t origin) override {
        // The chunk writer positions the file before each of its writes; staying in place keeps the buffer.
        if ((origin == 0 && offset == mPosition) || (origin == 1 && offset == 0)) {
            return mFailed ? FourCC("seek") : 0;
        }
        if (!Flush()) {
            return FourCC("seek");
        }
        const int64_t position = nPlatform::SeekDescriptor(mHandle, offset, origin);
        if (position < 0) {
            return FourCC("seek");
        }
        mPosition = position;
        return 0;
    }
    int64_t Tell() const override { return mPosition; }
    int64_t Size() override { return mSize; }
    bool IsOpen() const override { return mHandle >= 0; }
    int32_t Mode() const override { return 2; }
    void SetDeleteOnClose() override {}

private:
    bool Flush() {
        if (mUsed > 0 && !mFailed) {
            mFailed = Steps().Write(mHandle, mBuffer, mUsed) != int64_t(mUsed);
        }
        mUsed = 0;
        return !mFailed;
    }

    int mHandle;
    bool mFailed = false;
    int64_t mPosition = 0;
    int64_t mSize = 0;
    size_t mUsed = 0;
    uint8_t mBuffer[65536];
};

void ShowMessage(uint32_t text, const cFilePath& path) {
    nBase::nUserInteraction::WarningDefaultButton(LocalizedText(text) + path.GetText());
}

// When this instance started: a temporary file older than that was left by a save that never finished (the program
// was killed or the machine stopped), as no save of this instance has made it.
const double gInstanceStart =
    std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();

// "name.tmp" or "name.<n>.tmp": the names a save of the project file "name" gives its temporary file.
bool IsTemporaryName(const cWString& candidate, const cWString& project) {
    const int32_t n = project.Length();
    const std::u16string_view text = candidate.View();
    if (n == 0 || !text.starts_with(project.View()) || !text.substr(size_t(n)).ends_with(u".tmp")) {
        return false;
    }
    const int32_t digits = candidate.Length() - n - 4;
    if (digits == 0) {
        return true;
    }
    return digits >= 2 && candidate[n] == u'.' && candidate.IsDigits(n + 1, digits - 1);
}

// The project file name's temporary sibling that did not exist: "name.tmp", then "name.0.tmp", "name.1.tmp", ...
// created exclusively so that a file left by an earlier save is never touched.
int OpenTemporary(const cFilePath& project, cFilePath& temporary) {
    const cWString name = project.GetFileName();
    for (int32_t n = -1; n < kMaxTemporaryNames; ++n) {
        temporary = project.GetParent();
        temporary.AppendComponent(n < 0 ? name + u".tmp" : name + cWString::Format(u".%d.tmp", n));
        const int fd = Steps().CreateExclusive(temporary.GetNarrowText());
        if (fd >= 0) {
            return fd;
        }
        if (!temporary.ExistsOnDisk()) {
            return -1;
        }
    }
    return -1;
}

bool IsBackupName(const cWString& candidate, const cWString& project) {
    const int32_t n = project.Length();
    if (candidate.Length() != n + kBackupSuffixLength || candidate.Compare(project) == 0) {
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (candidate[i] != project[i]) {
            return false;
        }
    }
    return candidate[n] == u'.' && candidate.IsDigits(n + 1, 8) && candidate[n + 9] == u'.' &&
           candidate.IsDigits(n + 10, 6);
}

} // namespace

// ---- Hooks ------------------------------------------------------------------------------------------------------

namespace nProjectFile {

cProjectFileHooks& Hooks() {
    return *gProjectFileHooks;
}

void InstallHooks(cProjectFileHooks* hooks) {
    gProjectFileHooks = hooks != nullptr ? hooks : &gDefaultProjectFileHooks;
}

cSaveSteps& Steps() {
    return *gSteps;
}

void InstallSteps(cSaveSteps* steps) {
    gSteps = steps != nullptr ? steps : &gDefaultSteps;
}

int cSaveSteps::CreateExclusive(const char* path) {
    if (!nPlatform::CreateFileOfSize(path, 0)) {
        return -1;
    }
    const int fd = nPlatform::OpenFileDescriptor(path, nPlatform::eFileOpen::kReadWrite);
    if (fd < 0) {
        unlink(path);
    }
    return fd;
}

int64_t cSaveSteps::Write(int fd, const void* buffer, size_t count) {
    return nPlatform::WriteDescriptor(fd, buffer, count);
}

bool cSaveSteps::Sync(int fd) {
    return nPlatform::SyncDescriptor(fd);
}

bool cSaveSteps::Close(int fd) {
    return nPlatform::CloseDescriptor(fd);
}

bool cSaveSteps::MakeBackup(const char* project, const char* backup) {
    nPlatform::cEntryStatus status;
    if (nPlatform::GetLinkStatus(backup, status)) {
        return false;
    }
    // A backup folder on another file system cannot take a link; the file is copied there.
    return link(project, backup) == 0 || nPlatform::CopyTree(project, backup);
}

bool cSaveSteps::Rename(const char* source, const char* destination) {
    return rename(source, destination) == 0;
}

bool cSaveSteps::SyncFolder(const char* folder) {
    return nPlatform::SyncFolder(folder);
}

} // namespace nProjectFile

// ---- Writers ----------------------------------------------------------------------------------------------------

int32_t WriteProjectIcon(const cRGBABlock& image, cTagFile& file) {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    if (!image.HasPixels() || width < 1 || height < 1 || width > kIconBox || height > kIconBox) {
        return FourCC("size");
    }
    return WriteTagChunk(file, nProjectChunk::kIcon, [&]() {
        int32_t result = WriteTagChunk(file, nProjectChunk::kIconInfo, [&]() {
            cCheckedMap map;
            map.Int(u"Width", width);
            map.Int(u"Height", height);
            map.Text(u"Type", cWString(u"0"));
            return map.Write(file);
        });
        KeepFirstFailure(result, WriteTagChunk(file, nProjectChunk::kIconData, [&]() {
                 uint8_t row[kIconRowBytes];
                 for (int32_t y = 0; y < height; ++y) {
                     StoreIconRow(image.Row(y), width, row);
                     if (const int32_t written = file.WriteBytes(row, width * 3); written != 0) {
                         return written;
                     }
                 }
                 return 0;
             }));
        return result;
    });
}

int32_t cStoryboard::cDrawing::Save(cTagFile& file) {
    if (mContent == nullptr) {
        return kResultClip;
    }
    int32_t result = WriteTagChunk(file, nProjectChunk::kDrawingInfo, [&]() {
        cCheckedMap map;
        map.Text(u"Name", mContent->mName);
        map.Text(u"Dialog", mDialog);
        map.Text(u"Action", mAction);
        map.Text(u"Note", mNote);
        map.Real(u"DialogSize", mDialogSize);
        map.Real(u"ActionSize", mActionSize);
        map.Real(u"NoteSize", mNoteSize);
        map.Int(u"MarkIn", mMarkInEnabled != 0 ? 1 : 0);
        map.Int(u"MarkInPosition", mMarkInPosition);
        map.Int(u"MarkOut", mMarkOutEnabled != 0 ? 1 : 0);
        map.Int(u"MarkOutPosition", mMarkOutPosition);
        map.Flag(u"Hidden", mHidden != 0);
        map.Int(u"ColorIdx", mColorIdx);
        return map.Write(file);
    });
    if (result != 0) {
        return result;
    }
    std::vector<cClipChunkCheck> checks;
    result = WriteTagChunk(file, nProjectChunk::kDrawingProject, [&]() {
        return WriteThroughChunkWriter(file, kResultClip, [&](cFileInterface& stream) {
            // The check values come from the bytes as written: taken on their way into the stream, or read back
            // when they were not all written in order (none when they cannot be read back).
            cClipChunkCheckWriter checked(stream);
            if (!WriteClipContent(*mContent, checked)) {
                return kResultClip;
            }
            checks = checked.Checks();
            return 0;
        });
    });
    if (result != 0 || checks.empty()) {
        return result;
    }
    return WriteTagChunk(file, nProjectChunk::kDrawingCheck, [&]() { return WriteClipChunkChecks(file, checks); });
}

int32_t cStoryboard::cShot::Save(cTagFile& file, nBase::nUserInteraction::cProgressBarInterface* progress) {
    int32_t result = WriteTagChunk(file, nProjectChunk::kShotInfo, [&]() {
        cCheckedMap map;
        map.Text(u"Name", mName);
        map.Int(u"Drawings", mDrawings.Count());
        return map.Write(file);
    });
    const int32_t before = mDocument != nullptr ? mDocument->GetDrawingIndex(GetDrawing(0)) : 0;
    for (int32_t i = 0; i < mDrawings.Count() && result == 0; ++i) {
        result = WriteTagChunk(file, nProjectChunk::kDrawing, [&]() { return GetDrawing(i)->Save(file); });
        if (result == 0 && progress != nullptr && progress->SetPosition(std::max(before, 0) + i + 1)) {
            result = kResultUserBreak;
        }
    }
    return result;
}

int32_t cStoryboard::Write(cTagFile& file, const cWString& progressTitle) {
    if (mColourGroups != nullptr) {
        mColourGroups->Save(mSettings, cWString(u"GUIGroup"));
    }
    using namespace nBase::nUserInteraction;
    cProgressBarInterface* progress = nullptr;
    CreateProgressBar(progress);
    int32_t total = GetDrawingCount();
    if (progress != nullptr) {
        progress->SetTitle(progressTitle);
        progress->SetTotal(total);
        progress->Show();
    }

    const int32_t result = WriteTagChunk(file, nProjectChunk::kStoryboard, [&]() {
        int32_t running = WriteTagChunk(file, nProjectChunk::kInfo, [&]() {
            cCheckedMap map;
            map.Int(u"Width", mWidth);
            map.Int(u"Height", mHeight);
            map.Real(u"FrameRate", mFrameRate);
            map.Real(u"PixelAspectRatio", mPixelAspectRatio);
            map.Int(u"FieldOrder", mFieldOrder);
            map.Int(u"StartFrame", mStartFrame);
            map.Text(u"UniqueID", mUniqueId.ToText());
            map.Int(u"Shots", mShots.Count());
            map.Int(u"Drawings", GetDrawingCount());
            map.Text(u"Info", mInfo);
            map.Text(u"Notes", mNotes);
            map.Text(u"Author", mAuthor);
            map.Text(u"Build", MultiByteToWString(__DATE__, 1));
            // The product name with its major and minor version, "CRV Studio 11 (11.0)".
            map.Text(u"Host", MultiByteToWString(GetProductTitle(), 0));
            map.Text(u"OS", cWString(kPlatformName));
            map.Text(u"CreationDate", mCreationDate);
            map.Text(u"LastChangeDate", mLastChangeDate);
            map.Int(u"Camera.Width", mCamera.width);
            map.Int(u"Camera.Height", mCamera.height);
            map.Int(u"Camera.FieldOrder", mCamera.fieldOrder);
            map.Real(u"Camera.FrameRate", mCamera.frameRate);
            map.Real(u"Camera.PixelAspectRatio", mCamera.pixelAspectRatio);
            map.Int(u"Camera.Antialiasing", mCamera.antialiasing);
            map.Flag(u"Camera.Show43Border", mCamera.show43Border != 0);
            map.Flag(u"Camera.SafeArea", mCamera.safeArea != 0);
            map.Real(u"Camera.SafeArea.BorderOut", mCamera.safeAreaBorderOut);
            map.Real(u"Camera.SafeArea.BorderIn", mCamera.safeAreaBorderIn);
            map.Flag(u"Locked", mLocked != 0);
            map.Flag(u"Protected", mProtected != 0);
            // The lock is a convenience, not a protection: the password is stored as typed, as the format has it.
            map.Text(u"Password", mPassword);
            map.Flag(u"SaveDependencies", mSaveDependencies != 0);
            map.Real(u"UserWorkDuration", mUserWorkDuration);
            map.Int(u"UserWorkChange", mUserWorkChange);
            return map.Write(file);
        });

        if (running == 0 && mCurrentDrawing != nullptr) {
            // A thumbnail that could not be made (short of memory) leaves the project without an icon.
            cRGBABlock* icon = mCurrentDrawing->GetThumbnail(kIconBox, kIconBox);
            if (icon != nullptr && icon->HasPixels()) {
                running = WriteProjectIcon(*icon, file);
            }
        }

        // Sample data of sounds that have no file of their own (or all of them, when dependencies are stored).
        cPointerArray sounds;
        nPlayback::Hooks().CollectStoredSounds(this, sounds);
        if (running == 0 && (mSaveDependencies != 0 || sounds.Count() > 0)) {
            total += sounds.Count();
            if (progress != nullptr) {
                progress->SetTotal(total);
            }
            running = WriteTagChunk(file, nProjectChunk::kSoundCache, [&]() {
                cCheckedMap map;
                map.Int(u"Count", sounds.Count());
                int32_t step = map.Write(file);
                for (int32_t i = 0; i < sounds.Count() && step == 0; ++i) {
                    step = WriteTagChunk(file, nProjectChunk::kSoundData, [&]() {
                        return nPlayback::Hooks().WriteSoundData(static_cast<nSound::cDataCache*>(sounds[i]), file);
                    });
                    if (progress != nullptr) {
                        progress->SetPosition(i + 1);
                    }
                }
                return step;
            });
        }
        for (int32_t i = 0; i < sounds.Count(); ++i) {
            static_cast<nSound::cDataCache*>(sounds[i])->Release();
        }

        if (running == 0) {
            running = WriteTagChunk(file, nProjectChunk::kSound, [&]() {
                cConfigFile tracks;
                const int32_t saved = nPlayback::Hooks().SaveMixerTracks(mMixer, mStoryboardTrack, tracks,
                                                                         cWString(u"Sound"), mPath.GetParent());
                if (saved != 0) {
                    return saved;
                }
                return WriteThroughChunkWriter(file, kResultSound,
                                               [&](cFileInterface& stream) { return tracks.WriteTo(stream); });
            });
        }
        // The settings, custom panels and library images are part of the project: a failure there fails the save.
        if (running == 0) {
            running = WriteTagChunk(file, nProjectChunk::kConfig, [&]() {
                return WriteThroughChunkWriter(file, kResultWrite,
                                               [&](cFileInterface& stream) { return mSettings.WriteTo(stream); });
            });
        }
        if (running == 0) {
            running = WriteTagChunk(file, nProjectChunk::kCustomPanels, [&]() {
                return WriteThroughChunkWriter(file, kResultWrite, [&](cFileInterface& stream) {
                    return nCustomPanels::Hooks().WriteDocumentPanels(this, stream);
                });
            });
        }
        if (running == 0) {
            running = WriteTagChunk(file, nProjectChunk::kLibraryImage,
                                 [&]() { return mLibraryImages != nullptr ? mLibraryImages->Save(file) : 0; });
        }
        for (int32_t i = 0; i < mShots.Count() && running == 0; ++i) {
            running = WriteTagChunk(file, nProjectChunk::kShot, [&]() { return GetShot(i)->Save(file, progress); });
        }
        return running;
    });

    delete progress;
    nStoryboard::Hooks().RefreshStoryboardPanel(false);
    return result;
}

// ---- The save procedure -----------------------------------------------------------------------------------------

int32_t cStoryboard::WriteFile() {
    // A document without a file name has no folder to be saved in.
    if (mPath.GetComponentCount() == 0 || mPath.GetFileName().IsEmpty()) {
        return kResultOpen;
    }
    // Strokes still pending in the current image (a script draws and saves within one event, before the change is
    // recorded) are stored into their layer first, so the file holds the picture the user sees.
    if (cMultiProject* clip = GetCurrentProject(); clip != nullptr && clip->GetStoryboard() == this) {
        cMultiProject::SaveImageForUndo(clip);
    }
    RemoveStaleProjectTemporaries(mPath);
    cFilePath temporary;
    const int fd = OpenTemporary(mPath, temporary);
    if (fd < 0) {
        ShowMessage(kTextCannotCreate, temporary);
        return kResultOpen;
    }
    // The new file replaces the old one under the old one's permissions, set before anything is written: a project
    // the user keeps private stays private.
    if (struct stat existing{}; stat(mPath.GetNarrowText(), &existing) == 0) {
        fchmod(fd, existing.st_mode & 07777);
    }

    mLastChangeDate = FormatNowDate();
    const int32_t changeCount = mUndoHistory != nullptr ? mUndoHistory->GetChangeCounter() : 0;
    const double now = nOS::GetTime();

    auto* stream = new cSaveFile(fd);
    int32_t result = 0;
    {
        cTagFile file(stream, true);
        result = Write(file, LocalizedText(kTextSaving));
    }
    // A write the file system refused (a full disk) is the cause, whatever step noticed it first.
    if (stream->Failed()) {
        result = kResultWrite;
    }
    if (result != 0) {
        delete stream;
        unlink(temporary.GetNarrowText());
        ShowMessage(kTextCannotWrite, mPath);
        return result;
    }
    result = stream->Finish();
    delete stream;
    if (result != 0) {
        unlink(temporary.GetNarrowText());
        ShowMessage(kTextCannotClose, mPath);
        return result;
    }

    // The old file stays where it is: the backup is a second name for it (or a copy), and the rename replaces the
    // project in one step, so the project path always names a whole file.
    if (mPath.ExistsOnDisk()) {
        Steps().MakeBackup(mPath.GetNarrowText(), GetBackupPath(mPath).GetNarrowText());
    }
    if (!Steps().Rename(temporary.GetNarrowText(), mPath.GetNarrowText())) {
        unlink(temporary.GetNarrowText());
        ShowMessage(kTextCannotWrite, mPath);
        return kResultMove;
    }
    Steps().SyncFolder(mPath.GetParent().GetNarrowText());

    mSavedChangeCount = changeCount;
    mSavedTime = now;
    nProjectFile::Hooks().AddRecentFile(mPath);
    // A project opened with damaged parts left out is saved without them: the file does not pass for the whole
    // project without the user knowing.
    if (mUnreadParts > 0) {
        ShowMessage(kTextSavedIncomplete, mPath);
    }

    const int32_t keep = std::max(
        nClipInfo::Hooks().GetConfigString(cWString(u"Main"), cWString(u"AutoBackup"), cWString(u"0")).ToInt(), 0);
    cWStringList backups;
    if (ListProjectBackups(this, mPath, backups) != 0) {
        // The project itself is saved; only the old backups could not be pruned.
        ShowMessage(kTextCannotListBackups, mPath);
        return 0;
    }
    // Only files are pruned: a folder that happens to carry a backup's name is the user's.
    for (int32_t i = 0; i < backups.Count() - keep; ++i) {
        const cFilePath backup(backups[i]);
        nPlatform::cEntryStatus status;
        if (nPlatform::GetLinkStatus(backup.GetNarrowText(), status) && status.kind == nPlatform::kEntryFile) {
            unlink(backup.GetNarrowText());
        }
    }
    return 0;
}

int32_t RemoveStaleProjectTemporaries(const cFilePath& projectPath) {
    const cFilePath folder = projectPath.GetParent();
    const cWString project = projectPath.GetFileName();
    cWStringList names;
    if (project.IsEmpty() || !folder.ListNames(names)) {
        return 0;
    }
    int32_t removed = 0;
    for (int32_t i = 0; i < names.Count(); ++i) {
        if (!IsTemporaryName(names[i], project)) {
            continue;
        }
        cFilePath path = folder;
        path.AppendComponent(names[i]);
        // Only plain files this instance cannot be writing: never a link, a folder or a newer file (another
        // instance's save in progress).
        nPlatform::cEntryStatus status;
        if (nPlatform::GetLinkStatus(path.GetNarrowText(), status) && status.kind == nPlatform::kEntryFile &&
            status.modifiedTime < gInstanceStart && unlink(path.GetNarrowText()) == 0) {
            ++removed;
        }
    }
    return removed;
}

cFilePath GetBackupPath(const cFilePath& projectPath) {
    const cWString folder =
        nClipInfo::Hooks().GetConfigString(cWString(u"Main"), cWString(u"AutoBackupFolder"), cWString());
    cFilePath backup = folder.IsEmpty() ? projectPath.GetParent() : cFilePath(folder);
    backup.AppendComponent(projectPath.GetFileName() +
                           nOS::FormatTime(double(nClipInfo::Hooks().Now()), cWString(u".%Y%m%d.%H%M%S")));
    return backup;
}

int32_t ListProjectBackups(cStoryboard* document, const cFilePath& projectPath, cWStringList& list) {
    (void)document;
    const cFilePath folder = GetBackupPath(projectPath).GetParent();
    cWStringList names;
    if (!folder.ListNames(names)) {
        return kResultNoFolder;
    }
    const cWString project = projectPath.GetFileName();
    std::vector<cWString> found;
    for (int32_t i = 0; i < names.Count(); ++i) {
        if (IsBackupName(names[i], project)) {
            cFilePath path = folder;
            path.AppendComponent(names[i]);
            if (path.TypeOnDisk() == 3) {
                found.push_back(names[i]);
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const cWString& a, const cWString& b) { return a.CompareNoCase(b) < 0; });
    for (const cWString& name : found) {
        cFilePath path = folder;
        path.AppendComponent(name);
        list.AppendDoubling(path.GetText());
    }
    return 0;
}

// ---- Save entry points ------------------------------------------------------------------------------------------

namespace {

// The document's name changed with its path: the main window's title and tabs, and the title of every window on
// one of its clips, show the new one.
void TitleChanged(cStoryboard& document) {
    nMainWindow::Hooks().UpdateMainTitle();
    for (int32_t i = 0; i < document.CountClips(); ++i)
        NotifyViews(document.GetClip(i), cClipView::kEventTitleChanged, 0);
}

// Saves the document under another path. A save that fails gives the document its old path back: its titles and tab
// never name a file that was not written.
int32_t WriteUnderNewPath(cStoryboard& document, const cFilePath& path) {
    const cFilePath previous = document.mPath;
    document.mPath = path;
    TitleChanged(document);
    const int32_t result = document.WriteFile();
    if (result != 0 && document.mPath == path) {
        document.mPath = previous;
        TitleChanged(document);
    }
    return result;
}

} // namespace

int32_t cStoryboard::Save() {
    if (mPath.GetComponentCount() > 0 && mPath.GetExtension().EqualsNoCase(u".crvp") && mPath.ExistsOnDisk()) {
        return WriteFile();
    }
    return SaveAs();
}

int32_t cStoryboard::SaveAs() {
    for (;;) {
        cFilePath proposed = mPath;
        if (proposed.GetComponentCount() == 0) {
            proposed = cFilePath(kSpecialFolderDocuments);
            proposed.AppendComponent(GetTitle());
        }
        proposed.SetExtensionName(cWString(u"crvp"));
        cFilePath chosen;
        if (!nProjectFile::Hooks().ChooseSavePath(proposed, LocalizedText(kTextSaveAsTitle), chosen)) {
            return kResultCancelled;
        }
        chosen.SetExtensionName(cWString(u"crvp"));
        if (chosen != mPath) {
            if (IsProjectPathTaken(chosen, true)) {
                nBase::nUserInteraction::WarningDefaultButton(chosen.GetText() + u"\n" + LocalizedText(kTextPathInUse));
                continue;
            }
            if (chosen.ExistsOnDisk() && !nProjectFile::Hooks().ConfirmOverwrite(chosen)) {
                return kResultNoOverwrite;
            }
        }
        return WriteUnderNewPath(*this, chosen);
    }
}

int32_t cStoryboard::SaveAsPath(const cFilePath& path) {
    cFilePath target = path;
    target.SetExtensionName(cWString(u"crvp"));
    if (target != mPath && IsProjectPathTaken(target, true)) {
        nBase::nUserInteraction::WarningDefaultButton(target.GetText() + u"\n" + LocalizedText(kTextPathInUse));
        return kResultPathInUse;
    }
    return WriteUnderNewPath(*this, target);
}
