#pragma once
// What the tests of the manipulators share: a view without zoom or offset, and a drag through the filter context's
// pointer handling.
#include <cstdint>
#include <vector>

#include "effects/manipulators/meta_context.h"
#include "shell/input_queue.h"

namespace nMetaTest {

// A view at 100 % with the canvas origin at the view's origin.
class cPlainOverlay : public cHudContext {
public:
    cPoint2D CanvasToScreen(const cPoint2D& p) override { return p; }
    cPoint2D ScreenToCanvas(const cPoint2D& p) override { return p; }
    cPoint2D CanvasToScreenVector(const cPoint2D& d) override { return d; }
    cPoint2D ScreenToCanvasVector(const cPoint2D& d) override { return d; }
    cPoint2D ScreenDelta(const cPoint2D& from, const cPoint2D& to) override { return to - from; }
};

// The pointer comes from far away (so that the object under it is hovered anew), presses at `from` with the
// buttons, moves through the points and is released at the last, or at `release` when one is given (a release
// away from the last move, as a busy machine delivers it).
inline void DragThrough(nFilterStack::cMetaHudContext& context, cHudContext& overlay, const cPoint2D& from,
                        const std::vector<cPoint2D>& to, uint32_t buttons = nFilterStack::kMetaFirstButton,
                        uint32_t modifiers = 0, const cPoint2D* release = nullptr) {
    const auto send = [&](uint32_t held, const cPoint2D& at) {
        cPenEvent event(at.x, at.y);
        event.buttons = held;
        event.modifiers = modifiers;
        context.OnMouseEvent(event, overlay);
    };
    send(0, {-1000, -1000});
    send(0, from);
    send(buttons, from);
    for (const cPoint2D& p : to)
        send(buttons, p);
    send(0, release != nullptr ? *release : (to.empty() ? from : to.back()));
}

} // namespace nMetaTest
