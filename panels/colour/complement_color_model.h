#pragma once
// The complementary colour model of the chromatic wheel: which hues, relative to the current hue, the wheel marks as
// harmonising colours. A model is a short list of hue offsets (fractions of a turn added to the current hue), each
// with its allowed range. Offsets whose range holds one value are fixed; the others form a pair that stays
// mirror-symmetric about the current hue (offset 0 + offset p = 1) while the painter drags one of its markers.
//
// The models: 0 no markers; 1 the opposite hue; 2 a pair either side of the opposite hue; 3 a pair close to the
// current hue; 4 the pair of model 3 and the opposite hue. The model is kept in the settings section
// "Palette-ChromaticWheel".
#include <cstddef>
#include <cstdint>
#include <vector>

class cConfigFileInterface;

inline constexpr int32_t kComplementColorModelCount = 5;

class cComplementColorModel {
public:
    struct cOffsetRange {
        double min = 0;
        double max = 0;
    };

    // Model 0. A number outside 0 .. 4 is taken as model 0.
    explicit cComplementColorModel(int32_t model = 0);

    int32_t GetModel() const { return mModel; }
    int32_t GetOffsetCount() const { return int32_t(mOffsets.size()); }
    double GetOffset(int32_t index) const { return mOffsets[size_t(index)]; }
    const cOffsetRange& GetRange(int32_t index) const { return mRanges[size_t(index)]; }

    // Moves the adjustable pair so that the dragged offset x is honoured within the ranges, the partner mirrored
    // about the current hue. Which member of the pair takes x is decided by the ranges; the index only matters for
    // model 4, whose fixed opposite hue (index 1) cannot be moved. Models 0 and 1 have nothing to move.
    void SetOffset(int32_t index, double x);
    // Switches to another model (outside 0 .. 4: model 0), carrying the adjustable pair over when both models have
    // one: a pair near the opposite hue and a pair near the current hue map onto each other through the quarter turn.
    void ChangeModel(int32_t model);

    // Section "Palette-ChromaticWheel": the model, the offset count and every offset.
    void LoadSettings(const cConfigFileInterface& file);
    void SaveSettings(cConfigFileInterface& file) const;

private:
    // The index of the partner of offset 0 in the adjustable pair, or 0 when the model has no pair.
    int32_t PairPartner() const;

    int32_t mModel = 0;
    std::vector<double> mOffsets;
    std::vector<cOffsetRange> mRanges;
};
