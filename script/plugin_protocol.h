#pragma once
// The message protocol of the host callback (`PluginHostCallback`, declared with the host in script/plugin_host.h).
// A plug-in passes its record, a message number and a block of 8-byte slots; nothing in the block is trusted: every
// pointer, size and index is checked before use, and a bad message is answered with 0.
#include <cstdint>

struct cPluginRecord;

// Messages that other parts of the host answer (the plug-in windows and the canvas tool): a handler registered for a
// message number is called by the callback once the record and the busy rule were checked. The block may be null.
using tPluginMessageHandler = int64_t (*)(cPluginRecord* record, int32_t message, void* block);
void SetPluginMessageHandler(int32_t message, tPluginMessageHandler handler);

// The number of 8-byte slots of a message's argument block (0 for messages that take none); the callback refuses a
// null block for a message that needs slots.
int32_t PluginMessageSlotCount(int32_t message);
