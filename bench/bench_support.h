#pragma once
// Shared pieces of the benchmarks: the clock that times ours and the peer in the same loop, and a libswscale context
// for scaling BGRA frames.
#include <chrono>
#include <cstdint>

extern "C" {
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

using tClock = std::chrono::steady_clock;

// Seconds from start until now.
inline double Since(tClock::time_point start) {
    return std::chrono::duration<double>(tClock::now() - start).count();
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
