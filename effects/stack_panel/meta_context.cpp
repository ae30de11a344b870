/*
 * Turns canvas pointer events into hover, selection and drag calls on a filter's manipulators. The
 * base context ignores events and keeps the list of owned objects; cMetaHudContext adds the
 * behaviour. Its OnMouseEvent serves a running drag first and searches for an object under the
 * pointer only when there is none. mHovered and mDragged point at objects owned by mObjects, so
 * they must be cleared before such an object is deleted. Changes become visible by marking the
 * current project for a redraw.
 */
#include "effects/stack_panel/meta_context.h"

#include <algorithm>

#include "document/multi_project.h"
#include "effects/filters/filter.h"
#include "shell/input_queue.h"

namespace nFilterStack {

cMetaObject::~cMetaObject() = default;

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

// Takes ownership. Null is refused because the loops over mObjects dereference each entry
// unchecked. A new object starts disabled, so cMetaHudContext neither draws nor hits it until
// SetEnabled is called.
void cMetaContext::AddMetaObject(cMetaObject* object) {
    if (object == nullptr)
        return;
    object->SetContext(this);
    mObjects.emplace_back(object);
}

int32_t cMetaContext::ObjectIndex(const cMetaObject* object) const {
    for (size_t i = 0; i < mObjects.size(); ++i)
        if (mObjects[i].get() == object)
            return int32_t(i);
    return -1;
}

cMetaHudContext::~cMetaHudContext() {
    // The filter may by now hold a different context, which must stay attached; only this
    // context's own registration is withdrawn.
    if (Filter() != nullptr && Filter()->Hud() == this)
        Filter()->DetachHud();
}

void cMetaHudContext::Attach() {
    if (Filter() != nullptr)
        Filter()->AttachHud(this);
}

void cMetaHudContext::Detach(cMetaContext* next) {
    (void)next;
    if (mDragged != nullptr) {
        mDragged->EndDrag();
        mDragged = nullptr;
    }
    if (mHovered != nullptr) {
        mHovered->Deactivate();
        mHovered = nullptr;
    }
    if (Filter() != nullptr && Filter()->Hud() == this)
        Filter()->DetachHud();
}

void cMetaHudContext::OnMouseEvent(cPenEvent& event, cHudContext& overlay) {
    mOverlay = &overlay;
    const cPoint2D point{event.x, event.y};
    const bool held = (event.buttons & kMetaFirstButton) != 0;
    if (mDragged != nullptr) {
        if (held) {
            mDragged->Drag(event);
        } else {
            cMetaObject* dragged = mDragged;
            // Cleared before the call, so EndDrag already finds Dragged() null.
            mDragged = nullptr;
            dragged->EndDrag();
        }
        Redraw();
        return;
    }
    // The topmost (last added) enabled object under the pointer.
    cMetaObject* hit = nullptr;
    for (auto it = mObjects.rbegin(); it != mObjects.rend() && hit == nullptr; ++it)
        if ((*it)->IsEnabled() && (*it)->HitTest(overlay, point, false))
            hit = it->get();
    if (!held) {
        if (hit != mHovered) {
            if (mHovered != nullptr)
                mHovered->Deactivate();
            mHovered = hit;
            if (hit != nullptr)
                hit->Activate(point);
        }
    } else if (hit != nullptr) {
        // Pressing an object that is already selected leaves the selection of the others alone;
        // pressing empty canvas changes no selection at all.
        if (!hit->IsSelected()) {
            for (auto& object : mObjects)
                object->SetSelected(false);
            hit->SetSelected(true);
        }
        mDragged = hit;
        hit->BeginDrag(event);
    }
    Redraw();
}

void cMetaHudContext::Draw(cHudContext& overlay) {
    mOverlay = &overlay;
    for (auto& object : mObjects)
        if (object->IsEnabled())
            object->Draw(overlay, object.get() == mHovered);
    if (Filter() != nullptr)
        Filter()->DrawHud(this);
}

void cMetaHudContext::RemoveMetaObject(cMetaObject* object) {
    const int32_t index = ObjectIndex(object);
    if (index < 0)
        return;
    // Both pointers are dropped before the erase, which destroys the object they refer to.
    if (mDragged == object) {
        mDragged = nullptr;
        object->EndDrag();
    }
    if (mHovered == object)
        mHovered = nullptr;
    mObjects.erase(mObjects.begin() + index);
    Redraw();
}

void cMetaHudContext::Redraw() {
    if (cMultiProject* clip = GetCurrentProject())
        clip->SetRedrawPending();
}

} // namespace nFilterStack
