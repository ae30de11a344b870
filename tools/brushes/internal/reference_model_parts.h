#pragma once
// Test support: the pieces the brushes' reference models share, written out plainly: the spaced walk of the dabs, the
// dab mask remade at the size factor's steps, and how a weight of 255 moves a pixel toward a colour or erases it.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "effects/values/profile.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "tools/brushes/brush_template.h"
#include "tools/framework/connection.h"
#include "tools/framework/dab_mask.h"

namespace nBrushReference {

struct cMaskDeleter {
    void operator()(cMask16Block* mask) const { delete mask; }
};
using tMaskHolder = std::unique_ptr<cMask16Block, cMaskDeleter>;

// The size curve's factor at a sample.
inline double SizeAt(const cBrushParams& p, const cPenEvent& s) {
    return p.ConSize->Evaluate(s);
}

// The path from one dab to the next at a sample: the spacing times the size factor, at least a pixel; a pixel with
// the spacing off.
inline double StepAt(const cBrushParams& p, const cPenEvent& s) {
    return p.StepOn != 0 ? std::max(1.0, SizeAt(p, s) * p.spacing) : 1.0;
}

// The spaced walk along the samples: dab(sample, first) at the first sample, then at every step of path, the path
// left over carried from one pair of samples to the next.
template <class tDab> void WalkSpaced(const cBrushParams& p, const std::vector<cPenEvent>& samples, tDab dab) {
    dab(samples[0], true);
    double carried = StepAt(p, samples[0]);
    for (size_t k = 1; k < samples.size(); ++k) {
        const cPenEvent& a = samples[k - 1];
        const cPenEvent& b = samples[k];
        const double d = std::hypot(b.x - a.x, b.y - a.y);
        double c = carried;
        while (d != 0.0 && c <= d) {
            cPenEvent s;
            cPenEvent::Interpolate(s, a, b, c / d);
            dab(s, false);
            c += StepAt(p, s);
        }
        carried = c - d;
    }
}

// The template's dab mask at a size factor, remade only when the factor's 1/256 step changes, as the brush's cache
// is: the profile at the power squared, the radius times the factor, the aspect ratio and the turn given.
class cDabMaskCache {
public:
    const cMask16Block* At(const cBrushParams& p, double size, double ratio = 1.0, double turn = 0.0) {
        if (!mMask || int64_t(size * 256.0) != int64_t(mFactor * 256.0)) {
            mFactor = size;
            const double peak = p.Power * 0.01;
            mMask.reset(MakeRotatedDabMaskForClip(*p.profile, peak * peak, size * p.Radius, ratio, turn));
        }
        return mMask.get();
    }

private:
    tMaskHolder mMask;
    double mFactor = 0.0;
};

// The pixel moved from `from` toward `to` by the weight w of 255, each channel rounded.
inline cRGBAPixel Mixed(cRGBAPixel from, cRGBAPixel to, int32_t w) {
    auto mix = [w](uint8_t f, uint8_t t) { return uint8_t(std::lround(f + (t - f) * w / 255.0)); };
    return cRGBAPixel{mix(from.b, to.b), mix(from.g, to.g), mix(from.r, to.r), mix(from.a, to.a)};
}

// What the erase mode leaves of a pixel where the table gives t: every channel scaled by (255 - t) / 255.
inline cRGBAPixel Kept(cRGBAPixel p, int32_t t) {
    auto keep = [t](uint8_t v) { return uint8_t(std::lround(v * (255 - t) / 255.0)); };
    return cRGBAPixel{keep(p.b), keep(p.g), keep(p.r), keep(p.a)};
}

} // namespace nBrushReference
