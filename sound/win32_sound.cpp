#include "sound/win32_sound.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "platform/wave_out.h"
#include "sound/sound_data.h"
#include "sound/track_mixer.h"

namespace {

// The device plays what the mixer delivers: 16-bit stereo.
constexpr int32_t kChannels = 2;
constexpr int32_t kBits = 16;
constexpr int32_t kFrameBytes = kChannels * kBits / 8;

// The fastest stretch played: every buffer reads 64 buffers' worth of the mix.
constexpr double kMostSpeed = 64.0;

// A mix frame for a time, kept inside what a frame position can hold with room for a buffer's step past it.
int32_t FrameAt(int32_t rate, double seconds) {
    const double limit = double(std::numeric_limits<int32_t>::max() - (1 << 24));
    double frame = std::trunc(double(rate) * seconds);
    if (frame > limit) {
        frame = limit;
    } else if (frame < -limit) {
        frame = -limit;
    }
    return int32_t(frame);
}

void FreeBuffer(cAudioBuffer* buffer) {
    delete[] buffer->data;
    delete buffer;
}

} // namespace

// --- the player ---

cWin32Sound::cAudioPlayer::cAudioPlayer() : nOS::cThread(cWString(u"cAudioPlayer")) {}

cWin32Sound::cAudioPlayer::~cAudioPlayer() {
    if (IsDeviceOpen()) {
        FlushQueue();
    }
    ResetDevice(); // a write under way ends at once
    StopIfRunning();
    nOS::cProcessLockGuard hold(mLock);
    for (int32_t i = 0; i < mQueued.Count(); ++i) {
        FreeBuffer(static_cast<cAudioBuffer*>(mQueued[i]));
    }
    for (int32_t i = 0; i < mFree.Count(); ++i) {
        FreeBuffer(static_cast<cAudioBuffer*>(mFree[i]));
    }
    mQueued.RemoveAt(0, mQueued.Count());
    mFree.RemoveAt(0, mFree.Count());
}

cAudioBuffer* cWin32Sound::cAudioPlayer::TakeFreeBuffer() {
    Start();
    nOS::cProcessLockGuard hold(mLock);
    if (mFree.Count() == 0) {
        return nullptr;
    }
    auto* buffer = static_cast<cAudioBuffer*>(mFree[0]);
    mFree.RemoveAt(0);
    return buffer;
}

void cWin32Sound::cAudioPlayer::QueueBuffer(cAudioBuffer* buffer, int32_t bytes, bool reset) {
    buffer->byteCount = bytes;
    buffer->resetRequest = reset;
    if (reset) {
        FlushQueue();
    }
    nOS::cProcessLockGuard hold(mLock);
    mQueued.Append(buffer);
}

void cWin32Sound::cAudioPlayer::FlushQueue() {
    nOS::cProcessLockGuard hold(mLock);
    for (int32_t i = 0; i < mQueued.Count(); ++i) {
        mFree.Append(mQueued[i]);
    }
    mQueued.RemoveAt(0, mQueued.Count());
}

bool cWin32Sound::cAudioPlayer::IsDeviceOpen() {
    nOS::cProcessLockGuard hold(mLock);
    return mDevice != nullptr;
}

void cWin32Sound::cAudioPlayer::ResetDevice() {
    nOS::cProcessLockGuard hold(mLock);
    if (mDevice != nullptr) {
        mDevice->Reset();
    }
}

double cWin32Sound::cAudioPlayer::GetDeviceDelay() {
    nOS::cProcessLockGuard hold(mLock);
    if (mDevice == nullptr) {
        return 0.0;
    }
    return double(mDevice->GetDelayFrames()) / double(mDevice->GetFormat().rate);
}

void cWin32Sound::cAudioPlayer::Run() {
    auto* device = new (std::nothrow) nPlatform::cWaveOut();
    if (device == nullptr) {
        return;
    }
    // The device plays at the mixer sampling rate of this moment for as long as the player lives.
    if (device->Open(nPlatform::cWaveFormat{nSound::GetMixerSamplingRate(), kChannels, kBits}) != 0) {
        // Nothing plays; the next buffer asked for starts the thread again and so tries again.
        delete device;
        return;
    }
    {
        nOS::cProcessLockGuard hold(mLock);
        mDevice = device;
        for (int32_t i = 0; i < kBufferCount; ++i) {
            auto* buffer = new (std::nothrow) cAudioBuffer();
            if (buffer == nullptr) {
                break;
            }
            buffer->data = new (std::nothrow) uint8_t[cAudioBuffer::kDataBytes];
            if (buffer->data == nullptr) {
                delete buffer;
                break;
            }
            mFree.Append(buffer);
        }
    }
    // Whether sound was written since the queue last ran empty.
    bool written = false;
    while (!IsStopRequested()) {
        cAudioBuffer* buffer = nullptr;
        {
            nOS::cProcessLockGuard hold(mLock);
            if (mQueued.Count() > 0) {
                buffer = static_cast<cAudioBuffer*>(mQueued[0]);
                mQueued.RemoveAt(0);
            }
        }
        if (buffer == nullptr) {
            // Nothing more to come for now: what the device holds is played even when it is less than the device
            // waits for before it starts (a frame step's sound, the end of a short range).
            if (written) {
                device->StartPlaying();
                written = false;
            }
            nOS::Sleep(10);
            continue;
        }
        if (buffer->resetRequest) {
            device->Reset();
        }
        if (buffer->byteCount > 0) {
            // Waits while the device is full; once written the device holds its own copy of the sound.
            device->Write(buffer->data, buffer->byteCount);
            written = true;
        }
        nOS::cProcessLockGuard hold(mLock);
        mFree.Append(buffer);
    }
    device->Reset();
    {
        nOS::cProcessLockGuard hold(mLock);
        for (int32_t i = 0; i < mQueued.Count(); ++i) {
            mFree.Append(mQueued[i]);
        }
        mQueued.RemoveAt(0, mQueued.Count());
        for (int32_t i = 0; i < mFree.Count(); ++i) {
            FreeBuffer(static_cast<cAudioBuffer*>(mFree[i]));
        }
        mFree.RemoveAt(0, mFree.Count());
        mDevice = nullptr;
    }
    device->Close();
    delete device;
}

// --- the sound thread ---

cWin32Sound::cSoundThread::cSoundThread(cWin32Sound* owner) : nOS::cThread(cWString(u"cWin32Sound")), mOwner(owner) {}

void cWin32Sound::cSoundThread::Run() {
    mOwner->mResetPending = true;
    while (!IsStopRequested()) {
        nOS::Sleep(mOwner->FillNextBuffer() ? 1 : 10);
    }
}

// --- the output ---

cWin32Sound::cWin32Sound(nSound::cTrackMixer* mixer) : mMixer(mixer), mPlayer(new cAudioPlayer()), mThread(this) {}

cWin32Sound::~cWin32Sound() {
    StopSoundThread();
    if (mPlayer->IsDeviceOpen()) {
        mPlayer->FlushQueue();
        mPlayer->ResetDevice();
    }
    delete mPlayer;
}

void cWin32Sound::SetMixer(nSound::cTrackMixer* mixer) {
    if (mixer != mMixer) {
        Stop();
    }
    mMixer = mixer;
}

int32_t cWin32Sound::HasTracks() {
    return mMixer != nullptr ? mMixer->CountTracks() : 0;
}

bool cWin32Sound::PlayRange(double start, double end) {
    return Start(start, end, 1.0);
}

bool cWin32Sound::PlayRangeScaled(double start, double end, double duration) {
    const double speed = (end - start) / duration;
    // A stretch played in no time, backwards or so slowly that a buffer would take less than a frame of the mix
    // would never move on; one played far faster would read more than a buffer can be converted from.
    const double least = double(kFrameBytes) / double(cAudioBuffer::kSoundBytes);
    if (!std::isfinite(speed) || speed < least || speed > kMostSpeed) {
        return false;
    }
    return Start(start, end, speed);
}

bool cWin32Sound::Start(double start, double end, double speed) {
    if (HasTracks() == 0 || mMixer->GetChannelCount() == 0) {
        return false;
    }
    // The device is opened for 16-bit stereo: a mix of another form would be misread.
    if (mMixer->GetChannelCount() != kChannels || mMixer->GetBytesPerFrame() != kFrameBytes || !std::isfinite(start) ||
        !std::isfinite(end)) {
        return false;
    }
    StopSoundThread();
    mPlayer->FlushQueue();
    const int32_t rate = mMixer->GetSamplingRate();
    mPosition = FrameAt(rate, start);
    mEnd = FrameAt(rate, end);
    mSpeed = speed;
    mThread.Start();
    return true;
}

void cWin32Sound::StopSoundThread() {
    mThread.StopIfRunning();
}

int32_t cWin32Sound::Stop() {
    // The sound thread stops first, so that no buffer it fills meanwhile slips past the reset.
    StopSoundThread();
    if (mPlayer->IsDeviceOpen()) {
        mPlayer->FlushQueue();
        mPlayer->ResetDevice();
    }
    return 1;
}

int32_t cWin32Sound::ConvertSamples(const void* source, int32_t sourceBytes, int32_t sourceRate, int32_t sourceChannels,
                                    int32_t sourceBits, void* destination, int32_t destinationCapacity,
                                    int32_t destinationRate, int32_t destinationChannels, int32_t destinationBits) {
    return nSound::ConvertPCMBuffer(source, sourceBytes, sourceRate, sourceChannels, sourceBits, destination,
                                    destinationCapacity, destinationRate, destinationChannels, destinationBits);
}

bool cWin32Sound::FillNextBuffer() {
    if (mPosition >= mEnd || mMixer == nullptr) {
        return false;
    }
    // The tracks may have changed since the start: a mix that is no longer 16-bit stereo is not played.
    const int32_t frameBytes = mMixer->GetBytesPerFrame();
    if (frameBytes != kFrameBytes || mMixer->GetChannelCount() != kChannels) {
        return false;
    }
    cAudioBuffer* buffer = mPlayer->TakeFreeBuffer();
    if (buffer == nullptr) {
        return false;
    }
    int32_t bytes = 0;
    int32_t delivered = 0;
    if (mSpeed >= 0.99999 && mSpeed <= 1.00001) {
        const int32_t frames = std::min(cAudioBuffer::kSoundBytes / frameBytes, mEnd - mPosition);
        mMixer->ReadFrames(reinterpret_cast<int16_t*>(buffer->data), frames, delivered, mPosition);
        mPosition += frames;
        bytes = frames * frameBytes;
    } else {
        // Past the end these still read a whole buffer's worth of the mix.
        int32_t frames;
        int32_t outFrames;
        if (mSpeed < 0.99999) {
            frames = int32_t(mSpeed * 16384.0) / frameBytes;
            outFrames = int32_t(frames / mSpeed);
        } else {
            frames = int32_t(mSpeed * 16384.0 + 0.5) / frameBytes;
            outFrames = int32_t(frames / mSpeed + 0.5);
        }
        const size_t samples = (size_t(frames) * size_t(frameBytes) + 32) / sizeof(int16_t);
        if (mBlock.size() < samples) {
            mBlock.resize(samples);
        }
        mMixer->ReadFrames(mBlock.data(), frames, delivered, mPosition);
        bytes = Resample(mBlock.data(), frames, buffer->data, outFrames);
        mPosition += frames;
    }
    mPlayer->QueueBuffer(buffer, bytes, mResetPending);
    mResetPending = false;
    return true;
}

int32_t cWin32Sound::Resample(const int16_t* block, int32_t frames, uint8_t* destination, int32_t outFrames) {
    if (mMixer == nullptr || frames <= 0 || outFrames <= 0) {
        return 0;
    }
    const int32_t rate = mMixer->GetSamplingRate();
    const int32_t channels = mMixer->GetChannelCount();
    const int32_t frameBytes = mMixer->GetBytesPerFrame();
    const int32_t capacity = outFrames * frameBytes;
    const int32_t bytes =
        ConvertSamples(block, frames * frameBytes, rate, channels, mMixer->GetBitsPerChannel(), destination, capacity,
                       int32_t(int64_t(rate) * outFrames / frames), channels, mMixer->GetBitsPerChannel());
    return bytes > capacity ? 0 : bytes;
}
