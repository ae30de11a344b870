#pragma once
// The script commands that create, find, order, describe and configure the layers of the current clip
// (cv_layercreate, cv_layerkill, cv_layerinfo, cv_layerdisplay, cv_layerlock, cv_layerstencil, ...). Every layer
// named by a script is looked up by its id in the current clip's list at the moment the command runs, so an id of a
// layer that has been deleted finds nothing and answers the command's error.

// Fills the command table's rows of the layer commands.
void InstallLayerCommands();
