#include "shell/program_entry.h"

#include <errno.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <thread>

#include "config/config_manager.h"
#include "config/product.h"
#include "config/system_message.h"
#include "foundation/registry.h"
#include "foundation/result_code.h"
#include "platform/display.h"
#include "platform/instance_link.h"
#include "platform/wide_text.h"
#include "shell/desktop_services.h"
#include "shell/main_window.h"
#include "shell/program_settings.h"

namespace {

// Registry hives: the machine's file then the user's, or the user's only.
constexpr int32_t kHiveMachineThenUser = FourCC("auch");
constexpr int32_t kHiveCurrentUser = FourCC("cuch");

cProgramEntrySeams gSeams;

// The command a file word is handed over with, its blank included, in both forms.
constexpr char kOpenCommand[] = "cv_loadproject ";
constexpr char16_t kOpenCommandText[] = u"cv_loadproject ";

nPlatform::cInstanceLinkClient* gClient = nullptr;
int32_t gClientTimeOut = nPlatform::kInstanceLinkDefaultTimeOut;

nPlatform::cInstanceLink* gLink = nullptr;

std::string ToNarrow(const cWString& text) {
    cNarrowText narrow(text, true);
    return std::string(narrow.View());
}

cWString FromNarrow(const std::string& text) {
    return MultiByteToWString(text.c_str(), 1);
}

cWString GetWorkingFolder() {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? cWString() : FromNarrow(folder.string());
}

bool StartsWithNoCase(const cWString& text, const char16_t* prefix) {
    const size_t length = nWideText::Length(prefix);
    return size_t(text.Length()) >= length && nWideText::CompareNoCase(text.Text(), prefix, length) == 0;
}

cWString Rest(const cWString& text, int32_t start) {
    return cWString(text.Text() + start, text.Length() - start);
}

int32_t ReadInteger(const cWString& text) {
    return nWideText::ReadLong(text.Text());
}

// ---------------------------------------------------------------------------------------------------------------
// Quit signals.

std::atomic<int> gQuitDescriptor{-1};
std::atomic<int> gQuitRaised{0};
std::atomic<int> gQuitSignalled{0};
// The signals that end the program cleanly: SIGTERM, SIGINT (Ctrl+C) and SIGHUP (its terminal closed).
constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction gOldActions[std::size(kQuitSignals)];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

void QuitSignalHandler(int) {
    const int savedErrno = errno;
    gQuitRaised.store(1, std::memory_order_relaxed);
    gQuitSignalled.store(1, std::memory_order_relaxed);
    const int descriptor = gQuitDescriptor.load(std::memory_order_relaxed);
    if (descriptor >= 0) {
        const uint64_t one = 1;
        const ssize_t ignored = write(descriptor, &one, sizeof(one));
        (void)ignored;
    }
    errno = savedErrno;
}

// ---------------------------------------------------------------------------------------------------------------
// The hand-over as a source of the main loop's input.

class cHandOverSource : public cInputSource {
public:
    explicit cHandOverSource(nPlatform::cInstanceLink* link) : mLink(link) {}
    void GetDescriptors(std::vector<int>& descriptors) override {
        if (mLink != nullptr) {
            for (int descriptor : mLink->GetPollDescriptors())
                descriptors.push_back(descriptor);
        }
        if (GetQuitSignalDescriptor() >= 0)
            descriptors.push_back(GetQuitSignalDescriptor());
    }
    void Serve() override {
        if (mLink != nullptr)
            mLink->Serve();
        if (TakeQuitSignal() && gSeams.requestQuit)
            gSeams.requestQuit();
    }

private:
    nPlatform::cInstanceLink* mLink;
};

cHandOverSource* gSource = nullptr;

void WarningBeep() {
    if (gSeams.playFeedbackSound) {
        gSeams.playFeedbackSound(0);
        return;
    }
    // A second instance makes no window: the display is opened for the beep only.
    if (GetDisplayBackend() == nullptr)
        SetDisplayBackend(nPlatform::CreateDisplay());
    PlayFeedbackSound(0);
}

// Each request of a second instance goes to the main window's command queue, which answers it once.
void HandOverRequest(nPlatform::cInstanceLink& link, uint64_t id, const std::string& text) {
    std::function<void(const nPlatform::cInstanceAnswer&)> reply = link.MakeReply(id);
    if (gSeams.queueCommand)
        gSeams.queueCommand(FromNarrow(text), std::move(reply));
    else
        reply(nPlatform::cInstanceAnswer());
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Start values and the base folder.

void ReadStartValues(cStartValues& values) {
    const char* key = GetProductName();
    values.gauge = ReadInteger(GetRegistryString(kHiveMachineThenUser, key, "gauge", values.gauge ? u"1" : u"0")) != 0;
    values.razud = ReadInteger(GetRegistryString(kHiveMachineThenUser, key, "razud", values.razud ? u"0" : u"1")) == 0;
    values.project = GetRegistryString(kHiveCurrentUser, key, "project", cWString());
    values.popX = ReadInteger(GetRegistryString(kHiveCurrentUser, key, "popx", u"0"));
    values.popY = ReadInteger(GetRegistryString(kHiveCurrentUser, key, "popy", u"0"));
}

cFilePath ChooseBaseFolder(const cFilePath& programFolder) {
    cWString chosen;
    if (cFilePath::CombineText(programFolder, u"data").IsDirectory()) {
        chosen = programFolder.GetText();
    } else {
        static const char16_t* const kCandidates[] = {u"../resources", u"../../resources", u"../../../resources",
                                                      u"../../../../resources"};
        for (const char16_t* candidate : kCandidates) {
            const cFilePath path = cFilePath::CombineText(programFolder, candidate);
            if (path.IsDirectory()) {
                chosen = path.GetText();
                break;
            }
        }
        if (chosen.IsEmpty())
            chosen = GetRegistryString(kHiveMachineThenUser, GetProductName(), "homedir", programFolder.GetText());
        // An empty stored value names no folder at all (it would become the root).
        if (chosen.IsEmpty())
            chosen = programFolder.GetText();
    }
    // Absolute, with "." and ".." resolved in the text: this is the installation folder from now on.
    std::filesystem::path path(ToNarrow(MakeAbsoluteName(chosen, GetWorkingFolder())));
    path = path.lexically_normal();
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return cFilePath(FromNarrow(text));
}

cFilePath FindBaseFolder(const cFilePath& programFolder) {
    const cFilePath base = ChooseBaseFolder(programFolder);
    const cWString rootOverride = GetRegistryString(kHiveCurrentUser, GetProductName(), "configsdir", cWString());
    cConfigManager* manager = cConfigManager::Get();
    manager->Initialise(base, rootOverride);
    // Nothing is reported when the folder cannot be entered: the missing data is reported when it is loaded.
    const int ignored = chdir(base.GetNarrowText());
    (void)ignored;
    manager->SetPluginsFolder(cFilePath::CombineText(base, u"plugins"));
    return base;
}

// ---------------------------------------------------------------------------------------------------------------
// Command lines and command texts.

void SplitCommandLine(const cWString& text, cWStringList& words) {
    words.Clear();
    const char16_t* s = text.Text();
    const char16_t* end = s + text.Length();
    while (s < end) {
        while (s < end && nWideText::IsSpace(*s))
            ++s;
        if (s == end)
            break;
        const char16_t* start;
        const char16_t* stop;
        if (*s == u'"') {
            start = ++s;
            while (s < end && *s != u'"')
                ++s;
            stop = s;
            if (s < end)
                ++s; // the closing quote
        } else {
            start = s;
            while (s < end && !nWideText::IsSpace(*s))
                ++s;
            stop = s;
        }
        if (stop > start)
            words.AppendDoubling(cWString(start, int32_t(stop - start)));
    }
}

cWString MakeAbsoluteName(const cWString& name, const cWString& workingFolder) {
    if (name.IsEmpty() || name[0] == u'/' || workingFolder.IsEmpty())
        return name;
    cWString absolute = workingFolder;
    if (absolute[absolute.Length() - 1] != u'/')
        absolute += u'/';
    absolute += name;
    return absolute;
}

cWString QuoteCommandName(const cWString& name) {
    cWString quoted(u"\"");
    for (int32_t i = 0; i < name.Length(); ++i) {
        const char16_t c = name[i];
        if (c == u'\\' || c == u'"')
            quoted += u'\\';
        quoted += c;
    }
    quoted += u'"';
    return quoted;
}

cWString ExtractEscapedWord(const cWString& text, cWString& word) {
    word = cWString();
    const char16_t* s = text.Text();
    const char16_t* end = s + text.Length();
    while (s < end && nWideText::IsSpace(*s))
        ++s;
    if (s == end)
        return cWString();
    if (*s != u'"') {
        const char16_t* start = s;
        while (s < end && !nWideText::IsSpace(*s))
            ++s;
        word = cWString(start, int32_t(s - start));
        return cWString(s, int32_t(end - s));
    }
    ++s;
    while (s < end && *s != u'"') {
        if (*s == u'\\' && s + 1 < end && (s[1] == u'\\' || s[1] == u'"'))
            ++s;
        word += *s++;
    }
    if (s < end)
        ++s; // the closing quote
    return cWString(s, int32_t(end - s));
}

cWString MakeFileName(const cWString& name, const cWString& workingFolder) {
    const cWString absolute = MakeAbsoluteName(name, workingFolder);
    if (absolute.IsEmpty() || absolute[0] != u'/')
        return absolute;
    std::string text = std::filesystem::path(ToNarrow(absolute)).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return FromNarrow(text);
}

bool IsScriptName(const cWString& name) {
    return cFilePath(name).GetExtensionName().EqualsNoCase(u"tlx");
}

cWString CheckCommandLineWord(const cWString& word, const cWString& workingFolder) {
    if (StartsWithNoCase(word, u"cmd="))
        return word.Length() > 4 ? cWString() : cWString(u"\"cmd=\" is followed by no command");
    const bool script = StartsWithNoCase(word, u"script=");
    const cWString name = MakeFileName(script ? Rest(word, 7) : word, workingFolder);
    if (name.IsEmpty())
        return cWString(u"\"script=\" is followed by no file name");
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(ToNarrow(name), error);
    if (!std::filesystem::exists(status))
        return cWString(u"\"") + word + u"\" names no file (" + name +
               u" does not exist); a word is a file name, or \"cmd=\" or \"script=\" followed by a command or a "
               u"script file";
    if (std::filesystem::is_directory(status))
        return cWString(u"\"") + word + u"\" names a folder (" + name + u"), not a file";
    return cWString();
}

cWString BuildHandOverCommand(const cWString& word, const cWString& workingFolder) {
    if (StartsWithNoCase(word, u"cmd="))
        return Rest(word, 4);
    if (StartsWithNoCase(word, u"script="))
        return cWString(u"cv_runscript ") + QuoteCommandName(MakeFileName(Rest(word, 7), workingFolder));
    // A script file named alone runs as the first start's command line runs it.
    const cWString name = MakeFileName(word, workingFolder);
    if (IsScriptName(name))
        return cWString(u"cv_runscript ") + QuoteCommandName(name);
    return cWString(kOpenCommandText) + QuoteCommandName(name);
}

// ---------------------------------------------------------------------------------------------------------------
// The second instance's client.

bool DdeClientConnect(const char* service, const char* topic) {
    DdeClientDisconnect();
    nPlatform::cInstancePaths paths;
    if (!nPlatform::PrepareInstancePaths(GetProductName(), paths))
        return false;
    auto* client = new nPlatform::cInstanceLinkClient();
    client->SetTimeOut(gClientTimeOut);
    if (!client->Connect(paths.socket, service != nullptr ? service : "", topic != nullptr ? topic : "")) {
        delete client;
        return false;
    }
    gClient = client;
    return true;
}

int32_t DdeClientSend(const char* text, std::string* reply) {
    if (gClient == nullptr || !gClient->IsConnected())
        return 1;
    if (text == nullptr || text[0] == '\0')
        return 0;
    if (reply != nullptr)
        reply->clear();
    nPlatform::cInstanceAnswer answer;
    const bool answered = gClient->Request(text, answer);
    // A first instance that went away ends the conversation.
    if (!gClient->IsConnected())
        DdeClientCallback(kDdeClientDisconnected);
    if (!answered || answer.status == nPlatform::kAnswerRefused)
        return 1;
    if (answer.status == nPlatform::kAnswerAcknowledged)
        return 2;
    if (reply != nullptr)
        *reply = std::move(answer.text);
    return 0;
}

void DdeClientDisconnect() {
    delete gClient;
    gClient = nullptr;
}

int32_t DdeClientCallback(int32_t notification) {
    if (notification == kDdeClientDisconnected)
        DdeClientDisconnect();
    return 0;
}

void SetDdeClientTimeOut(int32_t milliseconds) {
    gClientTimeOut = milliseconds;
}

namespace {

// How long a second start keeps trying to reach a first instance that holds the lock but does not listen yet (it is
// starting, or ending and about to give the lock up), at most.
constexpr int32_t kHandOverStartWait = 10000;
constexpr int32_t kHandOverRetryPause = 20;

cWString SecondsText(int32_t milliseconds) {
    const int seconds = int((milliseconds + 999) / 1000);
    return cWString::Format(seconds == 1 ? u"%d second" : u"%d seconds", seconds);
}

// The outcome of one attempt to hand a command line over.
enum eHandOver : int32_t {
    kHandOverNobodyListens = -1, // no first instance listens (yet): worth another try
    kHandOverDone = 0,           // every command was taken and none refused
    kHandOverFailed = 1,         // told to the user: something was refused, not answered or never sent
};

// Sends the words to a listening first instance; refusals and silences are told to the user.
int32_t HandOverOnce(const std::vector<std::string>& commands) {
    DdeClientDisconnect();
    nPlatform::cInstancePaths paths;
    if (!nPlatform::PrepareInstancePaths(GetProductName(), paths))
        return kHandOverNobodyListens;
    auto client = std::make_unique<nPlatform::cInstanceLinkClient>();
    client->SetTimeOut(gClientTimeOut);
    const auto started = std::chrono::steady_clock::now();
    if (!client->Connect(paths.socket, kDdeServiceName, kDdeTopicName)) {
        // Refused or closed before the time was up: the first instance is ending (it refuses what is still open);
        // the next try finds its successor, or this start takes the lock.
        if (!client->ReachedPeer() ||
            std::chrono::steady_clock::now() - started < std::chrono::milliseconds(gClientTimeOut))
            return kHandOverNobodyListens;
        ShowSystemWarning(cWString(u"The running program did not take up the conversation within ") +
                          SecondsText(gClientTimeOut) +
                          u" (it may be busy): this start's command line was not handed over.");
        return kHandOverFailed;
    }
    gClient = client.release();
    int32_t result = kHandOverDone;
    nPlatform::cInstanceAnswer answer;
    // Bringing the window to the front may be refused; the commands still count. A program that does not answer even
    // that is busy (a message of it waits for the user, or a long command runs): nothing more is sent, since every
    // command would wait out the time again.
    if (!gClient->Request("cv_corvana2front", answer) && gClient->IsConnected()) {
        ShowSystemWarning(cWString(u"The running program is busy: it did not answer within ") +
                          SecondsText(gClientTimeOut) +
                          u" (a message of it may be waiting for an answer). This start's command line was not handed "
                          u"over.");
        DdeClientDisconnect();
        return kHandOverFailed;
    }
    for (const std::string& command : commands) {
        const cWString shown = FromNarrow(command);
        if (gClient == nullptr || !gClient->IsConnected()) {
            ShowSystemWarning(cWString(u"The running program ended the conversation: \"") + shown +
                              u"\" was not handed over.");
            result = kHandOverFailed;
            continue;
        }
        if (!gClient->Request(command, answer)) {
            ShowSystemWarning(gClient->IsConnected()
                                  ? cWString(u"The running program did not answer \"") + shown + u"\" within " +
                                        SecondsText(gClientTimeOut) + u" (it may be busy); whether it ran is not known."
                                  : cWString(u"The running program went away before it answered \"") + shown + u"\".");
            result = kHandOverFailed;
        } else if (answer.status == nPlatform::kAnswerRefused) {
            ShowSystemWarning(cWString(u"The running program refused \"") + shown + u"\" (it was not run).");
            result = kHandOverFailed;
        } else if (answer.status == nPlatform::kAnswerData && answer.text.size() >= 5 &&
                   nWideText::CompareNoCase(FromNarrow(answer.text.substr(0, 5)).Text(), u"error", 5) == 0) {
            ShowSystemWarning(cWString(u"The running program could not run \"") + shown + u"\": " +
                              FromNarrow(answer.text));
            result = kHandOverFailed;
        } else if (answer.status == nPlatform::kAnswerData && answer.text == "-1" &&
                   command.rfind(kOpenCommand, 0) == 0) {
            // The file was handed over but not opened; the running program says why.
            cWString name;
            ExtractEscapedWord(FromNarrow(command.substr(std::strlen(kOpenCommand))), name);
            const cWString why = gSeams.whyNotOpened ? gSeams.whyNotOpened(name) : cWString();
            ShowSystemWarning(cWString(u"The running program did not open ") + name + u": " +
                              (why.IsEmpty() ? cWString(u"it is no project, picture or movie that it can read.") : why));
            result = kHandOverFailed;
        }
        if (gClient != nullptr && !gClient->IsConnected())
            DdeClientCallback(kDdeClientDisconnected);
    }
    DdeClientDisconnect();
    return result;
}

// The commands of a second start's words; a word that cannot be handed over is told to the user and left out.
std::vector<std::string> HandOverCommands(const cWStringList& words, const cWString& workingFolder, bool& refused) {
    std::vector<std::string> commands;
    for (int32_t i = 0; i < words.Count(); ++i) {
        if (words[i].IsEmpty())
            continue;
        const cWString problem = CheckCommandLineWord(words[i], workingFolder);
        if (!problem.IsEmpty()) {
            ShowSystemWarning(problem + u": it is not handed over.");
            refused = true;
            continue;
        }
        commands.push_back(ToNarrow(BuildHandOverCommand(words[i], workingFolder)));
    }
    return commands;
}

} // namespace

int32_t RunSecondInstance(const cWStringList& words, const cWString& workingFolder) {
    bool refused = false;
    const std::vector<std::string> commands = HandOverCommands(words, workingFolder, refused);
    const int32_t result = HandOverOnce(commands);
    if (result == kHandOverNobodyListens) {
        WarningBeep();
        ShowSystemWarning(
            u"No running program answers on its hand-over channel: this start's command line was not handed over.");
        return 1;
    }
    return result == kHandOverDone && !refused ? 0 : 1;
}

// ---------------------------------------------------------------------------------------------------------------
// The entry sequence.

void SetProgramEntrySeams(cProgramEntrySeams seams) {
    gSeams = std::move(seams);
}

nPlatform::cInstanceLink* GetInstanceLink() {
    return gLink;
}

cInputSource* GetHandOverInputSource() {
    return gSource;
}

int32_t RunProgramEntry(const cWStringList& arguments, const cFilePath& programFolder) {
    // The user's character set, which the input method needs to talk to the user's input server. Only the character
    // category: numbers and everything else stay in the C locale. Before any thread starts (this is not thread-safe).
    std::setlocale(LC_CTYPE, "");
    // A closed pipe on standard output (the program's output piped into a program that ended) must not end it before
    // it saves: writes then fail with EPIPE, which the writers ignore.
    signal(SIGPIPE, SIG_IGN);
    const cWString workingFolder = GetWorkingFolder();
    auto link = std::make_unique<nPlatform::cInstanceLink>();
    int32_t role = link->Acquire(GetProductName());
    if (role == nPlatform::kInstanceSecond) {
        // The first instance may hold the lock and not listen yet (it has just started), or be ending. The command
        // line goes over as soon as it listens; when it has ended meanwhile, this start becomes the first.
        bool refused = false;
        const std::vector<std::string> commands = HandOverCommands(arguments, workingFolder, refused);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(std::min(gClientTimeOut, kHandOverStartWait));
        while (role == nPlatform::kInstanceSecond) {
            const int32_t result = HandOverOnce(commands);
            if (result != kHandOverNobodyListens)
                return result == kHandOverDone && !refused ? 0 : 1;
            if (std::chrono::steady_clock::now() >= deadline) {
                WarningBeep();
                ShowSystemWarning(cWString(u"The running program holds the single-instance lock ") +
                                  FromNarrow(link->GetPaths().lockFile) + u" but did not listen on " +
                                  FromNarrow(link->GetPaths().socket) + u" within " +
                                  SecondsText(std::min(gClientTimeOut, kHandOverStartWait)) +
                                  u": this start's command line was not handed over.");
                return 1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kHandOverRetryPause));
            role = link->Acquire(GetProductName());
        }
    }
    if (role == nPlatform::kInstanceFailed) {
        // Runs alone: better than not starting at all, but a later start will not find this one.
        ShowSystemWarning(
            cWString(u"The single-instance lock could not be had (in ") +
            FromNarrow(link->GetPaths().folder.empty() ? std::string("the runtime folder") : link->GetPaths().folder) +
            u"): this program runs alone and later starts will not hand their command lines to it.");
        link.reset();
    }
    // Listening starts at once, so that a second start made at the same moment finds the channel; its requests wait
    // until the main loop serves them.
    const bool listening = link && link->Listen(kDdeServiceName, kDdeTopicName);

    FindBaseFolder(programFolder);

    // The stored start values over the current settings, and back into the settings their readers use.
    cStartValues values;
    values.gauge = IsProgressWindowEnabled();
    values.razud = GetRazud() != 0;
    GetPopupCentre(values.popX, values.popY);
    ReadStartValues(values);
    SetProgressWindowEnabled(values.gauge);
    SetRazud(values.razud ? 1 : 0);
    SetPopupCentre(values.popX, values.popY);
    auto queue = [](const cWString& name) {
        if (gSeams.queueFileToOpen)
            gSeams.queueFileToOpen(name);
    };
    if (!values.project.IsEmpty())
        queue(values.project);
    // The working folder is now the base folder: names given relative to where the program was started are made
    // absolute against that folder first. Commands stay as they are.
    for (int32_t i = 0; i < arguments.Count(); ++i) {
        const cWString& word = arguments[i];
        if (word.IsEmpty())
            continue;
        const cWString problem = CheckCommandLineWord(word, workingFolder);
        if (!problem.IsEmpty()) {
            ShowSystemWarning(problem + u": it is left out.");
            continue;
        }
        if (StartsWithNoCase(word, u"cmd="))
            queue(word);
        else if (StartsWithNoCase(word, u"script="))
            queue(cWString(u"script=") + MakeFileName(Rest(word, 7), workingFolder));
        else
            queue(MakeFileName(word, workingFolder));
    }

    if (listening) {
        nPlatform::cInstanceLink* raw = link.get();
        link->SetRequestHandler([raw](uint64_t id, const std::string& text) { HandOverRequest(*raw, id, text); });
    }
    InstallQuitSignalHandlers();
    gLink = link.get();
    cHandOverSource source(link.get());
    gSource = &source;

    const int32_t result = gSeams.runApplication ? gSeams.runApplication() : 0;

    gSource = nullptr;
    gLink = nullptr;
    link.reset(); // refuses what is still open, removes the socket, drops the lock
    return result;
}

// ---------------------------------------------------------------------------------------------------------------
// Quit signals.

bool InstallQuitSignalHandlers() {
    if (gQuitDescriptor.load() >= 0)
        return true;
    const int descriptor = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (descriptor < 0)
        return false;
    gQuitRaised.store(0);
    gQuitSignalled.store(0);
    gQuitDescriptor.store(descriptor);
    struct sigaction action {};
    action.sa_handler = QuitSignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < std::size(kQuitSignals); ++i) {
        // A program started under nohup keeps ignoring the hang-up, as it was asked to.
        if (kQuitSignals[i] == SIGHUP && sigaction(SIGHUP, nullptr, &gOldActions[i]) == 0 &&
            gOldActions[i].sa_handler == SIG_IGN)
            continue;
        if (sigaction(kQuitSignals[i], &action, &gOldActions[i]) != 0) {
            // Those already set go back to what they were.
            while (i-- > 0)
                sigaction(kQuitSignals[i], &gOldActions[i], nullptr);
            gQuitDescriptor.store(-1);
            close(descriptor);
            return false;
        }
    }
    return true;
}

void RemoveQuitSignalHandlers() {
    const int descriptor = gQuitDescriptor.load();
    if (descriptor < 0)
        return;
    for (size_t i = 0; i < std::size(kQuitSignals); ++i)
        sigaction(kQuitSignals[i], &gOldActions[i], nullptr);
    gQuitDescriptor.store(-1);
    close(descriptor);
    gQuitRaised.store(0);
    gQuitSignalled.store(0);
}

int GetQuitSignalDescriptor() {
    return gQuitDescriptor.load();
}

bool TakeQuitSignal() {
    const int descriptor = gQuitDescriptor.load();
    if (descriptor < 0)
        return false;
    uint64_t count = 0;
    const ssize_t ignored = read(descriptor, &count, sizeof(count));
    (void)ignored;
    return gQuitRaised.exchange(0) != 0;
}

bool IsQuitSignalPending() {
    return gQuitRaised.load(std::memory_order_relaxed) != 0;
}

bool WasQuitSignalled() {
    return gQuitSignalled.load(std::memory_order_relaxed) != 0;
}
