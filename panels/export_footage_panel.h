#pragma once
// The export footage panel: a modal window that renders a project, a clip or a brush out through a saver (a movie,
// one file, or a numbered image sequence, optionally one output per clip), or writes a clip in one of the whole-clip
// formats. What the panel remembers lives in two places: program-wide settings kept in memory while the program runs
// and written to section "ExportFootage" of the configuration when the panel closes, and per-project values in
// section "Footage" of the document's and the clip's settings (size, rate, view, path and range of the last export).
//
// Pixel aspect ratios are height factors (the height of a pixel multiplied by the ratio gives its display height);
// the panel shows and takes their reciprocals. User-interface thread only.
#include <cstdint>
#include <vector>

#include "formats/movie_source.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"

class cAIRequester;
class cCustomBrushImage;
class cMultiProject;
class cRGBABlock;
class cStoryboard;
class cTool;

// What is exported (the setting "Tab").
enum eExportScope : int32_t {
    kExportScopeProject = 0,
    kExportScopeClip = 1,
    kExportScopeClipStructure = 2,
    kExportScopeBrush = 3,
};

// The whole-clip formats of the clip-structure scope (the setting "ProjectMode").
enum eExportClipFormat : int32_t {
    kExportClipFile = 10001,
    kExportClipLayeredPSD = 10002,
    kExportClipCSV = 10003,
    kExportClipFlix = 10004,
    kExportClipAfterEffects = 10005,
    kExportClipSpriteSheet = 10006,
};

// The program-wide settings of the panel: one copy per process, at the values below at start, read from the
// configuration at every panel creation (a missing key keeps the value in memory) and written back at its closing.
struct cExportFootageSettings {
    int32_t winX = 100;
    int32_t winY = 100;
    bool keepAspect = true;
    int32_t tab = kExportScopeClip;
    bool correctAspect = true;
    bool stretchToProjectRate = true;
    bool timeInterpolation = false;
    bool exportAudio = true;
    bool splitShots = false;
    // Project, clip and brush scopes: 0 the current image, 1 one file per frame, 2 one animation file.
    int32_t sequenceMode = 2;
    // Clip-structure scope: 0 the current image, 1 the range between the marks, 3 the whole clip.
    int32_t sequenceModeLayer = 0;
    int32_t projectMode = kExportClipLayeredPSD;
    cWString path;
    bool blendMask = false;
    bool blendBackground = false;
    bool csvAllImages = false;
    bool csvOnly = false;
    cWString csvExposureLabel;
    bool flixSend = true;
    cWString flixParametersImport;
    cWString flixParametersFile;
    int32_t aeOnlyVisibleLayers = 1;
    cWString aePatternFolder = cWString(u"[%3li] %ln");
    cWString aePatternFile = cWString(u"[%4ii] %ln");
    cWString aeExcludeNames;
    int32_t spriteGeneratorLayout = 0;
    int32_t spriteGeneratorSpace = 0;
    bool notes = false;
    cSlate slate;
};
cExportFootageSettings& ExportFootageSettings();
// Back to the values at program start (tests).
void ResetExportFootageSettings();

// The saver ids the AfterEffects description may write its layer images with (BMP, PNG, TGA, JPG, TIFF).
bool IsAfterEffectsImageSaver(int32_t id);
// In the clip-structure scope with the AfterEffects format a current saver outside that list becomes PNG.
void ValidateCurrentSaver();
// Brings "SequenceModeLayer" in line with the clip-structure format and "SequenceMode" with the current saver.
void NormalizeSequenceModes();
// A sequence mode of the project, clip and brush scopes in line with the current saver: one file per frame (1)
// becomes an animation (2) for a saver that writes all frames into one file, and an animation becomes one file per
// frame for a saver that does not.
int32_t SequenceModeForCurrentSaver(int32_t mode);

// The state of one opening of the panel.
class cPanelExportFootage {
public:
    // Loads the program-wide settings; a brush selects the brush scope.
    explicit cPanelExportFootage(cMultiProject* clip, cCustomBrushImage* brush = nullptr);
    // Closes a requester still open, frees the preview and writes the program-wide settings.
    virtual ~cPanelExportFootage();
    cPanelExportFootage(const cPanelExportFootage&) = delete;
    cPanelExportFootage& operator=(const cPanelExportFootage&) = delete;

    // Program-wide settings from and to section "ExportFootage".
    void LoadSettings();
    void SaveSettings();
    // Per-project values in section "Footage": the target group of the current view, the range, the view, all.
    void LoadProjectValues();
    void StoreProjectValues();
    void StoreRange();
    void StoreView();
    void StoreAll();
    // Loaded when the source is initialised: the view, the target group of that view and the output path (its
    // default by scope when none is stored).
    void LoadSourceValues();
    // The output path a scope starts with when none is stored.
    cWString DefaultOutputPath() const;

    // The export run: true when something was written.
    bool Export();
    bool ExportFootage();
    bool ExportSplitShots();
    bool ExportClipStructure();
    // The picture size inside a target frame: the target size, or with "CorrectAspect" the source fitted into it
    // keeping its display shape.
    static void FitSize(int32_t sourceWidth, int32_t sourceHeight, double sourceRatio, int32_t targetWidth,
                        int32_t targetHeight, double targetRatio, int32_t& width, int32_t& height);
    // Sets the output path with the extension of the format that will write it, and shows it.
    void SetOutputPath(const cWString& text);
    // The frame sources: the preview's for the scope and view (with the initial range), a new preview, and the
    // source of a run.
    bool InitSource();
    void RebuildPreviewSource();
    cMovieSource* BuildExportSource();

    // The window.
    int64_t OnEvent(cAIRequester* requester, uint32_t code, void* data);
    void Rebuild(int32_t kind);
    void Refresh();
    void DrawPreview();
    void SetScope(int32_t scope);
    int32_t BuildTopSection();
    int32_t BuildSizeSection();
    int32_t BuildRangeSection();
    void ChooseSizePreset();
    void UpdateSizePresetLabel();
    void ChooseFrameRatePreset();
    void UpdateRangeGadgets();
    void UpdateTitle();
    // With "KeepAspect" on, the other side follows the changed one in the source's proportion.
    void KeepOutputAspect(bool widthChanged);

    // The format, clip-structure and option sections.
    int32_t BuildFormatSection();
    int32_t BuildClipStructureSection();
    int32_t BuildOptionSection();
    void ChooseSequenceMode();
    void ChooseSaver();
    void ChooseColorMode();
    void ChooseAlpha();
    void ChooseClipStructureFormat();
    void SetSequenceMode(int32_t scope, int32_t value);
    void UpdateSlateGadgets();
    void UpdateSpriteLayoutLabel();
    // The slate editor's changed callback: the preview shows the edited slate.
    void PreviewSlate(const cSlate& edited);

    cWString mOutputPath;
    // Owned; null while none.
    cMovieSource* mPreviewSource = nullptr;
    cMovieSource* mExportSource = nullptr;
    // The clip's document; null when the clip belongs to none.
    cStoryboard* mDocument = nullptr;
    cMultiProject* mClip = nullptr;
    // Frame indices relative to the first frame of the preview source.
    int32_t mMarkIn = 0;
    int32_t mMarkOut = 0;
    // Null once closed.
    cAIRequester* mRequester = nullptr;
    int32_t mCurrentFrame = 0;
    // The field shown of an interlaced source, 0 or 1.
    int32_t mFieldHalf = 0;
    // Owned: the full-size frame last rendered for the preview.
    cRGBABlock* mPreviewImage = nullptr;
    // 1 when an export succeeded and closed the panel.
    uint8_t mResult = 0;
    // 0 the own-size group of target values, 1 the camera group.
    int32_t mView = 0;
    int32_t mTargetWidth = 0;
    int32_t mTargetHeight = 0;
    int32_t mTargetFieldOrder = 0;
    double mTargetFrameRate = 0.0;
    double mTargetPixelAspect = 0.0;
    // The brush scope's range while another scope is shown; -1 when none is kept.
    int32_t mSavedBrushCurrent = -1;
    int32_t mSavedBrushMarkIn = -1;
    int32_t mSavedBrushMarkOut = -1;
    // The brush handed over by the caller (a reference is held while set); null otherwise.
    cCustomBrushImage* mBrush = nullptr;
    cIntRect mWindowRect{false, 100, 100, 859, 506};
    // Set by a run the user stopped on its gauge: the files written before stay and the run counts as done.
    bool mRunCancelled = false;
    // Where the section being laid out starts (interface units).
    int32_t mSectionTop = 0;
};

// The record the panel's window carries: the state with what its opener hands over (a name, an object with a clean-up
// callback, the tool the export was started from; a tool selects the brush scope).
class cExportFootage : public cPanelExportFootage {
public:
    cExportFootage(cMultiProject* clip, cTool* tool);
    ~cExportFootage() override;

    cWString mName;
    void* mOwner = nullptr;
    void (*mOwnerCleanup)(void* owner) = nullptr;
    cTool* mTool = nullptr;
};

// The window's event callback: forwards to the state stored as the window's user data; 1 without one.
int64_t OnExportFootageEvent(cAIRequester* requester, uint32_t code, void* data);
// Opens the panel for a clip: entry kind 0 project, 1 clip, 2 brush (the current custom brush), 3 clip structure,
// any other keeps the last scope. True when an export succeeded.
bool OpenExportFootage(cMultiProject* clip, int32_t entryKind);
// Opens the panel in the brush scope for the given brush.
bool ExportBrushFootage(cMultiProject* clip, cCustomBrushImage* brush);
