// Every filled shape with the program's own fill tool on a real clip: the gesture a user makes with the mouse, then
// the pixels of the layer read back. Inside the shape the A pen's colour, outside the paper as it was; the same once
// the pointer has moved on without a button, when the shape shows its hover again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "document/multi_project.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "tools/fill/flood_fill_tool.h"
#include "tools/framework/internal/paint_context_test_support.h"
#include "tools/framework/tool_registry.h"
#include "tools/shapes/internal/shape_test_support.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/shape_selection.h"

namespace {

using nShapeTest::kLeft;
using nShapeTest::Sample;

constexpr cRGBAPixel kFilledPaper{255, 255, 255, 255};
constexpr cRGBAPixel kPen{40, 30, 200, 255}; // blue, green, red, alpha

// A point of the clip, and whether the shape's fill must cover it.
struct cFilledProbe {
    int32_t x, y;
    bool inside;
};

struct cFilledShape {
    const char* name;
    const char* key;
    int32_t form;
    std::vector<cPenEvent> gesture; // the button events; a move without a button follows
    std::vector<cFilledProbe> probes;
};

std::vector<cPenEvent> Drag(double x0, double y0, double x1, double y1) {
    std::vector<cPenEvent> events = {Sample(x0, y0, 0), Sample(x0, y0, kLeft)};
    for (int32_t i = 1; i <= 8; ++i) {
        events.push_back(Sample(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8, kLeft));
    }
    events.push_back(Sample(x1, y1, 0));
    return events;
}

// Clicks at each point; the last is made with the right button, which ends the polygon there.
std::vector<cPenEvent> Clicks(const std::vector<std::pair<double, double>>& points) {
    std::vector<cPenEvent> events;
    for (size_t i = 0; i < points.size(); ++i) {
        const auto [x, y] = points[i];
        const bool last = i + 1 == points.size();
        events.push_back(Sample(x, y, 0));
        events.push_back(Sample(x, y, last ? nShapeTest::kRight : kLeft));
        events.push_back(Sample(x, y, 0));
    }
    return events;
}

// A press, a drag round the points and a release.
std::vector<cPenEvent> Stroke(const std::vector<std::pair<double, double>>& points) {
    std::vector<cPenEvent> events = {Sample(points[0].first, points[0].second, 0)};
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const auto [x0, y0] = points[i];
        const auto [x1, y1] = points[i + 1];
        for (int32_t s = 0; s < 10; ++s) {
            events.push_back(Sample(x0 + (x1 - x0) * s / 10, y0 + (y1 - y0) * s / 10, kLeft));
        }
    }
    events.push_back(Sample(points.back().first, points.back().second, kLeft));
    events.push_back(Sample(points.back().first, points.back().second, 0));
    return events;
}

class FilledShapes : public cPaintContextTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cPaintContextTest::SetUp());
        RegisterFloodFillTool();
        // The fill tool leaves the shared coverage buffer empty after each fill, and expects it so.
        Context().coverage->Clear();
        mNeighbours.aPen = kPen;
        Context().pixelAspect = 1.0;
    }
    void TearDown() override {
        SetCurrentShapeRecord(nullptr);
        Context().tool = &mTool;
        FreeToolKindTools();
        DestroyToolKinds();
        RegisterToolFactory(kToolKindFloodFill, nullptr);
        cPaintContextTest::TearDown();
    }

    static void Send(cShape* shape, cPenEvent event) { CallShapePenEvent(shape, event); }

    void ExpectProbes(const std::vector<cFilledProbe>& probes, const char* when) {
        SCOPED_TRACE(when);
        for (const cFilledProbe& p : probes) {
            const cRGBAPixel shown = mClip->GetDisplayBuffer()->At(p.x, p.y);
            const cRGBAPixel layer = GetCurrentImage()->Row(p.y)[p.x];
            EXPECT_EQ(layer, p.inside ? kPen : kFilledPaper) << p.x << "," << p.y;
            EXPECT_EQ(shown, layer) << "shown at " << p.x << "," << p.y;
        }
    }
};

TEST_F(FilledShapes, EveryFilledShapePaintsItsInsideWithThePen) {
    const std::vector<cFilledShape> shapes = {
        {"rectangle", "rectfill", 0, Drag(60, 40, 200, 160),
         {{61, 41, true}, {130, 100, true}, {199, 159, true}, {59, 100, false}, {130, 39, false}, {201, 100, false},
          {130, 161, false}, {280, 220, false}}},
        {"rectangle dragged up and left", "rectfill", 0, Drag(200, 160, 60, 40),
         {{61, 41, true}, {130, 100, true}, {199, 159, true}, {58, 100, false}, {202, 100, false}}},
        {"ellipse from its centre", "ellipsefill", 1, Drag(160, 128, 220, 168),
         {{160, 128, true}, {210, 128, true}, {160, 160, true}, {160, 80, false}, {224, 128, false},
          {215, 163, false}}},
        {"circle through two points", "ellipsefill", 2, Drag(100, 100, 180, 100),
         {{140, 100, true}, {140, 130, true}, {105, 100, true}, {140, 145, false}, {95, 100, false}}},
        {"polygon", "linefill", 0, Clicks({{40, 40}, {240, 40}, {140, 200}}),
         {{140, 60, true}, {140, 150, true}, {60, 45, true}, {40, 150, false}, {240, 150, false}, {140, 30, false}}},
        {"freehand area", "freehandfill", 0, Stroke({{40, 40}, {240, 40}, {240, 200}, {40, 200}, {40, 40}}),
         {{140, 120, true}, {60, 60, true}, {220, 180, true}, {20, 120, false}, {260, 120, false},
          {140, 220, false}}},
    };
    for (const cFilledShape& c : shapes) {
        SCOPED_TRACE(c.name);
        LayCurrentImage(Context(), kFilledPaper);
        cShape* shape = FindShapeByKey(c.key, c.form);
        ASSERT_NE(shape, nullptr);
        SetCurrentShape(shape);
        ASSERT_EQ(GetToolKindNumber(Context().tool), kToolKindFloodFill) << "the fill tool paints the shape";
        for (const cPenEvent& event : c.gesture) {
            Send(shape, event);
        }
        ExpectProbes(c.probes, "after the gesture");
        // The pointer moves on: the shape shows its hover, and the fill stays.
        Send(shape, Sample(300, 240, 0));
        Send(shape, Sample(310, 250, 0));
        ExpectProbes(c.probes, "after the pointer moved on");
        SetCurrentShapeRecord(nullptr);
    }
}

} // namespace
