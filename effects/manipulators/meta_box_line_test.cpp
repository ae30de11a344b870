// The box and line manipulators of a rotated shape through the filter context: where their handles lie and what a
// drag of an edge, a corner or an end writes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/manipulators/meta_box_line.h"
#include "effects/manipulators/internal/meta_test_support.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "shell/input_queue.h"

namespace {

using namespace nFilterStack;

class MetaBoxLineTest : public ::testing::Test {
protected:
    void Drag(const cPoint2D& from, const std::vector<cPoint2D>& to) {
        nMetaTest::DragThrough(mContext, mIdentity, from, to);
    }
    template <class T> T* Add(T* parameter) {
        mFilter.AddParameter(parameter);
        return parameter;
    }
    cParameterPoint2* Centre(double x, double y) {
        return Add(new cParameterPoint2(&mFilter, cWString(u"C"), cPathPoint2D{x, y, 0}, true, 0, 0, cWString()));
    }
    cParameterDouble* Number(double value) {
        return Add(new cParameterDouble(&mFilter, cWString(u"N"), value, true, 0, 0, cWString(), cWString(), 1));
    }
    cParameterAngle* Angle(double degrees) {
        return Add(new cParameterAngle(&mFilter, cWString(u"A"), degrees, true, 0, 0, cWString()));
    }

    nParameterTest::cTestFilter mFilter;
    cHudContext mIdentity;
    cMetaHudContext mContext{&mFilter};
};

TEST_F(MetaBoxLineTest, TheBoxHandlesLieOnTheTurnedRectangleAndItsEdgesCornersAndEndsWriteWhatTheyMean) {
    auto* width = Number(40);
    auto* height = Number(20);
    auto* angle = Angle(90);
    auto* box = new cFilterStackMetaManipulationBox(Centre(100, 100), width, height, angle, 0);
    mContext.AddMetaObject(box);
    // Turned by 90 degrees: the right edge's handle lies above the centre.
    struct cRow {
        int32_t handle;
        cPoint2D at;
    };
    for (const cRow& row : {cRow{0, {100, 80}}, cRow{1, {110, 100}}, cRow{2, {100, 120}}, cRow{3, {90, 100}},
                            cRow{5, {110, 80}}}) {
        SCOPED_TRACE(row.handle);
        EXPECT_NEAR(box->HandlePosition(row.handle).x, row.at.x, 1e-9);
        EXPECT_NEAR(box->HandlePosition(row.handle).y, row.at.y, 1e-9);
    }
    // The width's handle dragged 10 further from the centre, then across it: the width stays positive.
    Drag({100, 80}, {{100, 70}});
    EXPECT_NEAR(width->Value(), 60, 1e-9);
    Drag({100, 70}, {{100, 110}});
    EXPECT_NEAR(width->Value(), 20, 1e-9);
    // A corner swung a quarter turn about the centre turns the box by it.
    const cPoint2D corner = box->HandlePosition(5);
    const cPoint2D c{100, 100};
    const cPoint2D turned{c.x + (corner.y - c.y), c.y - (corner.x - c.x)};
    Drag(corner, {corner + (turned - corner) * 0.5 + cPoint2D(-3, -3), turned});
    EXPECT_NEAR(std::fmod(angle->Value() + 360, 360), 180, 1e-6);

    // The line: dragging the back end through the centre turns it by half a turn; the length follows.
    auto* length = Number(40);
    auto* lineAngle = Angle(0);
    auto* line = new cFilterStackMetaManipulationLine(Centre(300, 100), length, lineAngle);
    mContext.AddMetaObject(line);
    EXPECT_NEAR(line->End(0).x, 280, 1e-9);
    EXPECT_NEAR(line->End(1).x, 320, 1e-9);
    Drag({280, 100}, {{300, 100.5}, {330, 100}});
    EXPECT_NEAR(length->Value(), 60, 1e-9);
    EXPECT_NEAR(lineAngle->Value(), 180, 1e-5);
    // The front end pulled straight up (y grows downwards): a quarter turn.
    Drag(line->End(1), {{300, 70}});
    EXPECT_NEAR(lineAngle->Value(), 90, 1e-5);
    EXPECT_NEAR(length->Value(), 60, 1e-9);
}

TEST_F(MetaBoxLineTest, AnUprightBoxTakesIntegersAndItsInvisibleCornersTurnNothing) {
    auto* width = Add(new cParameterInteger(&mFilter, cWString(u"W"), 40, true, 0, 0, cWString(), cWString()));
    auto* height = Number(40);
    auto* box = new cFilterStackMetaManipulationBox(Centre(100, 100), width, height, nullptr, 1);
    mContext.AddMetaObject(box);
    Drag({120, 100}, {{125.7, 100}});
    EXPECT_EQ(width->Value(), 51);
    // An invisible corner is grabbed, but turns nothing.
    Drag(box->HandlePosition(5), {{90, 140}});
    EXPECT_EQ(width->Value(), 51);
    EXPECT_NEAR(height->Value(), 40, 1e-9);
    // Inside, away from the handles, a press is no hit.
    cPoint2D anchor;
    EXPECT_EQ(mContext.HitTest(cPenEvent(100, 100), anchor), nullptr);
}

// With a press callable, a press inside the box away from its handles goes to it (with the press point) and resizes
// nothing; near a handle, or outside the box, the handles behave as without it.
TEST_F(MetaBoxLineTest, APressInsideTheBoxGoesToItsPressCallable) {
    auto* width = Number(80);
    auto* height = Number(60);
    auto* box = new cFilterStackMetaManipulationBox(Centre(100, 100), width, height, Angle(0), 0);
    mContext.AddMetaObject(box);
    std::vector<cPoint2D> presses;
    box->SetPressCallback([&](cMetaObject& object, const cPoint2D& at) {
        EXPECT_EQ(&object, box);
        presses.push_back(at);
    });
    Drag({95, 104}, {{120, 110}});
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_NEAR(presses[0].x, 95, 1e-9);
    EXPECT_NEAR(presses[0].y, 104, 1e-9);
    EXPECT_NEAR(width->Value(), 80, 1e-9);
    EXPECT_NEAR(height->Value(), 60, 1e-9);
    // The right edge's handle still sets the width.
    Drag({140, 100}, {{150, 100}});
    EXPECT_EQ(presses.size(), 1u);
    EXPECT_NEAR(width->Value(), 100, 1e-9);
    cPoint2D anchor;
    EXPECT_EQ(mContext.HitTest(cPenEvent(300, 300), anchor), nullptr);
}

} // namespace
