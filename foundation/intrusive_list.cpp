#include "foundation/intrusive_list.h"

#include <cstring>

void ZeroPair(void* pair) {
    std::memset(pair, 0, 2 * sizeof(void*));
}

int32_t cIntrusiveList::Count() const {
    int32_t count = 0;
    for (const cIntrusiveNode* node = mHead; node != nullptr; node = node->next) {
        ++count;
    }
    return count;
}

cIntrusiveNode* cIntrusiveList::Contains(const cIntrusiveNode* node) const {
    for (cIntrusiveNode* item = mHead; item != nullptr; item = item->next) {
        if (item == node) {
            return item;
        }
    }
    return nullptr;
}

void cIntrusiveList::InsertAfter(cIntrusiveNode* after, cIntrusiveNode* node) {
    if (after == nullptr) {
        node->previous = nullptr;
        node->next = mHead;
        if (mHead != nullptr) {
            mHead->previous = node;
        } else {
            mTail = node;
        }
        mHead = node;
        return;
    }
    node->previous = after;
    node->next = after->next;
    if (after->next != nullptr) {
        after->next->previous = node;
    } else {
        mTail = node;
    }
    after->next = node;
}

cIntrusiveNode* cIntrusiveList::Append(cIntrusiveNode* node) {
    cIntrusiveNode* previousTail = mTail;
    InsertAfter(mTail, node);
    return previousTail;
}

cIntrusiveNode* cIntrusiveList::Unlink(cIntrusiveNode* node) {
    if (node->previous != nullptr) {
        node->previous->next = node->next;
    } else {
        mHead = node->next;
    }
    if (node->next != nullptr) {
        node->next->previous = node->previous;
    } else {
        mTail = node->previous;
    }
    return node;
}
