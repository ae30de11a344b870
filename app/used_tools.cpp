/*
 * Keeps a history of tool snapshots, most recent first, and lets the user go back to one of them.
 * The functions that show or switch tools call PushUsedToolState first, so that a tool that can be
 * captured stands at the front with the one used before it at index 1. Applying an entry does not
 * reorder the list; the next push moves it to the front.
 */
#include "app/used_tools.h"

#include <cstddef>
#include <vector>

#include "app/pen_colors.h"
#include "app/requester_ids.h"
#include "app/tool_snapshot.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "gui/icon_theme.h"
#include "gui/input_state.h"
#include "image/rgba_block.h"
#include "mainwindow/main_panel.h"
#include "mainwindow/shape_entries.h"

namespace {

// Owns its snapshots through plain pointers: whatever drops an entry for good must delete it, as
// the trimming and FreeUsedToolsHistory do.
std::vector<cToolSnapshot*> gToolHistory;

constexpr int32_t kPopupMaxWidth = 960;
constexpr uint32_t kTextClearQuestion = 10529090;
using nRequesterIds::kTextNo;
using nRequesterIds::kTextYes;

// A null icon leaves the state's present image as it is.
void TakeIcon(cToolSnapshot* state, const cRGBABlock* icon) {
    if (icon != nullptr) {
        state->SetImage(icon);
    }
}

} // namespace

void PushUsedToolState(const cRGBABlock* icon) {
    if (!gToolHistory.empty() && gToolHistory.front()->IsCurrent()) {
        TakeIcon(gToolHistory.front(), icon);
        return;
    }
    const size_t searched =
        gToolHistory.size() < size_t(kUsedToolsLimit) ? gToolHistory.size() : size_t(kUsedToolsLimit);
    // Starts at 1 because the front entry was compared above.
    for (size_t i = 1; i < searched; i++) {
        cToolSnapshot* state = gToolHistory[i];
        if (state->IsCurrent()) {
            // Erasing removes just the pointer, so the snapshot lives on and goes back in at the
            // front: A, B, C with C current becomes C, A, B.
            gToolHistory.erase(gToolHistory.begin() + std::ptrdiff_t(i));
            gToolHistory.insert(gToolHistory.begin(), state);
            TakeIcon(state, icon);
            MarkToolHistoryChanged();
            return;
        }
    }
    // Nothing is recorded for a tool that cannot be compared or copied.
    cToolSnapshot* state = CaptureCurrentTool(icon);
    if (state == nullptr) {
        return;
    }
    gToolHistory.insert(gToolHistory.begin(), state);
    // The new state is at the front, so trimming from the back drops the tools unused for longest.
    while (gToolHistory.size() > size_t(kUsedToolsLimit)) {
        delete gToolHistory.back();
        gToolHistory.pop_back();
    }
    MarkToolHistoryChanged();
}

// If the current tool cannot be captured, this is the icon of the last recorded tool, or null with
// an empty history.
cRGBABlock* GetUsedToolIcon() {
    PushUsedToolState(nullptr);
    return gToolHistory.empty() ? nullptr : gToolHistory.front()->GetImage();
}

// Repeated calls swap two tools: with A, B this applies B, and the next call's push makes the list
// B, A and applies A.
void SelectPreviousUsedTool() {
    PushUsedToolState(nullptr);
    if (gToolHistory.size() >= 2) {
        gToolHistory[1]->Apply();
        MarkToolHistoryChanged();
    }
}

void PopupUsedTools() {
    if (IsScribblesLayerCurrent()) {
        return;
    }
    PushUsedToolState(nullptr);
    if (gToolHistory.empty()) {
        return;
    }
    // The states' icons in history order (they stay owned by the states or their kinds), then the clearing icon.
    cRGBABlock* clearIcon = LoadThemeIcon(cWString(u"Clear.dip"));
    int32_t cell = (clearIcon != nullptr ? clearIcon->Width() : 0) + 4;
    cPointerArray images;
    for (cToolSnapshot* state : gToolHistory) {
        cRGBABlock* icon = state->GetImage();
        if (icon != nullptr && icon->Width() > cell) {
            cell = icon->Width();
        }
        // Appended even when null, because the chosen index is used directly as a history index.
        images.Append(icon);
    }
    images.Append(clearIcon);

    int32_t x = 0;
    int32_t y = 0;
    GetPointerPosition(x, y);
    // With a cell of 36 and several images the popup starts 3 * 36 / 2 + 3 = 57 left of the
    // pointer, limited to the left edge below.
    x -= images.Count() == 1 ? cell / 2 + 2 : 3 * cell / 2 + 3;
    if (x < 0) {
        x = 0;
    }
    int32_t chosen = -1;
    if (!nSetupPanels::Hooks().ShowImagePopup(images, kPopupMaxWidth, chosen, x, y + 2)) {
        return;
    }
    const int32_t count = int32_t(gToolHistory.size());
    // The clearing icon was appended last, so its index equals the number of states.
    if (chosen == count) {
        namespace nUI = nBase::nUserInteraction;
        if (nUI::AskYesNo(nUI::LocalizedText(kTextClearQuestion), nUI::LocalizedText(kTextYes),
                          nUI::LocalizedText(kTextNo))) {
            FreeUsedToolsHistory();
        }
    } else if (chosen >= 0 && chosen < count) {
        gToolHistory[size_t(chosen)]->Apply();
        MarkToolHistoryChanged();
    }
}

int32_t GetUsedToolCount() {
    return int32_t(gToolHistory.size());
}

// The snapshot stays owned by the history, so the pointer is good only until that entry is trimmed
// or the history freed.
cToolSnapshot* GetUsedToolAt(int32_t index) {
    return index >= 0 && index < GetUsedToolCount() ? gToolHistory[size_t(index)] : nullptr;
}

int32_t GetFirstUsedToolId() {
    return gToolHistory.empty() ? 0 : gToolHistory.front()->GetId();
}

void FreeUsedToolsHistory() {
    for (cToolSnapshot* state : gToolHistory) {
        delete state;
    }
    gToolHistory.clear();
}
