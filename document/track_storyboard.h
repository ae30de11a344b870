#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "sound/sound_envelope.h"
#include "sound/track.h"

class cStoryboard;

namespace nSound {

class cTrackMixer;

// The sound of all clips of a document along the storyboard: the mixer of every clip, placed where the clip plays,
// cut at the clip's mark-in and duration; hidden clips are left out. The track has no data of its own and reads the
// storyboard each time. The document keeps it first in its mixer.
class cTrackStoryboard : public cTrack, public cTrackAnnotationsMixin {
public:
    explicit cTrackStoryboard(cStoryboard* storyboard);
    cTrackStoryboard(const cTrackStoryboard& other);
    cTrackStoryboard& operator=(const cTrackStoryboard&) = delete;
    ~cTrackStoryboard() override;

    cTrack* Clone() const override;
    int32_t HasLoadFailed() const override { return mLoadFailed; }
    void ClearLoadFailed() override { mLoadFailed = 0; }
    void Load(const cConfigFileInterface& config, const cWString& section, cFilePathList* searchList) override;
    void Save(cConfigFileInterface& config, const cWString& section, const cFilePath& folder) override;
    cWString GetName() const override;
    int32_t GetChannelTypes() const override;
    int32_t GetChannelCount() const override;
    int32_t GetBitsPerChannel() const override;
    int32_t GetBytesPerFrame() const override;
    int32_t GetSamplingRate() const override;
    int32_t GetSampleCount() const override;
    double GetStartTime() const override { return 0.0; }
    // Where the first clip begins and the last one ends, in seconds; 0 for a storyboard without clips.
    double GetSoundStart() const override;
    double GetSoundEnd() const override;
    void SetMute(bool mute) override { mMute = mute; }
    bool IsMuted() const override { return mMute; }
    void SetVolume(double volume) override { mVolume = volume; }
    double GetVolume() const override { return mVolume; }
    void SetEnvelope(cEnvelope* envelope) override { (void)envelope; }
    cEnvelope* GetEnvelope() const override { return nullptr; }
    // The clips' mixes at frame `firstFrame` of the storyboard. Writes nothing while there is no clip sound.
    int32_t ReadFrames(int16_t* buffer, int32_t frames, int32_t& delivered, int32_t firstFrame) override;
    int32_t SecondsToFrames(double seconds) const override;
    void SetDisclosed(bool disclosed) override { mDisclosed = disclosed; }
    bool IsDisclosed() const override { return mDisclosed; }
    void SetLocked(bool locked) override { mLocked = locked; }
    bool IsLocked() const override { return mLocked; }
    const cPeakArray& GetPeaksLeft() const override { return mPeaksLeft; }
    const cPeakArray& GetPeaksRight() const override { return mPeaksRight; }
    // Builds the peaks of the whole storyboard at once.
    bool BuildPeaks() override;
    void Changed() override { mPeaksOutOfDate = true; }
    virtual void SetStoryboard(cStoryboard* storyboard) { mStoryboard = storyboard; }
    cStoryboard* GetStoryboard() const { return mStoryboard; }

private:
    // The clip mixers in storyboard order (null entries for clips without content).
    template <class F> void ForEachClipMixer(F visit) const;

    int32_t mLoadFailed = 0;
    cStoryboard* mStoryboard;
    bool mMute = false;
    double mVolume = 1.0;
    bool mDisclosed = false;
    bool mLocked = false;
    std::vector<int16_t> mScratch;
    std::vector<int32_t> mAccumulator;
    bool mPeaksOutOfDate = true;
    cPeakArray mPeaksLeft;
    cPeakArray mPeaksRight;
    // The buffers are shared by the audio thread's reads and the peak building of the user-interface thread.
    std::recursive_mutex mLock;
};

} // namespace nSound
