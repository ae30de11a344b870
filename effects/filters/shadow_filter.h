#pragma once
// The Shadow filter: a drop shadow. The silhouette of the picture's alpha, in a shadow colour at an opacity and
// softened by a blur, is moved by a distance in a direction and laid behind the picture (or alone). The move is the
// perspective mapper's, driven with two rectangles that differ by the offset; the filter samples the shadow
// bilinearly and composes it with the Behind kernel. On the canvas an anchor and an angle arrow edit the direction and
// distance.
#include "effects/filters/filter.h"
#include "image/perspective_map.h"

namespace nFilterStack {

class cParameterAngle;
class cParameterBool;
class cParameterBoundedDouble;
class cParameterColor;
class cParameterPoint2;

class cFSFShadow : public cFilter, public nImage8::cPerspectiveWrapping<cRGBAPixel> {
public:
    static constexpr double kDefaultDirection = -45.0;
    static constexpr double kDefaultDistance = 15.0;
    static constexpr double kDefaultOpacity = 100.0;
    static constexpr double kDefaultSoftness = 2.0;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Shadow".
    static void Register();

    explicit cFSFShadow(cFilterStack* stack);
    ~cFSFShadow() override;

    cFilter* NewInstance() override;
    // The anchor goes back to the middle of the current clip; the other settings are left alone.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    // The base reset, then black, direction -45, distance 15, opacity 100, softness 2, the anchor in the middle of
    // the clip, the picture kept.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The source copied (or the destination cleared for the shadow alone), then the shadow of each pass (the frame,
    // or each field from its own deinterlaced picture, the second half a frame later) laid behind it. Without a work
    // image only the copy (or the clearing) is done.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    // The anchor's handle and the arrow of direction and distance.
    cMetaHudContext* CreateHudContext() override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // The shadow image sampled bilinearly at the point; the footprint is not used.
    cRGBAPixel SampleArea(double x, double y, double footprintWidth, double footprintHeight) override;
    // The span laid behind what the destination row holds from the column on.
    void ComposeSpan(const cRGBAPixel* span, int32_t x, int32_t y, int32_t count) override;

    cParameterColor* Colour() const { return mColour; }
    cParameterAngle* Direction() const { return mDirection; }
    cParameterBoundedDouble* Distance() const { return mDistance; }
    cParameterBoundedDouble* Opacity() const { return mOpacity; }
    cParameterBoundedDouble* Softness() const { return mSoftness; }
    cParameterPoint2* Anchor() const { return mAnchor; }
    cParameterBool* ShadowOnly() const { return mShadowOnly; }

private:
    // One pass: the work image (the source, or its field deinterlaced) made into the shadow, then moved behind the
    // destination's rows of the field.
    void ShadowPass(cRGBABlock* work, cRGBABlock* destination, int32_t field, double pixelAspect);

    cParameterColor* mColour = nullptr;
    cParameterAngle* mDirection = nullptr;
    cParameterBoundedDouble* mDistance = nullptr;
    cParameterBoundedDouble* mOpacity = nullptr;
    cParameterBoundedDouble* mSoftness = nullptr;
    cParameterPoint2* mAnchor = nullptr;
    cParameterBool* mShadowOnly = nullptr;
    // The mapper's source and destination while a pass runs.
    const cRGBABlock* mShadowImage = nullptr;
    cRGBABlock* mDestinationImage = nullptr;
};

} // namespace nFilterStack
