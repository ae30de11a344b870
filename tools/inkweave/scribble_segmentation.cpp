/*
 * Turns scribbles into labels and labels into flat colours. SegmentByScribbles reduces the images
 * to an intensity grid and a label grid, SegmentLabels derives the edge weights, and SegmentHybrid
 * chooses between the coarse-then-fine route and, for tiny grids, the plain sequential cut, which
 * the coarse pass uses too. Both cutters work alike: for each label but the last they build a new
 * graph with that label's seeds on the source side and the seeds of higher labels on the sink
 * side. Whatever ends outside the sink tree is settled and leaves the later cuts; the last label
 * takes the rest.
 */
#include "tools/inkweave/scribble_segmentation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "image/rgba_block.h"
#include "tools/inkweave/hybrid_graph.h"

namespace nInkweave {

namespace {

// The terminal capacity of one labelled cell of the sequential cut.
constexpr int32_t kSequentialTerminal = 3200;
// Pixels darker than this (alpha above 63) belong to the full-resolution band.
constexpr uint8_t kBandIntensity = 192;
// Regions smaller than this are solved pixel by pixel instead of as one node.
constexpr int32_t kSmallComponent = 1024;
constexpr int32_t kBandRadiusSquared = 36;

// How a pixel takes part in the fine cuts: through its region's extra node, through a grid node of
// its own, or no longer, because an earlier label has taken it.
enum : uint8_t { kMaskComponent = 0, kMaskBand = 1, kMaskDone = 2 };

// Packs the four channels into one number that can be compared and hashed; memcpy does it without
// breaking the aliasing rules.
uint32_t PixelValue(const cRGBAPixel& p) {
    uint32_t value;
    std::memcpy(&value, &p, sizeof(value));
    return value;
}

// The sixth power makes mid greys cheap to cut as well: 0 gives 1, 128 gives 362 and 255 gives
// 22628. The added 1 keeps neighbouring cells linked even across solid black. A paper edge thus
// costs more than the terminal of a seed cell (3200), so a lone seed can be outvoted by its
// surroundings.
int32_t CoarseWeight(int32_t v) {
    return int32_t(std::pow(float(v) * (1.0f / 255.0f), 6.0f) * 4000.0f * 4.0f * 1.4142135f + 1.0f);
}

// Needs W and H of at least 4 and L of at least 2, which SegmentHybrid ensures. The mask is first
// set from the intensities, then widened by the coarse borders and the small regions, and only
// after that stays fixed except for pixels being settled.
void SegmentFromCoarse(const cArray2<uint8_t>& intensities, const cArray2<int32_t>& weights,
                       const cArray2<int32_t>& labelsIn, int32_t L, cArray2<int32_t>& labelsOut) {
    const int32_t W = intensities.s(0);
    const int32_t H = intensities.s(1);
    const uint8_t* intensity = intensities.data();
    cArray2<uint8_t> mask(W, H);
    uint8_t* m = mask.data();
    for (int32_t k = 0; k < W * H; ++k) {
        m[k] = intensity[k] < kBandIntensity ? kMaskBand : kMaskComponent;
    }

    // The coarse pass on whole 4 x 4 blocks.
    const int32_t w = W / 4;
    // The division drops up to three columns and rows at the right and bottom: with W = 10 the
    // columns 8 and 9 lie in no block. They still take part in the fine cuts.
    const int32_t h = H / 4;
    cArray2<int32_t> coarseWeights(w, h);
    cArray2<int32_t> coarseLabels(w, h);
    int32_t coarseTable[256];
    for (int32_t v = 0; v < 256; ++v) {
        coarseTable[v] = CoarseWeight(v);
    }
    const int32_t* in = labelsIn.data();
    for (int32_t i = 0; i < h; ++i) {
        for (int32_t j = 0; j < w; ++j) {
            // The darkest pixel decides for the block, so that a line one pixel wide still makes
            // it cheap to cut. Of several seeds in one block the last in row order wins.
            int32_t smallest = 255;
            int32_t label = -1;
            for (int32_t y = 4 * i; y < 4 * i + 4; ++y) {
                for (int32_t x = 4 * j; x < 4 * j + 4; ++x) {
                    const int32_t k = x + y * W;
                    smallest = intensity[k] < smallest ? intensity[k] : smallest;
                    if (in[k] != -1) {
                        label = in[k];
                    }
                }
            }
            coarseWeights(j, i) = coarseTable[smallest];
            coarseLabels(j, i) = label;
        }
    }
    // Passing one array as input and output works because the function writes its result only
    // after the last cut.
    SegmentSequential(w, h, coarseWeights, coarseLabels, L, coarseLabels);

    // A disc of radius 6 around every block on a coarse border joins the band.
    for (int32_t i = 0; i < h; ++i) {
        for (int32_t j = 0; j < w; ++j) {
            const int32_t label = coarseLabels(j, i);
            // The blocks on both sides of a border pass this test, so the band extends into both
            // areas. Diagonal neighbours are not compared.
            const bool border =
                (j > 0 && coarseLabels(j - 1, i) != label) || (j + 1 < w && coarseLabels(j + 1, i) != label) ||
                (i > 0 && coarseLabels(j, i - 1) != label) || (i + 1 < h && coarseLabels(j, i + 1) != label);
            if (!border) {
                continue;
            }
            // The disc is centred on the block's top left pixel. Its far corner is 3 pixels away
            // on each axis, 9 + 9 = 18 against the limit of 36, so the whole block is covered.
            const int32_t cx = 4 * j;
            const int32_t cy = 4 * i;
            for (int32_t y = std::max(0, cy - 6); y <= std::min(H - 1, cy + 6); ++y) {
                for (int32_t x = std::max(0, cx - 6); x <= std::min(W - 1, cx + 6); ++x) {
                    if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= kBandRadiusSquared) {
                        m[x + y * W] = kMaskBand;
                    }
                }
            }
        }
    }

    // Connected regions outside the band become extra nodes; small ones join the band.
    cArray2<int32_t> components(W, H);
    int32_t N = 0;
    LabelComponents(mask, kMaskBand, components, N);
    int32_t* comp = components.data();
    {
        // Sizes are counted in full before any region is dissolved. The ids are not renumbered
        // afterwards, so a dissolved region leaves an unused extra node with both sums at 0.
        std::vector<int32_t> sizes(size_t(N), 0);
        for (int32_t k = 0; k < W * H; ++k) {
            if (comp[k] >= 0) {
                ++sizes[size_t(comp[k])];
            }
        }
        for (int32_t k = 0; k < W * H; ++k) {
            if (comp[k] >= 0 && sizes[size_t(comp[k])] < kSmallComponent) {
                m[k] = kMaskBand;
                comp[k] = -1;
            }
        }
    }

    // The pull of one seed pixel grows with the image: 100 x 100 pixels give 400 * 0.05 = 20. It
    // truncates to 0 when 2W + 2H is below 20.
    const int32_t J = int32_t(float(2 * W + 2 * H) * 0.05f);
    const int32_t* weight = weights.data();
    std::vector<int64_t> sourceSums(static_cast<size_t>(N));
    std::vector<int64_t> sinkSums(static_cast<size_t>(N));
    // Results are collected apart from labelsOut, which may be the same array as labelsIn; the
    // seeds are read again in every round.
    std::vector<int32_t> out(static_cast<size_t>(W) * H);
    for (int32_t k = 0; k < W * H; ++k) {
        out[size_t(k)] = in[k];
    }
    for (int32_t label = 0; label + 1 < L; ++label) {
        cHybridGraph graph(W, H, N);
        std::fill(sourceSums.begin(), sourceSums.end(), 0);
        std::fill(sinkSums.begin(), sinkSums.end(), 0);
        for (int32_t y = 0; y < H; ++y) {
            for (int32_t x = 0; x < W; ++x) {
                const int32_t k = x + y * W;
                if (m[k] == kMaskComponent) {
                    // Seeds inside a region add up on its single node. Unlabelled pixels (-1) and
                    // seeds of lower labels pass both tests by and pull to neither side.
                    if (in[k] == label) {
                        sourceSums[size_t(comp[k])] += J;
                    } else if (in[k] > label) {
                        sinkSums[size_t(comp[k])] += J;
                    }
                    continue;
                }
                if (m[k] != kMaskBand) {
                    continue;
                }
                const int32_t d = graph.GridNode(x, y);
                if (J != 0) {
                    if (in[k] == label) {
                        graph.SetTerminal(d, cHybridGraph::kSourceTree, J);
                    } else if (in[k] > label) {
                        graph.SetTerminal(d, cHybridGraph::kSinkTree, J);
                    }
                }
                // Both directions get the weight of the left or upper pixel of the pair. Beside a
                // dark pixel the cheap edge is therefore the one to its right or below it, and the
                // cut runs there.
                if (x + 1 < W && m[k + 1] == kMaskBand) {
                    graph.SetCapacity(d, cHybridGraph::kRight, weight[k]);
                    graph.SetCapacity(graph.Neighbour(d, cHybridGraph::kRight), cHybridGraph::kLeft, weight[k]);
                }
                if (y + 1 < H && m[k + W] == kMaskBand) {
                    graph.SetCapacity(d, cHybridGraph::kDown, weight[k]);
                    graph.SetCapacity(graph.Neighbour(d, cHybridGraph::kDown), cHybridGraph::kUp, weight[k]);
                }
                // A band pixel is joined to one region at most, the first found in the order left,
                // right, up, down. Regions settled by an earlier label are marked kMaskDone and no
                // longer match.
                int32_t joined = -1;
                if (x > 0 && m[k - 1] == kMaskComponent) {
                    joined = comp[k - 1];
                } else if (x + 1 < W && m[k + 1] == kMaskComponent) {
                    joined = comp[k + 1];
                } else if (y > 0 && m[k - W] == kMaskComponent) {
                    joined = comp[k - W];
                } else if (y + 1 < H && m[k + W] == kMaskComponent) {
                    joined = comp[k + W];
                }
                if (joined >= 0) {
                    graph.Join(d, cHybridGraph::ExtraNode(joined));
                }
            }
        }
        for (int32_t n = 0; n < N; ++n) {
            const int64_t S = sourceSums[size_t(n)];
            const int64_t T = sinkSums[size_t(n)];
            const int32_t e = cHybridGraph::ExtraNode(n);
            // Only the difference becomes a terminal; the common part would flow straight through
            // the node and is booked as flow at once. With S = 300 and T = 100 the node gets 200
            // on the source side and 100 is added to the flow.
            if (S > T) {
                graph.SetTerminal(e, cHybridGraph::kSourceTree, int32_t(S - T));
                graph.AddFlow(T);
            } else if (T > S) {
                graph.SetTerminal(e, cHybridGraph::kSinkTree, int32_t(T - S));
                graph.AddFlow(S);
            } else {
                graph.AddFlow(S);
            }
        }
        graph.MaxFlow();
        for (int32_t y = 0; y < H; ++y) {
            for (int32_t x = 0; x < W; ++x) {
                const int32_t k = x + y * W;
                if (m[k] == kMaskDone) {
                    continue;
                }
                // All pixels of a region ask the same node, so a region is settled whole or not at
                // all.
                const int32_t node = m[k] == kMaskBand ? graph.GridNode(x, y) : cHybridGraph::ExtraNode(comp[k]);
                // Testing for "not in the sink tree" also gives the label those nodes that ended
                // in neither tree.
                if (graph.Tree(node) != cHybridGraph::kSinkTree) {
                    out[size_t(k)] = label;
                    m[k] = kMaskDone;
                }
            }
        }
    }
    int32_t* result = labelsOut.data();
    for (int32_t k = 0; k < W * H; ++k) {
        result[k] = m[k] == kMaskDone ? out[size_t(k)] : L - 1;
    }
}

} // namespace

// Solves the grid with one node per cell. The arrays are indexed as x + y * w, so they must hold w
// * h cells; labelsIn may be -1 where nothing is known.
void SegmentSequential(int32_t w, int32_t h, const cArray2<int32_t>& weights, const cArray2<int32_t>& labelsIn,
                       int32_t L, cArray2<int32_t>& labelsOut) {
    std::vector<uint8_t> active(static_cast<size_t>(w) * h, 1);
    const int32_t* in = labelsIn.data();
    const int32_t* weight = weights.data();
    std::vector<int32_t> out(static_cast<size_t>(w) * h);
    for (int32_t label = 0; label + 1 < L; ++label) {
        cHybridGraph graph(w, h, 0);
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const int32_t k = x + y * w;
                if (active[size_t(k)] == 0) {
                    continue;
                }
                const int32_t d = graph.GridNode(x, y);
                if (in[k] == label) {
                    graph.SetTerminal(d, cHybridGraph::kSourceTree, kSequentialTerminal);
                } else if (in[k] > label) {
                    graph.SetTerminal(d, cHybridGraph::kSinkTree, kSequentialTerminal);
                }
                // Cells settled by an earlier label get no edges, so later labels cannot spread
                // through them.
                if (x + 1 < w && active[size_t(k + 1)] != 0) {
                    graph.SetCapacity(d, cHybridGraph::kRight, weight[k]);
                    graph.SetCapacity(graph.Neighbour(d, cHybridGraph::kRight), cHybridGraph::kLeft, weight[k]);
                }
                if (y + 1 < h && active[size_t(k + w)] != 0) {
                    graph.SetCapacity(d, cHybridGraph::kDown, weight[k]);
                    graph.SetCapacity(graph.Neighbour(d, cHybridGraph::kDown), cHybridGraph::kUp, weight[k]);
                }
            }
        }
        graph.MaxFlow();
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                const int32_t k = x + y * w;
                if (active[size_t(k)] != 0 && graph.Tree(graph.GridNode(x, y)) != cHybridGraph::kSinkTree) {
                    out[size_t(k)] = label;
                    active[size_t(k)] = 0;
                }
            }
        }
    }
    // Written only here, since in is read by every cut and may be the same memory. With L = 3
    // there are cuts for 0 and 1, and cells still active become 2.
    int32_t* result = labelsOut.data();
    for (int32_t k = 0; k < w * h; ++k) {
        result[k] = active[size_t(k)] != 0 ? L - 1 : out[size_t(k)];
    }
}

void SegmentHybrid(const cArray2<uint8_t>& intensities, const cArray2<int32_t>& weights,
                   const cArray2<int32_t>& labelsIn, int32_t L, cArray2<int32_t>& labelsOut) {
    const int32_t W = intensities.s(0);
    const int32_t H = intensities.s(1);
    // With one label there is nothing to separate. An L of 0 would otherwise end as label -1
    // everywhere.
    if (L <= 1) {
        labelsOut.Fill(0);
        return;
    }
    // Below 4 x 4 pixels there is no whole block: the whole grid is cut at full resolution.
    if (W < 4 || H < 4) {
        SegmentSequential(W, H, weights, labelsIn, L, labelsOut);
        return;
    }
    SegmentFromCoarse(intensities, weights, labelsIn, L, labelsOut);
}

// Weights run from 1 on a line to the perimeter plus 1 on paper. For 300 x 200 pixels the
// perimeter is 1000, so one paper edge costs 1001, more than cutting 1000 edges on solid line
// pixels; that is what makes a cut follow a line and cross paper only at short gaps.
void SegmentLabels(int32_t W, int32_t H, int32_t L, const cArray2<uint8_t>& intensities,
                   const cArray2<int32_t>& labelsIn, cArray2<int32_t>& labelsOut) {
    int32_t table[256];
    const float perimeter = float(2 * W + 2 * H);
    for (int32_t v = 0; v < 256; ++v) {
        table[v] = int32_t(std::pow(float(v) * (1.0f / 255.0f), 6.0f) * perimeter + 1.0f);
    }
    cArray2<int32_t> weights(W, H);
    const uint8_t* intensity = intensities.data();
    int32_t* weight = weights.data();
    for (int32_t k = 0; k < W * H; ++k) {
        weight[k] = table[intensity[k]];
    }
    SegmentHybrid(intensities, weights, labelsIn, L, labelsOut);
}

bool SegmentByScribbles(std::vector<uint32_t>& colors, cRGBABlock& result, const cRGBABlock& lines,
                        const cRGBABlock& scribbles, uint32_t background) {
    const int32_t W = result.Width();
    const int32_t H = result.Height();
    // The list is reset before the size check, so it holds just the background even when the call
    // returns false.
    colors.clear();
    colors.push_back(background);
    if (lines.Width() != W || lines.Height() != H || scribbles.Width() != W || scribbles.Height() != H) {
        return false;
    }
    if (W <= 0 || H <= 0) {
        return true;
    }
    cArray2<uint8_t> intensities(W, H);
    cArray2<int32_t> labels(W, H);
    uint8_t* intensity = intensities.data();
    int32_t* label = labels.data();
    const cRGBAPixel* line = lines.Pixels();
    const cRGBAPixel* scribble = scribbles.Pixels();
    // The background is entered first, so a scribble in exactly that value gets label 0 and ends
    // transparent like the rest of the background.
    std::unordered_map<uint32_t, int32_t> indices{{background, 0}};
    for (int32_t y = 0; y < H; ++y) {
        for (int32_t x = 0; x < W; ++x) {
            const int32_t k = x + y * W;
            // Only the alpha of the line art counts, not its colour: 255 becomes 0 (line) and 0
            // becomes 255 (paper).
            intensity[k] = uint8_t(~line[k].a);
            const uint32_t value = PixelValue(scribble[k]);
            if (value != 0) {
                // The current list size is the label a new value would get; emplace leaves a known
                // value's label alone. Values A, B, A give the labels 1, 2, 1.
                auto [it, added] = indices.emplace(value, int32_t(colors.size()));
                if (added) {
                    colors.push_back(value);
                }
                label[k] = it->second;
            } else if (x == 0 || y == 0 || x == W - 1 || y == H - 1) {
                label[k] = 0;
            } else {
                label[k] = -1;
            }
        }
    }
    SegmentLabels(W, H, int32_t(colors.size()), intensities, labels, labels);
    cRGBAPixel* out = result.Pixels();
    for (int32_t k = 0; k < W * H; ++k) {
        out[k] = label[k] == 0 ? cRGBAPixel{0, 0, 0, 0} : ArgbPixel(colors[size_t(label[k])]);
    }
    return true;
}

} // namespace nInkweave
