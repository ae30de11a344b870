#pragma once
// The effect-stack preview's canvas tool "fxstack": a paint target pushed over the current shape while the stack is
// previewed. Its operations hand the canvas to the preview tool of the effect stack (the split line and the
// selected filter's manipulators); leaving it switches the preview off. The program connects it to the preview with
// InstallStackPreviewShape. User-interface thread only.
#include <cstdint>

#include "tools/shapes/shape.h"

// The record: the shape's header and slots, then the panel that owns it and the number of on-canvas objects of the
// preview's current context. Its cursor is the current context's (a colour pick's eyedropper).
struct cStackPreviewShape : cShape {
    void* owner;
    int32_t objectCount;
};

// The one record (filled when it becomes the paint target).
cStackPreviewShape& StackPreviewShape();
// True while the record is the current shape.
bool IsStackPreviewShapeCurrent();

// Makes the record the preview's paint target (SetPreviewToolTarget of the effect stack) and has the preview's render
// hold the tool lock and end as a stroke does (SetPreviewRenderHooks); the reverse removes both.
void InstallStackPreviewShape();
void UninstallStackPreviewShape();
