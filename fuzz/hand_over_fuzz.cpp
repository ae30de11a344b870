// fuzz-deps: corvana_app
// A second instance hands its command line over as texts, and any program of the same user can connect and send
// texts of its own. The first byte picks the sender: even, a peer whose bytes form one request; odd, a second
// instance whose arguments are the lines of the bytes ("cmd=", "script=" and names), turned into requests as the
// second instance turns them. Each request the link would deliver (well-formed UTF-8 without NUL) is queued as the
// program queues a handed-over command, taken from the pending list and run through the real dispatcher; it must be
// answered exactly once, with its result or a refusal. Scripts are looked up in the configuration set's "tolvex"
// folder, which holds one that runs a command.
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "fuzz/config_set_setup.h"
#include "fuzz/fuzz_answers.h"
#include "platform/instance_link.h"
#include "script/command_dispatcher.h"
#include "shell/main_window.h"
#include "shell/program_entry.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// The set's "tolvex" folder, with "hello.tlx" in it.
const cWString& ScriptFolder() {
    static const cWString folder = [] {
        cFuzzAnswers::Answer(true);
        cFuzzConfigSet::Load(nullptr, 0);
        cFilePath path = cFuzzConfigSet::SetFolder();
        path.AppendComponent(cWString(u"tolvex"));
        const std::string narrow(cNarrowText(path.GetText(), true).View());
        Check(mkdir(narrow.c_str(), 0700) == 0);
        std::ofstream(narrow + "/hello.tlx") << "x = 1\ncv_undo\n";
        return path.GetText();
    }();
    return folder;
}

void Run(const std::string& request) {
    if (request.empty() || !nPlatform::IsInstanceText(request))
        return;
    int32_t answers = 0;
    QueueDdeCommand(
        MultiByteToWString(request.c_str(), 1),
        [&answers](const nPlatform::cInstanceAnswer& answer) {
            Check(answer.status == nPlatform::kAnswerData || answer.status == nPlatform::kAnswerAcknowledged ||
                  answer.status == nPlatform::kAnswerRefused);
            ++answers;
        },
        true, 1);
    cDdeCommand* command = TakePendingCommand();
    Check(command != nullptr && TakePendingCommand() == nullptr);
    RunQueuedCommand(command);
    Check(answers == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 16384)
        return 0;
    const cWString& folder = ScriptFolder();
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) == 0) {
        Run(bytes);
        return 0;
    }
    Run("cv_corvana2front");
    size_t start = 0;
    while (start <= bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        const std::string word = bytes.substr(start, end - start);
        start = end + 1;
        if (!nPlatform::IsInstanceText(word))
            continue;
        const cWString request = BuildHandOverCommand(MultiByteToWString(word.c_str(), 1), folder);
        Run(std::string(cNarrowText(request, true).View()));
    }
    return 0;
}
