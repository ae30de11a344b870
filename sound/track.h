#pragma once
#include <cstdint>

#include "foundation/wide_string.h"
#include "sound/sound_data.h"

class cConfigFileInterface;
class cFilePath;
class cFilePathList;

namespace nSound {

class cEnvelope;

// Volume below which a track or a mixer is not heard.
constexpr double kInaudibleVolume = 0.001;

// Sound placed on a timeline. A track delivers frames of the mixer format for any position of its own timeline, has
// a start time on its owner's timeline, a volume, a mute switch, an optional volume envelope, and keeps waveform
// peaks for display. Times are seconds; frame positions are frames at the track's sampling rate.
class cTrack {
public:
    cTrack() = default;
    cTrack(const cTrack& other) = default;
    cTrack& operator=(const cTrack&) = delete;
    virtual ~cTrack() = default;

    // A new, independent copy; the caller owns it.
    virtual cTrack* Clone() const = 0;
    virtual int32_t HasLoadFailed() const = 0;
    virtual void ClearLoadFailed() = 0;
    // Reads the settings of a section; `searchList` (may be null) is where moved sound files are looked for, and
    // what the user answers about missing files is kept in it.
    virtual void Load(const cConfigFileInterface& config, const cWString& section, cFilePathList* searchList) = 0;
    virtual void Save(cConfigFileInterface& config, const cWString& section, const cFilePath& folder) = 0;
    virtual cWString GetName() const = 0;
    // The display colour of the track, an index.
    virtual int32_t GetColorIndex() const { return mColorIndex; }
    virtual void SetColorIndex(int32_t index) { mColorIndex = index; }
    virtual int32_t GetChannelTypes() const = 0;
    virtual int32_t GetChannelCount() const = 0;
    virtual int32_t GetBitsPerChannel() const = 0;
    virtual int32_t GetBytesPerFrame() const = 0;
    virtual int32_t GetSamplingRate() const = 0;
    // Frames the track delivers.
    virtual int32_t GetSampleCount() const = 0;
    // Where the track's frame 0 lies on the owner's timeline.
    virtual double GetStartTime() const = 0;
    // First and last audible time, relative to the start time.
    virtual double GetSoundStart() const = 0;
    virtual double GetSoundEnd() const = 0;
    virtual void SetMute(bool mute) = 0;
    virtual bool IsMuted() const = 0;
    virtual void SetVolume(double volume) = 0;
    virtual double GetVolume() const = 0;
    // Kinds that have an envelope take ownership of it; the others ignore it.
    virtual void SetEnvelope(cEnvelope* envelope) = 0;
    virtual cEnvelope* GetEnvelope() const = 0;
    // `frames` frames of the track's own timeline from `firstFrame` on, interleaved 16-bit samples; 0 on success.
    virtual int32_t ReadFrames(int16_t* buffer, int32_t frames, int32_t& delivered, int32_t firstFrame) = 0;
    virtual int32_t SecondsToFrames(double seconds) const = 0;
    // Opened and locked states of the track in the timeline.
    virtual void SetDisclosed(bool disclosed) = 0;
    virtual bool IsDisclosed() const = 0;
    virtual void SetLocked(bool locked) = 0;
    virtual bool IsLocked() const = 0;
    // Waveform peaks of channels 0 and 1: one byte per 1/2048 s, 0 to 127.
    virtual const cPeakArray& GetPeaksLeft() const = 0;
    virtual const cPeakArray& GetPeaksRight() const = 0;
    // Brings the peaks up to date; false when they already were.
    virtual bool BuildPeaks() = 0;
    // Marks the peaks as out of date.
    virtual void Changed() = 0;
    // Adds what ReadFrames gives into 32-bit sums of `channels` interleaved samples a frame: sum[k] += sample k for
    // begin <= k < end, end limited to the frames delivered. The result and `delivered` are ReadFrames's. `scratch`
    // holds frames x channels samples; kinds that can add their samples where they lie do not read them into it.
    virtual int32_t AddFrames(int32_t* sum, int16_t* scratch, int32_t frames, int32_t& delivered, int32_t firstFrame,
                              int32_t channels, int64_t begin, int64_t end);

private:
    int32_t mColorIndex = 0;
};

// Seconds x rate truncated toward zero, limited to the int32 range.
int32_t TruncateToFrames(double seconds, int32_t samplingRate);
// buffer[k] := float(accumulator[k]) x float(volume) truncated toward zero and limited to -32768 .. 32767, for k < T.
// Runs 4 samples at a time when the processor-feature switch selects vector code, T >= 8 and the two arrays do not
// overlap; both paths give the same values.
void ScaleMix(int16_t* buffer, const int32_t* accumulator, int32_t count, double volume);
// sum[k] += samples[k] for k < count. Vector code under the same switch, 16 samples at a time with AVX2 where the
// processor has it, else 8.
void AddSamples(int32_t* sum, const int16_t* samples, int64_t count);
// samples[k] := (samples[k] x gain) >> 8 (arithmetic shift) for k < count; gain is 0 .. 256 (256 = full level).
// Vector code under the same switch when count >= 16.
void ApplyFixedGain(int16_t* samples, int32_t count, int32_t gain);
// The largest magnitude of channel `channel` over `frames` frames of `channels` interleaved samples, limited to 32767
// (the magnitude of -32768 does not fit a 16-bit sample). Vector code under the same switch for one or two channels
// and at least 16 frames.
int32_t PeakOfFrames(const int16_t* samples, int32_t frames, int32_t channels, int32_t channel);

} // namespace nSound
