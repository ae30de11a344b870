/*
 * Runs the shared behaviour of a timeline strip: it lays out gadgets in a requester window, keeps
 * scroll and zoom, and turns window events into scrolling. Attach stores the strip as the window's
 * user data, which ForwardEvent reads to route events to HandleEvent until Detach clears it. View
 * changes mostly just set mDirty, and the idle callback registered by the constructor later calls
 * the derived Redraw. Vertical scrolling skips that flag and goes straight to ScrollRowsTo.
 */
#include "timeline/timeline_strip.h"

#include <algorithm>

#include "foundation/geometry.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "timeline/internal/timeline_events.h"

namespace {

constexpr uint32_t kEventStripClose = 101;
using nTimelineEvents::kEventPress;
using nTimelineEvents::kEventPointerMoved;
using nTimelineEvents::kEventRelease;
constexpr uint32_t kEventScrollerMoved = 213;
constexpr uint32_t kEventSliderMoved = 214;
constexpr uint32_t kEventWheel = 260;
using nTimelineEvents::kModifierAlt;
constexpr int32_t kScrollerWidth = 17;

tTimelineScrollHook gScrollTimeline = nullptr;

void RedrawStrip(void* object) {
    static_cast<cTimelineStrip*>(object)->RedrawIfDirty();
}

// The constructor and destructor both build their functor here, so removal names the same function
// and object pair as registration.
cCallbackFunctor IdleFunctor(cTimelineStrip* strip) {
    cCallbackFunctor functor;
    functor.function = RedrawStrip;
    functor.object = strip;
    return functor;
}

int64_t ForwardEvent(cAIRequester* window, uint32_t code, void* event) {
    auto* strip = static_cast<cTimelineStrip*>(cAIRequester::GetUserData(window));
    // User data is null once a strip has detached or been destroyed, so late events pass through
    // unconsumed.
    return strip != nullptr ? strip->HandleEvent(window, code, event) : cTimelineStrip::kNotConsumed;
}

} // namespace

void SetTimelineScrollHook(tTimelineScrollHook hook) {
    gScrollTimeline = hook;
}

cTimelineStrip::cTimelineStrip(bool hasScroller) : mHasScroller(hasScroller ? 1 : 0) {
    AddIdleCallback(IdleFunctor(this), true);
}

cTimelineStrip::~cTimelineStrip() {
    RemoveIdleCallback(IdleFunctor(this));
    if (mWindow != nullptr) {
        // The window may outlive the strip, so its pointer back is cleared; the gadgets are left
        // in place.
        cAIRequester::SetUserData(mWindow, nullptr);
        mWindow = nullptr;
    }
}

void cTimelineStrip::Attach(cMultiProject* owner, cAIRequester* window, int32_t splitX, double horizontalScroll,
                            double pixelsPerFrame) {
    mSplitX = splitX;
    mOwner = owner;
    mWindow = window;
    // Stored inverted, so pixelsPerFrame must not be zero.
    mFramesPerPixel = 1.0 / pixelsPerFrame;
    mHorizontalScroll = horizontalScroll;
    if (window == nullptr) {
        return;
    }
    cAIRequester::SetUserData(window, this);
    window->SetEventCallback(ForwardEvent);
    // Interface units: the toolkit scales gadget rectangles itself.
    const cIntRect inner = window->GetInnerRect();
    // With splitX 100 and inner.x 0, the header covers pixels 0 to 82, the scroller 83 to 99, and
    // the time area starts at 100. Without a scroller the header runs to 99.
    const int32_t headerRight = mHasScroller != 0 ? splitX - kScrollerWidth - 1 : splitX - 1;
    cIntRect header;
    header.Set(inner.x, inner.y, std::max(headerRight - inner.x + 1, 0), inner.height);
    window->AddArea(kHeaderAreaId, header);
    BuildHeaders();
    if (mHasScroller != 0) {
        cIntRect scroller;
        scroller.Set(splitX - kScrollerWidth, inner.y, kScrollerWidth, inner.height);
        window->AddScroller(kScrollerId, scroller, true, 100, 100, 100);
    }
    cIntRect time;
    time.Set(splitX, inner.y, std::max(inner.x + inner.width - splitX, 0), inner.height);
    window->AddArea(kTimeAreaId, time);
    BuildTimeAreas();
    mDirty = 1;
}

void cTimelineStrip::Detach() {
    if (mWindow == nullptr) {
        return;
    }
    mWindow->RemoveGadget(kHeaderAreaId);
    mWindow->RemoveGadget(kScrollerId);
    mWindow->RemoveGadget(kTimeAreaId);
    cAIRequester::SetUserData(mWindow, nullptr);
    mWindow = nullptr;
}

void cTimelineStrip::SetView(cMultiProject* owner, double horizontalScroll, double pixelsPerFrame) {
    mHorizontalScroll = horizontalScroll;
    mFramesPerPixel = 1.0 / pixelsPerFrame;
    if (mWindow != nullptr) {
        cAIRequester* window = mWindow;
        // Window and split are read first because Detach nulls mWindow, which Attach needs again.
        const int32_t splitX = mSplitX;
        Detach();
        Attach(owner, window, splitX, horizontalScroll, pixelsPerFrame);
    }
    mOwner = owner;
    mDirty = 1;
}

void cTimelineStrip::SetHorizontalScroll(double pixels) {
    if (pixels != mHorizontalScroll) {
        mHorizontalScroll = pixels;
        mDirty = 1;
    }
}

// Returns the inverse of its argument: 4 pixels per frame gives 0.25 frames per pixel.
double cTimelineStrip::SetPixelsPerFrame(double pixels) {
    const double framesPerPixel = 1.0 / pixels;
    if (framesPerPixel != mFramesPerPixel) {
        mFramesPerPixel = framesPerPixel;
        mDirty = 1;
    }
    return framesPerPixel;
}

int32_t cTimelineStrip::VisibleHeight() const {
    if (mWindow == nullptr) {
        return 0;
    }
    int32_t width = 0;
    int32_t height = 0;
    mWindow->GetInnerSize(&width, &height);
    return height;
}

void cTimelineStrip::UpdateVerticalScroll() {
    const int32_t visible = VisibleHeight();
    // Content of 500 in a visible 200 allows 0 to 300. The inner max keeps the upper bound at 0
    // when the content is shorter than the view, as std::clamp needs ordered bounds.
    mVerticalScroll = std::clamp(mVerticalScroll, 0, std::max(mContentHeight - visible, 0));
    if (mWindow != nullptr && mHasScroller != 0) {
        mWindow->SetScrollerValues(kScrollerId, mContentHeight, visible, mVerticalScroll);
    }
    ScrollRowsTo(mVerticalScroll);
}

void cTimelineStrip::RedrawIfDirty() {
    if (mDirty == 0) {
        return;
    }
    if (mWindow != nullptr) {
        Redraw();
    }
    // Cleared even when detached; Attach marks the strip dirty again.
    mDirty = 0;
}

int64_t cTimelineStrip::HandleEvent(cAIRequester* window, uint32_t code, void* event) {
    (void)window;
    switch (code) {
    case kEventStripClose:
        Detach();
        return kNotConsumed;
    case kEventPress: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(event);
        if (pointer == nullptr || (pointer->modifiers & kModifierAlt) == 0) {
            return kNotConsumed;
        }
        mPanning = true;
        mPanX = int32_t(pointer->x);
        mPanY = int32_t(pointer->y);
        mPanScroll = mVerticalScroll;
        return kConsumed;
    }
    case kEventPointerMoved:
    case kEventRelease: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(event);
        if (!mPanning || pointer == nullptr) {
            return kNotConsumed;
        }
        const int32_t x = int32_t(pointer->x);
        const int32_t y = int32_t(pointer->y);
        if (gScrollTimeline != nullptr && x != mPanX) {
            // The horizontal step is relative to the previous event, so mPanX advances below.
            gScrollTimeline(mPanX - x, 0);
        }
        mPanX = x;
        // Vertical movement is measured from the press, so mPanY and mPanScroll stay fixed during
        // the drag. Pressing at y 50 with scroll 30 and moving to y 40 gives 40.
        mVerticalScroll = (mPanY - y) + mPanScroll;
        UpdateVerticalScroll();
        // A release first applies its own position, then ends the pan.
        if (code == kEventRelease) {
            mPanning = false;
        }
        return kConsumed;
    }
    case kEventScrollerMoved:
    case kEventSliderMoved: {
        const auto* scroll = static_cast<const cAIScrollEvent*>(event);
        if (scroll == nullptr || scroll->gadget != kScrollerId) {
            return kNotConsumed;
        }
        mVerticalScroll = scroll->valueY;
        // The value came from the scroller itself, so only the rows move and nothing is written
        // back to it.
        ScrollRowsTo(mVerticalScroll);
        return kNotConsumed;
    }
    case kEventWheel: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(event);
        // A positive value scrolls towards the top, 10 pixels per unit: 3 at scroll 50 gives 20. A
        // null event adds nothing but is still consumed.
        mVerticalScroll += -10 * (pointer != nullptr ? pointer->value : 0);
        UpdateVerticalScroll();
        return kConsumed;
    }
    default:
        return kNotConsumed;
    }
}
