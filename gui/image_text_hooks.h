#pragma once
// Connects the image library's text drawers (image/draw_on_image.h) to the interface text renderer.

// Installs the interface font's measuring and drawing, its ascent and descent and the interface scale.
void InstallImageTextRenderer();
