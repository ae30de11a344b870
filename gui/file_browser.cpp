#include "gui/file_browser.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/geometry.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/interface_text.h"
#include "gui/internal/toolkit_codes.h"
#include "gui/internal/toolkit_helpers.h"
#include "gui/modal_loop.h"
#include "gui/requester.h"
#include "gui/scroller.h"
#include "gui/string_gadget.h"
#include "shell/desktop_services.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kFolderField = 100;
constexpr int32_t kScroller = 101;
constexpr int32_t kNameField = 102;
constexpr int32_t kPatternLabel = 103;
constexpr int32_t kBrowserSeparator = 104;
constexpr int32_t kBrowserOk = 105;
constexpr int32_t kBrowserCancel = 106;
constexpr int32_t kFirstRow = 200;

constexpr int32_t kRows = 12;
constexpr int32_t kRowHeight = 15;
constexpr int32_t kFieldHeight = 17;
constexpr int32_t kScrollerWidth = 12;
constexpr int32_t kContentWidth = 300;
// The field, the rows, the name field, the pattern line, the separator and the buttons, with their gaps.
constexpr int32_t kContentHeight = kFieldHeight + 4 + kRows * kRowHeight + 4 + kFieldHeight + 4 + 14 + 2 + 4 + 17;

// Modal, dims what lies behind it, opens near the last click.
constexpr uint32_t kFlags = 0x2000014;
constexpr int32_t kBrowserLevel = -2;
constexpr uint32_t kLeftAligned = 0x1;
constexpr int32_t kBrowserWarningSound = 2;

struct cEntry {
    cWString name;
    bool folder = false;
};

// One run's state, reached by the window's callback through its user data.
struct cBrowserRun {
    bool open = false;
    cWString folder;
    std::vector<cWString> masks;
    std::vector<cEntry> entries;
    int32_t top = 0;
    int32_t pressedRow = -1;
    bool doubleClick = false;
    // The entry pressed last: a double click counts only on the same entry of the same folder, so the second click
    // of a double click that opened a folder does not choose what lies under it in the new one.
    cWString lastPressed;
    cWString chosen;
    bool confirmed = false;
};

std::string ToNarrow(const cWString& text) {
    return std::string(cNarrowText(text, true).View());
}

cWString Wide(const std::string& text) {
    return MultiByteToWString(text.c_str(), 65001);
}

// A folder path without a trailing separator ("/" for the root).
cWString WithoutTrailingSlash(cWString path) {
    int32_t end = path.Length();
    while (end > 1 && path[end - 1] == u'/')
        --end;
    return cWString(path.Text(), end);
}

cWString Join(const cWString& folder, const cWString& name) {
    if (folder.IsEmpty() || folder[folder.Length() - 1] == u'/')
        return folder + name;
    return folder + u"/" + name;
}

bool IsFolder(const cWString& path) {
    std::error_code error;
    return fs::is_directory(fs::path(ToNarrow(path)), error);
}

bool IsFile(const cWString& path) {
    std::error_code error;
    const fs::path p(ToNarrow(path));
    return fs::exists(p, error) && !fs::is_directory(p, error);
}

// The absolute, lexically normal form of a path ("." and ".." parts resolved).
cWString Normal(const cWString& path) {
    std::error_code error;
    fs::path p = fs::absolute(fs::path(ToNarrow(path)), error);
    if (error)
        p = fs::path(ToNarrow(path));
    return WithoutTrailingSlash(Wide(p.lexically_normal().string()));
}

bool MatchesFilter(const cBrowserRun& run, const cWString& name) {
    if (run.masks.empty())
        return true;
    const std::string narrow = ToNarrow(name);
    for (const cWString& mask : run.masks)
        if (fnmatch(ToNarrow(mask).c_str(), narrow.c_str(), FNM_CASEFOLD) == 0)
            return true;
    return false;
}

// The folder's sub-folders, then its files that match the pattern, each group in name order regardless of case;
// hidden entries are left out. Above the root's own entries comes ".." for the parent.
void ReadFolder(cBrowserRun& run) {
    run.entries.clear();
    run.top = 0;
    std::vector<cEntry> folders;
    std::vector<cEntry> files;
    std::error_code error;
    for (fs::directory_iterator it(fs::path(ToNarrow(run.folder)), error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        std::error_code kindError;
        const bool folder = it->is_directory(kindError);
        cEntry entry{Wide(name), folder};
        if (folder)
            folders.push_back(entry);
        else if (MatchesFilter(run, entry.name))
            files.push_back(entry);
    }
    auto byName = [](const cEntry& a, const cEntry& b) {
        const int32_t order = a.name.CompareNoCase(b.name);
        return order != 0 ? order < 0 : a.name < b.name;
    };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    if (run.folder != u"/")
        run.entries.push_back({cWString(u".."), true});
    run.entries.insert(run.entries.end(), folders.begin(), folders.end());
    run.entries.insert(run.entries.end(), files.begin(), files.end());
}

cBrowserRun* RunOf(cAIRequester* requester) {
    return static_cast<cBrowserRun*>(cAIRequester::GetUserData(requester));
}

int32_t MaximumTop(const cBrowserRun& run) {
    return std::max(0, int32_t(run.entries.size()) - kRows);
}

// The rows' labels from the first shown entry on, and the scroller to match.
void ShowRows(cAIRequester* requester, const cBrowserRun& run) {
    for (int32_t i = 0; i < kRows; ++i) {
        const size_t index = size_t(run.top + i);
        cWString label;
        if (index < run.entries.size())
            label = run.entries[index].folder ? run.entries[index].name + u"/" : run.entries[index].name;
        requester->SetGadgetLabelAlign(kFirstRow + i, kLeftAligned, label);
    }
    requester->SetScrollerValues(kScroller, std::max<int32_t>(int32_t(run.entries.size()), kRows), kRows, run.top);
}

void EnterFolder(cAIRequester* requester, cBrowserRun& run, const cWString& folder) {
    run.folder = Normal(folder);
    run.lastPressed = cWString();
    ReadFolder(run);
    cAIRequester::SetStringGadgetText(requester, kFolderField, run.folder);
    ShowRows(requester, run);
}

void FinishBrowser(cAIRequester* requester, cBrowserRun& run, bool confirmed) {
    run.confirmed = confirmed;
    cAIRequester::Delete(requester);
}

// The name field's text taken as the answer: a folder is opened; a file that may be chosen ends the run; anything
// else is refused with the warning sound.
void Accept(cAIRequester* requester, cBrowserRun& run) {
    cWString name = cAIRequester::GetGadgetText(requester, kNameField);
    name.TrimLeft();
    if (name.IsEmpty()) {
        PlayFeedbackSound(kBrowserWarningSound);
        return;
    }
    const cWString path = name[0] == u'/' ? name : Join(run.folder, name);
    if (IsFolder(path)) {
        EnterFolder(requester, run, path);
        cAIRequester::SetStringGadgetText(requester, kNameField, cWString());
        requester->ActivateGadget(kNameField);
        return;
    }
    const cWString full = Normal(path);
    const cWString parent = Wide(fs::path(ToNarrow(full)).parent_path().string());
    const bool allowed = run.open ? IsFile(full) : IsFolder(parent.IsEmpty() ? cWString(u"/") : parent);
    if (!allowed || name[name.Length() - 1] == u'/') {
        PlayFeedbackSound(kBrowserWarningSound);
        return;
    }
    run.chosen = full;
    FinishBrowser(requester, run, true);
}

void PickRow(cAIRequester* requester, cBrowserRun& run, int32_t row, bool doubleClick) {
    const size_t index = size_t(run.top + row);
    if (row < 0 || row >= kRows || index >= run.entries.size())
        return;
    const cEntry entry = run.entries[index];
    if (entry.folder) {
        EnterFolder(requester, run, Join(run.folder, entry.name));
        return;
    }
    cAIRequester::SetStringGadgetText(requester, kNameField, entry.name);
    if (doubleClick)
        Accept(requester, run);
}

int64_t BrowserCallback(cAIRequester* requester, uint32_t code, void* data) {
    cBrowserRun* run = RunOf(requester);
    if (run == nullptr)
        return 1;
    switch (code) {
    case kEventGadgetDown: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (pointer != nullptr && pointer->gadget >= kFirstRow && pointer->gadget < kFirstRow + kRows) {
            run->pressedRow = pointer->gadget - kFirstRow;
            const size_t index = size_t(run->top + run->pressedRow);
            const cWString name = index < run->entries.size() ? run->entries[index].name : cWString();
            run->doubleClick = pointer->doubleClick && !name.IsEmpty() && name == run->lastPressed;
            run->lastPressed = name;
        }
        break;
    }
    case kEventGadgetUp: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (pointer == nullptr)
            break;
        const int32_t id = pointer->gadget;
        if (id >= kFirstRow && id < kFirstRow + kRows) {
            const bool doubleClick = run->pressedRow == id - kFirstRow && run->doubleClick;
            run->pressedRow = -1;
            PickRow(requester, *run, id - kFirstRow, doubleClick);
        } else if (id == kFolderField && pointer->buttons == kEntryEndEnter) {
            const cWString typed = cAIRequester::GetGadgetText(requester, kFolderField);
            if (IsFolder(typed))
                EnterFolder(requester, *run, typed);
            else
                PlayFeedbackSound(kBrowserWarningSound);
        } else if ((id == kNameField && pointer->buttons == kEntryEndEnter) || id == kBrowserOk) {
            Accept(requester, *run);
        } else if (((id == kNameField || id == kFolderField) && pointer->buttons == kEntryEndEscape) ||
                   id == kBrowserCancel) {
            FinishBrowser(requester, *run, false);
        }
        break;
    }
    case kEventScrollMoved:
    case kEventScrollReleased: {
        const auto* scroll = static_cast<const cAIScrollEvent*>(data);
        if (scroll == nullptr || scroll->gadget != kScroller)
            break;
        const int32_t top = std::clamp(scroll->valueY, 0, MaximumTop(*run));
        if (top != run->top) {
            run->top = top;
            ShowRows(requester, *run);
        }
        break;
    }
    case kEventTypedKeys: {
        // Enter and Escape while no field takes the keys.
        const auto* typed = static_cast<const cAITypedText*>(data);
        if (typed == nullptr || typed->text.Length() == 0)
            break;
        if (typed->text[0] == 13)
            Accept(requester, *run);
        else if (typed->text[0] == 27)
            FinishBrowser(requester, *run, false);
        break;
    }
    default:
        break;
    }
    return 1;
}

bool gUseSystemFileDialogs = true;

} // namespace

bool GetUseSystemFileDialogs() {
    return gUseSystemFileDialogs;
}

void SetUseSystemFileDialogs(bool use) {
    gUseSystemFileDialogs = use;
}

cFileBrowser::cFileBrowser() : mFolder(u"/") {}

cFileBrowser cFileBrowser::cFileBrowserAtDrive() {
    return cFileBrowser();
}

void cFileBrowser::SetTitle(const cWString& title) {
    mTitle = title;
}

void cFileBrowser::SetDirectory(const cWString& path) {
    mName = cWString();
    if (path.IsEmpty() || WithoutTrailingSlash(path) == u"/") {
        mFolder = cWString(u"/");
        return;
    }
    const cWString normal = Normal(path);
    if (IsFolder(normal)) {
        mFolder = normal;
        return;
    }
    const fs::path p(ToNarrow(normal));
    mFolder = p.has_parent_path() ? Wide(p.parent_path().string()) : cWString(u"/");
    if (mFolder.IsEmpty())
        mFolder = cWString(u"/");
    mName = Wide(p.filename().string());
}

void cFileBrowser::SetPattern(const cWString& name, const cWString& pattern) {
    mPatternName = name;
    mPattern = pattern;
}

cWString cFileBrowser::GetPath() const {
    if (!mPath.IsEmpty())
        return mPath;
    return mName.IsEmpty() ? mFolder : Join(mFolder, mName);
}

bool cFileBrowser::Run(int32_t mode) {
    cBrowserRun run;
    run.open = mode == 1;
    run.folder = IsFolder(mFolder) ? mFolder : cWString(u"/");
    cWStringList masks;
    mPattern.Split(masks, cWString(u";"));
    for (int32_t i = 0; i < masks.Count(); ++i) {
        cWString mask = masks[i];
        mask.TrimLeft();
        if (!mask.IsEmpty() && mask != u"*.*" && mask != u"*")
            run.masks.push_back(mask);
    }
    ReadFolder(run);

    const int32_t buttonWidth = std::max(MeasureText(LocalText(kTextOk).Text(), LocalText(kTextOk).Length()),
                                         MeasureText(LocalText(kTextCancel).Text(), LocalText(kTextCancel).Length())) +
                                8;
    const int32_t width =
        std::max({kContentWidth, 2 * buttonWidth + 15, MeasureText(mTitle.Text(), mTitle.Length()) + 50}) + 12;
    cAIRequester* requester = CreateRequesterWithOptions(cIntRect{false, 0, 0, width, kContentHeight + 9}, kFlags,
                                                         mTitle, BrowserCallback, 0, kBrowserLevel);
    if (requester == nullptr)
        return false;
    cAIRequester::SetUserData(requester, &run);
    const cIntRect area = requester->GetRect(3);
    int32_t y = area.y;
    requester->AddStringGadget(kFolderField, cIntRect{false, area.x, y, area.width, kFieldHeight}, run.folder);
    y += kFieldHeight + 4;
    for (int32_t i = 0; i < kRows; ++i)
        requester->AddActionButton(
            kFirstRow + i, cIntRect{false, area.x, y + i * kRowHeight, area.width - kScrollerWidth - 2, kRowHeight},
            cWString());
    requester->AddScroller(kScroller,
                           cIntRect{false, area.x + area.width - kScrollerWidth, y, kScrollerWidth, kRows * kRowHeight},
                           true, kRows, kRows, 0);
    y += kRows * kRowHeight + 4;
    requester->AddStringGadget(kNameField, cIntRect{false, area.x, y, area.width, kFieldHeight}, mName);
    y += kFieldHeight + 4;
    const cWString patternLine =
        mPatternName == mPattern || mPatternName.IsEmpty() ? mPattern : mPatternName + u" (" + mPattern + u")";
    requester->AddTextAligned(kPatternLabel, cIntRect{false, area.x, y, area.width, 14}, patternLine, kLeftAligned);
    y += 14 + 2;
    requester->AddSeparator(kBrowserSeparator, 0, cIntRect{false, 0, y, width, 2}, cWString());
    y += 4;
    requester->AddActionButton(kBrowserOk, cIntRect{false, area.x, y, buttonWidth, 17}, LocalText(kTextOk));
    requester->AddActionButton(kBrowserCancel, cIntRect{false, area.x + area.width - buttonWidth, y, buttonWidth, 17},
                               LocalText(kTextCancel));
    ShowRows(requester, run);
    requester->ActivateGadget(kNameField);

    const int32_t serial = requester->mSerial;
    cAIRequester::RunModal(requester, 0);
    // A run ended by the program's quit request may leave the window: it must not keep pointing at this call.
    if (IsRequesterValid(requester) && requester->mSerial == serial) {
        cAIRequester::SetUserData(requester, nullptr);
        cAIRequester::Delete(requester);
    }
    if (!run.confirmed)
        return false;
    mPath = run.chosen;
    mFolder = run.folder;
    return true;
}
