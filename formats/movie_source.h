#pragma once
#include <cstdint>

class cMultiProject;
class cStoryboard;
class cRGBABlock;
namespace nSound {
class cTrackMixer;
}

// A frame source: what a saver reads when it needs the frames of something as a movie. The object that renders the
// frames embeds this plain record and hands out a pointer to it; consumers see only the numbers and the two
// callbacks. The record is never copied: a consumer keeps the pointer until it calls ReleaseSource.
struct cMovieSource {
    // The image or movie format code of a source made over a file; 0 for composed sources.
    int32_t mFormatCode = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    // Frames 0 .. mFrameCount - 1.
    int32_t mFrameCount = 0;
    int32_t mFieldOrder = 0;
    // The frame of the underlying clip or timeline that index 0 shows.
    int32_t mFirstFrame = 0;
    double mFrameRate = 24.0;
    double mPixelAspect = 1.0;
    // Where the user stands, in the source's numbering.
    int32_t mCurrentFrame = 0;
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

// A slate description: drawn over or around every frame of a source when on.
struct cSlate {
    bool mOn = false;
    // 1 frames the picture inside a border.
    int32_t mMode = 0;
    double mBorderRatio = 0.0;
};

// The frames of a clip composed as in the editor. composeFlags: bit 0 puts the clip's background under the layers,
// bit 1 applies the clip's matte. unused is passed as 0 by every caller. useMarks takes the clip's mark-in to end
// frame instead of its displayed range. Null when memory runs out or without a clip.
cMovieSource* CreateMovieProject(cMultiProject* clip, int32_t composeFlags, int32_t unused, bool useMarks, bool notes,
                                 const cSlate& slate);

// Frames first .. last of another source, re-timed to the given rate and pixel aspect ratio, with the sound mixer
// (may be null). The inner source is owned by the new one and released with it; when null is returned (memory runs
// out, no inner source, a range that is empty or leaves the inner source) the inner source is released too.
cMovieSource* CreateMovieRange(cMovieSource* inner, int32_t first, int32_t last, double frameRate, double pixelAspect,
                               nSound::cTrackMixer* mixer);

// The whole document, shot after shot, at the document's size: frames 0 .. total duration - 1. composeFlag non-zero
// puts the clips' backgrounds under their layers. Null when memory runs out, without a document or without frames.
cMovieSource* CreateMovieStoryboard(cStoryboard* document, int32_t composeFlag, bool notes, const cSlate& slate);
