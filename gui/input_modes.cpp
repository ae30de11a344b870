/*
 * Keeps at most one input mode record current and passes the select-all, delete and copy commands
 * to its handlers. BeginInputMode makes a record with do-nothing handlers current, ending the
 * previous one through that record's own mEnd. Ending a mode does not free its record;
 * ReleaseInputMode does.
 */
#include "gui/input_modes.h"

#include <new>

namespace {

cInputMode* gCurrentMode = nullptr;
void (*gSelectCurrentFrame)() = nullptr;

void DoNothing(cInputMode* mode) {
    (void)mode;
}

// Runs one of the record's functions, the no-operation when the owner cleared it.
void Call(tInputModeFunction function, cInputMode* mode) {
    if (function != nullptr) {
        function(mode);
    }
}

// Ends the current mode through its own end function.
void EndCurrentMode() {
    if (gCurrentMode != nullptr) {
        cInputMode* mode = gCurrentMode;
        if (mode->mEnd != nullptr) {
            mode->mEnd(mode);
        } else {
            EndInputMode(mode);
        }
    }
}

} // namespace

cInputMode* BeginInputMode(int32_t kind) {
    // Kind 0 stands for no mode. Null is also returned when memory runs out, but then the current
    // mode stays.
    if (kind == 0) {
        EndCurrentMode();
        return nullptr;
    }
    auto* mode = new (std::nothrow) cInputMode();
    if (mode == nullptr) {
        return nullptr;
    }
    mode->mKind = kind;
    mode->mMakeCurrent = MakeInputModeCurrent;
    mode->mEnd = EndInputMode;
    mode->mRelease = ReleaseInputMode;
    mode->mLeaveHandler = DoNothing;
    mode->mCopyHandler = DoNothing;
    mode->mSpareHandler1 = DoNothing;
    mode->mSpareHandler2 = DoNothing;
    mode->mDeleteHandler = DoNothing;
    mode->mSelectAllHandler = DoNothing;
    MakeInputModeCurrent(mode);
    return mode;
}

int32_t GetInputModeKind() {
    return gCurrentMode != nullptr ? gCurrentMode->mKind : 0;
}

cInputMode* GetCurrentInputMode() {
    return gCurrentMode;
}

void MakeInputModeCurrent(cInputMode* mode) {
    if (mode == nullptr) {
        return;
    }
    // Making the current record current again does not run its leave handler.
    if (gCurrentMode != mode) {
        EndCurrentMode();
    }
    // A leave handler may have begun a mode of its own; the record asked for wins.
    if (gCurrentMode != nullptr && gCurrentMode != mode) {
        EndCurrentMode();
    }
    gCurrentMode = mode;
    mode->mActive = 1;
}

void EndInputMode(cInputMode* mode) {
    if (mode == nullptr || mode != gCurrentMode) {
        return;
    }
    // Cleared before the handler runs, so the handler sees no current mode and may begin another;
    // ending this record again from there does nothing.
    mode->mActive = 0;
    gCurrentMode = nullptr;
    Call(mode->mLeaveHandler, mode);
}

void ReleaseInputMode(cInputMode* mode) {
    if (mode == nullptr) {
        return;
    }
    if (mode == gCurrentMode) {
        EndCurrentMode();
    }
    // A leave handler that made the record current again must not leave a freed record current.
    if (mode == gCurrentMode) {
        mode->mActive = 0;
        gCurrentMode = nullptr;
    }
    delete mode;
}

// The result tells whether a mode was current, not whether its handler did anything.
int32_t SelectAllInMode() {
    if (gCurrentMode == nullptr) {
        return 0;
    }
    Call(gCurrentMode->mSelectAllHandler, gCurrentMode);
    return 1;
}

int32_t DeleteInMode() {
    if (gCurrentMode == nullptr) {
        return 0;
    }
    Call(gCurrentMode->mDeleteHandler, gCurrentMode);
    return 1;
}

int32_t CopyInMode() {
    if (gCurrentMode != nullptr) {
        Call(gCurrentMode->mCopyHandler, gCurrentMode);
        return 1;
    }
    if (gSelectCurrentFrame != nullptr) {
        gSelectCurrentFrame();
    }
    // The hook may have begun a mode; its copy handler then runs, but the result is still 0.
    if (gCurrentMode != nullptr) {
        Call(gCurrentMode->mCopyHandler, gCurrentMode);
    }
    return 0;
}

int32_t CutInMode() {
    const int32_t copied = CopyInMode();
    // Runs on whichever mode is current after the copy, including one the hook began.
    DeleteInMode();
    return copied;
}

void SetSelectCurrentFrameHook(void (*selectCurrentFrame)()) {
    gSelectCurrentFrame = selectCurrentFrame;
}
