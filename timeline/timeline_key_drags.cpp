/*
 * Carries out the mouse drags that shift selected keys, shift a track's keys together or scale
 * them about a fixed end, and fits the keys into view. A Move applies the change to the panel,
 * draws the bars from it, then takes it back, so the next Move starts from the untouched keys and
 * measures from the press. End applies the change to keep, and Cancel has only to close the open
 * update. The drags share one pattern: a panel remembered from the start, used only while it is
 * still the active one, and a flag that pairs BeginUpdate with a single EndUpdate.
 */
#include "timeline/timeline_key_drags.h"

#include <algorithm>
#include <cmath>

#include "document/frame_scope.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/view/position_info.h"
#include "timeline/internal/timeline_layer_rows.h"
#include "timeline/timeline_layers.h"

using nAnimPanels::cAnimPanel;

namespace {

// No key lies this far from another: the room of a key without an unselected neighbour.
constexpr double kNoGap = 2147483647.0;
// Selected keys stop this far short of an unselected neighbour.
constexpr double kKeyGap = 0.0001;

// The frame shift of the pointer from the press, in frames of the current view.
double FramesBetween(int32_t pressX, int32_t x) {
    // Both positions become double before the subtraction, so distant pixels cannot overflow. With
    // frames 12 pixels wide, a pointer 30 pixels right of the press gives 2.5.
    return (double(x) - double(pressX)) / GetTimelineLayers().GetFrameWidth();
}

int32_t WholeFrame(double time) {
    // The negated test also catches NaN, which ends as INT32_MIN instead of reaching the integer
    // conversion, where it would be undefined.
    if (!(time > -2147483648.0)) {
        return INT32_MIN;
    }
    // Rounds down, not towards zero: 2.7 becomes 2 and -0.5 becomes -1. Larger times stop at
    // INT32_MAX.
    return time < 2147483647.0 ? int32_t(std::floor(time)) : INT32_MAX;
}

// The tracks a track number stands for: itself, or every track of the panel's list for 0 (ending at the first
// position without a track).
template <typename tVisit> void ForEachTrack(cAnimPanel& panel, int32_t track, tVisit visit) {
    if (track != 0) {
        visit(track);
        return;
    }
    for (int32_t index = 0;; ++index) {
        const int32_t each = panel.GetTrackAt(index);
        if (each == 0) {
            break;
        }
        visit(each);
    }
}

// What the information bar reads of the panel for its key range.
class cPanelKeyInfo : public cKeyTrackInfo {
public:
    explicit cPanelKeyInfo(cAnimPanel& panel) : mPanel(panel) {}
    cWString GetName() const override { return cWString(); }
    int32_t CountTracks() const override { return mPanel.GetTrackCount(); }
    double GetFirstKeyTime(int32_t track) const override {
        // A track without keys answers 0.0, so key 0 is not asked for when it does not exist.
        return mPanel.GetKeyCount(track) > 0 ? mPanel.GetKeyTime(track, 0) : 0.0;
    }
    double GetLastKeyTime(int32_t track) const override {
        const int32_t count = mPanel.GetKeyCount(track);
        return count > 0 ? mPanel.GetKeyTime(track, count - 1) : 0.0;
    }
    int32_t CountKeys(int32_t track) const override { return mPanel.GetKeyCount(track); }
    int32_t GetTrackFlag(int32_t track) const override {
        (void)track;
        return 0;
    }

private:
    cAnimPanel& mPanel;
};

void ShowKeyRangeInfo(cAnimPanel& panel, int32_t track) {
    // The adapter is a temporary holding a reference to the panel; it lives just for this call.
    ShowKeysInfo(cPanelKeyInfo(panel), track);
}

// The shift of the keys being dragged, shown as a time.
void ShowFrameShiftInfo(double shift) {
    ShowTimeInfo(shift);
}

void NotifyPanelOfFrame(double frame) {
    nMainWindow::Hooks().NotifyActiveAnimPanel(WholeFrame(frame));
}

int32_t CurrentFrame() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? clip->mCurrentFrame : 0;
}

// Draws the current layer's time bar (every bar when all are waiting) now, while the preview is applied.
void DrawCurrentBar() {
    cTimelineLayers& layers = GetTimelineLayers();
    const cMultiProject* clip = layers.GetClip();
    if (clip != nullptr) {
        layers.RedrawLayerRow(clip->mCurrentLayer);
    }
    layers.DrawRowBars();
}

// Every row of the timeline's clip, when it shows one.
void RedrawEveryShownRow() {
    const cMultiProject* clip = GetTimelineLayers().GetClip();
    if (clip != nullptr) {
        nTimelineLayerRows::RedrawEveryRow(clip);
    }
}

// The earliest key of the track (0: of the tracks that are not hidden); false when there is none.
bool EarliestKey(cAnimPanel& panel, int32_t track, double& earliest) {
    bool found = false;
    ForEachTrack(panel, track, [&](int32_t each) {
        if (track == 0 && panel.IsTrackHidden(each)) {
            return;
        }
        if (panel.GetKeyCount(each) > 0) {
            // Key 0 stands for the track's earliest, which relies on the panel keeping keys in
            // time order. The output stays untouched when no key is found.
            const double time = panel.GetKeyTime(each, 0);
            earliest = found ? std::min(earliest, time) : time;
            found = true;
        }
    });
    return found;
}

} // namespace

// Shifts the selected keys by as much of delta as their unselected neighbours allow and returns
// the shift really made, which callers need to take a preview back. With a selected key at 10, an
// unselected one at 14 and a delta of 6, the limit is 3.9999; without modifier bit 2 this becomes
// 3.
double MoveSelectedKeys(cAnimPanel& panel, double delta, int32_t modifiers, int32_t track) {
    double before = kNoGap;
    double after = kNoGap;
    ForEachTrack(panel, track, [&](int32_t each) {
        // For track 0, tracks whose flag is off neither limit the shift nor have their neighbours
        // looked at.
        if (track == 0 && !panel.GetTrackFlag(each)) {
            return;
        }
        const int32_t count = panel.GetKeyCount(each);
        for (int32_t key = 0; key < count; ++key) {
            if (!panel.IsKeySelected(each, key)) {
                continue;
            }
            const double time = panel.GetKeyTime(each, key);
            // A selected neighbour moves along and sets no limit. The smallest gap over the
            // visited tracks counts, so the keys keep their spacing to one another.
            if (key > 0 && !panel.IsKeySelected(each, key - 1)) {
                before = std::min(before, time - panel.GetKeyTime(each, key - 1));
            }
            if (key + 1 < count && !panel.IsKeySelected(each, key + 1)) {
                after = std::min(after, panel.GetKeyTime(each, key + 1) - time);
            }
        }
    });
    // Keys already closer than the gap do not move towards each other (nor away, by the held limit).
    if (delta < 0.0) {
        delta = std::max(delta, -std::max(0.0, before - kKeyGap));
    } else if (delta > 0.0) {
        delta = std::min(delta, std::max(0.0, after - kKeyGap));
    }
    if ((modifiers & 2) == 0) {
        // Rounding comes after the limits and goes towards zero, so it can only shorten the shift
        // and never push a key past its neighbour.
        delta = std::trunc(delta);
    }
    // True only for NaN, such as 0/0 from a zero frame width; it slips through both sign tests
    // above.
    if (!(delta == delta)) {
        delta = 0.0;
    }
    if (delta != 0.0) {
        panel.ShiftSelectedKeys(track, delta);
    }
    return delta;
}

// ---- Selected keys ----------------------------------------------------------------------------------------------

cTimelineDragKeys::cTimelineDragKeys(int32_t pressX, int32_t pressY, int32_t track, int32_t keyTrack, int32_t keyIndex,
                                     bool toggle)
    : mPanel(nAnimPanels::GetActiveAnimPanel()), mPressX(pressX), mPressY(pressY), mTrack(track), mKeyTrack(keyTrack),
      mKeyIndex(keyIndex), mToggle(toggle), mPressToggle(toggle) {}

cTimelineDragKeys::~cTimelineDragKeys() {
    // Closes the update when the drag is destroyed without End or Cancel. A panel that is no
    // longer active is left alone.
    if (mChangeOpen && Panel() != nullptr) {
        mPanel->EndUpdate();
    }
}

cAnimPanel* cTimelineDragKeys::Panel() const {
    // The stored pointer is compared with the active panel before it is handed out, so callers
    // must ask again on every event and accept null.
    return mPanel != nullptr && nAnimPanels::GetActiveAnimPanel() == mPanel ? mPanel : nullptr;
}

double cTimelineDragKeys::GrabbedKeyTime(cAnimPanel& panel, double otherwise) const {
    // The index dates from the press, so it is checked against the present key count; otherwise
    // the caller's fallback is returned.
    if (mKeyIndex < 0 || mKeyIndex >= panel.GetKeyCount(mKeyTrack)) {
        return otherwise;
    }
    return panel.GetKeyTime(mKeyTrack, mKeyIndex);
}

void cTimelineDragKeys::Move(int32_t x, int32_t y, int32_t button, int32_t modifiers) {
    (void)y;
    (void)button;
    cAnimPanel* panel = Panel();
    // The drag begins once the pointer leaves the press column. After that, returning to the
    // column still counts, so the preview can go back to zero shift.
    if (panel == nullptr || (x == mPressX && mMoveCount == 0)) {
        return;
    }
    if (mMoveCount == 0) {
        panel->BeginUpdate();
        mChangeOpen = true;
    }
    ++mMoveCount;
    // Taken before the scroll, while the press position and x still belong to the same view. The
    // press then moves with the content for the next event.
    const double delta = FramesBetween(mPressX, x);
    cTimelineLayers& layers = GetTimelineLayers();
    const int32_t shift = layers.AutoScroll(x);
    mPressX += shift;
    // Toggle held since the press selected the key; it changes the rounding only once it was released.
    if (mToggle) {
        if ((modifiers & 2) != 0) {
            // Replacing the modifiers drops bit 2, so the shift stays in whole frames while the
            // toggle remains held from the press.
            modifiers = 1;
        } else {
            mToggle = false;
        }
    }
    const double moved = MoveSelectedKeys(*panel, delta, modifiers, mTrack);
    if (shift != 0) {
        RedrawEveryShownRow();
    }
    DrawCurrentBar();
    ShowFrameShiftInfo(moved);
    // Undoes the shift that was made, not the one asked for: a request of 6 cut to 3 is taken back
    // by 3. This must follow the drawing, which reads the shifted keys.
    MoveSelectedKeys(*panel, -moved, modifiers, mTrack);
    panel->RevertUpdate();
}

void cTimelineDragKeys::End(int32_t x, int32_t y, int32_t button, int32_t modifiers) {
    (void)y;
    (void)button;
    cAnimPanel* panel = Panel();
    if (panel == nullptr) {
        // With the panel no longer active there is no update to close here, and the destructor
        // must not try later.
        mChangeOpen = false;
        return;
    }
    double frame = 0.0;
    if (mMoveCount > 0) {
        frame = CurrentFrame();
        const double shift = FramesBetween(mPressX, x);
        if (shift != 0.0) {
            // The last preview was already taken back, so the full distance from the press is
            // applied. A drag pressed with the toggle passes no modifiers and lands on a
            // whole-frame shift.
            MoveSelectedKeys(*panel, shift, mPressToggle ? 0 : modifiers, mTrack);
        }
        if (mChangeOpen) {
            mChangeOpen = false;
            panel->EndUpdate();
        }
        if (shift != 0.0) {
            // Read after the shift, so this is the grabbed key's new time.
            const double time = GrabbedKeyTime(*panel, frame);
            panel->SetTime(time);
            // The key's exact time replaces the earlier frame only within the same whole frame:
            // 12.4 replaces 12, while 15 leaves 12 in place.
            if (std::trunc(time) == std::trunc(frame)) {
                frame = time;
            }
        }
    } else {
        // A press without a drag leaves the panel's time alone and just reports the grabbed key's
        // frame.
        frame = GrabbedKeyTime(*panel, CurrentFrame());
    }
    ShowLayerInfo(nullptr);
    NotifyPanelOfFrame(frame);
}

bool cTimelineDragKeys::Cancel() {
    if (cAnimPanel* panel = Panel(); panel != nullptr && mChangeOpen) {
        panel->EndUpdate();
    }
    mChangeOpen = false;
    return true;
}

// ---- Key-summary bar --------------------------------------------------------------------------------------------

cTimelineDragKeyRange::cTimelineDragKeyRange(cLayer* layer, int32_t pressX, int32_t pressY, int32_t barLeft,
                                             int32_t barRight, int32_t track)
    : mPanel(nAnimPanels::GetActiveAnimPanel()), mLayer(layer), mPressX(pressX), mPressY(pressY), mBarLeft(barLeft),
      mBarRight(barRight), mTrack(track) {
    // The update opens with the drag itself here, not at the first Move, so even a plain press
    // must reach Finish or the destructor.
    if (mPanel != nullptr) {
        mPanel->BeginUpdate();
        mChangeOpen = true;
    }
}

cTimelineDragKeyRange::~cTimelineDragKeyRange() {
    if (mChangeOpen && Panel() != nullptr) {
        mPanel->EndUpdate();
    }
}

cAnimPanel* cTimelineDragKeyRange::Panel() const {
    return mPanel != nullptr && nAnimPanels::GetActiveAnimPanel() == mPanel ? mPanel : nullptr;
}

// Turns the pointer position into the shift for all keys of the track. Callers check Panel()
// first, since the stored panel is used directly.
double cTimelineDragKeyRange::Shift(int32_t x, int32_t modifiers) const {
    double shift = FramesBetween(mPressX, x);
    if ((modifiers & 2) == 0) {
        shift = std::trunc(shift);
    }
    double earliest = 0.0;
    // Unless modifier bit 1 is set, keys that start at or after 0 stop there: an earliest key at
    // 4.5 with a shift of -7 gives -4.5, fraction included. Keys already before 0 are not held.
    if ((modifiers & 1) == 0 && EarliestKey(*mPanel, mTrack, earliest) && earliest >= 0.0 && earliest + shift < 0.0) {
        shift = -earliest;
    }
    return shift == shift ? shift : 0.0;
}

void cTimelineDragKeyRange::Move(int32_t x, int32_t y, int32_t button, int32_t modifiers) {
    (void)y;
    (void)button;
    cAnimPanel* panel = Panel();
    if (panel == nullptr) {
        return;
    }
    const double shift = Shift(x, modifiers);
    panel->ShiftKeys(mTrack, shift);
    cTimelineLayers& layers = GetTimelineLayers();
    const int32_t scrolled = layers.AutoScroll(x);
    // Scrolling moves the whole view, so all rows need a redraw; otherwise the dragged layer's row
    // is enough.
    if (scrolled != 0) {
        RedrawEveryShownRow();
        mPressX += scrolled;
    } else {
        layers.RedrawLayerRow(mLayer);
    }
    layers.DrawRowBars();
    ShowKeyRangeInfo(*panel, mTrack);
    // The opposite shift restores the times before the next Move measures its limit from the
    // earliest key.
    panel->ShiftKeys(mTrack, -shift);
    panel->RevertUpdate();
}

void cTimelineDragKeyRange::Finish() {
    if (cAnimPanel* panel = Panel(); panel != nullptr && mChangeOpen) {
        panel->EndUpdate();
    }
    mChangeOpen = false;
    ShowLayerInfo(nullptr);
    NotifyPanelOfFrame(CurrentFrame());
}

void cTimelineDragKeyRange::End(int32_t x, int32_t y, int32_t button, int32_t modifiers) {
    (void)y;
    (void)button;
    if (cAnimPanel* panel = Panel(); panel != nullptr) {
        // The shift has to be applied before Finish closes the update.
        panel->ShiftKeys(mTrack, Shift(x, modifiers));
    }
    GetTimelineLayers().RedrawLayerRow(mLayer);
    Finish();
}

bool cTimelineDragKeyRange::Cancel() {
    GetTimelineLayers().RedrawLayerRow(mLayer);
    // No keys need restoring, because Move leaves no preview applied.
    Finish();
    return true;
}

// ---- Scaling ----------------------------------------------------------------------------------------------------

cTimelineDragScaleKeys::cTimelineDragScaleKeys(int32_t track, int32_t pressX, cAnimPanel* panel)
    : mTrack(track), mPressX(pressX), mPanel(panel) {}

cTimelineDragScaleKeys::~cTimelineDragScaleKeys() {
    if (mChangeOpen && Panel() != nullptr) {
        mPanel->EndUpdate();
    }
}

cAnimPanel* cTimelineDragScaleKeys::Panel() const {
    return mPanel != nullptr && nAnimPanels::GetActiveAnimPanel() == mPanel ? mPanel : nullptr;
}

// Gives the scale that brings the moving end to c, keeping at least one frame between the ends and
// never letting them swap. With the fixed end at 10 and the moving end at 20, c = 15 gives 0.5 and
// c = 5 gives 0.1. Ends at the same time give 1.
double cTimelineDragScaleKeys::Factor(double fixedEnd, double movingEnd, double c) {
    if (fixedEnd > movingEnd) {
        return (c >= fixedEnd - 1.0 ? 1.0 : fixedEnd - c) / (fixedEnd - movingEnd);
    }
    if (fixedEnd < movingEnd) {
        return (c > fixedEnd + 1.0 ? c - fixedEnd : 1.0) / (movingEnd - fixedEnd);
    }
    return 1.0;
}

void cTimelineDragScaleKeys::Move(int32_t x, int32_t y, int32_t button, int32_t modifiers) {
    (void)y;
    (void)button;
    (void)modifiers;
    cAnimPanel* panel = Panel();
    if (panel == nullptr) {
        return;
    }
    if (!mChangeOpen) {
        panel->BeginUpdate();
        mChangeOpen = true;
    }
    // Rounds the pointer's shift to the nearest whole frame, so 2.6 counts as 3, then adds it to
    // where the moving end began.
    const double c = std::floor(FramesBetween(mPressX, x) + 0.5) + mMovingEnd;
    ++mMoveCount;
    mPressX += GetTimelineLayers().AutoScroll(x);
    const double factor = Factor(mFixedEnd, mMovingEnd, c);
    // The factor must be finite and above zero, because its reciprocal undoes the preview below.
    // It is kept for End.
    mFactor = std::isfinite(factor) && factor > 0.0 ? factor : 1.0;
    panel->ScaleKeys(mTrack, mFixedEnd, mFactor);
    DrawCurrentBar();
    ShowKeyRangeInfo(*panel, mTrack);
    panel->ScaleKeys(mTrack, mFixedEnd, 1.0 / mFactor);
    panel->RevertUpdate();
}

void cTimelineDragScaleKeys::End(int32_t x, int32_t y, int32_t button, int32_t modifiers) {
    (void)x;
    (void)y;
    (void)button;
    (void)modifiers;
    cAnimPanel* panel = Panel();
    if (panel == nullptr) {
        mChangeOpen = false;
        return;
    }
    if (mMoveCount > 0) {
        // Uses the factor of the last Move and ignores the release position, so the result is what
        // was last previewed.
        panel->ScaleKeys(mTrack, mFixedEnd, mFactor);
        const cMultiProject* clip = GetTimelineLayers().GetClip();
        GetTimelineLayers().RedrawLayerRow(clip != nullptr ? clip->mCurrentLayer : nullptr);
        // Sets the panel's present time once more after the keys have changed; the time value
        // itself is not altered.
        panel->SetTime(panel->GetTime());
    }
    if (mChangeOpen) {
        mChangeOpen = false;
        panel->EndUpdate();
    }
    NotifyPanelOfFrame(CurrentFrame());
}

bool cTimelineDragScaleKeys::Cancel() {
    if (cAnimPanel* panel = Panel(); panel != nullptr && mChangeOpen) {
        panel->EndUpdate();
    }
    mChangeOpen = false;
    return true;
}

// ---- Fitting the keys into view ---------------------------------------------------------------------------------

void FitKeysIntoView() {
    cAnimPanel* panel = nAnimPanels::GetActiveAnimPanel();
    if (panel == nullptr || panel->IsTrackHidden(0) || GetTimelineLayers().GetClip() == nullptr) {
        return;
    }
    bool found = false;
    bool ended = false;
    double first = 0.0;
    double end = 0.0;
    ForEachTrack(*panel, 0, [&](int32_t track) {
        if (panel->GetKeyCount(track) <= 0) {
            return;
        }
        const double time = panel->GetKeyTime(track, 0);
        // Hidden tracks with keys still count for the start, but not for the end below.
        first = found ? std::min(first, time) : time;
        found = true;
        if (!panel->IsTrackHidden(track)) {
            const double trackEnd = panel->GetTrackEnd(track);
            end = ended ? std::max(end, trackEnd) : trackEnd;
            ended = true;
        }
    });
    if (!found) {
        return;
    }
    if (!ended) {
        // When every track with keys is hidden, the range shrinks to the first key.
        end = first;
    }
    // The start goes to the nearest frame and the end is rounded up past its last frame: a first
    // key at 3.2 and an end at 10.2 give 3 and 11.
    GetTimelineLayers().FitRange(WholeFrame(first + 0.5), WholeFrame(std::ceil(end + 0.5)), false);
    RefreshLayerPanel(false);
}
