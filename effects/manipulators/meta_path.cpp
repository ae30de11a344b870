/*
 * Shows the keys of an animated point on the canvas as a curve with handles and turns pointer
 * actions into changes of those keys or of the point's current value. The key list and the track
 * are looked up through the parameter at each use, so a point without keys works too. HitTest
 * leaves the nearest handle in mHandleKind and mKeyIndex, and presses, picks and the popup menu
 * act on that pair. BeginDrag has to come before Drag, EndDrag and the menu, because it repeats
 * the hit test, adjusts the selection and fixes mDragKind.
 */
#include "effects/manipulators/meta_path.h"

#include <algorithm>
#include <cmath>

#include "config/localisation.h"
#include "document/frame_scope.h"
#include "document/multi_project.h"
#include "effects/filters/filter.h"
#include "effects/keys/key_list.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "gui/menu.h"
#include "shell/input_queue.h"

namespace nFilterStack {

namespace {

// A squared distance: a handle more than about 31,600 units from the pointer is not picked, and
// the anchor then stays at the fallback point.
constexpr double kPathHitStart = 1e9;
const cPoint2D kPathHitFallback{1e6, 1e6};
// The longest stretch of time one line may cover. Keys 10 apart are halved at least seven times,
// since 10 / 64 is still above the limit and 10 / 128 is not.
constexpr double kPathCurveStep = 0.125;
constexpr double kPathProjectionGuard = 1e-5;
// Deeper halving than this would only split segments far below a pixel.
constexpr int32_t kPathCurveDepthLimit = 24;
// The pieces one drawing of a path may take: keys thousands of frames apart (or far outside the picture) would
// otherwise ask for millions of them. Past it the rest of each segment is drawn as its chord.
constexpr int32_t kPathCurvePieces = 1 << 15;

constexpr uint32_t kTextPathRemove = 25827;
constexpr uint32_t kTextPathDeleteKeys = 25889;
constexpr uint32_t kTextPathResetPoint = 25887;
constexpr uint32_t kTextPathLinear = 25890;
constexpr uint32_t kTextPathSmooth = 25892;
constexpr uint32_t kTextPathHandles = 25891;

// The rectangle spanned by two corners, bounds included.
bool PathInside(const cKey* key, const cPoint2D& a, const cPoint2D& b) {
    return InsideBand(cPoint2D(key->Value().x, key->Value().y), a, b);
}

// HitTest reads the event's second position and Drag its first, so a bare point is written to all
// of them.
cPenEvent PathEventAt(const cPoint2D& point) {
    cPenEvent event(point.x, point.y);
    event.secondX = event.thirdX = point.x;
    event.secondY = event.thirdY = point.y;
    return event;
}

// The application learns that the selection consists of animation keys. Setting the kind anew would clear the
// selection of keys the path has just made, so a kind already current is left alone.
void TellSelectionIsKeys() {
    if (GetSelectionKind() != kSelectionKeys)
        SetSelectionKind(kSelectionKeys);
}

// Without a project the size is 0 x 0, which makes the origin the centre for the projection and
// for the reset of keys.
void ClipSize(double* width, double* height) {
    const cMultiProject* clip = GetCurrentProject();
    *width = clip != nullptr ? clip->mWidth : 0;
    *height = clip != nullptr ? clip->mHeight : 0;
}

} // namespace

cMetaPath::cMetaPath(cParameter* point) : mPoint(point) {}

cMetaPath::cMetaPath(cParameter* point, const cWString& label, int32_t placement)
    : mPoint(point), mLabel(label), mPlacement(placement) {}

cMetaPath::cMetaPath(cParameter* point, const cWString& label, int32_t placement, const tMetaCallable& begin)
    : mPoint(point), mLabel(label), mPlacement(placement) {
    SetBeginCallback(begin);
}

cMetaPath::~cMetaPath() = default;

cKeyList* cMetaPath::Keys() const {
    return mPoint != nullptr && mPoint->Filter() != nullptr ? mPoint->Filter()->KeyList() : nullptr;
}

// Only the parameter's first track is used; 0 stands for no track.
int32_t cMetaPath::TrackId() const {
    if (mPoint == nullptr)
        return 0;
    const cValueArray<int32_t> ids = mPoint->KeyTrackIds();
    return ids.Count() > 0 ? ids[0] : 0;
}

// A track found here implies that Keys() is not null. DrawCurve and Unpick rely on this and use
// the key list without a test of their own.
cKeyTrack* cMetaPath::Track() const {
    cKeyList* keys = Keys();
    const int32_t id = TrackId();
    return keys != nullptr && id != 0 ? keys->FindTrack(id) : nullptr;
}

// Widens the value to three coordinates: a 2D point gets z = 0, and a parameter of neither point
// kind gives all zeros.
void cMetaPath::Current(double out[3], bool* is3d) const {
    out[0] = out[1] = out[2] = 0;
    if (is3d != nullptr)
        *is3d = false;
    if (auto* p3 = dynamic_cast<cParameterPoint3*>(mPoint)) {
        const cPathPoint3D v = p3->Value();
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
        if (is3d != nullptr)
            *is3d = true;
    } else if (auto* p2 = dynamic_cast<cParameterPoint2*>(mPoint)) {
        const cPathPoint2D v = p2->Value();
        out[0] = v.x;
        out[1] = v.y;
    }
}

// Starts from the present value and replaces the coordinates alone, so whatever else the path
// point holds is kept.
void cMetaPath::SetCurrent(const double value[3]) {
    if (auto* p3 = dynamic_cast<cParameterPoint3*>(mPoint)) {
        cPathPoint3D v = p3->Value();
        v.x = value[0];
        v.y = value[1];
        v.z = value[2];
        p3->SetValue(v);
    } else if (auto* p2 = dynamic_cast<cParameterPoint2*>(mPoint)) {
        cPathPoint2D v = p2->Value();
        v.x = value[0];
        v.y = value[1];
        p2->SetValue(v);
    }
}

bool cMetaPath::Locked(int32_t axis) const {
    if (auto* p3 = dynamic_cast<cParameterPoint3*>(mPoint))
        return p3->Locked(axis);
    if (auto* p2 = dynamic_cast<cParameterPoint2*>(mPoint))
        return axis < 2 && p2->Locked(axis);
    return false;
}

// Scales x and y about the clip centre by f / (f + z). With f = 500, z = 500 and a clip 1000 wide,
// x = 700 shows at (700 - 500) * 0.5 + 500 = 600. Without a depth parameter the coordinates pass
// unchanged.
cPoint2D cMetaPath::Project(double x, double y, double z) const {
    if (mDepth == nullptr)
        return {x, y};
    double width = 0, height = 0;
    ClipSize(&width, &height);
    const double f = mDepth->Value();
    double d = f + z;
    // A point exactly at depth -f would otherwise divide by zero.
    if (d == 0)
        d += kPathProjectionGuard;
    const double s = f / d;
    return {(x - width / 2) * s + width / 2, (y - height / 2) * s + height / 2};
}

// Undoes the scale of Project so that the point keeps up with the pointer: with f = 500 and a
// current z of 500, k is 2, and a pointer step of 10 moves x by 20, which shows as 10. A depth
// value of 0 leaves k at 1 instead of dividing by it, and dz is taken unscaled.
void cMetaPath::Moved(const double value[3], double dx, double dy, double dz, double out[3]) const {
    double k = 1;
    if (mDepth != nullptr && mDepth->Value() != 0) {
        double current[3];
        Current(current);
        k = (mDepth->Value() + current[2]) / mDepth->Value();
    }
    out[0] = value[0] + dx * k;
    out[1] = value[1] + dy * k;
    out[2] = value[2] + dz;
}

// ---- drawing ----------------------------------------------------------------------------------------------------

void cMetaPath::DrawCurve(cMetaHudContext& context, const cPoint2D& a, const cPoint2D& b, double ta, double tb,
                          int32_t depth) {
    // The curve is sampled at the middle of the time span, not of the chord, so the pieces follow
    // the motion between the two keys.
    const double tm = (ta + tb) / 2;
    cKeyArgs value;
    if (Keys()->EvaluateTrack(TrackId(), tm, &value) == 0)
        return;
    const cPoint2D m = Project(value.d[0], value.d[1], value.d[2]);
    // A midpoint that is not finite has to end here: its comparisons below would all fail, and the
    // piece would go on being halved down to the depth limit.
    if (mPiecesLeft <= 0 || !std::isfinite(m.x) || !std::isfinite(m.y)) {
        context.DrawLine(a, b, cHudStyle(kMetaPathCurveColor));
        return;
    }
    --mPiecesLeft;
    const cPoint2D ab = b - a, am = m - a;
    // The cross product divided by the chord's length is the midpoint's distance from the chord,
    // so the test accepts at most half a unit. For a chord from (0, 0) to (100, 0), a midpoint
    // (50, 0.5) gives 2 * 50 <= 100 and is flat; (50, 1) gives 200 and is halved.
    const double cross = std::fabs(am.x * ab.y - am.y * ab.x);
    const bool flat = 2 * cross <= std::max(std::fabs(ab.x), std::fabs(ab.y));
    // Flatness alone is not enough: a path that swings out and back can have its midpoint on the
    // chord, and one that returns to its start has a chord of length zero, which counts as flat.
    // The time limit forces such pieces to be split.
    if ((std::fabs(ta - tb) <= kPathCurveStep && flat) || depth >= kPathCurveDepthLimit) {
        context.DrawLine(a, b, cHudStyle(kMetaPathCurveColor));
        return;
    }
    DrawCurve(context, a, m, ta, tm, depth + 1);
    DrawCurve(context, m, b, tm, tb, depth + 1);
}

void cMetaPath::Draw(cMetaHudContext& context) {
    cKeyList* keys = Keys();
    const int32_t id = TrackId();
    // Refilled for each drawing and shared by its segments in key order, so a long early segment
    // leaves less refinement for the later ones.
    mPiecesLeft = kPathCurvePieces;
    if (cKeyTrack* track = Track()) {
        int32_t index = 0;
        for (cKey* key = track->firstKey; key != nullptr; key = key->next, ++index) {
            const cKeyValue& v = key->Value();
            const cPoint2D p = Project(v.x, v.y, v.z);
            const bool selected = key->selected != 0;
            context.DrawHandleAt(p, 0, cHudStyle(selected ? kMetaPathSelectedColor : kMetaPathKeyColor),
                                 selected ? 1 : 0);
            if (selected && v.mode == kInterpolationHandles) {
                const cHudStyle tangent(kMetaPathSelectedColor);
                for (int32_t side = 0; side < 2; ++side) {
                    // The first key has no incoming segment and the last no outgoing one, so that
                    // side's handle is left out.
                    if ((side == 0 ? key->previous : key->next) == nullptr)
                        continue;
                    double t[3];
                    keys->GetKeyTangent(t, id, index, side);
                    // The tangent is added to the projected point without the depth scale. HitTest
                    // and Drag treat it in the same way, and all three have to agree or the handle
                    // would leave the pointer.
                    const cPoint2D end = p + cPoint2D(t[0], t[1]);
                    context.DrawLine(p, end, tangent);
                    context.DrawHandleAt(end, 0, tangent, 0);
                }
            }
            if (key->next != nullptr) {
                const cKeyValue& n = key->next->Value();
                DrawCurve(context, p, Project(n.x, n.y, n.z), key->Time(), key->next->Time(), 0);
            }
        }
    }
    // The value handle comes after the keys and is drawn even when the point has no track.
    double current[3];
    Current(current);
    const cPoint2D at = Project(current[0], current[1], current[2]);
    context.DrawHandleAt(at, 0, cHudStyle(kMetaPathValueColor), mHovered != 0 ? 1 : 0);
    if (mLabel.Length() > 0) {
        const cNarrowText text(mLabel, true);
        context.DrawText(at, text.Data(), uint32_t(mPlacement), cHudStyle(kMetaPathKeyColor));
    }
}

// ---- hit test ---------------------------------------------------------------------------------------------------

bool cMetaPath::HitTest(const cPenEvent& event, cPoint2D& anchor) {
    const cPoint2D pos = EventSecondPosition(event);
    double best = kPathHitStart;
    cPoint2D candidate = kPathHitFallback;
    mHandleKind = kPathHitNothing;
    cKeyList* keys = Keys();
    const int32_t id = TrackId();
    cKeyTrack* track = Track();
    if (track != nullptr) {
        int32_t index = 0;
        for (cKey* key = track->firstKey; key != nullptr; key = key->next, ++index) {
            const cKeyValue& v = key->Value();
            const cPoint2D p = Project(v.x, v.y, v.z);
            // The strict comparison keeps the first of several keys at one place.
            if (MetaSquaredLength(p - pos) < best) {
                best = MetaSquaredLength(p - pos);
                candidate = p;
                mHandleKind = kPathHitKey;
                mKeyIndex = index;
            }
            if (key->selected != 0 && v.mode == kInterpolationHandles) {
                for (int32_t side = 0; side < 2; ++side) {
                    double t[3];
                    keys->GetKeyTangent(t, id, index, side);
                    const cPoint2D end = p + cPoint2D(t[0], t[1]);
                    // Here a tie goes to the tangent, so a handle lying exactly on its key can
                    // still be grabbed, and the outgoing side wins over the incoming one.
                    if (MetaSquaredLength(end - pos) <= best) {
                        best = MetaSquaredLength(end - pos);
                        candidate = end;
                        mHandleKind = side == 0 ? kPathHitInTangent : kPathHitOutTangent;
                        mKeyIndex = index;
                    }
                }
            }
        }
    }
    double current[3];
    Current(current);
    const cPoint2D value = Project(current[0], current[1], current[2]);
    if (track == nullptr || track->currentKey == nullptr) {
        // With no current key the value has a handle of its own, and a tie with a key or tangent
        // goes to the value.
        if (MetaSquaredLength(value - pos) <= best) {
            candidate = value;
            mHandleKind = kPathHitValue;
            mKeyIndex = 0;
        }
    } else if (mHandleKind == kPathHitKey && MetaSquaredLength(value - pos) <= best) {
        // With a current key the value is not offered as a handle. If it lies as near as the key
        // found, the current key is taken instead: with keys 0 and 2 at the same point and key 2
        // current, the loop above chose 0 and this makes it 2.
        int32_t index = 0;
        for (cKey* key = track->firstKey; key != nullptr && key != track->currentKey; key = key->next)
            ++index;
        mKeyIndex = index;
    }
    anchor = candidate;
    return false;
}

// Run for its effect on mHandleKind and mKeyIndex; the anchor it finds is dropped.
void cMetaPath::RunHitTestAt(const cPoint2D& point) {
    const cPenEvent event = PathEventAt(point);
    cPoint2D anchor;
    HitTest(event, anchor);
}

void cMetaPath::Hover(const cPoint2D& anchor) {
    mHovered = 1;
    if (cKeyTrack* track = Track()) {
        int32_t index = 0;
        for (cKey* key = track->firstKey; key != nullptr; key = key->next, ++index) {
            const cPoint2D p = Project(key->Value().x, key->Value().y, key->Value().z);
            // Exact equality works for an anchor that HitTest took from a key, as the same Project
            // call gives the same numbers. If no key matches, the handle from the last hit test
            // stays in place.
            if (p.x == anchor.x && p.y == anchor.y) {
                mHandleKind = kPathHitKey;
                mKeyIndex = index;
                return;
            }
        }
    }
}

// ---- moving -----------------------------------------------------------------------------------------------------

void cMetaPath::MoveSelectedKeys(double dx, double dy, double dz) {
    cKeyList* keys = Keys();
    cKeyTrack* track = Track();
    if (keys == nullptr || track == nullptr)
        return;
    // The same factor as in Moved, taken from the depth of the current value and applied to all
    // selected keys, whatever their own z.
    if (mDepth != nullptr && mDepth->Value() != 0) {
        double current[3];
        Current(current);
        const double k = (mDepth->Value() + current[2]) / mDepth->Value();
        dx *= k;
        dy *= k;
    }
    const bool is3d = dynamic_cast<cParameterPoint3*>(mPoint) != nullptr;
    const cKeyArgs delta = cKeyArgs::Point(Locked(0) ? 0 : dx, Locked(1) ? 0 : dy, is3d && Locked(2) ? 0 : dz);
    keys->OffsetSelectedKeys(TrackId(), delta);
    // The track keeps a copy of its current key's value, which would still hold the old place
    // after the move.
    if (track->currentKey != nullptr)
        track->currentValue = track->currentKey->Value();
    keys->NotifyChange(TrackId());
}

// Moves the selected keys alone; without a track the point stays where it is.
void cMetaPath::MoveBy(const cPoint2D& delta) {
    MoveSelectedKeys(delta.x, delta.y, 0);
    if (mPoint != nullptr)
        mPoint->Refresh();
}

// ---- dragging ---------------------------------------------------------------------------------------------------

void cMetaPath::BeginDrag(const cPenEvent& event) {
    FireBegin();
    mLast = EventSecondPosition(event);
    const cPenEvent copy = event;
    cPoint2D anchor;
    HitTest(copy, anchor);
    TellSelectionIsKeys();
    // Drag and EndDrag go by this copy, so a later change of mHandleKind does not alter what the
    // running drag moves.
    mDragKind = mHandleKind;
    cKeyList* keys = Keys();
    const int32_t id = TrackId();
    if (mHandleKind == kPathHitKey && keys != nullptr) {
        // Control toggles the key and cancels the drag, so the pointer's further motion moves
        // nothing.
        if ((event.modifiers & kMetaControl) != 0) {
            keys->SelectKey(id, mKeyIndex, keys->IsKeySelected(id, mKeyIndex) != 0 ? 0 : 1);
            mHandleKind = mDragKind = kPathHitNothing;
        } else if (keys->IsKeySelected(id, mKeyIndex) == 0) {
            // Index -1 addresses all keys of the track. An unselected key becomes the sole
            // selection, while a key already selected keeps the others, so a group can be dragged
            // by any of its members.
            keys->SelectKey(id, -1, 0);
            keys->SelectKey(id, mKeyIndex, 1);
        }
    } else if (mHandleKind == kPathHitValue) {
        // Dragging the value must not leave keys selected, since the two are moved separately.
        Unpick();
    }
}

void cMetaPath::Drag(const cPenEvent& event) {
    const cPoint2D pos = EventPosition(event);
    if (pos.x == mLast.x && pos.y == mLast.y)
        return;
    double dx = pos.x - mLast.x, dy = pos.y - mLast.y;
    cKeyList* keys = Keys();
    const int32_t id = TrackId();
    if (mDragKind == kPathHitInTangent || mDragKind == kPathHitOutTangent) {
        if (keys != nullptr) {
            const int32_t side = mDragKind == kPathHitOutTangent ? 1 : 0;
            double t[3];
            keys->GetKeyTangent(t, id, mKeyIndex, side);
            const double moved[3] = {t[0] + dx, t[1] + dy, t[2]};
            keys->SetKeyTangent(id, mKeyIndex, side, moved);
            // The opposite handle is mirrored to keep the path smooth through the key: a tangent
            // moved to (30, 10) sets the other side to (-30, -10). Shift leaves the other side
            // alone, which allows a corner.
            if ((event.modifiers & kMetaShift) == 0) {
                const double opposite[3] = {-moved[0], -moved[1], t[2]};
                keys->SetKeyTangent(id, mKeyIndex, 1 - side, opposite);
            }
            keys->NotifyChange(id);
        }
        if (mPoint != nullptr)
            mPoint->Refresh();
    } else {
        double dz = 0;
        // Shift turns vertical motion into depth: a step of (5, 20) becomes dz = 20 with x and y
        // unchanged.
        if ((event.modifiers & kMetaShift) != 0) {
            dz = dy;
            dx = dy = 0;
        }
        if (mDragKind == kPathHitValue) {
            double current[3], moved[3];
            Current(current);
            Moved(current, dx, dy, dz, moved);
            SetCurrent(moved);
        } else if (mDragKind == kPathHitKey) {
            // Depth reaches the keys only when both x and y are free. With one of them locked the
            // keys slide along the other axis, and with both locked they stay.
            const bool lockX = Locked(0), lockY = Locked(1);
            if (!lockX && !lockY)
                MoveSelectedKeys(dx, dy, dz);
            else if (lockX && !lockY)
                MoveSelectedKeys(0, dy, 0);
            else if (!lockX && lockY)
                MoveSelectedKeys(dx, 0, 0);
            // Without a current key none of the moved keys carries the value along, so the value
            // gets the same step itself.
            cKeyTrack* track = Track();
            if (track == nullptr || track->currentKey == nullptr) {
                double current[3], moved[3];
                Current(current);
                Moved(current, dx, dy, dz, moved);
                SetCurrent(moved);
            }
            if (mPoint != nullptr)
                mPoint->Refresh();
        }
    }
    // Steps are relative to the previous event, so each motion is applied once.
    mLast = pos;
}

// After a key drag that ends with exactly one key selected, the current time goes to that key.
// With several selected there is no single time to go to, and the time is left as it is.
void cMetaPath::EndDrag(const cPenEvent& event) {
    (void)event;
    cKeyList* keys = Keys();
    cKeyTrack* track = Track();
    if (keys == nullptr || track == nullptr || mDragKind != kPathHitKey || mPoint == nullptr)
        return;
    int32_t selected = 0;
    for (cKey* key = track->firstKey; key != nullptr; key = key->next)
        selected += key->selected != 0 ? 1 : 0;
    if (selected != 1)
        return;
    const int32_t id = TrackId();
    mPoint->SetTime(keys->KeyTime(id, mKeyIndex), false);
    // Selected again after the time change, so that this key alone ends up selected whatever
    // SetTime did to the selection.
    keys->SelectKey(id, -1, 0);
    keys->SelectKey(id, mKeyIndex, 1);
    mPoint->Refresh();
}

// ---- the popup menu ---------------------------------------------------------------------------------------------

void cMetaPath::BuildMenu(cAIMenu& menu) {
    // Deleting needs keys, so on the value handle the item is shown disabled; elsewhere it sits
    // one level down in a submenu, which takes a second step to reach.
    if (mHandleKind == kPathHitValue) {
        menu.AddItem(GetLocalizedText(kTextPathRemove), kPathItemDelete, kMenuItemDisabled, nullptr, nullptr);
    } else {
        menu.PushPath(GetLocalizedText(kTextPathRemove));
        menu.AddItem(GetLocalizedText(kTextPathDeleteKeys), kPathItemDelete, kMenuItemRed, nullptr, nullptr);
        menu.PopPath();
    }
    if (mHandleKind == kPathHitKey) {
        menu.AddSeparator();
        menu.AddItem(GetLocalizedText(kTextPathResetPoint), kPathItemCentre, 0, nullptr, nullptr);
    }
    menu.AddSeparator();
    cKeyList* keys = Keys();
    // The mark shows the mode of the track as a whole, although Choose can give single keys a mode
    // of their own.
    const uint32_t mode = keys != nullptr ? keys->GetInterpolation(TrackId()) : 0;
    menu.AddItem(GetLocalizedText(kTextPathLinear), kPathItemLinear,
                 mode == kInterpolationLinear ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextPathSmooth), kPathItemSmooth,
                 mode == kInterpolationSmooth ? kMenuItemMarked : 0, nullptr, nullptr);
    menu.AddItem(GetLocalizedText(kTextPathHandles), kPathItemHandles,
                 mode == kInterpolationHandles ? kMenuItemMarked : 0, nullptr, nullptr);
}

// A negative id, a missing key list or a missing track changes nothing, and an unknown id returns
// before the refresh.
void cMetaPath::Choose(int32_t id) {
    cKeyList* keys = Keys();
    const int32_t track = TrackId();
    if (keys == nullptr || track == 0 || id < 0)
        return;
    uint32_t mode = 0;
    switch (id) {
    case kPathItemDelete:
        if (mHandleKind == kPathHitValue)
            return;
        keys->DeleteSelectedKeys(track);
        break;
    case kPathItemCentre: {
        double width = 0, height = 0;
        ClipSize(&width, &height);
        // The selected keys go to the clip centre at depth 0, which is (960, 540, 0) for a 1920 x
        // 1080 clip.
        keys->SetSelectedPointComponents(track, 7, width / 2, height / 2, 0);
        break;
    }
    case kPathItemLinear:
    case kPathItemSmooth:
    case kPathItemHandles:
        mode = id == kPathItemLinear   ? kInterpolationLinear
               : id == kPathItemSmooth ? kInterpolationSmooth
                                       : kInterpolationHandles;
        // On the value handle the choice applies to the whole track; otherwise it applies to the
        // selected keys, set one by one inside a single change bracket with the notification sent
        // before it closes.
        if (mHandleKind == kPathHitValue) {
            keys->SetInterpolation(track, mode);
        } else {
            keys->BeginChange();
            const int32_t count = keys->KeyCount(track);
            for (int32_t index = 0; index < count; ++index)
                if (keys->IsKeySelected(track, index) != 0)
                    keys->SetKeyInterpolation(track, index, mode);
            keys->NotifyChange(track);
            keys->EndChange();
        }
        break;
    default:
        return;
    }
    if (mPoint != nullptr)
        mPoint->Refresh();
}

bool cMetaPath::RightPress(const cPenEvent& event) {
    // Run first for its hit test and selection, so that the menu and the chosen command act on
    // what lies under the pointer.
    BeginDrag(event);
    cAIMenu menu;
    BuildMenu(menu);
    Choose(menu.Popup(0));
    return true;
}

// ---- selection --------------------------------------------------------------------------------------------------

void cMetaPath::ForKeysIn(const cPoint2D& start, const cPoint2D& end, int32_t mode) {
    cKeyList* keys = Keys();
    cKeyTrack* track = Track();
    if (keys == nullptr || track == nullptr)
        return;
    const int32_t id = TrackId();
    keys->BeginChange();
    int32_t index = 0;
    for (cKey* key = track->firstKey; key != nullptr; key = key->next, ++index) {
        // The index still advances for a key outside the band, as SelectKey goes by the key's
        // position in the whole track.
        if (!PathInside(key, start, end))
            continue;
        const bool selected = key->selected != 0;
        if (mode == 0)
            keys->SelectKey(id, index, selected ? 0 : 1);
        else if (mode > 0 && !selected)
            keys->SelectKey(id, index, 1);
        else if (mode < 0 && selected)
            keys->SelectKey(id, index, 0);
    }
    keys->NotifyChange(id);
    keys->EndChange();
}

bool cMetaPath::ControlPress(const cPoint2D& anchor) {
    RunHitTestAt(anchor);
    cKeyList* keys = Keys();
    if (mHandleKind == kPathHitKey && keys != nullptr)
        keys->SelectKey(TrackId(), mKeyIndex, keys->IsKeySelected(TrackId(), mKeyIndex) != 0 ? 0 : 1);
    TellSelectionIsKeys();
    return true;
}

bool cMetaPath::RubberBandEnd(const cPoint2D& start, const cPoint2D& end) {
    ForKeysIn(start, end, 0);
    TellSelectionIsKeys();
    return true;
}

// Selecting the object means selecting all keys of its track.
void cMetaPath::Select() {
    if (cKeyList* keys = Keys(); keys != nullptr && Track() != nullptr)
        keys->SelectKey(TrackId(), -1, 1);
    TellSelectionIsKeys();
}

// Adds the key to the selection without clearing the others, unlike a plain press in BeginDrag.
void cMetaPath::Pick(const cPoint2D& anchor) {
    RunHitTestAt(anchor);
    cKeyList* keys = Keys();
    if (mHandleKind == kPathHitKey && keys != nullptr && keys->IsKeySelected(TrackId(), mKeyIndex) == 0)
        keys->SelectKey(TrackId(), mKeyIndex, 1);
    TellSelectionIsKeys();
}

void cMetaPath::SelectInRect(const cPoint2D& start, const cPoint2D& end) {
    ForKeysIn(start, end, 1);
    TellSelectionIsKeys();
}

void cMetaPath::Unpick() {
    // IsSelected is true only when a track was found, so Keys() cannot be null here.
    if (IsSelected())
        Keys()->SelectKey(TrackId(), -1, 0);
}

void cMetaPath::Deselect(const cPoint2D& anchor) {
    RunHitTestAt(anchor);
    cKeyList* keys = Keys();
    if (mHandleKind == kPathHitKey && keys != nullptr && keys->IsKeySelected(TrackId(), mKeyIndex) != 0)
        keys->SelectKey(TrackId(), mKeyIndex, 0);
}

void cMetaPath::DeselectInRect(const cPoint2D& start, const cPoint2D& end) {
    ForKeysIn(start, end, -1);
}

// The object has no selection state of its own here: it counts as selected while at least one key
// of its track is.
bool cMetaPath::IsSelected() const {
    cKeyTrack* track = Track();
    if (track == nullptr)
        return false;
    for (cKey* key = track->firstKey; key != nullptr; key = key->next)
        if (key->selected != 0)
            return true;
    return false;
}

cMetaPath* AddMetaPath(cMetaContext* context, cParameter* point) {
    auto* path = new cMetaPath(point);
    context->AddMetaObject(path);
    return path;
}

cMetaPath* AddLabelledMetaPath(cMetaContext* context, cParameter* point, const cWString& label, int32_t placement) {
    auto* path = new cMetaPath(point, label, placement);
    context->AddMetaObject(path);
    return path;
}

} // namespace nFilterStack
