/*
 * Passes each warning to one replaceable hook, which is the console version at first and again
 * after a null is set.
 */
#include "app/system_message.h"

#include <unistd.h>

#include <cstdio>

namespace {

constinit tSystemWarningHook gSystemWarningHook = &ConsoleSystemWarning;

} // namespace

int32_t ConsoleSystemWarning(const cWString& text) {
    const cNarrowText narrow(text);
    std::fprintf(stderr, "%s\n", narrow.Data());
    // Rings the bell only on a terminal, keeping the control character out of redirected output.
    if (isatty(fileno(stderr)) == 1) {
        std::fputc('\a', stderr);
    }
    std::fflush(stderr);
    return 1;
}

int32_t ShowSystemWarning(const cWString& text) {
    return gSystemWarningHook(text);
}

void SetSystemWarningHook(tSystemWarningHook hook) {
    gSystemWarningHook = hook != nullptr ? hook : &ConsoleSystemWarning;
}
