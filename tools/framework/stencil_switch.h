#pragma once
// The paint context's stencil switch: while it is on, the paint context binds the stencil mask (when the clip has
// one), so that painting spares the protected pixels, and the clip shows its stencil. The action ToggleStencil, the
// main panel's stencil button and the selection tool switch it. User-interface thread only.

bool IsPaintStencilOn();
// Inverts the switch between the tool-context notices before (0x1000B) and after (11) the change, then redraws the
// current image. Returns the new state.
bool TogglePaintStencil();
// Back to off without notices (the end of the run, tests).
void ResetPaintStencil();
