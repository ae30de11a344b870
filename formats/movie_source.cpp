/*
 * Presents clips, storyboards, camera renders, image lists, brushes and sub-ranges of other
 * sources through one pull interface: a cMovieSource that describes size, rate, length and sound,
 * with a GetFrame callback that fills an image by index. A factory allocates an owner object,
 * fills in the source embedded in it and returns a pointer to that source; the callback casts
 * mOwner back to the owner class to reach its state. GetMovieSourceFrame checks index and image
 * size before the callback runs, and ReleaseMovieSource deletes the owner together with its
 * source. FitMovieSourceToOutput may change the size of a clip or storyboard source in between,
 * after which images of the new size are expected. cAudioReader does the matching job for sound,
 * pulling blocks of samples from a track mixer.
 */
#include "formats/movie_source.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "document/camera/camera_render.h"
#include "document/custom_brush.h"
#include "document/document.h"
#include "document/frame_composition.h"
#include "document/image_list.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "formats/slate_captions.h"
#include "image/rect_ops.h"
#include "image/rgba_block.h"
#include "sound/track_mixer.h"

namespace {

// The source lives inside its owner, so this one delete frees both and the source pointer is dead
// afterwards. The destructor is virtual, which lets a brush source drop its brush reference and a
// range release its inner source on the way.
int32_t DeleteOwner(cMovieSource* source) {
    delete static_cast<cMovieSourceOwner*>(source->mOwner);
    return 1;
}

// The result is always above zero, so callers can divide by it: a missing clip, a missing
// storyboard or a rate that is not positive gives 24.
double DocumentRate(const cMultiProject* clip) {
    const cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    return document != nullptr && document->GetFrameRate() > 0.0 ? document->GetFrameRate() : 24.0;
}

// The slate over a rendered frame: the border is the ratio of the frame's smaller side; in mode 1 the picture is
// first scaled into the frame inside the border.
void BurnSlate(cStoryboard::cDrawing* clip, const cSlate& slate, cRGBABlock& image, int32_t frame) {
    const int32_t w = image.Width();
    const int32_t h = image.Height();
    const double border = slate.GetRatio() * std::min(w, h);
    // The finite test comes first because clamping a NaN would leave it a NaN, and converting that
    // to an integer is undefined. With ratio 0.125 on a 1920x1080 frame, b is 135 and the picture
    // is scaled to 1650x810 at (135, 135).
    const int32_t b = std::isfinite(border) ? int32_t(std::clamp(border, 0.0, double(std::min(w, h)) / 2)) : 0;
    // At the upper limit the border eats the whole smaller side: ratio 0.5 at height 1080 gives b
    // = 540 and h - 2 * b = 0. The picture then keeps its full size and only the captions are
    // added.
    if (slate.GetLayout() == kSlateLayoutBorder && b > 0 && w - 2 * b > 0 && h - 2 * b > 0) {
        // Scaling needs a copy because the frame is both the source and the destination. The clear
        // in between removes the old picture from the area that becomes the border. If the copy
        // has no pixels, the frame stays unscaled and still gets its captions.
        cRGBABlock picture(w, h);
        if (picture.HasPixels()) {
            image.CopyRectClipDst(0, 0, &picture, 0, 0, w, h);
            image.Clear();
            picture.ScaleToRect(0, &image, 0, b, b, w - 2 * b, h - 2 * b, 0);
        }
    }
    BurnCaptions(clip, slate, image, frame, b, b);
}

// A clip or project source delivered at an output size other than its own: each picture is composed at the
// source's own size into a private image and scaled into the output's centred picture rectangle, and the slate is
// then laid out on the output, so that its border and texts take the output's size instead of being scaled.
class cSlatedMovieSource : public cMovieSourceOwner {
public:
    cSlate mSlate;
    int32_t mPictureWidth = 0;
    int32_t mPictureHeight = 0;
    // Null means the source delivers at its own size. FitMovieSourceToOutput sets it, and both
    // PictureTarget and Finish test it, so it decides the whole path of a frame.
    std::unique_ptr<cRGBABlock> mPicture;

    // Where the picture is composed: the delivered image, or the private image when the output has another size.
    cRGBABlock* PictureTarget(cRGBABlock* image) {
        if (mPicture == nullptr)
            return image;
        // The private image is reused from frame to frame, so it must be emptied here or the
        // previous picture would remain under the next one. The delivered image needs no clear on
        // the other path because the Frame callbacks have already done it.
        mPicture->Clear();
        return mPicture.get();
    }
    // The composed picture into the delivered image, then the slate of the clip at the frame number over it.
    void Finish(cRGBABlock* image, cStoryboard::cDrawing* clip, int32_t frame) const {
        if (mPicture != nullptr) {
            image->Clear();
            // Centres the picture: a 1440x1080 picture in a 1920x1080 output lands at x = (1920 -
            // 1440) / 2 = 240, y = 0. The clear before it keeps the bars at the sides free of old
            // content.
            mPicture->ScaleToRect(0, image, 0, (image->Width() - mPictureWidth) / 2,
                                  (image->Height() - mPictureHeight) / 2, mPictureWidth, mPictureHeight, 0);
        }
        if (mSlate.IsVisible() && clip != nullptr)
            BurnSlate(clip, mSlate, *image, frame);
    }
};

class cMovieProject : public cSlatedMovieSource {
public:
    uint32_t mClipId = 0;
    uint32_t mComposeFlags = 0;
    bool mNotes = false;

    static int32_t Frame(cMovieSource* source, int32_t index, cRGBABlock* image) {
        auto* self = static_cast<cMovieProject*>(source->mOwner);
        image->Clear();
        // Found again by its identifier: a closed clip fails instead of being read after it was freed.
        cMultiProject* clip = self->mClipId != 0 ? FindProjectById(self->mClipId) : nullptr;
        if (clip == nullptr)
            return 0;
        // The index counts from 0 while clip frames may start below it. With mFirstFrame = -3,
        // index 0 composes frame -3 and index 3 composes frame 0.
        const int32_t frame = source->mFirstFrame + index;
        cRGBABlock* picture = self->PictureTarget(image);
        if (ComposeProjectFrame(*picture, clip, frame, self->mComposeFlags) == 0)
            return 0;
        // The notes go onto the picture before Finish, so they are scaled along with it when the
        // output has another size, whereas the slate is drawn after the scaling.
        if (self->mNotes && clip->mDrawing != nullptr)
            BurnNotesStrip(clip->mDrawing, *picture, frame);
        self->Finish(image, clip->mDrawing, frame);
        return 1;
    }
};

class cMovieStoryboard : public cSlatedMovieSource {
public:
    // Borrowed, and used directly for each frame without a lookup by identifier, so the document
    // has to outlive the source.
    cStoryboard* mDocument = nullptr;
    uint32_t mComposeFlags = 0;
    bool mNotes = false;

    static int32_t Frame(cMovieSource* source, int32_t index, cRGBABlock* image) {
        auto* self = static_cast<cMovieStoryboard*>(source->mOwner);
        image->Clear();
        cRGBABlock* picture = self->PictureTarget(image);
        if (self->mDocument->RenderFrame(index, *picture, self->mComposeFlags) == 0)
            return 0;
        // The clip showing the frame burns its notes at its own frame; the slate numbers the storyboard's frames.
        cStoryboard::cDrawing* clip =
            self->mNotes || self->mSlate.IsVisible() ? self->mDocument->GetDrawingAtFrame(index) : nullptr;
        // Converts a storyboard frame to the clip's own numbering. For a clip placed at 100 with
        // its mark-in at 10, index 105 is clip frame 105 - 100 + 10 = 15.
        if (self->mNotes && clip != nullptr)
            BurnNotesStrip(clip, *picture, index - clip->GetStoryboardPosition() + clip->GetMarkInFrame());
        self->Finish(image, clip, index);
        return 1;
    }
};

// The document seen through its camera: frame i is the picture at i / output rate + the time of the first frame.
class cMovieCameraStoryboard : public cMovieSourceOwner {
public:
    cStoryboard* mDocument = nullptr;
    double mOutputRate = 24.0;
    double mStartTime = 0.0;
    int32_t mFieldOrder = 0;
    bool mMotionBlur = false;
    uint32_t mComposeFlags = 0;
    // Added to the index to get the number shown on the slate, so a range that starts later in the
    // document doesn't count from 0.
    int32_t mFrameNumberOffset = 0;
    bool mNotes = false;
    cSlate mSlate;

    static int32_t Frame(cMovieSource* source, int32_t index, cRGBABlock* image) {
        auto* self = static_cast<cMovieCameraStoryboard*>(source->mOwner);
        image->Clear();
        // The tiny addition keeps a time that rounding left just under a frame boundary from
        // falling into the frame before. At 25 pictures per second and a start of 2.0 s, index 50
        // asks for 4.0 s.
        const double time = index / self->mOutputRate + self->mStartTime + 1e-10;
        // The camera render answers 0 when it rendered (or no clip covers the time: an empty frame), else an error.
        if (self->mDocument->RenderCameraAtTime(self->mOutputRate, self->mFieldOrder, *image, time, self->mMotionBlur,
                                                self->mComposeFlags) != 0)
            return 0;
        if (self->mSlate.IsVisible()) {
            // The clip whose picture was rendered: the output index counts in the output rate, so when that differs
            // from the document's the index is not a storyboard frame.
            cStoryboard::cDrawing* clip = self->mDocument->GetDrawingAtFrame(self->mDocument->GetFrameAtTime(time));
            if (clip == nullptr)
                return 0;
            BurnSlate(clip, self->mSlate, *image, index + self->mFrameNumberOffset);
        }
        return 1;
    }
};

class cMoviePackAnim : public cMovieSourceOwner {
public:
    // Borrowed: this class has no destructor of its own, so the list must stay alive as long as
    // the source does.
    cImageList* mList = nullptr;

    static int32_t Frame(cMovieSource* source, int32_t index, cRGBABlock* image) {
        auto* self = static_cast<cMoviePackAnim*>(source->mOwner);
        return self->mList->GetImage(image, index) != 0 ? 1 : 0;
    }
};

class cMovieBrush : public cMovieSourceOwner {
public:
    // Holds one reference, taken in CreateMovieBrushFrom and given back by the destructor, so the
    // brush stays valid for as long as frames may be asked for.
    cCustomBrushImage* mBrush = nullptr;
    cBackgroundSettings mBackground;
    ~cMovieBrush() override { cCustomBrushImage::Release(mBrush); }

    static int32_t Frame(cMovieSource* source, int32_t index, cRGBABlock* image) {
        auto* self = static_cast<cMovieBrush*>(source->mOwner);
        // Fetched before the image is cleared, so a frame that can't be found leaves the caller's
        // image untouched.
        const cRGBABlock* frame = GetCustomBrushFrame(self->mBrush, index);
        if (frame == nullptr)
            return 0;
        image->Clear();
        frame->CopyRectClipDst(0, 0, image, 0, 0, frame->Width(), frame->Height());
        if (self->mBackground.mFlags != 0)
            ApplyBackground(image, 0, 0, image->Width(), image->Height(), &self->mBackground);
        return 1;
    }
};

// Frames first .. last of an inner source.
class cMovieRange : public cMovieSourceOwner {
public:
    // Owned: releasing the range releases the inner source too, and through it any further source
    // nested inside.
    cMovieSource* mInner = nullptr;
    int32_t mFirst = 0;
    ~cMovieRange() override { ReleaseMovieSource(mInner); }

    static int32_t Frame(cMovieSource* source, int32_t index, cRGBABlock* image) {
        auto* self = static_cast<cMovieRange*>(source->mOwner);
        // Going through GetMovieSourceFrame applies the inner source's own index and size checks
        // again. A range over 10 .. 19 maps index 0 to 10 and index 9 to 19.
        return GetMovieSourceFrame(self->mInner, self->mFirst + index, image);
    }
};

} // namespace

// The source stores the address of its owner, so an owner must stay where it was allocated and not
// be copied or moved. With the back pointer and release callback set here, a factory only has to
// fill in the description and GetFrame.
cMovieSourceOwner::cMovieSourceOwner() {
    mSource.mOwner = this;
    mSource.ReleaseSource = &DeleteOwner;
}

void ReleaseMovieSource(cMovieSource* source) {
    if (source != nullptr && source->ReleaseSource != nullptr)
        source->ReleaseSource(source);
}

// Answers 0 for any refusal or failure. The callbacks rely on these checks and don't repeat them:
// the index is within the frame count and the image has exactly the size the source states, which
// is the output size once the source has been fitted.
int32_t GetMovieSourceFrame(cMovieSource* source, int32_t index, cRGBABlock* image) {
    if (source == nullptr || image == nullptr || source->GetFrame == nullptr || index < 0 ||
        index >= source->mFrameCount || image->mWidth != source->mWidth || image->mHeight != source->mHeight)
        return 0;
    return source->GetFrame(source, index, image);
}

cMovieSource* CreateMovieProject(cMultiProject* clip, int32_t composeFlags, int32_t unused, bool useMarks, bool notes,
                                 const cSlate& slate) {
    (void)unused;
    if (clip == nullptr)
        return nullptr;
    auto* owner = new (std::nothrow) cMovieProject();
    if (owner == nullptr)
        return nullptr;
    owner->mClipId = clip->mId;
    owner->mComposeFlags = static_cast<uint32_t>(composeFlags);
    owner->mNotes = notes;
    owner->mSlate = slate;
    int32_t first = 0;
    int32_t last = 0;
    // Marks need a drawing; without one the request falls back to the displayed range.
    if (useMarks && clip->mDrawing != nullptr) {
        first = clip->mDrawing->GetMarkInFrame();
        last = clip->mDrawing->GetEndFrame();
    } else {
        // The range starts at frame 0 at the latest, even when the first displayed frame comes
        // after it, but reaches further back for negative frames. Displayed frames -3 .. 20 give
        // first = -3 and 24 frames; 5 .. 20 give first = 0 and 21 frames.
        first = std::min(clip->GetFirstDisplayedFrame(), 0);
        last = clip->GetLastDisplayedFrame();
    }
    cMovieSource& source = owner->mSource;
    source.mWidth = clip->mWidth;
    source.mHeight = clip->mHeight;
    // Both ends are included. A last frame before the first gives a count of 0, and
    // GetMovieSourceFrame then refuses every index.
    source.mFrameCount = std::max(last - first + 1, 0);
    source.mFieldOrder = clip->mFieldOrder;
    // More than a description: cMovieProject::Frame adds it to the index to find the clip frame.
    source.mFirstFrame = first;
    source.mFrameRate = DocumentRate(clip);
    source.mPixelAspect = clip->mPixelAspect;
    // In the source's numbering, so that index mCurrentFrame is the frame where the user stands.
    source.mCurrentFrame = clip->mCurrentFrame - first;
    source.mSoundMixer = clip->mAudioMixer;
    source.GetFrame = &cMovieProject::Frame;
    return &source;
}

cMovieSource* CreateMovieStoryboard(cStoryboard* document, int32_t composeFlag, bool notes, const cSlate& slate) {
    if (document == nullptr)
        return nullptr;
    auto* owner = new (std::nothrow) cMovieStoryboard();
    if (owner == nullptr)
        return nullptr;
    owner->mDocument = document;
    // Any non-zero value selects the background alone. CreateMovieProject differs in passing its
    // flags on bit for bit.
    owner->mComposeFlags = composeFlag != 0 ? kComposeWithBackground : 0;
    owner->mNotes = notes;
    owner->mSlate = slate;
    cMovieSource& source = owner->mSource;
    source.mWidth = document->GetWidth();
    source.mHeight = document->GetHeight();
    source.mFrameCount = document->GetTotalDuration();
    source.mFieldOrder = document->GetFieldOrder();
    source.mFrameRate = document->GetFrameRate() > 0.0 ? document->GetFrameRate() : 24.0;
    source.mPixelAspect = document->GetPixelAspectRatio();
    const cStoryboard::cDrawing* current = document->GetCurrentDrawing();
    // The reverse of the mapping used for notes in cMovieStoryboard::Frame: clip frame 15 of a
    // clip placed at 100 with mark-in 10 is storyboard frame 105.
    if (current != nullptr && current->mContent != nullptr)
        source.mCurrentFrame =
            current->mContent->mCurrentFrame + current->GetStoryboardPosition() - current->GetMarkInFrame();
    source.mSoundMixer = document->GetMixer();
    source.GetFrame = &cMovieStoryboard::Frame;
    return &source;
}

// Sets the delivered size and the size of the centred picture within it, which may not exceed the
// output. A false result leaves the source unchanged. If all sizes already match, it succeeds
// without a private image; once such an image exists, further calls are refused.
bool FitMovieSourceToOutput(cMovieSource* source, int32_t width, int32_t height, int32_t pictureWidth,
                            int32_t pictureHeight) {
    if (source == nullptr || width <= 0 || height <= 0 || pictureWidth <= 0 || pictureHeight <= 0 ||
        pictureWidth > width || pictureHeight > height)
        return false;
    // Only owners derived from cSlatedMovieSource know how to scale into an output. For the
    // camera, image list, brush and range sources the cast gives null and the call fails.
    auto* owner = dynamic_cast<cSlatedMovieSource*>(static_cast<cMovieSourceOwner*>(source->mOwner));
    if (owner == nullptr || owner->mPicture != nullptr)
        return false;
    if (width == source->mWidth && height == source->mHeight && pictureWidth == width && pictureHeight == height)
        return true;
    // Must take the source's own size before mWidth and mHeight are overwritten below, since
    // pictures go on being composed at that size. Nothing in the source changes until the pixels
    // are known to exist.
    auto picture = std::make_unique<cRGBABlock>(source->mWidth, source->mHeight);
    if (!picture->HasPixels())
        return false;
    owner->mPicture = std::move(picture);
    owner->mPictureWidth = pictureWidth;
    owner->mPictureHeight = pictureHeight;
    source->mWidth = width;
    source->mHeight = height;
    return true;
}

// Three rates are at work: the document's rate gives the times of first and last, outputRate sets
// how many pictures are rendered per second of the document, and recordRate is only what the
// source reports as its frame rate. An outputRate that is not finite and positive falls back to
// the document's rate, and an unusable recordRate to the output rate.
cMovieSource* CreateMovieCameraStoryboard(cStoryboard* document, int32_t first, int32_t last, int32_t width,
                                          int32_t height, double pixelAspect, double outputRate, int32_t fieldOrder,
                                          double recordRate, bool motionBlur, int32_t composeFlags, bool noSound,
                                          bool notes, const cSlate& slate) {
    // The area is multiplied in 64 bits so that large sides can't overflow before being compared
    // with the limit of 2^28 pixels.
    if (document == nullptr || width <= 0 || height <= 0 || int64_t(width) * height > (int64_t(1) << 28))
        return nullptr;
    const double rate = document->GetFrameRate() > 0.0 ? document->GetFrameRate() : 24.0;
    const double output = std::isfinite(outputRate) && outputRate > 0.0 ? outputRate : rate;
    // At least 1, so that the clamps below have a valid range 0 .. 0 even for an empty document.
    // Frames outside the document are pulled to its nearest end, not refused.
    const int32_t frames = std::max(document->GetTotalDuration(), 1);
    const int32_t f0 = std::clamp(first, 0, frames - 1);
    const int32_t f1 = std::clamp(last, 0, frames - 1);
    // A frame number of the document in the output rate.
    const auto convert = [rate, output](int64_t k) {
        if (output == rate)
            return int32_t(k);
        // Rounds down to whole output frames: from 24 to 30, frame 12 becomes 15 and frame 13
        // becomes 16, from 16.25. The small addition saves exact results that rounding left just
        // below a whole number, and the clamp keeps the conversion to an integer in range.
        return int32_t(std::clamp(std::floor(double(k) / rate * output + 1e-10), 0.0, double(INT32_MAX)));
    };
    auto* owner = new (std::nothrow) cMovieCameraStoryboard();
    if (owner == nullptr)
        return nullptr;
    owner->mDocument = document;
    owner->mOutputRate = output;
    owner->mStartTime = f0 / rate;
    owner->mFieldOrder = fieldOrder;
    owner->mMotionBlur = motionBlur;
    owner->mComposeFlags = composeFlags != 0 ? kComposeWithBackground : 0;
    // The start time counted in output frames. Starting at document frame 48 with 24 frames per
    // second gives 2.0 s, which at an output rate of 30 is 60, so the slate of index 0 shows frame
    // 60.
    owner->mFrameNumberOffset = int32_t(owner->mStartTime * output + 1e-10);
    owner->mNotes = notes;
    owner->mSlate = slate;
    cMovieSource& source = owner->mSource;
    source.mWidth = width;
    source.mHeight = height;
    // Converts the length, not the two ends: document frames 0 .. 23 are 24 frames, or 30 at an
    // output rate of 30. A range whose end lies before its start still gives one frame.
    source.mFrameCount = std::max(convert(int64_t(f1) - f0 + 1), 1);
    source.mFirstFrame = convert(f0);
    source.mFieldOrder = fieldOrder;
    source.mFrameRate = std::isfinite(recordRate) && recordRate > 0.0 ? recordRate : output;
    source.mPixelAspect = std::isfinite(pixelAspect) && pixelAspect > 0.0 ? pixelAspect : 1.0;
    const cStoryboard::cDrawing* current = document->GetCurrentDrawing();
    if (current != nullptr && current->mContent != nullptr)
        source.mCurrentFrame = convert(std::max(
            current->mContent->mCurrentFrame + current->GetStoryboardPosition() - current->GetMarkInFrame(), 0));
    source.mSoundMixer = noSound ? nullptr : document->GetMixer();
    source.mSoundStart = source.mFirstFrame / source.mFrameRate;
    source.GetFrame = &cMovieCameraStoryboard::Frame;
    return &source;
}

// The list supplies pictures and their number, while size, rates and field order come from the
// clip. The count is read once here, so images added to the list later stay out of reach.
cMovieSource* CreateMoviePackAnim(cMultiProject* clip, cImageList* list) {
    if (clip == nullptr || list == nullptr)
        return nullptr;
    auto* owner = new (std::nothrow) cMoviePackAnim();
    if (owner == nullptr)
        return nullptr;
    owner->mList = list;
    cMovieSource& source = owner->mSource;
    source.mWidth = clip->mWidth;
    source.mHeight = clip->mHeight;
    source.mFrameCount = list->Count();
    source.mFieldOrder = clip->mFieldOrder;
    source.mFrameRate = DocumentRate(clip);
    source.mPixelAspect = clip->mPixelAspect;
    source.GetFrame = &cMoviePackAnim::Frame;
    return &source;
}

// The getter is called once, with user handed through to it, and its brush serves the whole life
// of the source. The clip is needed only for background colours and may be null.
cMovieSource* CreateMovieBrushFrom(cMultiProject* clip, tMovieBrushGetter getter, void* user, int32_t backgroundType,
                                   bool backgroundFlag) {
    cCustomBrushImage* brush = getter != nullptr ? getter(user) : nullptr;
    if (brush == nullptr || brush->Width() <= 0 || brush->Height() <= 0)
        return nullptr;
    auto* owner = new (std::nothrow) cMovieBrush();
    if (owner == nullptr)
        return nullptr;
    // Taken after the owner exists, so a failed allocation leaves the brush's reference count as
    // it was.
    owner->mBrush = cCustomBrushImage::AddRef(brush);
    // Types other than 1 and 2, a cleared flag or a missing clip leave the background settings as
    // constructed.
    if (backgroundFlag && clip != nullptr && (backgroundType == 1 || backgroundType == 2)) {
        owner->mBackground.mColor1 = clip->mBackgroundColor1;
        owner->mBackground.mColor2 = clip->mBackgroundColor2;
        owner->mBackground.mFlags = backgroundType == 1 ? kBackgroundPlain : kBackgroundCheckerboard;
    }
    cMovieSource& source = owner->mSource;
    source.mWidth = brush->Width();
    source.mHeight = brush->Height();
    source.mFrameCount = std::max(cCustomBrushImage::GetFrameCount(brush), 1);
    source.mFieldOrder = brush->FieldOrder();
    source.mFrameRate = brush->FrameRate();
    source.mPixelAspect = brush->PixelAspect();
    source.mCurrentFrame = std::max(brush->CurrentFrame(), 0);
    source.GetFrame = &cMovieBrush::Frame;
    return &source;
}

cMovieSource* CreateMovieBrush(cMultiProject* clip, int32_t backgroundType, bool backgroundFlag) {
    // A lambda without captures converts to a plain function pointer, which is why it can serve as
    // the getter; it has no use for the user pointer.
    return CreateMovieBrushFrom(
        clip, [](void*) { return FindCustomBrushImage(); }, nullptr, backgroundType, backgroundFlag);
}

// Takes ownership of inner whatever the outcome: on a bad range or a failed allocation it is
// released here, so the caller must not touch it after the call. Rate, pixel aspect and mixer come
// from the arguments and are not inherited from inner.
cMovieSource* CreateMovieRange(cMovieSource* inner, int32_t first, int32_t last, double frameRate, double pixelAspect,
                               nSound::cTrackMixer* mixer) {
    if (inner == nullptr)
        return nullptr;
    if (first < 0 || last < first || last >= inner->mFrameCount) {
        ReleaseMovieSource(inner);
        return nullptr;
    }
    auto* owner = new (std::nothrow) cMovieRange();
    if (owner == nullptr) {
        ReleaseMovieSource(inner);
        return nullptr;
    }
    owner->mInner = inner;
    owner->mFirst = first;
    cMovieSource& source = owner->mSource;
    source.mFormatCode = inner->mFormatCode;
    source.mWidth = inner->mWidth;
    source.mHeight = inner->mHeight;
    source.mFieldOrder = inner->mFieldOrder;
    source.mAlphaLoadMode = inner->mAlphaLoadMode;
    // Keeps the numbering of the inner source: if that starts at frame -3, a range from index 10
    // starts at frame 7.
    source.mFirstFrame = inner->mFirstFrame + first;
    source.mFrameCount = last - first + 1;
    source.mFrameRate = frameRate;
    source.mPixelAspect = pixelAspect;
    source.mSoundMixer = mixer;
    source.mSoundStart = frameRate > 0 ? first / frameRate : 0.0;
    source.GetFrame = &cMovieRange::Frame;
    return &source;
}

// The mixer is borrowed; the destructor frees buffers and leaves it alone. It may be null, in
// which case rate and channel count read as 0 and ReadSamples gives null.
cAudioReader::cAudioReader(nSound::cTrackMixer* mixer) : mMixer(mixer) {}

cAudioReader::~cAudioReader() {
    std::free(mBuffer);
    std::free(mSecondBuffer);
}

int32_t cAudioReader::SampleRate() const {
    return mMixer != nullptr ? mMixer->GetSamplingRate() : 0;
}

int32_t cAudioReader::ChannelCount() const {
    return mMixer != nullptr ? mMixer->GetChannelCount() : 0;
}

// The mixer renders 16-bit samples for each of its channels.
int32_t cAudioReader::BytesPerSampleFrame() const {
    return ChannelCount() * 2;
}

// The position and count are in sample frames, one sample for each channel. The returned memory
// belongs to the reader and holds the result only until the next call, which may overwrite or move
// it. Null means failure, while a count of 0 still returns a buffer.
const uint8_t* cAudioReader::ReadSamples(int64_t position, int32_t count) {
    const int32_t frameBytes = BytesPerSampleFrame();
    // 64 bytes are 32 channels of 16-bit samples. A mixer reporting no channels is refused too,
    // since its sample frames would have no size.
    if (mMixer == nullptr || count < 0 || frameBytes <= 0 || frameBytes > 64)
        return nullptr;
    const int64_t wanted = int64_t(count) * frameBytes + 1024;
    // The buffer only grows, so repeated reads of the same length allocate once. The 1024 extra
    // bytes also make the request non-zero when count is 0.
    if (mCapacity < wanted) {
        // The result is kept apart until tested: when realloc fails the old block is still valid,
        // and mBuffer must go on pointing to it so that the destructor can free it.
        auto* grown = static_cast<uint8_t*>(std::realloc(mBuffer, static_cast<size_t>(wanted)));
        if (grown == nullptr)
            return nullptr;
        mBuffer = grown;
        mCapacity = wanted;
    }
    // Silence where the mixer has no sound.
    std::memset(mBuffer, 0, static_cast<size_t>(int64_t(count) * frameBytes));
    if (count > 0) {
        int32_t delivered = 0;
        // Positions are 64-bit here but the mixer takes 32 bits, so values outside that range are
        // pinned to its ends instead of wrapping round to an unrelated place. The delivered count
        // isn't needed: after a short read the rest of the block is still zero.
        const int32_t first = position > INT32_MAX ? INT32_MAX : position < INT32_MIN ? INT32_MIN : int32_t(position);
        mMixer->ReadFrames(reinterpret_cast<int16_t*>(mBuffer), count, delivered, first);
    }
    return mBuffer;
}

namespace {

// One clip seen through its camera.
class cMovieCameraDrawing : public cMovieSourceOwner {
public:
    uint32_t mClipId = 0;
    double mOutputRate = 24.0;
    double mStartTime = 0.0;
    int32_t mFieldOrder = 0;
    bool mMotionBlur = false;
    uint32_t mComposeFlags = 0;
    int32_t mFirst = 0;
    bool mNotes = false;
    cSlate mSlate;

    static int32_t Frame(cMovieSource* source, int32_t index, cRGBABlock* image) {
        auto* self = static_cast<cMovieCameraDrawing*>(source->mOwner);
        image->Clear();
        // Found again by its identifier: a closed clip fails instead of being read after it was freed.
        cMultiProject* clip = self->mClipId != 0 ? FindProjectById(self->mClipId) : nullptr;
        if (clip == nullptr || clip->mDrawing == nullptr)
            return 0;
        // Index 0 falls on the first frame of the range. With first = 12 at 24 frames per second
        // the start is 0.5 s, and at an output rate of 12 index 6 asks for 1.0 s.
        const double time = index / self->mOutputRate + self->mStartTime + 1e-10;
        if (clip->mDrawing->RenderCamera(self->mOutputRate, self->mFieldOrder, *image, time, self->mMotionBlur,
                                         self->mComposeFlags) != 0)
            return 0;
        if (self->mSlate.IsVisible())
            BurnSlate(clip->mDrawing, self->mSlate, *image, self->mFirst + index);
        return 1;
    }
};

} // namespace

// Follows the same three rates as CreateMovieCameraStoryboard, but keeps the clip's identifier
// instead of a pointer. The range is not clamped to the clip, and one that ends before it starts
// is refused.
cMovieSource* CreateMovieCameraDrawing(cMultiProject* clip, int32_t first, int32_t last, int32_t width,
                                       int32_t height, double pixelAspect, double outputRate, int32_t fieldOrder,
                                       double recordRate, bool motionBlur, int32_t composeFlags, bool noSound,
                                       bool notes, const cSlate& slate) {
    if (clip == nullptr || clip->mDrawing == nullptr || width <= 0 || height <= 0 || int64_t(width) * height > (int64_t(1) << 28) || last < first)
        return nullptr;
    const double rate = DocumentRate(clip);
    const double output = std::isfinite(outputRate) && outputRate > 0.0 ? outputRate : rate;
    auto* owner = new (std::nothrow) cMovieCameraDrawing();
    if (owner == nullptr)
        return nullptr;
    owner->mClipId = clip->mId;
    owner->mOutputRate = output;
    owner->mStartTime = first / rate;
    owner->mFieldOrder = fieldOrder;
    owner->mMotionBlur = motionBlur;
    owner->mComposeFlags = composeFlags != 0 ? kComposeWithBackground : 0;
    owner->mFirst = first;
    owner->mNotes = notes;
    owner->mSlate = slate;
    cMovieSource& source = owner->mSource;
    source.mWidth = width;
    source.mHeight = height;
    // The length is computed in 64 bits, so extreme ends can't overflow. Frames 0 .. 47 at 24
    // become 48 / 24 * 30 = 60 at an output rate of 30; a single frame at an output rate of 12
    // comes to 0.5, rounds down to 0 and is raised to 1.
    const double frames = std::floor((int64_t(last) - first + 1) / rate * output + 1e-10);
    source.mFrameCount = int32_t(std::clamp(frames, 1.0, double(INT32_MAX)));
    source.mFirstFrame = first;
    source.mFieldOrder = fieldOrder;
    source.mFrameRate = std::isfinite(recordRate) && recordRate > 0.0 ? recordRate : output;
    source.mPixelAspect = std::isfinite(pixelAspect) && pixelAspect > 0.0 ? pixelAspect : 1.0;
    // The clip's current frame as an index of this source: with first = 12, current frame 24 at 24
    // frames per second and output rate 30, it is 15. Positions outside the range go to its
    // nearest end. mFrameCount has to be set before this, as it gives the upper bound.
    source.mCurrentFrame =
        int32_t(std::clamp(std::floor((clip->mCurrentFrame - first) / rate * output + 1e-10), 0.0,
                           double(source.mFrameCount - 1)));
    source.mSoundMixer = noSound ? nullptr : clip->mAudioMixer;
    source.mSoundStart = first / rate;
    source.GetFrame = &cMovieCameraDrawing::Frame;
    return &source;
}
