#pragma once
// The program's entry: everything before the application core takes over. The first process of a user becomes the
// first instance (it holds the single-instance lock, finds its base folder, reads its start values, queues the
// names of its command line and runs the application, serving the hand-over channel meanwhile). A later process is
// a second instance: it hands its command line to the first one as commands and ends; it never opens a window.
//
// Hand-over texts. The second instance sends "cv_corvana2front", then one command per argument:
// - "cmd=<text>" (prefix in any case): the text as it stands;
// - "script=<name>" (any case), and a name ending in ".tlx": cv_runscript followed by a blank and the quoted name;
// - any other argument: cv_loadproject followed by a blank and the quoted name.
// Names of files and scripts are made absolute against the second instance's working folder first, since the first
// instance runs in another one, with "." and ".." resolved in the text. A word that names no file is not sent: it is
// reported, as is every refusal, error answer or silence of the first instance and every file it did not open
// (cv_loadproject answered "-1"), and the second start then ends with 1. A first instance that does not answer even
// "cv_corvana2front" within the time-out is busy: that is reported and nothing more is sent. Quoting: the name between double quotes, with every backslash doubled and every
// double quote preceded by a backslash, so that names with blanks, quotes or backslashes arrive whole.
// `ExtractEscapedWord` reads such a word back (the command handlers use it for their name argument).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "shell/input_queue.h"

namespace nPlatform {
class cInstanceLink;
struct cInstanceAnswer;
} // namespace nPlatform

// The names of the hand-over conversation.
inline constexpr const char* kDdeServiceName = "Corvana";
inline constexpr const char* kDdeTopicName = "Commands";

// --- start values ---

// The per-user values read at start-up from the product's registry key. Callers fill the current values first:
// they are the defaults where no value is stored. The entry sequence takes them from and gives them back to the
// program-wide settings (shell/program_settings.h).
struct cStartValues {
    bool gauge = false; // the gauge option ("gauge": non-zero turns it on)
    bool razud = false; // the razud flag ("razud", stored inverted: zero sets it)
    cWString project;   // "project": a document opened before the command-line files
    int32_t popX = 0;   // "popx", "popy": the default position of popups
    int32_t popY = 0;
};
void ReadStartValues(cStartValues& values);

// --- base folder ---

// The folder the program's data is read from, for a program in programFolder: the program's folder when it holds a
// folder "data"; else the first folder of "../resources", "../../resources", "../../../resources",
// "../../../../resources" beside it; else the registry value "homedir" (default the program's folder). Made
// absolute against the working folder, with "." and ".." resolved in the text.
cFilePath ChooseBaseFolder(const cFilePath& programFolder);
// Chooses the base folder and takes it into use: the configuration manager is initialised with it and the
// "configsdir" override, it becomes the working folder, and its "plugins" folder the plug-in folder. Returns it.
cFilePath FindBaseFolder(const cFilePath& programFolder);

// --- command line ---

// Splits a command line into words: white space separates words, a word that begins with a double quote runs to
// the next double quote (both removed; an unclosed quote takes the rest); quotes have no escape here. Empty words are
// left out. The list is emptied first.
void SplitCommandLine(const cWString& text, cWStringList& words);
// A name made absolute against a folder (native '/' paths): an absolute or empty name, or an empty folder, leaves it
// as it is.
cWString MakeAbsoluteName(const cWString& name, const cWString& workingFolder);
// The name quoted and escaped for a command text (see above).
cWString QuoteCommandName(const cWString& name);
// Takes the first word of text into word and returns the rest (which starts right after the word). Leading white
// space is skipped. A word that begins with a double quote runs to the next double quote that is not escaped, both
// quotes removed; inside it a backslash followed by a backslash or a double quote gives that character, any other
// backslash stays. Any other word runs to the next white space. An empty text gives an empty word and rest.
cWString ExtractEscapedWord(const cWString& text, cWString& word);
// A name made absolute against a folder (as MakeAbsoluteName) with "." and ".." resolved in the text.
cWString MakeFileName(const cWString& name, const cWString& workingFolder);
// Why a command-line word cannot be used, or an empty text: a "cmd=" without a command, or a file or script name
// (made absolute against the folder) that names nothing or a folder.
cWString CheckCommandLineWord(const cWString& word, const cWString& workingFolder);
// The command a second instance sends for one command-line word (see above).
cWString BuildHandOverCommand(const cWString& word, const cWString& workingFolder);

// --- the second instance's client ---

// Ends any earlier conversation and opens one with the first instance; false when none answers.
bool DdeClientConnect(const char* service, const char* topic);
// Sends a command and waits for its answer (the time-out below). 0 when answered with a text, which is copied into
// reply when given (or when the text is empty: nothing is sent); 1 without a conversation or when the request
// failed, timed out or was refused; 2 when it was acknowledged without a text.
int32_t DdeClientSend(const char* text, std::string* reply);
void DdeClientDisconnect();
// Notifications of the conversation to the client.
enum eDdeClientNotification : int32_t {
    kDdeClientDisconnected = 1, // the first instance ended the conversation or went away
};
// Handles a notification: a disconnection ends the client's conversation (as `DdeClientDisconnect`). 0.
int32_t DdeClientCallback(int32_t notification);
// How long each connection and answer is waited for, in milliseconds (120000 unless changed; tests shorten it).
void SetDdeClientTimeOut(int32_t milliseconds);

// The hand-over of a second instance: its words, in order, as commands; names made absolute against workingFolder.
// Words that name no file are reported and not sent; every refusal, answer beginning with "error", unanswered
// request and lost conversation is reported (the system warning: standard error without a window). Without a first
// instance to talk to, a warning beep and a message. 0 when every word was handed over and taken; else 1.
int32_t RunSecondInstance(const cWStringList& words, const cWString& workingFolder);

// --- the entry sequence ---

// Calls into subsystems built later, installed by the program (null members: the defaults given here).
struct cProgramEntrySeams {
    // Application core: appends a name to the names the main loop opens (default: nothing).
    std::function<void(const cWString& name)> queueFileToOpen;
    // Application core: initialisation, configuration, main loop and finish; the process's exit code (default: 0).
    std::function<int32_t()> runApplication;
    // The warning beep of a second instance that finds no first one (default: `PlayFeedbackSound` with 0 on the
    // installed display back end, made for it when there is none).
    std::function<void(int32_t kind)> playFeedbackSound;
    // Main window: queues a command of a second instance; reply answers it once (default: refused at once).
    std::function<void(const cWString& text, std::function<void(const nPlatform::cInstanceAnswer&)> reply)>
        queueCommand;
    // Application core: the quit request, raised by SIGTERM, SIGINT and SIGHUP (default: nothing).
    std::function<void()> requestQuit;
    // Image files: why a file the running program did not open cannot be opened, as a second start says it (default:
    // empty, which says it is no project, picture or movie the program can read).
    std::function<cWString(const cWString& path)> whyNotOpened;
};
void SetProgramEntrySeams(cProgramEntrySeams seams);

// The entry sequence for the program's arguments (each one word; the shell has split them). The first instance
// takes the lock and listens for second instances at once, finds the base folder, reads the start values into the
// program-wide settings, queues the stored project and then every non-empty argument (names made absolute against
// the working folder it was started in, since the base folder becomes the working folder; a word that names no file
// is reported and left out) and runs the application; it returns the application's exit code. SIGPIPE is ignored
// from the start.
// A second instance hands its arguments over (RunSecondInstance) and returns 0 or 1. While the lock's holder does
// not listen yet, it tries again for up to 10 seconds (or the client time-out when shorter), and becomes the first
// instance when the lock is given up meanwhile. When no lock can be had at all, that is reported and the program runs
// without the hand-over.
int32_t RunProgramEntry(const cWStringList& arguments, const cFilePath& programFolder);

// The first instance's hand-over channel while `RunProgramEntry` runs the application; null otherwise.
nPlatform::cInstanceLink* GetInstanceLink();

// The main loop's view of the hand-over and of the quit signals: its descriptors are waited on with the window
// system's, and serving it takes the arrived requests (to `queueCommand`) and a raised quit signal (to
// `requestQuit`). Null while `RunProgramEntry` is not running the application.
cInputSource* GetHandOverInputSource();

// --- quit signals ---

// SIGTERM, SIGINT and SIGHUP (the terminal closed) then raise a flag and make a descriptor readable
// (async-signal-safe: an atomic flag and a write to an eventfd), so the main loop can end cleanly. A SIGHUP that is
// ignored when they are installed (a start under nohup) stays ignored. True when installed (also when they already
// were).
bool InstallQuitSignalHandlers();
// Restores the handlers found before and closes the descriptor.
void RemoveQuitSignalHandlers();
// The descriptor that becomes readable when a quit signal arrives; -1 when the handlers are not installed.
int GetQuitSignalDescriptor();
// True once for each arrival of quit signals (several before a look count as one); clears the descriptor.
bool TakeQuitSignal();
// True while a quit signal waits for the main loop to take it (the signal stays pending): work that runs long without
// the main loop, a script among it, ends early so that the program can end as asked.
bool IsQuitSignalPending();
// True from the arrival of a quit signal until the handlers are installed again or removed, whether or not the main
// loop has taken it: the run is ending, and the stop that long work polls (`IsUserBreak`) answers yes from then on, so
// that a render or an export in progress stops as Escape would stop it.
bool WasQuitSignalled();
