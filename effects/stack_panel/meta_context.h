#pragma once
// On-canvas manipulators of the effect stack: a context is what the canvas talks to while the stack is previewed.
// The selected filter's context (cMetaHudContext, made by cFilter::CreateHudContext) holds the filter's meta objects
// (handles bound to its parameters); an editor that needs the canvas for a moment (a colour pick, a point, a
// sequence source) pushes a context of its own over it through the preview tool (stack_preview_tool.h). Canvas
// positions are the clip's image coordinates. User-interface thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/geometry.h"

class cHudContext;
struct cPenEvent;

namespace nFilterStack {

class cFilter;
class cMetaContext;

// Pointer button bit of a cPenEvent that presses, drags and releases the manipulators.
inline constexpr uint32_t kMetaFirstButton = 1u;
// A meta object is hit within this many screen pixels.
inline constexpr double kMetaHitPixels = 8.0;

// One manipulator on the canvas, owned by its context.
class cMetaObject {
public:
    cMetaObject() = default;
    virtual ~cMetaObject();
    cMetaObject(const cMetaObject&) = delete;
    cMetaObject& operator=(const cMetaObject&) = delete;

    // Draws the object on the overlay; hovered while the pointer rests on it.
    virtual void Draw(cHudContext& overlay, bool hovered) = 0;
    // True when the canvas point lies on the object (kMetaHitPixels on screen, measured with the overlay's
    // ScreenDelta), or always with force set.
    virtual bool HitTest(cHudContext& overlay, const cPoint2D& point, bool force) = 0;
    // The pointer came to rest on the object / left it.
    virtual void Activate(const cPoint2D& point) { (void)point; }
    virtual void Deactivate() {}
    // A press on the object, the moves with the button held and the release.
    virtual void BeginDrag(const cPenEvent& event) { (void)event; }
    virtual void Drag(const cPenEvent& event) { (void)event; }
    virtual void EndDrag() {}

    bool IsSelected() const { return mSelected != 0; }
    void SetSelected(bool selected) { mSelected = selected ? 1 : 0; }
    bool IsEnabled() const { return mEnabled != 0; }
    void SetEnabled(int32_t enabled) { mEnabled = enabled; }
    cMetaContext* Context() const { return mContext; }
    void SetContext(cMetaContext* context) { mContext = context; }
    // Told after each change the object made to its parameters.
    void SetChangedCallback(std::function<void()> changed) { mChanged = std::move(changed); }
    bool HasChangedCallback() const { return static_cast<bool>(mChanged); }
    void FireChanged() {
        if (mChanged)
            mChanged();
    }

private:
    cMetaContext* mContext = nullptr;
    std::function<void()> mChanged;
    int32_t mEnabled = 0;
    uint8_t mSelected = 0;
};

// What the canvas talks to while the preview is on. The operations are those the preview tool forwards, each after
// its own work, in the tool's order; the defaults do nothing.
class cMetaContext {
public:
    explicit cMetaContext(cFilter* filter) : mFilter(filter) {}
    virtual ~cMetaContext();
    cMetaContext(const cMetaContext&) = delete;
    cMetaContext& operator=(const cMetaContext&) = delete;

    // A canvas pointer event (position in image coordinates); the overlay maps to screen pixels.
    virtual void OnMouseEvent(cPenEvent& event, cHudContext& overlay);
    virtual void HideFeedback() {}
    virtual void RefreshArea(int32_t x, int32_t y, int32_t width, int32_t height);
    // The preview tool leaves the canvas (the preview goes off or another tool is chosen).
    virtual void OnToolLeave() {}
    virtual void Abort() {}
    virtual void Idle() {}
    virtual bool Apply() { return false; }
    virtual void Activate() {}
    virtual void Suspend() {}
    // Draws the context's manipulators on the overlay.
    virtual void Draw(cHudContext& overlay);

    // The context becomes the current one / stops being it (next: the context taking its place, or null).
    virtual void Attach() {}
    virtual void Detach(cMetaContext* next) { (void)next; }
    // A pushed context that another one replaces / that is abandoned.
    virtual void Replace() {}
    virtual void Cancel() {}

    // The number of on-canvas objects (the preview tool's object count follows it).
    virtual int32_t ObjectCount() const { return int32_t(mObjects.size()); }

    // Takes the object and sets its context.
    void AddMetaObject(cMetaObject* object);
    int32_t ObjectIndex(const cMetaObject* object) const;
    cMetaObject* Object(int32_t index) const { return mObjects[size_t(index)].get(); }

    cFilter* Filter() const { return mFilter; }
    // The filter was deleted: the context no longer refers to it.
    void ForgetFilter() { mFilter = nullptr; }
    int32_t CursorShape() const { return mCursorShape; }
    void SetCursorShape(int32_t shape) { mCursorShape = shape; }

protected:
    std::vector<std::unique_ptr<cMetaObject>> mObjects;

private:
    cFilter* mFilter;
    int32_t mCursorShape = 0;
};

// A filter's own context (cFilter::CreateHudContext): the overlay's mouse handling over its meta objects. With no
// button held the object under the pointer is hovered (Activate, the previous one Deactivate); a press on an object
// selects it alone and begins its drag, moves with the button held drag it, the release ends the drag. Every event
// asks for a redraw. Drawing draws every enabled object, then the filter's own DrawHud.
class cMetaHudContext : public cMetaContext {
public:
    explicit cMetaHudContext(cFilter* filter) : cMetaContext(filter) {}
    ~cMetaHudContext() override;

    void OnMouseEvent(cPenEvent& event, cHudContext& overlay) override;
    void Draw(cHudContext& overlay) override;
    // The filter is told that it has (no longer) a context.
    void Attach() override;
    void Detach(cMetaContext* next) override;

    // Deletes the object (ending its hover or drag).
    void RemoveMetaObject(cMetaObject* object);
    // Asks the current clip's canvas to show the manipulators again (at the next idle step).
    void Redraw();

    cMetaObject* Hovered() const { return mHovered; }
    cMetaObject* Dragged() const { return mDragged; }
    // The overlay being drawn or handled (valid during Draw and OnMouseEvent).
    cHudContext* Overlay() const { return mOverlay; }

    uint8_t mFlag = 0;

private:
    cMetaObject* mHovered = nullptr;
    cMetaObject* mDragged = nullptr;
    cHudContext* mOverlay = nullptr;
};

} // namespace nFilterStack
