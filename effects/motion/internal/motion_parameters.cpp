/*
 * Builds the choice parameters that motion filters offer and gives them two small helpers.
 * MakeMotionEnum turns a list of entries into the parallel arrays a cParameterEnum takes, and
 * MakeMotionAntiAliasing is that call with a fixed list. The remaining functions hold no state:
 * one compares a pair of images, the other refreshes the effect panel through the stack hooks.
 */
#include "effects/motion/internal/motion_parameters.h"

#include "config/localisation.h"
#include "effects/filters/stack_neighbours.h"
#include "effects/params/parameter_enum.h"
#include "foundation/pointer_array.h"
#include "gui/interface_scale.h"
#include "image/rgba_block.h"

namespace nFilterStack {

cParameterEnumA* MakeMotionEnum(cFilter* filter, uint32_t name, uint32_t help, int32_t value,
                                std::initializer_list<cMotionEnumEntry> entries, int32_t style) {
    cValueArray<int32_t> values;
    cWStringList names;
    cPointerArray icons;
    bool anyIcon = false;
    for (const cMotionEnumEntry& entry : entries)
        anyIcon = anyIcon || entry.icon != nullptr;
    // The icon list has to stay parallel with values and names, so once one entry has an icon,
    // each entry without one adds a null: one with and one without still give two slots.
    for (const cMotionEnumEntry& entry : entries) {
        values.Append(entry.value);
        names.Append(GetLocalizedText(entry.text));
        if (anyIcon)
            icons.Append(entry.icon != nullptr ? LoadIconCopy(cWString(entry.icon)) : nullptr);
    }
    const cWString label = name != 0 ? GetLocalizedText(name) : cWString();
    const cWString tip = help != 0 ? GetLocalizedText(help) : cWString();
    if (anyIcon)
        return new cParameterEnum<int32_t>(filter, label, value, values, names, icons, style, tip);
    return new cParameterEnum<int32_t>(filter, label, value, values, names, style, tip);
}

cParameterEnumA* MakeMotionAntiAliasing(cFilter* filter, int32_t value) {
    return MakeMotionEnum(filter, 23656, 23657, value, {{0, 23646}, {1, 23647}, {2, 23648}}, 0);
}

bool MotionImagesFit(const cRGBABlock* source, const cRGBABlock* destination) {
    return source != nullptr && destination != nullptr && source != destination && source->HasPixels() &&
           destination->HasPixels() && source->Width() == destination->Width() &&
           source->Height() == destination->Height();
}

void RelayoutEffectPanel() {
    nFilterStackNeighbours::cStackHooks& hooks = nFilterStackNeighbours::Hooks();
    if (hooks.IsPanelOpen())
        hooks.RefreshPanel();
}

} // namespace nFilterStack
