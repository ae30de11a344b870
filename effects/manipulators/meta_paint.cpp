/*
 * Hands press, drag and release events to the owner's callback through one helper and keeps the
 * last pointer position, where the brush outline is drawn.
 */
#include "effects/manipulators/meta_paint.h"

#include <utility>

#include "shell/input_queue.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kPaintOutlineColor = 0xFFAA00AAu;

} // namespace

cMetaPaint::cMetaPaint(const cPoint2D& radii, tPaintCallback paint) : mRadii(radii), mPaint(std::move(paint)) {}

void cMetaPaint::Draw(cMetaHudContext& context) {
    if (mRadii.x != 0 || mRadii.y != 0)
        context.DrawEllipse(mCursor, mRadii.x, mRadii.y, 0, cHudStyle(kPaintOutlineColor), 0);
}

bool cMetaPaint::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    mCursor = anchor = EventPosition(event);
    return true;
}

void cMetaPaint::Paint(const cPenEvent& event, int32_t phase) {
    if (mPaint)
        mPaint(*this, event, phase);
    // Updated after the callback, which can so read the previous position from Cursor() and the
    // new one from the event.
    mCursor = EventPosition(event);
}

void cMetaPaint::BeginDrag(const cPenEvent& event) {
    FireBegin();
    Paint(event, kPress);
}

void cMetaPaint::Drag(const cPenEvent& event) {
    Paint(event, kDrag);
}

void cMetaPaint::EndDrag(const cPenEvent& event) {
    Paint(event, kRelease);
}

} // namespace nFilterStack
