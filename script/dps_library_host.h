#pragma once

// The plug-in host's part in binding a DPS board library (formats/dps_library.h): a board library is a plug-in,
// loaded by its file name from the plug-in folders, whose parameters entry runs once with an empty text before its
// functions are looked up. Installed by the application at start-up.
void InstallDpsLibraryHost();
