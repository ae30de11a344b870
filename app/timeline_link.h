#pragma once
// Links the timeline's layer rows to the main settings' drag-and-drop preview setting (the layer actions' row
// feedback is installed with the timeline's other hooks), and its popup menus to the colour groups' swatches and
// window and to the action table; a pan in a timeline strip scrolls the clip panel.
void InstallTimelineLinks();
