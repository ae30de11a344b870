#pragma once
// The palette's entry points that other subsystems (script commands, the extension-package installer, image savers)
// reach through the colour panel module. The calls go to the store installed here (the colour panel's palette store
// at start-up); the default keeps nothing: it has no entries, so every entry read gives the edited pen's colour.
#include <cstdint>

#include "foundation/wide_string.h"
#include "image/rgba_block.h"

class cFilePath;

namespace nColorPanelPalette {

class cPaletteStore {
public:
    virtual ~cPaletteStore() = default;
    // Stores the B pen's colour (pen 1) or the A pen's (any other value) in palette entry index.
    virtual void SetColorFromPen(int32_t index, int32_t pen) {
        (void)index;
        (void)pen;
    }
    // The entry's colour: a negative index gives the first entry (and makes it current), an index beyond the list
    // the edited pen's colour.
    virtual cRGBAPixel GetColor(int32_t index);
    // Stores an opaque colour in the entry: an index beyond the list appends, a negative one changes nothing.
    virtual void SetColorRGB(int32_t index, int32_t red, int32_t green, int32_t blue) {
        (void)index;
        (void)red;
        (void)green;
        (void)blue;
    }
    // Reads a palette file (or 256 colours of a picture) as a new current palette: true when it gave colours.
    virtual bool LoadPaletteFile(const cFilePath& path);
    // The extension-package installer's palette files: a palette named folder + "/" + the file's name added (made
    // current when asked), true when the file gave colours; and the first palette of that name removed.
    virtual bool ImportPaletteFile(const cFilePath& path, const cWString& folder, bool makeCurrent);
    virtual void RemovePaletteFile(const cFilePath& path, const cWString& folder) {
        (void)path;
        (void)folder;
    }
    // Writes the current palette as a palette text file (the extension becomes ".pal"): 1, 0 when no file was named.
    virtual int32_t SavePaletteFile(const cFilePath& path);
};
cPaletteStore& Store();
// Null restores the default.
void InstallStore(cPaletteStore* store);

} // namespace nColorPanelPalette

// cv_setcolor: the pen's colour into palette entry index.
void StorePenColorInPalette(int32_t index, int32_t pen);
