#include "formats/clip_structure_export.h"

#include <memory>
#include <vector>

#include "formats/numbered_file_sequence.h"
#include "formats/savers/builtin_savers.h"
#include "formats/savers/saver_support.h"
#include "foundation/not_available.h"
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

bool ReportClipStructureNotAvailable(const char16_t* name) {
    ShowNotAvailableYet(cWString(name));
    return false;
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

bool ExportClipCSV(cMultiProject&, const cWString&, bool, bool, const cWString&) {
    return ReportClipStructureNotAvailable(u"CSV exposure sheet");
}

bool ExportClipFlix(cMultiProject&, const cWString&, int32_t, const cWString&, const cWString&, bool, const cWString&) {
    return ReportClipStructureNotAvailable(u"Flix");
}

bool ExportClipFlixRange(cMultiProject&, const cWString&, int32_t, int32_t, const cWString&, const cWString&, bool,
                         const cWString&) {
    return ReportClipStructureNotAvailable(u"Flix");
}

bool ExportClipAfterEffects(cMultiProject&, const cWString&, int32_t, bool, bool, const cWString&, const cWString&,
                            const cWStringList&) {
    return ReportClipStructureNotAvailable(u"AfterEffects");
}

bool ExportClipSpriteSheet(cMultiProject&, const cWString&, int32_t, int32_t) {
    return ReportClipStructureNotAvailable(u"Sprite sheet");
}
