/*
 * Carries perspective guidelines with one to three vanishing points through placing, dragging,
 * snapping, stroke assist, drawing and settings. The shared base holds the points and does nearly
 * all the work, while each kind supplies its own assist directions, their targets and its choice
 * of lattice. Pen hooks run a placing half and then an editing half, steered by mPhase and
 * mPicked. The assist rewrites pen events in place and remembers the stroke between calls, so it
 * has to see the events in order. Drawing reads the same points, and takes the pen position for
 * the assist mark from the global input state.
 */
#include "guidelines/guideline_vanish.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>

#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/config_file.h"
#include "foundation/user_interaction.h"
#include "gui/input_state.h"
#include "guidelines/guideline_values.h"
#include "shell/input_queue.h"

using nGuidelineValues::ButtonDown;

namespace {

constexpr uint32_t kTextVanishPoint1Name = 11022400;
constexpr uint32_t kTextVanishPoint2Name = 11022410;
constexpr uint32_t kTextVanishPoint3Name = 11022420;
// Screen pixels: the arms of a vanishing point's cross, the gap of its rays and half the assist mark.
constexpr double kCrossArm = 10.0;
constexpr double kRayGap = 50.0;
// Canvas units: how far rays and lattice lines run.
constexpr double kRayLength = 100000.0;
constexpr double kLatticeHalfLength = 10000.0;
// Counted on each side of the centre, so a full lattice has 1 + 2 * 999 = 1999 verticals and as
// many horizontals.
constexpr int32_t kLatticeLines = 999;
// The pen must move this far (squared, canvas units) before the assist chooses a direction.
constexpr double kChooseDistanceSquared = 100.0;
// A saved point whose key is missing or empty.
const cPoint2D kMissingPoint(100, 100);

// Each 8-bit channel, alpha too, divided by 4.
uint32_t QuarterColor(uint32_t color) {
    // The shift pushes the low two bits of a channel into the top of the one below, and the mask
    // clears them: 0xff804020 becomes 0x3f201008.
    return ((color >> 2) & 0x3f3f3f3fu);
}

// A single point has an unnumbered key, while several count from 1, so index 0 of a two-point
// guideline ends in "_origine1". Saving and loading both build their keys here; a changed spelling
// would leave points already stored unfound.
cWString PointKey(const cWString& prefix, int32_t pointCount, int32_t index) {
    if (pointCount == 1)
        return prefix + cWString(u"_origine");
    return prefix + cWString::Format(u"_origine%d", index + 1);
}

// The default text stands in only for a missing or empty value. Text without a leading number
// reads as 0, so "abc" for the ray count gives 0 and not 8. The clamp matters where long is wider
// than 32 bits.
int32_t ReadInteger(const cConfigFileInterface& file, const cWString& section, const cWString& key,
                    const char* defaultText) {
    const cWString& text = file.GetValue(section, key);
    const std::string narrow = text.IsEmpty() ? std::string(defaultText) : std::string(cNarrowText(text).View());
    const long value = std::strtol(narrow.c_str(), nullptr, 10);
    return int32_t(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// Starting positions for each kind. An array must hold at least as many points as the count passed
// with it, because the base constructor copies that many.
const cPoint2D kDefaultPoints1[] = {{100, 100}};
const cPoint2D kDefaultPoints2[] = {{100, 100}, {200, 100}};
const cPoint2D kDefaultPoints3[] = {{100, 100}, {300, 100}, {200, 200}};

} // namespace

// ---- Shared --------------------------------------------------------------------------------------------------------

cGuidelineVanishPoints::cGuidelineVanishPoints(cMultiProject* clip, uint32_t nameText, int32_t pointCount,
                                               const cPoint2D* points)
    : cGuideline(clip, nBase::nUserInteraction::LocalizedText(nameText)), mPointCount(pointCount) {
    // Only positions are set here. The phase stays at -1 and the guideline hidden, so it still
    // waits to be placed. The count may not exceed the three slots of mPoints.
    for (int32_t i = 0; i < pointCount; ++i)
        mPoints[i] = points[i];
}

void cGuidelineVanishPoints::SetRayCount(int32_t count) {
    mRayCount = std::clamp(count, 0, kMaxRayCount);
}

// Ends placing without the pen, for guidelines whose points are already known: those built from
// given points and those loaded from settings.
void cGuidelineVanishPoints::SetPlaced() {
    mHidden = false;
    mPhase = mPointCount - 1;
}

// The first point within reach wins, not the nearest, and snapped is left untouched when none is.
// The distance is measured in canvas units, unlike in PickHandle.
bool cGuidelineVanishPoints::Snap(const cPoint2D& point, cPoint2D& snapped) const {
    if (!IsSnap())
        return false;
    const double marge = double(GetMarge());
    for (int32_t i = 0; i < mPointCount; ++i) {
        const cPoint2D d = mPoints[i] - point;
        if (d.x * d.x + d.y * d.y <= marge * marge) {
            snapped = mPoints[i];
            return true;
        }
    }
    return false;
}

// Both positions are converted to the screen first, so the marge counts in screen pixels here. The
// handle is still returned in canvas units.
bool cGuidelineVanishPoints::PickHandle(const cPoint2D& position, cPoint2D& handle) {
    // Dropping the old pick first means that a miss leaves -1, and a later OnEditDrag then moves
    // nothing.
    mPicked = -1;
    const double marge = double(GetMarge());
    const cPoint2D pen = mClip->CanvasToScreen(position);
    for (int32_t i = 0; i < mPointCount; ++i) {
        const cPoint2D d = mClip->CanvasToScreen(mPoints[i]) - pen;
        if (d.x * d.x + d.y * d.y <= marge * marge) {
            mPicked = i;
            handle = mPoints[i];
            return true;
        }
    }
    return false;
}

void cGuidelineVanishPoints::Translate(double dx, double dy) {
    for (int32_t i = 0; i < mPointCount; ++i)
        mPoints[i] = mPoints[i] + cPoint2D(dx, dy);
}

void cGuidelineVanishPoints::Scale(double sx, double sy) {
    // Scales about the canvas origin (0, 0), so points move as well as spread when the factors
    // differ from 1.
    for (int32_t i = 0; i < mPointCount; ++i)
        mPoints[i] = {mPoints[i].x * sx, mPoints[i].y * sy};
}

// ---- Pen hooks -----------------------------------------------------------------------------------------------------

void cGuidelineVanishPoints::OnPenMove(const cPoint2D& position) {
    OnPlaceMove(position);
    OnEditMove(position);
}

void cGuidelineVanishPoints::OnDragBegin(const cPoint2D& position) {
    OnPlaceDragBegin(position);
    OnEditDragBegin(position);
}

void cGuidelineVanishPoints::OnDrag(const cPoint2D& position) {
    // Both halves receive every drag, and each limits itself: placing moves nothing once mPhase is
    // the last index, and editing moves nothing while mPicked is -1.
    OnPlaceDrag(position);
    OnEditDrag(position);
}

void cGuidelineVanishPoints::OnDragEnd(const cPoint2D& position) {
    OnPlaceDragEnd(position);
    OnEditDragEnd(position);
}

void cGuidelineVanishPoints::OnPlaceMove(const cPoint2D& position) {
    // The first pointer move is what brings a new guideline into view.
    mHidden = false;
    // The points not yet fixed follow the pointer.
    for (int32_t i = mPhase + 1; i < mPointCount; ++i)
        mPoints[i] = position;
}

// With two points, one press and drag places both: the first drag event takes mPhase from -1 to 0,
// later ones pull point 2 along, and the release makes it 1, which is placed. With three points
// the release leaves mPhase at 1, and point 3 follows the pointer until the next click.
void cGuidelineVanishPoints::OnPlaceDrag(const cPoint2D& position) {
    if (mPhase == -1)
        mPhase = 0; // the press fixed point 1 where it was; this first drag event moves nothing
    else if (mPhase < mPointCount - 1)
        mPoints[mPhase + 1] = position;
}

void cGuidelineVanishPoints::OnPlaceDragEnd(const cPoint2D& position) {
    (void)position;
    // A click without a drag event arrives with mPhase still unchanged, so it fixes exactly one
    // point. The test keeps later releases from running past the last index.
    if (mPhase < mPointCount - 1)
        ++mPhase;
}

void cGuidelineVanishPoints::OnEditDrag(const cPoint2D& position) {
    if (mPicked >= 0 && mPicked < mPointCount)
        mPoints[mPicked] = position;
}

// ---- Assist --------------------------------------------------------------------------------------------------------

double cGuidelineVanishPoints::Alignment(const cPoint2D& stroke, const cPoint2D& start, int32_t index) const {
    // 1 means parallel and 0 means at right angles; the absolute value makes a stroke away from
    // the point count like one toward it. The stroke must have unit length to be comparable:
    // stroke (0.6, 0.8) with the point straight to the left of the start gives 0.6.
    const cPoint2D toward = (start - mPoints[index]).Normalized();
    return std::fabs(stroke.x * toward.x + stroke.y * toward.y);
}

void cGuidelineVanishPoints::Assist(cPenEvent& event) {
    if (!IsAssist())
        return;
    cAssistState& state = AssistState();
    const cPoint2D position(event.x, event.y);
    switch (state.stage) {
    // Hovering events pass through unchanged, and so does the press itself, which becomes the
    // start of the stroke.
    case 0:
        state.direction = 0;
        if (!ButtonDown(event))
            return;
        state.start = position;
        state.stage = 1;
        return;
    case 1: {
        const cPoint2D stroke = position - state.start;
        // A move of (7, 7) gives 98 and keeps waiting; (8, 6) gives 100 and decides. A shorter
        // move would say too little about where the stroke is heading.
        if (stroke.x * stroke.x + stroke.y * stroke.y >= kChooseDistanceSquared) {
            // Chosen once and then kept, so a bend later in the stroke cannot switch it to another
            // line. The event that decides is still pinned to the start below; projection begins
            // with the next one.
            state.direction = ChooseDirection(stroke.Normalized(), state.start);
            state.stage = 2;
        }
        // The stroke stays at its start until its direction is known.
        event.x = state.start.x;
        event.y = state.start.y;
        return;
    }
    default: {
        // Only the number of the direction is stored, so the target is worked out again from the
        // current points at each event.
        const cPoint2D target = DirectionTarget(state.direction, state.start);
        const cPoint2D held = cLine2D::Through(state.start, target).Project(position);
        event.x = held.x;
        event.y = held.y;
        // Tested after the projection, so the releasing event also lands on the line before the
        // state goes idle.
        if (!ButtonDown(event))
            state.stage = 0;
        return;
    }
    }
}

// ---- Drawing -------------------------------------------------------------------------------------------------------

int32_t cGuidelineVanishPoints::LatticeSpacing() const {
    // Whole-number division: 8 rays give 100, 3 give 266, and the limit of 256 gives 3. That limit
    // keeps the spacing from reaching 0, which would pile all lines onto the centre.
    return mRayCount != 0 ? 800 / mRayCount : 100;
}

void cGuidelineVanishPoints::Draw(cMultiProject& clip, cHudContext& hud) {
    if (!IsVisible() || mHidden)
        return;
    DrawGuide(clip, hud);
    DrawHandles(clip, hud);
    DrawAssistMark(clip, hud);
}

void cGuidelineVanishPoints::DrawGuide(cMultiProject& clip, cHudContext& hud) {
    const cHudStyle full(GetDrawColor());
    const cHudStyle quarter(QuarterColor(GetDrawColor()));
    if (DrawsVerticals()) {
        const double w = LatticeSpacing();
        const double cx = clip.mWidth / 2;
        const double cy = clip.mHeight / 2;
        auto vertical = [&](double x) {
            hud.DrawLine({x, cy - kLatticeHalfLength}, {x, cy + kLatticeHalfLength}, quarter);
        };
        auto horizontal = [&](double y) {
            hud.DrawLine({cx - kLatticeHalfLength, y}, {cx + kLatticeHalfLength, y}, quarter);
        };
        const bool horizontals = DrawsHorizontals();
        vertical(cx);
        if (horizontals)
            horizontal(cy);
        // Starts at 1 because the centre lines are already drawn. At a spacing of 100 the
        // outermost lines lie 99900 units from the centre.
        for (int32_t k = 1; k <= kLatticeLines; ++k) {
            vertical(cx + k * w);
            vertical(cx - k * w);
            if (horizontals) {
                horizontal(cy + k * w);
                horizontal(cy - k * w);
            }
        }
    }
    // While placing, only the points fixed so far and the one under the pointer.
    const int32_t shown = std::min(mPointCount, std::max(mPhase, -1) + 2);
    // For three points, phase -1 shows one point, phase 0 shows two, and phases 1 and 2 show all
    // three.
    for (int32_t i = 0; i < shown; ++i) {
        const cPoint2D& v = mPoints[i];
        hud.DrawLine(PointAtScreenDistance(v, {-1, 0}, kCrossArm, hud), PointAtScreenDistance(v, {1, 0}, kCrossArm, hud),
                     full);
        hud.DrawLine(PointAtScreenDistance(v, {0, -1}, kCrossArm, hud), PointAtScreenDistance(v, {0, 1}, kCrossArm, hud),
                     full);
        DrawRays(clip, hud, v);
    }
}

void cGuidelineVanishPoints::DrawRays(cMultiProject& clip, cHudContext& hud, const cPoint2D& point) {
    (void)clip;
    const int32_t n = mRayCount;
    // Guards the division by n below as well as the empty fan.
    if (n <= 0)
        return;
    const cHudStyle quarter(QuarterColor(GetDrawColor()));
    for (int32_t i = 0; i < n; ++i) {
        // Half a turn is enough because each line is drawn to both sides: 4 rays stand at 0, 45,
        // 90 and 135 degrees and give eight arms. The sine is negated since y grows downwards.
        const double t = i * std::numbers::pi / n;
        const cPoint2D u = cPoint2D(std::cos(t), -std::sin(t)).Normalized();
        const cPoint2D back = u * -1.0;
        hud.DrawLine(PointAtScreenDistance(point, u, kRayGap, hud), point + u * kRayLength, quarter);
        hud.DrawLine(PointAtScreenDistance(point, back, kRayGap, hud), point - u * kRayLength, quarter);
    }
}

void cGuidelineVanishPoints::DrawHandles(cMultiProject& clip, cHudContext& hud) {
    (void)clip;
    if (!IsHighlighted())
        return;
    const cHudStyle full(GetDrawColor());
    for (int32_t i = 0; i < mPointCount; ++i) {
        // The one-point kind has a single handle and never enlarges it.
        const int32_t size = mPointCount > 1 && i == mPicked ? 1 : 0;
        hud.DrawHandleAt(mPoints[i], 0, full, size);
    }
}

void cGuidelineVanishPoints::DrawAssistMark(cMultiProject& clip, cHudContext& hud) {
    (void)clip;
    if (!IsAssist())
        return;
    const cHudStyle full(GetDrawColor());
    const cPenEvent& pen = GetInputState().currentPenEvent;
    const cPoint2D p(pen.x, pen.y);
    // The fixed directions fill the first slots and the vanishing points follow. The kinds here
    // need three slots each: 2 + 1, 1 + 2 and 0 + 3. A kind that offers more must stay within six.
    cPoint2D directions[6];
    int32_t count = FixedAssistDirections(directions);
    for (int32_t i = 0; i < mPointCount; ++i)
        directions[count++] = (p - mPoints[i]).Normalized();
    for (int32_t i = 0; i < count; ++i)
        hud.DrawLine(PointAtScreenDistance(p, directions[i], kRayGap, hud),
                     PointAtScreenDistance(p, directions[i] * -1.0, kRayGap, hud), full);
}

// ---- Settings ------------------------------------------------------------------------------------------------------

void cGuidelineVanishPoints::SaveSettings(cConfigFileInterface& file, const cWString& section,
                                          const cWString& prefix) const {
    cGuideline::SaveSettings(file, section, prefix);
    file.SetString(section, prefix + cWString(u"_raycount"), cWString::Format(u"%d", mRayCount));
    for (int32_t i = 0; i < mPointCount; ++i)
        file.SetString(section, PointKey(prefix, mPointCount, i),
                       cWString::Format(u"%g %g", mPoints[i].x, mPoints[i].y));
}

void cGuidelineVanishPoints::LoadSettings(const cConfigFileInterface& file, const cWString& section,
                                          const cWString& prefix) {
    cGuideline::LoadSettings(file, section, prefix);
    // Passes through the clamp, so a stored 1000 loads as 256. The fallback equals the initial
    // value of mRayCount.
    SetRayCount(ReadInteger(file, section, prefix + cWString(u"_raycount"), "8"));
    // A point without a stored value goes to (100, 100) whatever its index, not to the kind's own
    // starting position.
    for (int32_t i = 0; i < mPointCount; ++i)
        mPoints[i] = nGuidelineValues::ReadPoint(file, section, PointKey(prefix, mPointCount, i), kMissingPoint);
    // Loaded points are final; without this the next pointer move would drag them along.
    SetPlaced();
}

// ---- One point -----------------------------------------------------------------------------------------------------

cGuidelineVanishPoint1::cGuidelineVanishPoint1(cMultiProject* clip)
    : cGuidelineVanishPoints(clip, kTextVanishPoint1Name, 1, kDefaultPoints1) {}

cGuidelineVanishPoint1::cGuidelineVanishPoint1(cMultiProject* clip, const cPoint2D& origin, bool grid)
    : cGuidelineVanishPoint1(clip) {
    // The delegated constructor has filled in the default position, which is replaced before the
    // guideline is marked as placed.
    mPoints[0] = origin;
    mGrid = grid;
    SetPlaced();
}

cGuidelineVanishPoints::cAssistState& cGuidelineVanishPoint1::AssistState() const {
    // One state for all guidelines of this kind, but not shared with other kinds, because the
    // direction numbers differ: 2 means horizontal here and the second point elsewhere.
    static cAssistState state;
    return state;
}

int32_t cGuidelineVanishPoint1::FixedAssistDirections(cPoint2D* directions) const {
    if (!mGrid)
        return 0;
    // Vertical comes first here, although it is direction 3 in ChooseDirection. The order affects
    // only the drawing of the mark.
    directions[0] = {0, 1};
    directions[1] = {1, 0};
    return 2;
}

// Without the grid each stroke aims at the vanishing point. With it, a stroke (0.8, 0.6) starting
// straight below the point scores 0.6 for the point, 0.8 for horizontal and 0.6 for vertical, so
// it becomes 2. Ties favour the point, then horizontal.
int32_t cGuidelineVanishPoint1::ChooseDirection(const cPoint2D& stroke, const cPoint2D& start) const {
    if (!mGrid)
        return 1;
    const double a1 = Alignment(stroke, start, 0);
    const double h = std::fabs(stroke.x);
    const double v = std::fabs(stroke.y);
    if (a1 >= std::max(v, h))
        return 1;
    if (h >= std::max(v, a1))
        return 2;
    return 3;
}

cPoint2D cGuidelineVanishPoint1::DirectionTarget(int32_t direction, const cPoint2D& start) const {
    switch (direction) {
    case 2:
        // One unit is enough, since the target only sets the slope of the line through the start.
        return start + cPoint2D(1, 0);
    case 3:
        return start + cPoint2D(0, 1);
    default:
        return mPoints[0];
    }
}

void cGuidelineVanishPoint1::SaveSettings(cConfigFileInterface& file, const cWString& section,
                                          const cWString& prefix) const {
    cGuidelineVanishPoints::SaveSettings(file, section, prefix);
    file.SetString(section, prefix + cWString(u"_grid"), cWString::Format(u"%d", mGrid ? 1 : 0));
}

void cGuidelineVanishPoint1::LoadSettings(const cConfigFileInterface& file, const cWString& section,
                                          const cWString& prefix) {
    cGuidelineVanishPoints::LoadSettings(file, section, prefix);
    // Any nonzero number turns the grid on; a missing key leaves it off.
    mGrid = ReadInteger(file, section, prefix + cWString(u"_grid"), "0") != 0;
}

// ---- Two points ----------------------------------------------------------------------------------------------------

cGuidelineVanishPoint2::cGuidelineVanishPoint2(cMultiProject* clip)
    : cGuidelineVanishPoints(clip, kTextVanishPoint2Name, 2, kDefaultPoints2) {}

cGuidelineVanishPoint2::cGuidelineVanishPoint2(cMultiProject* clip, const cPoint2D& point1, const cPoint2D& point2)
    : cGuidelineVanishPoint2(clip) {
    mPoints[0] = point1;
    mPoints[1] = point2;
    SetPlaced();
}

cGuidelineVanishPoints::cAssistState& cGuidelineVanishPoint2::AssistState() const {
    static cAssistState state;
    return state;
}

int32_t cGuidelineVanishPoint2::FixedAssistDirections(cPoint2D* directions) const {
    // Vertical is the only fixed direction, matching the lattice of this kind, which has no
    // horizontals.
    directions[0] = {0, 1};
    return 1;
}

// With points (100, 100) and (200, 100) and a start at (150, 200), a stroke straight down scores
// about 0.894 for both points and 1 for vertical, so it becomes 3. A level stroke scores about
// 0.447 for both and 0 for vertical, and the tie goes to point 1.
int32_t cGuidelineVanishPoint2::ChooseDirection(const cPoint2D& stroke, const cPoint2D& start) const {
    const double a1 = Alignment(stroke, start, 0);
    const double a2 = Alignment(stroke, start, 1);
    const double v = std::fabs(stroke.y);
    if (a1 >= std::max(v, a2))
        return 1;
    if (a2 >= std::max(v, a1))
        return 2;
    return 3;
}

// The numbers must agree with ChooseDirection: 1 and 2 are the vanishing points, 3 is vertical.
cPoint2D cGuidelineVanishPoint2::DirectionTarget(int32_t direction, const cPoint2D& start) const {
    switch (direction) {
    case 2:
        return mPoints[1];
    case 3:
        return start + cPoint2D(0, 1);
    default:
        return mPoints[0];
    }
}

// ---- Three points --------------------------------------------------------------------------------------------------

cGuidelineVanishPoint3::cGuidelineVanishPoint3(cMultiProject* clip)
    : cGuidelineVanishPoints(clip, kTextVanishPoint3Name, 3, kDefaultPoints3) {}

cGuidelineVanishPoint3::cGuidelineVanishPoint3(cMultiProject* clip, const cPoint2D& point1, const cPoint2D& point2,
                                               const cPoint2D& point3)
    : cGuidelineVanishPoint3(clip) {
    mPoints[0] = point1;
    mPoints[1] = point2;
    mPoints[2] = point3;
    SetPlaced();
}

cGuidelineVanishPoints::cAssistState& cGuidelineVanishPoint3::AssistState() const {
    static cAssistState state;
    return state;
}

// Only the three points compete, with no horizontal or vertical choice. On a tie the lower number
// wins.
int32_t cGuidelineVanishPoint3::ChooseDirection(const cPoint2D& stroke, const cPoint2D& start) const {
    const double a1 = Alignment(stroke, start, 0);
    const double a2 = Alignment(stroke, start, 1);
    const double a3 = Alignment(stroke, start, 2);
    if (a1 >= std::max(a3, a2))
        return 1;
    if (a2 >= std::max(a3, a1))
        return 2;
    return 3;
}

cPoint2D cGuidelineVanishPoint3::DirectionTarget(int32_t direction, const cPoint2D& start) const {
    (void)start;
    // Direction k is point index k - 1. The clamp keeps the index within 0 to 2, so a direction of
    // 0 also gives the first point.
    return mPoints[std::clamp(direction, 1, 3) - 1];
}
