#include "formats/clip_file.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>

#include "document/file/clip_content.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "foundation/block_file.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "platform/direct_io.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"

namespace {

using nBase::nUserInteraction::LocalizedText;

constexpr uint32_t kTextSaveClipTitle = 2735;
constexpr uint32_t kTextCannotWrite = 3300;
constexpr uint32_t kTextCannotOpen = 3301;
// The document listeners' event for a clip that was opened.
constexpr int32_t kEventClipOpened = 12;

using nBase::nUserInteraction::cWaitCursor;

void WarnWithPath(uint32_t text, const char16_t* separator, const cFilePath& path) {
    cWString message = LocalizedText(text);
    message += separator;
    message += u"\n";
    message += path.GetText();
    nBase::nUserInteraction::WarningDefaultButton(message);
}

// The temporary file of a save: a descriptor of a file that this save made itself (never one that existed before),
// written through cFileInterface. Every write that moves fewer bytes than asked is remembered, so the save fails even
// where a caller of Write did not look at the result.
class cTemporaryClipFile : public cFileInterface {
public:
    cTemporaryClipFile() = default;
    ~cTemporaryClipFile() override { Discard(); }
    cTemporaryClipFile(const cTemporaryClipFile&) = delete;
    cTemporaryClipFile& operator=(const cTemporaryClipFile&) = delete;

    // Makes the file in the folder: "_tmp_" when no entry of that name exists, else a unique name. False when the
    // folder takes neither.
    bool Create(const cFilePath& folder) {
        cFilePath candidate = folder;
        candidate.AppendComponent(cWString(u"_tmp_"));
        const char* text = candidate.GetNarrowText();
        do {
            mHandle = ::open(text, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        } while (mHandle < 0 && errno == EINTR);
        if (mHandle >= 0) {
            mName = text;
            return true;
        }
        mHandle = nPlatform::CreateUniqueFile(folder.GetNarrowText(), mName);
        return mHandle >= 0;
    }

    // Flushes the content to the device and closes the file; false when anything written may be lost.
    bool Finish() {
        bool sound = !mFailed && nPlatform::SyncDescriptor(mHandle);
        sound = nPlatform::CloseDescriptor(mHandle) && sound;
        mHandle = -1;
        return sound;
    }

    // Closes the file when open and removes it.
    void Discard() {
        if (mHandle >= 0) {
            nPlatform::CloseDescriptor(mHandle);
            mHandle = -1;
        }
        if (!mName.empty()) {
            nPlatform::RemoveFileName(mName.c_str());
            mName.clear();
        }
    }

    // After a successful rename the name belongs to the target.
    void Forget() { mName.clear(); }

    const std::string& Name() const { return mName; }

    int32_t Close() override { return Finish() ? 0 : FourCC("writ"); }
    int32_t OpenReadWrite(const cFilePath&) override { return FourCC("!IMP"); }
    int32_t OpenRead(const cFilePath&) override { return FourCC("!IMP"); }
    int32_t OpenWrite(const cFilePath&) override { return FourCC("!IMP"); }
    int32_t Read(void* buffer, int32_t length) override {
        if (mHandle < 0 || length < 0) {
            return -1;
        }
        return int32_t(nPlatform::ReadDescriptor(mHandle, buffer, size_t(length)));
    }
    int32_t Write(const void* buffer, int32_t length) override {
        if (mHandle < 0 || length < 0) {
            mFailed = true;
            return -1;
        }
        const int64_t written = nPlatform::WriteDescriptor(mHandle, buffer, size_t(length));
        if (written != length) {
            mFailed = true;
        }
        return int32_t(written);
    }
    int32_t Seek(int64_t offset, int32_t origin) override {
        if (origin < 0 || origin > 2) {
            return FourCC("case");
        }
        return nPlatform::SeekDescriptor(mHandle, offset, origin) < 0 ? FourCC("seek") : 0;
    }
    int64_t Tell() const override { return mHandle < 0 ? -1 : nPlatform::SeekDescriptor(mHandle, 0, 1); }
    int64_t Size() override { return mHandle < 0 ? -1 : nPlatform::DescriptorSize(mHandle); }
    bool IsOpen() const override { return mHandle >= 0; }
    int32_t Mode() const override { return mHandle >= 0 ? 3 : 0; }
    void SetDeleteOnClose() override {}

private:
    int mHandle = -1;
    std::string mName;
    bool mFailed = false;
};

// The current clip made ready to be written: the pending image change committed and the spare image kept with the
// clip. (The writer itself takes the current clip's effect stack and settings fresh.)
cMultiProject* PrepareCurrentClip() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return nullptr;
    }
    cMultiProject::SaveImageForUndo(clip);
    clip->StoreSpareImage();
    return clip;
}

// The path the clip's name gives. A bare file name (what LoadClipFile gives a clip) lies in the folder of the clip's
// document file, so that a clip opened from a file saves back into it.
cFilePath ClipNamePath(const cMultiProject& clip) {
    cFilePath path(clip.mName);
    if (path.GetComponentCount() == 1 && clip.mDocument != nullptr &&
        clip.mDocument->GetPath().GetComponentCount() > 0) {
        cFilePath inFolder = clip.mDocument->GetPath().GetParent();
        inFolder.AppendComponent(path.GetFileName());
        return inFolder;
    }
    return path;
}

void EnsureClipExtension(cFilePath& path) {
    if (path.GetComponentCount() > 0 && !IsClipFileExtension(path.GetExtension())) {
        path.SetExtension(cWString(u".crv"));
    }
}

} // namespace

bool IsClipFileExtension(const cWString& extension) {
    return extension.EqualsNoCase(u".crv") || extension.EqualsNoCase(u".ulm") || extension.EqualsNoCase(u".zep");
}

bool IsMovieOnlyExtension(const cWString& extension) {
    return extension.EqualsNoCase(u".rtv") || extension.EqualsNoCase(u".dip") || extension.EqualsNoCase(u".avi");
}

int32_t SaveCurrentClipFile() {
    const cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mName.IsEmpty()) {
        return SaveCurrentClipFileAs();
    }
    const cFilePath path = ClipNamePath(*clip);
    if (IsClipFileExtension(path.GetExtension()) && path.IsFile()) {
        return SaveClipFile(path) ? 1 : 0;
    }
    return SaveCurrentClipFileAs();
}

int32_t SaveCurrentClipFileAs() {
    cWaitCursor wait;
    const cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return 0;
    }
    cFilePath start = ClipNamePath(*clip);
    EnsureClipExtension(start);
    cFilePath chosen;
    if (!nClipFile::Hooks().ChooseSavePath(start, LocalizedText(kTextSaveClipTitle), chosen)) {
        return 0;
    }
    EnsureClipExtension(chosen);
    if (chosen.GetComponentCount() == 0 || !nClipFile::Hooks().ConfirmOverwrite(chosen)) {
        return 0;
    }
    return SaveClipFile(chosen) ? 1 : 0;
}

bool SaveClipFile(const cFilePath& path) {
    if (path.GetComponentCount() == 0) {
        return false;
    }
    cMultiProject* clip = PrepareCurrentClip();
    if (clip == nullptr) {
        return false;
    }
    // The target is touched only by the final rename, so a failure at any step before leaves it as it was.
    const cFilePath folder = path.GetParent();
    cTemporaryClipFile file;
    if (!file.Create(folder)) {
        WarnWithPath(kTextCannotWrite, u" :", path);
        return false;
    }
    // The writer tells the user of its own failures and of a stop; a file that could not take the bytes is told
    // here.
    const bool written = WriteClipContent(*clip, file);
    const bool stored = file.Finish();
    if (!stored) {
        WarnWithPath(kTextCannotWrite, u" :", path);
    }
    if (!written || !stored) {
        file.Discard();
        return false;
    }
    if (!nPlatform::MoveEntry(file.Name().c_str(), path.GetNarrowText())) {
        file.Discard();
        WarnWithPath(kTextCannotWrite, u" :", path);
        return false;
    }
    file.Forget();
    nPlatform::SyncFolder(folder.GetNarrowText());
    nClipFile::Hooks().AddRecentFile(path);
    return true;
}

int32_t WriteCurrentClipToFile(const cFilePath& path) {
    cMultiProject* clip = PrepareCurrentClip();
    cFileUnbuffered file;
    if (clip == nullptr || file.OpenWrite(path) != 0) {
        WarnWithPath(kTextCannotWrite, u" :", path);
        return -1;
    }
    const bool written = WriteClipContent(*clip, file);
    const bool closed = file.Close() == 0;
    return written && closed ? 1 : 0;
}

bool OpenClipFile(const cFilePath& path) {
    cMultiProject* clip = nullptr;
    {
        cWaitCursor wait;
        clip = LoadClipFile(path);
    }
    if (clip == nullptr) {
        return false;
    }
    // The new document becomes the one the user works in, with the clip current and shown in a project window.
    if (cStoryboard* document = clip->GetStoryboard()) {
        document->Activate();
    }
    OpenDefaultView(clip);
    nPlayback::Hooks().RefreshRemoteControl(clip);
    nClipFile::Hooks().AddRecentFile(path);
    nToolkit::Hooks().NotifyPanels(kEventClipOpened);
    return true;
}

cMultiProject* LoadClipFile(const cFilePath& path) {
    if (!path.IsFile() || path.Size() <= 0) {
        WarnWithPath(kTextCannotOpen, u":", path);
        return nullptr;
    }
    if (IsMovieOnlyExtension(path.GetExtension())) {
        return ImportMovieAsClip(path);
    }
    auto file = std::make_unique<cFileUnbuffered>();
    if (file->OpenRead(path) != 0) {
        return ImportMovieAsClip(path);
    }
    nTools::Hooks().ToolContextChanged(0);
    cFilePathList searchFolders[3];
    for (cFilePathList& list : searchFolders) {
        list.AddUnique(path.GetParent());
    }
    cMultiProject* clip = ReadClipContent(*file, searchFolders, nullptr);
    file->Close();
    file.reset();
    if (clip == nullptr) {
        return ImportMovieAsClip(path);
    }
    // The clip has no document yet, so its frame rate is the default 24.
    auto* document = new (std::nothrow)
        cStoryboard(clip->mWidth, clip->mHeight, 24.0, clip->mPixelAspect, clip->mFieldOrder, clip->GetStartFrame());
    if (document == nullptr) {
        cMultiProject::Close(clip);
        return nullptr;
    }
    clip->mDocument = document;
    document->SetFilePath(path);
    document->SetSearchLists(searchFolders[0], searchFolders[1], searchFolders[2]);
    cStoryboard::cShot* shot = document->InsertShot(0, false);
    auto* drawing = new cStoryboard::cDrawing(shot, clip);
    drawing->SetName(path.GetFileName());
    shot->mDrawings.InsertAt(0, drawing);
    return clip;
}

cMultiProject* ImportMovieAsClip(const cFilePath& path) {
    return nClipFile::Hooks().ImportMovie(path);
}
