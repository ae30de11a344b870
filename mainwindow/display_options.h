#pragma once
#include <cstdint>

class cAIRequester;
class cMultiProject;

// The display options: what the canvas overlay draws over the image and in which colours, kept in the section
// "DisplayOptions" of the configuration, flipped by actions and scripts, and edited in the display options panel.
// The overlay, the clip views and the shapes read the values; the clip keeps its own (the paper and stencil display
// bits, the layer attenuation, the Scribbles levels) and the main settings the stencil colour. User-interface
// thread only.

// Colours are premultiplied 32-bit pixels: opacity in the top byte, then red, green and blue.
// Whether the animator disk is shown is the user's bit of the project windows' rotation disk flags, its one state
// (IsAnimatorDiskShown, SwitchAnimatorDisk); it is read and written with the section as "SHOWANIMATORDISK".
struct cDisplayOptions {
    bool showCamera = true;
    bool followCamera = false;
    int32_t showReticule = 1;
    int32_t showSelection = 1; // not stored
    uint32_t animatorDiskColor = 0x80404040u;
    uint32_t reticuleColor = 0xffffff00u;
    uint32_t cameraColor = 0xff8080ffu;
    uint32_t passepartoutColor = 0x80000000u;
    int32_t hudAlpha = 128; // the overlay's opacity, 32 to 255
};
// The program's one set of values. The overlay that draws the animator disk, the camera frame, the passepartout and
// the reticule reads them here.
cDisplayOptions& GetDisplayOptions();

// The panel's edit values: red, green, blue (not premultiplied) and opacity, 0 to 255 each, of the five colours.
enum eDisplayColor : int32_t {
    kDisplayColorStencil = 0,
    kDisplayColorAnimatorDisk = 1,
    kDisplayColorReticule = 2,
    kDisplayColorCamera = 3,
    kDisplayColorPassepartout = 4,
    kDisplayColorCount = 5,
};
struct cDisplayColorComponents {
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t opacity = 0;
};
cDisplayColorComponents& GetDisplayColorComponents(int32_t color);
// Fills the edit values from the colours (un-premultiplied).
void SplitDisplayColors();
// Writes the colours back from the edit values (premultiplied, rounded).
void ApplyDisplayColors();

// Reads section "DisplayOptions" (the clip's attenuation into the current clip), then creates the panel hidden.
void LoadDisplayOptions();
// Deletes the panel, then writes section "DisplayOptions".
void SaveDisplayOptions();
// Creates the panel, not opened, when it does not exist.
void CreateDisplayOptionsPanel();
// Raises the open panel, shows a closed one, or creates and opens it.
void OpenDisplayOptionsWindow();
void CloseDisplayOptionsWindow();
// The panel, or null while it does not exist.
cAIRequester* GetDisplayOptionsWindow();

// The user's bit of the rotation disk flags.
bool IsAnimatorDiskShown();
// The switches of actions and scripts; each also sets the panel's gadget while the panel exists.
void SwitchAnimatorDisk();
void SwitchShowCamera();
void SwitchFollowCamera();
void SwitchReticule();
void SwitchShowSelection();
void SwitchShowStencil();
void SwitchShowPaper();
void SwitchLayerAttenuation();

// The overlay's opacity; the shapes draw their feedback with it.
int32_t GetHudAlpha();
// The clip's attenuation was set from outside: the panel shows its switch and amount.
void RefreshDisplayOptionsForClip();
// A script changed the stencil colour: the panel shows it, and the image is redrawn when the clip shows the stencil.
void RefreshStencilColorGadgets();
// The stencil colour (premultiplied) and whether the current clip shows its stencil.
uint32_t GetStencilDisplayColor();
void SetStencilDisplayColor(uint32_t color);
bool IsStencilShown();

int64_t DisplayOptionsCallback(cAIRequester* requester, uint32_t code, void* data);

// Calls into parts of the program that live elsewhere or are not built yet. Each null entry has a safe default. The
// panel reports its showing and closing to the panel toggles itself.
struct cDisplayOptionsSeams {
    // The stencil colour of the main settings (premultiplied). Default: a value kept here, 0x800000ff at start.
    uint32_t (*getStencilColor)() = nullptr;
    void (*setStencilColor)(uint32_t color) = nullptr;
    // The clip's windows redraw their selection. Default: nothing.
    void (*refreshSelectionDisplay)(cMultiProject* clip) = nullptr;
    // Whether the paint context holds a paper display image. Default: false.
    bool (*hasPaperDisplayImage)() = nullptr;
    // The screen colour pick of a swatch: the picked opaque colour, or black when cancelled. Default: the toolkit's
    // pointer tracking, the swatch following the pixel under the pointer.
    uint32_t (*pickScreenColor)(cAIRequester* requester, int32_t gadget) = nullptr;
};
void SetDisplayOptionsSeams(const cDisplayOptionsSeams& seams);
