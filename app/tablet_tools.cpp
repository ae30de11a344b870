/*
 * Switches the current tool when a pen sample comes from another pen end than the last one. Two
 * lists pair a pen identifier with a tool snapshot, and the current layer's type picks the list.
 * ApplyTabletTool records the tool in use for the previous pen, then applies the new pen's
 * snapshot or a default tool. gActiveMemory and gLastPenId carry the list and the pen from one
 * sample to the next. Loading fills the lists from the configuration, and saving writes them out
 * and empties them.
 */
#include "app/tablet_tools.h"

#include <algorithm>
#include <new>
#include <vector>

#include "app/tool_seams.h"
#include "app/tool_snapshot.h"
#include "app/used_tools.h"
#include "config/config_access.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "gui/input_state.h"
#include "shell/input_queue.h"

namespace {
// Default tool kinds of a pen seen the first time.
constexpr int32_t kScribblesKind = 12;
constexpr int32_t kEraserKind = 13;
constexpr int32_t kDrawingKind = 2;
// A damaged "Count" must not make loading read sections without end.
constexpr int32_t kMaxStoredPens = 10000;

struct cTabletEntry {
    int32_t id;
    // Owned by the list but a raw pointer, so whoever removes or replaces an entry must delete it.
    cToolSnapshot* snapshot;
};

// The two real values index gMemories; kNoMemory must not, and it makes the first sample count as
// a change of memory.
enum eMemory : int32_t { kNoMemory = -1, kNormalMemory = 0, kScribblesMemory = 1 };

std::vector<cTabletEntry> gMemories[2];
int32_t gActiveMemory = kNoMemory;
int32_t gLastPenId = -1;

const char16_t* SectionBase(int32_t memory) {
    return memory == kScribblesMemory ? u"ScribblesTabletTools" : u"TabletTools";
}

cWString EntrySection(int32_t memory, int32_t index) {
    return cWString(SectionBase(memory)) + cWString::Format(u"%d", index);
}

// The pointer goes into the vector, so an Append or EmptyMemory on the same memory can invalidate
// it.
cTabletEntry* FindEntry(int32_t memory, int32_t id) {
    for (cTabletEntry& entry : gMemories[memory]) {
        if (entry.id == id) {
            return &entry;
        }
    }
    return nullptr;
}

void Append(int32_t memory, int32_t id, cToolSnapshot* snapshot) {
    std::vector<cTabletEntry>& entries = gMemories[memory];
    if (entries.size() == entries.capacity()) {
        entries.reserve(entries.size() + 17);
    }
    entries.push_back({id, snapshot});
}

void ApplyEntry(const cTabletEntry& entry) {
    entry.snapshot->Apply();
    nToolFramework::Hooks().FollowToolPresets();
}

void EmptyMemory(int32_t memory) {
    for (cTabletEntry& entry : gMemories[memory]) {
        delete entry.snapshot;
    }
    gMemories[memory].clear();
}

// Keeps the current tool as the one of the pen last used.
void RecordCurrentTool(int32_t memory) {
    // Looks up the previous pen, so this has to run before gLastPenId takes the new identifier.
    cTabletEntry* entry = FindEntry(memory, gLastPenId);
    if (entry == nullptr) {
        if (cToolSnapshot* snapshot = CaptureCurrentTool(nullptr)) {
            Append(memory, gLastPenId, snapshot);
        }
        return;
    }
    if (entry->snapshot->IsCurrent()) {
        return;
    }
    // The new snapshot is taken before the old one is deleted, so a failed capture leaves the
    // entry usable.
    if (cToolSnapshot* snapshot = CaptureCurrentTool(nullptr)) {
        delete entry->snapshot;
        entry->snapshot = snapshot;
    }
}

// The default tool of a pen without an entry.
void SelectDefaultTool(int32_t memory, bool eraser) {
    auto& framework = nToolFramework::Hooks();
    // The drawing end only gets the default while one other pen is remembered.
    if (!eraser && gMemories[memory].size() != 1) {
        // The very first pen finds 0 entries and keeps the current tool; the second finds 1 and
        // gets the default; with 2 or more the tool stays again.
        return;
    }
    if (memory == kScribblesMemory) {
        // A refused selection returns before the reset, which would otherwise hit the tool still
        // in use.
        if (!framework.SelectToolKind(kScribblesKind)) {
            return;
        }
        framework.ResetSelectedTool();
        if (eraser) {
            framework.SetSelectedToolEraser(true);
        }
    } else if (eraser) {
        if (!framework.SelectToolKind(kEraserKind)) {
            return;
        }
        framework.ResetSelectedTool();
    } else {
        if (!framework.SelectToolKind(kDrawingKind)) {
            return;
        }
        framework.ResetSelectedTool();
        framework.SelectDrawingMode(0);
    }
    framework.SetPaperSettingsText(cWString(u"Active 0"));
    framework.FollowToolPresets();
}
} // namespace

void LoadTabletTools() {
    auto& framework = nToolFramework::Hooks();
    for (int32_t memory : {kNormalMemory, kScribblesMemory}) {
        EmptyMemory(memory);
        const cWString base(SectionBase(memory));
        // A missing or negative count reads no entries.
        const int32_t count =
            std::min(GetConfigString(base, cWString(u"Count"), cWString(u"0")).ToInt(), kMaxStoredPens);
        for (int32_t i = 0; i < count; i++) {
            const cWString section = EntrySection(memory, i);
            const int32_t id = GetConfigString(section, cWString(u"TabletID"), cWString(u"-1")).ToInt();
            if (id == -1) {
                continue;
            }
            auto* snapshot = new (std::nothrow) cToolSnapshot(nullptr);
            if (snapshot == nullptr) {
                continue;
            }
            // The list takes ownership only of a snapshot that passes these checks. Rejected
            // entries leave no gap: if section 1 of 0 to 2 fails, section 2 becomes entry 1 and is
            // saved under that number.
            if (snapshot->ReadSection(section) == 0 && snapshot->GetTool() != nullptr &&
                framework.CanCompareTool(snapshot->GetTool())) {
                Append(memory, id, snapshot);
            } else {
                delete snapshot;
            }
        }
    }
}

void SaveTabletTools() {
    for (int32_t memory : {kNormalMemory, kScribblesMemory}) {
        const std::vector<cTabletEntry>& entries = gMemories[memory];
        // Sections numbered past the new count are not erased here, but loading stops at the
        // count.
        SetConfigString(cWString(SectionBase(memory)), cWString(u"Count"),
                        cWString::Format(u"%d", static_cast<int32_t>(entries.size())));
        for (size_t i = 0; i < entries.size(); i++) {
            const cWString section = EntrySection(memory, static_cast<int32_t>(i));
            SetConfigString(section, cWString(u"TabletID"), cWString::Format(u"%d", entries[i].id));
            entries[i].snapshot->WriteSection(section);
        }
        EmptyMemory(memory);
    }
}

void ApplyTabletTool(const cPenEvent& event) {
    int32_t id = static_cast<int32_t>(event.cursorId);
    bool eraser = event.inverted != 0;
    if (id == 0) {
        return;
    }
    if (AreStylusTipsSwapped()) {
        // Complementing turns one end's identifier into the other's, 1 into -2 and back. Zero was
        // turned away above, since its complement is -1, the mark for no pen.
        id = ~id;
        eraser = !eraser;
    }
    const cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr || clip->mCurrentLayer == nullptr) {
        return;
    }
    const int32_t memory = clip->mCurrentLayer->mType == cLayer::kTypeScribbles ? kScribblesMemory : kNormalMemory;
    // The same pen on a layer of the same memory keeps its tool; the same pen on a layer of the other memory switches.
    if (id == gLastPenId && memory == gActiveMemory) {
        return;
    }
    if (memory != gActiveMemory) {
        gActiveMemory = memory;
        // Searches the new memory for the last pen, not the pen of this sample; a hit applies that
        // tool and records nothing.
        if (const cTabletEntry* entry = FindEntry(memory, gLastPenId)) {
            ApplyEntry(*entry);
            return;
        }
        // Without this, the tool brought over from the other memory would be recorded here under
        // the last pen.
        gLastPenId = -1;
    }

    auto& framework = nToolFramework::Hooks();
    cTool* tool = framework.GetCurrentTool();
    // Returns with gLastPenId unchanged, so the next sample of the new pen tries the switch again.
    if (tool == nullptr || !framework.CanCompareTool(tool) ||
        framework.GetKindNumber(framework.GetToolKind(tool)) >= nToolFramework::kFirstInternalToolKind) {
        return;
    }
    // The state left behind joins the used-tools history, so that "PreviousUsedTool" can come back to it.
    PushUsedToolState(nullptr);
    if (gLastPenId != -1) {
        RecordCurrentTool(memory);
    }
    gLastPenId = id;
    if (const cTabletEntry* entry = FindEntry(memory, id)) {
        ApplyEntry(*entry);
        return;
    }
    SelectDefaultTool(memory, eraser);
}

// The entries stay; only the next sample is treated as a first one, with no previous pen to
// record.
void ResetTabletPen() {
    gActiveMemory = kNoMemory;
    gLastPenId = -1;
}

int32_t GetTabletToolCount(bool scribbles) {
    return static_cast<int32_t>(gMemories[scribbles ? kScribblesMemory : kNormalMemory].size());
}

int32_t GetTabletToolId(bool scribbles, int32_t index) {
    const auto& entries = gMemories[scribbles ? kScribblesMemory : kNormalMemory];
    return index >= 0 && static_cast<size_t>(index) < entries.size() ? entries[index].id : -1;
}

// The memory keeps ownership; the pointer dies when the entry is recorded anew or the memories are
// loaded or saved.
cToolSnapshot* GetTabletToolSnapshot(bool scribbles, int32_t index) {
    const auto& entries = gMemories[scribbles ? kScribblesMemory : kNormalMemory];
    return index >= 0 && static_cast<size_t>(index) < entries.size() ? entries[index].snapshot : nullptr;
}
