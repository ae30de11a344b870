/*
 * Plays one sound file as a track: sample data comes from a shared, reference-counted cache and
 * leaves with mute, volume and a fade envelope applied. Loading reads the settings first and then
 * attaches the data; when no file can be had, mData stays null and the path is kept aside. From
 * then on a null mData is the state that the getters, the reading and the saving test for. Reading
 * first sorts the requested stretch into silent, full or faded, and the direct mixing path relies
 * on the same sorting, so both must agree on it.
 */
#include "sound/track_simple.h"

#include <algorithm>
#include <cmath>

#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/result_code.h"
#include "sound/sound_data.h"
#include "sound/sound_files.h"

namespace nSound {

namespace {

constexpr double kFullVolume = 0.999;

// The peak getters return references, so a track without data needs an empty array that outlives
// the call.
const cPeakArray& NoPeaks() {
    static const cPeakArray none;
    return none;
}

} // namespace

cTrackSimple::cTrackSimple(cData* data) : mData(data) {}

cTrackSimple::cTrackSimple(const cConfigFileInterface& config, const cWString& section, cFilePathList* searchList) {
    Load(config, section, searchList);
}

// mLoadFailed is not carried over: a copy starts with 0 even when its source failed to load.
cTrackSimple::cTrackSimple(const cTrackSimple& other)
    : cTrack(other), cTrackAnnotationsMixin(other), mStartTime(other.mStartTime), mMute(other.mMute),
      mVolume(other.mVolume), mEnvelope(other.mEnvelope != nullptr ? other.mEnvelope->Clone() : nullptr),
      mData(other.mData != nullptr ? other.mData->Clone() : nullptr), mOfflinePath(other.mOfflinePath),
      mDisclosed(other.mDisclosed),
      mLocked(other.mLocked), mPeaksOutOfDate(other.mPeaksOutOfDate) {}

cTrackSimple::~cTrackSimple() {
    cData::Release(mData);
    delete mEnvelope;
}

cTrack* cTrackSimple::Clone() const {
    return new cTrackSimple(*this);
}

void cTrackSimple::SetEnvelope(cEnvelope* envelope) {
    // Handing back the envelope already held must do nothing, or it would be deleted and then
    // kept.
    if (envelope != mEnvelope) {
        delete mEnvelope;
        mEnvelope = envelope;
    }
}

cWString cTrackSimple::GetName() const {
    return GetFilePath().GetFileName();
}

// Like the five getters after it, answers 0 when there is no data, so callers that divide by a
// rate or a channel count must check first.
int32_t cTrackSimple::GetChannelTypes() const {
    return mData != nullptr ? mData->GetChannelTypes() : 0;
}
int32_t cTrackSimple::GetChannelCount() const {
    return mData != nullptr ? mData->GetChannelCount() : 0;
}
int32_t cTrackSimple::GetBitsPerChannel() const {
    return mData != nullptr ? mData->GetBitsPerChannel() : 0;
}
int32_t cTrackSimple::GetBytesPerFrame() const {
    return mData != nullptr ? mData->GetBytesPerFrame() : 0;
}
int32_t cTrackSimple::GetSamplingRate() const {
    return mData != nullptr ? mData->GetSamplingRate() : 0;
}
int32_t cTrackSimple::GetSampleCount() const {
    return mData != nullptr ? mData->GetSampleCount() : 0;
}

double cTrackSimple::GetSoundStart() const {
    const auto* envelope = dynamic_cast<const cEnvelopeSimple*>(mEnvelope);
    return envelope != nullptr ? envelope->GetFadeInStart() : 0.0;
}

double cTrackSimple::GetSoundEnd() const {
    // Envelope times are seconds from the beginning of the sound, not of the timeline; mStartTime
    // plays no part here.
    if (const auto* envelope = dynamic_cast<const cEnvelopeSimple*>(mEnvelope)) {
        return envelope->GetFadeOutEnd();
    }
    return mData != nullptr ? mData->FramesToSeconds(mData->GetSampleCount()) : 0.0;
}

int32_t cTrackSimple::SecondsToFrames(double seconds) const {
    return mData != nullptr ? mData->SecondsToFrames(seconds) : 0;
}

const cPeakArray& cTrackSimple::GetPeaksLeft() const {
    // mData points to non-const data even in a const method; the cast makes the call use the const
    // GetPeaksLeft.
    return mData != nullptr ? static_cast<const cData*>(mData)->GetPeaksLeft() : NoPeaks();
}

const cPeakArray& cTrackSimple::GetPeaksRight() const {
    return mData != nullptr ? static_cast<const cData*>(mData)->GetPeaksRight() : NoPeaks();
}

// Returns true when the peaks were marked out of date, even if there was no data to build from.
// The mark starts out set, so the first call does the work; later ones return false until
// Changed() is called.
bool cTrackSimple::BuildPeaks() {
    if (!mPeaksOutOfDate) {
        return false;
    }
    mPeaksOutOfDate = false;
    if (mData != nullptr) {
        mData->BuildPeaks();
    }
    return true;
}

const cFilePath& cTrackSimple::GetFilePath() const {
    return mData != nullptr ? mData->GetPath() : mOfflinePath;
}

int32_t cTrackSimple::ReadFrames(int16_t* buffer, int32_t frames, int32_t& delivered, int32_t firstFrame) {
    // Zeroed before any return, so muted, silent and failed reads all report 0 frames.
    delivered = 0;
    if (mData == nullptr) {
        return FourCC("data");
    }
    if (mMute || mVolume < kInaudibleVolume) {
        return 0;
    }
    const eLevel level = LevelOver(firstFrame, frames);
    if (level == eLevel::kSilent) {
        return 0;
    }
    int32_t got = 0;
    if (const int32_t result = mData->ReadFrames(buffer, frames, got, firstFrame); result != 0) {
        return result;
    }
    // Keeps the count within the requested frames, since the loops below index the buffer by it.
    got = std::clamp(got, 0, std::max(frames, 0));
    const int32_t channels = mData->GetChannelCount();
    if (level == eLevel::kFull) {
        if (mVolume < kFullVolume) {
            // The gain is passed as a whole number of 256ths: a volume of 0.5 gives 128.
            ApplyFixedGain(buffer, got * channels, int32_t(mVolume * 256.0));
        }
    } else {
        // The unchecked cast holds because LevelOver answers kFaded only when the envelope is a
        // cEnvelopeSimple.
        const auto* envelope = static_cast<const cEnvelopeSimple*>(mEnvelope);
        double t = mData->FramesToSeconds(firstFrame);
        const double dt = mData->FramesToSeconds(1) - mData->FramesToSeconds(0);
        for (int32_t f = 0; f < got; ++f) {
            const double m = envelope->Evaluate(t) * mVolume;
            if (m < kFullVolume) {
                int16_t* frame = buffer + size_t(f) * size_t(channels);
                for (int32_t c = 0; c < channels; ++c) {
                    // Rounds toward zero: -3 at a gain of 0.5 becomes -1.
                    frame[c] = int16_t(std::trunc(double(frame[c]) * m));
                }
            }
            // Time moves on for unscaled frames too, or the rest of the fade would lag.
            t += dt;
        }
    }
    delivered = got;
    return 0;
}

cTrackSimple::eLevel cTrackSimple::LevelOver(int32_t firstFrame, int32_t frames) const {
    const double t0 = mData->FramesToSeconds(firstFrame);
    // Summed in 64 bits and capped, so a stretch near the largest frame number cannot overflow.
    const double t1 = mData->FramesToSeconds(int32_t(std::min<int64_t>(int64_t(firstFrame) + frames, INT32_MAX)));
    const auto* envelope = dynamic_cast<const cEnvelopeSimple*>(mEnvelope);
    // An envelope of another type counts as silent. The comparisons are strict, so a stretch that
    // just touches an outer fade end is not silent.
    if (mEnvelope != nullptr &&
        (envelope == nullptr || t0 > envelope->GetFadeOutEnd() || t1 < envelope->GetFadeInStart())) {
        return eLevel::kSilent;
    }
    // With fades at 1, 2, 3 and 4 seconds, 2.0 to 3.0 is full, 1.5 to 2.5 is faded and 4.5 to 5.0
    // is silent.
    const bool full = envelope == nullptr || (t0 >= envelope->GetFadeInEnd() && t0 <= envelope->GetFadeOutStart() &&
                                              t1 >= envelope->GetFadeInEnd() && t1 <= envelope->GetFadeOutStart());
    return full ? eLevel::kFull : eLevel::kFaded;
}

int32_t cTrackSimple::AddFrames(int32_t* sum, int16_t* scratch, int32_t frames, int32_t& delivered, int32_t firstFrame,
                                int32_t channels, int64_t begin, int64_t end) {
    if (mData != nullptr && !mMute && mVolume >= kFullVolume && frames > 0 && channels > 0 &&
        mData->GetChannelCount() == channels && LevelOver(firstFrame, frames) == eLevel::kFull) {
        const int64_t from = std::max<int64_t>(begin, 0) / channels;
        const int64_t to = std::clamp<int64_t>(end / channels, from, frames);
        // begin and end count single samples, and only whole frames can go the direct way: in
        // stereo, 4 to 10 means frames 2 to 5, while a begin of 3 splits a frame and falls through
        // to cTrack.
        if (begin % channels == 0 && end % channels == 0 &&
            mData->AddFrames(sum, frames, delivered, firstFrame, int32_t(from), int32_t(to))) {
            return 0;
        }
    }
    return cTrack::AddFrames(sum, scratch, frames, delivered, firstFrame, channels, begin, end);
}

void cTrackSimple::Load(const cConfigFileInterface& config, const cWString& section, cFilePathList* searchList) {
    // The current value is the default for each setting up to the colour, so a missing key leaves
    // it as it was.
    mDisclosed = config.GetBool(section, cWString(u"Disclosed"), mDisclosed);
    mMute = config.GetBool(section, cWString(u"Mute"), mMute);
    mVolume = config.GetDouble(section, cWString(u"Volume"), mVolume);
    mStartTime = config.GetDouble(section, cWString(u"Offset"), mStartTime);
    mLocked = config.GetBool(section, cWString(u"Locked"), mLocked);
    SetColorIndex(config.GetInt(section, cWString(u"ColorIdx"), GetColorIndex()));
    delete mEnvelope;
    auto* envelope = new cEnvelopeSimple(1.0, 2.0, 3.0, 4.0);
    mEnvelope = envelope;
    const double in = config.GetDouble(section, cWString(u"EnvelopeIn"), envelope->GetFadeInStart());
    const double in2 = config.GetDouble(section, cWString(u"EnvelopeIn2"), envelope->GetFadeInEnd());
    const double out2 = config.GetDouble(section, cWString(u"EnvelopeOut2"), envelope->GetFadeOutStart());
    const double out = config.GetDouble(section, cWString(u"EnvelopeOut"), envelope->GetFadeOutEnd());
    envelope->Set(in, in2, out2, out);
    LoadAnnotations(config, section);
    cData::Release(mData);
    // AttachData leaves mData alone when it fails, so it must be null beforehand for the offline
    // test below to work.
    mData = nullptr;
    mOfflinePath = cFilePath();
    const cFilePath path = config.GetPath(section, cWString(u"FilePath"), cFilePath());
    AttachData(path.GetComponentCount() > 0 ? path : cFilePath(cWString(u"/")), searchList);
    // A file that is not there now is kept by name; a section that names no file gives no track.
    if (mData == nullptr && path.GetComponentCount() > 0 && !path.IsDirectory()) {
        mOfflinePath = path;
    }
}

// Each turn tries one path and ends with mData set, with mLoadFailed set, or with another path
// chosen by the user, which goes through all the same checks.
void cTrackSimple::AttachData(cFilePath path, cFilePathList* searchList) {
    for (;;) {
        if (cDataCache* cache = FindSoundDataCache(path)) {
            // The track needs a reference of its own, because its destructor releases one.
            cache->Retain();
            mData = cache;
            return;
        }
        cFilePath candidate = path;
        bool damaged = false;
        // Without a search list the path counts as found, so a missing file fails in the next
        // check instead of being searched for.
        bool found = path.Exists() || searchList == nullptr;
        if (!found) {
            found = path.LocateIn(*searchList, candidate, false) == 0;
        }
        if (found) {
            if (!candidate.Exists() || !candidate.IsFile()) {
                mLoadFailed = 1;
                return;
            }
            cDataCache* data = GetSoundDataCache(candidate, false);
            // Data without channels is treated as unreadable; its reference is given back before
            // the user is asked.
            if (data != nullptr && data->GetChannelCount() != 0) {
                mData = data;
                return;
            }
            cData::Release(data);
            damaged = true;
        }
        // The file is missing or unreadable: ask the user, unless told not to.
        if (searchList == nullptr || searchList->IsNoPrompt()) {
            mLoadFailed = 1;
            return;
        }
        const cReloadSoundHooks& hooks = GetReloadSoundHooks();
        int32_t answer = 0;
        if (damaged && hooks.askDamagedFile != nullptr) {
            answer = hooks.askDamagedFile(candidate, *searchList);
        } else if (hooks.askMissingFile != nullptr) {
            answer = hooks.askMissingFile(path, *searchList);
        }
        // Answer 4 silences further questions for whoever shares this list, and the present track
        // then fails below. Only 1 and 2 go on to choose a file; without hooks the answer stays 0
        // and loading fails.
        if (answer == 4) {
            searchList->SetNoPrompt(true);
        }
        if (answer != 1 && answer != 2) {
            mLoadFailed = 1;
            return;
        }
        cFilePath chosen;
        if (hooks.chooseFile == nullptr || !hooks.chooseFile(path, chosen)) {
            mLoadFailed = 1;
            return;
        }
        path = chosen;
        // Answer 2 also remembers the chosen file's folder, so other files missing from their old
        // place can be found there unasked.
        if (answer == 2) {
            searchList->AddUnique(chosen.GetParent());
        }
    }
}

void cTrackSimple::Save(cConfigFileInterface& config, const cWString& section, const cFilePath& folder) {
    (void)folder;
    config.SetBool(section, cWString(u"Disclosed"), mDisclosed);
    config.SetBool(section, cWString(u"Mute"), mMute);
    config.SetDouble(section, cWString(u"Volume"), mVolume);
    config.SetDouble(section, cWString(u"Offset"), mStartTime);
    config.SetBool(section, cWString(u"Locked"), mLocked);
    config.SetInt(section, cWString(u"ColorIdx"), GetColorIndex());
    // Only a simple envelope has these four times; with another kind or none, the keys are not
    // written.
    if (const auto* envelope = dynamic_cast<const cEnvelopeSimple*>(mEnvelope)) {
        config.SetDouble(section, cWString(u"EnvelopeIn"), envelope->GetFadeInStart());
        config.SetDouble(section, cWString(u"EnvelopeIn2"), envelope->GetFadeInEnd());
        config.SetDouble(section, cWString(u"EnvelopeOut2"), envelope->GetFadeOutStart());
        config.SetDouble(section, cWString(u"EnvelopeOut"), envelope->GetFadeOutEnd());
    }
    SaveAnnotations(config, section);
    // For an offline track this is the path kept by Load, so saving does not lose the reference to
    // the file.
    config.SetPath(section, cWString(u"FilePath"), GetFilePath());
}

} // namespace nSound
