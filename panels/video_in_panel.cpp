#include "panels/video_in_panel.h"

#include <cstring>
#include <string>

#include "config/localisation.h"
#include "formats/video_in_driver.h"
#include "foundation/geometry.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "gui/menu.h"
#include "gui/requester.h"
#include "panels/internal/panel_window.h"

namespace nVideoInPanel {

namespace {

constexpr uint32_t kTextTitle = 30605;
constexpr uint32_t kTextNoDevice = 30621;
constexpr uint32_t kTextNoVideoDevice = 30625;
constexpr uint32_t kTextDeviceLabel = 30630;
constexpr uint32_t kTextInputLabel = 30631;
constexpr uint32_t kTextModeLabel = 30632;
constexpr uint32_t kTextSettings = 30633;
constexpr uint32_t kTextDeviceHelp = 30650;
constexpr uint32_t kTextInputHelp = 30651;
constexpr uint32_t kTextModeHelp = 30652;
constexpr uint32_t kTextSettingsHelp = 30653;

constexpr uint32_t kWindowFlags = 0x900000;
constexpr int32_t kWindowX = 120;
constexpr int32_t kWindowY = 120;
constexpr int32_t kWindowWidth = 300;
constexpr int32_t kLabelWidth = 70;
constexpr int32_t kRowHeight = 17;
constexpr int32_t kGap = 3;
// Device, input and mode names are shortened to this many interface units on their buttons.
constexpr int32_t kNameWidth = 80;
// The longest mode or device name read from a driver's record.
constexpr size_t kMaxNameBytes = 1024;

cAIRequester* gWindow = nullptr;
bool gCreating = false;

int32_t PopupEntries(const cWStringList& entries, int32_t current) {
    const cPointerArray icons;
    return PopupNameList(entries, icons, current);
}

tChooseEntry gChoose = &PopupEntries;
tOpenStateHook gOpenState = nullptr;

cWString Narrow(const char* text, size_t limit) {
    if (text == nullptr)
        return cWString();
    const size_t length = strnlen(text, limit);
    return MultiByteToWString(std::string(text, length).c_str(), 1);
}

void Refused() {
    nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(kTextNoVideoDevice));
}

// The name on a button, its middle replaced by "..." until it fits the width.
cWString Shortened(const cWString& name) {
    const std::u16string text(name.Text(), size_t(name.Length()));
    // About six units a character: the names are cut by count, which is what a fixed budget of units comes to.
    const size_t fits = size_t(kNameWidth - 5) / 6;
    if (text.size() <= fits)
        return name;
    const size_t keep = (fits - 3) / 2;
    const std::u16string shortened = text.substr(0, keep) + u"..." + text.substr(text.size() - keep);
    return cWString(shortened.c_str());
}

cWString CurrentEntryText(const cWStringList& entries, int32_t current) {
    if (current >= 0 && current < entries.Count())
        return Shortened(entries[current]);
    return GetLocalizedText(kTextNoDevice);
}

// The buttons show the selection; without a device the input and mode buttons are off.
void ShowSelection() {
    if (gWindow == nullptr)
        return;
    int32_t device = -1, input = -1, mode = -1;
    const cWStringList devices = ListVideoDevices(&device);
    const cWStringList inputs = ListVideoInputs(&input);
    const cWStringList modes = ListVideoModes(&mode);
    gWindow->SetGadgetTextIfChanged(kDeviceButton, CurrentEntryText(devices, device));
    gWindow->SetGadgetTextIfChanged(kInputButton, CurrentEntryText(inputs, input));
    gWindow->SetGadgetTextIfChanged(kModeButton, CurrentEntryText(modes, mode));
    const bool present = GetCurrentVideoDevice() != nullptr;
    gWindow->EnableGadget(kInputButton, present ? 1 : 0);
    gWindow->EnableGadget(kModeButton, present ? 1 : 0);
    gWindow->EnableGadget(kSettingsButton, present ? 1 : 0);
}

void Layout(cAIRequester* window) {
    const cIntRect area = window->GetRect(3);
    int32_t y = area.y;
    const int32_t buttonX = area.x + kLabelWidth;
    const int32_t buttonWidth = area.width - kLabelWidth;
    auto row = [&](int32_t label, uint32_t labelText, int32_t button, uint32_t help) {
        window->AddText(label, cIntRect{false, area.x, y, kLabelWidth, kRowHeight}, GetLocalizedText(labelText));
        window->AddActionButton(button, cIntRect{false, buttonX, y, buttonWidth, kRowHeight}, cWString());
        window->SetGadgetHelp(button, GetLocalizedText(help), cWString());
        y += kRowHeight + kGap;
    };
    row(kDeviceLabel, kTextDeviceLabel, kDeviceButton, kTextDeviceHelp);
    row(kInputLabel, kTextInputLabel, kInputButton, kTextInputHelp);
    row(kModeLabel, kTextModeLabel, kModeButton, kTextModeHelp);
    window->AddActionButton(kSettingsButton, cIntRect{false, buttonX, y, buttonWidth, kRowHeight},
                            GetLocalizedText(kTextSettings));
    window->SetGadgetHelp(kSettingsButton, GetLocalizedText(kTextSettingsHelp), cWString());
}

// An entry of the list other than the present one.
bool Taken(const cWStringList& entries, int32_t chosen, int32_t current) {
    return chosen >= 0 && chosen < entries.Count() && chosen != current;
}

void Offer(int32_t button) {
    int32_t current = -1;
    if (button == kDeviceButton) {
        const cWStringList entries = ListVideoDevices(&current);
        if (const int32_t chosen = gChoose(entries, current); Taken(entries, chosen, current))
            ChooseVideoDevice(chosen);
    } else if (button == kInputButton) {
        const cWStringList entries = ListVideoInputs(&current);
        if (const int32_t chosen = gChoose(entries, current); Taken(entries, chosen, current))
            ChooseVideoInput(chosen);
    } else if (button == kModeButton) {
        const cWStringList entries = ListVideoModes(&current);
        if (const int32_t chosen = gChoose(entries, current); Taken(entries, chosen, current))
            ChooseVideoMode(chosen);
    }
}

int64_t PanelEvent(cAIRequester* window, uint32_t code, void* data) {
    switch (code) {
    case kEventCreated:
        gWindow = window;
        break;
    case kEventDeleted:
        if (gWindow == window)
            gWindow = nullptr;
        break;
    case kEventCloseAsked:
        window->Close();
        return 0;
    case kEventOpened:
        if (!gCreating && gOpenState != nullptr)
            gOpenState(true);
        break;
    case kEventClosed:
        if (!gCreating && gOpenState != nullptr)
            gOpenState(false);
        break;
    case kEventPressed:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data); pointer != nullptr)
            Offer(pointer->gadget);
        break;
    case kEventReleased:
        if (const auto* pointer = static_cast<const cAIPointerEvent*>(data);
            pointer != nullptr && pointer->gadget == kSettingsButton)
            ShowSettings();
        break;
    default:
        break;
    }
    return 1;
}

void CreateWindow() {
    if (gWindow != nullptr)
        return;
    const int32_t height = 4 * (kRowHeight + kGap);
    cAIRequester* window = CreateRequester(cIntRect{false, kWindowX, kWindowY, kWindowWidth, height}, kWindowFlags,
                                           GetLocalizedText(kTextTitle), PanelEvent);
    if (window == nullptr)
        return;
    gWindow = window;
    Layout(window);
    // A new window opens at once; the panel starts closed until it is asked for.
    if (IsRequesterValid(window) && window->mOpen) {
        gCreating = true;
        window->Close();
        gCreating = false;
    }
}

} // namespace

cWStringList ListVideoDevices(int32_t* current) {
    cWStringList entries;
    entries.Append(GetLocalizedText(kTextNoDevice));
    const int32_t count = GetVideoDeviceCount();
    for (int32_t i = 0; i < count; ++i) {
        const cVideoInDriver* driver = GetVideoDeviceByIndex(i);
        entries.Append(driver != nullptr ? Narrow(driver->name, kMaxNameBytes) : cWString());
    }
    if (current != nullptr) {
        const int32_t selected = GetVideoDeviceIndex();
        *current = selected >= 0 && selected < count ? selected + 1 : 0;
    }
    return entries;
}

cWStringList ListVideoInputs(int32_t* current) {
    cWStringList entries;
    cVideoInDriver* driver = GetCurrentVideoDevice();
    if (driver != nullptr && driver->GetDeviceName != nullptr) {
        // Drivers answer null past their last device; a bound keeps a driver that never does from running on.
        for (int32_t i = 0; i < 256; ++i) {
            const char* name = driver->GetDeviceName(driver, i);
            if (name == nullptr)
                break;
            entries.Append(Narrow(name, kMaxNameBytes));
        }
    }
    if (current != nullptr) {
        const int32_t input = GetVideoInput();
        *current = input >= 0 && input < entries.Count() ? input : -1;
    }
    return entries;
}

cWStringList ListVideoModes(int32_t* current) {
    cWStringList entries;
    cVideoInDriver* driver = GetCurrentVideoDevice();
    const int32_t input = GetVideoInput();
    if (driver != nullptr && driver->GetFormat != nullptr && driver->GetDeviceName != nullptr &&
        driver->GetDeviceName(driver, input) != nullptr) {
        for (int32_t mode = 0; mode < 1024; ++mode) {
            cVideoInFormat format;
            std::memset(&format, 0, sizeof format);
            if (driver->GetFormat(driver, input, mode, &format) == 0)
                break;
            entries.Append(Narrow(format.text, sizeof format.text));
        }
    }
    if (current != nullptr) {
        const int32_t mode = GetVideoMode();
        *current = mode >= 0 && mode < entries.Count() ? mode : -1;
    }
    return entries;
}

bool ChooseVideoDevice(int32_t entry) {
    if (entry < 0 || entry > GetVideoDeviceCount()) {
        Refused();
        return false;
    }
    const int32_t device = entry - 1;
    if (!IsVideoSourceAvailable(device, 0, 0)) {
        Refused();
        return false;
    }
    SelectVideoSource(device, 0, 0);
    ShowSelection();
    return true;
}

bool ChooseVideoInput(int32_t entry) {
    if (GetCurrentVideoDevice() == nullptr || !IsVideoSourceAvailable(GetVideoDeviceIndex(), entry, 0)) {
        Refused();
        return false;
    }
    SelectVideoSource(GetVideoDeviceIndex(), entry, 0);
    ShowSelection();
    return true;
}

bool ChooseVideoMode(int32_t entry) {
    if (GetCurrentVideoDevice() == nullptr || !IsVideoSourceAvailable(GetVideoDeviceIndex(), GetVideoInput(), entry)) {
        Refused();
        return false;
    }
    SelectVideoSource(GetVideoDeviceIndex(), GetVideoInput(), entry);
    ShowSelection();
    return true;
}

namespace {
int32_t IgnoreFrame(const cVideoInFrame*, void*) {
    return 1;
}
} // namespace

void ShowSettings() {
    cVideoInDriver* driver = GetCurrentVideoDevice();
    if (driver == nullptr)
        return;
    // A device shows its settings while it captures; the panel holds a capture of the selection for as long as they
    // show, as its live picture would.
    cCaptureClient* client = nullptr;
    if (driver->StartCapture != nullptr && driver->StopCapture != nullptr)
        client = driver->StartCapture(driver, GetVideoInput(), GetVideoMode(), &IgnoreFrame, nullptr);
    ShowVideoDeviceSettings();
    if (client != nullptr)
        driver->StopCapture(driver, client);
    RestartVideoFeeds();
    ShowSelection();
}

void OpenVideoInPanel() {
    CreateWindow();
    if (gWindow == nullptr)
        return;
    ShowSelection();
    if (gWindow->mOpen)
        gWindow->ShowOrRaise();
    else
        gWindow->Open();
}

void CloseVideoInPanel() {
    if (gWindow != nullptr && gWindow->mOpen)
        gWindow->Close();
}

bool IsVideoInPanelOpen() {
    return gWindow != nullptr && gWindow->mOpen;
}

void DeleteVideoInPanel() {
    DeletePanelWindow(gWindow);
}

cAIRequester* GetVideoInPanelWindow() {
    return gWindow;
}

void SetEntryChooser(tChooseEntry choose) {
    gChoose = choose != nullptr ? choose : &PopupEntries;
}

void SetOpenStateHook(tOpenStateHook hook) {
    gOpenState = hook;
}

} // namespace nVideoInPanel
