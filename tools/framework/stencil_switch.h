#pragma once
// The paint context's stencil switch: while it is on, binding the paint context takes the stencil mask (when there is
// one), so that painting spares the protected pixels, and the clip shows its painted stencil. The action ToggleStencil
// (also run by the main panel's stencil button) switches it. User-interface thread only.

bool IsPaintStencilOn();
// Inverts the switch between the tool-context notices before (0x1000B) and after (11) the change, then redraws the
// current image. Returns the new state.
bool TogglePaintStencil();
// Back to off without notices (the end of the run, tests).
void ResetPaintStencil();
