#pragma once
// The image operation runner's links to the program: the wait cursor, the main paint context, the display modes,
// the program-wide changed area and the layer panel.

// Installs them (document/image_operation.h); the script commands' installation calls it.
void InstallImageOperationRunner();
