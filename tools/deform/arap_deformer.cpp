/*
 * Deforms a picture as rigidly as possible through a mesh of square cells laid over its painted
 * pixels. Building the mesh cuts it where no paint joins neighbouring cells; solving then fits
 * each face's rest shape to its current corners, averages the resulting goals per vertex and
 * redraws the destination from the untouched source. Pins, the scale factor and the history of
 * matched positions steer later solves. A second path carries outline points through the deformed
 * mesh and fits a thin-plate spline to them, so that another image can be warped smoothly in the
 * same way. Snapshots store the mesh by vertex index and rebuild it after loading.
 */
#include "tools/deform/arap_deformer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "foundation/geometry.h"
#include "foundation/guid.h"
#include "foundation/result_code.h"
#include "foundation/string_map.h"
#include "foundation/tag_file.h"
#include "image/block_matching.h"
#include "image/mask_block.h"
#include "image/pixel_source.h"
#include "image/raster_draw.h"
#include "image/rgba_block.h"

namespace nInkweave {

namespace {

// The similarity limits of a solve that may scale: a face's goals scale its rest shape by at most this factor
// squared, and by at least the single-precision 0.2.
constexpr double kArapMaxScaleRatio = 2.0;
constexpr double kArapMinScaleRatio = 0.20000000298023224;
// The reciprocal of the smallest ratio, 1 / 0.20000000298..., so multiplying by it divides by that
// limit. The two constants must change together, or the branches in Iterate no longer meet at the
// limit.
constexpr double kArapBelowMinFactor = 4.999999925494195;
// Register averages a new match with up to this many stored ones, so at most eleven sets enter a
// mean.
constexpr int32_t kArapHistoryDepth = 10;

// These ids are part of the stored format. Read recognises chunks by them, so a changed id makes
// records that were already written unreadable.
constexpr cGUID kArapContainerChunk = cGUID::Parse("fcc67372-d0fb-455f-b49e-63e07f2415ea");
constexpr cGUID kArapSettingsChunk = cGUID::Parse("dbcad79a-7cd6-41cd-9f0c-ac3f3d2dbeca");
constexpr cGUID kArapSourceChunk = cGUID::Parse("9dafbd68-d44c-4b78-879f-0246e1dfbf5b");
constexpr cGUID kArapRestChunk = cGUID::Parse("5e0fcb21-7ada-4db5-9e3f-2cd551b26cbb");
constexpr cGUID kArapCurrentChunk = cGUID::Parse("6d4cd3a1-e6f9-4d59-91dc-94e8d55470b3");
constexpr cGUID kArapFacesChunk = cGUID::Parse("139dcdfe-d77f-4f0f-8ca5-178355e7e9f1");
constexpr cGUID kArapPinsChunk = cGUID::Parse("7c398067-13ae-4c24-956f-d36f488675e7");
// Read returns this code when there is no chunk to enter; ReadData turns it into success.
constexpr int32_t kArapPeek = FourCC("peek");

bool IsPainted(const cRGBAPixel& p) {
    // A pixel with colour but zero alpha counts as painted too. The mesh, the control points and
    // the centroids share this test, so they agree on what belongs to the picture.
    return p.b != 0 || p.g != 0 || p.r != 0 || p.a != 0;
}

// The thin-plate kernel of a squared normalised distance, with the distance scaled by 4.
double SplineKernel(double r2) {
    // The kernel tends to 0 as the distance does, but evaluating it there would multiply 0 by
    // minus infinity and give NaN. A control point meets itself on the diagonal of the system, so
    // this case does occur.
    if (r2 <= 0.0) {
        return 0.0;
    }
    const double w = 16.0 * r2;
    return w * std::log(w);
}

void ClearImage(cRGBABlock* image) {
    if (image != nullptr) {
        image->Clear();
    }
}

void CopyWhole(const cRGBABlock* source, cRGBABlock* destination) {
    if (source == nullptr || destination == nullptr) {
        return;
    }
    // Images of different sizes share their top left corner; what the destination has beyond the
    // common area is left as it was.
    const int32_t w = std::min(source->Width(), destination->Width());
    const int32_t h = std::min(source->Height(), destination->Height());
    if (w > 0 && h > 0) {
        source->CopyRectTo(0, 0, destination, 0, 0, w, h);
    }
}

// Averages one chosen position (source, rest or current) over the face's corners. The face needs
// at least one corner, since the sum is divided by their number; BuildGrid gives four and Restore
// drops empty faces.
cVector3 MeanOf(const cARAPFace* face, cVector3 cARAPVertex::*member) {
    cVector3 m;
    for (const cARAPVertex* v : face->corners) {
        m.x += (v->*member).x;
        m.y += (v->*member).y;
        m.z += (v->*member).z;
    }
    const double n = double(face->corners.size());
    m.x /= n;
    m.y /= n;
    m.z /= n;
    return m;
}

// A vertex owns the edge records in its own list, and an edge is in one list only, so nothing is
// deleted twice. Faces are merely referred to and are freed separately.
void FreeVertex(cARAPVertex* vertex) {
    for (cARAPEdge* e : vertex->edges) {
        delete e;
    }
    delete vertex;
}

template <typename tList, typename tItem> int32_t PositionIn(const tList& list, const tItem* item) {
    const auto it = std::find(list.begin(), list.end(), item);
    return it == list.end() ? -1 : int32_t(it - list.begin());
}

bool IsPlausibleCoordinate(double v) {
    constexpr double kArapFarthest = 1e7;
    return std::isfinite(v) && std::fabs(v) <= kArapFarthest;
}

// The positions a chunk of count triples may hold: false when the count promises more than the chunk has.
bool CountFits(uint64_t length, uint32_t count, uint64_t itemBytes) {
    // Widening before the multiplication matters: in 32 bits a count of 0x20000000 times 24 bytes
    // would wrap to 0 and seem to fit.
    return uint64_t(count) * itemBytes <= length;
}

int32_t ReadPositions(cTagFile& tagFile, uint64_t length, std::vector<cVector3>& out) {
    out.clear();
    uint32_t count = 0;
    if (int32_t r = tagFile.ReadUInt32(count); r != 0) {
        return r;
    }
    // The test for 4 comes first because the length is unsigned, and length - 4 would otherwise
    // wrap to a huge value. An item is three doubles, 24 bytes.
    if (length < 4 || !CountFits(length - 4, count, 24)) {
        return FourCC("read");
    }
    // Reserving only after the count has been checked keeps a damaged count from asking for far
    // more memory than the chunk could fill.
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        cVector3 v;
        if (tagFile.ReadDouble(v.x) != 0 || tagFile.ReadDouble(v.y) != 0 || tagFile.ReadDouble(v.z) != 0) {
            return FourCC("read");
        }
        // A mesh lies over a picture: a position far beyond any picture, or not a number, marks a damaged record.
        if (!IsPlausibleCoordinate(v.x) || !IsPlausibleCoordinate(v.y) || !IsPlausibleCoordinate(v.z)) {
            return FourCC("read");
        }
        out.push_back(v);
    }
    return 0;
}

// The number of bytes left is shared with the caller, so several lists read from one chunk
// together cannot pass its end. Indices are appended and the caller supplies an empty list.
int32_t ReadIndices(cTagFile& tagFile, uint64_t& left, std::vector<int32_t>& out) {
    uint32_t count = 0;
    if (left < 4 || tagFile.ReadUInt32(count) != 0) {
        return FourCC("read");
    }
    left -= 4;
    if (!CountFits(left, count, 4)) {
        return FourCC("read");
    }
    left -= uint64_t(count) * 4;
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index = 0;
        if (tagFile.ReadUInt32(index) != 0) {
            return FourCC("read");
        }
        // A stored value above the signed range turns negative here, for instance 0xFFFFFFFF into
        // -1. Restore and IsConsistent both reject negative indices.
        out.push_back(int32_t(index));
    }
    return 0;
}

// Writes a 4-byte count and then 24 bytes for each position, the layout against which
// ReadPositions checks the chunk's length.
void WritePositions(cTagFile& tagFile, const cGUID& kind, const std::vector<cVector3>& list) {
    tagFile.BeginChunk(kind);
    tagFile.WriteUInt32(uint32_t(list.size()));
    for (const cVector3& v : list) {
        tagFile.WriteDouble(v.x);
        tagFile.WriteDouble(v.y);
        tagFile.WriteDouble(v.z);
    }
    tagFile.EndChunk();
}

} // namespace

// --- linear algebra ---

bool InvertMatrix(std::vector<double>& a, std::vector<double>& inverse, int32_t n) {
    // Gauss-Jordan elimination: the steps that turn a into the identity are applied to an identity
    // matrix as well, which becomes the inverse. The contents of a are destroyed. When the result
    // is false, inverse holds a half-finished state.
    const size_t size = size_t(n);
    inverse.assign(size * size, 0.0);
    for (size_t i = 0; i < size; ++i) {
        inverse[i * size + i] = 1.0;
    }
    for (size_t j = 0; j < size; ++j) {
        // The largest entry on or below the diagonal becomes the pivot. The spline system needs
        // this because its diagonal is zero: the kernel at distance 0 and the lower right block
        // are both 0.
        size_t pivot = j;
        double largest = std::fabs(a[j * size + j]);
        for (size_t r = j + 1; r < size; ++r) {
            const double v = std::fabs(a[r * size + j]);
            if (v > largest) {
                largest = v;
                pivot = r;
            }
        }
        // No usable pivot is left in this column, so the matrix is treated as singular.
        if (largest < 1e-32) {
            return false;
        }
        if (pivot != j) {
            // Both matrices must swap the same rows, or the inverse would belong to a different
            // row order.
            std::swap_ranges(a.begin() + ptrdiff_t(j * size), a.begin() + ptrdiff_t(j * size + size),
                             a.begin() + ptrdiff_t(pivot * size));
            std::swap_ranges(inverse.begin() + ptrdiff_t(j * size), inverse.begin() + ptrdiff_t(j * size + size),
                             inverse.begin() + ptrdiff_t(pivot * size));
        }
        // A copy is needed because the loop also divides the pivot itself, which becomes 1 on the
        // way.
        const double p = a[j * size + j];
        for (size_t c = 0; c < size; ++c) {
            a[j * size + c] /= p;
            inverse[j * size + c] /= p;
        }
        for (size_t r = j + 1; r < size; ++r) {
            const double f = a[r * size + j];
            if (f == 0.0) {
                continue;
            }
            for (size_t c = 0; c < size; ++c) {
                a[r * size + c] -= f * a[j * size + c];
                inverse[r * size + c] -= f * inverse[j * size + c];
            }
        }
    }
    // The first pass has cleared everything below the diagonal; this one clears the entries above
    // it, from the last column back. The decrement inside the condition lets an unsigned counter
    // reach 0 and stop.
    for (size_t j = size; j-- > 0;) {
        for (size_t r = 0; r < j; ++r) {
            const double f = a[r * size + j];
            if (f == 0.0) {
                continue;
            }
            for (size_t c = 0; c < size; ++c) {
                a[r * size + c] -= f * a[j * size + c];
                inverse[r * size + c] -= f * inverse[j * size + c];
            }
        }
    }
    return true;
}

// The matrix is read row by row and must hold n * n values, with at least n in v. Since out is
// emptied first, it must not be the same vector as v.
void MultiplyMatrixVector(const std::vector<double>& m, const std::vector<double>& v, std::vector<double>& out,
                          int32_t n) {
    out.clear();
    const size_t size = size_t(n);
    for (size_t i = 0; i < size; ++i) {
        double sum = 0.0;
        for (size_t j = 0; j < size; ++j) {
            sum += m[i * size + j] * v[j];
        }
        out.push_back(sum);
    }
}

// --- the thin-plate warp ---

cThinPlateWarp::cThinPlateWarp(const cRGBABlock* image, int32_t length)
    : source(image), edgeLength(std::max(length, 1)) {
    // The division rounds down, so two extra nodes carry the grid past the far edge. A width of
    // 100 with cells of 30 gives five columns at 0, 30, 60, 90 and 120.
    columns = image->Width() / edgeLength + 2;
    rows = image->Height() / edgeLength + 2;
    grid.resize(size_t(columns) * size_t(rows));
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            cWarpNode& node = Node(c, r);
            node.grid = {double(c) * edgeLength, double(r) * edgeLength};
            // Until a spline has been evaluated, a node maps to itself.
            node.mapped = node.grid;
        }
    }
    sourcePoints.reserve(grid.size());
    targetPoints.reserve(grid.size());
}

// Picks control points along the outline of the painted area. The scan is greedy, row by row: an
// outline pixel is taken when no point chosen so far is closer than length, so the choice depends
// on the scan order.
void cThinPlateWarp::ChooseControlPoints(const cRGBABlock* image, int32_t length) {
    sourcePoints.clear();
    targetPoints.clear();
    const int32_t w = image->Width();
    const int32_t h = image->Height();
    // Distances are compared squared, which avoids a root. With length 10 a pixel 6 across and 8
    // down from a point has 100, is not below the limit and is accepted.
    const double reach = double(length) * double(length);
    for (int32_t y = 0; y < h; ++y) {
        const cRGBAPixel* row = image->Row(y);
        for (int32_t x = 0; x < w; ++x) {
            if (!IsPainted(row[x])) {
                continue;
            }
            // Border pixels count as outline without a look at their neighbours; the short circuit
            // keeps the reads on either side, above and below within the image.
            const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            if (!border && IsPainted(row[x - 1]) && IsPainted(row[x + 1]) && IsPainted(image->At(x, y - 1)) &&
                IsPainted(image->At(x, y + 1))) {
                continue;
            }
            bool near = false;
            for (const cWarpPoint& p : sourcePoints) {
                const double dx = p.x - x;
                const double dy = p.y - y;
                if (dx * dx + dy * dy < reach) {
                    near = true;
                    break;
                }
            }
            if (near) {
                continue;
            }
            // Source and target start out equal, which describes no deformation. The two lists
            // stay parallel by index, and WarpImage later moves the targets alone.
            sourcePoints.push_back({double(x), double(y)});
            targetPoints.push_back({double(x), double(y)});
            dirty = true;
        }
    }
}

// Takes a position in the warped picture and returns where its colour comes from in the source. It
// runs in that direction because Prepare fits the coefficients with the targets as input and the
// source points as output.
cWarpPoint ThinPlateSplineMap(const cThinPlateWarp& warp, const cWarpPoint& p) {
    const double w = warp.source->Width();
    const double h = warp.source->Height();
    const size_t n = warp.targetPoints.size();
    // Coordinates are divided by the image's size, as in the system that Prepare solves; the
    // kernels and the linear terms fit only in this scale.
    const double u = p.x / w;
    const double v = p.y / h;
    const std::vector<double>& ax = warp.xCoefficients;
    const std::vector<double>& ay = warp.yCoefficients;
    // Without a fitted set of n weights and three linear terms the position is returned unchanged.
    if (ax.size() < n + 3 || ay.size() < n + 3) {
        return p;
    }
    // Two control points at a time, then the odd last one.
    double sx0 = 0, sx1 = 0, sy0 = 0, sy1 = 0;
    size_t i = 0;
    for (; i + 1 < n; i += 2) {
        const double du0 = warp.targetPoints[i].x / w - u;
        const double dv0 = warp.targetPoints[i].y / h - v;
        const double du1 = warp.targetPoints[i + 1].x / w - u;
        const double dv1 = warp.targetPoints[i + 1].y / h - v;
        const double k0 = SplineKernel(du0 * du0 + dv0 * dv0);
        const double k1 = SplineKernel(du1 * du1 + dv1 * dv1);
        sx0 += k0 * ax[i];
        sx1 += k1 * ax[i + 1];
        sy0 += k0 * ay[i];
        sy1 += k1 * ay[i + 1];
    }
    if (i < n) {
        const double du = warp.targetPoints[i].x / w - u;
        const double dv = warp.targetPoints[i].y / h - v;
        const double k = SplineKernel(du * du + dv * dv);
        sx0 += k * ax[i];
        sy0 += k * ay[i];
    }
    // After the n weights come the constant, the factor of u and the factor of v. Multiplying by
    // the size turns the normalised result back into pixels.
    return {(ax[n] + u * ax[n + 1] + v * ax[n + 2] + (sx0 + sx1)) * w,
            (ay[n] + u * ay[n + 1] + v * ay[n + 2] + (sy0 + sy1)) * h};
}

cWarpPoint cThinPlateWarp::Evaluate(const cWarpPoint& p) const {
    return ThinPlateSplineMap(*this, p);
}

void cThinPlateWarp::EvaluateNode(cWarpNode& node) {
    // Evaluation costs one kernel per control point, and up to four cells share a node, so the
    // result is kept until Prepare finds the warp dirty.
    if (node.evaluated == 0) {
        node.mapped = Evaluate(node.grid);
        node.evaluated = 1;
    }
}

void cThinPlateWarp::Prepare() {
    // Moved control points make the stored node positions stale. The flag must be set by whoever
    // changes the points, or the old mapping is drawn again.
    if (dirty) {
        for (cWarpNode& node : grid) {
            node.evaluated = 0;
        }
    }
    const int32_t n = int32_t(targetPoints.size());
    // The linear part has three unknowns, so fewer than three points cannot determine it.
    if (n > 2) {
        const double w = source->Width();
        const double h = source->Height();
        // The system has one row per control point plus three for the linear part. For five points
        // it is 8 by 8: kernels in the upper left 5 by 5, then a row and a column each of ones, x
        // and y, with zeros in the remaining 3 by 3 corner.
        const int32_t size = n + 3;
        std::vector<double> l(size_t(size) * size_t(size), 0.0);
        auto at = [&](int32_t i, int32_t j) -> double& { return l[size_t(i) * size_t(size) + size_t(j)]; };
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t j = i; j < n; ++j) {
                const double dx = (targetPoints[i].x - targetPoints[j].x) / w;
                const double dy = (targetPoints[i].y - targetPoints[j].y) / h;
                // The kernel depends on the distance alone, so the matrix is symmetric and half of
                // the evaluations are enough.
                at(i, j) = at(j, i) = SplineKernel(dx * dx + dy * dy);
            }
            at(n, i) = at(i, n) = 1.0;
            at(n + 1, i) = at(i, n + 1) = targetPoints[i].x / w;
            at(n + 2, i) = at(i, n + 2) = targetPoints[i].y / h;
        }
        std::vector<double> inverse;
        InvertMatrix(l, inverse, size);
        std::vector<double> bx(size_t(size), 0.0);
        std::vector<double> by(size_t(size), 0.0);
        for (int32_t i = 0; i < n; ++i) {
            // The last three entries of the right-hand sides stay 0: they demand that the weights
            // and their first moments sum to zero, which leaves the linear terms to carry the
            // overall motion.
            bx[size_t(i)] = sourcePoints[i].x / w;
            by[size_t(i)] = sourcePoints[i].y / h;
        }
        MultiplyMatrixVector(inverse, bx, xCoefficients, size);
        MultiplyMatrixVector(inverse, by, yCoefficients, size);
        for (cWarpNode& node : grid) {
            node.render = 0;
        }
        // A null mask has size 0, so no cell counts as inside and nothing is marked for drawing.
        const int32_t mw = mask != nullptr ? mask->mWidth : 0;
        const int32_t mh = mask != nullptr ? mask->mHeight : 0;
        const int32_t sw = source->Width();
        const int32_t sh = source->Height();
        for (int32_t r = 0; r + 1 < rows; ++r) {
            for (int32_t c = 0; c + 1 < columns; ++c) {
                cWarpNode* corners[4] = {&Node(c, r), &Node(c + 1, r), &Node(c + 1, r + 1), &Node(c, r + 1)};
                bool inside = false;
                for (const cWarpNode* k : corners) {
                    // One corner within the mask is enough, so cells that overhang its right or
                    // lower edge are still considered.
                    inside = inside || (k->grid.x >= 0 && k->grid.x < mw && k->grid.y >= 0 && k->grid.y < mh);
                }
                if (!inside) {
                    continue;
                }
                const int32_t x0 = std::max(0, int32_t(corners[0]->grid.x));
                const int32_t y0 = std::max(0, int32_t(corners[0]->grid.y));
                // The far corner is included in the scan and the range is cut to the mask, because
                // nodes may lie past its edge.
                const int32_t x1 = std::min(mw - 1, int32_t(corners[2]->grid.x));
                const int32_t y1 = std::min(mh - 1, int32_t(corners[2]->grid.y));
                bool masked = false;
                for (int32_t y = y0; y <= y1 && !masked; ++y) {
                    const uint8_t* row = mask->Row(y);
                    for (int32_t x = x0; x <= x1; ++x) {
                        if (row[x] != 0) {
                            masked = true;
                            break;
                        }
                    }
                }
                if (!masked) {
                    continue;
                }
                double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
                for (cWarpNode* k : corners) {
                    // The corners are mapped only once the mask has shown that the cell is wanted,
                    // which spares the kernel sums for cells that are not.
                    EvaluateNode(*k);
                    minX = std::min(minX, k->mapped.x);
                    minY = std::min(minY, k->mapped.y);
                    maxX = std::max(maxX, k->mapped.x);
                    maxY = std::max(maxY, k->mapped.y);
                }
                // Clamping happens while the value is still a double, because a strongly bent
                // spline can give positions that do not fit an int. A box wholly outside the
                // source collapses onto its nearest border pixels.
                const int32_t bx0 = int32_t(std::clamp(std::floor(minX), 0.0, double(sw - 1)));
                const int32_t by0 = int32_t(std::clamp(std::floor(minY), 0.0, double(sh - 1)));
                const int32_t bx1 = int32_t(std::clamp(std::floor(maxX), 0.0, double(sw - 1)));
                const int32_t by1 = int32_t(std::clamp(std::floor(maxY), 0.0, double(sh - 1)));
                bool painted = false;
                for (int32_t y = by0; y <= by1 && !painted; ++y) {
                    const cRGBAPixel* row = source->Row(y);
                    for (int32_t x = bx0; x <= bx1; ++x) {
                        if (IsPainted(row[x])) {
                            painted = true;
                            break;
                        }
                    }
                }
                if (painted) {
                    // The mark is set on nodes and not on the cell, and RenderCell draws a cell
                    // when any of its corners is marked. The neighbours of a painted cell are
                    // therefore drawn too, as a margin of one cell.
                    for (cWarpNode* k : corners) {
                        k->render = 1;
                    }
                }
            }
        }
        // Every corner of a cell that will be drawn is evaluated here, so that the parallel rows only read nodes.
        for (int32_t r = 0; r + 1 < rows; ++r) {
            for (int32_t c = 0; c + 1 < columns; ++c) {
                cWarpNode* corners[4] = {&Node(c, r), &Node(c, r + 1), &Node(c + 1, r + 1), &Node(c + 1, r)};
                if (corners[0]->render || corners[1]->render || corners[2]->render || corners[3]->render) {
                    for (cWarpNode* k : corners) {
                        EvaluateNode(*k);
                    }
                }
            }
        }
    }
    dirty = false;
}

void cThinPlateWarp::RenderCell(cRGBABlock* destination, int32_t c, int32_t r, int32_t sampling) {
    const cWarpNode* corners[4] = {&Node(c, r), &Node(c, r + 1), &Node(c + 1, r + 1), &Node(c + 1, r)};
    if (!(corners[0]->render || corners[1]->render || corners[2]->render || corners[3]->render)) {
        return;
    }
    // The pixel source is created per call, so cells drawn in parallel do not share one. Sampling
    // 0 takes the nearest pixel, 2 is trilinear and any other value is bilinear.
    std::unique_ptr<nImage8::cPixelSourceRGBA> pixels;
    if (sampling == 0) {
        pixels = std::make_unique<nImage8::cPixelSourceRGBANearestPoint>(source);
    } else if (sampling == 2) {
        pixels = std::make_unique<nImage8::cPixelSourceRGBATrilinear>(source);
    } else {
        pixels = std::make_unique<nImage8::cPixelSourceRGBABilinear>(source);
    }
    cVector3 tex[4];
    cVector3 pos[4];
    for (int32_t i = 0; i < 4; ++i) {
        // The bent quadrilateral is the one read from the source; the area drawn in the
        // destination is the regular grid cell. Neighbouring cells therefore meet without gaps or
        // overlaps.
        tex[i] = {corners[i]->mapped.x, corners[i]->mapped.y, 0.0};
        pos[i] = {corners[i]->grid.x, corners[i]->grid.y, 0.0};
    }
    DrawTexturedQuad(tex[0], tex[1], tex[2], tex[3], pos[0], pos[1], pos[2], pos[3], pixels.get(), destination, 0, 0);
}

void cRenderMT::Run() {
    for (int32_t r = 0; r + 1 < mWarp->rows; ++r) {
        // The items of a row read this shared member, so it must be set before they start and must
        // not change until they are done.
        mCurrentRow = r;
        // The last cell has index columns - 2, since five columns of nodes enclose cells 0 to 3.
        RunParallel(0, mWarp->columns - 2);
    }
}

void cRenderMT::ProcessItem(int32_t index) {
    mWarp->RenderCell(mDestination, index, mCurrentRow, mSampling);
}

void RenderThinPlateWarp(cThinPlateWarp* warp, cRGBABlock* destination, int32_t sampling) {
    // Too few points for a spline, as with a tiny or empty picture: the source is copied without
    // warping, and neither the mask nor the sampling has an effect.
    if (warp->targetPoints.size() < 3) {
        CopyWhole(warp->source, destination);
        return;
    }
    destination->Clear();
    // Must run before the parallel drawing, which reads nodes without evaluating them.
    warp->Prepare();
    cRenderMT render(destination, warp, sampling);
    render.Run();
}

// --- the engine ---

cARAPDeformer::cARAPDeformer(const cRGBABlock* source, cRGBABlock* destination, int32_t edgeLength, double rigidity)
    : mSource(source), mDestination(destination), mIterations(rigidity * std::sqrt(rigidity)),
      mEdgeLength(std::max(edgeLength, 1)) {
    // The destination starts as a plain copy of the source, matching a mesh that has not moved
    // yet. Clearing first matters when the destination is the larger image.
    ClearImage(mDestination);
    CopyWhole(mSource, mDestination);
    // The warp reads the image's size at once, so the source must not be null here, although the
    // copying above would accept that.
    mWarp = new cThinPlateWarp(mSource, mEdgeLength);
    mWarp->ChooseControlPoints(mSource, mEdgeLength);
    BuildMesh();
}

// The source and destination images belong to the caller and are left alone.
cARAPDeformer::~cARAPDeformer() {
    FreeMesh();
    delete mWarp;
}

// The pins point to the vertices freed here and are not cleared, so a caller that frees or
// rebuilds the mesh also has to empty mPins, as Reset and Restore do.
void cARAPDeformer::FreeMesh() {
    for (cARAPFace* f : mFaces) {
        delete f;
    }
    for (cARAPVertex* v : mVertices) {
        FreeVertex(v);
    }
    mFaces.clear();
    mVertices.clear();
}

double cARAPDeformer::GetRigidity() const {
    // Undoes the power of 1.5 that the setter applies: 8 iterations give back a rigidity of 4.
    return std::pow(mIterations, 0.6666666666666666);
}

void cARAPDeformer::SetRigidity(double rigidity) {
    // Only the iteration count is stored. Rigidity 4 gives 4 * 2 = 8 rounds and rigidity 2 gives
    // 2.83, which the loop in Iterate rounds up to 3.
    mIterations = rigidity * std::sqrt(rigidity);
}

bool cARAPDeformer::IsPinned(const cARAPVertex* vertex) const {
    return std::find(mPins.begin(), mPins.end(), vertex) != mPins.end();
}

void cARAPDeformer::AddPin(cARAPVertex* vertex) {
    // Keeping the list free of duplicates lets RemovePin release a vertex by erasing a single
    // entry.
    if (!IsPinned(vertex)) {
        mPins.push_back(vertex);
    }
}

void cARAPDeformer::RemovePin(cARAPVertex* vertex) {
    const auto it = std::find(mPins.begin(), mPins.end(), vertex);
    if (it != mPins.end()) {
        mPins.erase(it);
    }
}

void cARAPDeformer::Solve(bool allowScale) {
    Iterate(allowScale);
    Render();
}

// Each round fits every face's rest shape to its current corners by a rotation, optionally with
// scale, and moves each free vertex to the mean of the places its faces want for it. More rounds
// spread a pinned or moved vertex's influence further and leave the faces stiffer.
void cARAPDeformer::Iterate(bool allowScale) {
    // The iterations run on flat copies of the positions and the faces' corner indices; the goals of an iteration
    // are summed per vertex in face order, which gives the same means as collecting them first.
    const size_t n = mVertices.size();
    std::vector<double> restX(n), restY(n), curX(n), curY(n), sumX(n), sumY(n);
    std::vector<int32_t> count(n);
    std::vector<uint8_t> movable(n, 1);
    std::vector<uint8_t> touched(n, 0);
    for (size_t i = 0; i < n; ++i) {
        restX[i] = mVertices[i]->rest.x;
        restY[i] = mVertices[i]->rest.y;
        curX[i] = mVertices[i]->current.x;
        curY[i] = mVertices[i]->current.y;
        mVertices[i]->goalCount = int32_t(i); // the vertex's index while the corners are looked up
    }
    for (const cARAPVertex* pin : mPins) {
        // Relies on the pins being vertices of the current mesh, because their goalCount holds an
        // index only after the loop above.
        movable[size_t(pin->goalCount)] = 0;
    }
    std::vector<int32_t> corners;
    std::vector<int32_t> starts;
    corners.reserve(mFaces.size() * 4);
    starts.reserve(mFaces.size() + 1);
    for (const cARAPFace* face : mFaces) {
        starts.push_back(int32_t(corners.size()));
        for (const cARAPVertex* v : face->corners) {
            corners.push_back(v->goalCount);
        }
    }
    // The closing entry lets face f take its corners from starts[f] up to starts[f + 1] without a
    // special case for the last face.
    starts.push_back(int32_t(corners.size()));
    std::vector<double> px, py;
    // The count is fractional, so a part of a round runs as a whole one, and at 0 nothing moves.
    for (int32_t r = 0; double(r) < mIterations; ++r) {
        std::fill(sumX.begin(), sumX.end(), 0.0);
        std::fill(sumY.begin(), sumY.end(), 0.0);
        std::fill(count.begin(), count.end(), 0);
        for (size_t f = 0; f + 1 < starts.size(); ++f) {
            const int32_t* c = corners.data() + starts[f];
            const size_t k = size_t(starts[f + 1] - starts[f]);
            double rx = 0, ry = 0, cx = 0, cy = 0;
            for (size_t j = 0; j < k; ++j) {
                rx += restX[size_t(c[j])];
                ry += restY[size_t(c[j])];
                cx += curX[size_t(c[j])];
                cy += curY[size_t(c[j])];
            }
            // 1 / 4 is exact, so the means of the grid's square faces are those of a division.
            const double inverseCount = 1.0 / double(k);
            rx *= inverseCount;
            ry *= inverseCount;
            cx *= inverseCount;
            cy *= inverseCount;
            double d = 0, x = 0, sr = 0, sc = 0;
            px.resize(k);
            py.resize(k);
            for (size_t j = 0; j < k; ++j) {
                const double pX = restX[size_t(c[j])] - rx, pY = restY[size_t(c[j])] - ry;
                const double qX = curX[size_t(c[j])] - cx, qY = curY[size_t(c[j])] - cy;
                px[j] = pX;
                py[j] = pY;
                // d sums the dot products and x the cross products of the centred corners, which
                // give the cosine and sine of the best common turn. For a rest corner (1, 0) now
                // at (0, 1) they are 0 and 1, so the goal becomes (0, 1).
                d += pX * qX + pY * qY;
                x += pX * qY - pY * qX;
                if (allowScale) {
                    sr += pX * pX + pY * pY;
                    sc += qX * qX + qY * qY;
                }
            }
            double a;
            if (!allowScale) {
                // Dividing by this length leaves a pure rotation, so a face's goals have exactly
                // its rest size.
                a = std::sqrt(d * d + x * x);
            } else {
                // t is the squared size of the current face relative to its rest shape. Between
                // the limits, dividing by sr keeps the current scale. Beyond them the divisor
                // grows faster and pulls the size back: a face at twice its size has t = 4, a = 2
                // * sr, and its goals come out at scale 1.
                const double t = sc / sr;
                if (t > kArapMaxScaleRatio) {
                    a = sc * 0.5;
                } else if (t >= kArapMinScaleRatio) {
                    a = sr;
                } else {
                    a = sc * kArapBelowMinFactor;
                }
            }
            // A face collapsed to a point, or with no dominant turn, gives no usable direction. It
            // adds no goals in this round, and its corners follow their other faces.
            if (a == 0.0 || !std::isfinite(a)) {
                continue;
            }
            const double inverseA = 1.0 / a;
            const double cosA = d * inverseA;
            const double sinA = x * inverseA;
            for (size_t j = 0; j < k; ++j) {
                const size_t v = size_t(c[j]);
                // A goal is the turned rest offset placed about the current centre, so fitting a
                // face turns and sizes it without shifting its mean.
                sumX[v] += cx + cosA * px[j] - sinA * py[j];
                sumY[v] += cy + sinA * px[j] + cosA * py[j];
                ++count[v];
            }
        }
        // Positions change only after all the faces have been fitted, so the result of a round
        // does not depend on which face came first. Pinned vertices still pull on their faces but
        // stay put themselves.
        for (size_t i = 0; i < n; ++i) {
            if (movable[i] != 0 && count[i] > 0) {
                curX[i] = sumX[i] / count[i];
                curY[i] = sumY[i] / count[i];
                touched[i] = 1;
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        cARAPVertex* v = mVertices[i];
        // Vertices that no round moved keep their exact position, which covers the pins and the
        // case of zero iterations.
        if (touched[i] != 0) {
            v->current = {curX[i], curY[i], 0.0};
        }
        v->goalSum = {sumX[i], sumY[i], 0.0};
        // Replaces the index kept here during the setup by the number of goals from the last
        // round.
        v->goalCount = count[i];
    }
}

// Draws the mesh anew from the source, not from the previous destination, so repeated solves do
// not blur the picture further.
void cARAPDeformer::Render() {
    ClearImage(mDestination);
    if (mSource == nullptr || mDestination == nullptr) {
        return;
    }
    nImage8::cPixelSourceRGBABilinear pixels(mSource);
    for (const cARAPFace* face : mFaces) {
        // Each face is drawn as a fan of triangles about its mean, four for a square cell. The
        // centre makes a bent quadrilateral bend evenly instead of folding along one diagonal.
        const cVector3 s = MeanOf(face, &cARAPVertex::source);
        const cVector3 m = MeanOf(face, &cARAPVertex::current);
        const size_t n = face->corners.size();
        for (size_t j = 0; j < n; ++j) {
            const cARAPVertex* a = face->corners[j];
            const cARAPVertex* b = face->corners[(j + 1) % n];
            DrawTexturedTriangle(a->source, b->source, s, a->current, b->current, m, &pixels, mDestination, 0, 0);
        }
    }
}

// Scales the rest and the current shape, each about the centre of its own bounding box; x from 10
// to 30 with k = 2 becomes 0 to 40. The source positions stay, because they say where the pixels
// are read.
void cARAPDeformer::ScaleShapes(double k) {
    auto scale = [k](std::vector<cARAPVertex*>& vertices, cVector3 cARAPVertex::*member) {
        double minX = 1e10, minY = 1e10, maxX = 0, maxY = 0;
        for (const cARAPVertex* v : vertices) {
            minX = std::min(minX, (v->*member).x);
            minY = std::min(minY, (v->*member).y);
            maxX = std::max(maxX, (v->*member).x);
            maxY = std::max(maxY, (v->*member).y);
        }
        const double cx = (minX + maxX) * 0.5;
        const double cy = (minY + maxY) * 0.5;
        for (cARAPVertex* v : vertices) {
            (v->*member).x = cx + ((v->*member).x - cx) * k;
            (v->*member).y = cy + ((v->*member).y - cy) * k;
        }
    };
    scale(mVertices, &cARAPVertex::rest);
    scale(mVertices, &cARAPVertex::current);
}

void cARAPDeformer::SetScaleFactor(double factor) {
    // The factor is absolute, so the earlier one is undone first: going from 2 to 3 scales by 0.5
    // and then by 3.
    ScaleShapes(1.0 / mScaleFactor);
    // The lower limit keeps the next call's division by mScaleFactor finite and the shapes from
    // collapsing to a point.
    if (factor < 0.001) {
        factor = 0.001;
    }
    ScaleShapes(factor);
    mScaleFactor = factor;
    // Stored matches were made at the old scale and would drag the next average towards it.
    mHistory.clear();
    Render();
}

void cARAPDeformer::Register(const cRGBABlock* target, bool allowScale) {
    if (mVertices.empty() || target == nullptr || mDestination == nullptr) {
        return;
    }
    // The current positions as x, y pairs, given to the matcher and read back from the same array
    // afterwards as the matched places.
    std::vector<double> coordinates;
    coordinates.reserve(mVertices.size() * 2);
    for (const cARAPVertex* v : mVertices) {
        coordinates.push_back(v->current.x);
        coordinates.push_back(v->current.y);
    }
    const int32_t block = int32_t(double(mEdgeLength) * mScaleFactor);
    // The search radius is half a scaled cell, kept within 1 to 10: cells of 30 at scale 1 give
    // 15, cut to 10, while cells of 1 give 0, raised to 1.
    int32_t radius = int32_t(double(mEdgeLength) * mScaleFactor * 0.5);
    if (radius <= 0) {
        radius = 1;
    } else if (radius > 10) {
        radius = 10;
    }
    cBlockMatchPoints points;
    points.count = int32_t(mVertices.size());
    points.capacity = points.count;
    points.points = coordinates.data();
    {
        nImage8::cBlockMatching matching(mDestination, target, &points, std::max(block, 1), radius);
        matching.Run();
    }
    std::vector<cWarpPoint> matched(mVertices.size());
    for (size_t i = 0; i < matched.size(); ++i) {
        matched[i] = {coordinates[2 * i], coordinates[2 * i + 1]};
    }
    // Entries are matched to vertices by index, so a history from a mesh of another size has to
    // go.
    if (!mHistory.empty() && mHistory.front().size() != mVertices.size()) {
        mHistory.clear();
    }
    std::vector<cWarpPoint> points2 = matched;
    // Averaging steadies the match against jitter from one call to the next. With 10 and 12 stored
    // and 14 matched, the vertex goes to 36 / 3 = 12.
    if (!mHistory.empty()) {
        const double k = double(mHistory.size());
        for (size_t i = 0; i < points2.size(); ++i) {
            double sx = matched[i].x;
            double sy = matched[i].y;
            for (const std::vector<cWarpPoint>& stored : mHistory) {
                sx += stored[i].x;
                sy += stored[i].y;
            }
            points2[i] = {sx / (k + 1.0), sy / (k + 1.0)};
        }
        // The oldest set leaves only after it has entered the mean, making room for the one stored
        // next.
        if (int32_t(mHistory.size()) == kArapHistoryDepth) {
            mHistory.erase(mHistory.begin());
        }
    }
    // The raw match is stored and not the average, so the smoothing does not feed on its own
    // results.
    mHistory.push_back(matched);
    for (size_t i = 0; i < mVertices.size(); ++i) {
        if (!IsPinned(mVertices[i])) {
            mVertices[i]->current.x = points2[i].x;
            mVertices[i]->current.y = points2[i].y;
        }
    }
    // Matching moves every vertex on its own; solving makes the faces near rigid again and redraws
    // the destination.
    Solve(allowScale);
}

void cARAPDeformer::AlignCentres(const cRGBABlock* image) {
    // The two centroids are comparable only in images of equal size, so anything else leaves the
    // mesh as it is.
    if (image == nullptr || mDestination == nullptr || image->Width() != mDestination->Width() ||
        image->Height() != mDestination->Height() || image->Height() <= 0) {
        return;
    }
    auto centroid = [](const cRGBABlock* b, double& x, double& y) {
        double sx = 0, sy = 0;
        int64_t n = 0;
        for (int32_t row = 0; row < b->Height(); ++row) {
            const cRGBAPixel* p = b->Row(row);
            for (int32_t col = 0; col < b->Width(); ++col) {
                if (IsPainted(p[col])) {
                    sx += col;
                    sy += row;
                    ++n;
                }
            }
        }
        // An image without paint has no centre, and reporting this avoids a division by zero; the
        // caller then moves nothing.
        if (n == 0) {
            return false;
        }
        x = sx / double(n);
        y = sy / double(n);
        return true;
    };
    double dx = 0, dy = 0, ix = 0, iy = 0;
    if (!centroid(mDestination, dx, dy) || !centroid(image, ix, iy)) {
        return;
    }
    // The shift applies to the pinned vertices as well, so the whole shape moves without being
    // deformed.
    for (cARAPVertex* v : mVertices) {
        v->current.x += ix - dx;
        v->current.y += iy - dy;
    }
    Render();
}

void cARAPDeformer::Reset() {
    ClearImage(mDestination);
    CopyWhole(mSource, mDestination);
    BuildMesh();
    mScaleFactor = 1.0;
    // The old vertices were freed by BuildMesh, so the pins would point to deleted memory.
    // Rigidity and cell size are kept.
    mPins.clear();
}

// Applies the mesh's deformation to another image: control points on the source's outline are
// carried along with their cells, and the spline through them fills in everything between.
void cARAPDeformer::WarpImage(const cRGBABlock* image, const cMask8Block* mask, cRGBABlock* destination,
                              int32_t sampling) {
    // Works on a copy that starts with the previous targets, so a point that no face maps keeps
    // its last place.
    std::vector<cWarpPoint> targets = mWarp->targetPoints;
    for (const cARAPFace* face : mFaces) {
        double minX = 2147483647.0, minY = 2147483647.0, maxX = 0, maxY = 0;
        for (const cARAPVertex* v : face->corners) {
            minX = std::min(minX, v->source.x);
            minY = std::min(minY, v->source.y);
            maxX = std::max(maxX, v->source.x);
            maxY = std::max(maxY, v->source.y);
        }
        const cVector3 s = MeanOf(face, &cARAPVertex::source);
        const cVector3 m = MeanOf(face, &cARAPVertex::current);
        const size_t n = face->corners.size();
        for (size_t i = 0; i < mWarp->sourcePoints.size(); ++i) {
            const cWarpPoint& p = mWarp->sourcePoints[i];
            // A quick test before the triangles. The half-open range gives a point on the border
            // between two cells to just one of them.
            if (!(p.x >= minX && p.x < maxX && p.y >= minY && p.y < maxY)) {
                continue;
            }
            // The same fan of triangles as in Render, so the control points travel exactly as the
            // drawn picture does.
            for (size_t k = 0; k < n; ++k) {
                const cARAPVertex* a = face->corners[k];
                const cARAPVertex* b = face->corners[(k + 1) % n];
                cPoint2D out;
                if (MapThroughTriangle(cPoint2D(p.x, p.y), cPoint2D(a->source.x, a->source.y),
                                       cPoint2D(b->source.x, b->source.y), cPoint2D(s.x, s.y),
                                       cPoint2D(a->current.x, a->current.y), cPoint2D(b->current.x, b->current.y),
                                       cPoint2D(m.x, m.y), out)) {
                    targets[i] = {out.x, out.y};
                    break;
                }
            }
        }
    }
    mWarp->targetPoints = targets;
    // Without this flag the nodes would keep positions evaluated for the earlier targets.
    mWarp->dirty = true;
    // The node grid is not rebuilt and still has the size of the image given to the constructor,
    // so a destination reaching beyond that grid stays clear there.
    mWarp->source = image;
    mWarp->mask = mask;
    RenderThinPlateWarp(mWarp, destination, sampling);
}

// --- the mesh ---

void cARAPDeformer::BuildMesh() {
    // The order matters: cuts can be found only on edges, and edges need the faces. Splitting
    // changes which vertices the faces share, so the edges are then built again, this time without
    // looking for cuts.
    FreeMesh();
    BuildGrid();
    BuildEdges(true);
    SplitCutVertices();
    BuildEdges(false);
}

void cARAPDeformer::BuildGrid() {
    if (mSource == nullptr) {
        return;
    }
    const int32_t e = mEdgeLength;
    const int32_t w = mSource->Width();
    const int32_t h = mSource->Height();
    const int32_t n = w / e;
    const int32_t m = h / e;
    const int32_t slotColumns = n + 2;
    // Cells run from 0 to n, so their corners reach column n + 1 and need n + 2 slots. A width of
    // 100 with cells of 30 has n = 3, cells 0 to 3 and corner columns 0 to 4.
    std::vector<cARAPVertex*> slots(size_t(n + 2) * size_t(m + 2), nullptr);
    for (int32_t i = 0; i <= m; ++i) {
        for (int32_t j = 0; j <= n; ++j) {
            // The last cell is usually cut off by the image's edge. When the size is an exact
            // multiple, that cell holds no pixels, is found unpainted and gets no face.
            const int32_t x1 = std::min((j + 1) * e, w);
            const int32_t y1 = std::min((i + 1) * e, h);
            bool painted = false;
            for (int32_t y = i * e; y < y1 && !painted; ++y) {
                const cRGBAPixel* row = mSource->Row(y);
                for (int32_t x = j * e; x < x1; ++x) {
                    if (IsPainted(row[x])) {
                        painted = true;
                        break;
                    }
                }
            }
            if (!painted) {
                continue;
            }
            const int32_t cornerColumns[4] = {j, j + 1, j + 1, j};
            const int32_t cornerRows[4] = {i, i, i + 1, i + 1};
            auto* face = new cARAPFace();
            for (int32_t k = 0; k < 4; ++k) {
                // Cells that meet at a corner find the same slot, so they share one vertex; that
                // sharing is what holds the mesh together.
                cARAPVertex*& slot = slots[size_t(cornerRows[k]) * size_t(slotColumns) + size_t(cornerColumns[k])];
                if (slot == nullptr) {
                    slot = new cARAPVertex();
                    // Corners lie on the full grid and may be outside the image, which keeps the
                    // cells square.
                    const cVector3 p{double(cornerColumns[k]) * e, double(cornerRows[k]) * e, 0.0};
                    slot->source = slot->rest = slot->current = p;
                    mVertices.push_back(slot);
                }
                face->corners.push_back(slot);
            }
            mFaces.push_back(face);
            for (cARAPVertex* v : face->corners) {
                // The list back from vertex to faces is what BuildEdges and the splitting use to
                // find neighbours.
                v->faces.push_back(face);
            }
        }
    }
}

void cARAPDeformer::BuildEdges(bool checkCuts) {
    for (cARAPVertex* v : mVertices) {
        for (cARAPEdge* e : v->edges) {
            delete e;
        }
        v->edges.clear();
    }
    for (cARAPFace* f : mFaces) {
        const int32_t n = int32_t(f->corners.size());
        for (int32_t p = 0; p < n; ++p) {
            const int32_t q = (p + 1) % n;
            cARAPVertex* s = f->corners[size_t(p)];
            cARAPVertex* t = f->corners[size_t(q)];
            cARAPFace* g = nullptr;
            // The neighbour across a side is another face that holds both of its ends.
            for (cARAPFace* candidate : s->faces) {
                if (candidate != f && std::find(t->faces.begin(), t->faces.end(), candidate) != t->faces.end()) {
                    g = candidate;
                    break;
                }
            }
            if (g != nullptr) {
                // Only the start vertex gets a record here. The neighbour runs along the same side
                // in the opposite direction, so its own turn gives the other end its record.
                auto* edge = new cARAPEdge{f, g, p, q, PositionIn(g->corners, s), PositionIn(g->corners, t), false};
                edge->cut = checkCuts && IsCutEdge(edge);
                s->edges.push_back(edge);
            } else {
                // No other face will visit a side on the outline, so both ends get their records
                // now. The one for t has no face, only a neighbour, which tells SplitVertexFan
                // where a fan ends.
                s->edges.push_back(new cARAPEdge{f, nullptr, p, q, -1, -1, false});
                t->edges.push_back(new cARAPEdge{nullptr, f, -1, -1, q, p, false});
            }
        }
    }
}

bool cARAPDeformer::IsCutEdge(const cARAPEdge* edge) const {
    if (edge->face == nullptr || mSource == nullptr) {
        return false;
    }
    // An edge is cut when no painted pixel touches the segment between its ends, that is, when the
    // picture does not cross from one cell to the other there.
    const cVector3& a = edge->face->corners[size_t(edge->start)]->source;
    const cVector3& b = edge->face->corners[size_t(edge->end)]->source;
    const int32_t w = mSource->Width();
    const int32_t h = mSource->Height();
    const int32_t x0 = std::clamp(int32_t(std::min(a.x, b.x)), 0, w - 1);
    const int32_t x1 = std::clamp(int32_t(std::max(a.x, b.x)), 0, w - 1);
    const int32_t y0 = std::clamp(int32_t(std::min(a.y, b.y)), 0, h - 1);
    const int32_t y1 = std::clamp(int32_t(std::max(a.y, b.y)), 0, h - 1);
    const cPoint2D pa(a.x, a.y);
    const cPoint2D pb(b.x, b.y);
    for (int32_t y = y0; y <= y1; ++y) {
        const cRGBAPixel* row = mSource->Row(y);
        for (int32_t x = x0; x <= x1; ++x) {
            // Pixels are treated as unit squares, so paint that merely touches the line already
            // holds the cells together.
            if (IsPainted(row[x]) && SegmentTouchesRect(pa, pb, cRect2D{double(x), double(y), 1.0, 1.0})) {
                return false;
            }
        }
    }
    return true;
}

void cARAPDeformer::SplitCutVertices() {
    // The list grows while the loop runs, so the size is read again each time. Vertices added by a
    // split have no edge records yet and pass through unchanged.
    for (size_t i = 0; i < mVertices.size(); ++i) {
        cARAPVertex* v = mVertices[i];
        if (v->faces.size() <= 1) {
            continue;
        }
        // Equal numbers of faces and edges mean that the faces close a ring around the vertex. A
        // ring opened at one cut still hangs together, so it takes two cuts to separate it; in an
        // open fan one is enough.
        const size_t f = v->faces.size();
        const size_t e = v->edges.size();
        int32_t c = 0;
        for (const cARAPEdge* edge : v->edges) {
            if (edge->cut && ++c == 2) {
                break;
            }
        }
        const std::vector<cARAPEdge*> edges = v->edges;
        for (cARAPEdge* edge : edges) {
            if (edge->cut && !(e == f && c < 2)) {
                SplitVertexFan(edge);
                // One call handles all the cuts around the vertex, so the remaining edges need no
                // turn of their own.
                break;
            }
        }
    }
}

// Walks around the vertex from face to face, collecting the faces between one cut and the next,
// and then gives each group after the first its own copy of the vertex. The walk must start on a
// cut edge, so that its first group begins at a real border.
void cARAPDeformer::SplitVertexFan(cARAPEdge* e0) {
    if (e0->face == nullptr) {
        return;
    }
    cARAPVertex* v = e0->face->corners[size_t(e0->start)];
    using tCorner = std::pair<cARAPFace*, int32_t>;
    std::vector<std::vector<tCorner>> groups;
    std::vector<tCorner> current;
    auto close = [&]() {
        groups.push_back(current);
        current.clear();
    };
    auto findEdge = [v](auto match) -> cARAPEdge* {
        for (cARAPEdge* candidate : v->edges) {
            if (match(candidate)) {
                return candidate;
            }
        }
        return nullptr;
    };
    bool closed = false;
    cARAPEdge* e = e0;
    while (e->face != nullptr) {
        cARAPFace* face = e->face;
        // Having entered a face by e, the walk leaves through the record that has this face on its
        // other side.
        cARAPEdge* next = findEdge([face](const cARAPEdge* c) { return c->neighbour == face; });
        if (next == nullptr) {
            break;
        }
        // The face is stored with the position of v among its corners, which is where the copy is
        // put in later.
        current.push_back({face, e->start});
        if (next->cut) {
            close();
        }
        // Back at the start the ring is complete. That edge is itself cut, so the last group has
        // just been closed.
        if (next == e0) {
            closed = true;
            break;
        }
        e = next;
    }
    if (!current.empty()) {
        close();
    }
    // The walk ran into the outline. The faces on the other side of the starting edge have not
    // been seen yet, so it goes back to that edge and on in the other direction, with the roles of
    // face and neighbour exchanged.
    if (!closed) {
        e = e0;
        while (e->neighbour != nullptr) {
            cARAPFace* face = e->neighbour;
            cARAPEdge* next = findEdge([face](const cARAPEdge* c) { return c->face == face; });
            if (next == nullptr) {
                break;
            }
            current.push_back({face, e->neighbourStart});
            if (next->cut) {
                close();
            }
            if (next == e0) {
                break;
            }
            e = next;
        }
        if (!current.empty()) {
            close();
        }
    }
    // All the faces still hang together, so there is nothing to separate.
    if (groups.size() < 2) {
        return;
    }
    // The first group keeps the original vertex. The copies take the same three positions, so the
    // split is invisible until a solve moves the parts differently.
    for (size_t g = 1; g < groups.size(); ++g) {
        auto* w = new cARAPVertex();
        w->source = v->source;
        w->rest = v->rest;
        w->current = v->current;
        for (const auto& [face, position] : groups[g]) {
            // Each face must be listed by just the vertex it now uses, because the second
            // BuildEdges finds neighbours through these lists.
            const auto it = std::find(v->faces.begin(), v->faces.end(), face);
            if (it != v->faces.end()) {
                v->faces.erase(it);
            }
            w->faces.push_back(face);
            if (position >= 0 && size_t(position) < face->corners.size()) {
                face->corners[size_t(position)] = w;
            }
        }
        mVertices.push_back(w);
    }
}

// --- snapshots ---

void cARAPDeformer::Restore(const cARAPData2* snapshot) {
    if (snapshot == nullptr) {
        return;
    }
    // The pins refer to the old vertices and have to go together with them.
    FreeMesh();
    mPins.clear();
    // Settings from a damaged record are brought into the ranges the tools use.
    const double rigidity = std::isfinite(snapshot->Rigidity) ? std::clamp(snapshot->Rigidity, 0.0, 100.0) : 100.0;
    mIterations = rigidity * std::sqrt(rigidity);
    mEdgeLength = std::clamp(snapshot->EdgeLength, 1, 10000);
    mScaleFactor = std::isfinite(snapshot->ScaleFactor) ? std::clamp(snapshot->ScaleFactor, 0.001, 1000.0) : 1.0;
    const size_t count = snapshot->sourcePositions.size();
    for (size_t k = 0; k < count; ++k) {
        auto* v = new cARAPVertex();
        v->source = snapshot->sourcePositions[k];
        // A short list falls back step by step: a missing rest position takes the source's, and a
        // missing current one takes the rest position.
        v->rest = k < snapshot->restPositions.size() ? snapshot->restPositions[k] : v->source;
        v->current = k < snapshot->currentPositions.size() ? snapshot->currentPositions[k] : v->rest;
        mVertices.push_back(v);
    }
    // Indices that name no vertex are left out: a damaged record never reaches past the list.
    for (const std::vector<int32_t>& indices : snapshot->faces) {
        auto* face = new cARAPFace();
        for (int32_t index : indices) {
            if (index >= 0 && size_t(index) < count) {
                face->corners.push_back(mVertices[size_t(index)]);
            }
        }
        // A face without corners would make MeanOf divide by zero when it is drawn.
        if (face->corners.empty()) {
            delete face;
            continue;
        }
        mFaces.push_back(face);
        for (cARAPVertex* v : face->corners) {
            v->faces.push_back(face);
        }
    }
    for (int32_t index : snapshot->pins) {
        if (index >= 0 && size_t(index) < count) {
            // Going through AddPin drops an index that the record names twice.
            AddPin(mVertices[size_t(index)]);
        }
    }
    // The mesh is drawn but not solved, so the stored pose appears exactly as it was saved. Edge
    // records are not rebuilt, since solving and drawing work without them.
    Render();
}

cARAPData2::cARAPData2() {
    faces.reserve(16);
    pins.reserve(16);
}

int32_t cARAPData2::Kind() const {
    return kKind;
}

void cARAPData2::WriteData(cTagFile& tagFile) {
    Write(tagFile);
}

int32_t cARAPData2::ReadData(cTagFile& tagFile) {
    const int32_t result = Read(tagFile);
    // An absent record is not an error for the caller; the members then keep the values they had.
    return result == kArapPeek ? 0 : result;
}

int32_t cARAPData2::Write(cTagFile& tagFile) {
    tagFile.BeginChunk(kArapContainerChunk);
    {
        // The settings are kept as text under names, and Read looks them up by the same spelling.
        cStringMap settings;
        settings.Set(cWString(u"Rigidity"), cWString::Format(u"%lf", Rigidity));
        settings.Set(cWString(u"EdgeLength"), cWString::Format(u"%d", EdgeLength));
        settings.Set(cWString(u"ScaleFactor"), cWString::Format(u"%lf", ScaleFactor));
        tagFile.BeginChunk(kArapSettingsChunk);
        settings.Write(tagFile);
        tagFile.EndChunk();
    }
    WritePositions(tagFile, kArapSourceChunk, sourcePositions);
    WritePositions(tagFile, kArapRestChunk, restPositions);
    WritePositions(tagFile, kArapCurrentChunk, currentPositions);
    tagFile.BeginChunk(kArapFacesChunk);
    tagFile.WriteUInt32(uint32_t(faces.size()));
    // Each face has its own count before its indices, so faces with other than four corners can be
    // stored as well.
    for (const std::vector<int32_t>& face : faces) {
        tagFile.WriteUInt32(uint32_t(face.size()));
        for (int32_t index : face) {
            tagFile.WriteUInt32(uint32_t(index));
        }
    }
    tagFile.EndChunk();
    tagFile.BeginChunk(kArapPinsChunk);
    tagFile.WriteUInt32(uint32_t(pins.size()));
    for (int32_t index : pins) {
        tagFile.WriteUInt32(uint32_t(index));
    }
    tagFile.EndChunk();
    return tagFile.EndChunk();
}

int32_t cARAPData2::Read(cTagFile& tagFile) {
    cGUID kind;
    uint64_t length = 0;
    if (!tagFile.EnterChunk(kind, length)) {
        return kArapPeek;
    }
    int32_t result = 0;
    // A chunk of another kind is left again without reading its contents, and the result is 0.
    if (kind == kArapContainerChunk) {
        cGUID child;
        uint64_t childLength = 0;
        // The children are recognised by id, so their order does not matter and unknown ones are
        // passed over. The first failure ends the loop, while values read before it remain in the
        // members.
        while (result == 0 && tagFile.EnterChunk(child, childLength)) {
            if (child == kArapSettingsChunk) {
                const cStringMap settings(tagFile);
                Rigidity = double(std::strtol(cNarrowText(settings.Get(cWString(u"Rigidity"))).Data(), nullptr, 10));
                EdgeLength = settings.Get(cWString(u"EdgeLength")).ToInt();
                ScaleFactor = settings.Get(cWString(u"ScaleFactor")).ToDouble();
            } else if (child == kArapSourceChunk) {
                result = ReadPositions(tagFile, childLength, sourcePositions);
            } else if (child == kArapRestChunk) {
                result = ReadPositions(tagFile, childLength, restPositions);
            } else if (child == kArapCurrentChunk) {
                result = ReadPositions(tagFile, childLength, currentPositions);
            } else if (child == kArapFacesChunk) {
                faces.clear();
                uint64_t left = childLength;
                uint32_t count = 0;
                // Each face needs at least the 4 bytes of its own count, which bounds how many the
                // chunk can hold.
                if (left < 4 || tagFile.ReadUInt32(count) != 0 || !CountFits(left - 4, count, 4)) {
                    result = FourCC("read");
                } else {
                    left -= 4;
                    for (uint32_t i = 0; i < count && result == 0; ++i) {
                        std::vector<int32_t> face;
                        // The same budget runs through all the faces, so a face whose count
                        // exceeds what the earlier ones left is refused.
                        result = ReadIndices(tagFile, left, face);
                        faces.push_back(std::move(face));
                    }
                }
            } else if (child == kArapPinsChunk) {
                pins.clear();
                uint64_t left = childLength;
                result = ReadIndices(tagFile, left, pins);
            }
            // Runs after a failed child too, so that each entered chunk is left again before the
            // container is closed.
            tagFile.EndChunk();
        }
    }
    tagFile.EndChunk();
    return result;
}

// A strict check that leaves the data unchanged: the three position lists must be equally long and
// each index must name a vertex. Restore is more tolerant and skips what does not fit.
bool cARAPData2::IsConsistent() const {
    const size_t n = sourcePositions.size();
    if (restPositions.size() != n || currentPositions.size() != n) {
        return false;
    }
    for (const std::vector<int32_t>& face : faces) {
        for (int32_t index : face) {
            if (index < 0 || size_t(index) >= n) {
                return false;
            }
        }
    }
    for (int32_t index : pins) {
        if (index < 0 || size_t(index) >= n) {
            return false;
        }
    }
    return true;
}

cARAPData2* CreateARAPData(const cARAPDeformer* engine, const cWString& name) {
    // The caller takes ownership of the new object.
    auto* data = new cARAPData2();
    data->SetName(name);
    // Each vertex's index, found once: the faces and pins name their vertices by it.
    std::unordered_map<const cARAPVertex*, int32_t> indexOf;
    indexOf.reserve(engine->mVertices.size());
    for (const cARAPVertex* v : engine->mVertices) {
        // The size before the push is the index the vertex is about to get, so the map and the
        // three position lists stay in step.
        indexOf.emplace(v, int32_t(data->sourcePositions.size()));
        data->sourcePositions.push_back(v->source);
        data->restPositions.push_back(v->rest);
        data->currentPositions.push_back(v->current);
    }
    const auto index = [&indexOf](const cARAPVertex* v) {
        const auto it = indexOf.find(v);
        return it == indexOf.end() ? -1 : it->second;
    };
    for (const cARAPFace* face : engine->mFaces) {
        std::vector<int32_t> indices;
        for (const cARAPVertex* v : face->corners) {
            if (const int32_t i = index(v); i >= 0) {
                indices.push_back(i);
            }
        }
        data->faces.push_back(std::move(indices));
    }
    for (const cARAPVertex* v : engine->mPins) {
        if (const int32_t i = index(v); i >= 0) {
            data->pins.push_back(i);
        }
    }
    // The rigidity is stored rather than the iteration count, because Restore applies the power of
    // 1.5 again.
    data->Rigidity = engine->GetRigidity();
    data->EdgeLength = engine->mEdgeLength;
    data->ScaleFactor = engine->mScaleFactor;
    return data;
}

} // namespace nInkweave
