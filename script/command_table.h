#pragma once
// The command table: every script command's name and handler, in the order the dispatcher walks them.
#include <cstdint>

#include "script/command_dispatcher.h"

struct cCommandRow {
    const char* name; // lower-case ASCII, at most 26 characters, beginning "cv_"; null in the end row
    tCommandHandler handler;
};

// The rows ("cv_setlut" stands twice, with the same handler), then the end row whose name is null.
inline constexpr int32_t kCommandRowCount = 472;
extern cCommandRow CommandTable[kCommandRowCount + 1];

// Installs the handler of every row with that name (a subsystem whose commands live outside this folder fills its
// rows at start-up this way); null puts `CommandNotAvailable` back. Returns the handler the first such row had, or
// null when no row has the name.
tCommandHandler SetCommandHandler(const char* name, tCommandHandler handler);

// The handler of every command whose implementation is not part of the program yet: it answers "ERROR -1" (in list
// mode "[ERROR -1]"), the answer of a failed command, so that a script calling it sees the failure.
void CommandNotAvailable(cCommandContext& context, const cWString& arguments);

// The main window's named actions that four commands run ("cv_layerinvert", "cv_stackopen", "cv_stackclose",
// "cv_spareswap" and "cv_swap"). The main window installs them; an action not installed answers as
// `CommandNotAvailable` does. Installed actions give no answer.
struct cCommandActionSeams {
    void (*layerReverseSelection)() = nullptr;
    void (*openEffectPanel)() = nullptr;
    void (*closeEffectPanel)() = nullptr;
    void (*swapSpare)() = nullptr;
};
void SetCommandActionSeams(const cCommandActionSeams& seams);
