#pragma once
#include <cstdint>
#include <vector>

#include "foundation/pointer_array.h"
#include "foundation/process_lock.h"
#include "foundation/thread.h"
#include "sound/ai_sound_sequence.h"

namespace nPlatform {
class cWaveOut;
}

// One block of sound on its way to the output device.
struct cAudioBuffer {
    static constexpr int32_t kSoundBytes = 16384;
    static constexpr int32_t kDataBytes = kSoundBytes + 64; // room for conversions that round up

    uint8_t* data = nullptr; // kDataBytes, owned
    int32_t byteCount = 0;   // the bytes of sound in data
    bool resetRequest = false;
};

// The audio output of a document or a clip: plays its mixer through the program's one output device, as 16-bit
// stereo at the mixer sampling rate. Two threads do the work: the sound thread reads the mix a buffer at a time and
// the player's thread owns the device and feeds it the filled buffers. The player reports no position: a caller that
// follows the sound notes the time at which it started it.
class cWin32Sound : public cAISoundSequence {
public:
    // The owner of the device and of the buffers: a thread that writes the queued buffers to the device.
    class cAudioPlayer : public nOS::cThread {
    public:
        static constexpr int32_t kBufferCount = 4;

        cAudioPlayer();
        // Stops the thread, which frees the buffers and leaves the device.
        ~cAudioPlayer() override;

        // A buffer to fill, or null when none is free. Starts the thread when it does not run, so a device that
        // could not be opened is tried again at the next request.
        cAudioBuffer* TakeFreeBuffer();
        // Queues a filled buffer; a reset request drops the queued ones first and, when the buffer is written, the
        // sound the device still holds.
        void QueueBuffer(cAudioBuffer* buffer, int32_t bytes, bool reset);
        // Moves every queued buffer back to the free ones.
        void FlushQueue();
        // True while the thread holds the device open.
        bool IsDeviceOpen();
        // Drops the sound the device holds, ending a write under way. Nothing while the device is closed.
        void ResetDevice();
        // Seconds of sound the device has taken and not played yet, as the device tells; 0 while it is closed.
        double GetDeviceDelay();
        void Run() override;

    private:
        nOS::cProcessLock mLock; // guards the lists and the device pointer
        nPlatform::cWaveOut* mDevice = nullptr;
        cPointerArray mQueued; // cAudioBuffer*, oldest first
        cPointerArray mFree;   // cAudioBuffer*
    };

    explicit cWin32Sound(nSound::cTrackMixer* mixer);
    ~cWin32Sound() override;
    cWin32Sound(const cWin32Sound&) = delete;
    cWin32Sound& operator=(const cWin32Sound&) = delete;

    // Stops what plays before the mixer changes: the sound thread never reads a mixer its owner has let go.
    void SetMixer(nSound::cTrackMixer* mixer) override;
    int32_t HasTracks() override;
    // Kept; playback does not apply it.
    void SetLevel(double level) override { mLevel = level; }
    double GetLevel() const { return mLevel; }
    int32_t Prepare() override { return 1; }
    bool PlayRange(double start, double end) override;
    bool PlayRangeScaled(double start, double end, double duration) override;
    int32_t Stop() override;
    int32_t ConvertSamples(const void* source, int32_t sourceBytes, int32_t sourceRate, int32_t sourceChannels,
                           int32_t sourceBits, void* destination, int32_t destinationCapacity, int32_t destinationRate,
                           int32_t destinationChannels, int32_t destinationBits) override;
    virtual int32_t IsAvailable() { return 1; }

    // Fills the next buffer from the mix and queues it; false when the range is done or no buffer is free.
    bool FillNextBuffer();
    // Converts n frames of the mix into about `outFrames` frames (changing speed and pitch together); the bytes
    // written, 0 when the conversion fails.
    int32_t Resample(const int16_t* block, int32_t frames, uint8_t* destination, int32_t outFrames);

    // How far behind the sound written the sound heard is: the device's own delay in seconds (0 while nothing
    // plays). A caller that follows the sound subtracts it from the time since the start.
    double GetOutputDelay() { return mPlayer->GetDeviceDelay(); }
    cAudioPlayer* GetPlayer() const { return mPlayer; }

private:
    // The sound thread, named "cWin32Sound": fills buffers until it is stopped.
    class cSoundThread : public nOS::cThread {
    public:
        explicit cSoundThread(cWin32Sound* owner);
        void Run() override;

    private:
        cWin32Sound* mOwner;
    };

    bool Start(double start, double end, double speed);
    void StopSoundThread();

    double mLevel = 1.0;
    nSound::cTrackMixer* mMixer; // not owned
    cAudioPlayer* mPlayer;
    int32_t mPosition = 0; // the next mix frame to fill
    int32_t mEnd = 0;      // the mix frame at which filling stops
    double mSpeed = 0.0;
    bool mResetPending = true;   // the next buffer queued carries a reset request
    std::vector<int16_t> mBlock; // the mix read for a changed speed; the sound thread's, it only grows
    cSoundThread mThread;
    friend class cSoundThread;
};
