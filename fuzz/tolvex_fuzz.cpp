// fuzz-deps: corvana_script
// Scripts come from packages, peers and users: loading and running any bytes as a Tolvex script must never fail
// the sanitizers. Each input is written as a script into a private folder and run with a step limit; command lines
// go to a stand-in dispatcher (no command touches the program or files). Include lines are left as the input has
// them: the interpreter refuses absolute names and parent folders itself, and two files of the folder, written
// once, give the others something to read.
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "fuzz/scratch_file.h"
#include "script/tolvex.h"

namespace {

void IgnoreWarning(const cWString&, const cWString&) {}

// Answers every command with a short text, as a dispatcher might.
int32_t AnswerCommand(const char16_t* text, char16_t* out) {
    static const char16_t answer[] = u"12 ok";
    if (!text || !text[0]) {
        return 0;
    }
    std::memcpy(out, answer, sizeof(answer));
    return int32_t(sizeof(answer) / sizeof(answer[0]));
}

cFuzzScratchFile& Scratch() {
    static cFuzzScratchFile* file = [] {
        auto* made = new cFuzzScratchFile("main");
        std::ofstream(made->Beside("lib.tlx")) << "function twice(a)\nreturn a*2\nend\n";
        std::ofstream(made->Beside("other.tlx")) << "include lib.tlx\nx=x+1\n";
        return made;
    }();
    return *file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) {
        return 0;
    }
    static const bool ready = [] {
        nBase::nUserInteraction::SetWarningHook(&IgnoreWarning);
        SetScriptCommandRunner(&AnswerCommand);
        SetScriptUserBreakTest([] { return false; });
        cScriptLimits limits;
        limits.maxSteps = 20000;
        limits.maxCallDepth = 200;
        limits.maxTextLength = 1 << 16;
        SetScriptLimits(limits);
        return true;
    }();
    (void)ready;
    cFuzzScratchFile& scratch = Scratch();
    scratch.Write(data, size);
    const cWString text = MultiByteToWString(("\"" + scratch.Path() + "\" fuzz arguments").c_str(), 1);
    RunScript(text.Text());
    return 0;
}
