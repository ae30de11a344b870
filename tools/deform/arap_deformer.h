#pragma once
// The as-rigid-as-possible deformation engine: a grid mesh of square cells laid over the painted (non-zero) pixels of
// a source drawing, some vertices pinned, the rest moved by the solver so that every cell stays as close as it can to
// a rigid (or, on request, a limited similarity) copy of its rest shape; the drawing is redrawn through the deformed
// mesh into a destination image. The engine also registers its mesh onto another image by block matching, scales the
// whole shape, aligns image centroids, is captured into and restored from snapshots (cARAPData2), and carries its
// deformation over to other images through a thin-plate-spline warp over control points on the drawing's outline.
// Everything runs on the caller's (user-interface) thread; the block matching and the warp rendering use the worker
// pool internally and return when done.
#include <cstdint>
#include <vector>

#include "foundation/matrix.h"
#include "foundation/parallel.h"
#include "foundation/user_data.h"

class cRGBABlock;
class cMask8Block;
class cTagFile;

namespace nInkweave {

struct cARAPVertex;

// A mesh face: its corner vertices in order (top-left, top-right, bottom-right, bottom-left as built).
struct cARAPFace {
    std::vector<cARAPVertex*> corners;
};

// One record per face corner, kept by the corner's vertex: the edge from this corner to the next one of its face,
// with the face across it. The twin of a boundary edge has no face and names the face as its neighbour.
struct cARAPEdge {
    cARAPFace* face = nullptr;
    cARAPFace* neighbour = nullptr;
    int32_t start = -1;
    int32_t end = -1;
    int32_t neighbourStart = -1;
    int32_t neighbourEnd = -1;
    bool cut = false;
};

struct cARAPVertex {
    cVector3 source;  // where the vertex lies in the source image (the texture coordinate of rendering)
    cVector3 rest;    // the shape the solver restores (the source position scaled by the scale factor)
    cVector3 current; // where it is drawn
    std::vector<cARAPFace*> faces;
    std::vector<cARAPEdge*> edges; // owned
    // The solver's goals of the running iteration, summed in face order, and their count.
    cVector3 goalSum;
    int32_t goalCount = 0;
};

// A 2D point of the warp and the registration.
struct cWarpPoint {
    double x = 0;
    double y = 0;
};

// A node of the warp's regular grid.
struct cWarpNode {
    cWarpPoint mapped; // the source position the spline gives for the grid position
    cWarpPoint grid;   // (column x E, row x E)
    uint8_t render = 0;
    uint8_t evaluated = 0;
};

// Gauss-Jordan inversion with partial pivoting of the n x n row-major matrix; false (the inverse partly reduced)
// when a pivot's magnitude falls below 1e-32. The matrix is reduced in place.
bool InvertMatrix(std::vector<double>& matrix, std::vector<double>& inverse, int32_t n);
// out = M v for the n x n row-major matrix.
void MultiplyMatrixVector(const std::vector<double>& matrix, const std::vector<double>& vector,
                          std::vector<double>& out, int32_t n);

// The thin-plate-spline warp: control points picked on the outline of a drawing and the positions they are to go to;
// the spline fitted through them maps every destination position back to a source position, and an image is redrawn
// through it cell by cell on a regular grid.
class cThinPlateWarp {
public:
    cThinPlateWarp(const cRGBABlock* source, int32_t edgeLength);

    // Control points on the outlines of the painted areas (and on painted border pixels), at least E apart, in scan
    // order; the targets start at the sources.
    void ChooseControlPoints(const cRGBABlock* image, int32_t edgeLength);
    // Fits the spline and marks the grid nodes to draw.
    void Prepare();
    // The source position of a destination position.
    cWarpPoint Evaluate(const cWarpPoint& p) const;
    // Draws cell (c, r) of the grid from the source into the destination.
    void RenderCell(cRGBABlock* destination, int32_t column, int32_t row, int32_t sampling);

    const cRGBABlock* source;
    const cMask8Block* mask = nullptr;
    std::vector<cWarpPoint> sourcePoints;
    std::vector<cWarpPoint> targetPoints;
    std::vector<cWarpNode> grid;
    int32_t edgeLength;
    int32_t columns;
    int32_t rows;
    std::vector<double> xCoefficients;
    std::vector<double> yCoefficients;
    bool dirty = true;

    cWarpNode& Node(int32_t column, int32_t row) { return grid[size_t(row) * size_t(columns) + size_t(column)]; }

private:
    void EvaluateNode(cWarpNode& node);
};

// The spline of the warp at one point (pixels in, pixels out): the affine part plus the kernel sum over the targets,
// in coordinates normalised by the warp source's size.
cWarpPoint ThinPlateSplineMap(const cThinPlateWarp& warp, const cWarpPoint& p);

// Renders the warp's source through the spline into the destination (of the grid's size): the cells of one grid row
// are spread over the worker pool, rows one after the other. Fewer than 3 control points copy the source unchanged.
void RenderThinPlateWarp(cThinPlateWarp* warp, cRGBABlock* destination, int32_t sampling);

// The row renderer of RenderThinPlateWarp.
class cRenderMT : public nOS::cParallelProcess {
public:
    cRenderMT(cRGBABlock* destination, cThinPlateWarp* warp, int32_t sampling)
        : mDestination(destination), mWarp(warp), mSampling(sampling) {}
    void Run() override;
    void ProcessItem(int32_t index) override;

    cRGBABlock* mDestination;
    cThinPlateWarp* mWarp;
    int32_t mSampling; // 0 nearest point, 1 bilinear, 2 trilinear
    int32_t mCurrentRow = 0;
};

class cARAPData2;

class cARAPDeformer {
public:
    // Stores both images (not owned), iterations = rigidity x sqrt(rigidity), clears the destination and copies the
    // source into it, makes the warp with its control points and builds the mesh.
    cARAPDeformer(const cRGBABlock* source, cRGBABlock* destination, int32_t edgeLength, double rigidity);
    ~cARAPDeformer();
    cARAPDeformer(const cARAPDeformer&) = delete;
    cARAPDeformer& operator=(const cARAPDeformer&) = delete;

    bool IsPinned(const cARAPVertex* vertex) const;
    void AddPin(cARAPVertex* vertex);
    void RemovePin(cARAPVertex* vertex);

    // The solver's iterations, then Render.
    void Solve(bool allowScale);
    // The solver's iterations alone.
    void Iterate(bool allowScale);
    // The source redrawn through the current mesh into the cleared destination.
    void Render();
    // Rest and current shapes scaled about their box centres from the present factor to the new one (at least
    // 0.001); the registration history is emptied and the mesh rendered.
    void SetScaleFactor(double factor);
    // One registration step onto the target: every vertex block-matched from the rendering into the target,
    // averaged with the recent steps, unpinned vertices moved there, then Solve.
    void Register(const cRGBABlock* target, bool allowScale);
    // Moves the mesh by the difference of the non-zero pixel centroids of the image and the destination.
    void AlignCentres(const cRGBABlock* image);
    // Back to the undeformed mesh: destination copied from the source, mesh rebuilt, scale 1, no pins.
    void Reset();
    // Moves the warp's targets through the mesh and renders the image through the warp into the destination.
    void WarpImage(const cRGBABlock* image, const cMask8Block* mask, cRGBABlock* destination, int32_t sampling);
    // Puts the snapshot's mesh, pins and settings into the engine and renders.
    void Restore(const cARAPData2* snapshot);

    // The mesh construction.
    void BuildMesh();
    void BuildGrid();
    void BuildEdges(bool checkCuts);
    bool IsCutEdge(const cARAPEdge* edge) const;
    void SplitCutVertices();
    void SplitVertexFan(cARAPEdge* edge);

    // The pinned vertices are moved by the owners directly; after such an edit they empty the history.
    void ClearRegistrationHistory() { mHistory.clear(); }
    double GetScaleFactor() const { return mScaleFactor; }
    // The rigidity as the user sees it (iterations^(2/3)).
    double GetRigidity() const;
    void SetRigidity(double rigidity);

    const cRGBABlock* mSource;
    cRGBABlock* mDestination;
    std::vector<cARAPFace*> mFaces;
    std::vector<cARAPVertex*> mVertices;
    std::vector<cARAPVertex*> mPins;
    double mIterations;
    int32_t mEdgeLength;
    double mScaleFactor = 1.0;
    cThinPlateWarp* mWarp;
    std::vector<std::vector<cWarpPoint>> mHistory;

private:
    void FreeMesh();
    void ScaleShapes(double k);
};

// The grid of the deformation tools, and the warp context of the registration tools, are this engine.
using cARAPGrid = cARAPDeformer;
using cWarpContext = cARAPDeformer;

// A self-contained copy of an engine's state, kept in undo records and in images' user data (kind 10).
class cARAPData2 : public nBase::cUserDataElement {
public:
    static constexpr int32_t kKind = 10;

    cARAPData2();
    int32_t Kind() const override;
    void WriteData(cTagFile& tagFile) override;
    int32_t ReadData(cTagFile& tagFile) override;
    // The stored form alone: the container chunk with its children.
    int32_t Write(cTagFile& tagFile);
    int32_t Read(cTagFile& tagFile);
    // Whether every face and pin index names a stored vertex and the three position lists agree.
    bool IsConsistent() const;

    std::vector<cVector3> sourcePositions;
    std::vector<cVector3> restPositions;
    std::vector<cVector3> currentPositions;
    std::vector<std::vector<int32_t>> faces;
    std::vector<int32_t> pins;
    double Rigidity = 100.0;
    int32_t EdgeLength = 20;
    double ScaleFactor = 1.0;
};

// A new snapshot of the engine with one reference (the caller's) and that name.
cARAPData2* CreateARAPData(const cARAPDeformer* engine, const cWString& name);

} // namespace nInkweave
