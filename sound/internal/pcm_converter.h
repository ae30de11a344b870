#pragma once
#include <cstdint>
#include <vector>

struct SwrContext;

// Format and rate conversion of interleaved sample buffers through libswresample, for the sound folder only.
namespace nSound::nInternal {

enum class eSampleKind : int32_t {
    kUnsigned8,
    kSigned16,
    kSigned24, // packed in three bytes, little-endian
    kSigned32,
    kFloat32,
    kFloat64,
};

struct cPCMFormat {
    eSampleKind kind = eSampleKind::kSigned16;
    int32_t channels = 0;
    int32_t rate = 0;

    int32_t BytesPerSample() const;
    int32_t BytesPerFrame() const { return BytesPerSample() * channels; }
};

// The integer PCM kind of a bit depth (8 unsigned, 16, 24 or 32 signed); false for any other depth.
bool IntegerKindOfBits(int32_t bits, eSampleKind& kind);

// One conversion stream. Frames fed in order come out converted in order; Flush gives what the resampler still
// holds at the end of the stream. Every output is bounded by the capacity the caller gives, and every input by the
// frame count it gives: nothing is read or written past either.
class cPCMConverter {
public:
    // The most channels a stream takes.
    static constexpr int32_t kMaxChannels = 32;
    // The sampling rates a stream takes. No sound format goes below 1000 Hz: a lower rate comes from a damaged
    // header, and converting it would multiply the data by up to the mixer rate.
    static constexpr int32_t kMinRate = 1000;
    static constexpr int32_t kMaxRate = 768000;

    cPCMConverter() = default;
    ~cPCMConverter();
    cPCMConverter(const cPCMConverter&) = delete;
    cPCMConverter& operator=(const cPCMConverter&) = delete;

    // False for a format out of range (no channel, a rate of 0 or outside kMinRate..kMaxRate) or a pair the library
    // cannot convert.
    bool Open(const cPCMFormat& from, const cPCMFormat& to);
    // A stream from decoded frames of FFmpeg: channelLayout is the frame's AVChannelLayout, sampleFormat its
    // AVSampleFormat (planar or interleaved). False as Open.
    bool OpenFromLibrary(const void* channelLayout, int32_t sampleFormat, int32_t rate, const cPCMFormat& to);
    // An upper bound of the frames the next Convert of sourceFrames frames (or a Flush, for 0) can produce.
    int64_t MaxOutputFrames(int64_t sourceFrames) const;
    // Converts sourceFrames frames; returns the frames written (at most capacityFrames), -1 on failure.
    int64_t Convert(const void* source, int32_t sourceFrames, void* destination, int64_t capacityFrames);
    // Converts sourceFrames frames given as the library's planes (one plane for interleaved formats).
    int64_t ConvertPlanes(const uint8_t* const* planes, int32_t sourceFrames, void* destination,
                          int64_t capacityFrames);
    // Drains the resampler at the end of the stream, so that the whole stream gives ExpectedOutputFrames of what was
    // fed; the frames written (at most PendingOutputFrames), -1 on failure. The stream ends: Open starts another.
    int64_t Flush(void* destination, int64_t capacityFrames);
    // The frames a whole stream of sourceFrames frames gives: the source's duration at the target rate, rounded up.
    int64_t ExpectedOutputFrames(int64_t sourceFrames) const;
    // The frames still due from the frames fed so far.
    int64_t PendingOutputFrames() const;

private:
    int64_t Run(const uint8_t* const* planes, int32_t sourceFrames, void* destination, int64_t capacityFrames);

    SwrContext* mContext = nullptr;
    cPCMFormat mFrom;
    cPCMFormat mTo;
    int64_t mFramesIn = 0;
    int64_t mFramesOut = 0;
    // 24-bit sides go through 32-bit buffers, since the library has no packed 24-bit format.
    std::vector<uint8_t> mSourceScratch;
    std::vector<uint8_t> mDestinationScratch;
};

} // namespace nSound::nInternal
