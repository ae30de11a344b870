#pragma once
// The paint context's stencil switch: while it is on, binding the paint context takes the stencil mask (when there is
// one), so that painting spares the protected pixels, and the clip shows its painted stencil. The action ToggleStencil
// (also run by the main panel's stencil button) switches it. User-interface thread only.

bool IsPaintStencilOn();
// Sets the switch: when it changes, between the tool-context notices before (0x1000B) and after (11) the change the
// current image is redrawn (which builds or drops the stencil mask), and the views' overlays are redrawn. Returns the
// state.
bool SetPaintStencil(bool on);
// SetPaintStencil with the other state. Returns the new state.
bool TogglePaintStencil();
// Back to off without notices (the end of the run, tests).
void ResetPaintStencil();
