#pragma once
#include <cstdint>

class cAIRequester;
class cMultiProject;

// A horizontal band of the clip panel that shows something laid out in time under the layer rows, scrolled and
// zoomed with them: a header column on the left (gadget 2), an optional vertical scroller (3) and the time area
// (4). The base keeps the geometry and the view, converts pixels and frames, pans on Alt-drags, scrolls on the
// wheel and redraws from an idle callback once it was marked dirty. Concrete strips build the content.
class cTimelineStrip {
public:
    static constexpr int32_t kHeaderAreaId = 2;
    static constexpr int32_t kScrollerId = 3;
    static constexpr int32_t kTimeAreaId = 4;
    static constexpr int64_t kNotConsumed = 1;
    static constexpr int64_t kConsumed = 42;

    explicit cTimelineStrip(bool hasScroller);
    virtual ~cTimelineStrip();
    cTimelineStrip(const cTimelineStrip&) = delete;
    cTimelineStrip& operator=(const cTimelineStrip&) = delete;

    // Heights the host may give the strip, interface units.
    virtual int32_t GetMinimumHeight() const { return 20; }
    virtual int32_t GetMaximumHeight() const { return 200; }
    virtual cMultiProject* GetOwner() const { return mOwner; }
    virtual void SetOwner(cMultiProject* owner) { mOwner = owner; }
    virtual void Attach(cMultiProject* owner, cAIRequester* window, int32_t splitX, double horizontalScroll,
                        double pixelsPerFrame);
    virtual void Detach();
    virtual void SetView(cMultiProject* owner, double horizontalScroll, double pixelsPerFrame);
    virtual void SetHorizontalScroll(double pixels);
    virtual double SetPixelsPerFrame(double pixels);
    virtual int64_t HandleEvent(cAIRequester* window, uint32_t code, void* event);
    virtual void ScrollRowsTo(int32_t verticalScroll) = 0;
    // Builds the header column's content and answers the content height in pixels (also stored).
    virtual int32_t BuildHeaders() = 0;
    virtual void BuildTimeAreas() = 0;
    virtual void Redraw() = 0;

    // The fractional frame at a pixel of the time area, and the pixel where a frame starts.
    double FrameAtPixel(double x) const { return (x + mHorizontalScroll) * mFramesPerPixel; }
    double PixelOfFrame(double frame) const { return frame / mFramesPerPixel - mHorizontalScroll; }

    // Bounds the vertical scroll to the content, updates the scroller and positions the rows.
    void UpdateVerticalScroll();
    // The idle redraw: an attached dirty strip redraws; the flag is cleared.
    void RedrawIfDirty();

    cMultiProject* mOwner = nullptr;
    cAIRequester* mWindow = nullptr;
    int32_t mHeaderAreaId = kHeaderAreaId;
    int32_t mTimeAreaId = kTimeAreaId;
    int32_t mContentHeight = 0;
    int32_t mVerticalScroll = 0;
    uint8_t mHasScroller = 0;
    int32_t mSplitX = 100;
    double mHorizontalScroll = 0.0;
    double mFramesPerPixel = 8.0;
    uint8_t mDirty = 0;

private:
    int32_t VisibleHeight() const;

    bool mPanning = false;
    int32_t mPanX = 0;
    int32_t mPanY = 0;
    int32_t mPanScroll = 0;
};

// The clip panel's scroll of the whole timeline by (dx, dy) pixels, which a pan in a strip asks for. The clip panel
// installs it; until then a pan moves only the strip's own rows.
using tTimelineScrollHook = void (*)(int32_t dx, int32_t dy);
void SetTimelineScrollHook(tTimelineScrollHook hook);
