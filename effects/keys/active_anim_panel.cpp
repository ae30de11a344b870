/*
 * Keeps the one active key list in step with the clip's current frame and presents it to the
 * timeline through a single adapter object. All functions work on one shared state: the list, the
 * installer's hooks, a suspension depth and a count of held notifications. A frame change comes in
 * through NotifyActiveAnimPanel, and a request from the keys goes out through GoToActiveAnimTime.
 * While the depth is above zero, incoming notifications are only counted, which keeps the two
 * directions from calling each other in a loop. Edits made through the adapter reach the installer
 * by its refresh hook.
 */
#include "effects/keys/active_anim_panel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/frame_scope.h"
#include "document/multi_project.h"
#include "effects/keys/key_list.h"

namespace nKeyAnim {

namespace {

// The timeline's view of the active list: tracks from 1 in list order, keys of a track from 0 in time order.
class cKeyListPanel : public nAnimPanels::cAnimPanel {
public:
    // Set by Publish together with the active list. The methods use it unchecked, so the panel may
    // be called only while a list is active.
    cKeyList* mList = nullptr;

    double GetTime() override { return mList->currentTime; }
    void SetTime(double time) override { mList->SetTime(time, true); }
    int32_t GetTrackCount() override {
        int32_t count = 0;
        // An id of 0 marks the end of the tracks, so no track may have the id 0.
        while (mList->TrackIdAt(count) != 0) {
            ++count;
        }
        return count;
    }
    int32_t GetKeyCount(int32_t track) override { return track == 0 ? mList->KeyCount(0) : mList->KeyCount(Id(track)); }
    double GetKeyTime(int32_t track, int32_t key) override { return mList->KeyTime(Id(track), key); }
    bool IsKeySelected(int32_t track, int32_t key) override { return mList->IsKeySelected(Id(track), key) != 0; }
    void SelectKey(int32_t track, int32_t key, int32_t value) override {
        mList->SelectKey(track == 0 ? 0 : Id(track), key, value);
    }
    void BeginUpdate() override { mList->BeginChange(); }
    void EndUpdate() override { mList->EndChange(); }
    void CreateKey() override {
        mList->AddKey(0);
        RefreshActiveAnimPanel();
    }
    int32_t DeleteSelectedKeys() override {
        const int32_t deleted = mList->DeleteSelectedKeys(0);
        RefreshActiveAnimPanel();
        return deleted;
    }
    cKeyList* CopySelectedKeys() override { return mList->CopySelectedKeys(); }
    void PasteKeys(const cKeyList* keys) override {
        // The cast is needed because the list's own PasteKeys takes a non-const pointer.
        mList->PasteKeys(const_cast<cKeyList*>(keys));
        RefreshActiveAnimPanel();
    }
    void NotifyKeysChanged() override {
        mList->NotifyChange(0);
        RefreshActiveAnimPanel();
    }
    // Shifting and scaling do not run the refresh hook themselves; NotifyKeysChanged does that
    // once the caller is done.
    void ShiftKeys(int32_t track, double delta) override { mList->ShiftKeys(track == 0 ? 0 : Id(track), delta); }
    void ShiftSelectedKeys(int32_t track, double delta) override {
        mList->ShiftSelectedKeys(track == 0 ? 0 : Id(track), delta);
    }
    void ScaleKeys(int32_t track, double fixedTime, double factor) override {
        mList->ScaleKeyTimes(track == 0 ? 0 : Id(track), fixedTime, factor);
    }

private:
    // Turns the timeline's track number into the list's id: track 1 is TrackIdAt(0). Track 0 gives
    // id 0, and so does a number just past the last track, so callers must stay within
    // GetTrackCount.
    int32_t Id(int32_t track) { return track > 0 ? mList->TrackIdAt(track - 1) : 0; }
};

struct cActiveState {
    cKeyList* activeList = nullptr;
    tTimeHook notifyHook;
    tTimeHook afterGoToHook;
    tMapTimeHook mapTimeHook;
    tRefreshHook refreshHook;
    // Raised by SuspendActiveAnimPanel, and also for the length of GoToActiveAnimTime and
    // RefreshActiveAnimPanel.
    int32_t suspendDepth = 0;
    // Notifications that arrived while suspended or without a list. Only the number is kept, not
    // their times; a delivered notification sets it back to 0.
    int32_t pendingCount = 0;
    cKeyListPanel panel;
};

cActiveState& State() {
    static cActiveState state;
    return state;
}

double CurrentFrame() {
    const cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? double(clip->mCurrentFrame) : 0.0;
}

// The list becomes the one the timeline shows; the timeline rebuilds its key lane.
void Publish(cKeyList* list) {
    cActiveState& state = State();
    state.activeList = list;
    state.panel.mList = list;
    // The adapter already points at the new list here, so the timeline can read from it at once.
    nAnimPanels::SetActiveAnimPanel(list != nullptr ? &state.panel : nullptr);
    KeyListHooks().RedrawTimeline();
}

} // namespace

void SetActiveAnimPanel(cKeyList* list) {
    cActiveState& state = State();
    // The old installer's hooks go before the list is moved, so nothing that SetTime sets off can
    // reach them.
    state.notifyHook = nullptr;
    state.afterGoToHook = nullptr;
    state.mapTimeHook = nullptr;
    state.refreshHook = nullptr;
    state.activeList = list;
    if (list != nullptr) {
        list->SetTime(CurrentFrame(), true);
    }
    Publish(list);
}

void SetActiveAnimPanelWithHooks(cKeyList* list, tTimeHook notifyHook, tTimeHook afterGoToHook,
                                 tMapTimeHook mapTimeHook, tRefreshHook refreshHook) {
    cActiveState& state = State();
    state.notifyHook = std::move(notifyHook);
    state.afterGoToHook = std::move(afterGoToHook);
    state.mapTimeHook = std::move(mapTimeHook);
    state.refreshHook = std::move(refreshHook);
    Publish(list);
}

cKeyList* GetActiveAnimPanel() {
    return State().activeList;
}

void NotifyActiveAnimPanel(double time) {
    cActiveState& state = State();
    if (state.activeList == nullptr || state.suspendDepth != 0) {
        ++state.pendingCount;
        return;
    }
    // The hook replaces the move of the list: an installer that sets one must call SetTime itself
    // if the list is to follow.
    if (state.notifyHook) {
        state.notifyHook(time);
    } else {
        state.activeList->SetTime(time, true);
    }
    state.pendingCount = 0;
}

double GoToActiveAnimTime(double time) {
    cActiveState& state = State();
    // GoToFrame changes the current image; a notification coming back from that must not move the
    // list while it is leading.
    ++state.suspendDepth;
    const double shown = state.mapTimeHook ? state.mapTimeHook(time) : time;
    const double frame = std::trunc(shown);
    // The test comes before the cast because converting NaN, an infinity or a value outside
    // int32_t is undefined. A time of -0.5 truncates to -0.0 and shows frame 0; -1 shows nothing.
    if (std::isfinite(frame) && frame >= 0.0 && frame < 2147483647.0) {
        GoToFrame(nullptr, static_cast<int32_t>(frame), kSelectPlain, false);
    }
    // Gets the requested time, not the mapped one: with a mapping to 9, a request for 12.7 shows
    // frame 9, passes 12.7 here and returns 9.
    if (state.afterGoToHook) {
        state.afterGoToHook(time);
    }
    --state.suspendDepth;
    return shown;
}

void RefreshActiveAnimPanel() {
    cActiveState& state = State();
    if (!state.refreshHook) {
        return;
    }
    ++state.suspendDepth;
    state.refreshHook();
    --state.suspendDepth;
}

int32_t SuspendActiveAnimPanel(bool begin) {
    cActiveState& state = State();
    if (begin) {
        if (state.suspendDepth == 0 && state.activeList != nullptr) {
            state.activeList->BeginChange();
        }
        return ++state.suspendDepth;
    }
    // Clamped at 0, so an end without a begin cannot make the depth negative and block later
    // notifications.
    state.suspendDepth = std::max(state.suspendDepth - 1, 0);
    if (state.suspendDepth > 0) {
        return state.suspendDepth;
    }
    if (state.activeList != nullptr) {
        state.activeList->EndChange();
        // Closing the batch can run callbacks that begin a new suspension. Its own end then
        // delivers what is pending.
        if (state.suspendDepth != 0) {
            return state.suspendDepth;
        }
    }
    if (state.pendingCount > 0) {
        // However many were held, one notification goes out, with the frame current now: after 3
        // and 4 were held on frame 7, the list gets 7.
        NotifyActiveAnimPanel(CurrentFrame());
    }
    return state.suspendDepth;
}

void ForgetKeyList(const cKeyList* list) {
    // Only the pointer is compared and the list itself is not touched, so this can be called while
    // it is being destroyed.
    if (list != nullptr && State().activeList == list) {
        SetActiveAnimPanelWithHooks(nullptr, nullptr, nullptr, nullptr, nullptr);
    }
}

nAnimPanels::cAnimPanel* ActiveKeyListPanel() {
    cActiveState& state = State();
    // The adapter is the same object for every list, so a kept pointer shows whichever list is
    // active later.
    return state.activeList != nullptr ? &state.panel : nullptr;
}

} // namespace nKeyAnim
