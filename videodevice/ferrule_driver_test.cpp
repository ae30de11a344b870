/*
 * Drives the video-input driver through its function pointers, as the program does, with recorded
 * cameras in place of real ones. Use installs the fake devices and creates the driver; the first
 * operation then enumerates them, so a test arranges its devices before that. Captured frames
 * collect in cFrameSink objects, which tests wait on and lock before they look at the pixels. Host
 * plays the program's side: it answers text requests, menus and number entries from scripts that
 * the tests reach through global pointers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/plugin_record.h"
#include "videodevice/capture_device.h"
#include "videodevice/capture_io.h"
#include "videodevice/fake_capture_io.h"
#include "videodevice/ferrule_driver.h"
#include "videodevice/internal/recorded_frames_test_support.h"
#include "videodevice/settings_page.h"

namespace {

// Two cameras: the first offers Y U Y V twice over (listed once), 24-bit B G R without a frame interval, motion JPEG
// (not offered: nothing here decodes it) and I420 at 29.97 frames a second; the second only 32-bit B G R A.
cRecordedDevice Camera() {
    cRecordedDevice device;
    device.name = "Desk camera";
    // The driver's numbers differ from the positions here: both YUYV entries become format 0,
    // BGR24 becomes 1, motion JPEG gets none and I420 becomes 2.
    device.formats = {Format(V4L2_PIX_FMT_YUYV, 8, 4), Format(V4L2_PIX_FMT_YUYV, 8, 4),
                      Format(V4L2_PIX_FMT_BGR24, 4, 2, 0, 1), Format(V4L2_PIX_FMT_MJPEG, 8, 4),
                      Format(V4L2_PIX_FMT_YUV420, 4, 2, 1001, 30000)};
    device.controls = {{V4L2_CID_BRIGHTNESS, 0, 255, 1, 128, "Brightness"}};
    device.frames = {FlatFrame(V4L2_PIX_FMT_YUYV, 8, 4, {16, 128, 235, 128}),
                     FlatFrame(V4L2_PIX_FMT_BGR24, 4, 2, {1, 2, 3}),
                     FlatFrame(V4L2_PIX_FMT_YUV420, 4, 2, {50, 60, 70})};
    return device;
}

cRecordedDevice SecondCamera() {
    cRecordedDevice device;
    device.name = "Hall camera";
    device.formats = {Format(V4L2_PIX_FMT_BGR32, 2, 2)};
    device.frames = {FlatFrame(V4L2_PIX_FMT_BGR32, 2, 2, {9, 8, 7, 6})};
    return device;
}

// Points to a map that belongs to the running test; while it is null, Host answers 0 to text
// requests.
std::map<uint32_t, std::string>* gTexts = nullptr;

// The user of the settings page, scripted: each popup menu (528) answers the next choice and records its entries'
// texts; each integer request (136) answers the next value (a cancel when it is absent).
struct cScriptedUser {
    // Taken from the front; when none is left the menu answers -1, which closes it.
    std::vector<int64_t> choices;
    std::vector<std::pair<int64_t, int32_t>> values;  // answer (0 OK, -1 cancel), value written on OK
    std::vector<std::vector<std::string>> menus;
    // The minimum and maximum of each integer request, noted even when the answer is a cancel.
    std::vector<std::pair<int32_t, int32_t>> bounds;
};
cScriptedUser* gUser = nullptr;

// The callback placed in the plug-in record. It reads the block as 64-bit slots, some of which
// hold addresses. A message it does not know, or one whose script is not set, answers 0.
int64_t Host(cPluginRecord*, int32_t message, void* block, int64_t) {
    auto* slots = static_cast<int64_t*>(block);
    if (message == 528 && gUser != nullptr) {
        // Slot 0 holds the address of the menu entries and slot 1 their number. An entry takes 104
        // bytes and begins with the pointer to its text, so entry 2 is read at byte 208.
        const auto* items = reinterpret_cast<const uint8_t*>(uintptr_t(slots[0]));
        std::vector<std::string> texts;
        for (int64_t i = 0; i < slots[1]; ++i) {
            const char* text = nullptr;
            std::memcpy(&text, items + 104 * i, sizeof text);
            texts.emplace_back(text != nullptr ? text : "");
        }
        gUser->menus.push_back(texts);
        if (gUser->choices.empty())
            return -1;
        const int64_t chosen = gUser->choices.front();
        gUser->choices.erase(gUser->choices.begin());
        return chosen;
    }
    if (message == 136 && gUser != nullptr) {
        gUser->bounds.emplace_back(int32_t(slots[2]), int32_t(slots[3]));
        if (gUser->values.empty())
            return -1;
        const auto [answer, value] = gUser->values.front();
        gUser->values.erase(gUser->values.begin());
        // Written only on OK and without a look at the bounds, so that a script can hand over a
        // value outside the control's range.
        if (answer == 0)
            *reinterpret_cast<int32_t*>(uintptr_t(slots[1])) = value;
        return answer;
    }
    if (message == 1230 && gTexts != nullptr) {
        // Static, because the caller gets a pointer into it after the return. The next request
        // overwrites it. An unknown identifier gives an empty text, for which LookupPluginText
        // takes its fallback.
        static std::string answer;
        auto found = gTexts->find(uint32_t(slots[1]));
        answer = found != gTexts->end() ? found->second : "";
        return int64_t(reinterpret_cast<uintptr_t>(answer.c_str()));
    }
    return 0;
}

class FerruleDriver : public ::testing::Test {
protected:
    // Call once per test and before any driver operation: the devices are looked up through the
    // installed IO, and only once per driver.
    void Use(std::vector<cRecordedDevice> devices) {
        mIO = std::make_unique<cFakeCaptureIO>(std::move(devices));
        // A frame per millisecond keeps the waits short.
        mIO->SetFrameIntervalMs(1);
        SetCaptureIO(mIO.get());
        std::memset(&mRecord, 0, sizeof mRecord);
        mRecord.hostCallback = &Host;
        mDriver = CreateVideoInDriver(&mRecord);
        ASSERT_NE(mDriver, nullptr);
    }
    void TearDown() override {
        // The driver goes first, while the fake is still installed, because destroying it may have
        // to stop captures and close their descriptors. A null driver is accepted, as when a test
        // has already destroyed it.
        DestroyVideoInDriver(mDriver);
        SetCaptureIO(nullptr);
        SetDeviceSettingsPage(nullptr);
        BindSettingsPageHost(nullptr);
        gUser = nullptr;
        SetPluginTextTable(nullptr);
        gTexts = nullptr;
    }
    cVideoInDriver* Driver() { return &mDriver->base; }
    // Answers the text of a format, or "(none)" when the device or the format number is outside
    // its list.
    std::string FormatText(int32_t device, int32_t format) {
        cVideoInFormat out{};
        if (Driver()->GetFormat(Driver(), device, format, &out) == 0)
            return "(none)";
        return out.text;
    }

    std::unique_ptr<cFakeCaptureIO> mIO;
    cPluginRecord mRecord;
    cFerruleDriver* mDriver = nullptr;
};

TEST_F(FerruleDriver, ListsCaptureDevicesAndTheFormatsTheyCanDeliverOnce) {
    cRecordedDevice metadata = SecondCamera();
    metadata.name = "Metadata node";
    Use({Camera(), metadata, SecondCamera()});
    // Must come before the first query, which fixes the list. The node in the middle gets no
    // index, so the third recorded device becomes device 1.
    mIO->SetNotCapture(1, true);  // a node that is not a capture device is passed over
    EXPECT_EQ(std::string(Driver()->name), "WDM");
    EXPECT_EQ(Driver()->version, 2);
    EXPECT_STREQ(Driver()->GetDeviceName(Driver(), 0), "Desk camera");
    EXPECT_STREQ(Driver()->GetDeviceName(Driver(), 1), "Hall camera");
    EXPECT_EQ(Driver()->GetDeviceName(Driver(), 2), nullptr);
    EXPECT_EQ(Driver()->GetDeviceName(Driver(), -1), nullptr);

    // The text gives size, frame rate and recorded pixel format. Without a frame interval the rate
    // is 1.00; for I420 it is 30000 / 1001 = 29.97.
    EXPECT_EQ(FormatText(0, 0), "8 X 4 30.00 YUY2");
    EXPECT_EQ(FormatText(0, 1), "4 X 2 1.00 RGB24");
    EXPECT_EQ(FormatText(0, 2), "4 X 2 29.97 I420");
    EXPECT_EQ(FormatText(0, 3), "(none)");
    EXPECT_EQ(FormatText(0, -1), "(none)");
    EXPECT_EQ(FormatText(1, 0), "2 X 2 30.00 RGB32");
    EXPECT_EQ(FormatText(2, 0), "(none)");

    cVideoInFormat out{};
    ASSERT_EQ(Driver()->GetFormat(Driver(), 0, 2, &out), 1);
    EXPECT_EQ(out.width, 4);
    EXPECT_EQ(out.height, 2);
    // The text names I420, but the record describes what consumers receive: frames converted to U
    // Y V Y with 2 bytes per pixel.
    EXPECT_EQ(out.pixelKind, kVideoInPixelUYVY);
    EXPECT_EQ(out.bytesPerPixel, 2);
    EXPECT_NEAR(out.frameRate, 29.97, 0.01);
    EXPECT_EQ(out.pixelAspect, 1.0);
    EXPECT_EQ(out.zero, 0);

    // A device record is a driver with one device: its single input.
    auto* device = static_cast<cFerruleDevice*>(mDriver->devices[0]);
    EXPECT_STREQ(device->base.GetDeviceName(&device->base, 0), "Default");
    EXPECT_EQ(device->base.GetDeviceName(&device->base, 1), nullptr);
    std::map<uint32_t, std::string> texts = {{kFerruleTextDefaultInput, "Standard"}};
    gTexts = &texts;
    int table = 0;
    // Any non-null address will do, since Host looks only at the identifier. Until now there was
    // no table, hence "Default" above.
    SetPluginTextTable(&table);
    EXPECT_STREQ(device->base.GetDeviceName(&device->base, 0), "Standard");
}

TEST_F(FerruleDriver, WithoutADeviceTheDriverOffersNothing) {
    Use({});
    EXPECT_EQ(Driver()->GetDeviceName(Driver(), 0), nullptr);
    cVideoInFormat out{};
    EXPECT_EQ(Driver()->GetFormat(Driver(), 0, 0, &out), 0);
    cFrameSink sink;
    EXPECT_EQ(Driver()->StartCapture(Driver(), 0, 0, &cFrameSink::Take, &sink), nullptr);
    EXPECT_EQ(Driver()->StopCapture(Driver(), nullptr), 0);
    // Must simply return: no device is current and the walk over the empty list does nothing.
    Driver()->Configure(Driver());
}

TEST_F(FerruleDriver, CapturesDeliverTheDevicesFramesToEveryConsumerOfOneFormat) {
    Use({Camera()});
    cFrameSink first, second, other;
    cCaptureClient* a = Driver()->StartCapture(Driver(), 0, 0, &cFrameSink::Take, &first);
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(first.WaitFor(3));
    {
        // The capture is still running and adds frames to the sink, so the lists are read under
        // its lock.
        std::lock_guard guard(first.lock);
        EXPECT_EQ(first.frames[0].width, 8);
        EXPECT_EQ(first.frames[0].height, 4);
        EXPECT_EQ(first.frames[0].pixelKind, kVideoInPixelYUYV);
        // YUYV is passed on unchanged: 8 pixels of 2 bytes make a row of 16.
        EXPECT_EQ(first.frames[0].stride, 16);
        EXPECT_EQ(first.pixels[0], FlatFrame(V4L2_PIX_FMT_YUYV, 8, 4, {16, 128, 235, 128}).bytes);
    }
    // The same format joins the running capture; another format waits until it has stopped.
    cCaptureClient* b = Driver()->StartCapture(Driver(), 0, 0, &cFrameSink::Take, &second);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Driver()->StartCapture(Driver(), 0, 1, &cFrameSink::Take, &other), nullptr);
    ASSERT_TRUE(second.WaitFor(2));
    // The first stop answers 1, because the second consumer keeps the device streaming; the last
    // one answers 0 and the device is closed.
    EXPECT_EQ(Driver()->StopCapture(Driver(), a), 1);
    EXPECT_TRUE(mIO->AnyStreaming());
    EXPECT_EQ(Driver()->StopCapture(Driver(), b), 0);
    EXPECT_FALSE(mIO->AnyStreaming());
    EXPECT_EQ(mIO->OpenCount(), 0);
    const size_t stopped = second.Count();
    // Twenty frame intervals: a frame still delivered after the stop would show in the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(second.Count(), stopped);

    // 24-bit rows arrive as 32-bit pixels with an opaque fourth byte; I420 as U Y V Y.
    cCaptureClient* c = Driver()->StartCapture(Driver(), 0, 1, &cFrameSink::Take, &other);
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(other.WaitFor(1));
    EXPECT_EQ(Driver()->StopCapture(Driver(), c), 0);
    {
        std::lock_guard guard(other.lock);
        EXPECT_EQ(other.frames[0].pixelKind, kVideoInPixelBGRX);
        EXPECT_EQ(other.pixels[0], FlatFrame(V4L2_PIX_FMT_BGR32, 4, 2, {1, 2, 3, 255}).bytes);
    }
    cFrameSink planar;
    cCaptureClient* d = Driver()->StartCapture(Driver(), 0, 2, &cFrameSink::Take, &planar);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(planar.WaitFor(1));
    EXPECT_EQ(Driver()->StopCapture(Driver(), d), 0);
    std::lock_guard guard(planar.lock);
    EXPECT_EQ(planar.frames[0].pixelKind, kVideoInPixelUYVY);
    EXPECT_EQ(planar.frames[0].stride, 8);
    // Each plane is flat, with Y 50, U 60 and V 70, so a pair of pixels becomes 60 50 70 50.
    EXPECT_EQ(planar.pixels[0], FlatFrame(V4L2_PIX_FMT_UYVY, 4, 2, {60, 50, 70, 50}).bytes);
}

TEST_F(FerruleDriver, FormatIndexesOutsideTheListAndDevicesOutsideTheDriver) {
    Use({Camera()});
    cFrameSink sink;
    // -1 starts the first format; past the end nothing starts; a device out of range leaves the current one.
    EXPECT_EQ(Driver()->StartCapture(Driver(), 0, 3, &cFrameSink::Take, &sink), nullptr);
    // The failed start above has still made device 0 the current one: the driver notes a listed
    // device before it looks at the format. Format 3 is the first past the end, as the camera
    // lists three.
    EXPECT_EQ(mDriver->currentDevice, 0);
    EXPECT_EQ(Driver()->StartCapture(Driver(), 1, 0, &cFrameSink::Take, &sink), nullptr);
    EXPECT_EQ(Driver()->StartCapture(Driver(), -1, 0, &cFrameSink::Take, &sink), nullptr);
    EXPECT_EQ(mDriver->currentDevice, 0);
    cCaptureClient* client = Driver()->StartCapture(Driver(), 0, -1, &cFrameSink::Take, &sink);
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(sink.WaitFor(1));
    EXPECT_EQ(sink.frames[0].pixelKind, kVideoInPixelYUYV);
    EXPECT_EQ(Driver()->StopCapture(Driver(), client), 0);
}

// The page is a plain function without a pointer to the test, so it reports through these globals.
int gPagesShown = 0;
std::vector<cDeviceControl> gControlsShown;
bool SettingsPage(std::vector<cDeviceControl>& controls, bool (*setter)(void*, uint32_t, int32_t), void* device) {
    ++gPagesShown;
    gControlsShown = controls;
    // Brightness is the camera's only control, so setting it succeeds and contrast, which it
    // lacks, is refused.
    EXPECT_TRUE(setter(device, V4L2_CID_BRIGHTNESS, 200));
    EXPECT_FALSE(setter(device, V4L2_CID_CONTRAST, 1));
    return true;
}

TEST_F(FerruleDriver, SettingsPagesAreShownOnlyForACapturingDevice) {
    Use({Camera(), SecondCamera()});
    SetDeviceSettingsPage(&SettingsPage);
    gPagesShown = 0;
    // Before any capture Configure walks every device; none captures, so none shows a page.
    Driver()->Configure(Driver());
    EXPECT_EQ(gPagesShown, 0);
    cFrameSink sink;
    cCaptureClient* client = Driver()->StartCapture(Driver(), 0, 0, &cFrameSink::Take, &sink);
    ASSERT_NE(client, nullptr);
    Driver()->Configure(Driver());
    EXPECT_EQ(gPagesShown, 1);
    ASSERT_EQ(gControlsShown.size(), 1u);
    EXPECT_EQ(gControlsShown[0].name, "Brightness");
    // The page copied the list before it set 200, so the copy holds the value from the start of
    // the capture, the default 128.
    EXPECT_EQ(gControlsShown[0].value, 128);
    auto* device = static_cast<cFerruleDevice*>(mDriver->devices[0]);
    // Set by the page's successful write; the formats are not probed again while the capture runs.
    EXPECT_TRUE(device->device->SettingsChanged());
    EXPECT_EQ(Driver()->StopCapture(Driver(), client), 0);
    // Stopped: the device is released and its pages are not shown; the next format query probes again.
    Driver()->Configure(Driver());
    EXPECT_EQ(gPagesShown, 1);
    // The first query after the stop, and so the one that probes again and clears the flag.
    EXPECT_EQ(FormatText(0, 0), "8 X 4 30.00 YUY2");
    EXPECT_FALSE(device->device->SettingsChanged());
    // Still three formats: the new probe replaces the list and does not add to it.
    EXPECT_EQ(FormatText(0, 3), "(none)");
}

TEST_F(FerruleDriver, TheSettingsPageListsTheControlsAndSetsTheValuesTheUserGives) {
    Use({Camera()});
    cScriptedUser user;
    gUser = &user;
    // Binding the host is enough for the page to appear; this test calls no SetDeviceSettingsPage.
    BindSettingsPageHost(&mRecord);
    // Brightness set to 200; then a value outside the control's range and a cancel leave it; then the menu is closed.
    user.choices = {0, 0, 0};
    user.values = {{0, 200}, {0, 300}, {-1, 0}};
    cFrameSink sink;
    cCaptureClient* client = Driver()->StartCapture(Driver(), 0, 0, &cFrameSink::Take, &sink);
    ASSERT_NE(client, nullptr);
    Driver()->Configure(Driver());
    ASSERT_EQ(user.menus.size(), 4u);
    EXPECT_EQ(user.menus[0], std::vector<std::string>{"Brightness: 128"});
    // The second menu shows the accepted 200. The 300 exceeds the maximum of 255 and the cancel
    // gives no value, so the last menu still shows 200.
    EXPECT_EQ(user.menus[1], std::vector<std::string>{"Brightness: 200"});
    EXPECT_EQ(user.menus[3], std::vector<std::string>{"Brightness: 200"});
    EXPECT_EQ(user.bounds, (std::vector<std::pair<int32_t, int32_t>>{{0, 255}, {0, 255}, {0, 255}}));
    auto* device = static_cast<cFerruleDevice*>(mDriver->devices[0]);
    EXPECT_TRUE(device->device->SettingsChanged());
    // The device itself holds the value: the next page reads it back.
    user.choices = {};
    Driver()->Configure(Driver());
    ASSERT_EQ(user.menus.size(), 5u);
    EXPECT_EQ(user.menus[4], std::vector<std::string>{"Brightness: 200"});
    EXPECT_EQ(Driver()->StopCapture(Driver(), client), 0);
    // Unbound (the plug-in closed), nothing is shown.
    BindSettingsPageHost(nullptr);
    client = Driver()->StartCapture(Driver(), 0, 0, &cFrameSink::Take, &sink);
    ASSERT_NE(client, nullptr);
    Driver()->Configure(Driver());
    // The count stays at five although a capture runs, so it is the missing host that keeps the
    // page away.
    EXPECT_EQ(user.menus.size(), 5u);
    EXPECT_EQ(Driver()->StopCapture(Driver(), client), 0);
    gUser = nullptr;
}

TEST_F(FerruleDriver, AFrameShorterThanItsImageIsDropped) {
    cRecordedDevice device = Camera();
    // One byte short: a YUYV image of 8 x 4 takes 64 bytes and this frame has 63.
    device.frames[0].bytes.resize(device.frames[0].bytes.size() - 1);
    // A complete frame of the same format, which the fake hands out in turn with the short one.
    device.frames.push_back(FlatFrame(V4L2_PIX_FMT_YUYV, 8, 4, {1, 2, 3, 4}));
    Use({device});
    cFrameSink sink;
    cCaptureClient* client = Driver()->StartCapture(Driver(), 0, 0, &cFrameSink::Take, &sink);
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(sink.WaitFor(3));
    EXPECT_EQ(Driver()->StopCapture(Driver(), client), 0);
    // Handed-out frames include the dropped ones. With short and complete frames alternating, the
    // third complete frame is the sixth handed out, so the count must exceed the three that
    // reached the sink.
    EXPECT_GE(mIO->DeliveredFrames(), 5);
    std::lock_guard guard(sink.lock);
    for (const auto& pixels : sink.pixels)
        EXPECT_EQ(pixels, FlatFrame(V4L2_PIX_FMT_YUYV, 8, 4, {1, 2, 3, 4}).bytes);
}

// A camera pulled out while it captures: the frames it handed out before arrive, then nothing more, and it cannot be
// started again.
TEST_F(FerruleDriver, AnUnpluggedCameraDeliversNothingMoreAndDoesNotStartAgain) {
    cRecordedDevice device = Camera();
    device.unplugAfter = 3;
    Use({device});
    cFrameSink sink;
    cCaptureClient* client = Driver()->StartCapture(Driver(), 0, 0, &cFrameSink::Take, &sink);
    ASSERT_NE(client, nullptr);
    ASSERT_TRUE(sink.WaitFor(3));
    // Long against the frame interval of 1 ms, so a fourth frame would have arrived by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(sink.Count(), 3u);
    // The handle stays valid after the camera has gone: the stop works as usual and closes the
    // descriptor.
    EXPECT_EQ(Driver()->StopCapture(Driver(), client), 0);
    EXPECT_EQ(mIO->OpenCount(), 0);
    cFrameSink later;
    // The device is still in the driver's list, which is built only once; it is the start itself
    // that fails, because the node can no longer be opened.
    EXPECT_EQ(Driver()->StartCapture(Driver(), 0, 0, &cFrameSink::Take, &later), nullptr);
    EXPECT_EQ(later.Count(), 0u);
}

TEST_F(FerruleDriver, DestroyingTheDriverStopsRunningCaptures) {
    Use({Camera(), SecondCamera()});
    cFrameSink sink, hall;
    // The client handles are not kept: no test code stops these captures, so destroying the driver
    // has to.
    ASSERT_NE(Driver()->StartCapture(Driver(), 0, 0, &cFrameSink::Take, &sink), nullptr);
    ASSERT_NE(Driver()->StartCapture(Driver(), 1, 0, &cFrameSink::Take, &hall), nullptr);
    ASSERT_TRUE(hall.WaitFor(1));
    DestroyVideoInDriver(mDriver);
    // Keeps TearDown from destroying the driver a second time.
    mDriver = nullptr;
    EXPECT_FALSE(mIO->AnyStreaming());
    EXPECT_EQ(mIO->OpenCount(), 0);
    // The sinks outlive the driver, so a frame delivered after its destruction would be counted
    // here.
    const size_t count = sink.Count();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(sink.Count(), count);
}

} // namespace
