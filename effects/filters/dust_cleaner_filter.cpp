/*
 * Classifies each pixel of a frame as background or solid, then overwrites the background and the
 * small solid regions with one replacement colour. The constructor builds the parameter tree, and
 * Render reads those parameters once per call. Render works in two passes over a label array: the
 * first labels every pixel from the source, the second scans the labels, floods each solid region
 * and writes to the destination. Lightness supplies the measure for the paper mode, for the paper
 * colour and the pixels alike.
 */
#include "effects/filters/dust_cleaner_filter.h"

#include <cmath>
#include <vector>

#include "config/localisation.h"
#include "effects/filters/filter_anatomy.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_color.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_group.h"
#include "effects/params/parameter_integer.h"

namespace nFilterStack {

namespace {

constexpr uint32_t kTextDustName = 11063300;
constexpr uint32_t kTextDustAlphaThreshold = 11063301;
constexpr uint32_t kTextDustSpeckSize = 11063302;
constexpr uint32_t kTextDustTolerance = 11063303;
constexpr uint32_t kTextDustMode = 11063304;
constexpr uint32_t kTextDustTransparencyGroup = 11063305;
constexpr uint32_t kTextDustPaperGroup = 11063306;
constexpr uint32_t kTextDustPaper = 11063307;
constexpr uint32_t kTextDustAlphaThresholdTip = 11063350;
constexpr uint32_t kTextDustSpeckSizeTip = 11063351;
constexpr uint32_t kTextDustToleranceTip = 11063352;
constexpr uint32_t kTextDustModeTip = 11063353;
constexpr uint32_t kTextDustPaperTip = 11063354;
constexpr int32_t kDustGroupStyle = 2;
constexpr int32_t kDustSliderStyle = 5;
// Shared default of the alpha threshold and the tolerance. Render scales both by 255, so 0.1 means
// 25.5 levels.
constexpr double kDustDefaultFraction = 0.1;
constexpr int32_t kDustDefaultSpeck = 8;
constexpr cRGBAPixel kDustWhite = {255, 255, 255, 255};

// Labels in Render's per-pixel array. A third value, 0, marks a solid pixel that a flood has
// already claimed.
constexpr uint16_t kDustBackground = 1;
constexpr uint16_t kDustUnvisited = 0xFFFF;


} // namespace

const cGUID& cFSFDustCleaner::StaticClassAUID() {
    static const cGUID id = cGUID::Parse("4717830f-431c-4b39-82df-718422cb9424");
    return id;
}

const cGUID& cFSFDustCleaner::StaticBinAUID() {
    static const cGUID id = cGUID::Parse("fd6d3c32-055a-4bb4-ab1b-14f8efe53e15");
    return id;
}

void cFSFDustCleaner::Register() {
    RegisterFilterClassAndBin<cFSFDustCleaner>(cWString(u"DustCleaner"));
}

cFSFDustCleaner::cFSFDustCleaner(cFilterStack* stack)
    : cFilter(stack, cWString(u"DustCleaner"), GetLocalizedText(kTextDustName), true) {
    // The parameters are held as raw pointers, and the defaulted destructor deletes none of them.
    // The two groups go into the mode in the order of the constants kByTransparency (0) and
    // kByPaperColour (1).
    mMode = new cParameterGroupEnum(this, GetLocalizedText(kTextDustMode), kByTransparency, 0,
                                    GetLocalizedText(kTextDustModeTip));
    AddParameter(mMode);
    mTransparencyGroup =
        new cParameterGroup(this, GetLocalizedText(kTextDustTransparencyGroup), kDustGroupStyle, cWString());
    mMode->Add(mTransparencyGroup);
    mAlphaThreshold = new cParameterBoundedDouble(this, GetLocalizedText(kTextDustAlphaThreshold),
                                                  kDustDefaultFraction, 0.0, 1.0, false, 0, kDustSliderStyle,
                                                  GetLocalizedText(kTextDustAlphaThresholdTip), cWString(), 1.0);
    mTransparencyGroup->Add(mAlphaThreshold);
    mPaperGroup = new cParameterGroup(this, GetLocalizedText(kTextDustPaperGroup), kDustGroupStyle, cWString());
    mMode->Add(mPaperGroup);
    mPaper = new cParameterColor(this, GetLocalizedText(kTextDustPaper), &kDustWhite, false, 0, 0,
                                 GetLocalizedText(kTextDustPaperTip));
    mPaperGroup->Add(mPaper);
    mTolerance = new cParameterBoundedDouble(this, GetLocalizedText(kTextDustTolerance), kDustDefaultFraction, 0.0,
                                             1.0, false, 0, kDustSliderStyle, GetLocalizedText(kTextDustToleranceTip),
                                             cWString(), 1.0);
    mPaperGroup->Add(mTolerance);
    mSpeckSize = new cParameterBoundedInteger(this, GetLocalizedText(kTextDustSpeckSize), kDustDefaultSpeck, 1, 1000,
                                              false, 0, 0, GetLocalizedText(kTextDustSpeckSizeTip), cWString());
    AddParameter(mSpeckSize);
}

cFSFDustCleaner::~cFSFDustCleaner() = default;

cFilter* cFSFDustCleaner::NewInstance() {
    // The copy shares this filter's stack but starts from the constructor's defaults, not from the
    // current settings. The result is null if memory for the object cannot be allocated.
    return new (std::nothrow) cFSFDustCleaner(Stack());
}

void cFSFDustCleaner::Reset() {
    cFilter::Reset();
    // These are the same constants the constructor uses, so a reset filter matches a new one.
    mTolerance->SetValue(kDustDefaultFraction);
    mAlphaThreshold->SetValue(kDustDefaultFraction);
    mSpeckSize->SetValue(kDustDefaultSpeck);
    mMode->SetValue(kByTransparency);
    mPaper->SetValue(kDustWhite);
}

int32_t cFSFDustCleaner::Lightness(cRGBAPixel pixel) {
    // Avoids dividing by zero below. In paper mode a fully transparent pixel therefore compares as
    // black.
    if (pixel.a == 0)
        return 0;
    int32_t r = pixel.r, g = pixel.g, b = pixel.b;
    // Colour is stored multiplied by alpha, so it is divided out first: a channel of 50 at alpha
    // 100 becomes 50 * 255 / 100 = 127.
    if (pixel.a != 255) {
        r = r * 255 / pixel.a;
        g = g * 255 / pixel.a;
        b = b * 255 / pixel.a;
    }
    return (3 * g + 2 * r + b) / 6;
}

void cFSFDustCleaner::Render(cRGBABlock* source, cRGBABlock* destination, cFilterRenderContext& context) {
    (void)context;
    if (source == nullptr || destination == nullptr || !source->HasPixels() || !destination->HasPixels())
        return;
    const int32_t width = std::min(source->Width(), destination->Width());
    const int32_t height = std::min(source->Height(), destination->Height());
    // Later steps write only replaced pixels, so the solid regions that stay must already be in
    // the destination.
    source->CopyRectTo(0, 0, destination, 0, 0, width, height);
    if (width <= 0 || height <= 0)
        return;
    const int32_t mode = mMode->Value();
    const cRGBAPixel replacement = mode == kByPaperColour ? mPaper->Value() : cRGBAPixel{0, 0, 0, 0};
    double low = 0.0;
    double high = 0.0;
    if (mode == kByPaperColour) {
        const double e = Lightness(mPaper->Value());
        // White paper with tolerance 0.1 gives 229.5 and 280.5, cut to 229 and 280. Both ends are
        // exclusive below, so lightness 230 is background and 229 is solid.
        low = std::trunc(e - 255.0 * mTolerance->Value());
        high = std::trunc(e + 255.0 * mTolerance->Value());
    }
    const double threshold = 255.0 * mAlphaThreshold->Value();
    // Widened before multiplying, so the product cannot overflow 32 bits.
    const int64_t count = int64_t(width) * height;
    std::vector<uint16_t> labels(size_t(count), kDustBackground);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const cRGBAPixel p = source->At(x, y);
            bool solid = false;
            if (mode == kByTransparency) {
                // At threshold 0 even fully transparent pixels are solid; at 1.0 only fully opaque
                // ones are.
                solid = p.a >= threshold;
            } else if (mode == kByPaperColour) {
                const int32_t l = Lightness(p);
                solid = !(low < l && l < high);
            }
            labels[size_t(int64_t(y) * width + x)] = solid ? kDustUnvisited : kDustBackground;
        }
    // Each solid region is flooded once (8-connected, with an explicit stack: a frame-sized region cannot exhaust
    // the call stack); regions of at most n pixels are specks.
    const int64_t speck = mSpeckSize->Value();
    std::vector<int64_t> pending;
    std::vector<int64_t> region;
    for (int64_t start = 0; start < count; ++start) {
        if (labels[size_t(start)] == kDustBackground) {
            destination->At(int32_t(start % width), int32_t(start / width)) = replacement;
            continue;
        }
        if (labels[size_t(start)] != kDustUnvisited)
            continue;
        region.clear();
        pending.assign(1, start);
        // Pixels are marked when pushed, not when popped. Otherwise several neighbours could push
        // the same pixel, and the region's size would be counted too high.
        labels[size_t(start)] = 0;
        while (!pending.empty()) {
            const int64_t at = pending.back();
            pending.pop_back();
            region.push_back(at);
            const int32_t x = int32_t(at % width);
            const int32_t y = int32_t(at / width);
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t nx = x + dx;
                    const int32_t ny = y + dy;
                    // The bounds are tested on x and y before the index is formed. With width 24,
                    // the left neighbour of (0, 1) would otherwise give index 23, the last pixel
                    // of the row above.
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    const int64_t next = int64_t(ny) * width + nx;
                    if (labels[size_t(next)] == kDustUnvisited) {
                        labels[size_t(next)] = 0;
                        pending.push_back(next);
                    }
                }
        }
        // The size is known only once the flood ends, which is why the region's pixels are
        // collected first. At the default of 8, a region of 8 is replaced and one of 9 keeps its
        // copied pixels.
        if (int64_t(region.size()) <= speck)
            for (int64_t at : region)
                destination->At(int32_t(at % width), int32_t(at / width)) = replacement;
    }
}

} // namespace nFilterStack
