#pragma once
// The Plasma generator: colour bands from one to four circular wave sources, the sources' wave values combined per
// pixel by one of nine rules and looked up in a cyclic table of colours made of four sine phases, composed over the
// picture with a blending mode.
#include <cstdint>

#include "effects/filters/filter.h"
#include "image/blending_modes.h"
#include "image/rgba_block.h"

namespace nFilterStack {

class cMetaRadius;
class cParameterDouble;
class cParameterGroupEnum;
class cParameterPoint2;
template <class E> class cParameterEnum;

class cFSFPlasma : public cFilter {
public:
    // How the sources' wave values are combined.
    enum eBlendingPlasmaModes : int32_t {
        kCombineAdd = 0,
        kCombineSubtract = 1,
        kCombineMultiply = 2,
        kCombineDivide = 3,
        kCombineLargest = 4,
        kCombineSmallest = 5,
        kCombineAverage = 6,
        kCombinePairDifferences = 7,
        kCombineLength = 8,
    };
    // The wave shape of one source.
    enum ePlasmaGenerator : int32_t {
        kShapeSine = 0,
        kShapeRamp = 1,
        kShapeTwoCubedSines = 2,
    };
    static constexpr int32_t kMaxSources = 4;
    static constexpr int32_t kTableSize = 2048;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Plasma".
    static void Register();

    explicit cFSFPlasma(cFilterStack* stack);
    ~cFSFPlasma() override;

    cFilter* NewInstance() override;
    // A centre goes back to its own default position; the other settings are left alone.
    void ResetParameter(cParameter* parameter, int32_t a, int32_t b) override;
    // The base reset, then every source with the ramp shape at its default centre and wavelength 128.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The plasma made in the work image (each field at its own time) and composed over the copied source.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    // A radius handle for the wavelength around each centre of the current number of sources.
    cMetaHudContext* CreateHudContext() override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // The colour table: four half-sine pulses offset by their phases, rotated by the wave shift (premultiplied).
    static void BuildPalette(cRGBAPixel* table, double shift, double red, double green, double blue, double alpha);
    // The wave table of one shape, rotated by the wave shift; a shape outside the three leaves the table.
    static void BuildWaveTable(double* table, int32_t shape, double shift);
    // The sources' values combined by the rule (count 1 to 4).
    static double Combine(int32_t rule, const double* values, int32_t count);

    cParameterEnum<eBlendingPlasmaModes>* Rule() const { return mRule; }
    cParameterGroupEnum* SourceCount() const { return mSourceCount; }
    // Source j (0 to count - 1) of the group for count sources (1 to 4).
    cParameterEnum<ePlasmaGenerator>* Shape(int32_t count, int32_t j) const { return mShape[count - 1][j]; }
    cParameterPoint2* Centre(int32_t count, int32_t j) const { return mCentre[count - 1][j]; }
    cParameterDouble* Wavelength(int32_t count, int32_t j) const { return mWavelength[count - 1][j]; }
    cParameterDouble* Shift() const { return mShift; }
    cParameterDouble* Phase(int32_t channel) const { return mPhase[channel]; } // 0 red, 1 green, 2 blue, 3 alpha
    cParameterEnum<eBlendingModesRGBA>* BlendingMode() const { return mBlendingMode; }
    // The source count the handles were last made for (the selection of the count group).
    int32_t HandledSourceCount() const { return mHandledCount; }

private:
    // One pass over all rows (field 0), the odd ones (1) or the even ones (2) into the work image.
    void RenderSources(cRGBABlock& work, double pixelAspect, int32_t field);
    void OnSourceCountChanged();
    void AddHandles(cMetaHudContext* context);

    cParameterEnum<eBlendingPlasmaModes>* mRule = nullptr;
    cParameterGroupEnum* mSourceCount = nullptr;
    cParameterEnum<ePlasmaGenerator>* mShape[kMaxSources][kMaxSources] = {};
    cParameterPoint2* mCentre[kMaxSources][kMaxSources] = {};
    cParameterDouble* mWavelength[kMaxSources][kMaxSources] = {};
    cParameterDouble* mShift = nullptr;
    cParameterDouble* mPhase[4] = {};
    cParameterEnum<eBlendingModesRGBA>* mBlendingMode = nullptr;
    cMetaRadius* mRadiusHandles[kMaxSources] = {};
    int32_t mHandledCount = 0;
};

} // namespace nFilterStack
