#pragma once
// The held image: one copy of the current image kept aside (the "Hold&Fetch" image list of one image at the clip's
// size) and drawn back into the current image on request. Holding again replaces it. User-interface thread only.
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
