#include "app/external_display.h"

#include <new>

#include "config/config_access.h"
#include "document/clip_views.h"
#include "document/multi_project.h"
#include "script/video_out_feed.h"

namespace {

constexpr const char16_t* kRefreshSection = u"DisplayRefresh";
constexpr const char16_t* kRefreshKey = u"Mode";
// The fast bit of the view's flags, handed to the feed in bit 16 of the region flags.
constexpr uint32_t kFastBit = cClipView::kEventDeferred;

class cExternalDisplayView : public cClipView {
public:
    explicit cExternalDisplayView(bool fast) {
        mTypeName = "External Display";
        mEventMask = cClipView::kMaskExternalDisplay | (fast ? kFastBit : 0);
    }
    void RedrawRegion(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags) override {
        SendVideoRegion(x, y, width, height, flags | FastFlag());
    }
    void SetPixel(int32_t x, int32_t y, uint32_t flags) override { SendVideoPoint(x, y, flags | FastFlag()); }
    void Refresh() override { SendWhole(); }
    void Close(int32_t reason) override;

    uint32_t FastFlag() const { return (mEventMask & kFastBit) << 16; }
    // A new picture follows: the outputs are cleared and the whole clip goes.
    void SendWhole() {
        ClearVideoListeners();
        if (mClip != nullptr)
            SendVideoRegion(0, 0, mClip->mWidth, mClip->mHeight, FastFlag());
    }
};

cExternalDisplayView* gView = nullptr;

void cExternalDisplayView::Close(int32_t) {
    // The clip lets the view go (it is destroyed or the program quits): the record is freed.
    if (gView == this)
        gView = nullptr;
    delete this;
}

bool StoredFast() {
    return GetConfigString(kRefreshSection, kRefreshKey, u"full") == cWString(u"fast");
}

} // namespace

int32_t OpenExternalDisplay() {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || gView != nullptr)
        return gView != nullptr ? 1 : 0;
    auto* view = new (std::nothrow) cExternalDisplayView(StoredFast());
    if (view == nullptr)
        return 0;
    view->mClip = clip;
    view->SendWhole();
    AttachView(view, true);
    gView = view;
    return 1;
}

void SetDisplayRefreshFull(bool full) {
    if (gView != nullptr) {
        FlushAllPendingRects();
        gView->SendWhole();
        if (full)
            gView->mEventMask &= ~kFastBit;
        else
            gView->mEventMask |= kFastBit;
    }
    SetConfigString(kRefreshSection, kRefreshKey, full ? u"full" : u"fast");
}

bool IsDisplayRefreshFull() {
    return !StoredFast();
}
