#include "app/action_seams.h"

#include "app/layer_preset_panel.h"
#include "app/shell_helpers.h"
#include "mainwindow/document_actions.h"
#include "mainwindow/layer_actions.h"

void InstallActionSeams() {
    cLayerActionSeams layerSeams = GetLayerActionSeams();
    layerSeams.openNewLayerPresetPanel = OpenNewLayerPresetPanel;
    SetLayerActionSeams(layerSeams);
    cDocumentActionSeams documentSeams = GetDocumentActionSeams();
    documentSeams.openInBrowser = OpenInBrowser;
    SetDocumentActionSeams(documentSeams);
}
