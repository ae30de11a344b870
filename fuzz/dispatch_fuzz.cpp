// fuzz-deps: corvana_app
// Script commands come from scripts of packages, peers and users, and from second instances: every command the
// program gives a body, with any arguments, and every action list a key is bound to, must never fail the sanitizers.
// The program starts as it does for a user (its initialisation and configuration phases, headless, with a small
// page), in a private folder that holds its installation copy, settings, temporary files, sample files and the
// working folder, so that the file names commands are given stay there. Nothing reaches the network (the headless
// display keeps the addresses it is asked to open), and the commands that reach capture devices are left out.
//
// An input is either command text (it begins with "cv_" or "["), run line by line through the dispatcher, lines
// naming a folder ("/" or "\") left out and the sample files' names taken as the files of the private folder; or
// "#extremes" and command names, one a line (none: every command): each command is run with each extreme number
// (NaN, infinities, +-1e308, 1e-300, 0, +-2^31, 2^53+1) as its only argument, as all of eight, and in each of the
// eight places among ordinary ones; or bytes that choose steps: a command with arguments drawn from numbers (those
// and more), keywords and the sample files, or a key's action list run through RunActionList. Each input starts on a
// new page made from the page defaults.
//
// A file name a script gives without a folder names a place in the working folder, the private one here. The sample
// files are handed out by their full names in the private folder, and a run as the superuser (who may write
// anywhere) sees the root folder's own entries read-only, in a mount namespace of its own, so that a name that still
// reached the root folder would be refused instead of written there; the temporary folders, the folder the run was
// started in and the fuzzer's corpus folders stay writable. The harness also works in its private working
// folder for its whole run, whatever folder it was started in, and takes the fuzzer's own paths (corpus folders,
// artifacts) as seen from where it was started.
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/application_run.h"
#include "app/command_line.h"
#include "config/config_manager.h"
#include "foundation/file_path.h"
#include "foundation/system_folders.h"
#include "foundation/wide_string.h"
#include "fuzz/fuzz_answers.h"
#include "fuzz/headless_setup.h"
#include "gui/input_state.h"
#include "gui/messages.h"
#include "mainwindow/action_table.h"
#include "mainwindow/key_table.h"
#include "platform/display_headless.h"
#include "platform/testing/temp_folder.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "shell/main_window.h"

namespace {

// Commands that reach capture devices.
constexpr const char* kLeftOut[] = {"cv_videodevice", "cv_grab"};

// clang-format off
const char* const kNumbers[] = {
    "0", "1", "-1", "2", "3", "7", "16", "64", "100", "255", "256", "1000", "65536", "-65536", "0.5", "-0.5",
    "1e300", "-1e300", "1e-300", "nan", "-nan", "inf", "-inf", "2147483647", "-2147483648", "2147483648",
    "-2147483649", "4294967296", "9007199254740993", "1e308", "-1e308",
};
// The values every command's numeric arguments are given in an "#extremes" input.
const char* const kExtremes[] = {
    "nan", "inf", "-inf", "1e308", "-1e308", "1e-300", "0", "2147483648", "-2147483648", "9007199254740993",
};
const char* const kKeywords[] = {
    "on", "off", "toggle", "get", "set", "all", "none", "mode", "toolmode", "erase", "normal", "size", "name",
    "color", "first", "last", "next", "prev", "x", "y", "a", "b", "-", ":", "\"\"", "\"a b\"", "[", "]", "cv_nop",
    "%d", "\\n", "Layer 1",
};
// clang-format on
// Sample files, made once in the working folder (names relative to it), and names that are not there yet.
const char* const kFiles[] = {"image.png",   "script.tlx", "text.txt", "folder",
                              "missing.png", "new.crvp",   "new.png",  "new.tlx"};

struct cHarness {
    std::vector<std::string> commands; // the commands with a body, by name
    std::vector<std::string> actionLists;
    std::vector<std::string> files; // kFiles by their full names in the working folder
};

cTempFolder& Scratch() {
    static cTempFolder folder;
    return folder;
}

// Folders that stay writable when the root folder is made read-only: the fuzzer's corpus folders.
std::vector<std::string>& WritableFolders() {
    static std::vector<std::string> folders;
    return folders;
}

// As the superuser only: the root folder's mount read-only in a mount namespace of this process, the temporary
// folders, the working folder and the fuzzer's folders bound writable over it. Before any thread starts, so that
// every thread of the program shares the namespace. Nothing changes when a step is refused (no namespaces here).
void KeepRootFolderUnwritten() {
    if (geteuid() != 0)
        return;
    namespace fs = std::filesystem;
    std::error_code error;
    std::vector<std::string> writable = WritableFolders();
    writable.push_back("/tmp");
    if (const char* temporary = getenv("TMPDIR"); temporary != nullptr && temporary[0] == '/')
        writable.push_back(temporary);
    writable.push_back(fs::current_path(error).string());
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return;
    for (const std::string& folder : writable) {
        if (!folder.empty() && fs::is_directory(folder, error))
            mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND | MS_REC, nullptr);
    }
    mount(nullptr, "/", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr);
}

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// The smallest PNG: one grey pixel.
constexpr uint8_t kPng[] = {
    0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x00, 0x00, 0x00, 0x00, 0x3A, 0x7E, 0x9B, 0x55, 0x00,
    0x00, 0x00, 0x0A, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x68, 0x00, 0x00, 0x00, 0x82, 0x00, 0x81,
    0x77, 0xCD, 0x72, 0xB6, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82,
};

// The private folder: the installation (what the program reads of the build's runtime tree, copied), the settings,
// temporary and run-time folders, and the working folder with the sample files.
void MakeFolders(const std::string& base) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path runtime = fs::path(GetProgramFolder().GetNarrowText()) / ".." / "CorvanaStudio";
    const fs::path install = fs::path(base) / "install";
    fs::create_directories(install, error);
    for (const char* part : {"data", "Default Config", "colorschemes", "icons", "audio"}) {
        if (fs::exists(runtime / part, error))
            fs::copy(runtime / part, install / part, fs::copy_options::recursive, error);
    }
    fs::create_directories(install / "Default Config", error);
    // A small page keeps every command that touches the whole image quick.
    std::ofstream(install / "Default Config" / "config.ini", std::ios::app)
        << "\n[Config]\nPageWidth=64\nPageHeight=48\n[Startup]\nMode=0\n";
    for (const char* folder : {"config", "runtime", "tmp", "home", "work/folder"})
        fs::create_directories(fs::path(base) / folder, error);
    Check(!error);
    const fs::path work = fs::path(base) / "work";
    std::ofstream(work / "image.png", std::ios::binary).write(reinterpret_cast<const char*>(kPng), sizeof kPng);
    std::ofstream(work / "script.tlx") << "cv_getapen\nx=1\n";
    std::ofstream(work / "text.txt") << "one\ntwo\n";
}

cHarness& Start() {
    static cHarness* harness = [] {
        KeepRootFolderUnwritten();
        const std::string& base = Scratch().Path();
        Check(!base.empty());
        MakeFolders(base);
        // The working folder of the whole run, the program's start and end included.
        Check(chdir((base + "/work").c_str()) == 0);
        setenv("CORVANA_HEADLESS", "1", 1);
        unsetenv("DISPLAY");
        setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
        setenv("TMPDIR", (base + "/tmp").c_str(), 1);
        setenv("HOME", (base + "/home").c_str(), 1);
        // As the program's entry takes its installation (its working folder is set for each input).
        cConfigManager* manager = cConfigManager::Get();
        manager->Initialise(cFilePath(MultiByteToWString((base + "/install").c_str(), 1)), cWString());
        manager->SetPluginsFolder(cFilePath(MultiByteToWString((base + "/install/plugins").c_str(), 1)));
        auto display = std::make_unique<nPlatform::cHeadlessDisplay>(FuzzHeadlessOptions());
        SetDisplayBackend(std::move(display));
        Check(nApplicationRun::RunInitialisationPhase() == 0);
        Check(nApplicationRun::RunConfigurationPhase() == 0);
        // Questions are answered no (nothing is overwritten, nothing quits); messages go nowhere.
        cFuzzAnswers::Answer(false);

        auto* made = new cHarness;
        for (int32_t i = 0; CommandTable[i].name != nullptr; ++i) {
            const cCommandRow& row = CommandTable[i];
            bool leftOut = row.handler == CommandNotAvailable;
            for (const char* name : kLeftOut)
                leftOut = leftOut || std::string(row.name) == name;
            if (!leftOut)
                made->commands.emplace_back(row.name);
        }
        for (int32_t i = 0; DefaultKeyBindings[i].keyName != nullptr; ++i) {
            if (DefaultKeyBindings[i].actionList != nullptr)
                made->actionLists.emplace_back(DefaultKeyBindings[i].actionList);
        }
        for (const char* name : kFiles)
            made->files.push_back(base + "/work/" + name);
        Check(!made->commands.empty() && !made->actionLists.empty());
        return made;
    }();
    return *harness;
}

void RunCommand(const std::string& text) {
    RunCommandToString(MultiByteToWString(text.c_str(), 1));
}

// The lines of a text.
std::vector<std::string> Lines(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A sample file's name, where it stands as a word of the line, becomes its full name in the working folder.
std::string WithSampleFiles(const cHarness& harness, const std::string& line) {
    std::string out;
    size_t at = 0;
    while (at < line.size()) {
        const size_t word = line.find_first_not_of(" \t\"[]", at);
        out.append(line, at, (word == std::string::npos ? line.size() : word) - at);
        if (word == std::string::npos)
            break;
        size_t end = line.find_first_of(" \t\"[]", word);
        if (end == std::string::npos)
            end = line.size();
        const std::string name = line.substr(word, end - word);
        size_t sample = 0;
        while (sample < std::size(kFiles) && name != kFiles[sample])
            ++sample;
        out += sample < std::size(kFiles) ? harness.files[sample] : name;
        at = end;
    }
    return out;
}

// Command text: every line that names no folder.
void RunText(const cHarness& harness, const uint8_t* data, size_t size) {
    for (const std::string& line : Lines(data, size)) {
        if (line.find_first_of("/\\") == std::string::npos && line.find('\0') == std::string::npos)
            RunCommand(WithSampleFiles(harness, line));
    }
}

// "#extremes" and command names: each named command (none named: every command) with each extreme value alone, in
// all of eight places and in each of the eight places among ordinary numbers.
void RunExtremes(const cHarness& harness, const uint8_t* data, size_t size) {
    std::vector<std::string> names = Lines(data, size);
    names.erase(names.begin());
    if (names.empty())
        names = harness.commands;
    constexpr int32_t kPlaces = 8;
    for (const std::string& name : names) {
        bool known = false;
        for (const std::string& command : harness.commands)
            known = known || command == name;
        if (!known)
            continue;
        for (const char* value : kExtremes) {
            RunCommand(name + " " + value);
            std::string all = name;
            for (int32_t place = 0; place < kPlaces; ++place)
                all += std::string(" ") + value;
            RunCommand(all);
            for (int32_t place = 0; place < kPlaces; ++place) {
                std::string text = name;
                for (int32_t other = 0; other < kPlaces; ++other)
                    text += other == place ? std::string(" ") + value : std::string(" 1");
                RunCommand(text);
            }
        }
    }
}

// Bytes: steps of a command and its arguments, or an action list.
void RunSteps(const cHarness& harness, const uint8_t* data, size_t size) {
    size_t at = 0;
    auto next = [&]() -> uint32_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        const uint32_t step = next();
        if ((step & 0x80) != 0) {
            RunActionList(harness.actionLists[((step & 0x7F) | next() << 7) % harness.actionLists.size()].c_str());
            continue;
        }
        std::string text = harness.commands[(step | next() << 7) % harness.commands.size()];
        const uint32_t arguments = next() % 9;
        for (uint32_t i = 0; i < arguments; ++i) {
            const uint32_t pick = next();
            const size_t numbers = std::size(kNumbers);
            const size_t keywords = std::size(kKeywords);
            text += ' ';
            if (pick % 4 != 3)
                text += kNumbers[pick / 4 % numbers];
            else if (pick / 4 % 2 == 0)
                text += kKeywords[pick / 8 % keywords];
            else
                text += harness.files[pick / 8 % harness.files.size()];
        }
        RunCommand(text);
    }
}

} // namespace

// Fontconfig keeps what it loads on first use behind encoded offsets, which the leak checker cannot follow: what it
// allocated is not taken for a leak of ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

#ifdef CORVANA_LIBFUZZER_BINARY
// libFuzzer ends the process with exit(), never through FuzzTargetEnd: the program is not ended, and everything it
// keeps until its end would read as a leak. Leaks are still looked for after each input.
extern "C" const char* __lsan_default_options() {
    return "leak_check_at_exit=0";
}
#endif

// The fuzzer's paths (corpus folders and files, and the flags that name a file or folder) as seen from the folder it
// was started in, and its artifacts written there: the harness then works in its private folder.
void AbsoluteFuzzerPaths(int* argc, char*** argv) {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string here = fs::current_path(error).string();
    if (error)
        return;
    static std::vector<std::string> words;
    static std::vector<char*> pointers;
    bool artifacts = false;
    for (int i = 0; i < *argc; ++i) {
        std::string word = (*argv)[i];
        const bool flag = !word.empty() && word[0] == '-';
        const size_t equals = word.find('=');
        if (i > 0 && !flag && !word.empty()) {
            if (word[0] != '/')
                word = here + "/" + word;
            if (fs::is_directory(word, error))
                WritableFolders().push_back(word);
        } else if (flag && equals != std::string::npos) {
            const std::string name = word.substr(0, equals);
            const std::string value = word.substr(equals + 1);
            artifacts = artifacts || name == "-artifact_prefix" || name == "-exact_artifact_path";
            for (const char* path : {"-artifact_prefix", "-exact_artifact_path", "-dict", "-merge_control_file",
                                     "-features_dir", "-seed_inputs", "-data_flow_trace", "-mutation_graph_file"}) {
                if (name == path && !value.empty() && value[0] != '/' && value[0] != '@')
                    word = name + "=" + here + "/" + value;
            }
        }
        words.push_back(word);
    }
    if (!artifacts)
        words.push_back("-artifact_prefix=" + here + "/");
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    *argc = int(words.size());
    *argv = pointers.data();
}

// The program starts before the first input, so that what it keeps for its whole run is not taken for an input's leak.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (argc != nullptr && argv != nullptr)
        AbsoluteFuzzerPaths(argc, argv);
    Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096)
        return 0;
    const cHarness& harness = Start();
    // A command that moved the working folder does not take the next input with it.
    Check(chdir((Scratch().Path() + "/work").c_str()) == 0);
    // A fresh page, no lock left from the input before.
    SetQuitRequested(0);
    UnlockUser();
    UnlockScreen();
    Check(NewProjectFromDefaults());
    // While the input runs the program counts as quitting: a modal window a command or an action opens (a question,
    // a number requester) then ends at once, cancelled, as nobody is there to answer it.
    SetQuitRequested(1);
    const bool text = (size >= 3 && data[0] == 'c' && data[1] == 'v' && data[2] == '_') || (size > 0 && data[0] == '[');
    const std::string extremes = "#extremes";
    if (size >= extremes.size() && std::equal(extremes.begin(), extremes.end(), data))
        RunExtremes(harness, data, size);
    else if (text)
        RunText(harness, data, size);
    else
        RunSteps(harness, data, size);
    SetQuitRequested(0);
    return 0;
}

// After the seeds: the program's own end frees what the run made, while every object it uses still lives.
extern "C" void FuzzTargetEnd() {
    SetQuitRequested(0);
    nApplicationRun::RunShareUserPhase();
    nApplicationRun::RunFinishPhase();
}
