#pragma once
// Script files (".tlx"): running one at once, arming one that takes its arguments from canvas gestures, the start-up
// scripts, and finding a script given by a relative name.
#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"

// Canvas-input kinds a script declares on its param line.
enum eScriptParamKind : int32_t {
    kScriptRunsAtOnce = 0,
    kScriptPoint = 1,
    kScriptFreehand = 2,
    kScriptLine = 3,
    kScriptRectangle = 4,
    kScriptCircle = 5,
};

// Locates the file and runs it at once (kind 0) or arms it for canvas gestures (kinds 1 to 5). A path that exists
// nowhere, a kind outside 0 to 5, and a file that is not a ".tlx" script do nothing.
void RunScriptFile(const cFilePath& path);
// One run of a ".tlx" script with its arguments (after the quoted path) and the refreshes around it; with repeat a
// canvas-driven script is armed again afterwards. Other files are not run.
void RunScriptNow(const cFilePath& path, const cWString& arguments, bool repeat);
// Stops the repetition and ends an installed script callback tool.
void StopScriptCallbackTool();
// The start-up scripts: "startup.tlx" of the configuration set, then every ".tlx" file of "Tolvex/startup" in the
// installation folder and in the configuration set's folder.
void RunStartupScripts();
// The path to use for a script: the path when it exists, else the name (and then the name with more and more of its
// folders) in the configuration set's "tolvex" folder, then in the installation's "tolvex" folder; else the path
// unchanged. Names holding "..", "." or empty components are never looked up there.
cFilePath LocateScriptFile(const cFilePath& path);
// Appends the names of the scripts the script includes (and, recursively, that those include) to names.
void CollectScriptIncludes(const cFilePath& path, cWStringList& names);
// The canvas-input kind of the script's param line (0 without one; a value that is no known word gives its
// leading number).
int32_t GetScriptParamKind(const cFilePath& path);
// The end callback of the script callback tool: removes the gesture's feedback and restores the pointer shape.
void EndScriptGesture();

// The armed script's kind (-1 when none) and path, for the gesture callbacks.
int32_t GetScriptCallbackKind();
const cFilePath& GetScriptCallbackPath();

// The tool framework's temporary callback tool, the pointer shape and the main window's locks, installed by their
// subsystems. Without them a canvas-driven script cannot be armed (RunScriptFile does nothing for it) and nothing
// is left locked by a script.
struct cScriptToolSeams {
    // Starts the callback tool for a kind with that kind's gesture and repeat callbacks and `EndScriptGesture` as its
    // end callback; false when it cannot.
    bool (*startCallbackTool)(int32_t kind) = nullptr;
    // Ends the temporary callback tool, if one is current (which calls its end callback).
    void (*endCallbackTool)() = nullptr;
    // True while a temporary callback tool is current.
    bool (*isCallbackToolCurrent)() = nullptr;
    // Sets a pointer shape and returns the one in force before.
    int32_t (*setCursorShape)(int32_t shape) = nullptr;
    // Draws the last gesture's feedback figure for the kind once more, which removes it.
    void (*removeGestureFeedback)(int32_t kind) = nullptr;
    // Ends a screen lock, a user lock and every pointer-shape lock a script left.
    void (*releaseScriptLocks)() = nullptr;
};
void SetScriptToolSeams(const cScriptToolSeams& seams);
