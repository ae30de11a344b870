// The canvas handles the filters put into their HUD context: which manipulators, bound to which parameters, and
// the handles that follow a change of the mode while the HUD is shown.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/filters/auto_paint_filter.h"
#include "effects/filters/bump_filter.h"
#include "effects/filters/center_blur_filter.h"
#include "effects/filters/displacement_filter.h"
#include "effects/filters/shaker_tornado_filters.h"
#include "effects/filters/shape_filters.h"
#include "effects/filters/wave_filter.h"
#include "effects/filters/wrapper_filter.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/manipulators/meta_path.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_point.h"
#include "shell/input_queue.h"

namespace {

using namespace nFilterStack;

// The kinds of a context's objects, in order, with 'E' after an enabled one.
std::string HandleKinds(const cMetaHudContext& context) {
    std::string kinds;
    for (int32_t i = 0; i < context.ObjectCount(); ++i) {
        cMetaObject* object = context.Object(i);
        // The first cast that succeeds names the object, so a type derived from another one in
        // this chain has to be tested before its base. An object that fits none gives "?", which
        // makes the comparison fail instead of leaving the object out.
        if (dynamic_cast<cMetaPath*>(object) != nullptr)
            kinds += "path";
        else if (dynamic_cast<cMetaRadius*>(object) != nullptr)
            kinds += "radius";
        else if (dynamic_cast<cMetaAngle*>(object) != nullptr)
            kinds += "angle";
        else if (dynamic_cast<cMetaHandle*>(object) != nullptr)
            kinds += "handle";
        else if (dynamic_cast<cMetaCenterHandle*>(object) != nullptr)
            kinds += "centre";
        else if (dynamic_cast<cMetaVanishingHandle*>(object) != nullptr)
            kinds += "vanishing";
        else if (dynamic_cast<cMetaLine*>(object) != nullptr)
            kinds += "line";
        else
            kinds += "?";
        // The space closes every entry, the last one too, so the expected strings end with a
        // space: an enabled path followed by a disabled radius gives "pathE radius ".
        kinds += object->IsEnabled() != 0 ? "E " : " ";
    }
    return kinds;
}

TEST(CanvasHandlesFiltersTest, EachFilterShowsItsPathsAndHandles) {
    // One filter and what its fresh context must hold. The kinds are listed in the order of the
    // context's objects, so a change in the order of adding them fails here too; flag is compared
    // with the context's mFlag.
    struct cRow {
        const char* name;
        std::function<cFilter*()> make;
        const char* kinds;
        uint8_t flag;
    };
    const std::vector<cRow> rows = {
        {"Clone", [] { return new cFSFClone(nullptr); }, "pathE angle ", 0},
        {"Center blur", [] { return new cFSFCenterBlur(nullptr); }, "pathE radius ", 0},
        {"Bump", [] { return new cFSFBump(nullptr); }, "pathE handle ", 0},
        {"Auto paint", [] { return new cFSFAutoPaint(nullptr); }, "pathE ", 1},
        {"Displacement", [] { return new cFSFDisplacment(nullptr); }, "pathE handle ", 0},
        {"Tornado", [] { return new cFSFTornado(nullptr); }, "pathE radius ", 0},
        {"Wave", [] { return new cFSFWave(nullptr); }, "pathE radius ", 0},
        {"Wrapper", [] { return new cFSFWrapper(nullptr); },
         "pathE pathE pathE pathE centre vanishing line line line line ", 1},
    };
    for (const cRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The row's factory returns a plain new pointer, and this takes it over. The filter is
        // declared before its context, so the context is destroyed first, while the parameters its
        // handles are bound to still exist.
        std::unique_ptr<cFilter> filter(row.make());
        std::unique_ptr<cMetaHudContext> context(filter->CreateHudContext());
        // An ASSERT, because the next lines dereference the context.
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(HandleKinds(*context), row.kinds);
        EXPECT_EQ(context->mFlag, row.flag);
    }
}

// The first half drags the tornado's radius handle with pen events, the second checks that Reset
// builds the handles of an attached HUD anew.
TEST(CanvasHandlesFiltersTest, TheTornadoRadiusHandleSetsTheRadiusAndAResetRebuildsTheWrapperCorners) {
    cFSFTornado tornado(nullptr);
    tornado.Centre()->SetValue(cPathPoint2D{100, 100, 0});
    tornado.Radius()->SetValue(40);
    std::unique_ptr<cMetaHudContext> context(tornado.CreateHudContext());
    cHudContext identity;
    const auto send = [&](cMetaHudContext& on, uint32_t buttons, double x, double y) {
        cPenEvent event(x, y);
        event.buttons = buttons;
        on.OnMouseEvent(event, identity);
    };
    // A hover, a press, a drag and a release. With the centre at (100, 100) and radius 40, the
    // point (140, 100) lies exactly on the circle, so the press there takes hold of the radius
    // handle.
    send(*context, 0, 140, 100);
    send(*context, 1, 140, 100);
    send(*context, 1, 160, 100);
    send(*context, 0, 160, 100);
    // The new radius is the pointer's distance from the centre, 160 - 100 = 60. The unchanged
    // centre shows that the drag went to the radius and not to the path.
    EXPECT_NEAR(tornado.Radius()->Value(), 60, 1e-9);
    EXPECT_EQ(tornado.Centre()->Value().x, 100);

    cFSFWrapper wrapper(nullptr);
    std::unique_ptr<cMetaHudContext> hud(wrapper.CreateHudContext());
    wrapper.AttachHud(hud.get());
    // An eleventh object beside the wrapper's own ten (four paths, centre, vanishing point, four
    // lines). The count is back at 10 after Reset only if the old set was thrown away and built
    // again.
    hud->AddMetaObject(new cMetaHandle(wrapper.Corner(0), 0, cWString(), 0));
    wrapper.Reset();
    EXPECT_EQ(hud->ObjectCount(), 10);
    // The context is destroyed before the wrapper, being declared after it, so the wrapper lets go
    // of it first.
    wrapper.DetachHud();
}

// The same context object is kept through each change of mode; what changes is the set of objects
// inside it.
TEST(CanvasHandlesFiltersTest, ChangingTheModeWhileTheHudIsShownReplacesTheHandles) {
    cFSFDisplacment displacement(nullptr);
    std::unique_ptr<cMetaHudContext> context(displacement.CreateHudContext());
    displacement.AttachHud(context.get());
    displacement.Mode()->SetValueNoKey(cFSFDisplacment::kDirectional);
    EXPECT_EQ(HandleKinds(*context), "handleE angle ");
    // The angle now pivots on the own anchor point.
    auto* angle = dynamic_cast<cMetaAngle*>(context->Object(1));
    ASSERT_NE(angle, nullptr);
    EXPECT_TRUE(angle->UsesParameter(displacement.HudPoint()));
    // Going back must give the first set again, in the same order and with the same enabled states
    // as a newly created context.
    displacement.Mode()->SetValueNoKey(cFSFDisplacment::kRadial);
    EXPECT_EQ(HandleKinds(*context), "pathE handle ");
    displacement.DetachHud();

    cFSFBump bump(nullptr);
    std::unique_ptr<cMetaHudContext> hud(bump.CreateHudContext());
    bump.AttachHud(hud.get());
    bump.LightType()->SetValueNoKey(cFSFBump::kDirectionalLight);
    EXPECT_EQ(HandleKinds(*hud), "handleE angle ");
    // Without a HUD only the choice is recorded: the next HUD shows its handles.
    bump.DetachHud();
    hud.reset();
    // The light type changes while no context exists, so the kinds checked below come from
    // CreateHudContext reading the current choice.
    bump.LightType()->SetValueNoKey(cFSFBump::kPointLight);
    hud.reset(bump.CreateHudContext());
    EXPECT_EQ(HandleKinds(*hud), "pathE handle ");
}

} // namespace
