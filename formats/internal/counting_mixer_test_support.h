#pragma once
// Test support: a mixer of one 16-bit stereo sound whose samples count the sample frame (modulo 2^15), both channels
// alike, for the movie savers' sound.
#include <cstdint>

#include "sound/track_mixer.h"

class cCountingTestMixer : public nSound::cTrackMixer {
public:
    explicit cCountingTestMixer(int32_t rate, int32_t sampleCount = 0) : mRate(rate), mSampleCount(sampleCount) {}
    int32_t GetChannelCount() const override { return 2; }
    int32_t GetSamplingRate() const override { return mRate; }
    int32_t GetSampleCount() const override { return mSampleCount; }
    int32_t ReadFrames(int16_t* buffer, int32_t frames, int32_t& delivered, int32_t firstFrame) override {
        for (int32_t i = 0; i < frames; ++i)
            buffer[2 * i] = buffer[2 * i + 1] = static_cast<int16_t>((firstFrame + i) & 0x7FFF);
        delivered = frames;
        return 0;
    }

private:
    int32_t mRate;
    int32_t mSampleCount;
};
