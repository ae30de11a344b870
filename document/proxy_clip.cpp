/*
 * Builds preview images of a clip's frames ahead of playback and keeps them in a file, together
 * with a key that describes what each frame shows. A scan compares stored keys with fresh ones,
 * copies a stored frame that looks the same or else starts a job, which composes the frame layer
 * by layer and stores it. The document's thread drives these jobs in small steps, the current clip
 * first, while the range builds run whole frames at once. The thread's lock is held around a step,
 * a build or an image request, so these never overlap within a document. A frame that cannot be
 * stored is composed at drawing time.
 */
#include "document/proxy_clip.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <vector>

#include "document/document.h"
#include "document/frame_composition.h"
#include "document/image_data_blender.h"
#include "document/image_list.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "foundation/disk_block_store.h"
#include "foundation/system_info.h"
#include "foundation/user_interaction.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

// ---- on-demand images ----------------------------------------------------------------------------------------------

bool cProxyClip::cProxyImageClip::Draw(cRGBABlock* target) {
    // The composition happens here and not when the object is made, so it shows the clip as it is
    // at drawing time. Without a target or a clip nothing is drawn, and the result is still true.
    if (target != nullptr && mClip != nullptr)
        ComposeProjectFrame(*target, mClip, mFrame, kComposeWithBackground);
    return true;
}

cProxyClip::cProxyImageClip* cProxyClip::NewImageClip(int32_t frame) {
    if (mClip == nullptr)
        return nullptr;
    // The tiles of all layers are loaded in advance, whether or not a layer is visible, so that
    // drawing finds them at hand.
    for (cLayer* layer = mClip->FirstLayer(); layer != nullptr; layer = GetNextLayer(mClip, layer))
        layer->LoadImageTiles(frame);
    return new (std::nothrow) cProxyImageClip(mClip, mClip->mWidth, mClip->mHeight, frame);
}

int32_t cProxyClip::GetReadyCount() {
    // Nothing is built by the plain proxy, so it answers from the length of the clip alone.
    return mClip != nullptr ? mClip->GetLastFrame() : 0;
}

// ---- render jobs ---------------------------------------------------------------------------------------------------

namespace {

// The layers a frame's key counts, in the order the key lists them (top first), with the reversal of each.
template <typename tVisit> void ForEachKeyLayer(cMultiProject* clip, int32_t frame, tVisit visit) {
    // When not all layers are displayed, the walk visits the current layer and ends there, even if
    // that layer is marked hidden.
    const bool allLayers = clip->mAllLayersDisplay != 0;
    for (cLayer* layer = allLayers ? clip->FirstLayer() : clip->mCurrentLayer; layer != nullptr;
         layer = allLayers ? GetNextLayer(clip, layer) : nullptr) {
        if (allLayers && (layer->mFlags & cLayer::kFlagHidden) != 0)
            continue;
        int32_t resolved = 0;
        bool reversed = false;
        // A layer that has nothing to show at this frame is passed over and so does not count.
        if (cLayer::ResolveFrame(clip, layer, frame, &resolved, &reversed))
            visit(layer, resolved, reversed);
    }
}

} // namespace

// One layer's images of the frame, each copied into a one-image list of its own so that later edits of the clip do
// not reach the job.
class cProxyLayerImages {
public:
    // The item is a plain record that holds the list by pointer. Copying an item copies the
    // pointer, and the lists are freed once, by the enclosing object.
    struct cItem {
        cImageList* list = nullptr;
        uint32_t uniqueId = 0;
        double opacity = 1.0;
        uint8_t fieldFlag = 0;
        int32_t blendingMode = 0;
    };

    ~cProxyLayerImages() {
        for (cItem& item : mItems)
            delete item.list;
    }

    // Returns false as soon as a list cannot be allocated. The items copied up to then stay in
    // place and are freed by the destructor.
    bool CopyItems(const tImageRefList& references) {
        for (int32_t i = 0; i < references.Count(); ++i) {
            const cImageRef& reference = references[i];
            cImageList* source = reference.mList;
            cItem item;
            item.opacity = reference.mOpacity;
            item.fieldFlag = reference.mFieldFlag != 0 ? 1 : 0;
            item.blendingMode = reference.mBlendingMode;
            item.list =
                new (std::nothrow) cImageList(source->Name(), source->Width(), source->Height(), source->PixelAspect());
            if (item.list == nullptr)
                return false;
            // The identifier is looked up and links are followed to the position that holds the
            // actual image. If there is none, the new list stays empty and Compose skips it.
            const int32_t position = source->ResolveLinkIndex(source->FindImageId(reference.mUniqueId));
            if (position >= 0)
                item.uniqueId = source->CopyImageTo(position, item.list, 0);
            mItems.push_back(item);
        }
        return true;
    }

    // The items onto the work image, the last (lowest) first. With `pending`, an item that covers the work image as
    // it is goes to the end of that queue instead of being blended now (BlendPending blends the queue, in order, as
    // blending each in turn would); an item that needs more blends the queue first.
    void Compose(cRGBABlock& work, std::vector<cImageBlendLayer>* pending = nullptr) {
        for (auto it = mItems.rbegin(); it != mItems.rend(); ++it) {
            const cItem& item = *it;
            if (item.list->Count() == 0)
                continue;
            // The blending functions count opacity in 256 steps: 1.0 becomes 256 and 0.5 becomes
            // 128.
            const int32_t opacity = int32_t(item.opacity * 256.0);
            const bool sameSize = item.list->Width() == work.Width() && item.list->Height() == work.Height();
            // An image of the same size on a layer that is not reversed needs no scaling and no
            // exchange of fields, so its tiles can be blended directly or queued.
            if (sameSize && mFieldFlag == 0) {
                if (pending != nullptr)
                    pending->push_back(cImageBlendLayer{item.list, 0, opacity, item.blendingMode});
                else
                    item.list->BlendImage(&work, 0, opacity, item.blendingMode);
                continue;
            }
            // Blending depends on the order. What was queued lies below this item and has to reach
            // the work image before it.
            if (pending != nullptr)
                BlendPending(work, *pending);
            cRGBABlock image(item.list->Width(), item.list->Height());
            if (!image.HasPixels() || item.list->GetImage(&image, 0) != 1)
                continue;
            // An image of the same size gets this far only on a reversed layer, so its fields are
            // swapped. For a scaled image the two flags are compared: when both are set, they
            // cancel out and the rows stay where they are.
            const bool swap = sameSize ? mFieldFlag != 0 : item.fieldFlag != mFieldFlag;
            if (!swap) {
                image.BlendScaledTo(0, &work, 0, opacity, item.blendingMode);
                continue;
            }
            // The fields swapped: even source rows onto the odd target rows, odd source rows onto the even ones.
            image.BlendScaledTo(2, &work, 1, opacity, item.blendingMode);
            image.BlendScaledTo(1, &work, 2, opacity, item.blendingMode);
        }
    }

    // Blends the queued items onto the work image together (a row of tiles at a time across all of them, so that
    // the rows stay in the cache from one item to the next) and empties the queue.
    static void BlendPending(cRGBABlock& work, std::vector<cImageBlendLayer>& pending) {
        // The queued entries point to lists owned by the items, so the queue must be blended while
        // those items are still alive.
        if (!pending.empty())
            BlendImageLayers(&work, pending.data(), int32_t(pending.size()));
        pending.clear();
    }

    // Set to 1 when the layer's frame was resolved as reversed, which asks for the two fields to
    // change places.
    uint8_t mFieldFlag = 0;
    std::vector<cItem> mItems;
};

// The composition of one frame, one step at a time.
class cProxyRenderJob {
public:
    cProxyRenderJob(cProxyClipRender* proxy, int32_t frame, const cProxyFrameKey& key)
        : mProxy(proxy), mFrame(frame), mKey(key) {}
    ~cProxyRenderJob() {
        for (cProxyLayerImages* layer : mLayers)
            delete layer;
    }

    // Copies all that the frame needs, so the later steps no longer read the layers. On failure it
    // returns false with the layers gathered so far still attached to the job, whose destructor
    // frees them.
    bool Init(cMultiProject* clip) {
        const bool allLayers = clip->mAllLayersDisplay != 0;
        std::vector<cProxyLayerImages*> topFirst;
        // The walk over the layers cannot be broken off from inside the visitor, so after a
        // failure this flag makes the remaining calls return at once.
        bool ok = true;
        ForEachKeyLayer(clip, mFrame, [&](cLayer* layer, int32_t resolved, bool reversed) {
            if (!ok)
                return;
            tImageRefList references;
            tLayerStack visited;
            // The density runs up to 255 and is brought to the range of an opacity: 255 gives 1.0
            // and 51 gives 0.2.
            cLayer::CollectImageRefs(layer, resolved, references, visited, layer->mDensity * (1.0 / 255.0));
            auto* images = new (std::nothrow) cProxyLayerImages;
            if (images == nullptr) {
                ok = false;
                return;
            }
            images->mFieldFlag = reversed ? 1 : 0;
            // Added before its images are copied, so that it is still freed if the copying fails
            // halfway.
            topFirst.push_back(images);
            ok = images->CopyItems(references);
            // One erasing image anywhere marks the whole frame. With a single layer displayed the
            // mark is never set.
            for (int32_t i = 0; i < references.Count() && allLayers; ++i)
                mErase = mErase || references[i].mBlendingMode == kBlendErase;
        });
        // The key lists the layers from the top, but painting has to begin at the bottom.
        mLayers.assign(topFirst.rbegin(), topFirst.rend());
        return ok;
    }

    // The whole job at once: the same steps, with the layers' images blended together where they can be.
    void Run() {
        // Without a work image nothing is stored, and Stored() goes on answering false.
        cRGBABlock* work = mProxy->WorkImage();
        if (work == nullptr)
            return;
        mProxy->mClip->FillBackground(*work);
        std::vector<cImageBlendLayer> pending;
        for (cProxyLayerImages* layer : mLayers)
            layer->Compose(*work, &pending);
        cProxyLayerImages::BlendPending(*work, pending);
        // The background and the layers are done, so the counter moves to the step after the last
        // layer. With 3 layers it becomes 3: the first Step call handles the erase case and the
        // second stores the frame and ends the loop.
        mStep = int32_t(mLayers.size());
        while (!Step()) {
        }
    }

    // One step: true when the frame was stored (or storing failed) and the job is done.
    bool Step() {
        // The counter runs from -1: background, one step per layer, the erase case, then storing.
        // A frame with 2 layers therefore takes five calls, and only the last returns true.
        cMultiProject* clip = mProxy->mClip;
        cRGBABlock* work = mProxy->WorkImage();
        const int32_t layers = int32_t(mLayers.size());
        // The work image could not be had, so the job ends here without a stored frame instead of
        // being tried forever.
        if (work == nullptr)
            return true;
        if (mStep < 0) {
            clip->FillBackground(*work);
        } else if (mStep < layers) {
            mLayers[size_t(mStep)]->Compose(*work);
        } else if (mStep == layers) {
            // Only a frame with an erasing image gets the background applied again after its
            // layers. For other frames the step passes without effect.
            if (mErase)
                clip->ApplyBackground(*work, false);
        } else {
            // The key goes into the file with the picture. It was taken when the job began, as
            // were the image copies, so the two match even if the clip has been edited since.
            mStored = mProxy->File()->Store(mFrame, *work, mKey);
            return true;
        }
        ++mStep;
        return false;
    }

    int32_t Frame() const { return mFrame; }
    bool Stored() const { return mStored; }

private:
    std::vector<cProxyLayerImages*> mLayers; // bottom first
    cProxyClipRender* mProxy;
    int32_t mFrame;
    // A copy, since the key passed in is a local variable of the caller and the job lives on over
    // many steps.
    cProxyFrameKey mKey;
    int32_t mStep = -1;
    bool mErase = false;
    bool mStored = false;
};

// ---- the rendering proxy -------------------------------------------------------------------------------------------

cProxyClipRender::cProxyClipRender(cMultiProject* clip) : cProxyClip(clip) {
    // The allocation may fail and leave a null file. NewProxyClipRender checks for that, and the
    // other methods rely on the check.
    mFile = new (std::nothrow) cProxyFileJPEG(clip->mWidth, clip->mHeight, clip->mFieldOrder, clip->mPixelAspect);
}

cProxyClipRender::~cProxyClipRender() {
    delete mJob;
    delete mFile;
    delete mOwnWorkImage;
}

// Returns null when either the proxy or its file cannot be allocated, so a proxy obtained here has
// a file.
cProxyClip* NewProxyClipRender(cMultiProject* clip) {
    auto* proxy = new (std::nothrow) cProxyClipRender(clip);
    if (proxy != nullptr && proxy->File() == nullptr) {
        delete proxy;
        return nullptr;
    }
    return proxy;
}

// Clips of the document's size work in one shared image, which saves memory but lets just one
// frame be in progress there at a time. A clip of another size gets its own image at the first
// request, and a failed allocation is tried again at the next.
cRGBABlock* cProxyClipRender::WorkImage() {
    cStoryboard* document = mClip->GetStoryboard();
    cRGBABlock* shared = document != nullptr ? document->GetProxyWorkImage() : nullptr;
    if (shared != nullptr && shared->Width() == mClip->mWidth && shared->Height() == mClip->mHeight)
        return shared;
    if (mOwnWorkImage == nullptr) {
        mOwnWorkImage = new (std::nothrow) cRGBABlock(mClip->mWidth, mClip->mHeight);
        // The object can exist without its pixels when memory is short, and it is then treated
        // like a failed allocation.
        if (mOwnWorkImage != nullptr && !mOwnWorkImage->HasPixels()) {
            delete mOwnWorkImage;
            mOwnWorkImage = nullptr;
        }
    }
    return mOwnWorkImage;
}

// Stored frames are kept. The new scan compares their keys, so frames the edit did not touch need
// no rebuilding.
void cProxyClipRender::Invalidate() {
    mRestart = 1;
    mComplete = 0;
    mReadyCount = 0;
    // The flags above come first, so that a thread leaving its idle state finds the clip already
    // marked for another scan.
    if (cStoryboard* document = mClip->GetStoryboard())
        if (cProxyStoryboard* thread = document->GetProxyThread())
            thread->Rescan();
}

void cProxyClipRender::DiscardJob() {
    delete mJob;
    mJob = nullptr;
}

// The job is attached to the proxy only after its images were copied in full, so mJob is either
// null or ready to step.
bool cProxyClipRender::StartJob(int32_t frame, const cProxyFrameKey& key) {
    DiscardJob();
    auto* job = new (std::nothrow) cProxyRenderJob(this, frame, key);
    if (job == nullptr || !job->Init(mClip)) {
        delete job;
        return false;
    }
    mJob = job;
    return true;
}

void cProxyClipRender::FindNextFrame() {
    const int32_t last = mClip->GetLastFrame();
    // The scan has reached the end of the clip. A restart asked for in the meantime sends it back
    // to -1, from where the next frame looked at is 0; otherwise the clip is complete.
    if (mScanPosition >= last) {
        if (mRestart == 0) {
            mComplete = 1;
            return;
        }
        mRestart = 0;
        mScanPosition = -1;
    }
    cProxyFrameKey key;
    for (;;) {
        ++mScanPosition;
        // Leaves the position just past the last frame, so the next call takes the branch above
        // and settles whether the clip is complete.
        if (mScanPosition > last)
            return;
        mClip->CollectFrameImages(mScanPosition, key);
        const cProxyFrameKey* stored = mFile->GetKey(mScanPosition);
        // Frames whose stored key still matches are passed over in this loop at the cost of a
        // comparison. It stops at the first one that is missing or out of date.
        if (stored == nullptr || !(*stored == key))
            break;
    }
    // A stored frame that shows the same (a held drawing, a cycle) lends its strips: nothing is composed.
    const int32_t count = mFile->GetFrameCount();
    for (int32_t frame = 0; frame < count; ++frame) {
        const cProxyFrameKey* stored = mFile->GetKey(frame);
        // The frame itself is left out, as its own entry is the one to be replaced.
        if (frame != mScanPosition && stored != nullptr && *stored == key) {
            mFile->CopyFrame(frame, mScanPosition);
            return;
        }
    }
    StartJob(mScanPosition, key);
}

// Returns 0 when there is nothing to do, 2 when a job has just ended and 1 otherwise. With
// `mayStart` false a job in progress is carried on, but no new frame is looked for.
int32_t cProxyClipRender::Step(bool mayStart) {
    if (mComplete != 0 && mRestart == 0)
        return 0;
    if (mJob != nullptr) {
        if (!mJob->Step())
            return 1;
        // A job can end without storing its frame, and such a frame does not count as ready.
        if (mJob->Stored())
            ++mReadyCount;
        DiscardJob();
        return 2;
    }
    if (mayStart)
        FindNextFrame();
    return 1;
}

// Brings one frame up to date in a single call. True means that a job was run, even if storing
// failed; false means that the frame was already current or the job could not be set up.
bool cProxyClipRender::Build(int32_t frame) {
    // The job in progress has a half-finished picture in the work image, which the build below
    // would paint over.
    DiscardJob();
    cProxyFrameKey key;
    mClip->CollectFrameImages(frame, key);
    const cProxyFrameKey* stored = mFile->GetKey(frame);
    if (stored != nullptr && *stored == key)
        return false;
    if (!StartJob(frame, key))
        return false;
    mJob->Run();
    const bool wasStored = mJob->Stored();
    DiscardJob();
    if (wasStored)
        ++mReadyCount;
    return true;
}

cProxyFile::cProxyImage* cProxyClipRender::GetImage(int32_t frame) {
    // A negative frame has no place in the file and goes straight to the image composed on demand.
    if (frame < 0)
        return NewImageClip(frame);
    // The result is of no use here, as false also covers a frame that was already stored. The
    // lookup that follows decides.
    Build(frame);
    if (cProxyFile::cProxyImage* stored = mFile->GetImage(frame))
        return stored;
    // A frame that could not be stored (no room in the disk map, no coder) is composed when drawn rather than lost:
    // playback would otherwise skip it and show nothing.
    return NewImageClip(frame);
}

int32_t cProxyClipRender::GetReadyCount() {
    const int32_t last = mClip->GetLastFrame();
    if (mComplete != 0)
        return last + 1;
    // The counted value is kept until Invalidate clears it and is raised by one for each frame
    // stored, which spares repeated comparisons.
    if (mReadyCount != 0)
        return mReadyCount;
    int32_t start = 0;
    int32_t count = 0;
    // Frames the current scan has passed are taken as ready without comparing them. With a restart
    // pending that no longer holds, so the estimate begins at frame 0.
    if (mRestart == 0) {
        start = std::max(mScanPosition, 0);
        count = mScanPosition + 1;
    }
    // Long clips are sampled, because collecting a key for every frame would be slow. For a last
    // frame of 500 and a start of 0 the step is 10, and each matching sample counts for 10 frames.
    const int32_t step = last - start <= 50 ? 1 : (last - start) / 50;
    cProxyFrameKey key;
    for (int32_t s = start; s <= last; s += step) {
        const cProxyFrameKey* stored = mFile->GetKey(s);
        if (stored == nullptr)
            continue;
        mClip->CollectFrameImages(s, key);
        if (*stored == key)
            count += step;
    }
    mReadyCount = std::min(count, last);
    return count;
}

// ---- the document's proxy thread ----------------------------------------------------------------------------------

namespace {

constexpr uint32_t kTextBuildingPreviews = 9530532;

// False at first, so no proxy thread starts before AllowProxyThreads(true) has been called.
std::atomic<bool> gThreadsAllowed{false};

// Accepts a null drawing and a drawing without content, and answers null for both, so callers need
// a single check.
cProxyClip* ProxyOf(cStoryboard::cDrawing* drawing) {
    cMultiProject* content = drawing != nullptr ? drawing->GetContent() : nullptr;
    return content != nullptr ? content->mProxy : nullptr;
}

// 2 when the document's playback plays the current clip alone, else 0 (also without a controller).
int32_t PlayScopeOf(const cStoryboard* document) {
    const cRemoteControl* remote = document->GetRemoteControl();
    return remote != nullptr ? nPlayback::RemoteControlHooks().GetPlayScope(remote) : 0;
}

// The progress bar of the synchronous builds: made at once, shown with the first frame built, its position set
// when a second has passed since the last setting (the first built frame sets it at once).
class cBuildGauge {
public:
    explicit cBuildGauge(int32_t total) {
        // Without a bar the build still runs. Built then returns true throughout, so it cannot be
        // cancelled.
        if (nBase::nUserInteraction::CreateProgressBar(mBar) != nullptr) {
            mBar->SetTitle(nBase::nUserInteraction::LocalizedText(kTextBuildingPreviews));
            mBar->SetTotal(total);
        }
    }
    ~cBuildGauge() {
        if (mBar != nullptr) {
            // A bar that never showed, because no frame had to be built, is deleted without being
            // hidden.
            if (mShown)
                mBar->Hide();
            delete mBar;
        }
    }
    // The gauge owns its bar, and a copy would delete it a second time.
    cBuildGauge(const cBuildGauge&) = delete;
    cBuildGauge& operator=(const cBuildGauge&) = delete;

    // A frame was built at the position: false when the user cancelled.
    bool Built(int32_t position) {
        if (mBar == nullptr)
            return true;
        if (!mShown) {
            mBar->Show();
            mShown = true;
        }
        const double now = nOS::GetMonotonicTime();
        // With frames built 0.3 seconds apart, the first sets the position and the next to do so
        // is the fourth one after it, at 1.2 seconds.
        if (mUpdated && now - mLastUpdate <= 1.0)
            return true;
        mUpdated = true;
        mLastUpdate = now;
        // Setting the position is also what reports a cancel, so the user's wish is noticed at the
        // next update and not at every frame.
        return !mBar->SetPosition(position);
    }

private:
    nBase::nUserInteraction::cProgressBarInterface* mBar = nullptr;
    bool mShown = false;
    bool mUpdated = false;
    double mLastUpdate = 0.0;
};

} // namespace

void AllowProxyThreads(bool allowed) {
    // The flag changes before the threads are stopped, so that Resume does not start one again
    // behind the loop.
    gThreadsAllowed.store(allowed);
    // Allowing threads starts none of them; that is left to Resume.
    if (allowed)
        return;
    cPointerArray& documents = GetOpenProjects();
    for (int32_t i = 0; i < documents.Count(); ++i) {
        if (cProxyStoryboard* thread = static_cast<cStoryboard*>(documents[i])->GetProxyThread())
            thread->StopIfRunning();
    }
}

bool AreProxyThreadsAllowed() {
    return gThreadsAllowed.load();
}

cProxyStoryboard::cProxyStoryboard(cStoryboard* document)
    : nOS::cThread(cWString(u"cProxyStoryboard")), mDocument(document) {}

cProxyStoryboard::~cProxyStoryboard() {
    // The wake ends Run at its next turn; Stop waits for it, so no step outlives the document's clips.
    Wake();
    StopIfRunning();
    mDocument = nullptr;
}

void cProxyStoryboard::Signal() {
    // Passing through the mutex orders the change before a waiter's next look at it: none misses the notice.
    { std::lock_guard<std::mutex> hold(mSignalMutex); }
    mSignal.notify_all();
}

void cProxyStoryboard::Run() {
    int32_t housekeeping = 0;
    while (!IsStopRequested() && !IsWakeRequested()) {
        // While paused or minimised the thread does no work at all, not even for the disk map, and
        // looks again every 20 milliseconds.
        if (mActive.load() == 0 || nMainWindow::Hooks().IsMinimised()) {
            nOS::Sleep(20);
            continue;
        }
        if ((IsProxyRenderingEnabled() & 1) != 0 && mIdle.load() == 0) {
            const bool worked = RunProxyStep();
            if (worked)
                mSteps.fetch_add(1);
            // Given after a turn without work too, since that turn may have set the idle flag
            // others are waiting for.
            Signal();
            // After some work, or when paused in the middle, the loop begins again with a short
            // rest. Only a turn that found nothing to build goes on to the disk map.
            if (worked || (mActive.load() == 0 && mIdle.load() == 0)) {
                nOS::Sleep(10);
                continue;
            }
        }
        // No proxy work: the disk map writes its changed blocks back a step at a time.
        if (cDiskMap::BackgroundStep(false)) {
            // Writing back goes on without a pause for 16 steps and then rests for 10
            // milliseconds.
            if (++housekeeping % 16 == 0)
                nOS::Sleep(10);
        } else {
            nOS::Sleep(20);
        }
    }
    Signal();
}

bool cProxyStoryboard::WaitUntilIdle(double seconds) {
    std::unique_lock<std::mutex> hold(mSignalMutex);
    // The wait also ends when the thread stops or is paused, as the idle state might then never
    // come. The return value tells that apart from success.
    mSignal.wait_for(hold, std::chrono::duration<double>(seconds),
                     [this] { return mIdle.load() != 0 || !IsRunning() || mActive.load() == 0; });
    return mIdle.load() != 0;
}

bool cProxyStoryboard::WaitForSteps(int64_t count, double seconds) {
    std::unique_lock<std::mutex> hold(mSignalMutex);
    mSignal.wait_for(hold, std::chrono::duration<double>(seconds), [this, count] {
        // `count` is compared with the running total of steps and not with those made since this
        // call, so a caller adds the current total to the number it wants.
        return mSteps.load() >= count || mIdle.load() != 0 || !IsRunning() || mActive.load() == 0;
    });
    return mSteps.load() >= count;
}

void cProxyStoryboard::Rescan() {
    // The flag is set at the end of a step that runs under the same lock, so taking it here keeps
    // the two changes apart.
    nOS::cProcessLockGuard hold(mLock);
    mIdle = 0;
}

void cProxyStoryboard::Resume() {
    // Nothing to do when already active, provided the thread runs or is not allowed to run.
    if (mActive.load() != 0 && (IsRunning() || !AreProxyThreadsAllowed()))
        return;
    nOS::cProcessLockGuard hold(mLock);
    if (AreProxyThreadsAllowed() && !IsRunning())
        Start();
    // Set even when threads are not allowed, so the state is right for a later call that may start
    // one.
    mActive = 1;
}

bool cProxyStoryboard::Pause() {
    // False tells the caller that the thread was already paused, so that it need not resume what
    // it did not stop.
    if (mActive.load() == 0)
        return false;
    // Taking the lock waits for a step in progress: no step runs once this returns.
    {
        nOS::cProcessLockGuard hold(mLock);
        mActive = 0;
    }
    // Waiters also give up on a pause, and this makes them look again.
    Signal();
    return true;
}

void cProxyStoryboard::DiscardJobs() {
    if (mIdle.load() != 0 || mDocument == nullptr)
        return;
    nOS::cProcessLockGuard hold(mLock);
    for (int32_t i = 0;; ++i) {
        cStoryboard::cDrawing* drawing = mDocument->GetDrawingAt(i);
        if (drawing == nullptr)
            break;
        if (cProxyClip* proxy = ProxyOf(drawing))
            proxy->DiscardJob();
    }
}

// Does at most one step and reports whether there was one. The current clip is served first, then
// the clips in storyboard order, and the idle flag is set once none of them has work left.
bool cProxyStoryboard::RunProxyStep() {
    if (mDocument == nullptr || (IsProxyRenderingEnabled() & 1) == 0)
        return false;
    {
        nOS::cProcessLockGuard hold(mLock);
        // Looked at again under the lock, since a pause may have come in between the thread's own
        // check and this point.
        if (mActive.load() == 0 || mIdle.load() != 0)
            return false;
        nMainWindow::Hooks().RefreshProxyProgress();
        if (cStoryboard::cDrawing* current = mDocument->GetCurrentDrawing()) {
            if (cProxyClip* proxy = ProxyOf(current); proxy != nullptr && proxy->Step(mActive.load() != 0) != 0)
                return true;
            // Playback of the current clip alone needs no other clip's proxies.
            if (PlayScopeOf(mDocument) == 2) {
                // Going idle here leaves the other clips unbuilt until Rescan clears the flag.
                mIdle = 1;
                return false;
            }
        }
    }
    for (int32_t i = 0; mActive.load() != 0; ++i) {
        // Taken anew for each clip, so that a caller waiting for an image or a pause gets its turn
        // between two clips.
        nOS::cProcessLockGuard hold(mLock);
        if (mActive.load() == 0)
            return false;
        cProxyClip* proxy = ProxyOf(mDocument->GetDrawingAt(i));
        if (proxy == nullptr)
            break;
        if (proxy->Step(true) != 0)
            return true;
    }
    nOS::cProcessLockGuard hold(mLock);
    // The loop also ends when a pause arrives. In that case clips may be left over, and the thread
    // must not be marked idle.
    if (mActive.load() != 0)
        mIdle = 1;
    return false;
}

cProxyFile::cProxyImage* cProxyStoryboard::GetClipImage(cMultiProject* clip, int32_t frame) {
    // An image request waits here for a step in progress, as both may use the same work image and
    // file.
    nOS::cProcessLockGuard hold(mLock);
    if (clip == nullptr || clip->mProxy == nullptr)
        return nullptr;
    return clip->mProxy->GetImage(frame);
}

cProxyFile::cProxyImage* cProxyStoryboard::GetStoryboardImage(int32_t storyboardFrame) {
    nOS::cProcessLockGuard hold(mLock);
    if (mDocument == nullptr)
        return nullptr;
    cStoryboard::cDrawing* drawing = mDocument->GetDrawingAtFrame(storyboardFrame);
    cProxyClip* proxy = ProxyOf(drawing);
    if (proxy == nullptr)
        return nullptr;
    // Turns a storyboard frame into one of the clip. For a drawing at position 100 with its mark
    // in at 5, storyboard frame 103 is clip frame 103 + 5 - 100 = 8.
    return proxy->GetImage(storyboardFrame + drawing->GetMarkInFrame() - drawing->GetStoryboardPosition());
}

// Builds the frames from `first` up to but not including `end`. It returns 0 only when the user
// cancelled, and 1 also when there is no proxy to build with.
int32_t cProxyStoryboard::BuildClipRange(cMultiProject* clip, int32_t first, int32_t end) {
    if (clip == nullptr || clip->mProxy == nullptr)
        return 1;
    const int32_t start = std::max(first, 0);
    cBuildGauge gauge(end - first);
    for (int32_t i = start; i < end; ++i) {
        bool built = false;
        {
            // Held for one frame at a time and released before the gauge is updated, so the lock
            // is not kept while the progress bar is served.
            nOS::cProcessLockGuard hold(mLock);
            built = clip->mProxy->Build(i);
        }
        // Frames that were already up to date do not touch the gauge, so a range with nothing to
        // build shows no progress bar.
        if (built && !gauge.Built(i - start))
            return 0;
    }
    nMainWindow::Hooks().RefreshProxyProgress();
    return 1;
}

bool cProxyStoryboard::BuildStoryboardRange(int32_t first, int32_t end) {
    // The idle flag is taken as the sign that nothing is left to build, which skips the comparison
    // of all keys.
    if (mIdle.load() != 0 || mDocument == nullptr)
        return true;
    // Half-finished jobs of clips that share the document's work image would have their picture
    // painted over by the builds below.
    DiscardJobs();
    cBuildGauge gauge(end - first);
    for (int32_t i = first; i < end; ++i) {
        bool built = false;
        {
            nOS::cProcessLockGuard hold(mLock);
            cStoryboard::cDrawing* drawing = mDocument->GetDrawingAtFrame(i);
            cProxyClip* proxy = ProxyOf(drawing);
            // A frame without a drawing or proxy is passed over. Leaving the block this way
            // releases the lock as well.
            if (proxy == nullptr)
                continue;
            built = proxy->Build(i + drawing->GetMarkInFrame() - drawing->GetStoryboardPosition());
        }
        if (built && !gauge.Built(i - first))
            return false;
    }
    nMainWindow::Hooks().RefreshProxyProgress();
    return true;
}

int32_t cProxyStoryboard::GetReadyCount() {
    if (mDocument == nullptr)
        return 0;
    nOS::cProcessLockGuard hold(mLock);
    // When the current clip plays alone its own count is what matters; otherwise the counts of all
    // the drawings are added up.
    if (PlayScopeOf(mDocument) == 2) {
        cProxyClip* proxy = ProxyOf(mDocument->GetCurrentDrawing());
        return proxy != nullptr ? proxy->GetReadyCount() : 0;
    }
    int32_t sum = 0;
    for (int32_t i = 0;; ++i) {
        cStoryboard::cDrawing* drawing = mDocument->GetDrawingAt(i);
        if (drawing == nullptr)
            break;
        if (cProxyClip* proxy = ProxyOf(drawing))
            sum += proxy->GetReadyCount();
    }
    return sum;
}
