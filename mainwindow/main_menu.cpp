// The main menu's title strip, its events, the dispatch of a chosen item to its menu's handler, and the main
// window's title.
#include "mainwindow/main_menu.h"

#include "config/config_access.h"
#include "config/localisation.h"
#include "config/product.h"
#include "document/document.h"
#include "document/neighbours.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "foundation/wide_string_list.h"
#include "gui/interface_scale.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "mainwindow/main_menu_contents.h"
#include "mainwindow/menu_panel.h"
#include "shell/main_window.h"

const uint32_t kMainMenuTitleTextIds[kMainMenuCount] = {28800, 28801, 28802, 9528810,  28803, 28804,
                                                        28809, 28806, 28807, 10528811, 28808};

namespace {

cAIRequester* gStrip = nullptr;
bool gStripEnabled = true;

// The Effects menu's first mode item; its effect entries have lower ids.
constexpr int32_t kEffectsMenuModeItems = 10000;

// The key prefix of the strip's placement in layouts and rooms.
const char16_t kMenuBarLayoutPrefix[] = u"MainMenuBar-";

void FillTitles(cAIRequester* strip) {
    cWStringList titles;
    for (const uint32_t id : kMainMenuTitleTextIds)
        titles.Append(GetLocalizedText(id));
    const cIntRect inner = strip->GetRect(0);
    strip->AddMenuBarRect(kMenuStripGadget, inner, titles, true);
}

// Event 220 on the title gadget: build, pop up, free, run.
int32_t OpenTitleMenu(cAIRequester* strip, int32_t title) {
    cAIMenu* menu = BuildMainMenu(title);
    if (menu == nullptr)
        return 0;
    const int32_t chosen = strip->PopupGadgetList(kMenuStripGadget, menu->BuildTree());
    // The menu goes before its command runs: the command may rebuild the strip or change what the menu showed.
    menu->Destroy();
    delete menu;
    return RunMenuItem(title, chosen);
}

} // namespace

bool IsMenuStripEnabled() {
    return gStripEnabled;
}

void SetMenuStripEnabled(bool on) {
    gStripEnabled = on;
}

cAIRequester* GetMenuStripWindow() {
    return IsRequesterValid(gStrip) ? gStrip : nullptr;
}

int32_t GetMenuStripBandHeight() {
    cAIRequester* strip = GetMenuStripWindow();
    return strip != nullptr ? strip->mHeight : 0;
}

void ApplyMenuStripSetting() {
    const cWString value = GetConfigString(u"Main", u"UseCorvanaMenu", cWString::Format(u"%d", gStripEnabled ? 1 : 0));
    gStripEnabled = value.ToInt() != 0;
    if (gStripEnabled && GetMenuStripWindow() == nullptr)
        CreateMenuStrip();
    else if (!gStripEnabled && GetMenuStripWindow() != nullptr)
        DeleteMenuStrip();
}

bool CreateMenuStrip() {
    if (gStripEnabled && GetMenuStripWindow() == nullptr) {
        int32_t width = 0;
        GetScreenArea(nullptr, nullptr, &width, nullptr);
        // A band across the top of the main window, behind every floating window, without a title bar to drag it by.
        const uint32_t flags = cAIRequester::kCreateFrameless | cAIRequester::kCreateBackdrop |
                               cAIRequester::kCreateNoTitleGadget | cAIRequester::kCreateNoTitleHeight |
                               cAIRequester::kCreateNoClose;
        cAIRequester* strip =
            CreateRequesterEx(width, UiScale(kMenuStripHeight), 0, 0, flags, cWString(), MenuStripEvent, 0, 0);
        if (strip == nullptr)
            return false;
        gStrip = strip;
        strip->Open();
    }
    BuildMenuStripTitles(GetMenuStripWindow());
    return true;
}

int32_t DeleteMenuStrip() {
    cAIRequester* strip = GetMenuStripWindow();
    gStrip = nullptr;
    if (strip == nullptr)
        return 0;
    cAIRequester::Delete(strip);
    return 1;
}

void BuildMenuStripTitles(cAIRequester* strip) {
    if (!gStripEnabled || strip == nullptr || !IsRequesterValid(strip))
        return;
    strip->RemoveGadget(kMenuStripGadget);
    FillTitles(strip);
}

int64_t MenuStripEvent(cAIRequester* strip, uint32_t code, void* data) {
    switch (code) {
    case 100:
        gStrip = strip;
        break;
    case 101:
        if (gStrip == strip)
            gStrip = nullptr;
        break;
    case 105:
    case 111:
        if (const auto* bounds = static_cast<const cAIWindowGeometry*>(data); bounds != nullptr) {
            // The titles follow the new width whether or not the bounds could be taken as given.
            if (gStripEnabled)
                strip->RemoveGadget(kMenuStripGadget);
            (void)strip->SetBoundsChecked(bounds->x, bounds->y, bounds->width, bounds->height);
            BuildMenuStripTitles(strip);
        }
        break;
    case kLayoutSaveEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data); layout != nullptr && layout->file != nullptr)
            strip->SaveLayout(*layout->file, layout->section, cWString(kMenuBarLayoutPrefix));
        break;
    case kLayoutLoadEvent:
        if (const auto* layout = static_cast<const cAILayoutEvent*>(data);
            layout != nullptr && layout->file != nullptr) {
            strip->LoadLayout(*layout->file, layout->section, cWString(kMenuBarLayoutPrefix), true, 0);
            // The titles take the width the layout gave.
            BuildMenuStripTitles(strip);
        }
        break;
    case kMenuBarEvent:
        if (const auto* pressed = static_cast<const cAIMenuBarEvent*>(data);
            pressed != nullptr && pressed->gadget == kMenuStripGadget)
            return OpenTitleMenu(strip, pressed->title);
        break;
    default:
        break;
    }
    return 1;
}

cAIMenu* BuildMainMenu(int32_t index) {
    switch (index) {
    case kMainMenuFile:
        return BuildFileMenu();
    case kMainMenuEdit:
        return BuildEditMenu();
    case kMainMenuProject:
        return BuildProjectMenu();
    case kMainMenuClip:
        return BuildClipMenu();
    case kMainMenuLayer:
        return BuildLayerMenu();
    case kMainMenuImage:
        return BuildImageMenu();
    case kMainMenuEffects:
        return MainMenuHooks().BuildEffectsMenu();
    case kMainMenuView:
        return BuildViewMenu();
    case kMainMenuWindow:
        return BuildWindowMenu();
    case kMainMenuCustomPanels:
        return BuildCustomPanelsMenu();
    case kMainMenuHelp:
        return BuildHelpMenu();
    default:
        return nullptr;
    }
}

int32_t RunMenuItem(int32_t index, int32_t id) {
    if (id < 0 || index < 0 || index >= kMainMenuCount)
        return 0;
    switch (index) {
    case kMainMenuFile:
        RunFileMenuItem(id);
        break;
    case kMainMenuEdit:
        RunEditMenuItem(id);
        break;
    case kMainMenuProject:
        RunProjectMenuItem(id);
        break;
    case kMainMenuClip:
        RunClipMenuItem(id);
        break;
    case kMainMenuLayer:
        RunLayerMenuItem(id);
        break;
    case kMainMenuImage:
        RunImageMenuItem(id);
        break;
    case kMainMenuEffects:
        MainMenuHooks().RunEffectsMenuItem(id);
        // The panel's mode items (10000 and up) leave the strip following the pointer.
        return id < kEffectsMenuModeItems ? 1 : 0;
    case kMainMenuView:
        RunViewMenuItem(id);
        break;
    case kMainMenuWindow:
        RunWindowMenuItem(id);
        break;
    case kMainMenuCustomPanels:
        RunCustomPanelsMenuItem(id);
        break;
    default:
        RunHelpMenuItem(id);
        break;
    }
    return 1;
}

cWString BuildMainTitle() {
    cWString title;
    if (cStoryboard* document = GetCurrentStoryboard()) {
        if (document->IsModified())
            title += u"*";
        // A document that was never saved has a path without components (whose text is "/").
        const cFilePath& path = document->GetPath();
        title += path.GetComponentCount() == 0 ? document->GetTitle() : path.GetText();
    }
    cWString program = GetProgramVersionShort();
    program.ReplaceAll(u"CRV", 3, u"Corvana", 7);
    title += u" - ";
    title += program;
    return title;
}

void UpdateMainTitle() {
    // The storyboard panel and the menu panel's document tabs show the title too.
    nStoryboard::Hooks().RefreshStoryboardPanel(false);
    MarkDocumentTabsDirty();
    SetMainWindowTitle(GetMainDisplay(), BuildMainTitle());
}

void SaveMainWindowSettings() {
    const cDisplayRecord* display = GetMainDisplay();
    const bool fullScreen = display != nullptr && display->fullScreenState != 0;
    SetConfigString(u"Main", u"FullScreen", fullScreen ? u"on" : u"off");
    SetConfigString(u"Main", u"UseCorvanaMenu", gStripEnabled ? u"1" : u"0");
}
