#include "gui/toolkit_seams.h"

namespace {

cToolkitSeams gSeams;

template <typename T> void Take(T& target, T source) {
    if (source != nullptr)
        target = source;
}

} // namespace

const cToolkitSeams& ToolkitSeams() {
    return gSeams;
}

void SetToolkitSeams(const cToolkitSeams& seams) {
    Take(gSeams.getPointerPosition, seams.getPointerPosition);
    Take(gSeams.getPopupPosition, seams.getPopupPosition);
    Take(gSeams.getPointerButtons, seams.getPointerButtons);
    Take(gSeams.getModifiers, seams.getModifiers);
    Take(gSeams.getCurrentPen, seams.getCurrentPen);
    Take(gSeams.pollInput, seams.pollInput);
    Take(gSeams.getGrabRequester, seams.getGrabRequester);
    Take(gSeams.clearGrab, seams.clearGrab);
    Take(gSeams.endTextEntry, seams.endTextEntry);
    Take(gSeams.dropTextEntry, seams.dropTextEntry);
    Take(gSeams.getActionShortcuts, seams.getActionShortcuts);
    Take(gSeams.applyBackgroundEffect, seams.applyBackgroundEffect);
    Take(gSeams.undoBackgroundEffect, seams.undoBackgroundEffect);
    Take(gSeams.relayoutEdgeWindows, seams.relayoutEdgeWindows);
    Take(gSeams.removeEdgeWindow, seams.removeEdgeWindow);
    Take(gSeams.getFreeMainArea, seams.getFreeMainArea);
    Take(gSeams.isMaximiseModeOn, seams.isMaximiseModeOn);
    Take(gSeams.getModeMessageNesting, seams.getModeMessageNesting);
    Take(gSeams.addModeMessageNesting, seams.addModeMessageNesting);
    Take(gSeams.relayoutBin, seams.relayoutBin);
    Take(gSeams.removeFromBin, seams.removeFromBin);
    Take(gSeams.showBin, seams.showBin);
    Take(gSeams.markBinForLayout, seams.markBinForLayout);
    Take(gSeams.refreshScrollColors, seams.refreshScrollColors);
    Take(gSeams.drawMenuBar, seams.drawMenuBar);
}

void ResetToolkitSeams() {
    gSeams = cToolkitSeams{};
}
