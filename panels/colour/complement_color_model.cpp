#include "panels/colour/complement_color_model.h"

#include <algorithm>

#include "foundation/config_file.h"
#include "foundation/wide_string.h"

namespace {

constexpr const char16_t* kComplementSection = u"Palette-ChromaticWheel";
constexpr const char16_t* kModelKey = u"ComplementColorModel";
constexpr const char16_t* kCountKey = u"ComplementColorOffsetCount";
// The offsets grow from this capacity; no model has more than three, so a stored count beyond it is not read on.
constexpr int32_t kMaxStoredOffsets = 16;

struct cModelRow {
    int32_t count;
    double offsets[3];
    cComplementColorModel::cOffsetRange ranges[3];
};

constexpr cModelRow kModels[kComplementColorModelCount] = {
    {0, {}, {}},
    {1, {0.5}, {{0.5, 0.5}}},
    {2, {0.4, 0.6}, {{0.25, 0.49}, {0.51, 0.75}}},
    {2, {0.1, 0.9}, {{0.01, 0.25}, {0.75, 0.99}}},
    {3, {0.1, 0.5, 0.9}, {{0.01, 0.25}, {0.5, 0.5}, {0.75, 0.99}}},
};

// Brings m into [a, b]; the order of the comparisons keeps a value that is not a number out (it becomes b).
double MirrorClamp(double m, const cComplementColorModel::cOffsetRange& range) {
    return m < range.min ? range.min : std::min(range.max, m);
}

bool HasPair(int32_t model) {
    return model >= 2 && model <= 4;
}

cWString OffsetKey(int32_t index) {
    return cWString::Format(u"ComplementColorOffset%d", index);
}

} // namespace

cComplementColorModel::cComplementColorModel(int32_t model) {
    mOffsets.reserve(kMaxStoredOffsets);
    mRanges.reserve(kMaxStoredOffsets);
    mModel = model >= 0 && model < kComplementColorModelCount ? model : 0;
    const cModelRow& row = kModels[mModel];
    mOffsets.assign(row.offsets, row.offsets + row.count);
    mRanges.assign(row.ranges, row.ranges + row.count);
}

int32_t cComplementColorModel::PairPartner() const {
    switch (mModel) {
    case 2:
    case 3:
        return 1;
    case 4:
        return 2;
    default:
        return 0;
    }
}

void cComplementColorModel::SetOffset(int32_t index, double x) {
    const int32_t p = PairPartner();
    if (p == 0 || (mModel == 4 && index == 1))
        return;
    const cOffsetRange& r0 = mRanges[0];
    const cOffsetRange& rp = mRanges[size_t(p)];
    double& o0 = mOffsets[0];
    double& op = mOffsets[size_t(p)];
    if (r0.min <= x && x <= r0.max) {
        o0 = x;
        op = MirrorClamp(0.5 - x + 0.5, rp);
    } else if (rp.min <= x && x <= rp.max) {
        op = x;
        o0 = MirrorClamp(0.5 - (x - 0.5), r0);
    } else if (x < r0.min) {
        o0 = r0.min;
        op = MirrorClamp(0.5 - r0.min + 0.5, rp);
    } else {
        op = x < rp.min ? rp.min : std::min(rp.max, x);
        o0 = MirrorClamp(0.5 - (op - 0.5), r0);
    }
}

void cComplementColorModel::ChangeModel(int32_t model) {
    cComplementColorModel fresh(model);
    if (HasPair(mModel) && HasPair(fresh.mModel)) {
        const double o0 = mOffsets[0];
        // The old pair's partner: offset 1 of models 2 and 3, offset 2 of model 4.
        const double o1 = mOffsets[size_t(PairPartner())];
        const int32_t partnerIndex = fresh.mModel == 4 ? 2 : 1;
        // Between the pair near the opposite hue (model 2) and a pair near the current hue (models 3 and 4) the
        // offsets are reflected through the quarter turn; between models 3 and 4 they are kept.
        if ((mModel == 2) == (fresh.mModel == 2)) {
            fresh.SetOffset(0, o0);
            fresh.SetOffset(partnerIndex, o1);
        } else {
            fresh.SetOffset(0, 0.5 - o0);
            fresh.SetOffset(partnerIndex, 1.5 - o1);
        }
    }
    mModel = fresh.mModel;
    mOffsets = fresh.mOffsets;
    mRanges = fresh.mRanges;
}

void cComplementColorModel::LoadSettings(const cConfigFileInterface& file) {
    ChangeModel(file.GetInt(kComplementSection, kModelKey, 0));
    const int32_t count = std::min(file.GetInt(kComplementSection, kCountKey, 0), kMaxStoredOffsets);
    for (int32_t i = 0; i < count; ++i) {
        // An index the model does not have defaults to offset 0, which leaves the pair where it is.
        const double current = GetOffsetCount() > 0 ? mOffsets[size_t(i < GetOffsetCount() ? i : 0)] : 0.0;
        const cWString text = file.GetString(kComplementSection, OffsetKey(i), cWString::Format(u"%lf", current));
        SetOffset(i, text.ToDouble());
    }
}

void cComplementColorModel::SaveSettings(cConfigFileInterface& file) const {
    file.SetString(kComplementSection, kModelKey, cWString::Format(u"%d", mModel));
    file.SetString(kComplementSection, kCountKey, cWString::Format(u"%d", GetOffsetCount()));
    for (int32_t i = 0; i < GetOffsetCount(); ++i)
        file.SetString(kComplementSection, OffsetKey(i), cWString::Format(u"%lf", mOffsets[size_t(i)]));
}
