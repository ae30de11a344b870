#include "tools/framework/tool_presets.h"

#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "config/config_access.h"
#include "config/config_manager.h"
#include "config/localisation.h"
#include "foundation/file_path.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "tools/framework/drawing_modes.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"

namespace {

// The warnings that name the preset sections a start-up could not read, and those it opened with values held.
constexpr uint32_t kUnreadPresetsText = 11024600;
constexpr uint32_t kHeldPresetsText = 11024601;
// The kind made current when "tools" names none.
constexpr int32_t kDefaultCurrentKind = kToolKindPen;
// The narrow buffers of the counters and tool types.
constexpr int32_t kNarrowValueSize = 511;

// A section that its tool refused, as it was read: written back after its kind's bin at the end of the run.
struct cKeptSection {
    int32_t kindNumber; // the kind whose bin it follows
    std::vector<std::pair<cWString, cWString>> entries;
};

std::vector<cKeptSection>& KeptSections() {
    static std::vector<cKeptSection> kept;
    return kept;
}

tToolFileNotice gToolFileNotice = nullptr;

cWStringList& UnreadNames() {
    static cWStringList names;
    return names;
}

cWStringList& HeldNames() {
    static cWStringList names;
    return names;
}

// A bin preset that opened with values held, and its section as it was read: written back in the preset's place
// unless the user takes the preset up.
struct cHeldPreset {
    const cTool* tool;
    cKeptSection section;
};

std::vector<cHeldPreset>& HeldPresets() {
    static std::vector<cHeldPreset> held;
    return held;
}

bool gPresetValuesHeld = false;

int32_t CopyEntry(const cWString& section, const cWString& key, const cWString& value, void* data) {
    (void)section;
    static_cast<cKeptSection*>(data)->entries.emplace_back(key, value);
    return 0;
}

// Takes a section out of "config.ini" into the kept list of the kind; false when the file has no such section.
bool KeepSection(int32_t kindNumber, const cWString& section) {
    cConfigFile* config = GetConfigFile(nullptr);
    if (config == nullptr || !config->HasSection(section)) {
        return false;
    }
    cKeptSection kept{kindNumber, {}};
    EnumerateConfigFileKeys(nullptr, section, CopyEntry, &kept);
    KeptSections().push_back(std::move(kept));
    RemoveConfigSection(section);
    return true;
}

void NoteUnread(const cWString& section) {
    UnreadNames().Append(section);
}

// The held preset's entry, or null.
cHeldPreset* FindHeld(const cTool* tool) {
    for (cHeldPreset& held : HeldPresets()) {
        if (held.tool == tool) {
            return &held;
        }
    }
    return nullptr;
}

// Releases a tool that is in no bin and current nowhere.
void ReleaseTool(cTool* tool) {
    if (tool == nullptr) {
        return;
    }
    std::free(tool->presetPath);
    tool->presetPath = nullptr;
    tool->Free(tool, 1);
}

void AppendToBin(cToolKind* kind, cTool* tool) {
    tool->kind = kind;
    tool->next = nullptr;
    tool->prev = kind->lastPreset;
    if (kind->lastPreset != nullptr) {
        kind->lastPreset->next = tool;
    } else {
        kind->firstPreset = tool;
    }
    kind->lastPreset = tool;
}

int32_t ReadCounter(tConfigFileHandle file, const cWString& section, const char16_t* key, const char16_t* fallback) {
    char value[kNarrowValueSize + 1] = {};
    GetConfigFileStringA(file, section, cWString(key), value, cWString(fallback), kNarrowValueSize);
    return std::atoi(value);
}

void ShowPresetNames(const cWStringList& names, uint32_t text) {
    if (names.Count() == 0) {
        return;
    }
    cWString list;
    for (int32_t i = 0; i < names.Count(); ++i) {
        if (i > 0) {
            list += u", ";
        }
        list += names[i];
    }
    const cNarrowText narrow(list);
    nBase::nUserInteraction::WarningDefaultButton(
        cWString::Format(GetLocalizedText(text).Text(), narrow.Data()));
}

} // namespace

void SetToolFileNotice(tToolFileNotice notice) {
    gToolFileNotice = notice;
}

void ShowToolFileNotice(const cWString& text) {
    if (gToolFileNotice != nullptr)
        gToolFileNotice(text);
}

cWString ToolKindSectionName(int32_t number) {
    return cWString::Format(u"tooltype %d", number);
}

cWString ToolPresetSectionName(int32_t number, int32_t index) {
    return cWString::Format(u"tooltype %d-%d", number, index);
}

void LoadToolKindPresets(cToolKind* kind, int32_t sectionKind) {
    if (kind == nullptr) {
        return;
    }
    const int32_t number = sectionKind == -1 ? kind->number : sectionKind;
    const int32_t count = ReadCounter(nullptr, ToolKindSectionName(number), u"num", u"-1");
    if (kind->factory == nullptr) {
        // A kind this program cannot make yet: its sections stay in "config.ini" as they are.
        cConfigFile* config = GetConfigFile(nullptr);
        for (int32_t i = 0; i <= count && config != nullptr; ++i) {
            if (config->HasSection(ToolPresetSectionName(number, i))) {
                NoteUnread(ToolPresetSectionName(number, i));
            }
        }
        return;
    }
    cTool* current = GetToolOfKind(kind->number);
    const cWString currentSection = ToolPresetSectionName(number, 0);
    if (current != nullptr && current->LoadPreset != nullptr) {
        cConfigFile* config = GetConfigFile(nullptr);
        const bool stored = config != nullptr && config->HasSection(currentSection);
        if (current->LoadPreset(current, nullptr, currentSection) == 0 && stored) {
            // The refused settings follow the bin so that nothing the user stored is written over.
            NoteUnread(currentSection);
            KeepSection(kind->number, currentSection);
        }
    }
    RemoveConfigSection(currentSection);
    if (count == -1) {
        LoadDefaultTools(kind);
        return;
    }
    for (int32_t i = 1; i <= count; ++i) {
        const cWString section = ToolPresetSectionName(number, i);
        cConfigFile* config = GetConfigFile(nullptr);
        if (config == nullptr || !config->HasSection(section)) {
            NoteUnread(section);
            continue;
        }
        cTool* tool = CreateToolOfKind(kind->number);
        gPresetValuesHeld = false;
        const bool read =
            tool != nullptr && tool->LoadPreset != nullptr && tool->LoadPreset(tool, nullptr, section) != 0;
        if (read) {
            RemoveConfigSection(section);
            AppendToBin(kind, tool);
        } else if (tool != nullptr && gPresetValuesHeld) {
            // What is intact opens: the preset joins the bin with its values held, and its section as it was read
            // is written back unless the user takes the preset up.
            HeldNames().Append(section);
            cHeldPreset held{tool, {kind->number, {}}};
            EnumerateConfigFileKeys(nullptr, section, CopyEntry, &held.section);
            HeldPresets().push_back(std::move(held));
            RemoveConfigSection(section);
            AppendToBin(kind, tool);
        } else {
            NoteUnread(section);
            KeepSection(kind->number, section);
            ReleaseTool(tool);
        }
    }
}

void LoadDefaultTools(cToolKind* kind) {
    if (kind == nullptr) {
        return;
    }
    const cFilePath path = cConfigManager::Get()->GetSetFolderFile(u"defaulttools.conf");
    if (!path.IsFile()) {
        return;
    }
    tConfigFileHandle file = OpenConfigFile(path.GetText());
    if (file == nullptr || *file == nullptr) {
        CloseConfigFile(file);
        return;
    }
    const int32_t count = ReadCounter(file, ToolKindSectionName(kind->number), u"num", u"-1");
    for (int32_t i = 1; i <= count; ++i) {
        cTool* tool = CreateToolOfKind(kind->number);
        if (tool == nullptr) {
            continue;
        }
        if (tool->LoadPreset != nullptr && tool->LoadPreset(tool, file, ToolPresetSectionName(kind->number, i)) == 0) {
            ReleaseTool(tool);
            continue;
        }
        AppendToBin(kind, tool);
    }
    CloseConfigFile(file);
}

void LoadToolFiles() {
    const cFilePath folder = cConfigManager::Get()->GetSetFolderFile(u"Brushes");
    cWStringList names;
    if (!folder.ListNames(names)) {
        return;
    }
    for (int32_t i = 0; i < names.Count(); ++i) {
        if (!names[i].EndsWithNoCase(cWString(u".ini"))) {
            continue;
        }
        cFilePath path = folder;
        path.AppendComponent(names[i]);
        tConfigFileHandle file = OpenConfigFile(path.GetText());
        if (file == nullptr || *file == nullptr) {
            CloseConfigFile(file);
            continue;
        }
        char type[kNarrowValueSize + 1] = {};
        GetConfigFileStringA(file, u"CRV Tool", u"ToolType", type, cWString(), kNarrowValueSize);
        if (type[0] != '\0') {
            cTool* tool = CreateToolOfKind(std::atoi(type));
            if (gToolFileNotice != nullptr) {
                gToolFileNotice(cWString(u"Tools ") + cWString::Format(u"%d: ", i) + names[i]);
            }
            if (tool != nullptr) {
                const cNarrowText narrowPath(path.GetText());
                tool->presetPath = strdup(narrowPath.Data());
                if (tool->LoadPreset != nullptr && tool->LoadPreset(tool, file, u"CRV Tool") != 0) {
                    AppendToBin(tool->kind, tool);
                } else {
                    NoteUnread(path.GetText());
                    ReleaseTool(tool);
                }
            } else {
                NoteUnread(path.GetText());
            }
        }
        CloseConfigFile(file);
    }
}

int32_t LoadToolSettings() {
    UnreadNames().Clear();
    HeldNames().Clear();
    for (int32_t number : {0, 1, 2, 3, 4, 13, 6, 12, 14}) {
        LoadToolKindPresets(GetToolKind(number), -1);
    }
    // The custom brush keeps its settings in "tooltype 5-0" too (and no bin).
    LoadToolKindPresets(GetToolKind(kToolKindCustomBrush), -1);
    LoadToolFiles();
    for (int32_t number : {1001, 1002, 1003, 1004, 9, 1005, 1006, 11}) {
        LoadToolKindPresets(GetToolKind(number), -1);
    }
    LoadToolKindPresets(GetToolKind(kToolKindSpecialBrush), 10);
    for (int32_t number : {1007, 1008, 1010, 1012, 1011}) {
        LoadToolKindPresets(GetToolKind(number), -1);
    }
    int32_t current = ReadCounter(nullptr, u"tools", u"current", u"2");
    if (current == kToolKindCustomBrush || current == kToolKindScribblesPen || current == kToolKindScribblesEraser) {
        current = kDefaultCurrentKind;
    }
    ActivateToolKind(current, kActivateSwitch);
    if (cTool* tool = GetCurrentTool()) {
        SetDrawingMode(GetToolDefaultDrawingMode(tool));
    }
    ShowPresetNames(UnreadNames(), kUnreadPresetsText);
    ShowPresetNames(HeldNames(), kHeldPresetsText);
    return 1;
}

void SaveToolKindPresets(cToolKind* kind) {
    if (kind == nullptr) {
        return;
    }
    const int32_t number = kind->number;
    if (kind->current != nullptr && kind->current->SavePreset != nullptr) {
        kind->current->SavePreset(kind->current, nullptr, ToolPresetSectionName(number, 0));
    }
    int32_t written = 0;
    for (cTool* preset = kind->firstPreset; preset != nullptr; preset = preset->next) {
        // A custom brush preset is kept in files of its own (its brush is no setting): one that has none yet
        // writes them now.
        if (number == kToolKindCustomBrush) {
            if (preset->presetPath == nullptr && preset->SaveFile != nullptr) {
                preset->SaveFile(preset, nullptr, 1);
            }
            continue;
        }
        // A preset read from a tool file comes back from its file: written here too, it would be read twice.
        if (const cHeldPreset* held = FindHeld(preset)) {
            ++written;
            const cWString section = ToolPresetSectionName(number, written);
            RemoveConfigSection(section);
            for (const auto& entry : held->section.entries) {
                AddConfigFileString(nullptr, section, entry.first, entry.second);
            }
        } else if (preset->SavePreset != nullptr && preset->presetPath == nullptr) {
            ++written;
            preset->SavePreset(preset, nullptr, ToolPresetSectionName(number, written));
        }
    }
    std::vector<cKeptSection>& kept = KeptSections();
    for (auto it = kept.begin(); it != kept.end();) {
        if (it->kindNumber != number) {
            ++it;
            continue;
        }
        ++written;
        const cWString section = ToolPresetSectionName(number, written);
        RemoveConfigSection(section);
        for (const auto& entry : it->entries) {
            AddConfigFileString(nullptr, section, entry.first, entry.second);
        }
        it = kept.erase(it);
    }
    // An emptied bin writes 0, so that the next start does not ask for sections that are gone.
    cConfigFile* config = GetConfigFile(nullptr);
    if (written > 0 || (config != nullptr && config->HasKey(ToolKindSectionName(number), u"num"))) {
        SetConfigString(ToolKindSectionName(number), u"num", cWString::Format(u"%d", written));
    }
    // The presets go, their files stay: the next start reads them back.
    while (cTool* preset = kind->firstPreset) {
        RemoveToolFromBin(preset, false);
    }
}

void SaveToolSettings() {
    cToolKind* last = GetLastBrushKind();
    SetConfigString(u"tools", u"current", cWString::Format(u"%d", last != nullptr ? last->number : 0));
    for (int32_t i = 0; i < GetToolKindCount(); ++i) {
        cToolKind* kind = GetToolKindAt(i);
        // A kind this program cannot make kept its sections as they were read.
        if (kind->factory != nullptr) {
            SaveToolKindPresets(kind);
        }
    }
    // Frees the current instances and clears the current tool and the paint context's tool.
    FreeToolKindTools();
    KeptSections().clear();
}

int32_t GetUnreadToolPresetCount() {
    return UnreadNames().Count();
}

cWString GetUnreadToolPresetAt(int32_t index) {
    return index >= 0 && index < UnreadNames().Count() ? UnreadNames()[index] : cWString();
}

void ClearKeptToolPresets() {
    KeptSections().clear();
    UnreadNames().Clear();
    HeldPresets().clear();
    HeldNames().Clear();
}

void NotePresetValuesHeld() {
    gPresetValuesHeld = true;
}

void ForgetHeldToolPreset(const cTool* tool) {
    std::vector<cHeldPreset>& held = HeldPresets();
    std::erase_if(held, [tool](const cHeldPreset& entry) { return entry.tool == tool; });
}
