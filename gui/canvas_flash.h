#pragma once

class cRGBABlock;

// Two brief visual checks of the current image on the canvas. Each works on the current image itself, keeps a copy
// and puts it back afterwards: nothing reaches the undo history.

// Shakes the image for one second with an amplitude falling from 20 pixels to 0 (the shifted image wraps around).
void ShakeCurrentImage();
// Shows only the dark parts of the image, as black on transparent, for at least one second and until no button is
// held.
void BlackPreviewCurrentImage();

// The black preview's pixel transform, in place: colour channels become 0 and alpha becomes A - R - G - B clamped
// to 0..255 (premultiplied pixels).
void ApplyBlackPreview(cRGBABlock& image);

// The current clip and image, which the toolkit does not link; installed by the program. Null members: no image
// (the actions do nothing), and nothing to show or refresh.
struct cCanvasFlashSeams {
    cRGBABlock* (*getCurrentImage)() = nullptr;
    // Redraws the current clip's views over the whole clip.
    void (*showCurrentClip)() = nullptr;
    // The refresh after an edit of the current image, with a redraw of the whole clip.
    void (*refreshCurrentImage)() = nullptr;
};
void SetCanvasFlashSeams(const cCanvasFlashSeams& seams);
