#include "tools/fill/fill_engine.h"

cFillMapState& GetFillMapState() {
    static cFillMapState state{};
    return state;
}
bool AppendBoundaryColors(cBoundaryColorList*, const cBoundaryColor*, int32_t) { return false; }
void ClearBoundaryColors(cBoundaryColorList*) {}
void SetFillToolDefaults(cFillTool*) {}
cFillTool* AsFillTool(cTool*) { return nullptr; }
void InstallFillEngineSlots(cTool*) {}
void FloodFillAt(cPaintContext*, const cPenEvent&, int32_t) {}
int32_t FillPathFill(cPaintContext*, cShapePointList*, double, double, double, double, int32_t) { return 0; }
void FillEllipse(cPaintContext*, double, double, double, double, double, const cPenEvent&) {}
void FillPreview(cPaintContext*, const cPenEvent&, int32_t) {}
void FillPreviewAt(cPaintContext*, const cPenEvent&) {}
void BuildSimilarityMask(cPaintContext*, cMask16Block*, const cRGBAPixel&, int32_t, int32_t) {}
void MarkBoundaryColors(const cRGBABlock&, cMask16Block*, uint32_t, int32_t) {}
int32_t FillInsideLines(cPaintContext*, cMask16Block*, const cRGBABlock&, int32_t, int32_t, int32_t, int32_t, int32_t) { return 0; }
void TraceMaskContour(const cMask16Block&, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, std::vector<cContourPoint>&) {}
std::vector<cFillColorCount> CollectSourceColors(cFillTool*) { return {}; }
std::vector<cFillColorCount> CountImageColors(const cRGBABlock&) { return {}; }
void ClearPendingCoverage(cPaintContext*) {}
void GrowPendingBox(cFillTool*, int32_t, int32_t, int32_t, int32_t) {}
