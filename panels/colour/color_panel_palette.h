#pragma once
// The palette store of the colour panel (its mode 3): an ordered list of named palettes of up to 1023 opaque colours,
// one of them current. It is seeded with five built-in palettes, kept in section "ColorPicker" of the current
// configuration set (read at start-up, written at shut-down), filled from palette files and pictures and written to
// palette files. Script commands, the image savers and the extension-package installer reach it through the entry
// points of palette_entry_points.h. User-interface thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/guid.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "panels/colour/color_sub_panel.h"
#include "panels/colour/palette_entry_points.h"

class cAIMenu;
class cPanelBrowserImage;
class cFilePath;
class cRGBABlock;

// Gadgets of the palette grid's area.
inline constexpr int32_t kPaletteGrid = 400;
inline constexpr int32_t kPaletteScroller = 401;
inline constexpr int32_t kPaletteLabel = 402;

// What the palette panel asks of the user and reads from elsewhere. The defaults pop the real menus up and ask with
// the toolkit's requesters; they know no colour history, no Scribbles layer and no file chooser (the program installs
// those); tests install answers.
namespace nColorPanelPalette {
class cPalettePanelHooks {
public:
    virtual ~cPalettePanelHooks() = default;
    // The chosen item id, or -1.
    virtual int32_t PopupMenu(cAIMenu& menu, int32_t current);
    virtual bool RequestName(const cWString& title, cWString& text);
    virtual bool RequestCount(const cWString& title, int32_t& value, int32_t minimum, int32_t maximum);
    // Runs the image source chooser (false when it could not be shown: nothing is chosen).
    virtual bool RunImageChooser(cPanelBrowserImage& chooser);
    // A palette file or picture to open (true with its path; path holds the place to start from).
    virtual bool ChooseOpenFile(const cWString& title, cWString& path) {
        (void)title;
        (void)path;
        return false;
    }
    // The colour history, most recent first.
    virtual void GetColorHistory(std::vector<cRGBAPixel>& colors) { colors.clear(); }
    // The current layer's colour list when it is a Scribbles layer (its name too); false for any other layer.
    virtual bool GetScribbleLayerColors(cWString& name, std::vector<cRGBAPixel>& colors) {
        (void)name;
        (void)colors;
        return false;
    }
    // The current clip's composed display image, quantised to count colours (heaviest first): the number given.
    virtual int32_t QuantizeCurrentImage(cRGBAPixel* entries, int32_t count);
    // The current clip's file name without its extension.
    virtual cWString CurrentClipName() { return cWString(); }
    // A new custom panel with one colour button per colour (0xAARRGGBB).
    virtual void NewCustomPanelFromColors(const uint32_t* colors, int32_t count) {
        (void)colors;
        (void)count;
    }
};
cPalettePanelHooks& PanelHooks();
// Null restores the defaults.
void InstallPanelHooks(cPalettePanelHooks* hooks);
} // namespace nColorPanelPalette

// The colour slots of a palette, and the most colours editing keeps in one.
inline constexpr int32_t kPaletteSlots = 1024;
inline constexpr int32_t kPaletteMaxColors = 1023;

struct cColorPalette {
    explicit cColorPalette(const cWString& name = cWString()) : mName(name) {}
    // The 256 colours of built-in table 1.
    void ResetToDefault();

    cWString mName;
    int32_t mCount = 0;
    int32_t mCurrentEntry = 0;
    int32_t mSizeMultiplier = 2;
    cRGBAPixel mColors[kPaletteSlots] = {};
};

// Built-in table (1 to 4), entry 0 to 255: opaque colours laid out as 16 rows of 16.
cRGBAPixel BuiltInPaletteColor(int32_t table, int32_t entry);

class cColorPanelPalette : public cColorSubPanel, public nColorPanelPalette::cPaletteStore {
public:
    cColorPanelPalette() = default;

    // The list.
    int32_t GetPaletteCount() const { return int32_t(mPalettes.size()); }
    cColorPalette* GetPalette(int32_t index) const;
    cColorPalette* GetCurrentPalette() const { return mCurrent; }
    int32_t GetCurrentIndex() const;
    void SetCurrentPalette(int32_t index);

    // The entries of the current palette.
    cRGBAPixel GetColor(int32_t index) override;
    // The current palette's 1024 colour slots; null without a current palette.
    const cRGBAPixel* GetColors() const;
    void SetColorRGB(int32_t index, int32_t red, int32_t green, int32_t blue) override;
    void SetColorFromPen(int32_t index, int32_t pen) override;
    // The current entry := the first entry equal in all 32 bits to the A pen's colour, else -1.
    void SelectPenColorEntry();

    // Editing the current palette with the edited pen's colour: append or insert (refused at 1023 colours), replace,
    // delete (refused for the only colour); the entries between index and the current entry as a ramp.
    void AddPenColor();
    void InsertPenColor(int32_t index);
    void ReplaceWithPenColor(int32_t index);
    void DeleteColor(int32_t index);
    bool FillGradient(int32_t index);

    // The list: a new palette holding the edited pen's colour, a copy of the current one, a new name, the current one
    // deleted (the list never goes empty).
    void NewPalette(const cWString& name);
    void DuplicatePalette();
    void RenamePalette(const cWString& name);
    void DeletePalette();
    // New palettes from a source, made current: the current image (asked how many colours), a picture file (the
    // same), the colour history, the current Scribbles layer. False when nothing was added.
    bool PaletteFromCurrentImage();
    bool PaletteFromImage();
    void PaletteFromColorHistory();
    bool PaletteFromScribbleLayer();

    // The five built-in palettes appended, the first made current.
    void BuildDefaultPalettes();
    // Every palette deleted, then the built-in ones.
    void ResetPalettes();

    // Palette files.
    bool ImportPaletteFile(const cFilePath& path, const cWString& prefix, bool makeCurrent) override;
    bool LoadPaletteFile(const cFilePath& path) override;
    // An empty path asks for one with the palette file chooser (text 21506), which remembers where it was last.
    int32_t SavePaletteFile(const cFilePath& path) override;
    void RemoveFilePalette(const cFilePath& path, const cWString& prefix);
    void RemovePaletteFile(const cFilePath& path, const cWString& prefix) override { RemoveFilePalette(path, prefix); }
    // The name a palette file gets without a prefix: its path below the palette folder, else its file name, without
    // an extension of up to four characters.
    static cWString MakePaletteName(const cWString& path);
    // The installation's palette folder.
    static cFilePath PaletteFolder();

    // Section "ColorPicker" (the list) and "ColorPanel_Palette" (the last image chosen).
    void LoadSettings() override;
    void SaveSettings() override;

    // The grid (the colour panel's mode 3): cells of the current palette, a scroller and a label.
    void Clear() override;
    void Build(cAIRequester* area) override;
    int64_t HandleEvent(cAIRequester* area, uint32_t code, void* data) override;
    void SyncToCurrentColor() override;
    void ShowInfo(const cWString& text) override;
    int32_t SnapWidth(int32_t width) const override;
    // The current entry := index; the grid redrawn with it selected.
    void SelectCell(int32_t index);
    void DrawGrid();
    void UpdateScroller();
    // The actions MoveColorCaseUp (0), Down (1), Left (2) and Right (3): the A pen takes the neighbouring entry.
    void MoveSelection(int32_t direction);
    // The palette menu at a cell, and the carrying out of its items.
    void ShowMenu(int32_t cell);
    void RunMenuItem(int32_t id, int32_t cell);
    // The entry under a point of the grid (pixels), and the grid's measures.
    int32_t CellAt(double x, double y) const;
    int32_t GetColumns() const { return mColumns; }
    int32_t GetRows() const { return mRows; }
    int32_t GetFirstVisible() const { return mFirstVisible; }

private:
    cColorPalette* Append(const cWString& name);
    // Appends a palette of table 1 when the list is empty, making it current.
    void EnsureOnePalette();
    // Stores an entry: past the count appends (while fewer than 1023), else replaces.
    void StoreEntry(int32_t index, cRGBAPixel color);

    int32_t CellPitch() const;
    void DrawSelection(int32_t index);
    // Picks the entry into the edited pen and announces it.
    void PickEntry(int32_t index);
    void CommonEnding(int32_t index);
    bool QuantizedPalette(const cWString& name, int32_t* rememberedCount, const cRGBAPixel* colors, int32_t count);

    cRGBABlock* mGridImage = nullptr; // the grid gadget's picture (the gadget owns it)
    int32_t mGridHeight = 0;
    int32_t mGridWidth = 0;
    int32_t mColumns = 0;
    int32_t mRows = 0;
    int32_t mFirstVisible = 0;
    bool mBusy = false;
    int32_t mCurrentImageCount = 256;
    int32_t mChosenImageCount = 256;
    std::vector<std::unique_ptr<cColorPalette>> mPalettes;
    cColorPalette* mCurrent = nullptr;
    cWString mChooserPath;
    cGUID mLastImageObjectId;
    cWString mLastImagePath;
    int32_t mLastImageAlphaMode = 2;
};

cColorPanelPalette& GetPalettePanel();

// The palette file chooser in save mode: given the title and the path to start from, true with the chosen path, false
// when the user cancels. The program installs its file chooser at start; without one every choice is cancelled.
using tPaletteFileChooser = bool (*)(const cWString& title, cWString& path);
void SetPaletteFileChooser(tPaletteFileChooser chooser);
