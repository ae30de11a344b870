#pragma once
// The storyboard's edit decision list export: the settings the document keeps in its section "EDLExport" (list
// paths, low-resolution size and rate, sound copying, media saver), which the export dialog (cPanelStoryboardExport)
// holds and edits on its EDL tab, one export run over cEDLExport, and the bodies of the three list actions. A
// document without settings starts from the list beside the project file, at the camera's size and rate, its clips
// rendered by the first saver offered for clip media. The info bar names the file written.
#include <cstdint>
#include <vector>

#include "foundation/file_path.h"

class cSaverInfo;
class cStoryboard;

struct cStoryboardEdlSettings {
    cFilePath fullResPath;
    cFilePath lowResPath;
    int32_t lowResWidth = 0;
    int32_t lowResHeight = 0;
    double lowResFrameRate = 0.0;
    bool copyAudio = false;
    cSaverInfo* saver = nullptr; // a row of ListEdlMediaSavers, null when none is offered
};

// The saver registry's rows whose savers render storyboard movies (options' SpecialUsage bit 0), in registry order.
std::vector<cSaverInfo*> ListEdlMediaSavers();

// Reads the settings from the document's section "EDLExport"; missing keys take their defaults.
void LoadEdlSettings(cStoryboard& document, cStoryboardEdlSettings& settings);
// Writes every key of the section; the saver only when it is one of the offered savers.
void SaveEdlSettings(cStoryboard& document, const cStoryboardEdlSettings& settings);
// Whether the section holds the list path of the resolution (full or low), "SaverInfo" and "CopyAudioFiles".
bool HasEdlSettings(cStoryboard& document, bool lowRes);

// One export: the list (mode 0) and the clip media of the document, or (mode 1) only the current clip's media. The
// settings are saved after a success. 0, ' req' when there is no list path or no media saver, else cEDLExport's code.
// target receives the file the run is meant to write: the list in mode 0, the current clip's media in mode 1; wrote
// whether it was written (a clip that cannot be rendered is not reported by the export itself).
int32_t RunEdlExport(cStoryboard& document, cStoryboardEdlSettings& settings, bool lowRes, int32_t mode,
                     cFilePath* target, bool* wrote = nullptr);

// The export as the dialog and the re-export actions run it: a list path naming a folder is refused with a warning
// ('nofi'); otherwise RunEdlExport, and the info bar names the file written (or not written).
int32_t RunEdlExportShown(cStoryboard& document, cStoryboardEdlSettings& settings, bool lowRes, int32_t mode);

// "StoryboardExportEDL": the export dialog on the current document, on its EDL tab.
void StoryboardExportEdl();
// "StoryboardReExportEDLFullREs" / "StoryboardReExportEDLLowREs": with the document's saved settings, renders the
// current clip again at that resolution; without them (or when that run has nothing to do) the export dialog opens
// on its EDL tab.
void StoryboardReExportEdlFullRes();
void StoryboardReExportEdlLowRes();
