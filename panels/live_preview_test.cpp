#include "panels/live_preview.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "formats/video_in_driver.h"
#include "gui/internal/screen_test_support.h"
#include "gui/requester.h"
#include "image/rgba_block.h"

namespace {

// A camera with one input and one 4 x 2 mode whose capture the test feeds by hand; a second input that cannot
// start.
const char* PreviewCameraName(cVideoInDriver*, int32_t index) {
    static const char* const kNames[] = {"Bench", "Broken"};
    return index >= 0 && index < 2 ? kNames[index] : nullptr;
}
// Its mode is 4 x 2 pixels of aspect 1.5: a picture of 4 x 3.
int32_t PreviewCameraFormat(cVideoInDriver*, int32_t, int32_t format, cVideoInFormat* out) {
    if (format != 0)
        return 0;
    out->width = 4;
    out->height = 2;
    out->pixelAspect = 1.5;
    return 1;
}
VideoInFrameCallback gPreviewCallback = nullptr;
void* gPreviewUser = nullptr;
int gPreviewCaptures = 0;
cCaptureClient gPreviewClient{};
cCaptureClient* PreviewCameraStart(cVideoInDriver*, int32_t input, int32_t, VideoInFrameCallback callback, void* user) {
    if (input != 0)
        return nullptr;
    gPreviewCallback = callback;
    gPreviewUser = user;
    ++gPreviewCaptures;
    return &gPreviewClient;
}
uint8_t PreviewCameraStop(cVideoInDriver*, cCaptureClient*) {
    --gPreviewCaptures;
    gPreviewCallback = nullptr;
    return 0;
}

// A whole 4 x 2 frame of one 32-bit colour (B G R A from the low byte), delivered as the capture thread would.
void DeliverColour(uint32_t colour) {
    std::vector<uint32_t> pixels(8, colour);
    cVideoInFrame frame;
    std::memset(&frame, 0, sizeof frame);
    frame.width = 4;
    frame.height = 2;
    frame.bytesPerPixel = 4;
    frame.stride = 16;
    frame.pixelKind = kVideoInPixelBGRA;
    frame.pixels = reinterpret_cast<const uint8_t*>(pixels.data());
    ASSERT_NE(gPreviewCallback, nullptr);
    gPreviewCallback(&frame, gPreviewUser);
}

uint32_t PixelAt(const cRGBABlock& image, int32_t x, int32_t y) {
    uint32_t pixel = 0;
    std::memcpy(&pixel, &image.At(x, y), 4);
    return pixel;
}

class LivePreviewTest : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ClearVideoDevices();
        std::memset(&mDriver, 0, sizeof mDriver);
        mDriver.version = kVideoInDriverVersion;
        mDriver.name = "Bench camera";
        mDriver.GetDeviceName = &PreviewCameraName;
        mDriver.GetFormat = &PreviewCameraFormat;
        mDriver.StartCapture = &PreviewCameraStart;
        mDriver.StopCapture = &PreviewCameraStop;
        RegisterVideoDevice(&mDriver);
        gPreviewCaptures = 0;
        mWindow = CreateRequester(cIntRect{false, 10, 10, 200, 100}, 0, cWString(u"Preview"), &Accept);
        ASSERT_NE(mWindow, nullptr);
        mWindow->AddActionButton(kButton, cIntRect{false, 0, 0, 82, 42}, cWString());
    }
    void TearDown() override {
        RemoveLivePreview(mWindow, kButton);
        ClearVideoDevices();
        cRequesterScreenTest::TearDown();
    }
    static constexpr int32_t kButton = 5;
    cVideoInDriver mDriver;
    cAIRequester* mWindow = nullptr;
};

TEST_F(LivePreviewTest, OnlyAnOfferedSourceThatStartsGetsAPreview) {
    struct cCase {
        const char* name;
        int32_t gadget, device, input, mode;
    } cases[] = {
        {"no such gadget", 6, 0, 0, 0},
        {"no such device", kButton, 1, 0, 0},
        {"no device", kButton, -1, 0, 0},
        {"no such mode", kButton, 0, 0, 1},
        {"a capture that does not start", kButton, 0, 1, 0},
    };
    for (const cCase& test : cases) {
        EXPECT_EQ(AddLivePreview(mWindow, test.gadget, test.device, test.input, test.mode, 0), nullptr) << test.name;
        EXPECT_EQ(FindLivePreview(mWindow, test.gadget), nullptr) << test.name;
        EXPECT_EQ(gPreviewCaptures, 0) << test.name;
    }
}

// The newest frame fills the picture rectangle, the mode's shape fitted and centred in the gadget's image inside its border; a
// delivery before the last one was drawn is not taken; removing the preview stops its capture.
TEST_F(LivePreviewTest, DrawsTheNewestFrameFittedAndTurnedAndStopsWhenRemoved) {
    cLivePreview* preview = AddLivePreview(mWindow, kButton, 0, 0, 0, 0);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(FindLivePreview(mWindow, kButton), preview);
    EXPECT_EQ(gPreviewCaptures, 1);
    cRGBABlock* image = preview->Target();
    ASSERT_NE(image, nullptr);
    int32_t width = 0, height = 0;
    cAIRequester::GetGadgetSize(mWindow, kButton, &width, &height);
    EXPECT_EQ(image->Width(), width - 2);
    EXPECT_EQ(image->Height(), height - 2);
    EXPECT_FALSE(preview->DrawNewFrame());

    const uint32_t red = 0xff0000ff, blue = 0xffff0000;
    DeliverColour(red);
    DeliverColour(blue); // the red one is not drawn yet: this one is not taken
    EXPECT_TRUE(preview->HasNewFrame());
    EXPECT_TRUE(preview->DrawNewFrame());
    EXPECT_FALSE(preview->HasNewFrame());
    // The 4 x 3 picture in 80 x 40: its full height, centred.
    int32_t x = 0, y = 0, w = 0, h = 0;
    preview->PictureRect(&x, &y, &w, &h);
    EXPECT_EQ(h, 40);
    EXPECT_NEAR(w, 53, 1);
    EXPECT_EQ(x, (80 - w) / 2);
    EXPECT_EQ(PixelAt(*image, image->Width() / 2, image->Height() / 2), red);

    // A quarter turn stands the picture on its side: the sides of the gadget stay empty.
    preview->SetRotation(90);
    DeliverColour(blue);
    EXPECT_TRUE(preview->DrawNewFrame());
    preview->PictureRect(&x, &y, &w, &h);
    EXPECT_EQ(h, 40);
    EXPECT_EQ(w, 30);
    EXPECT_GT(x, 0);
    EXPECT_EQ(PixelAt(*image, image->Width() / 2, image->Height() / 2), blue);
    EXPECT_EQ(PixelAt(*image, 1, image->Height() / 2) >> 24, 0u);

    RemoveLivePreview(mWindow, kButton);
    EXPECT_EQ(FindLivePreview(mWindow, kButton), nullptr);
    EXPECT_EQ(gPreviewCaptures, 0);

    // A gadget deleted with its preview, or its window, takes the preview along.
    ASSERT_NE(AddLivePreview(mWindow, kButton, 0, 0, 0, 0), nullptr);
    EXPECT_TRUE(cAIRequester::DeleteGadget(mWindow, kButton));
    EXPECT_EQ(FindLivePreview(mWindow, kButton), nullptr);
    EXPECT_EQ(gPreviewCaptures, 0);
    mWindow->AddActionButton(kButton, cIntRect{false, 0, 0, 82, 42}, cWString());
    ASSERT_NE(AddLivePreview(mWindow, kButton, 0, 0, 0, 0), nullptr);
    delete mWindow;
    EXPECT_EQ(FindLivePreview(mWindow, kButton), nullptr);
    EXPECT_EQ(gPreviewCaptures, 0);
    mWindow = nullptr;
}

} // namespace
