/*
 * Checks the list of registered video input drivers and the choice of a source from it. Driver
 * records are built on each test's stack and registered by address, and the fixture empties the
 * shared list before and after every test. The last test also installs a counting input as the
 * video hooks, so that a change of source shows up as one more stop and start of the clip's
 * capture.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/project_test_support.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "formats/video_in_driver.h"
#include "image/rgba_block.h"

namespace {

class VideoInDriverList : public ::testing::Test {
protected:
    // The list outlives a single test while the records in it are locals of the test body, so it
    // is emptied on both sides.
    void SetUp() override { ClearVideoDevices(); }
    void TearDown() override { ClearVideoDevices(); }
    // Zeroing the record leaves each operation null until a test sets it, so a driver made here
    // offers nothing by itself.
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
    // With two drivers, -1 and 2 lie just outside the valid indices 0 and 1; the extremes cover
    // far-off values.
    for (int32_t outside : {-1, 2, INT32_MIN, INT32_MAX})
        EXPECT_EQ(GetVideoDeviceByIndex(outside), nullptr) << outside;
    // The first driver is current without any call to select it.
    EXPECT_EQ(GetCurrentVideoDevice(), &first);
    SetVideoDeviceIndex(-1);
    EXPECT_EQ(GetCurrentVideoDevice(), nullptr);
    SetVideoDeviceIndex(1);
    EXPECT_EQ(GetCurrentVideoDevice(), &second);
}

TEST_F(VideoInDriverList, NullUnversionedAndRepeatedRecordsAreNotAdded) {
    cVideoInDriver driver = Driver("WDM");
    cVideoInDriver unversioned = Driver("Old", 0);
    // The result is 0 whether or not a record is added, so only the count and the lookup below
    // show what was kept.
    EXPECT_EQ(RegisterVideoDevice(nullptr), 0);
    EXPECT_EQ(RegisterVideoDevice(&unversioned), 0);
    EXPECT_EQ(RegisterVideoDevice(&driver), 0);
    EXPECT_EQ(RegisterVideoDevice(&driver), 0);
    EXPECT_EQ(GetVideoDeviceCount(), 1);
    EXPECT_EQ(GetVideoDeviceByIndex(0), &driver);
}

// A driver with two devices: device 0 offers two formats, device 1 one; "Configure" is counted.
const char* TwoDeviceName(cVideoInDriver*, int32_t index) {
    static const char* const kNames[] = {"Front", "Back"};
    return index >= 0 && index < 2 ? kNames[index] : nullptr;
}
// Device 0 accepts formats 0 and 1, giving widths 16 and 32; device 1 accepts format 0 only. A
// refused format returns 0 and leaves the output untouched.
int32_t TwoDeviceFormat(cVideoInDriver*, int32_t device, int32_t format, cVideoInFormat* out) {
    const int32_t formats = device == 0 ? 2 : device == 1 ? 1 : 0;
    if (format < 0 || format >= formats)
        return 0;
    out->width = 16 * (format + 1);
    out->height = 8;
    return 1;
}
int gConfigured = 0;
void CountConfigure(cVideoInDriver*) {
    ++gConfigured;
}

// The clips' live input, counting the captures it starts and stops.
struct cCountingInput : nVideoDevice::cVideoInputDevice, nVideoDevice::cVideoDeviceHooks {
    int starts = 0;
    int stops = 0;
    // One object serves as both the hooks and the device they hand out, so both counters see the
    // same captures.
    nVideoDevice::cVideoInputDevice* GetSelectedInputDevice() override { return this; }
    bool Open(int32_t, int32_t, nVideoDevice::cVideoInputFrame& description) override {
        description.width = 4;
        description.height = 4;
        return true;
    }
    // The new count doubles as the capture's handle, so the first is 1 and none is 0.
    intptr_t Start(int32_t, int32_t, nVideoDevice::tVideoFrameFunction, void*) override { return ++starts; }
    void Stop(intptr_t) override { ++stops; }
    void CopyFrame(const nVideoDevice::cVideoInputFrame&, cRGBABlock&) override {}
    int32_t GetCaptureWidth() override { return 4; }
    int32_t GetCaptureHeight() override { return 4; }
};

TEST_F(VideoInDriverList, ASourceIsSelectedOnlyWhenTheDriverOffersItAndTheFeedsFollow) {
    cScopedDiskMap diskMap;
    ASSERT_TRUE(diskMap.IsOpen());
    // Taken before the storyboard exists, so that the closing call at the end covers it.
    const int32_t documentsBefore = CountOpenDocuments();
    auto* document = new cStoryboard(32, 24, 24.0, 1.0, 0, 0, false);
    document->Activate();
    cMultiProject* clip = GetCurrentProject();
    ASSERT_NE(clip, nullptr);
    cCountingInput input;
    // Must come before the clip acquires its input, or the first start would not be counted here.
    nVideoDevice::InstallHooks(&input);
    ASSERT_TRUE(clip->AcquireVideoInput());
    ASSERT_EQ(input.starts, 1);

    cVideoInDriver driver = Driver("Two");
    driver.GetDeviceName = &TwoDeviceName;
    driver.GetFormat = &TwoDeviceFormat;
    driver.Configure = &CountConfigure;
    cVideoInDriver bare = Driver("Bare");
    RegisterVideoDevice(&driver);
    RegisterVideoDevice(&bare);
    struct cCase {
        // These are the index of a registered driver, a device of that driver and a format of that
        // device. So {0, 1, 1} fails because device 1 has one format, {1, 0, 0} because the bare
        // driver has no operations, and {-1, 5, 5} passes because no driver is asked for.
        int32_t device, input, mode;
        bool available;
    } cases[] = {
        {0, 0, 0, true},   {0, 0, 1, true},   {0, 1, 0, true},   {-1, 5, 5, true}, {0, 1, 1, false},
        {0, 2, 0, false},  {0, -1, 0, false}, {0, 0, -1, false}, {1, 0, 0, false}, {2, 0, 0, false},
        {INT32_MAX, 0, 0, false},
    };
    for (const cCase& test : cases)
        EXPECT_EQ(IsVideoSourceAvailable(test.device, test.input, test.mode), test.available)
            << test.device << " " << test.input << " " << test.mode;

    // A new source stops and starts the clip's capture once; the same source again, or one not offered, does nothing.
    EXPECT_EQ(SelectVideoSource(0, 1, 0), 0);
    EXPECT_EQ(GetVideoInput(), 1);
    EXPECT_EQ(input.stops, 1);
    EXPECT_EQ(input.starts, 2);
    EXPECT_TRUE(clip->IsVideoInputRunning());
    EXPECT_EQ(SelectVideoSource(0, 1, 0), 0);
    EXPECT_EQ(SelectVideoSource(0, 1, 1), 0);
    // The bare driver is refused, and the result 0 matches the driver that stays selected, not the
    // one requested.
    EXPECT_EQ(SelectVideoSource(1, 0, 0), 0);
    EXPECT_EQ(GetVideoInput(), 1);
    EXPECT_EQ(GetVideoMode(), 0);
    EXPECT_EQ(input.starts, 2);
    EXPECT_EQ(SelectVideoSource(0, 0, 1), 0);
    EXPECT_EQ(GetVideoMode(), 1);
    // One start came from acquiring the input and two from the accepted changes; the refused and
    // repeated ones added none.
    EXPECT_EQ(input.starts, 3);
    ShowVideoDeviceSettings();
    EXPECT_EQ(gConfigured, 1);
    // None selected: no settings to show.
    EXPECT_EQ(SelectVideoSource(-1, 0, 0), -1);
    EXPECT_EQ(GetCurrentVideoDevice(), nullptr);
    ShowVideoDeviceSettings();
    EXPECT_EQ(gConfigured, 1);
    // Stopped for good (the program's end): no capture is left running.
    StopVideoFeeds();
    EXPECT_FALSE(clip->IsVideoInputRunning());
    EXPECT_EQ(input.stops, input.starts);
    // The clip lets go of its input while the hooks are still installed; they are then removed
    // before the local they point to goes out of scope.
    clip->ReleaseVideoInput();
    nVideoDevice::InstallHooks(nullptr);
    CloseDocumentsOpenedSince(documentsBefore);
}

} // namespace
