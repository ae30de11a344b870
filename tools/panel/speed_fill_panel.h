#pragma once
// The event handler of the speed-fill brush's options panel. The panel's user data is the paint context whose current
// tool (the speed-fill brush) owns the panel. The radius field and its step gadget keep the radius within their limits
// and show the stored value; the reset button restores the defaults; the toggle switches the exclude colour. The
// handler draws no preview and answers 1 to every event. User-interface thread only.
#include <cstdint>

class cAIRequester;

int64_t SpeedFillPanelEvent(cAIRequester* panel, uint32_t code, void* data);
