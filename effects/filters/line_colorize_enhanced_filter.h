#pragma once
// The Line Colorize Enhanced filter: recolours the lines of a line-art layer from the paint under them. The image it
// filters is the line layer; the paint is composed from other layers of the current clip (below the current layer,
// above it, or all of them). A line pixel whose colour is within the tolerance of a destination takes a tone of the
// colour set that holds the paint colour under it: the tone before or after the paint's own tone in the set's ramp,
// or a fixed tone. An optional blur pass then softens the result inside each set's painted region.
#include <cstdint>

#include "effects/filters/filter.h"
#include "effects/values/line_colorize_enhanced.h"
#include "image/rgba_block.h"

class cRGBABlock;

namespace nFilterStack {

class cParameterBoundedDouble;
class cParameterBoundedInteger;
class cParameterEnumA;
class cParameterGroupBool;
class cParameterLineColorizeEnhanced;

class cFSFLineColorizeEnhanced : public cFilter {
public:
    // Which layers make the paint (the source composition).
    enum eSourceMode : int32_t { kSourceBelow = 0, kSourceAbove = 1, kSourceAll = 2 };
    // Which layers limit the blur pass: where they are more opaque than the threshold nothing is blurred.
    enum eBlurLimit : int32_t { kLimitNone = 0, kLimitAbove = 1, kLimitBelow = 2 };

    static constexpr double kDefaultBlurRadius = 5.0;
    static constexpr int32_t kDefaultBlurLimit = kLimitAbove;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "LineColorizeEnhanced".
    static void Register();

    explicit cFSFLineColorizeEnhanced(cFilterStack* stack);
    ~cFSFLineColorizeEnhanced() override;

    cFilter* NewInstance() override;
    // The base reset, then source below, an empty setting, blur limit above, threshold 0 and radius 5; the blur
    // switch keeps its state.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // Always the whole frame at the time the stack set, whatever the field mode. Without a work image the destination
    // keeps its content.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterEnumA* SourceMode() const { return mSourceMode; }
    cParameterLineColorizeEnhanced* Setting() const { return mSetting; }
    cParameterGroupBool* Blur() const { return mBlur; }
    cParameterEnumA* BlurLimit() const { return mBlurLimit; }
    cParameterBoundedInteger* Threshold() const { return mThreshold; }
    cParameterBoundedDouble* BlurRadius() const { return mBlurRadius; }

    // The recolouring of one line pixel s (premultiplied) over the paint pixel w: the pixel the line becomes.
    static cRGBAPixel RecolorPixel(const cLineColorizeEnhancedValue& value, cRGBAPixel s, cRGBAPixel w);

private:
    cParameterEnumA* mSourceMode = nullptr;
    cParameterLineColorizeEnhanced* mSetting = nullptr;
    cParameterGroupBool* mBlur = nullptr;
    cParameterEnumA* mBlurLimit = nullptr;
    cParameterBoundedInteger* mThreshold = nullptr;
    cParameterBoundedDouble* mBlurRadius = nullptr;
};

} // namespace nFilterStack
