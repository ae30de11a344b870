/*
 * Turns each export request into one saver object: the function creates the saver, sets its path
 * and options, and runs it through a shared begin, save and end sequence. All settings are made
 * before that sequence starts. Frame ranges are first put in order and clipped to the clip, and a
 * range that shrinks to one frame takes the single-frame route. The functions return true only
 * when every step of the save succeeded.
 */
#include "formats/clip_structure_export.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "document/multi_project.h"
#include "formats/clip_file.h"
#include "formats/numbered_file_sequence.h"
#include "formats/savers/ae_saver.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/csv_saver.h"
#include "formats/savers/flix_saver.h"
#include "formats/savers/saver_support.h"
#include "formats/savers/sprite_saver.h"
#include "foundation/file_path.h"
#include "foundation/wide_string_list.h"

namespace {

// The title of the progress of a multi-file save.
constexpr uint32_t kTextClipStructureSaving = 2930;

// Lets unique_ptr release the parsed sequence through its own free function on every way out of
// the range export.
struct cClipStructureSequenceDeleter {
    void operator()(cNumberedFileSequence* sequence) const { FreeNumberedFileSequence(sequence); }
};

// One save of a saver to the path it was given.
template <typename tSaver, typename tSave> bool RunClipStructureSave(tSaver& saver, tSave save) {
    // The steps stop at the first failure: when BeginSave fails nothing is saved, and when the
    // save fails EndSave is not called. A saver therefore cannot count on EndSave to tidy up after
    // an error.
    return saver.BeginSave() && save(saver) && saver.EndSave();
}

// The Flix saver set up with the source project and the parameter texts.
void SetUpFlix(cSaverFlix& saver, const cFilePath& path, const cWString& parametersImport,
               const cWString& parametersFile, const cFilePath& sourceProject) {
    saver.SetOutputPath(path.GetText());
    saver.SetSourceProject(sourceProject);
    saver.SetParameterTexts(parametersImport, parametersFile);
}

// A range of frames in order, clipped to the clip's frames: each frame written is one the clip holds, and a range
// named from outside cannot set a file a frame going for billions of frames.
void OrderAndClipRange(const cMultiProject& clip, int32_t& first, int32_t& last) {
    // For a clip with frames 0 to 99, a request for 150 to 20 becomes 20 to 150 and then 20 to 99.
    // A range wholly outside, such as 200 to 300, collapses to 99 to 99, so one frame is still
    // exported.
    if (last < first)
        std::swap(first, last);
    const int32_t low = clip.GetFirstFrame();
    // Raised to at least low because std::clamp is undefined when its upper bound lies below the
    // lower one.
    const int32_t high = std::max(clip.GetLastFrame(), low);
    first = std::clamp(first, low, high);
    last = std::clamp(last, low, high);
}

} // namespace

bool ExportAfterEffects(cMultiProject& clip, const cFilePath& path, int32_t fileFormat, bool background,
                        bool onlyVisibleLayers, const cWString& patternFolder, const cWString& patternFile,
                        const cWStringList& excludedNames) {
    cSaverAE saver;
    saver.SetOutputPath(path.GetText());
    saver.SetImageSaver(fileFormat);
    saver.SetBackground(background ? 1 : 0);
    saver.SetOnlyVisibleLayers(onlyVisibleLayers ? 1 : 0);
    saver.SetFolderPattern(patternFolder);
    saver.SetFilePattern(patternFile);
    saver.SetExcludedNames(excludedNames);
    // Capturing by reference is fine here, as the lambda runs before this function returns.
    return RunClipStructureSave(saver, [&](cSaverAE& s) { return s.SaveProject(clip); });
}

bool ExportExposureSheet(cMultiProject& clip, const cFilePath& path, bool allImages, bool csvOnly,
                         const cWString& exposureLabel) {
    cSaverCSV saver;
    saver.SetOutputPath(path.GetText());
    saver.SetAllImages(allImages);
    saver.SetCsvOnly(csvOnly);
    saver.SetExposureLabel(exposureLabel);
    return RunClipStructureSave(saver, [&](cSaverCSV& s) { return s.SaveProject(clip); });
}

bool ExportFlixShot(cMultiProject& clip, const cFilePath& path, int32_t shot, const cWString& parametersImport,
                    const cWString& parametersFile, bool send, const cFilePath& sourceProject) {
    cSaverFlix saver;
    // The shot number goes to the saver as given; only the range export clips its frames first.
    SetUpFlix(saver, path, parametersImport, parametersFile, sourceProject);
    if (!RunClipStructureSave(saver, [&](cSaverFlix& s) { return s.SaveClip(clip, shot); }))
        return false;
    // Reached only after a complete save, and with the path asked from the saver instead of the
    // caller's. The return value tells of the save, not of the sending.
    if (send)
        SendToFlix(saver.GetOutputPath());
    return true;
}

bool ExportFlixRange(cMultiProject& clip, const cFilePath& path, int32_t first, int32_t last,
                     const cWString& parametersImport, const cWString& parametersFile, bool send,
                     const cFilePath& sourceProject) {
    OrderAndClipRange(clip, first, last);
    // Tested after clipping, so a longer request that shrinks to one frame also goes this way.
    if (first == last)
        return ExportFlixShot(clip, path, first, parametersImport, parametersFile, send, sourceProject);
    cSaverFlix saver;
    SetUpFlix(saver, path, parametersImport, parametersFile, sourceProject);
    // Has to be set before the save starts, because SaveProject is given only the clip.
    saver.SetFrameRange(first, last);
    if (!RunClipStructureSave(saver, [&](cSaverFlix& s) { return s.SaveProject(clip); }))
        return false;
    if (send)
        SendToFlix(saver.GetOutputPath());
    return true;
}

bool ExportLayeredPsd(cMultiProject& clip, const cFilePath& path) {
    cSaverPS saver;
    saver.SetOutputPath(path.GetText());
    return RunClipStructureSave(saver, [&](cSaverPS& s) { return s.SaveProject(clip); });
}

bool ExportLayeredPsdFrame(cMultiProject& clip, const cFilePath& path, int32_t frame) {
    cSaverPS saver;
    saver.SetOutputPath(path.GetText());
    return RunClipStructureSave(saver, [&](cSaverPS& s) { return s.SaveClip(clip, frame); });
}

bool ExportLayeredPsdRange(cMultiProject& clip, const cFilePath& path, int32_t first, int32_t last) {
    OrderAndClipRange(clip, first, last);
    if (first == last)
        return ExportLayeredPsdFrame(clip, path, first);
    // One saver for every frame; the numbering comes from the path with the saver's extension.
    cSaverPS saver;
    // Set first so that GetOutputPath below returns the name from which the numbering is parsed.
    saver.SetOutputPath(path.GetText());
    const cNarrowText narrow(saver.GetOutputPath());
    std::unique_ptr<cNumberedFileSequence, cClipStructureSequenceDeleter> names(
        ParseNumberedFileName(narrow.Data(), true));
    // A name that cannot be parsed ends the export before any file is begun.
    if (!names)
        return false;
    // The count is inclusive: frames 10 to 12 give 3 steps. Clipping has already bounded it.
    cSaverGauge gauge(kTextClipStructureSaving, last - first + 1);
    std::vector<char> name(kNumberedFileNameCapacity);
    bool saved = true;
    // File numbers and frame numbers advance together but start apart. With mFirst at 5 and frames
    // 10 to 12, files 5, 6 and 7 receive frames 10, 11 and 12. The first failed save ends the
    // loop.
    for (int32_t i = 0; saved && first + i <= last; ++i) {
        names->FormatName(names->mFirst + i, name.data());
        // The same saver is pointed at a new file in each round, which works because every round
        // runs its own begin and end.
        saver.SetOutputPath(MultiByteToWString(name.data(), 0));
        saved = RunClipStructureSave(saver, [&](cSaverPS& s) { return s.SaveClip(clip, first + i); });
        // A true result from the gauge ends the export with false. Files finished in earlier
        // rounds are not removed here.
        if (gauge.Set(i + 1))
            return false;
    }
    return saved;
}

bool ExportSpriteSheet(cMultiProject& clip, const cFilePath& path, int32_t layout, int32_t spacing) {
    cSaverSpriteGenerator saver;
    saver.SetOutputPath(path.GetText());
    // Any negative layout selects the rectangle; the test comes before the cast, which would turn
    // -1 into a huge unsigned value.
    saver.SetLayout(layout < 0 ? cSaverSpriteGenerator::kLayoutRectangle : uint32_t(layout));
    saver.SetSpacing(spacing);
    return RunClipStructureSave(saver, [&](cSaverSpriteGenerator& s) { return s.SaveProject(clip); });
}

bool SaveClipFileTo(cMultiProject& /*clip*/, const cFilePath& path) {
    // SaveClipFile takes no clip and writes the current one, so the caller's clip must be current
    // when this is called.
    return SaveClipFile(path);
}
