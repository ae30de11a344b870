#include "platform/tablet_input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace nPlatform {
namespace {

// Device descriptions as the X server lists them for common tablets (names and valuator labels and ranges from
// xf86-input-wacom and xf86-input-libinput), and for a mouse and the XTest pointer beside them.
struct cDeviceFixture {
    const char* name;
    std::vector<cTabletAxis> axes;
};

const cDeviceFixture kWacomStylus{"Wacom Intuos Pro M Pen stylus",
                                  {{"Abs X", 0, 44800, 200000},
                                   {"Abs Y", 0, 29600, 200000},
                                   {"Abs Pressure", 0, 65535, 0},
                                   {"Abs Tilt X", -64, 63, 57},
                                   {"Abs Tilt Y", -64, 63, 57},
                                   {"Abs Wheel", 0, 1023, 0}}};
const cDeviceFixture kWacomEraser{"Wacom Intuos Pro M Pen eraser",
                                  {{"Abs X", 0, 44800, 200000},
                                   {"Abs Y", 0, 29600, 200000},
                                   {"Abs Pressure", 0, 65535, 0},
                                   {"Abs Tilt X", -64, 63, 57},
                                   {"Abs Tilt Y", -64, 63, 57},
                                   {"Abs Wheel", 0, 1023, 0}}};
const cDeviceFixture kLibinputArtPen{"HUION Huion Tablet_H640P Pen (0x802)",
                                     {{"Abs X", 0, 32767, 0},
                                      {"Abs Y", 0, 32767, 0},
                                      {"Abs Pressure", 0, 65536, 0},
                                      {"Abs Tilt X", -64, 64, 0},
                                      {"Abs Tilt Y", -64, 64, 0},
                                      {"Abs Rotation Z", 0, 360, 0}}};
const cDeviceFixture kMouse{
    "Logitech USB Optical Mouse",
    {{"Rel X", -1, -1, 0}, {"Rel Y", -1, -1, 0}, {"Rel Horiz Wheel", -1, -1, 0}, {"Rel Vert Wheel", -1, -1, 0}}};
const cDeviceFixture kXTest{"Virtual core XTEST pointer", {{"Abs X", 0, -1, 0}, {"Abs Y", 0, -1, 0}}};
// Pressure without a usable range (a broken driver): a tablet, but its pressure channel stays absent.
const cDeviceFixture kFlatPressure{"Generic Tablet Pen", {{"Abs X", 0, 100, 0}, {"Abs Pressure", 5, 5, 0}}};

TEST(TabletInputTest, ClassifiesDevicesByTheirValuators) {
    struct cCase {
        const cDeviceFixture* fixture;
        bool tablet, eraser, wacom;
        int32_t pressure, tiltX, tiltY, twist, wheel;
    } cases[] = {
        {&kWacomStylus, true, false, true, 2, 3, 4, -1, 5},     {&kWacomEraser, true, true, true, 2, 3, 4, -1, 5},
        {&kLibinputArtPen, true, false, false, 2, 3, 4, 5, -1}, {&kMouse, false, false, false, -1, -1, -1, -1, -1},
        {&kXTest, false, false, false, -1, -1, -1, -1, -1},     {&kFlatPressure, true, false, false, 1, -1, -1, -1, -1},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.fixture->name);
        cTabletDevice device;
        EXPECT_EQ(ClassifyTabletDevice(17, c.fixture->name, c.fixture->axes, device), c.tablet);
        EXPECT_EQ(device.IsTablet(), c.tablet);
        EXPECT_EQ(device.eraser, c.eraser);
        EXPECT_EQ(device.wacom, c.wacom);
        EXPECT_EQ(device.pressure, c.pressure);
        EXPECT_EQ(device.tiltX, c.tiltX);
        EXPECT_EQ(device.tiltY, c.tiltY);
        EXPECT_EQ(device.twist, c.twist);
        EXPECT_EQ(device.wheel, c.wheel);
        EXPECT_EQ(device.id, 17);
    }
}

TEST(TabletInputTest, TiltGivesAzimuthAndAltitude) {
    struct cCase {
        double tiltX, tiltY, azimuth, altitude;
    } cases[] = {
        {0, 0, 1.0, 1.0},                             // upright: no lean, the azimuth's starting value
        {0, -45, 1.0, 0.5},                           // leaning straight up the tablet
        {45, 0, 0.75, 0.5},                           // to the right: a quarter turn clockwise
        {0, 45, 0.5, 0.5},                            // towards the user
        {-45, 0, 0.25, 0.5},                          // to the left
        {60, 60, 0.625, 0.24675}, {90, 0, 0.75, 0.0}, // lying flat
        {-90, -90, 0.125, 0.0},                       // up and to the left
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tiltX << ", " << c.tiltY);
        double azimuth = -1;
        double altitude = -1;
        TiltToAzimuthAltitude(c.tiltX, c.tiltY, azimuth, altitude);
        EXPECT_NEAR(azimuth, c.azimuth, 1e-4);
        EXPECT_NEAR(altitude, c.altitude, 1e-4);
        EXPECT_GT(azimuth, 0.0);
        EXPECT_LE(azimuth, 1.0);
    }
}

TEST(TabletInputTest, TiltValuatorsInDegreesOrWiderRanges) {
    struct cCase {
        double minimum, maximum, value, degrees;
    } cases[] = {
        {-64, 63, 40, 40}, {-64, 64, -64, -64}, {-9000, 9000, 4500, 45}, {0, 18000, 18000, 90}, {-64, 63, 500, 90},
    };
    for (const cCase& c : cases)
        EXPECT_DOUBLE_EQ(TiltDegrees({"Abs Tilt X", c.minimum, c.maximum, 0}, c.value), c.degrees) << c.value;
}

// One recorded event: the valuator mask's bits and the values in order of the set bits.
struct cRow {
    uint8_t mask;
    std::vector<double> values;
    bool pressureValid;
    double pressure;
    bool tiltValid;
    double azimuth, altitude;
    bool twistValid;
    double twist;
    bool wheelValid = false;
    double wheel = 0.0;
};

void Replay(const cDeviceFixture& fixture, const std::vector<cRow>& rows) {
    cTabletDevice device;
    ASSERT_TRUE(ClassifyTabletDevice(9, fixture.name, fixture.axes, device));
    int index = 0;
    for (const cRow& row : rows) {
        SCOPED_TRACE(testing::Message() << fixture.name << " row " << index++);
        cTabletSample sample;
        ApplyTabletValuators(device, &row.mask, 1, row.values.data(), row.values.size(), sample);
        EXPECT_TRUE(sample.present);
        EXPECT_EQ(sample.deviceId, 9);
        EXPECT_EQ(sample.inverted, device.eraser ? 1 : 0);
        EXPECT_EQ(sample.cursorId, device.eraser ? ~9u : 9u);
        EXPECT_EQ(sample.pressureValid, row.pressureValid);
        if (row.pressureValid) {
            EXPECT_NEAR(sample.pressure, row.pressure, 1e-6);
        }
        EXPECT_EQ(sample.tiltValid, row.tiltValid);
        if (row.tiltValid) {
            EXPECT_NEAR(sample.azimuth, row.azimuth, 1e-4);
            EXPECT_NEAR(sample.altitude, row.altitude, 1e-4);
        }
        EXPECT_EQ(sample.twistValid, row.twistValid);
        if (row.twistValid) {
            EXPECT_NEAR(sample.twist, row.twist, 1e-6);
        }
        EXPECT_EQ(sample.wheelValid, row.wheelValid);
        if (row.wheelValid) {
            EXPECT_NEAR(sample.wheel, row.wheel, 1e-6);
        }
    }
}

TEST(TabletInputTest, RecordedStrokesGiveThePenChannels) {
    // A stroke on the Wacom stylus: the first event carries every valuator, later ones only those that changed, so
    // tilt and wheel keep their last values.
    Replay(kWacomStylus,
           {
               {0x3F, {1000, 2000, 0, 0, 0, 512}, true, 0.0, true, 1.0, 1.0, false, 0, true, 512 / 1023.0},
               {0x07, {1010, 2005, 32767.5}, true, 0.5, true, 1.0, 1.0, false, 0, true, 512 / 1023.0},
               {0x1C, {65535, 45, 0}, true, 1.0, true, 0.75, 0.5, false, 0, true, 512 / 1023.0},
               {0x20, {0}, true, 1.0, true, 0.75, 0.5, false, 0, true, 0.0},
               // Out-of-range values are held to the range.
               {0x04, {70000}, true, 1.0, true, 0.75, 0.5, false, 0, true, 0.0},
           });
    // The eraser end: the same channels, inverted.
    Replay(kWacomEraser, {{0x1F, {5, 5, 16384, 0, -45}, true, 16384 / 65535.0, true, 1.0, 0.5, false, 0, false, 0}});
    // An art pen through libinput: twist from the rotation; before any tilt arrived the tilt channels are absent.
    Replay(kLibinputArtPen, {
                                {0x27, {1, 2, 16384, 90}, true, 0.25, false, 0, 0, true, 0.25},
                                {0x18, {-45, 0}, true, 0.25, true, 0.25, 0.5, true, 0.25},
                            });
    // A pressure valuator with an empty range never gives a pressure.
    Replay(kFlatPressure, {{0x03, {50, 5}, false, 0, false, 0, 0, false, 0, false, 0}});
}

TEST(TabletInputTest, MasksBeyondTheDeviceOrTheValuesAreSafe) {
    cTabletDevice device;
    ASSERT_TRUE(ClassifyTabletDevice(3, kFlatPressure.name, kFlatPressure.axes, device));
    // Bits for valuators the device does not have, and fewer values than bits: nothing is read past either.
    const uint8_t mask[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    const double values[1] = {40};
    cTabletSample sample;
    ApplyTabletValuators(device, mask, sizeof mask, values, 1, sample);
    EXPECT_DOUBLE_EQ(device.last[0], 40);
    EXPECT_EQ(device.lastKnown[1], 0);
    ApplyTabletValuators(device, nullptr, 0, nullptr, 0, sample);
    EXPECT_TRUE(sample.present);
    EXPECT_FALSE(sample.pressureValid);
}

} // namespace
} // namespace nPlatform
