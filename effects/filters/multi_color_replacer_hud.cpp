#include "effects/filters/multi_color_replacer_filter.h"

namespace nFilterStack {

// The overlay of the colour probe is made where the probe is; until then the filter has the base's overlay.
cMetaHudContext* cFSFMultiColorReplacer::CreateHudContext() {
    return cFilter::CreateHudContext();
}

} // namespace nFilterStack
