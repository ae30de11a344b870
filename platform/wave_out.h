#pragma once
#include <cstdint>
#include <string>

// Sound output. The program has one output device, opened by the first player that needs it and shared by every
// player after that; a player whose format differs from the open one reopens it in that format. The device is an
// ALSA playback PCM, or one of two stand-ins:
// - the null sink, when no ALSA device can be opened: it takes the sound, plays nothing and keeps time on the
//   monotonic clock as a device would, so playback that follows the device goes on silently at the right pace;
// - the WAV-file sink, which writes everything it is given to a WAV file (and keeps time like the null sink).
// The environment variable CORVANA_AUDIO_SINK chooses: unset or "alsa" the ALSA device "default", "alsa:NAME" the
// ALSA device NAME, "null" the null sink, "wav:PATH" the WAV file at PATH (made anew at each opening).
//
// A sound that must not disturb the shared device (a notification heard while a document plays) goes through a
// private stream instead (cPrivateWaveOut): a sink of its own of the same choice, which the ALSA device or the sound
// server behind it mixes with the shared device's. Its openings, resets and closes never touch the shared device.
// It has no null sink standing in: when its ALSA device cannot be opened, its Open fails (and no notice is given).
// Its WAV-file sink writes PATH with ".private.wav" appended, so that the shared device's file stays whole.
namespace nPlatform {

// Interleaved PCM in the machine's (little-endian) order: 8-bit unsigned, 16-, 24- (3 bytes) or 32-bit signed.
struct cWaveFormat {
    int32_t rate = 0;
    int32_t channels = 0;
    int32_t bits = 0;

    int32_t BytesPerFrame() const { return channels * ((bits + 7) / 8); }
    bool IsValid() const;
    bool operator==(const cWaveFormat& other) const = default;
};

enum class eWaveSink { kClosed, kAlsa, kNull, kWavFile };

// An output device: the shared one, or a private stream's own (defined in wave_out.cpp).
struct cWaveDevice;

// One player's use of the shared device (or, as a cPrivateWaveOut, of a device of its own). Not for use by two
// threads at once, except `Reset` and `GetDelayFrames`, which any thread may call while another writes.
class cWaveOut {
public:
    cWaveOut();
    ~cWaveOut();
    cWaveOut(const cWaveOut&) = delete;
    cWaveOut& operator=(const cWaveOut&) = delete;

    // Joins the device with this format: opens it when it is closed, reopens it when it is open in another format.
    // 0, or a negative error number when the format cannot be played or the WAV file cannot be made. When the ALSA
    // device cannot be opened the null sink takes its place (and that is reported once, see SetNoSoundDeviceHook).
    int32_t Open(const cWaveFormat& format);
    bool IsOpen() const { return mOpen; }
    const cWaveFormat& GetFormat() const { return mFormat; }
    // Writes whole frames of the bytes, waiting while the device is full. When another player has reopened the device
    // in its own format meanwhile, it is reopened in this one first. A Reset during the wait drops what is left.
    // Returns the bytes the device took, or a negative error number.
    int32_t Write(const void* data, int32_t bytes);
    // Drops the sound the device holds and has not played yet, and ends a Write under way.
    void Reset();
    // Frames written and not heard yet (ALSA's snd_pcm_delay); 0 when closed or when the device cannot say.
    int64_t GetDelayFrames() const;
    // Has the device play what it holds now. ALSA starts playing only once its buffer is full, so the end of a sound
    // shorter than the device's latency would wait there unheard; a player that has written its last frames calls
    // this before it waits for them. The clock sinks play what they take at once: nothing happens there.
    void StartPlaying();
    // Leaves the device; the last player to leave closes it.
    void Close();

protected:
    // A player of a device of its own, which it owns.
    explicit cWaveOut(cWaveDevice* own);

private:
    cWaveDevice* mDevice;
    bool mOwnsDevice;
    cWaveFormat mFormat;
    bool mOpen = false;
};

// A private stream: a cWaveOut on a device of its own, independent of the shared device (see the top of this file).
// Open opens it, in a format of its own; it fails, with ALSA's error, when the ALSA device cannot be opened, where
// the shared device would take the null sink. Close closes it.
class cPrivateWaveOut : public cWaveOut {
public:
    cPrivateWaveOut();
};

// What the shared device is now, and how many times it has been opened (reopenings included) since the program
// started.
eWaveSink GetWaveOutSink();
cWaveFormat GetWaveOutFormat();
int32_t CountWaveOutOpenings();
// False while the shared device is an ALSA device that has been made ready and has not started: what it holds is not
// heard until it starts (by itself only once its buffer is full). True otherwise, and always for the clock sinks.
bool HasWaveOutStarted();
// The private streams open now.
int32_t CountPrivateWaveOuts();

// Called when the ALSA device cannot be opened and sound goes to the null sink: once, until an ALSA device opens
// again. The detail is ALSA's reason. It runs on the thread that opened the device, so a user-interface hook should
// hand the notice to its own thread. The default writes one line to standard error; null restores it.
typedef void (*tNoSoundDeviceHook)(const std::string& detail);
void SetNoSoundDeviceHook(tNoSoundDeviceHook hook);

} // namespace nPlatform
