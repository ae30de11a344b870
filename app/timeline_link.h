#pragma once
// Links the timeline's layer rows to the main settings' drag-and-drop preview setting (the layer actions' row
// feedback is installed with the timeline's other hooks), and its popup menus to the colour groups' swatches and
// window and to the action table; a pan in a timeline strip scrolls the clip panel. The navigation and selection
// operations reach the rows (bring a layer and frame into view, show the image selection, redraw the rows), the layer
// panel's scrub step, the integer requester, the action table's "SelectAll" and the sound players (the scrub pieces of
// frame changes and layer slides play on the player the transport hears); the trim drag asks with the layer stretch
// dialog.
void InstallTimelineLinks();
