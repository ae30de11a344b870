#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/effect_stack_history.h"
#include "document/neighbours.h"
#include "document/notes_tile_table.h"
#include "foundation/config_file.h"
#include "foundation/intrusive_list.h"
#include "foundation/pointer_array.h"
#include "foundation/result_code.h"
#include "foundation/value_array.h"
#include "foundation/wide_string.h"

class cDocument;
class cDrawingRecorder;
class cImageList;
class cLayer;
class cLayerColorGroups;
class cMask16Block;
class cMask8Block;
struct cPixelWindow;
struct cProxyFrameKey;
class cRGBABlock;
class cStoryboard;
class cUndoHistory;

// A source of exposure-sheet layers: nothing (type 0), a layer (type 1, naming the layer's id and its clip), a movie
// file (type 2; its image list is not owned and stays null until movies can be opened) or a whole clip (type 3, by
// id, found again by its path). A new record names "<NONE>" and no layer. Copies copy every field.
struct cXSheetSource {
    static constexpr int32_t kTypeNone = 0;
    static constexpr int32_t kTypeLayer = 1;
    static constexpr int32_t kTypeImageList = 2;
    static constexpr int32_t kTypeVideo = 2;
    static constexpr int32_t kTypeClip = 3;
    // The shot and drawing index of a clip source read from a file that names none.
    static constexpr int32_t kNoProjectIndex = -22;

    int32_t mType = 0;
    cWString mName = cWString(u"<NONE>");
    int32_t mLayerId = 0; // 0: no layer
    // The clip of a layer source (0: the clip that owns the table) or the clip a clip source shows.
    uint32_t mClipId = 0;
    cImageList* mImageList = nullptr;
    // A layer source read from a file names its layer by position until the reader resolves it (-1: none).
    int32_t mLayerPosition = -1;
    // Clip sources: the clip's path, and while loading its shot and drawing index in the project document.
    cWString mProjectPath;
    int32_t mProjectShotIdx = 0;
    int32_t mProjectDrawingIdx = 0;
    // Movie sources: the file and how its frames are taken, passed unchanged to the movie frame source.
    cWString mVideoPath;
    int32_t mVideoField = 0;
    int32_t mVideoIn = 0;
    int32_t mVideoOut = 0;
    int32_t mVideoRotation = 0;
    int32_t mVideoAlpha = 0;
    int32_t mVideoKeepSize = 1;
};

// The clip's exposure-sheet view state, shared by every view of the clip: the cell grid's scroll, the cell being
// edited, the exposure-sheet-only switch (shown in the clip's settings), the source grid's scroll and the source
// frame range selection (source -1: none; first and last in either order).
struct cXSheetViewState {
    int32_t mSheetScrollY = 0;
    int32_t mSheetScrollX = 0;
    int32_t mEditFrame = -1;
    int32_t mEditColumn = -1;
    uint8_t mShowXSheetOnly = 0;
    int32_t mSourceScrollY = 0;
    int32_t mSourceScrollX = 0;
    int32_t mRangeSource = -1;
    int32_t mRangeFirst = -1;
    int32_t mRangeLast = -1;
};

// The base of the exposure-sheet objects a clip carries for the exposure-sheet code (column and source access with
// their selections); made by that code on first use and deleted with the clip.
class cClipXSheetState {
public:
    virtual ~cClipXSheetState() = default;
};

// Results of cMultiProject::AddAudioTrack.
constexpr int32_t kAudioNoData = FourCC("data");
constexpr int32_t kAudioBadSamples = FourCC("samp");
constexpr int32_t kAudioNoTrack = FourCC("trak");

// The base of what a clip carries for the tools and deletes with itself (the painted stencil).
class cClipStencil {
public:
    virtual ~cClipStencil() = default;
};

// The content of one clip: its size, pixel aspect and field order, the layer list with the current layer and frame,
// background, bookmarks and the views that show it. Exactly one clip of the program is current at a time (or none
// while switching); the current clip owns the use of the shared work images (current image, saved current image,
// spare image, coverage buffer), which are kept at its size. The frame rate and the undo history are the document's.
//
// All of it runs on the user-interface thread.
class cMultiProject : public cHudContext {
public:
    // Background mode bits of mBackgroundFlags.
    static constexpr uint32_t kBackgroundPlain = 0x08;
    static constexpr uint32_t kBackgroundChecker = 0x10;
    static constexpr uint32_t kBackgroundModeMask = 0x18;

    // Builds the content with one Sequence layer, current, and puts the clip at the front of the clip list. The frame
    // rate is the document's and is not stored. A failed allocation leaves a clip without layers (HasLayers false).
    cMultiProject(int32_t width, int32_t height, const cWString& name, double frameRate, double pixelAspect,
                  int32_t fieldOrder, int32_t startFrame, cDocument* document);
    ~cMultiProject() override;
    cMultiProject(const cMultiProject&) = delete;
    cMultiProject& operator=(const cMultiProject&) = delete;

    // Makes this clip current; true at once when it is. False when the switch failed.
    bool Activate();
    // Only for the current clip: stores what the clip keeps of the shared state and leaves no current clip.
    void Deactivate();
    // Frees what only speeds up painting into the clip while it is current: its layer blending stack, made again on
    // first use. Called for the clip that stops being current.
    void ReleaseBlendingCaches();
    // Deactivates the clip when current, then deletes it; nothing while it is being destroyed. Returns 1.
    static int32_t Close(cMultiProject* clip);

    // Layer list (head = top layer).
    cLayer* FirstLayer() const;
    cLayer* LastLayer() const;
    static cLayer* FindLayerById(const cMultiProject* clip, int32_t id);
    static cLayer* GetLayerAt(const cMultiProject* clip, int32_t position);
    static int32_t GetLayerIndex(const cMultiProject* clip, const cLayer* layer);
    static cLayer* InsertLayerAfter(cMultiProject* clip, cLayer* after, cLayer* layer);
    // Takes the layer out of the list (only when the id lookup finds this very layer) and returns it; the caller owns
    // it then. The current layer is left as it is: a caller taking out the current layer makes another one current
    // first (moving the current layer itself unlinks and relinks it).
    static cLayer* UnlinkLayer(cMultiProject* clip, cLayer* layer);
    cPointerArray& RebuildLayerArray();
    bool HasLayers() const { return mLayerCount > 0; }

    // Frames.
    int32_t GetFirstFrame() const;
    int32_t GetLastFrame() const;
    // The range the display covers: with all-layers display the smallest first (largest last) frame over the displayed
    // layers and the current layer; otherwise the current layer's (the current clip's current layer when this clip
    // has none); 0 without a layer.
    int32_t GetFirstDisplayedFrame() const;
    int32_t GetLastDisplayedFrame() const;
    static int32_t GetExportFirstFrame(const cMultiProject* clip);
    static int32_t GetExportLastFrame(const cMultiProject* clip);
    int32_t GetStartFrame() const;
    void SetStartFrame(int32_t value);

    // Sets the clip up from the project template of that file name in the configuration set's templates folder:
    // start frame, backgrounds, frame display mode, marks and a stack of new layers in front of the clip's own, the
    // clip's current layer giving way to the template's. Missing files and keys read as defaults; the undo history
    // is cleared (clip_settings.cpp).
    static void LoadTemplate(cMultiProject* clip, const cWString& fileName);

    // Editability of the current image and of any layer at a frame.
    bool IsCurrentImageEditable() const;
    static bool IsLayerEditableAt(const cMultiProject* clip, const cLayer* layer, int32_t frame);
    bool IsLayerUnlocked(const cLayer* layer) const;
    bool IsCurrentLayerUnlocked() const;
    // 1 when the layer's colour group is protected (such a layer counts as locked), else 0.
    uint8_t GetLayerGroupFlag(const cLayer* layer) const;

    void SetPixelAspect(double aspect);
    cStoryboard* GetStoryboard() const;
    cUndoHistory* GetUndoHistory() const;
    // The document's playback controller; null when the document is not a storyboard.
    cRemoteControl* GetRemoteControl() const;
    // The document's composed display image at the clip's size; null without a storyboard or memory.
    cRGBABlock* GetDisplayBuffer() const;

    // Sound. AddAudioTrack plays the source's samples from `start` seconds: 0, or kAudioNoData without sample data,
    // kAudioBadSamples when the data is not valid, kAudioNoTrack when no track can be made.
    bool HasAudioTracks() const;
    int32_t AddAudioTrack(nSound::cSoundSource* source, double start);
    // Deletes the current mixer, keeps the new one and hands it to the audio output.
    void SetTrackMixer(nSound::cTrackMixer* mixer);

    // The clip's video-output feed record: made on the first request (null when it cannot be), or only peeked at.
    nVideoDevice::cVideoOutFeed* GetVideoOutput();
    nVideoDevice::cVideoOutFeed* PeekVideoOutput() const { return mVideoOutput; }

    // The clip's drawing recorder: made on the first request (null when it cannot be), or only peeked at.
    cDrawingRecorder* GetDrawingRecorder();
    cDrawingRecorder* PeekDrawingRecorder() const { return mDrawingRecorder; }

    // Live video input (clip_video_input.cpp), shared by the views that want it. The first use starts the selected
    // device's capture, the last one stops it, drops the frame image and recomposes the clip. While paused (any
    // number of pauses) the capture is stopped and the last frame kept. Captured frames arrive on the device's
    // thread; the idle pass hands each to the views that subscribe to video frames (event 0x400000, the frame
    // image as data). Stopping waits until no frame function runs, so a stopped clip is never touched again.
    bool AcquireVideoInput();
    void ReleaseVideoInput();
    void PauseVideoInput();
    void ResumeVideoInput();
    bool IsVideoInputRunning() const { return mVideoCapture != 0; }
    // Opens and starts the selected device at its configured size: false without a device or when it cannot start.
    bool StartVideoInput();
    // The frame function the device calls, with the clip as user data; answers 1.
    static int32_t TakeVideoFrame(const nVideoDevice::cVideoInputFrame& frame, void* clip);
    // The idle step: a frame that is ready goes to the views, then the next may come.
    static void DeliverVideoFrame(void* clip);

    // The camera overlay (camera_overlay.cpp). DrawCameraFrame draws the camera frame at the current frame with its
    // passe-partout, 4:3 borders and safe areas in the colour. GetCameraCorners gives the frame's corners at a time
    // in seconds; false when the path gives none. OffsetCameraPath moves every key.
    void DrawCameraFrame(cHudContext& overlay, uint32_t colour);
    bool GetCameraCorners(double seconds, cPoint2D corners[4]) const;
    void OffsetCameraPath(double dx, double dy);

    // The clip's information and settings files written and read back (the clip settings code does the work).
    void SaveSettings();
    void LoadSettings(bool skipAudio, nSound::cSoundSource* audioSource);
    // Clears the settings file and, while the effect-stack panel is open, lets it store its stack there.
    void ResetSettings();
    // While the effect-stack panel is open, lets it load its stack from the settings file.
    void LoadEffectStack();
    int64_t EstimateMemory() const;
    void SetXSheetColumnWidth(int32_t width);
    void SetFieldDisplay(int32_t mode);
    bool IsInterlaced() const { return mFieldOrder != 0; }

    // Bookmarks ("marks"): ascending, without duplicates. ShiftMarks appends the bookmarks it removes to `removed`
    // when given, so that an undo can put them back.
    void ShiftMarks(int32_t from, int32_t delta, cValueArray<int32_t>* removed = nullptr);
    bool GetNextMark(int32_t frame, int32_t& mark) const;
    bool GetPreviousMark(int32_t frame, int32_t& mark) const;

    // Frames of the current layer after (before) `frame` whose image mark is set: with an empty list any mark,
    // otherwise one of the listed marks. False without a current layer or a hit.
    bool FindNextMarkedImage(int32_t frame, int32_t& found, const cValueArray<uint32_t>& marks) const;
    bool FindPreviousMarkedImage(int32_t frame, int32_t& found, const cValueArray<uint32_t>& marks) const;
    // The same for one mark; 0 means any mark.
    bool FindNextImageMark(int32_t frame, int32_t& found, uint32_t mark) const;
    bool FindPreviousImageMark(int32_t frame, int32_t& found, uint32_t mark) const;

    // Image marks (image_marks.cpp). Each edit that changes a mark is one undo step and ends by announcing the change
    // (nMainWindow::cMainWindowObserver::NotifyImageMarksChanged). Set and remove treat every frame of the image
    // selection when it is active and the layer is the current layer, toggle whenever it is active; otherwise the
    // frame alone. Wanted values: kAnyImageMark (13) matches every mark, anything else an equal mark.
    void SetImageMark(cLayer* layer, int32_t frame, uint32_t mark);
    void RemoveImageMark(cLayer* layer, int32_t frame, uint32_t wanted);
    void ToggleImageMark(cLayer* layer, int32_t frame);
    // The first frame of every exposure of the layer (every frame that is not an instance frame): all of them, those
    // whose image is empty, or those without a mark.
    void MarkAllImages(cLayer* layer, uint32_t mark);
    void MarkEmptyImages(cLayer* layer, uint32_t mark);
    void MarkUnmarkedImages(cLayer* layer, uint32_t mark);
    void ClearLayerImageMarks(cLayer* layer, uint32_t wanted);
    void ClearAllImageMarks(uint32_t wanted);
    // The next (previous) frame from the current frame whose mark matches, as the LoopX and LoopY options direct;
    // a match on another layer makes that layer and frame current. False (found untouched) without a match or
    // without colour groups.
    bool FindNextImageMark(cLayer* start, uint32_t wanted, int32_t& found);
    bool FindPreviousImageMark(cLayer* start, uint32_t wanted, int32_t& found);

    // Changes of the current image (image_change.h). CommitCurrentImage stores the current image into the current
    // layer at the frame (resolved to its instance's first frame when the layer does not break instances by itself),
    // writing only the changed tiles: 0 when done or nothing was dirty; kImageChangeStoreFailed when the store failed
    // (the dirty map and count stay, so the next commit tries again). Nothing unless this clip is current.
    int32_t CommitCurrentImage(int32_t frame);
    // Saves the clip's pending change of the current image for undo and commits it: 0 when done or nothing was
    // dirty, else a kImageChange… code and no record was pushed. Nothing unless the clip is current.
    static int32_t SaveImageForUndo(cMultiProject* clip);

    // The spare image as it was when the clip was last deactivated.
    void StoreSpareImage();
    void InvalidateProxy();
    void SetProxy(cProxyClip* proxy);

    // Region update and composition (frame_composition.h). Flags of UpdateRegion: 1 the display buffer is already
    // composed, 4 zoom windows are not called, 8 no field display; the views get them with their redraw.
    void UpdateRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
    // Recomposes exactly the rectangle of the display buffer (not widened to tiles) through the clip's layer stack,
    // for a change known to lie inside it, and shows nothing: an UpdateRegion with flag 1 shows it. False, with
    // nothing done, unless the clip is current with its stack and view updates are not frozen.
    bool ComposeDisplayWindow(int32_t x, int32_t y, int32_t width, int32_t height);
    // ComposeDisplayWindow for each of the windows, with the same conditions.
    bool ComposeDisplayWindows(const cPixelWindow* windows, int32_t count);
    void UpdateAll();
    void SetRedrawPending() { mRedrawPending = 1; }
    // The overlay refresh of the idle step, done at once.
    void RedrawOverlays();
    // The clip's own overlays into the overlay (usually the clip itself): its guidelines.
    void DrawOverlays(cHudContext& hud);
    void ApplyFieldDisplay(int32_t x, int32_t y, int32_t width, int32_t height);
    void RecomposeThroughStack();
    void PrepareLayerBlending();
    // The blending stack rebuilt for the current frame with a work image of the clip's size for the layers without
    // stored tiles (PrepareLayerBlending passes the display buffer). Safe on a worker thread: creation and rebuild are
    // one step under one lock.
    void RebuildBlendingStack(cRGBABlock* workImage);
    void FillBackground(cRGBABlock& image) const;
    int32_t ApplyBackground(cRGBABlock& image, bool flatten) const;
    void ResendVideoOutput();
    // The key of what the clip shows at the frame: the images of the shown layers (every layer not hidden while all
    // layers are displayed, else the current layer), top first, and in all-layers display the background pair.
    void CollectFrameImages(int32_t frame, cProxyFrameKey& out) const;
    // The clip's zoom windows among its views (clip_views.h).
    int32_t CountZoomWindows() const;
    void ActivateNextZoomWindow();
    void ActivatePreviousZoomWindow();
    void BroadcastToViews(intptr_t data);

    // The clip as an overlay (clip_views.cpp): each drawing goes to the overlay of every view that has one, the style
    // cut to its colour; points are mapped through the active view's overlay (the clip's first zoom window when no
    // view is active), unchanged when there is none.
    void Clear() override;
    void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) override;
    void DrawQuadraticCurve(const cPoint2D& start, const cPoint2D& control, const cPoint2D& end,
                            const cHudStyle& style) override;
    void DrawPolyline(const cPoint2D* points, int32_t count, uint8_t closed, const cHudStyle& style) override;
    void DrawPointHandle(const cPoint2D& point, int32_t kind, const cHudStyle& style, uint8_t highlighted) override;
    void DrawHandleAt(const cPoint2D& point, int32_t kind, const cHudStyle& style, int32_t size) override;
    void DrawHandle(const cPoint2D& point, const cPoint2D& screenOffset, int32_t kind, const cHudStyle& style,
                    int32_t size) override;
    void DrawOffsetLine(const cPoint2D& anchor, const cPoint2D& offsetA, const cPoint2D& offsetB,
                        const cHudStyle& style) override;
    void DrawText(const cPoint2D& point, const char* text, uint32_t placement, const cHudStyle& style) override;
    void DrawEllipse(const cPoint2D& centre, double radiusX, double radiusY, double rotation, const cHudStyle& style,
                     uint8_t screenUnits) override;
    void DrawArc(const cPoint2D& centre, double radiusX, double radiusY, double rotation, double fromAngle,
                 double toAngle, const cHudStyle& style, uint8_t screenUnits) override;
    void DrawGrid(const cPoint2D& offset, double cellWidth, double cellHeight, const cHudStyle& style) override;
    void DrawAnimatorDisk(const cHudStyle& style) override;
    void DrawWarpedImage(const cRGBABlock& image, const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& p3,
                         const cPoint2D& p4, double opacity) override;
    void DrawFilledPolygon(const cPoint2D* points, int32_t count, const cHudStyle& style, uint8_t flag) override;
    cPoint2D CanvasToScreen(const cPoint2D& point) override;
    cPoint2D ScreenToCanvas(const cPoint2D& point) override;
    cPoint2D CanvasToScreenVector(const cPoint2D& direction) override;
    cPoint2D ScreenToCanvasVector(const cPoint2D& direction) override;
    cPoint2D ScreenDelta(const cPoint2D& from, const cPoint2D& to) override;

    // The record, fields in order (public: the layer code, undo records and panels read them directly).
    cDocument* mDocument = nullptr;
    // The clip record that owns this content; null until one adopts it.
    cStoryboard::cDrawing* mDrawing = nullptr;
    uint32_t mId = 0;
    cWString mName;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mStartFrame = 0;
    int32_t mLayerCount = 0;
    cLayer* mCurrentLayer = nullptr;
    int32_t mCurrentFrame = 0;
    int32_t mFieldDisplayMode = 0;
    double mPixelAspect = 1.0;
    int32_t mFieldOrder = 0;
    int32_t mAllLayersDisplay = 1;
    double mAttenuation = 0.2;
    uint8_t mAttenuationActive = 0;
    double mCheckboardValue1 = 0.1;
    double mCheckboardValue2 = -0.1;
    int32_t mLightTableMode = 0;
    uint32_t mBackgroundColor1 = 0xffffffff;
    uint32_t mBackgroundColor2 = 0xffe9e9e9;
    uint32_t mBackgroundFlags = kBackgroundPlain;
    double mVideoInputMix = 1.0;
    cImageList* mStoredSpareImage = nullptr;
    cIntrusiveList mLayers;
    cPointerArray mLayerArray;
    cIntrusiveList mViews;
    int32_t mBeingDestroyed = 0;
    // Tiles touched since the last undo save: one byte per 64-pixel tile, mTilesAcross x mTilesDown.
    int32_t mDirtyTileCount = 0;
    uint8_t* mDirtyTiles = nullptr;
    int32_t mTilesAcross = 0;
    int32_t mTilesDown = 0;
    cProxyClip* mProxy = nullptr;
    uint8_t mIsCurrent = 0;
    // The clip's painted stencil (the tools' pixel selection), made by the tool code on first use; deleted with the
    // clip.
    cClipStencil* mStencil = nullptr;
    // The animated stencil overlay: the next row to draw, the phase of the pass and when the next pass may start.
    int32_t mStencilRow = 0;
    int32_t mStencilPhase = 0;
    double mStencilNextTime = 0.0;
    uint8_t mRedrawPending = 0;
    cValueArray<int32_t> mMarks;
    int32_t mXSheetColumnWidth = 60;
    cLayerColorGroups* mColorGroups = nullptr; // owned; the colour groups of the layers
    uint8_t mFullUpdatePending = 1;
    int32_t mLastSeenUndoChange = 0;
    int32_t mUndoRefreshRequests = 0;
    // The layer thumbnail image, made on first use.
    cRGBABlock* mThumbnail = nullptr;
    nSound::cTrackMixer* mAudioMixer = nullptr;          // owned
    cWin32Sound* mAudioPlayer = nullptr;                 // owned
    nVideoDevice::cVideoOutFeed* mVideoOutput = nullptr; // owned
    cDrawingRecorder* mDrawingRecorder = nullptr;        // owned
    // The settings file: the effect-stack panel's state for this clip (stored as the stream's "STCK").
    cConfigFile mSettings;
    // The effect stack's own undo history in this clip (the stack panel records and steps through it).
    cEffectStackHistory mStackHistory;
    // The information file: identity texts, colour groups, sound tracks, camera path, guidelines and display values
    // (SaveSettings/LoadSettings; stored as the stream's "FCFG").
    cConfigFile mInformation;
    std::vector<cXSheetSource> mXSheetSources;
    cXSheetViewState mXSheetViewState;
    cClipXSheetState* mXSheetState = nullptr; // owned
    cCameraPath mCameraPath;
    cGuidelines* mGuidelines = nullptr; // owned (made and deleted through nGuidelines::Hooks()); null without one
    // Exposure-sheet panel settings kept with the clip: the custom column width switch (the width is
    // mXSheetColumnWidth), a second switch and the panel's split ratio (0.1 to 0.9).
    uint8_t mXSheetCustomWidth = 0;
    uint8_t mXSheetSecondSwitch = 0;
    double mXSheetSplitRatio = 0.5;
    // The timeline notes drawing over the clip's frames.
    cNotesTileTable mNotesTiles;
    // Live video input: the views using it, the pauses, the device, the capture size and handle (0: not capturing),
    // the frame image (owned) and the byte that hands it from the device's thread to the idle pass. Frames are taken
    // only while accepting; the count of frame functions running lets a stop wait for them.
    int32_t mVideoUsers = 0;
    std::atomic<int32_t> mVideoPauses{0};
    nVideoDevice::cVideoInputDevice* mVideoDevice = nullptr;
    int32_t mVideoCaptureWidth = 0;
    int32_t mVideoCaptureHeight = 0;
    intptr_t mVideoCapture = 0;
    cRGBABlock* mVideoFrame = nullptr;
    std::atomic<uint8_t> mVideoFrameReady{0};
    std::atomic<bool> mVideoAccepting{false};
    std::atomic<int32_t> mVideoFramesRunning{0};
    uint8_t mVideoIdleRegistered = 0;

private:
    // Stops the capture and waits for the frame functions to end; the handle is cleared.
    void StopVideoCapture();
};

// The camera overlay of a clip for any camera path at a normalised time t (clamped to 0..1), as playback and the
// storyboard show it; the clip's document gives the display options.
void DrawCameraFrameAt(cMultiProject* clip, cHudContext& overlay, uint32_t colour, const cCameraPath& path,
                       double t);

// After a clip was duplicated: every layer source of the copy that names a layer of the source clip names the layer
// at the same position of the copy instead.
void RemapXSheetLayerSources(cMultiProject* copy, cMultiProject* source);
// Replaces the proxy of every clip that is forced, real-time, or kept while proxies are off by a new one of the kind
// the proxy mode selects, then invalidates every clip's proxy.
void RebuildAllProxies(bool force);
// Opens a project window on the clip unless automatic views are suppressed.
void OpenDefaultView(cMultiProject* clip);

// The current clip, or null.
cMultiProject* GetCurrentProject();
// The clip switch: the new current clip's id, 1 when that clip was already current, 0 on failure. An id that no clip
// has leaves the current clip as it was and returns 0.
uint32_t MakeProjectCurrent(uint32_t id);
cMultiProject* FindProjectById(uint32_t id);
cMultiProject* FindProjectByName(const cWString& name, bool includeCurrent);
// Every clip that exists, newest first.
const cPointerArray& GetClipList();

// The shared work images of the current clip (null while no clip was ever current or after a failed allocation).
cRGBABlock* GetCurrentImage();
cRGBABlock* GetSavedCurrentImage();
cRGBABlock* GetSpareImage();
// Replaces the spare image by the image, which is owned from now on; null deletes it.
void ReplaceSpareImage(cRGBABlock* image);
// The spare image, made cleared at the current clip's size when there is none: null without a current clip or when
// it cannot be allocated.
cRGBABlock* EnsureSpareImage();
cMask16Block* GetCoverageBuffer();
// Stencil masks: made by the stencil code on demand, dropped by the switch when the size changes.
cMask8Block* GetStencilMask();
cMask8Block* GetStencilWorkMask();
void SetStencilMasks(cMask8Block* mask, cMask8Block* workMask);
// Drops the clip's stored spare image whenever the spare image changes.
void DiscardStoredSpareImage();

// Frame-number display: 0 plain numbers, 1 time codes, any other value toggles between the two.
void SetDisplayMode(int32_t mode);
// A frame index shown with the current clip's start frame added, as a number or a time code (at the current clip's
// frame rate).
std::string FormatFrameNumber(int32_t frame);
// A frame number as it stands (no start frame added), as a number or a time code.
cWString FormatFrameLabel(int32_t frame);

// Tells the tool framework and panels that the current layer's type changed (previousType) or, with -1, that all
// tools must look again.
void RefreshToolState(void* caller, int32_t previousType);

// Defaults given to new layers.
struct cLayerDefaults {
    bool autoBreakInstance = true;
    bool autoCreateInstance = true;
    bool lockPosition = true;
    int32_t colorGroup = 0;
    int32_t preBehaviour = 0;
    int32_t postBehaviour = 3; // hold
};
cLayerDefaults& LayerDefaults();

void SuppressAutomaticViews();
void AllowAutomaticViews();
bool AreAutomaticViewsSuppressed();
