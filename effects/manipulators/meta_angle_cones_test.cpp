// The direction cones through the filter context's pointer handling: the bomber's window cone and a range cone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/filters/bomber_filter.h"
#include "effects/manipulators/meta_angle_cones.h"
#include "effects/manipulators/meta_context.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "shell/input_queue.h"

namespace {

using namespace nFilterStack;

void Steps(cMetaContext& context, cHudContext& overlay, const std::vector<std::pair<uint32_t, cPoint2D>>& steps) {
    for (const auto& [buttons, at] : steps) {
        cPenEvent event(at.x, at.y);
        event.buttons = buttons;
        context.OnMouseEvent(event, overlay);
    }
}

TEST(MetaAngleConesTest, TheBombersWindowConeSetsDirectionAndLengthInWholeUnitsAndItsEdgesTheWidth) {
    cFSFBomber bomber(nullptr);
    bomber.HudPoint()->SetValue(cPathPoint2D{100, 100, 0});
    bomber.Radius()->SetValue(50);
    bomber.WindowAngle()->SetValue(725);
    bomber.WindowWidth()->SetValue(60);
    cMetaHudContext* context = bomber.CreateHudContext();
    ASSERT_EQ(context->ObjectCount(), 2);
    cHudContext overlay;
    // The direction handle lies 50 along 5 degrees (y up); taken to 40.4 units at 10.3 degrees: 730 and 40.
    const double a = 5 * M_PI / 180, b = 10.3 * M_PI / 180;
    const cPoint2D tip{100 + 50 * std::cos(a), 100 - 50 * std::sin(a)};
    const cPoint2D to{100 + 40.4 * std::cos(b), 100 - 40.4 * std::sin(b)};
    Steps(*context, overlay, {{0, tip}, {1, tip}, {1, to}, {0, to}});
    EXPECT_EQ(bomber.WindowAngle()->Value(), 730);
    EXPECT_EQ(bomber.Radius()->Value(), 40);
    // An edge handle (at 0.666 of 75 pixels, the shortest drawn cone, along 730 - 30 degrees) dragged to 50 degrees
    // from the direction: a width of 100.
    const double e = 700.0 * M_PI / 180, f = 680.0 * M_PI / 180;
    const cPoint2D edge{100 + 0.666 * 75 * std::cos(e), 100 - 0.666 * 75 * std::sin(e)};
    const cPoint2D wider{100 + 60 * std::cos(f), 100 - 60 * std::sin(f)};
    Steps(*context, overlay, {{0, edge}, {1, edge}, {1, wider}, {0, wider}});
    EXPECT_EQ(bomber.WindowWidth()->Value(), 100);
    EXPECT_EQ(bomber.WindowAngle()->Value(), 730);
    // A move that lands on the apex changes nothing.
    Steps(*context, overlay, {{0, to}, {1, to}, {1, {100, 100}}, {0, {100, 100}}});
    EXPECT_EQ(bomber.Radius()->Value(), 40);
    delete context;
}

TEST(MetaAngleConesTest, TheRangeConeTurnsOnlyTheSecondAngleAndFoldsItsRange) {
    nParameterTest::cTestFilter filter;
    auto* centre = new cParameterPoint2(&filter, cWString(u"C"), cPathPoint2D{0, 0, 0}, true, 0, 0, cWString());
    auto* first = new cParameterAngle(&filter, cWString(u"A1"), 30, true, 0, 0, cWString());
    auto* second = new cParameterAngle(&filter, cWString(u"A2"), 0, true, 0, 0, cWString());
    auto* range = new cParameterAngle(&filter, cWString(u"R"), 20, true, 0, 0, cWString());
    for (cParameter* p : std::vector<cParameter*>{centre, first, second, range})
        filter.AddParameter(p);
    cMetaHudContext context(&filter);
    context.AddMetaObject(new cFilterStackMetaAngleRange(centre, first, second, range));
    cHudContext overlay;
    const auto at = [](double radius, double degrees) {
        return cPoint2D{radius * std::cos(degrees * M_PI / 180), -radius * std::sin(degrees * M_PI / 180)};
    };
    // The direction handle 40 along 30 degrees, turned to 75 degrees.
    Steps(context, overlay, {{0, at(40, 30)}, {1, at(40, 30)}, {1, at(40, 75)}, {0, at(40, 75)}});
    EXPECT_NEAR(second->Value(), 45, 1e-9);
    EXPECT_EQ(first->Value(), 30);
    // The first edge handle (at 75 - 10 degrees) taken to the far side, 250 degrees: the range folds to 2 × 175.
    Steps(context, overlay, {{0, at(26.64, 65)}, {1, at(26.64, 65)}, {1, at(26.64, 250)}, {0, at(26.64, 250)}});
    EXPECT_NEAR(range->Value(), 350, 1e-6);
}

} // namespace
