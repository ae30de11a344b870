/*
 * Passes palette calls to one replaceable store, starting with a default whose loads and saves
 * report failure.
 */
#include "panels/colour/palette_entry_points.h"

#include "panels/colour/current_color.h"

namespace nColorPanelPalette {
namespace {
cPaletteStore gDefault;
// Never null, so Store() can dereference it. An installed store is not owned: it must stay alive
// until InstallStore puts another in its place.
cPaletteStore* gStore = &gDefault;
} // namespace

cRGBAPixel cPaletteStore::GetColor(int32_t index) {
    (void)index;
    return *GetEditedPenColor();
}

bool cPaletteStore::LoadPaletteFile(const cFilePath& path) {
    (void)path;
    return false;
}

bool cPaletteStore::ImportPaletteFile(const cFilePath& path, const cWString& folder, bool makeCurrent) {
    (void)path;
    (void)folder;
    (void)makeCurrent;
    return false;
}

int32_t cPaletteStore::SavePaletteFile(const cFilePath& path) {
    (void)path;
    // cv_savepalette reports this result minus 1, so 0 becomes its error -1.
    return 0;
}

cPaletteStore& Store() {
    return *gStore;
}

void InstallStore(cPaletteStore* store) {
    gStore = store != nullptr ? store : &gDefault;
}

} // namespace nColorPanelPalette

void StorePenColorInPalette(int32_t index, int32_t pen) {
    nColorPanelPalette::Store().SetColorFromPen(index, pen);
}
