// Video input over a registered video-input driver: delivered frames become image rows, the clips' live input and
// cv_grab take their frames from the video-device plug-in Ferrule64 (loaded here as the program loads plug-ins, its
// device a fake one serving recorded frames), and without a device cv_grab says so.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/application_run.h"
#include "app/current_image_ops.h"
#include "app/video_input_link.h"
#include "config/localisation.h"
#include "document/document.h"
#include "document/internal/image_store_test_support.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "foundation/plugin_record.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "formats/video_in_driver.h"
#include "image/rgba_block.h"
#include "mainwindow/panel_toggles.h"
#include "panels/video_in_panel.h"
#include "script/command_dispatcher.h"
#include "platform/testing/temp_folder.h"
#include "script/command_table.h"
#include "script/video_out_feed.h"
#include "shell/desktop_services.h"

namespace {

cVideoInFrame Frame(int32_t width, int32_t height, int32_t kind, int32_t bytes, int32_t stride, const uint8_t* pixels,
                    int32_t field = 0, int32_t order = 0) {
    cVideoInFrame frame;
    std::memset(&frame, 0, sizeof frame);
    frame.width = width;
    frame.height = height;
    frame.pixelKind = kind;
    frame.bytesPerPixel = bytes;
    frame.stride = stride;
    frame.pixels = pixels;
    frame.field = field;
    frame.fieldOrder = order;
    return frame;
}

TEST(DeliveredFrames, BecomeImageRowsByKindAndField) {
    const uint8_t bgra[] = {1, 2, 3, 4, 5, 6, 7, 8};
    // 4:2:2 of neutral chroma: luma 16 is black, 235 white, in either byte order.
    const uint8_t uyvy[] = {128, 16, 128, 235};
    const uint8_t yuyv[] = {235, 128, 16, 128};
    struct cCase {
        const char* name;
        cVideoInFrame frame;
        int32_t height;
        std::vector<uint32_t> rows;  // first pixel of each image row, B G R A from the low byte
    } cases[] = {
        {"BGRA copied", Frame(2, 1, kVideoInPixelBGRA, 4, 8, bgra), 1, {0x04030201}},
        {"BGRX made opaque", Frame(2, 1, kVideoInPixelBGRX, 4, 8, bgra), 1, {0xff030201}},
        {"upward rows", Frame(1, 2, kVideoInPixelBGRA, 4, -4, bgra + 4), 2, {0x08070605, 0x04030201}},
        {"U Y V Y", Frame(2, 1, kVideoInPixelUYVY, 2, 4, uyvy), 1, {0xff000000}},
        {"Y U Y V", Frame(2, 1, kVideoInPixelYUYV, 2, 4, yuyv), 1, {0xffffffff}},
        {"first field of order 1", Frame(1, 1, kVideoInPixelBGRX, 4, 4, bgra, 1, 1), 2, {0xff030201, 0}},
        {"second field of order 1", Frame(1, 1, kVideoInPixelBGRX, 4, 4, bgra, 2, 1), 2, {0, 0xff030201}},
        {"first field of order 2", Frame(1, 1, kVideoInPixelBGRX, 4, 4, bgra, 1, 2), 2, {0, 0xff030201}},
    };
    for (const cCase& test : cases) {
        cRGBABlock image(test.frame.width, test.height);
        image.Clear();
        ASSERT_TRUE(nVideoInput::CopyDeliveredFrame(test.frame, image)) << test.name;
        for (int32_t y = 0; y < test.height; ++y) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, image.Row(y), 4);
            EXPECT_EQ(pixel, test.rows[size_t(y)]) << test.name << " row " << y;
        }
    }
    struct cRefused {
        const char* name;
        cVideoInFrame frame;
        int32_t width, height;
    } refused[] = {
        {"wider than the image", Frame(3, 1, kVideoInPixelBGRA, 4, 12, bgra), 2, 1},
        {"field taller than the image", Frame(1, 1, kVideoInPixelBGRA, 4, 4, bgra, 1, 0), 1, 1},
        {"unknown kind", Frame(1, 1, 7, 4, 4, bgra), 1, 1},
        {"bytes that do not fit the kind", Frame(1, 1, kVideoInPixelUYVY, 4, 4, uyvy), 1, 1},
        {"rows shorter than the width", Frame(2, 1, kVideoInPixelBGRA, 4, 4, bgra), 2, 1},
        {"no pixels", Frame(1, 1, kVideoInPixelBGRA, 4, 4, nullptr), 1, 1},
    };
    for (const cRefused& test : refused) {
        cRGBABlock image(test.width, test.height);
        image.Clear();
        EXPECT_FALSE(nVideoInput::CopyDeliveredFrame(test.frame, image)) << test.name;
        EXPECT_EQ(image.Row(0)[0].a, 0) << test.name;
    }
}

// The colour of recorded frame k, B G R.
uint32_t RecordedColour(int k) { return uint32_t(10 * k) | uint32_t(200 - 10 * k) << 8 | uint32_t(50 + 5 * k) << 16; }

constexpr int kRecordedFrames = 10;
constexpr int kFramesBeforeUnplug = 4;
uint32_t UnpluggingColour(int k) { return uint32_t(30 + 40 * k) << 8 | 0x80; }
constexpr uint32_t kSecondCameraColour = 0x203040;

// The plug-in as the program's plug-in host would hold it: loaded once, opened with a record whose host callback
// registers its driver.
struct cLoadedPlugin {
    cPluginRecord record{};
    void* handle = nullptr;
    std::string recording;
    cTempFolder folder;

    static int64_t Host(cPluginRecord*, int32_t message, void* block, int64_t) {
        if (message == 1528)
            return RegisterVideoDevice(reinterpret_cast<cVideoInDriver*>(uintptr_t(static_cast<int64_t*>(block)[0])));
        return 0;
    }

    cLoadedPlugin() {
        recording = folder.Path() + "/camera.frames";
        std::ofstream out(recording, std::ios::binary);
        out << "corvana recorded frames 1\nname Recorded camera\nformat BGR3 64 48 1 25\n";
        for (int k = 0; k < kRecordedFrames; ++k) {
            out << "frame BGR3 64 48 " << 64 * 48 * 3 << "\n";
            const uint32_t colour = RecordedColour(k);
            for (int i = 0; i < 64 * 48; ++i)
                out.write(reinterpret_cast<const char*>(&colour), 3);
        }
        out.close();
        // A second camera with two formats, only the first of them recorded, in one colour.
        const std::string second = folder.Path() + "/second.frames";
        std::ofstream more(second, std::ios::binary);
        more << "corvana recorded frames 1\nname Second camera\nformat BGR3 32 24 1 25\nformat BGR3 16 12 1 25\n";
        for (int k = 0; k < 2; ++k) {
            more << "frame BGR3 32 24 " << 32 * 24 * 3 << "\n";
            for (int i = 0; i < 32 * 24; ++i)
                more.write(reinterpret_cast<const char*>(&kSecondCameraColour), 3);
        }
        more.close();
        // A third camera that is pulled out once it has handed out four frames, each of its own colour.
        const std::string unplugging = folder.Path() + "/unplugging.frames";
        std::ofstream pulled(unplugging, std::ios::binary);
        pulled << "corvana recorded frames 1\nname Loose camera\nformat BGR3 64 48 1 25\nunplug "
               << kFramesBeforeUnplug << "\n";
        for (int k = 0; k < kFramesBeforeUnplug; ++k) {
            pulled << "frame BGR3 64 48 " << 64 * 48 * 3 << "\n";
            const uint32_t colour = UnpluggingColour(k);
            for (int i = 0; i < 64 * 48; ++i)
                pulled.write(reinterpret_cast<const char*>(&colour), 3);
        }
        pulled.close();
        setenv("CORVANA_FAKE_VIDEO_DEVICES", (recording + ":" + second + ":" + unplugging).c_str(), 1);
        handle = dlopen((std::string(CORVANA_RUNTIME_DIR) + "/plugins/Ferrule64.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        record.hostMajorVersion = kPluginHostMajorVersion;
        record.interfaceVersion = kPluginInterfaceVersion;
        record.hostCallback = &Host;
    }
    void Open() {
        auto open = reinterpret_cast<int32_t (*)(cPluginRecord*)>(dlsym(handle, "PI_Open"));
        ASSERT_NE(open, nullptr);
        EXPECT_EQ(open(&record), 1);
    }
    void Close() {
        auto close = reinterpret_cast<void (*)(cPluginRecord*)>(dlsym(handle, "PI_Close"));
        if (close != nullptr)
            close(&record);
    }
};

std::vector<std::string> gVideoInputLinkWarnings;
void VideoInputLinkRecordWarning(const cWString& message, const cWString&) {
    gVideoInputLinkWarnings.emplace_back(message.View().begin(), message.View().end());
}

class VideoInputLink : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDiskMap.IsOpen());
        for (int32_t i = 0; i < kCommandRowCount; ++i)
            mHandlers[i] = CommandTable[i].handler;
        ClearVideoDevices();
        mDocument = new cStoryboard(64, 48, 24.0, 1.0, 0, 0, false);
        mDocument->Activate();
        ASSERT_NE(GetCurrentProject(), nullptr);
        nApplicationRun::InstallScriptCommandSeams();
        InstallProgramAcquireSeams();
        gVideoInputLinkWarnings.clear();
        nBase::nUserInteraction::SetWarningHook(&VideoInputLinkRecordWarning);
    }
    void TearDown() override {
        nBase::nUserInteraction::SetWarningHook(nullptr);
        for (int32_t i = 0; i < kCommandRowCount; ++i)
            CommandTable[i].handler = mHandlers[i];
        CloseDocumentsOpenedSince(mDocumentsBefore);
        ClearVideoDevices();
        InstallAcquireSeams(nullptr);
        // A case that opened the panel leaves no window behind for the tests that follow in this process.
        nVideoInPanel::DeleteVideoInPanel();
    }
    static void Run(const char* command) {
        const std::string text(command);
        const std::u16string wide(text.begin(), text.end());
        RunCommandToString(cWString(wide.c_str()));
    }
    static cLoadedPlugin& Plugin() {
        static cLoadedPlugin plugin;
        return plugin;
    }

    const int32_t mDocumentsBefore = CountOpenDocuments();
    cScopedDiskMap mDiskMap;
    cStoryboard* mDocument = nullptr;
    tCommandHandler mHandlers[kCommandRowCount] = {};
};

TEST_F(VideoInputLink, WithoutADeviceGrabbingSaysSoAndChangesNothing) {
    cMultiProject* clip = GetCurrentProject();
    const int32_t frame = clip->mCurrentFrame;
    Run("cv_grab append 3");
    Run("cv_grab unlisted 3");
    ASSERT_EQ(gVideoInputLinkWarnings.size(), 1u);
    const cWString& expected = GetLocalizedText(30625);
    EXPECT_EQ(gVideoInputLinkWarnings[0], std::string(expected.View().begin(), expected.View().end()));
    EXPECT_EQ(clip->mCurrentFrame, frame);
    EXPECT_EQ(clip->mVideoUsers, 0);
    EXPECT_FALSE(clip->AcquireVideoInput());
}

TEST_F(VideoInputLink, TenGrabbedFramesArriveInTheLayerWithTheirPixels) {
    ASSERT_NE(Plugin().handle, nullptr) << dlerror();
    ASSERT_NO_FATAL_FAILURE(Plugin().Open());
    ASSERT_EQ(GetVideoDeviceCount(), 1);
    cMultiProject* clip = GetCurrentProject();
    for (int k = 0; k < kRecordedFrames; ++k)
        Run("cv_grab append 1");
    EXPECT_TRUE(gVideoInputLinkWarnings.empty());
    EXPECT_EQ(clip->mCurrentFrame, kRecordedFrames);
    std::set<uint32_t> recorded;
    for (int k = 0; k < kRecordedFrames; ++k)
        recorded.insert(RecordedColour(k) | 0xff000000u);
    cRGBABlock image(64, 48);
    for (int32_t frame = 1; frame <= kRecordedFrames; ++frame) {
        image.Clear();
        clip->mCurrentLayer->GetImage(image, frame);
        for (auto [x, y] : {std::pair{0, 0}, std::pair{31, 20}, std::pair{63, 47}}) {
            uint32_t pixel = 0;
            std::memcpy(&pixel, &image.At(x, y), 4);
            EXPECT_EQ(recorded.count(pixel), 1u) << "frame " << frame << " at " << x << "," << y << ": " << std::hex
                                                 << pixel;
        }
    }
    // The clip's live input takes the frames of the same device.
    ASSERT_TRUE(clip->AcquireVideoInput());
    EXPECT_TRUE(clip->IsVideoInputRunning());
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (clip->mVideoFrameReady.load() == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(clip->mVideoFrameReady.load(), 1);
    ASSERT_NE(clip->mVideoFrame, nullptr);
    uint32_t live = 0;
    std::memcpy(&live, &clip->mVideoFrame->At(5, 5), 4);
    EXPECT_EQ(recorded.count(live), 1u) << std::hex << live;
    clip->ReleaseVideoInput();
    EXPECT_FALSE(clip->IsVideoInputRunning());
    Plugin().Close();
}

std::vector<int32_t> gVideoInputLinkSounds;

// Ten grabs from a camera that is pulled out after four frames: the grabs before keep their frames in the layer, each
// with the success sound, and every grab after it says that it added nothing.
TEST_F(VideoInputLink, ACameraUnpluggedDuringTenGrabsKeepsWhatWasGrabbedAndSaysSo) {
    ASSERT_NE(Plugin().handle, nullptr) << dlerror();
    ASSERT_NO_FATAL_FAILURE(Plugin().Open());
    const cDesktopSeams before = GetDesktopSeams();
    cDesktopSeams seams = before;
    gVideoInputLinkSounds.clear();
    seams.playSystemSound = [](int32_t kind) { gVideoInputLinkSounds.push_back(kind); };
    SetDesktopSeams(seams);
    SelectVideoSource(0, 2, 0);
    cMultiProject* clip = GetCurrentProject();
    const int32_t first = clip->mCurrentFrame;
    for (int k = 0; k < 10; ++k)
        Run("cv_grab append 1");
    SetDesktopSeams(before);
    // Each grab takes one frame or more of the camera's, so at least one and at most four grabs succeed.
    const int32_t grabbed = clip->mCurrentFrame - first;
    EXPECT_GE(grabbed, 1);
    EXPECT_LE(grabbed, kFramesBeforeUnplug);
    const std::string said =
        "The video device \"Loose camera\" delivered no frame (it may have been unplugged): this grab added nothing, "
        "and the frames grabbed before stay in the clip.";
    EXPECT_EQ(gVideoInputLinkWarnings, std::vector<std::string>(size_t(10 - grabbed), said));
    EXPECT_EQ(std::count(gVideoInputLinkSounds.begin(), gVideoInputLinkSounds.end(), 1), grabbed);
    std::set<uint32_t> recorded;
    for (int k = 0; k < kFramesBeforeUnplug; ++k)
        recorded.insert(UnpluggingColour(k) | 0xff000000u);
    cRGBABlock image(64, 48);
    for (int32_t frame = first + 1; frame <= first + grabbed; ++frame) {
        image.Clear();
        clip->mCurrentLayer->GetImage(image, frame);
        uint32_t pixel = 0;
        std::memcpy(&pixel, &image.At(20, 20), 4);
        EXPECT_EQ(recorded.count(pixel), 1u) << "frame " << frame << ": " << std::hex << pixel;
    }
    SelectVideoSource(0, 0, 0);
    Plugin().Close();
}

TEST_F(VideoInputLink, VideoDeviceSelectsTheSourceAndRefusesWhatTheDriverDoesNotOffer) {
    ASSERT_NE(Plugin().handle, nullptr) << dlerror();
    ASSERT_NO_FATAL_FAILURE(Plugin().Open());
    nPanelToggles::ResetPanelToggles();
    cMultiProject* clip = GetCurrentProject();
    struct cCase {
        const char* command;
        int32_t device, input, mode, overlay;
        double level;
        bool open;
        const char* warned; // the refusal's warning; null: none
    } cases[] = {
        {"cv_videodevice 1 0 1 0 1 50", 0, 1, 0, 1, 0.5, true, nullptr},
        {"cv_videodevice 1 0 3 0 0 20", 0, 1, 0, 1, 0.5, true, "Video device 0 offers no input 3."},
        {"cv_videodevice 1 1 0 0 0 20", 0, 1, 0, 1, 0.5, true,
         "Video device 1 is not offered: the video input drivers offer device 0."},
        {"cv_videodevice 1 0 0 1 0 20", 0, 1, 0, 1, 0.5, true, "Input 0 of video device 0 offers no mode 1."},
        {"cv_videodevice 1 0 1 -1", 0, 1, 0, 1, 0.5, true, "Input 1 of video device 0 offers no mode -1."},
        {"cv_videodevice 1 0 1 1 0 150", 0, 1, 1, 0, 1.0, true, nullptr},
        {"cv_videodevice 1 0 1 1 0 -5", 0, 1, 1, 0, 0.0, true, nullptr},
        {"cv_videodevice 0 0 0 0 0 80", 0, 1, 1, 0, 0.0, false, nullptr}, // closes, changes nothing else
        {"cv_videodevice 0", 0, 1, 1, 0, 0.0, false, nullptr},
        {"cv_videodevice 1 0 1 x 7", 0, 1, 0, 0, 1.0, true, nullptr}, // reading stops at the x
        {"cv_videodevice", 0, 0, 0, 0, 1.0, true, nullptr},
        {"cv_videodevice 1 -1 9 9", -1, 9, 9, 0, 1.0, true, nullptr}, // none selected
        {"cv_videodevice 1 0 1 0", 0, 1, 0, 0, 1.0, true, nullptr},
    };
    for (const cCase& test : cases) {
        gVideoInputLinkWarnings.clear();
        Run(test.command);
        EXPECT_EQ(GetVideoDeviceIndex(), test.device) << test.command;
        EXPECT_EQ(GetVideoInput(), test.input) << test.command;
        EXPECT_EQ(GetVideoMode(), test.mode) << test.command;
        EXPECT_EQ(GetVideoOverlay(), test.overlay) << test.command;
        EXPECT_EQ(clip->mVideoInputMix, test.level) << test.command;
        EXPECT_EQ(nPanelToggles::IsPanelOpen(nPanelToggles::kPanelVideoIn), test.open) << test.command;
        EXPECT_EQ(gVideoInputLinkWarnings,
                  test.warned ? std::vector<std::string>{test.warned} : std::vector<std::string>{})
            << test.command;
    }
    // The grab takes the chosen camera's frames.
    Run("cv_grab append 1");
    cRGBABlock image(64, 48);
    image.Clear();
    clip->mCurrentLayer->GetImage(image, clip->mCurrentFrame);
    uint32_t pixel = 0;
    std::memcpy(&pixel, &image.At(3, 3), 4);
    EXPECT_EQ(pixel, kSecondCameraColour | 0xff000000u) << std::hex << pixel;
    nPanelToggles::ResetPanelToggles();
    // As at the program's end, the feeds stop before the plug-in closes.
    StopVideoFeeds();
    Plugin().Close();
}

// The panel's grab: its mode, length and rotation decide what one grab adds to the clip.
TEST_F(VideoInputLink, ThePanelsGrabFollowsItsModeLengthAndRotation) {
    ASSERT_NE(Plugin().handle, nullptr) << dlerror();
    ASSERT_NO_FATAL_FAILURE(Plugin().Open());
    SelectVideoSource(0, 0, 0);
    cMultiProject* clip = GetCurrentProject();
    auto frames = [](const cLayer* layer) { return layer->mLastFrame - layer->mFirstFrame + 1; };
    auto alphaAt = [&](int32_t x, int32_t y) {
        cRGBABlock image(64, 48);
        image.Clear();
        clip->mCurrentLayer->GetImage(image, clip->mCurrentFrame);
        return image.At(x, y).a;
    };

    // A new layer exposed for three frames, named after the grab.
    nVideoInPanel::SetGrabMode(nVideoInPanel::kGrabNewLayer);
    nVideoInPanel::SetGrabLength(3);
    nVideoInPanel::SetGrabRotation(0);
    nVideoInPanel::GrabWithPanelSettings();
    cLayer* grabbed = clip->mCurrentLayer;
    ASSERT_NE(grabbed, nullptr);
    EXPECT_TRUE(grabbed->mName == GetLocalizedText(30620) + cWString(u"-1"));
    EXPECT_EQ(frames(grabbed), 3);
    EXPECT_EQ(alphaAt(0, 24), 255);

    // Appended to that layer: two more frames; over the current image: the length is not used.
    nVideoInPanel::SetGrabMode(nVideoInPanel::kGrabAppend);
    nVideoInPanel::SetGrabLength(2);
    nVideoInPanel::GrabWithPanelSettings();
    EXPECT_EQ(clip->mCurrentLayer, grabbed);
    EXPECT_EQ(frames(grabbed), 5);
    nVideoInPanel::SetGrabMode(nVideoInPanel::kGrabReplace);
    nVideoInPanel::SetGrabRotation(90);
    nVideoInPanel::GrabWithPanelSettings();
    EXPECT_EQ(frames(grabbed), 5);
    // A quarter turn makes the 64 x 48 frame 48 x 64, fitted into the clip's height: the sides stay empty.
    EXPECT_EQ(alphaAt(1, 24), 0);
    EXPECT_EQ(alphaAt(32, 24), 255);
    EXPECT_TRUE(gVideoInputLinkWarnings.empty());
    nVideoInPanel::SetGrabMode(nVideoInPanel::kGrabAppend);
    nVideoInPanel::SetGrabLength(1);
    nVideoInPanel::SetGrabRotation(0);
    Plugin().Close();
}

// An output that keeps the key texts it is sent.
std::vector<std::string> gVideoInputLinkKeyTexts;
int64_t KeyListenerOpen(cVideoListener*, int32_t, int32_t) {
    return 1;
}
int64_t KeyListenerClose(cVideoListener*) {
    return 1;
}
int64_t KeyListenerKeyState(cVideoListener*, const char* text, const char*) {
    gVideoInputLinkKeyTexts.emplace_back(text);
    return 1;
}

// A restart of the feeds (the device's settings, a new source) switches the video-out keyer off for the moment and on
// again over the source, and the open video input panel's preview lets go of its capture and takes it up again.
TEST_F(VideoInputLink, ARestartOfTheFeedsTakesTheKeyerAndThePreviewAlong) {
    ASSERT_NE(Plugin().handle, nullptr) << dlerror();
    ASSERT_NO_FATAL_FAILURE(Plugin().Open());
    cVideoListener listener;
    std::memset(&listener, 0, sizeof listener);
    listener.name = "Key output";
    listener.width = 64;
    listener.height = 48;
    listener.Open = &KeyListenerOpen;
    listener.Close = &KeyListenerClose;
    listener.SendKeyState = &KeyListenerKeyState;
    ASSERT_EQ(RegisterVideoListener(&listener), 1);
    SetVideoListenerOpen("Key output", true);
    SetVideoFeedAndKeyer(true, true);
    SelectVideoSource(0, 1, 0);
    nVideoInPanel::OpenVideoInPanel();
    EXPECT_TRUE(nVideoInPanel::IsPreviewCapturing());

    gVideoInputLinkKeyTexts.clear();
    StopVideoFeeds();
    EXPECT_FALSE(nVideoInPanel::IsPreviewCapturing());
    EXPECT_TRUE(IsVideoKeyerOn());
    StartVideoFeeds();
    EXPECT_TRUE(nVideoInPanel::IsPreviewCapturing());
    EXPECT_EQ(gVideoInputLinkKeyTexts, (std::vector<std::string>{"Enable KeyOff ", "Enable KeyOn 0 1 0 "}));

    // With the keyer off the outputs hear nothing of a restart.
    SetVideoKeyer(false);
    gVideoInputLinkKeyTexts.clear();
    RestartVideoFeeds();
    EXPECT_TRUE(gVideoInputLinkKeyTexts.empty());
    EXPECT_TRUE(nVideoInPanel::IsPreviewCapturing());
    nVideoInPanel::DeleteVideoInPanel();
    SetVideoFeedAndKeyer(false, false);
    ShutDownVideoFeed();
    SelectVideoSource(0, 0, 0);
    StopVideoFeeds();
    Plugin().Close();
}

// The feedback sounds of a grab: 1 when a frame came, 2 when none did in time or the driver's own still grab gave
// nothing; none when the driver has no still grab.
cCaptureClient gSilentClient{};
cCaptureClient* StartSilentCapture(cVideoInDriver*, int32_t, int32_t, VideoInFrameCallback, void*) {
    return &gSilentClient;
}
uint8_t StopSilentCapture(cVideoInDriver*, cCaptureClient*) {
    return 0;
}
void* NoStill(cVideoInDriver*, int32_t) {
    return nullptr;
}
void* OneStill(cVideoInDriver*, int32_t) {
    return new cRGBABlock(2, 2);
}

TEST(GrabSounds, TellWhetherAFrameCame) {
    const cDesktopSeams before = GetDesktopSeams();
    cDesktopSeams seams = before;
    gVideoInputLinkSounds.clear();
    seams.playSystemSound = [](int32_t kind) { gVideoInputLinkSounds.push_back(kind); };
    SetDesktopSeams(seams);
    cVideoInDriver driver;
    std::memset(&driver, 0, sizeof driver);
    driver.version = 2;
    driver.StartCapture = &StartSilentCapture;
    driver.StopCapture = &StopSilentCapture;
    EXPECT_EQ(nVideoInput::GrabVideoFrame(&driver, 0, 0, 30), nullptr);
    EXPECT_EQ(nVideoInput::GrabVideoFrameDirect(&driver), nullptr);
    driver.GrabStill = &NoStill;
    EXPECT_EQ(nVideoInput::GrabVideoFrameDirect(&driver), nullptr);
    driver.GrabStill = &OneStill;
    cRGBABlock* still = nVideoInput::GrabVideoFrameDirect(&driver);
    ASSERT_NE(still, nullptr);
    delete still;
    driver.version = 1;
    EXPECT_EQ(nVideoInput::GrabVideoFrameDirect(&driver), nullptr);
    SetDesktopSeams(before);
    EXPECT_EQ(gVideoInputLinkSounds, (std::vector<int32_t>{2, 2, 1}));
}

TEST(GrabFieldFix, JoinsTheFieldsOfAGrabbedFrame) {
    // One column of four rows, the blue channel 0, 40, 80, 120.
    struct cCase {
        int32_t mode;
        std::vector<int32_t> rows;
    } cases[] = {
        {0, {10, 40, 80, 110}}, // (above + 2 x pixel + below) / 4, the edges using the pixel itself
        {1, {40, 40, 120, 120}}, // odd rows over the even rows above them
        {2, {0, 0, 80, 80}},     // even rows over the odd rows below them
        {3, {0, 40, 80, 120}},   // unchanged
    };
    for (const cCase& test : cases) {
        cRGBABlock image(1, 4);
        for (int32_t y = 0; y < 4; ++y)
            image.At(0, y) = cRGBAPixel{uint8_t(40 * y), 0, 0, 255};
        nVideoInput::ApplyFieldFix(image, test.mode);
        for (int32_t y = 0; y < 4; ++y) {
            EXPECT_EQ(image.At(0, y).b, test.rows[size_t(y)]) << "mode " << test.mode << " row " << y;
            EXPECT_EQ(image.At(0, y).a, 255) << "mode " << test.mode << " row " << y;
        }
    }
}

} // namespace
