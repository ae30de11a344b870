/*
 * Holds one table of function pointers through which the toolkit's core calls parts that are
 * installed separately. Installing merges: a caller passes a table with just its own members set,
 * and those overwrite the shared ones while the rest stay. Readers get the shared table itself, so
 * they test a member for null when they call it. Nothing here locks the table.
 */
#include "gui/toolkit_seams.h"

namespace {

cToolkitSeams gToolkitSeams;

// Null means "not given", so an installed member can be replaced through here but not cleared;
// only ResetToolkitSeams clears it.
template <typename T> void Take(T& target, T source) {
    if (source != nullptr)
        target = source;
}

} // namespace

// The reference is to the live table: a later install or reset shows through it.
const cToolkitSeams& ToolkitSeams() {
    return gToolkitSeams;
}

// A member added to cToolkitSeams needs its own line here, else installing it has no effect.
void SetToolkitSeams(const cToolkitSeams& seams) {
    Take(gToolkitSeams.getActionShortcuts, seams.getActionShortcuts);
    Take(gToolkitSeams.relayoutEdgeWindows, seams.relayoutEdgeWindows);
    Take(gToolkitSeams.removeEdgeWindow, seams.removeEdgeWindow);
    Take(gToolkitSeams.getFreeMainArea, seams.getFreeMainArea);
    Take(gToolkitSeams.isMaximiseModeOn, seams.isMaximiseModeOn);
    Take(gToolkitSeams.getModeMessageNesting, seams.getModeMessageNesting);
    Take(gToolkitSeams.addModeMessageNesting, seams.addModeMessageNesting);
    Take(gToolkitSeams.isPanelToFront, seams.isPanelToFront);
    Take(gToolkitSeams.relayoutBin, seams.relayoutBin);
    Take(gToolkitSeams.removeFromBin, seams.removeFromBin);
    Take(gToolkitSeams.showBin, seams.showBin);
    Take(gToolkitSeams.markBinForLayout, seams.markBinForLayout);
    Take(gToolkitSeams.findBinById, seams.findBinById);
    Take(gToolkitSeams.getBinId, seams.getBinId);
    Take(gToolkitSeams.addToBin, seams.addToBin);
    Take(gToolkitSeams.addPickCount, seams.addPickCount);
    Take(gToolkitSeams.interruptProxyBuilder, seams.interruptProxyBuilder);
    Take(gToolkitSeams.windowToCanvas, seams.windowToCanvas);
    Take(gToolkitSeams.snapPenToGuidelines, seams.snapPenToGuidelines);
    Take(gToolkitSeams.derivePenChannels, seams.derivePenChannels);
    Take(gToolkitSeams.handleShortcutKey, seams.handleShortcutKey);
    Take(gToolkitSeams.installExtensionPackage, seams.installExtensionPackage);
    Take(gToolkitSeams.runScriptFile, seams.runScriptFile);
    Take(gToolkitSeams.isReadableImage, seams.isReadableImage);
    Take(gToolkitSeams.openDocument, seams.openDocument);
    Take(gToolkitSeams.flipCurrentImage, seams.flipCurrentImage);
    Take(gToolkitSeams.swapSpareImage, seams.swapSpareImage);
    Take(gToolkitSeams.placeAcquiredImage, seams.placeAcquiredImage);
    Take(gToolkitSeams.setCustomBrushFromImage, seams.setCustomBrushFromImage);
}

void ResetToolkitSeams() {
    gToolkitSeams = cToolkitSeams{};
}
