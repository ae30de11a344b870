#pragma once
// The pixel tracking engine: a reference patch of a clip's image followed from frame to frame by an exhaustive search
// inside a search window (the candidates scored by their differences from the patch: first by their first rows, then
// the one whose first row differs least in full, then the rest, each abandoned once a row pushes it past the best
// score any worker has seen), an optional sub-pixel refinement, and a refresh of the patch after each match. A
// tracking run walks a frame range of the current clip (both fields of an interlaced clip) and writes the positions
// as Position keys of a key-framer path. The searches spread their rows over the worker pool; the run itself is modal
// on the user-interface thread.
#include <cstdint>
#include <memory>

class cRGBABlock;
class cKeyFramerPath;

// The settings of one run, in image pixels of the current clip.
struct cPixelTrackerSettings {
    double refX = 100.0, refY = 100.0; // centre of the reference patch in the first tracked frame
    double refW = 20.0, refH = 20.0;   // size of the patch (integer parts used)
    double trackW = 40.0, trackH = 40.0; // size of the search window in candidate positions
    int32_t subPixel = 1;  // 1, 2, 4, ... 64: the sub-pixel grid
    int32_t channel = 0;   // channel mode 0 to 6
    int32_t reference = 0; // 0: the patch is taken once; 1: refreshed after every match
};

// The largest double stands for a placement that cannot win.
inline constexpr double kRejectedScore = 1.7976931348623157e308;

// Moves every byte of the template toward the image's one-pixel box averages centred at (x0 + j + 0.5, y0 + i + 0.5)
// by the weight (1: a copy), truncating.
void SampleTrackerTemplate(const cRGBABlock& image, cRGBABlock& templ, double x0, double y0, double weight);
// The score of the template with its top-left corner at (left, top) of the image: the channel mode's differences
// summed row by row, stopping after the row that passes the bound; a placement cut by more than half on a side
// (or with less than half visible) is rejected, a partly cut one scaled up by the hidden share.
double TemplateDifference(const cRGBABlock& image, const cRGBABlock& templ, int32_t left, int32_t top, int32_t mode,
                          double bound);
// The score with the image sampled by one-pixel box averages centred at (left + j, top + i); in mode 0 the root of a
// third of the colour-only sum.
double TemplateDifferenceSubPixel(const cRGBABlock& image, const cRGBABlock& templ, double left, double top,
                                  int32_t mode, double bound);

class cPixelTracker {
public:
    // The reference patch is copied from the image around the centre.
    cPixelTracker(const cRGBABlock& first, double x, double y, int32_t templateWidth, int32_t templateHeight,
                  int32_t searchWidth, int32_t searchHeight);
    ~cPixelTracker();
    cPixelTracker(const cPixelTracker&) = delete;
    cPixelTracker& operator=(const cPixelTracker&) = delete;

    // Moves the centre to the best match in the image (ties keep the unmoved placement, then the first in scan
    // order); always true.
    bool Match(const cRGBABlock& image, int32_t subPixel, int32_t channel, int32_t reference);

    double x = 0, y = 0;
    int32_t templateWidth = 0, templateHeight = 0;
    int32_t searchWidth = 1, searchHeight = 1;
    std::unique_ptr<cRGBABlock> reference;
};

// What the run shows as it works; the panel installs it. Null members do nothing.
struct cTrackRunHooks {
    // The preview of the patch at the centre, from the image.
    void (*preview)(double x, double y, int32_t w, int32_t h, const cRGBABlock* image) = nullptr;
};
void SetTrackRunHooks(const cTrackRunHooks& hooks);

// The current clip's display buffer holding the tracked image of the frame: 1 the current layer, 2 the clip
// composed over its background, else the layer of that id (the current layer when there is none). Null without a
// clip.
cRGBABlock* GetTrackFrameImage(int32_t source, int32_t frame);
// Tracks over first .. last (direction 0 forward, 1 backward) and writes Position keys on the path: one per frame,
// two (at f and f + 0.5) on an interlaced clip. Stops early, keeping its keys, when the user stops the progress.
void TrackRange(cKeyFramerPath* path, const cPixelTrackerSettings& settings, int32_t direction, int32_t source,
                int32_t first, int32_t last);
