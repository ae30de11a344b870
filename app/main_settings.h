#pragma once
// The main settings: the program-wide switches of section "Main" and the page defaults of section "Config" in the
// current set's "config.ini", and the two ordered lists through which every subsystem reads its own sections during
// the configuration phase and writes them in the finish phase. Reading never fails: a missing key gives its default.
// Writing changes the file in memory only; the finish phase saves it. User-interface thread only.
#include <cstdint>

#include "foundation/wide_string.h"
#include "image/rgba_block.h"

// Display quality of the main window: the test mode, the display's best mode and its fast mode.
inline constexpr int32_t kDisplayModeTest = -1;
inline constexpr int32_t kDisplayModeBest = 0;
inline constexpr int32_t kDisplayModeFast = 1;

// The switches of "Main" whose owning subsystems (panels, timeline, effects, brush display, scanner, ...) are not
// part of the program yet; each subsystem takes its own over when it comes. The rest of "Main" lives with its owner
// (worker spinning, progress windows, the overwrite check, snapping, the script write warning, the cursor style).
struct cMainSettings {
    // Panels are raised to the front when used.
    bool panelToFront = true;
    // Layer thumbnails in the timeline's layer rows.
    bool showLayerIcon = true;
    // The user's cursor style (0 to 7), as last given to the cursor shapes.
    int32_t cursorStyle = 0;
    int32_t displayMode = kDisplayModeBest;
    // The spare image loaded at start; empty for none.
    cWString sparePath;
    // Automatic creation of effect keys.
    bool autoCreateKey = true;
    // The stencil overlay colour (red 255, alpha 128 by default).
    cRGBAPixel stencilColor{0, 0, 255, 128};
    // The brush outline while drawing, and the brush shape under the pointer.
    bool displayBrushDraw = false;
    bool displayBrushShape = false;
    // Ask before images dropped onto the timeline are inserted.
    bool timelineDnDImagePopup = true;
    // The preferences changed the temporary folder during the run.
    bool tempFolderChanged = false;
};
cMainSettings& GetMainSettings();

// "Barbecue", "PanelToFront", "ShowLayerIcon" (then the views' anti-aliasing ratio), "Mouse", "DisplayMode", "Gauge",
// "Razud", "Spare", "Project" (queued to be opened when not empty) and "AutoCreateKey", in this order; then the
// global-filters panel settings.
void LoadMainSettings();
// "LightTableMode" (into the current clip), "APen", "BPen" (then the A pen goes to the pen-colour helpers),
// "StencilColor", "DisplayBrushDraw", "DisplayBrushShape", "Magnet", "AcquireMode", "TimelineDnDImagePopup" and
// "TolvexCanWriteFileDisplayPopup", in this order. One of the loaders of LoadAllSettings.
void LoadDisplaySettings();
// Every subsystem's loader in the fixed order, the room of "Room" last.
void LoadAllSettings();
// Numbers the docking bins' panels, saves the current room and writes its name as "Room", then every subsystem's
// saver in the fixed order.
void SaveAllSettings();
// Writes the switches of "Main" in their fixed order; then, unless "LockPageSize" is "On", the page defaults; then
// "temp" when the preferences changed the temporary folder during the run.
void SaveMainSettings();
// Writes section "Config" from the current clip and its document.
void SavePageDefaults();
// The preferences changed the temporary folder: SaveMainSettings writes "temp".
void MarkTempFolderChanged();
bool IsTempFolderChanged();

// The names of the entries of the two lists, in their order (for the hooks below and for tests).
int32_t CountSettingsLoaders();
const char* GetSettingsLoaderName(int32_t index);
int32_t CountSettingsSavers();
const char* GetSettingsSaverName(int32_t index);

namespace nMainSettings {

// The steps of the lists, and the services the main settings call, whose subsystems are not built yet. Every default
// does nothing; those subsystems install their implementation, tests a recorder. Installing null restores the
// defaults. An entry of the lists whose subsystem exists calls it directly and never reaches Load or Save.
class cSettingsHooks {
public:
    virtual ~cSettingsHooks() = default;
    // Runs the named loader or saver of the lists (the names of GetSettingsLoaderName and GetSettingsSaverName).
    virtual void Load(const char* entry) { (void)entry; }
    virtual void Save(const char* entry) { (void)entry; }
    // The global-filters panel's settings, read at the end of LoadMainSettings.
    virtual void LoadGlobalFilters() {}
    // The display's best or fast mode: the direct or the dithered output of a 16-bit screen (the defaults switch the
    // main window's output when it exists).
    virtual void SetDisplayBest();
    virtual void SetDisplayFast();
};
cSettingsHooks& Hooks();
void InstallHooks(cSettingsHooks* hooks);

} // namespace nMainSettings
