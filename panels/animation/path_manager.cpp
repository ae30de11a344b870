/*
 * Runs the path manager window and the work behind it: copying, averaging, smoothing, scaling,
 * loading, saving and exporting key-framer paths. The window, the page and the chosen operands are
 * kept in gManager; BuildPage draws the gadgets from it and the event handler writes back into it.
 * A press opens popups, while a release first takes over a field and then goes to
 * PressPathManagerButton, which reads gManager and not the gadgets. InstallPathManager connects
 * the hooks that keep the shown name and the held path pointers in step with the path list.
 * LoadPathManagerSettings fills that list from the configuration, and SavePathManagerSettings
 * writes it out and empties it.
 */
#include "panels/animation/path_manager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/multi_project.h"
#include "effects/keys/key_framer_path.h"
#include "effects/keys/key_list.h"
#include "effects/stack_panel/path_menu.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/file_browser.h"
#include "gui/input_state.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/stored_window_place.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "gui/value_requester.h"
#include "panels/animation/motion_export.h"
#include "panels/animation/path_tool.h"
#include "panels/animation/pixel_tracker_panel.h"
#include "panels/internal/panel_window.h"

namespace {

constexpr uint32_t kTextManagerTitle = 29205;
constexpr uint32_t kTextManagerMenu = 28970;
constexpr uint32_t kManagerTabTexts[4] = {29206, 29207, 29208, 29209};
constexpr uint32_t kTextNoPath = 29380;
constexpr uint32_t kTextDefaultName = 29230;
constexpr uint32_t kTextPromptName = 29231;
constexpr uint32_t kTextPromptRename = 29232;
constexpr uint32_t kTextCopyOf = 29233;
constexpr uint32_t kTextPromptCopy = 29234;
constexpr uint32_t kTextAverageName = 29381;
constexpr uint32_t kTextSmoothName = 29382;
constexpr uint32_t kTextNeedTwo = 29383;
constexpr uint32_t kTextNeedPath = 29384;
constexpr int32_t kManagerNoneItem = 10000;
constexpr int32_t kManagerWidth = 191;
// One height for each page, without the menu row; Top() is added wherever they are used.
constexpr int32_t kManagerPageHeights[4] = {108, 131, 93, 131};
constexpr int32_t kManagerRow = 17;
constexpr int32_t kManagerPitch = 19;
constexpr int32_t kManagerNameLength = 512;
constexpr uint32_t kManagerChoiceEvent = 215;
const cWString kManagerSection(u"PathManager");

// Outlives the window, so the page, the operands and the place are still there when it opens
// again. The path pointers are not owned and must be cleared through ForgetPathReferences when a
// path goes. The scale holds factors, not percents.
struct cPathManagerState {
    cAIRequester* window = nullptr;
    bool withMenuRow = false;
    int32_t page = 0;
    int32_t windowX = 100, windowY = 100;
    cKeyFramerPath* averageSources[4] = {nullptr, nullptr, nullptr, nullptr};
    cKeyFramerPath* smoothSource = nullptr;
    cKeyFramerPath* scaleTarget = nullptr;
    int32_t smoothWidth = 2;
    double scale[3] = {1.0, 1.0, 1.0};
    void (*listener)(bool shown) = nullptr;
};
cPathManagerState gManager;

cWString PathLabel(const cKeyFramerPath* path) {
    return path != nullptr ? MultiByteToWString(path->Name().c_str(), 0) : Text(kTextNoPath);
}

// The height taken by the optional menu row. The tabs, the page gadgets and the window height all
// shift by it.
int32_t Top() {
    return gManager.withMenuRow ? kManagerPitch : 0;
}

// Asks for a name with the proposal; false when cancelled.
bool AskName(uint32_t prompt, const std::string& proposal, std::string* name) {
    // A proposal of more than 511 characters is cut to fit. The caller's name is written only
    // after the request returned 0, so a cancelled question leaves it untouched.
    char buffer[kManagerNameLength];
    std::snprintf(buffer, sizeof buffer, "%s", proposal.c_str());
    if (RequestStringA(GetLocalizedTextA(prompt), buffer, kManagerNameLength - 1) != 0)
        return false;
    *name = buffer;
    return true;
}

// Shows a factor as a percent with two decimals: 1.5 becomes 150.00. The fields of the three axes
// are two numbers apart, with the labels on the numbers between.
void ShowScale(int32_t axis) {
    if (gManager.window != nullptr)
        cAIRequester::SetStringGadgetText(gManager.window, kPathManagerScaleX + 2 * axis,
                                          cWString::Format(u"%.02f", gManager.scale[axis] * 100.0));
}

// Rebuilds everything below the tabs from gManager. It returns at once without a window, so the
// setters can call it whether the manager is open or not.
void BuildPage() {
    cAIRequester* window = gManager.window;
    if (window == nullptr)
        return;
    // The menu row and the tabs are made once in CreateWindow and not here, so their numbers must
    // lie outside 100 to 499, and those of the gadgets added below must lie inside.
    window->RemoveGadgetRange(100, 499);
    const cIntRect inner = window->GetInnerRect();
    const int32_t w = inner.width;
    const int32_t third = w / 3;
    int32_t y = Top() + kManagerPitch;
    window->AddValueField(kPathManagerCurrent, cIntRect{false, 0, y, w, kManagerRow},
                          PathLabel(GetCurrentKeyFramerPath()));
    y += kManagerPitch + 2;
    switch (gManager.page) {
    case 0: {
        const int32_t half = w / 2;
        window->AddActionButton(kPathManagerDuplicate, cIntRect{false, 0, y, half - 1, kManagerRow}, Text(29361));
        window->AddActionButton(kPathManagerRename, cIntRect{false, half + 1, y, w - half - 1, kManagerRow}, Text(29362));
        y += kManagerPitch;
        window->AddActionButton(kPathManagerDelete, cIntRect{false, 0, y, half - 1, kManagerRow}, Text(29363));
        window->AddActionButton(kPathManagerReverse, cIntRect{false, half + 1, y, w - half - 1, kManagerRow}, Text(29364));
        y += kManagerPitch;
        window->AddActionButton(kPathManagerEvenSpeed, cIntRect{false, 0, y, w, kManagerRow}, Text(29365));
        break;
    }
    case 1:
        // Slot n has its field at kPathManagerAverageSlot + 2n and its label one number higher.
        // ManagerPressed depends on this spacing to get back from the gadget to the slot.
        for (int32_t slot = 0; slot < 4; ++slot) {
            window->AddText(kPathManagerAverageSlot + 2 * slot + 1, cIntRect{false, 0, y, third, kManagerRow},
                            Text(29385 + uint32_t(slot)));
            window->AddValueField(kPathManagerAverageSlot + 2 * slot, cIntRect{false, third + 3, y, w - third - 3, kManagerRow},
                                  PathLabel(gManager.averageSources[slot]));
            y += kManagerPitch;
        }
        window->AddActionButton(kPathManagerAverage, cIntRect{false, 0, y, w, kManagerRow}, Text(29389));
        break;
    case 2:
        window->AddText(kPathManagerSmoothSource + 1, cIntRect{false, 0, y, third, kManagerRow}, Text(29390));
        window->AddValueField(kPathManagerSmoothSource, cIntRect{false, third + 3, y, w - third - 3, kManagerRow},
                              PathLabel(gManager.smoothSource));
        y += kManagerPitch;
        window->AddText(kPathManagerSmoothWidth - 1, cIntRect{false, 0, y, third, kManagerRow}, Text(29391));
        window->AddStringGadget(kPathManagerSmoothWidth, cIntRect{false, third + 3, y, w - third - 3, kManagerRow},
                                Integer(gManager.smoothWidth));
        y += kManagerPitch;
        window->AddActionButton(kPathManagerSmooth, cIntRect{false, 0, y, w, kManagerRow}, Text(29392));
        break;
    default:
        window->AddText(kPathManagerScaleTarget + 1, cIntRect{false, 0, y, third, kManagerRow}, Text(29603));
        window->AddValueField(kPathManagerScaleTarget, cIntRect{false, third + 3, y, w - third - 3, kManagerRow},
                              PathLabel(gManager.scaleTarget));
        y += kManagerPitch;
        for (int32_t axis = 0; axis < 3; ++axis) {
            window->AddText(kPathManagerScaleX + 2 * axis - 1, cIntRect{false, 0, y, third, kManagerRow},
                            Text(29600 + uint32_t(axis)));
            // Created empty and filled by ShowScale, so the percent format stands in one place.
            window->AddStringGadget(kPathManagerScaleX + 2 * axis, cIntRect{false, third + 3, y, w - third - 3, kManagerRow},
                                    cWString());
            ShowScale(axis);
            y += kManagerPitch;
        }
        window->AddActionButton(kPathManagerScale, cIntRect{false, 0, y, w, kManagerRow}, Text(29604));
        break;
    }
}

int64_t PathManagerEvent(cAIRequester* window, uint32_t code, void* data);

void CreateWindow() {
    const int32_t height = kManagerPageHeights[gManager.page] + Top();
    const cIntRect rect{false, gManager.windowX, gManager.windowY, kManagerWidth, height};
    cAIRequester* window = CreateRequester(rect, 0, Text(kTextManagerTitle), PathManagerEvent);
    if (window == nullptr)
        return;
    // BuildPage works on gManager.window and does nothing while it is null, so the pointer has to
    // be set before the page is built.
    gManager.window = window;
    const cIntRect inner = window->GetInnerRect();
    if (gManager.withMenuRow)
        window->AddValueField(kPathManagerMenu, cIntRect{false, 0, 0, inner.width, kManagerRow}, Text(kTextManagerMenu));
    cWStringList tabs;
    for (uint32_t text : kManagerTabTexts)
        tabs.Append(Text(text));
    window->AddChoiceList(kPathManagerTabs, cIntRect{false, 0, Top(), inner.width, kManagerRow}, tabs, gManager.page);
    window->SetGadgetHelp(kPathManagerTabs, Text(29515), cWString());
    BuildPage();
    window->Open();
    // Told last, when the window is complete and open. If the window could not be made, the
    // listener hears nothing.
    if (gManager.listener != nullptr)
        gManager.listener(true);
}

// A popup of every path (with "none" first when asked), the given one checked; the chosen path, or null for none
// and for a dismissed popup. *chosen tells whether anything was chosen.
cKeyFramerPath* ChoosePath(const cKeyFramerPath* current, bool withNone, bool* chosen) {
    cAIMenu menu;
    if (withNone)
        menu.AddItem(Text(kTextNoPath), kManagerNoneItem, current == nullptr ? kMenuItemCheckBox : 0, nullptr, nullptr);
    // The menu item's number is the path's index in the list, which is how the answer is turned
    // back into a path. The "none" item has 10000 to stay clear of these indexes.
    for (int32_t i = 0; i < GetKeyFramerPathCount(); ++i) {
        cKeyFramerPath* path = GetKeyFramerPath(i);
        menu.AddItem(MultiByteToWString(path->Name().c_str(), 0), i, path == current ? kMenuItemCheckBox : 0, nullptr,
                     nullptr);
    }
    const int32_t id = menu.Popup(0);
    *chosen = id >= 0;
    return id >= 0 && id != kManagerNoneItem ? GetKeyFramerPath(id) : nullptr;
}

// Handles the gadgets that open a popup. Changing the current path goes through
// SelectKeyFramerPath; the operands of the other pages are written into gManager and the page is
// rebuilt.
void ManagerPressed(int32_t gadget) {
    bool chosen = false;
    if (gadget == kPathManagerCurrent) {
        cKeyFramerPath* path = ChoosePath(GetCurrentKeyFramerPath(), false, &chosen);
        // A dismissed popup gives null, and the current path then stays selected.
        if (path != nullptr)
            SelectKeyFramerPath(path);
    } else if (gadget >= kPathManagerAverageSlot && gadget <= kPathManagerAverageSlot + 6 &&
               (gadget - kPathManagerAverageSlot) % 2 == 0) {
        // Only even distances from the first slot get here, since the odd ones are labels: a
        // distance of 4 is slot 2.
        const int32_t slot = (gadget - kPathManagerAverageSlot) / 2;
        gManager.averageSources[slot] = ChoosePath(gManager.averageSources[slot], true, &chosen);
        BuildPage();
    } else if (gadget == kPathManagerSmoothSource) {
        gManager.smoothSource = ChoosePath(gManager.smoothSource, false, &chosen);
        BuildPage();
    } else if (gadget == kPathManagerScaleTarget) {
        gManager.scaleTarget = ChoosePath(gManager.scaleTarget, false, &chosen);
        BuildPage();
    } else if (gadget == kPathManagerMenu) {
        cAIMenu menu;
        menu.AddItem(Text(28975), kPathManagerLoadItem, 0, nullptr, nullptr);
        menu.AddItem(Text(28976), kPathManagerSaveItem, 0, nullptr, nullptr);
        menu.AddItem(Text(28978), kPathManagerExportItem, 0, nullptr, nullptr);
        const int32_t item = menu.Popup(0);
        if (item < 0)
            return;
        cFileBrowser browser;
        browser.SetPattern(cWString(), cWString(item == kPathManagerExportItem ? u"*.mot" : u"*.akf"));
        if (item == kPathManagerExportItem)
            browser.SetTitle(Text(28982));
        // Nothing is loaded or written unless the browser was confirmed. RunPathManagerFileItem
        // then works from the item and the file name alone, without the window.
        if (browser.Run(item == kPathManagerLoadItem ? 1 : 0))
            RunPathManagerFileItem(item, std::string(cNarrowText(browser.GetPath()).View()).c_str());
    }
}

// Filters the text while it is being typed; nothing is stored until ManagerValueEntered runs on
// the release.
void ManagerTextEdited(cStringChangeRecord* change) {
    if (change->gadget == kPathManagerSmoothWidth)
        KeepUnsignedReal(change->text);
    else if (change->gadget >= kPathManagerScaleX && change->gadget <= kPathManagerScaleX + 4)
        KeepSignedReal(change->text);
}

// A field let go: the smoothing width (1 to 100) or a scale factor from its percent.
void ManagerValueEntered(int32_t gadget) {
    // Runs for every released gadget, buttons included; the text is used only for the width and
    // the three scale fields.
    const std::string text(cNarrowText(cAIRequester::GetGadgetText(gManager.window, gadget)).View());
    if (gadget == kPathManagerSmoothWidth) {
        // Text without a leading number reads as 0 and becomes 1, 250 becomes 100, and 2.7 becomes
        // 2. The field is then rewritten with the value really used.
        gManager.smoothWidth = std::clamp(std::atoi(text.c_str()), 1, 100);
        cAIRequester::SetStringGadgetText(gManager.window, kPathManagerSmoothWidth, Integer(gManager.smoothWidth));
    } else if (gadget == kPathManagerScaleX || gadget == kPathManagerScaleX + 2 || gadget == kPathManagerScaleX + 4) {
        const int32_t axis = (gadget - kPathManagerScaleX) / 2;
        gManager.scale[axis] = std::atof(text.c_str()) / 100.0;
        ShowScale(axis);
    }
}

// Installed as the "forgotten" hook. All slots are checked without stopping at the first match,
// because one path can be chosen in several. A cleared operand later leads to the warning in
// PressPathManagerButton, not to a stale pointer.
void ForgetPathReferences(cKeyFramerPath* path) {
    for (cKeyFramerPath*& slot : gManager.averageSources) {
        if (slot == path)
            slot = nullptr;
    }
    if (gManager.smoothSource == path)
        gManager.smoothSource = nullptr;
    if (gManager.scaleTarget == path)
        gManager.scaleTarget = nullptr;
}

// Installed as the "selected" hook, and also called after a rename. It changes just the field with
// the current path, which every page shows, so no rebuild is needed.
void ShowSelected(cKeyFramerPath* path) {
    if (gManager.window != nullptr)
        gManager.window->SetGadgetTextIfChanged(kPathManagerCurrent, PathLabel(path));
}

int64_t PathManagerEvent(cAIRequester* window, uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventCreated:
        gManager.window = window;
        break;
    case kEventDeleted:
        // Only the manager's own window counts here. Its place is kept for the next opening and
        // for the saved settings, so it has to be read before the pointer is cleared.
        if (gManager.window == window) {
            // Stored as the inner corner without the interface scale: with a scale of 2, mX 300
            // and an inner left of 4 give 152. The lower bound of 1 prevents a division by zero.
            gManager.windowX = (window->mX + window->mInnerLeft) / std::max(UiScale(1), 1);
            gManager.windowY = (window->mY + window->mInnerTop) / std::max(UiScale(1), 1);
            gManager.window = nullptr;
            if (gManager.listener != nullptr)
                gManager.listener(false);
        }
        break;
    case kEventCloseAsked:
        window->Close();
        return 0;
    case kManagerChoiceEvent:
        if (auto* record = static_cast<int32_t*>(data); record != nullptr && record[0] == kPathManagerTabs)
            SetPathManagerPage(record[1]);
        break;
    case kEventTextEdited:
        if (auto* change = static_cast<cStringChangeRecord*>(data); change != nullptr)
            ManagerTextEdited(change);
        break;
    case kEventPressed:
        if (pointer != nullptr)
            ManagerPressed(pointer->gadget);
        break;
    case kEventReleased:
        if (pointer != nullptr) {
            // The field's value is taken over before the button is looked at. Both calls ignore
            // gadgets that are not theirs, so the same number can go to each.
            ManagerValueEntered(pointer->gadget);
            PressPathManagerButton(pointer->gadget);
        }
        break;
    default:
        break;
    }
    return 1;
}

} // namespace

void OpenPathManager(bool withMenuRow) {
    gManager.withMenuRow = withMenuRow;
    if (gManager.window != nullptr && IsRequesterValid(gManager.window)) {
        gManager.window->ShowOrRaise();
        return;
    }
    // Reached with no window or with a pointer that is no longer valid; the latter is dropped, so
    // that a failed creation leaves null behind.
    gManager.window = nullptr;
    CreateWindow();
}

// Does not clear gManager.window itself: the kEventDeleted branch does that, keeps the place and
// tells the listener.
void ClosePathManager() {
    if (gManager.window != nullptr)
        DeletePanelWindow(gManager.window);
}

void TogglePathManager() {
    if (gManager.window != nullptr)
        ClosePathManager();
    else
        OpenPathManager(true);
}

cAIRequester* GetPathManagerWindow() {
    return gManager.window;
}

int32_t GetPathManagerPage() {
    return gManager.page;
}

// Works without a window too, and CreateWindow then starts on the stored page. Pages out of range
// are clamped, so 9 becomes 3; asking for the page already shown does nothing.
void SetPathManagerPage(int32_t page) {
    page = std::clamp(page, 0, 3);
    if (page == gManager.page)
        return;
    gManager.page = page;
    if (gManager.window != nullptr) {
        const cIntRect inner = gManager.window->GetInnerRect();
        // The outer size minus the inner size is the frame, which stays the same while the inside
        // takes the new page's size. At scale 1 with no menu row, an outer height of 140 around
        // 108 becomes 32 + 131 = 163 for page 1.
        gManager.window->SetSize(gManager.window->mWidth - inner.width + UiScale(kManagerWidth),
                                 gManager.window->mHeight - inner.height + UiScale(kManagerPageHeights[page] + Top()));
        BuildPage();
    }
}

// Null empties the slot. A slot outside 0 to 3 is ignored, though the page is still rebuilt.
void SetPathManagerAverageSource(int32_t slot, cKeyFramerPath* path) {
    if (slot >= 0 && slot < 4)
        gManager.averageSources[slot] = path;
    BuildPage();
}

void SetPathManagerSmoothSource(cKeyFramerPath* path) {
    gManager.smoothSource = path;
    BuildPage();
}

void SetPathManagerScaleTarget(cKeyFramerPath* path) {
    gManager.scaleTarget = path;
    BuildPage();
}

void SetPathManagerSmoothWidth(int32_t width) {
    gManager.smoothWidth = std::clamp(width, 1, 100);
    BuildPage();
}

// Takes factors, unlike the fields, which hold percents: 0.5 appears as 50.00.
void SetPathManagerScale(double x, double y, double z) {
    gManager.scale[0] = x;
    gManager.scale[1] = y;
    gManager.scale[2] = z;
    BuildPage();
}

// Carries out a button by its gadget number, from the window or from a caller. The first page's
// buttons work on the current path, the others on the operands in gManager; a cancelled name
// question ends the action with nothing changed.
void PressPathManagerButton(int32_t gadget) {
    cKeyFramerPath* current = GetCurrentKeyFramerPath();
    std::string name;
    switch (gadget) {
    case kPathManagerDuplicate:
        // The current path is tested first, so without one no name is asked for.
        if (current != nullptr && AskName(kTextPromptCopy, std::string(GetLocalizedTextA(kTextCopyOf)) + " " +
                                                              current->Name(), &name)) {
            if (cKeyFramerPath* copy = current->Duplicate()) {
                copy->SetName(name);
                SelectKeyFramerPath(copy);
            }
        }
        break;
    case kPathManagerRename:
        if (current != nullptr && AskName(kTextPromptRename, current->Name(), &name)) {
            current->SetName(name);
            ShowSelected(current);
        }
        break;
    case kPathManagerDelete:
        if (current != nullptr) {
            cKeyFramerPath* next = nullptr;
            // Finds the path to go on with before the current one is destroyed: the first in the
            // list that is not the current one. With A, B and C and B current, that is A. When the
            // last path is deleted it stays null and there is no current path.
            for (int32_t i = 0; i < GetKeyFramerPathCount() && next == nullptr; ++i) {
                if (GetKeyFramerPath(i) != current)
                    next = GetKeyFramerPath(i);
            }
            DestroyKeyFramerPath(current);
            SetCurrentKeyFramerPath(next);
            // The deleted path may also have been an operand, so the whole page is rebuilt and not
            // just the current field.
            BuildPage();
        }
        break;
    case kPathManagerReverse:
        ReverseKeyFramerPath(current);
        break;
    case kPathManagerEvenSpeed:
        if (current != nullptr) {
            const cMultiProject* clip = GetCurrentProject();
            // Square pixels are assumed without a project or when its aspect is not above 0.
            EvenSpeedKeyFramerPath(current, clip != nullptr && clip->mPixelAspect > 0 ? clip->mPixelAspect : 1.0);
        }
        break;
    case kPathManagerAverage:
        // The first two slots are required. The third and fourth may be null and are passed on in
        // the array as they are.
        if (gManager.averageSources[0] == nullptr || gManager.averageSources[1] == nullptr) {
            ShowWarning(Text(kTextNeedTwo), cWString());
        } else if (AskName(kTextPromptName, GetLocalizedTextA(kTextAverageName), &name)) {
            AverageKeyFramerPaths(gManager.averageSources, name);
            BuildPage();
        }
        break;
    case kPathManagerSmooth:
        if (gManager.smoothSource == nullptr) {
            ShowWarning(Text(kTextNeedPath), cWString());
        } else if (AskName(kTextPromptName, GetLocalizedTextA(kTextSmoothName), &name)) {
            SmoothKeyFramerPath(gManager.smoothSource, gManager.smoothWidth, name);
            BuildPage();
        }
        break;
    case kPathManagerScale:
        if (gManager.scaleTarget == nullptr)
            ShowWarning(Text(kTextNeedPath), cWString());
        else
            ScaleKeyFramerPath(gManager.scaleTarget, gManager.scale[0], gManager.scale[1], gManager.scale[2]);
        break;
    default:
        break;
    }
}

bool RunPathManagerFileItem(int32_t item, const char* file) {
    cKeyFramerPath* current = GetCurrentKeyFramerPath();
    switch (item) {
    case kPathManagerLoadItem: {
        tConfigFileHandle handle = OpenConfigFile(MultiByteToWString(file, 0));
        std::string name = file;
        // Names the path after the file: folders are cut off at the last slash, backslash or
        // colon, then a short ending is removed.
        const size_t slash = name.find_last_of("/\\:");
        if (slash != std::string::npos)
            name.erase(0, slash + 1);
        const size_t dot = name.rfind('.');
        // The distance counts the dot, so endings of up to four characters go: walk.akf becomes
        // walk, while take.version2 stays whole.
        if (dot != std::string::npos && name.size() - dot <= 5)
            name.erase(dot);
        // Both the handle and what it points to must be set before anything is read. The file is
        // closed only after the path has been loaded from it.
        cKeyFramerPath* path = handle != nullptr && *handle != nullptr
                                   ? LoadKeyFramerPath(handle, cWString(u"KeyFrames"), name)
                                   : nullptr;
        CloseConfigFile(handle);
        if (path != nullptr)
            SelectKeyFramerPath(path);
        return path != nullptr;
    }
    case kPathManagerSaveItem: {
        if (current == nullptr)
            return false;
        std::string target = file;
        const size_t slash = target.find_last_of("/\\:");
        const size_t dot = target.rfind('.');
        // A dot counts only behind the last folder separator: /a.b/walk becomes /a.b/walk.AKF, and
        // /a/walk.old becomes /a/walk.AKF.
        if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
            target.erase(dot);
        target += ".AKF";
        return current->keys->fileSave != nullptr && current->keys->fileSave(current->keys, target.c_str());
    }
    case kPathManagerExportItem:
        // Also false when the export's options dialog is declined, so false does not always mean a
        // failed write.
        return current != nullptr && ExportMotion(current->keys, MultiByteToWString(file, 0));
    default:
        return false;
    }
}

// Leaves a single empty path with the default name. Without a current path it does nothing.
void ResetPathManager() {
    if (GetCurrentKeyFramerPath() == nullptr)
        return;
    // The new path is added and selected before the others go. If it cannot be made, the old paths
    // are all still there, and the current path is never one that is being destroyed.
    cKeyFramerPath* fresh = AddKeyFramerPath(GetLocalizedTextA(kTextDefaultName));
    if (fresh == nullptr)
        return;
    fresh->Reset();
    SelectKeyFramerPath(fresh);
    // Destroys the first path that is not the new one until only that is left. Looking at index 0
    // each time makes it independent of where the new path was inserted.
    while (GetKeyFramerPathCount() > 1)
        DestroyKeyFramerPath(GetKeyFramerPath(0) == fresh ? GetKeyFramerPath(1) : GetKeyFramerPath(0));
    BuildPage();
}

void LoadPathManagerSettings() {
    char text[256];
    int32_t x = 0, y = 0;
    // The popup position serves as the default place. It is divided by the scale below, since the
    // stored places are unscaled.
    GetPopupPosition(x, y, UiScale(245), UiScale(92));
    const int32_t scale = std::max(UiScale(1), 1);
    // Reads a number through the shared text buffer, so each result must be used before the next
    // read. An entry that is not a number gives 0, not the fallback.
    auto read = [&](const char16_t* key, int32_t fallback) {
        GetConfigStringA(kManagerSection, cWString(key), text, Integer(fallback), int32_t(sizeof text));
        return int32_t(std::atol(text));
    };
    gManager.windowX = HoldStoredPlace(read(u"WIN_X", x / scale), false);
    gManager.windowY = HoldStoredPlace(read(u"WIN_Y", y / scale), true);
    const int32_t count = read(u"NumPath", 0);
    gManager.smoothWidth = std::clamp(read(u"Smoothval", 2), 1, 100);
    const int32_t currentIndex = read(u"CurrentPath", 0);
    for (int32_t i = 0; i < count; ++i) {
        const cWString section = cWString::Format(u"KeyFramerPath_%d", i);
        GetConfigStringA(section, cWString(u"PathName"), text, cWString(), int32_t(sizeof text));
        cKeyFramerPath* path = LoadKeyFramerPath(nullptr, section, text);
        // The first section that cannot be loaded ends the loop, even when NumPath promises more.
        if (path == nullptr)
            break;
        // Removed only once the path has been read from it. SavePathManagerSettings writes the
        // sections again, so no old ones are left over when there are fewer paths by then.
        RemoveConfigSection(section);
        if (i == currentIndex)
            SetCurrentKeyFramerPath(path);
    }
    // Covers an empty list and also a CurrentPath that matched no loaded path; a default path is
    // then added and made current.
    if (GetCurrentKeyFramerPath() == nullptr)
        SetCurrentKeyFramerPath(AddKeyFramerPath(GetLocalizedTextA(kTextDefaultName)));
    GetConfigStringA(kManagerSection, cWString(u"Display"), text, cWString(u"OFF"), int32_t(sizeof text));
    std::string display = text;
    std::transform(display.begin(), display.end(), display.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    // Opened last, when the place, the smoothing width and the current path are known. The entry
    // counts in upper or lower case, and anything but ON leaves the window closed.
    if (display == "ON")
        OpenPathManager(true);
}

void SavePathManagerSettings() {
    // Has to come before the window is closed, as closing clears the pointer and the entry would
    // then always be OFF.
    SetConfigString(kManagerSection, cWString(u"Display"), cWString(gManager.window != nullptr ? u"ON" : u"OFF"));
    // Closing stores the window's last place in gManager, so it comes before WIN_X and WIN_Y are
    // written.
    ClosePathManager();
    SetConfigString(kManagerSection, cWString(u"WIN_X"), Integer(gManager.windowX));
    SetConfigString(kManagerSection, cWString(u"WIN_Y"), Integer(gManager.windowY));
    SetConfigString(kManagerSection, cWString(u"Smoothval"), Integer(gManager.smoothWidth));
    SetConfigString(kManagerSection, cWString(u"NumPath"), Integer(GetKeyFramerPathCount()));
    for (int32_t i = 0; i < GetKeyFramerPathCount(); ++i) {
        cKeyFramerPath* path = GetKeyFramerPath(i);
        if (path == GetCurrentKeyFramerPath())
            SetConfigString(kManagerSection, cWString(u"CurrentPath"), Integer(i));
        const cWString section = cWString::Format(u"KeyFramerPath_%d", i);
        // The section is emptied first, so that entries of a path saved earlier under the same
        // index do not mix with the new ones.
        RemoveConfigSection(section);
        SetConfigString(section, cWString(u"PathName"), MultiByteToWString(path->Name().c_str(), 0));
        WriteKeyFramerPathOptions(path, section);
        path->keys->SaveAll(nullptr, section);
    }
    // The paths are destroyed only after all of them have been written; from here on the list is
    // empty.
    DeleteAllKeyFramerPaths();
}

// Connects this window and the tracking tools to the path list, the path menu and the track run,
// which reach them only through these hooks. Until it has run, ForgetPathReferences is not called
// for destroyed paths.
void InstallPathManager() {
    cKeyFramerPathHooks hooks;
    hooks.selected = ShowSelected;
    hooks.forgotten = ForgetPathReferences;
    SetKeyFramerPathHooks(hooks);
    cPathMenuHooks menu;
    // Opened from the path menu the manager has no menu row, whereas TogglePathManager and the
    // stored settings open it with one.
    menu.openPathManager = [] { OpenPathManager(false); };
    menu.openPixelTracker = OpenPixelTrackerForChannel;
    menu.releasePixelTracker = ReleasePixelTrackerChannel;
    // The hook and StartPathTool take their arguments in a different order, so a small function
    // stands between them and hands the callback on by move.
    menu.startPathTool = [](const std::string& title, cKeyList* keys, int32_t track, std::function<void()> moved) {
        StartPathTool(keys, track, title, std::move(moved));
    };
    menu.releasePathTool = ForgetPathToolTrack;
    SetPathMenuHooks(menu);
    cTrackRunHooks run;
    run.preview = UpdateTrackerPreview;
    SetTrackRunHooks(run);
}

// There is one listener; setting another replaces it and null removes it. It is not told the
// present state, only later openings and closings.
void SetPathManagerListener(void (*listener)(bool shown)) {
    gManager.listener = listener;
}
