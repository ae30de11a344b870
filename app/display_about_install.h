#pragma once
// Connects the display-mode flags, the display options and the About window to the parts of the program they use:
// the clip's field display, the main settings' stencil colour, the layer code's attenuation notice and the browser.

void InstallDisplayAndAboutSeams();
