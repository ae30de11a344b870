#pragma once
// The footage import: a still image, a numbered image sequence or a movie file brought in as a new project, a new
// clip after the current clip, a new layer of a clip, an animated custom brush, or as the footage of an x-sheet
// source. cPanelImportFootage is the state of one import (one object per opening of the import window): the chosen
// file, its footage record, the frame range, the rotation and the target. The options shared by every import persist
// in section "ImportFootage" of the configuration set's "config.ini".
//
// The runs (import_footage_runs.cpp, import_footage_split.cpp) work without the window: ImportFootageUnattended is
// the whole import as a run that never waits (a headless program, a script), each choice taking its stored value.
// User-interface thread only.
#include <cstdint>
#include <vector>

#include "document/document.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"

class cAIRequester;
class cFilePath;
class cLayer;
class cMultiProject;
class cRGBABlock;
struct cMovieSource;
struct cXSheetSource;

// The footage record of a file: the frame source the image readers make of a picture, a numbered sequence or a movie
// (LoadImageRecord). mFormatCode is the image format code, mCurrentFrame the index of the chosen file inside its
// sequence, mAlphaLoadMode its alpha interpretation; it is destroyed through ReleaseMovieSource.
using cFootageRecord = cMovieSource;

// The import options, process-wide; their start-up values are the defaults of the keys.
struct cImportFootageOptions {
    int32_t winX = 100;
    int32_t winY = 100;
    // The import target, kImportTarget...
    int32_t tab = 0;
    bool preload = true;
    bool stretchToProjectSize = true;
    bool correctAspect = true;
    bool stretchToProjectRate = true;
    bool timeInterpolation = false;
    bool importAudio = true;
    bool singleFrame = false;
    // Split level 0 to 4 of a new-project import.
    int32_t splitShots = 0;
};
cImportFootageOptions& ImportFootageOptions();

inline constexpr int32_t kImportTargetNewProject = 0;
inline constexpr int32_t kImportTargetNewClip = 1;
inline constexpr int32_t kImportTargetNewLayer = 2;
inline constexpr int32_t kImportTargetBrush = 3;
inline constexpr int32_t kImportTargetXSheetSource = 4;

class cPanelImportFootage {
public:
    // Path empty, name "Untitled", no record, full zero range, rotation 0, not imported; the window rectangle at
    // 100, 100 of 764 x 496 interface units.
    cPanelImportFootage();
    // Closes the window if it is still open, destroys the footage record and the preview and saves the settings.
    ~cPanelImportFootage();
    cPanelImportFootage(const cPanelImportFootage&) = delete;
    cPanelImportFootage& operator=(const cPanelImportFootage&) = delete;

    // Settings and state (import_footage_settings.cpp).
    // Reads the options and the window position from section "ImportFootage".
    void LoadSettings();
    // Writes them back, "Tab" with the current target.
    void SaveSettings();
    // Loads the file into the state; false (the state unchanged) when no footage reader accepts it. Without force a
    // path equal to the current one keeps everything and returns true. The files missing from a sequence are named
    // to the user when another file is loaded. The window is not touched: a caller with the window open refreshes
    // it.
    bool SetFootage(const cWString& path, bool force = false);
    // Runs the import for the current target (the x-sheet hand-over whenever an x-sheet source is set); on success
    // the path joins the recently used files.
    bool Import();
    // Stores the footage choice into the x-sheet source; false without one.
    bool ApplyToXSheetSource();

    // The runs (import_footage_runs.cpp). None shows a message.
    // A new document for the footage (its size turned on a quarter turn), or null.
    cStoryboard* CreateFootageDocument();
    bool ImportAsNewProject();
    bool ImportAsNewClip();
    bool ImportAsNewLayer();
    bool ImportAsBrush();
    // One further file into the clip, as one file or as the start of a numbered sequence, into the clip's current
    // layer (a new Image layer when it has none); the layer, or null. No undo group is opened.
    cLayer* ImportFileIntoClip(cStoryboard::cDrawing* clip, const cFilePath& file, bool asSequence);

    // Split imports of numbered files (import_footage_split.cpp), levels 1 to 4. False only when the document cannot
    // be made.
    bool ImportSplitFiles();
    bool ImportSplitSequences();
    bool ImportSplitShotFiles();
    bool ImportSplitShotSequences();

    // The window (import_footage_panel.cpp).
    void Build();
    // Rebuilds the target options for the target; -1 rebuilds the current one.
    void SetTab(int32_t target);
    void Refresh();
    int64_t OnEvent(cAIRequester* requester, uint32_t code, void* data);
    void DrawPreview();
    void DrawTargetInfo();
    void DrawOutputInfo();
    // The size of the images a new project or brush gets: the footage's size, turned on a quarter turn.
    void GetOutputSize(int32_t& width, int32_t& height) const;

    // The state, fields in order.
    cWString path;
    cWString name;
    cFootageRecord* source = nullptr; // owned
    cMultiProject* targetClip = nullptr;
    int32_t markIn = 0;
    int32_t markOut = 0;
    int32_t tabTop = 0;
    cAIRequester* requester = nullptr;
    int32_t currentFrame = 0;
    int32_t currentField = 0;
    int32_t rotation = 0;
    cRGBABlock* preview = nullptr; // owned
    bool imported = false;
    cXSheetSource* xsheetSource = nullptr;
    cIntRect rect;
};

// The whole import without the window, as a headless run takes it: a state for the clip, the settings loaded (a
// stored target 4 becomes 0), mode 1 to 4 choosing target 0 to 3 (other modes keep the stored one), the file loaded
// and imported, the settings saved. True when the import was done.
bool ImportFootageUnattended(const cWString& path, cMultiProject* clip, int32_t mode);

// The import window (import_footage_panel.cpp). Mode 1 to 4 selects target 0 to 3, any other mode keeps the stored
// target; true when an import was done. A headless run never shows the window: it imports as
// ImportFootageUnattended does.
bool OpenImportFootage(const cWString& path, cMultiProject* clip, int32_t mode);
bool OpenImportFootageForSource(cMultiProject* clip, cXSheetSource* source);
int64_t ImportFootageEventCallback(cAIRequester* requester, uint32_t code, void* data);
// The literal followed by the text.
cWString PrefixWString(const char16_t* literal, const cWString& text);

// Numbered names split by their digit runs (import_footage_split.cpp). The parts run from the end of the name to its
// start, each a maximal run of digits or of other characters; positions index the digit runs among the parts, in the
// same order. Once maxRuns digit runs are taken, what is left becomes one last part.
void SplitNumberedName(const cWString& name, int32_t maxRuns, cWStringList& parts, std::vector<int32_t>& positions);
// The parts before digit run k (0 the last one) in name order; the whole name when it has k or fewer digit runs.
cWString GetNumberedNamePrefix(const cWString& name, int32_t k);
// The names, in order, that begin with the prefix, ignoring case.
cWStringList FilterNamesByPrefix(const cWString& prefix, const cWStringList& names);
// The names, in order, of the reference's pattern: as many parts, the same digit-run positions and every other part
// equal (case-sensitive) when split with at most maxRuns digit runs.
cWStringList FilterNamesByPattern(const cWStringList& parts, const std::vector<int32_t>& positions,
                                  const cWStringList& names, int32_t maxRuns);
// The names that share the name's prefix before digit run k; with leadersOnly and k above 0 only the first of each
// group sharing a prefix before digit run k - 1.
cWStringList ListNumberGroups(const cWString& name, const cWStringList& names, int32_t k, bool leadersOnly);
