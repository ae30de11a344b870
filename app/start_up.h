#pragma once
#include <cstdint>

// Steps of the program's start and end that need the settings. Each tells the user of its own failure through the
// user-interaction hooks and returns 0 or a four-character code, so the entry only has to stop.

// The configuration root and set found at start-up can keep the settings: 0, or 'conf' after telling the user which
// folder cannot be made or written.
int32_t CheckConfigurationFolders();

// The temporary folder (the disk block store's folder): "temp" of section "Main", by default the user's registry
// value "temp", by default the system's temporary folder; a text that ends in a folder name gets a '/' appended.
void LoadTempFolder();

// Opens the disk block store with "CacheSize" of section "Main" (default: the store's present budget, -1 at the first
// start), truncated to whole bytes; a negative size lets the store choose. 0, or 'cach' after telling
// the user when the store cannot be opened.
int32_t OpenDiskBlockStore();

// Saves the current set's settings when they changed: 0, or 'save' after telling the user that they could not be
// saved.
int32_t SaveSettingsAtExit();
