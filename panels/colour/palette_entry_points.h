#pragma once
// The palette's entry points that other subsystems (script commands, the extension-package installer, image savers)
// reach through the colour panel module. The palette store is not part of the program yet: these calls go to the
// store installed here, and the default keeps nothing.
#include <cstdint>

namespace nColorPanelPalette {

class cPaletteStore {
public:
    virtual ~cPaletteStore() = default;
    // Stores the B pen's colour (pen 1) or the A pen's (any other value) in palette entry index.
    virtual void SetColorFromPen(int32_t index, int32_t pen) {
        (void)index;
        (void)pen;
    }
};
cPaletteStore& Store();
// Null restores the default.
void InstallStore(cPaletteStore* store);

} // namespace nColorPanelPalette

// cv_setcolor: the pen's colour into palette entry index.
void StorePenColorInPalette(int32_t index, int32_t pen);
