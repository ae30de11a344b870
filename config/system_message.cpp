#include "config/system_message.h"

#include <unistd.h>

#include <cstdio>

#include "foundation/user_interaction.h"

namespace {

constinit tSystemWarningHook gSystemWarningHook = &ConsoleSystemWarning;

void WarningBox(const cWString& message, const cWString&) {
    ShowSystemWarning(message);
}

void ErrorBox(const cWString& message) {
    ShowSystemWarning(message);
}

} // namespace

int32_t ConsoleSystemWarning(const cWString& text) {
    const cNarrowText narrow(text);
    std::fprintf(stderr, "%s\n", narrow.Data());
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

void InstallMessageBoxHooks() {
    nBase::nUserInteraction::SetWarningHook(&WarningBox);
    nBase::nUserInteraction::SetErrorHook(&ErrorBox);
}

void RestoreConsoleMessageHooks() {
    nBase::nUserInteraction::SetWarningHook(nullptr);
    nBase::nUserInteraction::SetErrorHook(nullptr);
}
