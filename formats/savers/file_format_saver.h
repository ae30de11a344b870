#pragma once
#include <cstdint>

#include "foundation/wide_string.h"
// Concrete savers name their output with ReplaceExtension (a/b.tga -> a/b.png, a.b/c -> a.b/c.png).
#include "image/codec_helpers.h"

class cMask8Block;
class cMultiProject;
class cPalette;
class cRGBABlock;
class cSaverGauge;
class cSaverMode;
struct cMovieSource;
struct cNumberedFileSequence;

// Every file writer is a saver. A caller creates one by id through the registry (CreateSaver), gives it the output
// path, calls BeginSave, then SaveImage / SaveAnimation (or SaveImageWithMatte / SaveSequence when a matte applies,
// SaveProject / SaveClip on a project saver), EndSave only when that succeeded, and deletes it (which stores its
// options). All operations answer true for success; the bases show no message.
class cFileFormatSaver {
public:
    cFileFormatSaver() = default;
    virtual ~cFileFormatSaver();
    cFileFormatSaver(const cFileFormatSaver&) = delete;
    cFileFormatSaver& operator=(const cFileFormatSaver&) = delete;

    virtual const cWString& GetOutputPath();
    // The base stores the path unchanged; concrete savers store it with their own extension (ReplaceExtension).
    virtual void SetOutputPath(const cWString& path);
    virtual bool BeginSave() = 0;
    // SaveAnimation with the source; the matte is dropped.
    virtual bool SaveSequence(cMovieSource* source, cMask8Block* matte);
    // SaveImage with the image and ratio; the matte is dropped.
    virtual bool SaveImageWithMatte(cRGBABlock& image, double pixelAspect, cMask8Block* matte);
    virtual bool SaveAnimation(cMovieSource* source) = 0;
    virtual bool SaveImage(cRGBABlock& image, double pixelAspect) = 0;
    virtual bool EndSave() = 0;
    virtual bool SupportsSound();
    // Turns the image in place into what the options' Mode will store; true when it still carries transparency.
    virtual bool ConvertImage(cRGBABlock& image);
    // True when all frames go into one file.
    virtual bool IsMovie();
    // False for a format whose writer this program does not have yet: every save of it would fail.
    virtual bool HasWriter();

    // Sets the program-wide alpha save mode from the options; called by savers before they encode.
    void SyncAlphaSaveMode();
    cSaverMode* GetOptions() const { return mOptions; }

protected:
    cWString mOutputPath;
    // The class's shared record; not owned.
    cSaverMode* mOptions = nullptr;
};

// Whether a gauge of a save reported a stop (asked at the window, or by a quit signal) since ClearSaverStop: a save
// that failed after that was stopped, whatever the saver (a movie, a sequence), and what it wrote before stays.
void ClearSaverStop();
bool WasSaverStopped();

// Savers of formats that hold one image per file: a source of several frames is written as numbered files named
// from the output path, one work image for all frames.
class cFileFormatSaverStill : public cFileFormatSaver {
public:
    bool SaveSequence(cMovieSource* source, cMask8Block* matte) override;
    bool SaveAnimation(cMovieSource* source) override;
    bool SupportsSound() override;
    bool IsMovie() override;
    // Writes a reduced image with its colour table; false unless the format stores palettes.
    virtual bool SavePalettedImage(cPalette& palette);

    // Writes one image to the given path without changing the saver's members, so that the frames of a sequence
    // can be written by the worker pool; only savers that answer true in CanWriteConcurrently are called that way.
    // The alpha save mode is set (SyncAlphaSaveMode) before. The base answers false.
    virtual bool CanWriteConcurrently();
    virtual bool WriteImageTo(const cWString& path, cRGBABlock& image);

    int32_t GetFrameCount() const { return mFrameCount; }
    // After a failed SaveSequence: the frame that failed.
    int32_t GetFrameIndex() const { return mFrameIndex; }
    // After a failed SaveSequence: whether the user stopped it, and the file of the frame that failed (empty when
    // the frame could not be rendered or the path could not be numbered).
    bool WasCancelled() const { return mCancelled; }
    const cWString& GetFailedPath() const { return mFailedPath; }

protected:
    int32_t mFrameCount = 0;
    int32_t mFrameIndex = 0;
    bool mCancelled = false;
    cWString mFailedPath;
    // True while SaveSequence hands its own rendered frames to SaveImage and WriteImageTo: each is rendered again
    // before it is used once more, so a writer may change it in place instead of working on a copy. False for an
    // image a caller hands in, which keeps its pixels.
    bool mFramesAreScratch = false;

private:
    bool SaveFramesConcurrently(cMovieSource& source, const cNumberedFileSequence& sequence, cSaverGauge& gauge);
    // The path as this saver's SetOutputPath names it.
    cWString ReplaceExtensionOf(const cWString& path);
};

// Savers that export a whole clip.
class cFileFormatSaverProject : public cFileFormatSaver {
public:
    virtual bool SaveClip(cMultiProject& clip, int32_t frame) = 0;
    // Frame 0 alone to the output path; more frames each to its numbered path.
    virtual bool SaveProject(cMultiProject& clip);
};
