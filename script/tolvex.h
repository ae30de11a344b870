#pragma once
// The Tolvex interpreter: `RunScript` loads one script file with its includes, checks and compiles the whole
// program, then runs it. Every message of the interpreter (load errors, run errors, print lines) is shown through
// the Warning hook of the user-interaction hooks; errors are first collected in one process-wide message list.
#include <cstdint>

class cWString;

// Loads and runs one script. The text is a path (in double quotes when it holds blanks) followed by the argument
// text, which the script finds in its variable "result". Every outcome is reported through messages.
void RunScript(const char16_t* pathAndArguments);
// What became of the scripts run so far in this process, counting only those started from outside a script (not
// one a running script started): how many were run, and how many of them could not be loaded or stopped on an
// error ("Execution ERROR.", an exhausted allocation). A run the user broke off is not counted as failed.
struct cScriptOutcomes {
    int32_t run = 0;
    int32_t failed = 0;
};
cScriptOutcomes GetScriptOutcomes();

// The process-wide message list: AddScriptMessage appends a copy of the text, ShowScriptMessages shows every
// message in order through the Warning hook and empties the list, ShowScriptMessage shows one text at once.
void AddScriptMessage(const cWString& text);
void ShowScriptMessages();
void ShowScriptMessage(const cWString& text);

// Converts a NUL-terminated narrow text into the caller's buffer of `capacity` UTF-16 units, terminator included;
// a text that does not fit is cut (never mid surrogate pair). Encoding 1 is UTF-8, -1 detects: UTF-8 when the bytes
// are valid UTF-8 (pure ASCII is), else the legacy single-byte code page of older scripts (Windows-1252); any other
// value is the ANSI code page (UTF-8 here). Returns the buffer.
char16_t* MultiByteToWideBuffer(const char* text, int32_t encoding, char16_t* buffer, int32_t capacity);

// --- limits and the user break ---

// Limits of one run. A run that exceeds the step or call-depth limit fails at the current line as a user break
// or an execution error; a text longer than the text limit counts as an exhausted allocation.
struct cScriptLimits {
    int64_t maxSteps = 0;             // statements executed per run; 0 means no limit
    int32_t maxCallDepth = 1000;      // nested user-function calls
    int32_t maxIncludeDepth = 64;     // nested include files
    int32_t maxScriptDepth = 16;      // scripts started by a running script (cv_runscript), one inside another
    int32_t maxTextLength = 16777216; // UTF-16 units of one text value
};
void SetScriptLimits(const cScriptLimits& limits);
const cScriptLimits& GetScriptLimits();

// The user-break test polled by a running script (at most every 100 ms): true stops the run with "User break.".
// The default asks the main window whether Escape is held; installing null restores it.
typedef bool (*tScriptUserBreakTest)();
void SetScriptUserBreakTest(tScriptUserBreakTest test);

// Where command lines go: the dispatcher's `ExecuteCommandW` unless another runner is installed (a sandbox that
// must not touch files, for one); installing null restores the dispatcher.
typedef int32_t (*tScriptCommandRunner)(const char16_t* text, char16_t* out);
void SetScriptCommandRunner(tScriptCommandRunner runner);
