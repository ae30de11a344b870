// The navigation shapes against the main view's operations they ask for: clicks step the zoom at the clicked point
// (the secondary button the other way), the hand keeps the grabbed clip point under the pointer, the rectangle zooms
// on release to what was dragged (zooming out when started with the secondary button).
#include "tools/shapes/zoom_shapes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document/neighbours.h"
#include "shell/input_queue.h"
#include "tools/shapes/callback_tool.h"
#include "tools/shapes/shape.h"

namespace {

std::string& ViewCalls() {
    static std::string calls;
    return calls;
}

double gCentreX = 0;
double gCentreY = 0;

void AddCall(const char* format, double a, double b, double c = 0, double d = 0, int32_t e = 0) {
    char text[96];
    std::snprintf(text, sizeof(text), format, a, b, c, d, e);
    ViewCalls() += text;
}

class ZoomShapes : public ::testing::Test {
protected:
    void SetUp() override {
        ViewCalls().clear();
        gCentreX = 100;
        gCentreY = 50;
        cZoomShapeHooks hooks;
        hooks.zoomStep = [](double x, double y, int32_t direction) { AddCall("step %g %g %+g;", x, y, direction); };
        hooks.getCentre = [](double* x, double* y) {
            *x = gCentreX;
            *y = gCentreY;
        };
        hooks.setCentre = [](double x, double y) {
            gCentreX = x;
            gCentreY = y;
            AddCall("centre %g %g;", x, y);
        };
        hooks.zoomToRect = [](double x0, double y0, double x1, double y1, bool out) {
            AddCall(out ? "rect out %g %g %g %g;" : "rect in %g %g %g %g;", x0, y0, x1, y1);
        };
        SetZoomShapeHooks(hooks);
        ResetZoomShapes();
    }
    void TearDown() override {
        SetZoomShapeHooks({});
        ResetZoomShapes();
    }
};

struct cZoomEvent {
    double x, y;
    uint32_t buttons;
};

TEST_F(ZoomShapes, GesturesAskTheViewForTheirMoves) {
    struct cCase {
        const char* name;
        cShape* (*select)();
        std::vector<cZoomEvent> events;
        const char* calls;
    };
    const cCase cases[] = {
        {"zoom in click", SelectZoomInShape, {{10, 20, 1}, {10, 20, 1}, {10, 20, 0}}, "step 10 20 +1;"},
        {"zoom in, secondary button", SelectZoomInShape, {{10, 20, 2}, {10, 20, 0}}, "step 10 20 -1;"},
        {"zoom out click", SelectZoomOutShape, {{7, 8, 1}, {7, 8, 0}}, "step 7 8 -1;"},
        {"zoom out, secondary button", SelectZoomOutShape, {{7, 8, 2}, {7, 8, 0}}, "step 7 8 +1;"},
        {"one step per press",
         SelectZoomInShape,
         {{1, 1, 1}, {1, 1, 0}, {2, 2, 1}, {2, 2, 0}},
         "step 1 1 +1;step 2 2 +1;"},
        {"no button, nothing", SelectZoomInShape, {{1, 1, 0}, {3, 3, 0}}, ""},
        // The view follows: the clip point 30,30 grabbed at the press comes back under the pointer.
        {"hand drag",
         SelectZoomHandShape,
         {{30, 30, 1}, {40, 35, 1}, {30, 30, 1}, {30, 30, 0}},
         "centre 90 45;centre 90 45;"},
        {"rectangle in", SelectZoomRectShape, {{10, 10, 1}, {50, 40, 1}, {60, 60, 0}}, "rect in 10 10 50 40;"},
        {"rectangle out", SelectZoomRectShape, {{10, 10, 2}, {50, 40, 2}, {50, 40, 0}}, "rect out 10 10 50 40;"},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        ViewCalls().clear();
        ResetZoomShapes();
        gCentreX = 100;
        gCentreY = 50;
        cShape* shape = c.select();
        for (const cZoomEvent& e : c.events) {
            cPenEvent event(e.x, e.y);
            event.buttons = e.buttons;
            shape->PenEvent(shape, event);
        }
        EXPECT_EQ(ViewCalls(), c.calls);
        // None of them paints.
        EXPECT_EQ(shape->paints, 0);
    }
}

class cZoomOverlay : public cHudContext {
public:
    void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) override {
        char text[96];
        std::snprintf(text, sizeof(text), "line %.5f %.5f %.5f %.5f %08X;", from.x, from.y, to.x, to.y, style.mColor);
        drawn += text;
    }
    void DrawReticule(const cPoint2D& point, const cHudStyle& style, int32_t) override {
        char text[64];
        std::snprintf(text, sizeof(text), "mark %.5f %.5f %08X;", point.x, point.y, style.mColor);
        drawn += text;
    }
    std::string drawn;
};

// The rectangle variant's overlay: the reticule (when the display shows it, in its colour) at the hover point, on the
// far pixel edge of the drag while dragging; the dragged rectangle in opaque red round every pixel it touches. The
// hand shows nothing.
TEST_F(ZoomShapes, TheRectangleOverlayShowsTheReticuleAndTheRectangle) {
    SetAdjustDisplayHooks({[] { return true; }, []() -> uint32_t { return 0xFF00FF00u; }});
    cZoomOverlay overlay;
    cShape* shape = SelectZoomRectShape();
    const auto send = [&](double x, double y, uint32_t buttons) {
        cPenEvent event(x, y);
        event.buttons = buttons;
        shape->PenEvent(shape, event);
    };
    send(10.5, 20.5, 0);
    DrawShapeFeedback(shape, &overlay);
    EXPECT_EQ(overlay.drawn, "mark 10.50000 20.50000 FF00FF00;");
    send(10.5, 20.5, 1);
    send(30.25, 40.75, 1);
    overlay.drawn.clear();
    DrawShapeFeedback(shape, &overlay);
    EXPECT_EQ(overlay.drawn, "mark 10.99999 20.99999 FF00FF00;"
                             "line 10.00001 20.00001 30.99999 20.00001 FFFF0000;"
                             "line 30.99999 20.00001 30.99999 40.99999 FFFF0000;"
                             "line 30.99999 40.99999 10.00001 40.99999 FFFF0000;"
                             "line 10.00001 40.99999 10.00001 20.00001 FFFF0000;");
    SetAdjustDisplayHooks({});
    overlay.drawn.clear();
    DrawShapeFeedback(shape, &overlay);
    EXPECT_EQ(overlay.drawn.find("mark"), std::string::npos) << "no reticule when the display hides it";
    send(30.25, 40.75, 0);
    cShape* hand = SelectZoomHandShape();
    overlay.drawn.clear();
    DrawShapeFeedback(hand, &overlay);
    EXPECT_EQ(overlay.drawn, "");
}

} // namespace
