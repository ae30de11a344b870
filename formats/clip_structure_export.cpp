#include "formats/clip_structure_export.h"

#include <memory>
#include <vector>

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

struct cClipStructureSequenceDeleter {
    void operator()(cNumberedFileSequence* sequence) const { FreeNumberedFileSequence(sequence); }
};

// Runs one save of the layered Photoshop saver with its extension given to the path.
template <typename tSave> bool SaveLayeredPSD(const cWString& path, tSave save) {
    cSaverPS saver;
    saver.SetOutputPath(path);
    return saver.BeginSave() && save(saver) && saver.EndSave();
}

} // namespace

bool ExportClipLayeredPSD(cMultiProject& clip, const cWString& path) {
    return SaveLayeredPSD(path, [&](cSaverPS& saver) { return saver.SaveProject(clip); });
}

bool ExportClipLayeredPSDFrame(cMultiProject& clip, const cWString& path, int32_t frame) {
    return SaveLayeredPSD(path, [&](cSaverPS& saver) { return saver.SaveClip(clip, frame); });
}

bool ExportClipLayeredPSDRange(cMultiProject& clip, const cWString& path, int32_t first, int32_t last) {
    if (last < first)
        return false;
    if (first == last)
        return ExportClipLayeredPSDFrame(clip, path, first);
    cSaverPS namer;
    namer.SetOutputPath(path);
    const cNarrowText narrow(namer.GetOutputPath());
    std::unique_ptr<cNumberedFileSequence, cClipStructureSequenceDeleter> names(
        ParseNumberedFileName(narrow.Data(), true));
    if (!names)
        return false;
    cSaverGauge gauge(kTextClipStructureSaving, last - first + 1);
    std::vector<char> name(kNumberedFileNameCapacity);
    for (int32_t frame = first; frame <= last; ++frame) {
        names->FormatName(names->mFirst + frame - first, name.data());
        if (!ExportClipLayeredPSDFrame(clip, MultiByteToWString(name.data(), 0), frame))
            return false;
        if (gauge.Set(frame - first + 1))
            break;
    }
    return true;
}

bool ExportClipCSV(cMultiProject& clip, const cWString& path, bool allImages, bool csvOnly,
                   const cWString& exposureLabel) {
    cSaverCSV saver;
    saver.SetOutputPath(path);
    saver.SetAllImages(allImages);
    saver.SetCsvOnly(csvOnly);
    saver.SetExposureLabel(exposureLabel);
    return saver.BeginSave() && saver.SaveProject(clip) && saver.EndSave();
}

bool ExportClipFlix(cMultiProject& clip, const cWString& path, int32_t frame, const cWString& parametersImport,
                    const cWString& parametersFile, bool send, const cWString& documentPath) {
    cSaverFlix saver;
    saver.SetOutputPath(path);
    saver.SetSourceProject(cFilePath(documentPath));
    saver.SetParameterTexts(parametersImport, parametersFile);
    if (!saver.BeginSave() || !saver.SaveClip(clip, frame) || !saver.EndSave())
        return false;
    if (send)
        SendToFlix(saver.GetOutputPath());
    return true;
}

bool ExportClipFlixRange(cMultiProject& clip, const cWString& path, int32_t first, int32_t last,
                         const cWString& parametersImport, const cWString& parametersFile, bool send,
                         const cWString& documentPath) {
    if (first == last)
        return ExportClipFlix(clip, path, first, parametersImport, parametersFile, send, documentPath);
    cSaverFlix saver;
    saver.SetOutputPath(path);
    saver.SetSourceProject(cFilePath(documentPath));
    saver.SetParameterTexts(parametersImport, parametersFile);
    saver.SetFrameRange(first, last);
    if (!saver.BeginSave() || !saver.SaveProject(clip) || !saver.EndSave())
        return false;
    if (send)
        SendToFlix(saver.GetOutputPath());
    return true;
}

bool ExportClipAfterEffects(cMultiProject& clip, const cWString& path, int32_t saverId, bool blendBackground,
                            bool onlyVisibleLayers, const cWString& folderPattern, const cWString& filePattern,
                            const cWStringList& excludedNames) {
    cSaverAE saver;
    saver.SetOutputPath(path);
    saver.SetImageSaver(saverId);
    saver.SetBackground(blendBackground ? 1 : 0);
    saver.SetOnlyVisibleLayers(onlyVisibleLayers ? 1 : 0);
    saver.SetFolderPattern(folderPattern);
    saver.SetFilePattern(filePattern);
    saver.SetExcludedNames(excludedNames);
    return saver.BeginSave() && saver.SaveProject(clip) && saver.EndSave();
}

bool ExportClipSpriteSheet(cMultiProject& clip, const cWString& path, int32_t layout, int32_t spacing) {
    cSaverSpriteGenerator saver;
    saver.SetOutputPath(path);
    saver.SetLayout(layout < 0 ? cSaverSpriteGenerator::kLayoutRectangle : uint32_t(layout));
    saver.SetSpacing(spacing);
    return saver.BeginSave() && saver.SaveProject(clip) && saver.EndSave();
}
