#include "mainwindow/action_table.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "config/localisation.h"
#include "foundation/not_available.h"
#include "foundation/pointer_array.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "gui/menu.h"
#include "mainwindow/custom_panel_buttons.h"

namespace {

cActionEntry* gTable = BuiltInActionTable;
int32_t gTableCount = kBuiltInActionCount;
// The name of the row the dispatcher is running, for the notice of a row that is not available yet.
const char* gRunningName = nullptr;

cPointerArray& Registry() {
    static cPointerArray registry;
    return registry;
}

// The hash of a name with its ASCII letters lower-cased, so that names equal without regard to ASCII case hash alike.
uint64_t FoldedNameHash(const char* name) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c) {
        const unsigned char folded = (*c >= 'A' && *c <= 'Z') ? static_cast<unsigned char>(*c + 32) : *c;
        hash = (hash ^ folded) * 0x100000001B3ull;
    }
    return hash ^ (hash >> 29);
}

// The rows of a table by their names: an open-addressed set of row indices, each name once, with the index of the
// first row (in table order) of that name, so that a lookup finds the row the walk from the top would find. Made
// again whenever the table in use is built, sorted or put back.
class cActionNameIndex {
public:
    void Build(const cActionEntry* table) {
        mTable = table;
        int32_t count = 0;
        while (table[count].name != nullptr)
            ++count;
        size_t size = 16;
        while (size < size_t(count) * 2)
            size *= 2;
        mSlots.assign(size, cSlot{});
        const size_t mask = size - 1;
        for (int32_t row = 0; row < count; ++row) {
            const uint64_t hash = FoldedNameHash(table[row].name);
            size_t slot = size_t(hash) & mask;
            bool taken = false;
            for (; mSlots[slot].row >= 0; slot = (slot + 1) & mask) {
                const cSlot& at = mSlots[slot];
                if (at.hash == hash && EqualsAsciiNoCase(table[at.row].name, table[row].name)) {
                    taken = true; // a later row of the same name: the first one answers
                    break;
                }
            }
            if (!taken)
                mSlots[slot] = {hash, row};
        }
    }

    // The index of the first row named name, or -1.
    int32_t Find(const char* name) const {
        if (mSlots.empty())
            return -1;
        const uint64_t hash = FoldedNameHash(name);
        const size_t mask = mSlots.size() - 1;
        for (size_t slot = size_t(hash) & mask;; slot = (slot + 1) & mask) {
            const cSlot& at = mSlots[slot];
            if (at.row < 0)
                return -1;
            if (at.hash == hash && EqualsAsciiNoCase(mTable[at.row].name, name))
                return at.row;
        }
    }

private:
    struct cSlot {
        uint64_t hash = 0;
        int32_t row = -1; // -1: an empty slot
    };
    const cActionEntry* mTable = nullptr;
    std::vector<cSlot> mSlots;
};

// The index of the built-in table (whose names never change), made on first use.
const cActionNameIndex& BuiltInIndex() {
    static const cActionNameIndex index = [] {
        cActionNameIndex built;
        built.Build(BuiltInActionTable);
        return built;
    }();
    return index;
}

// The index of the heap table in use; empty while the built-in table is in use.
cActionNameIndex gHeapIndex;

cActionEntry* FindRow(const char* name) {
    const int32_t row = gTable == BuiltInActionTable ? BuiltInIndex().Find(name) : gHeapIndex.Find(name);
    return row >= 0 ? gTable + row : nullptr;
}

void ShowInfoBarNotice(const cWString& text) {
    const nBase::nUserInteraction::cMainWindowHooks& hooks = nBase::nUserInteraction::GetMainWindowHooks();
    if (hooks.setInfoBarText != nullptr)
        hooks.setInfoBarText(text, cWString(), false);
}

char* CopyName(const cWString& text) {
    const cNarrowText narrow(text);
    char* copy = static_cast<char*>(std::malloc(size_t(narrow.Length()) + 1));
    if (copy != nullptr) {
        std::memcpy(copy, narrow.Data(), size_t(narrow.Length()));
        copy[narrow.Length()] = '\0';
    }
    return copy;
}

void RunRow(const cActionEntry& row) {
    if (row.handler != nullptr) {
        const char* previous = gRunningName;
        gRunningName = row.name;
        row.handler();
        gRunningName = previous;
    } else if (row.kind == kActionCustomPanelButton) {
        RunCustomPanelButton(MultiByteToWString(row.name, 0));
    } else if (row.kind == kActionRegistered) {
        cGUID id;
        id.FromText(row.name);
        RunRegisteredAction(id);
    }
}

void RunActionItem(const char* name) {
    if (*name == '\0')
        return; // an empty name (a trailing comma, two commas in a row) names no action
    const cActionEntry* row = FindRow(name);
    if (row != nullptr) {
        RunRow(*row);
        return;
    }
    // An entry registered since the table was built (a flip made by a script) answers to its identifier text.
    if (cGUID::IsValidText(name)) {
        cGUID id;
        id.FromText(name);
        RunRegisteredAction(id);
    }
}

} // namespace

bool EqualsAsciiNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const unsigned char ca = static_cast<unsigned char>(*a);
        const unsigned char cb = static_cast<unsigned char>(*b);
        const unsigned char la = (ca >= 'A' && ca <= 'Z') ? static_cast<unsigned char>(ca + 32) : ca;
        const unsigned char lb = (cb >= 'A' && cb <= 'Z') ? static_cast<unsigned char>(cb + 32) : cb;
        if (la != lb)
            return false;
        if (la == 0)
            return true;
    }
}

void ActionNotAvailable() {
    ShowNotAvailableYet(gRunningName != nullptr ? MultiByteToWString(gRunningName, 0) : cWString());
}

cActionEntry* GetActionTable() {
    return gTable;
}

int32_t GetActionCount() {
    return gTableCount;
}

void BuildActionTable() {
    // The built-in rows point at the localised texts, which are looked up again on every build: the text tables
    // can be freed and loaded again (another language), and a label kept from before would point at freed text. A
    // missing text gets a label of the table's own, made once and kept for the run.
    static std::unordered_map<uint32_t, cWString*> fallbackLabels;
    for (cActionEntry* row = BuiltInActionTable; row->name != nullptr; ++row) {
        const cWString& text = GetLocalizedText(row->textId);
        if (!text.IsEmpty()) {
            row->label = const_cast<cWString*>(&text);
            continue;
        }
        cWString*& fallback = fallbackLabels[row->textId];
        if (fallback == nullptr)
            fallback = new cWString(cWString::Format(u"TODO:TODO [%d]", int32_t(row->textId)));
        row->label = fallback;
    }
    const std::vector<cWString> buttons = GetCustomPanelButtonIds();
    cPointerArray& registry = Registry();
    const size_t count = size_t(kBuiltInActionCount) + buttons.size() + size_t(registry.Count());
    auto* table = static_cast<cActionEntry*>(std::calloc(count + 1, sizeof(cActionEntry)));
    if (table == nullptr) {
        gTable = BuiltInActionTable;
        gTableCount = kBuiltInActionCount;
        return;
    }
    std::memcpy(table, BuiltInActionTable, sizeof(cActionEntry) * size_t(kBuiltInActionCount));
    size_t next = kBuiltInActionCount;
    for (const cWString& id : buttons) {
        cActionEntry& row = table[next++];
        row.name = CopyName(id);
        row.label = new (std::nothrow) cWString(GetCustomPanelButtonLabel(id));
        row.kind = kActionCustomPanelButton;
    }
    for (int32_t i = 0; i < registry.Count(); ++i) {
        const auto* entry = static_cast<const cRegisteredAction*>(registry[i]);
        cActionEntry& row = table[next++];
        row.name = CopyName(entry->GetId().ToText());
        row.label = new (std::nothrow) cWString(entry->GetLabel());
        row.kind = kActionRegistered;
    }
    gTable = table;
    gTableCount = int32_t(count);
    gHeapIndex.Build(gTable);
}

void FreeActionTable() {
    if (gTable == BuiltInActionTable)
        return;
    for (cActionEntry* row = gTable; row->name != nullptr; ++row) {
        if (row->kind == kActionCustomPanelButton || row->kind == kActionRegistered) {
            std::free(const_cast<char*>(row->name));
            delete row->label;
        }
    }
    std::free(gTable);
    gTable = BuiltInActionTable;
    gTableCount = kBuiltInActionCount;
    gHeapIndex = cActionNameIndex();
}

void RebuildActionTable() {
    FreeActionTable();
    BuildActionTable();
    // The built-in table keeps its stored order: only a heap copy is sorted.
    if (gTable != BuiltInActionTable) {
        std::sort(gTable, gTable + gTableCount,
                  [](const cActionEntry& a, const cActionEntry& b) { return CompareActionLabels(a, b) < 0; });
        gHeapIndex.Build(gTable);
    }
}

int32_t CompareActionLabels(const cActionEntry& a, const cActionEntry& b) {
    const cWString nameA = a.label == nullptr ? MultiByteToWString(a.name, 0) : cWString();
    const cWString nameB = b.label == nullptr ? MultiByteToWString(b.name, 0) : cWString();
    const cWString& textA = a.label != nullptr ? *a.label : nameA;
    const cWString& textB = b.label != nullptr ? *b.label : nameB;
    return textA.CompareNoCase(textB);
}

void SplitActionLabel(const cWString& label, cWString& group, cWString& item) {
    const int32_t colon = label.FindChar(u':');
    if (colon < 0) {
        group = cWString();
        item = label;
        return;
    }
    int32_t groupEnd = colon;
    while (groupEnd > 0 && label[groupEnd - 1] == u' ')
        --groupEnd;
    int32_t itemStart = colon + 1;
    while (itemStart < label.Length() && label[itemStart] == u' ')
        ++itemStart;
    group = cWString(label.Text(), groupEnd);
    item = cWString(label.Text() + itemStart, label.Length() - itemStart);
}

cWString GetActionLabel(const cWString& name) {
    for (const cActionEntry* row = gTable; row->name != nullptr; ++row) {
        const cWString rowName = MultiByteToWString(row->name, 0);
        if (rowName.EqualsNoCase(name))
            return row->label != nullptr ? *row->label : rowName;
    }
    return name;
}

const cActionEntry* FindActionRow(const char* name) {
    return name != nullptr ? FindRow(name) : nullptr;
}

const cWString& FindActionLabel(const char* name) {
    static const cWString empty;
    if (name == nullptr)
        return empty;
    const cActionEntry* row = FindRow(name);
    return row != nullptr && row->label != nullptr ? *row->label : empty;
}

cWString GetActionNameAt(int32_t index) {
    return MultiByteToWString(gTable[index].name, 0);
}

void AddActionsToMenu(cAIMenu& menu, int32_t firstId, bool builtInOnly) {
    for (int32_t i = 0; gTable[i].name != nullptr; ++i) {
        const cActionEntry& row = gTable[i];
        if (row.label == nullptr || (builtInOnly && row.kind != kActionBuiltIn))
            continue;
        cWString path = *row.label;
        path.ReplaceAll(u"/", 1, u"\\", 1);
        path.ReplaceAll(u":", 1, u"/", 1);
        menu.AddItem(path, firstId + i, 0, nullptr, nullptr);
    }
}

void RunActionList(const char* list) {
    if (list == nullptr || *list == '\0')
        return;
    const size_t length = std::strlen(list);
    if (length + 1 > size_t(kActionListBufferSize)) {
        // Cutting the list would run a part of it, perhaps half a name: nothing of it runs.
        ShowInfoBarNotice(cWString(u"The list of actions is too long: none of it was run"));
        return;
    }
    char buffer[kActionListBufferSize];
    std::memcpy(buffer, list, length + 1);
    char* item = buffer;
    for (char* c = buffer; *c != '\0'; ++c) {
        if (*c != ',')
            continue;
        *c = '\0';
        RunActionItem(item);
        while (std::isspace(static_cast<unsigned char>(c[1])))
            ++c;
        item = c + 1;
    }
    RunActionItem(item);
}

cRegisteredAction::cRegisteredAction(const cGUID& id, const cWString& label, tCallable callable, void* owner)
    : mId(id), mLabel(label), mCallable(callable), mOwner(owner) {}

void cRegisteredAction::Run() const {
    if (mCallable != nullptr)
        mCallable(mOwner);
}

void RegisterAction(cRegisteredAction* entry) {
    if (entry != nullptr && Registry().IndexOf(entry) < 0)
        Registry().Append(entry);
}

void UnregisterAction(cRegisteredAction* entry) {
    Registry().Remove(entry);
}

void RunRegisteredAction(const cGUID& id) {
    cPointerArray& registry = Registry();
    for (int32_t i = 0; i < registry.Count(); ++i) {
        const auto* entry = static_cast<const cRegisteredAction*>(registry[i]);
        if (cGUID::Equals(entry->GetId(), id)) {
            entry->Run();
            return;
        }
    }
}

cPointerArray& GetRegisteredActions() {
    return Registry();
}

void ListUngroupedActions(cWStringList& labels, std::vector<uint32_t>& textIds) {
    labels.Clear();
    textIds.clear();
    for (const cActionEntry* row = gTable; row->name != nullptr; ++row) {
        if (row->textId == 0)
            continue;
        const cWString text = row->label != nullptr ? *row->label : MultiByteToWString(row->name, 0);
        cWString group;
        cWString item;
        SplitActionLabel(text, group, item);
        if (!group.IsEmpty())
            continue;
        labels.Append(text);
        textIds.push_back(row->textId);
    }
}
