#pragma once
// The gradient library and the gradient editor.
//
// The library is one ordered list of named gradients for the whole run, one of them current; it is kept in section
// "Gradient" (and "Gradient 0", "Gradient 1" ...) of the current configuration set, read at start-up and written at
// shut-down. The shared gradient panel, made at start-up whether or not its window shows, owns the current gradient's
// two 256-entry tables (opaque colours, and the same premultiplied by the opacity) that the tools paint with.
//
// The editor window edits one gradient: a colour strip and an opacity strip on which stops and midpoints are added,
// selected and dragged, a preview over a checkerboard, the name, noise and dither, and the library's new, duplicate,
// rename, delete, load, save and restore. In library mode (the shared panel) it edits the current gradient in place;
// in parameter mode (an effect's gradient parameter) it edits the parameter's own gradient, and choosing a library
// gradient copies it. User-interface thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

class cAIMenu;
class cAIRequester;
class cFilePath;
class cGradient;

// Gadgets of the editor's window.
inline constexpr int32_t kGradientName = 1;
inline constexpr int32_t kGradientNew = 2;
inline constexpr int32_t kGradientDuplicate = 3;
inline constexpr int32_t kGradientDelete = 4;
inline constexpr int32_t kGradientRename = 5;
inline constexpr int32_t kGradientInvert = 6;
inline constexpr int32_t kGradientNoiseField = 7;
inline constexpr int32_t kGradientNoiseLabel = 8;
inline constexpr int32_t kGradientNoiseStep = 9;
inline constexpr int32_t kGradientFiles = 10;
inline constexpr int32_t kGradientDitherField = 11;
inline constexpr int32_t kGradientDitherLabel = 12;
inline constexpr int32_t kGradientDitherStep = 13;
inline constexpr int32_t kGradientSeparator = 14;
inline constexpr int32_t kGradientPreview = 15;
inline constexpr int32_t kGradientColorStrip = 16;
inline constexpr int32_t kGradientOpacityStrip = 17;
// The stop row of the selection.
inline constexpr int32_t kGradientStopDelete = 101;
inline constexpr int32_t kGradientUserWell = 102;
inline constexpr int32_t kGradientOpacityField = 103;
inline constexpr int32_t kGradientOpacityLabel = 104;
inline constexpr int32_t kGradientOpacityStep = 105;
inline constexpr int32_t kGradientUserToggle = 106;
inline constexpr int32_t kGradientColorLabel = 107;
inline constexpr int32_t kGradientAWell = 108;
inline constexpr int32_t kGradientAToggle = 109;
inline constexpr int32_t kGradientBWell = 110;
inline constexpr int32_t kGradientBToggle = 111;

// The window's size in interface units: the width never below the minimum, the height fixed.
inline constexpr int32_t kGradientEditorMinWidth = 286;
inline constexpr int32_t kGradientEditorHeight = 213;

// The editor's two interpolations between neighbouring stops (left at xl, right at xr, the left stop's midpoint m),
// per channel of 0xAARRGGBB colours; the colour result is opaque.
uint32_t InterpolateColor(double xl, uint32_t cl, double m, double xr, uint32_t cr, double t);
int32_t InterpolateAlpha(double xl, int32_t al, double m, double xr, int32_t ar, double t);

class cPanelGradientEditor {
public:
    using tCallback = void (*)(void* data);

    // A parameter-mode editor of the gradient (not owned) at 200, 200, its window opened at once.
    explicit cPanelGradientEditor(cGradient* gradient);
    // The shared panel: library mode, at 0, 0, no window.
    static cPanelGradientEditor* MakeLibraryPanel();
    virtual ~cPanelGradientEditor();
    cPanelGradientEditor(const cPanelGradientEditor&) = delete;
    cPanelGradientEditor& operator=(const cPanelGradientEditor&) = delete;

    // Raises the open window, else makes it (title text 21800) with its gadgets and rebuilds.
    void Open();
    // Deletes the window (the editor stays).
    void Close();
    // With a window: the name, noise and dither shown, both strips and the preview drawn, then the live-change
    // callback.
    void Redraw();
    // Redraw, then the stop row of the selection made afresh.
    void Rebuild();
    // Without a window the tables; with one Redraw and the colour wells.
    void Refresh();
    // Both tables, the tools told before and after.
    void ComputeTables();
    void DrawColorStrip();
    void DrawOpacityStrip();
    void DrawPreview();

    void SetChangeCallback(tCallback callback, void* data);
    void SetEditDoneCallback(tCallback callback, void* data);
    void SetClosedCallback(tCallback callback, void* data);

    cGradient* GetGradient() const { return mGradient; }
    void SetGradient(cGradient* gradient) { mGradient = gradient; }
    bool IsLibraryMode() const { return mLibraryMode; }
    cAIRequester* GetWindow() const { return mWindow; }
    const cIntRect& GetRect() const { return mRect; }
    void SetRect(const cIntRect& rect) { mRect = rect; }
    const uint32_t* ColorTable() const { return mColorTable; }
    const cRGBAPixel* AlphaTable() const { return mAlphaTable; }

    // The strips' pointer handling, at a pixel of the strip (also what the window's events run).
    void PressStrip(bool opacity, double x, double y, int32_t button);
    void DragStrip(bool opacity, double x);

    int64_t OnEvent(uint32_t code, void* data);

private:
    cPanelGradientEditor(cGradient* gradient, bool libraryMode);
    void BuildGadgets();
    void BuildStopRow();
    void ShowValues();
    void SetWells();
    void DrawStrip(bool opacity);
    // The strip position of a pointer x in pixels of a strip W wide.
    double StripPosition(double x, int32_t width) const;
    void Pressed(int32_t gadget, int32_t button, double x, double y);
    void Released(int32_t gadget);
    void Stepped(int32_t gadget, int32_t steps);
    void ChooseFromMenu();
    void FilesMenu();
    void ColorStopMenu(int32_t stop);
    void OpacityStopMenu(int32_t stop);
    bool PickUserColor();
    void Call(tCallback callback, void* data);

    cGradient* mGradient;
    bool mLibraryMode;
    bool mParameterMode;
    cAIRequester* mWindow = nullptr;
    cIntRect mRect;
    tCallback mOnChange = nullptr;
    void* mOnChangeData = nullptr;
    tCallback mOnEditDone = nullptr;
    void* mOnEditDoneData = nullptr;
    tCallback mOnClosed = nullptr;
    void* mOnClosedData = nullptr;
    uint32_t mColorTable[256] = {};
    cRGBAPixel mAlphaTable[256] = {};
};

namespace nGradientEditor {

// What the editor asks of the user and tells the program. The defaults ask through the toolkit (popup menus, the
// string and number requesters, the screen pick) and choose no file; the program installs its file chooser and the
// tool-bar button; tests install answers.
class cGradientEditorHooks {
public:
    virtual ~cGradientEditorHooks() = default;
    // The chosen item id, or -1.
    virtual int32_t PopupMenu(cAIMenu& menu, int32_t current);
    // A name (true on OK; text holds the proposal and receives the answer).
    virtual bool RequestName(const cWString& title, cWString& text);
    virtual bool RequestPercent(const cWString& title, int32_t& value);
    // A colour picked from the screen (opaque 0xAARRGGBB), false when the pick was cancelled.
    virtual bool PickScreenColor(uint32_t& color);
    // A ".grd" file to open (save false) or to save to: true with the path, which holds the place to start from.
    virtual bool ChooseFile(const cWString& title, bool save, cWString& path) {
        (void)title;
        (void)save;
        (void)path;
        return false;
    }
    // The shared panel's window opened or closed (the tool-bar button follows).
    virtual void PanelShown(bool shown) { (void)shown; }
};
cGradientEditorHooks& Hooks();
// Null restores the defaults.
void InstallHooks(cGradientEditorHooks* hooks);

} // namespace nGradientEditor

// ---- The library ----------------------------------------------------------------------------------------------------

// Start-up and shut-down: the shared panel and the library from the configuration, and back.
void LoadGradientSettings();
void SaveGradientSettings();
cPanelGradientEditor* GetSharedGradientPanel();
const std::vector<std::unique_ptr<cGradient>>& GetGradientList();
cGradient* GetCurrentGradient();
int32_t GetCurrentGradientIndex();
// The colour the panel's well holds (0xAARRGGBB, opaque).
uint32_t GetGradientUserColor();
bool IsGradientPanelShown();

// The actions OpenGradient, CloseGradient, NextGradient, PrevGradient, LoadGradient, SaveGradient, DefaultGradient
// and InvertGradient. All but the first do nothing without the shared panel.
void OpenGradientPanel();
int32_t CloseGradientPanel();
void SelectNextGradient();
void SelectPreviousGradient();
void LoadCurrentGradient();
void SaveCurrentGradient();
void ResetGradientList();
void InvertCurrentGradient();
// Makes the library entry current and shows it.
void SelectGradient(int32_t index);
// Reads a ".grd" file into the gradient: true when read; a file that cannot be read or is damaged is named to the
// user and leaves the gradient as it was.
bool LoadGradientFromFile(const cFilePath& path, cGradient* gradient);

// For the tools: the menu of the library's names at the pointer, and the current gradient's tables (static buffers
// refilled by every call; null without the shared panel), noise and dither.
void ChooseCurrentGradient();
const uint32_t* GetGradientColorTable();
const cRGBAPixel* GetGradientAlphaTable();
int32_t GetGradientNoise();
int32_t GetGradientDither();
// After a pen colour change: every editor's tables, window and wells.
void RefreshGradientEditors();

// For the scripts (cv_rangegrab, cv_rangeset, cv_rangeclear, cv_rangenoise).
cRGBAPixel SampleGradient(double index);
void SetRangeColor(double position, uint32_t color);
void ClearRange();
int32_t SetRangeNoise(int32_t value);
// Installs the four commands' handlers.
void InstallGradientCommands();
