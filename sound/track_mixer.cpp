/*
 * Mixes a list of owned tracks into one, which is itself a cTrack. ReadFrames maps the requested
 * position to each track's own timeline, sums the audible parts and scales the result by the
 * mixer's volume; the format and the length are derived from the tracks. Waveform peaks are
 * measured through ReadFrames too, one second of sound per BuildPeaksStep, and edits to the list
 * call Changed to start them over. One lock guards the list, the mix buffers and the peak state;
 * it is recursive because locked methods call each other.
 */
#include "sound/track_mixer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "config/localisation.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/system_info.h"
#include "sound/track_simple.h"

namespace nSound {

namespace {

constexpr uint32_t kMixerNameText = 71000;

// Section of one track, such as "Mix+2" for index 2 of section "Mix". Load and Save both depend on
// this form, so changing it would leave saved tracks unfound.
cWString TrackSection(const cWString& section, int32_t index) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "+%d", int(index));
    return section + MultiByteToWString(suffix, 1);
}

// Sets the array's length, cutting it or extending it with zeros.
void SetPeakCount(cPeakArray& peaks, int32_t count) {
    if (peaks.Count() < count) {
        peaks.Append(0, count - peaks.Count());
    } else if (peaks.Count() > count) {
        peaks.RemoveRange(count, peaks.Count() - count);
    }
}

} // namespace

cTrackMixer::cTrackMixer() = default;

cTrackMixer::~cTrackMixer() {
    DeleteTracks();
}

// The mixer owns its tracks, while the array holds bare pointers; each is therefore deleted here
// before the list is emptied. Load calls this with the lock already held.
void cTrackMixer::DeleteTracks() {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    for (int32_t i = 0; i < mTracks.Count(); ++i) {
        delete static_cast<cTrack*>(mTracks[i]);
    }
    mTracks.RemoveAt(0, mTracks.Count());
}

// Deep copy: each track is cloned, so the two mixers share none. Null entries and tracks whose
// Clone gives null are left out, which can shift later indexes. The peaks are not taken over. The
// copy's own lock is not needed, as no other thread knows the copy yet.
cTrack* cTrackMixer::Clone() const {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    auto* copy = new cTrackMixer();
    copy->SetColorIndex(GetColorIndex());
    GetAnnotations().ForEach(
        [&](const cTable::cEntry& entry) { copy->GetAnnotations().Set(entry.Key(), entry.Value()); });
    copy->mMute = mMute;
    copy->mVolume = mVolume;
    copy->mDisclosed = mDisclosed;
    copy->mLocked = mLocked;
    for (int32_t i = 0; i < mTracks.Count(); ++i) {
        if (const auto* track = static_cast<const cTrack*>(mTracks[i])) {
            if (cTrack* clone = track->Clone()) {
                copy->mTracks.Append(clone);
            }
        }
    }
    return copy;
}

// Replaces the whole content. New tracks are gathered in a local list and swapped in under the
// lock, so a reader in another thread meets either the old list or the new one. A count of 0
// leaves the mixer empty.
void cTrackMixer::Load(const cConfigFileInterface& config, const cWString& section, cFilePathList* searchList) {
    // The tracks are read before the lock is taken: reading one may ask the user about a moved file.
    const int32_t count = config.GetInt(section, cWString(u"TrackCount"), 0);
    cPointerArray loaded;
    for (int32_t i = 0; i < count; ++i) {
        auto* track = new cTrackSimple(config, TrackSection(section, i), searchList);
        // A track whose file is offline stays, so that saving keeps it.
        if (track->HasLoadFailed() != 0 && !track->IsOffline()) {
            // Dropped tracks leave no gap: if section 1 of 0 .. 2 fails, the track of section 2
            // gets index 1.
            delete track;
        } else {
            loaded.Append(track);
        }
    }
    {
        std::lock_guard<std::recursive_mutex> hold(mLock);
        // Done under the lock, since ReadFrames uses the tracks for as long as it holds it.
        DeleteTracks();
        mDisclosed = config.GetBool(section, cWString(u"Disclosed"), false);
        mMute = config.GetBool(section, cWString(u"Mute"), false);
        mVolume = config.GetDouble(section, cWString(u"Volume"), 1.0);
        LoadAnnotations(config, section);
        mTracks.AppendAll(loaded);
    }
    Changed();
}

void cTrackMixer::Save(cConfigFileInterface& config, const cWString& section, const cFilePath& folder) {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    config.SetBool(section, cWString(u"Disclosed"), mDisclosed);
    config.SetBool(section, cWString(u"Mute"), mMute);
    config.SetDouble(section, cWString(u"Volume"), mVolume);
    SaveAnnotations(config, section);
    // The old count must be read before it is overwritten below. When 5 tracks were saved and 3
    // are left, this removes sections 0 .. 4, so that 3 and 4 do not stay behind.
    const int32_t old = config.GetInt(section, cWString(u"TrackCount"), 0);
    for (int32_t i = 0; i < old; ++i) {
        config.RemoveSection(TrackSection(section, i));
    }
    config.SetInt(section, cWString(u"TrackCount"), mTracks.Count());
    for (int32_t j = 0; j < mTracks.Count(); ++j) {
        if (auto* track = static_cast<cTrack*>(mTracks[j])) {
            track->Save(config, TrackSection(section, j), folder);
        }
    }
}

cWString cTrackMixer::GetName() const {
    return GetLocalizedText(kMixerNameText);
}

// Asks the first entry only, even if it has no channels, unlike the properties that go through
// OfFirstSoundingTrack.
int32_t cTrackMixer::GetChannelTypes() const {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    const auto* first = mTracks.Count() > 0 ? static_cast<const cTrack*>(mTracks[0]) : nullptr;
    return first != nullptr ? first->GetChannelTypes() : 0;
}

// The widest track decides; ReadFrames uses this as the interleaving of the sums and of its
// output.
int32_t cTrackMixer::GetChannelCount() const {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    int32_t most = 0;
    for (int32_t i = 0; i < mTracks.Count(); ++i) {
        if (const auto* track = static_cast<const cTrack*>(mTracks[i])) {
            most = std::max(most, track->GetChannelCount());
        }
    }
    return most;
}

namespace {
// Value of the first track that has channels, or 0 when there is none. The mixer has no format of
// its own, and ReadFrames does not resample, so the answer describes the mix only as far as the
// tracks agree. The caller holds the lock.
template <class F> int32_t OfFirstSoundingTrack(const cPointerArray& tracks, F property) {
    for (int32_t i = 0; i < tracks.Count(); ++i) {
        const auto* track = static_cast<const cTrack*>(tracks[i]);
        if (track != nullptr && track->GetChannelCount() != 0) {
            return property(*track);
        }
    }
    return 0;
}
} // namespace

int32_t cTrackMixer::GetBitsPerChannel() const {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    return OfFirstSoundingTrack(mTracks, [](const cTrack& t) { return t.GetBitsPerChannel(); });
}

int32_t cTrackMixer::GetBytesPerFrame() const {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    return OfFirstSoundingTrack(mTracks, [](const cTrack& t) { return t.GetBytesPerFrame(); });
}

int32_t cTrackMixer::GetSamplingRate() const {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    return OfFirstSoundingTrack(mTracks, [](const cTrack& t) { return t.GetSamplingRate(); });
}

int32_t cTrackMixer::GetSampleCount() const {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    if (mTracks.Count() == 0) {
        return 0;
    }
    // Length counted from time 0, not from the first sound: a track starting at 2 s whose sound
    // ends 3 s later gives 5 s, at 48000 that is 240000 frames. Sound ending before 0 gives 0.
    return std::max(0, TruncateToFrames(GetSoundEnd(), GetSamplingRate()));
}

double cTrackMixer::GetSoundStart() const {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    if (mTracks.Count() == 0) {
        return 0.0;
    }
    // Starting value above the times expected; it is also the result if the list holds only null
    // entries.
    double first = 1000000.0;
    for (int32_t i = 0; i < mTracks.Count(); ++i) {
        if (const auto* track = static_cast<const cTrack*>(mTracks[i])) {
            first = std::min(first, track->GetStartTime() + track->GetSoundStart());
        }
    }
    return first;
}

double cTrackMixer::GetSoundEnd() const {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    if (mTracks.Count() == 0) {
        // An empty mixer still spans 0 to 5 s, although GetSampleCount gives 0 for it.
        return 5.0;
    }
    double last = -1000000.0;
    for (int32_t i = 0; i < mTracks.Count(); ++i) {
        if (const auto* track = static_cast<const cTrack*>(mTracks[i])) {
            last = std::max(last, track->GetStartTime() + track->GetSoundEnd());
        }
    }
    return last;
}

int32_t cTrackMixer::SecondsToFrames(double seconds) const {
    return TruncateToFrames(seconds, GetSamplingRate());
}

// The buffers only grow, so repeated reads of one size do not allocate again. The caller must hold
// the lock and take the data pointers afterwards, because a resize can move the memory.
void cTrackMixer::GrowBuffers(int32_t samples) {
    if (int32_t(mAccumulator.size()) < samples) {
        mAccumulator.resize(size_t(samples));
    }
    if (int32_t(mScratch.size()) < samples) {
        mScratch.resize(size_t(samples));
    }
}

// Returns 0 on each path; a track that fails is left out of the mix and not reported. `buffer`
// must hold frames x channels samples, with the channel count of GetChannelCount.
int32_t cTrackMixer::ReadFrames(int16_t* buffer, int32_t frames, int32_t& delivered, int32_t firstFrame) {
    delivered = 0;
    std::lock_guard<std::recursive_mutex> hold(mLock);
    const int32_t channels = GetChannelCount();
    const int64_t total64 = int64_t(std::max(frames, 0)) * channels;
    // The product is formed in 64 bits so that this test sees the true size. A request that is too
    // large delivers 0 frames and leaves the buffer untouched.
    if (total64 > INT32_MAX) {
        return 0;
    }
    const auto total = int32_t(total64);
    if (total == 0) {
        return 0; // no channel: nothing to write
    }
    // A muted mixer delivers all frames as silence, whereas a mixer without a track in range fills
    // the buffer with zeros but delivers 0.
    if (mMute || mVolume < kInaudibleVolume) {
        std::memset(buffer, 0, size_t(total) * sizeof(int16_t));
        delivered = frames;
        return 0;
    }
    GrowBuffers(total);
    int32_t* sum = mAccumulator.data();
    int16_t* scratch = mScratch.data();
    std::memset(sum, 0, size_t(total) * sizeof(int32_t));
    int32_t most = 0;
    for (int32_t i = 0; i < mTracks.Count(); ++i) {
        auto* track = static_cast<cTrack*>(mTracks[i]);
        // The track's volume is only tested here, not applied; the only gain this method applies
        // is the mixer's, in ScaleMix.
        if (track == nullptr || track->IsMuted() || track->GetVolume() < kInaudibleVolume) {
            continue;
        }
        // The track's own frame that plays at firstFrame.
        const int64_t rel = int64_t(firstFrame) - track->SecondsToFrames(track->GetStartTime());
        // Audible range in the track's own frames: the whole track, or from the start of the
        // fade-in to the end of the fade-out if it has a cEnvelopeSimple.
        int64_t from = 0;
        int64_t to = track->GetSampleCount();
        if (const auto* envelope = dynamic_cast<const cEnvelopeSimple*>(track->GetEnvelope())) {
            from = track->SecondsToFrames(envelope->GetFadeInStart());
            to = track->SecondsToFrames(envelope->GetFadeOutEnd());
        }
        // Skips tracks that lie wholly outside the request. `rel` is computed in 64 bits and must
        // fit int32 before the cast in the call below.
        if (rel + frames < from || rel >= to || rel < INT32_MIN || rel > INT32_MAX) {
            continue;
        }
        int32_t got = 0;
        // Part of the request to add, in samples. For a stereo track starting at frame 96000 and a
        // read of 10000 frames from 90000, `rel` is -6000 and `begin` is 12000: the 6000 frames
        // before the track starts stay silent.
        const int64_t begin = int64_t(channels) * std::max<int64_t>(from - rel, 0);
        const int64_t end = int64_t(channels) * std::min<int64_t>(frames, to - rel);
        if (track->AddFrames(sum, scratch, frames, got, int32_t(rel), channels, begin, end) != 0) {
            continue;
        }
        // The longest track decides how much is delivered; shorter ones count as silence after
        // their end.
        most = std::max(most, std::clamp(got, 0, frames));
    }
    ScaleMix(buffer, sum, total, mVolume);
    delivered = most;
    return 0;
}

// Runs the steps to the end with the lock held, so other users of the mixer wait meanwhile. With
// nothing to measure, the first step returns false and the peaks stay marked as out of date.
bool cTrackMixer::BuildPeaks() {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    if (!mPeaksOutOfDate) {
        return false;
    }
    while (BuildPeaksStep()) {
    }
    return true;
}

// Also restarts a build that is under way, since peaks measured before and after a change would
// not fit together.
void cTrackMixer::Changed() {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    mChangeTime = nOS::GetTime();
    mPeaksOutOfDate = true;
    mPeakBlocksDone = 0;
}

// Does one piece of work and returns true while the caller should call again. Each call measures
// one second of the mix; once all are measured, one more call scales the peaks to the loudest and
// marks them as up to date. What is measured comes from ReadFrames, so mute and volume are already
// in it.
bool cTrackMixer::BuildPeaksStep() {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    if (!mPeaksOutOfDate) {
        return false;
    }
    const int64_t count = GetSampleCount();
    const int32_t channels = GetChannelCount();
    const int64_t rate = GetSamplingRate();
    if (count == 0 || channels == 0 || rate <= 0) {
        SetPeakCount(mPeaksLeft, 0);
        SetPeakCount(mPeaksRight, 0);
        return false;
    }
    // Rounded up to whole seconds: 100000 frames at 48000 take 3 blocks.
    if (mPeakBlocksDone >= (count + rate - 1) / rate) {
        // The loudest sample on the scale of the peaks. It is at least 1, as a value below 259
        // would give 0 and a division by zero. With 16384 it is 63, and the peak 64 becomes 64 x
        // 127 / 63 = 129, which the limit below cuts to 127.
        const int32_t k = std::max(1, mLoudest * kPeakMaximum / 32767);
        auto scale = [k](cPeakArray& peaks) {
            for (int32_t i = 0; i < peaks.Count(); ++i) {
                // The integer scale can take a peak past 127; it is limited, never wrapped.
                peaks[i] = int8_t(std::min(kPeakMaximum, int32_t(peaks[i]) * kPeakMaximum / k));
            }
        };
        scale(mPeaksLeft);
        if (channels >= 2) {
            scale(mPeaksRight);
        }
        mPeaksOutOfDate = false;
        return true;
    }
    if (mPeakBlocksDone == 0) {
        mLoudest = 0;
        std::fill(mPeaksLeft.Items(), mPeaksLeft.Items() + mPeaksLeft.Count(), int8_t(0));
        std::fill(mPeaksRight.Items(), mPeaksRight.Items() + mPeaksRight.Count(), int8_t(0));
    }
    // 100000 frames at 48000 give 4266 peaks. As this is rounded down, a peak covers slightly more
    // than rate / kPeaksPerSecond frames, here 23.44, so positions are computed from the index and
    // not by adding `width`.
    const int64_t peaks = count * kPeaksPerSecond / rate;
    if (peaks <= 0 || peaks > INT32_MAX) {
        SetPeakCount(mPeaksLeft, 0);
        SetPeakCount(mPeaksRight, 0);
        return false;
    }
    SetPeakCount(mPeaksLeft, int32_t(peaks));
    if (channels >= 2) {
        SetPeakCount(mPeaksRight, int32_t(peaks));
    }
    const double step = 1.0 / double(peaks);
    const int32_t width = std::max<int32_t>(1, int32_t(double(count) * step));
    // `width` frames more than a second, so that a peak starting at the last frame of the block
    // still finds all its frames.
    const int32_t span = int32_t(rate) + width;
    std::vector<int16_t> frames(size_t(span) * size_t(channels));
    int64_t base = rate * mPeakBlocksDone;
    int32_t got = 0;
    ReadFrames(frames.data(), span, got, int32_t(base));
    int32_t blockLoudest = 1;
    const int64_t first = int64_t(kPeaksPerSecond) * mPeakBlocksDone;
    const int64_t last = std::min<int64_t>(peaks, first + kPeaksPerSecond);
    for (int64_t i = first; i < last; ++i) {
        const auto x = int64_t(double(i) * double(count) * step);
        // Rounding can put a peak just outside the frames that were read; they are then read again
        // from `x` on, which keeps the offset below inside the buffer.
        if (x < base || x >= rate + base) {
            ReadFrames(frames.data(), span, got, int32_t(x));
            base = x;
        }
        const int16_t* at = frames.data() + size_t(x - base) * size_t(channels);
        const int32_t left = PeakOfFrames(at, width, channels, 0);
        // 0 .. 32767 becomes 0 .. 127, which fits the signed byte.
        mPeaksLeft[int32_t(i)] = int8_t(left >> 8);
        blockLoudest = std::max(blockLoudest, left);
        if (channels >= 2) {
            const int32_t right = PeakOfFrames(at, width, channels, 1);
            mPeaksRight[int32_t(i)] = int8_t(right >> 8);
            blockLoudest = std::max(blockLoudest, right);
        }
    }
    mLoudest = std::max(mLoudest, blockLoudest);
    ++mPeakBlocksDone;
    return true;
}

// The mixer takes ownership; the track is deleted with it unless RemoveTrack takes it out first.
void cTrackMixer::AddTrack(cTrack* track) {
    {
        std::lock_guard<std::recursive_mutex> hold(mLock);
        mTracks.Append(track);
    }
    Changed();
}

void cTrackMixer::InsertTrack(cTrack* track, int32_t index) {
    {
        std::lock_guard<std::recursive_mutex> hold(mLock);
        // An index outside the list is moved to the nearer end: -1 inserts at the front, a large
        // one appends.
        mTracks.InsertAt(std::clamp(index, 0, mTracks.Count()), track);
    }
    Changed();
}

void cTrackMixer::InsertTrackAfter(cTrack* track, cTrack* after) {
    {
        std::lock_guard<std::recursive_mutex> hold(mLock);
        const int32_t index = mTracks.IndexOf(after);
        // If `after` is not in the list, the track goes to the front.
        mTracks.InsertAt(index >= 0 ? index + 1 : 0, track);
    }
    Changed();
}

// Hands the track back without deleting it; from here on the caller owns it.
void cTrackMixer::RemoveTrack(cTrack* track) {
    {
        std::lock_guard<std::recursive_mutex> hold(mLock);
        const int32_t index = mTracks.IndexOf(track);
        if (index >= 0) {
            mTracks.RemoveAt(index);
        }
    }
    Changed();
}

// A track that is not in the list is not deleted, since it is not the mixer's to delete.
void cTrackMixer::RemoveAndDeleteTrack(cTrack* track) {
    bool removed = false;
    {
        std::lock_guard<std::recursive_mutex> hold(mLock);
        const int32_t index = mTracks.IndexOf(track);
        if (index >= 0) {
            mTracks.RemoveAt(index);
            removed = true;
        }
    }
    // No reader can reach the track once it is out of the list.
    if (removed) {
        delete track;
    }
    Changed();
}

// Moves only tracks of the kind cTrackSimple; others keep their place. The times are not limited,
// so a negative shift can put a start before 0.
void cTrackMixer::ShiftStartTimes(double seconds) {
    {
        std::lock_guard<std::recursive_mutex> hold(mLock);
        for (int32_t i = 0; i < mTracks.Count(); ++i) {
            if (auto* simple = dynamic_cast<cTrackSimple*>(static_cast<cTrack*>(mTracks[i]))) {
                simple->SetStartTime(simple->GetStartTime() + seconds);
            }
        }
    }
    Changed();
}

void cTrackMixer::CollectFilePaths(cFilePathList& paths) const {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    for (int32_t i = 0; i < mTracks.Count(); ++i) {
        if (const auto* simple = dynamic_cast<const cTrackSimple*>(static_cast<const cTrack*>(mTracks[i]))) {
            paths.AddUnique(simple->GetFilePath());
        }
    }
}

int32_t cTrackMixer::CountTracks() const {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    return mTracks.Count();
}

// Null for an index outside the list. The mixer still owns the track, and the lock is released on
// return, so the pointer holds only until the track is deleted, for instance by Load.
cTrack* cTrackMixer::GetTrack(int32_t index) const {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    return index >= 0 && index < mTracks.Count() ? static_cast<cTrack*>(mTracks[index]) : nullptr;
}

} // namespace nSound
