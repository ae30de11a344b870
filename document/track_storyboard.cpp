/*
 * Mixes the sound of the storyboard's clips into one track by walking shots and clips in order and
 * summing what each clip's mixer delivers for the requested stretch. One walk, ForEachClipMixer,
 * underlies the format queries, the sound's limits and the reads, so they agree on where a clip
 * lies. No clip layout is cached: each call walks the storyboard again. ReadFrames converts
 * storyboard frames to sample frames, and BuildPeaks draws its samples through ReadFrames, so the
 * peaks reflect mute, volume, mark-in and hiding. Both hold the same lock, since they share the
 * mixing buffers.
 */
#include "document/track_storyboard.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "config/localisation.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/config_file.h"
#include "sound/track_mixer.h"

namespace nSound {

namespace {

constexpr uint32_t kStoryboardTrackNameText = 9571005;
// Volumes below this count as silence, for the track itself and for each clip's mixer.
constexpr double kSilentVolume = 0.001;

// What the track needs of one clip, in storyboard order.
struct cClipSound {
    cTrackMixer* mixer; // null when the clip has no content or no mixer
    int32_t position;   // storyboard frame of its first played frame
    int32_t markIn;     // 0 when mark-in is off
    int32_t duration;   // 0 when hidden
    bool hidden;
};

} // namespace

// Calls visit for the clips in order until it returns false. The running position is the sum of
// the durations before a clip, so a hidden clip is visited but moves nothing after it. Null shots
// and null clips are passed over and take no time.
template <class F> void cTrackStoryboard::ForEachClipMixer(F visit) const {
    if (mStoryboard == nullptr) {
        return;
    }
    int32_t position = 0;
    for (int32_t s = 0; s < mStoryboard->CountShots(); ++s) {
        const cStoryboard::cShot* shot = mStoryboard->GetShot(s);
        for (int32_t i = 0; shot != nullptr && i < shot->CountDrawings(); ++i) {
            const cStoryboard::cDrawing* clip = shot->GetDrawing(i);
            if (clip == nullptr) {
                continue;
            }
            const cMultiProject* content = clip->GetContent();
            const cClipSound sound{content != nullptr ? content->mAudioMixer : nullptr, position,
                                   clip->GetMarkInFrame(), clip->GetDuration(), clip->IsHidden()};
            if (!visit(sound)) {
                return;
            }
            position += sound.duration;
        }
    }
}

cTrackStoryboard::cTrackStoryboard(cStoryboard* storyboard) : mStoryboard(storyboard) {}

// The copy refers to the same storyboard, which the track doesn't own. Buffers, peaks and the
// mutex, which can't be copied, start fresh, so a clone builds its own peaks on first request.
cTrackStoryboard::cTrackStoryboard(const cTrackStoryboard& other)
    : cTrack(other), cTrackAnnotationsMixin(other), mStoryboard(other.mStoryboard), mMute(other.mMute),
      mVolume(other.mVolume), mDisclosed(other.mDisclosed), mLocked(other.mLocked) {}

cTrackStoryboard::~cTrackStoryboard() = default;

cTrack* cTrackStoryboard::Clone() const {
    return new cTrackStoryboard(*this);
}

void cTrackStoryboard::Load(const cConfigFileInterface& config, const cWString& section, cFilePathList* searchList) {
    (void)searchList;
    mDisclosed = config.GetBool(section, cWString(u"Disclosed"), false);
    mMute = config.GetBool(section, cWString(u"Mute"), false);
    mVolume = config.GetDouble(section, cWString(u"Volume"), 1.0);
    LoadAnnotations(config, section);
    // Mute and volume shape the peaks, so peaks built before loading no longer hold.
    mPeaksOutOfDate = true;
}

void cTrackStoryboard::Save(cConfigFileInterface& config, const cWString& section, const cFilePath& folder) {
    (void)folder;
    config.SetBool(section, cWString(u"Disclosed"), mDisclosed);
    config.SetBool(section, cWString(u"Mute"), mMute);
    config.SetDouble(section, cWString(u"Volume"), mVolume);
    SaveAnnotations(config, section);
}

cWString cTrackStoryboard::GetName() const {
    return GetLocalizedText(kStoryboardTrackNameText);
}

int32_t cTrackStoryboard::GetChannelTypes() const {
    int32_t types = 0;
    ForEachClipMixer([&](const cClipSound& clip) {
        types = clip.mixer != nullptr ? clip.mixer->GetChannelTypes() : 0;
        return false; // the first clip of the first shot
    });
    return types;
}

// The largest count among the clips, because it sets the interleaving and size of the buffers in
// ReadFrames.
int32_t cTrackStoryboard::GetChannelCount() const {
    int32_t most = 0;
    ForEachClipMixer([&](const cClipSound& clip) {
        if (clip.mixer != nullptr) {
            most = std::max(most, clip.mixer->GetChannelCount());
        }
        return true;
    });
    return most;
}

// The first clip whose mixer has channels answers; clips without sound are skipped, and 0 means
// that none has any.
int32_t cTrackStoryboard::GetBitsPerChannel() const {
    int32_t value = 0;
    ForEachClipMixer([&](const cClipSound& clip) {
        if (clip.mixer != nullptr && clip.mixer->GetChannelCount() != 0) {
            value = clip.mixer->GetBitsPerChannel();
            return false;
        }
        return true;
    });
    return value;
}

int32_t cTrackStoryboard::GetBytesPerFrame() const {
    int32_t value = 0;
    ForEachClipMixer([&](const cClipSound& clip) {
        if (clip.mixer != nullptr && clip.mixer->GetChannelCount() != 0) {
            value = clip.mixer->GetBytesPerFrame();
            return false;
        }
        return true;
    });
    return value;
}

// This rate converts storyboard time to sample frames for the whole track. A result of 0 makes
// ReadFrames deliver nothing and BuildPeaks leave its arrays empty.
int32_t cTrackStoryboard::GetSamplingRate() const {
    int32_t value = 0;
    ForEachClipMixer([&](const cClipSound& clip) {
        if (clip.mixer != nullptr && clip.mixer->GetChannelCount() != 0) {
            value = clip.mixer->GetSamplingRate();
            return false;
        }
        return true;
    });
    return value;
}

// Counted from storyboard time 0: an end at 2.0 s and a rate of 1000 give 2000.
int32_t cTrackStoryboard::GetSampleCount() const {
    return std::max(0, TruncateToFrames(GetSoundEnd(), GetSamplingRate()));
}

double cTrackStoryboard::GetSoundStart() const {
    double start = 0.0;
    const double rate = mStoryboard != nullptr ? mStoryboard->GetFrameRate() : 0.0;
    ForEachClipMixer([&](const cClipSound& clip) {
        start = rate > 0.0 ? clip.position / rate : 0.0;
        return false;
    });
    return start;
}

double cTrackStoryboard::GetSoundEnd() const {
    double end = 0.0;
    const double rate = mStoryboard != nullptr ? mStoryboard->GetFrameRate() : 0.0;
    // Each visit overwrites the result, so the last clip decides. Two clips of 24 frames at 24 fps
    // end at (24 + 24) / 24 = 2.0 s.
    ForEachClipMixer([&](const cClipSound& clip) {
        end = rate > 0.0 ? (clip.position + clip.duration) / rate : 0.0;
        return true;
    });
    return end;
}

int32_t cTrackStoryboard::SecondsToFrames(double seconds) const {
    return TruncateToFrames(seconds, GetSamplingRate());
}

int32_t cTrackStoryboard::ReadFrames(int16_t* buffer, int32_t frames, int32_t& delivered, int32_t firstFrame) {
    delivered = 0;
    // The mutex must be recursive, because BuildPeaks already holds it when it calls this method.
    std::lock_guard<std::recursive_mutex> hold(mLock);
    const int32_t channels = GetChannelCount();
    // Multiplied in 64 bits, so that an oversized request is caught below instead of wrapping.
    const int64_t total64 = int64_t(std::max(frames, 0)) * channels;
    if (mMute || mVolume < kSilentVolume || total64 < 1 || total64 > INT32_MAX) {
        return 0;
    }
    const auto total = int32_t(total64);
    // The buffers only grow, so repeated reads of the same size don't allocate.
    if (int32_t(mAccumulator.size()) < total) {
        mAccumulator.resize(size_t(total));
    }
    if (int32_t(mScratch.size()) < total) {
        mScratch.resize(size_t(total));
    }
    int32_t* sum = mAccumulator.data();
    int16_t* scratch = mScratch.data();
    std::memset(sum, 0, size_t(total) * sizeof(int32_t));
    const int64_t rate = GetSamplingRate();
    const double fps = mStoryboard != nullptr ? mStoryboard->GetFrameRate() : 0.0;
    if (rate == 0 || !(fps > 0.0)) {
        return 0;
    }
    const int64_t s = firstFrame;
    ForEachClipMixer([&](const cClipSound& clip) {
        cTrackMixer* mixer = clip.mixer;
        if (mixer == nullptr || clip.hidden || mixer->GetChannelCount() == 0 || mixer->IsMuted() ||
            mixer->GetVolume() < kSilentVolume) {
            return true;
        }
        // The frame of the clip's mix that plays at s, and where the clip begins and ends in frames of the mix.
        const int64_t rel = s - int64_t(std::trunc(double(clip.position - clip.markIn) / fps * double(rate)));
        // At 24 fps and 1000 frames per second, a first clip with mark-in 12 has trunc(-12 / 24 *
        // 1000) = -500, so s = 0 gives rel = 500, half a second into its mix. Mark-in doesn't move
        // s0, which stays 0.
        const auto s0 = int64_t(std::trunc((1.0 / fps) * clip.position * double(rate)));
        const auto s1 = int64_t(std::trunc(double(clip.position + clip.duration) / fps * double(rate)));
        if (s0 < s + frames && s < s1 && rel >= INT32_MIN && rel <= INT32_MAX) {
            int32_t got = 0;
            // The whole request is read even if the clip covers part of it, so index k means the
            // same moment in scratch and sum. rel is negative when the clip begins inside the
            // request.
            if (mixer->ReadFrames(scratch, frames, got, int32_t(rel)) == 0) {
                const int64_t begin = int64_t(channels) * std::max<int64_t>(s0 - s, 0);
                // Reading 20 stereo frames at 990 with clips meeting at 1000, the first clip adds
                // samples 0 to 19 and the second 20 to 39.
                const int64_t end = int64_t(channels) * std::min<int64_t>(frames, std::min(s1, s + frames) - s);
                for (int64_t k = begin; k < end; ++k) {
                    sum[k] += scratch[k];
                }
            }
        }
        return true;
    });
    ScaleMix(buffer, sum, total, mVolume);
    // Stretches without a clip are delivered as zeros, so the full request counts even past the
    // last clip.
    delivered = frames;
    return 0;
}

bool cTrackStoryboard::BuildPeaks() {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    if (!mPeaksOutOfDate) {
        return false;
    }
    // Cleared before the early returns, so an empty result also counts as built until Changed or
    // Load sets it again.
    mPeaksOutOfDate = false;
    mPeaksLeft.Clear();
    mPeaksRight.Clear();
    const int64_t count = GetSampleCount();
    const int32_t channels = GetChannelCount();
    const int64_t rate = GetSamplingRate();
    if (count == 0 || channels == 0 || rate <= 0) {
        return true;
    }
    const int64_t peaks = count * kPeaksPerSecond / rate;
    if (peaks <= 0 || peaks > INT32_MAX) {
        return true;
    }
    mPeaksLeft.Append(0, int32_t(peaks));
    if (channels >= 2) {
        mPeaksRight.Append(0, int32_t(peaks));
    }
    const double step = 1.0 / double(peaks);
    // At least one frame per peak: 2000 frames over 4096 peaks would otherwise truncate to 0.
    const int32_t width = std::max<int32_t>(1, int32_t(step * double(count)));
    // One second plus one peak's width, so many peaks are served from a single read.
    const int32_t span = int32_t(rate) + width;
    std::vector<int16_t> frames(size_t(span) * size_t(channels));
    int32_t got = 0;
    ReadFrames(frames.data(), span, got, 0);
    int64_t base = 0;
    int32_t loudest = 1;
    for (int64_t i = 0; i < peaks; ++i) {
        // Computed from i each time, so rounding errors don't add up along the storyboard.
        const auto x = int64_t(double(i) * double(count) * step);
        if (x < base || x > rate + base) {
            ReadFrames(frames.data(), span, got, int32_t(x));
            base = x;
        }
        // When the track is muted or silent, got is 0 and every peak ends here.
        if (x + width >= base + got) {
            continue; // the peak stays 0
        }
        const int16_t* at = frames.data() + size_t(x - base) * size_t(channels);
        const int32_t left = PeakOfFrames(at, width, channels, 0);
        // Keeps the high byte of a 16-bit peak: 999 becomes 3.
        mPeaksLeft[int32_t(i)] = int8_t(left >> 8);
        loudest = std::max(loudest, left);
        if (channels >= 2) {
            const int32_t right = PeakOfFrames(at, width, channels, 1);
            mPeaksRight[int32_t(i)] = int8_t(right >> 8);
            loudest = std::max(loudest, right);
        }
    }
    // Full scale gives k = kPeakMaximum and no rescaling. The lower limit of 1 keeps quiet sound
    // from causing a division by zero below.
    const int32_t k = std::max(1, loudest * kPeakMaximum / 32767);
    if (k < kPeakMaximum) {
        auto scale = [k](cPeakArray& array) {
            for (int32_t i = 0; i < array.Count(); ++i) {
                // The limit matters because k is truncated: with kPeakMaximum at 127, a loudest
                // sample of 512 gives k = 1 and a stored peak of 2, which would scale to 254 and
                // not fit int8_t.
                array[i] = int8_t(std::min(kPeakMaximum, int32_t(array[i]) * kPeakMaximum / k));
            }
        };
        // Both channels use the same k, which keeps their relative loudness.
        scale(mPeaksLeft);
        if (channels >= 2) {
            scale(mPeaksRight);
        }
    }
    return true;
}

} // namespace nSound
