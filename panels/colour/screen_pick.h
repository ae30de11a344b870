#pragma once
// Taking the painting colours from whatever the screen shows under the pointer: the modal pick of the colour panel's
// buttons and swatches and of the action PicColor, which ends with a click, and the pick of PicColorTemp, which lasts
// as long as the key that started it is held. With Ctrl held the picked colour moves a little towards each sample
// (a hundredth without pressure, a tenth of the pressure with it) instead of taking it. User-interface thread only.
#include <cstdint>

#include "image/rgba_block.h"

// The state of one pick: the two colours it writes and, for each, its running red, green and blue, which the Ctrl
// blend moves (starting from the colours themselves).
struct cColorPickState {
    cRGBAPixel* targets[2] = {};
    double running[2][3] = {};

    void Start(cRGBAPixel* first, cRGBAPixel* second);
    // The colour becomes target index's and its running channels.
    void Take(int32_t index, cRGBAPixel color);
    // The running channels move the weight a of the way to the sample; the target and the answer are their integer
    // parts, opaque.
    cRGBAPixel Blend(int32_t index, cRGBAPixel sample, double a);
};
// One pointer position of a pick (the toolkit's colour pick callback; state is a cColorPickState): the buttons, Ctrl
// and the pressure are those of the current input. Announces the A colour and shows the position and the colour in
// the coordinates panel; answers 1 to go on.
int32_t PickColorCallback(void* state, uint32_t color, int32_t button);

// Picks into target while the first button is held, into second while the second one is (with both held: Ctrl picks
// into target, no Ctrl into second). 1 when the pick ended with a click; 0 when it was cancelled (Escape or Space),
// which puts both back. Without a panel window nothing is refreshed at the end.
int32_t PickScreenColor(cRGBAPixel* target, cRGBAPixel* second);
// PicColor: picks into the A pen (first button) and the B pen (second button), then sets the A colour; a cancelled
// pick puts both pens back.
void PickColorFromScreen();
// PicColorTemp: until the key is released, the second button takes the colour under the pointer into the B pen and the
// first into the A pen; without a button only the coordinates panel follows. The A colour is set at the end.
void PickColorWhileKeyHeld();
