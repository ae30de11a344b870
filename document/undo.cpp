#include "document/undo.h"

#include <charconv>
#include <new>
#include <string>

#include "document/document.h"
#include "document/image_change.h"
#include "document/image_list.h"
#include "document/internal/edit_support.h"
#include "document/layer_list.h"
#include "document/layer_undo.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "foundation/user_interaction.h"

// Localised texts of the status bar.
namespace {
constexpr int32_t kTextUndone = 1300;
constexpr int32_t kTextRedone = 1301;
constexpr int32_t kTextNothingToUndo = 21000;
constexpr int32_t kTextNothingToRedo = 21001;

constexpr int64_t kDefaultUndoMemoryCap = 268435456;
constexpr int64_t kGroupOwnSize = 16;

// The open group: the records pushed on its history since the outermost BeginUndoGroup.
struct cUndoGroup {
    cIntrusiveList members;
    cUndoHistory* history;
};

// Every record that sits in some document's undo or redo list, in push order (head = oldest).
cIntrusiveList gAllRecords;
// Sum of the measured sizes of the records in gAllRecords, and how many of them are not measured yet.
int64_t gAllRecordsSize = 0;
int64_t gUnmeasured = 0;

cUndoGroup* gOpenGroup = nullptr;
int32_t gGroupDepth = 0;
int64_t gUndoMemoryCap = kDefaultUndoMemoryCap;
// Set while a record's undo or redo runs; a push from inside it would clear or evict the record being moved.
int32_t gApplying = 0;

tUndoSettingReader gSettingReader = nullptr;
tUndoSettingWriter gSettingWriter = nullptr;

using nEditSupport::RecordOf;

cUndoRecord* RecordOfAllLink(cIntrusiveNode* node) {
    return reinterpret_cast<cUndoRecordLink*>(node)->record;
}

// Records in a document list are also in gAllRecords; group members are in neither.
bool IsAccounted(const cUndoRecord* record) {
    return record->owner != nullptr;
}

int64_t Measure(cUndoRecord* record) {
    if (record->cachedSize >= 0)
        return record->cachedSize;
    int64_t size = record->size ? record->size(record->object) : 0;
    if (size < 0)
        size = 0;
    record->cachedSize = size;
    if (IsAccounted(record)) {
        gAllRecordsSize += size;
        --gUnmeasured;
    }
    return size;
}

// After undo or redo moved memory in or out of the record.
void Remeasure(cUndoRecord* record) {
    if (record->cachedSize >= 0) {
        if (IsAccounted(record)) {
            gAllRecordsSize -= record->cachedSize;
            ++gUnmeasured;
        }
        record->cachedSize = -1;
    }
    Measure(record);
}

// One node kept from the last record freed, with its name buffer, for the next push: in the steady state of a long
// session every push frees the oldest record, so nodes go round without a trip to the allocator or the string pool.
cUndoRecord* gSpareRecord = nullptr;

cUndoRecord* NewRecord(const cWString& name) {
    cUndoRecord* record = gSpareRecord;
    gSpareRecord = nullptr;
    if (!record) {
        record = new (std::nothrow) cUndoRecord{};
        if (!record)
            return nullptr;
    }
    record->name = name; // keeps the spare's buffer when the name fits it
    return record;
}

void DeleteRecord(cUndoRecord* record) {
    if (gSpareRecord) {
        delete record;
        return;
    }
    // Back to the state of a new node, field by field: the name keeps its buffer.
    record->link = {};
    record->owner = nullptr;
    record->allLink = {};
    record->object = nullptr;
    record->undo = nullptr;
    record->redo = nullptr;
    record->size = nullptr;
    record->free = nullptr;
    record->cachedSize = 0;
    record->mark = 0;
    record->expanded = 0;
    gSpareRecord = record;
}

// Takes the record out of every list, frees its object and the node. list: the group list holding a member.
void FreeRecord(cUndoRecord* record, cIntrusiveList* list) {
    if (IsAccounted(record)) {
        gAllRecords.Unlink(&record->allLink.node);
        if (record->cachedSize >= 0)
            gAllRecordsSize -= record->cachedSize;
        else
            --gUnmeasured;
        list = record->owner;
    }
    list->Unlink(&record->link);
    if (record->free)
        record->free(record->object);
    DeleteRecord(record);
}

void FreeList(cIntrusiveList* list) {
    while (cIntrusiveNode* head = list->Head())
        FreeRecord(RecordOf(head), list);
}

// Runs one record's undo or redo with pushes held off.
int32_t ApplyRecord(cUndoRecord* record, bool undo) {
    ++gApplying;
    tUndoFunction function = undo ? record->undo : record->redo;
    int32_t result = function ? function(record->object) : 0;
    --gApplying;
    return result;
}

// The layer list's refreshes after a group changed several things at once.
void RefreshAfterGroup() {
    RefreshLayerPanel(false);
    RefreshCurrentImage(true);
}

int32_t GroupUndo(void* object) {
    auto* group = static_cast<cUndoGroup*>(object);
    for (cIntrusiveNode* node = group->members.Tail(); node; node = node->previous) {
        ApplyRecord(RecordOf(node), true);
        Remeasure(RecordOf(node));
    }
    RefreshAfterGroup();
    return 1;
}

int32_t GroupRedo(void* object) {
    auto* group = static_cast<cUndoGroup*>(object);
    for (cIntrusiveNode* node = group->members.Head(); node; node = node->next) {
        ApplyRecord(RecordOf(node), false);
        Remeasure(RecordOf(node));
    }
    RefreshAfterGroup();
    return 1;
}

int64_t GroupSize(void* object) {
    auto* group = static_cast<cUndoGroup*>(object);
    int64_t total = kGroupOwnSize;
    for (cIntrusiveNode* node = group->members.Head(); node; node = node->next)
        total += Measure(RecordOf(node));
    return total;
}

void GroupFree(void* object) {
    auto* group = static_cast<cUndoGroup*>(object);
    FreeList(&group->members);
    delete group;
}

int32_t InterfaceUndo(void* object) {
    return static_cast<cUndoInterface*>(object)->Undo();
}
int32_t InterfaceRedo(void* object) {
    return static_cast<cUndoInterface*>(object)->Redo();
}
int64_t InterfaceSize(void* object) {
    return static_cast<cUndoInterface*>(object)->MemorySize();
}
void InterfaceFree(void* object) {
    delete static_cast<cUndoInterface*>(object);
}

void InvalidateCurrentProxy() {
    if (cMultiProject* clip = GetCurrentProject())
        clip->InvalidateProxy();
}

// The status bar (the main window's information bar).
void ShowStatus(int32_t textId, bool highlighted) {
    if (auto setText = nBase::nUserInteraction::GetMainWindowHooks().setInfoBarText)
        setText(nBase::nUserInteraction::LocalizedText(uint32_t(textId)), cWString(), highlighted);
}

void Refuse(int32_t textId) {
    nToolkit::Hooks().PlayFeedbackSound(0);
    ShowStatus(textId, true);
}

// Adding up the sizes of the records of all documents from the newest, the record at which the total first reaches
// the cap stays with every newer one; the older ones are freed, oldest first. The kept total can thus exceed the cap
// by the size of that record, and the newest record is never freed.
void Evict() {
    for (cIntrusiveNode* node = gAllRecords.Tail(); node && gUnmeasured > 0; node = node->previous)
        Measure(RecordOfAllLink(node));
    // The oldest record goes while the records newer than it reach the cap without it.
    while (gAllRecords.Head() && gAllRecords.Head() != gAllRecords.Tail() &&
           gAllRecordsSize - RecordOfAllLink(gAllRecords.Head())->cachedSize >= gUndoMemoryCap)
        FreeRecord(RecordOfAllLink(gAllRecords.Head()), nullptr);
}

// Discards the open group when it belongs to the history: its members are freed without undo.
void DropGroupOf(const cUndoHistory* history, bool close) {
    if (!gOpenGroup || gOpenGroup->history != history)
        return;
    FreeList(&gOpenGroup->members);
    if (close) {
        delete gOpenGroup;
        gOpenGroup = nullptr;
        gGroupDepth = 0;
    }
}

cUndoRecord* NewestRecord() {
    cUndoHistory* history = GetCurrentUndoHistory();
    if (!history)
        return nullptr;
    if (gOpenGroup && gOpenGroup->history == history && gOpenGroup->members.Tail())
        return RecordOf(gOpenGroup->members.Tail());
    cIntrusiveNode* tail = history->GetUndoList().Tail();
    if (!tail)
        return nullptr;
    cUndoRecord* record = RecordOf(tail);
    if (IsUndoGroupRecord(record)) {
        if (cIntrusiveNode* member = static_cast<cUndoGroup*>(record->object)->members.Tail())
            return RecordOf(member);
    }
    return record;
}

} // namespace

struct cUndoAccess {
    static void AddToCounter(cUndoHistory& history, int32_t delta) { history.mChangeCounter += delta; }
};

// ---------------------------------------------------------------------------------------------------------------
// cUndoInterface

cUndoInterface::cUndoInterface(const cWString& name)
    : mPushed(PushUndo(name, this, InterfaceUndo, InterfaceRedo, InterfaceSize, InterfaceFree) != nullptr) {}

cUndoInterface::cUndoInterface() : cUndoInterface(cWString()) {}

// ---------------------------------------------------------------------------------------------------------------
// cUndoHistory

cUndoHistory::cUndoHistory(int32_t width, int32_t height)
    : mUndoImages(new (std::nothrow) cImageList("Undo", width, height, 1.0)) {}

cUndoHistory::~cUndoHistory() {
    DropGroupOf(this, true);
    FreeList(&mRedoList);
    FreeList(&mUndoList);
    delete mUndoImages;
}

void cUndoHistory::Clear() {
    DropGroupOf(this, false);
    FreeList(&mRedoList);
    FreeList(&mUndoList);
    if (mUndoImages) {
        while (mUndoImages->Count() > 0 && mUndoImages->RemoveImage(0)) {
        }
    }
    mChangeCounter = 0;
}

void* cUndoHistory::Push(const cWString& name, void* object, tUndoFunction undo, tUndoFunction redo,
                         tUndoSizeFunction size, tUndoFreeFunction free) {
    if (gApplying)
        return nullptr;
    cMultiProject* clip = GetCurrentProject();
    if (clip)
        clip->InvalidateProxy();
    ClearRedo();
    Evict();
    cUndoRecord* record = NewRecord(name);
    if (!record)
        return nullptr;
    record->object = object;
    record->undo = undo;
    record->redo = redo;
    record->size = size;
    record->free = free;
    record->cachedSize = -1;
    record->allLink.record = record;
    if (gOpenGroup && gOpenGroup->history == this) {
        gOpenGroup->members.Append(&record->link);
        return object;
    }
    record->owner = &mUndoList;
    mUndoList.Append(&record->link);
    gAllRecords.Append(&record->allLink.node);
    ++gUnmeasured;
    ++mChangeCounter;
    if (clip)
        clip->InvalidateProxy();
    return object;
}

int32_t cUndoHistory::UndoLastChange() {
    return StepLastChange(true);
}

int32_t cUndoHistory::RedoLastChange() {
    return StepLastChange(false);
}

// Undo moves the newest done change to the redo list and undoes it; redo moves the newest undone change back.
int32_t cUndoHistory::StepLastChange(bool undo) {
    if (gOpenGroup) {
        nToolkit::Hooks().PlayFeedbackSound(0);
        return 0;
    }
    cIntrusiveList& from = undo ? mUndoList : mRedoList;
    cIntrusiveList& to = undo ? mRedoList : mUndoList;
    if (!from.Tail()) {
        Refuse(undo ? kTextNothingToUndo : kTextNothingToRedo);
        return 0;
    }
    const uint32_t reason = undo ? nTools::kToolContextUndo : nTools::kToolContextRedo;
    nTools::Hooks().ToolContextChanged(reason | nTools::kToolContextBefore);
    cUndoRecord* record = RecordOf(from.Tail());
    from.Unlink(&record->link);
    record->owner = &to;
    to.Append(&record->link);
    ApplyRecord(record, undo);
    Remeasure(record);
    mChangeCounter += undo ? -1 : 1;
    InvalidateCurrentProxy();
    nTools::Hooks().ToolContextChanged(reason);
    ShowStatus(undo ? kTextUndone : kTextRedone, false);
    return 1;
}

void cUndoHistory::ClearRedo() {
    FreeList(&mRedoList);
}

// ---------------------------------------------------------------------------------------------------------------
// The current document's history

cUndoHistory* GetCurrentUndoHistory() {
    cMultiProject* clip = GetCurrentProject();
    return clip ? clip->GetUndoHistory() : nullptr;
}

void* PushUndo(const cWString& name, void* object, tUndoFunction undo, tUndoFunction redo, tUndoSizeFunction size,
               tUndoFreeFunction free) {
    cUndoHistory* history = GetCurrentUndoHistory();
    return history ? history->Push(name, object, undo, redo, size, free) : nullptr;
}

int32_t BeginUndoGroup() {
    if (gOpenGroup) {
        ++gGroupDepth;
        return 1;
    }
    cUndoHistory* history = GetCurrentUndoHistory();
    if (!history)
        return 0;
    gOpenGroup = new (std::nothrow) cUndoGroup{};
    if (!gOpenGroup)
        return 0;
    gOpenGroup->history = history;
    gGroupDepth = 1;
    return 1;
}

int32_t EndUndoGroup(const cWString& name) {
    if (!gOpenGroup)
        return 0;
    // The pending paint of the current clip lands in the group when the clip belongs to the group's document.
    SaveCurrentImageForUndo();
    if (!gOpenGroup)
        return 1;
    if (--gGroupDepth > 0)
        return 1;
    cUndoGroup* group = gOpenGroup;
    gOpenGroup = nullptr;
    gGroupDepth = 0;
    if (!group->members.Head() || !group->history->Push(name, group, GroupUndo, GroupRedo, GroupSize, GroupFree))
        GroupFree(group);
    return 1;
}

void CancelUndoGroup() {
    if (!gOpenGroup)
        return;
    SaveCurrentImageForUndo();
    if (!gOpenGroup)
        return;
    if (--gGroupDepth > 0)
        return;
    cUndoGroup* group = gOpenGroup;
    gOpenGroup = nullptr;
    gGroupDepth = 0;
    GroupFree(group);
}

bool IsUndoGroupOpen() {
    return gOpenGroup != nullptr;
}

int32_t GetUndoGroupDepth() {
    return gGroupDepth;
}

int32_t DropNewestUndoRecord() {
    cUndoHistory* history = GetCurrentUndoHistory();
    if (!history)
        return 0;
    if (gOpenGroup && gOpenGroup->history == history && gOpenGroup->members.Tail()) {
        FreeRecord(RecordOf(gOpenGroup->members.Tail()), &gOpenGroup->members);
        return 1;
    }
    cIntrusiveNode* tail = history->GetUndoList().Tail();
    if (!tail)
        return 0;
    cUndoRecord* record = RecordOf(tail);
    if (IsUndoGroupRecord(record)) {
        cIntrusiveList& members = static_cast<cUndoGroup*>(record->object)->members;
        // A group keeps its other members; one left without any goes as a whole.
        if (members.Tail() && members.Tail() != members.Head()) {
            FreeRecord(RecordOf(members.Tail()), &members);
            Remeasure(record);
            return 1;
        }
    }
    FreeRecord(record, nullptr);
    cUndoAccess::AddToCounter(*history, -1);
    return 1;
}

int32_t UndoLastChange() {
    cUndoHistory* history = GetCurrentUndoHistory();
    if (!history) {
        Refuse(kTextNothingToUndo);
        return 0;
    }
    return history->UndoLastChange();
}

int32_t RedoLastChange() {
    cUndoHistory* history = GetCurrentUndoHistory();
    if (!history) {
        Refuse(kTextNothingToRedo);
        return 0;
    }
    return history->RedoLastChange();
}

bool CanUndo() {
    cUndoHistory* history = GetCurrentUndoHistory();
    return history && history->GetUndoList().Head();
}

bool CanRedo() {
    cUndoHistory* history = GetCurrentUndoHistory();
    return history && history->GetRedoList().Head();
}

void ClearRedo() {
    if (cUndoHistory* history = GetCurrentUndoHistory())
        history->ClearRedo();
}

void ToggleNewestUndoMark() {
    cUndoHistory* history = GetCurrentUndoHistory();
    if (history && history->GetUndoList().Tail())
        RecordOf(history->GetUndoList().Tail())->mark ^= 1;
}

namespace {

// Runs n undos (or redos) with panel refreshes and screen flushes held, then refreshes the current image.
void RunSteps(int32_t n, bool undo) {
    SuspendLayerPanelRefresh();
    nToolkit::Hooks().FreezeDisplay();
    for (int32_t i = 0; i < n; ++i) {
        if (!(undo ? UndoLastChange() : RedoLastChange()))
            break;
    }
    ResumeLayerPanelRefresh();
    nToolkit::Hooks().ThawDisplay();
    RefreshCurrentImage(true);
}

} // namespace

void UndoToPreviousMark() {
    cUndoHistory* history = GetCurrentUndoHistory();
    if (!history || !history->GetUndoList().Tail())
        return;
    int32_t n = 0;
    int32_t distance = 1;
    for (cIntrusiveNode* node = history->GetUndoList().Tail()->previous; node; node = node->previous, ++distance) {
        if (RecordOf(node)->mark) {
            n = distance;
            break;
        }
    }
    RunSteps(n, true);
}

void RedoToNextMark() {
    cUndoHistory* history = GetCurrentUndoHistory();
    if (!history || !history->GetRedoList().Tail())
        return;
    int32_t n = 0;
    int32_t count = 1;
    for (cIntrusiveNode* node = history->GetRedoList().Tail(); node; node = node->previous, ++count) {
        if (RecordOf(node)->mark) {
            n = count;
            break;
        }
    }
    RunSteps(n, false);
}

void* GetNewestUndoObject() {
    cUndoRecord* record = NewestRecord();
    return record ? record->object : nullptr;
}

tUndoFunction GetNewestUndoFunction() {
    cUndoRecord* record = NewestRecord();
    return record ? record->undo : nullptr;
}

cUndoInterface* GetNewestUndoInterface() {
    cUndoRecord* record = NewestRecord();
    return record && record->undo == InterfaceUndo ? static_cast<cUndoInterface*>(record->object) : nullptr;
}

cUndoInterface* GetUndoInterface(const cUndoRecord* record) {
    return record && record->undo == InterfaceUndo ? static_cast<cUndoInterface*>(record->object) : nullptr;
}

cUndoRecord* GetNthNewestUndoRecord(int32_t i) {
    cUndoHistory* history = GetCurrentUndoHistory();
    if (!history || i < 0)
        return nullptr;
    cIntrusiveNode* node = history->GetUndoList().Tail();
    for (; node && i > 0; --i)
        node = node->previous;
    return node ? RecordOf(node) : nullptr;
}

cUndoRecord* GetUndoGroupMember(cUndoRecord* record, int32_t i) {
    if (!record || !IsUndoGroupRecord(record) || i < 0)
        return nullptr;
    cIntrusiveNode* node = static_cast<cUndoGroup*>(record->object)->members.Tail();
    for (; node && i > 0; --i)
        node = node->previous;
    return node ? RecordOf(node) : nullptr;
}

bool IsUndoGroupRecord(const cUndoRecord* record) {
    return record && record->undo == GroupUndo;
}

bool IsSelectionUndoFunction(tUndoFunction function) {
    return function && function == LayerSelectionUndoFunction();
}

void ClearAllUndoRecords() {
    ClearRedo();
    FreeAllUndoRecords();
}

void FreeAllUndoRecords() {
    while (cIntrusiveNode* head = gAllRecords.Head())
        FreeRecord(RecordOfAllLink(head), nullptr);
    delete gSpareRecord;
    gSpareRecord = nullptr;
}

int64_t GetUndoMemoryCap() {
    return gUndoMemoryCap;
}

void SetUndoMemoryCap(int64_t cap) {
    gUndoMemoryCap = cap;
}

int64_t GetUndoMemoryInUse() {
    return gAllRecordsSize;
}

void SetUndoSettingsAccess(tUndoSettingReader reader, tUndoSettingWriter writer) {
    gSettingReader = reader;
    gSettingWriter = writer;
}

int64_t ParseUndoMemoryCap(const char16_t* text, int64_t fallback) {
    if (!text)
        return fallback;
    std::string narrow;
    for (const char16_t* p = text; *p; ++p) {
        if (*p > 0x7f)
            return fallback;
        narrow.push_back(char(*p));
    }
    size_t begin = narrow.find_first_not_of(" \t");
    size_t end = narrow.find_last_not_of(" \t");
    if (begin == std::string::npos)
        return fallback;
    const char* first = narrow.data() + begin;
    const char* last = narrow.data() + end + 1;
    if (*first == '+' && last - first > 1 && first[1] != '-')
        ++first;
    int64_t value = 0;
    auto [ptr, error] = std::from_chars(first, last, value);
    if (error != std::errc() || ptr != last)
        return fallback;
    return value;
}

int64_t LoadUndoSettings() {
    cWString value;
    if (gSettingReader && gSettingReader(cWString(u"Undo"), cWString(u"MaxSize"), value))
        gUndoMemoryCap = ParseUndoMemoryCap(value.Text(), gUndoMemoryCap);
    return gUndoMemoryCap;
}

void SaveUndoSettings() {
    if (gSettingWriter) {
        std::u16string text;
        for (char c : std::to_string(gUndoMemoryCap))
            text.push_back(char16_t(c));
        gSettingWriter(cWString(u"Undo"), cWString(u"MaxSize"), cWString(text.c_str()));
    }
}
