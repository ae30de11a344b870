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
    Take(gSeams.getActionShortcuts, seams.getActionShortcuts);
    Take(gSeams.relayoutEdgeWindows, seams.relayoutEdgeWindows);
    Take(gSeams.removeEdgeWindow, seams.removeEdgeWindow);
    Take(gSeams.getFreeMainArea, seams.getFreeMainArea);
    Take(gSeams.isMaximiseModeOn, seams.isMaximiseModeOn);
    Take(gSeams.getModeMessageNesting, seams.getModeMessageNesting);
    Take(gSeams.addModeMessageNesting, seams.addModeMessageNesting);
    Take(gSeams.isPanelToFront, seams.isPanelToFront);
    Take(gSeams.relayoutBin, seams.relayoutBin);
    Take(gSeams.removeFromBin, seams.removeFromBin);
    Take(gSeams.showBin, seams.showBin);
    Take(gSeams.markBinForLayout, seams.markBinForLayout);
    Take(gSeams.findBinById, seams.findBinById);
    Take(gSeams.getBinId, seams.getBinId);
    Take(gSeams.addToBin, seams.addToBin);
    Take(gSeams.addPickCount, seams.addPickCount);
    Take(gSeams.interruptProxyBuilder, seams.interruptProxyBuilder);
    Take(gSeams.windowToCanvas, seams.windowToCanvas);
    Take(gSeams.snapPenToGuidelines, seams.snapPenToGuidelines);
    Take(gSeams.derivePenChannels, seams.derivePenChannels);
    Take(gSeams.handleShortcutKey, seams.handleShortcutKey);
    Take(gSeams.installExtensionPackage, seams.installExtensionPackage);
    Take(gSeams.runScriptFile, seams.runScriptFile);
    Take(gSeams.isReadableImage, seams.isReadableImage);
    Take(gSeams.openDocument, seams.openDocument);
    Take(gSeams.flipCurrentImage, seams.flipCurrentImage);
    Take(gSeams.swapSpareImage, seams.swapSpareImage);
    Take(gSeams.placeAcquiredImage, seams.placeAcquiredImage);
    Take(gSeams.setCustomBrushFromImage, seams.setCustomBrushFromImage);
}

void ResetToolkitSeams() {
    gSeams = cToolkitSeams{};
}
