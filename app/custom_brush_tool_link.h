#pragma once
// Links the custom brush tool to the windows above it: the active view in which WrapToScreen turns the dabs, and the
// display modes its reset clears.
void InstallCustomBrushToolLinks();
