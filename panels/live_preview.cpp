/*
 * Shows live video from a capture driver in a gadget of a requester. The driver hands each frame
 * to TakeFrame, which converts it into mFrame and sets mNew; the idle callback scales that image
 * into the gadget and clears mNew. The flag passes the single image back and forth: TakeFrame
 * writes it while mNew is 0 and DrawNewFrame reads it while mNew is 1. Attached previews are owned
 * by a map, which they leave through RemoveLivePreview or when their gadget is destroyed.
 */
#include "panels/live_preview.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <utility>

#include "formats/video_in_driver.h"
#include "gui/button.h"
#include "gui/interface_scale.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "image/rgba_block.h"
#include "image/scaled_blit.h"
#include "shell/canvas_pixel_block.h"

namespace {
// Frames larger than this are not previewed.
constexpr int32_t kLargestPreviewedSide = 16384;

// The previews attached by AddLivePreview, by window and gadget.
std::map<std::pair<const cAIRequester*, int32_t>, std::unique_ptr<cLivePreview>>& AttachedPreviews() {
    // The window in the key is compared but not followed, so an entry can still be looked up after
    // its window has gone.
    static std::map<std::pair<const cAIRequester*, int32_t>, std::unique_ptr<cLivePreview>> previews;
    return previews;
}

// A gadget that goes (by itself or with its window) takes its preview along.
void ForgetPreviewOfRemovedGadget(void* argument) {
    // The callback receives the preview, not its key, so the map is searched by value. Erasing the
    // entry destroys the preview, which stops its capture.
    auto& previews = AttachedPreviews();
    for (auto entry = previews.begin(); entry != previews.end(); ++entry)
        if (entry->second.get() == argument) {
            previews.erase(entry);
            return;
        }
}
} // namespace

cLivePreview::cLivePreview(cAIRequester* window, int32_t gadget, int32_t rotation)
    : mWindow(window), mGadget(gadget), mRotation(rotation) {}

// The capture must end before mFrame is destroyed, since the driver may still be delivering into
// it.
cLivePreview::~cLivePreview() {
    Stop();
}

bool cLivePreview::Start(cVideoInDriver* driver, int32_t input, int32_t mode) {
    Stop();
    if (driver == nullptr || driver->StartCapture == nullptr || driver->StopCapture == nullptr)
        return false;
    mClient = driver->StartCapture(driver, input, mode, &cLivePreview::TakeFrame, this);
    if (mClient == nullptr)
        return false;
    // Set after the capture has started, so a failed start leaves nothing for Stop to stop.
    mDriver = driver;
    mInput = input;
    mMode = mode;
    cVideoInFormat format;
    std::memset(&format, 0, sizeof format);
    // 0 means the shape isn't known; drawing then uses the size of the frame itself.
    mShapeWidth = mShapeHeight = 0;
    if (driver->GetFormat != nullptr && driver->GetFormat(driver, input, mode, &format) != 0 && format.width > 0 &&
        format.height > 0 && format.width <= kLargestPreviewedSide && format.height <= kLargestPreviewedSide) {
        // An aspect outside 0.01 to 100 counts as square pixels. It stretches the height: 480 rows
        // at 1.1 become 528.
        const double aspect = format.pixelAspect > 0.01 && format.pixelAspect < 100.0 ? format.pixelAspect : 1.0;
        mShapeWidth = format.width;
        mShapeHeight = std::max(int32_t(std::lround(format.height * aspect)), 1);
    }
    AddIdleCallback(cCallbackFunctor{&cLivePreview::RunIdle, this, nullptr}, true);
    mIdleInstalled = true;
    return true;
}

void cLivePreview::Stop() {
    if (mClient != nullptr && mDriver != nullptr)
        mDriver->StopCapture(mDriver, mClient);
    mClient = nullptr;
    mDriver = nullptr;
    mInput = mMode = -1;
    if (mIdleInstalled) {
        // Must name the same function and object as the functor given to AddIdleCallback.
        RemoveIdleCallback(cCallbackFunctor{&cLivePreview::RunIdle, this, nullptr});
        mIdleInstalled = false;
    }
    // The capture has stopped: the frame image is this thread's again.
    mNew.store(0, std::memory_order_release);
}

bool cLivePreview::Shows(const cVideoInDriver* driver, int32_t input, int32_t mode) const {
    return mClient != nullptr && mDriver == driver && mInput == input && mMode == mode;
}

bool cLivePreview::HasNewFrame() const {
    // The acquire pairs with the release at the end of TakeFrame, so whoever sees 1 also sees the
    // finished pixels.
    return mNew.load(std::memory_order_acquire) != 0;
}

// Looked up anew for each use, as the window may have closed since; the result is then null.
cRGBABlock* cLivePreview::Target() const {
    return IsRequesterValid(mWindow) ? cAIRequester::GetGadgetImage(mWindow, mGadget, false) : nullptr;
}

// Before the first draw this is the whole gadget image, or an empty rectangle when there is none.
void cLivePreview::PictureRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) const {
    const cRGBABlock* target = Target();
    const bool drawn = mFitWidth > 0 && mFitHeight > 0;
    *x = drawn ? mFitX : 0;
    *y = drawn ? mFitY : 0;
    *width = drawn ? mFitWidth : target != nullptr ? target->Width() : 0;
    *height = drawn ? mFitHeight : target != nullptr ? target->Height() : 0;
}

void cLivePreview::Redraw() const {
    if (IsRequesterValid(mWindow))
        mWindow->RedrawGadget(mGadget);
}

bool cLivePreview::DrawNewFrame() {
    if (!HasNewFrame())
        return false;
    cRGBABlock* target = Target();
    const bool drawn = target != nullptr && mFrame != nullptr;
    if (drawn) {
        // Brings the rotation into 0 to 359, so -90 becomes 270. For a quarter turn the sides swap
        // before fitting: 640 by 480 is fitted as 480 by 640.
        const int32_t turn = ((mRotation % 360) + 360) % 360;
        const bool quarter = turn % 180 != 0;
        const int32_t shapeWidth = mShapeWidth > 0 ? mShapeWidth : mFrame->Width();
        const int32_t shapeHeight = mShapeHeight > 0 ? mShapeHeight : mFrame->Height();
        const int32_t width = quarter ? shapeHeight : shapeWidth;
        const int32_t height = quarter ? shapeWidth : shapeHeight;
        FitSizeKeepAspect(width, height, 1.0, target->Width(), target->Height(), 1.0, &mFitWidth, &mFitHeight);
        mFitX = (target->Width() - mFitWidth) / 2;
        mFitY = (target->Height() - mFitHeight) / 2;
        // The fitted picture may leave bars at the sides, which would otherwise keep older pixels.
        target->Clear();
        if (mFitWidth > 0 && mFitHeight > 0)
            mFrame->ScaleToRect(0, target, 0, mFitX, mFitY, mFitWidth, mFitHeight, turn);
        Redraw();
    }
    // The frame counts as used even when there was no target; otherwise TakeFrame would turn down
    // all later ones.
    mNew.store(0, std::memory_order_release);
    return drawn;
}

int32_t cLivePreview::TakeFrame(const cVideoInFrame* frame, void* user) {
    auto* preview = static_cast<cLivePreview*>(user);
    // While the last frame waits to be drawn the new one is dropped, and the result is still 1.
    // The result 0 stands for an unusable size or lack of memory.
    if (frame == nullptr || preview == nullptr || preview->mNew.load(std::memory_order_acquire) != 0)
        return 1;
    const bool field = frame->field == 1 || frame->field == 2;
    // A single field has half the rows, so 240 rows need an image of 480. The 64-bit sum keeps the
    // doubling from overflowing.
    const int64_t rows = int64_t(frame->height) * (field ? 2 : 1);
    if (frame->width <= 0 || rows <= 0 || frame->width > kLargestPreviewedSide || rows > kLargestPreviewedSide)
        return 0;
    std::unique_ptr<cRGBABlock>& image = preview->mFrame;
    // The image is kept from frame to frame and replaced when the size changes.
    if (!image || image->Width() != frame->width || image->Height() != rows) {
        image.reset(new (std::nothrow) cRGBABlock(frame->width, int32_t(rows)));
        if (!image || !image->HasPixels()) {
            image.reset();
            return 0;
        }
    }
    cVideoFrameDescription description;
    description.width = frame->width;
    description.rowsDelivered = frame->height;
    description.fieldNumber = frame->field;
    description.bytesPerPixel = frame->bytesPerPixel;
    description.rowStride = frame->stride;
    description.pixelFormat = frame->pixelKind;
    description.pixels = frame->pixels;
    description.alphaStride = frame->alphaStride;
    description.alpha = frame->alpha;
    description.alphaB = frame->alphaB;
    description.fieldA = frame->fieldA;
    description.fieldB = frame->fieldB;
    description.fieldOrder = frame->fieldOrder;
    ConvertVideoFrame(image.get(), &description);
    // Last, so that the flag doesn't show before the pixels are complete.
    preview->mNew.store(1, std::memory_order_release);
    return 1;
}

void cLivePreview::RunIdle(void* object) {
    auto* preview = static_cast<cLivePreview*>(object);
    // A handler in mIdle replaces the drawing, so it has to call DrawNewFrame itself or no further
    // frame is taken.
    if (preview->mIdle != nullptr)
        preview->mIdle(*preview);
    else
        preview->DrawNewFrame();
}

cLivePreview* AddLivePreview(cAIRequester* window, int32_t gadget, int32_t device, int32_t input, int32_t mode,
                             int32_t rotation) {
    // The old preview goes first, so its capture has ended before the new one starts; if a later
    // step fails, the gadget has none.
    RemoveLivePreview(window, gadget);
    if (!IsRequesterValid(window) || cAIRequester::FindGadget(window, gadget) == nullptr ||
        !IsVideoSourceAvailable(device, input, mode) || device < 0)
        return nullptr;
    // The picture area inside a one-unit border.
    int32_t width = 0, height = 0;
    cAIRequester::GetGadgetSize(window, gadget, &width, &height);
    const int32_t border = UiScale(1);
    if (auto* image = new (std::nothrow) cRGBABlock(std::max(width - 2 * border, 1), std::max(height - 2 * border, 1)))
        cAIRequester::SetGadgetImage(window, gadget, image, 0);
    auto preview = std::make_unique<cLivePreview>(window, gadget, rotation);
    // On failure the new preview is destroyed here and isn't entered in the map, but the gadget
    // keeps its new image.
    if (!preview->Start(GetVideoDeviceByIndex(device), input, mode))
        return nullptr;
    cLivePreview* attached = preview.get();
    AttachedPreviews()[{window, gadget}] = std::move(preview);
    // A callback the gadget already has is left in place.
    if (cAIButton* button = cAIRequester::FindGadget(window, gadget); button->mDestroyCallback == nullptr) {
        button->mDestroyCallback = &ForgetPreviewOfRemovedGadget;
        button->mDestroyArgument = attached;
    }
    return attached;
}

cLivePreview* FindLivePreview(cAIRequester* window, int32_t gadget) {
    auto& previews = AttachedPreviews();
    const auto found = previews.find({window, gadget});
    return found != previews.end() ? found->second.get() : nullptr;
}

void RemoveLivePreview(cAIRequester* window, int32_t gadget) {
    auto& previews = AttachedPreviews();
    const auto found = previews.find({window, gadget});
    if (found == previews.end())
        return;
    // Takes back just the callback set by AddLivePreview, so the button doesn't keep a pointer to
    // the erased preview.
    if (cAIButton* button = IsRequesterValid(window) ? cAIRequester::FindGadget(window, gadget) : nullptr;
        button != nullptr && button->mDestroyCallback == &ForgetPreviewOfRemovedGadget) {
        button->mDestroyCallback = nullptr;
        button->mDestroyArgument = nullptr;
    }
    previews.erase(found);
}
