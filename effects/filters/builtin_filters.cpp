#include "effects/filters/filter_registry.h"

#include <mutex>

#include "effects/bins/bin.h"
#include "effects/filters/auto_paint_filter.h"
#include "effects/filters/blender_filter.h"
#include "effects/filters/shape_filters.h"
#include "effects/filters/tone_filters.h"

// The filter classes built into the program, in the order of the program's table. Each class's registration
// function makes its two entries (filter and bin) under its registered name.
void RegisterBuiltinFilters() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterBinableClasses();
        nFilterStack::cFSFBlender::Register();
        nFilterStack::cFSFAddBorder::Register();
        nFilterStack::cFSFClone::Register();
        nFilterStack::cFSFBlackAndWhite::Register();
        nFilterStack::cFSFBloom::Register();
        nFilterStack::cFSFBevel::Register();
        nFilterStack::cFSFCurves::Register();
        nFilterStack::cFSFCCorrect::Register();
        nFilterStack::cFSFColorAdjust::Register();
        nFilterStack::cFSFAutoPaint::Register();
    });
}
