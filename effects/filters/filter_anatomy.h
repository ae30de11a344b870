#pragma once
// What every concrete effect filter shares: its creator and its two registrations, and rendering a frame field by
// field.
#include <cstdint>
#include <functional>
#include <new>

#include "effects/bins/bin.h"
#include "effects/filters/filter.h"
#include "effects/filters/filter_registry.h"

class cConfigFile;
class cFilterStack;
class cRGBABlock;

namespace nFilterStack {

struct cPathPoint2D;

// x * a / 255 rounded to nearest, for x and a up to 255: v = x * a + 128, then (v + (v >> 8)) >> 8.
inline uint8_t ScaleByte255(uint32_t x, uint32_t a) {
    const uint32_t v = x * a + 128;
    return uint8_t((v + (v >> 8)) >> 8);
}

// The creator of a filter class's registry entry: a new default filter on the stack, null when memory runs out.
template <class tFilter>
cFilter* CreateFilterOfClass(const cGUID& instanceAUID, cFilterStack* stack, cConfigFile* file) {
    (void)instanceAUID;
    (void)file;
    return new (std::nothrow) tFilter(stack);
}

// Registers the class under its registered name: first its preset bin (the shared filter bin), then the filter.
// The class provides StaticClassAUID and StaticBinAUID and a constructor taking the owning stack.
template <class tFilter> void RegisterFilterClassAndBin(const cWString& name) {
    RegisterBinClass(0, tFilter::StaticBinAUID(), name, CreateFilterBin);
    RegisterFilterClass(0, tFilter::StaticClassAUID(), name, CreateFilterOfClass<tFilter>);
}

// Renders a frame the way filters honour the context's field mode. Mode 0: renderOne(source, destination) once.
// Modes 1 and 2: each field is rendered on its own in the context's work image, rebuilt from the source keeping that
// field's rows (rows counted from 0: field 1 the odd rows, field 2 the even ones); renderWork renders the work image
// in place; then only that field's rows go to the destination. The first field is the field mode's at the
// parameters' current time, the other at the context frame + 0.5 (the filter's SetTime), and the time is not set
// back. Without a work image nothing is rendered and the destination keeps its content.
void RenderFields(cFilter& filter, const cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context,
                  const std::function<void(const cRGBABlock* from, cRGBABlock* to)>& renderOne,
                  const std::function<void(cRGBABlock* work)>& renderWork);

// Interlaced output field by field: for the first field (the field mode's) and then the other one, the context's
// work image is rebuilt from the source keeping that field's rows, and render gets it with the field; the second
// field renders at the context frame + 0.5 (the filter's SetTime). False, nothing rendered, without a work image of
// the destination's size.
bool RenderEachField(cFilter& filter, const cRGBABlock* source, const cRGBABlock* destination,
                     cFilterRenderContext& context, const std::function<void(cRGBABlock* work, int32_t field)>& render);

// Calls render with each field the context's field mode asks for, rendered in place with a field argument: mode 0
// once with field 0; modes 1 and 2 first the field mode's field, then the other one at the context frame + 0.5 (the
// filter's SetTime), and the time is not set back. render returns false to stop before the next field.
void ForEachField(cFilter& filter, const cFilterRenderContext& context,
                  const std::function<bool(int32_t field)>& render);

// The layers of the current clip at its current frame composed into the image without a background: 0 those below
// its current layer, 1 those above it, 2 all of them. A cleared image when they cannot be composed (no clip, or an
// image of another size than the clip's).
void ComposeClipLayers(cRGBABlock& image, int32_t mode);

// The middle of the current clip, the default of the filters' centre points; the origin without a clip.
cPathPoint2D CurrentClipCentre();

} // namespace nFilterStack
