#include "foundation/intrusive_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An object that links itself through its first member.
struct cListItem {
    cIntrusiveNode node;
    int value;
};

int ValueOf(const cIntrusiveNode* node) {
    return reinterpret_cast<const cListItem*>(node)->value;
}

// The values from the head forward; the backward walk from the tail must give the same order.
std::vector<int> Values(const cIntrusiveList& list) {
    std::vector<int> forward;
    for (const cIntrusiveNode* n = list.Head(); n != nullptr; n = n->next) {
        forward.push_back(ValueOf(n));
    }
    std::vector<int> backward;
    for (const cIntrusiveNode* n = list.Tail(); n != nullptr; n = n->previous) {
        backward.insert(backward.begin(), ValueOf(n));
    }
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(list.Count(), int32_t(forward.size()));
    if (list.Head() != nullptr) {
        EXPECT_EQ(list.Head()->previous, nullptr);
        EXPECT_EQ(list.Tail()->next, nullptr);
    }
    return forward;
}

TEST(IntrusiveList, OperationTable) {
    enum eOp { kAppend, kPushFront, kInsertAfter, kUnlink };
    struct cStep {
        eOp op;
        int item;  // index into the items (value = index)
        int after; // kInsertAfter: index of the node to insert after, -1 for null
    };
    struct cCase {
        const char* name;
        std::vector<cStep> steps;
        std::vector<int> expected;
    };
    const std::vector<cCase> cases = {
        {"append", {{kAppend, 0, 0}, {kAppend, 1, 0}, {kAppend, 2, 0}}, {0, 1, 2}},
        {"push front", {{kPushFront, 2, 0}, {kPushFront, 1, 0}, {kPushFront, 0, 0}}, {0, 1, 2}},
        {"insert after null into an empty list", {{kInsertAfter, 5, -1}}, {5}},
        {"insert after null makes the head", {{kAppend, 0, 0}, {kAppend, 1, 0}, {kInsertAfter, 9, -1}}, {9, 0, 1}},
        {"insert after the tail makes the tail", {{kAppend, 0, 0}, {kAppend, 1, 0}, {kInsertAfter, 9, 1}}, {0, 1, 9}},
        {"insert in the middle", {{kAppend, 0, 0}, {kAppend, 1, 0}, {kInsertAfter, 9, 0}}, {0, 9, 1}},
        {"unlink the only node", {{kAppend, 0, 0}, {kUnlink, 0, 0}}, {}},
        {"unlink the head", {{kAppend, 0, 0}, {kAppend, 1, 0}, {kAppend, 2, 0}, {kUnlink, 0, 0}}, {1, 2}},
        {"unlink the middle", {{kAppend, 0, 0}, {kAppend, 1, 0}, {kAppend, 2, 0}, {kUnlink, 1, 0}}, {0, 2}},
        {"unlink the tail", {{kAppend, 0, 0}, {kAppend, 1, 0}, {kAppend, 2, 0}, {kUnlink, 2, 0}}, {0, 1}},
        {"unlink then append again",
         {{kAppend, 0, 0}, {kAppend, 1, 0}, {kUnlink, 0, 0}, {kAppend, 0, 0}, {kInsertAfter, 2, 1}},
         {1, 2, 0}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<cListItem> items(10);
        for (int i = 0; i < 10; ++i) {
            items[size_t(i)] = {{reinterpret_cast<cIntrusiveNode*>(1), reinterpret_cast<cIntrusiveNode*>(1)}, i};
        }
        cIntrusiveList list;
        for (const cStep& s : c.steps) {
            cIntrusiveNode* node = &items[size_t(s.item)].node;
            switch (s.op) {
            case kAppend:
                list.Append(node);
                break;
            case kPushFront:
                list.PushFront(node);
                break;
            case kInsertAfter:
                list.InsertAfter(s.after < 0 ? nullptr : &items[size_t(s.after)].node, node);
                break;
            case kUnlink:
                EXPECT_EQ(list.Unlink(node), node);
                break;
            }
        }
        EXPECT_EQ(Values(list), c.expected);
    }
}

TEST(IntrusiveList, AppendReturnsThePreviousTail) {
    cListItem a{{}, 1};
    cListItem b{{}, 2};
    cIntrusiveList list;
    EXPECT_EQ(list.Append(&a.node), nullptr);
    EXPECT_EQ(list.Append(&b.node), &a.node);
}

TEST(IntrusiveList, UnlinkLeavesTheNodesOwnLinks) {
    cListItem a{{}, 1};
    cListItem b{{}, 2};
    cListItem c{{}, 3};
    cIntrusiveList list;
    list.Append(&a.node);
    list.Append(&b.node);
    list.Append(&c.node);
    list.Unlink(&b.node);
    EXPECT_EQ(b.node.previous, &a.node);
    EXPECT_EQ(b.node.next, &c.node);

    cIntrusiveList single;
    cListItem only{{}, 4};
    single.Append(&only.node);
    single.Unlink(&only.node);
    EXPECT_EQ(single.Head(), nullptr);
    EXPECT_EQ(single.Tail(), nullptr);
}

TEST(IntrusiveList, ContainsAndZeroPair) {
    cListItem a{{}, 1};
    cListItem outside{{}, 2};
    cIntrusiveList list;
    EXPECT_EQ(list.Contains(&a.node), nullptr);
    list.Append(&a.node);
    EXPECT_EQ(list.Contains(&a.node), &a.node);
    EXPECT_EQ(list.Contains(&outside.node), nullptr);
    EXPECT_EQ(list.Contains(nullptr), nullptr);

    ZeroPair(&list);
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
    EXPECT_EQ(list.Count(), 0);
    ZeroPair(&a.node);
    EXPECT_EQ(a.node.previous, nullptr);
    EXPECT_EQ(a.node.next, nullptr);
    EXPECT_EQ(a.value, 1) << "only the two words are cleared";

    list.Append(&a.node);
    list.Init();
    EXPECT_EQ(list.Head(), nullptr);
    EXPECT_EQ(list.Tail(), nullptr);
}

} // namespace
