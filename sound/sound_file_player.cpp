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

// Writes one sound to the device, waits until it has been heard and leaves the device. The owner hands the sound and
// the device over while the thread is stopped and frees them after it has stopped again.
class cSoundFilePlayer::cPlayThread : public nOS::cThread {
public:
    cPlayThread() : nOS::cThread(cWString(u"cSoundFilePlayer")) {}

    void Run() override;

    cDataCache* mSound = nullptr;
    nPlatform::cWaveOut* mDevice = nullptr;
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
            mDevice->Write(block.data(), frames * frameBytes) < 0) {
            break;
        }
        next += frames;
    }
    if (!IsStopRequested()) {
        // The device closes with the last player that leaves it, dropping what it still holds: the end is waited for.
        mDevice->StartPlaying();
        const double held = double(mDevice->GetDelayFrames()) / double(mDevice->GetFormat().rate);
        const double until = nOS::GetMonotonicTime() + held + kDrainSlackSeconds;
        while (!IsStopRequested() && mDevice->GetDelayFrames() > 0 && nOS::GetMonotonicTime() < until) {
            nOS::Sleep(5);
        }
    }
    if (IsStopRequested()) {
        // A later sound or the program's end: what the device holds of this one is not heard.
        mDevice->Reset();
    }
    mDevice->Close();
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
    const nPlatform::cWaveFormat format{sound->GetSamplingRate(), sound->GetChannelCount(), sound->GetBitsPerChannel()};
    auto device = std::make_unique<nPlatform::cWaveOut>();
    // The device is joined before the sound playing leaves it, so that it stays open from one sound to the next.
    if (sound->GetSampleCount() <= 0 || device->Open(format) != 0 || nPlatform::HasNoSoundDevice()) {
        device.reset();
        sound->Release();
        return false;
    }
    EndSound();
    mThread->mSound = sound;
    mThread->mDevice = device.release();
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
    delete mThread->mDevice; // closes it, if the thread had not
    mThread->mDevice = nullptr;
    cData::Release(mThread->mSound);
    mThread->mSound = nullptr;
}

namespace {

cSoundFilePlayer& ProgramPlayer() {
    // The shared output device is asked for first so that it is made first and destroyed after the player.
    static const int32_t deviceFirst = nPlatform::CountWaveOutOpenings();
    (void)deviceFirst;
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
