#pragma once
// The script command cv_layercolor: reads and edits the layer colour groups of a clip (colour and name) and acts on
// every layer of the current clip in one group (lock, unlock, show, hide, select, deselect, the group's place in the
// timeline). User-interface thread only.

// Fills the command table's row of cv_layercolor.
void InstallLayerColorCommands();
