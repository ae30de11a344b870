#pragma once
// Paper textures: grey images that modulate how much paint every dab deposits, so that strokes take the grain of a
// drawing paper. The papers are image files in two "papers" folders (the installation's and the configuration
// set's), grouped into collections by sub-folder. One paper is current; its settings (hardness, invert, size, angle,
// offset, flips) turn it into a canvas-sized 8-bit mask, the paper mask. While that mask exists the paper is active:
// the paint context carries it and the dab kernels scale each dab pixel by mask / 255. This file holds the library,
// the settings and their persistence, the masks, the settings text of presets and scripts and the making of new
// papers; the panel is tools/panel/paper_panel.h. User-interface thread only.
#include <cstdint>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"

class cMask8Block;
class cRGBABlock;
class cWStringList;

// One paper of the library. A copy never takes the thumbnail: it starts without one.
struct cPaperEntry {
    cWString collection; // the root label of its folder, then "/" and each sub-folder name
    cFilePath path;
    cRGBABlock* thumbnail = nullptr; // grey, at most 64 x 64, made on first display; owned
    int32_t width = 0;
    int32_t height = 0;
    uint8_t installed = 0; // 1 for papers of the installation's folder (never deleted)

    cPaperEntry() = default;
    cPaperEntry(const cPaperEntry& other);
    cPaperEntry& operator=(const cPaperEntry& other);
    ~cPaperEntry();
    void DropThumbnail();
};

// The library's papers, sorted by collection, then display name.
class cPaperList {
public:
    int32_t Count() const { return int32_t(mEntries.size()); }
    cPaperEntry& At(int32_t index) { return mEntries[size_t(index)]; }
    const cPaperEntry& At(int32_t index) const { return mEntries[size_t(index)]; }
    void Append(const cPaperEntry& entry);
    void RemoveAt(int32_t index);
    void Clear() { mEntries.clear(); }
    void Sort();
    // Where the entry lies in the list, or -1.
    int32_t IndexOf(const cPaperEntry* entry) const;

private:
    std::vector<cPaperEntry> mEntries;
};

// The settings that make the mask from the current paper.
struct cPaperSettings {
    int32_t hardness = 100; // 0 to 100
    bool invert = false;
    double size = 1.0;  // scale factor (the panel shows percent)
    double angle = 0.0; // degrees
    bool flipX = false;
    bool flipY = false;
    double offsetX = 0.0; // the paper's centre from the canvas centre, pixels
    double offsetY = 0.0;
};
cPaperSettings& PaperSettings();

// Localised texts of the two roots.
constexpr uint32_t kTextPaperRootUser = 22737;
constexpr uint32_t kTextPaperRootInstalled = 22738;

// --- the library ---

// Rescans the folders when forced or never scanned, then selects the current collection again; answers the number
// of visible papers.
int32_t EnsurePapersLoaded(bool force);
// Scans the folder into the list: sub-folders become collections "<collection>/<name>", files the image probe
// recognises become papers of its size; other files are skipped. A missing folder adds nothing.
void ScanPaperFolder(const cFilePath& folder, const cWString& collection, uint8_t installed, cPaperList& list);
// The current collection (empty: all papers) and the visible papers, refilled for it.
void SelectPaperCollection(const cWString& name);
const cWString& GetPaperCollection();
const std::vector<cPaperEntry*>& GetVisiblePapers();
cPaperList& GetPaperList();
// The current paper (into the list), or null; setting it changes nothing else.
cPaperEntry* GetCurrentPaper();
void SetCurrentPaper(cPaperEntry* entry);
// The file name, without a three-letter extension.
cWString GetPaperDisplayName(const cPaperEntry& entry);
// The display name of the index-th paper of the whole list; empty outside it.
cWString GetPaperNameByIndex(int32_t index);
// A forced rescan, then the open panel's grid and scroller are redrawn.
void ReloadPapers();
// Deletes the paper's file and its entry (installed papers are refused: false); the current paper stays unless it
// was this one; the visible list is refilled. The caller redraws and applies.
bool DeletePaper(cPaperEntry* entry);
// Collection root labels for the two folders.
cFilePath GetInstalledPapersFolder();
cFilePath GetUserPapersFolder();

// --- the masks ---

// Builds the masks from the paper (null: the first visible, else the first of the list). 0 when there is no paper
// or memory runs out; a file that cannot be read keeps the masks and still answers 1.
int32_t ApplyPaper(const cPaperEntry* entry);
// Switches the paper on or off; answers whether it is now active.
bool TogglePaperActive();
bool IsPaperActive();
// The tools are told before and after the current paper is applied again.
void RefreshPaper();
void GetPaperOffset(double& x, double& y);
void SetPaperOffset(double x, double y);
// Deletes the paper mask (the paper goes inactive); the source mask stays.
void DropPaperMask();
// The source mask from a picture: floor + grey x (255 - floor) / 255; then the canvas mask. 1, or 0 without memory.
// On a Scribbles layer the paper stays inactive (1).
int32_t BuildPaperSource(const cRGBABlock& image, int32_t floor);
// The canvas mask of the current clip from the source mask, tiled and placed by the settings. 1, or 0 without
// memory.
int32_t BuildPaperMask();
// The paper mask (null while no paper is active) and the source mask.
cMask8Block* GetPaperMask();
const cMask8Block* GetPaperSourceMask();

// --- settings ---

// The "Paper" section of the configuration: read at start-up (an active paper is turned on and the panel made),
// written at the end (the panel is deleted and the list freed first).
void LoadPaperSettings();
void SavePaperSettings();
// The settings as a script text ("Hardness 100 Invert 0 ... Name \"...\""); with onlyIfActive and no active paper,
// "Active 0".
cWString GetPaperSettingsText(bool onlyIfActive);
void SetPaperSettingsFromText(const cWString& text);

// --- new papers ---

// Asks for a name and writes the current frame as a DEEP paper into the user's folder (the collection shown), then
// rescans and applies it. False when nothing was written.
bool CreatePaperFromImage();
// Writes the custom brush's image as "<first word>.dip" into the user's folder and rescans; nothing is applied.
// False when nothing was written.
bool CreatePaperFromBrush(const cWString& arguments);
// A name as a paper file name: every character but ASCII letters, digits, blank, "-", "_" and "." becomes "_".
cWString MakePaperFileName(const cWString& name);

// The end of the run and tests: every paper, mask and setting back to the start state.
void ResetPapers();
