#include "app/video_input_link.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "app/current_image_ops.h"
#include "app/external_display.h"
#include "config/localisation.h"
#include "document/exposure_actions.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "formats/video_in_driver.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"
#include "mainwindow/panel_toggles.h"
#include "panels/video_in_panel.h"
#include "panels/video_out_panel.h"
#include "playback/internal_player.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "script/video_out_feed.h"
#include "shell/desktop_services.h"

namespace {

constexpr uint32_t kTextNoVideoDevice = 30625;
// The feedback sounds of a grab.
constexpr int32_t kGrabbedSound = 1;
constexpr int32_t kNothingGrabbedSound = 2;

// The selected driver's device (the input) and format (the mode), when it has that format.
bool SelectedFormat(cVideoInDriver*& driver, int32_t& input, int32_t& mode, cVideoInFormat& format) {
    driver = GetCurrentVideoDevice();
    input = GetVideoInput();
    mode = GetVideoMode();
    if (driver == nullptr || driver->GetFormat == nullptr)
        return false;
    std::memset(&format, 0, sizeof format);
    return driver->GetFormat(driver, input, mode, &format) != 0 && format.width > 0 && format.height > 0;
}

// The selected driver as the clips' live video-input device. The capture handle given to a clip is the driver's
// client handle; each capture keeps the clip's frame function beside it.
class cDriverVideoInput : public nVideoDevice::cVideoInputDevice, public nVideoDevice::cVideoDeviceHooks {
public:
    nVideoDevice::cVideoInputDevice* GetSelectedInputDevice() override {
        cVideoInDriver* driver = nullptr;
        int32_t input = 0, mode = 0;
        cVideoInFormat format;
        return SelectedFormat(driver, input, mode, format) ? this : nullptr;
    }

    bool Open(int32_t, int32_t, nVideoDevice::cVideoInputFrame& description) override {
        cVideoInDriver* driver = nullptr;
        int32_t input = 0, mode = 0;
        cVideoInFormat format;
        if (!SelectedFormat(driver, input, mode, format))
            return false;
        description.width = format.width;
        description.height = format.height;
        description.fieldMode = 0;
        return true;
    }

    intptr_t Start(int32_t, int32_t, nVideoDevice::tVideoFrameFunction function, void* user) override {
        cVideoInDriver* driver = nullptr;
        int32_t input = 0, mode = 0;
        cVideoInFormat format;
        if (function == nullptr || !SelectedFormat(driver, input, mode, format) || driver->StartCapture == nullptr)
            return 0;
        auto* capture = new (std::nothrow) cCapture{driver, function, user};
        if (capture == nullptr)
            return 0;
        cCaptureClient* client = driver->StartCapture(driver, input, mode, &cDriverVideoInput::Deliver, capture);
        if (client == nullptr) {
            delete capture;
            return 0;
        }
        std::lock_guard guard(mLock);
        mCaptures[client] = capture;
        return reinterpret_cast<intptr_t>(client);
    }

    void Stop(intptr_t handle) override {
        auto* client = reinterpret_cast<cCaptureClient*>(handle);
        cCapture* capture = nullptr;
        {
            std::lock_guard guard(mLock);
            auto found = mCaptures.find(client);
            if (found == mCaptures.end())
                return;
            capture = found->second;
            mCaptures.erase(found);
        }
        // When the driver answers, the frame function is not running and is not called again.
        if (capture->driver->StopCapture != nullptr)
            capture->driver->StopCapture(capture->driver, client);
        delete capture;
    }

    void CopyFrame(const nVideoDevice::cVideoInputFrame& frame, cRGBABlock& image) override {
        if (frame.pixels != nullptr)
            nVideoInput::CopyDeliveredFrame(*static_cast<const cVideoInFrame*>(frame.pixels), image);
    }

    int32_t GetCaptureWidth() override { return SelectedSize().first; }
    int32_t GetCaptureHeight() override { return SelectedSize().second; }

private:
    struct cCapture {
        cVideoInDriver* driver;
        nVideoDevice::tVideoFrameFunction function;
        void* user;
    };

    // On the driver's capture thread: the clip's function sees the delivery as its own frame record, whose pixels
    // are the driver's frame for CopyFrame to read.
    static int32_t Deliver(const cVideoInFrame* frame, void* user) {
        auto* capture = static_cast<cCapture*>(user);
        if (frame == nullptr || capture == nullptr)
            return 0;
        nVideoDevice::cVideoInputFrame record;
        record.width = frame->width;
        record.height = frame->height;
        record.fieldMode = frame->field == 1 || frame->field == 2 ? frame->field : 0;
        record.pixels = frame;
        return capture->function(record, capture->user);
    }

    static std::pair<int32_t, int32_t> SelectedSize() {
        cVideoInDriver* driver = nullptr;
        int32_t input = 0, mode = 0;
        cVideoInFormat format;
        if (!SelectedFormat(driver, input, mode, format))
            return {0, 0};
        return {format.width, format.height};
    }

    std::mutex mLock;
    std::map<cCaptureClient*, cCapture*> mCaptures;
};

cDriverVideoInput gDriverVideoInput;

// The frames of one grab: the first delivery (or both fields of one frame), copied on the capture thread.
struct cGrabBuffer {
    std::mutex lock;
    cRGBABlock* image = nullptr;
    int32_t deliveries = 0;
};

int32_t TakeGrabbedFrame(const cVideoInFrame* frame, void* user) {
    auto* grab = static_cast<cGrabBuffer*>(user);
    if (frame == nullptr || grab == nullptr)
        return 0;
    std::lock_guard guard(grab->lock);
    if (grab->deliveries >= 2)
        return 0;
    const bool field = frame->field == 1 || frame->field == 2;
    if (grab->image == nullptr) {
        const int64_t rows = int64_t(frame->height) * (field ? 2 : 1);
        if (frame->width <= 0 || rows <= 0 || rows > INT32_MAX)
            return 0;
        grab->image = new (std::nothrow) cRGBABlock(frame->width, int32_t(rows));
        if (grab->image == nullptr || !grab->image->HasPixels()) {
            delete grab->image;
            grab->image = nullptr;
            return 0;
        }
    }
    if (!nVideoInput::CopyDeliveredFrame(*frame, *grab->image))
        return 0;
    grab->deliveries = field ? grab->deliveries + 1 : 2;
    return 1;
}

// cv_grab: a mode word compared on its first letters ("New", "Current", "Append", "Replace") and a count.
void CvGrab(cCommandContext&, const cWString& arguments) {
    std::u16string text(arguments.Text(), size_t(arguments.Length()));
    size_t at = text.find_first_not_of(u" \t");
    if (at == std::u16string::npos)
        return;
    const size_t end = std::min(text.find_first_of(u" \t", at), text.size());
    std::string word;
    for (size_t i = at; i < end && word.size() < 32; ++i)
        word += char(text[i] < 128 ? std::tolower(int(text[i])) : '?');
    int32_t length = 5;
    const size_t number = text.find_first_not_of(u" \t", end);
    if (number != std::u16string::npos) {
        int64_t value = 0;
        bool negative = text[number] == u'-';
        size_t digit = number + (negative ? 1 : 0);
        bool any = false;
        for (; digit < text.size() && text[digit] >= u'0' && text[digit] <= u'9' && value < 100000; ++digit) {
            value = value * 10 + (text[digit] - u'0');
            any = true;
        }
        if (any)
            length = int32_t(negative ? -value : value);
    }
    auto starts = [&](const char* mode) { return word.compare(0, std::strlen(mode), mode) == 0; };
    int32_t mode = -1;
    if (starts("new"))
        mode = 1;
    else if (starts("current") || starts("append"))
        mode = 0;
    else if (starts("replace"))
        mode = 2;
    if (mode >= 0)
        nVideoInput::GrabForScript(mode, length);
}

// Up to six whole numbers separated by blanks, read like "%d %d %d %d %d %d": the reading stops at the first text
// that is not a number, and the values not read keep their defaults.
void ReadNumbers(const cWString& arguments, int32_t* values, int32_t count) {
    std::u16string text(arguments.Text(), size_t(arguments.Length()));
    size_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        at = text.find_first_not_of(u" \t\r\n", at);
        if (at == std::u16string::npos)
            return;
        const bool negative = text[at] == u'-';
        size_t digit = at + (negative || text[at] == u'+' ? 1 : 0);
        int64_t value = 0;
        bool any = false;
        for (; digit < text.size() && text[digit] >= u'0' && text[digit] <= u'9'; ++digit) {
            if (value < INT32_MAX)
                value = value * 10 + (text[digit] - u'0');
            any = true;
        }
        if (!any)
            return;
        value = std::min<int64_t>(value, INT32_MAX);
        values[i] = int32_t(negative ? -value : value);
        at = digit;
    }
}

// Why a selection cannot be made: no device at all, a device index past the registered drivers, an input the device
// does not have, or a mode the input does not have.
cWString SourceNotOfferedText(int32_t device, int32_t input, int32_t mode) {
    const int32_t count = GetVideoDeviceCount();
    if (count == 0)
        return GetLocalizedText(kTextNoVideoDevice);
    if (device >= count) {
        const cWString offered = count == 1 ? cWString(u"device 0") : cWString::Format(u"devices 0 to %d", count - 1);
        return cWString::Format(u"Video device %d is not offered: the video input drivers offer %ls.", device,
                                offered.Text());
    }
    cVideoInDriver* driver = GetVideoDeviceByIndex(device);
    if (input < 0 || driver == nullptr || driver->GetDeviceName == nullptr || driver->GetDeviceName(driver, input) == nullptr)
        return cWString::Format(u"Video device %d offers no input %d.", device, input);
    return cWString::Format(u"Input %d of video device %d offers no mode %d.", input, device, mode);
}

// cv_videodevice on device input mode overlay level: a non-zero on sets the overlay flag and the current clip's
// video level, selects the source and opens the video input window; 0 closes the window.
void CvVideoDevice(cCommandContext&, const cWString& arguments) {
    int32_t values[6] = {1, 0, 0, 0, 0, 100};
    ReadNumbers(arguments, values, 6);
    const bool open = nPanelToggles::IsPanelOpen(nPanelToggles::kPanelVideoIn);
    if (values[0] == 0) {
        if (open)
            nPanelToggles::TogglePanel(nPanelToggles::kPanelVideoIn);
        return;
    }
    // A source the drivers do not offer is refused before anything changes, naming what is not offered.
    if (!IsVideoSourceAvailable(values[1], values[2], values[3])) {
        nBase::nUserInteraction::WarningDefaultButton(SourceNotOfferedText(values[1], values[2], values[3]));
        return;
    }
    SetVideoOverlay(values[4]);
    nVideoInPanel::SetVideoLevel(values[5]);
    SelectVideoSource(values[1], values[2], values[3]);
    if (!open)
        nPanelToggles::TogglePanel(nPanelToggles::kPanelVideoIn);
}

// The internal player's frames go to the video outputs; when it closes they get the current clip again.
void SendPlayerFrame(int32_t width, int32_t height, int32_t fieldMode, int32_t bytesPerPixel, int32_t rowStride,
                     const void* pixels) {
    if (pixels == nullptr || bytesPerPixel != 4 || width <= 0 || height <= 0 || rowStride != width * 4)
        return;
    cVideoOutFrame frame{};
    frame.width = width;
    frame.height = height;
    frame.fieldMode = fieldMode;
    frame.pixels = static_cast<const uint8_t*>(pixels);
    SendVideoFrame(frame);
    FlushVideoListeners();
}

void RestorePlayerClipImage() {
    ClearVideoListeners();
    if (cMultiProject* clip = GetCurrentProject())
        SendVideoRegion(0, 0, clip->mWidth, clip->mHeight, 0);
    FlushVideoListeners();
}

// Around a stop of the video feeds the video-out keyer is off (an output keying over the live input would key over a
// picture that is gone) and the toolkit's windows are told that there is no source; when the feeds start they are
// told the new one and the keyer comes on again.
void VideoFeedsStopped() {
    SendVideoKeyOff();
    BroadcastVideoSource(kNoVideoSource, 0, 0);
}

void VideoFeedsStarted() {
    const int32_t device = GetVideoDeviceIndex();
    if (device < 0 || GetCurrentVideoDevice() == nullptr)
        BroadcastVideoSource(kNoVideoSource, 0, 0);
    else
        BroadcastVideoSource(device, GetVideoInput(), GetVideoMode());
    ResendVideoKeyer();
}

// The video output window reports its opening and closing to the panel toggles.
void VideoOutPanelOpenState(bool open) {
    if (open)
        nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelVideoOut);
    else
        nPanelToggles::NotifyPanelClosed(nPanelToggles::kPanelVideoOut);
}

// The video input window reports its opening and closing to the panel toggles.
void VideoInPanelOpenState(bool open) {
    if (open)
        nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelVideoIn);
    else
        nPanelToggles::NotifyPanelClosed(nPanelToggles::kPanelVideoIn);
}

} // namespace

namespace nVideoInput {

bool CopyDeliveredFrame(const cVideoInFrame& frame, cRGBABlock& image) {
    const bool field = frame.field == 1 || frame.field == 2;
    const int64_t rows = int64_t(frame.height) * (field ? 2 : 1);
    if (frame.pixels == nullptr || !image.HasPixels() || frame.width <= 0 || frame.height <= 0 ||
        frame.width > image.Width() || rows > image.Height())
        return false;
    const int32_t kind = frame.pixelKind;
    const int32_t bytes = kind == kVideoInPixelUYVY || kind == kVideoInPixelYUYV ? 2 : 4;
    if ((kind < kVideoInPixelBGRA || kind > kVideoInPixelBGRX) || frame.bytesPerPixel != bytes ||
        std::abs(int64_t(frame.stride)) < int64_t(frame.width) * bytes)
        return false;
    // The rows of a field start at row 1 when it is the field order's second field.
    const int32_t first = field && ((frame.fieldOrder == 1 && frame.field == 2) || (frame.fieldOrder == 2 && frame.field == 1)) ? 1 : 0;
    std::vector<uint8_t> swapped;
    for (int32_t y = 0; y < frame.height; ++y) {
        const uint8_t* source = frame.pixels + int64_t(y) * frame.stride;
        cRGBAPixel* target = image.Row(field ? 2 * y + first : y);
        switch (kind) {
        case kVideoInPixelBGRA:
            std::memcpy(target, source, size_t(frame.width) * 4);
            break;
        case kVideoInPixelBGRX:
            std::memcpy(target, source, size_t(frame.width) * 4);
            MakeSpanOpaque(target, frame.width);
            break;
        case kVideoInPixelUYVY:
            Yuv422ToSpan(source, nullptr, target, frame.width);
            break;
        case kVideoInPixelYUYV:
            swapped.assign(source, source + size_t(frame.width) * 2);
            SwapBytes16InPlace(swapped.data(), frame.width);
            Yuv422ToSpan(swapped.data(), nullptr, target, frame.width);
            break;
        }
    }
    return true;
}

cRGBABlock* GrabVideoFrame(cVideoInDriver* driver, int32_t input, int32_t mode, int32_t timeoutMs) {
    if (driver == nullptr || driver->StartCapture == nullptr || driver->StopCapture == nullptr)
        return nullptr;
    cGrabBuffer grab;
    cCaptureClient* client = driver->StartCapture(driver, input, mode, &TakeGrabbedFrame, &grab);
    if (client == nullptr)
        return nullptr;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        RunIdleCallbacks();
        std::lock_guard guard(grab.lock);
        if (grab.deliveries >= 2 || std::chrono::steady_clock::now() >= end)
            break;
    }
    driver->StopCapture(driver, client);
    std::lock_guard guard(grab.lock);
    if (grab.deliveries == 0) {
        PlayFeedbackSound(kNothingGrabbedSound);
        delete grab.image;
        return nullptr;
    }
    PlayFeedbackSound(kGrabbedSound);
    return grab.image;
}

void ApplyFieldFix(cRGBABlock& image, int32_t fixMode) {
    const int32_t width = image.Width(), height = image.Height();
    if (!image.HasPixels() || height < 2)
        return;
    if (fixMode == 1 || fixMode == 2) {
        // 1: each odd row over the even row above it; 2: each even row over the odd row below it.
        for (int32_t y = fixMode == 1 ? 1 : 0; y + (fixMode == 1 ? 0 : 1) < height; y += 2)
            std::memcpy(image.Row(fixMode == 1 ? y - 1 : y + 1), image.Row(y), size_t(width) * sizeof(cRGBAPixel));
        return;
    }
    if (fixMode != 0)
        return;
    // The vertical blend reads each column's original pixels, so it runs on a copy of the rows above.
    std::vector<cRGBAPixel> above(static_cast<size_t>(width)), current(static_cast<size_t>(width));
    std::memcpy(above.data(), image.Row(0), size_t(width) * sizeof(cRGBAPixel));
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(current.data(), image.Row(y), size_t(width) * sizeof(cRGBAPixel));
        const cRGBAPixel* below = y + 1 < height ? image.Row(y + 1) : current.data();
        cRGBAPixel* target = image.Row(y);
        for (int32_t x = 0; x < width; ++x) {
            auto mix = [](uint8_t a, uint8_t b, uint8_t c) { return uint8_t((a + 2 * b + c) / 4); };
            target[x].b = mix(above[size_t(x)].b, current[size_t(x)].b, below[x].b);
            target[x].g = mix(above[size_t(x)].g, current[size_t(x)].g, below[x].g);
            target[x].r = mix(above[size_t(x)].r, current[size_t(x)].r, below[x].r);
            target[x].a = mix(above[size_t(x)].a, current[size_t(x)].a, below[x].a);
        }
        above.swap(current);
    }
}

cRGBABlock* GrabVideoFrameDirect(cVideoInDriver* driver) {
    if (driver == nullptr || driver->version <= 1 || driver->GrabStill == nullptr)
        return nullptr;
    auto* image = static_cast<cRGBABlock*>(driver->GrabStill(driver, 0));
    PlayFeedbackSound(image != nullptr ? kGrabbedSound : kNothingGrabbedSound);
    return image;
}

} // namespace nVideoInput

namespace {

// A driver that offers no device at the selected input (a video-device plug-in without any camera) is no device
// either: the user is told rather than left waiting for a grab that cannot come.
cVideoInDriver* DeviceToGrabFrom() {
    cVideoInDriver* driver = GetCurrentVideoDevice();
    if (driver == nullptr || driver->GetDeviceName == nullptr ||
        driver->GetDeviceName(driver, GetVideoInput()) == nullptr) {
        nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(kTextNoVideoDevice));
        return nullptr;
    }
    return driver;
}

// The image turned by the rotation (90 or 270: a new image of swapped size; 180: the same size), or the image itself.
cRGBABlock* Rotated(cRGBABlock* image, int32_t rotation) {
    const int32_t turn = ((rotation % 360) + 360) % 360;
    if (turn == 0)
        return image;
    const int32_t width = image->Width(), height = image->Height();
    auto* turned = new (std::nothrow) cRGBABlock(turn == 180 ? width : height, turn == 180 ? height : width);
    if (turned == nullptr || !turned->HasPixels()) {
        delete turned;
        return image;
    }
    for (int32_t y = 0; y < height; ++y) {
        const cRGBAPixel* row = image->Row(y);
        for (int32_t x = 0; x < width; ++x) {
            // Clockwise quarter turns.
            if (turn == 90)
                turned->At(height - 1 - y, x) = row[x];
            else if (turn == 180)
                turned->At(width - 1 - x, height - 1 - y) = row[x];
            else
                turned->At(y, width - 1 - x) = row[x];
        }
    }
    delete image;
    return turned;
}

// A grab that brought no frame (the device could not start, or delivered nothing in time, as an unplugged camera
// does) is named to the user; the clip keeps the grabs made before it.
void SayNothingGrabbed(cVideoInDriver* driver) {
    const char* name = driver->GetDeviceName != nullptr ? driver->GetDeviceName(driver, GetVideoInput()) : nullptr;
    const cWString device = name != nullptr ? MultiByteToWString(std::string(name, strnlen(name, 1024)).c_str(), 1)
                                            : cWString(u"?");
    nBase::nUserInteraction::WarningDefaultButton(cWString::Format(
        u"The video device \"%ls\" delivered no frame (it may have been unplugged): this grab added nothing, and "
        u"the frames grabbed before stay in the clip.",
        device.Text()));
}

// The counter of the layers that grabs into a new layer make ("Video-1", "Video-2", ...).
int32_t gGrabLayerCounter = 1;
constexpr uint32_t kTextGrabLayerName = 30620;

// Places the grab by the mode and exposes it for length frames (modes 0 and 1).
void PlaceGrab(cRGBABlock* image, int32_t mode, int32_t length) {
    if (image == nullptr)
        return;
    // An append goes after the whole exposure of the current image, not into its middle.
    if (cMultiProject* clip = GetCurrentProject(); mode == 0 && clip != nullptr && clip->mCurrentLayer != nullptr) {
        const cLayer* layer = clip->mCurrentLayer;
        int32_t frame = clip->mCurrentFrame;
        while (!layer->IsOutside(frame) && !layer->IsInstanceEnd(frame) && frame < layer->mLastFrame)
            ++frame;
        clip->mCurrentFrame = frame;
    }
    if (nCurrentImage::PlaceGrabbed(*image, mode)) {
        cMultiProject* clip = GetCurrentProject();
        if (mode == 1 && clip != nullptr && clip->mCurrentLayer != nullptr)
            clip->mCurrentLayer->mName =
                GetLocalizedText(kTextGrabLayerName) + cWString::Format(u"-%d", gGrabLayerCounter++);
        if (mode != 2 && length > 1 && clip != nullptr)
            SetFrameRepeat(clip->mCurrentFrame, length);
    }
    delete image;
}

} // namespace

namespace nVideoInput {

void GrabForScript(int32_t mode, int32_t length) {
    cVideoInDriver* driver = DeviceToGrabFrom();
    if (driver == nullptr)
        return;
    cRGBABlock* image = GrabVideoFrame(driver, GetVideoInput(), GetVideoMode());
    if (image == nullptr) {
        SayNothingGrabbed(driver);
        return;
    }
    PlaceGrab(image, mode, length);
}

void GrabWithPanelSettings() {
    cVideoInDriver* driver = DeviceToGrabFrom();
    if (driver == nullptr)
        return;
    nBase::nUserInteraction::cWaitCursor wait;
    cRGBABlock* image = nullptr;
    if (driver->version >= 2 && driver->GrabStill != nullptr) {
        image = GrabVideoFrameDirect(driver);
    } else {
        image = GrabVideoFrame(driver, GetVideoInput(), GetVideoMode());
        if (image != nullptr)
            ApplyFieldFix(*image, nVideoInPanel::GetFieldFixMode());
    }
    if (image == nullptr) {
        SayNothingGrabbed(driver);
        return;
    }
    PlaceGrab(Rotated(image, nVideoInPanel::GetGrabRotation()), nVideoInPanel::GetGrabMode(),
              nVideoInPanel::GetGrabLength());
}

} // namespace nVideoInput

void InstallVideoInputLink() {
    nVideoDevice::InstallHooks(&gDriverVideoInput);
    SetVideoFeedObserver({&VideoFeedsStopped, &VideoFeedsStarted});
    SetCommandHandler("cv_grab", &CvGrab);
    SetCommandHandler("cv_videodevice", &CvVideoDevice);
    nVideoInPanel::SetOpenStateHook(&VideoInPanelOpenState);
    nVideoInPanel::SetGrabHook(&nVideoInput::GrabWithPanelSettings);
    nVideoOutPanel::SetOpenStateHook(&VideoOutPanelOpenState);
    nVideoOutPanel::SetDisplayRefreshHooks({&IsDisplayRefreshFull, &SetDisplayRefreshFull});
    SetPlayerVideoOutHooks({&SendPlayerFrame, &RestorePlayerClipImage});
}
