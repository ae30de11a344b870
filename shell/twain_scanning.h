#pragma once
// Scanning: the acquisition protocol over the scanner library (SANE, platform/scanner.h). The states follow the
// scanner protocol the program was built around: the source manager (the scanner library) is opened, a source (a
// device) is opened and enabled, every ready image is transferred and handed on with its index, and everything is
// taken down again in reverse order.
//
// SANE devices have no dialog of their own and report nothing through the window: enabling a source transfers its
// images at once. A source that is a document feeder gives every page it holds (indices 0, 1, 2, ...); other
// sources give one image per acquisition. Each image goes to `PasteImageFromDib` (shell/clipboard.h), which places
// it by the acquisition mode.
#include <cstdint>

#include "foundation/wide_string.h"

namespace nPlatform {
class cDisplayBackend;
struct cPlatformEvent;
} // namespace nPlatform

// Remembers the window that owns scanning and the program's identity.
void TwainInit(nPlatform::cDisplayBackend* window, const cWString& className, const cWString& productName);
// Disables and closes an open source and the source manager; forgets the window.
void TwainShutdown();
// Offers an event of the window to an open source; 1 when the source took it. SANE sources take none: 0.
int32_t TwainProcessMessage(const nPlatform::cPlatformEvent& event);
// Opens and enables the selected source (else the first device) and transfers its images; non-zero when a source
// was opened and enabled. Afterwards everything is closed again.
int32_t TwainStartAcquire();
// Lets the user choose the source by name among the devices found (text 26990 with the list); the answer may name
// the device's scan source after a '#' ("test:0#Automatic Document Feeder"). 0 when the scanner library cannot be
// started or finds no device, else 1 (also when the user cancelled).
int32_t TwainSelectSource();
bool TwainIsSourceOpen();
bool TwainIsSourceEnabled();
bool TwainIsManagerOpen();
// The chosen source ("" until one is chosen).
cWString TwainGetSelectedSource();
