#include "platform/wave_out.h"

#include <alsa/asoundlib.h>
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "platform/system_info.h"
#include "platform/thread.h"

namespace nPlatform {

namespace {

// What a device holds ahead of the sound being heard: the latency asked of ALSA and the room of the clock sinks.
constexpr int32_t kLatencyMicroseconds = 100000;
// The wait between two tries to write into a full device.
constexpr int64_t kFullWaitMilliseconds = 5;

class cSink {
public:
    virtual ~cSink() = default;
    // Frames taken from the start of data (0 while the device is full), or a negative error number.
    virtual int64_t Write(const uint8_t* data, int64_t frames) = 0;
    virtual int64_t Delay() = 0;
    virtual void Drop() = 0;
    // Starts a device that waits for more sound before it plays what it holds.
    virtual void Start() {}
    // False while the device waits to be started before it plays anything.
    virtual bool HasStarted() { return true; }
};

// Keeps time as a device that plays `rate` frames a second and holds at most 100 ms: the null sink, and the base of
// the WAV-file sink.
class cClockSink : public cSink {
public:
    explicit cClockSink(int32_t rate)
        : mRate(rate), mCapacity(std::max<int64_t>(1, int64_t(rate) * kLatencyMicroseconds / 1000000)) {}

    int64_t Write(const uint8_t* data, int64_t frames) override {
        (void)data;
        return Accept(frames);
    }
    int64_t Delay() override {
        double left = mEnd - GetMonotonicSeconds();
        return left > 0.0 ? int64_t(std::llround(left * mRate)) : 0;
    }
    void Drop() override { mEnd = 0.0; }

protected:
    // The frames of `frames` that fit; the clock of the end of the held sound moves on by them.
    int64_t Accept(int64_t frames) {
        double now = GetMonotonicSeconds();
        if (mEnd < now) {
            mEnd = now; // ran dry: the next sound starts now
        }
        int64_t held = int64_t(std::ceil((mEnd - now) * mRate));
        int64_t room = mCapacity - held;
        if (room <= 0) {
            return 0;
        }
        int64_t taken = std::min(frames, room);
        mEnd += double(taken) / mRate;
        return taken;
    }

private:
    int32_t mRate;
    int64_t mCapacity;
    double mEnd = 0.0; // monotonic time at which the sound held so far has played
};

void PutLE(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = uint8_t(value >> (8 * i));
    }
}

bool WriteAllAt(int fd, const uint8_t* data, size_t size, off_t offset) {
    while (size > 0) {
        ssize_t written = pwrite(fd, data, size, offset);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= size_t(written);
        offset += written;
    }
    return true;
}

// Writes every frame it takes to a WAV file. The header's sizes are brought up to date after each write, so the file
// is whole at any moment.
class cWavFileSink : public cClockSink {
public:
    explicit cWavFileSink(const cWaveFormat& format) : cClockSink(format.rate), mFormat(format) {}
    ~cWavFileSink() override {
        if (mFile >= 0) {
            close(mFile);
        }
    }

    int32_t Open(const std::string& path) {
        mFile = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (mFile < 0) {
            return -errno;
        }
        uint8_t header[44] = {};
        std::memcpy(header, "RIFF", 4);
        std::memcpy(header + 8, "WAVEfmt ", 8);
        PutLE(header + 16, 16, 4);
        PutLE(header + 20, 1, 2); // integer PCM
        PutLE(header + 22, uint32_t(mFormat.channels), 2);
        PutLE(header + 24, uint32_t(mFormat.rate), 4);
        PutLE(header + 28, uint32_t(mFormat.rate * mFormat.BytesPerFrame()), 4);
        PutLE(header + 32, uint32_t(mFormat.BytesPerFrame()), 2);
        PutLE(header + 34, uint32_t(mFormat.bits), 2);
        std::memcpy(header + 36, "data", 4);
        if (!WriteAllAt(mFile, header, sizeof header, 0) || !UpdateSizes()) {
            return -EIO;
        }
        return 0;
    }

    int64_t Write(const uint8_t* data, int64_t frames) override {
        int64_t taken = Accept(frames);
        int64_t bytes = taken * mFormat.BytesPerFrame();
        // A WAV file counts its data in 32 bits: past that the sound is still taken in time but no longer stored.
        if (bytes > 0 && mDataBytes + bytes <= int64_t(UINT32_MAX) - 36) {
            if (!WriteAllAt(mFile, data, size_t(bytes), off_t(44 + mDataBytes))) {
                return -EIO;
            }
            mDataBytes += bytes;
            if (!UpdateSizes()) {
                return -EIO;
            }
        }
        return taken;
    }

private:
    bool UpdateSizes() {
        uint8_t size[4];
        PutLE(size, uint32_t(36 + mDataBytes), 4);
        if (!WriteAllAt(mFile, size, 4, 4)) {
            return false;
        }
        PutLE(size, uint32_t(mDataBytes), 4);
        return WriteAllAt(mFile, size, 4, 40);
    }

    cWaveFormat mFormat;
    int mFile = -1;
    int64_t mDataBytes = 0;
};

// ALSA's messages are kept for the notice rather than printed: the last one of the calling thread.
thread_local std::string tAlsaMessage;

void KeepAlsaMessage(const char* file, int line, const char* function, int error, const char* format, ...) {
    (void)file;
    (void)line;
    (void)function;
    (void)error;
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    tAlsaMessage = text;
}

class cAlsaSink : public cSink {
public:
    ~cAlsaSink() override {
        if (mPcm != nullptr) {
            snd_pcm_close(mPcm);
        }
    }

    // 0, or a negative error number with the reason.
    int32_t Open(const std::string& name, const cWaveFormat& format, std::string& reason) {
        static std::once_flag quiet;
        std::call_once(quiet, [] { snd_lib_error_set_handler(&KeepAlsaMessage); });
        snd_pcm_format_t sampleFormat = format.bits == 8    ? SND_PCM_FORMAT_U8
                                        : format.bits == 16 ? SND_PCM_FORMAT_S16_LE
                                        : format.bits == 24 ? SND_PCM_FORMAT_S24_3LE
                                                            : SND_PCM_FORMAT_S32_LE;
        tAlsaMessage.clear();
        int result = snd_pcm_open(&mPcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
        if (result < 0) {
            mPcm = nullptr;
        } else {
            result = snd_pcm_set_params(mPcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED, unsigned(format.channels),
                                        unsigned(format.rate), 1, kLatencyMicroseconds);
        }
        if (result < 0) {
            reason = "\"" + name + "\": " + snd_strerror(result);
            if (!tAlsaMessage.empty()) {
                reason += " (" + tAlsaMessage + ")";
            }
        }
        return result;
    }

    int64_t Write(const uint8_t* data, int64_t frames) override {
        snd_pcm_sframes_t written = snd_pcm_writei(mPcm, data, snd_pcm_uframes_t(frames));
        if (written >= 0) {
            return written;
        }
        if (written == -EAGAIN) {
            return 0;
        }
        if (written == -EBADFD && snd_pcm_state(mPcm) == SND_PCM_STATE_SETUP) {
            return snd_pcm_prepare(mPcm); // dropped and not prepared again: try again after
        }
        // An underrun (the device ran dry) or a suspension: the device is made ready and the write is tried again.
        int recovered = snd_pcm_recover(mPcm, int(written), 1);
        return recovered < 0 ? recovered : 0;
    }

    int64_t Delay() override {
        snd_pcm_sframes_t delay = 0;
        if (snd_pcm_delay(mPcm, &delay) < 0 || delay < 0) {
            return 0;
        }
        return delay;
    }

    void Drop() override {
        snd_pcm_drop(mPcm);
        snd_pcm_prepare(mPcm);
    }

    // Not every device says how much it holds before it runs (the "null" plug-in does not): a prepared device is
    // started whatever it holds, and one started empty runs dry at once, which the next write recovers from.
    void Start() override {
        if (snd_pcm_state(mPcm) == SND_PCM_STATE_PREPARED) {
            snd_pcm_start(mPcm);
        }
    }

    bool HasStarted() override { return snd_pcm_state(mPcm) != SND_PCM_STATE_PREPARED; }

private:
    snd_pcm_t* mPcm = nullptr;
};

void DefaultNoSoundDevice(const std::string& detail) {
    std::fprintf(stderr, "No sound device (%s): sound plays silently.\n", detail.c_str());
}

std::atomic<tNoSoundDeviceHook> gNoSoundDeviceHook{nullptr};

std::atomic<int32_t> gPrivateStreamsOpen{0};

} // namespace

// The shared device, or a private stream's own.
struct cWaveDevice {
    explicit cWaveDevice(bool privateStream) : isPrivate(privateStream) {}

    const bool isPrivate;
    std::mutex lock;
    std::unique_ptr<cSink> sink;
    eWaveSink kind = eWaveSink::kClosed;
    cWaveFormat format;
    int32_t users = 0;
    uint64_t resets = 0;
    int32_t openings = 0;
    bool noticeGiven = false;
};

namespace {

cWaveDevice& SharedDevice() {
    static cWaveDevice device(false);
    return device;
}

// Opens the device in the format, closing what was open. Called with the lock held.
int32_t OpenDevice(cWaveDevice& device, const cWaveFormat& format) {
    device.sink.reset();
    device.kind = eWaveSink::kClosed;
    std::string choice;
    if (!GetEnvironmentValue("CORVANA_AUDIO_SINK", choice)) {
        choice = "alsa";
    }
    if (choice.rfind("wav:", 0) == 0) {
        auto sink = std::make_unique<cWavFileSink>(format);
        int32_t result = sink->Open(choice.substr(4) + (device.isPrivate ? ".private.wav" : ""));
        if (result < 0) {
            return result;
        }
        device.sink = std::move(sink);
        device.kind = eWaveSink::kWavFile;
    } else if (choice == "null") {
        device.sink = std::make_unique<cClockSink>(format.rate);
        device.kind = eWaveSink::kNull;
    } else {
        std::string name = choice.rfind("alsa:", 0) == 0 && choice.size() > 5 ? choice.substr(5) : "default";
        auto sink = std::make_unique<cAlsaSink>();
        std::string reason;
        int32_t result = sink->Open(name, format, reason);
        if (result == 0) {
            device.sink = std::move(sink);
            device.kind = eWaveSink::kAlsa;
            device.noticeGiven = false;
        } else if (device.isPrivate) {
            // Nothing stands in for a private stream: its caller learns that it would not be heard, and the notice
            // is the shared device's.
            return result;
        } else {
            device.sink = std::make_unique<cClockSink>(format.rate);
            device.kind = eWaveSink::kNull;
            if (!device.noticeGiven) {
                device.noticeGiven = true;
                tNoSoundDeviceHook hook = gNoSoundDeviceHook.load();
                (hook != nullptr ? hook : &DefaultNoSoundDevice)(reason);
            }
        }
    }
    device.format = format;
    ++device.openings;
    return 0;
}

// A player joins or leaves the device. Called with the lock held.
void Join(cWaveDevice& device) {
    if (device.users++ == 0 && device.isPrivate) {
        ++gPrivateStreamsOpen;
    }
}

void Leave(cWaveDevice& device) {
    if (--device.users == 0) {
        device.sink.reset();
        device.kind = eWaveSink::kClosed;
        if (device.isPrivate) {
            --gPrivateStreamsOpen;
        }
    }
}

} // namespace

bool cWaveFormat::IsValid() const {
    return rate >= 1000 && rate <= 768000 && channels >= 1 && channels <= 32 &&
           (bits == 8 || bits == 16 || bits == 24 || bits == 32);
}

cWaveOut::cWaveOut() : mDevice(&SharedDevice()), mOwnsDevice(false) {}

cWaveOut::cWaveOut(cWaveDevice* own) : mDevice(own), mOwnsDevice(true) {}

cWaveOut::~cWaveOut() {
    Close();
    if (mOwnsDevice) {
        delete mDevice;
    }
}

cPrivateWaveOut::cPrivateWaveOut() : cWaveOut(new cWaveDevice(true)) {}

int32_t cWaveOut::Open(const cWaveFormat& format) {
    if (!format.IsValid()) {
        return -EINVAL;
    }
    cWaveDevice& device = *mDevice;
    std::lock_guard<std::mutex> hold(device.lock);
    if (device.sink == nullptr || device.format != format) {
        int32_t result = OpenDevice(device, format);
        if (result < 0) {
            if (mOpen) {
                mOpen = false;
                Leave(device);
            }
            return result;
        }
    }
    if (!mOpen) {
        Join(device);
    }
    mOpen = true;
    mFormat = format;
    return 0;
}

int32_t cWaveOut::Write(const void* data, int32_t bytes) {
    if (!mOpen) {
        return -EBADF;
    }
    const int32_t frameBytes = mFormat.BytesPerFrame();
    const int64_t frames = bytes > 0 ? bytes / frameBytes : 0;
    const uint8_t* from = static_cast<const uint8_t*>(data);
    cWaveDevice& device = *mDevice;
    uint64_t resets;
    {
        std::lock_guard<std::mutex> hold(device.lock);
        resets = device.resets;
    }
    int64_t done = 0;
    while (done < frames) {
        int64_t taken;
        {
            std::lock_guard<std::mutex> hold(device.lock);
            if (device.resets != resets) {
                break;
            }
            if (device.sink == nullptr || device.format != mFormat) {
                int32_t result = OpenDevice(device, mFormat);
                if (result < 0) {
                    return result;
                }
            }
            taken = device.sink->Write(from + done * frameBytes, frames - done);
        }
        if (taken < 0) {
            return int32_t(taken);
        }
        done += taken;
        if (taken == 0) {
            SleepMilliseconds(kFullWaitMilliseconds);
        }
    }
    return int32_t(done * frameBytes);
}

void cWaveOut::Reset() {
    cWaveDevice& device = *mDevice;
    std::lock_guard<std::mutex> hold(device.lock);
    ++device.resets;
    if (mOpen && device.sink != nullptr) {
        device.sink->Drop();
    }
}

int64_t cWaveOut::GetDelayFrames() const {
    cWaveDevice& device = *mDevice;
    std::lock_guard<std::mutex> hold(device.lock);
    if (!mOpen || device.sink == nullptr || device.format != mFormat) {
        return 0;
    }
    return device.sink->Delay();
}

void cWaveOut::StartPlaying() {
    cWaveDevice& device = *mDevice;
    std::lock_guard<std::mutex> hold(device.lock);
    if (mOpen && device.sink != nullptr && device.format == mFormat) {
        device.sink->Start();
    }
}

void cWaveOut::Close() {
    if (!mOpen) {
        return;
    }
    mOpen = false;
    cWaveDevice& device = *mDevice;
    std::lock_guard<std::mutex> hold(device.lock);
    Leave(device);
}

eWaveSink GetWaveOutSink() {
    cWaveDevice& device = SharedDevice();
    std::lock_guard<std::mutex> hold(device.lock);
    return device.kind;
}

cWaveFormat GetWaveOutFormat() {
    cWaveDevice& device = SharedDevice();
    std::lock_guard<std::mutex> hold(device.lock);
    return device.kind == eWaveSink::kClosed ? cWaveFormat() : device.format;
}

int32_t CountWaveOutOpenings() {
    cWaveDevice& device = SharedDevice();
    std::lock_guard<std::mutex> hold(device.lock);
    return device.openings;
}

bool HasWaveOutStarted() {
    cWaveDevice& device = SharedDevice();
    std::lock_guard<std::mutex> hold(device.lock);
    return device.sink == nullptr || device.sink->HasStarted();
}

int32_t CountPrivateWaveOuts() {
    return gPrivateStreamsOpen.load();
}

void SetNoSoundDeviceHook(tNoSoundDeviceHook hook) {
    gNoSoundDeviceHook.store(hook);
}

} // namespace nPlatform
