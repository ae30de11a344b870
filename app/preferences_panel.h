#pragma once
// The preferences panel: one modal window with eight pages of program-wide settings that belong to many subsystems.
// Almost every change goes to its owner at once; OK keeps the changes and writes the panel's own keys ("AutoBackup",
// "AutoBackupFolderMode", "AutoBackupFolder" of "Main", "ZlibCompression" of "SaveProject") and the save reminder's;
// Cancel, Escape and the close box put back what was recorded when the panel opened. User-interface thread only.
#include <cstdint>

#include "foundation/file_path.h"

class cAIRequester;

// Opens the panel on a page (0 to 7) and runs it until it is closed; any other page opens it without a page.
void OpenPreferencesPanel(int32_t page);
int64_t PreferencesPanelCallback(cAIRequester* window, uint32_t code, void* data);
// The open panel, or null.
cAIRequester* GetPreferencesWindow();

// The values the panel holds while it is open: the save reminder and the backups are written on OK only.
struct cPreferencesValues {
    int32_t reminderMode = 0;
    int32_t reminderDelay = 60;
    int32_t backups = 0;
    int32_t backupFolderMode = 0;
    cFilePath backupFolder;
    bool compression = true;
};
cPreferencesValues& PreferencesValues();
// The panel's keys and the reminder as the opening reads them (a reminder that saves by itself needs two backups:
// with fewer it asks instead).
void ReadPreferencesValues();
// The keys OK writes: the backups, the reminder's delay and then its mode, the compression.
void WritePreferencesValues();
// The colour being edited on the colour page (0 to 46), kept for the run.
int32_t GetEditedSchemeColor();
void SetEditedSchemeColor(int32_t index);
// The colour page shows the current scheme again after a change: the layer panel, the requesters and the clips'
// views are redrawn with it.
void RefreshSchemeGadgets(cAIRequester* window);
// The rows that depend on another setting, removed and built again: the tablet sub-option (only while the driver
// interface is preferred) and the start-up template (only in the template start-up mode).
void RebuildSubTabletRow(cAIRequester* window);
void RebuildStartupTemplateRow(cAIRequester* window);
// The web page shows the proxy settings again: the fields and toggles are enabled only while the proxy is on.
void RefreshProxyPage(cAIRequester* window);

// Gadget ids the lists and editors refresh.
namespace nPreferenceIds {
inline constexpr int32_t kTabs = 1000;
inline constexpr int32_t kOk = 1010;
inline constexpr int32_t kCancel = 1011;
inline constexpr int32_t kLanguage = 2051;
inline constexpr int32_t kTempFolderButton = 2013;
inline constexpr int32_t kTempFolder = 2012;
inline constexpr int32_t kSubTabletLabel = 2059;
inline constexpr int32_t kSubTablet = 2061;
inline constexpr int32_t kPenInput = 2062;
inline constexpr int32_t kReminderMode = 8001;
inline constexpr int32_t kReminderDelay = 8003;
inline constexpr int32_t kReminderArrows = 8004;
inline constexpr int32_t kBackups = 8011;
inline constexpr int32_t kBackupArrows = 8012;
inline constexpr int32_t kBackupFolder = 8014;
inline constexpr int32_t kBackupFolderButton = 8015;
inline constexpr int32_t kCompression = 8021;
inline constexpr int32_t kScheme = 4003;
inline constexpr int32_t kSchemeColor = 4001;
inline constexpr int32_t kSchemeSwatch = 4002;
inline constexpr int32_t kSchemeLight = 4035;
inline constexpr int32_t kSchemeLightArrows = 4037;
inline constexpr int32_t kSchemeBorder = 4040;
inline constexpr int32_t kSchemeMirror = 4045;
inline constexpr int32_t kSchemeFlat = 4047;
inline constexpr int32_t kSchemeLoad = 4050;
inline constexpr int32_t kSchemeSave = 4051;
inline constexpr int32_t kSchemeReset = 4052;
inline constexpr int32_t kInterfaceScale = 4066;
inline constexpr int32_t kEffectKind = 4071;
inline constexpr int32_t kEffectPower = 4073;
inline constexpr int32_t kEffectArrows = 4074;
inline constexpr int32_t kTooltips = 4058;
inline constexpr int32_t kCursor = 4011;
inline constexpr int32_t kFileChooser = 4021;
inline constexpr int32_t kUndoCap = 5003;
inline constexpr int32_t kUndoArrows = 5004;
inline constexpr int32_t kCacheAuto = 5011;
inline constexpr int32_t kCacheChosen = 5012;
inline constexpr int32_t kCacheSize = 5013;
inline constexpr int32_t kCacheArrows = 5014;
inline constexpr int32_t kScrubDuration = 6001;
inline constexpr int32_t kScrubArrows = 6002;
inline constexpr int32_t kSamplingRate = 6005;
inline constexpr int32_t kScrubMode = 6008;
inline constexpr int32_t kStartupMode = 7002;
inline constexpr int32_t kStartupTemplate = 7102;
inline constexpr int32_t kPreBehaviour = 7211;
inline constexpr int32_t kPostBehaviour = 7216;
// The web page: the proxy's switch, scheme, host, port, user and password, the first of the seven authentication
// toggles (each 5 ids after the one before) and the update check.
inline constexpr int32_t kProxyActive = 9001;
inline constexpr int32_t kProxyScheme = 9006;
inline constexpr int32_t kProxyHost = 9011;
inline constexpr int32_t kProxyPort = 9016;
inline constexpr int32_t kProxyPortArrows = 9017;
inline constexpr int32_t kProxyUser = 9021;
inline constexpr int32_t kProxyPassword = 9026;
inline constexpr int32_t kProxyFirstAuth = 9036;
inline constexpr int32_t kUpdateCheck = 9090;
} // namespace nPreferenceIds
