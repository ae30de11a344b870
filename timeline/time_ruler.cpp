/*
 * Picks tick and label spacings for a frame rate and zoom, then paints the ruler into an image the
 * caller supplies. Step lists are built on first use from a constant table and shared read-only
 * afterwards. Drawing takes the rate's list, chooses one spacing for ticks and a wider one for
 * labels, and walks from tick to tick rather than frame to frame. The current frame's label extent
 * is measured before the walk so that other labels can give way to it.
 */
#include "timeline/time_ruler.h"

#include <algorithm>
#include <cmath>

#include "foundation/time_code.h"
#include "gui/color_scheme.h"
#include "gui/interface_scale.h"
#include "image/draw_on_image.h"
#include "image/rgba_block.h"

namespace {

// Scheme colours of the ruler.
constexpr int32_t kRulerZeroLine = 20;
constexpr int32_t kRulerLabel = 17;
constexpr int32_t kRulerTick = 16;

// The run lengths in seconds offered after the small steps.
constexpr int32_t kSecondRuns[] = {1,    2,    5,     10,    20,    30,     60,     120,    300,     600,    1200,
                                   3000, 6000, 12000, 30000, 60000, 120000, 300000, 600000, 1200000, 3000000};

struct cTickStepList {
    double below; // the list serves rates below this (and at or above the previous list's bound)
    int32_t small[5];
    int32_t smallCount;
    // Frames per second-run, a whole number near the band's rates: 29.97 falls in the band below
    // 31 and counts 30 frames to a second.
    int32_t multiplier;
};

// Must stay sorted by bound, since the lookup takes the first match. Position 1 also serves as the
// fallback, so inserting a row before it changes the steps for high rates.
constexpr cTickStepList kTickStepLists[] = {
    {7, {1, 2}, 2, 6},          {11, {1, 2, 5}, 3, 10},         {13, {1, 2, 6}, 3, 12},
    {16, {1, 2, 5}, 3, 15},     {25, {1, 2, 6, 12}, 4, 24},     {26, {1, 2, 5}, 3, 25},
    {31, {1, 2, 5, 10}, 4, 30}, {51, {1, 2, 5, 10, 25}, 5, 50}, {61, {1, 2, 5, 10, 20}, 5, 60},
};
constexpr int32_t kListCount = int32_t(sizeof(kTickStepLists) / sizeof(kTickStepLists[0]));

// The nine lists, made once (thread-safe static initialisation) and freed at exit; the tenth entry serves rates of
// 61 and above with the list of 7 to 11.
struct cTickSteps {
    cValueArray<int32_t> lists[kListCount];
    cTickSteps() {
        for (int32_t k = 0; k < kListCount; ++k) {
            const cTickStepList& list = kTickStepLists[k];
            for (int32_t i = 0; i < list.smallCount; ++i)
                lists[k].Append(list.small[i]);
            for (int32_t seconds : kSecondRuns)
                lists[k].Append(int32_t(std::min<int64_t>(int64_t(seconds) * list.multiplier, INT32_MAX)));
        }
    }
};

const cTickSteps& TickStepLists() {
    static const cTickSteps steps;
    return steps;
}

// Relies on ascending steps. When none is large enough the longest one is returned, and an empty
// list gives 1, so callers can use the result as a divisor.
int32_t FirstStepAtLeast(const cValueArray<int32_t>& steps, double least) {
    for (int32_t i = 0; i < steps.Count(); ++i)
        if (double(steps[i]) >= least)
            return steps[i];
    return steps.Count() > 0 ? steps[steps.Count() - 1] : 1;
}

void FillColumns(cRGBABlock& image, int32_t x, int32_t width, int32_t top, int32_t bottom, uint32_t colour) {
    const cRGBAPixel pixel = ArgbPixel(colour);
    image.FillRect(x, top, x + width - 1, bottom, &pixel);
}

} // namespace

const cValueArray<int32_t>& GetTickSteps(double rate) {
    const cTickSteps& steps = TickStepLists();
    // Written as a negation so that a NaN rate also takes the fallback list.
    if (!(rate < 61.0))
        return steps.lists[1];
    for (int32_t k = 0; k < kListCount; ++k)
        if (rate < kTickStepLists[k].below)
            return steps.lists[k];
    return steps.lists[1];
}

void DrawTimeRuler(cRGBABlock& image, double firstFrame, int32_t height, double frameWidth, int32_t currentFrame,
                   double rate, int32_t startFrame) {
    // The negated comparison rejects a NaN width along with zero and negative ones; the width is a
    // divisor below.
    if (!image.HasPixels() || !(frameWidth > 0.0) || !std::isfinite(firstFrame) || height <= 0)
        return;
    const int32_t u = UiScale(1);
    const bool timeCode = GetFrameDisplayMode() == 1;
    const cValueArray<int32_t>& steps = GetTickSteps(rate);
    // Example at 24 frames a second and 10 pixels a frame: 80 / 10 asks for at least 8 frames, so
    // labels stand every 12, while 3 / 10 rounds up to a tick on every frame.
    const int32_t labelStep = FirstStepAtLeast(steps, std::ceil((timeCode ? 90.0 : 80.0) / frameWidth));
    const int32_t tickStep = FirstStepAtLeast(steps, std::ceil(3.0 / frameWidth));
    const int32_t bottom = std::min(height, image.Height()) - 1;
    // The clamp keeps the conversion to int32_t in range for frames far off the image.
    auto xOf = [&](int64_t frame) { return int32_t(std::clamp((double(frame) - firstFrame) * frameWidth, -1e9, 1e9)); };

    const cWString currentLabel = FormatFrame(currentFrame + startFrame, rate);
    const int32_t currentLeft = xOf(currentFrame) - 1;
    const int32_t currentRight = xOf(currentFrame) + GetTextWidth(currentLabel) + 4;
    const int32_t labelY = int32_t(height * 0.25);
    const cRGBAPixel labelColour = ArgbPixel(GetSchemeColor(kRulerLabel));
    const uint32_t tickColour = GetSchemeColor(kRulerTick);
    const uint32_t zeroColour = GetSchemeColor(kRulerZeroLine);

    // Only the frames on a tick, and the current frame, are visited.
    const int64_t first = int64_t(std::ceil(firstFrame));
    int64_t frame = first;
    // Rounds up to a multiple of the step, also for negative frames: from -2 with step 5 the
    // remainder becomes 3, so 2 is added and the walk starts at 0.
    if (frame % tickStep != 0)
        frame += tickStep - ((frame % tickStep) + tickStep) % tickStep;
    auto drawFrame = [&](int64_t i) {
        const int32_t x = xOf(i);
        if (i == 0)
            FillColumns(image, x, u, 0, bottom, zeroColour);
        if (i % labelStep == 0 || i == currentFrame) {
            const cWString label = i == currentFrame ? currentLabel : FormatFrame(int32_t(i) + startFrame, rate);
            const int32_t left = x - 1;
            const int32_t right = x + GetTextWidth(label) + 4;
            // A label that would overlap the current frame's is left out, but its tick is still
            // drawn.
            if (i == currentFrame || right <= currentLeft || left >= currentRight)
                cRGBABlock::DrawText(&image, x + u - 1 + UiScale(2), labelY, label, &labelColour);
            FillColumns(image, x, u, int32_t(height * 0.5), bottom, tickColour);
        } else {
            FillColumns(image, x, u, int32_t(height * 0.8), bottom, tickColour);
        }
    };
    bool currentDrawn = false;
    for (; xOf(frame) < image.Width(); frame += tickStep) {
        if (frame == currentFrame)
            currentDrawn = true;
        drawFrame(frame);
    }
    // A current frame lying between ticks was skipped by the walk, so it is drawn here, last.
    if (!currentDrawn && currentFrame >= first && xOf(currentFrame) < image.Width())
        drawFrame(currentFrame);
}
