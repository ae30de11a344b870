#pragma once
// Tool presets from one run to the next. Each kind's current instance and its bin of presets live in sections of the
// current configuration set's "config.ini": "tooltype K" holds "num", the number of bin presets; "tooltype K-0" the
// current instance; "tooltype K-1" to "tooltype K-num" the bin in order; section "tools", key "current", the last
// brush kind. A kind seen for the first time takes its bin from "defaulttools.conf" in the set's folder, and every
// ".ini" tool file of the set's "Brushes" folder (one section "CRV Tool" with its "ToolType") joins its kind's bin.
//
// Reading takes each section out of "config.ini" and saving writes them back, so the tools are loaded once and saved
// once per run. A preset that cannot be read is never dropped: the sections of a kind that makes no tools stay where
// they are, and a section that its tool refuses is kept as it was read and written back after the kind's bin at the
// end of the run. Each start-up tells the user which sections it kept. User-interface thread only.
#include <cstdint>

#include "foundation/wide_string.h"

class cToolKind;
class cTool;

// The names of the configuration sections of a kind number.
cWString ToolKindSectionName(int32_t number);
cWString ToolPresetSectionName(int32_t number, int32_t index);

// Reads a kind's current instance and bin from "config.ini"; sectionKind -1 reads the kind's own sections, another
// number reads that number's sections into this kind. A kind without any "num" takes the default tools.
void LoadToolKindPresets(cToolKind* kind, int32_t sectionKind);
// Writes a kind's current instance and bin (the custom brush's bin excepted, which lives in files of its own, and the
// presets read from tool files, which come back from their files), then frees the bin. The kept sections of the kind
// follow the bin. The current instance is freed with every other tool by SaveToolSettings, since it may be the current
// tool.
void SaveToolKindPresets(cToolKind* kind);
// Appends the presets of "defaulttools.conf" for the kind to its bin; nothing when the file cannot be read.
void LoadDefaultTools(cToolKind* kind);
// Reads every ".ini" tool file of the "Brushes" folder into the bins.
void LoadToolFiles();

// Who shows the start-up progress text "Tools <i>: <name>" of each tool file (i its place in the folder listing,
// counting every name): the application's start-up window, installed by the application; null shows nothing.
using tToolFileNotice = void (*)(const cWString& text);
void SetToolFileNotice(tToolFileNotice notice);
// Shows the text as the start-up progress text through that hook (an empty text clears it); nothing without one.
void ShowToolFileNotice(const cWString& text);

// The start-up step: the kinds' presets, the tool files, then the last brush kind made current in its first mode.
// Returns 1.
int32_t LoadToolSettings();
// The shutdown step: the last brush kind, then every kind's presets in registry order; afterwards no tool exists.
void SaveToolSettings();

// The sections that the last LoadToolSettings could not read, as "tooltype K-i" names (those of kinds that make no
// tools, those their tool refused, those that a counter names but the file lacks).
int32_t GetUnreadToolPresetCount();
cWString GetUnreadToolPresetAt(int32_t index);
// Forgets the kept sections and the unread names (tests, and the end of the run).
void ClearKeptToolPresets();

// A tool's LoadPreset that brought a value within its range says so here before it answers 0: a bin preset read so
// still joins the bin with the held values, the start-up names it, and its section is written back as it was read
// unless the user takes the preset up (it becomes the kind's current instance, or leaves the bin), which
// ForgetHeldToolPreset records.
void NotePresetValuesHeld();
void ForgetHeldToolPreset(const cTool* tool);
