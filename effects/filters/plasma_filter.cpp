/*
 * Draws colour bands from circular waves over a picture and keeps the on-screen handles in step.
 * Render copies the source, has RenderSources paint each field into a work image, then blends that
 * image onto the copy. RenderSources builds a palette and one wave table per source, reads each
 * table by a pixel's distance from its centre, and lets Combine turn the values into a palette
 * index. Palette and wave tables share a cycle of 2048 steps, so indexes wrap. The count group's
 * selection decides which source parameters both drawing and handles use.
 */
#include "effects/filters/plasma_filter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "config/localisation.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/manipulators/meta_context.h"
#include "effects/manipulators/meta_handles.h"
#include "effects/manipulators/meta_path.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_point.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextPlasmaName = 41700;
constexpr uint32_t kTextPlasmaRule = 41705;
constexpr uint32_t kTextPlasmaRuleTip = 41750;
constexpr uint32_t kTextPlasmaShapeTip = 41751;
constexpr uint32_t kTextPlasmaCount = 41725;
constexpr uint32_t kTextPlasmaCountTip = 41752;
constexpr uint32_t kTextPlasmaBlending = 41745;
constexpr uint32_t kTextPlasmaBlendingTip = 41753;
constexpr uint32_t kTextPlasmaWavelength = 41735;
constexpr uint32_t kTextPlasmaWavelengthTip = 41755;
constexpr uint32_t kTextPlasmaCentre = 41736;
constexpr uint32_t kTextPlasmaCentreTip = 41756;
constexpr uint32_t kTextPlasmaGroups[cFSFPlasma::kMaxSources] = {41726, 41727, 41728, 41729};
constexpr uint32_t kTextPlasmaSources[cFSFPlasma::kMaxSources] = {41730, 41731, 41732, 41733};
constexpr uint32_t kTextPlasmaShift = 41740;
constexpr uint32_t kTextPlasmaShiftTip = 41760;
constexpr uint32_t kTextPlasmaPhases[4] = {41741, 41742, 41743, 41744};
constexpr uint32_t kTextPlasmaPhaseTips[4] = {41761, 41762, 41763, 41764};
// The combination rules in the order of their menu, with their names.
constexpr int32_t kPlasmaRuleValues[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
// Entry i names kPlasmaRuleValues[i], so the order counts: value 2 takes 41713 and value 3 takes
// 41712.
constexpr uint32_t kTextPlasmaRules[9] = {41710, 41711, 41713, 41712, 41715, 41714, 41716, 41717, 41718};
constexpr uint32_t kTextPlasmaShapes[3] = {41720, 41721, 41722};
constexpr double kPlasmaDefaultPhases[4] = {0.177, 0.987, 0.8, 0.0};
constexpr cPathPoint2D kPlasmaCentres[cFSFPlasma::kMaxSources] = {{240, 160, 0}, {480, 160, 0}, {480, 320, 0},
                                                                   {240, 320, 0}};
constexpr double kPlasmaDefaultWavelength = 128.0;
constexpr int32_t kPlasmaGroupStyle = 2;
constexpr int32_t kPlasmaLabelPlacement = 5;
constexpr double kPlasmaHalfTurnStep = 0.0015339807878856412;  // pi / 2048
constexpr double kPlasmaFullTurnStep = 0.0030679615757712823;  // pi / 1024
// Smallest divisor used by kCombineDivide. Wave values lie within 0 to 1, so a quotient is at most
// about 1000000, and 2048 times that still fits in int32_t.
constexpr double kPlasmaEpsilon = 0.000001;

// Turns a phase in cycles into table steps, truncated towards zero: 0.177 gives 362 and -0.2 gives
// -409. The negated test also catches NaN, so NaN and values too large for int32_t count as no
// shift.
int32_t PlasmaPhaseSteps(double phase) {
    const double steps = std::trunc(2048.0 * phase);
    if (!(steps > -2147483648.0 && steps < 2147483648.0))
        return 0;
    return int32_t(steps);
}

// Wraps a step count into 0 to 2047, also for negative steps: -1 becomes 2047 and 2048 becomes 0.
// The mask relies on the table size being a power of two.
int32_t PlasmaIndex(int32_t k) {
    return int32_t(uint32_t(k) & 2047u);
}

// Walks values and names in parallel, so both arrays need at least count entries. The caller
// attaches the new parameter to the filter or to a group.
template <class E>
cParameterEnum<E>* PlasmaEnum(cFilter* filter, uint32_t label, uint32_t tip, E value, const int32_t* values,
                              const uint32_t* names, int32_t count) {
    cValueArray<int32_t> numbers;
    cWStringList texts;
    for (int32_t i = 0; i < count; ++i) {
        numbers.Append(values[i]);
        texts.Append(GetLocalizedText(names[i]));
    }
    return new cParameterEnum<E>(filter, GetLocalizedText(label), value, numbers, texts, 0, GetLocalizedText(tip));
}

} // namespace

const cGUID& cFSFPlasma::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("672601b0-c806-11d7-81f1-00105aafaaab");
    return id;
}

const cGUID& cFSFPlasma::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("6726d464-c806-11d7-8e16-00105aafaaab");
    return id;
}

void cFSFPlasma::Register() {
    RegisterFilterClassAndBin<cFSFPlasma>(cWString(u"Plasma"));
}

cFSFPlasma::cFSFPlasma(cFilterStack* stack) : cFilter(stack, cWString(u"Plasma"), GetLocalizedText(kTextPlasmaName), true) {
    mRule = PlasmaEnum<eBlendingPlasmaModes>(this, kTextPlasmaRule, kTextPlasmaRuleTip, kCombineAdd, kPlasmaRuleValues,
                                             kTextPlasmaRules, 9);
    AddParameter(mRule);
    mSourceCount = new cParameterGroupEnum(this, GetLocalizedText(kTextPlasmaCount), 0, 0,
                                           GetLocalizedText(kTextPlasmaCountTip));
    AddParameter(mSourceCount);
    // Group g holds its own settings for g + 1 sources, 1 + 2 + 3 + 4 = 10 sets in all, so another
    // count shows other values. Slots with j > g stay null, which is why loops over these arrays
    // stop at j <= g.
    for (int32_t g = 0; g < kMaxSources; ++g) {
        auto* group = new cParameterGroup(this, GetLocalizedText(kTextPlasmaGroups[g]), kPlasmaGroupStyle, cWString());
        mSourceCount->Add(group);
        for (int32_t j = 0; j <= g; ++j) {
            // The shape menu borrows the first three rule values, 0, 1 and 2, which equal the
            // three shape constants.
            mShape[g][j] = PlasmaEnum<ePlasmaGenerator>(this, kTextPlasmaSources[j], kTextPlasmaShapeTip, kShapeSine,
                                                        kPlasmaRuleValues, kTextPlasmaShapes, 3);
            group->Add(mShape[g][j]);
            mCentre[g][j] = new cParameterPoint2(this, GetLocalizedText(kTextPlasmaCentre), kPlasmaCentres[j], false, 0,
                                                 0, GetLocalizedText(kTextPlasmaCentreTip));
            group->Add(mCentre[g][j]);
            mWavelength[g][j] = new cParameterDouble(this, GetLocalizedText(kTextPlasmaWavelength),
                                                     kPlasmaDefaultWavelength, false, 0, 0,
                                                     GetLocalizedText(kTextPlasmaWavelengthTip), cWString(), 1.0);
            group->Add(mWavelength[g][j]);
        }
    }
    mShift = new cParameterDouble(this, GetLocalizedText(kTextPlasmaShift), 0.0, false, 0, 0,
                                  GetLocalizedText(kTextPlasmaShiftTip), cWString(), 1.0);
    AddParameter(mShift);
    for (int32_t c = 0; c < 4; ++c) {
        mPhase[c] = new cParameterDouble(this, GetLocalizedText(kTextPlasmaPhases[c]), kPlasmaDefaultPhases[c], false, 0,
                                         0, GetLocalizedText(kTextPlasmaPhaseTips[c]), cWString(), 1.0);
        AddParameter(mPhase[c]);
    }
    RegisterBlendingModes();
    mBlendingMode = new cParameterEnum<eBlendingModesRGBA>(this, GetLocalizedText(kTextPlasmaBlending), kBlendColor,
                                                           GetBlendingModeNumbers(), GetBlendingModeDisplayNames(), 0,
                                                           GetLocalizedText(kTextPlasmaBlendingTip));
    AddParameter(mBlendingMode);
    mHandledCount = mSourceCount->Value();
    mSourceCount->SetValueHook([this] { OnSourceCountChanged(); });
}

cFSFPlasma::~cFSFPlasma() {
    // The hook captures this, so it is removed before the object is gone and can no longer be
    // called.
    mSourceCount->ClearValueHook();
}

cFilter* cFSFPlasma::NewInstance() {
    // The new filter has default settings on the same stack; current values are not copied. Null
    // comes back if the object itself cannot be allocated.
    return new (std::nothrow) cFSFPlasma(Stack());
}

void cFSFPlasma::ResetParameter(cParameter* parameter, int32_t a, int32_t b) {
    (void)a;
    (void)b;
    for (int32_t g = 0; g < kMaxSources; ++g)
        for (int32_t j = 0; j <= g; ++j)
            if (parameter == mCentre[g][j]) {
                mCentre[g][j]->SetValue(kPlasmaCentres[j]);
                return;
            }
}

void cFSFPlasma::Reset() {
    cFilter::Reset();
    mRule->SetValue(kCombineAdd);
    mSourceCount->SetValue(0);
    OnSourceCountChanged(); // the selection is a plain setting: its set alone does not call the value hook
    // Covers all four groups, not just the selected one. The ramp differs from the sine that the
    // constructor sets.
    for (int32_t g = 0; g < kMaxSources; ++g)
        for (int32_t j = 0; j <= g; ++j) {
            mShape[g][j]->SetValue(kShapeRamp);
            mCentre[g][j]->SetValue(kPlasmaCentres[j]);
            mWavelength[g][j]->SetValue(kPlasmaDefaultWavelength);
        }
    mShift->SetValue(0.0);
    for (int32_t c = 0; c < 4; ++c)
        mPhase[c]->SetValue(kPlasmaDefaultPhases[c]);
    mBlendingMode->SetValue(kBlendColor);
}

void cFSFPlasma::BuildPalette(cRGBAPixel* table, double shift, double red, double green, double blue, double alpha) {
    const int32_t s = PlasmaPhaseSteps(shift);
    const int32_t ta = PlasmaPhaseSteps(alpha);
    const int32_t tc[3] = {PlasmaPhaseSteps(red), PlasmaPhaseSteps(green), PlasmaPhaseSteps(blue)};
    for (int32_t k = 0; k < kTableSize; ++k) {
        // The step spreads half a turn over the table, so the sine is never negative and the
        // result fits 0 to 255. With alpha phase 0, k = 0 gives 0 and k = 1024 gives 255.
        const int32_t a = int32_t(255.0 * std::sin(PlasmaIndex(k + ta) * kPlasmaHalfTurnStep));
        uint8_t channel[3];
        for (int32_t i = 0; i < 3; ++i) {
            // At phase 0.177 red runs 362 steps ahead, so k = 1024 reads the sine at 1386 and
            // gives 216 before alpha is applied.
            const int32_t c = int32_t(255.0 * std::sin(PlasmaIndex(k + tc[i]) * kPlasmaHalfTurnStep));
            channel[i] = uint8_t(int32_t(c * a * 0.00392156862745098));
        }
        // The channels go in as blue, green, red, alpha. Adding a constant modulo 2048 reaches
        // each entry exactly once, so none is left unset.
        table[PlasmaIndex(k + s)] = cRGBAPixel{channel[2], channel[1], channel[0], uint8_t(a)};
    }
}

void cFSFPlasma::BuildWaveTable(double* table, int32_t shape, double shift) {
    const int32_t s = PlasmaPhaseSteps(shift);
    switch (shape) {
    case kShapeSine:
        for (int32_t i = 0; i < kTableSize; ++i)
            table[PlasmaIndex(i + s)] = (std::sin(i * kPlasmaFullTurnStep) + 1.0) * 0.5;
        break;
    case kShapeRamp:
        for (int32_t i = 0; i < kTableSize; ++i)
            table[PlasmaIndex(i + s)] = i * 0.00048828125;
        break;
    // One pulse moves forward with the shift and the other backward, so they need separate tables
    // before merging. At shift 0.25 the peak from i = 512 lands on entry 1024 in up and on entry 0
    // in down.
    case kShapeTwoCubedSines: {
        std::vector<double> up(kTableSize, 0.0), down(kTableSize, 0.0);
        for (int32_t i = 0; i < kTableSize; ++i) {
            const double c = std::pow((std::sin(i * kPlasmaFullTurnStep) + 1.0) * 0.5, 3.0);
            up[PlasmaIndex(i + s)] += c;
            down[PlasmaIndex(i - s)] += c;
        }
        // This sum less the product stays within 0 to 1, where a plain sum could reach 2: 0.125
        // and 0.125 give 0.234375.
        for (int32_t k = 0; k < kTableSize; ++k)
            table[k] = up[k] + down[k] - up[k] * down[k];
        break;
    }
    default: break;
    }
}

double cFSFPlasma::Combine(int32_t rule, const double* s, int32_t count) {
    // A single source ignores the rule, even an unknown one.
    if (count <= 1)
        return s[0];
    double v = 0.0;
    switch (rule) {
    case kCombineAdd:
    case kCombineAverage:
        for (int32_t i = 0; i < count; ++i)
            v += s[i];
        if (rule == kCombineAverage)
            v *= count == 2 ? 0.5 : count == 3 ? 0.3333333333333333 : 0.25;
        return v;
    case kCombineSubtract:
        v = s[0];
        for (int32_t i = 1; i < count; ++i)
            v -= s[i];
        return v;
    case kCombineMultiply:
        v = s[0];
        for (int32_t i = 1; i < count; ++i)
            v *= s[i];
        return v;
    // Works from the last source back, so three values mean s[0] / (s[1] / s[2]): 0.8, 0.5 and
    // 0.25 give q = 2 and then 0.4. The lower limit on each divisor rules out division by zero.
    case kCombineDivide: {
        double q = s[count - 1];
        for (int32_t i = count - 2; i >= 1; --i)
            q = s[i] / std::max(q, kPlasmaEpsilon);
        return s[0] / std::max(q, kPlasmaEpsilon);
    }
    case kCombineLargest: return *std::max_element(s, s + count);
    case kCombineSmallest: return *std::min_element(s, s + count);
    // The order of the sources matters: four of them add up to 3 * s[0] + s[1] - s[2] - 3 * s[3].
    case kCombinePairDifferences:
        for (int32_t i = 0; i < count; ++i)
            for (int32_t j = i + 1; j < count; ++j)
                v += s[i] - s[j];
        return v;
    case kCombineLength:
        for (int32_t i = 0; i < count; ++i)
            v += s[i] * s[i];
        return std::sqrt(v);
    default: return 0.0;
    }
}

void cFSFPlasma::RenderSources(cRGBABlock& work, double pixelAspect, int32_t field) {
    // Settings are read afresh on each call, because Render makes one pass per field and animated
    // values may differ between passes.
    const int32_t selection = mSourceCount->Value();
    if (selection < 0 || selection >= kMaxSources)
        return;
    const int32_t count = selection + 1;
    std::vector<cRGBAPixel> palette(kTableSize);
    // Turns both the palette and the wave tables, so it acts twice: with one ramp source, a shift
    // of s steps moves the colours by 2 * s entries.
    const double shift = mShift->Value();
    BuildPalette(palette.data(), shift, mPhase[0]->Value(), mPhase[1]->Value(), mPhase[2]->Value(), mPhase[3]->Value());
    // Zero-filled because BuildWaveTable leaves the table alone for an unknown shape; such a
    // source counts as 0.
    std::vector<double> waves(size_t(kTableSize) * count, 0.0);
    double cx[kMaxSources], cy[kMaxSources], factor[kMaxSources];
    for (int32_t j = 0; j < count; ++j) {
        BuildWaveTable(&waves[size_t(j) * kTableSize], mShape[selection][j]->Value(), shift);
        const cPathPoint2D centre = mCentre[selection][j]->Value();
        cx[j] = centre.x;
        cy[j] = centre.y;
        // The sign of the wavelength is ignored and sizes below 1 act as 1, which prevents
        // division by zero.
        factor[j] = 1.0 / std::max(std::fabs(mWavelength[selection][j]->Value()), 1.0);
    }
    const int32_t rule = mRule->Value();
    double values[kMaxSources];
    for (int32_t y = 0; y < work.Height(); ++y) {
        if ((field == 1 && y % 2 == 0) || (field == 2 && y % 2 == 1))
            continue;
        for (int32_t x = 0; x < work.Width(); ++x) {
            for (int32_t j = 0; j < count; ++j) {
                const double dy = (cy[j] - y) * pixelAspect;
                const double d = std::sqrt((cx[j] - x) * (cx[j] - x) + dy * dy) * factor[j];
                // The fraction is the position within the current wave: 32 pixels from the centre
                // at wavelength 128 give 0.25 and table entry 512. An infinite or NaN distance
                // becomes 0, as it could not be converted to an index.
                const double f = std::isfinite(d) ? d - std::floor(d) : 0.0;
                const int32_t at = std::clamp(int32_t(f * 2048.0), 0, kTableSize - 1);
                values[j] = waves[size_t(j) * kTableSize + at];
            }
            // Values outside 0 to 1 wrap round the palette: 1.25 gives 2560 and entry 512, and
            // -0.25 gives -512 and entry 1536. A value of exactly 1 therefore shares the colour of
            // 0.
            const double product = std::trunc(Combine(rule, values, count) * 2048.0);
            const int32_t entry =
                product > -2147483648.0 && product < 2147483648.0 ? PlasmaIndex(int32_t(product)) : 0;
            work.At(x, y) = palette[entry];
        }
    }
}

void cFSFPlasma::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels() ||
        source->Width() != destination->Width() || source->Height() != destination->Height())
        return;
    const int32_t w = destination->Width();
    const int32_t h = destination->Height();
    // Copied first because the final blend uses the destination as its backdrop. If no work image
    // can be allocated below, the plain picture remains.
    source->CopyRectTo(0, 0, destination, 0, 0, w, h);
    cRGBABlock* work = context.WorkImage();
    // Declared outside the branch so that a private work image lives until the blend has read it.
    std::unique_ptr<cRGBABlock> own;
    if (work == nullptr || work->Width() != w || work->Height() != h) {
        own = std::make_unique<cRGBABlock>(w, h);
        if (!own->HasPixels())
            return;
        work = own.get();
    }
    ForEachField(*this, context, [&](int32_t field) {
        RenderSources(*work, context.PixelAspect, field);
        return true;
    });
    ApplyBlendingModeSpan(work->Pixels(), destination->Pixels(), w * h, mBlendingMode->Value());
}

void cFSFPlasma::AddHandles(cMetaHudContext* context) {
    const int32_t selection = mSourceCount->Value();
    if (selection < 0 || selection >= kMaxSources)
        return;
    // Handles are tied to the parameters of the selected group, so they have to be rebuilt when
    // the selection changes.
    for (int32_t j = 0; j <= selection; ++j) {
        mPathHandles[j] = AddLabelledMetaPath(context, mCentre[selection][j],
                                              GetLocalizedText(kTextPlasmaSources[j]), kPlasmaLabelPlacement);
        mPathHandles[j]->SetEnabled(1);
        mRadiusHandles[j] = AddMetaRadius(context, mCentre[selection][j], mWavelength[selection][j]);
    }
}

cMetaHudContext* cFSFPlasma::CreateHudContext() {
    auto* context = new cMetaHudContext(this);
    // Only clears the pointers and deletes nothing; AddHandles then fills just the slots of the
    // current count.
    for (int32_t j = 0; j < kMaxSources; ++j) {
        mPathHandles[j] = nullptr;
        mRadiusHandles[j] = nullptr;
    }
    AddHandles(context);
    return context;
}

void cFSFPlasma::OnSourceCountChanged() {
    if (cMetaHudContext* context = Hud()) {
        // Every slot is emptied before AddHandles refills the first ones. Going from four sources
        // to one would otherwise leave three pointers to deleted objects, to be deleted again at
        // the next change.
        for (int32_t j = 0; j < kMaxSources; ++j) {
            if (mPathHandles[j] != nullptr)
                delete context->RemoveMetaObject(mPathHandles[j]);
            if (mRadiusHandles[j] != nullptr)
                delete context->RemoveMetaObject(mRadiusHandles[j]);
            mPathHandles[j] = nullptr;
            mRadiusHandles[j] = nullptr;
        }
        AddHandles(context);
    }
    // Stored even without a context, and as the selection, so 0 means one source.
    mHandledCount = mSourceCount->Value();
}

} // namespace nFilterStack
