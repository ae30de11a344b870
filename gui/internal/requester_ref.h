#pragma once
// Shared by the toolkit's requester code: telling whether a requester survived a callback or takes part in drawing,
// and renaming frame gadgets.
#include <cstdint>
#include <vector>

#include "gui/requester.h"

// A requester and the serial it had when a walk or a callback began: a record freed and replaced at the same
// address by a callback is not mistaken for the one that was there.
struct cRequesterRef {
    cAIRequester* requester;
    int32_t serial;
    bool StillThere() const { return IsRequesterValid(requester) && requester->mSerial == serial; }
};

// A requester that is shown and open takes part in drawing and in the screen's clipping.
inline bool TakesPart(const cAIRequester* requester) {
    return requester->mShown && requester->mOpen;
}

// Gives the first frame gadget with identifier `from` the identifier `to` (maximise and restore, sizing on and off);
// false when there is none.
bool RenameSystemGadget(cAIRequester* requester, int32_t from, int32_t to);

// Every registered requester with its serial, in creation order, for walks whose callbacks may delete requesters.
std::vector<cRequesterRef> SnapshotRegistry();

// The handlers every requester made by the creation functions starts with (the input dispatcher, close, delete,
// depth, typed text and move).
void InstallDefaultHandlers(cAIRequester* requester);
