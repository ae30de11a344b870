/*
 * Translates between shape words and shape types with one table for each direction, and joins the
 * two script commands to the main panel. To set a shape, the word's type goes to
 * SelectMainPanelEntry and the remaining text to the tool that is current afterwards. The
 * directions do not mirror each other: "splinefill" chooses type 9, which answers "bezierfill".
 */
#include "mainwindow/shape_commands.h"

#include "foundation/wide_string.h"
#include "mainwindow/shape_entries.h"
#include "platform/wide_text.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "script/script_files.h"
#include "tools/framework/paint_context.h"
#include "tools/framework/tool.h"
#include "tools/framework/tool_registry.h"

namespace {

// The answers of cv_getactiveshape, by shape type.
constexpr const char16_t* kShapeNames[] = {
    u"dot",
    u"singledot",
    u"freehandline",
    u"freehandfill",
    u"line",
    u"linefill",
    u"spline3pts",
    u"bezier",
    u"bspline",
    u"bezierfill",
    u"splinefill",
    u"rectangle",
    u"rectanglefill",
    u"ellipse",
    u"circle2pts",
    u"circle3pts",
    u"ellipsefill",
    u"circle2ptsfill",
    u"circle3ptsfill",
    u"flood",
    u"selectrectangle",
    u"selectellipse",
    u"selectpoly",
    u"select2pts",
    u"select3pts",
    u"selectfreehand",
    u"selectflood",
    u"selectbezier",
    u"selectbspline",
    u"crop",
    u"zoomin",
    u"zoomout",
    u"zoomrect",
    u"zoomhand",
    u"cutrect",
    u"cutpoly",
    u"cutfreehand",
    u"cutflood",
    u"panning",
    u"wrap",
    u"position",
    u"warp",
    nullptr,
    nullptr,
    u"camera",
};
// 45 names for types 0 to 44. The index is the type, so the null rows for 42 and 43 must stay, or
// "camera" would slide down to 42.
constexpr int32_t kShapeNameCount = int32_t(sizeof(kShapeNames) / sizeof(kShapeNames[0]));

// compared may be less than the word's length, which lets shortened or longer texts match:
// "ellipse" with 4 takes any text that starts with "elli".
struct cShapeWord {
    const char16_t* word;
    int32_t compared; // letters compared with the start of the text
    int32_t type;
};

// The words cv_setactiveshape takes, in the order they are tried: a longer word comes before its shorter prefix.
constexpr cShapeWord kShapeWords[] = {
    {u"singledot", 9, 1},
    {u"dot", 3, 0},
    {u"flood", 5, 19},
    {u"freehandline", 12, 2},
    {u"freehandfill", 12, 3},
    {u"linefill", 8, 5},
    {u"line", 4, 4},
    {u"bsplinefill", 8, 10},
    {u"splinefill", 8, 9},
    {u"bezierfill", 8, 9},
    {u"spline3Pts", 7, 6},
    {u"spline", 6, 7},
    {u"bezier", 6, 7},
    {u"bspline", 6, 8},
    {u"rectfill", 8, 12},
    {u"rectangefill", 12, 12},
    {u"rectanglefill", 12, 12},
    {u"rect", 4, 11},
    {u"ellipsefill", 10, 16},
    {u"ellipse", 4, 13},
    {u"circle2ptsfill", 14, 17},
    {u"circle2pts", 8, 14},
    {u"circle3ptsfill", 14, 18},
    {u"circle3pts", 8, 15},
    {u"selectrect", 9, 20},
    {u"selectellipse", 13, 21},
    {u"selectcircle2pts", 14, 23},
    {u"selectcircle3pts", 14, 24},
    {u"selectfreehand", 14, 25},
    {u"selectpoly", 10, 22},
    {u"selectspline", 9, 27},
    {u"selectbezier", 9, 27},
    {u"selectbspline", 9, 28},
    {u"selectflood", 9, 26},
    {u"cutrect", 7, 34},
    {u"cutpoly", 7, 35},
    {u"cutfreehand", 7, 36},
    {u"cutflood", 7, 37},
    {u"crop", 4, 29},
    {u"panning", 7, 38},
    {u"position", 7, 40},
    {u"wrap", 4, 39},
    {u"zoomin", 6, 30},
    {u"zoomout", 7, 31},
    {u"zoomhand", 8, 33},
    {u"zoomrect", 8, 32},
    {u"zoom", 4, 30},
    {u"warp", 4, 41},
    {u"camera", 6, 44},
};

// cv_getactiveshape: the current shape's name; nothing for a shape without one.
void CvGetActiveShape(cCommandContext& context, const cWString& arguments) {
    (void)arguments;
    const char16_t* name = ShapeCommandName(GetActiveShapeType());
    if (name != nullptr) {
        AppendCommandResult(context, name);
    }
}

// cv_setactiveshape word [settings]: chooses the shape the word names (none for an unknown word), then gives the
// rest of the text to the current tool, whose answer is the command's.
void CvSetActiveShape(cCommandContext& context, const cWString& arguments) {
    // Done before the text is looked at, so it happens for an empty text and an unknown word too.
    StopScriptCallbackTool();
    const int32_t type = ShapeTypeOfWord(arguments.Text());
    if (type >= 0) {
        SelectMainPanelEntry(type);
    }
    if (arguments.IsEmpty()) {
        return;
    }
    // A copy is cut, as the arguments are const: "linefill size 5" leaves "size 5", and a word
    // alone leaves an empty text, which the tool is still given.
    cWString settings = arguments;
    settings.TakeUntilSpace();
    settings.TrimLeft();
    GetMainPaintContext().FlushDirtyRect();
    // Fetched after the shape was chosen, because running a shape entry can bring back the
    // painting tool.
    cTool* tool = GetCurrentTool();
    cWString answer;
    if (tool != nullptr && tool->ParseScriptArgs != nullptr) {
        tool->ParseScriptArgs(tool, settings, answer);
    }
    AppendCommandResult(context, answer);
}

} // namespace

const char16_t* ShapeCommandName(int32_t type) {
    return type >= 0 && type < kShapeNameCount ? kShapeNames[type] : nullptr;
}

// The first matching row wins, so the table's order decides: "rectfil" fails "rectfill" on its
// eighth letter and falls through to "rect", type 11. Leading spaces are not skipped, and a text
// shorter than the compared length does not match.
int32_t ShapeTypeOfWord(const char16_t* text) {
    for (const cShapeWord& entry : kShapeWords) {
        if (nWideText::CompareNoCase(text, entry.word, size_t(entry.compared)) == 0) {
            return entry.type;
        }
    }
    return -1;
}

void InstallShapeCommands() {
    SetCommandHandler("cv_getactiveshape", CvGetActiveShape);
    SetCommandHandler("cv_setactiveshape", CvSetActiveShape);
}
