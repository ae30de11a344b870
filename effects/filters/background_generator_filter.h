#pragma once
// The Background generator filter: a colour gradient (top to bottom, left to right, or between four corners) made in
// the work image and composed onto the image with a chosen blending mode.
#include <cstdint>

#include "effects/filters/filter.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

namespace nFilterStack {

class cParameterColorAlpha;
class cParameterGroup;
class cParameterGroupEnum;
template <class E> class cParameterEnum;

class cFSFBackgroundGenerator : public cFilter {
public:
    // The gradient kinds.
    static constexpr int32_t kTopToBottom = 0;
    static constexpr int32_t kLeftToRight = 1;
    static constexpr int32_t kFourCorners = 2;
    // The colours in parameter order: top, bottom, left, right, top left, top right, bottom right, bottom left.
    static constexpr int32_t kColourCount = 8;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "BackgroundGenerator".
    static void Register();

    explicit cFSFBackgroundGenerator(cFilterStack* stack);
    ~cFSFBackgroundGenerator() override;

    cFilter* NewInstance() override;
    // The base reset, then the eight colours to their defaults; the kind and the blending mode stay.
    void Reset() override;
    bool IsInPlace() override { return true; }
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterGroupEnum* Kind() const { return mKind; }
    cParameterColorAlpha* Colour(int32_t index) const { return mColours[index]; }
    cParameterEnum<eBlendingModesRGBA>* BlendingMode() const { return mBlendingMode; }

    // Writes the gradient of the current values into the rows of the field (0 every row, 1 odd, 2 even) of w.
    void Generate(cRGBABlock& work, int32_t field);

private:
    cParameterGroupEnum* mKind = nullptr;
    cParameterGroup* mGroups[3] = {};
    cParameterColorAlpha* mColours[kColourCount] = {};
    cParameterEnum<eBlendingModesRGBA>* mBlendingMode = nullptr;
};

} // namespace nFilterStack
