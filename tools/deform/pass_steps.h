#pragma once
// The chain of the step records of one pass of a registration tool (auto-paint, texturizer): each record holds one
// reference to the grid snapshot of its step and one to that of the step after it, and knows its neighbours; the
// newest record of the pass under way is the pass's last record. A record that opens a pass stands alone.
#include "tools/deform/arap_deformer.h"

namespace nPassSteps {

// A record just made (its grid before and first-step flag set): it takes its reference to the grid and, when the
// history took it, is chained after the last record, whose grid after becomes its grid before.
template <typename tRecord> void Chain(tRecord* record, tRecord*& last, bool pushed) {
    if (record->gridBefore != nullptr) {
        record->gridBefore->AddRef();
    }
    if (!pushed) {
        return;
    }
    if (record->firstStep) {
        last = nullptr;
        return;
    }
    record->previous = last;
    last = record;
    if (tRecord* previous = record->previous) {
        previous->next = record;
        if (record->gridBefore != nullptr) {
            record->gridBefore->AddRef();
        }
        nBase::cRefCountObject::Release(previous->gridAfter);
        previous->gridAfter = record->gridBefore;
    }
}

// A record going away: its neighbours are linked to each other and both snapshots released.
template <typename tRecord> void Unchain(tRecord* record, tRecord*& last) {
    if (record->previous != nullptr) {
        record->previous->next = record->next;
    }
    if (record->next != nullptr) {
        record->next->previous = record->previous;
    }
    if (last == record) {
        last = nullptr;
    }
    nBase::cRefCountObject::Release(record->gridBefore);
    nBase::cRefCountObject::Release(record->gridAfter);
}

} // namespace nPassSteps
