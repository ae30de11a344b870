#pragma once
#include <cstdint>

class cMultiProject;
class cRGBABlock;

// A source of frames that the player (and later the file chooser's preview) plays: a movie, an image sequence or
// the frames of a clip. The frame getter fills an image of the record's width x height with frame `index` (0 to
// frameCount - 1) and answers whether that worked; the release operation frees the record and what it holds.
struct cLoadedImageRecord {
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameCount = 0;
    int32_t startIndex = 0; // the number of frame 0 (a clip's first frame, a sequence's first file number)
    double frameRate = 0.0;
    double pixelAspect = 1.0; // a pixel's height over its width
    int32_t alphaMode = 0;    // the alpha load mode at creation
    bool (*getFrame)(cLoadedImageRecord* record, int32_t index, cRGBABlock* image) = nullptr;
    void (*release)(cLoadedImageRecord* record) = nullptr;
    void* data = nullptr;
};

// Opens a file as a record for other formats than the program's own animation files (still images, numbered
// sequences, movies): the readers of those formats install it. Null (the default) means no other format loads.
using tImageRecordLoader = cLoadedImageRecord* (*)(const char* path);
void SetImageRecordLoader(tImageRecordLoader loader);

// Opens an image file or movie as a record: the program's DEEP animations directly, anything else through the
// installed loader. Null when no reader accepts the file.
cLoadedImageRecord* LoadImageRecord(const char* path);

// A record of the clip's frames from its first to its last, each composed with the clip's background, at the
// clip's size and pixel aspect and its document's frame rate. Null without a clip or for a clip of no pixels. The
// clip must outlive the record.
cLoadedImageRecord* MakeClipImageRecord(cMultiProject* clip);

// Frees the record through its own release operation; null does nothing.
void ReleaseImageRecord(cLoadedImageRecord* record);
