#pragma once
// The drag of a transport panel's flip button. User-interface thread only.
#include <cstdint>

class cRemoteControl;

// The press's x and the position the drag began at. A left press starts it, a right press leaves it off; moving
// shows the frame one step per 30 pixels; the release springs back to where it began.
class cFlipDrag {
public:
    void Press(cRemoteControl& remote, int32_t buttons, int32_t x);
    void Move(cRemoteControl& remote, int32_t x);
    // True when a drag was on and has ended (sprung back); false when the release is a plain click.
    bool Release(cRemoteControl& remote, int32_t x);
    bool IsOn() const { return mOn; }

private:
    bool mOn = false;
    int32_t mX = 0;
    int32_t mPosition = 0;
};
