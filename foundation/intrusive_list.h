#pragma once
#include <cstdint>

// The links embedded at the start of every object an intrusive list holds.
struct cIntrusiveNode {
    cIntrusiveNode* previous;
    cIntrusiveNode* next;
};

// Sets two consecutive pointer-sized words to 0: initialises a list, a node or any two-word record.
void ZeroPair(void* pair);

// A doubly linked list over nodes embedded in their objects. The list owns nothing; a node is in at most one list.
class cIntrusiveList {
public:
    cIntrusiveList() : mHead(nullptr), mTail(nullptr) {}

    void Init() { mHead = mTail = nullptr; }
    cIntrusiveNode* Head() const { return mHead; }
    cIntrusiveNode* Tail() const { return mTail; }

    // Follows next from the head.
    int32_t Count() const;
    // The node when it is in the list, else null.
    cIntrusiveNode* Contains(const cIntrusiveNode* node) const;
    // after null: the node becomes the head; otherwise it is linked right after `after`, which must be in the list.
    void InsertAfter(cIntrusiveNode* after, cIntrusiveNode* node);
    void PushFront(cIntrusiveNode* node) { InsertAfter(nullptr, node); }
    // The node becomes the tail; returns the previous tail (null when the list was empty).
    cIntrusiveNode* Append(cIntrusiveNode* node);
    // Takes a node that is in the list out of it, relinking its neighbours (or head and tail). The node's own links
    // are left as they were. Returns the node.
    cIntrusiveNode* Unlink(cIntrusiveNode* node);

private:
    cIntrusiveNode* mHead;
    cIntrusiveNode* mTail;
};
