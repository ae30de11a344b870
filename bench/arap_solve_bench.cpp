// One drag step of the as-rigid-as-possible deformation grid beside the same step done with Eigen's sparse Cholesky
// factorisation (Eigen::SimplicialLDLT), on the same 2,025-vertex mesh (44 x 44 cells of 16 pixels over a fully
// painted 704 x 704 drawing), the same two pins and the same pointer step.
//
// Why the pair is fair: both minimise the same energy, the sum over cells of the squared distances of the corners
// from the cell's rest shape turned onto them about their centroid, and both run the same number of rounds (the
// grid's iterations at the tools' default rigidity 25: 125; at the largest rigidity 100: 1000), each round the same
// local step (every cell's best rotation from the same formula). They differ only in the global step that follows:
// ours moves each free vertex to the mean of its cells' goals (one pass over the cells), the peer solves the whole
// linear system exactly by back-substitution through a factorisation made once before the timing, as a drag with
// unchanged pins allows. The rows with render 1 end both steps with the same rendering of the drawing through the
// moved mesh (our rasteriser for both), so that the figure is what a drag step costs the user; the rows with render 0
// time the solve alone. The counter "vs_eigen" is Eigen's time
// over ours (above 1: we are faster); "energy_ours" and "energy_eigen" are the energies each reaches, since the
// exact global step converges further per round. Single thread.
#include <benchmark/benchmark.h>

#include <Eigen/Sparse>
#include <Eigen/SparseCholesky>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "bench/internal/smoke_run.h"
#include "image/rgba_block.h"
#include "tools/deform/arap_deformer.h"

namespace {

using nInkweave::cARAPDeformer;
using nInkweave::cARAPVertex;

constexpr int32_t kArapCells = 44;
constexpr int32_t kArapEdge = 16;
constexpr int32_t kArapSide = kArapCells * kArapEdge;

std::unique_ptr<cRGBABlock> PaintedSheet() {
    auto image = std::make_unique<cRGBABlock>(kArapSide, kArapSide);
    for (int32_t y = 0; y < kArapSide; ++y)
        for (int32_t x = 0; x < kArapSide; ++x)
            image->At(x, y) = {uint8_t(x), uint8_t(y), uint8_t(x ^ y), 255};
    return image;
}

int32_t IndexAt(const cARAPDeformer& engine, double x, double y) {
    for (size_t i = 0; i < engine.mVertices.size(); ++i)
        if (engine.mVertices[i]->source.x == x && engine.mVertices[i]->source.y == y)
            return int32_t(i);
    return -1;
}

// The energy both sides minimise.
double ArapEnergy(const cARAPDeformer& engine) {
    double energy = 0;
    for (const auto* face : engine.mFaces) {
        double rx = 0, ry = 0, cx = 0, cy = 0;
        for (const cARAPVertex* v : face->corners)
            rx += v->rest.x, ry += v->rest.y, cx += v->current.x, cy += v->current.y;
        const double n = double(face->corners.size());
        rx /= n, ry /= n, cx /= n, cy /= n;
        double d = 0, c = 0;
        for (const cARAPVertex* v : face->corners) {
            const double px = v->rest.x - rx, py = v->rest.y - ry, qx = v->current.x - cx, qy = v->current.y - cy;
            d += px * qx + py * qy;
            c += px * qy - py * qx;
        }
        const double a = std::sqrt(d * d + c * c);
        if (a == 0)
            continue;
        for (const cARAPVertex* v : face->corners) {
            const double px = v->rest.x - rx, py = v->rest.y - ry;
            const double gx = cx + (d / a) * px - (c / a) * py, gy = cy + (c / a) * px + (d / a) * py;
            energy += (gx - v->current.x) * (gx - v->current.x) + (gy - v->current.y) * (gy - v->current.y);
        }
    }
    return energy;
}

// The local/global solver with an exact global step: the cells' centring operators summed into one Laplacian, the
// pinned vertices moved to the right-hand side, the free block factorised once.
class cEigenArap {
public:
    cEigenArap(const cARAPDeformer& engine, const std::vector<int32_t>& pins) : mEngine(engine) {
        const int32_t n = int32_t(engine.mVertices.size());
        mFree.assign(size_t(n), -1);
        std::vector<uint8_t> pinned(size_t(n), 0);
        for (int32_t p : pins)
            pinned[size_t(p)] = 1;
        int32_t freeCount = 0;
        for (int32_t i = 0; i < n; ++i)
            if (pinned[size_t(i)] == 0)
                mFree[size_t(i)] = freeCount++;
        for (const auto* face : engine.mFaces) {
            std::vector<int32_t> corners;
            for (const cARAPVertex* v : face->corners)
                corners.push_back(IndexOf(v));
            mCorners.push_back(corners);
        }
        std::vector<Eigen::Triplet<double>> entries;
        for (const std::vector<int32_t>& corners : mCorners) {
            const double k = 1.0 / double(corners.size());
            for (int32_t a : corners)
                for (int32_t b : corners) {
                    const double value = (a == b ? 1.0 : 0.0) - k;
                    if (mFree[size_t(a)] >= 0 && mFree[size_t(b)] >= 0)
                        entries.emplace_back(mFree[size_t(a)], mFree[size_t(b)], value);
                    else if (mFree[size_t(a)] >= 0)
                        mCoupling.push_back({mFree[size_t(a)], b, value});
                }
        }
        Eigen::SparseMatrix<double> laplacian(freeCount, freeCount);
        laplacian.setFromTriplets(entries.begin(), entries.end());
        mSolver.compute(laplacian);
        mRightX.resize(freeCount);
        mRightY.resize(freeCount);
    }

    // The rounds of one drag step on the engine's current positions, then (when asked) its rendering.
    void Step(cARAPDeformer& engine, int32_t rounds, bool render = true) {
        for (int32_t r = 0; r < rounds; ++r) {
            mRightX.setZero();
            mRightY.setZero();
            for (const std::vector<int32_t>& corners : mCorners) {
                double rx = 0, ry = 0, cx = 0, cy = 0;
                for (int32_t i : corners) {
                    const cARAPVertex* v = engine.mVertices[size_t(i)];
                    rx += v->rest.x, ry += v->rest.y, cx += v->current.x, cy += v->current.y;
                }
                const double n = double(corners.size());
                rx /= n, ry /= n, cx /= n, cy /= n;
                double d = 0, c = 0;
                for (int32_t i : corners) {
                    const cARAPVertex* v = engine.mVertices[size_t(i)];
                    const double px = v->rest.x - rx, py = v->rest.y - ry;
                    const double qx = v->current.x - cx, qy = v->current.y - cy;
                    d += px * qx + py * qy;
                    c += px * qy - py * qx;
                }
                const double a = std::sqrt(d * d + c * c);
                if (a == 0)
                    continue;
                for (int32_t i : corners) {
                    const int32_t row = mFree[size_t(i)];
                    if (row < 0)
                        continue;
                    const cARAPVertex* v = engine.mVertices[size_t(i)];
                    const double px = v->rest.x - rx, py = v->rest.y - ry;
                    mRightX[row] += (d / a) * px - (c / a) * py;
                    mRightY[row] += (c / a) * px + (d / a) * py;
                }
            }
            for (const cCoupling& k : mCoupling) {
                const cARAPVertex* pin = engine.mVertices[size_t(k.pinned)];
                mRightX[k.row] -= k.value * pin->current.x;
                mRightY[k.row] -= k.value * pin->current.y;
            }
            const Eigen::VectorXd x = mSolver.solve(mRightX);
            const Eigen::VectorXd y = mSolver.solve(mRightY);
            for (size_t i = 0; i < mFree.size(); ++i) {
                if (mFree[i] >= 0) {
                    engine.mVertices[i]->current.x = x[mFree[i]];
                    engine.mVertices[i]->current.y = y[mFree[i]];
                }
            }
        }
        if (render)
            engine.Render();
    }

private:
    int32_t IndexOf(const cARAPVertex* v) const {
        for (size_t i = 0; i < mEngine.mVertices.size(); ++i)
            if (mEngine.mVertices[i] == v)
                return int32_t(i);
        return -1;
    }

    struct cCoupling {
        int32_t row;
        int32_t pinned;
        double value;
    };
    const cARAPDeformer& mEngine;
    std::vector<int32_t> mFree;
    std::vector<std::vector<int32_t>> mCorners;
    std::vector<cCoupling> mCoupling;
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> mSolver;
    Eigen::VectorXd mRightX;
    Eigen::VectorXd mRightY;
};

// Args: rigidity, rendering (0: the solve alone, 1: the drag step as the user sees it).
void BM_ArapDragStep(benchmark::State& state) {
    const double rigidity = double(state.range(0));
    const bool render = state.range(1) != 0;
    const auto source = PaintedSheet();
    cRGBABlock ourImage(kArapSide, kArapSide);
    cRGBABlock peerImage(kArapSide, kArapSide);
    cARAPDeformer ours(source.get(), &ourImage, kArapEdge, rigidity);
    cARAPDeformer peer(source.get(), &peerImage, kArapEdge, rigidity);
    if (kSmokeRun)
        ours.mIterations = peer.mIterations = 2;
    const int32_t rounds = int32_t(std::ceil(ours.mIterations));
    const std::vector<int32_t> pins = {IndexAt(ours, 160, 352), IndexAt(ours, 544, 352)};
    for (int32_t p : pins) {
        ours.AddPin(ours.mVertices[size_t(p)]);
        peer.AddPin(peer.mVertices[size_t(p)]);
    }
    cEigenArap eigen(peer, pins);
    // Each step drags the first pin 2 pixels further to the right, as a pointer move does.
    const double ratio = TimeInTurns(
        state,
        [&] {
            ours.mVertices[size_t(pins[0])]->current.x += 2;
            if (render)
                ours.Solve(false);
            else
                ours.Iterate(false);
            benchmark::DoNotOptimize(ourImage.At(300, 352));
        },
        [&] {
            peer.mVertices[size_t(pins[0])]->current.x += 2;
            eigen.Step(peer, rounds, render);
            benchmark::DoNotOptimize(peerImage.At(300, 352));
        });
    state.counters["vs_eigen"] = ratio;
    state.counters["vertices"] = double(ours.mVertices.size());
    state.counters["energy_ours"] = ArapEnergy(ours);
    state.counters["energy_eigen"] = ArapEnergy(peer);
}

} // namespace

BENCHMARK(BM_ArapDragStep)
    ->ArgsProduct({{25, 100}, {0, 1}})
    ->ArgNames({"rigidity", "render"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
