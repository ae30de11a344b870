#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cStoryboard;
struct cGUID;

// The save reminder: a main-loop task that, after a configurable delay, reminds the user to save a modified project
// or saves it by itself. Its mode and delay live in the "SaveAlarm" section of the configuration set ("Activated",
// "Delay" in minutes) and are read at every turn, so changes apply at once. Everything runs on the user-interface
// thread.
constexpr int32_t kSaveAlarmOff = 0;
constexpr int32_t kSaveAlarmAsk = 1;
constexpr int32_t kSaveAlarmSave = 2;

int32_t GetSaveAlarmMode();
// Writes the mode; any mode but off registers the task (once), off unregisters it.
void SetSaveAlarmMode(int32_t mode);
int32_t GetSaveAlarmDelay();
void SetSaveAlarmDelay(int32_t minutes);
// Registers the task unless it is registered (at start-up); StopSaveAlarm unregisters it (when finishing).
void StartSaveAlarm();
void StopSaveAlarm();
bool IsSaveAlarmRegistered();
// The localised name of mode 0, 1 or 2; an empty text for any other value.
cWString GetSaveAlarmModeText(int32_t mode);
// One turn of the task: every modified project (not excluded by the user) starts its reminder period at the first
// turn it is seen modified, and once the delay has passed without a save and its last change is 3 seconds back, it
// is saved (mode 2) or the user is asked (mode 1). The current project is current again afterwards.
void SaveAlarmTick();
// Asks the user to save the project: save now (a failed save restarts the period), later (the period restarts), or
// never again while the program runs.
void AskSaveReminder(cStoryboard* document);
// Whether the user asked not to be reminded of the project again.
bool IsExcludedFromSaveAlarm(const cGUID& id);

// The values of the project information window for the current clip: its title and nine rows of a label and a value.
struct cProjectInfoValues {
    static constexpr int32_t kRowCount = 9;
    cWString title;
    cWString labels[kRowCount];
    cWString values[kRowCount];
};

// Fills the values from the current clip, its layer, its shot and its project; false (and nothing filled) without a
// current clip.
bool CollectProjectInfo(cProjectInfoValues& values);
// Writes the current values into the project information window (nothing without a current clip).
void FillProjectInfoWindow();

// What the project information needs of its neighbours that are not built yet: the layers' image selection and the
// project information window of the toolkit. The defaults answer that no image is selected and show nothing.
namespace nProjectInfo {
class cProjectInfoHooks {
public:
    virtual ~cProjectInfoHooks() = default;
    // The frame range of the current clip's image selection for a scope (2: the selected images); false when no
    // image is selected, the outputs untouched. The default asks the clip's operation scopes.
    virtual bool GetFrameRangeForScope(int32_t scope, int32_t& first, int32_t& last);
    // The project information window takes new values.
    virtual void ShowProjectInfo(const cProjectInfoValues& values) { (void)values; }
};
cProjectInfoHooks& Hooks();
void InstallHooks(cProjectInfoHooks* hooks);
} // namespace nProjectInfo
