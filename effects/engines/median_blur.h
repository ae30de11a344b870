#pragma once
// The Median blur engine: for every pixel a statistic of the source pixels inside a disc around it (a mean, a mean of
// maxima or minima against the centre pixel, a maximum, a minimum, a colour-similarity-weighted mean, or the most
// frequent colour). Pixels outside the image are skipped, not counted.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "effects/engines/engine.h"

class cRGBABlock;

namespace nRender8 {

// A row-parallel engine: the source is its first image, the destination (same size) its second, whose rows Run
// covers in bands.
class cMedianBlur : public cRowEngine {
public:
    enum eMode : int32_t {
        kMean = 1,
        kMeanOfMaxima = 2, // mean of max(neighbour, centre)
        kMeanOfMinima = 3, // mean of min(neighbour, centre)
        kMaximum = 4,
        kMinimum = 5, // alpha raised to the largest colour minimum, so the result stays premultiplied
        kSimilarityMean = 6,
        kMostFrequent = 7,
    };

    // A negative radius counts as 0; a pixel aspect of 0 or less (the crazy-blur script command passes 0) as 1.
    cMedianBlur(const cRGBABlock* source, cRGBABlock* destination, int32_t radius, int32_t mode, int32_t field,
                double pixelAspect);

    void Run() override { RunOverTargetRows(); }
    // Rows first .. last of the destination that the field selector admits.
    void ProcessRange(int32_t first, int32_t last) override;

    int32_t Radius() const { return mRadius; }
    int32_t VerticalRadius() const { return mVerticalRadius; }
    // The elliptical disc of the most-frequent mode: half-width of row y - e + i at index i (2e + 1 entries).
    const std::vector<int32_t>& HalfWidths() const { return mHalfWidths; }
    // The most memory one band of the maximum and minimum may give to its running extremes (per source row, one row
    // per half-width); above it, the band works out each disc row's span extreme when it needs it.
    void SetSpanCacheLimit(size_t bytes) { mSpanCacheLimit = bytes; }
    static constexpr size_t kDefaultSpanCacheLimit = size_t(48) << 20;

private:
    void MeanRows(int32_t first, int32_t last);
    void ExtremeRows(int32_t first, int32_t last, bool maximum);
    template <bool kMaximum> void ExtremeBand(int32_t first, int32_t last);
    void DirectExtremeRows(int32_t first, int32_t last, bool maximum);
    void CentreRows(int32_t first, int32_t last);
    void MostFrequentRows(int32_t first, int32_t last);

    int32_t mRadius;
    int32_t mVerticalRadius;
    int32_t mRowCount;
    int32_t mMode;
    int32_t mField;
    double mPixelAspect;
    std::vector<int32_t> mHalfWidths;
    // Half-width of the round disc of modes 1 to 6 at row offset j, at index j + radius.
    std::vector<int32_t> mDisc;
    size_t mSpanCacheLimit = kDefaultSpanCacheLimit;
};

// Renders the statistic of the mode (see cMedianBlur) from source into destination (same size); rows the field
// selector skips, and everything for an unknown mode or unequal sizes, are left untouched.
void RenderMedianBlur(const cRGBABlock* source, cRGBABlock* destination, int32_t radius, int32_t mode, int32_t field,
                      double pixelAspect);

} // namespace nRender8
