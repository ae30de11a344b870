#include "document/proxy_clip.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "document/document.h"
#include "document/frame_composition.h"
#include "document/image_list.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

// ---- on-demand images ----------------------------------------------------------------------------------------------

bool cProxyClip::cProxyImageClip::Draw(cRGBABlock* target) {
    if (target != nullptr && mClip != nullptr)
        ComposeProjectFrame(*target, mClip, mFrame, kComposeWithBackground);
    return true;
}

cProxyClip::cProxyImageClip* cProxyClip::NewImageClip(int32_t frame) {
    if (mClip == nullptr)
        return nullptr;
    for (cLayer* layer = mClip->FirstLayer(); layer != nullptr; layer = GetNextLayer(mClip, layer))
        layer->LoadImageTiles(frame);
    return new (std::nothrow) cProxyImageClip(mClip, mClip->mWidth, mClip->mHeight, frame);
}

int32_t cProxyClip::GetReadyCount() {
    return mClip != nullptr ? mClip->GetLastFrame() : 0;
}

// ---- render jobs ---------------------------------------------------------------------------------------------------

namespace {

// The layers a frame's key counts, in the order the key lists them (top first), with the reversal of each.
template <typename tVisit> void ForEachKeyLayer(cMultiProject* clip, int32_t frame, tVisit visit) {
    const bool allLayers = clip->mAllLayersDisplay != 0;
    for (cLayer* layer = allLayers ? clip->FirstLayer() : clip->mCurrentLayer; layer != nullptr;
         layer = allLayers ? GetNextLayer(clip, layer) : nullptr) {
        if (allLayers && (layer->mFlags & cLayer::kFlagHidden) != 0)
            continue;
        int32_t resolved = 0;
        bool reversed = false;
        if (cLayer::ResolveFrame(clip, layer, frame, &resolved, &reversed))
            visit(layer, resolved, reversed);
    }
}

} // namespace

// One layer's images of the frame, each copied into a one-image list of its own so that later edits of the clip do
// not reach the job.
class cProxyLayerImages {
public:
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
            const int32_t position = source->ResolveLinkIndex(source->FindImageId(reference.mUniqueId));
            if (position >= 0)
                item.uniqueId = source->CopyImageTo(position, item.list, 0);
            mItems.push_back(item);
        }
        return true;
    }

    // The items onto the work image, the last (lowest) first.
    void Compose(cRGBABlock& work) {
        for (auto it = mItems.rbegin(); it != mItems.rend(); ++it) {
            const cItem& item = *it;
            if (item.list->Count() == 0)
                continue;
            const int32_t opacity = int32_t(item.opacity * 256.0);
            const bool sameSize = item.list->Width() == work.Width() && item.list->Height() == work.Height();
            if (sameSize && mFieldFlag == 0) {
                item.list->BlendImage(&work, 0, opacity, item.blendingMode);
                continue;
            }
            cRGBABlock image(item.list->Width(), item.list->Height());
            if (!image.HasPixels() || item.list->GetImage(&image, 0) != 1)
                continue;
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

    bool Init(cMultiProject* clip) {
        const bool allLayers = clip->mAllLayersDisplay != 0;
        std::vector<cProxyLayerImages*> topFirst;
        bool ok = true;
        ForEachKeyLayer(clip, mFrame, [&](cLayer* layer, int32_t resolved, bool reversed) {
            if (!ok)
                return;
            tImageRefList references;
            tLayerStack visited;
            cLayer::CollectImageRefs(layer, resolved, references, visited, layer->mDensity * (1.0 / 255.0));
            auto* images = new (std::nothrow) cProxyLayerImages;
            if (images == nullptr) {
                ok = false;
                return;
            }
            images->mFieldFlag = reversed ? 1 : 0;
            topFirst.push_back(images);
            ok = images->CopyItems(references);
            for (int32_t i = 0; i < references.Count() && allLayers; ++i)
                mErase = mErase || references[i].mBlendingMode == kBlendErase;
        });
        mLayers.assign(topFirst.rbegin(), topFirst.rend());
        return ok;
    }

    // One step: true when the frame was stored (or storing failed) and the job is done.
    bool Step() {
        cMultiProject* clip = mProxy->mClip;
        cRGBABlock* work = mProxy->WorkImage();
        const int32_t layers = int32_t(mLayers.size());
        if (work == nullptr)
            return true;
        if (mStep < 0) {
            clip->FillBackground(*work);
        } else if (mStep < layers) {
            mLayers[size_t(mStep)]->Compose(*work);
        } else if (mStep == layers) {
            if (mErase)
                clip->ApplyBackground(*work, false);
        } else {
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
    cProxyFrameKey mKey;
    int32_t mStep = -1;
    bool mErase = false;
    bool mStored = false;
};

// ---- the rendering proxy -------------------------------------------------------------------------------------------

cProxyClipRender::cProxyClipRender(cMultiProject* clip) : cProxyClip(clip) {
    mFile = new (std::nothrow) cProxyFileJPEG(clip->mWidth, clip->mHeight, clip->mFieldOrder, clip->mPixelAspect);
}

cProxyClipRender::~cProxyClipRender() {
    delete mJob;
    delete mFile;
    delete mOwnWorkImage;
}

cProxyClip* NewProxyClipRender(cMultiProject* clip) {
    auto* proxy = new (std::nothrow) cProxyClipRender(clip);
    if (proxy != nullptr && proxy->File() == nullptr) {
        delete proxy;
        return nullptr;
    }
    return proxy;
}

cRGBABlock* cProxyClipRender::WorkImage() {
    cStoryboard* document = mClip->GetStoryboard();
    cRGBABlock* shared = document != nullptr ? document->GetProxyWorkImage() : nullptr;
    if (shared != nullptr && shared->Width() == mClip->mWidth && shared->Height() == mClip->mHeight)
        return shared;
    if (mOwnWorkImage == nullptr) {
        mOwnWorkImage = new (std::nothrow) cRGBABlock(mClip->mWidth, mClip->mHeight);
        if (mOwnWorkImage != nullptr && !mOwnWorkImage->HasPixels()) {
            delete mOwnWorkImage;
            mOwnWorkImage = nullptr;
        }
    }
    return mOwnWorkImage;
}

void cProxyClipRender::Invalidate() {
    mRestart = 1;
    mComplete = 0;
    mReadyCount = 0;
    if (cStoryboard* document = mClip->GetStoryboard())
        if (cProxyStoryboard* thread = document->GetProxyThread())
            thread->Rescan();
}

void cProxyClipRender::DiscardJob() {
    delete mJob;
    mJob = nullptr;
}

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
        if (mScanPosition > last)
            return;
        mClip->CollectFrameImages(mScanPosition, key);
        const cProxyFrameKey* stored = mFile->GetKey(mScanPosition);
        if (stored == nullptr || !(*stored == key))
            break;
    }
    // A stored frame that shows the same (a held drawing, a cycle) lends its strips: nothing is composed.
    const int32_t count = mFile->GetFrameCount();
    for (int32_t frame = 0; frame < count; ++frame) {
        const cProxyFrameKey* stored = mFile->GetKey(frame);
        if (frame != mScanPosition && stored != nullptr && *stored == key) {
            mFile->CopyFrame(frame, mScanPosition);
            return;
        }
    }
    StartJob(mScanPosition, key);
}

int32_t cProxyClipRender::Step(bool mayStart) {
    if (mComplete != 0 && mRestart == 0)
        return 0;
    if (mJob != nullptr) {
        if (!mJob->Step())
            return 1;
        if (mJob->Stored())
            ++mReadyCount;
        DiscardJob();
        return 2;
    }
    if (mayStart)
        FindNextFrame();
    return 1;
}

bool cProxyClipRender::Build(int32_t frame) {
    DiscardJob();
    cProxyFrameKey key;
    mClip->CollectFrameImages(frame, key);
    const cProxyFrameKey* stored = mFile->GetKey(frame);
    if (stored != nullptr && *stored == key)
        return false;
    if (!StartJob(frame, key))
        return false;
    while (!mJob->Step()) {
    }
    const bool wasStored = mJob->Stored();
    DiscardJob();
    if (wasStored)
        ++mReadyCount;
    return true;
}

cProxyFile::cProxyImage* cProxyClipRender::GetImage(int32_t frame) {
    if (frame < 0)
        return NewImageClip(frame);
    Build(frame);
    return mFile->GetImage(frame);
}

int32_t cProxyClipRender::GetReadyCount() {
    const int32_t last = mClip->GetLastFrame();
    if (mComplete != 0)
        return last + 1;
    if (mReadyCount != 0)
        return mReadyCount;
    int32_t start = 0;
    int32_t count = 0;
    if (mRestart == 0) {
        start = std::max(mScanPosition, 0);
        count = mScanPosition + 1;
    }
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

// ---- the document's proxy work -------------------------------------------------------------------------------------

namespace {

cProxyClip* ProxyOf(cStoryboard::cDrawing* drawing) {
    cMultiProject* content = drawing != nullptr ? drawing->GetContent() : nullptr;
    return content != nullptr ? content->mProxy : nullptr;
}

} // namespace

void cProxyStoryboard::Rescan() {
    nOS::cProcessLockGuard hold(mLock);
    mIdle = 0;
}

void cProxyStoryboard::Resume() {
    if (mActive != 0)
        return;
    nOS::cProcessLockGuard hold(mLock);
    mActive = 1;
}

bool cProxyStoryboard::Pause() {
    if (mActive == 0)
        return false;
    // Taking the lock waits for a step in progress: no step runs once this returns.
    nOS::cProcessLockGuard hold(mLock);
    mActive = 0;
    return true;
}

void cProxyStoryboard::DiscardJobs() {
    if (mIdle != 0 || mDocument == nullptr)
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

bool cProxyStoryboard::RunProxyStep() {
    if (mDocument == nullptr || (IsProxyRenderingEnabled() & 1) == 0)
        return false;
    {
        nOS::cProcessLockGuard hold(mLock);
        if (mActive == 0 || mIdle != 0)
            return false;
        nMainWindow::Hooks().RefreshProxyProgress();
        if (cProxyClip* proxy = ProxyOf(mDocument->GetCurrentDrawing())) {
            if (proxy->Step(mActive != 0) != 0)
                return true;
        }
    }
    for (int32_t i = 0; mActive != 0; ++i) {
        nOS::cProcessLockGuard hold(mLock);
        if (mActive == 0)
            return false;
        cProxyClip* proxy = ProxyOf(mDocument->GetDrawingAt(i));
        if (proxy == nullptr)
            break;
        if (proxy->Step(true) != 0)
            return true;
    }
    nOS::cProcessLockGuard hold(mLock);
    if (mActive != 0)
        mIdle = 1;
    return false;
}

cProxyFile::cProxyImage* cProxyStoryboard::GetClipImage(cMultiProject* clip, int32_t frame) {
    if (clip == nullptr || clip->mProxy == nullptr)
        return nullptr;
    nOS::cProcessLockGuard hold(mLock);
    return clip->mProxy->GetImage(frame);
}

int32_t cProxyStoryboard::BuildClipRange(cMultiProject* clip, int32_t first, int32_t end) {
    if (clip == nullptr || clip->mProxy == nullptr)
        return 1;
    for (int32_t i = std::max(first, 0); i < end; ++i) {
        nOS::cProcessLockGuard hold(mLock);
        clip->mProxy->Build(i);
    }
    nMainWindow::Hooks().RefreshProxyProgress();
    return 1;
}

int32_t cProxyStoryboard::GetReadyCount() {
    if (mDocument == nullptr)
        return 0;
    nOS::cProcessLockGuard hold(mLock);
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
