#pragma once
#include <cstdint>

// The current input mode: what the user is selecting right now (images, layers, keys ...) and the handlers that the
// edit commands Copy, Cut, Select All and Delete call on it. Starting a mode ends the previous one; ending a mode
// calls its leave handler once, after the record stopped being current.

struct cInputMode;
using tInputModeFunction = void (*)(cInputMode* mode);

struct cInputMode {
    // Chosen by the owner, never 0 (the clip's selection: 1 images, 2 layers, 4 keys, 5 and 6 other kinds).
    int32_t mKind = 0;
    // For the owner; 0 at creation.
    int64_t mUserValue = 0;
    // 1 while the record is the current mode.
    int32_t mActive = 0;
    tInputModeFunction mMakeCurrent = nullptr; // MakeInputModeCurrent
    tInputModeFunction mEnd = nullptr;         // EndInputMode
    tInputModeFunction mRelease = nullptr;     // ReleaseInputMode
    // The handlers, no-operations at creation; the owner replaces those it needs after BeginInputMode.
    tInputModeFunction mLeaveHandler = nullptr;
    tInputModeFunction mCopyHandler = nullptr;
    tInputModeFunction mSpareHandler1 = nullptr; // never called by the toolkit
    tInputModeFunction mSpareHandler2 = nullptr; // never called by the toolkit
    tInputModeFunction mDeleteHandler = nullptr;
    tInputModeFunction mSelectAllHandler = nullptr;
};

// Kind 0 ends the current mode and answers null. Otherwise a new record of the kind with the default functions,
// made current (ending the previous mode); null when it cannot be allocated. The caller owns the record and gives
// it back with ReleaseInputMode.
cInputMode* BeginInputMode(int32_t kind);
// The current mode's kind, 0 when there is none.
int32_t GetInputModeKind();
// The current mode or null.
cInputMode* GetCurrentInputMode();
// Ends the current mode (unless it is this one) and makes the record current.
void MakeInputModeCurrent(cInputMode* mode);
// For the current record only: not current any more, then its leave handler runs. Anything else is ignored.
void EndInputMode(cInputMode* mode);
// Ends the record when it is current, then frees it; null is ignored.
void ReleaseInputMode(cInputMode* mode);

// The edit commands' access to the current mode. SelectAllInMode and DeleteInMode call the select-all or delete
// handler and answer 1, or 0 without a mode. CopyInMode calls the copy handler and answers 1; without a mode it
// first selects the current frame of the current layer (which begins a mode), calls the copy handler of the mode
// then current, and answers 0.
int32_t SelectAllInMode();
int32_t DeleteInMode();
int32_t CopyInMode();
// Cut: the copy step of CopyInMode, then the delete handler of the mode current after it; always both. Answers as
// CopyInMode.
int32_t CutInMode();

// How CopyInMode selects the current frame of the current layer: the clip's selection installs it (default:
// nothing is selected, so no mode begins and nothing is copied).
void SetSelectCurrentFrameHook(void (*selectCurrentFrame)());
