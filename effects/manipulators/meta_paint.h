#pragma once
// Brush strokes on the canvas for a filter: an elliptical outline follows the pointer, and every press, drag and
// release goes to the owner's paint callback (phase 1, 2, 3), which does the painting. With radii (0, 0) nothing is
// drawn and the events still reach the callback. It takes every press no object listed before it claims.
#include <cstdint>
#include <functional>

#include "effects/manipulators/meta_context.h"

namespace nFilterStack {

class cMetaPaint : public cMetaObject {
public:
    static constexpr int32_t kPress = 1;
    static constexpr int32_t kDrag = 2;
    static constexpr int32_t kRelease = 3;
    using tPaintCallback = std::function<void(cMetaPaint&, const cPenEvent&, int32_t phase)>;

    cMetaPaint(const cPoint2D& radii, tPaintCallback paint);

    void Draw(cMetaHudContext& context) override;
    // The cursor and the anchor become the event's position; always inside.
    bool HitTest(const cPenEvent& event, cPoint2D& anchor) override;
    void Hover(const cPoint2D& anchor) override { (void)anchor; }
    void Unhover() override {}
    void BeginDrag(const cPenEvent& event) override;
    void Drag(const cPenEvent& event) override;
    void EndDrag(const cPenEvent& event) override;
    const cPoint2D& Cursor() const { return mCursor; }

private:
    void Paint(const cPenEvent& event, int32_t phase);

    cPoint2D mCursor{0, 0};
    cPoint2D mRadii;
    tPaintCallback mPaint;
};

} // namespace nFilterStack
