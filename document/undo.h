#pragma once
#include <cstdint>

#include "foundation/intrusive_list.h"
#include "foundation/wide_string.h"

class cImageList;
class cUndoHistory;

// The undo history. Every change the user can take back is an undo record on the history of the document that owns
// the current clip. A record is an opaque object with four functions: undo, redo, memory size and free. Records
// that are objects derive from cUndoInterface; plain records are pushed with PushUndo. All records of all open
// documents share one memory cap; the oldest are freed first. Everything here runs on the user-interface thread.

// Undo and redo return 1 when done. The size is the byte count the record holds (64-bit; negative counts as 0).
typedef int32_t (*tUndoFunction)(void* object);
typedef int64_t (*tUndoSizeFunction)(void* object);
typedef void (*tUndoFreeFunction)(void* object);

struct cUndoRecord;

// A record's place in the list of all records of all documents.
struct cUndoRecordLink {
    cIntrusiveNode node;
    cUndoRecord* record;
};

// One node of an undo list.
struct cUndoRecord {
    cIntrusiveNode link;     // in the undo list, the redo list or an open group's list
    cIntrusiveList* owner;   // the document list that holds it; null while in an open group
    cUndoRecordLink allLink; // in the list of all records; unlinked while in a group
    cWString name;
    void* object;
    tUndoFunction undo;
    tUndoFunction redo;
    tUndoSizeFunction size;
    tUndoFreeFunction free;
    int64_t cachedSize; // -1 until first asked; asked again after every undo and redo of the record
    uint8_t mark;
    uint8_t expanded; // used only by the undo panel
};

// Base of undo records that are objects. Constructing one pushes it on the current history with the name given (a
// localised text as a rule); its fields are filled after that, and its operations are only called later. When the
// push fails the object is not recorded (WasPushed is false) and the creator deletes it.
class cUndoInterface {
public:
    explicit cUndoInterface(const cWString& name);
    cUndoInterface();
    virtual ~cUndoInterface() = default;
    cUndoInterface(const cUndoInterface&) = delete;
    cUndoInterface& operator=(const cUndoInterface&) = delete;

    virtual int64_t MemorySize() = 0;
    virtual int32_t Undo() = 0;
    virtual int32_t Redo() = 0;

    bool WasPushed() const { return mPushed; }

private:
    bool mPushed = false;
};

// The history of one document: the done and the undone changes and the store that image records copy into.
class cUndoHistory {
public:
    cUndoHistory(int32_t width, int32_t height);
    // Frees the redo records, then the undo records, then the image store. A group still open on this history is
    // discarded (its members are freed without undo).
    ~cUndoHistory();
    cUndoHistory(const cUndoHistory&) = delete;
    cUndoHistory& operator=(const cUndoHistory&) = delete;

    // Frees every record of both lists, removes every image of the image store, sets the change counter to 0.
    void Clear();

    cIntrusiveList& GetUndoList() { return mUndoList; }
    cIntrusiveList& GetRedoList() { return mRedoList; }
    // The image store named "Undo" of the document's size; null when it could not be made.
    cImageList* GetUndoImages() const { return mUndoImages; }
    // +1 per push on the undo list (a closed group counts once), -1 per undo, +1 per redo, 0 after Clear.
    int32_t GetChangeCounter() const { return mChangeCounter; }

    // The operations below act on this history; the free functions further down act on the current document's.
    void* Push(const cWString& name, void* object, tUndoFunction undo, tUndoFunction redo, tUndoSizeFunction size,
               tUndoFreeFunction free);
    int32_t UndoLastChange();
    int32_t RedoLastChange();
    void ClearRedo();

private:
    friend struct cUndoAccess;

    int32_t StepLastChange(bool undo);

    cIntrusiveList mUndoList;
    cIntrusiveList mRedoList;
    cImageList* mUndoImages = nullptr; // owned
    int32_t mChangeCounter = 0;
};

// The current clip's document's history, or null when no clip is current.
cUndoHistory* GetCurrentUndoHistory();

// Recording. PushUndo returns the object, or null when it was not recorded (no current history, or no node could be
// allocated); the caller keeps the object then. The name is copied.
void* PushUndo(const cWString& name, void* object, tUndoFunction undo, tUndoFunction redo, tUndoSizeFunction size,
               tUndoFreeFunction free);

// Groups. A group belongs to the history of the document it was opened on: records pushed while it is open on the
// current document's history become its members, and the outermost EndUndoGroup pushes it as one record on that
// same history even when another document is current by then. Records pushed for another document while the group
// is open go onto that document's own history.
int32_t BeginUndoGroup();                   // 1, or 0 when the group cannot be allocated (or no history is current)
int32_t EndUndoGroup(const cWString& name); // 0 when no group is open, else 1
void CancelUndoGroup();
bool IsUndoGroupOpen();
int32_t GetUndoGroupDepth();

// Takes the newest record, as GetNewestUndoObject finds it, out of the current document's history and frees it
// without undoing it: a change that came to nothing leaves no step. A closed group left without members goes too;
// the change counter loses the step taken off the undo list. 0 when there is no record.
int32_t DropNewestUndoRecord();

// Undo and redo of the current document. Both are refused (0, warning sound) while a group is open.
int32_t UndoLastChange();
int32_t RedoLastChange();
bool CanUndo();
bool CanRedo();
void ClearRedo();

// Marks.
void ToggleNewestUndoMark();
void UndoToPreviousMark();
void RedoToNextMark();

// Queries. The newest object and function look first at the newest member of an open group of the current
// document, then at the newest record of the undo list and, when that is a closed group, at its newest member.
void* GetNewestUndoObject();
tUndoFunction GetNewestUndoFunction();
cUndoInterface* GetNewestUndoInterface();
// The record's object when it is a cUndoInterface, else null.
cUndoInterface* GetUndoInterface(const cUndoRecord* record);
cUndoRecord* GetNthNewestUndoRecord(int32_t i);
cUndoRecord* GetUndoGroupMember(cUndoRecord* record, int32_t i);
bool IsUndoGroupRecord(const cUndoRecord* record);
// Whether the undo function is the one of the layer-and-frame selection record.
bool IsSelectionUndoFunction(tUndoFunction function);

// Clearing.
void ClearAllUndoRecords(); // the current redo list, then every record of every document
void FreeAllUndoRecords();  // every record of every document (shut-down)

// The memory cap shared by all documents (bytes); 268435456 until the settings are read.
int64_t GetUndoMemoryCap();
void SetUndoMemoryCap(int64_t cap);
// Bytes held by all records of all documents, as last measured (sizes are measured when a push evicts and after
// every undo and redo).
int64_t GetUndoMemoryInUse();

// Settings: section "Undo", key "MaxSize". A missing key or a value that is not a whole decimal number keeps the cap.
// The reader and writer are the configuration's (set by the application; without them nothing is read or written).
typedef bool (*tUndoSettingReader)(const cWString& section, const cWString& key, cWString& value);
typedef void (*tUndoSettingWriter)(const cWString& section, const cWString& key, const cWString& value);
void SetUndoSettingsAccess(tUndoSettingReader reader, tUndoSettingWriter writer);
int64_t LoadUndoSettings();
void SaveUndoSettings();
// The parse rule of "MaxSize": the value when text is an optionally signed decimal number that fits 64 bits (blanks
// around it allowed), else fallback.
int64_t ParseUndoMemoryCap(const char16_t* text, int64_t fallback);
