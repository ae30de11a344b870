#pragma once
// The program's file chooser. Every feature that asks for a file keeps one browser, so that it remembers its own
// folder, filter and window placement between uses. A run asks for one path, to open or to save, in the program's
// own modal window titled "Browser": the computer's places and folders as a tree (gui/shell_entries.h) beside the
// current folder's entries as a details list or as thumbnails, with type-ahead, a history, sorting by column, and
// commands to make, rename and delete (to the trash) files and folders.
//
// The program-wide preference between the system's dialogs and the own window is kept and stored ("System" or
// "Custom"), but this X11 build has no desktop file dialog to call: both values show the own window. A run that
// nobody watches (no screen, or an unattended run) asks the path question of the user-interaction hooks instead,
// whose default there is cancel.
#include <cstdint>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"

class cAIRequester;
class cConfigFileInterface;
class cPC_Entry;
class cDirectoryTree;
class cRGBABlock;

bool GetUseSystemFileDialogs();
void SetUseSystemFileDialogs(bool use);

struct cFileTypeFilter {
    cWString name;
    cWString pattern;
};

// The texts of file sizes: "999 B", "1.000 KB", "1.234 MB" and on to PB, the decimals truncated.
cWString FormatFileSize(int64_t bytes);
// The ranks and pixel counts by which entries sort (type and dimension columns).
int32_t GetEntryTypeRank(cPC_Entry* entry);
int32_t GetEntryPixelCount(cPC_Entry* entry);

// The browser's icons for entries without a picture of their own, loaded once for the run.
struct cBrowserIcons {
    cRGBABlock* link = nullptr;
    cRGBABlock* folder = nullptr;
    cRGBABlock* bad = nullptr;
    cRGBABlock* unrecognised = nullptr;
    cRGBABlock* video = nullptr;
    cRGBABlock* image = nullptr;
};
const cBrowserIcons& GetBrowserIcons();

// Shows a file in the internal player; installed by the player's owner (until then a file is not shown).
using tFileBrowserViewHook = void (*)(const cWString& path);
void SetFileBrowserViewHook(tFileBrowserViewHook hook);

class cFileBrowser;
// The main program's own browser, whose placement and last path the settings keep (section "FileBrowser").
cFileBrowser& GetMainFileBrowser();

class cFileBrowser {
public:
    // A browser starting at the path (empty: the computer's own starting folder, the home folder).
    explicit cFileBrowser(const cWString& startPath);
    cFileBrowser();
    static cFileBrowser cFileBrowserAtDrive();
    virtual ~cFileBrowser();
    cFileBrowser(const cFileBrowser&) = delete;
    cFileBrowser& operator=(const cFileBrowser&) = delete;

    // The picture shown for an entry (its own picture or one of the icons, still owned by them); fills the entry's
    // information texts on first use.
    virtual cRGBABlock* GetEntryImage(cPC_Entry* entry);
    // Shows the entry's file in the internal player.
    virtual void ViewEntry(cPC_Entry* entry);

    void SetTitle(const cWString& title);
    // The folder, or a file whose folder is shown, at the next run; an empty path or "\" clears it.
    void SetDirectory(const cWString& path);
    void SetFilter(const cFileTypeFilter& filter);
    void SetPattern(const cWString& name, const cWString& pattern) { SetFilter({name, pattern}); }
    // The filter of the table whose pattern is exactly the text (its name shown), else the pattern as its own name.
    void SetFilterByPattern(const cWString& pattern);
    cWString GetPath() const { return mPath; }
    const char* GetPathNarrow();
    // Shows the chooser modally, to open a file (1) or to save one (0): true when the user confirmed a path.
    bool Run(int32_t openMode);
    // SetDirectory with the buffer's text, SetTitle, Run; on a confirmed run the path into the buffer (4096 bytes).
    bool AskOpenPath(char* buffer, const cWString& title);
    bool AskSavePath(char* buffer, const cWString& title);
    // "path", "WIN_X", "WIN_Y", "WIN_WIDTH", "WIN_HEIGHT" of the section (null file: the current set's).
    void LoadSettings(cConfigFileInterface* file, const cWString& section);
    void SaveSettings(cConfigFileInterface* file, const cWString& section) const;

    // --- the window's behaviour (gui/file_browser_window.cpp) ---
    void Navigate(cPC_Entry* folder);
    void Select(cPC_Entry* entry);
    bool GoToPath(const cWString& text);
    bool EnsureVisible();
    int32_t LayoutTree(cPC_Entry* entry, int32_t y);
    void PushHistory(cPC_Entry* folder);
    void GoToHistoryEntry(const cWStringList& names);
    bool TreeClick(cPC_Entry* entry, int32_t x, int32_t y);
    bool ListClick(cPC_Entry* folder, int32_t x, int32_t y);
    void Accept();
    void DeleteSelection();
    void RenameSelection();
    void MakeNewFolder();
    void BuildThumbnails();
    void ShowFilterMenu();
    void ShowContextMenu();
    int64_t HandleEvent(uint32_t code, void* data);
    void HandleKey(const cWString& text, int32_t keyCode);

    // --- layout and drawing ---
    void BuildLayout(bool keepSplitter);
    void DrawTree();
    void DrawList();
    void DrawListHeader();
    int32_t TreeHeight(cPC_Entry* entry) const;
    int32_t TreeWidth(cPC_Entry* entry) const;
    int32_t DrawTreeBranch(cPC_Entry* entry, cRGBABlock* picture, int32_t x, int32_t y);
    void DrawListEntries(cPC_Entry* folder, cRGBABlock* picture, int32_t offset);

    // --- entries ---
    bool IsShown(cPC_Entry* entry) const;
    // The shown children of the current folder in their sorted order.
    std::vector<cPC_Entry*> ShownEntries();
    int32_t UpdateEntryInfo(cPC_Entry* entry);
    void SortEntries(cDirectoryTree* list);
    int32_t CellHeight() const;
    int32_t CellsAcross() const;
    void Close(bool accepted);
    void ShowFileName();
    // A new run starts with no clicks and no type-ahead of an earlier one.
    static void ForgetInput();
    void RedrawPanes();

    cPC_Entry* mRoot = nullptr;
    cAIRequester* mWindow = nullptr;
    cIntRect mGeometry{false, -42, -1, 1360, 764};
    bool mAccepted = false;
    int32_t mTreePaneWidth = 0;
    int32_t mTreeScrollX = 0;
    int32_t mTreeScrollY = 0;
    int32_t mTreeContentWidth = 0;
    int32_t mTreeContentHeight = 0;
    int32_t mTreeViewHeight = 0;
    int32_t mListScrollY = 0;
    int32_t mListContentHeight = 0;
    int32_t mListViewWidth = 0;
    int32_t mListViewHeight = 0;
    cPC_Entry* mCurrentFolder = nullptr;
    cPC_Entry* mSelected = nullptr;
    cWString mFileName;
    cWString mPath;
    cWString mTitle;
    int32_t mCurrentFolderRow = 0;
    bool mOpenMode = true;
    std::vector<cFileTypeFilter> mFilters;
    cWString mFilterName;
    cWString mFilterPattern;
    std::vector<cWStringList> mHistory;
    int32_t mHistoryIndex = -1;
    cPC_Entry* mWalkResult1 = nullptr;
    cPC_Entry* mWalkResult2 = nullptr;
    char mNarrowPath[4096] = {};
    cWString mDirectory;
    int32_t mViewMode = 0;
    int32_t mColumnWidths[7] = {};
    int32_t mSortMode = 3;
    // While the browser itself puts a name into the name field.
    bool mShowingName = false;
    // Set when a typed path left a name that names nothing yet.
    bool mLeftRest = false;
};
