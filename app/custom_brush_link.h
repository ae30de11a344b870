#pragma once
// Links the custom brush to the rest of the program: the tool it selects, the files its frames come from, the file
// chooser of the brush files, the canvas grab that makes a brush, and the clipboard's PNG pictures.
void InstallCustomBrushLinks();
