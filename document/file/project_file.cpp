// Reading the project file: the whole tree into a new document, the first chunks only for file lists, and the
// opening entry points.
#include "document/file/project_file.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "document/file/clip_content.h"
#include "document/color_groups.h"
#include "document/document.h"
#include "document/file/internal/clip_chunk_checks.h"
#include "document/internal/edit_constants.h"
#include "document/file/internal/project_icon.h"
#include "document/library_images.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "document/start_frame.h"
#include "document/track_storyboard.h"
#include "document/undo.h"
#include "document/file/xsheet_source_keys.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/file_cache.h"
#include "foundation/string_map.h"
#include "foundation/system_info.h"
#include "foundation/tag_file.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "image/rgba_block.h"
#include "sound/sound_data.h"

namespace {

using nProjectFile::LoadIconRow;
using nProjectFile::kIconBox;
using nProjectFile::kIconRowBytes;
using nProjectFile::kResultNoInformation;
using nProjectFile::kResultNoTag;
using nProjectFile::kResultNotProject;
using nProjectFile::kResultSound;
using nBase::nUserInteraction::LocalizedText;

constexpr uint32_t kTextOpening = 9580050;
constexpr uint32_t kTextOpenedIncomplete = 9580067;
constexpr uint32_t kTextNotOpened = 9580068;
constexpr uint32_t kTextMissingFiles = 9580069;
constexpr uint32_t kTextLibraryDamaged = 9580076;
constexpr uint32_t kTextStartFrameHeld = 9580077;
using nEditConstants::kTextClip;
constexpr int32_t kChunkHeaderSize = 24;
// The largest side of a project that is read; anything larger is a damaged value.
constexpr int32_t kMaxProjectSide = 65535;

cWString Get(const cStringMap& map, const char16_t* key) {
    return map.Get(cWString(key));
}

int32_t GetInt(const cStringMap& map, const char16_t* key) {
    return Get(map, key).ToInt();
}

double GetReal(const cStringMap& map, const char16_t* key) {
    const double value = Get(map, key).ToDouble();
    return std::isfinite(value) ? value : 0.0;
}

uint8_t GetFlag(const cStringMap& map, const char16_t* key) {
    return GetInt(map, key) != 0 ? 1 : 0;
}

void AppendLine(cWString& lines, const cWString& line) {
    if (!lines.IsEmpty()) {
        lines += u"\n";
    }
    lines += line;
}

// Reading runs on the user-interface thread, one document at a time: the clips whose places the reader has passed,
// read or not, so that a clip lost without its name is named by its number in the project.
int32_t gClipPlacesPassed = 0;
// Lost clips named one a line up to this many in a row; more are named as one range.
constexpr int32_t kLostClipLines = 8;

// Names the clips numbered first to last (from 1, through the whole project) as lost.
void NameLostClips(cStoryboard* document, int32_t first, int32_t last) {
    if (first > last) {
        return;
    }
    document->mUnreadParts += 1;
    const cWString clip = LocalizedText(kTextClip) + u" ";
    if (int64_t(last) - first >= kLostClipLines) {
        AppendLine(document->mUnreadClips, clip + cWString::Format(u"%d-%d", int(first), int(last)));
        return;
    }
    for (int32_t number = first; number <= last; ++number) {
        AppendLine(document->mUnreadClips, clip + cWString::Format(u"%d", int(number)));
    }
}

bool IsOtherStoryboardId(const cStoryboard* self, const cGUID& id) {
    const cPointerArray& all = GetOpenProjects();
    for (int32_t i = 0; i < all.Count(); ++i) {
        const auto* other = static_cast<const cStoryboard*>(all[i]);
        if (other != self && other->mUniqueId == id) {
            return true;
        }
    }
    return false;
}

// Steps 3 to 5 of opening: the root is checked, the document read and its clip references resolved. Null when the
// stream holds no project or the document has no shot.
cStoryboard* ReadDocument(const cFilePath& path, cTagFile& file) {
    cGUID kind;
    if (!file.PeekChunkId(kind)) {
        return nullptr;
    }
    if (kind != nProjectChunk::kStoryboard) {
        uint64_t length = 0;
        file.EnterChunk(kind, length);
        file.EndChunk();
        return nullptr;
    }
    auto* document = new (std::nothrow) cStoryboard(path, file);
    if (document == nullptr) {
        return nullptr;
    }
    nProjectFile::Hooks().ResolveClipReferences(document);
    if (document->CountShots() == 0) {
        delete document;
        return nullptr;
    }
    // Notices, not questions: the document opens either way.
    if (document->mUnreadParts > 0) {
        cWString message = LocalizedText(kTextOpenedIncomplete);
        if (!document->mUnreadClips.IsEmpty()) {
            message += u"\n" + document->mUnreadClips;
        }
        nBase::nUserInteraction::WarningDefaultButton(message);
    }
    if (!document->mMissingFiles.IsEmpty()) {
        nBase::nUserInteraction::WarningDefaultButton(LocalizedText(kTextMissingFiles) + u"\n" +
                                                      document->mMissingFiles);
    }
    return document;
}

// The icon chunk entered: its information of a plain thumbnail's size, then exactly its pixels. Every chunk entered
// here is ended here, so that the caller ends the icon chunk.
bool IsWholeIcon(cTagFile& file) {
    cGUID kind;
    uint64_t length = 0;
    if (!file.EnterChunk(kind, length)) {
        return false;
    }
    bool whole = kind == nProjectChunk::kIconInfo;
    int32_t width = 0;
    int32_t height = 0;
    if (whole) {
        const cStringMap map(file);
        width = GetInt(map, u"Width");
        height = GetInt(map, u"Height");
        whole = Get(map, u"Type").ToInt() == 0 && width >= 1 && height >= 1 && width <= kIconBox && height <= kIconBox;
    }
    file.EndChunk();
    if (!whole || !file.EnterChunk(kind, length)) {
        return false;
    }
    whole = kind == nProjectChunk::kIconData && length == uint64_t(width) * uint64_t(height) * 3;
    file.EndChunk();
    return whole;
}

bool FirstShotHasClip(const cStoryboard* document) {
    const cStoryboard::cShot* first = document->GetShot(0);
    return first != nullptr && first->CountDrawings() > 0;
}

} // namespace

// ---- Reading constructors -----------------------------------------------------------------------------------------

cStoryboard::cDrawing::cDrawing(cShot* shot, cTagFile& file) : cDrawing(shot, nullptr) {
    const int32_t cutBefore = file.CountCutChunks();
    const int32_t number = ++gClipPlacesPassed;
    cGUID kind;
    uint64_t length = 0;
    cWString name;
    bool named = false;
    if (file.EnterChunk(kind, length)) {
        const cStringMap map(file);
        named = map.Contains(cWString(u"Name"));
        name = Get(map, u"Name");
        mDialog = Get(map, u"Dialog");
        mAction = Get(map, u"Action");
        mNote = Get(map, u"Note");
        mDialogSize = GetReal(map, u"DialogSize");
        mActionSize = GetReal(map, u"ActionSize");
        mNoteSize = GetReal(map, u"NoteSize");
        mMarkInEnabled = GetFlag(map, u"MarkIn");
        mMarkInPosition = GetInt(map, u"MarkInPosition");
        mMarkOutEnabled = GetFlag(map, u"MarkOut");
        mMarkOutPosition = GetInt(map, u"MarkOutPosition");
        mHidden = GetFlag(map, u"Hidden");
        mColorIdx = GetInt(map, u"ColorIdx");
        file.EndChunk();
    }
    cStoryboard* document = shot != nullptr ? shot->mDocument : nullptr;
    int32_t skipped = 0;
    cClipReadReport report;
    if (file.EnterChunk(kind, length)) {
        std::unique_ptr<cFileSubFile> reader(file.OpenChunkReader());
        file.EndChunk();
        // The check values after the stream (files of older versions have none) tell which of its chunks are damaged.
        std::vector<cClipChunkCheck> checks;
        bool checked = false;
        if (file.EnterChunk(kind, length)) {
            checked = kind == nProjectChunk::kDrawingCheck && ReadClipChunkChecks(file, length, checks);
            file.EndChunk();
        }
        // The reader reads its window wherever the file stands; the caller ends the clip's chunk after it.
        if (reader != nullptr && document != nullptr && reader->Seek(0, 0) == 0) {
            mContent = ReadClipContent(*reader, document->mSearchLists, document, &skipped, &report,
                                       checked ? &checks : nullptr);
        }
    }
    // A clip whose record the file's end cut off is named even when what was there of it could be read.
    const bool cut = file.CountCutChunks() != cutBefore;
    if (document != nullptr) {
        // A clip read with damaged parts left out is kept, and the user is told the project is incomplete and
        // where: the clip (also one that could not be read at all) and its damaged layers. A clip whose
        // information was lost with its name is named by its number.
        if (mContent != nullptr && (skipped > 0 || cut)) {
            ++document->mUnreadParts;
        }
        if (mContent == nullptr || skipped > 0 || cut) {
            cWString line = LocalizedText(kTextClip) + u" " +
                            (named ? cWString(u"\"") + name + u"\"" : cWString::Format(u"%d", int(number)));
            for (size_t i = 0; i < report.damagedLayers.size(); ++i) {
                line += (i == 0 ? u": " : u", ") + report.damagedLayers[i];
            }
            AppendLine(document->mUnreadClips, line);
        }
        for (const cWString& missing : report.missingFiles) {
            AppendLine(document->mMissingFiles, missing);
        }
    }
    if (mContent != nullptr) {
        mContent->mDrawing = this;
        mContent->mName = name;
    }
}

cStoryboard::cShot::cShot(cStoryboard* document, cTagFile& file,
                          nBase::nUserInteraction::cProgressBarInterface* progress)
    : cShot(document, cWString(), false) {
    cGUID kind;
    uint64_t length = 0;
    int32_t drawings = 0;
    if (file.EnterChunk(kind, length)) {
        const cStringMap map(file);
        mName = Get(map, u"Name");
        drawings = GetInt(map, u"Drawings");
        file.EndChunk();
    }
    for (int32_t i = 0; i < drawings; ++i) {
        if (file.Size() - file.Tell() < kChunkHeaderSize || !file.EnterChunk(kind, length)) {
            // The clip's own record is damaged or cut off: it and the clips after it in the shot are lost.
            const int64_t last = int64_t(gClipPlacesPassed) + (drawings - i);
            NameLostClips(document, gClipPlacesPassed + 1, int32_t(std::min<int64_t>(last, INT32_MAX)));
            gClipPlacesPassed = int32_t(std::min<int64_t>(last, INT32_MAX));
            break;
        }
        auto* drawing = new cDrawing(this, file);
        file.EndChunk();
        // A clip that cannot be read is left out; the clips after it are still read.
        if (drawing->mContent == nullptr) {
            delete drawing;
            ++document->mUnreadParts;
            continue;
        }
        mDrawings.Append(drawing);
        if (progress != nullptr && progress->SetPosition(document->GetDrawingCount() + mDrawings.Count())) {
            break;
        }
    }
}

cStoryboard::cStoryboard(const cFilePath& path, cTagFile& file)
    : mWidth(0), mHeight(0), mFrameRate(0.0), mPixelAspectRatio(0.0), mFieldOrder(0), mStartFrame(0) {
    mPath = path;
    mUniqueId.Create();
    mAuthor = nOS::GetUserName();
    mSavedTime = nOS::GetTime();
    mLibraryImages = new cLibraryImages(this);
    mColourGroups = new cLayerColorGroups(cLayerColorGroups::kOwnerDocument);
    Register();
    MakeSoundAndThreads();

    gClipPlacesPassed = 0;
    cGUID kind;
    uint64_t length = 0;
    if (!file.EnterChunk(kind, length)) {
        mUndoHistory = new cUndoHistory(mWidth, mHeight);
        return;
    }

    int32_t shotsToRead = 0;
    int32_t total = 0;
    if (file.EnterChunk(kind, length)) {
        const cStringMap map(file);
        mWidth = GetInt(map, u"Width");
        mHeight = GetInt(map, u"Height");
        // A missing or damaged frame rate or pixel aspect takes the values a new document gets.
        mFrameRate = GetReal(map, u"FrameRate");
        if (!(mFrameRate > 0.0)) {
            mFrameRate = 30.0;
        }
        mPixelAspectRatio = GetReal(map, u"PixelAspectRatio");
        if (!(mPixelAspectRatio > 0.0)) {
            mPixelAspectRatio = 1.0;
        }
        mFieldOrder = GetInt(map, u"FieldOrder");
        // A start frame past what a time code names is held there, and named with the damaged parts.
        const int32_t startFrame = GetInt(map, u"StartFrame");
        mStartFrame = HoldStartFrame(startFrame);
        if (mStartFrame != startFrame) {
            ++mUnreadParts;
            AppendLine(mUnreadClips, LocalizedText(kTextStartFrameHeld));
        }
        cGUID id;
        if (id.FromString(Get(map, u"UniqueID"))) {
            if (IsOtherStoryboardId(this, id)) {
                mUniqueId.Create();
            } else {
                mUniqueId = id;
            }
        }
        shotsToRead = GetInt(map, u"Shots");
        total = GetInt(map, u"Drawings");
        mInfo = Get(map, u"Info");
        mNotes = Get(map, u"Notes");
        mAuthor = Get(map, u"Author");
        mCreationDate = Get(map, u"CreationDate");
        if (mCreationDate.IsEmpty()) {
            mCreationDate = FormatNowDate();
        }
        mLastChangeDate = Get(map, u"LastChangeDate");
        if (mLastChangeDate.IsEmpty()) {
            mLastChangeDate = FormatNowDate();
        }
        if (map.Contains(cWString(u"Camera.Width"))) {
            mCamera.width = GetInt(map, u"Camera.Width");
            mCamera.height = GetInt(map, u"Camera.Height");
            mCamera.fieldOrder = GetInt(map, u"Camera.FieldOrder");
            mCamera.frameRate = GetReal(map, u"Camera.FrameRate");
            mCamera.pixelAspectRatio = GetReal(map, u"Camera.PixelAspectRatio");
            mCamera.antialiasing = GetInt(map, u"Camera.Antialiasing");
            mCamera.show43Border = GetFlag(map, u"Camera.Show43Border");
            mCamera.safeArea = GetFlag(map, u"Camera.SafeArea");
            mCamera.safeAreaBorderOut = GetReal(map, u"Camera.SafeArea.BorderOut");
            mCamera.safeAreaBorderIn = GetReal(map, u"Camera.SafeArea.BorderIn");
        } else {
            mCamera = cStoryboardCamera();
            mCamera.width = mWidth;
            mCamera.height = mHeight;
            mCamera.fieldOrder = mFieldOrder;
            mCamera.frameRate = mFrameRate;
            mCamera.pixelAspectRatio = mPixelAspectRatio;
        }
        mLocked = GetFlag(map, u"Locked");
        mProtected = GetFlag(map, u"Protected");
        mPassword = Get(map, u"Password");
        mSaveDependencies = GetFlag(map, u"SaveDependencies");
        if (map.Contains(cWString(u"UserWorkDuration"))) {
            mUserWorkDuration = GetReal(map, u"UserWorkDuration");
            mUserWorkChange = GetInt(map, u"UserWorkChange");
        }
        file.EndChunk();
    }
    // A project of no size (or of a damaged one) has nothing that could be shown: no shot is read.
    if (mWidth <= 0 || mHeight <= 0 || mWidth > kMaxProjectSide || mHeight > kMaxProjectSide) {
        mWidth = std::max(0, std::min(mWidth, kMaxProjectSide));
        mHeight = std::max(0, std::min(mHeight, kMaxProjectSide));
        shotsToRead = 0;
    }
    mUndoHistory = new cUndoHistory(mWidth, mHeight);

    using namespace nBase::nUserInteraction;
    cProgressBarInterface* progress = nullptr;
    CreateProgressBar(progress);
    if (progress != nullptr) {
        progress->SetTitle(LocalizedText(kTextOpening));
        progress->SetTotal(total);
        progress->Show();
    }

    cPointerArray soundData;
    while (CountShots() < shotsToRead && file.EnterChunk(kind, length)) {
        if (kind == nProjectChunk::kShot) {
            auto* shot = new cShot(this, file, progress);
            if (shot->CountDrawings() > 0) {
                mShots.Append(shot);
            } else {
                delete shot;
            }
        } else if (kind == nProjectChunk::kIcon) {
            // The icon is made anew at each save; one that is damaged is only noted.
            if (!IsWholeIcon(file)) {
                ++mUnreadParts;
            }
        } else if (kind == nProjectChunk::kConfig) {
            // Settings the reader refuses keep what was read before the fault.
            if (std::unique_ptr<cFileSubFile> reader(file.OpenChunkReader());
                reader == nullptr || mSettings.Read(*reader) != 0) {
                ++mUnreadParts;
            }
        } else if (kind == nProjectChunk::kCustomPanels) {
            if (std::unique_ptr<cFileSubFile> reader(file.OpenChunkReader()); reader != nullptr) {
                nCustomPanels::Hooks().ReadDocumentPanels(this, *reader);
            }
        } else if (kind == nProjectChunk::kLibraryImage) {
            // What the library holds intact is kept; its damage is named with the clips'.
            if (mLibraryImages != nullptr && mLibraryImages->Load(file) != 0) {
                ++mUnreadParts;
                AppendLine(mUnreadClips, LocalizedText(kTextLibraryDamaged));
            }
        } else if (kind == nProjectChunk::kSoundCache) {
            const cStringMap map(file);
            const int32_t count = GetInt(map, u"Count");
            if (progress != nullptr && count > 0) {
                total += count;
                progress->SetTotal(total);
            }
            for (int32_t i = 0; i < count && file.EnterChunk(kind, length); ++i) {
                if (nSound::cDataCache* data = nPlayback::Hooks().ReadSoundData(file)) {
                    soundData.Append(data);
                }
                file.EndChunk();
                if (progress != nullptr) {
                    progress->SetPosition(i + 1);
                }
            }
        } else if (kind == nProjectChunk::kSound) {
            cConfigFile tracks;
            std::unique_ptr<cFileSubFile> reader(file.OpenChunkReader());
            const int32_t result = reader != nullptr ? tracks.Read(*reader) : kResultSound;
            // Sound tracks that cannot be read are left out; the clips after them are still read.
            if (result != 0) {
                ++mUnreadParts;
            } else {
                AddProjectFolderToSearchLists();
                nPlayback::Hooks().LoadMixerTracks(mMixer, mStoryboardTrack, tracks, cWString(u"Sound"),
                                                   mSearchLists[1]);
            }
        }
        file.EndChunk();
    }
    file.EndChunk();
    // The shots the file ended before (cut short, or damaged) are lost: their clips are named by number.
    if (CountShots() < shotsToRead) {
        NameLostClips(this, gClipPlacesPassed + 1, total);
    }
    if (file.CountCutChunks() > 0 && mUnreadParts == 0) {
        ++mUnreadParts;
    }

    // The tracks keep the data they use; the references taken while reading go.
    for (int32_t i = 0; i < soundData.Count(); ++i) {
        static_cast<nSound::cDataCache*>(soundData[i])->Release();
    }
    delete progress;
    mColourGroups->Load(mSettings, cWString(u"GUIGroup"));
    // Clip sources of exposure sheets name their clip by shot and clip index; the clips are all read now.
    ResolveXSheetProjectSources(*this);
    nMainWindow::Hooks().RedrawLayerPanels(true);
}

// ---- Opening ------------------------------------------------------------------------------------------------------

namespace {

// Opening reads the file through a read-ahead window: the reader takes it in many small pieces (chunk headers,
// settings lines, image records), each of which would otherwise cost a seek and a read of the system.
int32_t gProjectReadAhead = cFileBasicReadAhead::kDefaultWindow;

} // namespace

int32_t SetProjectReadAheadForTesting(int32_t bytes) {
    const int32_t previous = gProjectReadAhead;
    gProjectReadAhead = bytes;
    return previous;
}

cStoryboard* OpenProject(const cFilePath& path) {
    for (int32_t i = 0; i < CountOpenDocuments(); ++i) {
        cDocument* open = GetOpenDocument(i);
        if (open->GetPath() == path) {
            nProjectFile::Hooks().AddRecentFile(path);
            return dynamic_cast<cStoryboard*>(open);
        }
    }
    cFileInterface* stream = gProjectReadAhead > 0 ? static_cast<cFileInterface*>(new cFileBasicReadAhead(gProjectReadAhead))
                                                   : new cFileBasic();
    if (stream->OpenRead(path) != 0) {
        delete stream;
        return nullptr;
    }
    cTagFile file(stream, false);
    file.SetReadCutChunks(true);
    cStoryboard* document = ReadDocument(path, file);
    if (document != nullptr) {
        nProjectFile::Hooks().AddRecentFile(path);
        // Saves of this project that never finished left their temporary files beside it.
        RemoveStaleProjectTemporaries(path);
    }
    return document;
}

cStoryboard* OpenProjectAndActivate(const cFilePath& path) {
    bool wasOpen = false;
    for (int32_t i = 0; i < CountOpenDocuments() && !wasOpen; ++i) {
        wasOpen = GetOpenDocument(i)->GetPath() == path;
    }
    cStoryboard* document = OpenProject(path);
    if (document == nullptr) {
        return nullptr;
    }
    if (!FirstShotHasClip(document)) {
        // A document the user already has open is never deleted here.
        if (!wasOpen) {
            delete document;
        }
        return nullptr;
    }
    document->Activate();
    return document;
}

cStoryboard* OpenProjectFromStream(cFileCache& stream) {
    stream.SetMode(1);
    stream.Rewind();
    cTagFile file(&stream, true);
    file.SetReadCutChunks(true);
    cStoryboard* document = ReadDocument(cFilePath(), file);
    if (document != nullptr) {
        document->Activate();
    }
    return document;
}

int32_t OpenProjectFiles(const cWStringList& names) {
    int32_t opened = 0;
    for (int32_t i = 0; i < names.Count(); ++i) {
        const cFilePath path(names[i]);
        if (!path.GetExtension().EqualsNoCase(u".crvp")) {
            continue;
        }
        // The user named this file: one that does not open says so rather than leaving the user guessing.
        if (OpenProjectAndActivate(path) != nullptr) {
            ++opened;
        } else {
            nBase::nUserInteraction::WarningDefaultButton(LocalizedText(kTextNotOpened) + path.GetText());
        }
    }
    return opened;
}

// ---- First chunks -------------------------------------------------------------------------------------------------

int32_t ReadProjectHeader(const cFilePath& path, int32_t* width, int32_t* height) {
    auto* stream = new cFileBasicBuffered();
    if (const int32_t result = stream->OpenRead(path); result != 0) {
        delete stream;
        return result;
    }
    cTagFile file(stream, false);
    file.SetReadCutChunks(true);
    cGUID kind;
    uint64_t length = 0;
    if (!file.EnterChunk(kind, length)) {
        return kResultNoTag;
    }
    if (kind != nProjectChunk::kStoryboard) {
        return kResultNotProject;
    }
    if (!file.EnterChunk(kind, length) || kind != nProjectChunk::kInfo) {
        return kResultNoInformation;
    }
    const cStringMap map(file);
    if (width != nullptr) {
        *width = GetInt(map, u"Width");
    }
    if (height != nullptr) {
        *height = GetInt(map, u"Height");
    }
    return 0;
}

cRGBABlock* ReadProjectIcon(const cFilePath& path) {
    auto* stream = new cFileBasic();
    if (stream->OpenRead(path) != 0) {
        delete stream;
        return nullptr;
    }
    cTagFile file(stream, false);
    file.SetReadCutChunks(true);
    cGUID kind;
    uint64_t length = 0;
    if (!file.EnterChunk(kind, length) || kind != nProjectChunk::kStoryboard) {
        return nullptr;
    }
    if (!file.EnterChunk(kind, length) || kind != nProjectChunk::kInfo) {
        return nullptr;
    }
    file.EndChunk();
    if (!file.EnterChunk(kind, length) || kind != nProjectChunk::kIcon) {
        return nullptr;
    }
    if (!file.EnterChunk(kind, length) || kind != nProjectChunk::kIconInfo) {
        return nullptr;
    }
    const cStringMap map(file);
    const int32_t width = GetInt(map, u"Width");
    const int32_t height = GetInt(map, u"Height");
    const bool plain = Get(map, u"Type").ToInt() == 0;
    file.EndChunk();
    // Only plain icons of a thumbnail's size whose pixels are all there are shown.
    if (!plain || width < 1 || height < 1 || width > kIconBox || height > kIconBox) {
        return nullptr;
    }
    if (!file.EnterChunk(kind, length) || kind != nProjectChunk::kIconData ||
        length != uint64_t(width) * uint64_t(height) * 3) {
        return nullptr;
    }
    auto image = std::make_unique<cRGBABlock>(width, height);
    if (!image->HasPixels()) {
        return nullptr;
    }
    uint8_t row[kIconRowBytes];
    for (int32_t y = 0; y < height; ++y) {
        if (file.ReadBytes(row, width * 3) != 0) {
            return nullptr;
        }
        LoadIconRow(row, width, image->Row(y));
    }
    return image.release();
}
