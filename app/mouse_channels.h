#pragma once
#include <cstdint>

struct cPenEvent;

// The pen channels a mouse lacks, derived from its movement: pressure from the speed, direction and orientation
// factor from the direction of motion (also for the tilt pair), fade from the distance drawn since the press.

// Fills the channels of the event; nothing without a current clip.
void DeriveMouseChannels(cPenEvent& event);
// The direction of (dx, dy) in radians, in [0, 2 pi).
double Angle(double dx, double dy);
// The clock the speed is measured with (seconds); null restores the wall clock.
void SetMouseChannelsClock(double (*now)());
// Forgets what earlier events left (the start values of a run).
void ResetMouseChannels();

// The connection settings that shape the derived channels; their panel installs its values.
namespace nConnectionSettings {
class cConnectionSettingsHooks {
public:
    virtual ~cConnectionSettingsHooks() = default;
    // "Fade": the distance in pixels over which the fade falls from 1 to 0.
    virtual double GetFadeDistance() { return 500; }
    // "Orientation": the reference angle of the orientation factor, in degrees.
    virtual double GetOrientation() { return 45; }
    // "Direction": the offset of the direction, in degrees.
    virtual double GetDirectionOffset() { return 0; }
    // "Speed": the speed scale; a stored value of 0 is replaced (SetSpeedScale).
    virtual int32_t GetSpeedScale() { return mSpeed; }
    virtual void SetSpeedScale(int32_t speed) { mSpeed = speed; }
    // The speed curve (256 entries 0-255 made from "SpeedX" and "SpeedY"); the default is a straight line.
    virtual const uint8_t* GetSpeedCurve();

private:
    int32_t mSpeed = 60;
};
cConnectionSettingsHooks& Hooks();
void InstallHooks(cConnectionSettingsHooks* hooks);
} // namespace nConnectionSettings
