#include <gtest/gtest.h>

#include <cstring>

#include "formats/video_in_driver.h"

namespace {

class VideoInDriverList : public ::testing::Test {
protected:
    void SetUp() override { ClearVideoDevices(); }
    void TearDown() override { ClearVideoDevices(); }
    static cVideoInDriver Driver(const char* name, int32_t version = kVideoInDriverVersion) {
        cVideoInDriver driver;
        std::memset(&driver, 0, sizeof driver);
        driver.version = version;
        driver.name = name;
        return driver;
    }
};

TEST_F(VideoInDriverList, DriversAreKeptInOrderAndLookedUpByIndex) {
    cVideoInDriver first = Driver("WDM");
    cVideoInDriver second = Driver("Other");
    EXPECT_EQ(RegisterVideoDevice(&first), 0);
    EXPECT_EQ(RegisterVideoDevice(&second), 0);
    EXPECT_EQ(GetVideoDeviceCount(), 2);
    EXPECT_EQ(GetVideoDeviceByIndex(0), &first);
    EXPECT_EQ(GetVideoDeviceByIndex(1), &second);
    for (int32_t outside : {-1, 2, INT32_MIN, INT32_MAX})
        EXPECT_EQ(GetVideoDeviceByIndex(outside), nullptr) << outside;
    EXPECT_EQ(GetCurrentVideoDevice(), &first);
    SetVideoDeviceIndex(-1);
    EXPECT_EQ(GetCurrentVideoDevice(), nullptr);
    SetVideoDeviceIndex(1);
    EXPECT_EQ(GetCurrentVideoDevice(), &second);
}

TEST_F(VideoInDriverList, NullUnversionedAndRepeatedRecordsAreNotAdded) {
    cVideoInDriver driver = Driver("WDM");
    cVideoInDriver unversioned = Driver("Old", 0);
    EXPECT_EQ(RegisterVideoDevice(nullptr), 0);
    EXPECT_EQ(RegisterVideoDevice(&unversioned), 0);
    EXPECT_EQ(RegisterVideoDevice(&driver), 0);
    EXPECT_EQ(RegisterVideoDevice(&driver), 0);
    EXPECT_EQ(GetVideoDeviceCount(), 1);
    EXPECT_EQ(GetVideoDeviceByIndex(0), &driver);
}

} // namespace
