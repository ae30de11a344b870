#pragma once
#include <cstdint>

#include "document/undo.h"

#include "sound/sound_envelope.h"

class cFilePath;
class cMultiProject;
class cTimelineAudioMultiTrack;
namespace nSound {
class cTrack;
} // namespace nSound

// Undo records of the sound tracks of the current clip. Constructing one does the change and pushes the record on
// the current history; when there is no history the change stays done and the record is deleted by its maker. A
// record that holds the only reference to a track (after undoing an add, a duplicate or a split, or redoing a
// delete) deletes the track with itself.

// Adds the track to the clip's mixer, and with a strip that has rows a row at its end.
class cAddTrackUndo : public cUndoInterface {
public:
    cAddTrackUndo(cTimelineAudioMultiTrack* strip, nSound::cTrack* track);
    ~cAddTrackUndo() override;
    int64_t MemorySize() override { return 32; }
    int32_t Undo() override;
    int32_t Redo() override;

private:
    cTimelineAudioMultiTrack* mStrip;
    nSound::cTrack* mTrack;
    bool mOwned = false;
};

// Removes the track from the clip's mixer; undo puts it back at its index.
class cDeleteTrackUndo : public cUndoInterface {
public:
    cDeleteTrackUndo(cTimelineAudioMultiTrack* strip, nSound::cTrack* track);
    ~cDeleteTrackUndo() override;
    int64_t MemorySize() override { return 40; }
    int32_t Undo() override;
    int32_t Redo() override;

private:
    cTimelineAudioMultiTrack* mStrip;
    nSound::cTrack* mTrack;
    bool mOwned = false;
    int32_t mIndex = -1;
};

// Inserts a copy of the source right after it.
class cDuplicateTrackUndo : public cUndoInterface {
public:
    cDuplicateTrackUndo(cTimelineAudioMultiTrack* strip, nSound::cTrack* source);
    ~cDuplicateTrackUndo() override;
    int64_t MemorySize() override { return 40; }
    int32_t Undo() override;
    int32_t Redo() override;
    nSound::cTrack* GetCopy() const { return mCopy; }

private:
    cTimelineAudioMultiTrack* mStrip;
    nSound::cTrack* mSource;
    nSound::cTrack* mCopy;
    bool mOwned = true;
};

// Cuts the track at a time of its sound: the source keeps what lies before, a copy right after it plays the rest.
class cSplitTrackAtUndo : public cUndoInterface {
public:
    cSplitTrackAtUndo(cTimelineAudioMultiTrack* strip, nSound::cTrack* source, double time);
    ~cSplitTrackAtUndo() override;
    int64_t MemorySize() override { return 88; }
    int32_t Undo() override;
    int32_t Redo() override;
    nSound::cTrack* GetCopy() const { return mCopy; }

private:
    cTimelineAudioMultiTrack* mStrip;
    nSound::cTrack* mSource;
    double mTime;
    nSound::cTrack* mCopy;
    double mEnvelope[4] = {0, 0, 0, 0};
    bool mOwned = true;
};

// Moves the track one place earlier (or later) in the current clip's mixer; nothing at the end of the list.
class cMoveClipTrackUpUndo : public cUndoInterface {
public:
    explicit cMoveClipTrackUpUndo(nSound::cTrack* track);
    int64_t MemorySize() override { return 16; }
    int32_t Undo() override;
    int32_t Redo() override;

private:
    nSound::cTrack* mTrack;
};

class cMoveClipTrackDownUndo : public cUndoInterface {
public:
    explicit cMoveClipTrackDownUndo(nSound::cTrack* track);
    int64_t MemorySize() override { return 16; }
    int32_t Undo() override;
    int32_t Redo() override;

private:
    nSound::cTrack* mTrack;
};

// The start time and the fades of a track of a clip (the clip need not be current later).
class cMoveSoundUndo : public cUndoInterface {
public:
    // Records a change a gesture already made: the new start and envelope are the track's own; the clip's mixers are
    // told that the track changed.
    cMoveSoundUndo(cMultiProject* clip, nSound::cTrack* track, double oldStart,
                   const nSound::cEnvelopeSimple& oldEnvelope);
    // Makes the change.
    cMoveSoundUndo(cMultiProject* clip, nSound::cTrack* track, double oldStart,
                   const nSound::cEnvelopeSimple& oldEnvelope, double newStart,
                   const nSound::cEnvelopeSimple& newEnvelope);
    int64_t MemorySize() override { return 120; }
    int32_t Undo() override;
    int32_t Redo() override;

private:
    // Sets the start and, when the track has an envelope, its four times as they are; tells the clip's mixer and its
    // document's mixer, and refreshes the layer panel.
    void ApplySoundState(double start, const nSound::cEnvelopeSimple& envelope);

    cMultiProject* mClip;
    nSound::cTrack* mTrack;
    double mOldStart;
    nSound::cEnvelopeSimple mOldEnvelope;
    double mNewStart;
    nSound::cEnvelopeSimple mNewEnvelope;
};

// ---- Changes of a clip's sound for the script commands and the other panels, each through its undo record.

// A new track over the file, with the envelope (0, 0, duration, duration), joins the current clip's mixer; 0, or
// 'file' when the file cannot be opened (nothing is recorded then).
int32_t NewSoundClipFromFile(const cFilePath& path);
// An existing track joins the current clip's mixer; 0.
int32_t AddTrackWithUndo(nSound::cTrack* track);
// The track leaves the current clip's mixer; 0.
int32_t RemoveSoundClip(nSound::cTrack* track);
// The track's start (clip seconds), keeping its envelope.
void SetSoundStart(cMultiProject* clip, nSound::cTrack* track, double start);
void SetSoundStartAndEnvelope(cMultiProject* clip, nSound::cTrack* track, double start,
                              const nSound::cEnvelopeSimple& envelope);
// Moves every unlocked track of the clip's mixer (of the colour index, unless it is -1) by the seconds, as one step.
void ShiftSounds(cMultiProject* clip, int32_t colorIndex, double seconds);
// The clip time at which the track becomes audible: its start plus its envelope's fade-in start (its start alone
// without an envelope); 0 without a track.
double GetSoundBegin(const nSound::cTrack* track);
// The track's simple envelope, or null.
nSound::cEnvelopeSimple* GetSimpleEnvelope(const nSound::cTrack* track);
