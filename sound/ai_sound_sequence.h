#pragma once
#include <cstdint>

namespace nSound {
class cTrackMixer;
}

// A sound player as the rest of the program sees it: it plays a stretch of a mixer's sound. The audio output
// (cWin32Sound) implements it.
class cAISoundSequence {
public:
    virtual ~cAISoundSequence() = default;
    virtual void SetMixer(nSound::cTrackMixer* mixer) = 0;
    // The number of tracks of the mixer played.
    virtual int32_t HasTracks() = 0;
    virtual void SetLevel(double level) = 0;
    // Called before a play; answers 1.
    virtual int32_t Prepare() = 0;
    // Plays the mix from `start` to `end` seconds; false (and the playing goes on) when there is nothing to play.
    virtual bool PlayRange(double start, double end) = 0;
    // The same stretch played in `duration` seconds: faster or slower, with the pitch.
    virtual bool PlayRangeScaled(double start, double end, double duration) = 0;
    // Ends the playing; answers 1.
    virtual int32_t Stop() = 0;
    // Interleaved PCM from one rate, channel count and bit depth to another; the bytes written, 0 on failure.
    virtual int32_t ConvertSamples(const void* source, int32_t sourceBytes, int32_t sourceRate, int32_t sourceChannels,
                                   int32_t sourceBits, void* destination, int32_t destinationCapacity,
                                   int32_t destinationRate, int32_t destinationChannels, int32_t destinationBits) = 0;
};
