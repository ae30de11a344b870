#pragma once
// The message protocol of the host callback (`PluginHostCallback`, declared with the host in script/plugin_host.h).
// A plug-in passes its record, a message number and a block of 8-byte slots; nothing in the block is trusted: every
// pointer, size and index is checked before use, and a bad message is answered with 0.
#include <cstdint>

struct cPluginRecord;

// The number of 8-byte slots of a message's argument block (0 for messages that take none); the callback refuses a
// null block for a message that needs slots.
int32_t PluginMessageSlotCount(int32_t message);

// Runs a plug-in's command text (block: narrow command text, narrow answer buffer or null). With a buffer the answer
// is copied into it with its terminator and its length + 1 returned; without one 0. The record is refreshed
// afterwards. A missing block or text runs nothing and gives 0.
int32_t PluginRunCommand(cPluginRecord* record, void* block);

// True for a configuration-file handle of message 738 that the plug-in has not closed yet.
bool IsPluginConfigHandle(const void* handle);
