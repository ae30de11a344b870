// fuzz-deps: corvana_script
// Scripts come from packages, peers and users: loading and running any bytes as a Tolvex script must never fail
// the sanitizers. Each input is written as a script into a private folder and run with a step limit; command lines
// go to a stand-in dispatcher (no command touches the program or files), and include lines may name only files of
// that folder, two of which the target writes once.
#include <strings.h>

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

// True when a line would be read as an include of something outside the private folder (a name with a folder,
// a drive or a parent reference).
bool IncludesOutside(const uint8_t* data, size_t size) {
    size_t i = 0;
    while (i < size) {
        size_t end = i;
        while (end < size && data[end] != '\n') {
            ++end;
        }
        size_t p = i;
        while (p < end && (data[p] == ' ' || (data[p] >= 9 && data[p] <= 13))) {
            ++p;
        }
        if (p < end && data[p] == '#') {
            ++p;
        }
        if (end - p >= 7 && strncasecmp(reinterpret_cast<const char*>(data + p), "include", 7) == 0) {
            for (size_t k = p + 7; k < end; ++k) {
                if (data[k] == '/' || data[k] == '\\' || data[k] == ':' || data[k] == 0) {
                    return true;
                }
                if (data[k] == '.' && k + 1 < end && data[k + 1] == '.') {
                    return true;
                }
            }
        }
        i = end + 1;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536 || IncludesOutside(data, size)) {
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
