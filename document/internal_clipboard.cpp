/*
 * Keeps the copied data, its kind and its free function together in one heap record, with a null
 * gRecord meaning an empty slot. Storing, clearing and forgetting a document's clips all release
 * old content through FreeClipboardRecord. The getters lend the stored pointer, which dangles once
 * the content is replaced or cleared.
 */
#include "document/internal_clipboard.h"

#include <new>

#include "document/document.h"
#include "document/multi_project.h"
#include "document/shot.h"
#include "foundation/pointer_array.h"

namespace {

struct cClipboardRecord {
    int32_t kind;
    tClipboardFreeFunction freeFunction;
    void* data;
};

cClipboardRecord* gRecord = nullptr;
int32_t gFailingAllocations = 0;

cClipboardRecord* NewClipboardRecord() {
    // A count of 2 fails two calls and lets the third allocate; zero or less fails none.
    if (gFailingAllocations > 0) {
        --gFailingAllocations;
        return nullptr;
    }
    return new (std::nothrow) cClipboardRecord();
}

// Frees the content before the record goes, so a free function that looks at the slot sees it empty.
void FreeClipboardRecord() {
    cClipboardRecord* record = gRecord;
    if (record == nullptr) {
        return;
    }
    gRecord = nullptr;
    if (record->freeFunction != nullptr) {
        record->freeFunction(record->data);
    }
    delete record;
}

} // namespace

bool SetClipboardData(int32_t kind, tClipboardFreeFunction freeFunction, void* data) {
    // Runs before the allocation, so a failed copy loses the old content too. Passing the pointer
    // already stored would free it here and then store it dangling.
    FreeClipboardRecord();
    cClipboardRecord* record = NewClipboardRecord();
    if (record == nullptr) {
        if (freeFunction != nullptr) {
            freeFunction(data);
        }
        return false;
    }
    record->kind = kind;
    record->freeFunction = freeFunction;
    record->data = data;
    gRecord = record;
    return true;
}

void ClearClipboard() {
    FreeClipboardRecord();
}

void* GetClipboardData() {
    // Null can also be stored data, so only the kind tells an empty slot.
    return gRecord != nullptr ? gRecord->data : nullptr;
}

int32_t GetClipboardKind() {
    return gRecord != nullptr ? gRecord->kind : kClipboardKindEmpty;
}

void ForgetStoryboardClips(cStoryboard* document) {
    if (gRecord == nullptr || gRecord->kind != kClipboardKindStoryboardClips || gRecord->data == nullptr) {
        return;
    }
    const auto* clips = static_cast<const cPointerArray*>(gRecord->data);
    for (int32_t i = 0; i < clips->Count(); ++i) {
        const auto* drawing = static_cast<const cStoryboard::cDrawing*>((*clips)[i]);
        const cMultiProject* content = drawing != nullptr ? drawing->GetContent() : nullptr;
        // One match frees the whole list, clips of other documents included. The loop must then
        // return, because clips has been freed.
        if (content != nullptr && content->mDocument == document) {
            FreeClipboardRecord();
            return;
        }
    }
}

void FailClipboardRecordsForTesting(int32_t count) {
    gFailingAllocations = count;
}
