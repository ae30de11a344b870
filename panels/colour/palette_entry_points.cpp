#include "panels/colour/palette_entry_points.h"

namespace nColorPanelPalette {
namespace {
cPaletteStore gDefault;
cPaletteStore* gStore = &gDefault;
} // namespace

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
