#include "panels/animation/pixel_tracker_panel.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "effects/keys/key_framer_path.h"
#include "effects/keys/key_list.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "gui/string_gadget.h"
#include "gui/text_filter.h"
#include "gui/value_requester.h"
#include "panels/internal/panel_window.h"

namespace {

constexpr uint32_t kTextTrackerTitle = 29220;
constexpr uint32_t kTextTrackName = 29235;
constexpr uint32_t kTextTrackPrompt = 29226;
constexpr int32_t kTrackerWidth = 191;
constexpr int32_t kTrackerRow = 17;
constexpr int32_t kTrackerPitch = 19;
constexpr int32_t kTrackNameLength = 512;
const cWString kTrackerSection(u"PixelTracker");

struct cTrackerValue {
    int32_t gadget;
    uint32_t label;
    double cPixelTrackerSettings::*field;
    const char16_t* key;
    double minimum; // typed and dragged values never go below it
};
const cTrackerValue kTrackerValues[] = {
    {kTrackerRefX, 29340, &cPixelTrackerSettings::refX, u"RefX", -1e300},
    {kTrackerRefY, 29341, &cPixelTrackerSettings::refY, u"RefY", -1e300},
    {kTrackerRefW, 29344, &cPixelTrackerSettings::refW, u"RefW", 1.0},
    {kTrackerRefH, 29345, &cPixelTrackerSettings::refH, u"RefH", 1.0},
    {kTrackerTrackW, 29342, &cPixelTrackerSettings::trackW, u"TrackW", 1.0},
    {kTrackerTrackH, 29343, &cPixelTrackerSettings::trackH, u"TrackH", 1.0},
};

struct cTrackerState {
    cAIRequester* window = nullptr;
    cPixelTrackerSettings settings;
    int32_t source = 1;
    int32_t first = 0, last = 0;
    cKeyList* boundKeys = nullptr;
    int32_t boundTrack = 0;
    int32_t nameCounter = 0;
    int32_t windowX = 100, windowY = 100;
    void (*listener)(bool shown) = nullptr;
};
cTrackerState gTracker;

// The frames the source shows: the current layer's, or the layer's of that id.
void SourceRange(int32_t* first, int32_t* last) {
    *first = *last = 0;
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return;
    if (gTracker.source == 2) {
        *first = clip->GetFirstDisplayedFrame();
        *last = clip->GetLastDisplayedFrame();
        return;
    }
    cLayer* layer = gTracker.source == 1 ? nullptr : cMultiProject::FindLayerById(clip, gTracker.source);
    if (layer == nullptr)
        layer = clip->mCurrentLayer;
    if (layer != nullptr) {
        *first = layer->mFirstFrame;
        *last = layer->mLastFrame;
    }
}

void ResetToCurrentLayer() {
    gTracker.source = 1;
    SourceRange(&gTracker.first, &gTracker.last);
}

void ShowValues() {
    if (gTracker.window == nullptr)
        return;
    for (const cTrackerValue& value : kTrackerValues)
        cAIRequester::SetStringGadgetText(gTracker.window, value.gadget,
                                          cWString::Format(u"%.2f", gTracker.settings.*value.field));
}

double ParseNumber(const cWString& text) {
    return std::atof(std::string(cNarrowText(text).View()).c_str());
}

int64_t TrackerEvent(cAIRequester* window, uint32_t code, void* data);

void CreateTrackerWindow(const cWString& title) {
    const cIntRect rect{false, gTracker.windowX, gTracker.windowY, kTrackerWidth, 8 * kTrackerPitch};
    cAIRequester* window = CreateRequester(rect, 0, title, TrackerEvent);
    if (window == nullptr)
        return;
    gTracker.window = window;
    const cIntRect inner = window->GetInnerRect();
    const int32_t third = inner.width / 3;
    int32_t y = 0;
    for (const cTrackerValue& value : kTrackerValues) {
        window->AddTextAligned(value.gadget + 5000, cIntRect{false, 0, y, third, kTrackerRow}, Text(value.label),
                               kAlignRight);
        window->AddStringGadget(value.gadget, cIntRect{false, third + 3, y, inner.width - third - 3, kTrackerRow},
                                cWString());
        y += kTrackerPitch;
    }
    window->AddActionButton(kTrackerForward, cIntRect{false, 0, y, 75, kTrackerRow}, Text(29351));
    window->AddActionButton(kTrackerBackward, cIntRect{false, inner.width - 75, y, 75, kTrackerRow}, Text(29352));
    ShowValues();
    window->Open();
    if (gTracker.listener != nullptr)
        gTracker.listener(true);
}

void TrackerTextEdited(cStringChangeRecord* change) {
    for (const cTrackerValue& value : kTrackerValues) {
        if (change->gadget == value.gadget)
            KeepSignedReal(change->text);
    }
}

// A value field let go: its text becomes the value, kept at its least.
void TrackerValueEntered(cAIRequester* window, int32_t gadget) {
    for (const cTrackerValue& value : kTrackerValues) {
        if (gadget != value.gadget)
            continue;
        gTracker.settings.*value.field =
            std::max(ParseNumber(cAIRequester::GetGadgetText(window, gadget)), value.minimum);
        ShowValues();
    }
}

int64_t TrackerEvent(cAIRequester* window, uint32_t code, void* data) {
    const auto* pointer = static_cast<const cAIPointerEvent*>(data);
    switch (code) {
    case kEventCreated:
        gTracker.window = window;
        break;
    case kEventDeleted:
        if (gTracker.window == window) {
            gTracker.windowX = (window->mX + window->mInnerLeft) / std::max(UiScale(1), 1);
            gTracker.windowY = (window->mY + window->mInnerTop) / std::max(UiScale(1), 1);
            gTracker.window = nullptr;
            gTracker.boundKeys = nullptr;
            gTracker.boundTrack = 0;
            if (gTracker.listener != nullptr)
                gTracker.listener(false);
        }
        break;
    case kEventCloseAsked:
        window->Close();
        return 0;
    case kEventTextEdited:
        if (auto* change = static_cast<cStringChangeRecord*>(data); change != nullptr)
            TrackerTextEdited(change);
        break;
    case kEventReleased:
        if (pointer != nullptr && (pointer->gadget == kTrackerForward || pointer->gadget == kTrackerBackward))
            TrackPixels(pointer->gadget == kTrackerForward ? 0 : 1);
        else if (pointer != nullptr)
            TrackerValueEntered(window, pointer->gadget);
        break;
    default:
        break;
    }
    return 1;
}

double ReadReal(tConfigFileHandle handle, const char16_t* key, const char16_t* fallback) {
    char text[512];
    GetConfigFileStringA(handle, kTrackerSection, cWString(key), text, cWString(fallback), int32_t(sizeof text));
    return std::atof(text);
}

int32_t ReadInt(tConfigFileHandle handle, const char16_t* key, const char16_t* fallback) {
    char text[512];
    GetConfigFileStringA(handle, kTrackerSection, cWString(key), text, cWString(fallback), int32_t(sizeof text));
    return int32_t(std::atol(text));
}

// The nine values from the section of the file (null: the configuration set).
void ReadTrackerValues(tConfigFileHandle handle) {
    cPixelTrackerSettings& s = gTracker.settings;
    s.refX = ReadReal(handle, u"RefX", u"100.00");
    s.refY = ReadReal(handle, u"RefY", u"100.00");
    s.refW = ReadReal(handle, u"RefW", u"20.00");
    s.refH = ReadReal(handle, u"RefH", u"20.00");
    s.trackW = ReadReal(handle, u"TrackW", u"40.00");
    s.trackH = ReadReal(handle, u"TrackH", u"40.00");
    s.subPixel = ReadInt(handle, u"SubPixel", u"1");
    s.channel = ReadInt(handle, u"Channel", u"0");
    s.reference = ReadInt(handle, u"Reference", u"0");
}

void WriteTrackerValues(tConfigFileHandle handle) {
    const cPixelTrackerSettings& s = gTracker.settings;
    for (const cTrackerValue& value : kTrackerValues)
        SetConfigFileString(handle, kTrackerSection, cWString(value.key), cWString::Format(u"%f", s.*value.field));
    SetConfigFileString(handle, kTrackerSection, cWString(u"SubPixel"), Integer(s.subPixel));
    SetConfigFileString(handle, kTrackerSection, cWString(u"Channel"), Integer(s.channel));
    SetConfigFileString(handle, kTrackerSection, cWString(u"Reference"), Integer(s.reference));
}

} // namespace

cPixelTrackerSettings& GetPixelTrackerSettings() {
    return gTracker.settings;
}

void SetPixelTrackerRange(int32_t source, int32_t first, int32_t last) {
    gTracker.source = source;
    gTracker.first = first;
    gTracker.last = std::max(first, last);
}

void ShowPixelTrackerPanel() {
    ResetToCurrentLayer();
    gTracker.boundKeys = nullptr;
    gTracker.boundTrack = 0;
    if (gTracker.window != nullptr && IsRequesterValid(gTracker.window)) {
        cAIRequester::SetTitle(gTracker.window, Text(kTextTrackerTitle));
        gTracker.window->ShowOrRaise();
        return;
    }
    gTracker.window = nullptr;
    CreateTrackerWindow(Text(kTextTrackerTitle));
}

void ClosePixelTrackerPanel() {
    if (gTracker.window != nullptr)
        DeletePanelWindow(gTracker.window);
}

void TogglePixelTrackerPanel() {
    if (gTracker.window != nullptr)
        ClosePixelTrackerPanel();
    else
        ShowPixelTrackerPanel();
}

cAIRequester* GetPixelTrackerWindow() {
    return gTracker.window;
}

void OpenPixelTrackerForChannel(const std::string& title, cKeyList* keys, int32_t track) {
    ResetToCurrentLayer();
    if (keys != nullptr) {
        cKeyArgs point;
        keys->GetTrackValue(track, &point);
        gTracker.settings.refX = point.d[0];
        gTracker.settings.refY = point.d[1];
    }
    if (gTracker.window == nullptr || !IsRequesterValid(gTracker.window)) {
        gTracker.window = nullptr;
        CreateTrackerWindow(MultiByteToWString(title.c_str(), 0));
    } else {
        cAIRequester::SetTitle(gTracker.window, MultiByteToWString(title.c_str(), 0));
        gTracker.window->ShowOrRaise();
        ShowValues();
    }
    gTracker.boundKeys = keys;
    gTracker.boundTrack = track;
}

void ReleasePixelTrackerChannel(cKeyList* keys, int32_t track) {
    if (keys == nullptr || keys != gTracker.boundKeys || track != gTracker.boundTrack)
        return;
    ClosePixelTrackerPanel();
    gTracker.boundKeys = nullptr;
    gTracker.boundTrack = 0;
}

cKeyList* GetPixelTrackerBoundList() {
    return gTracker.boundKeys;
}

void TrackPixels(int32_t direction) {
    cKeyFramerPath* path = AddKeyFramerPath(std::string());
    if (path == nullptr)
        return;
    path->Reset();
    int32_t first = 0, last = 0;
    SourceRange(&first, &last);
    gTracker.first = std::max(gTracker.first, first);
    gTracker.last = std::min(gTracker.last, last);
    TrackRange(path, gTracker.settings, direction, gTracker.source, gTracker.first, gTracker.last);
    if (gTracker.boundKeys != nullptr) {
        gTracker.boundKeys->CopyTrackKeys(path->keys, kPathPositionTrack, gTracker.boundTrack);
        DestroyKeyFramerPath(path);
        return;
    }
    char name[kTrackNameLength];
    do {
        std::snprintf(name, sizeof name, "%s %d", GetLocalizedTextA(kTextTrackName), gTracker.nameCounter++);
    } while (FindKeyFramerPath(name) != nullptr);
    if (RequestStringA(GetLocalizedTextA(kTextTrackPrompt), name, kTrackNameLength - 1) != 0) {
        DestroyKeyFramerPath(path);
        return;
    }
    path->SetName(name);
    SelectKeyFramerPath(path);
}

bool LoadTrackerFile(const char* path) {
    tConfigFileHandle handle = OpenConfigFile(MultiByteToWString(path, 0));
    const bool readable = handle != nullptr && *handle != nullptr && (*handle)->HasSection(kTrackerSection);
    if (readable)
        ReadTrackerValues(handle);
    CloseConfigFile(handle);
    if (readable)
        ShowValues();
    return readable;
}

bool SaveTrackerFile(const char* path) {
    std::filesystem::path target(path);
    target.replace_extension("trk");
    std::error_code ignored;
    std::filesystem::remove(target, ignored);
    tConfigFileHandle handle = OpenConfigFile(MultiByteToWString(target.string().c_str(), 0));
    if (handle == nullptr || *handle == nullptr) {
        CloseConfigFile(handle);
        return false;
    }
    WriteTrackerValues(handle);
    const bool written = (*handle)->SaveIfModified() == 0;
    CloseConfigFile(handle);
    return written;
}

void ResetPixelTracker() {
    ResetToCurrentLayer();
    gTracker.settings = cPixelTrackerSettings();
    ShowValues();
}

void LoadPixelTrackerSettings() {
    ReadTrackerValues(nullptr);
    char text[512];
    GetConfigStringA(kTrackerSection, cWString(u"WIN_X"), text, Integer(gTracker.windowX), int32_t(sizeof text));
    gTracker.windowX = int32_t(std::atol(text));
    GetConfigStringA(kTrackerSection, cWString(u"WIN_Y"), text, Integer(gTracker.windowY), int32_t(sizeof text));
    gTracker.windowY = int32_t(std::atol(text));
    GetConfigStringA(kTrackerSection, cWString(u"Display"), text, cWString(u"OFF"), int32_t(sizeof text));
    std::string display = text;
    std::transform(display.begin(), display.end(), display.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    if (display == "ON")
        ShowPixelTrackerPanel();
}

void SavePixelTrackerSettings() {
    SetConfigString(kTrackerSection, cWString(u"Display"), cWString(gTracker.window != nullptr ? u"ON" : u"OFF"));
    ClosePixelTrackerPanel();
    SetConfigString(kTrackerSection, cWString(u"WIN_X"), Integer(gTracker.windowX));
    SetConfigString(kTrackerSection, cWString(u"WIN_Y"), Integer(gTracker.windowY));
    WriteTrackerValues(nullptr);
}

void SetPixelTrackerListener(void (*listener)(bool shown)) {
    gTracker.listener = listener;
}
