#pragma once
// The script commands that work on the images of the current layer: the first and last frame shown and the current
// frame (cv_firstimage, cv_lastimage, cv_layergetimage), going to a frame (cv_layerimage), making the layer a
// sequence (cv_layeranim), copying and pasting images (cv_layercopy, cv_layerpaste), inserting new or duplicated
// images (cv_layerinsertimage), merging layers (cv_layermerge, cv_layermergeall) and recomputing exposures
// (cv_layerrecomputeexposure). Counts given by a script are bounded before any image is made.

// Fills the command table's rows of the layer image commands.
void InstallLayerImageCommands();
