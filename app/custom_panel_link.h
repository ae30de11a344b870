#pragma once
// Links the custom panels to the rest of the program: the action table lists and runs their buttons, "Key:" lines
// run actions, project files carry a document's panels, and the package installer adds and removes them.
void InstallCustomPanelLinks();
