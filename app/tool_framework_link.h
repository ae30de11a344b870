#pragma once
// The tool framework joined to the program at start-up: the application's tool seam (app/tool_seams.h) answered by
// the framework's tool records, paint context and dirty regions, the framework's neighbours answered by the
// application and the main window, and the document's tool hooks.

void InstallToolFramework();
// Takes every hook back (the defaults answer again).
void RemoveToolFramework();
