/*
 * Runs a modal file requester that walks a tree of folders and files and returns the path the user
 * accepts. AskOpenPath and AskSavePath set a start directory and title, call Run, and copy mPath
 * out as narrow text. Run builds the window, restores the last place, hands events to HandleEvent,
 * then folds the tree up again. ShownEntries sorts the current folder and filters it, while
 * GetEntryImage fills in an entry's texts and picture. Sorting and pictures both rely on the same
 * image probe and on the kInfoFailed flag kept in each entry.
 */
#include "gui/file_browser.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "config/config_manager.h"
#include "config/localisation.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "formats/probe/image_file_cache.h"
#include "gui/cursor_shapes.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "gui/shell_entries.h"
#include "image/rgba_block.h"

namespace {

bool gUseSystemFileDialogs = true;
// One hook serves every browser. While it is null, ViewEntry does nothing.
tFileBrowserViewHook gFileBrowserViewHook = nullptr;

// Copies the text into a std::string, so the result does not depend on the local cNarrowText,
// which is gone when the statement ends.
std::string BrowserNarrow(const cWString& text) {
    return std::string(cNarrowText(text, true).View());
}

const char16_t* const kAllImagesPattern =
    u"*.bmp;*.cin;*.dip;*.deep;*.dps;*.flc;*.fli;*.gif;*.iff;*.lbm;*.ilbm;*.jpg;*.jpeg;*.skv;*.rtv;*.pcx;*.psd;*.png;"
    u"*.vpb;*.m4v;*.mov;*.pict;*.qt;*.rgb;*.pic;*.ras;*.tga;*.vst;*.tif;*.tiff;*.avi;*.wmv;*.asf;*.ulm;*.crv;*.crvp;"
    u"*.zep;*.mpg;*.mpeg;*.m4v";

// One filter row. The pattern may hold several wildcards separated by semicolons, and
// SetFilterByPattern compares that whole text, not its parts.
struct cNamedPattern {
    const char16_t* name;
    const char16_t* pattern;
};

// The rows after the first two, whose names are localised texts.
const cNamedPattern kFilterRows[] = {
    {u"Corvana Clip", u"*.crv;*.ulm;*.zep"},
    {u"Corvana Project", u"*.crvp"},
    {u"Zephra Project", u"*.zep"},
    {u"Ulmo Project", u"*.ulm"},
    {u"BMP", u"*.bmp"},
    {u"Cineon", u"*.cin"},
    {u"Deep", u"*.dip;*.deep"},
    {u"DPS", u"*.dps"},
    {u"FLC \\ FLI", u"*.flc;*.fli"},
    {u"GIF", u"*.gif"},
    {u"IFF", u"*.iff;*.lbm;*.ilbm"},
    {u"JPEG", u"*.jpg;*.jpeg"},
    {u"MPEG", u"*.mpg;*.mpeg"},
    {u"Delvik Brazent Skevel", u"*.skv"},
    {u"Delvik Video Brazent", u"*.rtv"},
    {u"Delvik Ulmo Project", u"*.ulm"},
    {u"PCX", u"*.pcx"},
    {u"Photoshop PSD", u"*.psd"},
    {u"PNG", u"*.png"},
    {u"Quantel VPB", u"*.vpb"},
    {u"Quicktime", u"*.mov;*.m4v;*.pict;*.qt"},
    {u"SGI", u"*.rgb"},
    {u"Softimage", u"*.pic"},
    {u"SunRaster", u"*.ras"},
    {u"Targa", u"*.tga;*.vst"},
    {u"TIFF", u"*.tif;*.tiff"},
    {u"Video For Windows", u"*.avi;*.wmv;*.asf;*.camv"},
};

// The probe's answer for a file: negative when it cannot be read, 0 when no reader knows it, 1 when it is known.
int32_t ProbeKind(const cPC_Entry* entry, cImageFileInfo* info) {
    // The access test comes first to keep an unreadable file apart from an unknown format. Without
    // it both would give 0, and GetEntryTypeRank would answer 500 where it now answers 1000.
    if (access(entry->mNarrowPath.c_str(), R_OK) != 0)
        return -1;
    return GetImageFileInfo(cFilePath(entry->mFullPath), info) ? 1 : 0;
}

// The date key of a file: its last write, else access, else status-change time; 0 when unknown.
int64_t EntryDate(const cPC_Entry* entry) {
    struct stat status {};
    if (stat(entry->mNarrowPath.c_str(), &status) != 0)
        return 0;
    // Takes the first positive time in this order, so a file with no valid write time still gets a
    // usable key.
    for (const time_t t : {status.st_mtime, status.st_atime, status.st_ctime})
        if (t > 0)
            return int64_t(t);
    return 0;
}

// A file whose status cannot be read counts as 0 bytes and so sorts together with empty files.
int64_t EntrySize(const cPC_Entry* entry) {
    struct stat status {};
    return stat(entry->mNarrowPath.c_str(), &status) == 0 ? int64_t(status.st_size) : 0;
}

// Formats in local time and converts from UTF-8 (code page 65001). The text is empty when the time
// cannot be converted. An unknown date arrives here as 0 and is shown as the Unix epoch, not as a
// blank.
cWString DateText(int64_t seconds, const char* format) {
    const time_t t = time_t(seconds);
    struct tm local {};
    if (localtime_r(&t, &local) == nullptr)
        return cWString();
    char text[64];
    const size_t length = strftime(text, sizeof text, format, &local);
    return MultiByteToWString(std::string(text, length).c_str(), 65001);
}

// Date, time and size texts from the status; false when it cannot be read.
bool FillStatusTexts(cPC_Entry* entry) {
    struct stat status {};
    if (stat(entry->mNarrowPath.c_str(), &status) != 0)
        return false;
    const int64_t date = EntryDate(entry);
    entry->mInfo[cPC_Entry::kInfoDate] = DateText(date, "%D");
    entry->mInfo[cPC_Entry::kInfoTime] = DateText(date, "%T");
    entry->mInfo[cPC_Entry::kInfoSize] = FormatFileSize(int64_t(status.st_size));
    return true;
}

void FillImageTexts(cPC_Entry* entry, const cImageFileInfo& info) {
    // The dimensions are written width first. Frame counts below 2, including 0, are shown as 1,
    // and mode 7 and 8 sorting later reads this text back as a number.
    entry->mInfo[cPC_Entry::kInfoDimensions] = cWString::Format(u"%d x %d", info.width, info.height);
    entry->mInfo[cPC_Entry::kInfoFrames] =
        info.frameCount < 2 ? cWString(u"1") : cWString::Format(u"%d", info.frameCount);
}

// Searches backwards for the last dot: "clip.tar.gz" gives "gz". A name without a dot, or ending
// in one, gives an empty text.
cWString EntryExtension(const cPC_Entry* entry) {
    const cWString& name = entry->mFileName;
    for (int32_t i = name.Length() - 1; i >= 0; --i)
        if (name[i] == u'.')
            return cWString(name.Text() + i + 1);
    return cWString();
}

int32_t NameOrder(const cPC_Entry* a, const cPC_Entry* b) {
    return a->mFileName.CompareNoCase(b->mFileName);
}

// The order of two entries in a sort mode: negative when a comes first.
int64_t CompareInMode(int32_t mode, cPC_Entry* a, cPC_Entry* b) {
    // Folders come before files and stay in ascending name order whatever the mode; the reversal
    // further down is reached by files only.
    if (a->IsFolder() != b->IsFolder())
        return a->IsFolder() ? -1 : 1;
    if (a->IsFolder())
        return NameOrder(a, b);
    const int32_t byName = NameOrder(a, b);
    int64_t key = 0;
    bool ascendingNames = true;
    // Each key is written for the odd mode of its pair. Modes 1, 5 and 9 put the smaller value
    // first, while 7, 11 and 13 subtract a from b and so put the larger first. Modes 3 and 4 leave
    // the key at 0 and sort by name alone.
    switch (mode) {
    case 1:
    case 2:
        key = int64_t(GetEntryTypeRank(a)) - GetEntryTypeRank(b);
        break;
    case 3:
    case 4:
        key = 0;
        break;
    case 5:
    case 6:
        key = EntryExtension(a).CompareNoCase(EntryExtension(b));
        break;
    case 7:
    case 8:
        // Compares the displayed text, so the order depends on what GetEntryImage or
        // UpdateEntryInfo has already written for these entries.
        key = int64_t(b->mInfo[cPC_Entry::kInfoFrames].ToInt()) - a->mInfo[cPC_Entry::kInfoFrames].ToInt();
        break;
    case 9:
    case 10:
        key = int64_t(GetEntryPixelCount(a)) - GetEntryPixelCount(b);
        break;
    case 11:
    case 12:
        key = int64_t(int32_t(EntryDate(b))) - int32_t(EntryDate(a));
        break;
    case 13:
    case 14:
        key = EntrySize(b) - EntrySize(a);
        break;
    default:
        break;
    }
    // The second mode of each pair turns the key around; names go with it except for the date and size pairs'
    // first modes, whose ties stay in ascending name order.
    const bool second = mode % 2 == 0;
    // With sizes a = 5000 and b = 2000, mode 13 gives 2000 - 5000 = -3000 and a comes first; mode
    // 14 turns it into 3000 and b comes first.
    if (second)
        key = -key;
    ascendingNames = !second;
    // These overrides change the outcome for modes 7 and 8 only: ties in mode 7 run in descending
    // name order and ties in mode 8 in ascending order. For modes 11 to 14 they repeat the value
    // set just above.
    if (mode == 7 || mode == 12 || mode == 14)
        ascendingNames = false;
    if (mode == 8 || mode == 11 || mode == 13)
        ascendingNames = true;
    if (key != 0)
        return key;
    return ascendingNames ? byName : -byName;
}

} // namespace

bool GetUseSystemFileDialogs() {
    return gUseSystemFileDialogs;
}

void SetUseSystemFileDialogs(bool use) {
    gUseSystemFileDialogs = use;
}

void SetFileBrowserViewHook(tFileBrowserViewHook hook) {
    gFileBrowserViewHook = hook;
}

// Uses decimal units with three digits that are cut off, not rounded. For 1234567 the loop stops
// at unit 1000000: the whole part is 1, the rest 234567 / 1000 = 234, giving "1.234 MB". Values
// below 1000, negative ones included, are printed as plain bytes.
cWString FormatFileSize(int64_t n) {
    if (n < 1000)
        return cWString::Format(u"%ld B", long(n));
    static const char16_t* const kUnits[] = {u"%ld.%03ld KB", u"%ld.%03ld MB", u"%ld.%03ld GB", u"%ld.%03ld TB"};
    int64_t unit = 1000;
    for (const char16_t* format : kUnits) {
        if (n < unit * 1000)
            return cWString::Format(format, long(n / unit), long((n % unit) / (unit / 1000)));
        unit *= 1000;
    }
    // Reached from 1000 TB upwards; the loop has by then raised the unit to 10 to the power of 15.
    return cWString::Format(u"%ld.%03ld PB", long(n / unit), long((n % unit) / (unit / 1000)));
}

int32_t GetEntryTypeRank(cPC_Entry* entry) {
    if (entry->IsFolder())
        return 0;
    if (entry->Has(cPC_Entry::kLink))
        return 1;
    // An entry already marked as failed is ranked without touching the disk again.
    if (entry->Has(cPC_Entry::kInfoFailed))
        return 1000;
    cImageFileInfo info;
    const int32_t kind = ProbeKind(entry, &info);
    if (kind < 0)
        return 1000;
    if (kind == 0)
        return 500;
    // Only the existence of a thumbnail matters here. The block returned belongs to the caller, so
    // it has to be deleted.
    if (cRGBABlock* cached = GetImageFileThumbnail(cFilePath(entry->mFullPath), 0)) {
        delete cached;
        return 100000;
    }
    return info.frameCount > 1 ? 20 : 10;
}

// Folders, links and unreadable files give -1 and unknown formats 0, so in mode 9 they come before
// real images.
int32_t GetEntryPixelCount(cPC_Entry* entry) {
    if (entry->IsFolder() || entry->Has(cPC_Entry::kLink) || entry->Has(cPC_Entry::kInfoFailed))
        return -1;
    cImageFileInfo info;
    const int32_t kind = ProbeKind(entry, &info);
    if (kind < 0)
        return -1;
    if (kind == 0)
        return 0;
    // The product is formed in 64 bits and then capped: 50000 x 50000 is 2500000000, which would
    // overflow int32_t, and becomes 2147483647.
    return int32_t(std::min<int64_t>(int64_t(info.width) * info.height, INT32_MAX));
}

// Loads the icons once, on the first call. They are shared by all entries, so callers must not
// delete them, and an entry that keeps one needs its own clone.
const cBrowserIcons& GetBrowserIcons() {
    static cBrowserIcons icons;
    static bool loaded = false;
    if (!loaded) {
        loaded = true;
        icons.link = LoadIconCopy(cWString(u"FileBrowser-Link.dip"));
        icons.folder = LoadIconCopy(cWString(u"FileBrowser-Folder.dip"));
        icons.bad = LoadIconCopy(cWString(u"FileBrowser-FileBad.dip"));
        icons.unrecognised = LoadIconCopy(cWString(u"FileBrowser-FileUnknown.dip"));
        icons.video = LoadIconCopy(cWString(u"FileBrowser-FileVideo.dip"));
        icons.image = LoadIconCopy(cWString(u"FileBrowser-FileImage.dip"));
    }
    return icons;
}

cFileBrowser& GetMainFileBrowser() {
    static cFileBrowser browser;
    return browser;
}

// The browser owns the tree under mRoot, while mCurrentFolder merely points into it. Filter names
// and column widths are taken here from the language and interface scale in force at construction.
// The first filter, "*.*", is the starting one.
cFileBrowser::cFileBrowser(const cWString& startPath) {
    mRoot = CreateRootEntry();
    mRoot->Expand();
    mCurrentFolder = mRoot;
    mSelected = nullptr;
    mPath = startPath.IsEmpty() ? mRoot->mFullPath : startPath;
    mFilters.push_back({GetLocalizedText(4000), cWString(u"*.*")});
    mFilters.push_back({GetLocalizedText(4001), cWString(kAllImagesPattern)});
    for (const cNamedPattern& row : kFilterRows)
        mFilters.push_back({cWString(row.name), cWString(row.pattern)});
    mFilterName = mFilters[0].name;
    mFilterPattern = mFilters[0].pattern;
    static const int32_t kWidths[7] = {34, 204, 51, 51, 102, 85, 85};
    for (int32_t i = 0; i < 7; ++i)
        mColumnWidths[i] = UiScale(kWidths[i]);
}

cFileBrowser::cFileBrowser() : cFileBrowser(cWString()) {}

cFileBrowser cFileBrowser::cFileBrowserAtDrive() {
    return cFileBrowser();
}

cFileBrowser::~cFileBrowser() {
    delete mRoot;
}

void cFileBrowser::SetTitle(const cWString& title) {
    mTitle = title;
    if (mWindow != nullptr)
        cAIRequester::SetTitle(mWindow, title);
}

// A lone backslash is stored as no directory, which makes Run stay at mPath instead of going
// elsewhere.
void cFileBrowser::SetDirectory(const cWString& path) {
    mDirectory = path == u"\\" ? cWString() : path;
}

// Works with or without a window. When none is open only the two fields change, and Run copies
// them into gadgets 8 and 7 later.
void cFileBrowser::SetFilter(const cFileTypeFilter& filter) {
    mFilterName = filter.name;
    mFilterPattern = filter.pattern;
    if (mWindow != nullptr) {
        mWindow->SetGadgetLabelAlign(8, 1, mFilterName);
        cAIRequester::SetStringGadgetText(mWindow, 7, mFilterPattern);
        DrawList();
    }
}

// The first row with exactly this pattern supplies the name, so for "*.ulm", which two rows share,
// the earlier one wins. A pattern without a row, such as "*.jpg" alone, serves as its own name.
void cFileBrowser::SetFilterByPattern(const cWString& pattern) {
    for (const cFileTypeFilter& row : mFilters)
        if (row.pattern == pattern) {
            SetFilter({row.name, pattern});
            return;
        }
    SetFilter({pattern, pattern});
}

// The pointer leads into the member buffer: the next call overwrites it, and it ends with the
// browser. A longer path is cut to leave room for the closing zero.
const char* cFileBrowser::GetPathNarrow() {
    const cNarrowText narrow(mPath, true);
    const size_t length = std::min(size_t(narrow.Length()), sizeof(mNarrowPath) - 1);
    std::memcpy(mNarrowPath, narrow.Data(), length);
    mNarrowPath[length] = 0;
    return mNarrowPath;
}

// The buffer works both ways: it supplies the start directory and receives the chosen path. When
// the user cancels it is left unchanged.
bool cFileBrowser::AskOpenPath(char* buffer, const cWString& title) {
    SetDirectory(MultiByteToWString(buffer, 65001));
    SetTitle(title);
    if (!Run(1))
        return false;
    std::strcpy(buffer, GetPathNarrow());
    return true;
}

bool cFileBrowser::AskSavePath(char* buffer, const cWString& title) {
    SetDirectory(MultiByteToWString(buffer, 65001));
    SetTitle(title);
    if (!Run(0))
        return false;
    std::strcpy(buffer, GetPathNarrow());
    return true;
}

void cFileBrowser::LoadSettings(cConfigFileInterface* file, const cWString& section) {
    if (file == nullptr && cConfigManager::Get() != nullptr)
        file = cConfigManager::Get()->ConfigFile();
    if (file == nullptr)
        return;
    // The current values are passed as defaults, here and for the geometry below.
    cWString path = file->GetString(section, cWString(u"path"), mPath);
    const std::string narrow = BrowserNarrow(path);
    if (narrow.size() > 4095)
        path = MultiByteToWString(narrow.substr(0, 4095).c_str(), 65001);
    mPath = path;
    mGeometry.x = file->GetInt(section, cWString(u"WIN_X"), mGeometry.x);
    mGeometry.y = file->GetInt(section, cWString(u"WIN_Y"), mGeometry.y);
    // A stored size below the minimum is raised, so a width of 600 becomes 978 while 1200 is kept.
    mGeometry.width = std::max(file->GetInt(section, cWString(u"WIN_WIDTH"), mGeometry.width), 978);
    mGeometry.height = std::max(file->GetInt(section, cWString(u"WIN_HEIGHT"), mGeometry.height), 573);
}

void cFileBrowser::SaveSettings(cConfigFileInterface* file, const cWString& section) const {
    if (file == nullptr && cConfigManager::Get() != nullptr)
        file = cConfigManager::Get()->ConfigFile();
    if (file == nullptr)
        return;
    file->SetString(section, cWString(u"path"), mPath);
    file->SetString(section, cWString(u"WIN_X"), cWString::Format(u"%d", mGeometry.x));
    file->SetString(section, cWString(u"WIN_Y"), cWString::Format(u"%d", mGeometry.y));
    file->SetString(section, cWString(u"WIN_WIDTH"), cWString::Format(u"%d", mGeometry.width));
    file->SetString(section, cWString(u"WIN_HEIGHT"), cWString::Format(u"%d", mGeometry.height));
}

// Folders pass whatever the filter says; otherwise a pattern like "*.png" would hide the way into
// subfolders.
bool cFileBrowser::IsShown(cPC_Entry* entry) const {
    return entry->IsFolder() || entry->MatchesPattern(mFilterPattern);
}

// Sorts the folder's own list in place and then picks from it. The pointers still belong to the
// tree and must not be used after the folder is collapsed. A folder without a child list gives an
// empty result.
std::vector<cPC_Entry*> cFileBrowser::ShownEntries() {
    std::vector<cPC_Entry*> shown;
    if (mCurrentFolder == nullptr || mCurrentFolder->mChildren == nullptr)
        return shown;
    SortEntries(mCurrentFolder->mChildren);
    for (cPC_Entry* entry : mCurrentFolder->mChildren->mEntries)
        if (IsShown(entry))
            shown.push_back(entry);
    return shown;
}

// The returned picture stays the property of the entry or of the shared icon set, so the caller
// must not delete it. The cheap tests on flags come first, and the file is probed only when none
// of them settles the answer.
cRGBABlock* cFileBrowser::GetEntryImage(cPC_Entry* entry) {
    const cBrowserIcons& icons = GetBrowserIcons();
    if (entry->Has(cPC_Entry::kOwnPicture))
        return entry->GetIcon(false);
    if (entry->IsFolder()) {
        entry->mInfo[cPC_Entry::kInfoFrames] = GetLocalizedText(4020);
        return icons.folder;
    }
    if (entry->Has(cPC_Entry::kLink)) {
        entry->mInfo[cPC_Entry::kInfoFrames] = GetLocalizedText(4021);
        return icons.link;
    }
    if (entry->Has(cPC_Entry::kInfoFailed))
        return icons.bad;
    if (!FillStatusTexts(entry)) {
        // The flag makes later calls return the bad icon at once, and also puts the entry among
        // the failed ones for sorting.
        entry->mFlags |= cPC_Entry::kInfoFailed;
        return icons.bad;
    }
    // The question marks remain for an unknown format, or when the probe reports a zero width or
    // height.
    entry->mInfo[cPC_Entry::kInfoFrames] = cWString(u"?");
    entry->mInfo[cPC_Entry::kInfoDimensions] = cWString(u"?");
    cImageFileInfo info;
    const int32_t kind = ProbeKind(entry, &info);
    // Gives the entry a clone, because the icon itself is shared, and returns the shared one for
    // drawing now.
    auto own = [entry](cRGBABlock* icon) {
        entry->SetImage(cRGBABlock::Clone(icon));
        return icon;
    };
    if (kind < 0) {
        entry->mFlags |= cPC_Entry::kInfoFailed;
        entry->mInfo[cPC_Entry::kInfoFrames] = cWString();
        entry->mInfo[cPC_Entry::kInfoDimensions] = cWString();
        return own(icons.bad);
    }
    if (kind == 0)
        return own(icons.unrecognised);
    if (info.width != 0 && info.height != 0)
        FillImageTexts(entry, info);
    if (cRGBABlock* cached = GetImageFileThumbnail(cFilePath(entry->mFullPath), 0)) {
        // This block was made for the caller, so it is handed to the entry without cloning.
        entry->SetImage(cached);
        return cached;
    }
    return own(info.frameCount > 1 ? icons.video : icons.image);
}

// Refreshes the texts without touching the picture or the failed flag. The result is the frame
// count, or 0 when the file cannot be read or recognised.
int32_t cFileBrowser::UpdateEntryInfo(cPC_Entry* entry) {
    if (!FillStatusTexts(entry))
        return 0;
    cImageFileInfo info;
    if (!GetImageFileInfo(cFilePath(entry->mFullPath), &info)) {
        entry->mInfo[cPC_Entry::kInfoDimensions] = cWString(u"N/A");
        entry->mInfo[cPC_Entry::kInfoFrames] = cWString(u"N/A");
        return 0;
    }
    FillImageTexts(entry, info);
    return info.frameCount;
}

void cFileBrowser::SortEntries(cDirectoryTree* list) {
    // The list remembers the mode it was last sorted in. Entries added while that mode still
    // matches are not put in order here.
    if (list == nullptr || list->mSortMode == mSortMode)
        return;
    if (list->Count() > 1) {
        const int32_t mode = mSortMode;
        std::sort(list->mEntries.begin(), list->mEntries.end(),
                  [mode](cPC_Entry* a, cPC_Entry* b) { return CompareInMode(mode, a, b) < 0; });
    }
    list->mSortMode = mSortMode;
}

void cFileBrowser::ViewEntry(cPC_Entry* entry) {
    if (entry != nullptr && gFileBrowserViewHook != nullptr)
        gFileBrowserViewHook(entry->mFullPath);
}

bool cFileBrowser::Run(int32_t openMode) {
    mOpenMode = openMode == 1;
    // Both values of the preference show the own window: this build has no desktop file dialog to call.
    int32_t cursor = 0;
    PushCursor(cursor, 2);
    mAccepted = false;
    uint32_t flags = 0x3001044;
    if (mGeometry.x == -42)
        flags |= 0x10;
    mWindow = CreateRequesterWithOptions(mGeometry, flags, cWString(u"Browser"),
                                         [](cAIRequester* window, uint32_t code, void* data) -> int64_t {
                                             // Events find their browser through the window's user
                                             // data. While that is null they are answered with 1
                                             // and no browser is touched.
                                             auto* browser = static_cast<cFileBrowser*>(cAIRequester::GetUserData(window));
                                             return browser != nullptr ? browser->HandleEvent(code, data) : 1;
                                         },
                                         0, -2);
    if (mWindow == nullptr) {
        PopCursor(cursor);
        return false;
    }
    cAIRequester::SetUserData(mWindow, this);
    ForgetInput();
    // The serial and a local pointer are kept because mWindow may change while the window runs.
    const int32_t serial = mWindow->mSerial;
    cAIRequester* window = mWindow;
    BuildLayout(false);
    mWindow->SetGadgetLabelAlign(8, 1, mFilterName);
    cAIRequester::SetStringGadgetText(mWindow, 7, mFilterPattern);
    mRoot->Expand();
    if (!mPath.IsEmpty())
        GoToPath(mPath);
    else
        Select(nullptr);
    // An explicit directory is applied after mPath and so overrides it. It is then cleared, since
    // it counts for one run only.
    if (!mDirectory.IsEmpty()) {
        Select(nullptr);
        GoToPath(mDirectory);
    }
    mDirectory = cWString();
    if (mCurrentFolder == nullptr)
        Navigate(mRoot);
    EnsureVisible();
    PushHistory(mCurrentFolder);
    if (mWindow != nullptr)
        mWindow->ActivateGadget(5);
    PopCursor(cursor);
    cAIRequester::RunModal(window, 0);
    // A run ended by the program's quit request may leave the window: it must not point at this browser.
    if (IsRequesterValid(window) && window->mSerial == serial) {
        cAIRequester::SetUserData(window, nullptr);
        cAIRequester::Delete(window);
    }
    mWindow = nullptr;
    // Remembers the folder for the next Run, unless SetDirectory replaces it first.
    if (mCurrentFolder != nullptr)
        mDirectory = mCurrentFolder->mAddressName;
    // These pointers lead into the tree, so they are cleared before the collapse can invalidate
    // their entries. Expanding the root again leaves it as the constructor did, ready for another
    // run.
    mCurrentFolder = nullptr;
    mSelected = nullptr;
    mWalkResult1 = nullptr;
    mWalkResult2 = nullptr;
    mRoot->Collapse(true);
    mRoot->Expand();
    return mAccepted;
}
