#include "tools/fill/fill_compositing.h"

#include "tools/fill/fill_engine.h"

namespace {
cOpacityMapHooks& OpacityMapHooks() {
    static cOpacityMapHooks hooks;
    return hooks;
}
} // namespace

void SetOpacityMapHooks(const cOpacityMapHooks& hooks) {
    OpacityMapHooks() = hooks;
}

void CompositeFill(cPaintContext*, int32_t, int32_t, int32_t, int32_t) {}

void RebuildOpacityTable(cFillTool* tool) {
    for (int32_t i = 0; i < 256; ++i) {
        tool->opacityTable[i] = uint8_t(double(i) * tool->Opacity * 0.01);
    }
}

void GetFillVector(cPenEvent& start, cPenEvent& end) {
    start = GetFillMapState().vectorStart;
    end = GetFillMapState().vectorEnd;
}

void SetFillVector(const cPenEvent& start, const cPenEvent& end) {
    GetFillMapState().vectorStart = start;
    GetFillMapState().vectorEnd = end;
}

int32_t GetFillVectorKind(cPaintContext*, const cPenEvent*) {
    return 0;
}

uint8_t GetFillAutoPickColor(cPaintContext*) {
    return 0;
}

void InstallFillVectorHooks() {}
