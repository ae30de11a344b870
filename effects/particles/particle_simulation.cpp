/*
 * Simulates the particles of a set of emitters in half-frame steps and draws the living ones as
 * textured quads or outlines. AdvanceTo goes on from the state it holds or has Restart build it
 * afresh; each step moves the living particles, then gives birth to new ones through Emit and
 * Spawn. Times are in seconds and become frames only when a parameter is read; lengths are in
 * square units, so y carries the pixel aspect. One generator per emitter supplies the random
 * draws, so their order is part of the result: an added, dropped or moved draw changes what
 * follows.
 */
#include "effects/particles/particle_simulation.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

#include "effects/manipulators/meta_context.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_bool.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_enum.h"
#include "effects/params/parameter_integer.h"
#include "effects/params/parameter_point.h"
#include "foundation/parallel.h"
#include "image/perspective_map.h"

namespace nFilterStack {

namespace {

constexpr double kParticlePi = 3.14159265358979323846;
constexpr double kParticleRadians = kParticlePi / 180.0;
// Particles are allocated this many at a time and recycled through a free list.
constexpr int32_t kParticleBlock = 256;
// Slack for comparing times with the step grid, so that a time a rounding error past a grid point
// does not count as a further step.
constexpr double kStepEpsilon = 1e-7;
// Particles no larger than this (pixels on a side) are mapped on the drawing thread without the worker pool.
constexpr double kParticleInlineSide = 48;

// The one lock every particle drawing of the process holds.
std::mutex& ParticleDrawingLock() {
    static std::mutex lock;
    return lock;
}

// Takes one draw from the generator even when low and high are equal; callers that must not use
// one up test for that themselves.
double Uniform(RNG::MLCG& generator, double low, double high) {
    return low + (high - low) * generator.AsDouble();
}

// v ± w: a draw only when w is not 0.
double Vary(RNG::MLCG& generator, double value, double spread) {
    return spread != 0 ? value + Uniform(generator, -spread, spread) : value;
}

// Brings an angle in radians into the turn that starts at 0, so that it can be scaled to a table
// index: -90 degrees becomes 270. fmod keeps the sign of its argument, hence the added turn.
double WrapTurn(double angle) {
    angle = std::fmod(angle, 2 * kParticlePi);
    return angle < 0 ? angle + 2 * kParticlePi : angle;
}

// The y axis points down while angles run anticlockwise, so y is negated: a motion straight up,
// (0, -1), gives 90 degrees. No motion gives 0.
double MotionAngle(double x, double y) {
    return x == 0 && y == 0 ? 0.0 : std::atan2(-y, x);
}

} // namespace

// Reads a curve table of 1024 entries at a fraction of the particle's life, linearly between
// entries: 0.5 lands at 511.5, halfway between entries 511 and 512.
float ParticleCurve(const float* table, double fraction) {
    // Written as a negation so that a fraction that is not a number also takes the first entry.
    if (!(fraction > 0))
        return table[0];
    if (fraction >= 1)
        return table[1023];
    const float p = float(fraction * 1023);
    const int32_t i = int32_t(p);
    return table[i] + (table[i + 1] - table[i]) * (p - float(i));
}

cSequenceSource ParticleImageDefault() {
    return cSequenceSource();
}

cRenderParticle::cParticleImage::cParticleImage(const cSequenceSource& source) : mSource(source) {
    mFrameCount = std::max(0, mSource.GetFrameCount());
    mWidth = mSource.GetWidth();
    mHeight = mSource.GetHeight();
    double third = 0;
    mSource.GetHotSpot(handleX, handleY, third);
    // Every frame is kept once read: the source reads each frame afresh into one shared buffer, a copy per particle.
    mCached = mFrameCount > 0;
    if (mCached)
        mFrames.resize(size_t(mFrameCount));
}

cRenderParticle::cParticleImage::~cParticleImage() = default;

// The index is held to the existing frames, so an animation that has run past its end shows the
// last one. The frame stays the property of the image. Null means no frames or a failed read; a
// failed read leaves the slot empty and is tried again on the next call.
const cRGBABlock* cRenderParticle::cParticleImage::GetFrame(int32_t index) {
    if (mFrameCount <= 0)
        return nullptr;
    index = std::clamp(index, 0, mFrameCount - 1);
    if (!mCached)
        return mSource.GetFrame(index);
    std::unique_ptr<cRGBABlock>& slot = mFrames[size_t(index)];
    if (slot == nullptr)
        if (const cRGBABlock* frame = mSource.GetFrame(index))
            slot.reset(cRGBABlock::Clone(frame));
    return slot.get();
}

// Returns either the frame itself, when there is nothing to tint, or the image's single tint
// buffer. The next tinted call on the same image overwrites that buffer, so the result has to be
// used up before then.
const cRGBABlock* cRenderParticle::cParticleImage::GetTintedFrame(cRGBAPixel colour, double amount, int32_t index) {
    const cRGBABlock* frame = GetFrame(index);
    if (frame == nullptr || !frame->HasPixels() || colour == cRGBAPixel{})
        return frame;
    if (mTint == nullptr || mTint->Width() != frame->Width() || mTint->Height() != frame->Height())
        mTint = std::make_unique<cRGBABlock>(frame->Width(), frame->Height());
    // A buffer that got no memory is returned as it is; DrawParticle skips sources without pixels.
    if (!mTint->HasPixels())
        return mTint.get();
    cRGBAPixel table[256];
    const int32_t a = colour.a;
    // With a full colour at the whole amount only the frame's coverage matters, so one table
    // indexed by alpha replaces the mixing.
    if (a == 255 && amount == 1) {
        for (int32_t i = 0; i < 256; ++i) {
            auto shade = [i](int32_t channel) {
                // Multiplies by channel / 255 with rounding, in integers: for 128 and 200, t is
                // 25728, and (25728 + 100) / 256 gives 100.
                const int32_t t = i * channel + 128;
                return uint8_t((t + t / 256) / 256);
            };
            table[i] = {shade(colour.b), shade(colour.g), shade(colour.r), uint8_t(i)};
        }
        const int64_t count = int64_t(frame->Width()) * frame->Height();
        for (int64_t k = 0; k < count; ++k)
            mTint->Pixels()[k] = table[frame->Pixels()[k].a];
        return mTint.get();
    }
    // The straight colour, shaped by each pixel's coverage; the frame moved towards it by the amount.
    const int32_t straight[3] = {a > 0 ? colour.b * 255 / a : 0, a > 0 ? colour.g * 255 / a : 0,
                                 a > 0 ? colour.r * 255 / a : 0};
    for (int32_t i = 0; i < 256; ++i) {
        // The straight channel can come out above 255 when a colour channel exceeds its alpha, so
        // the result is limited here, unlike in the branch above.
        auto shade = [i](int32_t channel) {
            const int32_t t = 128 + i * channel;
            return uint8_t(std::min(255, (t + t / 256) / 256));
        };
        table[i] = {shade(straight[0]), shade(straight[1]), shade(straight[2]), uint8_t(i)};
    }
    // The share of the tint in 256ths, from the colour's alpha and the amount: alpha 128 at half
    // the amount gives 64, a quarter of the way. 1.0039... is 256 / 255, which lets alpha 255
    // reach the full 256.
    const int32_t h = std::clamp(int32_t(a * amount * 1.003921568627451), 0, 256);
    const int64_t count = int64_t(frame->Width()) * frame->Height();
    for (int64_t k = 0; k < count; ++k) {
        const cRGBAPixel p = frame->Pixels()[k];
        if (p == cRGBAPixel{}) {
            mTint->Pixels()[k] = p;
            continue;
        }
        // The table keeps the index as its alpha, so the mix leaves the pixel's coverage as it was
        // and moves only the colour.
        const cRGBAPixel q = table[p.a];
        auto mix = [h](uint8_t from, uint8_t to) { return uint8_t(from + (int32_t(to) - int32_t(from)) * h / 256); };
        mTint->Pixels()[k] = {mix(p.b, q.b), mix(p.g, q.g), mix(p.r, q.r), mix(p.a, q.a)};
    }
    return mTint.get();
}

// The picture is made on first use and keeps the frame rate it got then, while the animation type
// is handed over on each call and so follows a change without the frames being read again.
cRenderParticle::cParticleImage& cRenderParticle::cParticleType::Image() {
    if (image == nullptr) {
        image = std::make_unique<cParticleImage>(source);
        image->frameRate = imageRate;
    }
    image->animType = animType;
    return *image;
}

cRenderParticle::cRenderParticle() = default;

// Particles belong to the blocks, not to the emitters' lists, so they go back to the free list and
// are never deleted singly.
cRenderParticle::~cRenderParticle() {
    for (auto& emitter : mEmitters)
        ClearEmitter(*emitter);
}

// Takes over the emitter. The zero seeds are placeholders: Restart seeds the generators before the
// first step.
void cRenderParticle::AddEmitter(std::unique_ptr<cEmitter> emitter) {
    emitter->owner = this;
    emitter->generator = std::make_unique<RNG::MLCG>(0, 0);
    mEmitters.push_back(std::move(emitter));
}

void cRenderParticle::SeedGenerators() {
    // Emitter i: the seed moved by i, the second seed as the effect's seed gives it (32-bit wrap-around).
    for (size_t i = 0; i < mEmitters.size(); ++i) {
        RNG::MLCG& generator = *mEmitters[i]->generator;
        // The sums are done unsigned because signed overflow is undefined in C++. With seed 42 the
        // emitter at index 1 gets 42 + 7919 = 7961 here and 42 * 126583 + 1589 + 1 = 5318076 as
        // its second seed.
        generator.SetSeedOne(int32_t(uint32_t(seed) + uint32_t(i) * 7919u));
        generator.SetSeedTwo(int32_t(uint32_t(seed) * 126583u + 1589u + uint32_t(i)));
        generator.Reset();
    }
}

int32_t cRenderParticle::LivingParticles() const {
    int32_t count = 0;
    for (const auto& emitter : mEmitters)
        count += int32_t(emitter->particles.size());
    return count;
}

// Hands out a particle from the free list, adding a block when the list is empty. Null means the
// memory ran out; the caller then leaves the particle unborn.
cRenderParticle::cParticle* cRenderParticle::TakeParticle() {
    if (mFree == nullptr) {
        std::unique_ptr<cParticle[]> block(new (std::nothrow) cParticle[kParticleBlock]);
        if (block == nullptr)
            return nullptr;
        for (int32_t i = 0; i < kParticleBlock; ++i)
            block[i].nextFree = i + 1 < kParticleBlock ? &block[i + 1] : nullptr;
        mFree = &block[0];
        mBlocks.push_back(std::move(block));
    }
    cParticle* particle = mFree;
    // The next link is read before the particle is reset to its defaults, which wipes that link
    // too.
    mFree = particle->nextFree;
    *particle = cParticle();
    return particle;
}

// The memory stays in its block and is handed out again by the next TakeParticle, so the caller
// must drop its pointer from the emitter's list.
void cRenderParticle::FreeParticle(cParticle* particle) {
    particle->nextFree = mFree;
    mFree = particle;
}

void cRenderParticle::ClearEmitter(cEmitter& emitter) {
    for (cParticle* particle : emitter.particles)
        FreeParticle(particle);
    emitter.particles.clear();
}

// Remembers the value for the last time asked. The living particles of a step ask for the same
// moment, so gravity and wind are evaluated once for them and not once per particle. A missing
// parameter counts as 0.
double cRenderParticle::Cached(cCache& cache, cParameter* parameter, double time) {
    if (parameter == nullptr)
        return 0;
    if (cache.time != time) {
        cache.time = time;
        if (auto* real = dynamic_cast<cParameterDouble*>(parameter))
            cache.value = real->ValueAt(time * frameRate);
        else if (auto* angle = dynamic_cast<cParameterAngle*>(parameter))
            cache.value = angle->ValueAt(time * frameRate);
    }
    return cache.value;
}

// Going forward continues from the present state; an earlier time, or the first call, replays
// everything from the start, since steps cannot be undone.
void cRenderParticle::AdvanceTo(double time) {
    if (mStarted && time >= mCurrentTime) {
        // The steps lie on one grid of half frames from time 0, each step's start computed from its index, so that
        // the same steps are taken whichever times the simulation went through.
        int64_t k = int64_t(std::llround(mCurrentTime / mTimeStep));
        // A time between grid points has already used up the step that contains it. At 1.4 steps,
        // those starting at 0 and 1 are done; rounding gives 1, and the loop moves on to 2, so
        // that step 1 is not taken twice.
        while (k * mTimeStep < mCurrentTime - kStepEpsilon)
            ++k;
        // A step is taken when its start lies before the time asked for, so the state may run
        // ahead of that time by less than a step.
        while (time > k * mTimeStep + kStepEpsilon) {
            for (auto& emitter : mEmitters)
                StepEmitter(*emitter, k * mTimeStep, mTimeStep);
            ++k;
        }
        mCurrentTime = time;
        return;
    }
    Restart(time);
}

// Each emitter is run through its whole span before the next one begins. That works because
// emitters share no random draws and their particles do not act on each other.
void cRenderParticle::Restart(double time) {
    mStarted = true;
    mTimeStep = 0.5 / frameRate;
    SeedGenerators();
    for (auto& emitter : mEmitters) {
        ClearEmitter(*emitter);
        // The pre-roll moves the first step back by whole steps, rounded up. At 24 frames a second
        // a step is 1/48 second, so a pre-roll of 0.5 seconds starts 24 steps early, with negative
        // indexes when the start is 0. The epsilon keeps a quotient of 24.000000001 from becoming
        // 25.
        const int64_t first = int64_t(std::llround(startTime / mTimeStep)) -
                              int64_t(std::ceil(emitter->preRoll / mTimeStep - kStepEpsilon));
        for (int64_t k = first; time > k * mTimeStep + kStepEpsilon; ++k)
            StepEmitter(*emitter, k * mTimeStep, mTimeStep);
    }
    mCurrentTime = time;
}

// Living particles move before the births: Spawn already carries a new particle to the end of the
// step, and updating it here as well would move it twice.
void cRenderParticle::StepEmitter(cEmitter& emitter, double from, double length) {
    const cEmitterParameters& e = emitter.parameters;
    if (e.position == nullptr)
        return;
    const cPathPoint3D p0 = e.position->ValueAt(from * frameRate);
    const cPathPoint3D p1 = e.position->ValueAt((from + length) * frameRate);
    // The emitter's own travel and direction in this step are kept for the drawing, where frames
    // and gradient colours can be chosen by them.
    emitter.moveX = p1.x - p0.x;
    emitter.moveY = (p1.y - p0.y) * pixelAspect;
    emitter.moveZ = p1.z - p0.z;
    emitter.direction =
        e.orientation->ValueAt((from + length) * frameRate) + e.direction->ValueAt((from + length) * frameRate);
    std::vector<cParticle*>& list = emitter.particles;
    // Survivors are closed up in place and keep their order, which is the order they are drawn in.
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        cParticle* particle = list[i];
        if (Update(emitter, *particle, from, length))
            list[kept++] = particle;
        else
            FreeParticle(particle);
    }
    list.resize(kept);
    Emit(emitter, from, length);
    // Births drawn beneath go before the others, the newest first.
    if (!emitter.beneath.empty()) {
        list.insert(list.begin(), emitter.beneath.rbegin(), emitter.beneath.rend());
        emitter.beneath.clear();
    }
}

// Births lie at the times k / u, counted from time 0 and not from the start of the step, so a
// steady rate stays evenly spaced across steps.
void cRenderParticle::Emit(cEmitter& emitter, double from, double length) {
    const cEmitterParameters& e = emitter.parameters;
    const double to = from + length;
    // With the switch off at both ends the step is given up before any draw; otherwise the switch
    // is asked again at the moment of each birth.
    if (!e.emitting->ValueAt(from * frameRate) && !e.emitting->ValueAt(to * frameRate))
        return;
    RNG::MLCG& generator = *emitter.generator;
    for (auto& typePointer : emitter.types) {
        cParticleType& type = *typePointer;
        // Such a type gets a new particle only when none of its kind is left in the list.
        if (type.oneAtATime && std::any_of(emitter.particles.begin(), emitter.particles.end(),
                                           [&](const cParticle* p) { return p->type == &type; }))
            continue;
        auto rate = [&](double t) {
            const cDoubleVariation v = type.parameters.rate->ValueAt(t * frameRate);
            const double r = v.variation != 0 ? Uniform(generator, 0, 2 * v.variation) : 0.0;
            return (v.value + r) * e.multipliers[0]->ValueAt(t * frameRate);
        };
        // Evaluated in a statement of its own because both calls may draw, and C++ leaves the
        // order of two calls within one sum open.
        const double rateFrom = rate(from);
        // The mean of both ends, with the multiplier's percent taken out: half times a hundredth
        // is 0.005. A rate of 48 a second at 50 percent gives (2400 + 2400) * 0.005 = 24 births a
        // second.
        const double u = (rateFrom + rate(to)) * 0.005;
        if (u == 0)
            continue;
        // Rounding both ends up takes the births from the start up to, but not including, the end,
        // so at an unchanged rate neighbouring steps neither repeat nor miss one. At 24 a second
        // and steps of 1/48 second, the first step has k = 0 and the second has none.
        for (double k = std::ceil(from * u); k < std::ceil(to * u); ++k) {
            const double birth = k / u;
            if (!e.emitting->ValueAt(birth * frameRate))
                continue;
            const double bt = birth * frameRate;
            const cPathPoint3D at = e.position->ValueAt(bt);
            const double px = at.x, py = at.y * pixelAspect, pz = at.z;
            const double orientation = e.orientation->ValueAt(bt);
            const double o = orientation * kParticleRadians;
            const int32_t n = type.parameters.fixedPositions->ValueAt(bt);
            // Births go through the n fixed positions in turn. During a pre-roll k can be
            // negative, and C++ then gives a negative remainder: k = -1 with n = 5 becomes 4.
            const int64_t m = n >= 2 ? ((int64_t(k) % n) + n) % n : 0;
            double lx = 0, ly = 0, offset = orientation;
            switch (e.kind) {
            case eEmitterLine: {
                const double l = e.length->ValueAt(bt);
                // Fixed positions include both ends: five on a length of 100 lie at -50, -25, 0,
                // 25 and 50.
                const double d = n >= 2 ? l * double(m) / (n - 1) - l / 2 : Uniform(generator, -l / 2, l / 2);
                lx = d;
                break;
            }
            case eEmitterEllipse: {
                const double w = e.width->ValueAt(bt), h = e.height->ValueAt(bt);
                if (n >= 2) {
                    const double g = double(2 * float(kParticlePi)) * double(m) / (n - 1);
                    lx = std::cos(g) * w / 2;
                    ly = std::sin(g) * h / 2;
                    // The heading turns with the place on the outline, so that on a circle with
                    // direction 0 the particles fly straight outwards.
                    offset = orientation + g / kParticleRadians;
                } else {
                    const double g = Uniform(generator, 0, 2 * kParticlePi);
                    // The root spreads the births evenly over the area; a plain uniform radius
                    // would crowd them in the middle. A draw of 0.25 gives half the radius.
                    const double r = std::sqrt(Uniform(generator, 0, 1));
                    lx = r * std::cos(g) * w / 2;
                    ly = r * std::sin(g) * h / 2;
                }
                break;
            }
            case eEmitterRectangle: {
                const double w = e.width->ValueAt(bt), h = e.height->ValueAt(bt);
                if (n >= 2) {
                    // The distance travelled along the outline; each test below subtracts the side
                    // already passed. For 40 by 20 and five positions, the third has s = 60: less
                    // the bottom's 40 that leaves 20, which is the top of the right side, at (20,
                    // 10).
                    double s = 2 * (w + h) * double(m) / (n - 1);
                    // From the bottom-left corner along the bottom, up the right, back along the top, down the left.
                    if (s <= w) {
                        lx = -w / 2 + s, ly = -h / 2;
                    } else if ((s -= w) <= h) {
                        lx = w / 2, ly = -h / 2 + s;
                    } else if ((s -= h) <= w) {
                        lx = w / 2 - s, ly = h / 2;
                    } else {
                        s -= w;
                        lx = -w / 2, ly = h / 2 - std::min(s, h);
                    }
                } else {
                    lx = Uniform(generator, -w / 2, w / 2);
                    ly = Uniform(generator, -h / 2, h / 2);
                }
                break;
            }
            default:
                break;
            }
            // Local offsets have y pointing up, so they are turned by the orientation and then
            // subtracted from the downward y. At 90 degrees a local (1, 0) ends one unit above the
            // emitter.
            const double x = px + (lx * std::cos(o) - ly * std::sin(o));
            const double y = py + (-(ly * std::cos(o)) - lx * std::sin(o));
            // The remaining part of the step goes along, so that particles born at different
            // moments of one step are already spread out at its end.
            Spawn(emitter, type, birth, to - birth, x, y, pz, offset);
            if (type.oneAtATime)
                break;
        }
    }
}

// Fixes what a particle keeps for life: its own varied start values, already scaled by the
// emitter's multipliers at birth. The draws follow the order of the statements, so rearranging
// them changes the picture a seed gives.
void cRenderParticle::Spawn(cEmitter& emitter, cParticleType& type, double birth, double rest, double x, double y,
                            double z, double offset) {
    cParticle* particle = TakeParticle();
    if (particle == nullptr)
        return;
    RNG::MLCG& g = *emitter.generator;
    const cEmitterParameters& e = emitter.parameters;
    const cParticleTypeParameters& t = type.parameters;
    const double bt = birth * frameRate;
    auto multiplier = [&](int32_t i) { return e.multipliers[i]->ValueAt(bt) / 100; };
    auto curve = [&](int32_t c) { return t.curves[c]->Value(); };
    cParticle& p = *particle;
    p.type = &type;
    p.x = p.birthX = x;
    p.y = p.birthY = y;
    p.z = p.birthZ = z;
    p.birthTime = birth;
    p.age = 0;
    const cDoubleVariation life = t.life->ValueAt(bt);
    p.life = Vary(g, life.value, life.variation) * multiplier(1);
    const cDoubleVariation speed = curve(kCurveSpeed);
    // The variation may push the speed below 0; it is cut off there, as are bounce and size
    // further down, so that none of them turns round by chance.
    const double velocity = std::max(Vary(g, speed.value, speed.variation), 0.0) * multiplier(3);
    p.weight = Vary(g, curve(kCurveWeight).value, curve(kCurveWeight).variation) * multiplier(4);
    p.spin = Vary(g, curve(kCurveSpin).value, curve(kCurveSpin).variation) * multiplier(9);
    p.follow = t.follow->ValueAt(bt) / 100;
    p.random = Vary(g, curve(kCurveRandom).value, curve(kCurveRandom).variation) * multiplier(8);
    p.bounce = std::max(Vary(g, curve(kCurveBounce).value, curve(kCurveBounce).variation), 0.0) * multiplier(5);
    p.friction = Vary(g, curve(kCurveFriction).value, curve(kCurveFriction).variation) * multiplier(6);
    p.opacity = Vary(g, curve(kCurveOpacity).value, curve(kCurveOpacity).variation) * multiplier(7);
    p.size = std::max(Vary(g, curve(kCurveSize).value, curve(kCurveSize).variation), 0.0) * multiplier(2);
    p.phase = Uniform(g, 0, 1);
    // Chosen once, so that a particle keeps its gradient colour for life. The factor just below 1
    // keeps the highest draw at index 255.
    p.gradientIndex = int32_t(Uniform(g, 0, 0.99999) * 256);
    const double spread = e.spread->ValueAt(bt);
    const double spreadOffset = spread != 0 ? Uniform(g, -spread / 2, spread / 2) : 0.0;
    const double theta = (e.direction->ValueAt(bt) + spreadOffset + offset) * kParticleRadians;
    p.vx = std::cos(theta) * velocity;
    p.vy = -std::sin(theta) * velocity;
    p.vz = 0;
    if (e.onTop->Value())
        emitter.particles.push_back(particle);
    else
        emitter.beneath.push_back(particle);
    // The result is not used: a particle whose life ends within this first stretch stays in the
    // list until the next step drops it.
    Update(emitter, p, birth, rest);
}

// Moves one particle through a step and returns whether it lives on; on false StepEmitter takes it
// back. The position uses the velocity from before the step, and gravity and friction change that
// velocity only afterwards.
bool cRenderParticle::Update(cEmitter& emitter, cParticle& p, double from, double length) {
    double f = 0;
    if (p.life != 0) {
        f = p.age / p.life;
        if (f > 1)
            return false;
    }
    const cParticleType& type = *p.type;
    // Gravity and wind are taken at the middle of the step.
    const double t = from + length / 2;
    RNG::MLCG& g = *emitter.generator;
    const double amplitude = ParticleCurve(type.curves[kCurveRandom], f) * p.random / 100;
    // No draws are used up when the randomness is 0. With a curve value of 1 and a randomness of
    // 20, the speed is multiplied by something between 1 and 1.2, drawn anew in each step.
    const double u1 = amplitude != 0 ? Uniform(g, 0, amplitude) : 0.0;
    const double u2 = amplitude != 0 ? Uniform(g, 0, amplitude) : 0.0;
    // The speed curve scales the distance covered and is not worked into the velocity, so its
    // effect does not build up from step to step.
    const double m = ParticleCurve(type.curves[kCurveSpeed], f) * (1 + u1);
    double weight = ParticleCurve(type.curves[kCurveWeight], f) * p.weight * (1 + u2);
    const double drag = ParticleCurve(type.curves[kCurveFriction], f) * p.friction / 100;
    if (weight != 0)
        weight *= Cached(mGravityCache, gravity, t);
    const double x0 = p.x, y0 = p.y, z0 = p.z;
    p.x += p.vx * m * length;
    p.y += p.vy * m * length;
    p.z += p.vz * m * length;
    // Wind shifts the position directly instead of accelerating the particle, so its weight and
    // friction have no say in it.
    const double wind = Cached(mWindStrengthCache, windStrength, t) * length;
    if (wind != 0) {
        const double d = Cached(mWindDirectionCache, windDirection, t) * kParticleRadians;
        p.x += std::cos(d) * wind;
        p.y -= std::sin(d) * wind;
    }
    // The share of the emitter's own movement that is passed on: at 0.5 the particle is carried
    // along by half of it.
    if (p.follow != 0) {
        const cPathPoint3D a = emitter.parameters.position->ValueAt(t * frameRate);
        const cPathPoint3D b = emitter.parameters.position->ValueAt((t + length) * frameRate);
        p.x += p.follow * (b.x - a.x);
        p.y += p.follow * (b.y - a.y) * pixelAspect;
        p.z += p.follow * (b.z - a.z);
    }
    bool alive = true;
    if (obstacle != nullptr && (p.x != x0 || p.y != y0 || p.z != z0)) {
        double x = x0, y = y0, z = z0, dx = p.x - x0, dy = p.y - y0, dz = p.z - z0;
        alive = Collide(x, y, z, dx, dy, dz, ParticleCurve(type.curves[kCurveBounce], f) * p.bounce);
        p.x = x, p.y = y, p.z = z;
        // The travel returned by Collide contains the factors m and length, which the next step
        // applies again, so they are divided out. With m at 0 the velocity is left alone, as there
        // is nothing to divide by.
        if (m != 0) {
            p.vx = dx / (m * length);
            p.vy = dy / (m * length);
            p.vz = dz / (m * length);
        }
    }
    p.age += length;
    // Friction takes away a share per second: 50 with a curve value of 1, in a step of 1/48
    // second, leaves 1 - 0.5 / 48, about 0.99. Weight pulls towards larger y, which is down, and
    // is not slowed by this step's friction.
    p.vx *= 1 - drag * length;
    p.vy = p.vy * (1 - drag * length) + weight * length;
    p.vz *= 1 - drag * length;
    return alive && p.age < p.life;
}

// Walks the travel in small steps through the obstacle's alpha, reflecting it at each hit. The
// arguments serve both ways: start and travel go in, the place reached and the travel after the
// last bounce come out. False means that the particle started inside the obstacle and dies.
bool cRenderParticle::Collide(double& x, double& y, double& z, double& dx, double& dy, double& dz,
                              double strength) const {
    if (obstacle == nullptr || !obstacle->HasPixels())
        return true;
    const int32_t w = obstacle->Width(), h = obstacle->Height();
    auto pixelX = [&](double px) { return px * obstacleScaleX; };
    auto pixelY = [&](double py) { return py / obstacleAspect; };
    // Solid from an alpha of 128 on; anything beyond the obstacle's edges is free. The bounds are
    // tested before the conversion to integers, which would turn -0.5 into column 0.
    auto solid = [&](double px, double py) {
        const double sx = pixelX(px), sy = pixelY(py);
        if (!(sx >= 0 && sy >= 0 && sx < w && sy < h))
            return false;
        return obstacle->Pixels()[int64_t(int32_t(sy)) * w + int32_t(sx)].a >= 128;
    };
    const double px = pixelX(x), py = pixelY(y);
    const double ex = pixelX(x + dx) - px, ey = pixelY(y + dy) - py;
    // Both ends beyond the same edge: no part of the travel can touch the obstacle.
    if ((px < 0 && px + ex <= 0) || (py < 0 && py + ey <= 0) || (px >= w && px + ex >= w) || (py >= h && py + ey >= h))
        return true;
    if (solid(x, y))
        return false;
    if (dx == 0 && dy == 0)
        return true;
    const double distance = std::sqrt(dx * dx + dy * dy);
    // One step for each unit of distance, so that thin shapes are not jumped over; the limit of a
    // million bounds the work for extreme speeds.
    const int32_t n = int32_t(std::min(std::ceil(distance), 1e6));
    double sx = dx / n, sy = dy / n, sz = dz / n;
    double l = distance / n;
    double cx = x, cy = y, cz = z;
    for (int32_t i = 0; i < n; ++i) {
        const double nx = cx + sx, ny = cy + sy, nz = cz + sz;
        if (!solid(nx, ny)) {
            cx = nx, cy = ny, cz = nz;
            continue;
        }
        // The surface's slope from the alpha around the last free point, the travel reflected off it.
        const int32_t i0 = std::clamp(int32_t(pixelX(cx)), 0, w - 1), j0 = std::clamp(int32_t(pixelY(cy)), 0, h - 1);
        auto alpha = [&](int32_t di, int32_t dj) {
            const int32_t ii = std::clamp(i0 + di, 0, w - 1), jj = std::clamp(j0 + dj, 0, h - 1);
            return double(obstacle->Pixels()[int64_t(jj) * w + ii].a);
        };
        const double gx = (alpha(1, -1) + alpha(1, 0) + alpha(1, 1)) - (alpha(-1, -1) + alpha(-1, 0) + alpha(-1, 1));
        const double gy = (alpha(-1, -1) + alpha(0, -1) + alpha(1, -1)) - (alpha(-1, 1) + alpha(0, 1) + alpha(1, 1));
        const double a = gx == 0 && gy == 0 ? 0.0 : double(std::atan2(float(gy), float(gx)));
        const double b = sx == 0 && sy == 0 ? 0.0 : std::atan2(-sy, sx);
        // The slope angle a points into the solid, and the travel angle b is mirrored at the
        // surface across it. Falling straight onto a floor, both are -90 degrees: 2 * (-90 - 90) +
        // 90 = -270, which is straight up.
        const double theta = 2 * (a - kParticlePi / 2) - b;
        // The bounce in percent shortens the remaining steps and adds up over several hits: at 50,
        // two hits leave a quarter.
        l = l * strength / 100;
        const double ez = sz * l;
        sx = std::cos(theta) * l;
        sy = -(std::sin(theta) * l);
        sz = ez;
        if (!solid(cx + sx, cy + sy)) {
            cx += sx, cy += sy, cz += sz;
        } else {
            cx += 0.1 * sx, cy += 0.1 * sy, cz += 0.1 * sz;
        }
    }
    x = cx, y = cy, z = cz;
    // The last step times n, not the distance really covered, since the caller turns it into the
    // new velocity. With n = 4 and steps of 1 down, a hit on a floor at 50 percent gives steps of
    // 0.5 up and so a travel of 2 up.
    dx = n * sx, dy = n * sy, dz = n * sz;
    return true;
}

void cRenderParticle::Draw(cRGBABlock* destination, bool preview, int32_t field) {
    if (destination == nullptr || !destination->HasPixels())
        return;
    DrawParticles(destination, preview, field, nullptr);
}

void cRenderParticle::DrawOutlines(cMetaHudContext& context) {
    DrawParticles(nullptr, true, 0, &context);
}

// Serves pictures and outlines alike; exactly one of destination and outlines is set. The lock is
// held throughout because drawing fills the frame cache and the tint buffer of the images.
void cRenderParticle::DrawParticles(cRGBABlock* destination, bool preview, int32_t field, cMetaHudContext* outlines) {
    const std::lock_guard<std::mutex> hold(ParticleDrawingLock());
    cDrawRun run{this, destination, preview, field, outlines, {}};
    for (const auto& emitterPointer : mEmitters) {
        cEmitter& emitter = *emitterPointer;
        // Draws made while drawing come from a copy of the emitter's generator: drawing never changes the
        // simulation, and two drawings of one state choose alike.
        RNG::MLCG g = *emitter.generator;
        run.generator = &g;
        run.emitter = &emitter;
        const std::vector<cParticle*>& list = emitter.particles;
        size_t i = 0;
        while (i < list.size()) {
            // Runs of small particles are drawn on this thread in one go (each mapping small enough not to pay for
            // the worker pool); a large one is spread over the pool on its own.
            size_t end = i;
            while (end < list.size() && IsSmallParticle(*list[end], destination != nullptr))
                ++end;
            if (end > i) {
                run.first = i;
                run.last = end;
                RunParallelCallback(&cRenderParticle::DrawRunJob, 0, 0, &run);
                i = end;
                continue;
            }
            DrawParticle(run, *list[i]);
            ++i;
        }
    }
}

// Estimates the longer side on the destination: a picture of 100 pixels at 40 percent and scale 1
// has 40 and counts as small, at 50 percent it does not. Outlines need no mapping and are small at
// any size. A life of 0 is answered first, before the division by it.
bool cRenderParticle::IsSmallParticle(const cParticle& p, bool image) const {
    if (!image || p.life == 0)
        return true;
    cParticleType& type = *p.type;
    cParticleImage& picture = type.Image();
    const double s = ParticleCurve(type.curves[kCurveSize], p.age / p.life) * p.size / 100;
    const double side = std::max(picture.Width(), picture.Height()) * s * std::max(drawScaleX, drawScaleY);
    return side <= kParticleInlineSide;
}

// Keeps to the order of the list, so that later particles cover earlier ones.
void cRenderParticle::DrawRunJob(nOS::cParallelProcess*, int32_t, int32_t, void* user) {
    auto* run = static_cast<cDrawRun*>(user);
    const std::vector<cParticle*>& list = run->emitter->particles;
    for (size_t k = run->first; k < run->last; ++k)
        run->owner->DrawParticle(*run, *list[k]);
}

// Works out frame, corners, colour and opacity from the particle's age, then draws an outline or
// maps the picture. The tests for faint or outside particles come after the random choices, so a
// particle uses up the same draws whether or not it is seen.
void cRenderParticle::DrawParticle(cDrawRun& run, const cParticle& p) {
    cRGBABlock* destination = run.destination;
    const bool preview = run.preview;
    const int32_t field = run.field;
    cMetaHudContext* outlines = run.outlines;
    cEmitter& emitter = *run.emitter;
    RNG::MLCG& g = *run.generator;
    if (p.life == 0)
        return;
    cParticleType& type = *p.type;
    cParticleImage& image = type.Image();
    const double f = p.age / p.life;
    // At least 1, since several branches take a remainder by it.
    const int32_t c = std::max(image.FrameCount(), 1);
    const double fps = image.frameRate != 0 ? image.frameRate : frameRate;
    const double ticks = p.age * fps;
    int32_t frame = 0;
    // Spreads one turn over frames 0 to c - 1 and takes the nearest: with 9 frames, 90 degrees
    // gives 8 * 0.25 + 0.5 and so frame 2.
    auto byAngle = [&](double angle) { return int32_t(double(c - 1) * WrapTurn(angle) / (2 * kParticlePi) + 0.5) % c; };
    switch (image.animType) {
    case cParticleImage::kAnimOnce:
        // Not limited here: GetFrame holds the index at the last frame.
        frame = int32_t(ticks);
        break;
    case cParticleImage::kAnimLoop:
        frame = int32_t(ticks) % c;
        break;
    case cParticleImage::kAnimLoopRandomStart:
        frame = int32_t(c * p.phase + ticks) % c;
        break;
    case cParticleImage::kAnimPingPong: {
        // Odd passes run backwards, and the end frames show twice: with 4 frames the order is 0 1
        // 2 3 3 2 1 0. At 5 ticks q is 1 and r is 1, giving frame 2.
        const int32_t q = int32_t(ticks / c);
        const double r = ticks - double(q) * c;
        frame = q % 2 == 0 ? int32_t(r) : int32_t(c - 1 - r);
        break;
    }
    case cParticleImage::kAnimRandomEachDraw:
        frame = std::min(int32_t(Uniform(g, 0, 1) * c), c - 1);
        break;
    case cParticleImage::kAnimRandomFixed:
        frame = std::min(int32_t(c * p.phase), c - 1);
        break;
    case cParticleImage::kAnimOverLife:
        frame = int32_t((c - 1) * std::clamp(f, 0.0, 1.0));
        break;
    case cParticleImage::kAnimMotion:
        frame = byAngle(MotionAngle(p.vx, p.vy));
        break;
    case cParticleImage::kAnimEmitterMotion:
        frame = byAngle(MotionAngle(emitter.moveX, emitter.moveY));
        break;
    case cParticleImage::kAnimEmitterDirection:
        frame = byAngle(emitter.direction * kParticleRadians);
        break;
    default:
        frame = 0;
        break;
    }
    if (image.FrameCount() <= 1)
        frame = 0;
    double o = ParticleCurve(type.curves[kCurveOpacity], f) * p.opacity / 100;
    const double s = ParticleCurve(type.curves[kCurveSize], f) * p.size / 100;
    // The spin is an angle looked up for the present age, not a turn added up over the steps: 90
    // at a curve value of 0.5 stands at 45 degrees.
    double rho = ParticleCurve(type.curves[kCurveSpin], f) * p.spin * kParticleRadians;
    if (type.parameters.align != nullptr && type.parameters.align->Value())
        rho += MotionAngle(p.vx, p.vy);
    const double w = image.Width() * s, h = image.Height() * s;
    const double hx = image.handleX * s, hy = image.handleY * s;
    // Corners relative to the handle, so that the picture turns about it and the handle lies on
    // the particle's position.
    const double local[4][2] = {{-hx, -hy}, {w - hx, -hy}, {w - hx, h - hy}, {-hx, h - hy}};
    cPoint2D quad[4];
    const double cr = std::cos(rho), sr = std::sin(rho);
    for (int32_t k = 0; k < 4; ++k) {
        const double lx = local[k][0], ly = local[k][1];
        // Turns anticlockwise on a downward y axis, then goes from square units back to the
        // destination's pixels, which is why only y is divided by the pixel aspect.
        quad[k] =
            cPoint2D((p.x + lx * cr + ly * sr) * drawScaleX, (p.y + ly * cr - lx * sr) * drawScaleY / pixelAspect);
    }
    cRGBAPixel colour = type.tint;
    double amount = 1;
    if (type.colourMode == 2) {
        int32_t j = 0;
        switch (type.gradientMode) {
        case kGradientAlongLife:
            j = int32_t(std::clamp(f, 0.0, 1.0) * 255);
            break;
        case kGradientRandomFixed:
            j = p.gradientIndex;
            break;
        case kGradientRandomEachDraw:
            // The factor just below 256 gives the last entry its share and still keeps a draw of 1
            // at index 255.
            j = int32_t(Uniform(g, 0, 1) * 255.9999);
            break;
        case kGradientMotion:
            j = int32_t(WrapTurn(MotionAngle(p.vx, p.vy)) * 255 / (2 * kParticlePi) + 0.5);
            break;
        case kGradientEmitterMotion:
            j = int32_t(WrapTurn(MotionAngle(emitter.moveX, emitter.moveY)) * 255 / (2 * kParticlePi) + 0.5);
            break;
        case kGradientEmitterDirection:
            j = int32_t(WrapTurn(emitter.direction * kParticleRadians) * 255 / (2 * kParticlePi) + 0.5);
            break;
        default:
            break;
        }
        colour = type.gradient[std::clamp(j, 0, 255)];
        amount = type.gradientAmount;
    }
    // Also skips an opacity that is not a number, as the comparison is negated.
    if (!(o > 1.0 / 255))
        return;
    o = std::min(o, 1.0);
    if (outlines != nullptr) {
        cRGBAPixel line = colour;
        if (line.a != 0) {
            // The colour is divided by its alpha first, because the particle's opacity takes that
            // alpha's place and is multiplied in again below. At half opacity the alpha is 127,
            // and a full red channel comes out as 127.
            line = {uint8_t(line.b * 255 / line.a), uint8_t(line.g * 255 / line.a), uint8_t(line.r * 255 / line.a),
                    line.a};
        }
        line.a = uint8_t(o * 255);
        const uint32_t argb = uint32_t(line.a) << 24 | uint32_t(line.r * line.a / 255) << 16 |
                              uint32_t(line.g * line.a / 255) << 8 | uint32_t(line.b * line.a / 255);
        const cHudStyle style(argb);
        for (int32_t k = 0; k < 4; ++k)
            outlines->DrawLine(quad[k], quad[(k + 1) % 4], style);
        return;
    }
    // Each entry asks whether some corner is on the inner side of one edge. A quad is skipped only
    // when all four corners lie beyond the same edge, so a large one that covers the picture with
    // its corners outside is still drawn.
    bool reaches[4] = {false, false, false, false};
    for (const cPoint2D& q : quad) {
        reaches[0] = reaches[0] || q.y >= 0;
        reaches[1] = reaches[1] || q.x >= 0;
        reaches[2] = reaches[2] || q.x <= destination->Width();
        reaches[3] = reaches[3] || q.y <= destination->Height();
    }
    if (!(reaches[0] && reaches[1] && reaches[2] && reaches[3]))
        return;
    const cRGBABlock* source =
        type.colourMode == 0 ? image.GetFrame(frame) : image.GetTintedFrame(colour, amount, frame);
    if (source == nullptr || !source->HasPixels())
        return;
    const bool antialias = type.antialias && !preview;
    // Constructing the mapper does the drawing; the object is not used afterwards. The opacity
    // goes in as 256ths, with 256 for full, and a preview maps without antialiasing.
    nImage8::cPerspectiveWrappingPixel mapper(source, destination, quad[0], quad[1], quad[2], quad[3],
                                              antialias ? 1 : 0, field, type.paintMode, int32_t(o * 256), false);
}

} // namespace nFilterStack
