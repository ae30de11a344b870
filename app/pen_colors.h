#pragma once
#include <cstdint>
#include <vector>

#include "image/rgba_block.h"

// The two current drawing colours (A: primary, B: secondary), the history of recently used A colours, interactive
// colour picking from the screen, the displayed pixel of the current clip and a gradient row filler.

// The most colours the history keeps.
constexpr int32_t kColorHistoryMax = 169;

cRGBAPixel GetAPenColor();
cRGBAPixel GetBPenColor();
// The two colours where they are kept, for the paint context, which reads them at every kernel call.
const cRGBAPixel* GetAPenColorAddress();
const cRGBAPixel* GetBPenColorAddress();
// Pen 0 (A) or 1 (B) where it is kept, for the colour panel's edits in place (which announce the change themselves).
cRGBAPixel* GetPenColorStorage(int32_t pen);
// Store the colour with alpha 255, telling the tool framework before and after, and refresh the paint context's
// area when the current shape paints with a regular tool.
void SetAPenColor(cRGBAPixel color);
void SetBPenColor(cRGBAPixel color);
// Stores the B colour without telling anyone (the pen swap, which announces the A colour right after).
void StoreBPenColor(cRGBAPixel color);
// Makes gradient stops that follow a pen read these two colours; called once at start.
void InstallGradientPenColors();

// Oldest first, newest last, no two equal, at most kColorHistoryMax.
void AddColorToHistory(cRGBAPixel color);
const std::vector<cRGBAPixel>& GetColorHistory();
// Empties the history and frees its storage.
void ClearColorHistory();
// Section "ColorsHisto" of the current set's "config.ini".
void LoadColorHistory();
void SaveColorHistory();

// The swatch popup of the colour panels: choosing a swatch makes it the A colour; the last entry clears the history
// after a question.
void ShowColorHistoryPopup();

// Follows the pointer over the screen until a button is released, showing the pixel under it as the A colour while a
// button is held. The A colour is put back at the end; out receives the last pixel read. -1 when no button was
// pressed, 0 after a left press, 1 after a right press.
int32_t PickAColor(cRGBAPixel& out);
// Sets the B colour from the pixel under the pointer from the first left press until the left button is released or
// the right one used. Returns 0.
int32_t PickBColor();

// Fills count pixels from a towards b in integer steps (the step is truncated, so the last pixel falls short of b).
// A negative count fills the |count| pixels just before destination, from b towards a.
void FillGradientRow(cRGBAPixel a, cRGBAPixel b, int32_t count, cRGBAPixel* destination);

// The image-choice popup of the setup panels: shows the images (width pixels wide) at (x, y) of the main window and
// gives the chosen index; false when none was chosen. Until those panels install theirs, the toolkit's popup list
// shows the images at the pointer.
class cPointerArray;
namespace nSetupPanels {
class cSetupPanelHooks {
public:
    virtual ~cSetupPanelHooks() = default;
    virtual bool ShowImagePopup(const cPointerArray& images, int32_t width, int32_t& chosen, int32_t x, int32_t y);
};
cSetupPanelHooks& Hooks();
void InstallHooks(cSetupPanelHooks* hooks);
} // namespace nSetupPanels
