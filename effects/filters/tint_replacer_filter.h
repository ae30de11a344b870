#pragma once
// The hue-range colour replacer (registered as "ColorReplacer"): the parts of a picture whose hue lies in a chosen
// range get their hue, saturation and lightness shifted, fully inside the range and softly at its edges. Colours
// picked on the canvas set the ranges, and a target colour sets the shifts that move the ranges' centre onto it.
#include "effects/filters/filter.h"
#include "effects/params/color_channel_range.h"
#include "image/rgba_block.h"

namespace nFilterStack {

class cParameterBool;
class cParameterBoundedDouble;
class cParameterColor;
class cParameterColorChannelRange;
class cParameterColorRangePicker;
class cParameterGroup;
template <class E> class cParameterEnum;

class cFSFTintReplacer : public cFilter {
public:
    // 0 the filter renders always; 1 it renders nothing in the panel's previews.
    enum eCKDisplay : int32_t { kDisplayAlways = 0, kDisplayNotInPreview = 1 };

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "ColorReplacer".
    static void Register();

    explicit cFSFTintReplacer(cFilterStack* stack);
    ~cFSFTintReplacer() override;

    cFilter* NewInstance() override;
    // The base reset, then display 0, the default hue range, a black target and no shifts; the saturation and
    // lightness ranges and the invert switch keep their values.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // The straight colour of the source shifted within the hue range, premultiplied again. Fields are not rendered
    // apart.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // Sets the three shifts (without making keys) so that the centre of each range moves onto the target colour, when
    // the target or a range holds a value the shifts have not followed yet. A value read again (a change of time, the
    // panel shown) leaves the shifts as they are, so that shifts set or stored apart from the target stay.
    void OnColorChanged();

    cParameterEnum<eCKDisplay>* Display() const { return mDisplay; }
    cParameterColorRangePicker* Picker() const { return mPicker; }
    cParameterColorChannelRange* HueRange() const { return mHue; }
    cParameterColorChannelRange* SaturationRange() const { return mSaturation; }
    cParameterColorChannelRange* LightnessRange() const { return mLightness; }
    cParameterBool* Invert() const { return mInvert; }
    cParameterColor* Target() const { return mTarget; }
    cParameterBoundedDouble* HueShift() const { return mHueShift; }
    cParameterBoundedDouble* SaturationShift() const { return mSaturationShift; }
    cParameterBoundedDouble* LightnessShift() const { return mLightnessShift; }

private:
    cParameterEnum<eCKDisplay>* mDisplay = nullptr;
    cParameterColorRangePicker* mPicker = nullptr;
    cParameterGroup* mRanges = nullptr;
    cParameterColorChannelRange* mHue = nullptr;
    cParameterColorChannelRange* mSaturation = nullptr;
    cParameterColorChannelRange* mLightness = nullptr;
    cParameterBool* mInvert = nullptr;
    cParameterColor* mTarget = nullptr;
    cParameterGroup* mShifts = nullptr;
    cParameterBoundedDouble* mHueShift = nullptr;
    cParameterBoundedDouble* mSaturationShift = nullptr;
    cParameterBoundedDouble* mLightnessShift = nullptr;
    // The ranges and the target the shifts last followed.
    cColorChannelRange mFollowedHue;
    cColorChannelRange mFollowedSaturation;
    cColorChannelRange mFollowedLightness;
    cRGBAPixel mFollowedTarget;
};

} // namespace nFilterStack
