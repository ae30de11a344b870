/*
 * Turns pointer events on the canvas into hovering, dragging, selecting and moving of a filter's
 * objects, and passes what they draw on to the overlay last given. OnMouseEvent acts on the state
 * the previous event left: a press chooses the next state from what HitTest finds, held moves feed
 * that state, and the release returns it to idle. This state is one static shared by the contexts,
 * which is why Detach resets it, while the hovered object, the dragged object and the band belong
 * to their context. The overlay is stored before objects are hit or drawn, because distances,
 * mapping and drawing go through it.
 */
#include "effects/manipulators/meta_context.h"

#include <algorithm>
#include <cmath>

#include "document/multi_project.h"
#include "effects/filters/filter.h"
#include "effects/keys/key_list.h"
#include "shell/input_queue.h"

namespace nFilterStack {

namespace {

// The pointer state shared by every filter context: there is one pointer.
struct cMetaPointer {
    int32_t state = kMetaIdle;
    // The point up to which a moving selection has been carried; each move adds the difference
    // from here. It starts at the anchor of the object hit, or at the pointer on empty canvas.
    cPoint2D last{0, 0};
    cPoint2D press{0, 0};
    int32_t moves = 0;
    // The buttons of the press and where the active object was last dragged to: a release elsewhere (the moves
    // before it were merged or not delivered on a busy machine) drags it there first.
    uint32_t buttons = 0;
    cPoint2D dragged{0, 0};
};

// A function-local static, built on first use. It outlives every context, so a state left behind
// by one context would be met by the next one that gets an event.
cMetaPointer& Pointer() {
    static cMetaPointer pointer;
    return pointer;
}

// A batch of key changes of the filter: its keys tell once for all the objects moved.
class cKeyBatch {
public:
    // A null filter or a filter without a key list makes the batch do nothing. The list is looked
    // up once, so the destructor ends the change on the same list that began it; the list must
    // outlive the batch.
    explicit cKeyBatch(cFilter* filter) : mKeys(filter != nullptr ? filter->KeyList() : nullptr) {
        if (mKeys != nullptr)
            mKeys->BeginChange();
    }
    ~cKeyBatch() {
        if (mKeys != nullptr)
            mKeys->EndChange();
    }
    // A copy would call EndChange a second time for a single BeginChange.
    cKeyBatch(const cKeyBatch&) = delete;
    cKeyBatch& operator=(const cKeyBatch&) = delete;

private:
    cKeyList* mKeys;
};

} // namespace

cPoint2D EventPosition(const cPenEvent& event) {
    return {event.x, event.y};
}

cPoint2D EventSecondPosition(const cPenEvent& event) {
    return {event.secondX, event.secondY};
}

// Compared with squared limits: an offset of (5, 6) gives 61, inside the 8 pixel reach (64), while
// (6, 6) gives 72 and is outside.
double MetaSquaredLength(const cPoint2D& v) {
    return v.x * v.x + v.y * v.y;
}

// The corners may come in any order, since a band can be drawn in any direction: with corners (10,
// 120) and (-10, -10) the point (0, 100) is inside.
bool InsideBand(const cPoint2D& point, const cPoint2D& start, const cPoint2D& end) {
    return point.x >= std::min(start.x, end.x) && point.x <= std::max(start.x, end.x) &&
           point.y >= std::min(start.y, end.y) && point.y <= std::max(start.y, end.y);
}

int32_t MetaPointerState() {
    return Pointer().state;
}

// ---- cMetaObject ------------------------------------------------------------------------------------------------

cMetaObject::~cMetaObject() = default;

void cMetaObject::RubberBandTrack(const cPoint2D& start, const cPoint2D& end) {
    (void)start;
    (void)end;
}

void cMetaObject::RubberBandUntrack(const cPoint2D& start, const cPoint2D& end) {
    (void)start;
    (void)end;
}

// False lets the press go on to the Control, selection and drag checks of OnMouseEvent, so a right
// button can drag an object that does not consume it.
bool cMetaObject::RightPress(const cPenEvent& event) {
    (void)event;
    return false;
}

// An enabled, selected object that keeps this default stays where it is while the rest of the
// selection moves.
void cMetaObject::MoveBy(const cPoint2D& delta) {
    (void)delta;
}

void cMetaObject::BeginMove(const cPoint2D& point) {
    (void)point;
}

bool cMetaObject::ControlPress(const cPoint2D& anchor) {
    (void)anchor;
    return false;
}

bool cMetaObject::RubberBandEnd(const cPoint2D& start, const cPoint2D& end) {
    (void)start;
    (void)end;
    return false;
}

void cMetaObject::Select() {}

// Does not set the selected flag, so a press on a type that keeps this default drags the object
// without selecting it. A type that overrides this to select itself must override Unpick too, or
// DeselectAll cannot clear it.
void cMetaObject::Pick(const cPoint2D& anchor) {
    (void)anchor;
}

void cMetaObject::SelectInRect(const cPoint2D& start, const cPoint2D& end) {
    (void)start;
    (void)end;
}

void cMetaObject::Unpick() {}

void cMetaObject::Deselect(const cPoint2D& anchor) {
    (void)anchor;
}

void cMetaObject::DeselectInRect(const cPoint2D& start, const cPoint2D& end) {
    (void)start;
    (void)end;
}

void cMetaObject::FireAction() {}

void cMetaObject::FireBegin() {
    // Calling an empty std::function would throw, so an unset callable is skipped.
    if (mBegin)
        mBegin(*this);
}

cMetaHudContext* cMetaObject::HudContext() const {
    // The cast gives null both for an object without a context and for a context of another kind.
    return dynamic_cast<cMetaHudContext*>(mContext);
}

// ---- cMetaContext -----------------------------------------------------------------------------------------------

cMetaContext::~cMetaContext() = default;

void cMetaContext::OnMouseEvent(cPenEvent& event, cHudContext& overlay) {
    (void)event;
    (void)overlay;
}

void cMetaContext::RefreshArea(int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)x;
    (void)y;
    (void)width;
    (void)height;
}

void cMetaContext::Draw(cHudContext& overlay) {
    (void)overlay;
}

// The context owns the object from here on and deletes it unless RemoveMetaObject hands it back.
// The object must not already be in a list, since two owners would both delete it.
void cMetaContext::AddMetaObject(cMetaObject* object) {
    if (object == nullptr)
        return;
    object->SetContext(this);
    mObjects.emplace_back(object);
}

// Compares addresses and does not look into the object, so FireActionOnSelected can ask whether an
// object is still in the list after an earlier action has removed it.
int32_t cMetaContext::ObjectIndex(const cMetaObject* object) const {
    for (size_t i = 0; i < mObjects.size(); ++i)
        if (mObjects[i].get() == object)
            return int32_t(i);
    return -1;
}

// ---- cMetaHudContext --------------------------------------------------------------------------------------------

cMetaHudContext::~cMetaHudContext() {
    mActive = nullptr;
    mHovered = nullptr;
    // Another context may have been attached to the filter in the meantime; only this context's
    // own attachment is undone.
    if (Filter() != nullptr && Filter()->Hud() == this)
        Filter()->DetachHud();
}

void cMetaHudContext::Attach() {
    if (Filter() != nullptr)
        Filter()->AttachHud(this);
}

// Finishes what the pointer was doing here before the context goes: a running drag gets its
// EndDrag and a hovered object its Unhover, which would otherwise never come because later events
// go elsewhere.
void cMetaHudContext::Detach(cMetaContext* next) {
    (void)next;
    if (mActive != nullptr) {
        cMetaObject* active = mActive;
        // Cleared before the call, so that whatever EndDrag sets off finds no drag in progress.
        mActive = nullptr;
        cPenEvent release;
        release.x = release.secondX = Pointer().last.x;
        release.y = release.secondY = Pointer().last.y;
        active->EndDrag(release);
    }
    if (mHovered != nullptr) {
        cMetaObject* hovered = mHovered;
        mHovered = nullptr;
        hovered->Unhover();
    }
    // The state is shared, so without this the next context would take its first event as part of
    // a drag, move or band begun here.
    Pointer().state = kMetaIdle;
    if (Filter() != nullptr && Filter()->Hud() == this)
        Filter()->DetachHud();
}

// The distance is taken in view pixels, so the reach stays the same at any zoom. An object that
// reports the pointer inside is a candidate at any distance but still competes by its anchor: one
// with its anchor 20 pixels away (400) loses to a handle 3 pixels away (9). Without a hit the
// caller's anchor is left as it was.
cMetaObject* cMetaHudContext::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    const cPoint2D p = EventSecondPosition(event);
    cMetaObject* best = nullptr;
    double bestDistance = 0;
    cPoint2D bestAnchor = anchor;
    for (auto& object : mObjects) {
        cPoint2D a{0, 0};
        const bool inside = object->HitTest(event, a);
        const double d = MetaSquaredLength(ScreenDelta(a, p));
        // Written as a negated comparison so that a distance that is not a number is rejected as
        // well, unless the object reports the pointer inside.
        if (!inside && !(d <= kMetaHitPixels * kMetaHitPixels))
            continue;
        // The strict comparison keeps the earlier object when two anchors are equally near.
        if (best == nullptr || d < bestDistance) {
            best = object.get();
            bestDistance = d;
            bestAnchor = a;
        }
    }
    if (best != nullptr)
        anchor = bestAnchor;
    return best;
}

// Disabled objects count as well. With two selected and one of them disabled, a press on either
// still moves the selection, but ForEnabledSelected moves just the enabled one.
int32_t cMetaHudContext::SelectedCount() const {
    int32_t count = 0;
    for (const auto& object : mObjects)
        count += object->IsSelected() ? 1 : 0;
    return count;
}

void cMetaHudContext::DeselectAll() {
    for (auto& object : mObjects)
        object->Unpick();
}

void cMetaHudContext::UntrackBand(const cPoint2D& start, const cPoint2D& end) {
    for (auto& object : mObjects)
        object->RubberBandUntrack(start, end);
}

void cMetaHudContext::FireActionOnSelected() {
    // Held open over the whole loop, so the key changes of all the actions are reported as one.
    const cKeyBatch batch(Filter());
    // The action may rebuild the objects: take the selected ones first.
    std::vector<cMetaObject*> selected;
    for (auto& object : mObjects)
        if (object->IsSelected())
            selected.push_back(object.get());
    // An action can delete objects further along in the copied list; those are no longer found by
    // ObjectIndex and are skipped.
    for (cMetaObject* object : selected)
        if (ObjectIndex(object) >= 0)
            object->FireAction();
}

// A missing project and a ratio that is zero or negative both give 1, so callers can divide by the
// result.
double cMetaHudContext::PixelAspect() const {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr && clip->mPixelAspect > 0 ? clip->mPixelAspect : 1.0;
}

// Walks the object list itself, so the operation must not add or remove objects: that would
// invalidate the loop's iterators.
template <class tOperation> void cMetaHudContext::ForEnabledSelected(tOperation operation) {
    const cKeyBatch batch(Filter());
    for (auto& object : mObjects)
        if (object->IsEnabled() != 0 && object->IsSelected())
            operation(*object);
}

void cMetaHudContext::OnMouseEvent(cPenEvent& event, cHudContext& overlay) {
    // Stored first, because HitTest below measures its distances through the overlay.
    mOverlay = &overlay;
    cMetaPointer& pointer = Pointer();
    const bool held = (event.buttons & (kMetaFirstButton | kMetaRightButton | kMetaMiddleButton)) != 0;
    const bool control = (event.modifiers & kMetaControl) != 0;
    const cPoint2D position = EventPosition(event);
    switch (pointer.state) {
    case kMetaIdle:
        if (!held) {
            cPoint2D anchor = position;
            cMetaObject* hit = HitTest(event, anchor);
            // Hover is called once when the pointer arrives, not again for each move over the same
            // object; the object left behind is told before the new one.
            if (hit != nullptr && hit != mHovered) {
                if (mHovered != nullptr)
                    mHovered->Unhover();
                mHovered = hit;
                hit->Hover(anchor);
            } else if (hit == nullptr && mHovered != nullptr) {
                cMetaObject* hovered = mHovered;
                mHovered = nullptr;
                hovered->Unhover();
            }
            break;
        }
        {
            cPoint2D anchor = position;
            cMetaObject* hit = HitTest(event, anchor);
            // Starting from the anchor rather than the pointer removes the grab error: an object
            // grabbed 3 units off its anchor is brought exactly under the pointer by the first
            // move of the selection.
            pointer.last = hit != nullptr ? anchor : position;
            pointer.buttons = event.buttons & (kMetaFirstButton | kMetaRightButton | kMetaMiddleButton);
            // A release at the press point then counts as already delivered and causes no extra
            // Drag.
            pointer.dragged = position;
            if (hit != nullptr) {
                // The order decides: a right press is offered first, then a Control press, then a
                // move of several selected objects, and last a drag of this object. A press that
                // is not consumed falls through to the next check.
                if ((event.buttons & kMetaRightButton) != 0 && hit->RightPress(event)) {
                    pointer.state = kMetaPressConsumed;
                } else if (control && hit->ControlPress(anchor)) {
                    pointer.state = kMetaPressConsumed;
                } else if (hit->IsSelected() && SelectedCount() > 1) {
                    pointer.state = kMetaMovingSelection;
                    ForEnabledSelected([&](cMetaObject& object) { object.BeginMove(position); });
                } else {
                    // An object that is already selected is not picked again; otherwise the rest
                    // are unpicked first, so that it ends up selected alone.
                    if (!hit->IsSelected()) {
                        for (auto& object : mObjects)
                            object->Unpick();
                        hit->Pick(anchor);
                    }
                    // Set before BeginDrag, so that if BeginDrag removes the object,
                    // RemoveMetaObject clears this pointer and the moves that follow find null
                    // instead of a deleted object.
                    mActive = hit;
                    pointer.state = kMetaDragging;
                    hit->BeginDrag(event);
                }
            } else if (SelectedCount() > 0 && !control) {
                pointer.state = kMetaMovingSelection;
                // The press point and the number of moves let the release tell a click on empty
                // canvas, which drops the selection, from a move of it.
                pointer.press = position;
                pointer.moves = 0;
            } else {
                if (!control)
                    DeselectAll();
                pointer.state = kMetaRubberBand;
                mBandVisible = 1;
                mBandStart = mBandEnd = position;
                pointer.moves = 0;
            }
        }
        break;
    case kMetaDragging:
        if (held) {
            if (mActive != nullptr)
                mActive->Drag(event);
            pointer.dragged = position;
        } else {
            if (mActive != nullptr && (position.x != pointer.dragged.x || position.y != pointer.dragged.y)) {
                cPenEvent last = event;
                // The release event reports none of these buttons held, so those of the press are
                // put back and the object sees an ordinary move of the drag.
                last.buttons |= pointer.buttons;
                mActive->Drag(last);
            }
            // Read only now, because the Drag above may have removed the object. The pointer and
            // the state are cleared before EndDrag, which can then rebuild the objects without
            // finding a drag in progress.
            cMetaObject* active = mActive;
            mActive = nullptr;
            pointer.state = kMetaIdle;
            if (active != nullptr)
                active->EndDrag(event);
        }
        break;
    case kMetaMovingSelection:
        if (held) {
            // The step since the last move, not since the press, because MoveBy adds up: from
            // (110, 0) the moves to (112, 5) and (115, 10) give (2, 5) and (3, 5), taking a second
            // object from (100, 100) to (105, 110).
            const cPoint2D delta = position - pointer.last;
            ForEnabledSelected([&](cMetaObject& object) { object.MoveBy(delta); });
            pointer.last = position;
            ++pointer.moves;
        } else {
            if (pointer.moves < 4 && (std::fabs(position.x - pointer.press.x) < 2 ||
                                      std::fabs(position.y - pointer.press.y) < 2)) {
                DeselectAll();
            } else if (position.x != pointer.last.x || position.y != pointer.last.y) {
                // The selection ends where the button was let go.
                const cPoint2D delta = position - pointer.last;
                ForEnabledSelected([&](cMetaObject& object) { object.MoveBy(delta); });
                pointer.last = position;
            }
            pointer.state = kMetaIdle;
        }
        break;
    case kMetaRubberBand:
        if (held) {
            // The old band is unmarked with its old corners before the new one is marked;
            // otherwise an object that a shrinking band leaves out would keep its mark.
            UntrackBand(mBandStart, mBandEnd);
            mBandEnd = position;
            for (auto& object : mObjects)
                object->RubberBandTrack(mBandStart, mBandEnd);
        } else {
            UntrackBand(mBandStart, mBandEnd);
            // The band ends where the button was let go.
            mBandEnd = position;
            // Every object gets the final corners and decides for itself whether its selection
            // changes; the answers are not used here.
            for (auto& object : mObjects)
                object->RubberBandEnd(mBandStart, mBandEnd);
            pointer.state = kMetaIdle;
            mBandVisible = 0;
        }
        break;
    default:
        // A consumed press waits here for the release. Moves with the button held are ignored, so
        // a Control press that toggles a handle does not also drag it.
        if (!held)
            pointer.state = kMetaIdle;
        break;
    }
    Redraw();
}

void cMetaHudContext::Draw(cHudContext& overlay) {
    // Set before the filter and the objects draw, as their calls come back through this context
    // and are passed on to this overlay.
    mOverlay = &overlay;
    if (Filter() != nullptr)
        Filter()->DrawHud(this);
    for (auto& object : mObjects)
        object->Draw(*this);
    if (mBandVisible != 0) {
        const cHudStyle band(kMetaRubberBandColor);
        const cPoint2D a = mBandStart, b = mBandEnd;
        DrawLine(a, {b.x, a.y}, band);
        DrawLine({b.x, a.y}, b, band);
        DrawLine(b, {a.x, b.y}, band);
        DrawLine({a.x, b.y}, a, band);
    }
}

void cMetaHudContext::DeleteMetaObjects(std::vector<cMetaObject*>& objects) {
    // RemoveMetaObject gives null for an object that is not in this context, and deleting null
    // does nothing, so such an entry is dropped from the list without being deleted.
    for (cMetaObject* object : objects)
        delete RemoveMetaObject(object);
    objects.clear();
}

// Neither EndDrag nor Unhover is called on an object taken out in the middle of a drag or hover.
// The objects after it move down by one index.
cMetaObject* cMetaHudContext::RemoveMetaObject(cMetaObject* object) {
    const int32_t index = ObjectIndex(object);
    if (index < 0)
        return nullptr;
    if (mActive == object)
        mActive = nullptr;
    if (mHovered == object)
        mHovered = nullptr;
    // Released from its owner before the erase, which would otherwise delete the object about to
    // be returned.
    cMetaObject* taken = mObjects[size_t(index)].release();
    mObjects.erase(mObjects.begin() + index);
    taken->SetContext(nullptr);
    Redraw();
    return taken;
}

void cMetaHudContext::RemoveAllMetaObjects() {
    // Cleared before the objects are destroyed. The shared pointer state is left alone: a drag in
    // progress goes on without an object until the release.
    mActive = nullptr;
    mHovered = nullptr;
    mObjects.clear();
    mObjects.shrink_to_fit();
    Redraw();
}

void cMetaHudContext::Redraw() {
    // Only marks the clip, so calling it after every event and every removal is cheap; without a
    // current project nothing happens.
    if (cMultiProject* clip = GetCurrentProject())
        clip->SetRedrawPending();
}

// ---- the context as an overlay ----------------------------------------------------------------------------------

void cMetaHudContext::DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) {
    // Before the first Draw or OnMouseEvent there is no overlay and the drawing is dropped. The
    // overlay is not owned, so it must stay alive as long as this context may use it.
    if (mOverlay != nullptr)
        mOverlay->DrawLine(from, to, style);
}

void cMetaHudContext::DrawQuadraticCurve(const cPoint2D& start, const cPoint2D& control, const cPoint2D& end,
                                         const cHudStyle& style) {
    if (mOverlay != nullptr)
        mOverlay->DrawQuadraticCurve(start, control, end, style);
}

void cMetaHudContext::DrawPolyline(const cPoint2D* points, int32_t count, uint8_t closed, const cHudStyle& style) {
    if (mOverlay != nullptr)
        mOverlay->DrawPolyline(points, count, closed, style);
}

void cMetaHudContext::DrawPointHandle(const cPoint2D& point, int32_t kind, const cHudStyle& style,
                                      uint8_t highlighted) {
    if (mOverlay != nullptr)
        mOverlay->DrawPointHandle(point, kind, style, highlighted);
}

void cMetaHudContext::DrawHandleAt(const cPoint2D& point, int32_t kind, const cHudStyle& style, int32_t size) {
    if (mOverlay != nullptr)
        mOverlay->DrawHandleAt(point, kind, style, size);
}

void cMetaHudContext::DrawHandle(const cPoint2D& point, const cPoint2D& screenOffset, int32_t kind,
                                 const cHudStyle& style, int32_t size) {
    if (mOverlay != nullptr)
        mOverlay->DrawHandle(point, screenOffset, kind, style, size);
}

void cMetaHudContext::DrawOffsetLine(const cPoint2D& anchor, const cPoint2D& offsetA, const cPoint2D& offsetB,
                                     const cHudStyle& style) {
    if (mOverlay != nullptr)
        mOverlay->DrawOffsetLine(anchor, offsetA, offsetB, style);
}

void cMetaHudContext::DrawText(const cPoint2D& point, const char* text, uint32_t placement, const cHudStyle& style) {
    if (mOverlay != nullptr)
        mOverlay->DrawText(point, text, placement, style);
}

void cMetaHudContext::DrawEllipse(const cPoint2D& centre, double radiusX, double radiusY, double rotation,
                                  const cHudStyle& style, uint8_t screenUnits) {
    if (mOverlay != nullptr)
        mOverlay->DrawEllipse(centre, radiusX, radiusY, rotation, style, screenUnits);
}

void cMetaHudContext::DrawArc(const cPoint2D& centre, double radiusX, double radiusY, double rotation,
                              double fromAngle, double toAngle, const cHudStyle& style, uint8_t screenUnits) {
    if (mOverlay != nullptr)
        mOverlay->DrawArc(centre, radiusX, radiusY, rotation, fromAngle, toAngle, style, screenUnits);
}

void cMetaHudContext::DrawGrid(const cPoint2D& offset, double cellWidth, double cellHeight, const cHudStyle& style) {
    if (mOverlay != nullptr)
        mOverlay->DrawGrid(offset, cellWidth, cellHeight, style);
}

void cMetaHudContext::DrawAnimatorDisk(const cHudStyle& style) {
    if (mOverlay != nullptr)
        mOverlay->DrawAnimatorDisk(style);
}

void cMetaHudContext::DrawWarpedImage(const cRGBABlock& image, const cPoint2D& p1, const cPoint2D& p2,
                                      const cPoint2D& p3, const cPoint2D& p4, double opacity) {
    if (mOverlay != nullptr)
        mOverlay->DrawWarpedImage(image, p1, p2, p3, p4, opacity);
}

void cMetaHudContext::DrawFilledPolygon(const cPoint2D* points, int32_t count, const cHudStyle& style,
                                        uint8_t flag) {
    if (mOverlay != nullptr)
        mOverlay->DrawFilledPolygon(points, count, style, flag);
}

cPoint2D cMetaHudContext::CanvasToScreen(const cPoint2D& point) {
    // Without an overlay the mappings return their input unchanged, as if one canvas unit were one
    // screen pixel.
    return mOverlay != nullptr ? mOverlay->CanvasToScreen(point) : point;
}

cPoint2D cMetaHudContext::ScreenToCanvas(const cPoint2D& point) {
    return mOverlay != nullptr ? mOverlay->ScreenToCanvas(point) : point;
}

cPoint2D cMetaHudContext::CanvasToScreenVector(const cPoint2D& direction) {
    return mOverlay != nullptr ? mOverlay->CanvasToScreenVector(direction) : direction;
}

cPoint2D cMetaHudContext::ScreenToCanvasVector(const cPoint2D& direction) {
    return mOverlay != nullptr ? mOverlay->ScreenToCanvasVector(direction) : direction;
}

cPoint2D cMetaHudContext::ScreenDelta(const cPoint2D& from, const cPoint2D& to) {
    // The fallback is the plain canvas difference, so HitTest still works without an overlay, with
    // its reach then counted in canvas units.
    return mOverlay != nullptr ? mOverlay->ScreenDelta(from, to) : to - from;
}

} // namespace nFilterStack
