#pragma once
// The minimum s-t cut of a 4-connected pixel grid with extra nodes, each joined to a set of grid nodes by edges of
// unlimited capacity: the augmenting-path max-flow with a source and a sink search tree (growth, augmentation,
// adoption), with the nodes stored in 8 x 8 blocks so that neighbours are found by index arithmetic.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace nInkweave {

class cHybridGraph {
public:
    enum : uint8_t { kFree = 0, kSourceTree = 1, kSinkTree = 2 };
    // Directions from a grid node: the opposite of direction i is 3 - i.
    enum : int32_t { kRight = 0, kDown = 1, kUp = 2, kLeft = 3 };
    // The capacity that counts for an edge to an extra node; it is never reduced.
    static constexpr int32_t kUnlimited = 1 << 30;

    // W x H pixels and N extra nodes: every node free, every capacity 0.
    cHybridGraph(int32_t W, int32_t H, int32_t N);
    ~cHybridGraph();
    cHybridGraph(const cHybridGraph&) = delete;
    cHybridGraph& operator=(const cHybridGraph&) = delete;

    // The grid node of pixel (x, y); extra node n is -(n + 1).
    int32_t GridNode(int32_t x, int32_t y) const {
        const int32_t xp = x + 1;
        const int32_t yp = y + 1;
        return ((yp >> 3) * mBlocksPerRow + (xp >> 3)) * 64 + (yp & 7) * 8 + (xp & 7);
    }
    static int32_t ExtraNode(int32_t n) { return -(n + 1); }
    int32_t Neighbour(int32_t d, int32_t direction) const {
        switch (direction) {
        case kRight:
            return (d & 7) == 7 ? d + 57 : d + 1;
        case kLeft:
            return (d & 7) == 0 ? d - 57 : d - 1;
        case kDown:
            return ((d >> 3) & 7) == 7 ? d + mRowStride : d + 8;
        default:
            return ((d >> 3) & 7) == 0 ? d - mRowStride : d - 8;
        }
    }

    // Makes node d a root of the source tree (tree 1) or the sink tree (tree 2) with capacity c to its terminal.
    void SetTerminal(int32_t d, uint8_t tree, int32_t c);
    // The residual capacity from grid node d to its neighbour in the direction.
    void SetCapacity(int32_t d, int32_t direction, int32_t c) { mCapacity[direction][d] = c; }
    int32_t Capacity(int32_t d, int32_t direction) const { return mCapacity[direction][d]; }
    // Joins grid node d to extra node e (negative) by an edge of unlimited capacity; a grid node is joined once.
    void Join(int32_t d, int32_t e);
    // Flow of terminal pairs cancelled before the search.
    void AddFlow(int64_t amount) { mFlow += amount; }

    // Runs to the maximum flow. A node is then on the sink side of the minimum cut when its tree is 2.
    void MaxFlow();
    uint8_t Tree(int32_t d) const { return mTree[d]; }
    int64_t Flow() const { return mFlow; }

private:
    struct cBridge {
        int32_t s = 0;
        int32_t t = 0;
        // Direction from s to t, or 6 for an extra edge.
        int32_t link = 0;
    };
    bool Grow(cBridge& bridge);
    void Augment(const cBridge& bridge);
    void Adopt(int32_t stamp);
    int32_t HasRootPath(int32_t node, int32_t stamp);
    bool FindParent(int32_t orphan, int32_t stamp);
    void FreeOrphan(int32_t orphan);
    void MakeOrphanOf(int32_t node, bool queue);
    void Activate(int32_t node) { mActiveNext.push_back(node); }
    bool InitiallyActive(int32_t node) const;
    void ReactivateAround(int32_t node);

    int32_t mWidth;
    int32_t mHeight;
    int32_t mExtraCount;
    int32_t mPaddedWidth;
    int32_t mPaddedHeight;
    int32_t mBlocksPerRow;
    int32_t mRowStride;
    int32_t mGridCount;

    // One allocation for every array; the per-node arrays are offset so that extra node numbers index them.
    unsigned char* mMemory = nullptr;
    uint8_t* mTree = nullptr;
    uint8_t* mParentLink = nullptr;
    int32_t* mParent = nullptr;
    int32_t* mTerminal = nullptr;
    int32_t* mStamp = nullptr;
    int32_t* mCapacity[4] = {nullptr, nullptr, nullptr, nullptr};
    int32_t* mExtraEdge = nullptr;
    std::vector<std::vector<int32_t>> mExtraMembers;

    std::vector<int32_t> mActiveCurrent;
    size_t mActiveFront = 0;
    std::vector<int32_t> mActiveNext;
    std::vector<int32_t> mOrphanStack;
    std::vector<int32_t> mOrphanQueue;
    size_t mOrphanFront = 0;
    std::vector<int32_t> mChanged;
    int64_t mFlow = 0;
    int32_t mAugmentations = 0;
};

} // namespace nInkweave
