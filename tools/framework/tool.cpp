/*
 * Brings a tool record to a usable starting state and supplies the helpers shared by the tool
 * kinds. InitToolBase clears the header and then fills most slots, partly with the small bodies
 * below and partly with the default walks defined elsewhere. A constructor replaces slots only
 * after that call, since the clearing would wipe them. Display settings are asked through the
 * neighbour hooks, and one lock serves the whole process.
 */
#include "tools/framework/tool.h"

#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>

#include "foundation/wide_string.h"
#include "tools/framework/dirty_regions.h"
#include "tools/framework/tool_neighbours.h"

// The default Free releases the memory without running a destructor, so the header must not need one.
static_assert(std::is_trivially_destructible_v<cTool>);
static_assert(std::is_standard_layout_v<cTool>);

namespace {

// Built on first use. Being recursive, it lets a thread that already holds it lock again, but each
// LockTools needs its own UnlockTools on the same thread.
std::recursive_mutex& ToolLock() {
    static std::recursive_mutex lock;
    return lock;
}

// Gives back the record's memory alone. The display name and preset path are not released here, so
// a kind that sets them must release them in its own Free.
void FreeRecord(cTool* tool, int32_t flags) {
    (void)flags;
    ::operator delete(static_cast<void*>(tool));
}

void NoPanel(cPaintContext* ctx) {
    (void)ctx;
}

int32_t SaveNothing(cTool* tool, tConfigFileHandle file, const cWString& section) {
    (void)tool;
    (void)file;
    (void)section;
    return 1;
}

void ParseNothing(cTool* tool, const cWString& arguments, cWString& answer) {
    (void)tool;
    (void)arguments;
    (void)answer;
}

cTool* CloneNothing(const cTool* tool) {
    (void)tool;
    return nullptr;
}

void NoParameter(cPaintContext* ctx, int32_t index) {
    (void)ctx;
    (void)index;
}

cRGBABlock* NoIcon(cTool* tool) {
    (void)tool;
    return nullptr;
}

cMask16Block* NoDabMask(cTool* tool) {
    (void)tool;
    return nullptr;
}

int32_t EmptyLabel(cTool* tool, char* buffer, int32_t size) {
    (void)tool;
    // Ends the buffer even though the result is 0, so a caller that ignores the result still reads
    // an empty string.
    if (buffer != nullptr && size > 0) {
        buffer[0] = 0;
    }
    return 0;
}

void* NoBrushSource(cTool* tool) {
    (void)tool;
    return nullptr;
}

void NoRegion(cPaintContext* ctx, int32_t x, int32_t y, int32_t width, int32_t height) {
    (void)ctx;
    (void)x;
    (void)y;
    (void)width;
    (void)height;
}

void NoSample(cPaintContext* ctx, const cPenEvent& sample, int32_t flags) {
    (void)ctx;
    (void)sample;
    (void)flags;
}

// Unlike the do-nothing bodies around it, this default has an effect: it commits the main dirty
// region whatever the reason. A kind that replaces ContextChanged loses that unless it commits
// too.
void CommitOnContextChange(cPaintContext* ctx, uint32_t reason) {
    (void)reason;
    CommitMainDirtyRegion(ctx);
}

void NoPolygon(cPaintContext* ctx, cShapePointList* points, double x0, double y0, double x1, double y1, int32_t flags) {
    (void)ctx;
    (void)points;
    (void)x0;
    (void)y0;
    (void)x1;
    (void)y1;
    (void)flags;
}

} // namespace

void InitToolBase(cTool* tool) {
    // Covers the common header only, not the fields a kind adds. Owned pointers are overwritten
    // without being released. Slots not assigned below, such as Equals, LoadFile and Nudge, stay
    // null.
    std::memset(static_cast<void*>(tool), 0, sizeof(cTool));
    tool->uid.Create();

    tool->Free = FreeRecord;
    tool->BuildPanel = NoPanel;
    tool->SavePreset = SaveNothing;
    tool->ParseScriptArgs = ParseNothing;
    tool->Clone = CloneNothing;
    tool->IncreaseParameter = NoParameter;
    tool->DecreaseParameter = NoParameter;
    tool->GetIconImage = NoIcon;
    tool->GetDabMask = NoDabMask;
    tool->GetLabel = EmptyLabel;
    tool->GetBrushSource = NoBrushSource;
    tool->CompositeRegion = NoRegion;
    tool->Hover = NoSample;
    tool->PreviewDab = NoSample;
    tool->PreviewSegment = DefaultPreviewSegment;
    tool->PreviewCurve = DefaultPreviewCurve;
    tool->BeginStroke = NoSample;
    tool->ContinueStroke = NoSample;
    tool->EndStroke = NoSample;
    tool->ContextChanged = CommitOnContextChange;
    tool->Dab = NoSample;
    tool->Segment = DefaultSegment;
    tool->Curve = DefaultCurve;
    tool->RectangleOutline = DefaultRectangleOutline;
    tool->EllipseOutline = DefaultEllipseOutline;
    tool->FillPolygon = NoPolygon;
}

void SetToolDisplayName(cTool* tool, const cWString& text) {
    // The old pointer is overwritten, not deleted, so replacing a name takes
    // ReleaseToolDisplayName first.
    tool->displayName = new (std::nothrow) cWString(text);
}

const cWString& GetToolDisplayName(const cTool* tool) {
    // Made on first use and kept until the end of the run.
    static const cWString* const empty = new cWString();
    // The reference points at the tool's own string and dies with ReleaseToolDisplayName.
    return tool->displayName != nullptr ? *tool->displayName : *empty;
}

void ReleaseToolDisplayName(cTool* tool) {
    delete tool->displayName;
    // Makes a second release harmless, as deleting null does nothing.
    tool->displayName = nullptr;
}

bool ToolHeadersDiffer(const cTool* tool, const cTool* other) {
    // Kinds are compared by address, not by content.
    if (tool->kind != other->kind || tool->drawingMode != other->drawingMode) {
        return true;
    }
    return tool->usesGradient != other->usesGradient;
}

void LockTools() {
    ToolLock().lock();
}

void UnlockTools() {
    ToolLock().unlock();
}

bool IsBrushDrawDisplayed() {
    return nToolNeighbours::Hooks().IsBrushDrawDisplayed();
}

bool IsBrushShapeDisplayed() {
    return nToolNeighbours::Hooks().IsBrushShapeDisplayed();
}
