// Animation keys: 1,000 parameters (100 filters of 10) with 10,000 keys each, every parameter evaluated once per
// frame, beside GSL's keyed curves (gsl_spline with an accelerator per curve: a cached interval, as our search
// hint, then the linear or the cubic Hermite piece). GSL's Steffen curve is a cubic Hermite whose tangents come from
// the neighbouring keys, the closest public counterpart of the smooth and handle modes; its tangents are computed
// when the curve is made, ours at each evaluation. "vs_gsl" is GSL's time over ours.
#include <benchmark/benchmark.h>

#include <gsl/gsl_errno.h>
#include <gsl/gsl_spline.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "effects/keys/key_list.h"

namespace {

constexpr int32_t kFilters = 100;
constexpr int32_t kParametersPerFilter = 10;
#if defined(__SANITIZE_ADDRESS__)
// The sanitized smoke run only keeps the benchmark compiling and running; the full set would take gigabytes there.
constexpr int32_t kKeys = 200;
#else
constexpr int32_t kKeys = 10000;
#endif

// Key values of parameter p at key k: a repeatable wander.
double KeyValue(int32_t p, int32_t k) {
    return std::sin(k * 0.37 + p) * 100.0 + (k % 7) * 3.0;
}

struct cKeySet {
    std::vector<cKeyList*> lists;
    std::vector<gsl_spline*> splines;
    std::vector<gsl_interp_accel*> accels;

    explicit cKeySet(uint32_t mode) {
        gsl_set_error_handler_off();
        std::vector<double> times(kKeys), values(kKeys);
        for (int32_t k = 0; k < kKeys; ++k)
            times[size_t(k)] = k;
        for (int32_t f = 0; f < kFilters; ++f) {
            cKeyList* list = CreateKeyList("bench", "bench");
            for (int32_t i = 0; i < kParametersPerFilter; ++i) {
                const int32_t p = f * kParametersPerFilter + i;
                const int32_t id = -(65536 + 256 * i + 4);
                list->CreateTrack(id, "parameter", kKeyTypeReal, cKeyArgs());
                cKeyTrack* track = list->FindTrack(id);
                for (int32_t k = 0; k < kKeys; ++k) {
                    values[size_t(k)] = KeyValue(p, k);
                    track->SetTime(k, false);
                    track->SetValue(cKeyArgs::Real(values[size_t(k)]));
                    track->currentValue.mode = mode;
                    track->AddKey();
                }
                for (cKey* key = track->firstKey; key != nullptr && mode == kInterpolationHandles; key = key->next) {
                    cKeyValue value = key->Value();
                    value.outHandle[0] = 2.0;
                    value.inHandle[0] = -1.0;
                    track->SetKeyValue(key, value);
                }
                gsl_spline* spline = gsl_spline_alloc(
                    mode == kInterpolationLinear ? gsl_interp_linear : gsl_interp_steffen, size_t(kKeys));
                gsl_spline_init(spline, times.data(), values.data(), size_t(kKeys));
                splines.push_back(spline);
                accels.push_back(gsl_interp_accel_alloc());
            }
            list->SetTime(0, true);
            lists.push_back(list);
        }
    }
    ~cKeySet() {
        for (cKeyList* list : lists)
            cKeyList::Destroy(list);
        for (gsl_spline* spline : splines)
            gsl_spline_free(spline);
        for (gsl_interp_accel* accel : accels)
            gsl_interp_accel_free(accel);
    }
    cKeySet(const cKeySet&) = delete;
    cKeySet& operator=(const cKeySet&) = delete;

    double Ours(double time) {
        double sum = 0;
        for (cKeyList* list : lists) {
            list->SetTime(time, true);
            for (cKeyTrack* track = list->firstTrack; track != nullptr; track = track->next)
                sum += track->currentValue.real;
        }
        return sum;
    }
    double Gsl(double time) {
        double sum = 0;
        for (size_t i = 0; i < splines.size(); ++i)
            sum += gsl_spline_eval(splines[i], time, accels[i]);
        return sum;
    }
};

// Frames in playback order (one frame after another) or scrubbed (a repeatable jump anywhere each frame).
double FrameTime(int64_t n, bool scrub) {
    if (!scrub)
        return double(n % (kKeys - 1)) + 0.5;
    const uint64_t mixed = uint64_t(n) * 6364136223846793005ull + 1442695040888963407ull;
    return double((mixed >> 33) % uint64_t(kKeys - 1)) + 0.25;
}

void RunKeys(benchmark::State& state, uint32_t mode, bool scrub) {
    cKeySet keys(mode);
    // Linear keys give the same curve as GSL's linear one: the largest difference of the sums over some frames.
    double largestDifference = 0;
    for (int64_t n = 0; n < 64 && mode == kInterpolationLinear; ++n)
        largestDifference =
            std::max(largestDifference, std::fabs(keys.Ours(FrameTime(n, true)) - keys.Gsl(FrameTime(n, true))));
    // GSL computes its curves' pieces when they are made; ours builds each track's search index on its first jump.
    // Both are made before the timing, by one untimed frame that lies off the timed frames' sequence.
    double sink = keys.Ours(kKeys / 2 + 0.125) + keys.Gsl(kKeys / 2 + 0.125);
    // Each side visits the frames once each in the same order; a side that met one frame twice in a row would find
    // it in the cache the second time.
    int64_t ourFrame = 0, gslFrame = 0;
    const double ratio = TimeInTurns(
        state, [&] { sink += keys.Ours(FrameTime(ourFrame++, scrub)); },
        [&] { sink += keys.Gsl(FrameTime(gslFrame++, scrub)); });
    benchmark::DoNotOptimize(sink);
    state.counters["vs_gsl"] = ratio;
    state.counters["parameters"] = double(kFilters * kParametersPerFilter);
    state.counters["keys_per_parameter"] = double(kKeys);
    if (mode == kInterpolationLinear)
        state.counters["linear_sum_difference"] = largestDifference;
}

void BM_KeyInterpolationPlaybackLinear(benchmark::State& state) {
    RunKeys(state, kInterpolationLinear, false);
}
void BM_KeyInterpolationPlaybackSmooth(benchmark::State& state) {
    RunKeys(state, kInterpolationSmooth, false);
}
void BM_KeyInterpolationPlaybackHandles(benchmark::State& state) {
    RunKeys(state, kInterpolationHandles, false);
}
void BM_KeyInterpolationScrubSmooth(benchmark::State& state) {
    RunKeys(state, kInterpolationSmooth, true);
}

} // namespace

BENCHMARK(BM_KeyInterpolationPlaybackLinear)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyInterpolationPlaybackSmooth)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyInterpolationPlaybackHandles)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyInterpolationScrubSmooth)->UseManualTime()->Unit(benchmark::kMicrosecond);
