#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

// The tool framework (tool records, tool kinds, shapes and the paint context) is not part of the program yet. The
// application core meets it through this one interface in the framework's own names; every default does nothing or
// gives the plainest answer (no current tool, no shape). The framework installs its implementation at start-up and
// tests install fakes. Installing null restores the defaults.

class cRGBABlock;
struct cPenEvent;

class cTool;
class cToolKind;
class cShape;

namespace nToolFramework {

// Reasons of ToolContextChanged sent around a change of the A colour, the B colour and a clip's spare copy.
constexpr uint32_t kContextAColorBefore = 65537;
constexpr uint32_t kContextAColor = 1;
constexpr uint32_t kContextBColorBefore = 65538;
constexpr uint32_t kContextBColor = 2;
constexpr uint32_t kContextSpare = 5;
constexpr uint32_t kContextSpareBefore = 0x10005;

// The paint mode of a tool that paints through the custom blend matrix.
constexpr int32_t kPaintModeCustomMatrix = 40;
// Kinds numbered from here on are the framework's internal tools (never remembered per pen).
constexpr int32_t kFirstInternalToolKind = 1000;
// The values of the custom blend matrix.
constexpr int32_t kBlendMatrixSize = 20;

class cToolFrameworkHooks {
public:
    virtual ~cToolFrameworkHooks() = default;

    // Flushes pending changes and rebinds the paint context; the framework then tells the tool-context listeners.
    // The default passes the reason on to the document's tool seam.
    virtual void ToolContextChanged(uint32_t reason);

    // Dirty areas: the main paint context's pending region (corners), the program-wide changed area (x, y, width,
    // height), and the flush of that area to the current shape or clip.
    virtual void AddMainDirtyRect(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        (void)x0;
        (void)y0;
        (void)x1;
        (void)y1;
    }
    virtual void GrowGlobalDirtyRect(int32_t x, int32_t y, int32_t width, int32_t height) {
        (void)x;
        (void)y;
        (void)width;
        (void)height;
    }
    virtual void FlushDirtyRect() {}
    // Removes the current paint context's feedback rectangle when one is shown.
    virtual void ClearFeedbackRect() {}
    // The paint context follows the pen position.
    virtual void PaintContextFollowPen(const cPenEvent& event) { (void)event; }
    // The paint context's area (its width and height); 0 x 0 without a bound clip.
    virtual void GetPaintContextSize(int32_t& width, int32_t& height) {
        width = 0;
        height = 0;
    }

    // The current tool and shape (null when none).
    virtual cTool* GetCurrentTool() { return nullptr; }
    virtual cShape* GetCurrentShape() { return nullptr; }
    // The tool of the current shape's paint context (null when none).
    virtual cTool* GetShapeContextTool(cShape* shape) {
        (void)shape;
        return nullptr;
    }
    // The shape's continuous-polling field: non-zero keeps the main loop polling while a button is held.
    virtual int32_t GetShapePolling(cShape* shape) {
        (void)shape;
        return 0;
    }
    virtual bool ShapeNeedsEditableImage(cShape* shape) {
        (void)shape;
        return false;
    }
    // Gives the shape the paint context, makes the selected tool the tool in use and calls the shape's pen-event
    // callback with the event.
    virtual void CallShapePenEvent(cShape* shape, cPenEvent& event) {
        (void)shape;
        (void)event;
    }
    // Calls the shape's idle callback; false when it has none.
    virtual bool CallShapeIdle(cShape* shape) {
        (void)shape;
        return false;
    }
    // The shape's feedback-cancel operation.
    virtual void CancelShapeFeedback(cShape* shape) { (void)shape; }

    // Tool records. A record may lack the clone or the compare operation.
    virtual bool CanCloneTool(const cTool* tool) {
        (void)tool;
        return false;
    }
    virtual bool CanCompareTool(const cTool* tool) {
        (void)tool;
        return false;
    }
    // A new record equal to the tool, or null.
    virtual cTool* CloneTool(const cTool* tool) {
        (void)tool;
        return nullptr;
    }
    // The tool's compare operation: true when both would paint the same.
    virtual bool ToolEquals(const cTool* tool, const cTool* other) {
        (void)tool;
        (void)other;
        return false;
    }
    virtual void DeleteTool(cTool* tool) { (void)tool; }
    // A new record of the kind, or null when the kind does not exist.
    virtual cTool* CreateToolOfKind(int32_t kindNumber) {
        (void)kindNumber;
        return nullptr;
    }
    virtual cToolKind* GetToolKind(const cTool* tool) {
        (void)tool;
        return nullptr;
    }
    virtual void SetToolKind(cTool* tool, cToolKind* kind) {
        (void)tool;
        (void)kind;
    }
    // The kind's type number; -1 for no kind.
    virtual int32_t GetKindNumber(const cToolKind* kind) {
        (void)kind;
        return -1;
    }
    // The kind's current record, and its replacement (the caller keeps the record replaced).
    virtual cTool* GetKindCurrentTool(cToolKind* kind) {
        (void)kind;
        return nullptr;
    }
    virtual void SetKindCurrentTool(cToolKind* kind, cTool* tool) {
        (void)kind;
        (void)tool;
    }
    // The paint mode of the tool (kPaintModeCustomMatrix for the custom blend matrix).
    virtual int32_t GetToolPaintMode(const cTool* tool) {
        (void)tool;
        return 0;
    }
    // The tool's own settings reader and writer, on the section of the current set's "config.ini"; false when the
    // tool has none.
    virtual bool ReadToolSettings(cTool* tool, const cWString& section) {
        (void)tool;
        (void)section;
        return false;
    }
    virtual bool WriteToolSettings(cTool* tool, const cWString& section) {
        (void)tool;
        (void)section;
        return false;
    }
    // The tool's image operation: a new image the caller owns, or null when it has none.
    virtual cRGBABlock* MakeToolImage(cTool* tool) {
        (void)tool;
        return nullptr;
    }
    // The kind's default image (kept by the kind), or null.
    virtual cRGBABlock* GetKindDefaultImage(cToolKind* kind) {
        (void)kind;
        return nullptr;
    }

    // Tool switching. Completes a pending tool change before a snapshot is tested or applied.
    virtual void SettleCurrentTool() {}
    // False when the kind cannot be used on the current layer; the framework then tells the user and switches to a
    // usable kind itself.
    virtual bool CheckToolKindForLayer(int32_t kindNumber) {
        (void)kindNumber;
        return true;
    }
    // Makes the kind's current record the current tool, binds the paint context and refreshes the tool's panel.
    virtual void SelectKindRecord(int32_t kindNumber) { (void)kindNumber; }
    // The tool switch: false when refused.
    virtual bool SelectToolKind(int32_t kindNumber) {
        (void)kindNumber;
        return false;
    }
    virtual void SelectDrawingMode(int32_t mode) { (void)mode; }
    // The selected tool's reset operation (its default settings).
    virtual void ResetSelectedTool() {}
    // The eraser switch of the selected tool (the scribbles fill tool).
    virtual void SetSelectedToolEraser(bool on) { (void)on; }
    // The tool presets follow the tool state.
    virtual void FollowToolPresets() {}

    // The temporary callback tool: ends it (the previous tool becomes current); the owner given at its start while it
    // is the current tool, else null.
    virtual void EndCallbackTool() {}
    virtual void* GetCallbackToolOwner() { return nullptr; }

    // The current paper's settings as script text, and their application.
    virtual cWString GetPaperSettingsText() { return cWString(); }
    virtual void SetPaperSettingsText(const cWString& text) { (void)text; }

    // The paint kernels' custom blend matrix (kBlendMatrixSize values) and its premultiply flag.
    virtual void GetCustomBlendMatrix(float* values, bool& premultiply) {
        for (int32_t i = 0; i < kBlendMatrixSize; i++) {
            values[i] = 0.0f;
        }
        premultiply = true;
    }
    virtual void SetCustomBlendMatrix(const float* values, bool premultiply) {
        (void)values;
        (void)premultiply;
    }

    // Start and end of the run: the tool kinds with their current tools ("current", "tools"), the kinds' cached
    // images, and every snapshot of the tool history.
    virtual void CreateToolKinds() {}
    virtual void FreeToolKindImages() {}
    virtual void FreeToolHistory() {}

    // The framework's settings in the current set's "config.ini": paper settings, tools bin, free splines and the
    // tools window.
    virtual void LoadPaperSettings() {}
    virtual void SavePaperSettings() {}
    virtual void LoadToolsBin() {}
    virtual void SaveToolsBin() {}
    virtual void LoadFreeSplines() {}
    virtual void SaveFreeSplines() {}
    virtual void LoadToolsWindow() {}
    virtual void SaveToolsWindow() {}
};

cToolFrameworkHooks& Hooks();
void InstallHooks(cToolFrameworkHooks* hooks);

// The configuration set's brush folder (narrow text, at most kBrushFolderSize bytes with its end), written once at
// start-up and read where brush files are looked for.
constexpr int32_t kBrushFolderSize = 4096;
void SetBrushFolder(const char* folder);
const char* GetBrushFolder();

} // namespace nToolFramework
