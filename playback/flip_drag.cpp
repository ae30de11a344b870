/*
 * Turns pointer x into a frame offset from the position read at the press, and steers the remote
 * with it until the release.
 */
#include "playback/flip_drag.h"

#include "playback/internal/transport_gadgets.h"
#include "playback/remote_control.h"
#include "playback/remote_panel.h"

namespace {
// One frame of a flip drag per this many pixels.
constexpr int32_t kFlipPixels = 30;
} // namespace

void cFlipDrag::Press(cRemoteControl& remote, int32_t buttons, int32_t x) {
    mOn = (buttons & nTransportGadgets::kRightButton) == 0;
    mX = x;
    mPosition = remote.GetCurrentPosition();
}

void cFlipDrag::Move(cRemoteControl& remote, int32_t x) {
    // With mX 100 and mPosition 50, x 190 shows frame 53 and x 71 still shows 50.
    if (mOn)
        remote.ShowFrame((x - mX) / kFlipPixels + mPosition, true);
}

bool cFlipDrag::Release(cRemoteControl& remote, int32_t x) {
    if (!mOn)
        return false;
    mOn = false;
    AnimateBack(remote, (x - mX) / kFlipPixels + mPosition, mPosition);
    remote.GotoPosition(mPosition);
    return true;
}
