#pragma once
// On-canvas manipulators of the effect stack: a context is what the canvas talks to while the stack is previewed.
// The selected filter's context (cMetaHudContext, made by cFilter::CreateHudContext) holds the filter's meta objects
// (handles bound to its parameters); an editor that needs the canvas for a moment (a colour pick, a point, a
// sequence source) pushes a context of its own over it through the preview tool (stack_preview_tool.h). Canvas
// positions are the clip's image coordinates. User-interface thread only.
//
// A meta object reads its parameters every time it draws or is hit and writes them while it is dragged, through
// the parameter's SetValue: an animated parameter gets a key at the current time. The filter's context is itself an
// overlay (cHudContext) that passes every drawing on to the overlay it was last given (the clip, which draws into
// every view of it), so a manipulator draws once and shows in each view.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "document/neighbours.h"
#include "foundation/geometry.h"

struct cPenEvent;

namespace nFilterStack {

class cFilter;
class cMetaContext;
class cMetaHudContext;
class cMetaObject;

// Pointer button bits of a cPenEvent and its modifier bits, as the meta objects read them.
inline constexpr uint32_t kMetaFirstButton = 1u;
inline constexpr uint32_t kMetaRightButton = 2u;
inline constexpr uint32_t kMetaMiddleButton = 4u;
inline constexpr uint32_t kMetaShift = 1u;
inline constexpr uint32_t kMetaControl = 2u;
inline constexpr uint32_t kMetaAlt = 4u;
// A meta object is grabbed when its anchor lies within this many view pixels of the pointer.
inline constexpr double kMetaHitPixels = 8.0;
// The colour of the rubber band (0xAARRGGBB).
inline constexpr uint32_t kMetaRubberBandColor = 0xFFAAFF00u;

// The event's positions as canvas points: the position and the second position (the press point of a drag).
cPoint2D EventPosition(const cPenEvent& event);
cPoint2D EventSecondPosition(const cPenEvent& event);
// The squared length of a vector (distances compared without a root).
double MetaSquaredLength(const cPoint2D& v);
// Whether the point lies in the rubber band spanned by two corners, bounds included.
bool InsideBand(const cPoint2D& point, const cPoint2D& start, const cPoint2D& end);

// A begin callable: run with the meta object that fires it; empty when unset.
using tMetaCallable = std::function<void(cMetaObject&)>;

// One manipulator on the canvas, owned by its context. The operations are called by the context's pointer state
// machine (cMetaHudContext::OnMouseEvent); what a manipulator does not support does nothing or answers false.
class cMetaObject {
public:
    cMetaObject() = default;
    virtual ~cMetaObject();
    cMetaObject(const cMetaObject&) = delete;
    cMetaObject& operator=(const cMetaObject&) = delete;

    // Draws the object through the context (which draws into the clip's views).
    virtual void Draw(cMetaHudContext& context) = 0;
    // Writes the anchor (the point the user grabs); true when the pointer is inside the object's area. The context
    // takes an object whose anchor lies within kMetaHitPixels view pixels of the pointer, or that answers true.
    virtual bool HitTest(const cPenEvent& event, cPoint2D& anchor) = 0;
    // The pointer came over the object / left it.
    virtual void Hover(const cPoint2D& anchor) = 0;
    virtual void RubberBandTrack(const cPoint2D& start, const cPoint2D& end);
    virtual void Unhover() = 0;
    virtual void RubberBandUntrack(const cPoint2D& start, const cPoint2D& end);
    // A drag: the press, every move with a button held, the release.
    virtual void BeginDrag(const cPenEvent& event) = 0;
    virtual void Drag(const cPenEvent& event) = 0;
    virtual void EndDrag(const cPenEvent& event) = 0;
    // A right-button press on the object: true when the object consumed it.
    virtual bool RightPress(const cPenEvent& event);
    virtual int32_t IsEnabled() const { return mEnabled; }
    // Enabled objects take part in moving the selection.
    virtual void SetEnabled(int32_t enabled) { mEnabled = enabled; }
    // Moving with the selection.
    virtual void MoveBy(const cPoint2D& delta);
    virtual void BeginMove(const cPoint2D& point);
    // A press with Control held on the object: true when consumed.
    virtual bool ControlPress(const cPoint2D& anchor);
    // The rubber band was released: true when the object changed its selection.
    virtual bool RubberBandEnd(const cPoint2D& start, const cPoint2D& end);
    virtual void Select();
    virtual void SetBeginCallback(const tMetaCallable& callable) { mBegin = callable; }
    virtual void Pick(const cPoint2D& anchor);
    virtual void SelectInRect(const cPoint2D& start, const cPoint2D& end);
    virtual void Unpick();
    virtual void Deselect(const cPoint2D& anchor);
    virtual void DeselectInRect(const cPoint2D& start, const cPoint2D& end);
    virtual bool IsSelected() const { return mSelected != 0; }
    // The object's action on the selection (a manipulator's popup menu runs it on every selected object); none here.
    virtual void FireAction();

    void SetSelected(bool selected) { mSelected = selected ? 1 : 0; }
    cMetaContext* Context() const { return mContext; }
    void SetContext(cMetaContext* context) { mContext = context; }
    // The context as the filter's own (null for another kind or before the object is added).
    cMetaHudContext* HudContext() const;

protected:
    // Calls the begin callable when it is set.
    void FireBegin();

private:
    uint8_t mSelected = 0;
    tMetaCallable mBegin;
    int32_t mEnabled = 0;
    cMetaContext* mContext = nullptr;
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

// The pointer states of the filter contexts (one pointer, so one state for all of them).
inline constexpr int32_t kMetaIdle = 0;
inline constexpr int32_t kMetaDragging = 1;
inline constexpr int32_t kMetaMovingSelection = 2;
inline constexpr int32_t kMetaRubberBand = 3;
inline constexpr int32_t kMetaPressConsumed = 4;
int32_t MetaPointerState();

// A filter's own context (cFilter::CreateHudContext) over its meta objects, and the overlay they draw through.
//   - No button held: the object under the pointer (cMetaHudContext::HitTest) is hovered.
//   - A press on an object: a right press or a Control press the object consumes ends there; on a selected object
//     among several the selection moves; otherwise the object is picked alone (unless already selected) and dragged.
//   - A press on empty space: with a selection (Control not held) the selection moves; otherwise (after deselecting
//     everything when Control is not held) a rubber band selects.
//   - Every event asks the clip for a redraw.
// Drawing: the filter's own DrawHud, every object in list order, then the rubber band.
class cMetaHudContext : public cMetaContext, public cHudContext {
public:
    explicit cMetaHudContext(cFilter* filter) : cMetaContext(filter) {}
    ~cMetaHudContext() override;

    void OnMouseEvent(cPenEvent& event, cHudContext& overlay) override;
    void Draw(cHudContext& overlay) override;
    // The filter is told that it has (no longer) a context.
    void Attach() override;
    void Detach(cMetaContext* next) override;

    // Forgets the object as hovered or dragged one and takes it out of the list; the caller owns it then.
    cMetaObject* RemoveMetaObject(cMetaObject* object);
    // Deletes every object.
    void RemoveAllMetaObjects();
    // Takes out and deletes the objects of the list (those a filter keeps of its own), and empties the list.
    void DeleteMetaObjects(std::vector<cMetaObject*>& objects);
    // Asks the current clip's canvas to show the manipulators again (at the next idle step).
    void Redraw();

    // The object whose anchor is nearest the event's second position within kMetaHitPixels view pixels (or that
    // answers true), the earlier one on a tie; its anchor written. Null when none.
    cMetaObject* HitTest(const cPenEvent& event, cPoint2D& anchor);
    int32_t SelectedCount() const;
    void DeselectAll();
    void UntrackBand(const cPoint2D& start, const cPoint2D& end);
    // FireAction on every selected object, inside one batch of the filter's stack.
    void FireActionOnSelected();
    // The pixel aspect ratio of the current clip (1 without one).
    double PixelAspect() const;

    cMetaObject* Hovered() const { return mHovered; }
    cMetaObject* Dragged() const { return mActive; }
    bool IsBandVisible() const { return mBandVisible != 0; }
    // The overlay drawn to and mapped through: the one last given to Draw or OnMouseEvent (the clip).
    cHudContext* Overlay() const { return mOverlay; }
    void SetOverlay(cHudContext* overlay) { mOverlay = overlay; }

    // cHudContext, passed on to the overlay (nothing without one).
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

    // Set to 1 by the filters that build their manipulators in a second step; read by nothing here.
    uint8_t mFlag = 0;

private:
    // Runs the operation on every enabled and selected object inside one key batch of the filter.
    template <class tOperation> void ForEnabledSelected(tOperation operation);

    cMetaObject* mHovered = nullptr;
    cPoint2D mBandStart{0, 0};
    cPoint2D mBandEnd{0, 0};
    uint8_t mBandVisible = 0;
    cMetaObject* mActive = nullptr;
    cHudContext* mOverlay = nullptr;
};

// Factories: each makes the object, adds it to the context and returns it.
class cParameter;
class cMetaHandle;
class cMetaLine;
class cMetaRadius;
cMetaHandle* AddMetaHandle(cMetaContext* context, cParameter* point, int32_t kind, const cWString& label,
                           int32_t placement);
cMetaLine* AddMetaLine(cMetaContext* context, cParameter* a, cParameter* b);
cMetaRadius* AddMetaRadius(cMetaContext* context, cParameter* centre, cParameter* radius);

} // namespace nFilterStack
