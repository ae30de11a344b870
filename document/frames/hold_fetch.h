#pragma once
// The held image: one copy of the current image kept aside (the "Hold&Fetch" image list of one image at the clip's
// size) and drawn back into the current image on request. Holding again replaces it. Beside it, the image stack: copies
// of the current image pushed and popped in turn. User-interface thread only.
#include <cstdint>

class cImageList;

// Replaces the held image by a new one-image list of the current clip's size holding a copy of the current image.
// Non-zero on success; 0 without a current clip or current image, or when the copy cannot be made (nothing is held
// then).
int32_t HoldCurrentImage();
// Copies the held image into the current image, centred (offsets of half the size differences, so a larger held
// image gives its centre part), marks the whole clip dirty, flushes pending painting and redraws the clip. Nothing
// when no image is held or there is no current image.
void FetchHeldImage();
// The held list, or null.
cImageList* GetHeldImageList();
// Frees the held image (the end of the run, tests).
void ReleaseHeldImage();

// The most copies the image stack keeps: a push beyond it is refused before anything is allocated.
constexpr int32_t kImageStackLimit = 64;
// Pushes a one-image list of the current clip's size holding a copy of the current image. False without a current
// clip or image, with a full stack, or when the copy cannot be made.
bool PushImageStack();
// Takes the last pushed copy off the stack and copies it, centred, into the current image as one undoable step (a copy
// of another size gives its centre part or lands in the middle), then redraws the clip; with a selection of images in
// the current layer, the image goes into every frame of the selected range within the same step. False when the stack
// is empty or there is no current image (the stack is unchanged then).
bool PopImageStack();
int32_t GetImageStackDepth();
// Frees every pushed copy (the end of the run, tests).
void ClearImageStack();
