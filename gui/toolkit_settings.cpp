/*
 * Keeps the maximise mode and a switch depth as program-wide state, and moves the mode and the
 * interface scale to and from the configuration. Switching the mode sets the flag first and then
 * sends events to the windows, whose answers may delete or re-sort windows, so pointers are
 * checked again after events. While events of a switch run, the depth is above zero, and the
 * toolkit's core reads mode and depth through the installed seams. Project windows are created
 * differently depending on the mode.
 */
#include "gui/toolkit_settings.h"

#include <algorithm>
#include <vector>

#include "config/config_access.h"
#include "foundation/geometry.h"
#include "gui/cursor_shapes.h"
#include "gui/edge_windows.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/internal/requester_ref.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/toolkit_seams.h"
#include "shell/desktop_services.h"

namespace {

constexpr int32_t kFillEdge = 16;
constexpr int32_t kFillOrder = 0x60000;
constexpr int32_t kFillLevel = 0x10000;

bool gMaximizeMode = false;
// A count and not a flag, because switches nest: turning the mode on raises it to 1, and each
// restore event inside raises it to 2 and back.
int32_t gSwitchDepth = 0;

// Sends the event inside a raised switch depth, so that what the window does in answer starts no second switch.
void SendInSwitch(cAIRequester* window, uint32_t code) {
    ++gSwitchDepth;
    window->SendEvent(code, nullptr);
    --gSwitchDepth;
}

// The back-most window of the window list with the panel flags, or null.
cAIRequester* BackMostWith(uint32_t flags) {
    // All bits of `flags` must be set, not just one of them.
    for (cAIRequester* r = GetBackRequester(); r != nullptr; r = r->mFrontLink)
        if ((r->mPanelFlags & flags) == flags)
            return r;
    return nullptr;
}

} // namespace

bool ParseMaximizeValue(const cWString& value) {
    if (value.ToInt() != 0)
        return true;
    // Only the first two letters count, so "oN!" is on, while "yes" has neither a number nor "ON"
    // and is off.
    return value.Length() >= 2 && (value[0] == u'O' || value[0] == u'o') && (value[1] == u'N' || value[1] == u'n');
}

void LoadMaximizeSetting() {
    // The older key serves only as the default of the newer one: with "ON" in the older and "OFF"
    // in the newer, the mode is off.
    cWString older = GetConfigString(cWString(u"Zoom"), cWString(u"Maximize"), cWString(u"OFF"));
    if (older.Length() > 255)
        older = cWString(older.Left(255));
    gMaximizeMode = ParseMaximizeValue(GetConfigString(cWString(u"AITools"), cWString(u"Zoom:Maximize"), older));
}

void SaveMaximizeSetting() {
    SetConfigString(cWString(u"AITools"), cWString(u"Zoom:Maximize"), cWString(gMaximizeMode ? u"ON" : u"OFF"));
}

void LoadInterfaceScale() {
    const cWString value = GetConfigString(cWString(u"AITools"), cWString(u"ResolutionScaling"), cWString(u"1"));
    // Out of range values go to the nearest limit: "0" gives 1 and "7" gives 3.
    SetUiScale(std::clamp(value.ToInt(), 1, 3));
}

void SaveInterfaceScale() {
    SetConfigString(cWString(u"AITools"), cWString(u"ResolutionScaling"),
                    cWString::Format(u"%d", GetConfiguredUiScale()));
}

bool GetMaximizeMode() {
    return gMaximizeMode;
}

void SetMaximizeModeFlag(bool on) {
    gMaximizeMode = on;
}

int32_t GetMaximizeSwitchDepth() {
    return gSwitchDepth;
}

void AddMaximizeSwitchDepth(int32_t delta) {
    // Never falls below zero, so a surplus lowering cannot make a later raise end at zero.
    gSwitchDepth = std::max(0, gSwitchDepth + delta);
}

void RestoreMaximisedWindows(cAIRequester* except) {
    // Each answer may re-sort or delete windows: the walk starts again from the front after every event, and a
    // window is asked once at most, so the loop always ends.
    std::vector<cRequesterRef> asked;
    for (;;) {
        cAIRequester* target = GetFrontRequester();
        for (; target != nullptr; target = target->mBackLink) {
            if (target == except || (target->mPanelFlags & kPanelMayMaximise) == 0 ||
                (target->mPanelFlags & (kPanelNormal | kPanelMaximisedInArea)) == 0)
                continue;
            // Address and serial are compared together, since a new window may get the address of
            // a deleted one and must still be asked.
            const bool seen = std::any_of(asked.begin(), asked.end(), [target](const cRequesterRef& ref) {
                return ref.requester == target && ref.serial == target->mSerial;
            });
            if (!seen)
                break;
        }
        if (target == nullptr)
            return;
        asked.push_back({target, target->mSerial});
        // Taken before the event, because the window may delete itself in answer; its flags are
        // touched only if this reference still holds.
        const cRequesterRef ref{target, target->mSerial};
        SendInSwitch(target, kEventRestoreWindow);
        if (ref.StillThere())
            target->mPanelFlags &= ~(kPanelNormal | kPanelMaximisedInArea);
    }
}

void SetMaximizeMode(cAIRequester* window, bool on) {
    if (on == gMaximizeMode)
        return;
    const int32_t previousCursor = SetCursorShape(kWaitCursor);
    LockScreenQuietly();
    ++gSwitchDepth;
    // Set before any event goes out, so windows that ask for the mode while answering see the new
    // one.
    gMaximizeMode = on;
    if (window != nullptr && !IsRequesterValid(window))
        window = nullptr;
    if (on) {
        RestoreMaximisedWindows(window);
        cAIRequester* target = window != nullptr ? window : BackMostWith(kPanelMayMaximise);
        // The restore events may have deleted the window, so it is checked once more. The depth is
        // already raised here, which is why the event is sent directly.
        if (target != nullptr && IsRequesterValid(target) && target->mEventCallback != nullptr)
            target->SendEvent(kEventBeMaximised, nullptr);
    } else {
        DemoteMaximisedWindows();
        if (window != nullptr && IsRequesterValid(window))
            cAIRequester::BringToFront(window, false);
    }
    --gSwitchDepth;
    UnlockScreen();
    SetCursorShape(previousCursor);
}

cAIRequester* CreateProjectWindow(const cIntRect& rect, uint32_t flags, const cWString& title,
                                  int64_t (*callback)(cAIRequester*, uint32_t, void*)) {
    // In maximise mode the other windows are restored first to make room for the fill window. The
    // rectangle and title are not used, and of `flags` only the update-locked bit matters.
    if (gMaximizeMode) {
        LockScreenQuietly();
        ++gSwitchDepth;
        RestoreMaximisedWindows(nullptr);
        const uint32_t extra = (flags & cAIRequester::kCreateUpdateLocked) != 0 ? 2 : 1;
        cAIRequester* window = CreateEdgeWindowEx(kFillEdge, kFillOrder, 0, 0, callback, extra);
        if (window != nullptr) {
            // The flags are set before the open event, so the callback already sees the window's
            // state.
            window->mPanelFlags = kPanelMaximisedInArea | kPanelMayMaximise;
            window->SendEvent(kEventOpen, nullptr);
            if (IsRequesterValid(window))
                cAIRequester::SetLevel(window, kFillLevel);
        }
        --gSwitchDepth;
        UnlockScreen();
        // The callback may have deleted the window while it handled the open event.
        return IsRequesterValid(window) ? window : nullptr;
    }
    cAIRequester* window = CreateRequesterWithOptions(rect, flags, title, callback, cAIRequester::kOptionNoRefresh,
                                                      GetProjectWindowLevel());
    if (window == nullptr)
        return nullptr;
    window->mPanelFlags = kPanelNormal | kPanelMayMaximise;
    window->SendEvent(kEventOpen, nullptr);
    return IsRequesterValid(window) ? window : nullptr;
}

cAIRequester* CreateProjectPlaceholder(int64_t (*callback)(cAIRequester*, uint32_t, void*)) {
    cIntRect rect;
    rect.Set(0, 0, 10, 10);
    cAIRequester* window =
        CreateRequesterWithOptions(rect, 0x90000, cWString(), callback, cAIRequester::kOptionNoRefresh, 100000);
    if (window == nullptr)
        return nullptr;
    // Moved before the open event, so the callback already finds the window out of sight.
    window->MoveToUnclamped(-1000, -1000, true);
    window->mPanelFlags = kPanelPlaceholder | kPanelMayMaximise;
    window->SendEvent(kEventOpen, nullptr);
    return IsRequesterValid(window) ? window : nullptr;
}

void InstallMaximizeModeSeams() {
    // The other members stay null, so seams installed by other parts are kept.
    cToolkitSeams seams;
    seams.isMaximiseModeOn = GetMaximizeMode;
    seams.getModeMessageNesting = GetMaximizeSwitchDepth;
    seams.addModeMessageNesting = AddMaximizeSwitchDepth;
    SetToolkitSeams(seams);
}

void ResetToolkitSettings() {
    gMaximizeMode = false;
    gSwitchDepth = 0;
}
