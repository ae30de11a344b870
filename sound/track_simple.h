#pragma once
#include <cstdint>

#include "sound/sound_envelope.h"
#include "sound/track.h"

namespace nSound {

class cData;

// One sound file placed on a timeline: its sample data, the time at which it starts, a volume, a mute switch, a
// volume envelope and annotations. The settings, with the path of the sound file, live in a section of the owner's
// configuration file.
class cTrackSimple : public cTrack, public cTrackAnnotationsMixin {
public:
    // Takes over the caller's reference to the data (which may be null).
    explicit cTrackSimple(cData* data);
    // Defaults, then Load.
    cTrackSimple(const cConfigFileInterface& config, const cWString& section, cFilePathList* searchList);
    // Settings and annotations copied, the envelope cloned and the frames copied into new data of their own.
    cTrackSimple(const cTrackSimple& other);
    cTrackSimple& operator=(const cTrackSimple&) = delete;
    // Releases the data and deletes the envelope.
    ~cTrackSimple() override;

    cTrack* Clone() const override;
    int32_t HasLoadFailed() const override { return mLoadFailed; }
    void ClearLoadFailed() override { mLoadFailed = 0; }
    // Reads the settings and attaches the sound: data already loaded under the path, else the file (found through
    // the search list when it has moved, else asked of the user). The load-failed flag is set when no sound comes.
    void Load(const cConfigFileInterface& config, const cWString& section, cFilePathList* searchList) override;
    // The folder is not used: the path is stored as it is.
    void Save(cConfigFileInterface& config, const cWString& section, const cFilePath& folder) override;
    // The last component of the sound file's path (also of an offline track's).
    cWString GetName() const override;
    int32_t GetChannelTypes() const override;
    int32_t GetChannelCount() const override;
    int32_t GetBitsPerChannel() const override;
    int32_t GetBytesPerFrame() const override;
    int32_t GetSamplingRate() const override;
    int32_t GetSampleCount() const override;
    double GetStartTime() const override { return mStartTime; }
    // The envelope's fade-in start (0 without a simple envelope) and fade-out end (else the data's duration).
    double GetSoundStart() const override;
    double GetSoundEnd() const override;
    void SetMute(bool mute) override { mMute = mute; }
    bool IsMuted() const override { return mMute; }
    void SetVolume(double volume) override { mVolume = volume; }
    double GetVolume() const override { return mVolume; }
    // The track owns the envelope from now on.
    void SetEnvelope(cEnvelope* envelope) override;
    cEnvelope* GetEnvelope() const override { return mEnvelope; }
    // Frames of the data with the volume and the envelope applied. 'data' without data; frames wholly outside the
    // envelope deliver 0 frames and leave the buffer as it is.
    int32_t ReadFrames(int16_t* buffer, int32_t frames, int32_t& delivered, int32_t firstFrame) override;
    // Frames that play unchanged (full volume, outside the envelope's fades) are added straight from the data.
    int32_t AddFrames(int32_t* sum, int16_t* scratch, int32_t frames, int32_t& delivered, int32_t firstFrame,
                      int32_t channels, int64_t begin, int64_t end) override;
    int32_t SecondsToFrames(double seconds) const override;
    void SetDisclosed(bool disclosed) override { mDisclosed = disclosed; }
    bool IsDisclosed() const override { return mDisclosed; }
    void SetLocked(bool locked) override { mLocked = locked; }
    bool IsLocked() const override { return mLocked; }
    // The data's peaks.
    const cPeakArray& GetPeaksLeft() const override;
    const cPeakArray& GetPeaksRight() const override;
    bool BuildPeaks() override;
    void Changed() override { mPeaksOutOfDate = true; }

    // The path of the data; for a track whose file is offline, the path it was saved with; else an empty path.
    virtual const cFilePath& GetFilePath() const;
    // The track's file could not be had when it was loaded (missing, unreadable, or skipped by the user): the track
    // keeps its place, its settings and its file's path, plays nothing and is saved as it was, so that it finds its
    // file again when the file is back.
    bool IsOffline() const { return mData == nullptr && mOfflinePath.GetComponentCount() > 0; }
    virtual void SetStartTime(double seconds) { mStartTime = seconds; }
    virtual cData* GetData() const { return mData; }

private:
    enum class eLevel { kSilent, kFull, kFaded };
    // How the frames from firstFrame to firstFrame + frames play: silent (outside the envelope), at the track's
    // volume throughout, or under a fade. Requires data.
    eLevel LevelOver(int32_t firstFrame, int32_t frames) const;
    // The data for the path (registered, else read from the file); the load-failed flag when none comes.
    void AttachData(cFilePath path, cFilePathList* searchList);

    int32_t mLoadFailed = 0;
    double mStartTime = 0.0;
    bool mMute = false;
    double mVolume = 1.0;
    cEnvelope* mEnvelope = nullptr;
    cData* mData = nullptr;
    cFilePath mOfflinePath;
    bool mDisclosed = false;
    bool mLocked = false;
    bool mPeaksOutOfDate = true;
};

} // namespace nSound
