#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/guid.h"
#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"

class cHudContext;
class cLayerColorGroups;
class cLibraryImages;
class cMask8Block;
class cMultiProject;
class cProxyStoryboard;
class cRGBABlock;
class cRemoteControl;
class cTagFile;
class cUndoHistory;
class cWin32Sound;
struct cUndoRecord;
namespace nSound {
class cTrack;
class cTrackMixer;
class cTrackStoryboard;
} // namespace nSound

// Base of every open document. Every document is listed among the open documents (newest first) while it lives.
class cDocument {
public:
    cDocument();
    virtual ~cDocument();
    cDocument(const cDocument&) = delete;
    cDocument& operator=(const cDocument&) = delete;

    // A copy of the document (registered like every document), or null.
    virtual cDocument* Clone() = 0;
    // Activates a neighbour (or a replacement when it is the only document) and deletes the document.
    virtual void Close() = 0;
    virtual cWString GetTitle() = 0;
    // Makes the document the one the user works in.
    virtual void Activate() = 0;
    virtual bool IsModified() = 0;
    virtual int32_t Save() = 0;
    virtual int32_t SaveAs() = 0;
    virtual cFilePath& GetPath() = 0;
    // Gives this document a free file name derived from the source's, so that saving it keeps the source.
    virtual void MakeCopyPath(cDocument* source, const cWString& suffix) = 0;
    // The document's undo history; never null for a document that is shown to the user.
    virtual cUndoHistory* GetUndoHistory() = 0;
    virtual cUndoHistory* GetHistory() = 0;

    // The number shown in the title of a document without a file: once chosen it stays; otherwise the smallest
    // number from 1 that no other open document without a path holds.
    int32_t GetUntitledNumber();
    void SetUntitledNumber(int32_t number) { mUntitledNumber = number; }

    int32_t mUntitledNumber = 0;
};

// The camera through which the storyboard is filmed.
struct cStoryboardCamera {
    int32_t width = 0;
    int32_t height = 0;
    int32_t fieldOrder = 0;
    double frameRate = 0.0;
    double pixelAspectRatio = 1.0;
    int32_t antialiasing = 1;
    uint8_t show43Border = 0;
    uint8_t safeArea = 0;
    double safeAreaBorderOut = 0.05;
    double safeAreaBorderIn = 0.1;
};
// Fills every field: the size, field order, frame rate and pixel aspect given, anti-aliased, the two guides as given,
// safe-area borders 0.05 and 0.1. The record.
cStoryboardCamera& InitCameraSettings(cStoryboardCamera& camera, int32_t width, int32_t height, int32_t fieldOrder,
                                      double frameRate, double pixelAspect, uint8_t show43Border, uint8_t safeArea);

// The project document: an ordered list of shots, each an ordered list of clips, each clip one content. It owns
// what belongs to the project as a whole: the undo history, settings, sound, proxy thread, playback controller,
// library images, colour groups, camera and descriptive texts. Everything runs on the user-interface thread.
class cStoryboard : public cDocument {
public:
    class cShot;
    class cDrawing;
    class cExportHTML;
    class cExportHTMLIndex;
    class cExportHTMLSingle;
    class cExportCSS;
    class cExportCSSCustom;
    class cExportCSSFile;
    class cExportJS;
    class cExportJSCustom;
    class cExportJSFile;
    class cExportPDF;

    // A frame rate of 0 or less becomes 30. Unless empty, the document gets its first shot ("Shot 0") with one clip
    // of the project's size.
    cStoryboard(int32_t width, int32_t height, double frameRate, double pixelAspectRatio, int32_t fieldOrder,
                int32_t startFrame, bool empty = true);
    // The duplicate: the source's format, texts, settings, camera, lock and shots (cloned), a new history, a free
    // copy path.
    explicit cStoryboard(cStoryboard* source);
    // Reads a project tree from the tag file, which stands at its root chunk (project_file.cpp). The document may
    // end up without shots; the caller then discards it.
    cStoryboard(const cFilePath& path, cTagFile& file);
    ~cStoryboard() override;

    cDocument* Clone() override { return Duplicate(); }
    void Close() override;
    cWString GetTitle() override;
    // The tooltip of the document in the list of open projects: format, current shot, clip and layer, selection,
    // authors and current frame (project_info.cpp).
    cWString BuildInfoText();
    void Activate() override;
    bool IsModified() override;
    // A change the project file stores that is no undo step: the project counts as changed until it is saved,
    // whatever is undone or redone in between.
    void MarkChangedWithoutUndo();
    int32_t Save() override;
    int32_t SaveAs() override;
    cFilePath& GetPath() override { return mPath; }
    void MakeCopyPath(cDocument* source, const cWString& suffix) override;
    cUndoHistory* GetUndoHistory() override { return mUndoHistory; }
    cUndoHistory* GetHistory() override { return mUndoHistory; }
    // A copy of the document, or null when the copy holds no clip with a content (nothing of it stays).
    virtual cStoryboard* Duplicate();
    virtual int32_t SaveAsPath(const cFilePath& path);
    // Writes the whole project tree into the tag file; the progress report carries the title.
    int32_t Write(cTagFile& file, const cWString& progressTitle);
    // Saves the document to its path through a temporary file beside it, keeping a dated backup of the old file.
    int32_t WriteFile();
    virtual void SetInfo(const cWString& text) { mInfo = text; }
    virtual cWString GetInfo() { return mInfo; }
    virtual void SetAuthor(const cWString& text) { mAuthor = text; }
    virtual cWString GetAuthor() { return mAuthor; }
    virtual void SetCreationDate(const cWString& text) { mCreationDate = text; }
    virtual cWString GetCreationDate() { return mCreationDate; }
    virtual cWString GetLastChangeDate() { return mLastChangeDate; }
    virtual void SetNotes(const cWString& text) { mNotes = text; }
    virtual cWString GetNotes() { return mNotes; }
    // Takes over the source's dates, lock, password and colour groups, and with withPath its path.
    virtual void CopyIdentity(cStoryboard* source, bool withPath);

    // Format.
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    double GetFrameRate() const { return mFrameRate; }
    double GetPixelAspectRatio() const { return mPixelAspectRatio; }
    int32_t GetFieldOrder() const { return mFieldOrder; }
    int32_t GetStartFrame() const { return mStartFrame; }
    void SetStartFrame(int32_t startFrame) { mStartFrame = startFrame; }
    void SetFilePath(const cFilePath& path) { mPath = path; }
    const cGUID& GetUniqueId() const { return mUniqueId; }
    cConfigFile& GetSettings() { return mSettings; }
    cLibraryImages* GetLibraryImages() const { return mLibraryImages; }
    bool GetSaveDependencies() const { return mSaveDependencies != 0; }
    void SetSaveDependencies(bool on) { mSaveDependencies = on ? 1 : 0; }
    bool IsLocked() const { return mLocked != 0; }
    void SetLocked(bool on) { mLocked = on ? 1 : 0; }
    bool IsProtected() const { return mProtected != 0; }
    const cWString& GetPassword() const { return mPassword; }
    cStoryboardCamera& GetCamera() { return mCamera; }

    // The play range of the storyboard (not stored in the file).
    bool IsMarkInEnabled() const { return mMarkInEnabled != 0; }
    void SetMarkInEnabled(bool on) { mMarkInEnabled = on ? 1 : 0; }
    int32_t GetMarkInFrame() const { return mMarkInFrame; }
    void SetMarkInFrame(int32_t frame) { mMarkInFrame = frame; }
    bool IsMarkOutEnabled() const { return mMarkOutEnabled != 0; }
    void SetMarkOutEnabled(bool on) { mMarkOutEnabled = on ? 1 : 0; }
    int32_t GetMarkOutFrame() const { return mMarkOutFrame; }
    void SetMarkOutFrame(int32_t frame) { mMarkOutFrame = frame; }
    // The mark-in frame when enabled, else 0.
    int32_t GetMarkIn() const;
    // The mark-out frame when enabled, else the sum of all clip durations minus 1 (0 when that sum is 0 or less).
    int32_t GetMarkOut() const;

    // Search lists (index 0 to 2; 1 sound files, 2 guideline images).
    cFilePathList& GetSearchList(int32_t index) { return mSearchLists[index]; }
    void SetSearchLists(const cFilePathList& list0, const cFilePathList& list1, const cFilePathList& list2);
    void AddProjectFolderToSearchLists();

    // Project-sized work images, made on first request (an image without pixels when memory is short).
    cRGBABlock* GetWorkImage();
    cRGBABlock* GetProxyWorkImage();
    // The composed display image at the given (the clip's) size, made on first request and made again when the size
    // differs; null when memory is short.
    cRGBABlock* GetDisplayBuffer(int32_t width, int32_t height);
    // The playback controller and the proxy builder of the document; made with it, never null.
    cRemoteControl* GetRemoteControl() const { return mRemoteControl; }
    cProxyStoryboard* GetProxyThread() const { return mProxyThread; }
    nSound::cTrackMixer* GetMixer() const { return mMixer; }
    // Forwarders to the proxy thread.
    uint8_t GetProxyState();
    void ResumeProxies();
    bool PauseProxies();
    void RescanProxies();

    // Shots and clips.
    int32_t CountShots() const { return mShots.Count(); }
    cShot* GetShot(int32_t index) const;
    int32_t GetShotIndex(const cShot* shot) const { return mShots.IndexOf(shot); }
    // A new shot named "Shot <index>" at the index (clamped to the shot list), with a first clip when withDrawing.
    cShot* InsertShot(int32_t index, bool withDrawing);
    cDrawing* GetCurrentDrawing() const { return mCurrentDrawing; }
    // Makes the document the current one when it is not, and the clip its current clip.
    void SetCurrentDrawing(cDrawing* drawing);
    static bool HasContent(const cStoryboard* document);
    int32_t GetDrawingCount() const;
    cDrawing* GetDrawingAt(int32_t index) const;
    int32_t GetDrawingIndex(const cDrawing* drawing) const;
    // The sum of all clip durations, at least 1.
    int32_t GetTotalDuration() const;
    // The clip covering a storyboard frame; the last clip past the end; null without shots or with an empty last
    // shot.
    cDrawing* GetDrawingAtFrame(int32_t frame) const;
    void ClearDrawingSelection();
    // The storyboard frame composed by the clip covering it; past the end the image is cleared to transparent and 0
    // returned. 'clip' without shots or with an empty last shot.
    int32_t RenderFrame(int32_t frame, cRGBABlock& image, uint32_t flags);
    // Whether an undo record is the activation of a clip (such records leave the document unmodified).
    static bool IsActivationRecord(const cUndoRecord* record);

    // Storyboard edits (storyboard_edit.cpp). Each records its undo on this document's history; indices are those of
    // the current arrays (0 to the count).
    // 0, or 'acti' ('cmd ') when another clip is current afterwards.
    int32_t ActivateDrawing(cDrawing* drawing);
    int32_t ActivateDrawingFrame(cDrawing* drawing, int32_t frame);
    int32_t NewDrawing(cShot* shot, int32_t index, bool activate);
    // Inserts a clip the caller made for the shot.
    int32_t InsertDrawing(cShot* shot, cDrawing* drawing, int32_t index, bool activate);
    void NewShot(int32_t index, bool activate);
    // Removing the only clip of a shot removes the shot; removing the only shot puts a new one in its place.
    int32_t RemoveDrawing(cDrawing* drawing);
    int32_t RemoveShot(cShot* shot);
    int32_t HideDrawing(cDrawing* drawing, bool hidden);
    // The clips take the colour group, as one undo step (none when no clip changes).
    void SetDrawingsColor(cDrawing* const* drawings, int32_t count, int32_t group);
    void DuplicateDrawing(cDrawing* drawing);
    void DuplicateShot(cShot* shot);
    // A copy of the source clip (of any document) at the index of the shot: 0, or 'clip' when it cannot be copied.
    int32_t PasteDrawing(cDrawing* source, cShot* shot, int32_t index);
    // A shot left empty by a move leaves the document.
    void MoveDrawing(cDrawing* drawing, cShot* target, int32_t index);
    int32_t MoveDrawingToNewShot(cDrawing* drawing, int32_t index);
    void MoveShot(cShot* shot, int32_t index);
    // The clips from the index on go into a new shot after the shot.
    void SplitShot(cShot* shot, int32_t index);
    // The clips of the following shot join the end of the shot.
    void JoinShot(cShot* shot);
    // Appends the storyboard's next clip (layers, sound tracks, bookmarks) to the clip and removes it.
    void MergeDrawing(cDrawing* drawing);
    void ClearProtection();
    // A copy of a clip content made for this document; null when it cannot be made.
    cMultiProject* AdaptClipContent(cMultiProject* clip);

    // A new document of width x height holding every shot and clip of this one cut out at (x, y) and masked by the
    // selection (an 8-bit coverage of the clips' size) when one is given (project_crop.cpp). This document is left
    // as it was; the caller makes the new one current. Null when a clip cannot be made or the user stops.
    cStoryboard* CropToNewProject(int32_t width, int32_t height, int32_t x, int32_t y, const cMask8Block* selection);
    // A new document at other camera settings holding a converted copy of every shot and clip of this one
    // (document_conversion.cpp): frame numbers scaled by the ratio of the rates with stretchToProjectRate (blending
    // with timeInterpolation), pictures scaled to the new size with stretchImage (keeping their displayed proportions
    // with correctAspect) or else kept at their size, turned by the rotation (degrees, a multiple of 90), all
    // centred. This document is left as it was; the caller makes the copy current. Null when a clip cannot be
    // converted or the user stops.
    cStoryboard* CopyWithSettings(int32_t width, int32_t height, int32_t fieldOrder, double frameRate,
                                  bool stretchToProjectRate, bool timeInterpolation, double pixelAspect,
                                  bool correctAspect, int32_t rotation, bool stretchImage);

    // Camera rendering (camera_render.cpp). A new document of the camera's format, not yet current: with perClip
    // every clip rendered through its camera into a clip of its own (RenderClipsThroughCamera), otherwise the whole
    // storyboard as one image sequence in one clip (RenderStoryboardToClip). Null when it cannot be made or the user
    // stops.
    cStoryboard* RenderThroughCamera(bool perClip);
    cStoryboard* RenderClipsThroughCamera();
    cStoryboard* RenderStoryboardToClip();
    // The storyboard at a time in seconds through the camera of the clip covering it, into the image (see
    // cDrawing::RenderCamera); 0 when no clip covers the time.
    int32_t RenderCameraAtTime(double rate, int32_t fieldMode, cRGBABlock& image, double time, bool motionBlur,
                               uint32_t flags);
    // The storyboard frame that RenderCameraAtTime shows at a time in seconds (the smallest 32-bit integer for a time
    // out of range).
    int32_t GetFrameAtTime(double time) const;

    // Clip contents held by the document, in storyboard order. AddClip puts a content into a new clip at the end of
    // the last shot (making a shot when there is none); a content that is deleted leaves its clip by itself.
    void AddClip(cMultiProject* clip);
    void ForgetClip(cMultiProject* clip);
    int32_t CountClips() const { return GetDrawingCount(); }
    cMultiProject* GetClip(int32_t index) const;
    // The content of the current clip, or null.
    cMultiProject* GetCurrentClip() const;
    // The current clip draws the camera frame of its content on the overlay in the colour.
    void ForwardToCurrentClip(cHudContext& overlay, uint32_t colour);

    // Copies between documents.
    void CopyColourGroupsTo(cStoryboard* other);
    // Replaces the target's sound tracks (all but its storyboard track) by copies of this document's, their paths
    // taken relative to this document's folder and found again through its sound search list. 0, or the result of
    // writing the tracks (then the target keeps its own).
    int32_t CopySoundTo(cStoryboard* target);
    // Adds the files of the document's own tracks, then those of every clip in storyboard order, each file once.
    void CollectSoundFiles(cFilePathList& files) const;

    // The colour groups of the clips' labels (never null). StoreColorGroups writes them into the settings under
    // "GUIGroup", before the settings go into the project file; LoadColorGroups reads them back from there after the
    // file was read.
    cLayerColorGroups* GetColorGroups() const { return mColourGroups; }
    void StoreColorGroups();
    void LoadColorGroups();
    void SetLibraryImagesFrom(cStoryboard* other);

    // The user's password lock on the storyboard lock. Both return false when the user cancels.
    bool CheckPassword();
    bool ProtectWithPassword();
    // The work-time step: once per main-loop turn, and once when the document stops being current.
    void TrackWork();

    // The record, fields in order (public: the project file, the panels and the storyboard edits read them).
    cFilePath mPath;
    cFilePathList mSearchLists[3];
    cGUID mUniqueId;
    int32_t mWidth;
    int32_t mHeight;
    double mFrameRate;
    double mPixelAspectRatio;
    int32_t mFieldOrder;
    int32_t mStartFrame;
    uint8_t mMarkInEnabled = 0;
    int32_t mMarkInFrame = 0;
    uint8_t mMarkOutEnabled = 0;
    int32_t mMarkOutFrame = 0;
    cPointerArray mShots; // cShot*, owned
    cDrawing* mCurrentDrawing = nullptr;
    cUndoHistory* mUndoHistory = nullptr; // owned
    cConfigFile mSettings;
    nSound::cTrackMixer* mMixer = nullptr; // owned; its first track is mStoryboardTrack
    cWin32Sound* mSoundPlayer = nullptr;   // owned
    cRGBABlock* mProxyImage = nullptr;     // owned
    cProxyStoryboard* mProxyThread = nullptr;
    cRemoteControl* mRemoteControl = nullptr;
    cWString mInfo;
    cWString mNotes;
    cWString mAuthor;
    cWString mCreationDate;
    cWString mLastChangeDate;
    int32_t mSavedChangeCount = 0;
    double mSavedTime = 0.0;
    cStoryboardCamera mCamera;
    cRGBABlock* mWorkImage = nullptr; // owned
    uint8_t mLocked = 0;
    cLayerColorGroups* mColourGroups = nullptr; // owned
    uint8_t mProtected = 0;
    cWString mPassword;
    uint8_t mSaveDependencies = 0;
    cLibraryImages* mLibraryImages = nullptr; // owned
    int32_t mLastSeenChangeCount = 0;
    double mLastChangeTime = 0.0;
    double mUserWorkDuration = 0.0;
    int32_t mUserWorkChange = 0;
    double mReminderStart = 0.0;
    // Not part of the record: the storyboard track (owned by the mixer) and the composed display image.
    nSound::cTrackStoryboard* mStoryboardTrack = nullptr;
    cRGBABlock* mDisplayBuffer = nullptr; // owned
    // Parts of the file that could not be read (clips, the sound section) and were left out when it was opened; a
    // line for each clip with damaged parts, naming the clip and its damaged layers; and the files the clips refer to
    // that could not be found, one a line. A document opened with unread parts is incomplete: saving it says so.
    int32_t mUnreadParts = 0;
    cWString mUnreadClips;
    cWString mMissingFiles;

private:
    void Register();
    void MakeSoundAndThreads();
    static void TrackWorkCallback(void* document);
};

// The open documents, most recently made first (not owned).
cPointerArray& GetOpenDocuments();
int32_t CountOpenDocuments();
cDocument* GetOpenDocument(int32_t index);
// Every storyboard, in creation order (not owned).
cPointerArray& GetOpenProjects();

// The document the user works in and the current storyboard (not owned); null before the first one is made current.
// A destroyed document is forgotten here.
cStoryboard* GetCurrentStoryboard();
void SetCurrentStoryboard(cStoryboard* storyboard);
cStoryboard* GetActiveDocument();
void SetActiveDocument(cStoryboard* storyboard);

// Activates the open document after (before) the current one, wrapping around; a current document that is not among
// the open documents counts as before the first. Nothing without open documents.
void ActivateNextDocument();
void ActivatePreviousDocument();

// A new project document with its first shot and clip of these values, the clip named as given; returns the clip's
// content, or null when the document or the clip cannot be made.
cMultiProject* CreateProjectDocument(int32_t width, int32_t height, const cWString& name, double frameRate,
                                     double pixelAspect, int32_t fieldOrder, int32_t startFrame);
// The start-up document: 1920 x 1080 at 24 frames per second with its first shot and clip, activated.
cStoryboard* CreateDefaultStoryboard();
// The local time now as "%Y:%m:%d %H:%M:%S".
cWString FormatNowDate();
// True when mayExist is false and the file exists, or when an open document has the path.
bool IsProjectPathTaken(const cFilePath& path, bool mayExist);

// Marks the project of the clip changed without an undo step, for what the project file stores apart from the
// document's undo (the clip's effect stack, its colour groups); nothing for a clip of no project.
void MarkClipProjectChanged(cMultiProject& clip);
// Runs 'change' and marks the document changed (without an undo step) when it changed the mute, lock, volume or colour
// group of any of the tracks: the project file stores them, but the user's sound mixing is not undone. Null tracks are
// skipped; a null document is not marked.
void ChangeTracksWithoutUndo(cStoryboard* document, const std::vector<nSound::cTrack*>& tracks,
                             const std::function<void()>& change);
