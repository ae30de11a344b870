/*
 * Shows a storyboard as its camera sees it, as single images or as a whole new project, and draws
 * the strip of timeline notes. GetClipCameraCorners turns a time into the four clip points the
 * camera covers; the renderers map that quadrilateral onto the output, or smear between two of
 * them for motion blur. RenderCameraAtTime finds the drawing at a storyboard time and passes it to
 * RenderCamera. A project is made either clip by clip, down to RenderLayerThroughCamera, or by
 * calling RenderCameraAtTime frame by frame into one clip. Times are in seconds, and source and
 * target each have their own frame rate.
 */
#include "document/camera/camera_render.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "document/frame_composition.h"
#include "document/image_list.h"
#include "document/layer.h"
#include "document/layer_creation.h"
#include "document/multi_project.h"
#include "document/file/internal/clip_read_state.h"
#include "document/internal/layer_clearing.h"
#include "document/neighbours.h"
#include "document/notes_tile_table.h"
#include "document/shot.h"
#include "foundation/disk_block_store.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "image/blending_modes.h"
#include "image/perspective_map.h"
#include "image/rgba_block.h"
#include "sound/track_mixer.h"

using nBase::nUserInteraction::cProgressBarInterface;

namespace {

// The layer's image at the frame into the work image, which is cleared first: an image list leaves the places of its
// empty tiles as they were, and the work image still holds the frame before.
void ReadLayerImage(const cLayer* layer, cRGBABlock& work, int32_t frame) {
    work.Clear();
    layer->GetImage(work, frame);
}

// Title of the gauges; the file-name suffix of a rendered project.
constexpr uint32_t kTextRenderingThroughCamera = 9580070;
constexpr uint32_t kTextCameraCopySuffix = 9580058;

// The fields of a field order: the one shown first and the other.
int32_t FirstField(int32_t order) {
    // Order 1 shows field 1 and then 2, order 2 the reverse. Other orders give 0 from both
    // functions, which MapBlurred takes as the whole image.
    return order == 1 ? 1 : order == 2 ? 2 : 0;
}
int32_t SecondField(int32_t order) {
    return order == 1 ? 2 : order == 2 ? 1 : 0;
}

// Keeps one field of the image, the other field's rows rebuilt from their neighbours.
void KeepField(cRGBABlock& image, int32_t keep, int32_t rebuild) {
    // The image is source and target at once, so the dropped field is lost. Whoever needs the
    // other field afterwards has to fetch the picture again.
    image.DeinterlaceTo(keep, &image, rebuild);
}

// A count from floating point; a value that does not fit gives the smallest 32-bit integer.
int32_t GuardedCount(double value) {
    // Written as a negated range so that NaN, which fails every comparison, is caught as well.
    // Inside the range the conversion cuts toward zero: 2.9 gives 2 and -0.5 gives 0, so callers
    // that need the lower frame apply floor first.
    if (!(value >= double(INT32_MIN) && value <= double(INT32_MAX))) {
        return INT32_MIN;
    }
    return int32_t(value);
}

// The corners of a whole output image.
void OutputCorners(const cRGBABlock& image, cPoint2D (&corners)[4]) {
    const double w = double(float(image.Width()) - 0.00001f);
    const double h = double(float(image.Height()) - 0.00001f);
    // The order is top left, top right, bottom right, bottom left, the same as in
    // GetClipCameraCorners. The mapping pairs corners by position, so both must keep it.
    corners[0] = cPoint2D(0, 0);
    corners[1] = cPoint2D(w, 0);
    corners[2] = cPoint2D(w, h);
    corners[3] = cPoint2D(0, h);
}

// The source picture smeared over the camera's motion from quadrilateral a to b, onto the whole output (the rows of
// one field only when the field is not 0).
void MapBlurred(const cRGBABlock& picture, cRGBABlock& output, const cPoint2D (&a)[4], const cPoint2D (&b)[4],
                int32_t field) {
    cPoint2D p[4];
    OutputCorners(output, p);
    // Quadrilateral a belongs to the start of the exposure and b to its end; with no blur the two
    // are equal.
    nImage8::cPerspectiveWrappingMotionBlur(&picture, &output, a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3], p[0],
                                            p[1], p[2], p[3], field);
}

// The result is always above 0, so callers divide by it without a test of their own.
double RateOf(const cStoryboard* document) {
    return document != nullptr && document->GetFrameRate() > 0 ? document->GetFrameRate() : 24.0;
}

// A frame number of the source timing in the target timing.
int32_t ScaledFrame(int32_t frame, double ratio) {
    // Rounds to the nearest frame, halves upward: frame 10 at a ratio of 1.25 is 12.5 and becomes
    // 13. The clamp comes before the conversion because converting a double outside the 32-bit
    // range is undefined.
    return int32_t(std::clamp(std::floor(frame * ratio + 0.5), double(INT32_MIN), double(INT32_MAX)));
}

// The new empty document of the source's camera format, with a copy path of its own.
cStoryboard* NewCameraDocument(cStoryboard* source, bool withFirstClip) {
    // RenderStoryboardToClip asks for a first clip because it puts its images there;
    // RenderClipsThroughCamera does not, as it inserts its own shots and drawings. The result is
    // null when there is no memory.
    const cStoryboardCamera& camera = source->GetCamera();
    auto* document = new (std::nothrow)
        cStoryboard(camera.width, camera.height, camera.frameRate, camera.pixelAspectRatio, camera.fieldOrder,
                    source->GetStartFrame(), !withFirstClip);
    if (document != nullptr) {
        document->MakeCopyPath(source, nBase::nUserInteraction::LocalizedText(kTextCameraCopySuffix));
    }
    return document;
}

// The sound, camera settings and texts that a rendered project takes over from its source.
void CopyProjectState(cStoryboard* source, cStoryboard* document) {
    source->CopySoundTo(document);
    document->mCamera = source->mCamera;
    document->SetCreationDate(source->GetCreationDate());
    document->SetAuthor(source->GetAuthor());
    document->SetInfo(source->GetInfo());
    document->SetNotes(source->GetNotes());
}

// A progress gauge with a title and a total, or null when none can be shown.
cProgressBarInterface* OpenGauge(uint32_t title, int32_t total) {
    using namespace nBase::nUserInteraction;
    cProgressBarInterface* progress = nullptr;
    if (CreateProgressBar(progress) == nullptr) {
        return nullptr;
    }
    if (title != 0) {
        progress->SetTitle(LocalizedText(title));
    }
    progress->SetTotal(total);
    progress->Show();
    return progress;
}

void CloseGauge(cProgressBarInterface* progress) {
    if (progress != nullptr) {
        progress->Hide();
        delete progress;
    }
}

} // namespace

// Gives the four clip points seen by the camera at a time counted in seconds from the clip's first
// frame. The answer is false when the path has no keys; the corners are filled in either way, so
// callers may ignore it.
bool GetClipCameraCorners(const cMultiProject* clip, double time, cPoint2D (&corners)[4]) {
    cStoryboard* document = clip->GetStoryboard();
    const double rate = RateOf(document);
    int32_t cameraWidth = clip->mWidth;
    int32_t cameraHeight = clip->mHeight;
    double cameraAspect = 1.0;
    if (document != nullptr) {
        cameraWidth = document->GetCamera().width;
        cameraHeight = document->GetCamera().height;
        cameraAspect = document->GetCamera().pixelAspectRatio;
    }
    const double clipAspect = clip->mPixelAspect > 0 ? clip->mPixelAspect : 1.0;
    if (clip->mCameraPath.mPoints.empty()) {
        // Without keys the camera frame sits at the middle of the clip. A camera of 1280 x 720 on
        // a clip of 1920 x 1080, both with aspect 1, covers (320, 180) to (1600, 900).
        const double cx = clip->mWidth * 0.5;
        const double cy = clip->mHeight * 0.5;
        const double hw = cameraWidth * 0.5;
        const double hh = cameraHeight * cameraAspect / clipAspect * 0.5;
        corners[0] = cPoint2D(cx - hw, cy - hh);
        corners[1] = cPoint2D(cx + hw, cy - hh);
        corners[2] = cPoint2D(cx + hw, cy + hh);
        corners[3] = cPoint2D(cx - hw, cy + hh);
        return false;
    }
    // The path runs from 0 at the clip's first frame to 1 at its last.
    const double frames = time * rate;
    // A clip whose last frame is 10 has length 11; at 24 frames a second the time 5/24 is frame 5
    // and gives t = 5 / 10 = 0.5. A clip of one frame has no span to divide by, so its frame
    // position is used directly.
    const int32_t length = std::max(clip->GetLastFrame() + 1, 1);
    double t = length >= 2 ? frames / double(length - 1) : frames;
    if (frames > length) {
        t = 1.0;
    }
    cPlacement key;
    clip->mCameraPath.Evaluate(t, &key);
    // The sign is turned because y runs downward: with a rotation of 90 the middle of the camera's
    // right edge moves to the top, so the frame turns counterclockwise in the clip.
    const double theta = -key.rotation * M_PI / 180.0;
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    const double frame[4][2] = {{-cameraWidth * 0.5, -cameraHeight * 0.5},
                                {cameraWidth * 0.5, -cameraHeight * 0.5},
                                {cameraWidth * 0.5, cameraHeight * 0.5},
                                {-cameraWidth * 0.5, cameraHeight * 0.5}};
    for (int32_t i = 0; i < 4; ++i) {
        const double fx = frame[i][0];
        // The height is brought to the camera's pixel shape before the turn and divided by the
        // clip's afterwards. Turning the plain pixel values would skew the frame when pixels are
        // not square.
        const double fy = frame[i][1] * cameraAspect;
        const double u = fx * c - fy * s;
        const double v = fx * s + fy * c;
        // Zoom multiplies the covered area: at zoom 2 a camera 1280 wide takes in 2560 clip
        // pixels, so the picture appears smaller.
        corners[i] = cPoint2D(key.x + key.zoom * u, key.y + key.zoom * v / clipAspect);
    }
    return true;
}

// Renders this drawing's clip at a time in seconds from the clip's first frame. The output is not
// cleared here, so the caller provides its starting content. The answer is 0, also for a drawing
// without a clip, or ' mem' when the work image has no pixels.
int32_t cStoryboard::cDrawing::RenderCamera(double cameraRate, int32_t fieldMode, cRGBABlock& output, double time,
                                            bool motionBlur, uint32_t flags) {
    cMultiProject* clip = mContent;
    if (clip == nullptr) {
        return 0;
    }
    cRGBABlock work(clip->mWidth, clip->mHeight);
    if (!work.HasPixels()) {
        return FourCC(" mem");
    }
    const double rate = RateOf(GetStoryboard());
    // A time that a sum of frame durations made a hair short of a frame's start still shows that frame.
    const int32_t n = GuardedCount(std::floor(time * rate + 1e-6));
    // The blur is a share of one camera frame: 0.5 at 25 frames a second keeps the shutter open
    // for 0.02 seconds.
    const double shutter = cameraRate > 0 ? clip->mCameraPath.mMotionBlur / cameraRate : 0.0;
    const int32_t order = clip->mFieldOrder;
    cPoint2D out[4];
    OutputCorners(output, out);
    cPoint2D a[4];
    cPoint2D b[4];
    // Without motion blur one sharp mapping is made, and neither the field mode nor the clip's
    // field order has any effect.
    if (!motionBlur) {
        ComposeProjectFrame(work, clip, n, flags);
        GetClipCameraCorners(clip, time, a);
        nImage8::cPerspectiveWrappingPixel(&work, &output, a[0], a[1], a[2], a[3], out[0], out[1], out[2], out[3], 2, 0,
                                           kBlendCopy, 256, true);
        return 0;
    }
    if (fieldMode == 0) {
        ComposeProjectFrame(work, clip, n, flags);
        if (order != 0) {
            // A whole camera image from a clip with fields shows the field due at that moment.
            // With the clip at 25 and the camera at 50 frames a second, time 0.02 is clip position
            // 0.5 and so takes the second field.
            if (time * rate - n >= 0.5) {
                KeepField(work, SecondField(order), FirstField(order));
            } else {
                KeepField(work, FirstField(order), SecondField(order));
            }
        }
        GetClipCameraCorners(clip, time, a);
        GetClipCameraCorners(clip, time + shutter, b);
        MapBlurred(work, output, a, b, 0);
        return 0;
    }
    // Two fields, each with half the shutter, half a camera frame apart.
    ComposeProjectFrame(work, clip, n, flags);
    if (order != 0) {
        KeepField(work, FirstField(order), SecondField(order));
    }
    GetClipCameraCorners(clip, time, a);
    GetClipCameraCorners(clip, time + shutter / 2, b);
    MapBlurred(work, output, a, b, FirstField(fieldMode));
    // KeepField has overwritten the work image with the first field, so the frame is composed
    // again. A clip without fields still has its full picture there and uses it twice.
    if (order != 0) {
        ComposeProjectFrame(work, clip, n, flags);
        KeepField(work, SecondField(order), FirstField(order));
    }
    // At 25 camera frames a second the second field comes 0.02 seconds later. Its rows are the
    // ones the first mapping left alone, so both together fill the image.
    const double half = cameraRate > 0 ? 1.0 / (2.0 * cameraRate) : 0.0;
    GetClipCameraCorners(clip, time + half, a);
    GetClipCameraCorners(clip, time + half + shutter / 2, b);
    MapBlurred(work, output, a, b, SecondField(fieldMode));
    return 0;
}

int32_t cStoryboard::GetFrameAtTime(double time) const {
    // A time that a sum of frame durations made a hair short of a frame's start still shows that frame.
    return GuardedCount(std::floor(time * RateOf(this) + 1e-6));
}

// Walks the drawings in order, adding up durations until it finds the one that covers the frame.
// When none does, as for a time past the end, the answer is 0 and the image stays as the caller
// gave it.
int32_t cStoryboard::RenderCameraAtTime(double rate, int32_t fieldMode, cRGBABlock& image, double time,
                                        bool motionBlur, uint32_t flags) {
    const double own = RateOf(this);
    const int32_t frame = GetFrameAtTime(time);
    cDrawing* drawing = nullptr;
    int32_t position = 0;
    for (int32_t i = 0; i < GetDrawingCount(); ++i) {
        cDrawing* candidate = GetDrawingAt(i);
        const int32_t duration = candidate->GetDuration();
        // Drawings without a duration take up no time and are passed over. At the break, position
        // still holds the first storyboard frame of the drawing found.
        if (duration > 0 && frame >= position && frame < position + duration) {
            drawing = candidate;
            break;
        }
        position += std::max(duration, 0);
    }
    if (drawing == nullptr) {
        return 0;
    }
    // Turns storyboard time into clip time. A drawing that starts at frame 48 with mark-in 12, at
    // 24 frames a second, gives 2.5 - (48 - 12) / 24 = 1.0 for time 2.5: clip frame 24, which is
    // 12 frames past the mark.
    return drawing->RenderCamera(rate, fieldMode, image,
                                 time - double(position - drawing->GetMarkInFrame()) / own, motionBlur, flags);
}

// Renders one layer, frame by frame at the target's rate, into a new image list that belongs to
// the caller. Null means no memory, a failed insertion or a stop by the user; the partial list is
// deleted then. Position runs on from layer to layer, as they share one gauge.
cImageList* RenderLayerThroughCamera(cStoryboard* target, cMultiProject* clip, const cLayer* layer,
                                     cProgressBarInterface* progress, int32_t& position) {
    cStoryboard* source = clip->GetStoryboard();
    const double rate = RateOf(source);
    const double targetRate = RateOf(target);
    const cStoryboardCamera camera =
        source != nullptr ? source->GetCamera() : cStoryboardCamera{clip->mWidth, clip->mHeight, 0, rate};
    // A camera without a usable rate takes the source's, so the divisions below have a divisor
    // above 0.
    const double cameraRate = camera.frameRate > 0 ? camera.frameRate : rate;
    cRGBABlock work(clip->mWidth, clip->mHeight);
    cRGBABlock output(target->GetWidth(), target->GetHeight());
    auto* list = new (std::nothrow) cImageList("", target->GetWidth(), target->GetHeight(),
                                               target->GetPixelAspectRatio());
    if (list == nullptr || !work.HasPixels() || !output.HasPixels()) {
        delete list;
        return nullptr;
    }
    const double start = layer->mFirstFrame / rate;
    // A layer on frames 0 to 23 at 24 a second becomes 30 images at 30 a second. The small
    // addition keeps a product such as 29.9999999 from being cut to 29, and at least one image is
    // made. The subtraction is done in double, so extreme frame numbers cannot overflow.
    const int32_t count = std::max(
        GuardedCount(targetRate * (double(layer->mLastFrame) - layer->mFirstFrame + 1) / rate + 0.00001), 1);
    const double shutter = clip->mCameraPath.mMotionBlur / cameraRate;
    const int32_t order = clip->mFieldOrder;
    cPoint2D a[4];
    cPoint2D b[4];
    for (int32_t i = 0; i < count; ++i) {
        // Output image i as a time in the source clip. With a start of 2 seconds and 25 target
        // frames a second, image 5 shows 2.2 seconds.
        const double u = i / targetRate + start;
        const int32_t frame = GuardedCount(rate * u + 0.00001);
        output.Clear();
        // A camera with fields makes two exposures per image, each with half the shutter and
        // writing one field's rows; otherwise one exposure fills the whole image.
        if (camera.fieldOrder != 0) {
            ReadLayerImage(layer, work, frame);
            if (order != 0) {
                KeepField(work, FirstField(order), SecondField(order));
            }
            GetClipCameraCorners(clip, u, a);
            GetClipCameraCorners(clip, u + shutter / 2, b);
            MapBlurred(work, output, a, b, FirstField(target->GetFieldOrder()));
            if (order != 0) {
                // The layer is read anew because KeepField has replaced the field that is needed
                // now.
                ReadLayerImage(layer, work, frame);
                KeepField(work, SecondField(order), FirstField(order));
            }
            const double later = u + 1.0 / (2.0 * cameraRate);
            GetClipCameraCorners(clip, later, a);
            GetClipCameraCorners(clip, later + shutter / 2, b);
            MapBlurred(work, output, a, b, SecondField(target->GetFieldOrder()));
        } else {
            ReadLayerImage(layer, work, frame);
            if (order != 0) {
                // The second half of a source frame's time belongs to its second field.
                if (rate * u - frame >= 0.5) {
                    KeepField(work, SecondField(order), FirstField(order));
                } else {
                    KeepField(work, FirstField(order), SecondField(order));
                }
            }
            GetClipCameraCorners(clip, u, a);
            GetClipCameraCorners(clip, u + shutter, b);
            MapBlurred(work, output, a, b, 0);
        }
        // Each image goes in behind the last one; with an empty list the index is -1. The gauge
        // moves only after a successful insertion, and a true answer from it means stop.
        if (list->InsertImage(&output, list->Count() - 1) == 0 ||
            (progress != nullptr && progress->SetPosition(++position))) {
            delete list;
            return nullptr;
        }
    }
    return list;
}

// Builds a project in the target's format whose layers are the clip's layers seen through the
// camera. The answer is null when a layer fails or the user stops.
cMultiProject* RenderClipThroughCamera(cStoryboard* target, cMultiProject* clip) {
    const double ratio = RateOf(target) / RateOf(clip->GetStoryboard());
    auto* content =
        new (std::nothrow) cMultiProject(target->GetWidth(), target->GetHeight(), clip->mName, target->GetFrameRate(),
                                         target->GetPixelAspectRatio(), target->GetFieldOrder(),
                                         target->GetStartFrame(), target);
    if (content == nullptr) {
        return nullptr;
    }
    // Removes whatever layers the new project starts with, so that only rendered ones remain.
    DeleteEveryLayer(content);
    // The gauge counts images over all layers together. The sum is kept in double, so long layers
    // cannot overflow it before GuardedCount limits the value.
    double total = 0;
    for (const cLayer* layer = clip->FirstLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->next)) {
        total += (double(layer->mLastFrame) - layer->mFirstFrame + 1) * ratio;
    }
    cProgressBarInterface* progress = OpenGauge(0, std::max(GuardedCount(std::ceil(total)), 0));
    int32_t position = 0;
    bool ok = true;
    // From the bottom layer up, each new layer linked at the top, so the order stays.
    for (const cLayer* layer = clip->LastLayer(); ok && layer != nullptr; layer = static_cast<cLayer*>(layer->previous)) {
        cImageList* images = RenderLayerThroughCamera(target, clip, layer, progress, position);
        cLayer* made = images != nullptr ? CreateLayer(content, nullptr, cLayer::kTypeSequence) : nullptr;
        // Until SetImages hands the list over, it belongs to this function and has to be deleted
        // when no layer could be made. Deleting null does nothing.
        if (made == nullptr) {
            delete images;
            ok = false;
            break;
        }
        images->LinkRepeatedImages(0, images->Count());
        made->mPostBehaviour = layer->mPostBehaviour;
        made->mPreBehaviour = layer->mPreBehaviour;
        made->mSmall = layer->mSmall;
        made->mAllIcons = layer->mAllIcons;
        // The density is stored in steps up to 255 but set as a fraction: 51 becomes 0.2.
        made->SetDensity(layer->mDensity / 255.0);
        made->mFlags = layer->mFlags;
        made->mColorGroup = layer->mColorGroup;
        made->mName = layer->mName;
        made->mBlendingMode = layer->mBlendingMode;
        made->SetAutoBreakInstance(layer->mAutoBreakInstance != 0);
        made->SetAutoCreateInstance(layer->mAutoCreateInstance != 0);
        made->mFirstFrame = GuardedCount(layer->mFirstFrame * ratio);
        made->SetImages(images);
    }
    CloseGauge(progress);
    if (!ok) {
        cMultiProject::Close(content);
        return nullptr;
    }
    // A clip without layers still gets one, because the current layer is read just below.
    if (content->FirstLayer() == nullptr) {
        CreateImageLayer(content, nullptr);
    }
    content->mBackgroundFlags = clip->mBackgroundFlags;
    content->mBackgroundColor1 = clip->mBackgroundColor1;
    content->mBackgroundColor2 = clip->mBackgroundColor2;
    content->mAllLayersDisplay = clip->mAllLayersDisplay;
    content->mLightTableMode = clip->mLightTableMode;
    content->mCurrentLayer = content->FirstLayer();
    content->mCurrentFrame = content->mCurrentLayer->mFirstFrame;
    content->mNotesTiles.CopyFrom(clip->mNotesTiles);
    if (clip->mAudioMixer != nullptr && clip->mAudioMixer->CountTracks() > 0) {
        if (nSound::cTrackMixer* mixer = nPlayback::Hooks().CopyTrackMixer(clip->mAudioMixer)) {
            content->SetTrackMixer(mixer);
        }
    }
    return content;
}

// With perClip the shots, drawings and layers are kept and rendered one by one; without it
// everything is flattened into the images of a single clip.
cStoryboard* cStoryboard::RenderThroughCamera(bool perClip) {
    return perClip ? RenderClipsThroughCamera() : RenderStoryboardToClip();
}

// All or nothing: a drawing without a clip, a failed clip or a stop by the user deletes the new
// document and gives null. This differs from RenderStoryboardToClip, which keeps what it has made.
cStoryboard* cStoryboard::RenderClipsThroughCamera() {
    cStoryboard* document = NewCameraDocument(this, false);
    if (document == nullptr) {
        return nullptr;
    }
    // The clips' frames are retimed to the camera's rate, and so are the frame numbers that point into them.
    const double ratio = RateOf(document) / RateOf(this);
    cProgressBarInterface* progress = OpenGauge(kTextRenderingThroughCamera, GetDrawingCount());
    int32_t done = 0;
    bool ok = true;
    for (int32_t s = 0; ok && s < CountShots(); ++s) {
        const cShot* original = GetShot(s);
        cShot* shot = document->InsertShot(document->CountShots(), false);
        shot->mName = original->mName;
        for (int32_t d = 0; ok && d < original->CountDrawings(); ++d) {
            const cDrawing* from = original->GetDrawing(d);
            cMultiProject* clip = from->GetContent();
            cMultiProject* content = clip != nullptr ? RenderClipThroughCamera(document, clip) : nullptr;
            if (content == nullptr) {
                ok = false;
                break;
            }
            clip->ResetSettings();
            content->mSettings = clip->mSettings;
            content->LoadEffectStack();
            content->mName = clip->mName;
            cValueArray<int32_t> bookmarks;
            for (int32_t i = 0; i < clip->mMarks.Count(); ++i) {
                const int32_t mark = ScaledFrame(clip->mMarks[i], ratio);
                // At a lower rate neighbouring marks can fall together: with ratio 0.5, marks 3
                // and 4 both become 2, and the second is dropped. Only the mark added last is
                // compared, so this relies on the marks being in order.
                if (bookmarks.Count() == 0 || bookmarks[bookmarks.Count() - 1] != mark) {
                    bookmarks.Append(mark);
                }
            }
            content->mMarks = bookmarks;
            auto* drawing = new cDrawing(shot, content);
            drawing->SetNote(from->GetNote());
            drawing->SetNoteSize(from->GetNoteSize());
            drawing->SetDialog(from->GetDialog());
            drawing->SetDialogSize(from->GetDialogSize());
            drawing->SetAction(from->GetAction());
            drawing->SetActionSize(from->GetActionSize());
            drawing->SetMarkInEnabled(from->IsMarkInEnabled());
            drawing->SetMarkInFrame(ScaledFrame(from->GetMarkInPosition(), ratio));
            drawing->SetMarkOutEnabled(from->IsMarkOutEnabled());
            drawing->SetMarkOutFrame(ScaledFrame(from->GetMarkOutFrame(), ratio));
            drawing->SetColorIdx(from->GetColorIdx());
            drawing->SetHidden(from->IsHidden());
            shot->mDrawings.Append(drawing);
            // Counts finished drawings, matching the total given to the gauge. A stop ends both
            // loops through ok.
            ok = progress == nullptr || !progress->SetPosition(++done);
        }
    }
    CloseGauge(progress);
    if (!ok) {
        delete document;
        return nullptr;
    }
    if (document->mCurrentDrawing == nullptr) {
        document->mCurrentDrawing = document->GetDrawingAt(0);
    }
    CopyProjectState(this, document);
    // The storyboard's own marks are frame numbers too, and are scaled by the same ratio as those
    // of the drawings.
    document->SetMarkInEnabled(IsMarkInEnabled());
    document->SetMarkInFrame(ScaledFrame(GetMarkInFrame(), ratio));
    document->SetMarkOutEnabled(IsMarkOutEnabled());
    document->SetMarkOutFrame(ScaledFrame(GetMarkOutFrame(), ratio));
    return document;
}

// Plays the whole storyboard through the camera into the image list of one layer. Null is returned
// only when the document, its first clip or the images cannot be made; a stop by the user still
// gives a document.
cStoryboard* cStoryboard::RenderStoryboardToClip() {
    cStoryboard* document = NewCameraDocument(this, true);
    if (document == nullptr) {
        return nullptr;
    }
    cDrawing* drawing = document->GetDrawingAt(0);
    cMultiProject* clip = drawing != nullptr ? drawing->GetContent() : nullptr;
    if (clip == nullptr || clip->mCurrentLayer == nullptr) {
        delete document;
        return nullptr;
    }
    const int32_t count =
        std::max(GuardedCount(std::ceil(double(GetTotalDuration()) / RateOf(this) * RateOf(document))), 1);
    auto* list = new (std::nothrow)
        cImageList("", document->GetWidth(), document->GetHeight(), document->GetPixelAspectRatio());
    cRGBABlock work(document->GetWidth(), document->GetHeight());
    if (list == nullptr || !work.HasPixels()) {
        delete list;
        delete document;
        return nullptr;
    }
    cProgressBarInterface* progress = OpenGauge(kTextRenderingThroughCamera, count);
    for (int32_t i = 0; i < count; ++i) {
        // RenderCameraAtTime leaves the image untouched where no drawing covers the time, so
        // without this the frame before would show again.
        work.Clear();
        RenderCameraAtTime(RateOf(document), document->GetFieldOrder(), work, i / RateOf(document), true,
                           kComposeWithBackground);
        // The frames made before a stop are kept.
        if (list->InsertImage(&work, list->Count() - 1) == 0 ||
            (progress != nullptr && progress->SetPosition(i + 1))) {
            break;
        }
    }
    CloseGauge(progress);
    list->LinkRepeatedImages(0, list->Count());
    // With no image made, the clip's layer keeps what it had; otherwise the layer takes over the
    // list.
    if (list->Count() == 0) {
        delete list;
    } else {
        clip->mCurrentLayer->mFirstFrame = 0;
        clip->mCurrentLayer->SetImages(list);
    }
    CopyProjectState(this, document);
    return document;
}

// Frames are turned into pixel columns in 64 bits, since the product may not fit 32.
void DrawTimelineNotesStrip(const cMultiProject* clip, int32_t frame, cRGBABlock& strip) {
    DrawTimelineNotesColumns(clip, int64_t(frame) * cNotesTileTable::kPixelsPerFrame, strip);
}

// Fills the strip column by column from the clip's tiles. Columns whose tile is missing or cannot
// be decoded stay cleared. Neighbouring columns mostly share a tile, so the last decoded one is
// kept and read only once.
void DrawTimelineNotesColumns(const cMultiProject* clip, int64_t firstColumn, cRGBABlock& strip) {
    strip.Clear();
    if (clip == nullptr || !strip.HasPixels()) {
        return;
    }
    constexpr int64_t kWidth = cNotesTileTable::kTileWidth;
    constexpr int64_t kHeight = cNotesTileTable::kTileHeight;
    std::vector<uint8_t> coded;
    std::vector<cRGBAPixel> tile(size_t(kWidth * kHeight));
    // No column divides down to this key, so the first column always looks its tile up.
    int64_t decodedKey = INT64_MIN;
    bool decoded = false;
    const int64_t first = firstColumn;
    const int32_t rows = int32_t(std::min<int64_t>(strip.Height(), kHeight));
    for (int32_t x = 0; x < strip.Width(); ++x) {
        const int64_t column = first + x;
        // Divides downward for negative columns as well, where plain division would cut toward 0.
        // With a tile width of 100, column -1 gives -(100 / 100) = -1 and column -101 gives -(200
        // / 100) = -2, so local below stays between 0 and 99.
        const int64_t key = column >= 0 ? column / kWidth : -((-column + kWidth - 1) / kWidth);
        if (key != decodedKey) {
            decodedKey = key;
            // Cleared before the lookup, so a missing tile does not show the pixels of the tile
            // before it. The failure is remembered too, and the remaining columns of that tile are
            // skipped without another read.
            decoded = false;
            const cDiskMapEntry* entry =
                key >= INT32_MIN && key <= INT32_MAX ? clip->mNotesTiles.Get(int32_t(key)) : nullptr;
            const int32_t size = entry != nullptr ? cDiskMapEntry::Size(entry) : 0;
            if (size > 0) {
                coded.resize(size_t(size));
                decoded = cDiskMapEntry::Read(entry, coded.data(), size) &&
                          DecodeClipPackets(coded.data(), coded.size(), reinterpret_cast<uint8_t*>(tile.data()),
                                            tile.size());
            }
        }
        if (!decoded) {
            continue;
        }
        const int64_t local = column - key * kWidth;
        for (int32_t y = 0; y < rows; ++y) {
            strip.Row(y)[x] = tile[size_t(y * kWidth + local)];
        }
    }
}

namespace {

// While this is null, BurnNotesStrip draws the notes straight from the clip's tile table.
tNotesStripRenderer gNotesStripRenderer = nullptr;

} // namespace

void SetNotesStripRenderer(tNotesStripRenderer renderer) {
    gNotesStripRenderer = renderer;
}

// Puts the notes of the frame over the bottom rows of the image. The answer is 0 on every path;
// without a clip, a document or pixels the image is left as it was.
int32_t BurnNotesStrip(cStoryboard::cDrawing* clip, cRGBABlock& image, int32_t frame) {
    constexpr int32_t kStripRows = cNotesTileTable::kTileHeight;
    const cStoryboard* document = clip != nullptr ? clip->GetStoryboard() : nullptr;
    if (document == nullptr || !image.HasPixels()) {
        return 0;
    }
    // The notes are drawn at the document's width and then fitted to the image's width, so an
    // image of another size shows the same stretch of notes. The number of rows stays the same.
    cRGBABlock strip(document->GetWidth(), kStripRows);
    cRGBABlock scaled(image.Width(), kStripRows);
    if (!strip.HasPixels() || !scaled.HasPixels()) {
        return 0;
    }
    if (gNotesStripRenderer != nullptr) {
        gNotesStripRenderer(strip, frame, false, clip->GetContent());
    } else {
        DrawTimelineNotesStrip(clip->GetContent(), frame, strip);
    }
    if (strip.Width() == scaled.Width()) {
        strip.CopyRectClipDst(0, 0, &scaled, 0, 0, strip.Width(), kStripRows);
    } else {
        strip.ScaleToRect(0, &scaled, 0, 0, 0, scaled.Width(), kStripRows, 0);
    }
    // The bottom rows of the image take the strip as it is, transparent parts too.
    const int32_t top = image.Height() - kStripRows;
    // When the image is lower than the strip, the strip loses its upper rows. With a strip of 100
    // rows and an image of 60, top is -40 and skip is 40, so strip rows 40 to 99 land on image
    // rows 0 to 59.
    const int32_t skip = top < 0 ? -top : 0;
    scaled.CopyRectClipDst(0, skip, &image, 0, top + skip, scaled.Width(), kStripRows - skip);
    return 0;
}
