/*
 * Holds the pictures used as a custom brush and keeps track of the one in use. A brush counts its
 * references and owns its frame list, its current image and its path strings; frames are read from
 * the source file on demand and decoded into the current image one at a time. The functions that
 * set a brush take over what they are given, on failure as well as on success. The calls on the
 * brush in use go to the installed store hooks where these exist, and otherwise work on the brush,
 * place and handle kept in this file's variables.
 */
#include "document/custom_brush.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "document/document.h"
#include "document/image_list.h"
#include "document/internal/edit_constants.h"
#include "document/multi_project.h"
#include "image/rgba_block.h"

namespace {

constexpr char kFrameListName[] = "Custom Brush";
using nEditConstants::kDefaultFrameRate;

tCustomBrushFrameLoader gFrameLoader = nullptr;
tSelectCustomBrushTool gSelectTool = nullptr;

// A copy of the caller's table, so that table need not outlive the call. Each hook is also tested
// for null by itself, so a partly filled table falls back to the local brush for the rest.
cCustomBrushStoreHooks gStore;
bool gStoreInstalled = false;

// Holds one reference to the brush, given up when another brush replaces it or in
// ReleaseCustomBrush.
cCustomBrushImage* gBrush = nullptr;
int32_t gPlaceX = 0;
int32_t gPlaceY = 0;
int32_t gHandleX = 0;
int32_t gHandleY = 0;

// The copy comes from malloc and must go back through free. The result is null for null text and
// also when memory runs out.
char* CopyText(const char* text) {
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    auto* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy != nullptr)
        std::memcpy(copy, text, length + 1);
    return copy;
}

// Without a hook there is no tool that could refuse, so this counts as success.
bool SelectTool() {
    return gSelectTool == nullptr || gSelectTool();
}

} // namespace

cCustomBrushImage* cCustomBrushImage::Create(int32_t width, int32_t height, double pixelAspect, bool animated) {
    auto* brush = new (std::nothrow) cCustomBrushImage;
    if (brush == nullptr)
        return nullptr;
    if (animated) {
        brush->mFrames = new (std::nothrow) cImageList(kFrameListName, width, height, pixelAspect);
        if (brush->mFrames == nullptr) {
            delete brush;
            return nullptr;
        }
    }
    brush->mFrameRate = kDefaultFrameRate;
    brush->mPixelAspect = pixelAspect;
    brush->mWidth = width;
    brush->mHeight = height;
    // A clip without a storyboard still gives its field order, while the frame rate stays at the
    // default.
    if (const cMultiProject* clip = GetCurrentProject()) {
        if (const cStoryboard* document = clip->GetStoryboard())
            brush->mFrameRate = document->GetFrameRate();
        brush->mFieldOrder = clip->mFieldOrder;
    }
    return brush;
}

cCustomBrushImage::~cCustomBrushImage() {
    delete mCurrent;
    delete mFrames;
    // The path is optional, and std::remove needs a real string.
    if (mFileToDelete != nullptr) {
        // Best effort: a temporary file that cannot be removed is left behind.
        std::remove(mFileToDelete);
        std::free(mFileToDelete);
    }
    std::free(mSourceFile);
}

cCustomBrushImage* cCustomBrushImage::AddRef(cCustomBrushImage* brush) {
    if (brush != nullptr)
        ++brush->mReferences;
    return brush;
}

void cCustomBrushImage::Release(cCustomBrushImage* brush) {
    // The count drops only for a real brush, as the null test comes first. With two references the
    // first call leaves 1 and keeps the record; the second reaches 0 and deletes it.
    if (brush == nullptr || --brush->mReferences > 0)
        return;
    delete brush;
}

void cCustomBrushImage::Unload() {
    if (mFrames == nullptr)
        return;
    // mCurrentFrame is left as it is, so the next GetCustomBrushFrame with -1 decodes the same
    // frame again.
    delete mCurrent;
    mCurrent = nullptr;
    // A list without a source file is the only copy of its frames and has to stay.
    if (mSourceFile != nullptr) {
        delete mFrames;
        mFrames = nullptr;
    }
}

void cCustomBrushImage::LoadFrames() {
    if (mSourceFile == nullptr || mFrames != nullptr || gFrameLoader == nullptr)
        return;
    // When the loader fails mFrames stays null: the brush then counts as one frame, and the next
    // access tries the file again.
    mFrames = gFrameLoader(mSourceFile);
}

int32_t cCustomBrushImage::GetFrameCount(cCustomBrushImage* brush) {
    if (brush == nullptr)
        return 1;
    brush->LoadFrames();
    return brush->mFrames != nullptr ? brush->mFrames->Count() : 1;
}

uint32_t cCustomBrushImage::AppendFrame(cCustomBrushImage* brush) {
    if (brush == nullptr)
        return 0;
    brush->LoadFrames();
    if (brush->mCurrent == nullptr)
        return 0;
    if (brush->mFrames == nullptr)
        return 1;
    // With 3 frames, 0 to 2, the current frame becomes 3 and InsertImage gets 2, the index of the
    // last image.
    brush->mCurrentFrame = brush->mFrames->Count();
    return brush->mFrames->InsertImage(brush->mCurrent, brush->mCurrentFrame - 1);
}

void cCustomBrushImage::SetFrames(cImageList* frames, const char* sourceFile) {
    // Passing the list the brush already has is allowed; it must not be deleted before it is
    // stored again.
    if (frames != mFrames)
        delete mFrames;
    mFrames = frames;
    delete mCurrent;
    mCurrent = nullptr;
    // No frame is held now, so the next GetCustomBrushFrame with -1 starts at frame 0.
    mCurrentFrame = -1;
    std::free(mSourceFile);
    mSourceFile = CopyText(sourceFile);
}

void cCustomBrushImage::SetStillImage(cRGBABlock* image) {
    // Deleting first would free the very image that is being set.
    if (image == mCurrent)
        return;
    delete mCurrent;
    mCurrent = image;
    mCurrentFrame = image != nullptr ? 0 : -1;
}

void cCustomBrushImage::SetFileToDelete(const char* path) {
    std::free(mFileToDelete);
    mFileToDelete = CopyText(path);
}

bool cCustomBrushImage::CopyFrameTo(int32_t frame, cRGBABlock* destination) {
    LoadFrames();
    // The held image is used only when it is the wanted frame. Another frame is decoded into a
    // temporary block, which leaves the brush's current image and frame number untouched. A still
    // brush has no list and skips this, whatever frame is asked for.
    if (mFrames != nullptr && (mCurrent == nullptr || frame != mCurrentFrame)) {
        cRGBABlock decoded(mWidth, mHeight);
        if (!decoded.HasPixels() || mFrames->GetImage(&decoded, frame) != 1) {
            destination->Clear();
            return false;
        }
        decoded.CopyScaledTo(0, destination, 0);
        return true;
    }
    if (mCurrent == nullptr) {
        destination->Clear();
        return false;
    }
    mCurrent->CopyScaledTo(0, destination, 0);
    return true;
}

bool cCustomBrushImage::Differs(const cCustomBrushImage* a, const cCustomBrushImage* b) {
    if (a == b)
        return false;
    if (a == nullptr || b == nullptr || a->mWidth != b->mWidth || a->mHeight != b->mHeight)
        return true;
    // Lists are compared as they are in memory, and nothing is loaded here. Past this test either
    // both brushes have a list or neither has.
    if ((a->mFrames == nullptr) != (b->mFrames == nullptr))
        return true;
    if ((a->mSourceFile == nullptr) != (b->mSourceFile == nullptr))
        return true;
    return a->mFrames != nullptr && cImageList::Differs(a->mFrames, b->mFrames);
}

cRGBABlock* GetCustomBrushFrame(cCustomBrushImage* brush, int32_t frame) {
    if (brush == nullptr)
        return nullptr;
    brush->LoadFrames();
    // Set when the image block is new and holds no frame yet. It forces a decode even if the frame
    // number equals mCurrentFrame.
    bool made = false;
    if (brush->mCurrent == nullptr) {
        brush->mCurrent = new (std::nothrow) cRGBABlock(brush->mWidth, brush->mHeight);
        if (brush->mCurrent == nullptr || !brush->mCurrent->HasPixels()) {
            delete brush->mCurrent;
            brush->mCurrent = nullptr;
            return nullptr;
        }
        made = true;
        // After Unload the old number is still there: if frame 3 was shown, -1 becomes 3 here, and
        // a brush that never showed a frame starts at 0.
        if (frame == -1)
            frame = brush->mCurrentFrame == -1 ? 0 : brush->mCurrentFrame;
    }
    // For a block that already existed, -1 or the frame it holds needs no decoding.
    if (brush->mFrames != nullptr && (made || (frame != -1 && frame != brush->mCurrentFrame))) {
        brush->mFrames->GetImage(brush->mCurrent, frame);
        brush->mCurrentFrame = frame;
    }
    return brush->mCurrent;
}

void GetNonZeroBounds(const cRGBABlock* image, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    left = top = right = bottom = 0;
    if (image == nullptr || !image->HasPixels())
        return;
    // x0 starts one past the last column, so the first hit always lowers it; y0 at -1 means no row
    // has been found yet.
    int32_t x0 = image->Width(), y0 = -1, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < image->Height(); ++y) {
        const cRGBAPixel* row = image->Row(y);
        int32_t first = -1, last = -1;
        for (int32_t x = 0; x < image->Width(); ++x) {
            if (row[x] != cRGBAPixel{0, 0, 0, 0}) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        if (first < 0)
            continue;
        if (y0 < 0)
            y0 = y;
        y1 = y;
        // Rows only widen the box: pixels in columns 2 to 5 of row 1 and 4 to 7 of row 3 give 2,
        // 1, 7, 3.
        x0 = std::min(x0, first);
        x1 = std::max(x1, last);
    }
    // The zeros set at the start remain. A single pixel at (0, 0) gives the same four zeros, so
    // the result alone cannot tell it from an empty image.
    if (y0 < 0)
        return;
    left = x0;
    top = y0;
    right = x1;
    bottom = y1;
}

void SetCustomBrushFrameLoader(tCustomBrushFrameLoader loader) {
    gFrameLoader = loader;
}

void SetSelectCustomBrushToolHook(tSelectCustomBrushTool hook) {
    gSelectTool = hook;
}

void SetCustomBrushStoreHooks(const cCustomBrushStoreHooks* hooks) {
    gStore = hooks != nullptr ? *hooks : cCustomBrushStoreHooks{};
    gStoreInstalled = hooks != nullptr;
}

bool SetCustomBrush(cCustomBrushImage* brush, int32_t x, int32_t y) {
    if (brush == nullptr)
        return false;
    // The store takes over the reference and the placing; the variables of this file stay as they
    // were.
    if (gStoreInstalled && gStore.place != nullptr)
        return gStore.place(brush, x, y);
    // The tool is selected before the old brush is released, so a refusal leaves the old brush and
    // its place in force.
    if (!SelectTool()) {
        cCustomBrushImage::Release(brush);
        return false;
    }
    cCustomBrushImage::Release(gBrush);
    gBrush = brush;
    gPlaceX = x;
    gPlaceY = y;
    // Whole-number halves: a brush 5 pixels wide has its handle at column 2.
    gHandleX = brush->Width() / 2;
    gHandleY = brush->Height() / 2;
    return true;
}

bool SetCustomBrushFromImage(cRGBABlock* image, int32_t x, int32_t y) {
    if (image == nullptr || image->Width() <= 0 || image->Height() <= 0 || !image->HasPixels()) {
        delete image;
        return false;
    }
    const cMultiProject* clip = GetCurrentProject();
    cCustomBrushImage* brush =
        cCustomBrushImage::Create(image->Width(), image->Height(), clip != nullptr ? clip->mPixelAspect : 1.0, false);
    if (brush == nullptr) {
        delete image;
        return false;
    }
    // From here the brush owns the image, so releasing the brush on a later failure frees the
    // image as well.
    brush->SetStillImage(image);
    if (gStoreInstalled && gStore.placeImage != nullptr)
        return gStore.placeImage(brush, x, y);
    return SetCustomBrush(brush, x, y);
}

bool SetCustomBrushAnimation(cImageList* frames, int32_t x, int32_t y) {
    if (frames == nullptr || frames->Count() < 1 || frames->Width() <= 0 || frames->Height() <= 0) {
        delete frames;
        return false;
    }
    // Created without a list of its own, because SetFrames hands over the finished one next.
    cCustomBrushImage* brush =
        cCustomBrushImage::Create(frames->Width(), frames->Height(), frames->PixelAspect(), false);
    if (brush == nullptr) {
        delete frames;
        return false;
    }
    // Without a source file Unload keeps this list, as it could not be read again.
    brush->SetFrames(frames, nullptr);
    return SetCustomBrush(brush, x, y);
}

cCustomBrushImage* FindCustomBrushImage() {
    if (gStoreInstalled && gStore.find != nullptr)
        return gStore.find();
    return gBrush;
}

cCustomBrushImage* GetContextCustomBrush() {
    if (gStoreInstalled && gStore.context != nullptr)
        return gStore.context();
    return gBrush;
}

// Width and height are left unchanged when there is no brush.
bool GetCustomBrushSize(int32_t& width, int32_t& height) {
    const cCustomBrushImage* brush = FindCustomBrushImage();
    if (brush == nullptr)
        return false;
    width = brush->Width();
    height = brush->Height();
    return true;
}

// May read the frames from the brush's file, since GetFrameCount loads them first.
int32_t GetCustomBrushImageCount() {
    return cCustomBrushImage::GetFrameCount(FindCustomBrushImage());
}

void GetCustomBrushPlacement(int32_t& x, int32_t& y, int32_t& handleX, int32_t& handleY) {
    if (gStoreInstalled && gStore.placement != nullptr) {
        gStore.placement(x, y, handleX, handleY);
        return;
    }
    x = gPlaceX;
    y = gPlaceY;
    handleX = gHandleX;
    handleY = gHandleY;
}

void ReleaseCustomBrush() {
    if (gStoreInstalled && gStore.release != nullptr)
        gStore.release();
    // Runs after the hook too, since a brush set before the hooks were installed may still be held
    // here.
    cCustomBrushImage::Release(gBrush);
    gBrush = nullptr;
}
