#include "effects/filters/multi_color_replacer_filter.h"
#include "effects/manipulators/meta_context.h"
#include "effects/stack_panel/multi_color_replacer_probe.h"

namespace nFilterStack {

// The overlay holds the colour probe alone, bound to the replacer list.
cMetaHudContext* cFSFMultiColorReplacer::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    auto* probe = new cFilterStackMetaMultiColorReplacer(Replacers());
    probe->SetEnabled(1);
    context->AddMetaObject(probe);
    SetMultiColorReplacerProbe(*this, probe);
    return context;
}

} // namespace nFilterStack
