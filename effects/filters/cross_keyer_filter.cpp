/*
 * Turns lasso strokes into two sample masks, fits a colour model to them and keys images with that
 * model. The model's learned flag ties the parts together: strokes, swaps and changes of balance
 * or hardness only clear it, and the next Render does the fit from the image it is given. The
 * painting mode doubles as the index of the sample set in use, and a mode of -1 means keying.
 * Loading restores the model without samples, so its flag has to survive until the user changes
 * something that needs a new fit.
 */
#include "effects/filters/cross_keyer_filter.h"

#include <algorithm>

#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/filters/stack_neighbours.h"
#include "effects/manipulators/meta_paint.h"
#include "effects/params/parameter_action.h"
#include "effects/params/parameter_double.h"
#include "foundation/config_file.h"
#include "foundation/polygon_scan_converter.h"
#include "foundation/wide_string_list.h"
#include "shell/input_queue.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextCrossKeyerName = 60700;
constexpr uint32_t kTextCrossKeyerPaintForeground = 60701;
constexpr uint32_t kTextCrossKeyerPaintBackground = 60702;
constexpr uint32_t kTextCrossKeyerPainting = 60703;
constexpr uint32_t kTextCrossKeyerBalance = 60704;
constexpr uint32_t kTextCrossKeyerBalanceTip = 60705;
constexpr uint32_t kTextCrossKeyerHardness = 60706;
constexpr uint32_t kTextCrossKeyerHardnessTip = 60707;
constexpr uint32_t kTextCrossKeyerSpill = 60708;
constexpr uint32_t kTextCrossKeyerSpillTip = 60709;
constexpr uint32_t kTextCrossKeyerSwap = 60710;
constexpr uint32_t kTextCrossKeyerSwapTip = 60711;
constexpr uint32_t kTextCrossKeyerPaintingTip = 60712;
constexpr uint32_t kTextCrossKeyerPercent = 1050;
constexpr int32_t kCrossKeyerSliderStyle = 5;
// Starting value of balance, hardness and spill, the middle of their 0 to 1 range; Reset goes back
// to it as well.
constexpr double kCrossKeyerDefault = 0.5;

// These names are part of the saved format. Load falls back to zeros and an unlearned model for
// keys it does not find, so renaming one drops that part of existing files.
const cWString kCrossKeyerCoefficients(u"FSFCrossKeyer_Coefficients");
const cWString kCrossKeyerBackground(u"FSFCrossKeyer_BgColour");
const cWString kCrossKeyerLearn(u"FSFCrossKeyer_Learn");

// Index 3 of the coefficients gives "FSFCrossKeyer_Coefficients_3"; the bare base name holds the
// count.
cWString CrossKeyerIndexedKey(const cWString& base, int32_t index) {
    return cWString::Format(u"%ls_%d", base.View().data(), index);
}

// The sample masks, overlays and lassos have the size of the clip current when the filter is made (none: 1 x 1).
void CrossKeyerClipSize(int32_t& width, int32_t& height) {
    const cMultiProject* clip = GetCurrentProject();
    width = clip != nullptr && clip->mWidth > 0 ? clip->mWidth : 1;
    height = clip != nullptr && clip->mHeight > 0 ? clip->mHeight : 1;
}

void ClearMask(cMask8Block& mask) {
    if (mask.HasSamples())
        mask.Clear();
}

// A mask of the image's size holding the samples over the area both share (the clip may have been resized since the
// samples were painted); samples outside the image are ignored.
std::unique_ptr<cMask8Block> SamplesOfSize(const cMask8Block& samples, int32_t width, int32_t height) {
    auto mask = std::make_unique<cMask8Block>(width, height, 1);
    if (!mask->HasSamples() || !samples.HasSamples())
        return mask;
    // Both masks are aligned at the top left and nothing is scaled: a sample at (3, 2) stays at
    // (3, 2). With a 16 x 12 mask and an 8 x 20 image, 8 columns of 12 rows are copied.
    const int32_t w = std::min(width, samples.mWidth);
    const int32_t h = std::min(height, samples.mHeight);
    for (int32_t y = 0; y < h; ++y)
        std::copy_n(samples.Row(y), w, mask->Row(y));
    return mask;
}

} // namespace

const cGUID& cFSFCrossKeyer::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("e5ac7354-124d-11db-9bf2-000f1f02191b");
    return id;
}

const cGUID& cFSFCrossKeyer::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("e5acb36e-124d-11db-8e4e-000f1f02191b");
    return id;
}

void cFSFCrossKeyer::Register() {
    RegisterFilterClassAndBin<cFSFCrossKeyer>(cWString(u"CrossKeyer"));
}

cFSFCrossKeyer::cFSFCrossKeyer(cFilterStack* stack)
    : cFilter(stack, cWString(u"CrossKeyer"), GetLocalizedText(kTextCrossKeyerName), true) {
    int32_t width = 1;
    int32_t height = 1;
    CrossKeyerClipSize(width, height);
    // The set index equals the painting mode, 0 for foreground and 1 for background, so the mode's
    // value can pick an array element directly.
    for (int32_t set = 0; set < 2; ++set) {
        mPoints[set].reserve(16);
        mLassos[set] = std::make_unique<cMask8Block>(width, height, 1);
        mOverlays[set] = std::make_unique<cRGBABlock>(width, height);
        mSamples[set] = std::make_unique<cMask8Block>(width, height, 1);
    }

    cValueArray<int32_t> modeValues;
    cWStringList modeNames;
    // Only the two sets get a toggle. kPaintNone (-1) is the starting value but not in the list,
    // so code that uses the mode as an index has to rule it out first.
    modeValues.Append(kPaintForeground);
    modeNames.Append(GetLocalizedText(kTextCrossKeyerPaintForeground));
    modeValues.Append(kPaintBackground);
    modeNames.Append(GetLocalizedText(kTextCrossKeyerPaintBackground));
    mPaintingMode = new cParameterAction(this, GetLocalizedText(kTextCrossKeyerPainting), kPaintNone, modeValues,
                                         modeNames, kActionStyleToggleButtons,
                                         GetLocalizedText(kTextCrossKeyerPaintingTip));
    AddParameter(mPaintingMode);

    cValueArray<int32_t> swapValues;
    cWStringList swapNames;
    // The button has a single value, 0, which carries no information; it is the change callback
    // that does the work.
    swapValues.Append(0);
    swapNames.Append(GetLocalizedText(kTextCrossKeyerSwap));
    mSwap = new cParameterAction(this, cWString(), 0, swapValues, swapNames, kActionStyleButtons,
                                 GetLocalizedText(kTextCrossKeyerSwapTip));
    AddParameter(mSwap);

    // Balance and hardness are not animated because they go into the fit, which is kept from frame
    // to frame. Spill is passed to each Key call instead, so it can vary over time without a new
    // fit.
    auto percent = [this](uint32_t name, uint32_t tip, bool notAnimated) {
        auto* parameter = new cParameterBoundedDouble(this, GetLocalizedText(name), kCrossKeyerDefault, 0.0, 1.0,
                                                      notAnimated, 0, kCrossKeyerSliderStyle, GetLocalizedText(tip),
                                                      GetLocalizedText(kTextCrossKeyerPercent), 1.0);
        AddParameter(parameter);
        return parameter;
    };
    mBalance = percent(kTextCrossKeyerBalance, kTextCrossKeyerBalanceTip, true);
    mHardness = percent(kTextCrossKeyerHardness, kTextCrossKeyerHardnessTip, true);
    mSpill = percent(kTextCrossKeyerSpill, kTextCrossKeyerSpillTip, false);

    // The swap button swaps; a new balance or hardness asks for a new fit. (The painting mode's lasso on the canvas
    // is handed out by the canvas overlay of the filter.)
    mSwap->SetChangeCallback([this](int32_t) {
        // Restoring parameters during Load must not count as a press of the button, so the swap is
        // held back while mLoading is set.
        if (mLoading == 0)
            SwapSamples();
    });
    mPaintingMode->SetChangeCallback([this](int32_t) { RebuildHudObjects(); });
    // Clearing the flag costs nothing by itself. Several changes in a row lead to one fit, at the
    // next Render.
    mBalance->SetChangeCallback([this](int32_t) { mModel.SetLearned(false); });
    mHardness->SetChangeCallback([this](int32_t) { mModel.SetLearned(false); });
}

cFSFCrossKeyer::~cFSFCrossKeyer() = default;

cFilter* cFSFCrossKeyer::NewInstance() {
    // The new filter belongs to the same stack but starts with default settings and no samples. A
    // failed allocation of the object gives null instead of an exception.
    return new (std::nothrow) cFSFCrossKeyer(Stack());
}

// Blocks are cleared in place and keep their size. The learned flag is left alone, which Load
// relies on, since it calls this after restoring the flag.
void cFSFCrossKeyer::ClearSamples() {
    for (int32_t set = 0; set < 2; ++set) {
        mPoints[set].clear();
        ClearMask(*mLassos[set]);
        if (mOverlays[set]->HasPixels())
            mOverlays[set]->Clear();
        ClearMask(*mSamples[set]);
    }
}

void cFSFCrossKeyer::Reset() {
    cFilter::Reset();
    mPaintingMode->SetValue(kPaintNone);
    mBalance->SetValue(kCrossKeyerDefault);
    mHardness->SetValue(kCrossKeyerDefault);
    mSpill->SetValue(kCrossKeyerDefault);
    ClearSamples();
    RebuildHudObjects();
}

void cFSFCrossKeyer::RebuildOverlay(int32_t set) {
    cRGBABlock& overlay = *mOverlays[set];
    const cMask8Block& samples = *mSamples[set];
    if (!overlay.HasPixels() || !samples.HasSamples())
        return;
    // Both marks are opaque and unmarked pixels have alpha 0, so black background marks remain
    // distinct from empty areas.
    const cRGBAPixel mark = set == 0 ? ArgbPixel(0xFFFFFFFFu) : ArgbPixel(0xFF000000u);
    const int32_t width = std::min(overlay.Width(), samples.mWidth);
    const int32_t height = std::min(overlay.Height(), samples.mHeight);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            overlay.At(x, y) = samples.Row(y)[x] != 0 ? mark : cRGBAPixel{0, 0, 0, 0};
}

// One nonzero sample in either set is enough, and the scan stops at the first row that has one.
bool cFSFCrossKeyer::AnySample() const {
    for (const auto& samples : mSamples) {
        if (!samples->HasSamples())
            continue;
        for (int32_t y = 0; y < samples->mHeight; ++y) {
            const uint8_t* row = samples->Row(y);
            if (std::any_of(row, row + samples->mWidth, [](uint8_t v) { return v != 0; }))
                return true;
        }
    }
    return false;
}

void cFSFCrossKeyer::SwapSamples() {
    // Only the mask pointers change places, so no samples are copied. The overlays are derived
    // from the masks and have to be rebuilt afterwards.
    std::swap(mSamples[0], mSamples[1]);
    RebuildOverlay(0);
    RebuildOverlay(1);
    // A loaded model has no samples to learn from again. Clearing its flag here would make Render
    // show the source, so a swap of two empty sets leaves the model usable.
    if (AnySample())
        mModel.SetLearned(false);
    nFilterStackNeighbours::cStackHooks& hooks = nFilterStackNeighbours::Hooks();
    if (hooks.IsPanelOpen())
        hooks.RefreshPanel();
}

// The stages run press, drags, release. The lasso mask holds the stroke in progress and the sample
// mask changes only on release, so an unfinished stroke leaves the samples as they were.
void cFSFCrossKeyer::LassoStroke(int32_t stage, double x, double y, uint32_t flags) {
    const int32_t set = mPaintingMode->Value();
    if (set != kPaintForeground && set != kPaintBackground)
        return;
    cMask8Block& lasso = *mLassos[set];
    cMask8Block& samples = *mSamples[set];
    std::vector<std::pair<double, double>>& points = mPoints[set];
    switch (stage) {
    case kStrokePress:
        // Flags are remembered on press and drag because the pen event of a release can arrive
        // with no button held. The release stage therefore ignores its own flags argument and uses
        // the last value stored here.
        mStrokeFlags = flags;
        points.clear();
        points.emplace_back(x, y);
        ClearMask(lasso);
        return;
    case kStrokeDrag: {
        mStrokeFlags = flags;
        points.emplace_back(x, y);
        // The polygon is closed differently with each new point, and an area that was inside may
        // now be outside. The mask is therefore built afresh from all points, not extended.
        ClearMask(lasso);
        if (!lasso.HasSamples())
            return;
        cPolygonScanConverter polygon(lasso.mHeight, 4);
        polygon.Restart();
        for (const auto& point : points)
            polygon.AddPoint(point.first, point.second);
        polygon.CloseContour();
        // Every pixel is tested, so the cost of a drag step grows with the clip's size.
        for (int32_t row = 0; row < lasso.mHeight; ++row)
            for (int32_t column = 0; column < lasso.mWidth; ++column)
                lasso.Row(row)[column] = polygon.HitTest(column, row) ? 255 : 0;
        return;
    }
    case kStrokeRelease: {
        // A press and release with no drag between them leaves the lasso mask empty, so no sample
        // changes.
        if (lasso.HasSamples() && samples.HasSamples()) {
            const int32_t width = std::min(lasso.mWidth, samples.mWidth);
            const int32_t height = std::min(lasso.mHeight, samples.mHeight);
            for (int32_t row = 0; row < height; ++row)
                for (int32_t column = 0; column < width; ++column) {
                    uint8_t& sample = samples.Row(row)[column];
                    const uint8_t inside = lasso.Row(row)[column];
                    // Add is tested first and wins if both bits are set, as with flags 3. Taking
                    // the maximum keeps samples outside the lasso: an old 255 with inside 0 stays
                    // 255. Removal needs the inside test for the same reason.
                    if ((mStrokeFlags & kLassoAdd) != 0)
                        sample = std::max(sample, inside);
                    else if ((mStrokeFlags & kLassoRemove) != 0 && inside != 0)
                        sample = 0;
                }
        }
        RebuildOverlay(set);
        points.clear();
        ClearMask(lasso);
        // The flag is cleared for every release, even one that changed no sample.
        mModel.SetLearned(false);
        return;
    }
    default: return;
    }
}

void cFSFCrossKeyer::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels())
        return;
    auto copySource = [&] { source->CopyRectTo(0, 0, destination, 0, 0, destination->Width(), destination->Height()); };
    // The fit uses the colours of the image being rendered now, so the masks are first brought to
    // its size. If learning does not succeed, the source is shown and the next Render tries again.
    if (!mModel.Learned()) {
        const std::unique_ptr<cMask8Block> foreground = SamplesOfSize(*mSamples[0], source->Width(), source->Height());
        const std::unique_ptr<cMask8Block> background = SamplesOfSize(*mSamples[1], source->Width(), source->Height());
        if (foreground->HasSamples() && background->HasSamples())
            mModel.Learn(*source, *foreground, *background, mBalance->Value(), mHardness->Value() * 5.5 + 4.5);
        if (!mModel.Learned()) {
            copySource();
            return;
        }
    }
    // This comes after the fit, so a model can be learned while painting even though the source is
    // what is shown.
    const int32_t mode = mPaintingMode->Value();
    if (mode == kPaintForeground || mode == kPaintBackground) {
        copySource();
        return;
    }
    // Clearing comes before the work image is checked, so without one the destination is left
    // cleared rather than holding old pixels.
    destination->Clear();
    cRGBABlock* work = context.WorkImage();
    if (work == nullptr || !work->HasPixels())
        return;
    if (context.FieldMode != 1 && context.FieldMode != 2) {
        source->CopyRectTo(0, 0, work, 0, 0, work->Width(), work->Height());
        mModel.Key(work, destination, 0, mSpill->Value());
        return;
    }
    // FieldMode names the field keyed first, at the time already set on the filter. For frame 10
    // and FieldMode 2, field 2 is keyed first, then field 1 at time 10.5.
    const int32_t first = context.FieldMode;
    source->DeinterlaceTo(first, work, 0);
    mModel.Key(work, destination, first, mSpill->Value());
    // The spill has to be read again after this step, so that an animated amount gets its value
    // half a frame later for the second field.
    SetTime(context.Frame + 0.5);
    const int32_t second = first == 1 ? 2 : 1;
    source->DeinterlaceTo(second, work, 0);
    mModel.Key(work, destination, second, mSpill->Value());
}

bool cFSFCrossKeyer::Save(cConfigFile& file, const cFilePath& folder, const cWString& section) {
    const std::vector<double>& coefficients = mModel.Coefficients();
    // The count goes under the base name and each value under its indexed key, which is the layout
    // Load reads back. The return value reports on the base save alone.
    file.SetInt(section, kCrossKeyerCoefficients, int32_t(coefficients.size()));
    for (size_t i = 0; i < coefficients.size(); ++i)
        file.SetDouble(section, CrossKeyerIndexedKey(kCrossKeyerCoefficients, int32_t(i)), coefficients[i]);
    const std::vector<double>& background = mModel.BackgroundColour();
    file.SetInt(section, kCrossKeyerBackground, int32_t(background.size()));
    for (size_t i = 0; i < background.size(); ++i)
        file.SetDouble(section, CrossKeyerIndexedKey(kCrossKeyerBackground, int32_t(i)), background[i]);
    file.SetBool(section, kCrossKeyerLearn, mModel.Learned());
    return cFilter::Save(file, folder, section);
}

bool cFSFCrossKeyer::Load(cConfigFile& file, const cFilePath& folder, const cWString& section) {
    mLoading = 1;
    const bool loaded = cFilter::Load(file, folder, section);
    // The learned flag is restored further down, after the base load, because setting balance or
    // hardness runs callbacks that clear it.
    mLoading = 0;
    mPaintingMode->SetValue(kPaintNone);
    // The model always has 10 coefficients and 3 background means; a file giving other counts is read for what
    // fits them (missing values 0), so that a damaged file cannot hand the keyer a model of another shape.
    std::vector<double> coefficients(nRender8::cNormalEquations::kBasisSize, 0.0);
    const int32_t coefficientCount = file.GetInt(section, kCrossKeyerCoefficients, 10);
    // A count of 5000 reads 10 values, a count of 4 fills indices 0 to 3 and leaves zeros, and a
    // negative count reads none.
    for (int32_t i = 0; i < std::min<int32_t>(coefficientCount, int32_t(coefficients.size())); ++i)
        coefficients[size_t(i)] = file.GetDouble(section, CrossKeyerIndexedKey(kCrossKeyerCoefficients, i), 0.0);
    std::vector<double> background(3, 0.0);
    const int32_t backgroundCount = file.GetInt(section, kCrossKeyerBackground, 3);
    for (int32_t i = 0; i < std::min<int32_t>(backgroundCount, 3); ++i)
        background[size_t(i)] = file.GetDouble(section, CrossKeyerIndexedKey(kCrossKeyerBackground, i), 0.0);
    mModel.SetModel(coefficients, background);
    mModel.SetLearned(file.GetBool(section, kCrossKeyerLearn, false));
    ClearSamples();
    RebuildHudObjects();
    return loaded;
}

void cFSFCrossKeyer::RebuildHudObjects() {
    cMetaHudContext* context = Hud();
    // The context gives the brush back on removal and it is deleted here. Without a context the
    // pointer is only dropped, since the brush belongs to the context.
    if (mBrush != nullptr && context != nullptr)
        delete context->RemoveMetaObject(mBrush);
    mBrush = nullptr;
    const int32_t mode = mPaintingMode->Value();
    if (context == nullptr || (mode != kPaintForeground && mode != kPaintBackground))
        return;
    // The brush's phase is passed on as the stroke stage, so its numbers have to match
    // kStrokePress, kStrokeDrag and kStrokeRelease. The callback captures this filter, so the
    // brush must not be used after the filter is gone.
    mBrush = new cMetaPaint({0, 0}, [this](cMetaPaint&, const cPenEvent& event, int32_t phase) {
        LassoStroke(phase, event.x, event.y, event.buttons);
    });
    context->AddMetaObject(mBrush);
    context->Redraw();
}

cMetaHudContext* cFSFCrossKeyer::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    context->mFlag = 1;
    return context;
}

void cFSFCrossKeyer::AttachHud(cMetaHudContext* context) {
    cFilter::AttachHud(context);
    // An old brush pointer would belong to another context. It is forgotten first, so that
    // RebuildHudObjects does not try to remove it from the new one.
    mBrush = nullptr;
    RebuildHudObjects();
}

void cFSFCrossKeyer::DetachHud() {
    // Dropped without deleting, because the context owns the brush.
    mBrush = nullptr;
    cFilter::DetachHud();
}

void cFSFCrossKeyer::DrawHud(cMetaHudContext* context) {
    const int32_t set = mPaintingMode->Value();
    if (context == nullptr || (set != kPaintForeground && set != kPaintBackground))
        return;
    const cRGBABlock& overlay = *mOverlays[set];
    if (overlay.HasPixels()) {
        const double w = overlay.Width(), h = overlay.Height();
        // The corners are the overlay's own size, so sample pixels and canvas points share one
        // coordinate system and marks appear where they were painted.
        context->DrawWarpedImage(overlay, {0, 0}, {w, 0}, {w, h}, {0, h}, 0.4);
    }
    // During a stroke the lasso shows only as this line; the overlay takes in the new area on
    // release, which also empties the points.
    std::vector<cPoint2D> points;
    for (const auto& [x, y] : mPoints[set])
        points.push_back({x, y});
    if (!points.empty())
        context->DrawPolyline(points.data(), int32_t(points.size()), 0, cHudStyle(0xFF000000u));
}

} // namespace nFilterStack
