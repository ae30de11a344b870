#pragma once
// Plug-in windows and canvas input: the host-callback messages with which a plug-in opens toolkit windows, adds
// gadgets, draws on them and reads them (228 to 234), installs and removes its canvas tool (328, 329) and tracks the
// pointer (1698); the events of those windows and the canvas gestures go back to the plug-in as messages of its own.
// User-interface thread only.
#include <cstdint>

class cAIRequester;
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

// The plug-in that owns the canvas tool, or null.
cPluginRecord* GetPluginCanvasToolOwner();
// Ends the canvas tool whoever owns it (message 1000 goes to the owner).
void EndPluginCanvasTool();
