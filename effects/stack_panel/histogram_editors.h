#pragma once
// The editors of a levels (histogram) parameter: a tall block with the histogram of one channel of an image and the
// input handles under it, an output ramp with the output handles, one field per level in two rows, a menu for the
// number of points and a toggle for a logarithmic histogram. A handle drag edits a working copy and commits it once
// on release. The default editor counts the channel its filter links to it; the variants count a fixed channel.
// User-interface thread only.
#include <cstdint>
#include <vector>

#include "effects/params/parameter_histogram.h"
#include "effects/stack_panel/parameter_editor.h"
#include "effects/values/histogram_levels.h"

class cRGBABlock;

namespace nFilterStack {

class cParameterHistogramDefaultGUI : public cSimpleParameterGUI<cHistogram> {
public:
    static constexpr int32_t kBlockHeight = 211;
    static constexpr int32_t kInputViewHeight = 125;
    static constexpr int32_t kOutputViewHeight = 25;
    static constexpr int32_t kLevelFieldWidth = 51;
    static constexpr int32_t kBinCount = 256;

    // Counts the current clip's working image when there is one.
    cParameterHistogramDefaultGUI(cGroupGUI* group, cParameterHistogram* histogram);
    ~cParameterHistogramDefaultGUI() override;

    void CreateGadgets(nHierarchicalGUI::cGUIContext& context) override;
    void RemoveGadgets(nHierarchicalGUI::cGUIContext& context) override;
    int32_t HandleEvent(cAIRequester* window, uint32_t code, void* data) override;
    // The image the filter hands over while it renders is counted and drawn without telling the row again (the
    // row would render again); any other change is the base refresh, then the fields and views from the value.
    void Update(int32_t reason) override;

    // The channel counted (luma 0 to alpha 4) and the ramp's colour channel (0 grey, 1 red, 2 green, 3 blue).
    virtual int32_t HistogramChannel();
    virtual int32_t RampChannel();
    // The output ramp: rows y .. y + rows - 1, columns x .. x + width - 1 (within the image).
    virtual void DrawRamp(cRGBABlock* image, int32_t x, int32_t y, int32_t width, int32_t rows);
    // The bins of the image's channel, the peak and the second-largest count.
    virtual void ComputeHistogram(const cRGBABlock* image);

    // The views and the level fields from a value (the parameter's, or the working copy of a drag).
    void RedrawAll(const cHistogram& value);

    int32_t CountFieldId() const { return mCountFieldId; }
    int32_t LogToggleId() const { return mLogToggleId; }
    int32_t InputViewId() const { return mInputViewId; }
    int32_t OutputViewId() const { return mOutputViewId; }
    int32_t InputFieldId(int32_t k) const { return mInputFieldIds[k]; }
    int32_t OutputFieldId(int32_t k) const { return mOutputFieldIds[k]; }
    int32_t InputViewWidth() const { return mInputViewWidth; }
    int32_t PeakBin() const { return mPeakBin; }
    int32_t PeakCount() const { return mPeakCount; }
    int32_t SecondCount() const { return mSecondCount; }
    int32_t PixelCount() const { return mPixelCount; }
    int32_t Bin(int32_t index) const { return mBins[index]; }
    const std::vector<int32_t>& ColumnHeights() const { return mColumnHeights; }
    static int32_t DraggedHandle() { return sDraggedHandle; }

protected:
    void DrawInputView(const cHistogram& value);
    void DrawOutputView(const cHistogram& value);
    void ComputeColumnHeights(int32_t width, int32_t height);
    void LayoutLevelFields(int32_t count);
    void RemoveLevelFields();
    cHistogram ParameterValue() const;
    // Commits the value as the editors do and refreshes the editor (one change of the parameter).
    void Commit(const cHistogram& value);
    // Level k of the working copy in the row of the view from a pointer x in view pixels.
    void SetDraggedLevel(double x);
    int32_t LevelFieldIndex(int32_t id, bool* output) const;

    cParameterHistogram* mHistogram;
    int32_t mLogToggleId = -1;
    int32_t mPointsLabelId = -1;
    int32_t mCountFieldId = -1;
    int32_t mLogLabelId = -1;
    int32_t mInputViewId = -1;
    int32_t mOutputViewId = -1;
    int32_t mInputFieldIds[4] = {-1, -1, -1, -1};
    int32_t mOutputFieldIds[4] = {-1, -1, -1, -1};
    int32_t mFirstFieldId = -1; // the first of the eight reserved ids
    int32_t mSeparatorId = -1;
    int32_t mFieldsRight = 0;
    int32_t mFieldsX = 0;
    int32_t mInputRowY = 0;
    int32_t mOutputRowY = 0;
    int32_t mInputViewWidth = 0;
    int32_t mOutputViewWidth = 0;
    cHistogram mWorking;
    std::vector<int32_t> mColumnHeights;
    int32_t mBins[kBinCount] = {};
    uint8_t mSkipPeak = 1;
    int32_t mPeakBin = -1;
    int32_t mPeakCount = 1;
    int32_t mSecondCount = 1;
    int32_t mPixelCount = 0;
    bool mDragOnOutput = false;

    static inline int32_t sDraggedHandle = -1;
};

// The fixed-channel variants (editor styles 25 to 29).
template <int32_t tChannel> class cParameterHistogramChannelGUI : public cParameterHistogramDefaultGUI {
public:
    using cParameterHistogramDefaultGUI::cParameterHistogramDefaultGUI;
    ~cParameterHistogramChannelGUI() override = default;
    int32_t HistogramChannel() override { return tChannel; }
    int32_t RampChannel() override {
        return tChannel >= kHistogramChannelRed && tChannel <= kHistogramChannelBlue ? tChannel : 0;
    }
};
using cParameterHistogramLumaGUI = cParameterHistogramChannelGUI<kHistogramChannelLuma>;
using cParameterHistogramRedGUI = cParameterHistogramChannelGUI<kHistogramChannelRed>;
using cParameterHistogramGreenGUI = cParameterHistogramChannelGUI<kHistogramChannelGreen>;
using cParameterHistogramBlueGUI = cParameterHistogramChannelGUI<kHistogramChannelBlue>;
using cParameterHistogramAlphaGUI = cParameterHistogramChannelGUI<kHistogramChannelAlpha>;

// Registers the six editor classes with the editor factory.
void RegisterHistogramGUIs();

} // namespace nFilterStack
