#pragma once
// The script commands of a layer's image marks, instance names and pre- and post-behaviours, of the timeline's notes
// strip, of the current clip's bookmarks and of the mark-in and mark-out of the clip or the document:
// cv_layermarkget, cv_layermarkset, cv_instancegetname, cv_instancesetname, cv_instancename, cv_layerprebehavior,
// cv_layerpostbehavior, cv_notetext, cv_noterect, cv_noteblitimage, cv_notelock, cv_bookmarksenum, cv_bookmarkset,
// cv_bookmarkclear, cv_bookmarktoggle, cv_bookmarknext, cv_bookmarkprev, cv_markin and cv_markout, and the light
// table's cv_lighttablemode. Layers are looked up afresh by id (0: the current layer) in the current clip on every
// command.

// Fills the command table's rows of these commands.
void InstallMarkCommands();
