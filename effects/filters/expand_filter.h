#pragma once
// The Expand filter: grows the opaque parts of the frame outwards by a radius and paints the grown band with the
// colours found nearest to it in the unchanged picture, so that a drawing's colours bleed beyond its edges. The
// silhouette is grown by the border engine (an opaque black halo behind the picture, which shows where no colour is
// found), then recoloured by the nearest colour engine. Interlaced output grows each field from its own rows.
#include "effects/engines/nearest_colour.h"
#include "effects/filters/filter.h"
#include "effects/params/parameter_enum.h"

namespace nFilterStack {

class cParameterBool;
class cParameterBoundedDouble;

class cFSFExpand : public cFilter {
public:
    static constexpr double kDefaultRadius = 5.0;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Expand".
    static void Register();

    explicit cFSFExpand(cFilterStack* stack);
    ~cFSFExpand() override;

    cFilter* NewInstance() override;
    // The base reset, then radius 5, the second ring shape and averaging on.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // Grows the source into the destination with the context's work mask (and, interlaced, its work image), then
    // recolours it from the source over trunc(radius) + 2 rings. Without the work mask or image the destination
    // keeps its content.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterBoundedDouble* Radius() const { return mRadius; }
    cParameterEnum<nRender8::eManhattanRenderMode>* Shape() const { return mShape; }
    cParameterBool* Average() const { return mAverage; }

private:
    cParameterBoundedDouble* mRadius = nullptr;
    cParameterEnum<nRender8::eManhattanRenderMode>* mShape = nullptr;
    cParameterBool* mAverage = nullptr;
};

} // namespace nFilterStack
