#pragma once
// Pieces the motion filters share to build their parameters.
#include <cstdint>
#include <initializer_list>

class cRGBABlock;

namespace nFilterStack {

class cFilter;
class cParameterEnumA;

// One entry of an enumeration: its value, the localised text of its label and its icon's name (none: null).
struct cMotionEnumEntry {
    int32_t value;
    uint32_t text;
    const char16_t* icon = nullptr;
};

// An enumeration with the entries in order; name and help are text ids (0: empty). Entries with icons get private
// copies of them, which the enumeration owns.
cParameterEnumA* MakeMotionEnum(cFilter* filter, uint32_t name, uint32_t help, int32_t value,
                                std::initializer_list<cMotionEnumEntry> entries, int32_t style);

// The anti-aliasing choice of the warping filters: 0 none, 1 mip-map, 2 mip-map with the Blackman filter.
cParameterEnumA* MakeMotionAntiAliasing(cFilter* filter, int32_t value);

// Source and destination both with pixels, of one size, and not the same image.
bool MotionImagesFit(const cRGBABlock* source, const cRGBABlock* destination);

// Asks the open effect-stack panel to lay out its rows again (a choice changed which page they show).
void RelayoutEffectPanel();

} // namespace nFilterStack
