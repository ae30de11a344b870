#include "script/bump_command.h"

#include "effects/filters/bump_filter.h"
#include "foundation/wide_string_list.h"
#include "tools/framework/script_arguments.h"

void CvBump(cCommandContext& /*context*/, const cWString& arguments) {
    cWStringList items;
    SplitArguments(items, arguments);
    const int32_t degrees = items.Count() > 0 ? items[0].ToInt() : 0;
    const int32_t depth = items.Count() > 1 ? items[1].ToInt() : 0;
    const int32_t smoothing = items.Count() > 2 ? items[2].ToInt() : 0;
    // A negative smoothing means none; a huge one is cut to what any picture could use.
    const uint32_t radius = smoothing < 0 ? 0u : uint32_t(smoothing > 100000 ? 100000 : smoothing);
    BumpCurrentImage(degrees * 0.017453292519943295, depth, radius);
}
