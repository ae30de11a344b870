#pragma once
// The Advanced keyer filter: a chroma keyer with a choice of colour model. One band per channel is chosen in RGB, YUV
// or HSL; a pixel whose colour lies inside all three bands becomes transparent, with soft edges from the bands'
// softness. The matte (16 bits, 65535 keeps) is then adjusted (offset, gain, a level curve, shrink, choke, feather),
// multiplied into the image's alpha, and the spill of one hue band is taken out. Previews may show the source or the
// matte instead of the result.
#include <cstdint>

#include "effects/filters/filter.h"
#include "effects/params/color_channel_range.h"
#include "effects/params/parameter_enum.h"
#include "image/transfer_function.h"

class cMask16Block;

namespace nFilterStack {

class cParameterBoundedDouble;
class cParameterBoundedInteger;
class cParameterColorChannelRange;
class cParameterColorRangePicker;
class cParameterGroup;
class cParameterGroupEnum;
class cParameterHistogram;

class cFSFChromaKeyer : public cFilter {
public:
    // What a preview shows: the keyed result, the source unchanged, or the matte as opaque grey.
    enum eCKDisplay : int32_t {
        kDisplayResult = 0,
        kDisplaySource = 1,
        kDisplayMatte = 2,
    };
    // The colour models of the bands (the pages of the model selector).
    static constexpr int32_t kModelRGB = 0;
    static constexpr int32_t kModelYUV = 1;
    static constexpr int32_t kModelHSL = 2;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "AdvancedKeyer".
    static void Register();
    // The band of a new or reset filter: softness in 0.3, tolerance in 0.5, tolerance out 0.5, softness out 0.7,
    // active.
    static cColorChannelRange DefaultBand();

    explicit cFSFChromaKeyer(cFilterStack* stack);
    ~cFSFChromaKeyer() override;

    cFilter* NewInstance() override;
    // The base reset, then every setting to its default (display, pages and model 0, the default bands, levels and
    // adjustments); the pickers are bound again and told.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The frame (or each field on its own), then the result is shown to the levels editor.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // The matte of the image (its size) with the current settings, into the mask.
    void BuildMatte(const cRGBABlock& image, cMask16Block& matte, double pixelAspect);
    // The raw matte of one colour model: 65535 outside any band, 0 inside all three, soft between.
    static void KeyMatte(const cRGBABlock& image, cMask16Block& matte, const cColorChannelRange& first,
                         const cColorChannelRange& second, const cColorChannelRange& third, int32_t model);

    cParameterEnum<eCKDisplay>* Display() const { return mDisplay; }
    cParameterGroupEnum* Pages() const { return mPages; }
    cParameterGroupEnum* ColorModel() const { return mModel; }
    // The picker of a colour model (0 .. 2), or 3 for the spill picker.
    cParameterColorRangePicker* Picker(int32_t index) const { return mPickers[index]; }
    // Band 0 .. 2 of a colour model.
    cParameterColorChannelRange* Band(int32_t model, int32_t index) const { return mBands[model][index]; }
    cParameterHistogram* Levels() const { return mLevels; }
    cParameterBoundedDouble* Choke() const { return mChoke; }
    cParameterBoundedDouble* Shrink() const { return mShrink; }
    cParameterBoundedDouble* FeatherX() const { return mFeatherX; }
    cParameterBoundedDouble* FeatherY() const { return mFeatherY; }
    cParameterBoundedDouble* Gain() const { return mGain; }
    cParameterBoundedInteger* Offset() const { return mOffset; }
    cParameterColorChannelRange* Spill() const { return mSpill; }

private:
    void BindPickers();
    // Source to destination, same size as the context; false, the destination left alone, when the context's work
    // image or mask cannot be had.
    bool RenderFrame(const cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context);

    cParameterEnum<eCKDisplay>* mDisplay = nullptr;
    cParameterGroupEnum* mPages = nullptr;
    cParameterGroup* mKeyPage = nullptr;
    cParameterGroupEnum* mModel = nullptr;
    cParameterGroup* mModelGroups[3] = {nullptr, nullptr, nullptr};
    cParameterColorRangePicker* mPickers[4] = {nullptr, nullptr, nullptr, nullptr};
    cParameterColorChannelRange* mBands[3][3] = {};
    cParameterGroup* mMattePage = nullptr;
    cParameterHistogram* mLevels = nullptr;
    cParameterBoundedDouble* mChoke = nullptr;
    cParameterBoundedDouble* mShrink = nullptr;
    cParameterBoundedDouble* mFeatherX = nullptr;
    cParameterBoundedDouble* mFeatherY = nullptr;
    cParameterBoundedDouble* mGain = nullptr;
    cParameterBoundedInteger* mOffset = nullptr;
    cParameterGroup* mSpillPage = nullptr;
    cParameterColorChannelRange* mSpill = nullptr;
    // The level curve of the matte, its points set from the levels at each render.
    nImage8::cTransferFunctionHolder mCurve;
};

} // namespace nFilterStack
