/*
 * Writes images, animations and clips as layered documents. The save methods wrap one writer
 * function each in a lambda and hand it to WritePsdSafely, which runs it on a temporary path and
 * commits only on success.
 */
#include <functional>

#include "formats/codecs/psd_writer.h"
#include "formats/codecs/safe_save_file.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/psd_saver.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kTextPsdCannotCreate = 2364;

// Writes the document to a new file beside the output path, which replaces the old file only when complete.
bool WritePsdSafely(const cWString& target, const std::function<int32_t(const char*)>& write) {
    // An empty path fails silently; only a file that cannot be opened brings up the warning.
    if (target.IsEmpty())
        return false;
    cSafeSaveFile file;
    if (!file.Open(cFilePath(target))) {
        nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTextPsdCannotCreate) +
                                                      u"\n" + target);
        return false;
    }
    // A negative result means failure, and discarding then leaves the earlier file at the target
    // untouched.
    if (write(file.TemporaryPath().c_str()) < 0) {
        file.Discard();
        return false;
    }
    return file.Commit();
}

} // namespace

bool cSaverPS::SaveAnimation(cMovieSource* source) {
    // The null test comes first because the lambda dereferences the source.
    return source != nullptr &&
           WritePsdSafely(mOutputPath, [&](const char* path) { return WritePSDAnimation(path, *source); });
}

bool cSaverPS::SaveImage(cRGBABlock& image, double pixelAspect) {
    (void)pixelAspect;
    return WritePsdSafely(mOutputPath, [&](const char* path) { return WritePSDImage(path, image); });
}

bool cSaverPS::SaveClip(cMultiProject& clip, int32_t frame) {
    return WritePsdSafely(mOutputPath, [&](const char* path) { return WritePSDClipAtFrame(path, clip, frame); });
}

bool cSaverPS::SaveProject(cMultiProject& clip) {
    return WritePsdSafely(mOutputPath, [&](const char* path) { return WritePSDClipDrawings(path, clip); });
}

bool cSaverPS::ConvertImage(cRGBABlock& image) {
    (void)image;
    // Reports success and leaves the pixels as they are.
    return true;
}

// Uses the caller's path, not a saver's mOutputPath, so no saver object is needed.
int32_t SavePSDClipAtFrame(const cFilePath& path, cMultiProject& clip, int32_t frame) {
    return WritePsdSafely(path.GetText(),
                          [&](const char* temporary) { return WritePSDClipAtFrame(temporary, clip, frame); })
               ? 0
               : -1;
}
