// The filter context's pointer states when the release comes at another place than the last move, as on a busy
// machine where the moves before it were merged or not taken one by one: every gesture ends where the button was let
// go, exactly as if a last move had gone there first.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "effects/keys/key_list.h"
#include "effects/manipulators/internal/meta_test_support.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/manipulators/meta_path.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "shell/input_queue.h"

namespace {

using namespace nFilterStack;

using nMetaTest::cPlainOverlay;

using tReader = std::function<std::vector<double>()>;
// Puts the objects of one kind into the context and answers a reader of what a gesture changes in them.
using tBuilder = std::function<tReader(nParameterTest::cTestFilter&, cMetaHudContext&)>;

cParameterPoint2* PlainPoint(nParameterTest::cTestFilter& filter, const char16_t* name, const cPoint2D& at) {
    auto* point = new cParameterPoint2(&filter, cWString(name), cPathPoint2D{at.x, at.y, 0}, true, 0, 0, cWString());
    filter.AddParameter(point);
    return point;
}

// An animated point with keys at times 0 and 10, evaluated at time 10.
cParameterPoint2* TwoKeyPoint(nParameterTest::cTestFilter& filter, const cPoint2D& first, const cPoint2D& second) {
    auto* point = new cParameterPoint2(&filter, cWString(u"Centre"), cPathPoint2D{0, 0, 0}, false, 0, 0, cWString());
    filter.AddParameter(point);
    filter.At(0);
    point->Refresh();
    point->SetValue(cPathPoint2D{first.x, first.y, 0});
    point->ToggleKey();
    filter.At(10);
    point->Refresh();
    point->SetValue(cPathPoint2D{second.x, second.y, 0});
    return point;
}

std::vector<double> KeyState(nParameterTest::cTestFilter& filter, cParameter* point) {
    const int32_t id = point->KeyTrackIds()[0];
    std::vector<double> state;
    for (int32_t i = 0; i < filter.KeyList()->KeyCount(id); ++i) {
        const cKey* key = filter.KeyList()->FindTrack(id)->KeyAt(i);
        state.insert(state.end(), {key->Value().x, key->Value().y, double(filter.KeyList()->IsKeySelected(id, i))});
    }
    return state;
}

struct cGesture {
    const char* name;
    tBuilder build;
    // Gestures run before the one checked (a band that selects what is then moved), with every move taken.
    std::vector<std::vector<cPoint2D>> before;
    // The press, the moves taken, and the release.
    cPoint2D press;
    std::vector<cPoint2D> moves;
    cPoint2D release;
};

// Runs the gestures on freshly built objects; the checked one's moves, then a move to the release point when asked,
// then the release there. What the reader answers afterwards.
std::vector<double> Outcome(const cGesture& gesture, bool moveThere, const cPoint2D& release) {
    nParameterTest::cTestFilter filter;
    cMetaHudContext context(&filter);
    cPlainOverlay overlay;
    const tReader read = gesture.build(filter, context);
    const auto run = [&](const cPoint2D& press, std::vector<cPoint2D> moves, const cPoint2D* to,
                         const cPoint2D& release) {
        if (to != nullptr)
            moves.push_back(*to);
        nMetaTest::DragThrough(context, overlay, press, moves, kMetaFirstButton, 0, &release);
        EXPECT_EQ(MetaPointerState(), kMetaIdle);
    };
    for (const std::vector<cPoint2D>& points : gesture.before)
        run(points.front(), {points.begin() + 1, points.end()}, nullptr, points.back());
    run(gesture.press, gesture.moves, moveThere ? &release : nullptr, release);
    return read();
}

TEST(MetaContextRelease, EveryGestureEndsWhereTheButtonWasLetGoWhateverMovesCameBefore) {
    const tBuilder handle = [](nParameterTest::cTestFilter& filter, cMetaHudContext& context) -> tReader {
        cParameterPoint2* point = PlainPoint(filter, u"Centre", {50, 40});
        AddMetaHandle(&context, point, 0, cWString(), 0);
        return [point] { return std::vector<double>{point->Value().x, point->Value().y}; };
    };
    const tBuilder radius = [](nParameterTest::cTestFilter& filter, cMetaHudContext& context) -> tReader {
        cParameterPoint2* centre = PlainPoint(filter, u"Centre", {0, 0});
        auto* size = new cParameterDouble(&filter, cWString(u"Radius"), 5, true, 0, 0, cWString(), cWString(), 1.0);
        filter.AddParameter(size);
        context.AddMetaObject(new cMetaRadius(centre, size, 2.0));
        return [size] { return std::vector<double>{size->Value()}; };
    };
    const tBuilder line = [](nParameterTest::cTestFilter& filter, cMetaHudContext& context) -> tReader {
        cParameterPoint2* a = PlainPoint(filter, u"A", {0, 0});
        cParameterPoint2* b = PlainPoint(filter, u"B", {10, 0});
        AddMetaLine(&context, a, b);
        return [a, b] { return std::vector<double>{a->Value().x, a->Value().y, b->Value().x, b->Value().y}; };
    };
    const tBuilder path = [](nParameterTest::cTestFilter& filter, cMetaHudContext& context) -> tReader {
        cParameterPoint2* point = TwoKeyPoint(filter, {10, 10}, {100, 10});
        // Enabled: moving the selection moves only enabled objects.
        AddMetaPath(&context, point)->SetEnabled(1);
        return [&filter, point] { return KeyState(filter, point); };
    };
    const std::vector<cGesture> gestures = {
        {"a point handle", handle, {}, {50, 40}, {{60, 45}}, {80, 60}},
        {"a point handle with no move taken", handle, {}, {50, 40}, {}, {80, 60}},
        {"a radius", radius, {}, {10, 0}, {{20, 0}}, {30, 0}},
        {"a line's midpoint", line, {}, {5, 0}, {{6, 1}}, {7, 3}},
        {"a key of a motion path", path, {}, {100, 10}, {{110, 20}}, {130, 40}},
        {"the keys a band selected, moved together", path, {{{0, -10}, {120, 30}}}, {50, 50}, {{60, 55}}, {90, 80}},
        {"a rubber band", path, {}, {0, -10}, {{50, 20}}, {120, 30}},
    };
    for (const cGesture& gesture : gestures) {
        SCOPED_TRACE(gesture.name);
        const std::vector<double> reference = Outcome(gesture, true, gesture.release);
        const cPoint2D lastMove = gesture.moves.empty() ? gesture.press : gesture.moves.back();
        // The row shows something: ending at the last move taken gives another outcome.
        EXPECT_NE(Outcome(gesture, false, lastMove), reference);
        EXPECT_EQ(Outcome(gesture, false, gesture.release), reference);
    }
}

} // namespace
