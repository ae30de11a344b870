#pragma once
// Plug-in windows and canvas input: the host-callback messages with which a plug-in opens toolkit windows, adds
// gadgets, draws on them and reads them (228 to 234), installs and removes its canvas tool (328, 329) and tracks the
// pointer (1698); the events of those windows and the canvas gestures go back to the plug-in as messages of its own.
// User-interface thread only.
#include <cstdint>

class cAIRequester;
class cKeyList;
struct cPluginRecord;

// The event callback a plug-in may give a window; same form as its PI_Msg export.
using tPluginEventCallback = int32_t (*)(cPluginRecord* record, int32_t message, void* window, void* block);

// True for the messages handled here.
bool IsPluginWindowMessage(int32_t message);
// One host-callback message of this family; `block` is the plug-in's argument block of 8-byte slots (may be null).
int64_t HandlePluginWindowMessage(cPluginRecord* record, int32_t message, void* block);

// The window is one that a plug-in opened and still exists.
bool IsPluginWindow(const cAIRequester* window);
// Deletes every window of the plug-in and ends its canvas tool (before the plug-in is unloaded).
void ForgetPluginWindows(cPluginRecord* record);

// Delivers an event of a plug-in window to its plug-in: the window's own callback when it has one (record refreshed,
// call depth raised), else PI_Msg when the plug-in has it. Nothing for a window that is not a live plug-in window.
void SendWindowEvent(cAIRequester* window, int32_t message, void* data);

// Deletes the key-list editor windows open on the list (before the list is destroyed).
void ForgetPluginKeyListWindows(const cKeyList* list);

// The key-list editor window of message 234, which the panels provide: opened at (x, top) on the list (may be null)
// with the display flags, its events going to `events`; null when it cannot be made. Until one is installed message
// 234 answers null.
using tPluginEditorEvents = int64_t (*)(cAIRequester* window, uint32_t code, void* data);
using tKeyListEditorOpener = cAIRequester* (*)(int32_t x, int32_t top, cKeyList* list, int32_t flags,
                                               tPluginEditorEvents events);
// Null restores the default.
void SetKeyListEditorOpener(tKeyListEditorOpener opener);

// The plug-in that owns the canvas tool, or null.
cPluginRecord* GetPluginCanvasToolOwner();
// Ends the canvas tool whoever owns it (message 1000 goes to the owner).
void EndPluginCanvasTool();
