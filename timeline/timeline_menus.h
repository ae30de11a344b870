#pragma once
#include <cstdint>

#include "foundation/wide_string.h"

class cAIMenu;
class cGUID;
class cLayer;
class cLayerColorGroups;
class cMultiProject;

// The popup menus of the timeline's layer rows and time ruler. Each one pops up at the pointer, waits for the choice
// and carries it out itself; a cancelled popup changes nothing. Layers and frames given here are checked against the
// current clip first: a layer that is not in the current clip opens nothing, and a frame is clamped into the clip's
// frames (from its earliest first frame, never above 0, to its latest last frame, never below 0).

// The areas of a layer row that have a context menu.
inline constexpr int32_t kLayerMenuHeader = 0; // the name and icons of the layer's header
inline constexpr int32_t kLayerMenuImages = 1; // the image area at a clicked frame (also an exposure-sheet cell)
inline constexpr int32_t kLayerMenuKeys = 2;   // the key lane of the active animation panel

// The layer's context menu for one area of its row; frame is the clicked frame (the image area) or the current
// frame (the other areas).
void ShowLayerPopupMenu(cLayer* layer, int32_t area, int32_t frame);

// The layer's behaviour menu: kind 1 sets what it shows before its first frame, kind 2 after its last frame. Nothing
// on Scribbles layers.
inline constexpr int32_t kBehaviourMenuBefore = 1;
inline constexpr int32_t kBehaviourMenuAfter = 2;
void ShowLayerBehaviourMenu(cLayer* layer, int32_t kind);

// The time ruler's menu for a frame of the current clip: bookmarks, mark-in and mark-out.
void ShowFrameMenu(int32_t frame);

// ---- The menus' contents and commands, apart from showing them -------------------------------------------------

// The frame a menu of the clip acts on: the frame clamped into the clip's frames.
int32_t ClampMenuFrame(const cMultiProject* clip, int32_t frame);

// Fills an empty menu with the layer's items for the area and the (clamped) frame: false, with the menu left
// empty, when the layer is not in the current clip or the area is unknown.
bool BuildLayerPopupMenu(cAIMenu& menu, cLayer* layer, int32_t area, int32_t frame);
// The index of the item the popup opens on.
int32_t GetLayerPopupMenuIndex(const cLayer* layer, int32_t area);
// Carries out the item of the layer's menu for the area and frame; identifiers outside the menu and a layer that is
// not in the current clip change nothing.
void RunLayerPopupMenuItem(cLayer* layer, int32_t area, int32_t frame, int32_t id);

// The behaviour menu's items (none on Scribbles layers or for another kind) and the chosen value's effect.
bool BuildBehaviourMenu(cAIMenu& menu, const cLayer* layer, int32_t kind);
void RunBehaviourMenuItem(cLayer* layer, int32_t kind, int32_t id);

// The frame menu's items for the clip and the chosen item's effect.
bool BuildFrameMenu(cAIMenu& menu, cMultiProject* clip, int32_t frame);
void RunFrameMenuItem(cMultiProject* clip, int32_t frame, int32_t id);

// What the menus need of the windows above the timeline: the colour groups' menu items with their swatches, the
// colour groups window and the action table. The defaults list the groups by name without swatches, open nothing and
// run no action; the application installs its own.
namespace nTimelineMenus {
class cTimelineMenuHooks {
public:
    virtual ~cTimelineMenuHooks() = default;
    // The first item (group 0's name) with the first id, groups 1 to 12 with the first id plus their index, a
    // separator and the item that edits the groups (first id plus 14); the current group's item is ticked.
    virtual void FillColorGroupMenu(const cLayerColorGroups& groups, cAIMenu& menu, int32_t current, int32_t firstId);
    virtual void OpenColorGroupsPanel(cLayerColorGroups& groups) { (void)groups; }
    // Runs the action of the action table with that name.
    virtual void RunAction(const char* name) { (void)name; }
    // The names of the keys bound to the action in the key table (empty when none).
    virtual cWString GetActionShortcuts(const cWString& action);
    // Opens the texturizer on the drawing of the (current) Scribbles layer at the frame for the texture of that AUID.
    virtual void EditTexture(cLayer* scribbles, int32_t frame, const cGUID& texture) {
        (void)scribbles;
        (void)frame;
        (void)texture;
    }
};
cTimelineMenuHooks& Hooks();
// Null restores the defaults.
void InstallHooks(cTimelineMenuHooks* hooks);
} // namespace nTimelineMenus
