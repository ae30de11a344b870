#pragma once
// Pen tablets as the X server's input extension (XInput2) shows them: a tablet tool is a pointer device whose
// valuators carry, besides the position, the pen's pressure, its tilt in x and y, the rotation of the pen about its
// axis (art pens) and the finger wheel (airbrushes). The eraser end is a device of its own.
//
// This file knows no X11 type: the X11 back end reads the device list and the events, and hands the valuator values
// to these functions, so the same conversion serves recorded valuator rows in tests.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nPlatform {

// One valuator of a device: its label (the X atom's name, "Abs Pressure"), its range and resolution.
struct cTabletAxis {
    std::string label;
    double minimum = 0.0;
    double maximum = 0.0;
    double resolution = 0.0;
};

// What a device's valuators mean, found from their labels.
struct cTabletDevice {
    int32_t id = 0;
    std::string name;
    bool eraser = false; // the eraser end (the pen turned round)
    bool wacom = false;  // the name begins with "wacom" (any case)
    std::vector<cTabletAxis> axes;
    // The valuator numbers of each role; -1 when the device has none.
    int32_t axisX = -1;
    int32_t axisY = -1;
    int32_t pressure = -1;
    int32_t tiltX = -1;
    int32_t tiltY = -1;
    int32_t twist = -1;
    int32_t wheel = -1;
    // The last value of every valuator: an event carries only the valuators that changed.
    std::vector<double> last;
    std::vector<uint8_t> lastKnown;

    // A tablet tool is a device with a pressure valuator.
    bool IsTablet() const { return pressure >= 0; }
};

// Classifies a device by its name and valuators. True when it is a tablet tool.
bool ClassifyTabletDevice(int32_t id, const std::string& name, const std::vector<cTabletAxis>& axes,
                          cTabletDevice& device);

// One tablet sample, the pen's state after an event. Channels are present only when the device has the valuator
// and its range is not empty.
struct cTabletSample {
    bool present = false; // the event came from a tablet tool
    int32_t deviceId = 0;
    bool wacom = false;
    double x = 0.0; // client position, sub-pixel
    double y = 0.0;
    int32_t inverted = 0;  // 1 for the eraser end
    uint32_t cursorId = 0; // the device id, complemented for the eraser end
    uint32_t buttons = 0;  // pen buttons held after the event: bit 0 the tip, bit 1 the lower and bit 2 the upper
                           // barrel button (the X button numbers 1, 2, 3)
    bool pressureValid = false;
    double pressure = 0.0; // 0 to 1
    bool tiltValid = false;
    double azimuth = 0.0;  // fraction of a turn counter-clockwise from straight up, (0, 1]
    double altitude = 0.0; // 1 upright, 0 lying flat
    bool twistValid = false;
    double twist = 0.0; // fraction of a turn
    bool wheelValid = false;
    double wheel = 0.0; // 0 to 1
};

// Takes the valuators an event carries (bit n of `mask` set: `values` holds valuator n's value, in order of the set
// bits), remembers them in the device, and writes the pen channels of the device's state into the sample. A mask
// naming valuators the device does not have is read no further than the device's count.
void ApplyTabletValuators(cTabletDevice& device, const uint8_t* mask, size_t maskBytes, const double* values,
                          size_t valueCount, cTabletSample& sample);

// The pen's direction from its tilt angles in degrees (x towards the right, y towards the user): the azimuth as a
// fraction of a turn counted counter-clockwise from straight up, in (0, 1] (1 when the pen stands upright or leans
// straight up), and the altitude, the angle between the pen and the tablet over a right angle.
void TiltToAzimuthAltitude(double tiltXDegrees, double tiltYDegrees, double& azimuth, double& altitude);

// A tilt valuator's value in degrees: drivers report whole degrees within +-90; a wider range is taken to span
// +-90 degrees at its larger end.
double TiltDegrees(const cTabletAxis& axis, double value);

} // namespace nPlatform
