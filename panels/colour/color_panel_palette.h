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

class cFilePath;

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

private:
    cColorPalette* Append(const cWString& name);
    // Appends a palette of table 1 when the list is empty, making it current.
    void EnsureOnePalette();
    // Stores an entry: past the count appends (while fewer than 1023), else replaces.
    void StoreEntry(int32_t index, cRGBAPixel color);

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
