// The motion path through the filter context's pointer handling: which key, tangent or value a press finds, what a
// drag writes into the keys and the point, the rubber band, the perspective view and the popup menu's choices.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "effects/keys/key_list.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/internal/meta_test_support.h"
#include "effects/manipulators/meta_path.h"
#include "effects/params/internal/parameter_kind_test_support.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "gui/menu.h"
#include "shell/input_queue.h"

namespace {

using namespace nFilterStack;

// A view at 100 % with the canvas origin at the view's origin; drawing is recorded.
class cPathOverlay : public nMetaTest::cPlainOverlay {
public:
    // Only the end points are kept, as the style is dropped. A test can tell where a line went but
    // not its colour.
    void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle&) override { lines.push_back({from, to}); }
    // The unnamed second argument is not recorded, so handles can be told apart by place, colour
    // and size alone.
    void DrawHandleAt(const cPoint2D& point, int32_t, const cHudStyle& style, int32_t size) override {
        handles.push_back({point, style.mColor, size});
    }

    struct cHandle {
        cPoint2D at;
        uint32_t colour;
        int32_t size;
    };
    std::vector<std::pair<cPoint2D, cPoint2D>> lines;
    std::vector<cHandle> handles;
};

// Buttons 0 stands for a pointer that moves or has let go, 1 for one that is held down. The tests
// build every press, drag and release from these two.
cPenEvent PathPointer(uint32_t buttons, const cPoint2D& at, uint32_t modifiers = 0) {
    cPenEvent event(at.x, at.y);
    event.buttons = buttons;
    event.modifiers = modifiers;
    return event;
}

class MetaPathTest : public ::testing::Test {
protected:
    // An animated 2D point with keys at the given times and places (the last one's time is the current time).
    cParameterPoint2* KeyedPoint(const std::vector<std::pair<double, cPoint2D>>& keys) {
        auto* point =
            new cParameterPoint2(&mFilter, cWString(u"Centre"), cPathPoint2D{0, 0, 0}, false, 0, 0, cWString());
        mFilter.AddParameter(point);
        // The time has to move before the value is set, because the value lands at the current
        // time. Only the first pass toggles a key, which makes the point animated; after that
        // SetValue alone stores a key at each new time. Toggling again would act on a key that
        // SetValue has just stored.
        for (size_t i = 0; i < keys.size(); ++i) {
            mFilter.At(keys[i].first);
            point->Refresh();
            point->SetValue(cPathPoint2D{keys[i].second.x, keys[i].second.y, 0});
            if (i == 0)
                point->ToggleKey();
        }
        return point;
    }
    cKeyList* Keys() { return mFilter.KeyList(); }
    int32_t Id(cParameter* point) { return point->KeyTrackIds()[0]; }
    cPoint2D KeyAt(cParameter* point, int32_t index) {
        // The index counts keys along the track, not times, so storing a key between two others
        // shifts the later ones. The track must exist: the result of FindTrack is used unchecked.
        const cKey* key = Keys()->FindTrack(Id(point))->KeyAt(index);
        return {key->Value().x, key->Value().y};
    }
    void Send(uint32_t buttons, const cPoint2D& at, uint32_t modifiers = 0) {
        cPenEvent event = PathPointer(buttons, at, modifiers);
        mContext.OnMouseEvent(event, mOverlay);
    }
    // Plays a whole gesture: the pointer arrives without a button, presses at the start, moves
    // through each point with the button held and lets go at the last one. With an empty list it
    // lets go where it pressed, which makes a plain click.
    void DragThrough(const cPoint2D& from, const std::vector<cPoint2D>& to, uint32_t modifiers = 0) {
        Send(0, from, modifiers);
        Send(1, from, modifiers);
        for (const cPoint2D& p : to)
            Send(1, p, modifiers);
        Send(0, to.empty() ? from : to.back(), modifiers);
    }

    // The context is built with the filter's address, so the filter is declared first; it then
    // also outlives the context when the fixture is torn down.
    nParameterTest::cTestFilter mFilter;
    cMetaHudContext mContext{&mFilter};
    cPathOverlay mOverlay;
};

TEST_F(MetaPathTest, APressFindsTheNearestKeyTangentOrValueAndTheContextGrabsWithinEightPixels) {
    cParameterPoint2* point = KeyedPoint({{0, {10, 10}}, {10, {100, 10}}});
    cMetaPath* path = AddMetaPath(&mContext, point);
    // At time 5 there is no key: the value lies half way.
    mFilter.At(5);
    point->Refresh();
    struct cRow {
        cPoint2D at;
        int32_t kind;
        int32_t index;
        bool grabbed;
    };
    // At time 5 the value is at (55, 10), half way between x 10 and x 100. The press at (97, 12)
    // is about 3.6 from key 1 and is grabbed. The one at (55, 30) is 20 from the value: still the
    // nearest thing, but too far to grab.
    for (const cRow& row : {cRow{{12, 10}, kPathHitKey, 0, true}, cRow{{97, 12}, kPathHitKey, 1, true},
                            cRow{{55, 10}, kPathHitValue, 0, true}, cRow{{55, 30}, kPathHitValue, 0, false}}) {
        SCOPED_TRACE(testing::Message() << row.at.x << ", " << row.at.y);
        cPoint2D anchor;
        const cPenEvent event = PathPointer(0, row.at);
        // The grab and the find are separate results. HandleKind names the nearest handle even in
        // the row where the context returns no path.
        EXPECT_EQ(mContext.HitTest(event, anchor) == path, row.grabbed);
        EXPECT_EQ(path->HandleKind(), row.kind);
        EXPECT_EQ(path->KeyIndex(), row.index);
    }
    // A selected key with handles shows its tangents; their ends win a tie with the key.
    Keys()->SetKeyInterpolation(Id(point), 0, kInterpolationHandles);
    // Tangent ends take part in the hit test only while their key is selected and uses handle
    // interpolation, so both calls come before the press.
    Keys()->SelectKey(Id(point), 0, 1);
    // A zero tangent puts its end exactly on the key at (10, 10), so both are at distance 0 from
    // the press.
    const double out[3] = {0, 0, 0};
    Keys()->SetKeyTangent(Id(point), 0, 1, out);
    cPoint2D anchor;
    path->HitTest(PathPointer(0, {10, 10}), anchor);
    EXPECT_EQ(path->HandleKind(), kPathHitOutTangent);
}

TEST_F(MetaPathTest, DraggingAKeyMovesTheSelectedKeysUnderTheLocksAndJumpsToItsTime) {
    struct cRow {
        const char* name;
        bool lockX;
        bool lockY;
        cPoint2D moved;
    };
    for (const cRow& row : {cRow{"free", false, false, {30, 20}}, cRow{"x locked", true, false, {10, 20}},
                            cRow{"y locked", false, true, {30, 10}}, cRow{"both locked", true, true, {10, 10}}}) {
        SCOPED_TRACE(row.name);
        // Each row gets its own filter and context, so neither the moved key nor the locks of one
        // row reach the next. The overlay can be shared because nothing it records is read here.
        nParameterTest::cTestFilter filter;
        cMetaHudContext context(&filter);
        auto* point = new cParameterPoint2(&filter, cWString(u"P"), cPathPoint2D{0, 0, 0}, false, 0, 0, cWString());
        filter.AddParameter(point);
        filter.At(0);
        point->SetValue(cPathPoint2D{10, 10, 0});
        point->ToggleKey();
        filter.At(10);
        point->Refresh();
        point->SetValue(cPathPoint2D{100, 10, 0});
        // The locks are set after both keys are stored, so they bear on the drag and not on the
        // setup.
        point->SetLockX(row.lockX);
        point->SetLockY(row.lockY);
        AddMetaPath(&context, point);
        const auto send = [&](uint32_t buttons, const cPoint2D& at) {
            cPenEvent event = PathPointer(buttons, at);
            context.OnMouseEvent(event, mOverlay);
        };
        send(0, {10, 10});
        send(1, {10, 10});
        // The drag comes in two steps of (10, 5), which add up to (20, 10) and take the key from
        // (10, 10) to (30, 20). If each step were measured from the press and added again, x would
        // end at 40 instead. A locked axis keeps its 10.
        send(1, {20, 15});
        send(1, {30, 20});
        send(0, {30, 20});
        const cKey* first = filter.KeyList()->FindTrack(point->KeyTrackIds()[0])->KeyAt(0);
        EXPECT_EQ(first->Value().x, row.moved.x);
        EXPECT_EQ(first->Value().y, row.moved.y);
        // The one dragged key stays selected and the time went to it: the point shows it.
        EXPECT_EQ(first->selected, 1);
        // The filter was left at time 10, so a current time of 0 shows that the drag itself moved
        // the time to the key.
        EXPECT_EQ(filter.KeyList()->FindTrack(point->KeyTrackIds()[0])->currentTime, 0);
        EXPECT_EQ(point->Value().x, row.moved.x);
    }
}

TEST_F(MetaPathTest, DraggingAKeyWhereTheAnimatedPointHasNoKeyStoresOneThereAndTheValueDragMovesOnlyThePoint) {
    cParameterPoint2* point = KeyedPoint({{0, {10, 10}}, {10, {100, 10}}});
    AddMetaPath(&mContext, point);
    mFilter.At(5);
    point->Refresh();
    DragThrough({10, 10}, {{10, 20}});
    // Two keys were set up; the third is the one stored for time 5, where the point had a value
    // but no key. The dragged key is still the first on the track.
    EXPECT_EQ(Keys()->KeyCount(Id(point)), 3);
    EXPECT_EQ(KeyAt(point, 0).y, 20);
    // The green handle (time 5, now keyed at (55, 20)) with no key selected moves the point only.
    mFilter.At(7);
    point->Refresh();
    const cPoint2D value{point->Value().x, point->Value().y};
    // Index -1 addresses all keys of the track, here to clear the selection the first drag left
    // behind. A key still selected could be moved along with the value.
    Keys()->SelectKey(Id(point), -1, 0);
    DragThrough(value, {value + cPoint2D(0, 30)});
    EXPECT_EQ(KeyAt(point, 0).y, 20);
    // Setting an animated point at time 7, where it has no key, stores one, so the count rises to
    // 4 although the key at time 0 stays at y 20.
    EXPECT_EQ(Keys()->KeyCount(Id(point)), 4);
    EXPECT_NEAR(point->Value().y, value.y + 30, 1e-9);
}

TEST_F(MetaPathTest, ATangentDragTurnsTheOppositeTangentUnlessShiftIsHeld) {
    cParameterPoint2* point = KeyedPoint({{0, {10, 10}}, {10, {100, 10}}, {20, {100, 100}}});
    AddMetaPath(&mContext, point);
    const int32_t id = Id(point);
    Keys()->SetKeyInterpolation(id, 1, kInterpolationHandles);
    // Both tangents carry z 4, so the last check can tell an untouched z from a mirrored one,
    // which would be -4.
    const double in[3] = {-20, 0, 4}, out[3] = {20, 0, 4};
    Keys()->SetKeyTangent(id, 1, 0, in);
    Keys()->SetKeyTangent(id, 1, 1, out);
    Keys()->SelectKey(id, 1, 1);
    struct cRow {
        uint32_t modifiers;
        double inX, inY;
    };
    // The rows build on each other. The first turns the out tangent from (20, 0) to (20, 10) and
    // the in tangent to (-20, -10). The second, with Shift, takes the out tangent on to (20, 20)
    // while the in tangent stays where the first row left it. Swapping the rows would change the
    // expected numbers.
    for (const cRow& row : {cRow{0, -20, -10}, cRow{kMetaShift, -20, -10}}) {
        SCOPED_TRACE(row.modifiers);
        double t[3];
        Keys()->GetKeyTangent(t, id, 1, 1);
        // A tangent is an offset from its key, so its end is the key's (100, 10) plus the tangent:
        // (120, 10) in the first row and (120, 20) in the second. It is read afresh because the
        // first row moves it.
        const cPoint2D end{100 + t[0], 10 + t[1]};
        Send(0, end);
        Send(1, end, row.modifiers);
        Send(1, end + cPoint2D(0, 10), row.modifiers);
        Send(0, end + cPoint2D(0, 10), row.modifiers);
        double moved[3], opposite[3];
        Keys()->GetKeyTangent(moved, id, 1, 1);
        Keys()->GetKeyTangent(opposite, id, 1, 0);
        EXPECT_EQ(moved[0], 20);
        EXPECT_EQ(moved[1], row.modifiers == 0 ? 10 : 20);
        EXPECT_EQ(opposite[0], row.inX);
        EXPECT_EQ(opposite[1], row.inY);
        EXPECT_EQ(opposite[2], 4);
    }
}

TEST_F(MetaPathTest, ControlPressTogglesAKeyWithoutADragAndARubberBandSelectsByStoredPositions) {
    cParameterPoint2* point = KeyedPoint({{0, {10, 10}}, {10, {100, 10}}, {20, {200, 10}}});
    AddMetaPath(&mContext, point);
    const int32_t id = Id(point);
    // The moves after the press would carry the key to (120, 40) if Control started a drag. The
    // key has to stay at x 100 and merely become selected.
    DragThrough({100, 10}, {{120, 40}}, kMetaControl);
    EXPECT_EQ(Keys()->IsKeySelected(id, 1), 1);
    EXPECT_EQ(KeyAt(point, 1).x, 100);
    DragThrough({100, 10}, {}, kMetaControl);
    EXPECT_EQ(Keys()->IsKeySelected(id, 1), 0);
    // A band from empty space over the last two keys.
    DragThrough({60, -20}, {{150, 0}, {250, 30}});
    // The band ends as x 60 to 250 and y -20 to 30, which holds (100, 10) and (200, 10) but not
    // (10, 10). It starts about 50 from the nearest key, too far to grab it. At the first move it
    // reaches only y 0 and holds no key, so the final corner decides.
    EXPECT_EQ(Keys()->IsKeySelected(id, 0), 0);
    EXPECT_EQ(Keys()->IsKeySelected(id, 1), 1);
    EXPECT_EQ(Keys()->IsKeySelected(id, 2), 1);
    EXPECT_TRUE(mContext.Object(0)->IsSelected());
}

TEST_F(MetaPathTest, InPerspectiveKeysAreDrawnTowardsTheClipCentreAndABandStillTakesStoredPositions) {
    auto* point = new cParameterPoint3(&mFilter, cWString(u"Light"), cPathPoint3D{0, 0, 0, 0}, false, 0, 0,
                                       cWString());
    mFilter.AddParameter(point);
    auto* depth = new cParameterDouble(&mFilter, cWString(u"Distance"), 1000, true, 0, 0, cWString(), cWString(), 1);
    mFilter.AddParameter(depth);
    mFilter.At(0);
    point->SetValue(cPathPoint3D{100, 100, 1000, 0});
    point->ToggleKey();
    cMetaPath* path = AddMetaPath(&mContext, point);
    path->SetDepthParameter(depth);
    // No clip: the centre is the origin. Depth 1000 at focal distance 1000 halves the distance to it.
    struct cRow {
        double x, y, z;
        cPoint2D at;
    };
    // The offset from the centre is scaled by focal / (focal + z): 1000 / 2000 halves it, z 0
    // leaves it alone, and z -500 gives 1000 / 500, which doubles (40, -20) to (80, -40). At z
    // -1000 the divisor would be 0.
    for (const cRow& row : {cRow{100, 100, 1000, {50, 50}}, cRow{100, 100, 0, {100, 100}},
                            cRow{40, -20, -500, {80, -40}}}) {
        const cPoint2D p = path->Project(row.x, row.y, row.z);
        EXPECT_NEAR(p.x, row.at.x, 1e-9);
        EXPECT_NEAR(p.y, row.at.y, 1e-9);
    }
    // The guard keeps a point at the eye finite.
    EXPECT_TRUE(std::isfinite(path->Project(10, 10, -1000).x));
    mContext.Draw(mOverlay);
    ASSERT_FALSE(mOverlay.handles.empty());
    // The single key and the value at time 0 are the same point, so a handle for either is drawn
    // at (50, 50).
    EXPECT_NEAR(mOverlay.handles[0].at.x, 50, 1e-9);
    // A band round the drawn key (50, 50) misses; one round the stored (100, 100) takes it.
    DragThrough({40, 40}, {{60, 60}});
    EXPECT_FALSE(path->IsSelected());
    // Both bands start about 14 from the spot they surround, outside the grab distance, so each
    // press opens a band instead of dragging a handle.
    DragThrough({90, 90}, {{110, 110}});
    EXPECT_TRUE(path->IsSelected());
}

TEST_F(MetaPathTest, TheMenuDeletesCentresAndChangesTheInterpolationOfTheSelectedKeys) {
    cParameterPoint2* point = KeyedPoint({{0, {10, 10}}, {10, {100, 10}}, {20, {200, 10}}});
    cMetaPath* path = AddMetaPath(&mContext, point);
    const int32_t id = Id(point);
    cPoint2D anchor;
    // The menu works on what the last hit test found, so this call has to come before BuildMenu
    // and Choose.
    path->HitTest(PathPointer(0, {100, 10}), anchor);
    ASSERT_EQ(path->HandleKind(), kPathHitKey);
    Keys()->SelectKey(id, 1, 1);
    Keys()->SelectKey(id, 2, 1);
    {
        cAIMenu menu;
        path->BuildMenu(menu);
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < menu.mCount; ++i)
            ids.push_back(menu.mItems[i].id);
        EXPECT_EQ(ids, (std::vector<int32_t>{kPathItemDelete, kMenuSeparatorId, kPathItemCentre, kMenuSeparatorId,
                                             kPathItemLinear, kPathItemSmooth, kPathItemHandles}));
    }
    path->Choose(kPathItemSmooth);
    EXPECT_EQ(Keys()->KeyInterpolation(id, 0), kInterpolationLinear);
    EXPECT_EQ(Keys()->KeyInterpolation(id, 1), kInterpolationSmooth);
    EXPECT_EQ(Keys()->KeyInterpolation(id, 2), kInterpolationSmooth);
    path->Choose(kPathItemCentre);
    // Choose acts on the selection made above, and centring keeps the keys selected: the delete
    // that follows still removes both, leaving the key at x 10.
    EXPECT_EQ(KeyAt(point, 1).x, 0); // no clip: its centre is the origin
    path->Choose(kPathItemDelete);
    EXPECT_EQ(Keys()->KeyCount(id), 1);
    EXPECT_EQ(KeyAt(point, 0).x, 10);
    // On the value the delete item is disabled and does nothing; the interpolation goes to the whole track.
    mFilter.At(5);
    point->Refresh();
    path->HitTest(PathPointer(0, {point->Value().x, point->Value().y}), anchor);
    // One key is left, so the value at time 5 lies on top of it, and the value wins that tie.
    ASSERT_EQ(path->HandleKind(), kPathHitValue);
    // Selecting every key gives the delete something it could remove; the count staying at 1
    // therefore comes from the hit being the value, not from an empty selection.
    Keys()->SelectKey(id, -1, 1);
    path->Choose(kPathItemDelete);
    EXPECT_EQ(Keys()->KeyCount(id), 1);
    path->Choose(kPathItemHandles);
    // This reads the interpolation of the track as a whole, where the checks further up read it
    // key by key.
    EXPECT_EQ(Keys()->GetInterpolation(id), kInterpolationHandles);
}

} // namespace
