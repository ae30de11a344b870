// The healing source pick on the canvas (as the action "ChangeHealing" runs it) and the source point kept in the
// configuration.
#include "tools/shapes/healing_pick.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/neighbours.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "platform/testing/scoped_env.h"
#include "platform/testing/temp_folder.h"
#include "shell/input_queue.h"
#include "tools/framework/healing.h"
#include "tools/framework/paint_context.h"
#include "tools/shapes/callback_tool.h"
#include "tools/shapes/shape.h"
#include "tools/shapes/shape_selection.h"

namespace {

cPenEvent HealingPickEventAt(double x, double y, uint32_t buttons) {
    cPenEvent event{};
    event.x = x;
    event.y = y;
    event.buttons = buttons;
    return event;
}

// The handles drawn on the overlay: position, kind and colour.
class cHealingPickOverlay : public cHudContext {
public:
    // Records the call instead of drawing. The size is dropped, so the tests say nothing about it.
    void DrawHandleAt(const cPoint2D& point, int32_t kind, const cHudStyle& style, int32_t size) override {
        (void)size;
        handles.push_back({point.x, point.y, kind, style.mColor});
    }
    struct cHandle {
        double x, y;
        int32_t kind;
        uint32_t colour;
        // Lets whole handle lists be compared at once, drawing order included.
        bool operator==(const cHandle&) const = default;
    };
    std::vector<cHandle> handles;
};

// Puts a shape with do-nothing callbacks in place as the current one, so a test can tell whether
// the pick has taken over and whether the earlier shape came back.
class HealingPick : public ::testing::Test {
protected:
    void SetUp() override {
        mBase = cShape{};
        mBase.PenEvent = [](cShape*, cPenEvent&) {};
        mBase.HideFeedback = [](cShape*, const cWString*) {};
        mBase.Suspend = [](cShape*) {};
        mBase.Deactivate = [](cShape*, const cWString*) {};
        mBase.Activate = [](cShape*) {};
        mBase.Abort = ShapeNoOp;
        mBase.Apply = [](cShape*) -> uint8_t { return 1; };
        SetCurrentShape(&mBase);
        // Neither zero nor equal coordinates: an untouched point differs from a cleared one, and
        // swapped axes would show.
        SetHealingSourcePoint(7, 9);
    }
    // The source point, current shape and paint context are global, so each is put back for the
    // next test. The tool ends first, while mBase is still the registered shape; mBase itself dies
    // with the fixture.
    void TearDown() override {
        EndCallbackTool();
        SetCurrentShapeRecord(nullptr);
        GetMainPaintContext() = cPaintContext{};
        SetHealingSourcePoint(0, 0);
    }
    // Sends through whichever shape is current, so events reach the pick while it runs and the
    // do-nothing mBase once it has ended.
    static void Send(double x, double y, uint32_t buttons) {
        cPenEvent event = HealingPickEventAt(x, y, buttons);
        CallShapePenEvent(GetCurrentShape(), event);
    }

    cShape mBase{};
};

// Gestures of the pick: each row sends its events in order and tells where the source point ends and whether the
// pick still runs.
TEST_F(HealingPick, TheMainButtonsReleaseSetsThePointAndTheSecondButtonCancels) {
    struct cEvent {
        double x, y;
        uint32_t buttons;
    };
    struct cCase {
        const char* name;
        std::vector<cEvent> events;
        int32_t x, y;
        bool running;
    };
    // Each row starts from (7, 9). In the drag row the release at (50.7, -3.2) gives (50, -3);
    // rounding down would give -4. In the cancel row buttons 3 cancel, 1 is ignored because the
    // main button is still down, and 0 ends the pick with the point unchanged.
    const std::vector<cCase> cases = {
        {"hovering changes nothing", {{30, 40, 0}, {31, 41, 0}}, 7, 9, true},
        {"a press alone keeps waiting", {{30, 40, 1}}, 7, 9, true},
        {"press, drag and release take the release", {{30, 40, 1}, {50.7, -3.2, 1}, {50.7, -3.2, 0}}, 50, -3, false},
        {"the second button cancels once both are up", {{30, 40, 1}, {32, 40, 3}, {33, 41, 1}, {34, 42, 0}}, 7, 9,
         false},
        {"a cancel waits while a button is held", {{30, 40, 2}, {60, 60, 2}}, 7, 9, true},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed in each round, because the drag row leaves the point at (50, -3).
        SetHealingSourcePoint(7, 9);
        ToggleHealingSourcePick();
        ASSERT_TRUE(IsHealingSourcePickRunning());
        for (const cEvent& e : c.events) {
            Send(e.x, e.y, e.buttons);
        }
        EXPECT_EQ(GetHealingSourceX(), c.x);
        EXPECT_EQ(GetHealingSourceY(), c.y);
        EXPECT_EQ(IsHealingSourcePickRunning(), c.running);
        // The base shape must be current exactly when the pick has ended.
        EXPECT_EQ(GetCurrentShape() == &mBase, !c.running);
        // Rows that expect a running pick leave it active. Without this the next toggle would end
        // that pick instead of starting one, and the assertion after it would fail.
        EndCallbackTool();
    }
}

TEST_F(HealingPick, TheActionTwiceStartsAndEndsThePickAndTheOverlayShowsSourceAndPointer) {
    ToggleHealingSourcePick();
    ASSERT_TRUE(IsHealingSourcePickRunning());
    // A hover moves only the yellow mark; the red one must stay at (7, 9).
    Send(12, 13, 0);
    cHealingPickOverlay overlay;
    // Drawing through the current shape also checks that the overlay function was registered with
    // the tool, which a direct call would not show.
    DrawShapeFeedback(GetCurrentShape(), &overlay);
    EXPECT_EQ(overlay.handles, (std::vector<cHealingPickOverlay::cHandle>{{7, 9, 0, 0xFFFF0000u},
                                                                           {12, 13, 8, 0xFFFFFF00u}}));
    ToggleHealingSourcePick();
    EXPECT_FALSE(IsHealingSourcePickRunning());
    EXPECT_EQ(GetCurrentShape(), &mBase);
    // Ending by the action must not take the pointer's 12 as the new source.
    EXPECT_EQ(GetHealingSourceX(), 7);
}

// A real configuration set: the source point is read from section "ShapeSettings" and written back there.
class HealingSourcePointSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // The template has no ShapeSettings section, so both healing keys are missing until a test
        // saves them.
        ASSERT_TRUE(WriteTestFile(mBase + "/install/Default Config/config.ini", "[Main]\nOrigin=template\n"));
        std::filesystem::create_directories(mBase + "/root");
        cConfigManager::Get()->Initialise(PathOf(mBase + "/install"), Wide(mBase + "/root"));
    }
    void TearDown() override {
        cConfigManager::Destroy();
        SetHealingSourcePoint(0, 0);
    }

    // The order of these members matters: mBase reads mFolder, and mConfigHome reads mBase.
    // Destruction runs the other way, so the folder object outlives the environment setting that
    // points into it.
    cTempFolder mFolder;
    const std::string mBase = mFolder.Path();
    cScopedEnv mConfigHome{"XDG_CONFIG_HOME", mBase + "/xdg"};
};

TEST_F(HealingSourcePointSettings, MissingKeysReadAsZeroAndThePointRoundTrips) {
    // Starts away from zero, so the zeros expected below can only come from the load.
    SetHealingSourcePoint(5, 5);
    LoadHealingSourcePoint();
    EXPECT_EQ(GetHealingSourceX(), 0);
    EXPECT_EQ(GetHealingSourceY(), 0);

    SetHealingSourcePoint(-120, 4500);
    SaveHealingSourcePoint();
    // The fallback "?" differs from any saved number, so a key that was not written cannot pass
    // for a stored value.
    EXPECT_EQ(Narrow(GetConfigString(cWString(u"ShapeSettings"), cWString(u"HealingX"), cWString(u"?"))), "-120");
    EXPECT_EQ(Narrow(GetConfigString(cWString(u"ShapeSettings"), cWString(u"HealingY"), cWString(u"?"))), "4500");
    // Clears the point in memory, so the last two checks prove that the load brought the values
    // back, sign included.
    SetHealingSourcePoint(0, 0);
    LoadHealingSourcePoint();
    EXPECT_EQ(GetHealingSourceX(), -120);
    EXPECT_EQ(GetHealingSourceY(), 4500);
}

} // namespace
