#pragma once
// The command dispatcher: every script command, whatever its source, runs through `ExecuteCommandText`. A text is
// either one plain statement ("cv_getapen") or a list of bracketed statements ("[cv_getapen][cv_getbpen]"); the
// first word of each statement names a row of the command table, whose handler answers by appending to the
// context's result.
#include <cstdint>

#include "foundation/wide_string.h"

struct cDdeCommand;

// The result buffer holds this many characters and its terminator; answers beyond it are cut.
inline constexpr int32_t kCommandResultCapacity = 8193;
// The wide entry point's callers supply an output buffer of this many characters.
inline constexpr int32_t kCommandOutputCapacity = 65536;
// The size of the number arrays filled by `ParseCommandNumbers`.
inline constexpr int32_t kCommandNumberCount = 32;
// The most runs of `ExecuteCommandText` that may be in progress at once: a command that would start one more (cv_cmd
// in its plain and its scoped forms) answers "ERROR -1" and runs nothing. No real script nests this deep; a text
// that does would otherwise run until the stack overflows, or take hours over the frames of a layer.
inline constexpr int32_t kCommandNestingLimit = 8;

// One run of a command text. Zero-filled before use (value-initialise it: `cCommandContext context{}`).
struct cCommandContext {
    const char16_t* text;                        // the text to run, NUL-terminated; not owned
    char16_t result[kCommandResultCapacity + 1]; // the answers of every statement, NUL-terminated
    int32_t found;                               // 1 when the last statement's first word named a command
    int32_t item;                                // queued contexts only: the client's item
    void* client;                                // queued contexts only: the command waiting for its answer
    int32_t replyMode;                           // queued contexts only: 0 execute, 1 request, 2 signal
};

// A row's handler: the context and the statement's arguments (the text after the command word and its blanks).
typedef void (*tCommandHandler)(cCommandContext& context, const cWString& arguments);

// --- process-wide state shared by every run ---

// Answers appended by the current statement (the dispatcher adds "[]" in list mode when there are none).
extern int32_t CommandResultCount;
// 1 while the text being run is a list of bracketed statements.
extern int32_t CommandListMode;
// The numbers read by the last `ParseCommandNumbers`, as integers (truncated toward zero) and as reals.
extern int32_t CommandIntArgs[kCommandNumberCount];
extern double CommandRealArgs[kCommandNumberCount];

// --- running ---

// Runs every statement of context.text; fills result and found. Tabs of a statement become blanks before it runs,
// except inside double-quoted text (a quoted file name keeps its tabs).
void ExecuteCommandText(cCommandContext& context);
// How many runs of `ExecuteCommandText` are in progress (0 outside any, 1 inside a handler of an outermost run).
int32_t GetCommandRunDepth();
// Copies statement number `index` of text into out (which holds at least the text's length plus 1 characters) and
// sets `CommandListMode`; false when there is no such statement.
bool GetCommandStatement(const char16_t* text, char16_t* out, int32_t index);
// The row the first word names, looked up as the dispatcher does (lower-cased, up to the first blank or character
// outside ASCII); null when none.
tCommandHandler FindCommandHandler(const char16_t* statement);

// Appends one answer: bracketed in list mode, as it stands otherwise. Cut where the result buffer is full.
void AppendCommandResult(cCommandContext& context, const cWString& answer);
void AppendCommandResult(cCommandContext& context, const char16_t* answer);
// Appends an error answer: "ERROR <code>" ("[ERROR <code>]" in list mode); code 0 is an empty answer.
void AppendCommandError(cCommandContext& context, int32_t code);

// Reads `count` (at most 32) numbers from the start of arguments into the number arrays, in the C locale; a number
// that cannot be read is 0. Returns the text after the last number read.
cWString ParseCommandNumbers(const cWString& arguments, int32_t count);

// Positions, sizes and angles that script commands hand to the painting engines are held within this magnitude: a
// whole image (at most 32768 pixels a side) beyond any image's edge, small enough that a position plus a brush's
// extent stays within the engines' 32-bit pixel arithmetic, and that a stroke along it ends in moments.
inline constexpr double kCommandCoordinateLimit = 65536.0;

// One number given as a coordinate: false for NaN and the infinities, else true with the number held within
// plus or minus kCommandCoordinateLimit.
bool HoldCommandCoordinate(double& value);
// One number given by a script, held within low..high: false for NaN and the infinities (the value is left as it
// was), else true with the number clamped. Radii, sizes, counts and positions are held this way where they enter, so
// that the work they set stays within what the picture, the clip or the engine holds.
bool HoldCommandNumber(double& value, double low, double high);
// Reads count numbers as ParseCommandNumbers does, for a command whose numbers are coordinates (with their flags,
// pressures and angles): a NaN or an infinity among them refuses the command, which then appends the error answer
// -1 and gives false; finite numbers are held as HoldCommandCoordinate holds them, in both arrays.
bool ParseCommandCoordinates(cCommandContext& context, const cWString& arguments, int32_t count);

// --- the entry points ---

// Runs text in a fresh context and returns its result. The dispatcher state is not saved around the run.
cWString RunCommandToString(const cWString& text);
// Runs a command handed over by a second instance, then answers it (`ReplyDdeCommand`), keeping the list mode and
// the answer count of any run it interrupts. The program installs it as the main window's `runQueuedCommand`.
void RunQueuedCommand(cDdeCommand* command);
// Runs a wide command text; with out (kCommandOutputCapacity characters) the result is copied into it and its
// length plus 1 returned, else 0. A null or empty text runs nothing and gives 0.
int32_t ExecuteCommandW(const char16_t* text, char16_t* out);
