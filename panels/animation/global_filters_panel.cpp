/*
 * Runs one shared frame window around a client's panel, with its state in gFrame and its key list
 * looked up through the active animation panel. Opening stores the client and options first, then
 * creates the window, whose creation event adds the header. Window events pass through
 * GlobalFiltersPanelEvent, which does the frame's own work and then hands the same event to the
 * client. Menu choices become item numbers for RunGlobalFiltersFileItem or packed ids for
 * RunApplyPathChoice. The window place and the file choosers outlive a window, and the settings
 * functions load and store them.
 */
#include "panels/animation/global_filters_panel.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "effects/keys/active_anim_panel.h"
#include "effects/keys/key_framer_path.h"
#include "effects/keys/key_list.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/file_browser.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/stored_window_place.h"
#include "panels/animation/motion_export.h"
#include "panels/animation/path_manager.h"
#include "panels/animation/pixel_tracker_panel.h"
#include "panels/internal/panel_window.h"

namespace {

// Units added to the client's height: 16 for the menu bar, then the key row from 20 to 37 and a
// small gap. A frame without header still adds 19, although its client starts at 0.
constexpr int32_t kFrameRowHeight = 41;
constexpr int32_t kFrameBareHeight = 19;
const cWString kFramesSection(u"GlobalFilters");

// The place is kept in unscaled units and survives the window, so the next one opens where the
// last one stood. rowBuilt tells whether the header gadgets exist in the current window.
struct cGlobalFiltersState {
    cAIRequester* window = nullptr;
    tGlobalFiltersClient client = nullptr;
    int32_t headerWidth = 0;
    uint32_t options = 0;
    bool rowBuilt = false;
    int32_t windowX = 100, windowY = 100;
    std::unique_ptr<cFileBrowser> keyBrowser;
    std::unique_ptr<cFileBrowser> motionBrowser;
};
cGlobalFiltersState gFrame;

// Looked up anew at each use and null once the frame's window is deleted, so callers must check
// it. If another key list becomes the active one, the frame's buttons and menus act on that list.
cKeyList* FrameKeys() {
    return nKeyAnim::GetActiveAnimPanel();
}

// An id of 0 ends the track list, and a negative id counts as grouped. A null list has no grouped
// tracks.
bool HasGroupedTracks(cKeyList* keys) {
    for (int32_t i = 0; keys != nullptr && keys->TrackIdAt(i) != 0; ++i) {
        if (keys->TrackIdAt(i) < 0)
            return true;
    }
    return false;
}

// Makes the chooser on first use only. Later calls ignore the pattern and return the same object,
// which keeps the folder set in it.
cFileBrowser& Browser(std::unique_ptr<cFileBrowser>& browser, const char16_t* pattern) {
    if (browser == nullptr) {
        browser = std::make_unique<cFileBrowser>();
        browser->SetPattern(cWString(), cWString(pattern));
    }
    return *browser;
}

// Without the key row there is no toggle to update; gAutoKey still holds the state, and
// BuildHeader reads it when the row is made.
void ShowAutoKey() {
    if (gFrame.window != nullptr && gFrame.rowBuilt)
        cAIRequester::SelectGadget(gFrame.window, kGlobalFiltersAutoKey, gAutoKey != 0);
}

void BuildHeader(cAIRequester* window) {
    const cIntRect inner = window->GetInnerRect();
    cWStringList titles;
    titles.Append(Text(28970));
    // The second title is the apply-path menu if it is allowed and there are grouped tracks, else
    // the tools menu if asked for. The menu bar branch of GlobalFiltersPanelEvent repeats this
    // choice, so both must change together or a title opens the wrong menu.
    if (HasGroupedTracks(FrameKeys()) && (gFrame.options & kGlobalFiltersNoApplyMenu) == 0)
        titles.Append(Text(28971));
    else if ((gFrame.options & kGlobalFiltersToolsMenu) != 0)
        titles.Append(Text(28972));
    window->AddMenuBarRect(kGlobalFiltersHeader, cIntRect{false, 0, 0, gFrame.headerWidth, 16}, titles, false);
    // Centres the three buttons, 166 units wide together. With an inner width of 285, x is 50 + 9
    // = 59, the buttons start at 59, 114 and 169, and the row ends at 225, leaving 60 on the
    // right.
    const int32_t x = (inner.width - 185) / 2 + 9;
    window->AddActionButton(kGlobalFiltersCreateKey, cIntRect{false, x, 20, 55, 17}, Text(25027));
    window->SetGadgetHelp(kGlobalFiltersCreateKey, Text(25314), cWString(u"LayerCreateKey"));
    window->AddActionButton(kGlobalFiltersDeleteKey, cIntRect{false, x + 55, 20, 55, 17}, Text(25028));
    window->SetGadgetHelp(kGlobalFiltersDeleteKey, Text(25315), cWString(u"LayerDeleteKey"));
    window->AddToggleGadget(kGlobalFiltersAutoKey, cIntRect{false, x + 110, 20, 56, 17}, Text(25029), gAutoKey != 0);
    window->SetGadgetHelp(kGlobalFiltersAutoKey, Text(25316), cWString(u"LayerAutoKey"));
    gFrame.rowBuilt = true;
}

void FileMenu() {
    cAIMenu menu;
    if ((gFrame.options & kGlobalFiltersNoLoadSave) == 0) {
        menu.AddItem(Text(28975), kGlobalFiltersLoadItem, 0, nullptr, nullptr);
        menu.AddItem(Text(28976), kGlobalFiltersSaveItem, 0, nullptr, nullptr);
        menu.AddSeparator();
    }
    if ((gFrame.options & kGlobalFiltersExport) != 0) {
        menu.AddItem(Text(28978), kGlobalFiltersExportItem, 0, nullptr, nullptr);
        menu.AddSeparator();
    }
    menu.AddItem(Text(28977), kGlobalFiltersResetItem, 0, nullptr, nullptr);
    const int32_t item = menu.Popup(0);
    if (item < 0)
        return;
    // Load and save go to the client if it asked for them or if there is no key list to read or
    // fill. Export and reset never take this way.
    const bool toClient = (gFrame.options & kGlobalFiltersClientFiles) != 0 || FrameKeys() == nullptr;
    if ((item == kGlobalFiltersLoadItem || item == kGlobalFiltersSaveItem) && toClient) {
        if (gFrame.client != nullptr)
            gFrame.client(gFrame.window, item == kGlobalFiltersLoadItem ? kGlobalFiltersLoadEvent
                                                                          : kGlobalFiltersSaveEvent,
                          nullptr);
        return;
    }
    if (item == kGlobalFiltersResetItem) {
        RunGlobalFiltersFileItem(item, nullptr);
        return;
    }
    cFileBrowser& browser = item == kGlobalFiltersExportItem ? Browser(gFrame.motionBrowser, u"*.mot")
                                                             : Browser(gFrame.keyBrowser, u"*.akf");
    browser.SetTitle(Text(item == kGlobalFiltersLoadItem ? 28980 : item == kGlobalFiltersSaveItem ? 28981 : 28982));
    // The narrowed path is a temporary that lives until the call returns, so the pointer must not
    // be kept beyond it.
    if (browser.Run(item == kGlobalFiltersLoadItem ? 1 : 0))
        RunGlobalFiltersFileItem(item, std::string(cNarrowText(browser.GetPath()).View()).c_str());
}

void ApplyPathMenu() {
    cAIMenu menu;
    FillApplyPathMenu(menu);
    const int32_t id = menu.Popup(0);
    if (id >= 0)
        RunApplyPathChoice(id);
}

void ToolsMenu() {
    cAIMenu menu;
    menu.AddItem(Text(28995), 1, 0, nullptr, nullptr);
    menu.AddItem(Text(28998), 2, 0, nullptr, nullptr);
    const int32_t id = menu.Popup(0);
    if (id == 1)
        OpenPathManager(false);
    else if (id == 2)
        BuildPixelTrackerPanel(false);
}

} // namespace

// Inverts the id formula by dividing the distance below -0x10000 by 256. Id -65795 lies 259 below,
// which gives group 1, and GroupChannelOfTrack then finds 259 - 256 = channel 3.
int32_t GroupOfTrack(int32_t id) {
    if (id >= 0)
        return -1;
    return int32_t((int64_t(id) + 0x10000) / -256);
}

namespace {

// A track name as a menu level: its slashes shown as blanks.
cWString ApplyMenuLevel(const std::string& name) {
    std::string shown = name;
    std::replace(shown.begin(), shown.end(), '/', ' ');
    return MultiByteToWString(shown.c_str(), 0);
}

// The channel of a grouped track within its group.
int32_t GroupChannelOfTrack(int32_t id, int32_t group) {
    return int32_t(-(int64_t(id) + 0x10000) - int64_t(group) * 256);
}

} // namespace

// Builds ids that RunApplyPathChoice takes apart by decimal places: three digits for the path, two
// for the track and the rest for the group. The limits of 1000 paths, 99 track positions and 1000
// groups keep these fields from running into each other, and the largest id, 99999999, fits an
// int32_t.
void FillApplyPathMenu(cAIMenu& menu) {
    cKeyList* keys = FrameKeys();
    if (keys == nullptr)
        return;
    const int32_t paths = std::min(GetKeyFramerPathCount(), 1000);
    const auto addPaths = [&](int32_t base) {
        for (int32_t p = 0; p < paths; ++p)
            menu.AddItem(MultiByteToWString(GetKeyFramerPath(p)->Name().c_str(), 0), base + p, kMenuItemEscapeSlash,
                         nullptr, nullptr);
    };
    int32_t groups = 0;
    for (int32_t g = 0; g < 1000; ++g) {
        // The group's tracks by their position in the key list's track order (positions from 99 on have no id).
        std::vector<std::pair<int32_t, std::string>> tracks;
        for (int32_t i = 0; keys->TrackIdAt(i) != 0; ++i) {
            const int32_t id = keys->TrackIdAt(i);
            if (GroupOfTrack(id) != g)
                continue;
            const char* name = keys->TrackName(id);
            tracks.emplace_back(i, name != nullptr ? name : "");
        }
        if (tracks.empty())
            continue;
        // Counts only groups that have tracks. The number serves the fallback title alone; the ids
        // use the real group g.
        const int32_t position = groups++;
        // A group with one track needs no submenu of its own, so its whole-group and track entries
        // sit directly at the top level.
        if (tracks.size() == 1) {
            menu.PushPath(Text(28991));
            addPaths(g * 100000);
            menu.PopPath();
            if (tracks[0].first < 99) {
                menu.PushPath(ApplyMenuLevel(tracks[0].second));
                addPaths(g * 100000 + (1 + tracks[0].first) * 1000);
                menu.PopPath();
            }
            continue;
        }
        // The common beginning of the tracks' names names the group's submenu.
        std::string common = tracks[0].second;
        // Shortens the first name to what every track shares. "Light/X" and "Light/Y" leave
        // "Light/", so the submenu reads "Light " and its tracks "X" and "Y".
        for (const auto& track : tracks) {
            size_t n = 0;
            while (n < common.size() && n < track.second.size() && common[n] == track.second[n])
                ++n;
            common.resize(n);
        }
        menu.PushPath(common.empty() ? Text(28990) + cWString::Format(u"%d", position) : ApplyMenuLevel(common));
        menu.PushPath(Text(28991));
        addPaths(g * 100000);
        menu.PopPath();
        for (const auto& [index, name] : tracks) {
            if (index >= 99)
                continue;
            menu.PushPath(ApplyMenuLevel(name.substr(common.size())));
            addPaths(g * 100000 + (1 + index) * 1000);
            menu.PopPath();
        }
        menu.PopPath();
    }
}

// Splits the id, for example 203007 into group 2, track field 3 and path 7. Field 0 means the
// whole group, so field 3 is the track at position 2.
void RunApplyPathChoice(int32_t id) {
    const int32_t group = id / 100000;
    const int32_t track = id / 1000 % 100;
    const int32_t pathIndex = id % 1000;
    if (track == 0) {
        ApplyPathToGroup(group, pathIndex);
        return;
    }
    cKeyList* keys = FrameKeys();
    cKeyFramerPath* path = GetKeyFramerPath(pathIndex);
    if (keys == nullptr || path == nullptr)
        return;
    // Counts up to the end mark first, so that TrackIdAt is not asked for a position beyond it.
    int32_t count = 0;
    while (keys->TrackIdAt(count) != 0)
        ++count;
    if (track - 1 >= count)
        return;
    const int32_t trackId = keys->TrackIdAt(track - 1);
    // The position must still hold a track of the group named in the id; otherwise nothing is
    // copied.
    if (GroupOfTrack(trackId) != group)
        return;
    keys->CopyTrackKeys(path->keys, PathTrackOfChannel(GroupChannelOfTrack(trackId, group)), trackId);
}

// The begin and end calls enclose all copies, so an early return added between them would leave
// the change open. A missing key list or path returns before the change begins.
void ApplyPathToGroup(int32_t group, int32_t pathIndex) {
    cKeyList* keys = FrameKeys();
    cKeyFramerPath* path = GetKeyFramerPath(pathIndex);
    if (keys == nullptr || path == nullptr)
        return;
    keys->BeginChange();
    for (int32_t i = 0; keys->TrackIdAt(i) != 0; ++i) {
        const int32_t id = keys->TrackIdAt(i);
        if (GroupOfTrack(id) != group)
            continue;
        keys->CopyTrackKeys(path->keys, PathTrackOfChannel(GroupChannelOfTrack(id, group)), id);
    }
    keys->EndChange();
}

// The order matters. The old window goes first, because its deletion event clears the active panel
// and would otherwise drop the new key list. The client, options and cleared rowBuilt must be in
// place before CreateRequester, since the creation event already uses them.
void OpenGlobalFiltersPanel(int32_t width, int32_t height, uint32_t flags, tGlobalFiltersClient client, cKeyList* keys,
                            uint32_t options) {
    CloseGlobalFiltersPanel();
    gFrame.client = client;
    nKeyAnim::SetActiveAnimPanel(keys);
    gFrame.headerWidth = width - 1;
    gFrame.options = options;
    gFrame.rowBuilt = false;
    if (cMultiProject* clip = GetCurrentProject())
        nKeyAnim::NotifyActiveAnimPanel(double(GetCurrentFrame(clip)));
    const bool bare = (options & kGlobalFiltersNoHeader) != 0;
    const cIntRect rect{false, gFrame.windowX, gFrame.windowY, width,
                        height + (bare ? kFrameBareHeight : kFrameRowHeight)};
    cAIRequester* window = CreateRequester(rect, flags, cWString(), GlobalFiltersPanelEvent);
    if (window == nullptr)
        return;
    // Does the work of the creation event if that event has not set the window by now.
    if (gFrame.window == nullptr) {
        gFrame.window = window;
        if (!bare)
            BuildHeader(window);
    }
    window->Open();
}

void CloseGlobalFiltersPanel() {
    if (gFrame.window != nullptr)
        DeletePanelWindow(gFrame.window);
}

cAIRequester* GetGlobalFiltersWindow() {
    return gFrame.window;
}

// Depends on rowBuilt and not on the window, so a client handling the creation event already gets
// 41: the header is built before the event reaches it.
int32_t GlobalFiltersClientTop() {
    return gFrame.rowBuilt ? kFrameRowHeight : 0;
}

// The frame acts first and the client sees every code afterwards, including those of the frame's
// own gadgets. The client's answer is returned, or 1 without a client.
int64_t GlobalFiltersPanelEvent(cAIRequester* window, uint32_t code, void* data) {
    switch (code) {
    case kEventCreated:
        gFrame.window = window;
        if ((gFrame.options & kGlobalFiltersNoHeader) == 0 && !gFrame.rowBuilt)
            BuildHeader(window);
        break;
    case kEventDeleted:
        // An event from any other window must not clear the frame. The inner corner is turned back
        // into unscaled units: at scale 2, an mX of 300 with an inner left of 4 stores 152. The
        // client hears of the deletion after this, when GetGlobalFiltersWindow already returns
        // null.
        if (gFrame.window == window) {
            const int32_t scale = std::max(UiScale(1), 1);
            gFrame.windowX = (window->mX + window->mInnerLeft) / scale;
            gFrame.windowY = (window->mY + window->mInnerTop) / scale;
            gFrame.window = nullptr;
            gFrame.rowBuilt = false;
            nKeyAnim::SetActiveAnimPanel(nullptr);
        }
        break;
    case kEventCloseAsked:
        // Closing keeps the window and the key list; only deletion releases them.
        window->Close();
        break;
    case kMenuBarEvent:
        if (auto* bar = static_cast<cAIMenuBarEvent*>(data); bar != nullptr && bar->gadget == kGlobalFiltersHeader) {
            if (bar->title == 0)
                FileMenu();
            else if ((gFrame.options & kGlobalFiltersToolsMenu) != 0 &&
                     !(HasGroupedTracks(FrameKeys()) && (gFrame.options & kGlobalFiltersNoApplyMenu) == 0))
                ToolsMenu();
            else
                ApplyPathMenu();
        }
        break;
    case kEventReleased:
        if (auto* pointer = static_cast<cAIPointerEvent*>(data); pointer != nullptr) {
            cKeyList* keys = FrameKeys();
            if (pointer->gadget == kGlobalFiltersCreateKey && keys != nullptr) {
                keys->AddKey(0);
                nKeyAnim::RefreshActiveAnimPanel();
            } else if (pointer->gadget == kGlobalFiltersDeleteKey && keys != nullptr) {
                keys->DeleteSelectedKeys(0);
                nKeyAnim::RefreshActiveAnimPanel();
            } else if (pointer->gadget == kGlobalFiltersAutoKey) {
                ToggleAutoCreateKey();
            }
        }
        break;
    default:
        break;
    }
    return gFrame.client != nullptr ? gFrame.client(window, code, data) : 1;
}

// Returns whether the item was carried out. Load, save and export need both a key list and a file,
// while reset needs the window and works without keys.
bool RunGlobalFiltersFileItem(int32_t item, const char* file) {
    cKeyList* keys = FrameKeys();
    switch (item) {
    case kGlobalFiltersLoadItem: {
        if (keys == nullptr || file == nullptr)
            return false;
        // A key list with its own load function replaces the config file reading entirely; saving
        // has the same rule.
        if (keys->fileLoad != nullptr)
            return keys->fileLoad(keys, file);
        tConfigFileHandle handle = OpenConfigFile(MultiByteToWString(file, 0));
        const bool read = handle != nullptr && *handle != nullptr &&
                          keys->LoadAll(handle, MultiByteToWString(keys->idText != nullptr ? keys->idText : "", 0)) != 0;
        // Reached on success and failure alike, so the handle is closed even if the file did not
        // open.
        CloseConfigFile(handle);
        return read;
    }
    case kGlobalFiltersSaveItem: {
        if (keys == nullptr || file == nullptr)
            return false;
        std::filesystem::path target(file);
        // The ending is forced, so "move" and "move.txt" both become "move.akf". The existing file
        // is removed before the new one is opened, so entries of an earlier save do not mix with
        // the new ones.
        target.replace_extension("akf");
        std::error_code ignored;
        std::filesystem::remove(target, ignored);
        if (keys->fileSave != nullptr)
            return keys->fileSave(keys, target.string().c_str());
        tConfigFileHandle handle = OpenConfigFile(MultiByteToWString(target.string().c_str(), 0));
        if (handle == nullptr || *handle == nullptr) {
            CloseConfigFile(handle);
            return false;
        }
        keys->SaveAll(handle, MultiByteToWString(keys->idText != nullptr ? keys->idText : "", 0));
        // Zero means the file was written. This must come before the handle is closed.
        const bool written = (*handle)->SaveIfModified() == 0;
        CloseConfigFile(handle);
        return written;
    }
    case kGlobalFiltersExportItem:
        return keys != nullptr && file != nullptr && ExportMotion(keys, MultiByteToWString(file, 0));
    case kGlobalFiltersResetItem: {
        if (gFrame.window == nullptr)
            return false;
        // Automatic keys are off while the client resets its values, and the user's setting comes
        // back at the end. Any new exit in between must restore it and end the key list's change.
        const int32_t autoKey = gAutoKey;
        gAutoKey = 0;
        const cMultiProject* clip = GetCurrentProject();
        const double frame = clip != nullptr ? double(GetCurrentFrame(clip)) : 0.0;
        if (keys != nullptr) {
            keys->BeginChange();
            keys->SetTime(frame, false);
        }
        if (gFrame.client != nullptr)
            gFrame.client(gFrame.window, kGlobalFiltersResetEvent, nullptr);
        if (keys != nullptr) {
            // Set again because the client may have moved the time during its reset.
            keys->SetTime(frame, false);
            keys->EndChange();
        }
        gAutoKey = autoKey;
        return true;
    }
    default:
        return false;
    }
}

// The switch changes before the toggle is drawn, since ShowAutoKey reads it.
void ToggleAutoCreateKey() {
    gAutoKey = gAutoKey != 0 ? 0 : 1;
    ShowAutoKey();
}

// The popup position for a 93 by 500 window is the default where no place is stored. It is divided
// by the scale because the config holds unscaled units, and the lower bound of 1 prevents a
// division by zero.
void LoadGlobalFiltersSettings() {
    char text[256];
    int32_t x = 0, y = 0;
    GetPopupPosition(x, y, UiScale(93), UiScale(500));
    const int32_t scale = std::max(UiScale(1), 1);
    GetConfigStringA(kFramesSection, cWString(u"WIN_X"), text, Integer(x / scale), int32_t(sizeof text));
    gFrame.windowX = HoldStoredPlace(int32_t(std::atol(text)), false);
    GetConfigStringA(kFramesSection, cWString(u"WIN_Y"), text, Integer(y / scale), int32_t(sizeof text));
    gFrame.windowY = HoldStoredPlace(int32_t(std::atol(text)), true);
    Browser(gFrame.keyBrowser, u"*.akf").SetDirectory(GetConfigString(kFramesSection, cWString(u"Path"), cWString()));
    Browser(gFrame.motionBrowser, u"*.mot")
        .SetDirectory(GetConfigString(kFramesSection, cWString(u"LWPath"), cWString()));
}

// An open window's current place replaces the remembered one before writing. The choosers are
// freed last, after their paths are stored; later use makes new ones without the stored folders.
void SaveGlobalFiltersSettings() {
    if (gFrame.window != nullptr) {
        const int32_t scale = std::max(UiScale(1), 1);
        gFrame.windowX = (gFrame.window->mX + gFrame.window->mInnerLeft) / scale;
        gFrame.windowY = (gFrame.window->mY + gFrame.window->mInnerTop) / scale;
    }
    SetConfigString(kFramesSection, cWString(u"WIN_X"), Integer(gFrame.windowX));
    SetConfigString(kFramesSection, cWString(u"WIN_Y"), Integer(gFrame.windowY));
    SetConfigString(kFramesSection, cWString(u"Path"),
                    gFrame.keyBrowser != nullptr ? gFrame.keyBrowser->GetPath() : cWString());
    SetConfigString(kFramesSection, cWString(u"LWPath"),
                    gFrame.motionBrowser != nullptr ? gFrame.motionBrowser->GetPath() : cWString());
    gFrame.keyBrowser.reset();
    gFrame.motionBrowser.reset();
}
