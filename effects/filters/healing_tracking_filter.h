#pragma once
// The HealingTracking filter: repairs areas of a frame. The areas are closed, feathered spline shapes whose points are
// animated parameters, so that a repair follows a moving blemish. Every pixel inside the shapes is rebuilt from a
// source picture at a fixed offset and corrected so that the patch meets its surroundings without a seam (the healing
// engine). The shapes are drawn into a 16-bit coverage mask by the spline mask engine first, each adding to it or
// cutting from it at its opacity. Beside each shape's box, curve and point handles the canvas shows its source area.
#include <cstdint>

#include "effects/filters/spline_shapes_filter.h"

class cImageSource;
class cMask16Block;

namespace nFilterStack {

class cParameterImageSource;
class cParameterPoint2;

namespace nFSFHealingSplineLOCAL {
using cBSplineArray = nSplineShapes::cBSplineArray;
using cRSArray = nSplineShapes::cRSArray;
} // namespace nFSFHealingSplineLOCAL

class cFSFHealingSpline : public cSplineShapesFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "HealingTracking".
    static void Register();

    explicit cFSFHealingSpline(cFilterStack* stack);

    cFilter* NewInstance() override;
    // The base reset, no shapes, the filter's input as source; the offset keeps its value.
    void Reset() override;
    bool IsInPlace() override { return false; }
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }
    bool InsertedPointsTakeNeighbours() const override { return true; }
    int32_t FirstTrackNumber() const override { return 0; }

    cParameterImageSource* Source() const { return mSource; }
    cParameterPoint2* Offset() const { return mOffset; }

protected:
    // The source area of the shape.
    void AddOwnShapeObjects(cParameterGroup* shape, const std::function<void(cMetaObject*)>& add) override;

private:
    // One render pass for the field (0 all rows, 1 odd, 2 even).
    bool RenderPass(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context,
                    const cImageSource& sourceValue, cMask16Block* mask, int32_t field);

    cParameterImageSource* mSource = nullptr;
    cParameterPoint2* mOffset = nullptr;
};

} // namespace nFilterStack
