/*
 * Derives pen channels for an event from its position, its buttons and a clock, carrying state
 * from one event to the next. DeriveMouseChannels turns speed into pressure through a curve, runs
 * the same direction tracking on the main and the second position pair, and finally updates the
 * fade. All of this reads and writes one file-level state, so events must arrive in drawing order,
 * and a reset starts a run afresh. Settings come through Hooks(), which falls back to built-in
 * defaults.
 */
#include "app/mouse_channels.h"

#include <cmath>

#include "document/multi_project.h"
#include "foundation/system_info.h"
#include "shell/input_queue.h"

namespace nConnectionSettings {
namespace {
cConnectionSettingsHooks gDefault;
cConnectionSettingsHooks* gInstalled = nullptr;

struct cLinearCurve {
    uint8_t values[256];
    cLinearCurve() {
        for (int32_t i = 0; i < 256; i++) {
            values[i] = static_cast<uint8_t>(i);
        }
    }
};
} // namespace

const uint8_t* cConnectionSettingsHooks::GetSpeedCurve() {
    static const cLinearCurve curve;
    return curve.values;
}

cConnectionSettingsHooks& Hooks() {
    return gInstalled != nullptr ? *gInstalled : gDefault;
}

// Only the pointer is kept, so the object must outlive its installation; null brings the defaults
// back.
void InstallHooks(cConnectionSettingsHooks* hooks) {
    gInstalled = hooks;
}
} // namespace nConnectionSettings

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

// The direction of motion of one position pair: its last point and the values it gave.
struct cDirectionTrack {
    double x = 0;
    double y = 0;
    double direction = 1.0;
    double orientation = 0;
};

// What the derivation remembers between events.
struct cMouseChannelState {
    double sampleTime = 0;
    double sampleX = 0;
    double sampleY = 0;
    double pressure = 1.0;
    cDirectionTrack motion;
    cDirectionTrack tilt;
    double fadeX = 0;
    double fadeY = 0;
    double fade = 1.0;
    bool buttonHeld = false;
};

cMouseChannelState gState;
double (*gClock)() = nullptr;

double Now() {
    return gClock != nullptr ? gClock() : nOS::GetTime();
}

// Squared distance with the vertical difference scaled by the pixel aspect.
double SquaredDistance(double x0, double y0, double x1, double y1, double aspect) {
    const double dy = aspect * (y0 - y1);
    const double dx = x0 - x1;
    return dy * dy + dx * dx;
}

void TrackDirection(cDirectionTrack& track, double x, double y, double aspect, cPenChannel& direction,
                    cPenChannel& orientation) {
    // The stored point moves only after a step of more than 2 pixels, so slow movement adds up
    // until it gives a steady angle. Until then the previous values are repeated.
    if ((x != track.x || y != track.y) && SquaredDistance(track.x, track.y, x, y, aspect) > 4) {
        auto& settings = nConnectionSettings::Hooks();
        // The y difference is reversed so that motion towards smaller y gives pi/2.
        const double t = Angle(x - track.x, aspect * (track.y - y));
        // At the default 45 degrees, motion at 45 gives |cos 90| = 0 and motion at 135 gives |cos
        // 180| = 1.
        track.orientation = std::fabs(std::cos(settings.GetOrientation() * kPi / 180 + t));
        double value = settings.GetDirectionOffset() * kPi / 180 + t;
        // One turn is enough for offsets from -360 to 360 degrees: an offset of 90 with motion at
        // 300 gives 390, wrapped to 30, stored as about 0.083.
        if (value >= kTwoPi) {
            value -= kTwoPi;
        } else if (value < 0) {
            value += kTwoPi;
        }
        track.direction = value / kTwoPi;
        track.x = x;
        track.y = y;
    }
    direction = {1, track.direction};
    orientation = {1, track.orientation};
}
} // namespace

double Angle(double dx, double dy) {
    if (dx == 0) {
        // Handles vertical motion; a zero vector also lands here and yields pi/2.
        return dy >= 0 ? kPi / 2 : 3 * kPi / 2;
    }
    const double angle = std::atan2(dy, dx);
    return angle < 0 ? angle + kTwoPi : angle;
}

void SetMouseChannelsClock(double (*now)()) {
    gClock = now;
}

void ResetMouseChannels() {
    // The installed clock and hooks are left as they are.
    gState = cMouseChannelState();
}

void DeriveMouseChannels(cPenEvent& event) {
    const cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr) {
        return;
    }
    const double aspect = clip->mPixelAspect;
    auto& settings = nConnectionSettings::Hooks();

    // Pressure from the speed since the last sample, measured over at least a pixel and a tenth of a second.
    const double now = Now();
    const double d2 = SquaredDistance(gState.sampleX, gState.sampleY, event.x, event.y, aspect);
    // If either threshold is missed, the sample stays put and the last pressure is repeated. The
    // absolute value lets a clock set back take a new sample instead of waiting to catch up.
    if (d2 >= 0.98 && std::fabs(now - gState.sampleTime) >= 0.1) {
        int32_t scale = settings.GetSpeedScale();
        if (scale == 0) {
            scale = 10;
            settings.SetSpeedScale(scale);
        }
        // With scale 60, 300 pixels in 0.1 s is 3000 / 6000 = 0.5, which reads curve entry 127.
        double speed = std::sqrt(d2) / (now - gState.sampleTime) / (scale * 100.0);
        speed = std::fmin(speed, 1.0);
        gState.sampleTime = now;
        gState.sampleX = event.x;
        gState.sampleY = event.y;
        // A backwards clock gives a negative speed: it reads the curve's first entry.
        const int32_t index = speed > 0 ? static_cast<int32_t>(255 * speed) : 0;
        gState.pressure = settings.GetSpeedCurve()[index] / 255.0;
    }
    event.pressure = gState.pressure;
    event.pressureValid = 1;

    TrackDirection(gState.motion, event.x, event.y, aspect, event.direction, event.directionStrength);
    TrackDirection(gState.tilt, event.secondX, event.secondY, aspect, event.thirdDirection, event.thirdStrength);

    // Fade: 1 at the press, falling with the distance drawn; 0 on the first event after the release.
    if ((event.buttons & 7) != 0) {
        if (!gState.buttonHeld) {
            gState.fade = 1;
            gState.buttonHeld = true;
        } else {
            double fadeDistance = settings.GetFadeDistance();
            const double drawn = std::sqrt(SquaredDistance(gState.fadeX, gState.fadeY, event.x, event.y, aspect));
            // Each event subtracts its own step: 100 pixels at a distance of 500 takes 1 to 0.8. A
            // distance of zero or less gives 0 without dividing.
            double fade = fadeDistance > 0 ? gState.fade - drawn / fadeDistance : 0;
            gState.fade = fade < 0 ? 0 : fade;
        }
    } else if (gState.buttonHeld) {
        gState.fade = 0;
        gState.buttonHeld = false;
    } else {
        gState.fade = 1;
    }
    // Updated without a button too, so movement before the press never counts as drawn.
    gState.fadeX = event.x;
    gState.fadeY = event.y;
    event.fade = {1, gState.fade};
}
