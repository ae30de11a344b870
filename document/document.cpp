/*
 * Keeps the list of open documents and carries a storyboard through construction, duplication,
 * activation, closing and destruction. Documents enter the lists in their constructors and leave
 * them in their destructors, while two file-level pointers name the current and the active
 * storyboard. Activation hands the proxy work from the old document to the new one and then goes
 * on through a drawing. A document counts as changed when the change counter of its undo history
 * differs from the saved count by more than neutral records. Frame numbers are resolved by walking
 * shots and drawings in order and subtracting their durations.
 */
#include "document/document.h"

#include <algorithm>
#include <limits>
#include <new>

#include "document/color_groups.h"
#include "document/internal/clip_state_copy.h"
#include "document/internal/edit_constants.h"
#include "document/internal/edit_support.h"
#include "document/internal/layer_clearing.h"
#include "document/internal_clipboard.h"
#include "document/layer.h"
#include "document/library_images.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "document/start_frame.h"
#include "document/track_storyboard.h"
#include "document/undo.h"
#include "foundation/result_code.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"
#include "sound/track.h"
#include "sound/track_mixer.h"
#include "sound/win32_sound.h"

namespace {

// The saved change count of a document changed without an undo step: no change counter reaches it, so the document
// stays changed until it is saved.
constexpr int32_t kChangedWithoutUndo = std::numeric_limits<int32_t>::min();

// What the project file stores of a track's mixing.
struct cTrackMixingState {
    bool mute;
    bool locked;
    double volume;
    int32_t colour;
    // Volume is compared exactly, so even the smallest step counts as a change.
    bool operator==(const cTrackMixingState&) const = default;
};

cTrackMixingState MixingStateOf(const nSound::cTrack& track) {
    return {track.IsMuted(), track.IsLocked(), track.GetVolume(), track.GetColorIndex()};
}

constexpr int32_t kTextUntitled = 9580100;
constexpr int32_t kTextDuplicating = 9580051;
constexpr int32_t kTextCopySuffix = 9580055;
constexpr int32_t kTextPasswordAsk = 60360;
constexpr int32_t kTextPasswordWrong = 60361;
constexpr int32_t kTextPasswordNew = 60362;
using nEditConstants::kInputModeClipSelection;
// The longest pause between two changes that still counts as working time.
constexpr double kMaxWorkStep = 60.0;

// Holds the pointers without owning them. The list is built on first use, so it is ready whatever
// the order in which static objects are made.
cPointerArray& OpenDocuments() {
    static cPointerArray documents;
    return documents;
}

cPointerArray& AllStoryboards() {
    static cPointerArray storyboards;
    return storyboards;
}

// Neither pointer owns its storyboard. SetCurrentDrawing sets both together, but each also has a
// setter of its own, so they can differ; the destructor clears whichever names the dying document.
cStoryboard* gCurrentStoryboard = nullptr;
cStoryboard* gActiveDocument = nullptr;

// Only the sign of step matters, and both directions wrap. With three documents, a step forward
// from index 2 gives 0 and a step back from 0 gives 2. When the current storyboard is not in the
// list, forward starts at the first document and back at the last.
void ActivateOpenDocument(int32_t step) {
    const int32_t count = OpenDocuments().Count();
    if (count == 0) {
        return;
    }
    const int32_t current = OpenDocuments().IndexOf(gCurrentStoryboard);
    int32_t index = 0;
    if (step > 0) {
        index = current < 0 || current + 1 >= count ? 0 : current + 1;
    } else {
        index = current <= 0 ? count - 1 : current - 1;
    }
    static_cast<cDocument*>(OpenDocuments()[index])->Activate();
}

using nEditSupport::RecordOf;

// A record that changes nothing the user would save: a change of current layer and frame, or a clip activation.
bool IsNeutralRecord(cUndoRecord* record) {
    // A group with a single member is judged by that member. A group with two or more members is
    // judged as the group record itself, so it is not taken apart here.
    if (IsUndoGroupRecord(record) && GetUndoGroupMember(record, 1) == nullptr) {
        if (cUndoRecord* member = GetUndoGroupMember(record, 0)) {
            record = member;
        }
    }
    return IsSelectionUndoFunction(record->undo) || cStoryboard::IsActivationRecord(record);
}

// True when every character of text from index on is one of "(0123456789)".
bool IsCopyNumbering(const cWString& text, int32_t from) {
    for (int32_t i = from; i < text.Length(); ++i) {
        const char16_t c = text[i];
        if (c != u'(' && c != u')' && (c < u'0' || c > u'9')) {
            return false;
        }
    }
    return true;
}

int32_t FindLast(const cWString& text, const cWString& pattern) {
    // An empty pattern has no meaningful last place, so it is answered like a pattern that was not
    // found.
    if (pattern.IsEmpty()) {
        return -1;
    }
    int32_t found = -1;
    // The search goes on one character after the last hit, so overlapping matches are seen too.
    for (int32_t at = text.Find(pattern, 0); at >= 0; at = text.Find(pattern, at + 1)) {
        found = at;
    }
    return found;
}

// Makes the block on first use and stores it in the caller's member through the reference. The
// size counts only on that first call. After a failed allocation the member stays null, and the
// next call tries again.
cRGBABlock* ProjectImage(cRGBABlock*& image, int32_t width, int32_t height) {
    if (image == nullptr) {
        image = new (std::nothrow) cRGBABlock(width, height);
    }
    return image;
}

} // namespace

// ---- cDocument --------------------------------------------------------------------------------------------------

cDocument::cDocument() {
    // The newest document goes to the front, so index 0 is the one opened last.
    OpenDocuments().InsertAt(0, this);
}

cDocument::~cDocument() {
    // A base destructor runs after the derived one, so a storyboard is still in this list while
    // its own destructor works.
    OpenDocuments().Remove(this);
}

// Gives the lowest number that no document without a path holds, and keeps it from then on. If
// unsaved documents hold 1 and 3, the next one asked gets 2. A document that has been given a path
// no longer blocks its number, and one that was never asked holds 0 and blocks none.
int32_t cDocument::GetUntitledNumber() {
    if (mUntitledNumber != 0) {
        return mUntitledNumber;
    }
    const cPointerArray& documents = OpenDocuments();
    for (int32_t n = 1;; ++n) {
        bool taken = false;
        for (int32_t i = 0; i < documents.Count() && !taken; ++i) {
            auto* document = static_cast<cDocument*>(documents[i]);
            taken = document->mUntitledNumber == n && document->GetPath().GetComponentCount() == 0;
        }
        if (!taken) {
            mUntitledNumber = n;
            return n;
        }
    }
}

cStoryboardCamera& InitCameraSettings(cStoryboardCamera& camera, int32_t width, int32_t height, int32_t fieldOrder,
                                      double frameRate, double pixelAspect, uint8_t show43Border, uint8_t safeArea) {
    camera.width = width;
    camera.height = height;
    camera.fieldOrder = fieldOrder;
    camera.frameRate = frameRate;
    camera.pixelAspectRatio = pixelAspect;
    camera.antialiasing = 1;
    camera.show43Border = show43Border;
    camera.safeArea = safeArea;
    camera.safeAreaBorderOut = 0.05;
    camera.safeAreaBorderIn = 0.1;
    return camera;
}

// ---- Construction and destruction -------------------------------------------------------------------------------

cStoryboard::cStoryboard(int32_t width, int32_t height, double frameRate, double pixelAspectRatio, int32_t fieldOrder,
                         int32_t startFrame, bool empty)
    : mWidth(width), mHeight(height), mFrameRate(frameRate > 0.0 ? frameRate : 30.0),
      mPixelAspectRatio(pixelAspectRatio), mFieldOrder(fieldOrder), mStartFrame(HoldStartFrame(startFrame)) {
    // The initialisers have replaced a frame rate of zero or less by 30.0, so the code below works
    // with the members and not with the parameters.
    mUniqueId.Create();
    mUndoHistory = new cUndoHistory(width, height);
    mAuthor = nOS::GetUserName();
    mCreationDate = FormatNowDate();
    mLastChangeDate = mCreationDate;
    mSavedTime = nOS::GetTime();
    InitCameraSettings(mCamera, mWidth, mHeight, mFieldOrder, mFrameRate, mPixelAspectRatio, 0, 0);
    mLibraryImages = new cLibraryImages(this);
    mColourGroups = new cLayerColorGroups(cLayerColorGroups::kOwnerDocument);
    Register();
    MakeSoundAndThreads();
    if (!empty) {
        // The shot comes last, when the history, library, sound and proxy objects exist. With
        // `empty` set there is no shot, and GetShot(0) gives null until one is inserted.
        InsertShot(0, true);
    }
}

cStoryboard::cStoryboard(cStoryboard* source)
    : mWidth(source->mWidth), mHeight(source->mHeight), mFrameRate(source->mFrameRate),
      mPixelAspectRatio(source->mPixelAspectRatio), mFieldOrder(source->mFieldOrder), mStartFrame(source->mStartFrame) {
    // The duplicate gets a new id and a fresh undo history, so steps made in the source cannot be
    // undone here. Author, creation date, password and work time are carried over.
    mUniqueId.Create();
    mUndoHistory = new cUndoHistory(mWidth, mHeight);
    mSettings = source->mSettings;
    mInfo = source->mInfo;
    mNotes = source->mNotes;
    mAuthor = source->mAuthor;
    mCreationDate = source->mCreationDate;
    mLastChangeDate = FormatNowDate();
    mSavedTime = nOS::GetTime();
    mCamera = source->mCamera;
    mLocked = source->mLocked;
    source->CopyColourGroupsTo(this);
    mProtected = source->mProtected;
    mPassword = source->mPassword;
    mSaveDependencies = source->mSaveDependencies;
    mUserWorkDuration = source->mUserWorkDuration;
    mUserWorkChange = source->mUserWorkChange;
    Register();
    // CopySoundTo does nothing when either document lacks a mixer, so this one has to be made
    // first.
    MakeSoundAndThreads();
    // The duplicate plays the same sound: the source's tracks beside its own storyboard track.
    source->CopySoundTo(this);

    using namespace nBase::nUserInteraction;
    cProgressBarInterface* progress = nullptr;
    CreateProgressBar(progress);
    // The bar may be missing, in which case the null pointer goes on to Clone and the delete at
    // the end does nothing.
    if (progress != nullptr) {
        progress->SetTitle(LocalizedText(kTextDuplicating));
        progress->SetTotal(source->GetDrawingCount());
    }
    MakeCopyPath(source, LocalizedText(kTextCopySuffix));
    mLibraryImages = source->mLibraryImages != nullptr ? new cLibraryImages(*source->mLibraryImages, this)
                                                       : new cLibraryImages(this);
    for (int32_t i = 0; i < source->mShots.Count(); ++i) {
        cShot* original = source->GetShot(i);
        cShot* shot = original->Clone(this, progress);
        // Fewer drawings than the original mean that the clone stopped early. With 3 of 5 drawings
        // copied the shot is kept and the loop ends; with 0 of 5 the shot is deleted and the loop
        // ends too.
        const bool complete = shot->CountDrawings() == original->CountDrawings();
        // A shot left without clips is not kept; a copy that stopped early ends with the shot it stopped in.
        if (shot->CountDrawings() == 0) {
            delete shot;
        } else {
            mShots.Append(shot);
        }
        if (!complete) {
            break;
        }
    }
    delete progress;

    if (cDrawing* current = source->mCurrentDrawing) {
        const int32_t shotIndex = source->GetShotIndex(current->mShot);
        const int32_t drawingIndex = current->mShot->GetDrawingIndex(current);
        if (cShot* shot = GetShot(shotIndex)) {
            // The member is set directly. SetCurrentDrawing would also make the duplicate the
            // current and active document.
            mCurrentDrawing = shot->GetDrawing(drawingIndex);
        }
    }
}

void cStoryboard::Register() {
    // The main loop knows the callback by function and object together, so the destructor has to
    // remove exactly this pair.
    AllStoryboards().Append(this);
    nToolkit::Hooks().AddMainLoopCallback(&cStoryboard::TrackWorkCallback, this);
}

// Builds the sound chain from the inside out: the player is created on the mixer, so the mixer
// comes first. The mixer takes over the storyboard track and deletes it, so that track must never
// be deleted separately.
void cStoryboard::MakeSoundAndThreads() {
    mMixer = new nSound::cTrackMixer();
    mStoryboardTrack = new nSound::cTrackStoryboard(this);
    mStoryboardTrack->Changed();
    mMixer->AddTrack(mStoryboardTrack);
    mSoundPlayer = nPlayback::Hooks().CreateSoundPlayer(mMixer);
    mProxyThread = new cProxyStoryboard(this);
    mRemoteControl = nPlayback::RemoteControlHooks().CreateRemoteControl(this);
}

void cStoryboard::TrackWorkCallback(void* document) {
    // The cast is valid because Register passes a cStoryboard pointer as the callback's data.
    static_cast<cStoryboard*>(document)->TrackWork();
}

// Cuts the document off from those who can still reach it before taking it apart: proxy thread,
// main loop, lists and panels come first, then the history, the sound, the shots and the images.
// Deleted members are set to null at once, so that code run by a later step finds null and not a
// dead object; TrackWork, for one, returns when the history is null.
cStoryboard::~cStoryboard() {
    // The proxy thread reads the clips: it ends before anything of the document goes.
    if (mProxyThread != nullptr)
        mProxyThread->StopIfRunning();
    nToolkit::Hooks().RemoveMainLoopCallback(&cStoryboard::TrackWorkCallback, this);
    AllStoryboards().Remove(this);
    nCustomPanels::Hooks().DestroyDocumentPanels(this);
    ForgetStoryboardClips(this);
    // A current clip of this document leaves its pending change on the history before the history goes.
    if (cMultiProject* current = GetCurrentProject(); current != nullptr && current->mDocument == this) {
        current->Deactivate();
    }
    delete mUndoHistory;
    mUndoHistory = nullptr;
    mCurrentDrawing = nullptr;
    // The player was created on the mixer, so it goes first.
    delete mSoundPlayer;
    mSoundPlayer = nullptr;
    delete mMixer; // deletes the storyboard track
    mMixer = nullptr;
    mStoryboardTrack = nullptr;
    delete mProxyImage;
    mProxyImage = nullptr;
    delete mProxyThread;
    mProxyThread = nullptr;
    nPlayback::RemoteControlHooks().ReleaseRemoteControl(mRemoteControl);
    mRemoteControl = nullptr;
    while (mShots.Count() > 0) {
        // The shot leaves the list before it is deleted, so a walk over mShots during its
        // destruction meets only living shots.
        delete static_cast<cShot*>(mShots.PopLast());
    }
    delete mWorkImage;
    mWorkImage = nullptr;
    delete mLibraryImages;
    mLibraryImages = nullptr;
    delete mColourGroups;
    mColourGroups = nullptr;
    delete mDisplayBuffer;
    mDisplayBuffer = nullptr;
    if (gCurrentStoryboard == this) {
        gCurrentStoryboard = nullptr;
    }
    if (gActiveDocument == this) {
        gActiveDocument = nullptr;
    }
}

// ---- Document operations ----------------------------------------------------------------------------------------

void cStoryboard::Close() {
    if (gActiveDocument == this) {
        // The last document is replaced by a new one of the same format, so that one stays open.
        // If its first clip could not be made, the default format is used instead.
        if (OpenDocuments().Count() == 1) {
            auto* replacement =
                new cStoryboard(mWidth, mHeight, mFrameRate, mPixelAspectRatio, mFieldOrder, mStartFrame, false);
            if (!HasContent(replacement)) {
                delete replacement;
                replacement = CreateDefaultStoryboard();
            }
            replacement->Activate();
        }
        const int32_t index = OpenDocuments().IndexOf(this);
        // The neighbour before takes over, or for index 0 the one after it. A replacement was put
        // in at index 0, which moves this document to 1 and makes the replacement the neighbour;
        // activating it again returns at once if it is already active.
        const int32_t neighbour = index > 0 ? index - 1 : 1;
        if (neighbour < OpenDocuments().Count()) {
            static_cast<cDocument*>(OpenDocuments()[neighbour])->Activate();
        }
    }
    delete this;
}

cWString cStoryboard::GetTitle() {
    if (mPath.GetComponentCount() > 0) {
        cWString name = mPath.GetFileName();
        // Searches from the end, so only the last extension goes: "walk.v2.crvp" gives "walk.v2".
        // A name without a dot is returned whole.
        for (int32_t i = name.Length() - 1; i >= 0; --i) {
            if (name[i] == u'.') {
                return cWString(name.Text(), i);
            }
        }
        return name;
    }
    cWString title = nBase::nUserInteraction::LocalizedText(kTextUntitled);
    // Asking for the title fixes the untitled number if there is none yet, which is why this
    // method is not const.
    title += cWString::Format(u" (%d)", GetUntitledNumber());
    return title;
}

void cStoryboard::Activate() {
    if (gActiveDocument == this) {
        return;
    }
    // Stays true when there is no current document, so that the first one activated starts its
    // proxy work.
    bool previousRunning = true;
    if (cStoryboard* current = gCurrentStoryboard) {
        nCustomPanels::Hooks().ShowDocumentPanels(current, false);
        current->mProxyThread->DiscardJobs();
        // Pause reports whether the work was running. A document that was left paused therefore
        // hands that state on, and the new one is not resumed.
        previousRunning = current->mProxyThread->Pause();
        // Books the pending work on the document being left, before the other one takes over.
        current->TrackWork();
    }
    if (nToolkit::Hooks().GetInputModeKind() == kInputModeClipSelection) {
        nToolkit::Hooks().BeginInputMode(0);
    }
    // The proxy work follows the document that becomes current, also when it comes back with its current clip.
    if (previousRunning) {
        mProxyThread->Resume();
    }
    cDrawing* drawing = mCurrentDrawing;
    // A document without a current drawing makes itself current here, since it may have no drawing
    // to do so through. Its first drawing is then activated, if there is one.
    if (drawing == nullptr) {
        gCurrentStoryboard = this;
        gActiveDocument = this;
        cShot* first = GetShot(0);
        drawing = first != nullptr ? first->GetDrawing(0) : nullptr;
    }
    if (drawing != nullptr) {
        drawing->Activate();
    }
    nCustomPanels::Hooks().ShowDocumentPanels(this, true);
    // The count and the clock start afresh, so neither changes made by the activation nor the time
    // spent in other documents count as work here.
    mLastSeenChangeCount = mUndoHistory->GetChangeCounter();
    mLastChangeTime = nOS::GetTime();
}

// Compares the change counter with the saved count and, when they differ, looks at the newest
// records until the saved state is reached. With 10 saved and a counter of 12, two neutral records
// on top mean unchanged: the second gives 12 - 1 = 11, the first count after the save. A single
// record that is not neutral ends the walk with true.
bool cStoryboard::IsModified() {
    if (mSavedChangeCount == kChangedWithoutUndo) {
        return true;
    }
    const int32_t counter = mUndoHistory->GetChangeCounter();
    if (counter == mSavedChangeCount) {
        return false;
    }
    int32_t i = 0;
    for (cIntrusiveNode* node = mUndoHistory->GetUndoList().Tail(); node != nullptr; node = node->previous, ++i) {
        if (!IsNeutralRecord(RecordOf(node))) {
            return true;
        }
        if (counter - i == mSavedChangeCount + 1) {
            return false;
        }
    }
    // Reached when the records run out before the saved state is found. That includes a counter
    // below the saved count, for which the test in the loop can never be met.
    return true;
}

void cStoryboard::MarkChangedWithoutUndo() {
    mSavedChangeCount = kChangedWithoutUndo;
}

void MarkClipProjectChanged(cMultiProject& clip) {
    if (cStoryboard* document = clip.GetStoryboard())
        document->MarkChangedWithoutUndo();
}

// Builds the name from title, suffix, number and extension. With " copy" as the suffix,
// "walk.crvp" gives "walk copy.crvp", and if that is taken "walk copy(2).crvp". A copy of "walk
// copy(2).crvp" is first cut back to "walk", so suffixes do not pile up.
void cStoryboard::MakeCopyPath(cDocument* source, const cWString& suffix) {
    // A copy of a document that was never saved stays without a path: there is no folder to put it in.
    if (source->GetPath().GetComponentCount() == 0) {
        mPath = cFilePath();
        return;
    }
    static const cWString kExtension(u".crvp");
    cWString title = source->GetTitle();
    cWString extension;
    // A storyboard's title has already lost its last extension, so this matches only a file name
    // such as "walk.crvp.bak".
    if (title.Length() >= kExtension.Length() &&
        cWString(title.Text() + title.Length() - kExtension.Length()) == kExtension) {
        title = cWString(title.Text(), title.Length() - kExtension.Length());
        extension = kExtension;
    }
    // The title is the file name without its extension, so a project file's ".crvp" is taken from its path: the
    // copy stays a project file.
    const cWString fileName = source->GetPath().GetFileName();
    // Any extension other than ".crvp" is not carried over to the copy.
    if (extension.Length() == 0 && fileName.Length() >= kExtension.Length() &&
        cWString(fileName.Text() + fileName.Length() - kExtension.Length()) == kExtension) {
        extension = kExtension;
    }
    const cFilePath folder = source->GetPath().GetParent();
    const int32_t at = FindLast(title, suffix);
    // A suffix at position 0 is left alone, since cutting there would leave an empty title.
    if (at > 0 && IsCopyNumbering(title, at + suffix.Length())) {
        title = cWString(title.Text(), at);
    }
    cFilePath candidate = folder;
    cWString name = title;
    name += suffix;
    name += extension;
    candidate.AppendComponent(name);
    // A name is passed over when the file exists or an open document already has that path, even
    // if it has not been written yet.
    for (int32_t n = 2; IsProjectPathTaken(candidate, false); ++n) {
        candidate = folder;
        name = title;
        name += suffix;
        name += cWString::Format(u"(%d)", n);
        name += extension;
        candidate.AppendComponent(name);
    }
    mPath = candidate;
}

// The copy enters the open documents during its construction, but it is not activated here. If its
// first drawing has no content it is deleted, which takes it out of the lists again.
cStoryboard* cStoryboard::Duplicate() {
    auto* copy = new cStoryboard(this);
    if (!HasContent(copy)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// Author, notes and the unique id stay those of this document; only the members below are taken
// over.
void cStoryboard::CopyIdentity(cStoryboard* source, bool withPath) {
    mLastChangeDate = source->mLastChangeDate;
    mCreationDate = source->mCreationDate;
    mLocked = source->mLocked;
    mProtected = source->mProtected;
    mPassword = source->mPassword;
    source->CopyColourGroupsTo(this);
    if (withPath) {
        mPath = source->mPath;
    }
}

void cStoryboard::CopyColourGroupsTo(cStoryboard* other) {
    if (other == nullptr || other == this) {
        return;
    }
    // The target ends up with a set of its own in either case, a default one if this document has
    // none. StoreColorGroups and LoadColorGroups use the pointer without a test, so it must not be
    // left null.
    cLayerColorGroups* copy = mColourGroups != nullptr ? new cLayerColorGroups(*mColourGroups)
                                                       : new cLayerColorGroups(cLayerColorGroups::kOwnerDocument);
    delete other->mColourGroups;
    other->mColourGroups = copy;
}

// Passes the tracks through a configuration held in memory. A result of 0 means copied or nothing
// to do, anything else is the code of the failed save, after which the target keeps its tracks.
// Folder and search list both come from the source, so a target without a path can be filled; the
// duplicating constructor relies on this, as it sets the path later.
int32_t cStoryboard::CopySoundTo(cStoryboard* target) {
    if (target == nullptr || target == this || mMixer == nullptr || target->mMixer == nullptr) {
        return 0;
    }
    // Each mixer's storyboard track belongs to its own document: it is left out of the copy and stays first.
    const cWString section(u"Sound");
    cConfigFile tracks;
    const int32_t saved =
        nPlayback::Hooks().SaveMixerTracks(mMixer, mStoryboardTrack, tracks, section, mPath.GetParent());
    if (saved != 0) {
        return saved;
    }
    nPlayback::Hooks().LoadMixerTracks(target->mMixer, target->mStoryboardTrack, tracks, section, mSearchLists[1]);
    return 0;
}

void cStoryboard::CollectSoundFiles(cFilePathList& files) const {
    if (mMixer != nullptr) {
        cFilePathList own;
        nPlayback::Hooks().CollectMixerSoundFiles(mMixer, own);
        for (int32_t i = 0; i < own.Count(); ++i) {
            // Adding only what is not there yet lists a file used by several tracks once.
            files.AddUnique(own.Get(i));
        }
    }
    for (int32_t i = 0; i < mShots.Count(); ++i) {
        const cShot* shot = GetShot(i);
        for (int32_t j = 0; j < shot->CountDrawings(); ++j) {
            shot->GetDrawing(j)->CollectSoundFiles(files);
        }
    }
}

void cStoryboard::StoreColorGroups() {
    // The groups travel inside mSettings, so this has to run before the settings are written.
    // LoadColorGroups reads the same section name.
    mColourGroups->Save(mSettings, u"GUIGroup");
}

void cStoryboard::LoadColorGroups() {
    mColourGroups->Load(mSettings, u"GUIGroup");
}

// The new library is built before the old one is deleted, so passing this document itself works.
// Without a source, or with a source that has no library, this document is left with none.
void cStoryboard::SetLibraryImagesFrom(cStoryboard* other) {
    cLibraryImages* library = nullptr;
    if (other != nullptr && other->mLibraryImages != nullptr) {
        library = new cLibraryImages(*other->mLibraryImages, this);
    }
    delete mLibraryImages;
    mLibraryImages = library;
}

// ---- Marks, search lists, images and proxies --------------------------------------------------------------------

int32_t cStoryboard::GetMarkIn() const {
    return mMarkInEnabled != 0 ? mMarkInFrame : 0;
}

int32_t cStoryboard::GetMarkOut() const {
    if (mMarkOutEnabled != 0) {
        return mMarkOutFrame;
    }
    // Without a mark the last frame is taken from the durations: shots of 24 and 10 frames give
    // 33. An empty storyboard gives 0 and not -1.
    int32_t total = 0;
    for (int32_t s = 0; s < mShots.Count(); ++s) {
        total += GetShot(s)->GetDuration();
    }
    return total > 0 ? total - 1 : 0;
}

void cStoryboard::SetSearchLists(const cFilePathList& list0, const cFilePathList& list1, const cFilePathList& list2) {
    mSearchLists[0] = list0;
    // This is the list CopySoundTo passes on when it reads the tracks back.
    mSearchLists[1] = list1;
    mSearchLists[2] = list2;
}

// An unsaved document has no folder to add. Repeated calls change nothing, since a folder already
// listed is not added again.
void cStoryboard::AddProjectFolderToSearchLists() {
    if (mPath.GetComponentCount() == 0) {
        return;
    }
    const cFilePath folder = mPath.GetParent();
    for (cFilePathList& list : mSearchLists) {
        list.AddUnique(folder);
    }
}

// Every caller gets the same block, so its content lasts only until the next one draws into it.
// The result is null when the allocation failed.
cRGBABlock* cStoryboard::GetWorkImage() {
    return ProjectImage(mWorkImage, mWidth, mHeight);
}

// A block of its own, so that drawing into it leaves the work image untouched.
cRGBABlock* cStoryboard::GetProxyWorkImage() {
    return ProjectImage(mProxyImage, mWidth, mHeight);
}

// Keeps one buffer and replaces it when another size is asked for, which makes a pointer from an
// earlier call invalid. A width or height of zero or less drops the old buffer and gives null.
cRGBABlock* cStoryboard::GetDisplayBuffer(int32_t width, int32_t height) {
    if (mDisplayBuffer != nullptr && (mDisplayBuffer->Width() != width || mDisplayBuffer->Height() != height)) {
        delete mDisplayBuffer;
        mDisplayBuffer = nullptr;
    }
    if (mDisplayBuffer == nullptr && width > 0 && height > 0) {
        mDisplayBuffer = new (std::nothrow) cRGBABlock(width, height);
        // The block object can exist without its pixels; it is then dropped, so callers need to
        // test only for null.
        if (mDisplayBuffer != nullptr && !mDisplayBuffer->HasPixels()) {
            delete mDisplayBuffer;
            mDisplayBuffer = nullptr;
        }
    }
    return mDisplayBuffer;
}

uint8_t cStoryboard::GetProxyState() {
    return mProxyThread->GetState();
}

void cStoryboard::ResumeProxies() {
    mProxyThread->Resume();
}

bool cStoryboard::PauseProxies() {
    return mProxyThread->Pause();
}

void cStoryboard::RescanProxies() {
    mProxyThread->Rescan();
}

// ---- Shots and clips --------------------------------------------------------------------------------------------

cStoryboard::cShot* cStoryboard::GetShot(int32_t index) const {
    // Null for an index outside the list lets callers ask for the last shot with Count() - 1 even
    // when there are no shots.
    return index >= 0 && index < mShots.Count() ? static_cast<cShot*>(mShots[index]) : nullptr;
}

// The position is clamped, so an index past the end appends. The document owns the shot and
// deletes it in its destructor.
cStoryboard::cShot* cStoryboard::InsertShot(int32_t index, bool withDrawing) {
    auto* shot = new cShot(this, cWString::Format(u"Shot %d", index), withDrawing);
    mShots.InsertAt(std::clamp(index, 0, mShots.Count()), shot);
    return shot;
}

// Makes the document current and active along with the drawing. Both pointers are set before the
// panel is refreshed, so a panel that asks for the current document gets this one. Null is
// accepted and leaves the document without a current drawing.
void cStoryboard::SetCurrentDrawing(cDrawing* drawing) {
    if (gCurrentStoryboard != this || gActiveDocument != this) {
        mProxyThread->DiscardJobs();
        gCurrentStoryboard = this;
        gActiveDocument = this;
        nStoryboard::Hooks().RefreshStoryboardPanel(false);
    }
    if (drawing != mCurrentDrawing) {
        if (mCurrentDrawing != nullptr) {
            // The drawing left behind may have been edited while it was current, so its thumbnail
            // no longer counts.
            mCurrentDrawing->InvalidateThumbnail();
        }
        mCurrentDrawing = drawing;
        nStoryboard::Hooks().RefreshStoryboardPanel(false);
    }
}

// Looks at the first drawing of the first shot only. A constructor cannot return a failure, so
// Close and Duplicate use this to see whether the new document got its clip.
bool cStoryboard::HasContent(const cStoryboard* document) {
    if (document == nullptr) {
        return false;
    }
    const cShot* shot = document->GetShot(0);
    const cDrawing* drawing = shot != nullptr ? shot->GetDrawing(0) : nullptr;
    return drawing != nullptr && drawing->mContent != nullptr;
}

int32_t cStoryboard::GetDrawingCount() const {
    int32_t count = 0;
    for (int32_t s = 0; s < mShots.Count(); ++s) {
        count += GetShot(s)->CountDrawings();
    }
    return count;
}

cStoryboard::cDrawing* cStoryboard::GetDrawingAt(int32_t index) const {
    // A negative index would pass the comparison with the first shot's count, so it is refused
    // beforehand.
    if (index < 0) {
        return nullptr;
    }
    for (int32_t s = 0; s < mShots.Count(); ++s) {
        const cShot* shot = GetShot(s);
        if (index < shot->CountDrawings()) {
            return shot->GetDrawing(index);
        }
        // The index becomes relative to the next shot. With shots of 3 and 2 drawings, index 4
        // becomes 1 and gives the second drawing of the second shot.
        index -= shot->CountDrawings();
    }
    return nullptr;
}

// The reverse of GetDrawingAt, counting across all shots. A drawing that is not found gives 0, the
// same as the first drawing.
int32_t cStoryboard::GetDrawingIndex(const cDrawing* drawing) const {
    int32_t before = 0;
    for (int32_t s = 0; s < mShots.Count(); ++s) {
        const cShot* shot = GetShot(s);
        const int32_t at = shot->GetDrawingIndex(drawing);
        if (at >= 0) {
            return before + at;
        }
        before += shot->CountDrawings();
    }
    return 0;
}

int32_t cStoryboard::GetTotalDuration() const {
    int32_t total = 0;
    for (int32_t s = 0; s < mShots.Count(); ++s) {
        total += GetShot(s)->GetDuration();
    }
    // Never less than 1, so an empty storyboard still has one frame.
    return std::max(total, 1);
}

namespace {

// The drawing that shows storyboard frame `frame`, with the frame made relative to the drawing's start; null past the
// last drawing.
cStoryboard::cDrawing* FindDrawingShowing(const cStoryboard& board, int32_t& frame) {
    for (int32_t s = 0; s < board.CountShots(); ++s) {
        const cStoryboard::cShot* shot = board.GetShot(s);
        for (int32_t d = 0; d < shot->CountDrawings(); ++d) {
            cStoryboard::cDrawing* drawing = shot->GetDrawing(d);
            const int32_t duration = drawing->GetDuration();
            // With drawings of 10 and 5 frames, frame 12 becomes 2 in the second one. Frame 15
            // runs past both and gives null. A drawing of duration 0 is passed over, and the
            // caller's frame is changed even when nothing is found.
            if (frame < duration) {
                return drawing;
            }
            frame -= duration;
        }
    }
    return nullptr;
}

} // namespace

cStoryboard::cDrawing* cStoryboard::GetDrawingAtFrame(int32_t frame) const {
    const cShot* last = GetShot(mShots.Count() - 1);
    if (last == nullptr || last->CountDrawings() == 0) {
        return nullptr;
    }
    cDrawing* drawing = FindDrawingShowing(*this, frame);
    // A frame past the end gives the last drawing, unlike RenderFrame, which clears the image
    // there.
    return drawing != nullptr ? drawing : last->GetDrawing(last->CountDrawings() - 1);
}

// Without a drawing in the last shot the result is an error code and the image is not touched.
// Past the last drawing the image is cleared and the result is 0, so a blank frame counts as
// success.
int32_t cStoryboard::RenderFrame(int32_t frame, cRGBABlock& image, uint32_t flags) {
    const cShot* last = GetShot(mShots.Count() - 1);
    if (last == nullptr || last->CountDrawings() == 0) {
        return FourCC("clip");
    }
    if (cDrawing* drawing = FindDrawingShowing(*this, frame)) {
        // The frame is now relative to the drawing and is moved on by its mark in: local frame 2
        // with a mark in at 4 composes clip frame 6.
        return drawing->ComposeFrame(frame + drawing->GetMarkInFrame(), image, flags);
    }
    image.Clear();
    return 0;
}

void cStoryboard::ClearDrawingSelection() {
    for (int32_t s = 0; s < mShots.Count(); ++s) {
        const cShot* shot = GetShot(s);
        for (int32_t d = 0; d < shot->CountDrawings(); ++d) {
            shot->GetDrawing(d)->mSelected = 0;
        }
    }
    nStoryboard::Hooks().RefreshStoryboardPanel(false);
}

// Appends a new drawing for the clip to the last shot. A clip whose drawing is already in this
// document is ignored, so adding it twice makes no second drawing.
void cStoryboard::AddClip(cMultiProject* clip) {
    if (clip == nullptr || (clip->mDrawing != nullptr && clip->mDrawing->GetStoryboard() == this)) {
        return;
    }
    if (mShots.Count() == 0) {
        // The shot is made without a drawing, since the clip brings its own.
        InsertShot(0, false);
    }
    cShot* shot = GetShot(mShots.Count() - 1);
    shot->mDrawings.Append(new cDrawing(shot, clip));
}

// Clears the pointer in every drawing that shows the clip. The drawings stay in their shots, so
// indexes do not move and GetClip gives null for those places; the clip itself is not deleted.
void cStoryboard::ForgetClip(cMultiProject* clip) {
    for (int32_t s = 0; s < mShots.Count(); ++s) {
        const cShot* shot = GetShot(s);
        for (int32_t d = 0; d < shot->CountDrawings(); ++d) {
            cDrawing* drawing = shot->GetDrawing(d);
            if (drawing->mContent == clip) {
                drawing->mContent = nullptr;
            }
        }
    }
}

cMultiProject* cStoryboard::GetClip(int32_t index) const {
    const cDrawing* drawing = GetDrawingAt(index);
    return drawing != nullptr ? drawing->mContent : nullptr;
}

cMultiProject* cStoryboard::GetCurrentClip() const {
    return mCurrentDrawing != nullptr ? mCurrentDrawing->mContent : nullptr;
}

// Points the sources of each copied scribbles layer at copied layers. The pairs hold the original
// id first and the copy's id second. With (3, 11) and (5, 12), and layer 5 using layer 3 as its
// source, copy 12 ends up with source 11.
void RelinkScribblesSources(cMultiProject* copy, const cMultiProject* original,
                            const std::vector<std::pair<int32_t, int32_t>>& ids) {
    for (cLayer* layer = copy->FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next)) {
        if (layer->mType != cLayer::kTypeScribbles) {
            continue;
        }
        // The ids are gathered before any is removed, so the removal does not disturb the walk.
        cValueArray<int32_t> stale;
        layer->GetScribblesSources(stale);
        for (int32_t i = 0; i < stale.Count(); ++i) {
            layer->RemoveScribblesSource(stale[i]);
        }
        const cLayer* from = nullptr;
        for (const auto& [originalId, copyId] : ids) {
            if (copyId == layer->mId) {
                from = cMultiProject::FindLayerById(original, originalId);
            }
        }
        cValueArray<int32_t> sources;
        if (from != nullptr) {
            from->GetScribblesSources(sources);
        }
        // A source without a pair belongs to a layer that was not copied, and it is dropped.
        for (int32_t i = 0; i < sources.Count(); ++i) {
            for (const auto& [originalId, copyId] : ids) {
                if (originalId == sources[i]) {
                    layer->AddScribblesSource(copyId);
                }
            }
        }
        // The results are computed again for every frame.
        layer->ScheduleScribblesUpdate();
        // Both ends are included: a layer from frame 2 to 4 queues 2, 3 and 4.
        for (int32_t frame = layer->mFirstFrame; frame <= layer->mLastFrame; ++frame) {
            layer->QueueScribblesFrame(frame);
        }
    }
}

// Copies what belongs to the clip apart from its layers. AdaptClipContent inserts the layers
// first, so they are there when the layer sources are remapped.
void CopyClipState(cMultiProject* copy, cMultiProject* clip) {
    copy->mAllLayersDisplay = clip->mAllLayersDisplay;
    copy->mAttenuation = clip->mAttenuation;
    copy->mAttenuationActive = clip->mAttenuationActive;
    copy->mCheckboardValue1 = clip->mCheckboardValue1;
    copy->mCheckboardValue2 = clip->mCheckboardValue2;
    copy->mLightTableMode = clip->mLightTableMode;
    copy->mBackgroundColor1 = clip->mBackgroundColor1;
    copy->mBackgroundColor2 = clip->mBackgroundColor2;
    copy->mBackgroundFlags = clip->mBackgroundFlags;
    copy->mVideoInputMix = clip->mVideoInputMix;
    copy->mMarks = clip->mMarks;
    copy->mXSheetColumnWidth = clip->mXSheetColumnWidth;
    copy->mXSheetCustomWidth = clip->mXSheetCustomWidth;
    copy->mXSheetSecondSwitch = clip->mXSheetSecondSwitch;
    copy->mXSheetSplitRatio = clip->mXSheetSplitRatio;
    copy->mXSheetViewState.mShowXSheetOnly = clip->mXSheetViewState.mShowXSheetOnly;
    copy->mCameraPath = clip->mCameraPath;
    if (copy->mColorGroups != nullptr && clip->mColorGroups != nullptr) {
        *copy->mColorGroups = *clip->mColorGroups;
    }
    nGuidelines::cGuidelineHooks& guidelineHooks = nGuidelines::Hooks();
    // A list is made only when the clip has guidelines and the copy has none yet; without
    // guidelines in the clip the copy stays as it is.
    if (clip->mGuidelines != nullptr && copy->mGuidelines == nullptr) {
        copy->mGuidelines = guidelineHooks.CreateList(copy);
    }
    if (copy->mGuidelines != nullptr && clip->mGuidelines != nullptr) {
        // The guidelines copy themselves through the section they are stored in.
        cConfigFile guidelines;
        guidelineHooks.SaveList(*clip->mGuidelines, guidelines, cWString(u"Guideline"));
        guidelineHooks.LoadList(*copy->mGuidelines, guidelines, cWString(u"Guideline"));
    }
    copy->mNotesTiles.CopyFrom(clip->mNotesTiles);
    copy->mSettings = clip->mSettings;
    copy->mInformation = clip->mInformation;
    copy->mXSheetSources = clip->mXSheetSources;
    // Follows the assignment above, which would overwrite anything written to mXSheetSources
    // before it.
    RemapXSheetLayerSources(copy, clip);
    // The clip's sound goes with it. When the tracks cannot be copied the copy keeps its own empty mixer, so that
    // sound can still be added to it.
    if (clip->mAudioMixer != nullptr && clip->mAudioMixer->CountTracks() > 0) {
        if (nSound::cTrackMixer* mixer = nPlayback::Hooks().CopyTrackMixer(clip->mAudioMixer)) {
            copy->SetTrackMixer(mixer);
        }
    }
}

// Gives a new clip that the caller owns, and leaves the given one as it was. Only width and height
// decide whether it can be copied. Frame rate and start frame come from the document, pixel aspect
// and field order from the clip.
cMultiProject* cStoryboard::AdaptClipContent(cMultiProject* clip) {
    // Only a content of the document's own format is copied so far; converting one is not built.
    if (clip == nullptr || clip->mWidth != mWidth || clip->mHeight != mHeight) {
        return nullptr;
    }
    auto* copy = new (std::nothrow) cMultiProject(mWidth, mHeight, clip->mName, mFrameRate, clip->mPixelAspect,
                                                  clip->mFieldOrder, mStartFrame, this);
    if (copy == nullptr) {
        return nullptr;
    }
    // Layers the new clip was created with would otherwise stay among the copied ones.
    DeleteEveryLayer(copy);
    cLayer* after = nullptr;
    for (cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next)) {
        auto* layerCopy = new (std::nothrow) cLayer(*layer);
        if (layerCopy == nullptr) {
            // Closing the half-filled copy gives up the layers already inserted too, so the caller
            // gets a whole clip or null.
            cMultiProject::Close(copy);
            return nullptr;
        }
        layerCopy->mClip = copy;
        // Each layer goes behind the one inserted before it, which keeps the order of the clip;
        // the null at the start stands for the first place.
        after = cMultiProject::InsertLayerAfter(copy, after, layerCopy);
        if (layer == clip->mCurrentLayer) {
            copy->mCurrentLayer = layerCopy;
        }
    }
    // Covers a clip whose current layer is null or not among its layers.
    if (copy->mCurrentLayer == nullptr) {
        copy->mCurrentLayer = copy->FirstLayer();
    }
    copy->mCurrentFrame = clip->mCurrentFrame;
    CopyClipState(copy, clip);
    return copy;
}

// ---- Password lock and work time --------------------------------------------------------------------------------

bool cStoryboard::CheckPassword() {
    using namespace nBase::nUserInteraction;
    if (mPassword.IsEmpty()) {
        return true;
    }
    for (;;) {
        cWString typed;
        if (!AskText(LocalizedText(kTextPasswordAsk), typed)) {
            return false;
        }
        if (typed == mPassword) {
            return true;
        }
        WarningDefaultButton(LocalizedText(kTextPasswordWrong));
    }
}

bool cStoryboard::ProtectWithPassword() {
    using namespace nBase::nUserInteraction;
    cWString typed;
    // Cancelling returns before anything is set, so an earlier password stays in force.
    if (!AskText(LocalizedText(kTextPasswordNew), typed)) {
        return false;
    }
    mProtected = 1;
    mPassword = typed;
    return true;
}

// Runs from the main loop and when another document is activated. Several changes between two
// calls count as one. With changes seen at 100, 130 and 400 seconds, the steps add 30 and then 60
// instead of 270, because a pause is cut at the longest step.
void cStoryboard::TrackWork() {
    if (mUndoHistory == nullptr || mUndoHistory->GetChangeCounter() == mLastSeenChangeCount) {
        return;
    }
    mLastSeenChangeCount = mUndoHistory->GetChangeCounter();
    const double now = nOS::GetTime();
    // Zero means that no time was taken yet: the change is counted, but adds no duration.
    if (mLastChangeTime != 0.0) {
        // A clock set back counts as no time.
        mUserWorkDuration += std::clamp(now - mLastChangeTime, 0.0, kMaxWorkStep);
    }
    ++mUserWorkChange;
    mLastChangeTime = now;
}

// ---- Free functions ---------------------------------------------------------------------------------------------

cPointerArray& GetOpenDocuments() {
    return OpenDocuments();
}

int32_t CountOpenDocuments() {
    return OpenDocuments().Count();
}

cDocument* GetOpenDocument(int32_t index) {
    if (index < 0 || index >= OpenDocuments().Count())
        return nullptr;
    return static_cast<cDocument*>(OpenDocuments()[index]);
}

// Storyboards are appended here, so the oldest comes first, while GetOpenDocuments starts with the
// newest.
cPointerArray& GetOpenProjects() {
    return AllStoryboards();
}

cStoryboard* GetCurrentStoryboard() {
    return gCurrentStoryboard;
}

// Sets the pointer only; panels, proxy work and work time are handled by Activate.
void SetCurrentStoryboard(cStoryboard* storyboard) {
    gCurrentStoryboard = storyboard;
}

cStoryboard* GetActiveDocument() {
    return gActiveDocument;
}

void SetActiveDocument(cStoryboard* storyboard) {
    gActiveDocument = storyboard;
}

void ActivateNextDocument() {
    ActivateOpenDocument(1);
}

void ActivatePreviousDocument() {
    ActivateOpenDocument(-1);
}

// Gives the first clip of a new document, which belongs to that document and must not be deleted
// by itself. The document is listed as open but not activated here. A frame rate of zero or less
// becomes 30.0 in the constructor.
cMultiProject* CreateProjectDocument(int32_t width, int32_t height, const cWString& name, double frameRate,
                                     double pixelAspect, int32_t fieldOrder, int32_t startFrame) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    auto* storyboard =
        new (std::nothrow) cStoryboard(width, height, frameRate, pixelAspect, fieldOrder, startFrame, false);
    if (storyboard == nullptr) {
        return nullptr;
    }
    cMultiProject* clip = storyboard->GetClip(0);
    // A clip without layers counts as a failed construction, and deleting the storyboard takes
    // everything down with it.
    if (clip == nullptr || !clip->HasLayers()) {
        delete storyboard;
        return nullptr;
    }
    clip->mName = name;
    return clip;
}

cStoryboard* CreateDefaultStoryboard() {
    auto* storyboard = new cStoryboard(1920, 1080, 24.0, 1.0, 0, 0, false);
    // Unlike CreateProjectDocument, this also makes the new document active.
    storyboard->Activate();
    return storyboard;
}

cWString FormatNowDate() {
    return nOS::FormatCurrentTime(cWString(u"%Y:%m:%d %H:%M:%S"));
}

bool IsProjectPathTaken(const cFilePath& path, bool mayExist) {
    // With mayExist a file on disk is no obstacle, but a path held by an open document still is.
    if (!mayExist && path.Exists()) {
        return true;
    }
    const cPointerArray& documents = OpenDocuments();
    for (int32_t i = 0; i < documents.Count(); ++i) {
        if (static_cast<cDocument*>(documents[i])->GetPath() == path) {
            return true;
        }
    }
    return false;
}

// Runs the change and marks the document only if the mixing of a track really differs afterwards;
// setting a volume to the value it had leaves it unmarked. The tracks are read again after the
// change, so it must not delete them. The change also runs without a document.
void ChangeTracksWithoutUndo(cStoryboard* document, const std::vector<nSound::cTrack*>& tracks,
                             const std::function<void()>& change) {
    std::vector<cTrackMixingState> before;
    before.reserve(tracks.size());
    for (const nSound::cTrack* track : tracks) {
        // A null track gets an empty entry, so that both lists keep the same indexes.
        before.push_back(track != nullptr ? MixingStateOf(*track) : cTrackMixingState{});
    }
    change();
    if (document == nullptr) {
        return;
    }
    for (size_t i = 0; i < tracks.size(); ++i) {
        if (tracks[i] != nullptr && !(MixingStateOf(*tracks[i]) == before[i])) {
            // One changed track is enough, since the mark applies to the whole document.
            document->MarkChangedWithoutUndo();
            return;
        }
    }
}
