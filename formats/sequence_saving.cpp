#include "formats/sequence_saving.h"

#include <functional>
#include <memory>
#include <new>

#include "document/frame_composition.h"
#include "document/multi_project.h"
#include "formats/image_files.h"
#include "formats/numbered_file_sequence.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

// The titles of the progress of a sequence and of a single frame.
constexpr uint32_t kTextSavingSequence = 2930;
constexpr uint32_t kTextSavingFrame = 2931;

struct cSequenceDeleter {
    void operator()(cNumberedFileSequence* sequence) const { FreeNumberedFileSequence(sequence); }
};

struct cProgress {
    nBase::nUserInteraction::cProgressBarInterface* bar = nullptr;
    cProgress(uint32_t title, int32_t total) {
        if (nBase::nUserInteraction::CreateProgressBar(bar) != nullptr) {
            bar->SetTitle(nBase::nUserInteraction::LocalizedText(title));
            bar->SetTotal(total);
            bar->Show();
        }
    }
    ~cProgress() {
        if (bar != nullptr)
            bar->Hide();
        delete bar;
    }
    // True when the user asked to stop.
    bool Set(int32_t position) { return bar != nullptr && bar->SetPosition(position); }
};

// Writes pictures 0 to count - 1 through the current save format: one picture to the path itself, more as a
// numbered sequence named from the path.
bool SaveFrames(const cFilePath& path, int32_t width, int32_t height, int32_t count,
                const std::function<bool(int32_t, cRGBABlock&)>& frame) {
    const cImageFormatWriter* writer = FindImageFormatWriter(GetSaveFormat());
    if (writer == nullptr || writer->save == nullptr || path.GetComponentCount() == 0 || count < 1)
        return false;
    cRGBABlock image(width, height);
    if (!image.HasPixels())
        return false;

    if (count == 1) {
        cProgress progress(kTextSavingFrame, 1);
        cFilePath target(path);
        return frame(0, image) && SaveImageInCurrentFormat(target, image) == 0;
    }

    // The numbering comes from the path with the format's extension, so that "shot.png" saved as BMP gives
    // shot00000.bmp, shot00001.bmp ...
    cFilePath named(path);
    ApplySaveExtension(named);
    std::unique_ptr<cNumberedFileSequence, cSequenceDeleter> sequence(
        ParseNumberedFileName(named.GetNarrowText(), true));
    if (sequence == nullptr)
        return false;
    cProgress progress(kTextSavingSequence, count + 1);
    char name[kNumberedFileNameCapacity];
    for (int32_t i = 0; i < count; ++i) {
        if (!frame(i, image))
            return false;
        sequence->FormatName(sequence->mFirst + i, name);
        cFilePath target(MultiByteToWString(name, 0));
        if (SaveImageInCurrentFormat(target, image) != 0 || progress.Set(i + 1))
            return false;
    }
    return true;
}

// Writes source frames first to last of the clip (0 = the clip's first frame).
bool SaveClipFrames(cMultiProject* clip, const cFilePath& path, int32_t first, int32_t last) {
    if (clip == nullptr)
        return false;
    const int32_t clipFirst = clip->GetFirstFrame();
    const int32_t frames = clip->GetLastFrame() - clipFirst + 1;
    if (first < 0 || last < first || last >= frames)
        return false;
    const cImageFormatWriter* writer = FindImageFormatWriter(GetSaveFormat());
    if (writer == nullptr || writer->save == nullptr || path.GetComponentCount() == 0)
        return false;
    cMultiProject::SaveImageForUndo(clip);
    return SaveFrames(path, clip->mWidth, clip->mHeight, last - first + 1, [&](int32_t i, cRGBABlock& image) {
        return ComposeProjectFrame(image, clip, clipFirst + first + i, kComposeWithBackground) == 1;
    });
}

} // namespace

bool SaveClipSequence(const cFilePath& path) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return false;
    return SaveClipFrames(clip, path, 0, clip->GetLastFrame() - clip->GetFirstFrame());
}

bool SaveClipSequenceRange(const cFilePath& path, int32_t first, int32_t last) {
    return SaveClipFrames(GetCurrentProject(), path, first, last);
}

bool SaveImageSequence(const cFilePath& path, int32_t width, int32_t height, int32_t count,
                       const std::function<bool(int32_t, cRGBABlock&)>& frame) {
    return SaveFrames(path, width, height, count, frame);
}
