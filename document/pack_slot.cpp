#include "document/pack_slot.h"

// Seam bodies until the packed animation sources exist: no slot is ever made, so these see only null or test values.

void PackSlotAddRef(tPackSlot) {}

void PackSlotRelease(tPackSlot) {}

int32_t PackSlotCompare(tPackSlot a, tPackSlot b) {
    if (a == nullptr || b == nullptr) {
        return -1;
    }
    return a == b ? 1 : -1;
}

int32_t PackSlotGetImage(tPackSlot, cRGBABlock*) {
    return 0;
}

int32_t PackSlotBlendImage(tPackSlot, cRGBABlock*, int32_t, int32_t) {
    return 0;
}

cRGBABlock* PackSlotGetPreview(tPackSlot, cRGBABlock*) {
    return nullptr;
}

void MarkPackSlotInUse(tPackSlot) {}

bool PackSlotBelongsTo(tPackSlot, const void*) {
    return false;
}

tPackSlot FindPackSlot(int32_t, int32_t) {
    return nullptr;
}

bool WritePackSlotReference(tPackSlot, cFileInterface&) {
    return false;
}

int32_t ReadPackedSources(cFileInterface&, cMultiProject*, int64_t, const cFilePathList*) {
    return 0;
}

int32_t WritePackedSources(cFileInterface&, const cMultiProject&) {
    return 0;
}
