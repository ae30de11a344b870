#include "effects/stack_panel/stroke_recorder.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/frame_scope.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "effects/keys/key_list.h"
#include "effects/keys/key_framer_path.h"
#include "foundation/geometry.h"
#include "foundation/wide_string.h"
#include "gui/interface_scale.h"
#include "gui/requester.h"
#include "gui/requester_geometry.h"
#include "gui/stored_window_place.h"
#include "gui/value_requester.h"

namespace {

constexpr uint32_t kTextRecorderTitle = 25882;
constexpr uint32_t kTextPromptRecordingName = 29225;
constexpr uint32_t kTextRecordingName = 29236;
constexpr uint32_t kTextRecord = 29237;
constexpr uint32_t kTextStop = 29238;
constexpr uint32_t kTextPreserveTime = 29239;
constexpr uint32_t kTextRecordHelp = 29475;
constexpr uint32_t kTextPreserveTimeHelp = 29478;

constexpr int32_t kRecorderWidth = 191;
constexpr int32_t kRecorderHeight = 47;
constexpr int32_t kNameLength = 512;
const cWString kSection(u"StrokeRecorder");

struct cStrokeRecorderState {
    cAIRequester* window = nullptr;
    cKeyFramerPath* recording = nullptr;
    int32_t closing = 0;
    int32_t windowX = 100;
    int32_t windowY = 100;
    cKeyList* targetKeyList = nullptr;
    int32_t targetTrack = 0;
    bool preserveTime = true;
    int32_t nameCounter = 1;
    int32_t shown = 0;
};

cStrokeRecorderState gRecorder;
cStrokeRecordingHooks gRecordingHooks;
void (*gRecorderListener)(bool shown) = nullptr;

void TellShown(bool shown) {
    if (gRecorderListener != nullptr)
        gRecorderListener(shown);
}

int64_t RecorderEvent(cAIRequester* window, uint32_t code, void* data);

void CreateRecorderWindow() {
    const cIntRect rect{false, gRecorder.windowX, gRecorder.windowY, kRecorderWidth, kRecorderHeight};
    cAIRequester* window = CreateRequester(rect, 0, cWString(), RecorderEvent);
    if (window == nullptr)
        return;
    const cIntRect inner = window->GetInnerRect();
    window->AddStatButton(kRecorderRecordButton, cIntRect{false, inner.x, inner.y, inner.width, 17},
                          GetLocalizedText(kTextRecord));
    window->SetGadgetLabelAlign(kRecorderRecordButton, 0, GetLocalizedText(kTextRecord));
    window->SetGadgetHelp(kRecorderRecordButton, GetLocalizedText(kTextRecordHelp), cWString());
    window->AddToggleGadget(kRecorderPreserveTime, cIntRect{false, inner.x + inner.width - 21, inner.y + 19, 21, 17},
                            cWString(), gRecorder.preserveTime);
    window->SetGadgetHelp(kRecorderPreserveTime, GetLocalizedText(kTextPreserveTimeHelp), cWString());
    window->AddTextAligned(kRecorderPreserveTimeLabel, cIntRect{false, inner.x, inner.y + 19, inner.width - 25, 17},
                           GetLocalizedText(kTextPreserveTime), 2);
    // The open event sets the window and the shown flag; a toolkit that sent none still gets them set here.
    window->Open();
    gRecorder.window = window;
    gRecorder.shown = 1;
    TellShown(true);
}

void ShowRecorder() {
    if (gRecorder.window != nullptr && IsRequesterValid(gRecorder.window)) {
        gRecorder.window->ShowOrRaise();
        return;
    }
    gRecorder.window = nullptr;
    CreateRecorderWindow();
}

void ResetRecordButton() {
    if (gRecorder.window == nullptr)
        return;
    cAIRequester::SelectGadget(gRecorder.window, kRecorderRecordButton, false);
    gRecorder.window->SetGadgetLabel(kRecorderRecordButton, GetLocalizedText(kTextRecord));
}

void StopRecording() {
    if (gRecordingHooks.stop != nullptr)
        gRecordingHooks.stop();
    // A recording shape that did not report its end leaves its path behind: nothing is applied from it.
    if (gRecorder.recording != nullptr) {
        cKeyFramerPath* path = gRecorder.recording;
        gRecorder.recording = nullptr;
        ResetRecordButton();
        DestroyKeyFramerPath(path);
    }
}

void StartRecording() {
    cKeyFramerPath* path = CreateKeyFramerPath(std::string());
    if (path == nullptr)
        return;
    if (gRecordingHooks.start == nullptr) {
        DestroyKeyFramerPath(path);
        return;
    }
    cAIRequester::SelectGadget(gRecorder.window, kRecorderRecordButton, true);
    gRecorder.window->SetGadgetLabel(kRecorderRecordButton, GetLocalizedText(kTextStop));
    gRecorder.recording = path;
    if (!gRecordingHooks.start(path, gRecorder.preserveTime)) {
        gRecorder.recording = nullptr;
        ResetRecordButton();
        DestroyKeyFramerPath(path);
    }
}

// The window goes away: a recording in progress is discarded.
void ForgetWindow() {
    if (gRecorder.recording != nullptr) {
        ++gRecorder.closing;
        StopRecording();
        --gRecorder.closing;
    }
    const bool wasShown = gRecorder.shown != 0;
    gRecorder.shown = 0;
    gRecorder.window = nullptr;
    if (wasShown)
        TellShown(false);
}

int64_t RecorderEvent(cAIRequester* window, uint32_t code, void* data) {
    switch (code) {
    case 100:
        gRecorder.window = window;
        gRecorder.shown = 1;
        break;
    case 101:
        ForgetWindow();
        break;
    case 201: {
        const auto* pointer = static_cast<const cAIPointerEvent*>(data);
        if (pointer == nullptr)
            break;
        if (pointer->gadget == kRecorderRecordButton) {
            if (gRecorder.recording != nullptr)
                StopRecording();
            else
                StartRecording();
        } else if (pointer->gadget == kRecorderPreserveTime) {
            gRecorder.preserveTime = !gRecorder.preserveTime;
            cAIRequester::SelectGadget(window, kRecorderPreserveTime, gRecorder.preserveTime);
        }
        break;
    }
    default:
        break;
    }
    return 1;
}

void CloseRecorderWindow() {
    if (gRecorder.window == nullptr)
        return;
    cAIRequester* window = gRecorder.window;
    ForgetWindow();
    DeletePanelWindow(window);
}

std::string FreeRecordingName() {
    const char* base = GetLocalizedTextA(kTextRecordingName);
    char name[kNameLength];
    for (;;) {
        std::snprintf(name, sizeof name, "%s %d", base, gRecorder.nameCounter++);
        if (FindKeyFramerPath(name) == nullptr)
            return name;
    }
}

// The recording stretched over the selected frames of the layer, or moved to start at the current frame.
void RetimeRecording(cKeyFramerPath* path, int32_t samples) {
    cKeyList* keys = path->keys;
    int32_t lo = 0;
    int32_t hi = 0;
    const double t0 = keys->FirstKeyTime(kPathPositionTrack);
    const double t1 = keys->LastKeyTime(kPathPositionTrack);
    if (samples > 1 && t1 > t0 && GetFrameRangeForScope(kScopeSelection, lo, hi)) {
        if (lo > hi)
            std::swap(lo, hi);
        const double factor = std::max(double(hi - lo), 1.0) / (t1 - t0);
        for (int32_t i = 0;; ++i) {
            const int32_t id = keys->TrackIdAt(i);
            if (id == 0)
                break;
            keys->ShiftKeys(id, -t0);
            keys->ScaleKeyTimes(id, 0.0, factor);
            keys->ShiftKeys(id, double(lo));
        }
        return;
    }
    const double frame = double(GetCurrentFrame(GetCurrentProject()));
    for (int32_t i = 0;; ++i) {
        const int32_t id = keys->TrackIdAt(i);
        if (id == 0)
            break;
        keys->ShiftKeys(id, frame - t0);
    }
}

void ApplyRecording(cKeyFramerPath* path, int32_t samples) {
    if (path == nullptr)
        return;
    if (gRecorder.closing != 0 || samples == 0) {
        DestroyKeyFramerPath(path);
        return;
    }
    RetimeRecording(path, samples);
    if (gRecorder.targetKeyList != nullptr && gRecorder.targetTrack != -1 && gRecorder.targetTrack != 0) {
        gRecorder.targetKeyList->CopyTrackKeys(path->keys, kPathPositionTrack, gRecorder.targetTrack);
        DestroyKeyFramerPath(path);
        return;
    }
    char name[kNameLength];
    std::snprintf(name, sizeof name, "%s", FreeRecordingName().c_str());
    if (RequestStringA(GetLocalizedTextA(kTextPromptRecordingName), name, kNameLength - 1) != 0) {
        DestroyKeyFramerPath(path);
        return;
    }
    path->SetName(name);
    RegisterKeyFramerPath(path);
    SelectKeyFramerPath(path);
}

void SetUntargeted() {
    gRecorder.targetKeyList = nullptr;
    gRecorder.targetTrack = 0;
    if (gRecorder.window != nullptr)
        cAIRequester::SetTitle(gRecorder.window, GetLocalizedText(kTextRecorderTitle));
}

int32_t ReadSetting(const char16_t* key, int32_t fallback) {
    const cWString text = GetConfigString(kSection, cWString(key), cWString());
    if (text.IsEmpty())
        return fallback;
    return int32_t(std::strtol(cNarrowText(text).Data(), nullptr, 10));
}

void WriteSetting(const char16_t* key, int32_t value) {
    SetConfigString(kSection, cWString(key), MultiByteToWString(std::to_string(value).c_str(), 0));
}

} // namespace

void SetStrokeRecordingHooks(const cStrokeRecordingHooks& hooks) {
    gRecordingHooks = hooks;
}

void SetStrokeRecorderListener(void (*listener)(bool shown)) {
    gRecorderListener = listener;
}

void OpenStrokeRecorder(const std::string& title, cKeyList* keyList, int32_t track) {
    ShowRecorder();
    if (gRecorder.window != nullptr)
        cAIRequester::SetTitle(gRecorder.window, MultiByteToWString(title.c_str(), 0));
    gRecorder.targetTrack = track;
    gRecorder.targetKeyList = keyList;
}

void OpenStrokeRecorderWindow() {
    ShowRecorder();
    SetUntargeted();
}

void ToggleStrokeRecorder() {
    if (gRecorder.shown != 0)
        CloseRecorderWindow();
    else
        OpenStrokeRecorderWindow();
}

void CloseStrokeRecorder() {
    CloseRecorderWindow();
}

void StrokeRecorderForget(cKeyList* keyList, int32_t track) {
    if (keyList == nullptr || keyList != gRecorder.targetKeyList || track != gRecorder.targetTrack)
        return;
    ++gRecorder.closing;
    CloseRecorderWindow();
    gRecorder.targetKeyList = nullptr;
    gRecorder.targetTrack = 0;
    --gRecorder.closing;
}

void LoadStrokeRecorderSettings() {
    int32_t screenX = 0;
    int32_t screenY = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    GetScreenArea(&screenX, &screenY, &screenWidth, &screenHeight);
    const int32_t scale = std::max(UiScale(1), 1);
    const int32_t defaultX = std::clamp(screenWidth / 2, 0, std::max(screenWidth - UiScale(185), 0)) / scale;
    const int32_t defaultY = std::clamp(screenHeight / 2, 0, std::max(screenHeight - UiScale(47), 0)) / scale;
    gRecorder.windowX = HoldStoredPlace(ReadSetting(u"WIN_X", defaultX), false);
    gRecorder.windowY = HoldStoredPlace(ReadSetting(u"WIN_Y", defaultY), true);
    gRecorder.preserveTime = ReadSetting(u"PreserveTime", 1) != 0;
    const cWString display = GetConfigString(kSection, cWString(u"Display"), cWString(u"OFF"));
    std::string shown = cNarrowText(display).Data();
    std::transform(shown.begin(), shown.end(), shown.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    if (shown == "ON")
        OpenStrokeRecorderWindow();
}

void SaveStrokeRecorderSettings() {
    SetConfigString(kSection, cWString(u"Display"), cWString(gRecorder.window != nullptr ? u"ON" : u"OFF"));
    const int32_t scale = std::max(UiScale(1), 1);
    if (gRecorder.window != nullptr) {
        // The inner area's place, as the window is created from it.
        gRecorder.windowX = (gRecorder.window->mX + gRecorder.window->mInnerLeft) / scale;
        gRecorder.windowY = (gRecorder.window->mY + gRecorder.window->mInnerTop) / scale;
    } else {
        int32_t screenX = 0;
        int32_t screenY = 0;
        int32_t width = 0;
        int32_t height = 0;
        GetScreenArea(&screenX, &screenY, &width, &height);
        gRecorder.windowX = (width / 2 - 100) / scale;
        gRecorder.windowY = (height / 2 - 100) / scale;
    }
    CloseRecorderWindow();
    WriteSetting(u"WIN_X", gRecorder.windowX);
    WriteSetting(u"WIN_Y", gRecorder.windowY);
    WriteSetting(u"PreserveTime", gRecorder.preserveTime ? 1 : 0);
}

namespace {

struct cReceiverRecording {
    cStrokeResult* receiver = nullptr;
    cKeyFramerPath* path = nullptr;
    bool preserveTime = true;
};
cReceiverRecording gReceiverRecording;

} // namespace

bool StartStrokeRecordingFor(cStrokeResult* receiver, bool preserveTime) {
    if (receiver == nullptr || gRecordingHooks.start == nullptr || gReceiverRecording.path != nullptr ||
        gRecorder.recording != nullptr)
        return false;
    cKeyFramerPath* path = CreateKeyFramerPath(std::string());
    if (path == nullptr)
        return false;
    gReceiverRecording = {receiver, path, preserveTime};
    if (!gRecordingHooks.start(path, preserveTime)) {
        gReceiverRecording = {};
        DestroyKeyFramerPath(path);
        return false;
    }
    return true;
}

void StopStrokeRecordingFor(cStrokeResult* receiver) {
    if (receiver == nullptr || gReceiverRecording.receiver != receiver)
        return;
    if (gRecordingHooks.stop != nullptr)
        gRecordingHooks.stop();
    // A shape that did not report its end leaves its path behind: the receiver hears of the end without one.
    if (gReceiverRecording.receiver == receiver) {
        cKeyFramerPath* path = gReceiverRecording.path;
        gReceiverRecording = {};
        DestroyKeyFramerPath(path);
        receiver->OnStrokeResult(nullptr, 0);
    }
}

bool IsStrokeRecordingFor(const cStrokeResult* receiver) {
    return receiver != nullptr && gReceiverRecording.receiver == receiver;
}

void ForgetStrokeResult(cStrokeResult* receiver) {
    if (receiver == nullptr || gReceiverRecording.receiver != receiver)
        return;
    gReceiverRecording.receiver = nullptr;
    if (gRecordingHooks.stop != nullptr)
        gRecordingHooks.stop();
    if (gReceiverRecording.path != nullptr) {
        DestroyKeyFramerPath(gReceiverRecording.path);
        gReceiverRecording = {};
    }
}

void RecordingFinished(cKeyFramerPath* path, int32_t samples) {
    if (gReceiverRecording.path != nullptr && path == gReceiverRecording.path) {
        cStrokeResult* receiver = gReceiverRecording.receiver;
        const int32_t apply = samples <= 0 ? 0 : gReceiverRecording.preserveTime ? 1 : 2;
        gReceiverRecording = {};
        if (receiver == nullptr) {
            DestroyKeyFramerPath(path);
            return;
        }
        receiver->OnStrokeResult(path, apply);
        return;
    }
    if (gRecorder.recording == nullptr)
        return;
    ResetRecordButton();
    gRecorder.recording = nullptr;
    ApplyRecording(path, samples);
}

cAIRequester* GetStrokeRecorderWindow() {
    return gRecorder.window;
}
bool IsStrokeRecorderShown() {
    return gRecorder.shown != 0;
}
bool IsStrokeRecording() {
    return gRecorder.recording != nullptr;
}
bool GetStrokeRecorderPreserveTime() {
    return gRecorder.preserveTime;
}
cKeyList* GetStrokeRecorderTargetList() {
    return gRecorder.targetKeyList;
}
int32_t GetStrokeRecorderTargetTrack() {
    return gRecorder.targetTrack;
}
