#pragma once
// What the camera tool's record and its panel share (tools/camera/camera_tool.cpp and camera_tool_panel.cpp).
#include "tools/camera/camera_tool.h"

// Opens the panel of the context's camera tool, or raises it when it is open.
void BuildCameraPanel(cPaintContext* ctx);
// The timing editor on the clip's profile; an open one is retitled and shown again.
void OpenCameraProfileEditor(cCameraTool* tool);
