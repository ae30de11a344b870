#pragma once
// The new project panel: a modal window that sets up a new project document. The user sets the camera (width,
// height, frame rate, pixel aspect, field order) by hand, from a page-size preset or from a project template, and
// optionally a canvas larger than the camera (the camera size times a width and a height multiplier). Confirming
// makes the document with one clip of the canvas size, applies the current template to that clip, makes it current
// and keeps the panel's values in section "Config" for the next new project.
//
// Pixel aspects are kept in the internal form of the templates: 1 divided by the value shown and given to the new
// document. User-interface thread only.
#include <cstdint>

#include "foundation/wide_string.h"

class cAIRequester;

// The panel's state for one run.
class cPanelNewProject {
public:
    // First: creates the window and loads the settings; otherwise removes every gadget. Then lays the gadgets out for
    // the mode, attaches the state to the window and refreshes.
    void Build(bool first);
    // The window's events; always 1.
    int64_t HandleEvent(cAIRequester* requester, uint32_t code, void* data);
    // Writes every field's value into its gadget.
    void Refresh();
    // Reads the "Config" keys and derives the canvas from the camera.
    void LoadSettings();
    // Writes the "Config" keys and the current template name.
    void SaveSettings();
    // The template, preset and frame-rate menus.
    void ChooseTemplate();
    void ChoosePreset();
    void ChooseFrameRate();
    void ChooseCanvasFrameRate();
    // True when the project may be made: a field order other than none is made only when the user agrees.
    bool ConfirmFieldOrder();

    cAIRequester* window = nullptr;
    bool accepted = false;
    int32_t mode = 0; // 0 the canvas is the camera, 1 the camera scaled by the multipliers
    int32_t cameraWidth = 1920;
    int32_t cameraHeight = 1080;
    double cameraRate = 24.0;
    double cameraAspect = 1.0;
    int32_t cameraFieldOrder = 0;
    double widthMultiplier = 2.0;
    double heightMultiplier = 2.0;
    int32_t canvasWidth = 3840;
    int32_t canvasHeight = 2160;
    double canvasRate = 24.0;
    double canvasAspect = 1.0;
    int32_t canvasFieldOrder = 0;

private:
    void Layout();
    void DeriveCanvasWidth();
    void DeriveCanvasHeight();
    // After a preset or a template set the camera: the canvas follows it, with no field order.
    void CanvasFollowsCamera();
    void TextCommitted(int32_t gadget);
    void Stepped(int32_t gadget, int32_t amount);
    void Pressed(int32_t gadget);
    void Create();
};

// The action "NewProject": runs the panel modally and makes the project when the user confirms.
void RunNewProjectPanel();
// The name of the first preset (of those without the current clip's entry, then of those with it) whose five values
// equal the given ones, each "/" a blank; text 1072 when none does.
cWString FindPresetName(int32_t width, int32_t height, double rate, double pixelAspect, int32_t fieldOrder);
// The toolkit callback of the panel's window: forwards to the state attached to the window.
int64_t NewProjectPanelCallback(cAIRequester* requester, uint32_t code, void* data);

// Gadgets of the panel.
inline constexpr int32_t kNewProjectTemplate = 101;
inline constexpr int32_t kNewProjectMode = 102;
inline constexpr int32_t kNewProjectPreset = 105;
inline constexpr int32_t kNewProjectCameraWidth = 106;
inline constexpr int32_t kNewProjectCameraWidthStep = 107;
inline constexpr int32_t kNewProjectCameraHeight = 109;
inline constexpr int32_t kNewProjectCameraHeightStep = 110;
inline constexpr int32_t kNewProjectCameraRate = 112;
inline constexpr int32_t kNewProjectCameraRateMenu = 113;
inline constexpr int32_t kNewProjectCameraAspect = 115;
inline constexpr int32_t kNewProjectCameraAspectMenu = 116;
inline constexpr int32_t kNewProjectCameraFieldOrder = 119;
inline constexpr int32_t kNewProjectWidthMultiplier = 121;
inline constexpr int32_t kNewProjectWidthMultiplierStep = 123;
inline constexpr int32_t kNewProjectHeightMultiplier = 124;
inline constexpr int32_t kNewProjectHeightMultiplierStep = 126;
inline constexpr int32_t kNewProjectFixedWidthMultiplier = 127;
inline constexpr int32_t kNewProjectFixedHeightMultiplier = 128;
inline constexpr int32_t kNewProjectCanvasWidth = 132;
inline constexpr int32_t kNewProjectCanvasWidthStep = 134;
inline constexpr int32_t kNewProjectCanvasHeight = 135;
inline constexpr int32_t kNewProjectCanvasHeightStep = 137;
inline constexpr int32_t kNewProjectCanvasRate = 138;
inline constexpr int32_t kNewProjectCanvasRateMenu = 140;
inline constexpr int32_t kNewProjectCanvasAspect = 141;
inline constexpr int32_t kNewProjectCanvasAspectMenu = 143;
inline constexpr int32_t kNewProjectCanvasFieldOrder = 145;
inline constexpr int32_t kNewProjectFixedCanvasWidth = 146;
inline constexpr int32_t kNewProjectCreate = 151;
