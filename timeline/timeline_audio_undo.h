#pragma once
#include <cstdint>

#include "document/undo.h"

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
