#pragma once
#include <cstdint>

#include "formats/slate.h"
#include "foundation/wide_string.h"

class cCustomBrushImage;
class cImageList;
class cMultiProject;
class cRGBABlock;
class cStoryboard;
namespace nSound {
class cTrackMixer;
}

// A frame source: what a saver, an effect or a re-timing step reads when it needs the frames of something as a
// movie (a clip, a whole document, an image list, a range of another source, a movie or image-sequence file). The
// object that renders the frames embeds this plain record and hands out a pointer to it; consumers see only the
// numbers and the two callbacks. The record is never copied: a consumer keeps the pointer until it calls
// ReleaseSource.
struct cMovieSource {
    // The image or movie format code of a source made over a file; 0 for composed sources.
    int32_t mFormatCode = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    // Frames 0 .. mFrameCount - 1.
    int32_t mFrameCount = 0;
    // The clip's or document's field order, passed to the movie writers.
    int32_t mFieldOrder = 0;
    // The frame of the underlying clip or timeline that index 0 shows, in the source's own rate.
    int32_t mFirstFrame = 0;
    double mFrameRate = 24.0;
    double mPixelAspect = 1.0;
    // Where the user stands, in the source's numbering (callers export the current frame only with it).
    int32_t mCurrentFrame = 0;
    // The object that embeds the record.
    void* mOwner = nullptr;
    // The sound that goes with the frames (not owned); null without sound.
    nSound::cTrackMixer* mSoundMixer = nullptr;
    // Seconds into the mixer at which the sound of index 0 begins.
    double mSoundStart = 0.0;
    // Deletes the owner (and with it this record); returns 1.
    int32_t (*ReleaseSource)(cMovieSource* source) = nullptr;
    // Renders frame index into an image of the source's size; non-zero when the frame was delivered.
    int32_t (*GetFrame)(cMovieSource* source, int32_t index, cRGBABlock* image) = nullptr;
    // The alpha load mode under which a file source reads its frames; 1 for composed sources.
    int32_t mAlphaLoadMode = 1;
};

// Releases a source through its own callback; null is allowed.
void ReleaseMovieSource(cMovieSource* source);
// Fetches a frame through the source's callback: 0 for a null source or image, an image of another size or an index
// outside 0 .. count - 1, without asking the source.
int32_t GetMovieSourceFrame(cMovieSource* source, int32_t index, cRGBABlock* image);

// The owner classes of the composed sources embed the record; their only virtual slot is the destructor, which the
// record's release callback runs.
class cMovieSourceOwner {
public:
    cMovieSourceOwner();
    virtual ~cMovieSourceOwner() = default;
    cMovieSourceOwner(const cMovieSourceOwner&) = delete;
    cMovieSourceOwner& operator=(const cMovieSourceOwner&) = delete;
    cMovieSource mSource;
};

// Compose flags of the clip sources, as the clip composition takes them.
constexpr int32_t kMovieComposeBackground = 0x1;
constexpr int32_t kMovieComposeMatte = 0x2;

// The frames of a clip composed as in the editor. composeFlags: bit 0 puts the clip's background under the layers,
// bit 1 applies the clip's matte. unused is passed as 0 by every caller. With useMarks the frames run from the
// clip's mark-in frame to its end frame, otherwise from min(first displayed frame, 0) to the last displayed frame.
// The clip is found again by its identifier for every frame, so a closed clip makes later frames fail instead of
// reading freed memory. With notes the clip's notes strip is burnt into the bottom of every frame; a slate that is on
// burns its captions in (in mode 1 the picture is scaled inside the border). Null when memory runs out or without a
// clip.
cMovieSource* CreateMovieProject(cMultiProject* clip, int32_t composeFlags, int32_t unused, bool useMarks, bool notes,
                                 const cSlate& slate);

// Frames first .. last of another source, re-timed to the given rate and pixel aspect ratio, with the sound mixer
// (may be null). The inner source is owned by the new one and released with it; when null is returned (memory runs
// out, no inner source, a range that is empty or leaves the inner source) the inner source is released too.
cMovieSource* CreateMovieRange(cMovieSource* inner, int32_t first, int32_t last, double frameRate, double pixelAspect,
                               nSound::cTrackMixer* mixer);

// The whole document, shot after shot, at the document's size: frames 0 .. total duration - 1. composeFlag non-zero
// puts the clips' backgrounds under their layers. The notes flag and the slate are kept as for CreateMovieProject.
// Null when memory runs out or without a document.
cMovieSource* CreateMovieStoryboard(cStoryboard* document, int32_t composeFlag, bool notes, const cSlate& slate);
// Makes a source of CreateMovieProject or CreateMovieStoryboard deliver width x height frames: each picture is
// composed at the source's own size, scaled to pictureWidth x pictureHeight and centred, and the source's slate is
// then laid out on the whole frame (its border and texts at the frame's size). Call it before the first frame. False,
// with the source left as it was, for another kind of source, a picture larger than the frame, a size of no pixels
// or when memory runs out.
bool FitMovieSourceToOutput(cMovieSource* source, int32_t width, int32_t height, int32_t pictureWidth,
                            int32_t pictureHeight);
// The document seen through its camera, frames first .. last (document frames, clamped to the document) rendered
// at width x height and re-timed to the output rate: frame i is the picture at i / outputRate plus the time of the
// first frame, with motion blur when asked. The record carries recordRate, the pixel aspect ratio and the field
// order given, and the document's sound unless noSound. composeFlags non-zero puts the clips' backgrounds under their
// layers; notes is kept as for CreateMovieProject; a slate that is on burns its captions in. Null when memory runs
// out, without a document or for a size of no pixels.
cMovieSource* CreateMovieCameraStoryboard(cStoryboard* document, int32_t first, int32_t last, int32_t width,
                                          int32_t height, double pixelAspect, double outputRate, int32_t fieldOrder,
                                          double recordRate, bool motionBlur, int32_t composeFlags, bool noSound,
                                          bool notes, const cSlate& slate);
// One clip (the content of a storyboard clip) seen through its camera, clip frames first .. last (counted from the clip's frame 0) rendered at width x
// height and re-timed to the output rate, with the arguments of CreateMovieCameraStoryboard; the sound is the clip's.
// Null without a clip content, for an empty range or a size of no pixels.
cMovieSource* CreateMovieCameraDrawing(cMultiProject* clip, int32_t first, int32_t last, int32_t width,
                                       int32_t height, double pixelAspect, double outputRate, int32_t fieldOrder,
                                       double recordRate, bool motionBlur, int32_t composeFlags, bool noSound,
                                       bool notes, const cSlate& slate);
// A storyboard-export view of another source, which it owns from now on and releases with itself: the rectangle
// (x, y, width, height, document units) of the inner frames scaled to fit width x height centred, over the clip's
// background. With cameraFrame the clip's camera at each frame's time is drawn over it in the colour (0xAARRGGBB),
// its edges lineWidth pixels in radius, with the document's 4:3 and safe-area guides when they are on. The record
// takes the inner source's numbers (pixel aspect 1). Null without an inner source or a clip, for a rectangle or size
// of no pixels, or when memory runs out; the inner source is released then too.
cMovieSource* CreateMovieCameraShape(cMovieSource* inner, cMultiProject* clip, double x, double y, double width,
                                     double height, int32_t outputWidth, int32_t outputHeight, bool cameraFrame,
                                     int32_t lineWidth, uint32_t lineColour);
// The images of a list, at the clip's size and its document's frame rate (24 without one). The list is not owned
// and must outlive the source.
cMovieSource* CreateMoviePackAnim(cMultiProject* clip, cImageList* list);

// The frames of a custom brush's animation at the brush's size (a still brush is one frame), each copied to the
// target's top left corner with the clip's background behind it when backgroundFlag is set: backgroundType 0 none,
// 1 the clip's first background colour, 2 its two colours in a checkerboard. The source holds a reference on the
// brush. CreateMovieBrush takes the program's custom brush; CreateMovieBrushFrom the brush the getter returns for
// user. Null when there is no brush or memory runs out.
cMovieSource* CreateMovieBrush(cMultiProject* clip, int32_t backgroundType, bool backgroundFlag);
using tMovieBrushGetter = cCustomBrushImage* (*)(void* user);
cMovieSource* CreateMovieBrushFrom(cMultiProject* clip, tMovieBrushGetter getter, void* user, int32_t backgroundType,
                                   bool backgroundFlag);

// Reads the sound that goes with a source, for the movie savers: 16-bit samples of the mixer, silence where there is
// no sound.
class cAudioReader {
public:
    explicit cAudioReader(nSound::cTrackMixer* mixer);
    ~cAudioReader();
    cAudioReader(const cAudioReader&) = delete;
    cAudioReader& operator=(const cAudioReader&) = delete;

    int32_t SampleRate() const;
    // Bytes of one sample frame (all channels).
    int32_t BytesPerSampleFrame() const;
    int32_t ChannelCount() const;
    // Count sample frames from the sample position into the buffer, which grows to count x bytes per frame + 1024
    // bytes when it is smaller and is reused for smaller reads. Null without a mixer, when count is negative or
    // memory runs out.
    const uint8_t* ReadSamples(int64_t position, int32_t count);
    int64_t BufferCapacity() const { return mCapacity; }

private:
    nSound::cTrackMixer* mMixer = nullptr;
    uint8_t* mBuffer = nullptr;
    int64_t mCapacity = 0;
    // Only the destructor frees it.
    uint8_t* mSecondBuffer = nullptr;
};
