#pragma once
// The storyboard export's settings: what the export dialog edits and the export runs read, for the three ways of
// exporting a document (HTML pages, one PDF file, an edit decision list with its clip media), and the page styles
// of the HTML export with the page objects derived from them.
//
// The settings live in two places. Section "StoryboardExport" of the configuration set keeps the tab, the page
// settings, the styles and the PDF options; the document's own settings (saved with the project) keep the output
// path (section "StoryboardExport", key "PathFile") and the whole section "EDLExport". They are read when the object
// is made and written after each successful export; closing the dialog any other way saves nothing.
//
// One object lives on the stack of the action that opens the dialog and goes when the action returns. The dialog's
// operations are in storyboard_export_dialog.h, the runs in storyboard_export_run.h. User-interface thread only.
#include <cstdint>

#include "document/document.h"
#include "foundation/file_path.h"
#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"
#include "storyboard/storyboard_edl_export.h"

class cAIRequester;
class cSaverInfo;

// The tabs of the dialog.
enum eStoryboardExportTab : int32_t {
    kStoryboardExportTabHTML = 0,
    kStoryboardExportTabPDF = 1,
    kStoryboardExportTabEDL = 2,
};

class cPanelStoryboardExport {
public:
    // Binds the current document (null when there is none).
    cPanelStoryboardExport();
    // Lists the savers offered for the clip media, then loads the settings.
    explicit cPanelStoryboardExport(cStoryboard* document);
    // Deletes the index page, the styles and the PDF options record; saves nothing.
    virtual ~cPanelStoryboardExport();
    cPanelStoryboardExport(const cPanelStoryboardExport&) = delete;
    cPanelStoryboardExport& operator=(const cPanelStoryboardExport&) = delete;

    // Reads every setting (styles and PDF options start over from what is stored). Also before a re-export.
    void LoadSettings();
    // Writes every setting; the export runs call it after a success.
    void SaveSettings();

    // The template folder of the pages: "storyboard" in the installation folder.
    static cFilePath GetTemplateFolder();

    // Styles. AddStyle takes ownership of a style not yet listed and marks it used; a null style does nothing.
    void AddStyle(cStoryboard::cExportHTMLSingle* style);
    // Keeps the used list in the order of the styles list; a style that is not listed is never marked used.
    void SetStyleUsed(cStoryboard::cExportHTMLSingle* style, bool used);
    bool IsStyleUsed(const cStoryboard::cExportHTMLSingle* style) const;
    int32_t GetStyleCount() const { return mStyles.Count(); }
    cStoryboard::cExportHTMLSingle* GetStyle(int32_t index) const;
    int32_t GetUsedStyleCount() const { return mUsedStyles.Count(); }
    cStoryboard::cExportHTMLSingle* GetUsedStyle(int32_t index) const;
    // Three new styles (with their writers), owned by the caller.
    cPointerArray MakeDefaultStyles();
    // Recreates the index page (two or more used styles) and configures every style page from the settings.
    void RebuildExports();

    // Sets the output path; unless it names an existing folder its extension becomes the tab's ("html", "pdf",
    // "edl").
    void SetOutputPath(const cFilePath& path);
    // Sets both list paths of the EDL export; each that names no existing folder gets the extension "edl".
    void SetEdlPaths(const cFilePath& full, const cFilePath& low);
    // The listed saver of the id, or null.
    cSaverInfo* FindSaver(int32_t id) const;
    // A negative id does nothing; a listed id selects its saver; otherwise the first listed saver when none is
    // selected yet.
    void SelectSaver(int32_t id);
    cSaverInfo* GetSelectedSaver() const { return mEdl.saver; }
    // The low-resolution size: the other side follows the proportions of the full-resolution export (the camera's),
    // at least 1.
    void SetLowResWidth(int32_t width);
    void SetLowResHeight(int32_t height);

    // Whether a written PDF is opened with its associated application; one flag for the whole program ("ShowPDF").
    static bool GetOpenPdf();
    static void SetOpenPdf(bool open);

    // ---- the dialog (storyboard_export_dialog.cpp) ----

    // Sets the tab and runs the dialog modally until it closes; nothing more when it is open already.
    void Open(int32_t tab);
    // Makes the tab current; the output path takes its extension.
    void ShowTab(int32_t tab);
    // The window with its gadgets, open but not yet run; false when it exists already or cannot be made.
    bool MakeWindow();
    // Open on the EDL tab.
    void OpenEdl();
    // Open on the tab stored with the settings (that of the last successful export).
    void OpenLastTab();
    // The window's height for the tab, in interface units.
    int32_t GetWindowHeight() const;
    // Every gadget anew from the members, for the current tab.
    void BuildGadgets();
    // The window's events: 1 for every event.
    int64_t HandleEvent(cAIRequester* window, uint32_t event, void* data);

    // The label refreshers: each writes one setting into its gadget.
    void ShowThumbnailSize();
    void ShowPageSize();
    void ShowThumbnailMode();
    void ShowClipMode();
    void ShowFrameReference();
    void ShowPageOrientation();
    void ShowViewMode();
    void ShowFont();
    void ShowLogoBig();
    void ShowLogoSmall();
    void ShowEvenColor();
    void ShowOddColor();
    void ShowSaverMode();
    void ShowQuality();
    void ShowLowResWidth();
    void ShowLowResHeight();
    void ShowLowResFrameRate();
    void UpdateScroller();
    void UpdateStyleRows();
    // The style list scrolled so that row 0 shows the style at index first (clamped), or to its end.
    void ScrollStylesTo(int32_t first);
    void ScrollStylesToEnd();
    // The style a row gadget (toggle, edit or delete button) stands for; null past the end or for another gadget.
    cStoryboard::cExportHTMLSingle* GetStyleOfRowGadget(int32_t id) const;
    void BuildStyleRows(int32_t x, int32_t y, int32_t width, int32_t height);
    void BuildSaverOptionGadgets();
    // Popups: the chosen value, or a negative number when cancelled.
    double ChooseFrameRatePreset();
    void ChooseSaverMode();
    void ChooseAlphaKind();
    cFilePath ChooseFont();

    // The gadget events: a press (the value popups), a release, a drag step of a stepper.
    void Pressed(int32_t gadget);
    void Released(cAIRequester* window, int32_t gadget);
    void Stepped(int32_t gadget, int32_t step);
    // The export buttons (export, export and pack, low-resolution EDL export): the run of the tab; the settings are
    // saved and the window closes when it succeeds. The run's result.
    int32_t ExportButton(int32_t gadget);
    // The re-export of the EDL actions: with the document's saved settings the current clip's media is rendered again
    // at once; when they are missing, or the run has nothing to work with, the dialog opens on the EDL tab.
    void ReExportEdl(bool lowRes);
    // The name a style row shows (the style's name, or the name its options make).
    static cWString GetStyleName(const cStoryboard::cExportHTMLSingle* style);

    // Style list actions of the HTML tab.
    void RestoreDefaultStyles();
    void NewStyle();
    void EditStyle(int32_t gadget);
    void DeleteStyle(int32_t gadget);

    // The styles from and to the configuration (part of LoadSettings and SaveSettings); the defaults when none is
    // stored.
    void LoadStyles();
    void SaveStyles();
    // Deletes the index page and every style and empties both lists.
    void DeleteStyles();
    // The style's own style sheet and script writers.
    static void GiveWriters(cStoryboard::cExportHTMLSingle* style);
    // The PDF options from and to the configuration (part of LoadSettings and SaveSettings).
    void LoadPdfOptions();
    void SavePdfOptions();

    // ---- members ----

    cStoryboard* mDocument = nullptr; // not owned
    // Owned; exists only while two or more styles are used.
    cStoryboard::cExportHTMLIndex* mIndexPage = nullptr;
    // Every style in the order shown (owned), and the ones to export in the same order (not owning).
    cPointerArray mStyles;
    cPointerArray mUsedStyles;
    cAIRequester* mWindow = nullptr;
    // Index in the styles of the top row of the style list.
    int32_t mFirstShownRow = 0;
    int32_t mTab = kStoryboardExportTabPDF;
    // The HTML page or PDF file to write.
    cFilePath mOutputPath;
    cWString mAuthorCopyright;
    cWString mAuthorLink;
    cFilePath mLogoBig;
    cFilePath mLogoSmall;
    bool mExportAnimation = false;
    // 0xAARRGGBB.
    uint32_t mEvenSceneColor = 0;
    uint32_t mOddSceneColor = 0;
    // Owned; holds the PDF options only.
    cStoryboard::cExportPDF* mPdfOptions = nullptr;
    // The savers offered for the EDL clip media (not owning).
    cPointerArray mSavers;
    // The EDL export's settings: list paths, low-resolution size and rate, sound copying and the selected saver.
    cStoryboardEdlSettings mEdl;
};

// The style page window's state: the style edited (not owned), its owner and whether it closed with OK.
class cPanelStoryboardExportStyle {
public:
    cPanelStoryboardExportStyle(cStoryboard::cExportHTMLSingle* style, cPanelStoryboardExport* owner)
        : mStyle(style), mOwner(owner) {}
    virtual ~cPanelStoryboardExportStyle();
    cPanelStoryboardExportStyle(const cPanelStoryboardExportStyle&) = delete;
    cPanelStoryboardExportStyle& operator=(const cPanelStoryboardExportStyle&) = delete;

    // Runs the window modally until it closes; nothing when it is open already. Read mAccepted afterwards.
    void Open();
    void BuildGadgets();
    void ShowName();
    void ShowSeparation();
    // The popups of the bit-set options: the chosen value or negative.
    int32_t ChooseDisplayInfos();
    int32_t ChooseDisplayComments();
    int64_t HandleEvent(cAIRequester* window, uint32_t event, void* data);
    // A gadget released: OK, Cancel, the name or an option's popup.
    void Released(int32_t gadget);

    cStoryboard::cExportHTMLSingle* mStyle = nullptr;
    cPanelStoryboardExport* mOwner = nullptr;
    cAIRequester* mWindow = nullptr;
    // 1 when the window was closed with OK.
    int32_t mAccepted = 0;
};
