#pragma once
// The opacity curve editor: a floating window that edits the current opacity mapping of the fill tool or the custom
// brush. The x curve lies in a wide area along the top, the y curve in a tall area at the left (its positions running
// down, its values growing to the left), a preview of the whole mapping in the square between them; buttons mirror,
// invert, copy and swap the curves, a field chooses the selected curve's interpolation, state buttons the two axis
// modes, and a presets menu applies, adds and deletes presets and loads and saves opacity files (".opm"). After every
// change the editor redraws itself and the tools' mapping previews; on a release the tools follow.
//
// The window's place and height, the file chooser's folder and the presets live in the configuration section
// "OpacityEditor". User-interface thread only.
#include <cstdint>

#include "foundation/geometry.h"
#include "foundation/wide_string.h"

class cAIRequester;
class cFilePath;

// Gadgets of the editor's window.
inline constexpr int32_t kOpacityEditorXCurve = 10;
inline constexpr int32_t kOpacityEditorYCurve = 11;
inline constexpr int32_t kOpacityEditorPreview = 12;
inline constexpr int32_t kOpacityEditorMirror = 20;
inline constexpr int32_t kOpacityEditorInvert = 21;
inline constexpr int32_t kOpacityEditorCopy = 22;
inline constexpr int32_t kOpacityEditorSwap = 23;
inline constexpr int32_t kOpacityEditorMode = 30;
inline constexpr int32_t kOpacityEditorPresets = 50;
inline constexpr int32_t kOpacityEditorXMax = 70; // to 73: the x axis modes max, part, vector, center
inline constexpr int32_t kOpacityEditorYMax = 75; // to 77: the y axis modes max, part, vector
inline constexpr int32_t kOpacityEditorXLabel = 78;
inline constexpr int32_t kOpacityEditorYLabel = 79;

// Installs the editor behind the tools' opacity editor calls (open, close, refresh, axis buttons).
void InstallOpacityEditor();

namespace nOpacityEditor {
// Raises the open window; else builds it at the stored geometry (empty without a current mapping).
void Open();
void Close();
bool IsOpen();
cAIRequester* Window();
// In interface units: x, y, width, height (the width always the height minus 34).
const cIntRect& Geometry();
// Redraws the curve areas and the preview of the open window, then the fill tool's and the custom brush's mapping
// previews (the custom brush applying its panel again with updateTools).
void Refresh(bool updateTools);
// The axis-mode buttons and the mode label from the current mapping.
void UpdateToggles();
// The presets menu's file choices after the chooser: the file read into the current mapping (damage and refusal
// named to the user), or the current mapping written to the path with the extension "opm" after asking before it
// replaces a file. True when the mapping was read or written.
bool LoadFile(const cFilePath& path);
bool SaveFile(const cFilePath& path);
// The presets menu's choice by its id (1 load, 2 save, 3 reset, 10 add, 1000 + i apply, 2000 + i delete).
void ChoosePreset(int32_t id);
void UpdateModeLabel();
int64_t OnEvent(cAIRequester* requester, uint32_t code, void* data);
void LoadSettings();
void SaveSettings();
} // namespace nOpacityEditor

int64_t OpacityEditorCallback(cAIRequester* requester, uint32_t code, void* data);
void UpdateOpacityEditorModeLabel();
// At start-up: the geometry, the chooser's folder and the presets; at shut-down the window is closed and all three
// are written.
void LoadOpacityEditorSettings();
void SaveOpacityEditorSettings();
