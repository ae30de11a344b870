#pragma once
// Links the timeline's layer rows to the rest of the program: the layer actions' row feedback (the dragged range
// and the row redraws) and the drag-and-drop preview setting of the main settings.
void InstallTimelineLinks();
