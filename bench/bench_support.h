#pragma once
// Shared pieces of the benchmarks: the clock that times ours and the peer in the same loop, a libswscale context for
// scaling BGRA frames, and a frame to work on.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "bench/internal/smoke_run.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "platform/system_info.h"

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

using tClock = std::chrono::steady_clock;

// The full HD frame most rows work on; the smoke run, which only checks that every row runs, works on a sixteenth of
// it (a quarter of each side).
inline constexpr int32_t kFrameWidth = int32_t(MeasuredOr(1920, 480));
inline constexpr int32_t kFrameHeight = int32_t(MeasuredOr(1080, 270));
// An opaque white pixel as one word.
inline constexpr uint32_t kOpaqueWhite = 0xffffffffu;

// The thread count a row asking for `requested` threads runs with, on our side and the peer's: at most the processors
// this process may run on. oneTBB, and OpenCV over it, never runs more workers than that whatever it is asked, and the
// program's pool is sized the same way; a row asking for more threads than the machine gives runs as many as it gives
// on both sides, instead of ours alone running its threads in turns on fewer processors. 0 (the pool's own count)
// stays 0.
inline int32_t RowThreads(int32_t requested) {
    const int32_t usable = nPlatform::GetSystemProcessorCount();
    return requested > usable ? usable : requested;
}

// Marks the row's pair with `peer` (its "vs_<peer>" counter) as comparing speed only: the two sides cannot be made to
// do the same work, so scripts/bench's table shows the pair but does not count it as a lead. Without a peer, every
// pair of the row.
inline void MarkSpeedOnly(benchmark::State& state, const std::string& peer = std::string()) {
    state.counters[peer.empty() ? "speed_only" : "speed_only_" + peer] = 1;
}

// Marks the row as timing one kernel on one row or tile rather than an operation a user runs, on a source of the
// given kind ("opaque", "mixed" or "transparent"): scripts/bench's summary counts such pairs apart, by that kind.
inline void MarkKernel(benchmark::State& state, const char* source) {
    state.counters[std::string("kernel_") + source] = 1;
}

// Seconds from start until now.
inline double Since(tClock::time_point start) {
    return std::chrono::duration<double>(tClock::now() - start).count();
}

// Seconds from one time to another.
inline double Seconds(tClock::time_point from, tClock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// The processor time this thread has used, in seconds.
inline double ThreadSeconds() {
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A warning hook that shows nothing, for rows that run code which may warn.
inline void IgnoreWarning(const cWString&, const cWString&) {}

// Times ours and the peer once each per iteration, the one that goes first alternating from one iteration to the
// next so that neither always finds the caches as the other left them; `resetOurs` runs untimed after ours and
// `resetPeer` untimed after the peer. Each iteration's time is ours; the times of both are added to oursTotal and
// peerTotal.
template <class tOurs, class tResetOurs, class tPeer, class tResetPeer>
void TimeInTurnsWithResets(benchmark::State& state, tOurs&& ours, tResetOurs&& resetOurs, tPeer&& peer,
                           tResetPeer&& resetPeer, double& oursTotal, double& peerTotal) {
    bool oursFirst = true;
    for (auto _ : state) {
        double mine = 0.0;
        for (int turn = 0; turn < 2; ++turn) {
            const tClock::time_point start = tClock::now();
            if ((turn == 0) == oursFirst) {
                ours();
                mine = Since(start);
                resetOurs();
            } else {
                peer();
                peerTotal += Since(start);
                resetPeer();
            }
        }
        oursFirst = !oursFirst;
        oursTotal += mine;
        state.SetIterationTime(mine);
    }
}

// The same with nothing run after the peer.
template <class tOurs, class tReset, class tPeer>
void TimeInTurnsWithReset(benchmark::State& state, tOurs&& ours, tReset&& reset, tPeer&& peer, double& oursTotal,
                          double& peerTotal) {
    TimeInTurnsWithResets(
        state, ours, reset, peer, [] {}, oursTotal, peerTotal);
}

// Times ours and the peer in turns as above, with nothing between; returns the peer's total time over ours (0 when
// ours took none).
template <class tOurs, class tPeer> double TimeInTurns(benchmark::State& state, tOurs&& ours, tPeer&& peer) {
    double oursTotal = 0.0;
    double theirs = 0.0;
    TimeInTurnsWithReset(
        state, ours, [] {}, peer, oursTotal, theirs);
    return oursTotal > 0.0 ? theirs / oursTotal : 0.0;
}

// Times ours and two peers once each per iteration, the order going through all six from one iteration to the next,
// so that every side runs right after each other side equally often (within an iteration and across its start) and
// none always finds the caches, or a pool's workers, as another left them; `after` runs untimed after ours. Each
// iteration's time is ours; the times are added to totals (ours, the first peer, the second peer).
template <class tOurs, class tAfter, class tFirst, class tSecond>
void TimeThreeWaysInTurns(benchmark::State& state, tOurs&& ours, tAfter&& after, tFirst&& firstPeer,
                          tSecond&& secondPeer, double totals[3]) {
    // Each ordered pair of sides is neighbours twice inside these orders and once across their boundaries.
    static constexpr int32_t kOrders[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}, {0, 2, 1}, {2, 1, 0}, {1, 0, 2}};
    int32_t order = 0;
    for (auto _ : state) {
        for (int32_t turn = 0; turn < 3; ++turn) {
            const int32_t who = kOrders[order][turn];
            const tClock::time_point start = tClock::now();
            if (who == 0) {
                ours();
            } else if (who == 1) {
                firstPeer();
            } else {
                secondPeer();
            }
            const double seconds = Since(start);
            totals[who] += seconds;
            if (who == 0) {
                state.SetIterationTime(seconds);
                after();
            }
        }
        order = (order + 1) % 6;
    }
}

// A swscale context scaling BGRA to BGRA with the filter flags and, where the library offers it, slice threads; null
// when it cannot be made (free it with sws_freeContext).
inline SwsContext* MakeBgraSwsContext(int32_t sourceWidth, int32_t sourceHeight, int32_t width, int32_t height,
                                      int flags, int threads) {
    SwsContext* context = sws_alloc_context();
    if (context == nullptr) {
        return nullptr;
    }
    av_opt_set_int(context, "srcw", sourceWidth, 0);
    av_opt_set_int(context, "srch", sourceHeight, 0);
    av_opt_set_int(context, "src_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(context, "dstw", width, 0);
    av_opt_set_int(context, "dsth", height, 0);
    av_opt_set_int(context, "dst_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(context, "sws_flags", flags, 0);
    av_opt_set_int(context, "threads", threads, 0);
    if (sws_init_context(context, nullptr, nullptr) < 0) {
        sws_freeContext(context);
        return nullptr;
    }
    return context;
}

// A frame of gradients with sharp translucent and transparent patches, premultiplied.
inline void FillPatchedFrame(cRGBABlock& image) {
    for (int32_t y = 0; y < image.mHeight; ++y) {
        cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < image.mWidth; ++x) {
            const int32_t patch = ((x >> 5) + (y >> 5)) % 4;
            const uint8_t a = patch == 0 ? 0 : patch == 1 ? 128 : 255;
            auto channel = [a](int32_t v) { return uint8_t((v & 255) * a / 255); };
            row[x] = cRGBAPixel{channel(x * 3), channel(y), channel(x ^ y), a};
        }
    }
}
