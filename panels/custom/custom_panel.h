#pragma once
// Custom panels: windows the user fills with buttons and layout marks. Each button keeps a list of command texts run
// in order when it is pressed or when its action (the identifier text) runs. Panels belong to the configuration set
// or to one project document; all of them live in one list for the whole run. User-interface thread only.
#include <cstdint>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "foundation/guid.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"

class cAIButton;
class cRGBABlock;
class cAIRequester;
class cAIMenu;
class cConfigFileInterface;
class cFileInterface;
class cStoryboard;
class cShareUser;
class cTarWriter;

enum eCustomPanelElementKind : int32_t {
    kCustomPanelCancelled = 0, // set by the element editor when it is cancelled
    kCustomPanelButton = 1,
    kCustomPanelGroup = 2,
    kCustomPanelGap = 3,
    kCustomPanelLineBreak = 4,
    kCustomPanelSpace = 5,
};

// Bounds of what a panel record may announce: more elements or lines than this is a damaged record.
constexpr int32_t kMostCustomPanelElements = 4096;
constexpr int32_t kMostCustomPanelLines = 1024;

class cCustomPanel;

// The package export settings of a panel.
struct cCustomPanelExportSettings {
    cFilePath savePath;
    cWString uniqueName;
    cWString name;
    cWString author;
    cWString copyright;
    cFilePath licenceFile;
    int32_t splashKind = 1;

    cCustomPanelExportSettings();
    // The copy rule of cloned and duplicated panels: "-copy" after the save file's base name and after both names.
    cCustomPanelExportSettings CopyForClone() const;
    void Load(const cConfigFileInterface& config, const cWString& section, const cWString& prefix);
    void Save(cConfigFileInterface& config, const cWString& section, const cWString& prefix) const;
};

class cCustomPanelElement {
public:
    cCustomPanelElement();

    cAIRequester* editorWindow = nullptr;
    cAIRequester* commandListArea = nullptr;
    int32_t kind = kCustomPanelSpace;
    cWString text;
    cWString comment;
    cGUID id;
    cWString iconName;
    cWStringList commands;
    cIntRect rect{false, 0, 0, 0, 0};
    int32_t scroll = 0;
    bool collapsed = false;

    // At most `held` command lines are read: the keys the section holds, counted once by the panel being read.
    void Load(const cConfigFileInterface& config, const cWString& section, const cWString& prefix,
              int32_t held = kMostCustomPanelLines);
    void Save(cConfigFileInterface& config, const cWString& section, const cWString& prefix, bool relocateScripts,
              const cWString& scriptFolder) const;
    // Runs one command text of this element (its line `index`); true when it selected a tool.
    bool Run(cCustomPanel* panel, const cWString& text, int32_t index);
    cWString GetTooltip() const;
    void RenewId() { id.Create(); }
    // The element editor (a modal dialog); true when confirmed.
    bool Edit();
    // False when the element has no icon; else the path of its icon in the set's "icons" folder.
    bool GetIconPath(cFilePath& path) const;
    // Fills this element from the current tool: its settings line (or, for the custom brush, a preset written into
    // the set's "CustomPanel" folder), the pen colours and the paper as asked, and an icon made from the tool when
    // makeIcon is set. False, nothing changed, when the current tool cannot be grabbed.
    bool GrabCurrentTool(bool withA, bool withB, bool withPaper, bool makeIcon);
    // A colour button: an icon of the B pen colour behind a disc of the A pen colour, and the colour lines asked for.
    bool MakeColorButton(bool withA, bool withB);
    // Writes the picture as a new icon file "_<identifier>.dip" of the set's "icons" folder and names it this
    // element's icon; false when it cannot be written.
    bool StoreIcon(const cRGBABlock* image);
    // Icons and presets from a panel file's data folder into the configuration set.
    void ImportData(const cFilePath& dataFolder, int32_t index);
    int32_t ExportData(cTarWriter& tar, const cWString& prefix) const;
    int32_t ExportScripts(cTarWriter& tar, const cWString& prefix) const;
};

class cCustomPanel {
public:
    cCustomPanel();
    ~cCustomPanel();
    cCustomPanel(const cCustomPanel&) = delete;
    cCustomPanel& operator=(const cCustomPanel&) = delete;

    cWString name;
    cAIRequester* window = nullptr;
    bool hideText = false;
    cIntRect geometry{false, 300, 200, 191, 9};
    std::vector<cCustomPanelElement> elements;
    cCustomPanelExportSettings exportSettings;
    bool exported = false;
    cGUID id;
    bool selecting = false;
    int32_t selectionX0 = -1, selectionY0 = -1, selectionX1 = -1, selectionY1 = -1;
    bool editMode = true;
    cStoryboard* owner = nullptr;
    // A panel that came from outside (a package, a peer, a project file or the base folder) runs no code before the
    // user agreed once (foreign is cleared then); its "Tlx:" lines run scripts of scriptFolder only, ever.
    bool foreign = false;
    bool received = false;
    cFilePath scriptFolder;

    void CreateWindow(int32_t binId);
    cCustomPanel* Clone();
    void Load(const cConfigFileInterface& config, const cWString& section, const cWString& prefix);
    void Save(cConfigFileInterface& config, const cWString& section, const cWString& prefix, bool relocateScripts,
              const cWString& scriptFolderPrefix, bool freshId);
    void Open(bool dock);
    void Rebuild(bool force);
    void SetName(const cWString& newName);
    int32_t Layout();
    int32_t ElementAt(int32_t x, int32_t y) const;
    int32_t InsertionIndexAt(int32_t x, int32_t y) const;
    void PasteElements(int32_t index);
    void CopySelection();
    void DeleteSelection();
    void DrawSelection();
    int32_t ShowPanelMenu(int32_t x, int32_t y);
    // The panel menu's items; the identities of the share users by their place in the list, for the send items.
    std::vector<cGUID> BuildPanelMenu(cAIMenu& menu) const;
    // Carries out a choice of the panel menu opened at (x, y); 1. The panel may be gone after it.
    int32_t RunPanelMenuChoice(int32_t chosen, int32_t x, int32_t y, const std::vector<cGUID>& peers);
    // The panel's folder of an archive: "custompanel.bin" (named `packageName` in a package, which leaves out the
    // window keys of a project's copy), then the elements' data and scripts.
    int32_t WriteToArchive(cTarWriter& tar, const cWString& folder, const cWString* packageName = nullptr);
    // Runs every command line of element `index` as a press does; the undo groups they leave open are closed.
    void RunElement(int32_t index);
    // Whether a window exists and is open.
    bool IsOpen() const;
    // Stores the window's position and size in geometry, in interface units.
    void StoreGeometry();

    static int64_t HandleWindowEvent(cAIRequester* window, uint32_t code, void* data);

private:
    int64_t HandleEvent(cAIRequester* window, uint32_t code, void* data);
    void OpenWindow();
    int64_t StartGesture(uint32_t code, void* data);
    void ShowElementMenu(int32_t index);
    bool IsSelected(const cCustomPanelElement& element) const;
};

// --- program-wide state ---
std::vector<cCustomPanel*>& CustomPanelList();
std::vector<cCustomPanelElement>& CustomPanelElementClipboard();
extern bool CustomPanelClipboardIsCut;
struct cCurrentToolButton {
    int32_t toolEntryId = 0;
    cGUID elementId;
};
cCurrentToolButton& CurrentToolButton();
std::vector<cFilePath>& PendingDeleteFiles();

// --- model ---
int32_t CopyDocumentCustomPanels(cStoryboard* from, cStoryboard* to);
void DeleteDocumentCustomPanels(cStoryboard* document);
void CloseDocumentCustomPanels(cStoryboard* document);
void CloseAllCustomPanels();
cWString GetCustomPanelName(const cGUID& id);
cCustomPanel* FindCustomPanel(const cGUID& id);
// The name of a duplicated panel: its base with "(n)", the first n no panel has (case ignored).
cWString DuplicateCustomPanelName(const cWString& source);
// The base name, or the first "base (n)" no other panel than `except` has (exact comparison).
cWString UniqueCustomPanelName(const cWString& base, const cCustomPanel* except);
// The embedded script form: lines joined by the two characters "\x".
cWString EncodeEmbeddedScript(const cWString& text);
cWString DecodeEmbeddedScript(const cWString& text);
cWString DescribeCustomPanelCommand(const cCustomPanelElement& element, const cWString& text);
cWStringList SplitAliasArguments(const cWString& text);
// The command-line menu of the button editor for line a (a new line at the end when a is the line count); false
// when the menu was dismissed.
bool EditCommandLine(cCustomPanelElement& element, int32_t a);
// The item flags of a label added to the menu at its current path: whole at the top, its slashes kept in a submenu.
uint32_t CustomPanelMenuFlags(const cAIMenu& menu);
// True when the text runs code of its own: a script command, a script file or a plug-in.
bool CustomPanelCommandRunsCode(const cWString& text);

// --- records and files ---
void LoadOpenCustomPanels();
void SaveOpenCustomPanels();
void StartCustomPanels();
void StopCustomPanels();

// --- storage ---
int32_t WriteDocumentCustomPanels(cFileInterface& chunk, cStoryboard* document);
int32_t ReadDocumentCustomPanels(cFileInterface& chunk, cStoryboard* document);
int32_t ReadReceivedCustomPanels(cFileInterface& file, const cWString& name);
// Fills the panel from a panel file; false (the panel keeps the defaults a missing file gives) and a message when the
// file is there but damaged.
bool LoadCustomPanelFile(cCustomPanel* panel, const cFilePath& path, bool resetPosition);
// Checks the records of a panel file's text: counts and kinds in range, identifiers well formed; 0 or 'form'.
int32_t CheckCustomPanelRecords(const cConfigFileInterface& config, const cWString& section);
int32_t InstallCustomPanelFile(const cFilePath& path);
// Tool presets of custom brush buttons in the set's "CustomPanel" folder: a copy of a preset pair ("ini" and "dip")
// under a fresh identifier (returned), and the pair of an identifier copied in from a folder under its own names.
cGUID DuplicateCustomBrushPreset(const cFilePath& preset);
bool ImportCustomBrushPreset(const cGUID& id, const cFilePath& folder);
int32_t RemoveInstalledCustomPanel(const cFilePath& path);
void PurgeCustomPanelFiles();
// Writes the panel as an extension package (".crvx", a tar archive: "config.txt", the licence and splash picture when
// there are, and the panel's folder named by the settings' unique name) into the open file; 0 or the first error.
// The panel counts as exported only after a complete write.
int32_t ExportCustomPanelPackage(cCustomPanel* panel, cFileInterface& file, const cCustomPanelExportSettings& settings,
                                 const cRGBABlock* splashPicture);
// The package settings dialog on the settings: 0 when confirmed, 'canc' when cancelled, ' mem' without a window.
int32_t EditExportSettings(cCustomPanelExportSettings& settings);
// The panel menu's export: the dialog, then the package written to its save path (one warning for any failure).
void ExportCustomPanelWithDialog(cCustomPanel* panel);
// The tool-box bin: stored panels in the set's "toolbox.bin", listed in its section "ToolBoxBin". The index is read
// once while the program runs.
void LoadToolBoxBinIndex();
// The name the bin lists for the identifier; empty when none.
cWString GetToolBoxBinName(const cGUID& id);
// Makes a new panel from the bin's stored panel of the identifier and opens it docked; nothing when the bin does not
// list it.
void OpenToolBoxBin(const cGUID& id);
// The icon cache. A DEEP picture (and only that) as a new image, or null; the named icon of the set's "icons"
// folder (the caller owns the image; the first load of a name caches a copy); a copy of a cached icon.
cRGBABlock* LoadDeepIcon(const cFilePath& path);
cRGBABlock* GetCustomPanelIcon(const cWString& fileName);
cRGBABlock* GetCustomPanelIconByIndex(int32_t index);

// --- entry points ---
void RunCustomPanelAction(const cWString& name);
void ListCustomPanelActions(cWStringList& ids);
cWString GetCustomPanelActionLabel(const cWString& name);
bool IsDocumentCustomPanel(int32_t index);
bool IsCustomPanelOpen(int32_t index);
void GetCustomPanelNames(cWStringList& names);
void OpenCustomPanelByIndex(int32_t index);
void NewCustomPanel();
void NewDocumentCustomPanel(cStoryboard* document);
void OpenAllCustomPanels();
void OpenDocumentCustomPanels(cStoryboard* document);
// A new panel, opened as a free window, with one colour button per colour (0xAARRGGBB) in order.
void MakeCustomPanelFromColors(const uint32_t* colors, int32_t count);
void ImportCustomPanelFile();
// The shared chooser of panel files (made on first use with the filter given then); on confirmation the path is
// stored as the next start and returned.
bool ChooseCustomPanelFile(const char16_t* filter, cFilePath& path);
void FreeCustomPanelFileChooser();

// --- sending to share peers ---
// Packs the panel as a package in memory (its own export settings) and starts sending it to the user; 0 when the
// transfer started, else the export's or the share services' error.
int32_t SendCustomPanel(cCustomPanel* panel, cShareUser* user);
// The same for the listed share user with that identity; '!fnd' when none is listed.
int32_t SendCustomPanelToPeer(cCustomPanel* panel, const cGUID& user);
// Sends the panel with that id to the user: 0 when there is one (whatever the send gave), else '!fnd'.
int32_t SendCustomPanelById(cShareUser* user, const cGUID& panelId);
struct cCustomPanelShareEntry {
    cWString name;
    cGUID id;
};
// Every panel in list order, as the share services offer them.
void ListCustomPanelsForSharing(std::vector<cCustomPanelShareEntry>& out);

// What custom panels need of the higher folders: the action dispatcher, the action labels and menu, the current
// document, and the package installer. Installed by the application; until then "Key:" runs nothing.
struct cCustomPanelSeams {
    void (*runActionList)(const char* list) = nullptr;
    cWString (*actionLabel)(const cWString& name) = nullptr;
    void (*addActionsToMenu)(cAIMenu& menu, int32_t firstId) = nullptr;
    cWString (*actionNameAt)(int32_t index) = nullptr;
    // The action table is built anew after the buttons changed.
    void (*actionsChanged)() = nullptr;
    cStoryboard* (*currentDocument)() = nullptr;
    bool (*installPackage)(const cFilePath& path) = nullptr;
};
void SetCustomPanelSeams(const cCustomPanelSeams& seams);
const cCustomPanelSeams& CustomPanelSeams();
