#pragma once
// Four small per-pixel filters: Negative inverts the colours, Solarize folds the upper half of every channel back
// down, Posterize reduces every channel to a number of levels and Noise scatters pixels to random nearby places.
#include <cstdint>

#include "effects/filters/filter.h"

namespace nFilterStack {

class cParameterBoundedInteger;

// Each colour byte c of a premultiplied pixel becomes alpha - c (the inverse of the straight colour, premultiplied
// again); alpha stays. Fields are not treated apart.
class cFSFNegative : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Negative".
    static void Register();

    explicit cFSFNegative(cFilterStack* stack);
    ~cFSFNegative() override;

    cFilter* NewInstance() override;
    bool IsInPlace() override { return true; }
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }
};

// Each straight colour byte j above 127 becomes 256 - j; alpha stays. Fields are not treated apart.
class cFSFSolarize : public cFilter {
public:
    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Solarize".
    static void Register();

    explicit cFSFSolarize(cFilterStack* stack);
    ~cFSFSolarize() override;

    cFilter* NewInstance() override;
    bool IsInPlace() override { return false; }
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // The solarize value of one premultiplied colour byte at the alpha.
    static uint8_t SolarizeByte(uint8_t colour, uint8_t alpha);
};

// Every channel reduced to a number of evenly spaced levels (2 to 255, 5 by default), on the straight colour.
// Interlaced output posterizes each field with the level count of its own half frame.
class cFSFPosterize : public cFilter {
public:
    static constexpr int32_t kDefaultLevels = 5;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Posterize".
    static void Register();

    explicit cFSFPosterize(cFilterStack* stack);
    ~cFSFPosterize() override;

    cFilter* NewInstance() override;
    // The base reset, then 5 levels.
    void Reset() override;
    bool IsInPlace() override { return false; }
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterBoundedInteger* Levels() const { return mLevels; }

private:
    cParameterBoundedInteger* mLevels = nullptr;
};

// Every pixel (or a share of them) taken from a random place within the scatter radius around it. The numbers come
// from the calling thread's C run-time generator, which the filter does not seed.
class cFSFNoise : public cFilter {
public:
    static constexpr int32_t kDefaultRadius = 5;
    static constexpr int32_t kDefaultPercentage = 100;
    // A reset gives this share, not the share of a new filter.
    static constexpr int32_t kResetPercentage = 5;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Noise".
    static void Register();

    explicit cFSFNoise(cFilterStack* stack);
    ~cFSFNoise() override;

    cFilter* NewInstance() override;
    // The base reset, then radius 5 and percentage 5.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // Progressive: the whole frame scattered (a copy when the radius or the share is 0). Interlaced: each field's
    // rows scattered from that field's deinterlaced picture, the second with the values half a frame later; without
    // a work image nothing is written.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterBoundedInteger* Radius() const { return mRadius; }
    cParameterBoundedInteger* Percentage() const { return mPercentage; }

private:
    cParameterBoundedInteger* mRadius = nullptr;
    cParameterBoundedInteger* mPercentage = nullptr;
};

} // namespace nFilterStack
