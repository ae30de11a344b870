#pragma once
// The Histogram filter: tone curves on four tabs. The master tab's curves apply to every tone; the shadows, midtones
// and highlights tabs' curves are blended by three smooth tone ranges. Each tab holds a luma, a red, a green, a blue
// and an alpha curve, each edited over the histogram of the filter's input. A render combines them into one table per
// channel and applies the tables to the straight colours.
#include <cstdint>
#include <memory>

#include "effects/filters/filter.h"
#include "image/transfer_function.h"

namespace nFilterStack {

class cParameterGroup;
class cParameterGroupEnum;
class cParameterHistogram;
class cParameterSMHRange;

class cFSFHistogram : public cFilter {
public:
    // The tabs and the channels of each tab, in order.
    static constexpr int32_t kTabMaster = 0;
    static constexpr int32_t kTabShadows = 1;
    static constexpr int32_t kTabMidtones = 2;
    static constexpr int32_t kTabHighlights = 3;
    static constexpr int32_t kChannelLuma = 0;
    static constexpr int32_t kChannelRed = 1;
    static constexpr int32_t kChannelGreen = 2;
    static constexpr int32_t kChannelBlue = 3;
    static constexpr int32_t kChannelAlpha = 4;

    static const cGUID& StaticClassAUID();
    static const cGUID& StaticBinAUID();
    // The filter and bin registrations under the name "Histogram".
    static void Register();

    explicit cFSFHistogram(cFilterStack* stack);
    ~cFSFHistogram() override;

    cFilter* NewInstance() override;
    // The base reset, then every curve to the identity with its histogram shown, and the ranges (0, 0.5, 0.5, 1);
    // the tab and channel selections stay.
    void Reset() override;
    bool IsInPlace() override { return true; }
    // The curves at the current time tabulated and applied to the straight colours of the picture. A captured input
    // goes first to the curve on show, for its editor's histogram.
    void RenderInPlace(cRGBABlock* image, cFilterRenderContext& context) override;
    const cGUID& ClassAUID() override { return StaticClassAUID(); }
    const cGUID& BinAUID() override { return StaticBinAUID(); }

    // Brings the weights and curves to the current values and fills the red, green, blue and alpha tables (256
    // entries each, held to 0 .. 255).
    void BuildTables(int32_t* red, int32_t* green, int32_t* blue, int32_t* alpha);

    cParameterGroupEnum* Tabs() const { return mTabs; }
    cParameterGroupEnum* Channels(int32_t tab) const { return mChannels[tab]; }
    cParameterHistogram* Curve(int32_t tab, int32_t channel) const { return mCurves[tab][channel]; }
    cParameterSMHRange* Ranges() const { return mRanges; }

private:
    // The combined curve of a channel at x: the master curve, then the tone curves weighted by the ranges.
    double Combined(int32_t channel, double x) const;

    cParameterGroupEnum* mTabs = nullptr;
    cParameterGroupEnum* mChannels[4] = {};
    cParameterHistogram* mCurves[4][5] = {};
    cParameterGroup* mRangeGroup = nullptr;
    cParameterSMHRange* mRanges = nullptr;
    // The shadow, midtone and highlight weights, and one curve per tab and channel.
    nImage8::cTransferFunctionHolder mWeights[3];
    nImage8::cTransferFunctionHolder mFunctions[4][5];
};

} // namespace nFilterStack
