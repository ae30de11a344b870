#pragma once
// The Dust cleaner filter: cleans scanned or drawn images. Every pixel is background (transparent enough, or close in
// lightness to a paper colour) or solid; the background becomes transparent black or the paper colour, and so do the
// small isolated solid specks (8-connected groups of at most a given number of pixels).
#include <cstdint>

#include "effects/filters/filter.h"
#include "image/rgba_block.h"

namespace nFilterStack {

class cParameterBoundedDouble;
class cParameterBoundedInteger;
class cParameterColor;
class cParameterGroup;
class cParameterGroupEnum;

class cFSFDustCleaner : public cFilter {
public:
    // The modes: background by transparency, or by closeness to the paper colour.
    static constexpr int32_t kByTransparency = 0;
    static constexpr int32_t kByPaperColour = 1;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "DustCleaner".
    static void Register();

    explicit cFSFDustCleaner(cFilterStack* stack);
    ~cFSFDustCleaner() override;

    cFilter* NewInstance() override;
    // The base reset, then tolerance 0.1, alpha threshold 0.1, speck size 8, mode by transparency, white paper.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The whole frame at once (the regions are the whole frame's; there is no field-by-field path).
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterGroupEnum* Mode() const { return mMode; }
    cParameterBoundedDouble* AlphaThreshold() const { return mAlphaThreshold; }
    cParameterColor* PaperColour() const { return mPaper; }
    cParameterBoundedDouble* Tolerance() const { return mTolerance; }
    cParameterBoundedInteger* SpeckSize() const { return mSpeckSize; }

    // The lightness the filter compares: (3 G + 2 R + B) / 6 of the straight colour, in integers.
    static int32_t Lightness(cRGBAPixel pixel);

private:
    cParameterGroupEnum* mMode = nullptr;
    cParameterGroup* mTransparencyGroup = nullptr;
    cParameterBoundedDouble* mAlphaThreshold = nullptr;
    cParameterGroup* mPaperGroup = nullptr;
    cParameterColor* mPaper = nullptr;
    cParameterBoundedDouble* mTolerance = nullptr;
    cParameterBoundedInteger* mSpeckSize = nullptr;
};

} // namespace nFilterStack
