#pragma once
#include <string>

class cFilePath;

// Shows the readers' warning for a refused file: localised text 2350, then the file's path and the reason on lines
// of their own.
void WarnRefusedImageFile(const cFilePath& path, const std::string& reason);
