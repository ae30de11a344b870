#pragma once
// Canvas-driven scripts meet the tool framework: the script tool seams (script/script_files.h) answered by the
// temporary callback tool, with a gesture callback per canvas-input kind that runs the armed script with the
// gesture's coordinates, and the pointer shape.

void InstallScriptToolSeams();
void RemoveScriptToolSeams();
