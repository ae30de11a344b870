/*
 * Holds frame numbers given by a script to a clip's range, finds clips of the current document,
 * turns script file names into paths and keeps the write-warning setting. Frame numbers go through
 * HoldCommandFrame, which ClipCommandFrame wraps to get a whole frame. File names become rooted
 * paths in MakeScriptFilePath; ResolveScriptFilePath tries that path first and the search folders
 * after it. The setting is one byte shared by its three functions, and only loading and setting it
 * touch the stored settings.
 */
#include "script/command_shared.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "foundation/system_folders.h"
#include "image/rgba_block.h"
#include "script/command_dispatcher.h"

namespace {

const char16_t kWriteFilePopupSection[] = u"Main";
const char16_t kWriteFilePopupKey[] = u"TolvexCanWriteFileDisplayPopup";

// Warning is on until the settings say otherwise: a script writing files is what the user may want to hear about.
uint8_t gWriteFilePopup = 1;

cFilePath Sub(const cFilePath& base, const char16_t* name) {
    cFilePath path(base);
    path.AppendComponent(cWString(name));
    return path;
}

void AddFolder(cFilePathList& folders, const cFilePath& folder) {
    if (folder.GetComponentCount() > 0)
        folders.AddUnique(folder);
}

void AddFolder(cFilePathList& folders, const cWString& folder) {
    if (!folder.IsEmpty())
        AddFolder(folders, cFilePath(folder));
}

} // namespace

bool HoldCommandFrame(const cMultiProject* clip, double& frame, int32_t framesPastEnd, int32_t framesBefore) {
    const int64_t first = clip != nullptr ? clip->GetFirstFrame() : 0;
    // A clip whose last frame lies before its first counts as its first frame alone, so low never
    // passes high.
    const int64_t last = std::max<int64_t>(first, clip != nullptr ? clip->GetLastFrame() : 0);
    // The 64-bit sums cannot overflow, and the cut to the int32 range lets a caller cast the held
    // frame. Negative margins count as 0. Frames 10 to 20 with 5 past the end and 2 before give 8
    // to 25.
    const int64_t low = std::max<int64_t>(first - std::max(framesBefore, 0), INT32_MIN);
    const int64_t high = std::min<int64_t>(last + std::max(framesPastEnd, 0), INT32_MAX);
    return HoldCommandNumber(frame, double(low), double(high));
}

int32_t ClipCommandFrame(const cMultiProject* clip, double frame, int32_t framesPastEnd) {
    // Infinities end here as well as NaN, so even positive infinity gives the first frame, not the
    // last.
    if (!HoldCommandFrame(clip, frame, framesPastEnd))
        return clip != nullptr ? clip->GetFirstFrame() : 0;
    // The cast drops the fraction towards zero: 7.9 gives 7. The bounds are whole, so the result
    // stays within them.
    return int32_t(frame);
}

cMultiProject* FindDocumentClipById(uint32_t id) {
    cStoryboard* document = GetCurrentStoryboard();
    if (!document)
        return nullptr;
    // Clips know their document; the program's clip list holds the clips of every open document.
    cMultiProject* clip = id == 0 ? GetCurrentProject() : FindProjectById(id);
    // The program's current clip may belong to another open document; the current document's own
    // choice then stands in.
    if (id == 0 && (!clip || clip->mDocument != document))
        clip = document->GetCurrentClip();
    return clip && clip->mDocument == document ? clip : nullptr;
}

// Adds to the list without emptying it, so folders the caller put there stay in front.
void GetScriptSearchFolders(cFilePathList& folders) {
    cConfigManager* manager = cConfigManager::Get();
    const cFilePath& install = manager->GetInstallFolder();
    AddFolder(folders, install);
    if (install.GetComponentCount() > 0)
        AddFolder(folders, Sub(install, u"data"));
    AddFolder(folders, manager->GetSetFolder());
    if (install.GetComponentCount() > 0)
        AddFolder(folders, Sub(install, u"plugins"));
    AddFolder(folders, GetDocumentsFolder());
    if (install.GetComponentCount() > 0) {
        AddFolder(folders, Sub(install, u"tolvex"));
        AddFolder(folders, Sub(install, u"element"));
    }
    AddFolder(folders, GetAppDataFolder());
    AddFolder(folders, GetTempFolder());
}

cFilePath MakeScriptFilePath(cWString text) {
    // Back slashes are turned before the test for a leading slash, so "\clips\a.png" counts as
    // rooted.
    text.ReplaceAll(u"\"", 1, u" ", 1);
    text.ReplaceAll(u"\\", 1, u"/", 1);
    if (text.IsEmpty() || text[0] == u'/')
        return cFilePath(text);
    // A path always counts from the root: a name written relative to where the program runs is put there here.
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (error || here.empty())
        return cFilePath();
    cFilePath path(MultiByteToWString(here.string().c_str(), 1));
    path.Append(text);
    return path;
}

cFilePath ResolveScriptFilePath(cWString text) {
    const cFilePath written = MakeScriptFilePath(text);
    if (written.GetComponentCount() == 0)
        return written;
    // Below a search folder ".." could climb out of it, so such a path goes back before any
    // lookup.
    for (int32_t i = 0; i < written.GetComponentCount(); ++i) {
        if (written.GetComponent(i) == u"..")
            return written;
    }
    if (written.Exists())
        return written;
    cFilePathList folders;
    GetScriptSearchFolders(folders);
    cFilePath located;
    // LocateIn answers 0 for a file it found.
    if (written.LocateIn(folders, located, true) == 0)
        return located;
    return written;
}

void LoadScriptWriteFilePopup() {
    // A missing key reads as "1", which keeps the warning on.
    const cWString value = GetConfigString(cWString(kWriteFilePopupSection), cWString(kWriteFilePopupKey), u"1");
    gWriteFilePopup = value.ToInt() != 0 ? 1 : 0;
}

void SetScriptWriteFilePopup(bool on) {
    gWriteFilePopup = on ? 1 : 0;
    SetConfigString(cWString(kWriteFilePopupSection), cWString(kWriteFilePopupKey), on ? u"1" : u"0");
}

bool GetScriptWriteFilePopup() {
    return gWriteFilePopup != 0;
}

cRGBAPixel PremultiplyPixel(const cRGBAPixel& pixel) {
    // Both shortcuts give what the formula below would.
    if (pixel.a == 0)
        return cRGBAPixel{0, 0, 0, 0};
    if (pixel.a == 255)
        return pixel;
    // Divides by 255 with rounding but without a division: colour 200 at alpha 128 gives t =
    // 25728, then (25728 + 100) >> 8 = 100.
    auto scale = [&pixel](uint8_t colour) {
        const int32_t t = int32_t(colour) * int32_t(pixel.a) + 128;
        return uint8_t((t + (t >> 8)) >> 8);
    };
    return cRGBAPixel{scale(pixel.b), scale(pixel.g), scale(pixel.r), pixel.a};
}
