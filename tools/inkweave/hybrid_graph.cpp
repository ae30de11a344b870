/*
 * Computes a maximum flow on a grid of nodes with four neighbours each, plus extra nodes that link
 * to chosen grid nodes without a capacity limit. Grid nodes have indices from 0 up and extra nodes
 * from -1 down, and both index the same arrays. A source tree and a sink tree grow until they
 * touch, flow is pushed along the path through the contact, and nodes cut off by a used-up edge
 * are given a new parent or set free. The graph is filled with terminals, capacities and joins
 * first, then MaxFlow repeats these three steps until growth finds no contact.
 */
#include "tools/inkweave/hybrid_graph.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "tools/inkweave/inkweave_basic.h"

namespace nInkweave {

namespace {

// A parent link of 0 to 3 is the direction from a node to its parent, and 3 - direction is the
// opposite one. The values from 4 up mark nodes whose parent is not a grid neighbour.
constexpr uint8_t kNoParent = 4;
constexpr uint8_t kRoot = 5;
constexpr uint8_t kExtraLink = 6;
constexpr size_t kAlign = 64;
// The order in which a node's grid neighbours are looked at (the growth keeps its own).
constexpr int32_t kNeighbourOrder[4] = {cHybridGraph::kLeft, cHybridGraph::kRight, cHybridGraph::kUp,
                                       cHybridGraph::kDown};

// Rounds up to a multiple of 64: 1 gives 64, 64 stays 64 and 65 gives 128.
size_t AlignedSize(size_t bytes) {
    return (bytes + kAlign - 1) / kAlign * kAlign;
}

} // namespace

cHybridGraph::cHybridGraph(int32_t W, int32_t H, int32_t N)
    : mWidth(W), mHeight(H), mExtraCount(N), mPaddedWidth((W + 1) / 8 * 8 + 8), mPaddedHeight((H + 1) / 8 * 8 + 8) {
    // The padded sizes are the smallest multiples of 8 that leave at least two spare cells: a
    // width of 6 gives 8, and 7 gives 16.
    mBlocksPerRow = mPaddedWidth / 8;
    // With 8 by 8 blocks stored one after another, this is the step from the last row of a block
    // to the first row of the block below: 2 blocks per row give 128 - 56 = 72.
    mRowStride = mBlocksPerRow * 64 - 56;
    mGridCount = mPaddedWidth * mPaddedHeight;
    const size_t nodes = size_t(mGridCount) + size_t(N);
    const size_t grid = size_t(mGridCount);
    // Must match the carve calls below: two byte arrays and three int32_t arrays over all nodes,
    // then four capacity arrays and the extra edges over the grid. A new array needs its share
    // here, or the last one runs past the block.
    const size_t bytes = 2 * AlignedSize(nodes) + 3 * AlignedSize(nodes * 4) + 5 * AlignedSize(grid * 4);
    mMemory = static_cast<unsigned char*>(std::aligned_alloc(kAlign, bytes));
    if (mMemory == nullptr) {
        throw std::bad_alloc();
    }
    // Zero is a meaningful start: no capacity on any edge, and 0 in mExtraEdge for a grid node
    // without an extra node.
    std::memset(mMemory, 0, bytes);
    unsigned char* at = mMemory;
    auto carve = [&at](size_t size) {
        unsigned char* p = at;
        at += AlignedSize(size);
        return p;
    };
    // Moving the pointer on by N makes negative indices valid: with N = 3 the nodes run from -3 to
    // mGridCount - 1. The memset of mParentLink goes back by N to cover the extra nodes too.
    mTree = carve(nodes) + N;
    mParentLink = carve(nodes) + N;
    mParent = reinterpret_cast<int32_t*>(carve(nodes * 4)) + N;
    mTerminal = reinterpret_cast<int32_t*>(carve(nodes * 4)) + N;
    mStamp = reinterpret_cast<int32_t*>(carve(nodes * 4)) + N;
    for (auto& capacity : mCapacity) {
        capacity = reinterpret_cast<int32_t*>(carve(grid * 4));
    }
    mExtraEdge = reinterpret_cast<int32_t*>(carve(grid * 4));
    std::memset(mParentLink - N, kNoParent, nodes);
    mExtraMembers.resize(size_t(N));
}

cHybridGraph::~cHybridGraph() {
    // Frees the block by its start; the arrays inside it are not allocations of their own.
    std::free(mMemory);
}

// Makes the node the root of a tree, with c as the flow it can still pass to its terminal. It is
// noted in mChanged, from which MaxFlow picks its first active nodes.
void cHybridGraph::SetTerminal(int32_t d, uint8_t tree, int32_t c) {
    mTree[d] = tree;
    mTerminal[d] = c;
    mParentLink[d] = kRoot;
    mChanged.push_back(d);
}

void cHybridGraph::Join(int32_t d, int32_t e) {
    // A grid node has room for one extra node, so it must not be joined already. The index -e - 1
    // turns -1, -2, -3 into 0, 1, 2.
    INKWEAVE_CHECK(mExtraEdge[d] == 0, "1==0", "Inkweave.HybridGraph");
    mExtraMembers[size_t(-e - 1)].push_back(d);
    mExtraEdge[d] = e;
}

// The two trees are treated unequally: a source node counts as active beside a free or a sink
// node, a sink node just beside a free one. A contact between the trees is then found from its
// source end.
bool cHybridGraph::InitiallyActive(int32_t d) const {
    const uint8_t tree = mTree[d];
    if (d < 0) {
        for (int32_t g : mExtraMembers[size_t(-d - 1)]) {
            if (tree == kSourceTree ? mTree[g] != kSourceTree : mTree[g] == kFree) {
                return true;
            }
        }
        return false;
    }
    for (int32_t direction : kNeighbourOrder) {
        const int32_t n = Neighbour(d, direction);
        if (tree == kSourceTree) {
            if (mCapacity[direction][d] > 0 && mTree[n] != kSourceTree) {
                return true;
            }
        } else if (mCapacity[3 - direction][n] > 0 && mTree[n] == kFree) {
            return true;
        }
    }
    const int32_t e = mExtraEdge[d];
    if (e == 0) {
        return false;
    }
    return tree == kSourceTree ? mTree[e] != kSourceTree : mTree[e] == kFree;
}

void cHybridGraph::MaxFlow() {
    // Tests all terminals after the graph is complete, since whether a node can grow depends on
    // its neighbours' trees and capacities. A root surrounded by its own tree is left out.
    for (int32_t d : mChanged) {
        if (mTree[d] != kFree && InitiallyActive(d)) {
            Activate(d);
        }
    }
    cBridge bridge;
    while (Grow(bridge)) {
        ++mAugmentations;
        Augment(bridge);
        // The number of the augmentation serves as stamp, so marks left by earlier rounds don't
        // match.
        Adopt(mAugmentations);
    }
}

// Takes active nodes in turn and lets each claim its free neighbours, until one touches the other
// tree. It then returns without moving mActiveFront, so the same node is scanned again after the
// augmentation, as it may have more contacts. False means that both lists have run out and the
// flow is at its maximum.
bool cHybridGraph::Grow(cBridge& bridge) {
    static constexpr int32_t kOrder[4] = {kRight, kDown, kUp, kLeft};
    for (;;) {
        if (mActiveFront >= mActiveCurrent.size()) {
            if (mActiveNext.empty()) {
                mActiveCurrent.clear();
                mActiveFront = 0;
                return false;
            }
            mActiveCurrent.swap(mActiveNext);
            mActiveNext.clear();
            mActiveFront = 0;
        }
        const int32_t u = mActiveCurrent[mActiveFront];
        const uint8_t tree = mTree[u];
        // A node can lose its tree in Adopt while still listed, and is passed over here.
        if (tree == kFree) {
            ++mActiveFront;
            continue;
        }
        if (u >= 0) {
            for (int32_t direction : kOrder) {
                const int32_t v = Neighbour(u, direction);
                if (tree == kSourceTree) {
                    // Flow runs from source to sink, so a source node needs capacity towards v,
                    // while a sink node, in the other branch, needs capacity from v towards
                    // itself.
                    if (mCapacity[direction][u] == 0) {
                        continue;
                    }
                    if (mTree[v] == kSinkTree) {
                        bridge = {u, v, direction};
                        return true;
                    }
                } else {
                    if (mCapacity[3 - direction][v] == 0) {
                        continue;
                    }
                    if (mTree[v] == kSourceTree) {
                        // The bridge is stored with its source end first, so a contact found from
                        // the sink side swaps the nodes and turns the direction round.
                        bridge = {v, u, 3 - direction};
                        return true;
                    }
                }
                if (mTree[v] == kFree) {
                    mTree[v] = tree;
                    mParent[v] = u;
                    // The link points from the child back to its parent, against the direction of
                    // growth.
                    mParentLink[v] = uint8_t(3 - direction);
                    Activate(v);
                }
            }
            const int32_t e = mExtraEdge[u];
            if (e != 0) {
                // No capacity is checked on links to extra nodes, as they have no limit.
                if (mTree[e] == kFree) {
                    mTree[e] = tree;
                    mParent[e] = u;
                    mParentLink[e] = kExtraLink;
                    Activate(e);
                } else if (mTree[e] != tree) {
                    bridge = tree == kSourceTree ? cBridge{u, e, kExtraLink} : cBridge{e, u, kExtraLink};
                    return true;
                }
            }
        } else {
            for (int32_t g : mExtraMembers[size_t(-u - 1)]) {
                if (mTree[g] == kFree) {
                    mTree[g] = tree;
                    mParent[g] = u;
                    mParentLink[g] = kExtraLink;
                    Activate(g);
                } else if (mTree[g] != tree) {
                    bridge = tree == kSourceTree ? cBridge{u, g, kExtraLink} : cBridge{g, u, kExtraLink};
                    return true;
                }
            }
        }
        ++mActiveFront;
    }
}

// Keeps mTree and mParent as they are, so the node can look for a new parent in the same tree.
// Adopt empties the queue before it takes from the stack.
void cHybridGraph::MakeOrphanOf(int32_t node, bool queue) {
    mParentLink[node] = kNoParent;
    if (queue) {
        mOrphanQueue.push_back(node);
    } else {
        mOrphanStack.push_back(node);
    }
}

void cHybridGraph::Augment(const cBridge& bridge) {
    // The bottleneck: the bridge, the source side's path (parent to child) and root, the sink side's path (child to
    // parent) and root.
    int32_t bottleneck = bridge.link == kExtraLink ? kUnlimited : mCapacity[bridge.link][bridge.s];
    int32_t node = bridge.s;
    // Links point from child to parent but source flow runs from parent to child, so the capacity
    // is read at the parent in the opposite direction. On the sink side below, flow follows the
    // link and is read at the child.
    while (mParentLink[node] != kRoot) {
        const uint8_t link = mParentLink[node];
        if (link != kExtraLink) {
            bottleneck = std::min(bottleneck, mCapacity[3 - link][mParent[node]]);
        }
        node = mParent[node];
    }
    // The root's terminal also limits the flow, which keeps the amount finite even when the whole
    // path consists of extra links. With a bridge of 5, a tree edge of 3 and terminals of 7 and 4,
    // the result is 3.
    bottleneck = std::min(bottleneck, mTerminal[node]);
    node = bridge.t;
    while (mParentLink[node] != kRoot) {
        const uint8_t link = mParentLink[node];
        if (link != kExtraLink) {
            bottleneck = std::min(bottleneck, mCapacity[link][node]);
        }
        node = mParent[node];
    }
    bottleneck = std::min(bottleneck, mTerminal[node]);

    // The bridge belongs to neither tree, so using it up makes no orphan. The reverse capacity
    // grows by the same amount, which lets later flow undo this one.
    if (bridge.link != kExtraLink) {
        mCapacity[bridge.link][bridge.s] -= bottleneck;
        mCapacity[3 - bridge.link][bridge.t] += bottleneck;
    }
    node = bridge.s;
    for (;;) {
        const uint8_t link = mParentLink[node];
        if (link == kRoot) {
            mTerminal[node] -= bottleneck;
            if (mTerminal[node] == 0) {
                MakeOrphanOf(node, false);
            }
            break;
        }
        const int32_t parent = mParent[node];
        if (link != kExtraLink) {
            mCapacity[3 - link][parent] -= bottleneck;
            mCapacity[link][node] += bottleneck;
            // A used-up edge no longer holds the child in its tree. Extra links are never used up,
            // so they make no orphans here.
            if (mCapacity[3 - link][parent] == 0) {
                MakeOrphanOf(node, false);
            }
        }
        node = parent;
    }
    node = bridge.t;
    for (;;) {
        const uint8_t link = mParentLink[node];
        if (link == kRoot) {
            mTerminal[node] -= bottleneck;
            if (mTerminal[node] == 0) {
                MakeOrphanOf(node, false);
            }
            break;
        }
        const int32_t parent = mParent[node];
        if (link != kExtraLink) {
            mCapacity[link][node] -= bottleneck;
            mCapacity[3 - link][parent] += bottleneck;
            if (mCapacity[link][node] == 0) {
                MakeOrphanOf(node, false);
            }
        }
        node = parent;
    }
    mFlow += bottleneck;
}

// Follows parents to a root or to a node already marked in this round, then marks the path so that
// later searches stop early. Meeting an orphan gives kNoParent and marks nothing. The stamp must
// be new for each round, as an old mark could pass off a cut node as connected.
int32_t cHybridGraph::HasRootPath(int32_t start, int32_t stamp) {
    int32_t node = start;
    for (;;) {
        if (mStamp[node] == stamp) {
            break;
        }
        const uint8_t link = mParentLink[node];
        if (link == kNoParent) {
            return kNoParent;
        }
        if (link == kRoot) {
            break;
        }
        node = mParent[node];
    }
    for (int32_t at = start; at != node; at = mParent[at]) {
        mStamp[at] = stamp;
    }
    mStamp[node] = stamp;
    return kRoot;
}

// Takes the first neighbour of the same tree that has capacity in the flow's direction and a path
// to a root. The orphan's own link is kNoParent while it searches, so its descendants fail the
// path test and no cycle can form.
bool cHybridGraph::FindParent(int32_t orphan, int32_t stamp) {
    const uint8_t tree = mTree[orphan];
    if (orphan >= 0) {
        for (int32_t direction : kNeighbourOrder) {
            const int32_t c = Neighbour(orphan, direction);
            if (mTree[c] != tree) {
                continue;
            }
            const int32_t residual = tree == kSourceTree ? mCapacity[3 - direction][c] : mCapacity[direction][orphan];
            if (residual > 0 && HasRootPath(c, stamp) == kRoot) {
                mStamp[orphan] = stamp;
                mParentLink[orphan] = uint8_t(direction);
                mParent[orphan] = c;
                return true;
            }
        }
        const int32_t e = mExtraEdge[orphan];
        if (e != 0 && mTree[e] == tree && HasRootPath(e, stamp) == kRoot) {
            mStamp[orphan] = stamp;
            mParentLink[orphan] = kExtraLink;
            mParent[orphan] = e;
            return true;
        }
        return false;
    }
    for (int32_t g : mExtraMembers[size_t(-orphan - 1)]) {
        if (mTree[g] == tree && HasRootPath(g, stamp) == kRoot) {
            mStamp[orphan] = stamp;
            mParentLink[orphan] = kExtraLink;
            mParent[orphan] = g;
            return true;
        }
    }
    return false;
}

void cHybridGraph::FreeOrphan(int32_t orphan) {
    // Read before the node is set free, because its children are recognised by the old tree.
    const uint8_t tree = mTree[orphan];
    mTree[orphan] = kFree;
    mChanged.push_back(orphan);
    if (orphan >= 0) {
        for (int32_t direction : kNeighbourOrder) {
            const int32_t n = Neighbour(orphan, direction);
            // A neighbour is a child when its parent link points back here: for the neighbour in a
            // direction, that is 3 - direction.
            if (mTree[n] == tree && mParentLink[n] == uint8_t(3 - direction)) {
                MakeOrphanOf(n, true);
            }
        }
        const int32_t e = mExtraEdge[orphan];
        // An extra node can hang from any of its members with the same link value, so mParent has
        // to confirm that this orphan is the parent.
        if (e != 0 && mTree[e] == tree && mParentLink[e] == kExtraLink && mParent[e] == orphan) {
            MakeOrphanOf(e, true);
        }
        return;
    }
    for (int32_t g : mExtraMembers[size_t(-orphan - 1)]) {
        if (mTree[g] == tree && mParentLink[g] == kExtraLink && mParent[g] == orphan) {
            MakeOrphanOf(g, true);
        }
    }
}

// Wakes the tree nodes that could claim the freed node: source nodes with capacity towards it and
// sink nodes with capacity from it. Without this, a node already scanned would not look at it
// again and flow could be missed.
void cHybridGraph::ReactivateAround(int32_t f) {
    if (f >= 0) {
        for (int32_t direction : kNeighbourOrder) {
            const int32_t n = Neighbour(f, direction);
            if (mTree[n] == kSourceTree && mCapacity[3 - direction][n] > 0) {
                Activate(n);
            }
        }
        for (int32_t direction : kNeighbourOrder) {
            const int32_t n = Neighbour(f, direction);
            if (mTree[n] == kSinkTree && mCapacity[direction][f] > 0) {
                Activate(n);
            }
        }
        const int32_t e = mExtraEdge[f];
        if (e != 0 && mTree[e] != kFree) {
            Activate(e);
        }
        return;
    }
    for (int32_t g : mExtraMembers[size_t(-f - 1)]) {
        if (mTree[g] != kFree) {
            Activate(g);
        }
    }
}

void cHybridGraph::Adopt(int32_t stamp) {
    mOrphanQueue.clear();
    mOrphanFront = 0;
    // From here on the list collects the nodes that FreeOrphan sets free in this round.
    mChanged.clear();
    for (;;) {
        int32_t orphan = 0;
        // Children of a freed orphan are handled before the next node cut off by the augmentation.
        // Whether work is left is read from the lists, since 0 is a valid node.
        if (mOrphanFront < mOrphanQueue.size()) {
            orphan = mOrphanQueue[mOrphanFront++];
        } else if (!mOrphanStack.empty()) {
            orphan = mOrphanStack.back();
            mOrphanStack.pop_back();
        } else {
            break;
        }
        if (!FindParent(orphan, stamp)) {
            FreeOrphan(orphan);
        }
    }
    // Waits until all orphans are settled, as a neighbour woken earlier could still lose its own
    // tree.
    for (int32_t f : mChanged) {
        ReactivateAround(f);
    }
}

} // namespace nInkweave
