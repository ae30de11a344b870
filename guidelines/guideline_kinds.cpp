#include "guidelines/guideline_kinds.h"

#include <new>

#include "guidelines/guideline_grid.h"
#include "guidelines/guideline_marks.h"

cGuideline* CreateGuideline(int32_t kind, cMultiProject* clip) {
    if (clip == nullptr)
        return nullptr;
    switch (kind) {
    case kGuidelineGrid:
        return new (std::nothrow) cGuidelineGrid(clip);
    case kGuidelineMarks:
        return new (std::nothrow) cGuidelineMarks(clip);
    default:
        return nullptr;
    }
}
