#pragma once
// The edit decision list of a storyboard for an editing system: one video event per visible clip, played one after
// the other, and one audio event per sound track of the document and of the clips, written as a CMX 3600 list. Beside
// the list every clip is rendered into a media file by a movie saver and, on request, the sound files are copied, so
// that the editing system finds every file the list names.
//
// Use: construct on a document, SetPath, SetMediaSaver, SetCopyAudio, SetSize, SetFrameRate, then BuildEDL and,
// when that answers 0, Export. User-interface thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "document/document.h"
#include "formats/edl_file.h"
#include "foundation/file_path.h"
#include "foundation/wide_string.h"

class cFileFormatSaver;
class cSaverInfo;
namespace nSound {
class cTrack;
}

// One sound placed on the storyboard, in frames at the export's frame rate.
struct cEDLAudioEvent {
    nSound::cTrack* track = nullptr; // not owned
    int32_t sourceIn = 0;
    int32_t sourceOut = 0;
    int32_t recordIn = 0;
    int32_t recordOut = 0;
};

class cEDLExport {
public:
    // The media size, rate, field order and pixel aspect ratio start as the document camera's.
    explicit cEDLExport(cStoryboard* document);
    virtual ~cEDLExport();
    cEDLExport(const cEDLExport&) = delete;
    cEDLExport& operator=(const cEDLExport&) = delete;

    // The list file; its extension becomes "edl".
    void SetPath(const cFilePath& path);
    // The media saver row: kept only when its saver is offered for storyboard movies (options' SpecialUsage bit 0),
    // else the export has no media saver.
    void SetMediaSaver(cSaverInfo* row);
    void SetCopyAudio(int32_t copy) { mCopyAudio = copy; }
    void SetSize(int32_t width, int32_t height) {
        mWidth = width;
        mHeight = height;
    }
    void SetFrameRate(double rate) { mFrameRate = rate; }

    // Fills the list: ' req' (nothing added) without document, path or media saver; else 0.
    int32_t BuildEDL();
    // Mode 0 writes the list, renders every visible clip and copies the sound files when asked; mode 1 renders only
    // the document's current clip (and copies its sound), leaving the list file as it is. 0; 'save' without a usable
    // media saver; 'stop' when the user stopped a gauge; in mode 0 the file layer's code when the list cannot be
    // written (reported to the user; nothing is rendered then).
    int32_t Export(int32_t mode);

    // The media file name of the clip at shotIndex / drawingIndex (0-based): its name, made unique and safe for a
    // file name (reported with a warning when warn is set), else the list's name with the shot and clip numbers,
    // with the media format's extension.
    cWString GetMediaFileName(int32_t shotIndex, int32_t drawingIndex, bool warn);

    cEDLFileCMX3600& GetWriter() { return mWriter; }
    const cFilePath& GetPath() const { return mWriter.GetPath(); }
    cSaverInfo* GetMediaSaver() const { return mMediaSaver; }
    const std::vector<cEDLAudioEvent>& GetAudioEvents() const { return mAudioEvents; }
    // The media files the last Export rendered completely.
    int32_t GetRenderedCount() const { return mRendered; }

    // The time code of frame t at the rate: HH:MM:SS:FF, always with the hours (drop-frame numbering at 29.97).
    static cWString FormatEdlTimeCode(int32_t frame, double rate);

private:
    void WriteClipEvent(cStoryboard::cDrawing* drawing, int32_t shotIndex, int32_t drawingIndex, int32_t& event,
                        int32_t& recordPosition);
    void CollectAudioEvents();
    void WriteAudioEvents(int32_t firstEvent);
    int32_t RenderMedia(int32_t mode);
    int32_t CopyAudioFiles(int32_t mode);
    cFilePath GetListFolder() const;
    // Whether the clip takes part: it has a content and is not hidden.
    static bool IsExported(const cStoryboard::cDrawing* drawing);

    cStoryboard* mDocument;
    cEDLFileCMX3600 mWriter;
    cSaverInfo* mMediaSaver = nullptr;
    int32_t mCopyAudio = 0;
    int32_t mWidth;
    int32_t mHeight;
    double mFrameRate;
    int32_t mFieldOrder;
    double mPixelAspectRatio;
    std::vector<cEDLAudioEvent> mAudioEvents;
    int32_t mRendered = 0;
};

// The channel (0 to 3) an audio event starting at recordIn goes to, given the channels' end times: among the free
// channels (end at most recordIn) the one with the smallest gap, else the one that ends first; the first wins ties.
int32_t PickAudioChannel(const int32_t (&ends)[4], int32_t recordIn);
