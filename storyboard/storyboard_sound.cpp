// The storyboard's own sound tracks: their undo records and the operations the sound panel, its planes, the menus
// and the script commands make with them.
#include "storyboard/storyboard_sound.h"

#include <algorithm>
#include <new>

#include "config/localisation.h"
#include "document/document.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "document/undo.h"
#include "foundation/file_path.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "sound/sound_envelope.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"
#include "storyboard/storyboard_sound_panel.h"
#include "timeline/timeline_audio.h"

namespace {

// Edits the storyboard mixer's tracks through undo records. The public functions find the current
// storyboard's mixer, check the track and build a record, whose constructor usually makes the
// change; the one-place moves are made by the caller, and a drag has already been made by a plane.
// A track belongs to the mixer while it stands in it and to the record otherwise, and the record's
// destructor frees what it owns. Changes to the storyboard mixer end in SbRefresh, which rebuilds
// the sound panel and deletes its rows, so a caller that comes from a row must not use that row
// afterwards.
constexpr uint32_t kSbTextAddTrack = 9571010;
constexpr uint32_t kSbTextDeleteTrack = 9571012;
constexpr uint32_t kSbTextMoveSound = 9571014;
constexpr uint32_t kSbTextChooseSound = 9571016;
constexpr uint32_t kSbTextCannotOpenSound = 9571018;
constexpr uint32_t kSbTextSoundLoaded = 9571019;
constexpr uint32_t kSbTextMoveTrack = 10085064;
constexpr uint32_t kSbTextDistribute = 10085019;
constexpr uint32_t kSbTextSplit = 10085020;

nSound::cTrackMixer* SbStoryboardMixer() {
    cStoryboard* document = GetCurrentStoryboard();
    return document != nullptr ? document->GetMixer() : nullptr;
}

// Gives -1 for a null mixer as well as for a track that is not in it, so callers can test the
// index alone before they use the mixer pointer.
int32_t SbTrackIndex(const nSound::cTrackMixer* mixer, const nSound::cTrack* track) {
    // The last place the track stands at.
    for (int32_t i = mixer != nullptr ? mixer->CountTracks() - 1 : -1; i >= 0; --i) {
        if (mixer->GetTrack(i) == track)
            return i;
    }
    return -1;
}

// Null for a null track and for an envelope that is missing or of another class, because
// dynamic_cast passes a null pointer through.
nSound::cEnvelopeSimple* SbSimpleEnvelope(const nSound::cTrack* track) {
    return track != nullptr ? dynamic_cast<nSound::cEnvelopeSimple*>(track->GetEnvelope()) : nullptr;
}

// The mixer, the sound panel and the clip panel follow a change of the tracks.
void SbRefresh(nSound::cTrackMixer* mixer) {
    if (mixer != nullptr)
        mixer->Changed();
    RefreshStoryboardSoundPanel();
    nMainWindow::Hooks().RefreshClipPanel();
}

// Pushes a record made by new; a record no history took is dropped (its change stays done).
template <class tRecord, class... tArgs> tRecord* SbMakeRecord(tArgs&&... args) {
    auto* record = new (std::nothrow) tRecord(std::forward<tArgs>(args)...);
    // Records that change the tracks in their constructor have done so by now. Deleting such a
    // record frees only a track it still owns: an added track stays in its mixer, while a deleted
    // track is gone for good.
    if (record != nullptr && !record->WasPushed()) {
        delete record;
        return nullptr;
    }
    return record;
}

// Appends a track to the storyboard mixer of the document it was made in; the record owns the track while the
// addition is undone.
class cAddTrackUndo : public cUndoInterface {
public:
    cAddTrackUndo(nSound::cTrackMixer* mixer, nSound::cTrack* track)
        : cUndoInterface(GetLocalizedText(kSbTextAddTrack)), mMixer(mixer), mTrack(track) {
        Redo();
    }
    ~cAddTrackUndo() override {
        if (mOwned)
            delete mTrack;
    }
    int64_t MemorySize() override { return int64_t(sizeof(*this)); }
    int32_t Undo() override {
        nBase::nUserInteraction::cWaitCursor wait;
        mMixer->RemoveTrack(mTrack);
        // The mixer has let go of the track, so the destructor must free it if the history drops
        // this record before a redo.
        mOwned = true;
        SbRefresh(mMixer);
        return 1;
    }
    int32_t Redo() override {
        nBase::nUserInteraction::cWaitCursor wait;
        mMixer->AddTrack(mTrack);
        mOwned = false;
        SbRefresh(mMixer);
        return 1;
    }

private:
    nSound::cTrackMixer* mMixer;
    nSound::cTrack* mTrack;
    bool mOwned = false;
};

// Appends a track to a clip's own mixer.
class cAddTrackToDrawingUndo : public cUndoInterface {
public:
    cAddTrackToDrawingUndo(cStoryboard::cDrawing* clip, nSound::cTrack* track)
        : cUndoInterface(GetLocalizedText(kSbTextAddTrack)), mClip(clip), mTrack(track) {
        Redo();
    }
    ~cAddTrackToDrawingUndo() override {
        if (mOwned)
            delete mTrack;
    }
    int64_t MemorySize() override { return int64_t(sizeof(*this)); }
    int32_t Undo() override {
        nSound::cTrackMixer* mixer = Mixer();
        if (mixer == nullptr || mOwned)
            return 0;
        mixer->RemoveTrack(mTrack);
        mOwned = true;
        nMainWindow::Hooks().RefreshClipPanel();
        return 1;
    }
    int32_t Redo() override {
        nSound::cTrackMixer* mixer = Mixer();
        if (mixer == nullptr || !mOwned)
            return 0;
        mixer->AddTrack(mTrack);
        mOwned = false;
        nMainWindow::Hooks().RefreshClipPanel();
        return 1;
    }

private:
    // Looked up at each undo and redo instead of being stored. When the clip has no content or no
    // mixer at that moment, the step returns 0 and ownership stays as it was.
    nSound::cTrackMixer* Mixer() const {
        cMultiProject* content = mClip != nullptr ? mClip->GetContent() : nullptr;
        return content != nullptr ? content->mAudioMixer : nullptr;
    }

    cStoryboard::cDrawing* mClip;
    nSound::cTrack* mTrack;
    // Starts true because Redo, run by the constructor, refuses to add a track the record does not
    // own. If the clip has no mixer the flag stays true and the destructor frees the track.
    bool mOwned = true;
};

// Takes a track out of the storyboard mixer; undo puts it back where it stood.
class cDeleteTrackUndo : public cUndoInterface {
public:
    cDeleteTrackUndo(nSound::cTrackMixer* mixer, nSound::cTrack* track)
        : cUndoInterface(GetLocalizedText(kSbTextDeleteTrack)), mMixer(mixer), mTrack(track),
          mIndex(std::max(SbTrackIndex(mixer, track), 0)) {
        Redo();
    }
    ~cDeleteTrackUndo() override {
        if (!mInMixer)
            delete mTrack;
    }
    int64_t MemorySize() override { return int64_t(sizeof(*this)); }
    int32_t Undo() override {
        if (mInMixer)
            return 0;
        nBase::nUserInteraction::cWaitCursor wait;
        // The clamp keeps the index valid when the mixer now holds fewer tracks than at the
        // deletion; an index equal to the count appends.
        mMixer->InsertTrack(mTrack, std::clamp(mIndex, 0, mMixer->CountTracks()));
        mInMixer = true;
        SbRefresh(mMixer);
        return 1;
    }
    int32_t Redo() override {
        // The place is read again on each redo, so the next undo uses the position the track had
        // just before this removal. A track that is not found leaves mInMixer true, and the
        // destructor then leaves it alone.
        const int32_t index = SbTrackIndex(mMixer, mTrack);
        if (index < 0)
            return 0;
        nBase::nUserInteraction::cWaitCursor wait;
        mIndex = index;
        mMixer->RemoveTrack(mTrack);
        mInMixer = false;
        SbRefresh(mMixer);
        return 1;
    }

private:
    nSound::cTrackMixer* mMixer;
    nSound::cTrack* mTrack;
    int32_t mIndex;
    bool mInMixer = true;
};

// Inserts a copy of the source right after it.
class cDuplicateTrackUndo : public cUndoInterface {
public:
    // The source is cloned once, and the same copy then goes in and out of the mixer, so later
    // records that point to the copy still match after an undo and redo. With a null source or a
    // failed clone, Undo and Redo return 0 and GetCopy gives null.
    cDuplicateTrackUndo(nSound::cTrackMixer* mixer, nSound::cTrack* source)
        : cUndoInterface(GetLocalizedText(kSbTextDeleteTrack)), mMixer(mixer), mSource(source),
          mCopy(source != nullptr ? source->Clone() : nullptr) {
        Redo();
    }
    ~cDuplicateTrackUndo() override {
        if (mOwned)
            delete mCopy;
    }
    int64_t MemorySize() override { return int64_t(sizeof(*this)); }
    int32_t Undo() override {
        if (mCopy == nullptr || mOwned)
            return 0;
        nBase::nUserInteraction::cWaitCursor wait;
        mMixer->RemoveTrack(mCopy);
        mOwned = true;
        SbRefresh(mMixer);
        return 1;
    }
    int32_t Redo() override {
        if (mCopy == nullptr || !mOwned)
            return 0;
        nBase::nUserInteraction::cWaitCursor wait;
        mMixer->InsertTrackAfter(mCopy, mSource);
        mOwned = false;
        SbRefresh(mMixer);
        return 1;
    }
    nSound::cTrack* GetCopy() const { return mCopy; }

private:
    nSound::cTrackMixer* mMixer;
    nSound::cTrack* mSource;
    nSound::cTrack* mCopy;
    bool mOwned = true;
};

// Moves a track one place in the storyboard mixer; the mixer's first track (the clips' sound) keeps its place, so a
// track never goes above index 1. 0 when the move cannot be made.
int32_t SbMoveTrackBy(nSound::cTrackMixer* mixer, nSound::cTrack* track, int32_t step) {
    const int32_t index = SbTrackIndex(mixer, track);
    const int32_t target = index + step;
    // The index test comes first: a null mixer gives -1 and returns before CountTracks is called.
    // Index 2 with step -1 gives target 1, which is allowed; index 1 with step -1 gives 0, which
    // is refused.
    if (index < 1 || target < 1 || target >= mixer->CountTracks())
        return 0;
    nBase::nUserInteraction::cWaitCursor wait;
    mixer->RemoveTrack(track);
    // The same target works in both directions once the track is out: in [clips, A, B, C], moving
    // A from 1 to 2 leaves [clips, B, C], and inserting at 2 gives [clips, B, A, C].
    mixer->InsertTrack(track, target);
    SbRefresh(mixer);
    return 1;
}

// The constructor moves nothing, unlike those of the add and delete records: MoveStoryboardTrackUp
// makes the first move itself after creating the record. Undo is the same step in the other
// direction.
class cMoveTrackUpUndo : public cUndoInterface {
public:
    cMoveTrackUpUndo(nSound::cTrackMixer* mixer, nSound::cTrack* track)
        : cUndoInterface(GetLocalizedText(kSbTextMoveTrack)), mMixer(mixer), mTrack(track) {}
    int64_t MemorySize() override { return int64_t(sizeof(*this)); }
    int32_t Undo() override { return SbMoveTrackBy(mMixer, mTrack, 1); }
    int32_t Redo() override { return SbMoveTrackBy(mMixer, mTrack, -1); }

private:
    nSound::cTrackMixer* mMixer;
    nSound::cTrack* mTrack;
};

// As with the upward move, the first step is made by the caller, MoveStoryboardTrackDown, and not
// by the constructor.
class cMoveTrackDownUndo : public cUndoInterface {
public:
    cMoveTrackDownUndo(nSound::cTrackMixer* mixer, nSound::cTrack* track)
        : cUndoInterface(GetLocalizedText(kSbTextMoveTrack)), mMixer(mixer), mTrack(track) {}
    int64_t MemorySize() override { return int64_t(sizeof(*this)); }
    int32_t Undo() override { return SbMoveTrackBy(mMixer, mTrack, -1); }
    int32_t Redo() override { return SbMoveTrackBy(mMixer, mTrack, 1); }

private:
    nSound::cTrackMixer* mMixer;
    nSound::cTrack* mTrack;
};

// The start time and the fades of a track: recorded after the planes changed them, or applied by the record.
class cMoveSoundUndo : public cUndoInterface {
public:
    // Records a change already made: the new values are the track's own.
    cMoveSoundUndo(nSound::cTrackMixer* mixer, nSound::cTrackSimple* track, double oldOffset,
                   const nSound::cEnvelopeSimple& oldEnvelope)
        : cUndoInterface(GetLocalizedText(kSbTextMoveSound)), mMixer(mixer), mTrack(track), mOldOffset(oldOffset),
          mOldEnvelope(oldEnvelope), mNewOffset(track->GetStartTime()), mNewEnvelope(oldEnvelope) {
        if (const nSound::cEnvelopeSimple* envelope = SbSimpleEnvelope(track))
            mNewEnvelope = *envelope;
        // Sends the change notices but not the panel refresh that Apply makes. The plane that
        // recorded the drag still draws its display after this returns, and a refresh would have
        // deleted both.
        if (mMixer != nullptr)
            mMixer->Changed();
        mTrack->Changed();
    }
    // Makes the change.
    cMoveSoundUndo(nSound::cTrackMixer* mixer, nSound::cTrackSimple* track, double oldOffset,
                   const nSound::cEnvelopeSimple& oldEnvelope, double newOffset,
                   const nSound::cEnvelopeSimple& newEnvelope)
        : cUndoInterface(GetLocalizedText(kSbTextMoveSound)), mMixer(mixer), mTrack(track), mOldOffset(oldOffset),
          mOldEnvelope(oldEnvelope), mNewOffset(newOffset), mNewEnvelope(newEnvelope) {
        Apply(mNewOffset, mNewEnvelope);
    }
    int64_t MemorySize() override { return int64_t(sizeof(*this)); }
    int32_t Undo() override {
        Apply(mOldOffset, mOldEnvelope);
        return 1;
    }
    int32_t Redo() override {
        Apply(mNewOffset, mNewEnvelope);
        return 1;
    }

private:
    // Shared by undo, redo and the applying constructor. The fades are written into the track's
    // existing envelope object; a track without a simple envelope only gets its start time. The
    // panel refresh deletes the rows, so a row that led here is gone on return.
    void Apply(double offset, const nSound::cEnvelopeSimple& envelope) {
        mTrack->SetStartTime(offset);
        if (nSound::cEnvelopeSimple* own = SbSimpleEnvelope(mTrack))
            own->Set(envelope.GetFadeInStart(), envelope.GetFadeInEnd(), envelope.GetFadeOutStart(),
                     envelope.GetFadeOutEnd());
        if (mMixer != nullptr)
            mMixer->Changed();
        mTrack->Changed();
        RefreshStoryboardSoundPanel();
        nMainWindow::Hooks().RefreshClipPanel();
        RefreshLayerPanel(true);
    }

    nSound::cTrackMixer* mMixer;
    nSound::cTrackSimple* mTrack;
    double mOldOffset;
    // Both envelopes are held by value, since callers pass temporaries and envelopes that are
    // edited again later.
    nSound::cEnvelopeSimple mOldEnvelope;
    double mNewOffset;
    nSound::cEnvelopeSimple mNewEnvelope;
};

// The envelope of a track, or the whole sound without fades when it has no simple one.
nSound::cEnvelopeSimple SbEnvelopeOf(const nSound::cTrack* track) {
    if (const nSound::cEnvelopeSimple* envelope = SbSimpleEnvelope(track))
        return *envelope;
    const double end = track != nullptr ? track->GetSoundEnd() : 0.0;
    return nSound::cEnvelopeSimple(0.0, 0.0, end, end);
}

} // namespace

int32_t AddStoryboardSoundFile(const cFilePath& path) {
    nBase::nUserInteraction::cWaitCursor wait;
    nSound::cTrackMixer* mixer = SbStoryboardMixer();
    // No document, no mixer and an unreadable file all end as a null track, so one warning and one
    // result code cover them.
    nSound::cTrack* track = mixer != nullptr ? MakeSoundFileTrack(path) : nullptr;
    if (track == nullptr) {
        nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(kSbTextCannotOpenSound) + path.GetText());
        return FourCC("!snd");
    }
    SbMakeRecord<cAddTrackUndo>(mixer, track);
    // Reached only for a file that gave a track, so failed files do not enter the history.
    AddToSoundHistory(path);
    ShowSoundLoaded(kSbTextSoundLoaded, path);
    return 0;
}

void LoadStoryboardSound() {
    cFilePath chosen;
    if (ChooseSoundToLoad(kSbTextChooseSound, chosen))
        AddStoryboardSoundFile(chosen);
}

void DeleteStoryboardTrack(nSound::cTrack* track) {
    nSound::cTrackMixer* mixer = SbStoryboardMixer();
    // Index 0 is the clips' own sound and -1 is a track outside this mixer; both are refused.
    if (track == nullptr || SbTrackIndex(mixer, track) < 1)
        return;
    nBase::nUserInteraction::cWaitCursor wait;
    SbMakeRecord<cDeleteTrackUndo>(mixer, track);
}

nSound::cTrack* DuplicateStoryboardTrack(nSound::cTrack* track) {
    nSound::cTrackMixer* mixer = SbStoryboardMixer();
    if (track == nullptr || SbTrackIndex(mixer, track) < 1)
        return nullptr;
    nBase::nUserInteraction::cWaitCursor wait;
    // Built without SbMakeRecord, which returns null for a record that was not pushed: the copy's
    // pointer has to be read before such a record is deleted.
    auto* record = new (std::nothrow) cDuplicateTrackUndo(mixer, track);
    if (record == nullptr)
        return nullptr;
    nSound::cTrack* copy = record->GetCopy();
    if (!record->WasPushed())
        delete record; // the copy stays in the mixer, which owns it now
    return copy;
}

bool MoveStoryboardTrackUp(nSound::cTrack* track) {
    nSound::cTrackMixer* mixer = SbStoryboardMixer();
    const int32_t index = SbTrackIndex(mixer, track);
    // Index 1 is already the highest place a track may take, so an upward move needs at least 2.
    if (index < 2)
        return false;
    SbMakeRecord<cMoveTrackUpUndo>(mixer, track);
    SbMoveTrackBy(mixer, track, -1);
    return true;
}

bool MoveStoryboardTrackDown(nSound::cTrack* track) {
    nSound::cTrackMixer* mixer = SbStoryboardMixer();
    const int32_t index = SbTrackIndex(mixer, track);
    // The lower bound is tested first, because a null mixer gives index -1 and must not be asked
    // for its count.
    if (index < 1 || index >= mixer->CountTracks() - 1)
        return false;
    SbMakeRecord<cMoveTrackDownUndo>(mixer, track);
    SbMoveTrackBy(mixer, track, 1);
    return true;
}

void SetStoryboardTrackOffset(nSound::cTrackSimple* track, double seconds) {
    if (track != nullptr)
        SetStoryboardTrackOffsetAndEnvelope(track, seconds, SbEnvelopeOf(track));
}

void SetStoryboardTrackOffsetAndEnvelope(nSound::cTrackSimple* track, double seconds,
                                         const nSound::cEnvelopeSimple& envelope) {
    if (track == nullptr)
        return;
    nBase::nUserInteraction::cWaitCursor wait;
    // The old start and fades are read while the arguments are evaluated, before the constructor
    // applies the new ones.
    SbMakeRecord<cMoveSoundUndo>(SbStoryboardMixer(), track, track->GetStartTime(), SbEnvelopeOf(track), seconds, envelope);
}

void RecordStoryboardSoundMove(nSound::cTrackSimple* track, double oldOffset,
                               const nSound::cEnvelopeSimple& oldEnvelope) {
    if (track != nullptr)
        SbMakeRecord<cMoveSoundUndo>(SbStoryboardMixer(), track, oldOffset, oldEnvelope);
}

void SplitStoryboardTrack(cPanelStoryboardSound* panel, cTrackDisplay* display, double time) {
    (void)panel;
    // The track is taken from the display at once: the duplication below refreshes the panel,
    // which deletes the display.
    auto* track = display != nullptr ? dynamic_cast<nSound::cTrackSimple*>(display->GetTrack()) : nullptr;
    if (track == nullptr || SbSimpleEnvelope(track) == nullptr)
        return;
    nBase::nUserInteraction::cWaitCursor wait;
    BeginUndoGroup();
    // The copy is made before the original is cut, so it still has the original fade-out. The
    // group joins the duplication and the two trims into one undo step.
    auto* copy = dynamic_cast<nSound::cTrackSimple*>(DuplicateStoryboardTrack(track));
    const double offset = track->GetStartTime();
    nSound::cEnvelopeSimple before = SbEnvelopeOf(track);
    // The time counts from the track's start. With fades 0, 1, 9, 10 and a split at 4, the
    // original keeps 0, 1, 4, 4 and the copy gets 4, 4, 9, 10; both keep the same start time, so
    // the halves meet without a gap.
    before.SetFadeOut(time, time);
    SetStoryboardTrackOffsetAndEnvelope(track, offset, before);
    if (copy != nullptr) {
        nSound::cEnvelopeSimple after = SbEnvelopeOf(copy);
        after.SetFadeIn(time, time);
        SetStoryboardTrackOffsetAndEnvelope(copy, copy->GetStartTime(), after);
    }
    EndUndoGroup(GetLocalizedText(kSbTextSplit));
}

void DistributeStoryboardTrackToClips(cPanelStoryboardSound* panel, cTrackDisplay* display) {
    (void)panel;
    auto* track = display != nullptr ? dynamic_cast<nSound::cTrackSimple*>(display->GetTrack()) : nullptr;
    cStoryboard* document = GetCurrentStoryboard();
    if (track == nullptr || document == nullptr)
        return;
    nBase::nUserInteraction::cWaitCursor wait;
    BeginUndoGroup();
    const double offset = track->GetStartTime();
    const nSound::cEnvelopeSimple envelope = SbEnvelopeOf(track);
    // The four envelope corners as storyboard times, so that they can be compared with the clips'
    // times.
    const double a = offset + envelope.GetFadeInStart();
    const double c = offset + envelope.GetFadeInEnd();
    const double e = offset + envelope.GetFadeOutStart();
    const double g = offset + envelope.GetFadeOutEnd();
    const double rate = document->GetFrameRate() > 0.0 ? document->GetFrameRate() : 24.0;
    for (int32_t i = 0; i < document->GetDrawingCount(); ++i) {
        cStoryboard::cDrawing* clip = document->GetDrawingAt(i);
        if (clip == nullptr || clip->GetContent() == nullptr || clip->GetContent()->mAudioMixer == nullptr)
            continue;
        const double t = clip->GetStoryboardPosition() / rate;
        const double end = t + clip->GetClipLength() / rate;
        // Keeps clips that overlap the audible range from a to g; clips that merely touch an end
        // count too.
        if (!(a <= end && t <= g))
            continue;
        // A new track over the same sound data, with the storyboard track's level and colour.
        nSound::cData* data = track->GetData();
        // This reference is meant for the new track, so it is given back when the track cannot be
        // allocated.
        if (data != nullptr)
            data->Retain();
        auto* copy = new (std::nothrow) nSound::cTrackSimple(data);
        if (copy == nullptr) {
            nSound::cData::Release(data);
            continue;
        }
        copy->SetVolume(track->GetVolume());
        copy->SetMute(track->IsMuted());
        copy->SetColorIndex(track->GetColorIndex());
        // Start and fades are made relative to the clip. At 24 frames a second, a clip at frame 48
        // with 72 frames spans 2 to 5 seconds. A track starting at 1 with fades 0, 1, 9, 10 gives
        // a copy that starts at -1 with fades 1, 1, 4, 4: the clip plays seconds 1 to 4 of the
        // sound.
        copy->SetStartTime(offset - t);
        copy->SetEnvelope(new (std::nothrow) nSound::cEnvelopeSimple(
            std::max(t, a) - offset, std::max(t, c) - offset, std::min(end, e) - offset, std::min(end, g) - offset));
        SbMakeRecord<cAddTrackToDrawingUndo>(clip, copy);
    }
    // Comes after the loop, which reads the track's data and settings: if the delete record is not
    // kept, the track is freed here.
    DeleteStoryboardTrack(track);
    EndUndoGroup(GetLocalizedText(kSbTextDistribute));
    RefreshStoryboardSoundPanel();
    RefreshLayerPanel(true);
}
