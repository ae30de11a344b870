#pragma once
// The fill tool, kind 1001: one record whose fields are those of the fill engine (tools/fill/fill_engine.h). It serves
// the flood fill (a click fills the region around it; variant 2, set by the flood gesture) and the path fill (the
// inside of an outline drawn with a fill gesture; variant 0). This file gives the kind's creation, copy, freeing and
// reset, its settings keys in presets, its stroke slots around the engine and the small entry points the framework
// and the script commands call. The panel is tools/fill/fill_panel.h, the script arguments tools/fill/fill_script.h.
//
// User-interface thread only.
#include <cstdint>

#include "config/config_access.h"

class cPaintContext;
class cTool;
class cWString;
struct cFillTool;
struct cPenEvent;

inline constexpr int32_t kFillVariantPath = 0;
inline constexpr int32_t kFillVariantFlood = 2;
// Expand grows (positive) or shrinks (negative) the filled area by at most this many pixels.
inline constexpr int32_t kFillExpandLimit = 50;
// The display name of the tool (path fill) and the panel's title of the flood variant.
inline constexpr uint32_t kFillToolNameText = 24000;
inline constexpr uint32_t kFloodFillNameText = 24001;
// The drawing mode whose end of stroke heals the filled area.
inline constexpr uint32_t kFillHealingMode = 36;

// A new fill tool with its defaults and slots, the factory of kind 1001; null when memory runs out.
cTool* CreateFillTool();
// A new tool with the source's settings (the gradient flag, the panel and the work state start empty); null when
// memory runs out.
cTool* CloneFillTool(const cTool* source);
// Closes the panel when open, frees the opacity map, the boundary colours, the display name and the record.
void FreeFillTool(cTool* tool, int32_t flags);
// The defaults come back (Range and the variant keep their values), the fill maps are reset, the current tool takes
// its first drawing mode and an open panel is rebuilt. Returns 1.
int32_t ResetFillTool(cTool* tool);

// The settings keys in the section of the file (a null handle is the current set's "config.ini"). Reading leaves a
// field whose key is missing unchanged and clamps nothing but Expand. Both return 1.
int32_t ReadFillSettings(cTool* tool, tConfigFileHandle file, const cWString& section);
int32_t WriteFillSettings(cTool* tool, tConfigFileHandle file, const cWString& section);

// Stroke slots. The press records the healing source offset and whether the stroke erases (second button); the end
// heals the pending area in the healing mode, shows the result and steps a brush map's custom brush; a context change
// clears the coverage the last fill left behind.
void BeginFillStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
void EndFillStroke(cPaintContext* ctx, const cPenEvent& sample, int32_t flags);
void FillContextChanged(cPaintContext* ctx, uint32_t reason);

// The variant the activating gesture asks for: 0 path fill, 2 flood fill. Any tool of another kind is left alone.
void SetFillVariant(cTool* tool, int32_t variant);
// Expand = the value held to -50..50; in the flood variant BoundaryExpand is raised to at least -Expand (an open panel
// shows it).
void SetFillExpand(cFillTool* tool, int32_t value);
// The tool's drawing-mode lists: the modes that can stamp an image while it paints a gradient or a brush map, the
// default lists otherwise; the change is announced around it.
void RefreshFillModeLists(cFillTool* tool);
// Drawing a dot or choosing a drawing mode by script switches the fill's gradient and brush map off: on a fill tool
// with flag 1 its script arguments get "map_fill off"; any other tool or flag, nothing.
void DisableFillMap(cTool* tool, int32_t flag);

// Registers the factory of kind 1001 and the variant setter of its activators.
void RegisterFloodFillTool();

// What the fill tool needs from the main window: running an action by name, the display-mode flags, switching the
// paper off, and the list of stored gradients. Every default does nothing; the application installs what exists.
struct cFillToolHooks {
    void (*runAction)(const char* name) = nullptr;
    void (*setDisplayModeFlags)(uint32_t mask) = nullptr;
    void (*switchPaperOff)() = nullptr;
    void (*chooseStoredGradient)() = nullptr;
};
void SetFillToolHooks(const cFillToolHooks& hooks);
const cFillToolHooks& GetFillToolHooks();
