#include "shell/program_entry.h"

#include <errno.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <filesystem>
#include <iterator>

#include "config/config_manager.h"
#include "config/product.h"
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
// The signals that end the program cleanly: SIGTERM, SIGINT (Ctrl+C) and SIGHUP (its terminal closed).
constexpr int kQuitSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction gOldActions[std::size(kQuitSignals)];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free flag");

void QuitSignalHandler(int) {
    const int savedErrno = errno;
    gQuitRaised.store(1, std::memory_order_relaxed);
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

cWString BuildHandOverCommand(const cWString& word, const cWString& workingFolder) {
    if (StartsWithNoCase(word, u"cmd="))
        return Rest(word, 4);
    if (StartsWithNoCase(word, u"script="))
        return cWString(u"cv_runscript ") + QuoteCommandName(MakeAbsoluteName(Rest(word, 7), workingFolder));
    return cWString(u"cv_loadproject ") + QuoteCommandName(MakeAbsoluteName(word, workingFolder));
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

int32_t RunSecondInstance(const cWStringList& words, const cWString& workingFolder) {
    if (!DdeClientConnect(kDdeServiceName, kDdeTopicName)) {
        WarningBeep();
        return 0;
    }
    DdeClientSend("cv_corvana2front", nullptr);
    if (words.Count() > 0) {
        std::string reply;
        reply.reserve(nPlatform::kInstanceLinkMaxFrame);
        for (int32_t i = 0; i < words.Count(); ++i) {
            if (words[i].IsEmpty())
                continue;
            // Results are not looked at: a failed command does not stop the others.
            const std::string command = ToNarrow(BuildHandOverCommand(words[i], workingFolder));
            DdeClientSend(command.c_str(), &reply);
        }
    }
    DdeClientDisconnect();
    return 0;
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
    const cWString workingFolder = GetWorkingFolder();
    auto link = std::make_unique<nPlatform::cInstanceLink>();
    const int32_t role = link->Acquire(GetProductName());
    if (role == nPlatform::kInstanceSecond) {
        link.reset();
        return RunSecondInstance(arguments, workingFolder);
    }
    if (role == nPlatform::kInstanceFailed)
        link.reset(); // runs alone: better than not starting at all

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
        if (word.IsEmpty() || StartsWithNoCase(word, u"cmd="))
            queue(word);
        else if (StartsWithNoCase(word, u"script="))
            queue(cWString(u"script=") + MakeAbsoluteName(Rest(word, 7), workingFolder));
        else
            queue(MakeAbsoluteName(word, workingFolder));
    }

    if (link && link->Listen(kDdeServiceName, kDdeTopicName)) {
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
