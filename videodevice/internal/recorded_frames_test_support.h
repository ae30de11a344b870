#pragma once
// Recordings for the tests: devices whose frames are flat colours, and a consumer that keeps what it receives.

#include <linux/videodev2.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "formats/video_in_driver.h"
#include "videodevice/fake_capture_io.h"

// A frame of the format whose every pixel has the given bytes (one pixel's worth for packed formats: 4 bytes for
// Y U Y V pairs, 3 for B G R, 4 for B G R A; planar 4:2:0 takes Y, U, V).
inline cRecordedFrame FlatFrame(uint32_t fourcc, int32_t width, int32_t height, std::vector<uint8_t> unit) {
    cRecordedFrame frame;
    frame.fourcc = fourcc;
    frame.width = width;
    frame.height = height;
    const size_t bytes = RecordedImageBytes(fourcc, width, height);
    if (fourcc == V4L2_PIX_FMT_YUV420) {
        const size_t luma = size_t(width) * size_t(height);
        frame.bytes.assign(bytes, unit[0]);
        std::memset(frame.bytes.data() + luma, unit[1], (bytes - luma) / 2);
        std::memset(frame.bytes.data() + luma + (bytes - luma) / 2, unit[2], (bytes - luma) / 2);
        return frame;
    }
    frame.bytes.resize(bytes);
    for (size_t i = 0; i < bytes; ++i)
        frame.bytes[i] = unit[i % unit.size()];
    return frame;
}

inline cRecordedFormat Format(uint32_t fourcc, int32_t width, int32_t height, uint32_t numerator = 1,
                              uint32_t denominator = 30) {
    cRecordedFormat format;
    format.fourcc = fourcc;
    format.width = width;
    format.height = height;
    format.intervalNumerator = numerator;
    format.intervalDenominator = denominator;
    return format;
}

// Keeps a copy of every frame it is handed (rows of width x bytes per pixel, following the stride).
struct cFrameSink {
    std::mutex lock;
    std::vector<cVideoInFrame> frames;
    std::vector<std::vector<uint8_t>> pixels;

    static int32_t Take(const cVideoInFrame* frame, void* user) {
        auto* sink = static_cast<cFrameSink*>(user);
        std::vector<uint8_t> copy;
        const size_t row = size_t(frame->width) * size_t(frame->bytesPerPixel);
        for (int32_t y = 0; y < frame->height; ++y) {
            const uint8_t* start = frame->pixels + int64_t(y) * frame->stride;
            copy.insert(copy.end(), start, start + row);
        }
        std::lock_guard guard(sink->lock);
        sink->frames.push_back(*frame);
        sink->frames.back().pixels = nullptr;
        sink->pixels.push_back(std::move(copy));
        return 1;
    }
    size_t Count() {
        std::lock_guard guard(lock);
        return frames.size();
    }
    // Waits up to five seconds for at least count frames.
    bool WaitFor(size_t count) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (Count() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Count() >= count;
    }
};
