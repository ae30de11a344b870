#include "sound/sound_file_player.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/system_info.h"
#include "foundation/thread.h"
#include "platform/wave_out.h"
#include "sound/sound_data.h"
#include "sound/sound_files.h"

namespace nSound {

namespace {

// The frames written at a time: small enough that a stop waits for no more than a few hundredths of a second.
constexpr int32_t kBlockFrames = 1024;
// How much longer than the device says it still holds the end of a sound is waited for.
constexpr double kDrainSlackSeconds = 0.25;

} // namespace

// Writes one sound to its stream and waits until it has been heard, then closes the stream; stopped before, it drops
// what the stream holds and leaves the stream open for the owner. The owner hands the sound and the stream over while
// the thread is stopped and frees or takes them back after it has stopped again.
class cSoundFilePlayer::cPlayThread : public nOS::cThread {
public:
    cPlayThread() : nOS::cThread(cWString(u"cSoundFilePlayer")) {}

    void Run() override;

    cDataCache* mSound = nullptr;
    nPlatform::cPrivateWaveOut* mStream = nullptr;
};

void cSoundFilePlayer::cPlayThread::Run() {
    const int32_t frameBytes = mSound->GetBytesPerFrame();
    const int32_t total = mSound->GetSampleCount();
    std::vector<uint8_t> block(size_t(kBlockFrames) * size_t(frameBytes));
    int32_t next = 0;
    while (next < total && !IsStopRequested()) {
        const int32_t frames = std::min(kBlockFrames, total - next);
        int32_t delivered = 0;
        if (mSound->ReadFrames(block.data(), frames, delivered, next) != 0 ||
            mStream->Write(block.data(), frames * frameBytes) < 0) {
            break;
        }
        next += frames;
    }
    if (!IsStopRequested()) {
        // Closing the stream drops what it still holds: the end is waited for.
        mStream->StartPlaying();
        const double held = double(mStream->GetDelayFrames()) / double(mStream->GetFormat().rate);
        const double until = nOS::GetMonotonicTime() + held + kDrainSlackSeconds;
        while (!IsStopRequested() && mStream->GetDelayFrames() > 0 && nOS::GetMonotonicTime() < until) {
            nOS::Sleep(5);
        }
    }
    if (IsStopRequested()) {
        // A later sound or the program's end: what the stream holds of this one is not heard.
        mStream->Reset();
        return;
    }
    // Heard: the stream closes, so that a device that takes one stream at a time is free again.
    mStream->Close();
}

cSoundFilePlayer::cSoundFilePlayer() : mThread(new cPlayThread()) {}

cSoundFilePlayer::~cSoundFilePlayer() {
    Stop();
    delete mThread;
}

bool cSoundFilePlayer::Play(const cFilePath& path) {
    std::lock_guard<std::mutex> hold(mLock);
    // Read anew every time, so that a file changed on disk plays as it is now.
    cDataCache* sound = GetSoundDataCache(path, true);
    if (sound == nullptr) {
        return false;
    }
    if (sound->GetSampleCount() <= 0) {
        sound->Release();
        return false;
    }
    const nPlatform::cWaveFormat format{sound->GetSamplingRate(), sound->GetChannelCount(), sound->GetBitsPerChannel()};
    std::unique_ptr<nPlatform::cPrivateWaveOut> stream;
    if (mThread->mStream != nullptr && mThread->mStream->GetFormat() == format) {
        // The sound before hands its stream on: a device that takes one stream at a time stays with the player, and
        // the stream stays open from one sound to the next (it is opened again when it had closed at its sound's end).
        mThread->StopIfRunning();
        stream.reset(mThread->mStream);
        mThread->mStream = nullptr;
    } else {
        stream = std::make_unique<nPlatform::cPrivateWaveOut>();
    }
    if (stream->Open(format) != 0) {
        sound->Release();
        return false;
    }
    EndSound();
    mThread->mSound = sound;
    mThread->mStream = stream.release();
    if (!mThread->Start()) {
        EndSound();
        return false;
    }
    return true;
}

void cSoundFilePlayer::Stop() {
    std::lock_guard<std::mutex> hold(mLock);
    EndSound();
}

bool cSoundFilePlayer::IsPlaying() const {
    return mThread->IsRunning();
}

void cSoundFilePlayer::EndSound() {
    mThread->StopIfRunning();
    delete mThread->mStream; // closes it, if the thread had not
    mThread->mStream = nullptr;
    cData::Release(mThread->mSound);
    mThread->mSound = nullptr;
}

namespace {

cSoundFilePlayer& ProgramPlayer() {
    static cSoundFilePlayer player;
    return player;
}

} // namespace

bool PlaySoundFile(const cFilePath& path) {
    return ProgramPlayer().Play(path);
}

void StopSoundFile() {
    ProgramPlayer().Stop();
}

} // namespace nSound
