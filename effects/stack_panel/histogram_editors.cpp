/*
 * Draws and runs the levels editor for a histogram parameter: a pixel-count graph and a colour
 * ramp, both with draggable handles, plus number fields, a point-count menu and a logarithmic
 * switch. CreateGadgets lays out the block and takes the gadget ids that HandleEvent later
 * compares with incoming events. A drag changes only the working copy in mWorking, which RedrawAll
 * shows while the parameter keeps its old value. Commit then writes the finished value once and
 * calls Update, which reads the parameter back and redraws. The drawing methods return quietly
 * while the window or the gadget image is absent.
 */
#include "effects/stack_panel/histogram_editors.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "document/multi_project.h"
#include "effects/stack_panel/internal/editor_events.h"
#include "effects/stack_panel/internal/editor_gadgets.h"
#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "image/rgba_block.h"

namespace nFilterStack {

using nHierarchicalGUI::cGUIContext;

namespace {

constexpr uint32_t kTextPoints = 25830;
constexpr uint32_t kTextLogarithmic = 25831;
constexpr int32_t kLevelsToggleWidth = 21;
// The tops here are offsets from the block's own y and run downward: input graph, input fields,
// output ramp, output fields. Moving one means checking its neighbours and kBlockHeight.
constexpr int32_t kInputViewTop = 21;
constexpr int32_t kInputRowTop = 148;
constexpr int32_t kOutputViewTop = 167;
constexpr int32_t kOutputRowTop = 194;
constexpr int32_t kLevelsKeyRow = 75;
constexpr int32_t kRampRows = 15;
// Pointer distance in pixels, exclusive: a press up to 4 pixels to either side of a handle's apex
// takes it.
constexpr int32_t kHandleGrab = 5;

cIntRect LevelsRect(int32_t x, int32_t y, int32_t width, int32_t height) {
    cIntRect rect;
    rect.Set(x, y, width, height);
    return rect;
}

// Both edges are inclusive, hence the + 1: left 10 and last 19 give a width of 10.
cIntRect LevelsFromTo(int32_t left, int32_t last, int32_t y, int32_t height) {
    return LevelsRect(left, y, last - left + 1, height);
}

cWString Decimal(int32_t value) {
    return cWString::Format(u"%d", value);
}

// Pixels outside the image are dropped, which lets the handle and line code run past the edges
// without checks of its own. Each pixel written becomes opaque.
void PutPixel(cRGBABlock* image, int32_t x, int32_t y, uint8_t r, uint8_t g, uint8_t b) {
    if (x < 0 || y < 0 || x >= image->Width() || y >= image->Height())
        return;
    cRGBAPixel& p = image->At(x, y);
    p.r = r;
    p.g = g;
    p.b = b;
    p.a = 255;
}

void BlackLine(cRGBABlock* image, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    // One step per pixel of the longer axis leaves no gaps. Equal end points give 0 steps, so the
    // loop draws a single pixel and the conditionals below avoid dividing by zero.
    const int32_t steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int32_t i = 0; i <= steps; ++i) {
        const int32_t x = steps == 0 ? x0 : x0 + (x1 - x0) * i / steps;
        const int32_t y = steps == 0 ? y0 : y0 + (y1 - y0) * i / steps;
        PutPixel(image, x, y, 0, 0, 0);
    }
}

// The handles' greys by point count.
uint8_t HandleGrey(int32_t count, int32_t k) {
    // The tables run evenly from black to white. An index past the end takes the last entry, and a
    // count other than 2 or 4 uses the three-point table, matching PointCount's fallback.
    static const uint8_t kTwo[2] = {0, 255};
    static const uint8_t kThree[3] = {0, 128, 255};
    static const uint8_t kFour[4] = {0, 85, 170, 255};
    if (count == 2)
        return kTwo[std::min(k, 1)];
    if (count == 4)
        return kFour[std::min(k, 3)];
    return kThree[std::min(k, 2)];
}

// An upward triangle with its apex 8 pixels above the bottom edge at the level's x.
void DrawHandle(cRGBABlock* image, int32_t level, uint8_t grey) {
    const int32_t w = image->Width();
    const int32_t h = image->Height();
    // HandleEvent's hit test repeats this formula, so the two must change together. Level 255
    // gives x equal to the width, one past the last column; PutPixel then clips the apex and the
    // right half and the left slope stays visible.
    const int32_t x = int32_t(int64_t(level) * w / 255);
    const int32_t apex = h - 8;
    // The fill widens by one pixel on each side per row, from 1 pixel at the apex to 11 at the
    // base. The black outline comes afterwards so that a white handle still has an edge.
    for (int32_t j = 0; j <= 5; ++j)
        for (int32_t i = x - j; i <= x + j; ++i)
            PutPixel(image, i, apex + j, grey, grey, grey);
    BlackLine(image, x, apex, x - 5, h - 3);
    BlackLine(image, x, apex, x + 5, h - 3);
    BlackLine(image, x - 5, h - 3, x + 5, h - 3);
}

// A mode outside 2 to 4 counts as 3. This keeps loops over the points within the four slots of the
// field id arrays.
int32_t PointCount(const cHistogram& value) {
    const int32_t n = value.Mode();
    return n >= 2 && n <= 4 ? n : 3;
}

} // namespace

cParameterHistogramDefaultGUI::cParameterHistogramDefaultGUI(cGroupGUI* group, cParameterHistogram* histogram)
    : cSimpleParameterGUI<cHistogram>(group, histogram), mHistogram(histogram) {}

cParameterHistogramDefaultGUI::~cParameterHistogramDefaultGUI() = default;

// Without a parameter the editor's own working copy stands in, so callers need no null check.
cHistogram cParameterHistogramDefaultGUI::ParameterValue() const {
    return mHistogram != nullptr ? mHistogram->Value() : mWorking;
}

// Chooses what ComputeHistogram counts; a parameter that names no channel is counted by luma.
int32_t cParameterHistogramDefaultGUI::HistogramChannel() {
    const int32_t channel = mHistogram != nullptr ? mHistogram->CountedChannel() : kHistogramChannelNone;
    return channel == kHistogramChannelNone ? kHistogramChannelLuma : channel;
}

// Returns 0 for anything but red, green or blue, including luma and alpha; DrawRamp takes 0 as a
// grey ramp.
int32_t cParameterHistogramDefaultGUI::RampChannel() {
    const int32_t channel = mHistogram != nullptr ? mHistogram->CountedChannel() : kHistogramChannelNone;
    return channel >= kHistogramChannelRed && channel <= kHistogramChannelBlue ? channel : 0;
}

// Refills the bins and derives the two counts that scale the graph. A null or empty image leaves
// everything reset with mPixelCount at 0, which makes CreateGadgets try again next time and
// DrawInputView leave out the curve.
void cParameterHistogramDefaultGUI::ComputeHistogram(const cRGBABlock* image) {
    for (int32_t& bin : mBins)
        bin = 0;
    mPixelCount = 0;
    mPeakBin = -1;
    // The reference counts start at 1 rather than 0 because ComputeColumnHeights divides by one of
    // them.
    mPeakCount = 1;
    mSecondCount = 1;
    if (image == nullptr || !image->HasPixels())
        return;
    mPixelCount = image->Width() * image->Height();
    const int32_t channel = HistogramChannel();
    for (int32_t y = 0; y < image->Height(); ++y)
        for (int32_t x = 0; x < image->Width(); ++x) {
            const cRGBAPixel& p = image->At(x, y);
            int32_t v = 0;
            switch (channel) {
            case kHistogramChannelRed:
                v = p.r;
                break;
            case kHistogramChannelGreen:
                v = p.g;
                break;
            case kHistogramChannelBlue:
                v = p.b;
                break;
            case kHistogramChannelAlpha:
                v = p.a;
                break;
            default:
                // The weights add up to 7, so the result stays within 0 to 255: white gives 1785 /
                // 7 = 255, pure red gives 510 / 7 = 72.
                v = (p.b + 4 * p.g + 2 * p.r) / 7;
                break;
            }
            ++mBins[v];
        }
    // Starting at 1 means a bin needs at least two pixels to become the peak; otherwise mPeakBin
    // stays -1. On a tie the lowest bin wins, because the comparison is strict.
    int32_t best = 1;
    for (int32_t i = 0; i < kBinCount; ++i)
        if (mBins[i] > best) {
            best = mBins[i];
            mPeakBin = i;
        }
    mPeakCount = best;
    // Finds the largest count strictly below the peak, so bins that tie with the peak are passed
    // over: counts of 50, 50 and 20 give a second count of 20.
    for (int32_t i = 0; i < kBinCount; ++i)
        if (mBins[i] > 1 && mBins[i] < mPeakCount && mBins[i] > mSecondCount)
            mSecondCount = mBins[i];
}

// Turns bin counts into one height per image column, leaving the bottom strip free for the
// handles. DrawInputView relies on mColumnHeights having exactly one entry per column.
void cParameterHistogramDefaultGUI::ComputeColumnHeights(int32_t width, int32_t height) {
    const int32_t usable = height - UiScale(8);
    // With the peak skipped, the graph is scaled to the second count so that one dominant bin
    // doesn't flatten the rest. The peak's height can then exceed the usable height, and
    // DrawInputView limits it.
    const int32_t r = mSkipPeak != 0 ? mSecondCount : mPeakCount;
    const bool logarithmic = mHistogram != nullptr && mHistogram->ShowFlag();
    mColumnHeights.assign(size_t(std::max(width, 0)), 0);
    for (int32_t i = 0; i < width; ++i) {
        // Stretches the bins over the width so that the first column shows bin 0 and the last bin
        // 255. A single column would divide by zero, so it takes bin 0.
        const int32_t bin =
            width > 1 ? std::clamp(int32_t(double(i) / double(width - 1) * 255.0), 0, kBinCount - 1) : 0;
        const int32_t c = mBins[bin];
        int32_t columnHeight = 0;
        if (logarithmic) {
            // The logarithm of 1 is 0, so a reference of 1 uses a divisor of 1.0 instead. With 90
            // usable rows and a reference of 1000, a count of 100 reaches about 60 rows here but
            // only 9 on the linear scale.
            const double l = r > 1 ? std::log(double(r)) : 1.0;
            columnHeight = c > 0 ? int32_t(double(usable) * std::log(double(c)) / l) : 0;
        } else if (r > 0) {
            // The product is taken in 64 bits, since a large image's count times the height could
            // overflow 32.
            columnHeight = int32_t(int64_t(c) * usable / r);
        }
        mColumnHeights[size_t(i)] = columnHeight;
    }
}

// Paints back to front: columns, cumulative curve, then handles, so the handles stay visible. The
// value is passed in rather than read from the parameter because a drag shows levels that aren't
// stored yet.
void cParameterHistogramDefaultGUI::DrawInputView(const cHistogram& value) {
    cAIRequester* window = Window();
    if (window == nullptr || mInputViewId == -1)
        return;
    cRGBABlock* image = cAIRequester::GetGadgetImage(window, mInputViewId, false);
    if (image == nullptr || !image->HasPixels())
        return;
    image->Clear();
    const int32_t w = image->Width();
    const int32_t h = image->Height();
    const int32_t s = UiScale(8);
    const int32_t usable = h - s;
    ComputeColumnHeights(w, h);
    for (int32_t k = 0; k < w; ++k) {
        const bool peak = mSkipPeak != 0 && k == mPeakBin;
        const int32_t top = peak ? 0 : std::max(0, usable - mColumnHeights[size_t(k)]);
        for (int32_t row = top; row < usable; ++row) {
            if (peak)
                PutPixel(image, k, row, 255, 0, 0);
            else
                PutPixel(image, k, row, 32, 32, 32);
        }
    }
    // The cumulative share of the pixels, from the bottom of the usable height to its top.
    if (mPixelCount > 0) {
        int64_t sum = 0;
        int32_t previousBin = -1;
        for (int32_t i = 0; i < w; ++i) {
            const int32_t bin = w > 1 ? std::clamp(int32_t(double(i) / double(w - 1) * 255.0), 0, kBinCount - 1) : 0;
            // On a view wider than the bins, neighbouring columns share a bin; its count must be
            // added only once.
            if (bin != previousBin)
                sum += mBins[bin];
            previousBin = bin;
            // A sum of 0 lands on row h - s, just below the columns, and the full pixel count on
            // row 0. With h = 100 and s = 8, half the pixels give 100 - 46 - 8 = row 46.
            const int32_t row = int32_t(h - sum * (h - s) / mPixelCount - s);
            PutPixel(image, i, row, 0, 0, 255);
        }
    }
    const int32_t n = PointCount(value);
    for (int32_t k = 0; k < n; ++k)
        DrawHandle(image, value.InputLevel(k), HandleGrey(n, k));
    window->RedrawGadget(mInputViewId);
}

void cParameterHistogramDefaultGUI::DrawRamp(cRGBABlock* image, int32_t x0, int32_t y0, int32_t width, int32_t rows) {
    if (image == nullptr || !image->HasPixels())
        return;
    const int32_t lastRow = std::min(y0 + rows, image->Height());
    const int32_t columns = std::min(width, image->Width());
    const int32_t channel = RampChannel();
    for (int32_t row = y0; row < lastRow; ++row) {
        double along = 0.0;
        // Spreads 256 values over the width: 128 columns step by 2 and run from 0 to 254.
        const double step = width > 0 ? 256.0 / double(width) : 0.0;
        for (int32_t j = 0; j < columns; ++j, along += step) {
            const uint8_t v = uint8_t(std::clamp(int32_t(along), 0, 255));
            // Channel 0 fills all three components and gives grey; 1, 2 and 3 fill only red, green
            // or blue.
            PutPixel(image, x0 + j, row, channel == 0 || channel == 1 ? v : 0, channel == 0 || channel == 2 ? v : 0,
                     channel == 0 || channel == 3 ? v : 0);
        }
    }
}

void cParameterHistogramDefaultGUI::DrawOutputView(const cHistogram& value) {
    cAIRequester* window = Window();
    if (window == nullptr || mOutputViewId == -1)
        return;
    cRGBABlock* image = cAIRequester::GetGadgetImage(window, mOutputViewId, false);
    if (image == nullptr || !image->HasPixels())
        return;
    image->Clear();
    DrawRamp(image, 0, 0, image->Width(), UiScale(kRampRows));
    const int32_t n = PointCount(value);
    for (int32_t k = 0; k < n; ++k)
        DrawHandle(image, value.OutputLevel(k), HandleGrey(n, k));
    window->RedrawGadget(mOutputViewId);
}

// Shows one value in both views and in the number fields. Slots holding -1 have no gadget at the
// current point count and are skipped.
void cParameterHistogramDefaultGUI::RedrawAll(const cHistogram& value) {
    DrawInputView(value);
    DrawOutputView(value);
    cAIRequester* window = Window();
    if (window == nullptr)
        return;
    for (int32_t k = 0; k < 4; ++k) {
        if (mInputFieldIds[k] != -1)
            cAIRequester::SetStringGadgetText(window, mInputFieldIds[k], Decimal(value.InputLevel(k)));
        if (mOutputFieldIds[k] != -1)
            cAIRequester::SetStringGadgetText(window, mOutputFieldIds[k], Decimal(value.OutputLevel(k)));
    }
}

// Creates one input and one output field per point. When the count changes, RemoveLevelFields has
// to run first, or fields beyond the new count would stay in the window.
void cParameterHistogramDefaultGUI::LayoutLevelFields(int32_t count) {
    cAIRequester* window = Window();
    if (window == nullptr || mFirstFieldId == -1)
        return;
    const cWString help = HelpText();
    // The width left after the fields and a 4 pixel margin is shared among the count - 1 gaps,
    // which puts the first field at the left edge.
    const int32_t spare = mFieldsRight - mFieldsX - 4 - kLevelFieldWidth * count;
    int32_t x = mFieldsX;
    const cHistogram value = ParameterValue();
    for (int32_t k = 0; k < count; ++k) {
        // Ids are fixed per slot whatever the count: inputs take offsets 0 to 3 and outputs 4 to
        // 7. Two points use offsets 0, 1, 4 and 5.
        mInputFieldIds[k] = mFirstFieldId + k;
        mOutputFieldIds[k] = mFirstFieldId + 4 + k;
        window->AddStringGadget(mInputFieldIds[k], LevelsRect(x, mInputRowY, kLevelFieldWidth, kEditorControlHeight),
                                Decimal(value.InputLevel(k)));
        window->AddStringGadget(mOutputFieldIds[k], LevelsRect(x, mOutputRowY, kLevelFieldWidth, kEditorControlHeight),
                                Decimal(value.OutputLevel(k)));
        window->SetGadgetHelp(mInputFieldIds[k], help, cWString());
        window->SetGadgetHelp(mOutputFieldIds[k], help, cWString());
        if (k < count - 1)
            x += kLevelFieldWidth + SpreadRemainder(spare, count - 1, k);
    }
}

// Clears the ids even without a window, so that LevelFieldIndex and RedrawAll stop treating the
// old fields as present.
void cParameterHistogramDefaultGUI::RemoveLevelFields() {
    cAIRequester* window = Window();
    for (int32_t k = 0; k < 4; ++k)
        for (int32_t* id : {&mInputFieldIds[k], &mOutputFieldIds[k]}) {
            if (*id != -1 && window != nullptr)
                window->RemoveGadget(*id);
            *id = -1;
        }
}

void cParameterHistogramDefaultGUI::CreateGadgets(cGUIContext& context) {
    cParameterGUI::CreateGadgets(context);
    // Must come before the drawing and layout calls below, which get their window from Window()
    // and do nothing without one.
    SetWindow(context.Requester());
    cAIRequester* window = Window();
    // Counts from an earlier creation are kept, so rebuilding the row doesn't scan the image
    // again.
    if (mPixelCount == 0)
        ComputeHistogram(GetCurrentImage());
    const cWString help = HelpText();
    const int32_t y = context.Y();
    const int32_t row = y + kEditorRowOffset;
    const int32_t c1 = context.Column(1);
    const int32_t c3 = context.Column(3);
    const int32_t c4 = context.Column(4);
    const int32_t c5 = context.Column(5);
    const cHistogram value = ParameterValue();
    // Stores the context's current id in the member and moves the context on by one, so each
    // gadget gets its own id.
    auto take = [&context](int32_t& id) {
        id = context.GadgetId();
        context.AddGadgetIds(1);
        return id;
    };

    mSeparatorId = AddKeySeparator(context, kBlockHeight);
    mFieldsRight = c5;
    window->AddTextAligned(take(mPointsLabelId), LevelsFromTo(c1, c3 - 4, row, kEditorControlHeight),
                           nBase::nUserInteraction::LocalizedText(kTextPoints), 2);
    window->SetGadgetHelp(mPointsLabelId, help, cWString());
    window->AddValueField(take(mCountFieldId), LevelsRect(c3, row, kLevelFieldWidth, kEditorControlHeight),
                          Decimal(PointCount(value)));
    window->SetGadgetHelp(mCountFieldId, help, cWString());
    window->AddToggleGadget(take(mLogToggleId), LevelsRect(c4, row, kLevelsToggleWidth, kEditorControlHeight),
                            cWString(), mHistogram != nullptr && mHistogram->ShowFlag());
    window->SetGadgetHelp(mLogToggleId, help, cWString());
    window->AddTextAligned(take(mLogLabelId), LevelsFromTo(c3 + 54, c4 - 4, row, kEditorControlHeight),
                           nBase::nUserInteraction::LocalizedText(kTextLogarithmic), 2);

    window->AddInvertedText(take(mInputViewId), LevelsFromTo(c1, c5 - 4, y + kInputViewTop, kInputViewHeight),
                            cWString());
    window->SetGadgetHelp(mInputViewId, help, cWString());
    window->SetGadgetHoldReport(mInputViewId, true);
    // The gadget needs its image before DrawInputView, which otherwise returns without drawing.
    // The width kept here converts between pointer positions and levels.
    mInputViewWidth = nEditorGadgets::GiveGadgetImage(window, mInputViewId);
    DrawInputView(value);
    mFieldsX = c1;
    mInputRowY = y + kInputRowTop;

    window->AddInvertedText(take(mOutputViewId), LevelsFromTo(c1, c5 - 4, y + kOutputViewTop, kOutputViewHeight),
                            cWString());
    window->SetGadgetHelp(mOutputViewId, help, cWString());
    window->SetGadgetHoldReport(mOutputViewId, true);
    mOutputViewWidth = nEditorGadgets::GiveGadgetImage(window, mOutputViewId);
    DrawOutputView(value);
    mOutputRowY = y + kOutputRowTop;

    // All eight field ids are reserved even if fewer are used, so a later change of the point
    // count can add fields without a context and without touching the ids that follow.
    mFirstFieldId = context.GadgetId();
    context.AddGadgetIds(8);
    LayoutLevelFields(PointCount(value));

    AddKeyButtons(context, y + kLevelsKeyRow);
    context.AddY(kBlockHeight);
}

void cParameterHistogramDefaultGUI::RemoveGadgets(cGUIContext& context) {
    cParameterGUI::RemoveGadgets(context);
    RemoveGadgetId(context, mSeparatorId);
    RemoveGadgetId(context, mPointsLabelId);
    RemoveGadgetId(context, mCountFieldId);
    RemoveGadgetId(context, mLogToggleId);
    RemoveGadgetId(context, mLogLabelId);
    RemoveGadgetId(context, mInputViewId);
    RemoveGadgetId(context, mOutputViewId);
    RemoveLevelFields();
    mFirstFieldId = -1;
    // Moves the context on by the same eight field ids that CreateGadgets reserved, as the last
    // line does for the block's height.
    context.AddGadgetIds(8);
    RemoveKeyButtons(context);
    context.AddY(kBlockHeight);
}

// A published image takes precedence: the bins are counted again from it before the redraw.
// Otherwise the existing bins are kept and the count field and switch are refreshed along with the
// views.
void cParameterHistogramDefaultGUI::Update(int32_t reason) {
    if (mHistogram != nullptr && mHistogram->PublishedImage() != nullptr) {
        ComputeHistogram(mHistogram->PublishedImage());
        RedrawAll(ParameterValue());
        return;
    }
    cParameterGUI::Update(reason);
    cAIRequester* window = Window();
    const cHistogram value = ParameterValue();
    if (window != nullptr && mCountFieldId != -1)
        window->SetGadgetLabelAlign(mCountFieldId, 1, Decimal(PointCount(value)));
    if (window != nullptr && mLogToggleId != -1)
        cAIRequester::SelectGadget(window, mLogToggleId, mHistogram != nullptr && mHistogram->ShowFlag());
    RedrawAll(value);
}

// The value is stored before Update, because Update reads it back through ParameterValue; in the
// other order the editor would redraw the old levels.
void cParameterHistogramDefaultGUI::Commit(const cHistogram& value) {
    if (mHistogram != nullptr)
        mHistogram->SetValueNoKey(value);
    Update(0);
}

int32_t cParameterHistogramDefaultGUI::LevelFieldIndex(int32_t id, bool* output) const {
    // Unused slots hold -1, so a missing gadget id would match one of them without this test.
    if (id < 0)
        return -1;
    for (int32_t k = 0; k < 4; ++k) {
        if (mInputFieldIds[k] == id) {
            *output = false;
            return k;
        }
        if (mOutputFieldIds[k] == id) {
            *output = true;
            return k;
        }
    }
    return -1;
}

// Converts a pointer x to a level and puts it in the working copy only. The division truncates: on
// a 300 pixel view level 64 is drawn at x = 75, which reads back as 63, while x = 76 gives 64.
void cParameterHistogramDefaultGUI::SetDraggedLevel(double x) {
    const int32_t width = mDragOnOutput ? mOutputViewWidth : mInputViewWidth;
    if (width <= 0 || sDraggedHandle < 0)
        return;
    const int32_t level = int32_t(x * 255.0 / double(width));
    if (mDragOnOutput)
        mWorking.SetOutputLevel(sDraggedHandle, level);
    else
        mWorking.SetInputLevel(sDraggedHandle, level);
}

// Returns 1 for events the editor has dealt with and passes the rest to the base class. A drag
// runs through the pressed, held and released branches, joined by sDraggedHandle, mDragOnOutput
// and mWorking.
int32_t cParameterHistogramDefaultGUI::HandleEvent(cAIRequester* window, uint32_t code, void* data) {
    if (data == nullptr)
        return cParameterGUI::HandleEvent(window, code, data);
    bool output = false;
    // This event's data is a text change record, not a pointer event, so it has to be handled
    // before the cast below.
    if (code == kEditorEventTextEdited) {
        auto* change = static_cast<cStringChangeRecord*>(data);
        if (LevelFieldIndex(change->gadget, &output) < 0)
            return cParameterGUI::HandleEvent(window, code, data);
        KeepSignedReal(change->text);
        return 1;
    }
    const int32_t id = EventGadget(data);
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    const bool onInput = id != -1 && id == mInputViewId;
    const bool onOutput = id != -1 && id == mOutputViewId;
    const int32_t field = LevelFieldIndex(id, &output);

    if (code == kEditorEventPressed && id != -1 && id == mCountFieldId) {
        const int32_t current = PointCount(ParameterValue());
        cAIMenu menu;
        for (int32_t n = 2; n <= 4; ++n)
            menu.AddItem(Decimal(n), n, n == current ? kMenuItemMarked : 0, nullptr, nullptr);
        // Popup takes the entry's position, not its value: 3 points are entry 1. A result outside
        // 2 to 4, or the present count, changes nothing.
        const int32_t chosen = menu.Popup(current - 2);
        if (chosen >= 2 && chosen <= 4 && chosen != current) {
            cHistogram value = ParameterValue();
            value.SetMode(chosen);
            if (mHistogram != nullptr)
                mHistogram->SetValueNoKey(value);
            // The new mode is stored first, because LayoutLevelFields fills the fields from
            // ParameterValue.
            RemoveLevelFields();
            LayoutLevelFields(chosen);
            Update(0);
        }
        return 1;
    }
    if (code == kEditorEventPressed && (onInput || onOutput)) {
        // Cleared before the strip test, so a press above the handles or between them leaves no
        // drag for later held and released events to continue.
        sDraggedHandle = -1;
        mDragOnOutput = onOutput;
        const int32_t strip = UiScale(onInput ? kInputViewHeight - 8 : kOutputViewHeight - 8);
        if (int32_t(pointer->y) < strip)
            return 1;
        mWorking = ParameterValue();
        const int32_t width = onInput ? mInputViewWidth : mOutputViewWidth;
        const int32_t n = PointCount(mWorking);
        for (int32_t k = 0; k < n; ++k) {
            const int32_t level = onInput ? mWorking.InputLevel(k) : mWorking.OutputLevel(k);
            // Handles are tested in index order, so where two overlap the lower one is taken. On a
            // 510 pixel view level 128 sits at x = 256 and is taken from 252 to 260.
            if (std::abs(int32_t(pointer->x) - int32_t(int64_t(width) * level / 255)) < kHandleGrab) {
                sDraggedHandle = k;
                break;
            }
        }
        return 1;
    }
    // Only the working copy moves here, so a drag of many moves stores a single change when it
    // ends.
    if (code == kEditorEventHeld && (onInput || onOutput) && sDraggedHandle >= 0) {
        SetDraggedLevel(pointer->x);
        RedrawAll(mWorking);
        return 1;
    }
    if (code == kEditorEventReleased && (onInput || onOutput)) {
        // A release with no handle taken must not commit, or a plain click on the view would write
        // the parameter.
        if (sDraggedHandle < 0)
            return 1;
        SetDraggedLevel(pointer->x);
        // Cleared only after SetDraggedLevel, which needs the index to apply the final position.
        sDraggedHandle = -1;
        Commit(mWorking);
        return 1;
    }
    if (code == kEditorEventReleased && field >= 0) {
        // Starts from the stored value so that only the typed level differs and the other points
        // keep theirs.
        mWorking = ParameterValue();
        const int32_t typed = nEditorGadgets::FieldInteger(window, id);
        if (output)
            mWorking.SetOutputLevel(field, typed);
        else
            mWorking.SetInputLevel(field, typed);
        Commit(mWorking);
        return 1;
    }
    if (code == kEditorEventReleased && id != -1 && id == mLogToggleId) {
        if (mHistogram != nullptr)
            mHistogram->SetShowFlag(!mHistogram->ShowFlag());
        // The value itself is unchanged; committing it runs Update, which redraws the graph on the
        // new scale.
        Commit(ParameterValue());
        return 1;
    }
    return cParameterGUI::HandleEvent(window, code, data);
}

// Six editor classes are registered for the same parameter type, each under its own name string.
void RegisterHistogramGUIs() {
    using P = cParameterHistogram;
    RegisterParameterGUIClass<cParameterHistogramDefaultGUI, P>("cParameterHistogramDefaultGUI");
    RegisterParameterGUIClass<cParameterHistogramLumaGUI, P>("cParameterHistogramLumaGUI");
    RegisterParameterGUIClass<cParameterHistogramRedGUI, P>("cParameterHistogramRedGUI");
    RegisterParameterGUIClass<cParameterHistogramGreenGUI, P>("cParameterHistogramGreenGUI");
    RegisterParameterGUIClass<cParameterHistogramBlueGUI, P>("cParameterHistogramBlueGUI");
    RegisterParameterGUIClass<cParameterHistogramAlphaGUI, P>("cParameterHistogramAlphaGUI");
}

} // namespace nFilterStack
