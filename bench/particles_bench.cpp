// The particle effect's simulation and drawing of one 1080p frame with 100,000 living particles: a rectangle emitter
// over the whole frame with five particle types keeps 50,000 births a second alive for two seconds, each particle
// stepped twice a frame (the half-frame steps) with its curves, drag, gravity and wind, then drawn as a 4 x 4 pixel
// sprite (the built-in spot at 6.25 %) by the perspective mapper in the "Color" paint mode. No public library simulates
// and draws particles this way (births by emitter shape and rate, per-particle curves over the life, sprites mapped
// with a paint mode), so the peer is a plain loop over the same number of particles in flat arrays doing the same
// integration (move, gravity, drag, the same two steps a frame) and composing each particle as a 4 x 4 premultiplied
// "over" square of the sprite's pixels sampled at the same size: the floor of what the work can cost, not a peer, as
// it skips the curves, the births and deaths, and the mapping's sampling; the table of ratios counts it as a floor.
// Each iteration times both in turns for one frame; the reported time is ours and "vs_plain_loop_floor" is the plain
// loop's time over ours; "particles" counts the particles alive in the frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/smoke_run.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "effects/filters/filter_stack.h"
#include "effects/params/parameter_angle.h"
#include "effects/params/parameter_double.h"
#include "effects/params/parameter_point.h"
#include "effects/particles/particle_filter.h"
#include "effects/particles/particle_simulation.h"
#include "effects/values/sequence_source.h"
#include "foundation/disk_block_store.h"
#include "image/rgba_block.h"

namespace {

constexpr double kParticleFrameRate = 25.0;
constexpr int32_t kSpriteSide = 4;

// The plain loop's particles in flat arrays.
struct cPlainParticles {
    std::vector<double> x, y, vx, vy, weight;

    explicit cPlainParticles(int64_t count) {
        uint32_t state = 12345;
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return double(state >> 8) / double(1u << 24);
        };
        for (int64_t i = 0; i < count; ++i) {
            x.push_back(next() * kFrameWidth);
            y.push_back(next() * kFrameHeight);
            const double a = next() * 6.283185307179586;
            vx.push_back(std::cos(a) * 100);
            vy.push_back(-std::sin(a) * 100);
            weight.push_back(30);
        }
    }

    void StepAndDraw(cRGBABlock& frame, const cRGBAPixel* sprite, double gravity, double drag) {
        const double dt = 0.5 / kParticleFrameRate;
        for (int32_t step = 0; step < 2; ++step)
            for (size_t i = 0; i < x.size(); ++i) {
                x[i] += vx[i] * dt;
                y[i] += vy[i] * dt;
                vx[i] *= 1 - drag * dt;
                vy[i] = vy[i] * (1 - drag * dt) + weight[i] * gravity * dt;
            }
        for (size_t i = 0; i < x.size(); ++i) {
            const int32_t x0 = int32_t(std::floor(x[i])) - kSpriteSide / 2;
            const int32_t y0 = int32_t(std::floor(y[i])) - kSpriteSide / 2;
            for (int32_t sy = 0; sy < kSpriteSide; ++sy) {
                const int32_t py = y0 + sy;
                if (py < 0 || py >= frame.Height())
                    continue;
                for (int32_t sx = 0; sx < kSpriteSide; ++sx) {
                    const int32_t px = x0 + sx;
                    if (px < 0 || px >= frame.Width())
                        continue;
                    const cRGBAPixel s = sprite[sy * kSpriteSide + sx];
                    cRGBAPixel& d = frame.At(px, py);
                    const int32_t keep = 255 - s.a;
                    d.b = uint8_t(s.b + d.b * keep / 255);
                    d.g = uint8_t(s.g + d.g * keep / 255);
                    d.r = uint8_t(s.r + d.r * keep / 255);
                    d.a = uint8_t(s.a + d.a * keep / 255);
                }
            }
        }
    }
};

void BM_ParticlesFrame(benchmark::State& state) {
    const int64_t target = MeasuredOr(100000, 2000);
    const double life = 2.0;
    if (!cDiskMap::IsOpen()) {
        SetPreferredTempFolder(cWString());
        cDiskMap::Initialise(cDiskMap::kAutomaticBudget);
    }
    cStoryboard document(kFrameWidth, kFrameHeight, kParticleFrameRate, 1.0, 0, 0);
    cMultiProject* clip =
        new cMultiProject(kFrameWidth, kFrameHeight, cWString(u"Particles"), kParticleFrameRate, 1.0, 0, 0, &document);
    MakeProjectCurrent(clip->mId);
    cFilterStack stack(cWString(u"particles"));
    nFilterStack::cFSFParticles filter(&stack);
    filter.Emitters()->CreateItem(nFilterStack::eEmitterRectangle);
    const nFilterStack::cEmitterParameters e = filter.Emitters()->Emitter(0);
    e.width->SetValue(kFrameWidth);
    e.height->SetValue(kFrameHeight);
    // A rate stops at 10,000 a second: five particle types share the births.
    constexpr int32_t kTypes = 5;
    for (int32_t i = 0; i < kTypes; ++i) {
        e.types->CreateItem(0);
        const nFilterStack::cParticleTypeParameters t = e.types->Type(i);
        t.rate->SetValue(nFilterStack::cDoubleVariation{double(target) / life / kTypes, 0});
        t.life->SetValue(nFilterStack::cDoubleVariation{life, 0});
        t.curves[nFilterStack::kCurveSize]->SetValue(nFilterStack::cDoubleVariation{100.0 * kSpriteSide / 64, 0});
        t.curves[nFilterStack::kCurveFriction]->SetValue(nFilterStack::cDoubleVariation{10, 0});
        t.curves[nFilterStack::kCurveOpacity]->SetValue(nFilterStack::cDoubleVariation{100, 0});
    }
    std::unique_ptr<nFilterStack::cRenderParticle> simulation = filter.BuildSimulation();
    simulation->frameRate = kParticleFrameRate;
    int64_t frameNumber = int64_t(life * kParticleFrameRate);
    simulation->AdvanceTo(double(frameNumber) / kParticleFrameRate);

    cRGBABlock frame(kFrameWidth, kFrameHeight);
    cRGBABlock plainFrame(kFrameWidth, kFrameHeight);
    cPlainParticles plain(simulation->LivingParticles());
    cSequenceSource spot;
    std::vector<cRGBAPixel> sprite(kSpriteSide * kSpriteSide);
    if (cRGBABlock* picture = spot.GetFrame(0))
        for (int32_t sy = 0; sy < kSpriteSide; ++sy)
            for (int32_t sx = 0; sx < kSpriteSide; ++sx)
                sprite[size_t(sy * kSpriteSide + sx)] =
                    picture->At(sx * picture->Width() / kSpriteSide, sy * picture->Height() / kSpriteSide);
    const double ratio = TimeInTurns(
        state,
        [&] {
            ++frameNumber;
            simulation->AdvanceTo(double(frameNumber) / kParticleFrameRate);
            simulation->Draw(&frame, false, 0);
        },
        [&] { plain.StepAndDraw(plainFrame, sprite.data(), 9.81, 0.1); });
    state.counters["vs_plain_loop_floor"] = ratio;
    state.counters["particles"] = double(simulation->LivingParticles());
    simulation.reset();
    cMultiProject::Close(clip);
}

BENCHMARK(BM_ParticlesFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(MeasuredOr(20));

} // namespace
