/*
 * Samples the screen colour under the pointer into the two pens, either inside a modal tracking
 * loop or for as long as a key is held. The modal path keeps its targets and running channels in a
 * cColorPickState, which the tracking loop hands to PickColorCallback; the callback writes
 * straight into the targets, so a cancel has to copy the saved colours back. The held-key path
 * polls the input itself and writes the pens directly, with no blending and nothing to put back.
 * Both suspend the colour view refresh while they run and must resume it before they return.
 */
#include "panels/colour/screen_pick.h"

#include "gui/cursor_shapes.h"
#include "gui/input_state.h"
#include "gui/modal_loop.h"
#include "panels/colour/color_panel.h"
#include "panels/colour/current_color.h"
#include "panels/colour/internal/colour_panel_common.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"

namespace {

constexpr int32_t kPickCursorShape = 4;

// Alpha is forced to 255 because samples go into the pens, which hold opaque colours.
cRGBAPixel OpaquePixel(uint32_t argb) {
    cRGBAPixel pixel = ArgbPixel(argb);
    pixel.a = 255;
    return pixel;
}

void ShowPointer(cRGBAPixel color) {
    const cInputState& input = GetInputState();
    // The canvas position is 16.16 fixed point: 98304 is passed on as 1.5.
    nCurrentColor::Hooks().UpdateCoordinatesPanel(input.canvasXFixed / 65536.0, input.canvasYFixed / 65536.0, color);
}

} // namespace

void cColorPickState::Start(cRGBAPixel* first, cRGBAPixel* second) {
    targets[0] = first;
    targets[1] = second;
    Take(0, *first);
    Take(1, *second);
}

// Resetting the running channels together with the target makes a later Ctrl blend start from this
// colour and not from an older mix.
void cColorPickState::Take(int32_t index, cRGBAPixel color) {
    *targets[index] = color;
    running[index][0] = color.r;
    running[index][1] = color.g;
    running[index][2] = color.b;
}

cRGBAPixel cColorPickState::Blend(int32_t index, cRGBAPixel sample, double a) {
    double* run = running[index];
    // The fractions must survive between calls: from 100 towards 110 at a weight of 0.01 the
    // channel becomes 100.1, which as an integer would fall back to 100 and never move.
    run[0] = sample.r * a + run[0] * (1.0 - a);
    run[1] = sample.g * a + run[1] * (1.0 - a);
    run[2] = sample.b * a + run[2] * (1.0 - a);
    // The pixel's members are listed blue, green, red, alpha, hence the reversed indices.
    const cRGBAPixel blended = {uint8_t(run[2]), uint8_t(run[1]), uint8_t(run[0]), 255};
    *targets[index] = blended;
    return blended;
}

int32_t PickColorCallback(void* state, uint32_t color, int32_t button) {
    (void)button;
    auto& pick = *static_cast<cColorPickState*>(state);
    const cInputState& input = GetInputState();
    const bool first = input.leftDown != 0;
    const bool second = input.rightDown != 0;
    cRGBAPixel sample = OpaquePixel(color);
    if (input.ctrlDown != 0) {
        const cPenEvent& pen = input.currentPenEvent;
        const double a = pen.pressureValid != 0 ? pen.pressure * 0.1 : 0.01;
        if (first)
            sample = pick.Blend(0, sample, a);
        else if (second)
            sample = pick.Blend(1, sample, a);
    } else if (second) {
        pick.Take(1, sample);
    } else if (first) {
        pick.Take(0, sample);
    }
    UpdatePenColorHSL(nullptr);
    nCurrentColor::Hooks().SetAPenColor(*PenColor(0));
    ShowPointer(sample);
    return 1;
}

int32_t PickScreenColor(cRGBAPixel* target, cRGBAPixel* second) {
    if (target == nullptr || second == nullptr)
        return 0;
    const cRGBAPixel saved[2] = {*target, *second};
    cColorPickState pick;
    pick.Start(target, second);
    // The shown sub-panel is not re-synchronised while the pointer moves; the swatches and the info text follow it.
    SuspendColorViewRefresh();
    const int32_t result = TrackPointerUntilClick(PickColorCallback, &pick);
    ResumeColorViewRefresh();
    if (result == 0) {
        *target = saved[0];
        *second = saved[1];
    }
    OnPenColorChanged();
    return result;
}

void PickColorFromScreen() {
    nCurrentColor::Hooks().ClearBrushFeedbackRect();
    PickScreenColor(PenColor(0), PenColor(1));
    // After a click this sets the picked colour; after a cancel it announces the A colour put back.
    nCurrentColor::Hooks().SetAPenColor(*PenColor(0));
}

void PickColorWhileKeyHeld() {
    nCurrentColor::Hooks().ClearBrushFeedbackRect();
    SuspendColorViewRefresh();
    int32_t cursorSlot = 0;
    PushCursor(cursorSlot, kPickCursorShape);
    const cInputState& input = GetInputState();
    // A quit asked while the key is held ends the pick as its release would.
    while (PollInput(0) != kPollKeyReleased && IsQuitRequestPending() == 0) {
        uint32_t argb = 0;
        GetOpaqueColorAtPointer(&argb, input.windowX, input.windowY);
        const cRGBAPixel color = OpaquePixel(argb);
        // With both buttons held the B pen takes the colour.
        if (input.rightDown != 0 || input.leftDown != 0) {
            *PenColor(input.rightDown != 0 ? 1 : 0) = color;
            OnPenColorChanged();
        }
        ShowPointer(color);
        RunIdleCallbacks();
    }
    PopCursor(cursorSlot);
    ResumeColorViewRefresh();
    nCurrentColor::Hooks().SetAPenColor(*PenColor(0));
}
