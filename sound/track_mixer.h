#pragma once
#include <cstdint>
#include <mutex>
#include <vector>

#include "foundation/pointer_array.h"
#include "foundation/value_array.h"
#include "sound/sound_envelope.h"
#include "sound/track.h"

class cFilePathList;

namespace nSound {

// The track that mixes a list of other tracks, in list order. Every clip owns one with its sound tracks; the
// document owns one whose first track is the storyboard track. The audio output plays a mixer.
//
// The audio thread reads the mix while the user-interface thread builds peaks and edits the list: the list, the
// buffers and every track read through them are used under the mixer's lock only, so a track taken out of the list
// is never read again once the list operation has returned.
class cTrackMixer : public cTrack, public cTrackAnnotationsMixin {
public:
    cTrackMixer();
    // Deletes the tracks.
    ~cTrackMixer() override;
    cTrackMixer(const cTrackMixer&) = delete;
    cTrackMixer& operator=(const cTrackMixer&) = delete;

    // A new mixer with the same settings and annotations and a clone of every track; peaks out of date.
    cTrack* Clone() const override;
    int32_t HasLoadFailed() const override { return mLoadFailed; }
    void ClearLoadFailed() override { mLoadFailed = 0; }
    // Replaces the tracks by the simple tracks of the sections S+0, S+1, ...; tracks that fail to load are dropped.
    void Load(const cConfigFileInterface& config, const cWString& section, cFilePathList* searchList) override;
    // Writes the settings and every track (each a simple track) into S+0, S+1, ... after removing the old ones.
    void Save(cConfigFileInterface& config, const cWString& section, const cFilePath& folder) override;
    cWString GetName() const override;
    int32_t GetChannelTypes() const override;
    int32_t GetChannelCount() const override;
    int32_t GetBitsPerChannel() const override;
    int32_t GetBytesPerFrame() const override;
    int32_t GetSamplingRate() const override;
    int32_t GetSampleCount() const override;
    double GetStartTime() const override { return 0.0; }
    double GetSoundStart() const override;
    double GetSoundEnd() const override;
    void SetMute(bool mute) override { mMute = mute; }
    bool IsMuted() const override { return mMute; }
    void SetVolume(double volume) override { mVolume = volume; }
    double GetVolume() const override { return mVolume; }
    // A mixer has no envelope: the given one is ignored (the caller keeps it).
    void SetEnvelope(cEnvelope* envelope) override { (void)envelope; }
    cEnvelope* GetEnvelope() const override { return nullptr; }
    // The mix of the tracks at frame `firstFrame` of the owner's timeline. Always 0; `delivered` is the most frames
    // a track gave (0 without tracks).
    int32_t ReadFrames(int16_t* buffer, int32_t frames, int32_t& delivered, int32_t firstFrame) override;
    int32_t SecondsToFrames(double seconds) const override;
    void SetDisclosed(bool disclosed) override { mDisclosed = disclosed; }
    bool IsDisclosed() const override { return mDisclosed; }
    void SetLocked(bool locked) override { mLocked = locked; }
    bool IsLocked() const override { return mLocked; }
    const cPeakArray& GetPeaksLeft() const override { return mPeaksLeft; }
    const cPeakArray& GetPeaksRight() const override { return mPeaksRight; }
    bool BuildPeaks() override;
    void Changed() override;
    // One second of peaks (2048 per channel); the step after the last one normalises them. False when there is
    // nothing more to do.
    virtual bool BuildPeaksStep();

    // The list; each operation ends with Changed.
    // Appends; the mixer owns the track from now on.
    void AddTrack(cTrack* track);
    void InsertTrack(cTrack* track, int32_t index);
    // Behind the first occurrence of `after`, or at index 0 when it is not listed.
    void InsertTrackAfter(cTrack* track, cTrack* after);
    // Takes the first occurrence out; the caller owns the track again.
    void RemoveTrack(cTrack* track);
    void RemoveAndDeleteTrack(cTrack* track);
    // Moves every simple track by the seconds.
    void ShiftStartTimes(double seconds);
    // Adds the file path of every simple track to the list, each once.
    void CollectFilePaths(cFilePathList& paths) const;

    int32_t CountTracks() const;
    // Null outside the list.
    cTrack* GetTrack(int32_t index) const;
    // Seconds since 1970 of the last Changed; views compare it to notice that the mix changed.
    double GetChangeTime() const { return mChangeTime; }

    // Held while the mix is read; list operations and peak building take it too.
    std::recursive_mutex& Lock() const { return mLock; }

private:
    void DeleteTracks();
    void GrowBuffers(int32_t samples);

    int32_t mLoadFailed = 0;
    cPointerArray mTracks; // cTrack*, owned
    bool mMute = false;
    double mVolume = 1.0;
    bool mDisclosed = false;
    bool mLocked = false;
    // Reused from call to call; they only grow.
    std::vector<int16_t> mScratch;
    std::vector<int32_t> mAccumulator;
    bool mPeaksOutOfDate = true;
    int32_t mPeakBlocksDone = 0;
    int32_t mLoudest = 0;
    cPeakArray mPeaksLeft;
    cPeakArray mPeaksRight;
    double mChangeTime = 0.0;
    mutable std::recursive_mutex mLock;
};

} // namespace nSound
