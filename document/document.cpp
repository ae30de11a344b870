#include "document/document.h"

#include <new>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "image/rgba_block.h"

namespace {

cPointerArray& OpenDocuments() {
    static cPointerArray documents;
    return documents;
}

cStoryboard* gCurrentStoryboard = nullptr;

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

} // namespace

cDocument::cDocument() {
    OpenDocuments().InsertAt(0, this);
}

cDocument::~cDocument() {
    OpenDocuments().Remove(this);
}

cStoryboard::cStoryboard(int32_t width, int32_t height, double frameRate, double pixelAspectRatio, int32_t fieldOrder,
                         int32_t startFrame)
    : mWidth(width), mHeight(height), mFrameRate(frameRate > 0.0 ? frameRate : 30.0),
      mPixelAspectRatio(pixelAspectRatio), mFieldOrder(fieldOrder), mStartFrame(startFrame),
      mUndoHistory(new cUndoHistory(width, height)), mRemoteControl(new cRemoteControl(this)),
      mProxyThread(new cProxyStoryboard(this)) {}

cStoryboard::~cStoryboard() {
    // The clips go first: a current clip deactivates through the document's history.
    while (mClips.Count() > 0) {
        auto* clip = static_cast<cMultiProject*>(mClips.Last());
        cMultiProject::Close(clip); // leaves the list through ForgetClip
        if (mClips.Count() > 0 && mClips.Last() == clip) {
            mClips.PopLast();
        }
    }
    if (gCurrentStoryboard == this) {
        gCurrentStoryboard = nullptr;
    }
    delete mProxyThread;
    delete mRemoteControl;
    delete mDisplayBuffer;
    delete mUndoHistory;
}

void cStoryboard::Activate() {
    cMultiProject* clip = mCurrentClip != nullptr ? mCurrentClip : GetClip(0);
    if (gCurrentStoryboard == this && (clip == nullptr || clip == GetCurrentProject())) {
        return;
    }
    gCurrentStoryboard = this;
    if (clip != nullptr && clip->Activate()) {
        mCurrentClip = clip;
    }
}

cRGBABlock* cStoryboard::GetDisplayBuffer(int32_t width, int32_t height) {
    if (mDisplayBuffer != nullptr && (mDisplayBuffer->Width() != width || mDisplayBuffer->Height() != height)) {
        delete mDisplayBuffer;
        mDisplayBuffer = nullptr;
    }
    if (mDisplayBuffer == nullptr && width > 0 && height > 0) {
        mDisplayBuffer = new (std::nothrow) cRGBABlock(width, height);
        if (mDisplayBuffer != nullptr && !mDisplayBuffer->HasPixels()) {
            delete mDisplayBuffer;
            mDisplayBuffer = nullptr;
        }
    }
    return mDisplayBuffer;
}

void cStoryboard::AddClip(cMultiProject* clip) {
    if (clip != nullptr && mClips.IndexOf(clip) < 0) {
        mClips.Append(clip);
    }
}

void cStoryboard::ForgetClip(cMultiProject* clip) {
    mClips.Remove(clip);
    if (mCurrentClip == clip) {
        mCurrentClip = nullptr;
    }
}

cMultiProject* cStoryboard::GetClip(int32_t index) const {
    return index >= 0 && index < mClips.Count() ? static_cast<cMultiProject*>(mClips[index]) : nullptr;
}

int32_t CountOpenDocuments() {
    return OpenDocuments().Count();
}

cDocument* GetOpenDocument(int32_t index) {
    if (index < 0 || index >= OpenDocuments().Count())
        return nullptr;
    return static_cast<cDocument*>(OpenDocuments()[index]);
}

cStoryboard* GetCurrentStoryboard() {
    return gCurrentStoryboard;
}

void SetCurrentStoryboard(cStoryboard* storyboard) {
    gCurrentStoryboard = storyboard;
}

void ActivateNextDocument() {
    ActivateOpenDocument(1);
}

void ActivatePreviousDocument() {
    ActivateOpenDocument(-1);
}

cMultiProject* CreateProjectDocument(int32_t width, int32_t height, const cWString& name, double frameRate,
                                     double pixelAspect, int32_t fieldOrder, int32_t startFrame) {
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    auto* storyboard = new (std::nothrow) cStoryboard(width, height, frameRate, pixelAspect, fieldOrder, startFrame);
    if (storyboard == nullptr) {
        return nullptr;
    }
    auto* clip = new (std::nothrow)
        cMultiProject(width, height, name, frameRate, pixelAspect, fieldOrder, startFrame, storyboard);
    if (clip == nullptr || !clip->HasLayers()) {
        delete clip;
        delete storyboard;
        return nullptr;
    }
    storyboard->AddClip(clip);
    return clip;
}
