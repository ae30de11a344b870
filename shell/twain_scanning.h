#pragma once
// The scanner interface. Scanning is not built yet: no scanner source ever opens, so the window's calls find
// nothing to do, an acquisition starts nothing, and no event is ever taken by the scanner. When scanning comes
// (through SANE), it fills these in; the callers stay as they are.
#include <cstdint>

#include "foundation/wide_string.h"

namespace nPlatform {
class cDisplayBackend;
struct cPlatformEvent;
} // namespace nPlatform

// Remembers the window that owns scanning and the program's identity for the scanner's dialogs.
void TwainInit(nPlatform::cDisplayBackend* window, const cWString& className, const cWString& productName);
// Disables and closes an open source and the source manager; forgets the window.
void TwainShutdown();
// Offers an event of the window to an open source; 1 when the source took it (the event is then not handled any
// further). 0 while no source is open.
int32_t TwainProcessMessage(const nPlatform::cPlatformEvent& event);
// Opens and enables the selected source with its own dialog; non-zero when a source was opened and enabled.
int32_t TwainStartAcquire();
bool TwainIsSourceOpen();
bool TwainIsSourceEnabled();
bool TwainIsManagerOpen();
