#pragma once
// The Color eraser filter: the pixels of one hue band turn grey (or every hue but that band, inverted), keeping their
// lightness and alpha, through the chroma eraser engine. The band is set with a range editor or picked on the canvas.
#include "effects/filters/filter.h"
#include "effects/params/color_channel_range.h"
#include "effects/params/parameter_enum.h"

namespace nFilterStack {

class cParameterBool;
class cParameterColorChannelRange;
class cParameterColorRangePicker;

class cFSFChromaEraser : public cFilter {
public:
    // What a preview shows: the result, or the source unchanged.
    enum eCKDisplay : int32_t {
        kDisplayResult = 0,
        kDisplaySource = 1,
    };

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "ColorEraser".
    static void Register();
    // The band of a new or reset filter: softness in 0.3, tolerance in 0.5, tolerance out 0.5, softness out 0.7,
    // active.
    static cColorChannelRange DefaultBand();

    explicit cFSFChromaEraser(cFilterStack* stack);
    ~cFSFChromaEraser() override;

    cFilter* NewInstance() override;
    // The base reset, then display 0 and the default band; the invert flag keeps its value.
    void Reset() override;
    bool IsInPlace() override { return false; }
    // In a preview showing the source: the source copied. Otherwise the source un-premultiplied, the band erased
    // when it is active, and premultiplied again, the whole frame at once.
    void Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    cParameterEnum<eCKDisplay>* Display() const { return mDisplay; }
    cParameterColorRangePicker* Picker() const { return mPicker; }
    cParameterColorChannelRange* Band() const { return mBand; }
    cParameterBool* Invert() const { return mInvert; }

private:
    cParameterEnum<eCKDisplay>* mDisplay = nullptr;
    cParameterColorRangePicker* mPicker = nullptr;
    cParameterColorChannelRange* mBand = nullptr;
    cParameterBool* mInvert = nullptr;
};

} // namespace nFilterStack
