#pragma once
// The auto-paint renderer: replays an animated stroke through the tool of a paint context. A sampler tells, for any
// time, where the pen is, whether it is down and the values of up to four pen channels; the key times of a span track
// mark where the stroke's spans begin and end. Render feeds the tool begin-stroke, segment, dab and end-stroke calls
// so that it paints the stroke as it would have been drawn up to the given time. The renderer owns nothing it is
// given. Runs on the calling thread; the render context's abort flag is read before every span and frame step.
#include <cstdint>
#include <functional>

class cFilterRenderContext;
class cKeyList;
class cPaintContext;
class cRGBABlock;
struct cPenEvent;

namespace nFilterStack {
class cFSFAutoPaint;
}

// One sample of the stroke. Channels 0 to 3 go to the pen event's value channels that pressure curves read as
// pressure, tilt, azimuth and the finger wheel.
struct cAutoPaintSample {
    struct cChannel {
        uint8_t present = 0;
        double value = 0.0;
    };
    cChannel channels[4];
    uint8_t penDown = 0;
    // Pixels the pen position wanders at random (the path position never does).
    double jitter = 0.0;
    double pathX = 0.0, pathY = 0.0;
    double penX = 0.0, penY = 0.0;
};

using tAutoPaintSampler = std::function<cAutoPaintSample(double time)>;

// Paint modes.
inline constexpr int32_t kAutoPaintUpToNow = 0;
inline constexpr int32_t kAutoPaintTrail = 1;
inline constexpr int32_t kAutoPaintWhole = 2;
inline constexpr int32_t kAutoPaintSingleDab = 3;
inline constexpr int32_t kAutoPaintTyping = 4; // mode 0 while the text tool is current

class cRenderAutoPaint {
public:
    cRenderAutoPaint(cFilterRenderContext& render, cPaintContext& paint, tAutoPaintSampler sampler, cKeyList* keys,
                     int32_t spanTrack, int32_t pathTrack, int32_t mode, int32_t seed);
    virtual ~cRenderAutoPaint();
    cRenderAutoPaint(const cRenderAutoPaint&) = delete;
    cRenderAutoPaint& operator=(const cRenderAutoPaint&) = delete;

    // Paints the stroke up to time a; in the trail mode only the last b frames of it.
    void Render(double a, double b);

    // The pen event of a sample: a cleared event with the position and the four channels.
    static cPenEvent EventOf(const cAutoPaintSample& sample);

private:
    cAutoPaintSample Sample(double t);
    void DrawSpan(double t0, double t1, cAutoPaintSample s0, const cAutoPaintSample& s1, bool first);
    void Subdivide(double t0, double t1, const cAutoPaintSample& s0, const cAutoPaintSample& s1, bool first);
    bool Aborted() const;

    cFilterRenderContext& mRender;
    cPaintContext& mPaint;
    tAutoPaintSampler mSampler;
    cKeyList* mKeys;
    int32_t mSpanTrack;
    int32_t mPathTrack;
    int32_t mMode;
    int32_t mSeed;
};

// The sample of the auto-paint filter at a time, from its stroke settings.
cAutoPaintSample AutoPaintFilterSample(nFilterStack::cFSFAutoPaint& filter, double time);
// The auto-paint filter's render through the main paint context: the context's images are borrowed for the passes
// (one per field) and restored afterwards; the image gets the painted work image. Nothing happens while the context
// has no images.
void RenderAutoPaintFilter(nFilterStack::cFSFAutoPaint& filter, cRGBABlock* image, cFilterRenderContext& context);
// Gives the filter its renderer; called once at start-up.
void InstallAutoPaintRenderer();
