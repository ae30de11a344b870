#include "platform/tablet_input.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ascii_text.h"

namespace nPlatform {

namespace {

// The value's place in the axis range, 0 to 1; false when the range is empty.
bool Fraction(const cTabletAxis& axis, double value, double& fraction) {
    const double range = axis.maximum - axis.minimum;
    if (!(range > 0.0))
        return false;
    fraction = std::clamp((value - axis.minimum) / range, 0.0, 1.0);
    return true;
}

} // namespace

bool ClassifyTabletDevice(int32_t id, const std::string& name, const std::vector<cTabletAxis>& axes,
                          cTabletDevice& device) {
    device = cTabletDevice{};
    device.id = id;
    device.name = name;
    device.axes = axes;
    device.last.assign(axes.size(), 0.0);
    device.lastKnown.assign(axes.size(), 0);
    device.wacom = StartsWithNoCase(name, "wacom");
    device.eraser = ContainsNoCase(name, "eraser");
    for (size_t i = 0; i < axes.size(); ++i) {
        const std::string& label = axes[i].label;
        int32_t* role = nullptr;
        // The labels the X drivers give their axes (xf86-input-libinput, -wacom and -evdev).
        if (label == "Abs X" || label == "Rel X")
            role = &device.axisX;
        else if (label == "Abs Y" || label == "Rel Y")
            role = &device.axisY;
        else if (label == "Abs Pressure")
            role = &device.pressure;
        else if (label == "Abs Tilt X")
            role = &device.tiltX;
        else if (label == "Abs Tilt Y")
            role = &device.tiltY;
        else if (label == "Abs Rotation Z" || label == "Abs Rz")
            role = &device.twist;
        else if (label == "Abs Wheel")
            role = &device.wheel;
        if (role != nullptr && *role < 0)
            *role = int32_t(i);
    }
    return device.IsTablet();
}

double TiltDegrees(const cTabletAxis& axis, double value) {
    const double reach = std::max(std::fabs(axis.minimum), std::fabs(axis.maximum));
    if (reach <= 90.0 || !(reach > 0.0))
        return std::clamp(value, -90.0, 90.0);
    return std::clamp(value * 90.0 / reach, -90.0, 90.0);
}

void TiltToAzimuthAltitude(double tiltXDegrees, double tiltYDegrees, double& azimuth, double& altitude) {
    constexpr double kDegree = std::numbers::pi / 180.0;
    // The pen's shadow on the tablet, x to the right and y towards the user (down on the screen). A tilt of 90
    // degrees lays the pen flat.
    const double tx = std::clamp(tiltXDegrees, -89.999, 89.999) * kDegree;
    const double ty = std::clamp(tiltYDegrees, -89.999, 89.999) * kDegree;
    const double dx = std::tan(tx);
    const double dy = std::tan(ty);
    const double lean = std::hypot(dx, dy);
    // Clockwise from straight up, 0 to a whole turn; the azimuth counts the other way, from 1 down.
    // An upright pen has no direction; it counts as leaning straight up (atan2 of a negative zero would say down).
    double clockwise = lean > 0.0 ? std::atan2(dx, 0.0 - dy) / (2.0 * std::numbers::pi) : 0.0;
    if (clockwise < 0.0)
        clockwise += 1.0;
    if (clockwise >= 1.0)
        clockwise -= 1.0;
    azimuth = 1.0 - clockwise;
    altitude = std::clamp(std::atan2(1.0, lean) / (std::numbers::pi / 2.0), 0.0, 1.0);
}

void ApplyTabletValuators(cTabletDevice& device, const uint8_t* mask, size_t maskBytes, const double* values,
                          size_t valueCount, cTabletSample& sample) {
    const size_t axisCount = device.axes.size();
    device.last.resize(axisCount, 0.0);
    device.lastKnown.resize(axisCount, 0);
    size_t next = 0;
    for (size_t i = 0; i < axisCount && i / 8 < maskBytes && mask != nullptr; ++i) {
        if ((mask[i / 8] & (1u << (i % 8))) == 0)
            continue;
        if (next >= valueCount || values == nullptr)
            break;
        device.last[i] = values[next++];
        device.lastKnown[i] = 1;
    }

    auto known = [&](int32_t axis) { return axis >= 0 && size_t(axis) < axisCount && device.lastKnown[axis] != 0; };
    sample.present = true;
    sample.deviceId = device.id;
    sample.wacom = device.wacom;
    sample.inverted = device.eraser ? 1 : 0;
    sample.cursorId = device.eraser ? ~uint32_t(device.id) : uint32_t(device.id);

    sample.pressureValid =
        known(device.pressure) && Fraction(device.axes[device.pressure], device.last[device.pressure], sample.pressure);
    if (!sample.pressureValid)
        sample.pressure = 0.0;

    sample.tiltValid = known(device.tiltX) && known(device.tiltY);
    if (sample.tiltValid)
        TiltToAzimuthAltitude(TiltDegrees(device.axes[device.tiltX], device.last[device.tiltX]),
                              TiltDegrees(device.axes[device.tiltY], device.last[device.tiltY]), sample.azimuth,
                              sample.altitude);

    sample.twistValid =
        known(device.twist) && Fraction(device.axes[device.twist], device.last[device.twist], sample.twist);
    sample.wheelValid =
        known(device.wheel) && Fraction(device.axes[device.wheel], device.last[device.wheel], sample.wheel);
}

} // namespace nPlatform
