#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "foundation/file_path.h"
#include "foundation/guid.h"
#include "foundation/value_array.h"

class cFileCache;
class cTagFile;

// Sample data of the sounds the program plays, and the program-wide list that lets every track naming one file share
// one copy. Playable data is always in the mixer format: two interleaved channels of signed 16-bit samples at the
// mixer sampling rate; anything else is converted when it is opened.
namespace nSound {

// Channel layout codes.
constexpr int32_t kChannelLayoutOther = 0;
constexpr int32_t kChannelLayoutMono = 1;
constexpr int32_t kChannelLayoutStereo = 2;

// Waveform summaries keep this many peaks per second of sound and channel.
constexpr int32_t kPeaksPerSecond = 2048;
// The largest value a peak holds.
constexpr int32_t kPeakMaximum = 127;

// The settings of the mixer sampling rate.
inline constexpr const char16_t* kAudioSection = u"Audio";
inline constexpr const char16_t* kSamplingRateKey = u"SamplingRate";
constexpr int32_t kDefaultMixerSamplingRate = 44100;

// One peak byte per 1/2048 s and channel, 0 to 127.
using cPeakArray = cValueArray<int8_t>;

// Reference-counted sample data of one sound. A new object holds one reference for its creator; Release gives a
// reference back and deletes the object with the last one.
class cData {
public:
    cData();
    cData(const cData&) = delete;
    cData& operator=(const cData&) = delete;
    virtual ~cData();

    // A new, independent object with the same content and one reference; null when it cannot be made.
    virtual cData* Clone() = 0;
    virtual const cFilePath& GetPath() const = 0;
    // kChannelLayoutMono, kChannelLayoutStereo or kChannelLayoutOther.
    virtual int32_t GetChannelTypes() const = 0;
    virtual int32_t GetChannelCount() const = 0;
    virtual int32_t GetBitsPerChannel() const = 0;
    // Channel count x bits per channel / 8.
    virtual int32_t GetBytesPerFrame() const;
    virtual int32_t GetSamplingRate() const = 0;
    // The number of frames.
    virtual int32_t GetSampleCount() const = 0;
    // Fills the buffer with frameCount frames from firstFrame on; `delivered` is the frames reported. Frames outside
    // the data read as silence. 0 on success.
    virtual int32_t ReadFrames(void* buffer, int32_t frameCount, int32_t& delivered, int32_t firstFrame) = 0;
    // Adds the 16-bit samples that ReadFrames would give for frameCount frames from firstFrame on into sums of the
    // same layout, only those of the frames `from` to `to` - 1 of them (frames outside the data add nothing);
    // `delivered` as ReadFrames gives it. False, with nothing added, for kinds that cannot and for data of other
    // sample sizes.
    virtual bool AddFrames(int32_t* sum, int32_t frameCount, int32_t& delivered, int32_t firstFrame, int32_t from,
                           int32_t to);
    // Sampling rate x seconds, truncated toward zero.
    virtual int32_t SecondsToFrames(double seconds) const;
    // Frames / sampling rate; 0 for a sampling rate of 0.
    virtual double FramesToSeconds(int32_t frames) const;
    // Recomputes both peak arrays from the frames.
    virtual void BuildPeaks();
    // Opens the sound file again into this object; false leaves it unchanged.
    virtual bool Reload() = 0;

    void Retain();
    // Gives one reference back; the last one deletes the object.
    void Release();
    // The same for a pointer that may be null.
    static void Release(cData* data);
    int32_t GetReferenceCount() const { return mReferenceCount.load(); }

    // Peaks of channel 0 and of channel 1 (the latter empty for one channel).
    const cPeakArray& GetPeaksLeft() const { return mPeaksLeft; }
    const cPeakArray& GetPeaksRight() const { return mPeaksRight; }
    cPeakArray& GetPeaksLeft() { return mPeaksLeft; }
    cPeakArray& GetPeaksRight() { return mPeaksRight; }

    // A set flag stores the frames inside the project file even when the document does not embed its sounds, and
    // keeps the data out of the search for moved files.
    bool IsForceSave() const { return mForceSave; }
    void SetForceSave(bool forceSave) { mForceSave = forceSave; }

protected:
    // Copies both peak arrays of another object.
    void CopyPeaks(const cData& other);

private:
    cPeakArray mPeaksLeft;
    cPeakArray mPeaksRight;
    std::atomic<int32_t> mReferenceCount;
    bool mForceSave;
};

// Playable sample data: the frames live in a paged in-memory file (cFileCache) and the object is registered in the
// program-wide list, where FindSoundDataCache finds it by its path. Reads are serialised, so the audio thread and the
// user-interface thread may read one object at the same time.
class cDataCache : public cData {
public:
    // Empty data.
    cDataCache(const cFilePath& path, int32_t channelTypes, int32_t channelCount, int32_t bitsPerChannel,
               int32_t samplingRate);
    // Empty data, then AppendFrames (frames, frameCount).
    cDataCache(const cFilePath& path, const void* frames, int32_t channelTypes, int32_t channelCount,
               int32_t bitsPerChannel, int32_t samplingRate, int32_t frameCount);
    // A copy of any data: its path and properties, its peaks, and its frames read in blocks of 1024 frames.
    explicit cDataCache(cData& source);
    ~cDataCache() override;

    cData* Clone() override;
    const cFilePath& GetPath() const override { return mPath; }
    int32_t GetChannelTypes() const override { return mChannelTypes; }
    int32_t GetChannelCount() const override { return mChannelCount; }
    int32_t GetBitsPerChannel() const override { return mBitsPerChannel; }
    int32_t GetSamplingRate() const override { return mSamplingRate; }
    int32_t GetSampleCount() const override { return mSampleCount; }
    int32_t ReadFrames(void* buffer, int32_t frameCount, int32_t& delivered, int32_t firstFrame) override;
    // Straight from the store's memory, without a copy.
    bool AddFrames(int32_t* sum, int32_t frameCount, int32_t& delivered, int32_t firstFrame, int32_t from,
                   int32_t to) override;
    bool Reload() override;
    // Moves the data to a file at another place: when that file exists, the path becomes it and the data is
    // reloaded from it (the result of Reload); otherwise false and nothing changes.
    virtual bool Relocate(const cFilePath& newPath);

    // Appends frames at the end; false (and no frame counted) when the store does not take them all.
    bool AppendFrames(const void* bytes, int32_t frameCount);
    // A new cache of this sound in another format (one reference), with its peaks built; null when a read fails,
    // the format cannot be converted or no frame comes out.
    cDataCache* ConvertTo(int32_t channelTypes, int32_t channelCount, int32_t bitsPerChannel, int32_t samplingRate);
    // Writes the frames as one sample-data chunk ("Sound.AudioRaw") of a project file, beginning and ending it. 0.
    int32_t WriteChunk(cTagFile& file);

private:
    struct cCloneTag {};
    cDataCache(const cDataCache& other, cCloneTag);
    void Register();
    // Takes properties, peaks and frames of fresh data (Reload).
    void TakeContentOf(cData& fresh);

    cFilePath mPath;
    int32_t mChannelTypes;
    int32_t mChannelCount;
    int32_t mBitsPerChannel;
    int32_t mSamplingRate;
    int32_t mSampleCount;
    cFileCache* mStore;
    // The store keeps one position and one current page: one reader or writer at a time.
    std::mutex mStoreLock;
};

// The kind of the sample-data chunk of project files, named "Sound.AudioRaw".
extern const cGUID kSoundAudioRawChunk;
// Enters the next chunk and reads it as a sample-data chunk, then leaves it. Data already registered under the
// stored path wins over the stored frames (one more reference to it); otherwise new data in the mixer format (one
// reference). Null for a chunk of another kind, for no frame, or for a damaged chunk.
cDataCache* ReadSoundDataChunk(cTagFile& file);

// The first registered cache whose path equals the path, else null. It takes no reference.
cDataCache* FindSoundDataCache(const cFilePath& path);
// Reloads every registered cache of that path.
void ReloadSoundDataWithPath(const cFilePath& path);
// Reloads every registered cache; stops at the first that fails and returns false. True for none.
bool ReloadAllSoundData();
// The number of registered caches.
int32_t CountSoundDataCaches();

// Converts interleaved integer PCM (8-bit unsigned, 16-, 24- or 32-bit signed) from one channel count, bit depth and
// sampling rate to another. Returns the bytes written to the destination; 0 on any failure: a format that cannot be
// converted, a sampling rate of 0 (or below 1000 Hz), no channel, or a result larger than the destination's capacity.
// Only the whole frames of the source are read; the result holds their duration at the destination rate, rounded up
// to a whole frame.
int32_t ConvertPCMBuffer(const void* source, int32_t sourceBytes, int32_t sourceRate, int32_t sourceChannels,
                         int32_t sourceBits, void* destination, int32_t destinationCapacity, int32_t destinationRate,
                         int32_t destinationChannels, int32_t destinationBits);

// The program-wide mixer sampling rate (44100 at first). Setting it converts nothing; data opened afterwards uses it.
// A rate below 1000 Hz (0 among them) or above 768000 Hz is refused (the rate stays).
int32_t GetMixerSamplingRate();
void SetMixerSamplingRate(int32_t rate);
// Sets the mixer sampling rate from the setting "SamplingRate" of the section "Audio" of the current configuration;
// a missing or unusable value leaves it unchanged.
void LoadMixerSamplingRate();

} // namespace nSound
