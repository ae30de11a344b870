#pragma once
// Two most-recent-first lists kept from one run to the next in the current set's "config.ini": the recent projects
// (section "FileHisto", keys "Project 0", "Project 1" ...) for the file menu, and the texts typed into the text tool
// (section "TextHisto", keys "Text 0" ...). They are loaded with the other settings at start and written, then
// emptied, when the settings are saved at the end. User-interface thread only.
#include <cstdint>

#include "foundation/wide_string.h"

// At most this many entries of each list are written.
inline constexpr int32_t kHistoryListSaveLimit = 64;
// A stored typed text is read back into a buffer of this many bytes (its terminator included).
inline constexpr int32_t kTypedTextReadBuffer = 4096;

// An entry equal to the path in any letter case moves to the head (keeping its own letter case); otherwise the path
// becomes the new head.
void AddRecentProject(const cWString& path);
// The path at that position (0 = most recent); empty past the end.
cWString GetRecentProject(int32_t index);
// Appends the stored paths by increasing number, stopping at the first empty or missing key.
void LoadRecentProjects();
// Writes the first 64 paths under the numbers 0 to 63, then empties the list.
void SaveRecentProjects();

// Removes the first entry equal to the text (exact comparison) and puts the text at index 0.
void AddTextHistory(const cWString& text);
// The text at that position; null when the index is negative or past the end.
const cWString* GetTextHistoryEntry(int32_t index);
// Appends the stored texts by increasing number, stopping at the first empty or missing key; a text already listed
// is skipped, so it keeps its first (most recent) place.
void LoadTextHistory();
// Writes the first 64 texts under the numbers 0 to 63, then empties the list.
void SaveTextHistory();
