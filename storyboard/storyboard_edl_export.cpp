/*
 * Runs the storyboard's edit decision list export and keeps its settings in the document. The
 * settings are read into a cStoryboardEdlSettings, handed from there to a cEDLExport for the run,
 * and written back to the document once the run has returned 0. The plain run reports through its
 * result, target and wrote; the shown run puts a folder check before it and an info bar line after
 * it. The three actions do nothing without a current storyboard and otherwise hand over to a
 * dialog object that lives as long as the call.
 */
#include "storyboard/storyboard_edl_export.h"

#include <algorithm>
#include <memory>

#include "document/document.h"
#include "document/shot.h"
#include "formats/edl_export.h"
#include "formats/savers/file_format_saver.h"
#include "formats/savers/saver_mode.h"
#include "formats/savers/saver_registry.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "storyboard/storyboard_export_settings.h"

namespace {

// Localised texts.
constexpr uint32_t kTextEdlListIsFolder = 9580515;
constexpr uint32_t kTextEdlWritten = 9580590;
constexpr uint32_t kTextEdlNotWritten = 9580591;

// Documents store these names, so a changed spelling would make existing settings read as missing.
const cWString kEdlSection(u"EDLExport");
const cWString kEdlKeyFullRes(u"PathFileFullRes");
const cWString kEdlKeyLowRes(u"PathFileLowRes");
const cWString kEdlKeyWidthLowRes(u"WidthLowRes");
const cWString kEdlKeyFrameRateLowRes(u"FrameRateLowRes");
const cWString kEdlKeyCopyAudio(u"CopyAudioFiles");
const cWString kEdlKeySaver(u"SaverInfo");

// A stored list path, the document's own path when none is stored, or the documents folder joined with the
// document's title for a document that has no file; the extension "edl" unless the path names a folder.
cFilePath EdlListPath(cStoryboard& document, const cWString& key) {
    // GetString falls back to the document's own path, so a project board.crv without a stored
    // list gives board.edl once the extension is set below.
    const cConfigFile& stored = document.GetSettings();
    cFilePath path(stored.GetString(kEdlSection, key, document.GetPath().GetText()));
    if (path.GetComponentCount() == 0) {
        path = cFilePath(kSpecialFolderDocuments);
        path.AppendComponent(document.GetTitle().ToFileNameSafe());
    }
    // A folder keeps its name as it is, so that the IsDirectory check in RunEdlExportShown can
    // still recognise and refuse it.
    if (!path.IsDirectory())
        path.SetExtensionName(cWString(u"edl"));
    return path;
}

void ShowEdlInfo(uint32_t text, const cFilePath& path) {
    if (const auto set = nBase::nUserInteraction::GetMainWindowHooks().setInfoBarText; set != nullptr)
        set(nBase::nUserInteraction::LocalizedText(text) + path.GetText(), cWString(), false);
}

// The media file of the document's current clip in the folder of the list.
cFilePath EdlCurrentMedia(cStoryboard& document, cEDLExport& exporter) {
    cStoryboard::cDrawing* current = document.GetCurrentDrawing();
    if (current == nullptr || current->mShot == nullptr)
        return cFilePath();
    // The folder comes from the exporter, so SetPath must have run before; RunEdlExport calls it
    // first.
    cFilePath media = exporter.GetPath().GetParent();
    media.AppendComponent(exporter.GetMediaFileName(document.GetShotIndex(current->mShot),
                                                    current->mShot->GetDrawingIndex(current), false));
    return media;
}

} // namespace

std::vector<cSaverInfo*> ListEdlMediaSavers() {
    std::vector<cSaverInfo*> rows;
    for (cSaverInfo* row : GetSaverInfoList()) {
        // A saver is made for the row just to read its options and is deleted at the end of the
        // pass. The result holds the registry's own row pointers, which LoadEdlSettings and
        // SaveEdlSettings compare.
        std::unique_ptr<cFileFormatSaver> saver(row->CreateSaver());
        if (saver && saver->GetOptions() != nullptr && (saver->GetOptions()->GetSpecialUsage() & 1) != 0)
            rows.push_back(row);
    }
    return rows;
}

void LoadEdlSettings(cStoryboard& document, cStoryboardEdlSettings& settings) {
    const cConfigFile& stored = document.GetSettings();
    settings.fullResPath = EdlListPath(document, kEdlKeyFullRes);
    settings.lowResPath = EdlListPath(document, kEdlKeyLowRes);
    const cStoryboardCamera& camera = document.GetCamera();
    // The width is stored but the height is not: it is worked out again on every load. With a 640
    // by 480 camera a stored width of 320 gives 320 * 480 / 640 = 240; the fraction is cut off and
    // the result is at least 1.
    settings.lowResWidth = stored.GetInt(kEdlSection, kEdlKeyWidthLowRes, camera.width);
    // The height keeps the camera's proportions.
    settings.lowResHeight =
        camera.width > 0 ? std::max(1, int32_t(double(settings.lowResWidth * camera.height) / camera.width)) : 1;
    settings.lowResFrameRate = stored.GetDouble(kEdlSection, kEdlKeyFrameRateLowRes, camera.frameRate);
    settings.copyAudio = stored.GetBool(kEdlSection, kEdlKeyCopyAudio, false);
    const std::vector<cSaverInfo*> savers = ListEdlMediaSavers();
    // -1 stands for no stored saver; the test for id >= 0 keeps it from matching a row.
    const int32_t id = stored.GetInt(kEdlSection, kEdlKeySaver, -1);
    settings.saver = nullptr;
    for (cSaverInfo* row : savers)
        if (id >= 0 && row->mId == id)
            settings.saver = row;
    if (settings.saver == nullptr && !savers.empty())
        settings.saver = savers.front();
}

void SaveEdlSettings(cStoryboard& document, const cStoryboardEdlSettings& settings) {
    cConfigFile& stored = document.GetSettings();
    stored.SetString(kEdlSection, kEdlKeyFullRes, settings.fullResPath.GetText());
    stored.SetString(kEdlSection, kEdlKeyLowRes, settings.lowResPath.GetText());
    stored.SetInt(kEdlSection, kEdlKeyWidthLowRes, settings.lowResWidth);
    stored.SetDouble(kEdlSection, kEdlKeyFrameRateLowRes, settings.lowResFrameRate);
    stored.SetBool(kEdlSection, kEdlKeyCopyAudio, settings.copyAudio);
    const std::vector<cSaverInfo*> savers = ListEdlMediaSavers();
    // Without a chosen saver the first offered one is stored, the same choice LoadEdlSettings
    // makes.
    cSaverInfo* saver = settings.saver != nullptr ? settings.saver : (savers.empty() ? nullptr : savers.front());
    if (saver != nullptr && std::find(savers.begin(), savers.end(), saver) != savers.end())
        stored.SetInt(kEdlSection, kEdlKeySaver, saver->mId);
}

bool HasEdlSettings(cStoryboard& document, bool lowRes) {
    const cConfigFile& stored = document.GetSettings();
    // Width and frame rate are not asked for, because LoadEdlSettings can take both from the
    // camera.
    return stored.HasKey(kEdlSection, lowRes ? kEdlKeyLowRes : kEdlKeyFullRes) &&
           stored.HasKey(kEdlSection, kEdlKeySaver) && stored.HasKey(kEdlSection, kEdlKeyCopyAudio);
}

int32_t RunEdlExport(cStoryboard& document, cStoryboardEdlSettings& settings, bool lowRes, int32_t mode,
                     cFilePath* target, bool* wrote) {
    cEDLExport exporter(&document);
    exporter.SetPath(lowRes ? settings.lowResPath : settings.fullResPath);
    exporter.SetMediaSaver(settings.saver);
    exporter.SetCopyAudio(settings.copyAudio ? 1 : 0);
    const cStoryboardCamera& camera = document.GetCamera();
    if (lowRes) {
        exporter.SetSize(settings.lowResWidth, settings.lowResHeight);
        exporter.SetFrameRate(settings.lowResFrameRate);
    } else {
        exporter.SetSize(camera.width, camera.height);
        exporter.SetFrameRate(camera.frameRate);
    }
    // The target is filled before anything is built, so the caller has a name to show even when
    // the run fails.
    if (target != nullptr)
        *target = mode == 1 ? EdlCurrentMedia(document, exporter) : exporter.GetPath();
    int32_t result = exporter.BuildEDL();
    if (result == 0)
        result = exporter.Export(mode);
    // A failed run leaves the stored settings as they were.
    if (result == 0)
        SaveEdlSettings(document, settings);
    // In mode 1 Export can return 0 without having rendered the clip, for example a hidden one, so
    // the rendered count decides as well.
    if (wrote != nullptr)
        *wrote = result == 0 && (mode != 1 || exporter.GetRenderedCount() > 0);
    return result;
}

int32_t RunEdlExportShown(cStoryboard& document, cStoryboardEdlSettings& settings, bool lowRes, int32_t mode) {
    const cFilePath& list = lowRes ? settings.lowResPath : settings.fullResPath;
    if (list.IsDirectory()) {
        nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTextEdlListIsFolder));
        return FourCC("nofi");
    }
    cFilePath target;
    bool wrote = false;
    const int32_t result = RunEdlExport(document, settings, lowRes, mode, &target, &wrote);
    // A result of 0 can still come with the "not written" text, since wrote and not the result
    // picks it.
    ShowEdlInfo(wrote ? kTextEdlWritten : kTextEdlNotWritten, target);
    return result;
}

void StoryboardExportEdl() {
    if (GetCurrentStoryboard() == nullptr)
        return;
    cPanelStoryboardExport panel;
    panel.OpenEdl();
}

void StoryboardReExportEdlFullRes() {
    if (GetCurrentStoryboard() == nullptr)
        return;
    cPanelStoryboardExport panel;
    panel.ReExportEdl(false);
}

void StoryboardReExportEdlLowRes() {
    if (GetCurrentStoryboard() == nullptr)
        return;
    cPanelStoryboardExport panel;
    panel.ReExportEdl(true);
}
