/*
 * Builds and destroys clips, keeps the list of them, and decides which single clip is current. A
 * switch runs through MakeProjectCurrent: the old clip's Deactivate saves its state out of the
 * shared work images, the images are reallocated if the size differs, and the new clip is loaded,
 * announced to views and panels, and given its settings. The work images belong to the program and
 * not to a clip, so their content is meaningful only together with gCurrentClip. A failed switch
 * is undone by making the previous clip current again. The rest answers questions about a clip's
 * layers, frame range, bookmarks, sound and proxies, and turns frame numbers into text using the
 * current clip's start frame and rate.
 */
#include "document/multi_project.h"

#include <algorithm>
#include <new>
#include <typeinfo>

#include "document/clip_settings.h"
#include "document/drawing_recorder.h"
#include "document/color_groups.h"
#include "document/document.h"
#include "document/frame_composition.h"
#include "document/image_change.h"
#include "document/image_list.h"
#include "document/internal/edit_constants.h"
#include "document/layer.h"
#include "document/layer_blending.h"
#include "document/layer_list.h"
#include "document/start_frame.h"
#include "foundation/time_code.h"
#include "foundation/unique_number.h"
#include "foundation/user_interaction.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "sound/sound_data.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"
#include "sound/win32_sound.h"

namespace {

// Every clip that exists, newest first. Made on first use so that clips built during static start-up find it.
cPointerArray& ClipList() {
    static cPointerArray list;
    return list;
}

// Null when no clip is current. MakeProjectCurrent is the one place that points it at a clip; it
// and the clip's mIsCurrent are changed together, and Activate trusts the state only when both
// agree.
cMultiProject* gCurrentClip = nullptr;

// The clip's turns of the main loop and of the idle list: its pending full update, the stencil animation and its
// pending overlay redraws are carried out there.
void ClipMainLoopTurn(void* clip) {
    RunClipMainLoopStep(static_cast<cMultiProject*>(clip));
}

void ClipIdleTurn(void* clip) {
    RunClipIdleStep(static_cast<cMultiProject*>(clip));
}

// The shared work images, all of the current clip's size.
cRGBABlock* gCurrentImage = nullptr;
cRGBABlock* gSavedCurrentImage = nullptr;
cRGBABlock* gSpareImage = nullptr;
cMask16Block* gCoverageBuffer = nullptr;
// The two stencil masks are not allocated by the clip switch. They arrive through SetStencilMasks
// and are deleted with the other shared images, so they must come from new.
cMask8Block* gStencilMask = nullptr;
cMask8Block* gStencilWorkMask = nullptr;

// Read by the clip constructor for the first layer, so a change made through LayerDefaults()
// affects clips created afterwards and leaves existing layers alone.
cLayerDefaults gLayerDefaults;
bool gSuppressAutomaticViews = false;

constexpr int32_t kTextUntitledClip = 28720;
// Empty exposure-sheet source records a new clip starts with.
constexpr size_t kXSheetSourceRecords = 16;
constexpr int32_t kTextNoSpareImage = 1420;
constexpr uint32_t kToolContextSwitch = 7;
constexpr uint32_t kToolContextFieldsChanging = 65551;
constexpr uint32_t kToolContextFieldsChanged = 15;
constexpr uint32_t kToolContextSpareImage = 5;
constexpr int32_t kPanelEventClipChanged = 12;
constexpr int32_t kPanelEventDeactivating = 125;
constexpr int32_t kPanelEventRefresh = 126;
constexpr uint32_t kViewEventFieldDisplay = 0x80000;
using nEditConstants::kDisplayFieldView1;
using nEditConstants::kDisplayFieldView2;

// The pointers must be nulled as well as deleted, because MakeProjectCurrent allocates an image
// only where its pointer is null.
void DeleteSharedImages() {
    delete gCurrentImage;
    delete gSavedCurrentImage;
    delete gSpareImage;
    delete gCoverageBuffer;
    delete gStencilMask;
    delete gStencilWorkMask;
    gCurrentImage = nullptr;
    gSavedCurrentImage = nullptr;
    gSpareImage = nullptr;
    gCoverageBuffer = nullptr;
    gStencilMask = nullptr;
    gStencilWorkMask = nullptr;
}

// The two overloads give NewSharedImage one question to ask of either kind of block, although the
// blocks name their storage check differently.
bool HasStorage(const cRGBABlock* image) {
    return image->HasPixels();
}

bool HasStorage(const cMask16Block* mask) {
    return mask->HasSamples();
}

// A zero-filled clip-sized image that has pixels, or null (nothing is kept of a failed one).
template <class tImage> tImage* NewSharedImage(int32_t width, int32_t height) {
    // The nothrow new reports only a failure to get the object itself. The pixel storage can fail
    // separately and leave an object without pixels, so that is checked as well.
    tImage* image = new (std::nothrow) tImage(width, height, 1);
    if (image != nullptr && !HasStorage(image)) {
        delete image;
        image = nullptr;
    }
    return image;
}

// Field view flags of the display: field order 1 maps display mode 1 to view 1 and 2 to view 2, order 2 the other
// way round; anything else shows no field view.
uint32_t FieldDisplayFlags(int32_t fieldOrder, int32_t displayMode) {
    if ((fieldOrder == 1 && displayMode == 1) || (fieldOrder == 2 && displayMode == 2)) {
        return kDisplayFieldView1;
    }
    if ((fieldOrder == 1 && displayMode == 2) || (fieldOrder == 2 && displayMode == 1)) {
        return kDisplayFieldView2;
    }
    return 0;
}

using nBase::nUserInteraction::cWaitCursor;

} // namespace

// ---- Construction and destruction -------------------------------------------------------------------------------

cMultiProject::cMultiProject(int32_t width, int32_t height, const cWString& name, double frameRate, double pixelAspect,
                             int32_t fieldOrder, int32_t startFrame, cDocument* document)
    : mDocument(document), mId(NextUniqueNumber()), mName(name), mWidth(width), mHeight(height),
      mStartFrame(startFrame), mPixelAspect(pixelAspect), mFieldOrder(fieldOrder) {
    (void)frameRate; // the document's
    if (mName.IsEmpty()) {
        mName = nBase::nUserInteraction::LocalizedText(kTextUntitledClip);
    }
    mColorGroups = new cLayerColorGroups(cLayerColorGroups::kOwnerClip);
    mGuidelines = nGuidelines::Hooks().CreateList(this);
    // A clip made while another is current takes over its background, light table and layer colour
    // groups. Of the background flags only the mode bits are carried over; the other bits stay as
    // the new clip has them.
    if (cMultiProject* current = gCurrentClip) {
        mBackgroundColor1 = current->mBackgroundColor1;
        mBackgroundColor2 = current->mBackgroundColor2;
        mBackgroundFlags = current->mBackgroundFlags & kBackgroundModeMask;
        mLightTableMode = current->mLightTableMode;
        *mColorGroups = *current->mColorGroups;
    }
    // At this point the clip has no layers and is not in the clip list yet, so the proxy's
    // creation cannot depend on either.
    mProxy = CreateClipProxy(this);
    // Without memory for the mixer the clip is still made, only without a mixer or a player. The
    // audio methods therefore check for a null mixer.
    mAudioMixer = new (std::nothrow) nSound::cTrackMixer();
    if (mAudioMixer != nullptr) {
        mAudioPlayer = nPlayback::Hooks().CreateSoundPlayer(mAudioMixer);
    }
    mXSheetSources.reserve(kXSheetSourceRecords);
    // Inserting at the front keeps the newest clip first, which also makes a search by name prefer
    // the newest of several clips with the same name.
    ClipList().InsertAt(0, this);
    nClipInfo::WriteCreationInfo(mInformation);

    // The first layer: a Sequence with the layer defaults.
    cLayer* layer = new (std::nothrow) cLayer(this, width, height, cLayer::kTypeSequence);
    // If the layer cannot be allocated the clip exists with no layers and a null mCurrentLayer,
    // which is why the frame range and mark searches test for it.
    if (layer != nullptr) {
        InsertLayerAfter(this, nullptr, layer);
        mCurrentLayer = layer;
        layer->SetAutoBreakInstance(gLayerDefaults.autoBreakInstance);
        layer->SetAutoCreateInstance(gLayerDefaults.autoCreateInstance);
        layer->mColorGroup = gLayerDefaults.colorGroup;
        layer->mPreBehaviour = gLayerDefaults.preBehaviour;
        layer->mPostBehaviour = gLayerDefaults.postBehaviour;
        if (gLayerDefaults.lockPosition) {
            layer->mFlags |= cLayer::kFlagLockPosition;
        }
    }

    if (width > 0 && height > 0) {
        // Tiles are 64 pixels wide and high, and a partial tile at the edge counts as a whole one.
        // A 1920 x 1080 clip gets 1983 / 64 = 30 across and 1143 / 64 = 17 down, so 510 bytes, all
        // starting at zero.
        mTilesAcross = (width + 63) / 64;
        mTilesDown = (height + 63) / 64;
        mDirtyTiles = new (std::nothrow) uint8_t[size_t(mTilesAcross) * size_t(mTilesDown)]();
        // The counts go back to zero so that they never describe an array that does not exist.
        if (mDirtyTiles == nullptr) {
            mTilesAcross = 0;
            mTilesDown = 0;
        }
    }
    // The callbacks carry this clip as their argument, and the destructor must remove them with
    // the same function and argument pair. They are added once the layer and the tiles are in
    // place.
    nToolkit::Hooks().AddMainLoopCallback(&ClipMainLoopTurn, this);
    nToolkit::Hooks().AddIdleCallback(&ClipIdleTurn, this);
    nMainWindow::Hooks().RequestMainMenuRefresh();
    // The settings written are those of the new clip, not of the current one; the very first clip,
    // made with no current clip, skips this.
    if (gCurrentClip != nullptr) {
        SaveSettings();
    }
}

cMultiProject::~cMultiProject() {
    cWaitCursor wait;
    // The callbacks go first, so that no main loop or idle turn can run on a clip that is partly
    // taken down.
    nToolkit::Hooks().RemoveMainLoopCallback(&ClipMainLoopTurn, this);
    nToolkit::Hooks().RemoveIdleCallback(&ClipIdleTurn, this);
    // Close tests this flag, so a Close that arrives from one of the hooks called below returns
    // without deleting the clip a second time.
    mBeingDestroyed = 1;
    // The capture device's thread writes into the clip: the capture ends, and its last frame function returns,
    // before anything of the clip goes.
    StopVideoCapture();
    // The timeline keeps views and strips bound to the clip: they let go while the clip is still whole.
    nTimeline::Hooks().ForgetClip(this);
    // The clip's blending stack holds stored tiles of its layers: it goes first.
    ReleaseLayerBlendingStack(this);
    delete mVideoOutput;
    mVideoOutput = nullptr;
    delete mDrawingRecorder;
    mDrawingRecorder = nullptr;
    // A clip destroyed while current leaves no current clip behind rather than a dangling one.
    if (gCurrentClip == this) {
        gCurrentClip = nullptr;
    }
    // Every view is detached and told to close, so no active or pointer view is left pointing at it.
    while (cIntrusiveNode* node = mViews.Head()) {
        // The loop takes the head again on each pass, so it ends only because DetachView takes the
        // view off the list.
        cClipView* view = static_cast<cClipView*>(node);
        // A view that is bound to another clip is not closed here. It is unlinked and its links
        // are cleared, so that it keeps no pointers into this clip's list.
        if (view->mClip != this) {
            mViews.Unlink(node);
            node->previous = nullptr;
            node->next = nullptr;
            continue;
        }
        DetachView(view, cClipView::kCloseClipDestroyed);
    }
    if (mVideoIdleRegistered != 0)
        nToolkit::Hooks().RemoveIdleCallback(&cMultiProject::DeliverVideoFrame, this);
    delete mVideoFrame;
    mVideoFrame = nullptr;
    delete mStencil;
    mStencil = nullptr;
    delete mXSheetState;
    mXSheetState = nullptr;
    delete mStoredSpareImage;
    mStoredSpareImage = nullptr;
    // The player was created on the mixer and its sound thread may read from it, so the player
    // must be deleted first.
    delete mAudioPlayer;
    mAudioPlayer = nullptr;
    // The mixer is the clip's own (SetTrackMixer hands it over); it goes with the clip.
    delete mAudioMixer;
    mAudioMixer = nullptr;
    delete mProxy;
    mProxy = nullptr;

    // Each layer is unlinked before it is deleted, so that the list never holds a dead node and
    // the next FirstLayer() returns the following layer. The colour groups are deleted after the
    // layers that refer to them.
    while (cLayer* layer = FirstLayer()) {
        mLayers.Unlink(layer);
        --mLayerCount;
        delete layer;
    }
    mCurrentLayer = nullptr;
    delete[] mDirtyTiles;
    mDirtyTiles = nullptr;
    delete mThumbnail;
    mThumbnail = nullptr;
    delete mColorGroups;
    mColorGroups = nullptr;
    if (mGuidelines != nullptr) {
        // The list was created through the hooks, so it goes back through them instead of being
        // deleted directly.
        nGuidelines::Hooks().DeleteList(mGuidelines);
        mGuidelines = nullptr;
    }

    // Until here the clip can still be found by id or name, so hooks called earlier in the
    // destructor can look it up.
    ClipList().Remove(this);
    // A document that holds the clip lets go of it.
    for (int32_t i = 0; i < CountOpenDocuments(); ++i) {
        // All open documents are asked, not only mDocument, so that another storyboard holding the
        // clip does not keep a dangling pointer.
        if (auto* storyboard = dynamic_cast<cStoryboard*>(GetOpenDocument(i))) {
            storyboard->ForgetClip(this);
        }
    }
    nMainWindow::Hooks().RequestMainMenuRefresh();
}

// Returns 1 in every case, also for a null clip or one already being destroyed. A current clip is
// deactivated while it is still whole, because Deactivate stops its audio, saves its settings and
// copies out the spare image, which the destructor does not do. The pointer is invalid afterwards.
int32_t cMultiProject::Close(cMultiProject* clip) {
    if (clip == nullptr || clip->mBeingDestroyed != 0) {
        return 1;
    }
    if (clip->mIsCurrent != 0) {
        clip->Deactivate();
    }
    delete clip;
    return 1;
}

// ---- The clip switch --------------------------------------------------------------------------------------------

cMultiProject* GetCurrentProject() {
    return gCurrentClip;
}

const cPointerArray& GetClipList() {
    return ClipList();
}

cMultiProject* FindProjectById(uint32_t id) {
    const cPointerArray& list = ClipList();
    for (int32_t i = 0; i < list.Count(); ++i) {
        cMultiProject* clip = static_cast<cMultiProject*>(list[i]);
        if (clip->mId == id) {
            return clip;
        }
    }
    return nullptr;
}

// Ignores case. With includeCurrent the current clip wins over any other clip of the same name;
// without it the current clip is passed over, which suits a check whether another clip already
// uses a name.
cMultiProject* FindProjectByName(const cWString& name, bool includeCurrent) {
    if (includeCurrent && gCurrentClip != nullptr && gCurrentClip->mName.EqualsNoCase(name)) {
        return gCurrentClip;
    }
    const cPointerArray& list = ClipList();
    for (int32_t i = 0; i < list.Count(); ++i) {
        cMultiProject* clip = static_cast<cMultiProject*>(list[i]);
        if (clip == gCurrentClip && !includeCurrent) {
            continue;
        }
        if (clip->mName.EqualsNoCase(name)) {
            return clip;
        }
    }
    return nullptr;
}

namespace {

// Takes a failed switch back: the clip that was being made current is current no more, and the previous clip (when
// there was one) becomes current again.
uint32_t AbandonSwitch(cMultiProject* clip, cMultiProject* previous) {
    nBase::nUserInteraction::WarningDefault();
    clip->mIsCurrent = 0;
    // Must be null before the previous clip is activated: the nested switch then sees no clip to
    // deactivate and does not save state for the one that failed. If that nested switch fails too,
    // its own previous clip is null, so the retry stops there instead of going back and forth.
    gCurrentClip = nullptr;
    if (previous != nullptr) {
        previous->Activate();
    }
    return 0;
}

} // namespace

// Returns 1 if the clip is already current, its id after a switch, and 0 for an unknown id or a
// failed switch. Callers can rely on zero against nonzero, not on the value being the id.
uint32_t MakeProjectCurrent(uint32_t id) {
    if (gCurrentClip != nullptr && gCurrentClip->mId == id) {
        return 1;
    }
    // An id that names no clip changes nothing: the current clip stays current.
    cMultiProject* clip = FindProjectById(id);
    if (clip == nullptr) {
        return 0;
    }
    cWaitCursor wait;
    // The active view belongs to the current clip: the switch lets go of it first.
    SetActiveView(nullptr);
    cMultiProject* previous = gCurrentClip;
    if (previous != nullptr) {
        // This has to come before the shared images are touched. Deactivate saves the current
        // image for undo and copies the spare image, and both still hold the old clip's pixels in
        // the old clip's size.
        previous->Deactivate();
    }

    if (cStoryboard* storyboard = clip->GetStoryboard()) {
        SetCurrentStoryboard(storyboard);
    }
    // The size of the current image stands for all shared images, which are made and deleted as a
    // set. Between two clips of equal size the buffers are kept and no allocation is needed.
    if (gCurrentImage == nullptr || gCurrentImage->Width() != clip->mWidth ||
        gCurrentImage->Height() != clip->mHeight) {
        DeleteSharedImages();
    }
    // The clip becomes current before its images are filled, because LoadCurrentImageBuffer and
    // RefreshCurrentImage take no clip argument and have to find it through the current clip.
    gCurrentClip = clip;
    clip->mIsCurrent = 1;

    // Whatever was allocated before a later failure stays in place. AbandonSwitch activates the
    // previous clip, whose own size test deletes the set when the current image is missing or has
    // the wrong size.
    if (gCoverageBuffer == nullptr &&
        (gCoverageBuffer = NewSharedImage<cMask16Block>(clip->mWidth, clip->mHeight)) == nullptr) {
        return AbandonSwitch(clip, previous);
    }
    if (gCurrentImage == nullptr &&
        (gCurrentImage = NewSharedImage<cRGBABlock>(clip->mWidth, clip->mHeight)) == nullptr) {
        return AbandonSwitch(clip, previous);
    }
    // A missing spare image is not fatal, unlike the other buffers: the user is warned and the
    // switch goes on, with the stored copy still kept in the clip.
    if (clip->mStoredSpareImage != nullptr) {
        if (gSpareImage == nullptr) {
            gSpareImage = NewSharedImage<cRGBABlock>(clip->mWidth, clip->mHeight);
        }
        if (gSpareImage == nullptr) {
            nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTextNoSpareImage));
        } else {
            clip->mStoredSpareImage->GetImage(gSpareImage, 0);
        }
    }
    if (gSavedCurrentImage == nullptr &&
        (gSavedCurrentImage = NewSharedImage<cRGBABlock>(clip->mWidth, clip->mHeight)) == nullptr) {
        return AbandonSwitch(clip, previous);
    }

    nMainWindow::Hooks().UpdateMainTitle();
    nMainWindow::Hooks().RequestMainMenuRefresh();
    nTools::Hooks().RebuildPaperMask(clip->mWidth, clip->mHeight);
    LoadCurrentImageBuffer();
    if (RefreshCurrentImage(false) == 0) {
        return AbandonSwitch(clip, previous);
    }

    // The bounds are the last valid coordinates, not the size: a 1920 x 1080 clip gives 1919 and
    // 1079.
    nScripting::Hooks().ResetPluginClipBounds(clip->mWidth - 1, clip->mHeight - 1);
    nMainWindow::Hooks().RefreshClipPanel();
    if (previous != nullptr) {
        nPlayback::Hooks().RefreshRemoteControl(clip);
    }
    nTools::Hooks().RebindPaintContext();
    nToolkit::Hooks().NotifyPanels(kPanelEventClipChanged);
    NotifyViews(clip, cClipView::kEventBecameCurrent, 0);

    // Views that follow the current clip (the external display) move over from the previous clip.
    if (previous != nullptr) {
        for (cIntrusiveNode* node = previous->mViews.Head(); node != nullptr;) {
            // The next node is read before the view is moved, since appending it to the other
            // clip's list rewrites its links. Without this the loop would go on in the wrong list.
            cIntrusiveNode* next = node->next;
            cClipView* view = static_cast<cClipView*>(node);
            if ((view->mEventMask & cClipView::kEventFollowsCurrent) != 0) {
                previous->mViews.Unlink(view);
                // The view is bound to the new clip before it is notified and redrawn, so that
                // both steps already work on the new clip.
                view->mClip = clip;
                clip->mViews.Append(view);
                view->Notify(cClipView::kEventFollowsCurrent, 0);
                view->RedrawAll();
            }
            node = next;
        }
    }

    nPlayback::Hooks().RefreshVideoGrab(clip, false);
    nMainWindow::Hooks().SetFieldDisplayFlags(FieldDisplayFlags(clip->mFieldOrder, clip->mFieldDisplayMode));
    nMainWindow::Hooks().NotifyActiveAnimPanel(clip->mCurrentFrame);
    nTools::Hooks().RefreshToolPanelDisplay();
    nComposition::Hooks().UpdateAll(clip);
    clip->mRedrawPending = 1;
    nTools::Hooks().ToolContextChanged(kToolContextSwitch);
    nMainWindow::Hooks().RefreshProxyProgress();
    clip->LoadEffectStack();
    nMainWindow::Hooks().RefreshClipPanel();
    nToolkit::Hooks().NotifyPanels(kPanelEventRefresh);
    nMainWindow::Hooks().RequestMainMenuRefresh();
    clip->LoadSettings(true, nullptr);
    RefreshToolState(nullptr, -1);
    nScripting::Hooks().ClipMadeCurrent();
    return clip->mId;
}

bool cMultiProject::Activate() {
    if (mIsCurrent != 0 && gCurrentClip == this) {
        return true;
    }
    const bool switched = MakeProjectCurrent(mId) != 0;
    nPlayback::Hooks().RefreshRemoteControl(this);
    return switched;
}

void cMultiProject::ReleaseBlendingCaches() {
    ReleaseLayerBlendingStack(this);
}

// Does nothing for a clip that is not current. It saves what lives outside the clip, namely the
// settings and the content of the shared images, and leaves the images themselves for the next
// switch to reuse or delete.
void cMultiProject::Deactivate() {
    if (gCurrentClip != this) {
        return;
    }
    nToolkit::Hooks().NotifyPanels(kPanelEventDeactivating);
    ResetSettings();
    SaveSettings();
    nPlayback::Hooks().StopClipAudio(this);
    nTools::Hooks().ToolContextChanged(kToolContextSwitch);
    nTools::Hooks().EndShapeGesture();
    SaveCurrentImageForUndo();
    NotifyViews(this, cClipView::kEventDeactivated, 0);
    StoreSpareImage();
    nPlayback::Hooks().RefreshVideoGrab(this, true);
    // Cleared last, because the steps above need the clip to be current; StoreSpareImage, for one,
    // returns at once otherwise.
    mIsCurrent = 0;
    gCurrentClip = nullptr;
}

// ---- Shared work images -----------------------------------------------------------------------------------------

cRGBABlock* GetCurrentImage() {
    return gCurrentImage;
}

cRGBABlock* GetSavedCurrentImage() {
    return gSavedCurrentImage;
}

cRGBABlock* GetSpareImage() {
    return gSpareImage;
}

// Makes the spare image on first use in the current clip's size. The result can still be null,
// either with no current clip or when memory runs out.
cRGBABlock* EnsureSpareImage() {
    if (gSpareImage == nullptr && gCurrentClip != nullptr)
        gSpareImage = NewSharedImage<cRGBABlock>(gCurrentClip->mWidth, gCurrentClip->mHeight);
    return gSpareImage;
}

// Takes ownership of the image; null just drops the present one. Passing the image already in use
// must return early, or it would be deleted and then kept as a dangling pointer.
void ReplaceSpareImage(cRGBABlock* image) {
    if (image == gSpareImage)
        return;
    delete gSpareImage;
    gSpareImage = image;
}

cMask16Block* GetCoverageBuffer() {
    return gCoverageBuffer;
}

cMask8Block* GetStencilMask() {
    return gStencilMask;
}

cMask8Block* GetStencilWorkMask() {
    return gStencilWorkMask;
}

// The masks being replaced are not deleted here, so the caller has to deal with the old pair. The
// new pair belongs to the shared images and goes with them at the next change of size.
void SetStencilMasks(cMask8Block* mask, cMask8Block* workMask) {
    gStencilMask = mask;
    gStencilWorkMask = workMask;
}

// Copies the shared spare image into the clip, so that MakeProjectCurrent can bring it back later.
// An existing stored copy is left as it is; DiscardStoredSpareImage clears it so that a new one
// can be taken.
void cMultiProject::StoreSpareImage() {
    if (gCurrentClip != this || gSpareImage == nullptr || mStoredSpareImage != nullptr) {
        return;
    }
    cImageList* list = new (std::nothrow) cImageList("", mWidth, mHeight, mPixelAspect);
    if (list == nullptr) {
        return;
    }
    // A copy that could not be stored is not kept: an empty stored image would replace the spare image later.
    if (list->InsertImage(gSpareImage, 0) == 0) {
        delete list;
        return;
    }
    mStoredSpareImage = list;
}

// Deletes only the copy stored in the clip and leaves the shared spare image alone. The tools are
// told both before and after, so that they can react on either side of the change.
void DiscardStoredSpareImage() {
    cMultiProject* clip = gCurrentClip;
    if (clip == nullptr) {
        return;
    }
    nTools::Hooks().ToolContextChanged(kToolContextSpareImage);
    delete clip->mStoredSpareImage;
    clip->mStoredSpareImage = nullptr;
    nTools::Hooks().ToolContextChanged(kToolContextSpareImage);
}

// ---- Clip settings and queries ----------------------------------------------------------------------------------

cLayer* cMultiProject::FirstLayer() const {
    return static_cast<cLayer*>(mLayers.Head());
}

cLayer* cMultiProject::LastLayer() const {
    return static_cast<cLayer*>(mLayers.Tail());
}

// Returns the clip's own array, which the next call empties and refills, so callers must not hold
// on to its contents across calls. Index order is the order of the layer list.
cPointerArray& cMultiProject::RebuildLayerArray() {
    mLayerArray.RemoveAt(0, mLayerArray.Count());
    for (cLayer* layer = FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next)) {
        mLayerArray.Append(layer);
    }
    return mLayerArray;
}

int32_t cMultiProject::GetFirstFrame() const {
    if (mCurrentLayer == nullptr) {
        return 0;
    }
    if (mAllLayersDisplay == 0) {
        // The range always includes frame 0, so the result is never positive: a layer starting at
        // 5 gives 0, one starting at -12 gives -12. With only the current layer displayed, its
        // hidden flag plays no part.
        return mCurrentLayer->mFirstFrame <= 0 ? mCurrentLayer->mFirstFrame : 0;
    }
    int32_t first = 0;
    for (cLayer* layer = FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next)) {
        // Hidden layers do not widen the range. Visible layers starting at -3 and 8 with a hidden
        // one at -20 give -3.
        if ((layer->mFlags & cLayer::kFlagHidden) == 0) {
            first = std::min(first, layer->mFirstFrame);
        }
    }
    return first;
}

// The counterpart of GetFirstFrame, never below 0: visible layers ending at 40 and 95 give 95, and
// a layer ending at -2 gives 0.
int32_t cMultiProject::GetLastFrame() const {
    if (mCurrentLayer == nullptr) {
        return 0;
    }
    if (mAllLayersDisplay == 0) {
        return std::max(mCurrentLayer->mLastFrame, 0);
    }
    int32_t last = 0;
    for (cLayer* layer = FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next)) {
        if ((layer->mFlags & cLayer::kFlagHidden) == 0) {
            last = std::max(last, layer->mLastFrame);
        }
    }
    return last;
}

int32_t cMultiProject::GetStartFrame() const {
    if (cStoryboard* storyboard = GetStoryboard()) {
        return storyboard->GetStartFrame();
    }
    return mStartFrame;
}

// Both copies get the value HoldStartFrame returns, not the argument. The storyboard's is the one
// GetStartFrame reports while there is a storyboard; the clip's own serves when there is none.
void cMultiProject::SetStartFrame(int32_t startFrame) {
    const int32_t value = HoldStartFrame(startFrame);
    mStartFrame = value;
    if (cStoryboard* storyboard = GetStoryboard()) {
        storyboard->SetStartFrame(value);
    }
}

uint8_t cMultiProject::GetLayerGroupFlag(const cLayer* layer) const {
    return layer != nullptr && mColorGroups->GetFlag(layer->mColorGroup) ? 1 : 0;
}

// Exposure sheet and video layers count as locked whatever their flags say, and so does a layer
// whose colour group has its flag set. A null layer is not unlocked.
bool cMultiProject::IsLayerUnlocked(const cLayer* layer) const {
    return layer != nullptr && (layer->mFlags & cLayer::kFlagLocked) == 0 && layer->mType != cLayer::kTypeXSheet &&
           layer->mType != cLayer::kTypeVideo && GetLayerGroupFlag(layer) == 0;
}

bool cMultiProject::IsCurrentLayerUnlocked() const {
    return IsLayerUnlocked(mCurrentLayer);
}

bool cMultiProject::IsLayerEditableAt(const cMultiProject* clip, const cLayer* layer, int32_t frame) {
    if (clip == nullptr || layer == nullptr || !clip->IsLayerUnlocked(layer) || layer->IsOutside(frame)) {
        return false;
    }
    // A hidden layer is refused only while all layers are displayed. When the current layer is
    // displayed alone, it can be edited even though it is flagged hidden.
    return !((layer->mFlags & cLayer::kFlagHidden) != 0 && clip->mAllLayersDisplay != 0);
}

bool cMultiProject::IsCurrentImageEditable() const {
    return IsLayerEditableAt(this, mCurrentLayer, mCurrentFrame);
}

void cMultiProject::SetPixelAspect(double aspect) {
    // Any change is stored, a NaN included.
    if (!(aspect == mPixelAspect)) {
        mPixelAspect = aspect;
    }
}

// A check of the exact type first: the general cast costs more than an undo push, which asks twice per push.
cStoryboard* cMultiProject::GetStoryboard() const {
    // The null test must come first, since typeid on a dereferenced null pointer throws. A class
    // derived from cStoryboard fails the exact comparison and is still found by the cast below,
    // which also turns a null document into null.
    if (mDocument != nullptr && typeid(*mDocument) == typeid(cStoryboard))
        return static_cast<cStoryboard*>(mDocument);
    return dynamic_cast<cStoryboard*>(mDocument);
}

cUndoHistory* cMultiProject::GetUndoHistory() const {
    return mDocument != nullptr ? mDocument->GetUndoHistory() : nullptr;
}

int64_t cMultiProject::EstimateMemory() const {
    int64_t total = 0;
    for (cLayer* layer = FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next)) {
        total += layer->GetMemorySize();
    }
    // Adds a sixteenth on top of the layers' own figures: 1600 bytes become 1700.
    return total + total / 16;
}

void cMultiProject::SetXSheetColumnWidth(int32_t width) {
    mXSheetColumnWidth = std::max(60, width);
}

void cMultiProject::SetFieldDisplay(int32_t mode) {
    if (mode == mFieldDisplayMode) {
        return;
    }
    nTools::Hooks().ToolContextChanged(kToolContextFieldsChanging);
    mFieldDisplayMode = mode;
    // For a clip that is not current only the mode is remembered; MakeProjectCurrent applies it to
    // the main window when the clip becomes current.
    if (gCurrentClip == this) {
        nMainWindow::Hooks().SetFieldDisplayFlags(FieldDisplayFlags(mFieldOrder, mode));
        nPlayback::Hooks().RefreshRemoteControl(this);
    }
    NotifyViews(this, kViewEventFieldDisplay, 0);
    nTools::Hooks().ToolContextChanged(kToolContextFieldsChanged);
}

// Takes ownership and deletes the old proxy. Handing in the proxy already held changes nothing,
// which keeps it from being deleted while in use.
void cMultiProject::SetProxy(cProxyClip* proxy) {
    if (proxy != mProxy) {
        delete mProxy;
        mProxy = proxy;
    }
}

void cMultiProject::InvalidateProxy() {
    if (mProxy != nullptr) {
        mProxy->Invalidate();
    }
    if (cStoryboard* storyboard = GetStoryboard()) {
        storyboard->GetProxyThread()->Rescan();
    }
}

void RebuildAllProxies(bool force) {
    const cPointerArray& clips = ClipList();
    for (int32_t i = 0; i < clips.Count(); ++i) {
        auto* clip = static_cast<cMultiProject*>(clips[i]);
        // Without force, a proxy is kept only if proxy rendering is enabled and the proxy is not a
        // cProxyClipRT.
        if (force || dynamic_cast<cProxyClipRT*>(clip->mProxy) != nullptr || IsProxyRenderingEnabled() == 0) {
            delete clip->mProxy;
            clip->mProxy = CreateClipProxy(clip);
        }
    }
    // A second pass, so that every clip already has its final proxy when the first storyboard is
    // told to rescan. Kept proxies are invalidated too.
    for (int32_t i = 0; i < clips.Count(); ++i) {
        static_cast<cMultiProject*>(clips[i])->InvalidateProxy();
    }
    nMainWindow::Hooks().RefreshProxyProgress();
}

// ---- Document, sound, video output and settings -----------------------------------------------------------------

cRemoteControl* cMultiProject::GetRemoteControl() const {
    cStoryboard* storyboard = GetStoryboard();
    return storyboard != nullptr ? storyboard->GetRemoteControl() : nullptr;
}

cRGBABlock* cMultiProject::GetDisplayBuffer() const {
    cStoryboard* storyboard = GetStoryboard();
    return storyboard != nullptr ? storyboard->GetDisplayBuffer(mWidth, mHeight) : nullptr;
}

bool cMultiProject::HasAudioTracks() const {
    return mAudioMixer != nullptr && mAudioMixer->CountTracks() > 0;
}

// Returns 0 on success or one of the kAudio codes. The sound data comes with a reference that must
// be given up on each failure path: directly while there is no track, and through the track's
// deletion once there is one.
int32_t cMultiProject::AddAudioTrack(nSound::cSoundSource* source, double start) {
    nSound::cDataCache* data = nPlayback::Hooks().GetSoundDataCache(source, false);
    if (data == nullptr) {
        return kAudioNoData;
    }
    if (data->GetChannelCount() == 0) {
        data->Release();
        return kAudioBadSamples;
    }
    // Without a mixer there is nowhere to add the track.
    auto* track = mAudioMixer != nullptr ? new (std::nothrow) nSound::cTrackSimple(data) : nullptr;
    // No fade: the envelope spans the sound as the new track reads it.
    auto* envelope = track != nullptr ? new (std::nothrow) nSound::cEnvelopeSimple(
                                            track->GetSoundStart(), track->GetSoundStart(), track->GetSoundEnd(),
                                            track->GetSoundEnd())
                                      : nullptr;
    // Covers both failures in one test, since an envelope is only attempted when the track exists.
    if (envelope == nullptr) {
        if (track != nullptr) {
            delete track; // releases the data
        } else {
            data->Release();
        }
        return kAudioNoTrack;
    }
    // The envelope and the start time are set before the mixer gets the track, so it never plays
    // one that is half set up.
    track->SetEnvelope(envelope);
    track->SetStartTime(start);
    mAudioMixer->AddTrack(track);
    return 0;
}

void cMultiProject::SetTrackMixer(nSound::cTrackMixer* mixer) {
    // The player lets the old mixer go (its sound thread stops) before the mixer is deleted.
    if (mAudioPlayer != nullptr) {
        mAudioPlayer->SetMixer(mixer);
    }
    // Setting the mixer the clip already has must not delete it, as the player has just been given
    // it again.
    if (mixer != mAudioMixer) {
        delete mAudioMixer;
        mAudioMixer = mixer;
    }
}

// Created on first request and owned by the clip, whose destructor deletes it. If creation yields
// null, the caller gets null and the next call tries again.
nVideoDevice::cVideoOutFeed* cMultiProject::GetVideoOutput() {
    if (mVideoOutput == nullptr) {
        mVideoOutput = nVideoDevice::Hooks().CreateVideoOutFeed(this);
    }
    return mVideoOutput;
}

cDrawingRecorder* cMultiProject::GetDrawingRecorder() {
    if (mDrawingRecorder == nullptr) {
        mDrawingRecorder = new (std::nothrow) cDrawingRecorder(this);
    }
    return mDrawingRecorder;
}

void cMultiProject::SaveSettings() {
    nClipInfo::SaveClipInformation(*this);
}

void cMultiProject::LoadSettings(bool skipAudio, nSound::cSoundSource* audioSource) {
    nClipInfo::LoadClipInformation(*this, skipAudio, audioSource);
}

// Layers are matched by position, so both clips must hold their layers in the same order. With
// source ids 11, 12, 13 and copy ids 21, 22, 23, a record naming 12 is found at index 1 and
// becomes 22. Records of other types are left alone.
void RemapXSheetLayerSources(cMultiProject* copy, cMultiProject* source) {
    if (copy == nullptr || source == nullptr) {
        return;
    }
    const cPointerArray& copyLayers = copy->RebuildLayerArray();
    const cPointerArray& sourceLayers = source->RebuildLayerArray();
    for (cXSheetSource& record : copy->mXSheetSources) {
        if (record.mType != cXSheetSource::kTypeLayer) {
            continue;
        }
        for (int32_t i = 0; i < sourceLayers.Count(); ++i) {
            if (static_cast<const cLayer*>(sourceLayers[i])->mId == record.mLayerId) {
                // A copy with fewer layers has no counterpart: the source is left as it was.
                if (i < copyLayers.Count()) {
                    record.mLayerId = static_cast<const cLayer*>(copyLayers[i])->mId;
                }
                break;
            }
        }
    }
}

void OpenDefaultView(cMultiProject* clip) {
    if (!gSuppressAutomaticViews && clip != nullptr) {
        nProjectWindow::Hooks().OpenProjectWindow(clip);
    }
}

// ---- Bookmarks --------------------------------------------------------------------------------------------------

void cMultiProject::ShiftMarks(int32_t from, int32_t delta, cValueArray<int32_t>* removed) {
    for (int32_t i = 0; i < mMarks.Count();) {
        // Worked in 64 bits so that adding delta cannot overflow. With from 10 and delta -5, the
        // marks 4, 12, 20 become 4, 15: 4 lies before the range, 12 would land on 7 and is
        // dropped, and 20 moves. The survivors keep their relative order.
        const int64_t mark = mMarks[i];
        if (mark < from) {
            ++i;
            continue;
        }
        const int64_t moved = mark + delta;
        if (moved < from || moved > INT32_MAX) {
            if (removed != nullptr) {
                // The caller gets the frame the mark had before the shift, which is what is needed
                // to put it back.
                removed->Append(int32_t(mark));
            }
            // The index stays where it is, because the next mark has moved into this place.
            mMarks.RemoveRange(i, 1);
        } else {
            mMarks[i] = static_cast<int32_t>(moved);
            ++i;
        }
    }
}

// Looks strictly after the frame, and takes the first hit as the nearest, so the marks have to be
// in ascending order. With marks 5, 10, 20 and frame 10 it gives 20, and GetPreviousMark gives 5.
// On false the output is left unchanged.
bool cMultiProject::GetNextMark(int32_t frame, int32_t& mark) const {
    for (int32_t i = 0; i < mMarks.Count(); ++i) {
        if (mMarks[i] > frame) {
            mark = mMarks[i];
            return true;
        }
    }
    return false;
}

bool cMultiProject::GetPreviousMark(int32_t frame, int32_t& mark) const {
    for (int32_t i = mMarks.Count() - 1; i >= 0; --i) {
        if (mMarks[i] < frame) {
            mark = mMarks[i];
            return true;
        }
    }
    return false;
}

namespace {

// Zero stands for an image without a mark and never matches, not even when listed. An empty list
// accepts any mark.
bool MarkMatches(uint32_t mark, const cValueArray<uint32_t>& marks) {
    if (mark == 0) {
        return false;
    }
    if (marks.Count() == 0) {
        return true;
    }
    for (int32_t i = 0; i < marks.Count(); ++i) {
        if (marks[i] == mark) {
            return true;
        }
    }
    return false;
}

// A zero mark gives an empty list, which MarkMatches reads as any mark. FindNextImageMark and
// FindPreviousImageMark thus search for any marked image when called with 0.
cValueArray<uint32_t> OneMark(uint32_t mark) {
    cValueArray<uint32_t> marks;
    if (mark != 0) {
        marks.Append(mark);
    }
    return marks;
}

} // namespace

bool cMultiProject::FindNextMarkedImage(int32_t frame, int32_t& found, const cValueArray<uint32_t>& marks) const {
    if (mCurrentLayer == nullptr) {
        return false;
    }
    // The counter is 64 bits wide so that starting after the largest frame number, or running up
    // to a last frame equal to it, cannot overflow.
    for (int64_t f = int64_t(frame) + 1; f <= mCurrentLayer->mLastFrame; ++f) {
        if (MarkMatches(mCurrentLayer->GetImageMark(int32_t(f)), marks)) {
            found = int32_t(f);
            return true;
        }
    }
    return false;
}

bool cMultiProject::FindPreviousMarkedImage(int32_t frame, int32_t& found, const cValueArray<uint32_t>& marks) const {
    if (mCurrentLayer == nullptr) {
        return false;
    }
    for (int64_t f = int64_t(frame) - 1; f >= mCurrentLayer->mFirstFrame; --f) {
        if (MarkMatches(mCurrentLayer->GetImageMark(int32_t(f)), marks)) {
            found = int32_t(f);
            return true;
        }
    }
    return false;
}

bool cMultiProject::FindNextImageMark(int32_t frame, int32_t& found, uint32_t mark) const {
    return FindNextMarkedImage(frame, found, OneMark(mark));
}

bool cMultiProject::FindPreviousImageMark(int32_t frame, int32_t& found, uint32_t mark) const {
    return FindPreviousMarkedImage(frame, found, OneMark(mark));
}

// ---- Frame numbers ----------------------------------------------------------------------------------------------

namespace {

// The current clip's frame rate: its document's; 30 for a clip outside a storyboard or without a current clip.
double CurrentFrameRate() {
    cMultiProject* clip = gCurrentClip;
    cStoryboard* storyboard = clip != nullptr ? clip->GetStoryboard() : nullptr;
    return storyboard != nullptr ? storyboard->GetFrameRate() : 30.0;
}

} // namespace

void SetDisplayMode(int32_t mode) {
    // The display is reduced to two states, 1 and everything else. A mode other than 0 or 1 never
    // equals either and so works as a toggle.
    const int32_t current = GetFrameDisplayMode() == 1 ? 1 : 0;
    if (mode == current) {
        return;
    }
    if (mode == 1 || mode == 0) {
        SetFrameDisplayMode(mode);
        nEffectStackPanel::Hooks().SetTimeCodeDisplay(mode == 1);
    } else {
        // A toggle leaves the parameter editors on plain numbers whatever the new display is.
        SetFrameDisplayMode(current == 1 ? 0 : 1);
        nEffectStackPanel::Hooks().SetTimeCodeDisplay(false);
    }
    if (gCurrentClip != nullptr) {
        nPlayback::Hooks().RefreshRemoteControl(gCurrentClip);
    }
    nEffectStackPanel::Hooks().Refresh();
}

std::string FormatFrameNumber(int32_t frame) {
    // The shown number counts from the start frame: frame 24 in a clip starting at 100 is shown as
    // 124. The sum is made in 64 bits and then clamped, so extreme values stop at the limit
    // instead of wrapping round.
    const int64_t number = int64_t(frame) + (gCurrentClip != nullptr ? gCurrentClip->GetStartFrame() : 0);
    char buffer[256] = {};
    FormatFrameNarrow(buffer, sizeof(buffer), int32_t(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX)),
                      CurrentFrameRate(), GetFrameDisplayMode());
    return std::string(buffer);
}

// Formats the number exactly as given; unlike FormatFrameNumber it does not add the start frame.
cWString FormatFrameLabel(int32_t frame) {
    return FormatFrameMode(frame, CurrentFrameRate(), GetFrameDisplayMode());
}

// ---- Program-wide settings --------------------------------------------------------------------------------------

void RefreshToolState(void* caller, int32_t previousType) {
    (void)caller;
    nMainWindow::Hooks().RefreshLayerTypePanel();
    nTools::Hooks().AdaptToolToLayerType(previousType);
}

cLayerDefaults& LayerDefaults() {
    return gLayerDefaults;
}

// A plain switch and not a counter: one AllowAutomaticViews ends the suppression however many
// times it was requested, so nested use does not work.
void SuppressAutomaticViews() {
    gSuppressAutomaticViews = true;
}

void AllowAutomaticViews() {
    gSuppressAutomaticViews = false;
}

bool AreAutomaticViewsSuppressed() {
    return gSuppressAutomaticViews;
}
