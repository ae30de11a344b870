#pragma once
#include <cstdint>

class cImageList;
class cMultiProject;
class cRGBABlock;
class cStoryboard;
namespace nSound {
class cTrackMixer;
}

// A frame source: what a saver, an effect or a re-timing step reads when it needs the frames of something as a
// movie (a clip, a whole document, an image list, a movie or image-sequence file). Every source is an object that
// embeds one plain record, cMovieSource; its factory returns a pointer to that record. Consumers see only the record:
// its numbers and two callbacks, one that renders frame N into an image and one that releases the whole object.
// The record is never copied; a consumer keeps the pointer until it calls ReleaseSource.
struct cMovieSource;

using tMovieSourceRelease = int32_t (*)(cMovieSource* source);
// Renders frame `index` (0 to frame count - 1) into an image of the source's width and height; non-zero when the
// frame was delivered.
using tMovieSourceFrame = int32_t (*)(cMovieSource* source, int32_t index, cRGBABlock* image);

struct cMovieSource {
    // The image or movie format code of a source made over a file; 0 for the sources of a clip or document.
    int32_t mFormat = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mFrameCount = 0;
    // The clip's or document's field order, passed to the movie writers.
    int32_t mFieldOrder = 0;
    // The frame of the underlying clip or timeline that index 0 shows, in the source's own rate.
    int32_t mFirstFrame = 0;
    double mFrameRate = 0.0;
    double mPixelAspect = 1.0;
    // The frame where the user stands, in the source's numbering (callers export the current frame only with it).
    int32_t mCurrentFrame = 0;
    // The object that embeds the record.
    void* mOwner = nullptr;
    // The sound that goes with the frames (not owned); null when the source has none.
    nSound::cTrackMixer* mSoundMixer = nullptr;
    // Seconds into the mixer at which the sound of index 0 begins.
    double mSoundStart = 0.0;
    // Deletes the owner (its destructor frees what it holds) and returns 1.
    tMovieSourceRelease ReleaseSource = nullptr;
    tMovieSourceFrame GetFrame = nullptr;
    // The alpha load mode under which a file source reads its frames; 1 for the sources of a clip or document.
    int32_t mAlphaLoadMode = 1;
};

// Null-safe helpers for consumers: release through the source's own callback (1, or 0 for null), and fetch a frame
// (0 for a null source, a null image, an image of another size or an index outside 0 .. count - 1).
int32_t ReleaseMovieSource(cMovieSource* source);
int32_t GetMovieSourceFrame(cMovieSource* source, int32_t index, cRGBABlock* image);

// The owner classes of the sources below embed the record; their only virtual slot is the destructor.
class cMovieSourceOwner {
public:
    cMovieSourceOwner();
    virtual ~cMovieSourceOwner() = default;
    cMovieSourceOwner(const cMovieSourceOwner&) = delete;
    cMovieSourceOwner& operator=(const cMovieSourceOwner&) = delete;
    cMovieSource mSource;
};

// Compose flags of CreateMovieProject, as the clip composition takes them: bit 0 lays the clip's background under
// the layers, bit 1 applies the clip's matte.
constexpr uint32_t kMovieComposeBackground = 0x1;
constexpr uint32_t kMovieComposeMatte = 0x2;

// A clip composed as in the editor. With useMarks the frames run from the clip's mark-in frame to its end frame,
// otherwise from min(first displayed frame, 0) to the last displayed frame. The clip is found again by its
// identifier for every frame, so a closed clip makes later frames fail instead of reading freed memory. `unused` is
// passed as 0 by every caller and not read. Null when memory runs out.
cMovieSource* CreateMovieProject(cMultiProject* clip, uint32_t composeFlags, int32_t unused, bool useMarks);
// The whole document, shot after shot, at the document's camera size.
cMovieSource* CreateMovieStoryboard(cStoryboard* document, bool compose);
// The images of a list, at the clip's size and its document's frame rate (24 without one). The list is not owned
// and must outlive the source.
cMovieSource* CreateMoviePackAnim(cMultiProject* clip, cImageList* list);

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
    // Count sample frames from the sample position into the buffer, which grows to count x bytes per frame + 1024
    // bytes when it is smaller and is reused for smaller reads. Null when count is negative or memory runs out.
    const uint8_t* ReadSamples(int64_t position, int32_t count);
    int64_t BufferCapacity() const { return mCapacity; }

private:
    nSound::cTrackMixer* mMixer = nullptr;
    uint8_t* mBuffer = nullptr;
    int64_t mCapacity = 0;
    // Only the destructor frees it.
    uint8_t* mSecondBuffer = nullptr;
};
