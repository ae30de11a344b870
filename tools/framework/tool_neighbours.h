#pragma once
// What the tool framework needs from parts of the program that live above it or beside it (the pen colours and the
// main settings of the application, the panels and buttons of the main window, the gradient editor, the paper, the
// stencil, the views' marker, the drawing recorder) and from the current shape. The framework reaches them through
// this one interface; every default does nothing or gives the plainest answer (no shape, no paper, no stencil, no
// gradient, black pens). The application installs its implementation at start-up; tests install recorders.
// Installing null restores the defaults.
#include <cstdint>

class cMask8Block;
class cMultiProject;
class cPaintContext;
struct cRGBAPixel;

namespace nToolNeighbours {

class cNeighbourHooks {
public:
    virtual ~cNeighbourHooks() = default;

    // The current shape: its paint context (null without a current shape), and its refresh of an area handed over by
    // the global dirty rectangle (false when the shape has no such operation).
    virtual cPaintContext* GetCurrentShapeContext() { return nullptr; }
    virtual bool RefreshCurrentShapeArea(int32_t x, int32_t y, int32_t width, int32_t height) {
        (void)x;
        (void)y;
        (void)width;
        (void)height;
        return false;
    }

    // The addresses of the A and B pen colours (process-wide values); null reads as no colour.
    virtual const cRGBAPixel* GetAPenColour() { return nullptr; }
    virtual const cRGBAPixel* GetBPenColour() { return nullptr; }
    // The main settings "DisplayBrushDraw" and "DisplayBrushShape".
    virtual bool IsBrushDrawDisplayed() { return false; }
    virtual bool IsBrushShapeDisplayed() { return false; }

    // The current gradient: its colour and value tables (256 entries each, refilled on every call) and two settings.
    virtual const uint32_t* GetGradientColourTable() { return nullptr; }
    virtual const uint32_t* GetGradientValueTable() { return nullptr; }
    virtual int32_t GetGradientType() { return 0; }
    virtual uint32_t GetGradientOption() { return 0; }
    // The opacity of the overlay's feedback drawings (the display option "HUDALPHA", 32 to 255).
    virtual int32_t GetHudAlpha() { return 255; }
    // The built mask of the active paper, or null.
    virtual cMask8Block* GetPaperMask() { return nullptr; }
    // The stencil switch, and the stencil's display copy brought up to date when the clip has a stencil (asked after
    // every context change while a clip is current).
    virtual bool IsStencilOn() { return false; }
    virtual void RefreshStencilDisplay(cMultiProject* clip) { (void)clip; }
    // The healing source mode, 0 to 5: by default the healing settings' own (tools/framework/healing.h).
    virtual int32_t GetHealingSource();

    // Refreshes after a context change: the colour picker, the colour listeners, the gradients made from the pen
    // colours and the gradient editors (after a pen colour change); the paper button; the drawing mode's name in the
    // tools panel; the stencil button.
    virtual void RefreshColourPicker() {}
    virtual void NotifyColourListeners() {}
    virtual void RefreshPenColourGradients() {}
    virtual void RefreshGradientEditors() {}
    virtual void RefreshPaperButton() {}
    virtual void RefreshToolsPanelModeLabel() {}
    virtual void RefreshStencilButton() {}

    // The marker of every visible view of the current clip at (x, y) with the radius: code 9 draws it, 8 erases it.
    virtual void ShowViewMarker(double x, double y, int32_t radius, int32_t code) {
        (void)x;
        (void)y;
        (void)radius;
        (void)code;
    }
    // The clip's drawing recorder, when it has one, is told that the rectangle changed (it adds a frame while it
    // records and the recording time has moved on).
    virtual void NotifyDrawingRecorder(cMultiProject* clip, int32_t x, int32_t y, int32_t width, int32_t height) {
        (void)clip;
        (void)x;
        (void)y;
        (void)width;
        (void)height;
    }
};

cNeighbourHooks& Hooks();
void InstallHooks(cNeighbourHooks* hooks);

// An opaque 0xAARRGGBB colour at the overlay's opacity, premultiplied: each channel and the alpha scaled by it.
uint32_t HudColour(uint32_t opaque);

} // namespace nToolNeighbours
