#pragma once
// The life of the first instance once the entry has queued its command line: the initialisation phase, the
// configuration phase, the main loop, the share-user phase and the finish phase, in this order. Everything here runs
// on the user-interface thread.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/wide_string.h"

class cAIRequester;
class cRGBABlock;

namespace nApplicationRun {

// Results of `RunApplication` (four characters, first letter in the high byte): each phase's own failure is reported
// as the phase's code.
inline constexpr int32_t kRunInitFailed = int32_t(0x696E6974u);       // "init"
inline constexpr int32_t kRunConfigFailed = int32_t(0x636F6E66u);     // "conf"
inline constexpr int32_t kRunNotReady = int32_t(0x6D6C7031u);         // "mlp1"
inline constexpr int32_t kRunShareUsersFailed = int32_t(0x6D6C7033u); // "mlp3"
inline constexpr int32_t kRunFinishFailed = int32_t(0x66696E69u);     // "fini"
// The phases' own codes.
inline constexpr int32_t kRunNoLocalisation = int32_t(0x6C6F6366u); // "locf"
inline constexpr int32_t kRunNoScreen = int32_t(0x7363726Eu);       // "scrn"
inline constexpr int32_t kRunCancelled = int32_t(0x636E636Cu);      // "cncl"
inline constexpr int32_t kRunNoDiskCache = int32_t(0x63616368u);    // "cach"
inline constexpr int32_t kRunNoSettingsRoot = int32_t(0x636F6E66u); // "conf" from the folder check
inline constexpr int32_t kRunSaveFailed = int32_t(0x73617665u);     // "save": the settings could not be written
inline constexpr int32_t kRunScriptFailed = int32_t(0x73637270u);   // "scrp": the command line's script failed

// Calls into subsystems that are not built yet. Each default does nothing or gives the plainest answer; a subsystem
// replaces them when it exists.
class cRunSeams {
public:
    virtual ~cRunSeams() = default;
    // The start-up log: by default the start-up window (logo and status line) on a visible display, its status line
    // showing each line written.
    virtual void OpenStartupLog();
    virtual void WriteStartupLog(const cWString& line);
    virtual void CloseStartupLog();
    // The file chooser every file dialog uses: made at initialisation, freed when everything closes.
    virtual void CreateFileBrowser() {}
    virtual void DeleteFileBrowser() {}
    // Plug-ins: scanned and loaded (the plug-in host's scan), closed and unloaded.
    virtual void LoadPlugins();
    virtual void ClosePlugins();
    // The program's own menu bar, when the main menu's setting asks for it.
    virtual void OpenMenuBarIfWanted();
    // The keyboard shortcuts and the sorted action table.
    virtual void LoadKeyboardShortcuts() {}
    // Video out: the display settings, the full-image update after input, the registered outputs at the end.
    virtual void ApplyVideoOutSettings();
    virtual void SendVideoOutUpdate();
    virtual void CloseVideoOutputs();
    // The external display view of the current clip.
    virtual void OpenExternalDisplay();
    // The print preview, refreshed by the idle table while the printer panel is open (default: the printing panel's).
    virtual void RefreshPrintPreview();
    // The close request of the main window: the question that offers to save modified documents, which may request
    // quitting (default: the main window's `CanQuit`, quitting when it allows).
    virtual void CloseWithSaveQuestion();
    // The share services: started at the end of the configuration phase; stopped in the share-user phase after the
    // users were written (each user writes itself into `section` with keys beginning with "shareuser").
    virtual void StartShareServices();
    virtual int32_t CountShareUsers();
    virtual void WriteShareUser(int32_t index, const cWString& section);
    virtual void StopShareServices();
    // Global objects of later subsystems freed when everything closes (effect-stack panel, gauges, filters ...).
    virtual void FreeLaterSubsystems() {}
    // The splash image's format when it is not a DEEP file (".jpg"): a new image of the picture's size, or null when
    // it cannot be read.
    virtual cRGBABlock* LoadSplashImage(const std::string& path);
};
cRunSeams& Seams();

// The main window's hooks for the lower layers: its wait cursor, and its information bar. `WriteInfoBarNotice` writes
// a notice meant for the information bar (an undo refused, a help line, a status text) to standard error, one line
// each: the information bar (app/info_bar.h) hands its notices there while its window is not open.
void InstallMainWindowHooks();
void WriteInfoBarNotice(const cWString& text, const cWString& rightText, bool highlight);
// What the script commands reach of the document: the main window's action behind cv_layerinvert, the spare-image
// swap, and the image selection a scoped cv_cmd runs over and ends.
void InstallScriptCommandSeams();
// Files dropped, named on the command line or chosen open through the document opener (formats/document_opening.h),
// which knows every registered image format; pictures, numbered sequences and GIF animations open as frame records.
void InstallDocumentOpening();
// Null puts the defaults back.
void InstallSeams(cRunSeams* seams);

// The phases as they run, for the start-up's own record and for tests.
enum eRunPhase : int32_t {
    kPhaseInitialisation = 1,
    kPhaseConfiguration = 2,
    kPhaseMainLoop = 3,
    kPhaseShareUsers = 4,
    kPhaseFinish = 5,
};
// The phases entered so far in this process, oldest first.
std::vector<int32_t> GetRunPhaseLog();
void ClearRunPhaseLog();
// A phase's name ("initialisation", "configuration", "main loop", "share users", "finish").
const char* GetRunPhaseName(int32_t phase);
// When set, every phase entered is also written as one line "phase: <name>" on standard output (tests of the
// started program read it). Off unless the variable CORVANA_PHASE_LOG is set.
void SetPhaseLogPrinting(bool on);

// The whole run: 0 after a normal run, else the code of the phase that failed.
int32_t RunApplication();
// Set by the program's entry when its command line names a script (`IsScriptText`). A run without a screen then
// ends once the start has run what the command line named and what second starts handed over meanwhile has been
// served, as after cv_quit, instead of waiting for hand-overs that nobody will send: `RunApplication` answers
// kRunScriptFailed after the finish when no such script could be run, or one could not be loaded or stopped on an
// error (its message is on standard error).
void SetCommandLineScriptRun(bool on);
// The phases one by one (RunApplication calls them in order).
int32_t RunInitialisationPhase();
// What the initialisation phase installs between the clips, the toolkit and the edit commands: the clip's notices to
// the toolkit's windows, the edit keys, the storyboard paste, the main paint context's dirty area and the screen size
// in DEEP files.
void InstallClipAndEditSeams();
int32_t RunConfigurationPhase();
int32_t RunShareUserPhase();
int32_t RunFinishPhase();

// The program's state: ready once the configuration phase has run (tests set it to drive the loop alone).
bool IsReady();
void SetReady(bool ready);
bool AreSettingsLoaded();

// The main window's close request. Setting it while it is clear, a modal toolkit window is open and the program is
// ready does not set it: the feedback sound plays and the modal window comes to the front.
void SetPendingClose(bool pending);
bool IsClosePending();
// The main-menu entry: deletes the spare image after the user confirms.
void ClearSpareImage();
// The reference image of the run (1 x 1 until a clip gives it another size), or null outside the run.
cRGBABlock* GetReferenceImage();

// The main loop, until quitting is requested: `RunMainLoopPass` again and again.
void RunMainLoop();
// One pass: wait for input (idle work meanwhile), take it, then route the pointer and run a pending close.
void RunMainLoopPass();
// Takes and dispatches input: -1 only pointer moves that changed the position, 0 nothing, > 0 other events.
int32_t PollInputEvents(int32_t waitMode);
// The work after input while no button is held.
void RefreshAfterInput();
// The idle table once for each change of the frame: 0, or the first non-zero poll result after an entry ran.
int32_t RunIdleTable(int32_t waitMode, int32_t frame);

// The idle table's entries (tests replace them; null restores the program's own).
typedef void (*tIdleEntry)();
void SetIdleTableEntries(tIdleEntry first, tIdleEntry second);
// Forgets the frames the idle table ran for.
void ResetIdleTable();

// The tooltip the main loop shows, its anchor and the gadget it belongs to; null when none is shown.
cAIRequester* GetLoopTooltip();
void GetLoopTooltipAnchor(int32_t& x, int32_t& y);
// Removes the tooltip when one is shown.
void RemoveLoopTooltip();

// Back to the state before the run (tests).
void ResetRunState();

// Whether the main window was minimised when the main loop last allowed or held the proxy threads: what those
// threads read, from any thread.
bool WasMainWindowIconic();

} // namespace nApplicationRun
