#pragma once
// The plug-in commands: "cv_plugin" loads a plug-in by name and mounts it, opens its parameter window over the whole
// clip, hands it a command text or shows its about box; "cv_filter" runs a plug-in over a rectangle of the clip.
// Only plug-ins of the plug-in folders are ever loaded: a name that is a path is refused.
#include <cstdint>

#include "foundation/wide_string.h"

struct cCommandContext;

// What the commands need of the plug-in host. Names are library file names or plug-in names, never paths.
struct cPluginCommandHost {
    // 1 when the plug-in is (or already was) loaded.
    int32_t (*load)(const cWString& name) = nullptr;
    // Runs the plug-in's parameter export over the rectangle (corners in any order) with the text, or without one
    // (null); the export's value, 0 when the plug-in is not loaded or the rectangle lies outside the clip.
    int32_t (*runParameters)(const cWString& name, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
                             const cWString* text) = nullptr;
    // Shows the about box; 1 when the plug-in is loaded.
    int32_t (*runAbout)(const cWString& name) = nullptr;
};
// The program installs the plug-in host's operations; without them no plug-in loads.
void SetPluginCommandHost(const cPluginCommandHost& host);

void CvPlugin(cCommandContext& context, const cWString& arguments);
void CvFilter(cCommandContext& context, const cWString& arguments);
