/*
 * Connects custom panels, the action table and documents through callbacks, in one call to
 * InstallCustomPanelLinks. Button identifiers, labels and runs go out through one set of hooks,
 * action lookups and the current document come in through another, and a static hook object
 * forwards each document's show, destroy, write and read requests to the panel functions.
 */
#include "app/custom_panel_link.h"

#include "document/document.h"
#include "document/neighbours.h"
#include "gui/toolkit_seams.h"
#include "mainwindow/action_table.h"
#include "mainwindow/custom_panel_buttons.h"
#include "panels/custom/custom_panel.h"

namespace {

// A document's panels: shown while it is current, destroyed with it, and stored in its project file.
class cProgramCustomPanelHooks : public nCustomPanels::cCustomPanelHooks {
public:
    void ShowDocumentPanels(cStoryboard* document, bool show) override {
        if (show)
            OpenDocumentCustomPanels(document);
        else
            CloseDocumentCustomPanels(document);
    }
    void DestroyDocumentPanels(cStoryboard* document) override { DeleteDocumentCustomPanels(document); }
    int32_t WriteDocumentPanels(cStoryboard* document, cFileInterface& stream) override {
        // The hook takes the document first, the panel function the stream first; the result is
        // passed back unchanged.
        return WriteDocumentCustomPanels(stream, document);
    }
    int32_t ReadDocumentPanels(cStoryboard* document, cFileInterface& stream) override {
        return ReadDocumentCustomPanels(stream, document);
    }
};
// Installed by address, so it has static storage and outlives the call that installs it.
cProgramCustomPanelHooks gCustomPanelHooks;

std::vector<cWString> ButtonIds() {
    cWStringList ids;
    ListCustomPanelActions(ids);
    std::vector<cWString> out;
    for (int32_t i = 0; i < ids.Count(); ++i)
        out.push_back(ids[i]);
    return out;
}

} // namespace

void InstallCustomPanelLinks() {
    cCustomPanelButtonHooks buttons;
    buttons.getButtonIds = ButtonIds;
    buttons.getButtonLabel = GetCustomPanelActionLabel;
    buttons.runButton = RunCustomPanelAction;
    SetCustomPanelButtonHooks(buttons);

    cCustomPanelSeams seams;
    seams.runActionList = RunActionList;
    seams.actionLabel = GetActionLabel;
    seams.addActionsToMenu = [](cAIMenu& menu, int32_t firstId) { AddActionsToMenu(menu, firstId, false); };
    // An index outside the table gives an empty name: with 5 actions, 4 is the last valid index,
    // while 5 and -1 give the empty string.
    seams.actionNameAt = [](int32_t index) {
        return index >= 0 && index < GetActionCount() ? GetActionNameAt(index) : cWString();
    };
    seams.actionsChanged = RebuildActionTable;
    seams.currentDocument = GetCurrentStoryboard;
    // The installer is looked up at each call, not when the links are made; while none is set, the
    // result is false.
    seams.installPackage = [](const cFilePath& path) {
        const cToolkitSeams& toolkit = ToolkitSeams();
        return toolkit.installExtensionPackage != nullptr && toolkit.installExtensionPackage(path);
    };
    SetCustomPanelSeams(seams);
    nCustomPanels::InstallHooks(&gCustomPanelHooks);
}
