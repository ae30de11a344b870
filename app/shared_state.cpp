/*
 * Keeps a few process-wide values behind free functions and forwards the remaining operations to
 * the input path, the tool framework and the document. Listener records are stored in call order
 * and walked by the notification; a view refresh is first requested as a flag and later applied,
 * which clears it. Nothing here takes a lock, so callers have to stay on one thread.
 */
#include "app/shared_state.h"

#include <vector>

#include "app/requester_ids.h"
#include "app/tool_seams.h"
#include "config/localisation.h"
#include "document/clip_views.h"
#include "document/frame_composition.h"
#include "document/multi_project.h"
#include "foundation/user_interaction.h"
#include "gui/event_routing.h"
#include "gui/input_state.h"
#include "image/rgba_block.h"

namespace {

namespace nUI = nBase::nUserInteraction;

using nRequesterIds::kTextNo;
using nRequesterIds::kTextNoSpareImage;
using nRequesterIds::kTextYes;
constexpr int32_t kTextOverwriteSpare = 1421;

// The views that follow the preferences carry this flag and receive it as their event.
constexpr uint32_t kPreferenceRefreshEvent = cClipView::kEventRebuildOverlay;

// Holds the records but not the objects they point at, so a listener must be removed before its
// object is destroyed.
std::vector<cToolContextListener> gListeners;
int32_t gAcquireMode = 0;
bool gViewRefreshRequested = false;
bool gStopAfterEachMove = false;

// The match is one-sided: a stored null object accepts any wanted object, while a wanted null
// matches just a stored null. The calling stub is not compared.
bool SameListener(const cToolContextListener& entry, const cToolContextListener& wanted) {
    return entry.function == wanted.function && (entry.object == nullptr || entry.object == wanted.object);
}

} // namespace

void AddToolContextListener(const cToolContextListener& listener) {
    gListeners.push_back(listener);
}

void RemoveToolContextListener(const cToolContextListener& listener) {
    for (auto it = gListeners.begin(); it != gListeners.end(); ++it) {
        if (SameListener(*it, listener)) {
            gListeners.erase(it);
            return;
        }
    }
}

void NotifyToolContextListeners() {
    // By index and on a copy of each entry: a listener may add entries (they are called too) or remove some.
    for (size_t i = 0; i < gListeners.size(); ++i) {
        // A push_back from inside the callback can reallocate the vector, which would leave a
        // reference to this entry dangling.
        const cToolContextListener entry = gListeners[i];
        entry.Invoke();
    }
}

int32_t CountToolContextListeners() {
    return static_cast<int32_t>(gListeners.size());
}

int32_t GetAcquireMode() {
    return gAcquireMode;
}

void SetAcquireMode(int32_t mode) {
    gAcquireMode = mode < 0 ? 0 : (mode > 3 ? 3 : mode);
}

void RequestViewRefresh() {
    gViewRefreshRequested = true;
}

void ApplyViewRefresh() {
    // Several requests made before this call collapse into one round of notifications.
    if (!gViewRefreshRequested) {
        return;
    }
    const cPointerArray& clips = GetClipList();
    for (int32_t i = 0; i < clips.Count(); ++i) {
        NotifyViews(static_cast<cMultiProject*>(clips[i]), kPreferenceRefreshEvent, 0);
    }
    // Cleared after the walk, so a request raised by a view while it is being notified does not
    // start another round.
    gViewRefreshRequested = false;
}

bool IsViewRefreshRequested() {
    return gViewRefreshRequested;
}

bool IsKeyDown() {
    return IsMainLoopKeyDown();
}

void StepRightClickEmulation() {
    RightClickEmulationKeyRelease();
}

void SetStopAfterEachMove(bool stop) {
    gStopAfterEachMove = stop;
}

bool GetStopAfterEachMove() {
    return gStopAfterEachMove;
}

void CancelShapeFeedback() {
    nToolFramework::cToolFrameworkHooks& tools = nToolFramework::Hooks();
    cShape* shape = tools.GetCurrentShape();
    if (shape == nullptr) {
        return;
    }
    tools.CancelShapeFeedback(shape);
    tools.ClearFeedbackRect();
}

// A spare image that is missing or has no pixels holds nothing to lose, so it is made without a
// question, even with ask set.
void SpareCopy(bool ask) {
    cRGBABlock* spare = GetSpareImage();
    if (spare == nullptr || !spare->HasPixels()) {
        spare = EnsureSpareImage();
        if (spare == nullptr || !spare->HasPixels()) {
            nUI::WarningDefaultButton(GetLocalizedText(kTextNoSpareImage));
            return;
        }
    } else if (ask && !nUI::AskYesNo(GetLocalizedText(kTextOverwriteSpare), GetLocalizedText(kTextYes),
                                     GetLocalizedText(kTextNo))) {
        return;
    }
    // Reached once the copy is certain; a declined question returns earlier and leaves the stored
    // copy in place.
    DiscardStoredSpareImage();
    cRGBABlock::CopyIfSameSize(GetCurrentImage(), spare);
}

void CopyToSpare() {
    SpareCopy(true);
}

int32_t ApplyCurrentClipBackground(cRGBABlock& image, bool opaque) {
    const cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        // With no current clip there are no background settings to read, so kind 0 is used and the
        // caller's opaque flag still counts.
        return ApplyBackgroundOfKind(image, 0, opaque, 0, 0);
    }
    return clip->ApplyBackground(image, opaque);
}

void ResetSharedState() {
    // Covers the four values of this file; the key-down flag and the emulation state belong to the
    // input state and are reset separately.
    gListeners.clear();
    gAcquireMode = 0;
    gViewRefreshRequested = false;
    gStopAfterEachMove = false;
}
