#pragma once
// The two easy keyers: the Easy chroma keyer keys out a hue and saturation band (HSL) and can take the colour out of a
// spill hue in what remains; the Easy luma keyer keys out a brightness band. Both compute the key on a slightly
// blurred copy of the source, which softens the matte's edges, offer a range picker that fills their bands from
// colours picked on the canvas, and show in the effect-stack panel's preview the keyed result, the untouched source
// or the matte.
//
// Both register under the name "EasyChromaKeyer" and are told apart by their identifiers. Their preset bins keep
// apart: the chroma keyer's lives in the folder of that name, the luma keyer's in "EasyLumaKeyer".
#include "effects/filters/filter.h"
#include "effects/params/color_channel_range.h"
#include "effects/params/parameter_enum.h"

class cMask16Block;

namespace nFilterStack {

class cParameterColorChannelRange;
class cParameterColorRangePicker;
class cParameterGroupBool;

// What the panel's preview shows; outside it the result is always rendered.
enum eEasyKeyerDisplay : int32_t {
    kEasyKeyerResult = 0,
    kEasyKeyerSource = 1,
    kEasyKeyerMatte = 2,
};

// The band of a new or reset keyer: softness in 0.3, tolerance in and out 0.5, softness out 0.7, active.
cColorChannelRange EasyKeyerDefaultRange();

// The luma key of an image as stored (B, G, R bytes): 65535 - T[(B + 4 G + 2 R) / 7] x 257, T the band's byte table.
void BuildLumaKeyMask(cMask16Block* mask, const cRGBABlock* image, const cColorChannelRange& band);

class cFSFEasyChromaKeyer : public cFilter {
public:
    using eCKDisplay = eEasyKeyerDisplay;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    static void Register();

    explicit cFSFEasyChromaKeyer(cFilterStack* stack);
    ~cFSFEasyChromaKeyer() override;

    cFilter* NewInstance() override;
    // The base reset, then display 0, the default hue and saturation bands, spill removal off with the default band.
    void Reset() override;
    bool IsInPlace() override { return false; }
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterEnum<eCKDisplay>* Display() const { return mDisplay; }
    cParameterColorRangePicker* Picker() const { return mPicker; }
    cParameterColorChannelRange* Hue() const { return mHue; }
    cParameterColorChannelRange* Saturation() const { return mSaturation; }
    cParameterGroupBool* Spill() const { return mSpill; }
    cParameterColorRangePicker* SpillPicker() const { return mSpillPicker; }
    cParameterColorChannelRange* SpillHue() const { return mSpillHue; }

private:
    cParameterEnum<eCKDisplay>* mDisplay = nullptr;
    cParameterColorRangePicker* mPicker = nullptr;
    cParameterColorChannelRange* mHue = nullptr;
    cParameterColorChannelRange* mSaturation = nullptr;
    cParameterGroupBool* mSpill = nullptr;
    cParameterColorRangePicker* mSpillPicker = nullptr;
    cParameterColorChannelRange* mSpillHue = nullptr;
};

class cFSFEasyLumaKeyer : public cFilter {
public:
    using eCKDisplay = eEasyKeyerDisplay;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    static void Register();

    explicit cFSFEasyLumaKeyer(cFilterStack* stack);
    ~cFSFEasyLumaKeyer() override;

    cFilter* NewInstance() override;
    // The base reset, then display 0 and the default brightness band.
    void Reset() override;
    bool IsInPlace() override { return false; }
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterEnum<eCKDisplay>* Display() const { return mDisplay; }
    cParameterColorRangePicker* Picker() const { return mPicker; }
    cParameterColorChannelRange* Brightness() const { return mBrightness; }

private:
    cParameterEnum<eCKDisplay>* mDisplay = nullptr;
    cParameterColorRangePicker* mPicker = nullptr;
    cParameterColorChannelRange* mBrightness = nullptr;
};

} // namespace nFilterStack
