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
// The commands use the plug-in host's own operations (script/plugin_host.h, script/plugin_runs.h); tests put others
// in their place, and a host without any operation puts the plug-in host's back.
void SetPluginCommandHost(const cPluginCommandHost& host);

void CvPlugin(cCommandContext& context, const cWString& arguments);
void CvFilter(cCommandContext& context, const cWString& arguments);

// The plug-in entries of the main menu and custom panels: the loaded plug-ins that show in menus, by menu path
// ("sub/name"), and the entries plug-ins added for themselves (message 948), by their full menu path. Choosing one
// runs the plug-in's parameter export over the whole clip, an added entry with its entry text. The result of the run,
// 0 for an index out of range.
int32_t CountPluginMenuPlugins();
cWString GetPluginMenuPluginPath(int32_t index);
int32_t RunPluginMenuPlugin(int32_t index);
int32_t CountPluginMenuEntries();
cWString GetPluginMenuEntryPath(int32_t index);
int32_t RunPluginMenuEntry(int32_t index);
