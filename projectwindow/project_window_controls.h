#pragma once
// The controls of a project window around its canvas: the layout of the bottom row, the right column, the scroll
// bars and the transport strip by the window's size; the window title and the information text of its title bar;
// the gadget events of the controls; the rotation menu and the display options menu (which the navigator shows
// too). The view gestures on the canvas and on the pan and rotation handles are elsewhere. User-interface thread
// only.
#include <cstdint>

#include "foundation/wide_string.h"

class cAIMenu;
class cAIRequester;
class cMultiProject;
class cProjectWindow;

// Deletes the window's overlay, removes its gadgets 0 to 18 and lays them out again for the requester's inner size:
// the canvas (gadget 1) and, for a floating window with its controls shown that is at least 350 x 60 units, the
// controls around it. Sets the canvas rectangle and the view's canvas size, puts the view's centre in the middle of
// the canvas (callers then restore or fit it), makes a new overlay of the canvas size and gives the canvas gadget the
// user value 1.
void LayoutGadgets(cProjectWindow* window);
// The selected states of the buttons that show the view and the clip (auto-fit, aspect display, video-in, the three
// field buttons) and the scroll bars' numbers, taken again from the window.
void UpdateControlStates(cProjectWindow* window);
void UpdateScrollBarGadgets(cProjectWindow* window);
void UpdateFieldButtons(cProjectWindow* window);

// Sets the requester title from the document, the clip, the view and the current layer and frame, and the zoom
// field's text; clears the title-dirty flag.
void UpdateTitle(cProjectWindow* window);
// The title's text alone.
cWString BuildTitleText(const cProjectWindow* window);
// The information text shown as the help of the title bar.
cWString BuildInfoText(const cProjectWindow* window);
// The view rotation as the title shows it: rounded half away from zero, in -179 to 180.
int32_t ShownRotation(double rotation);
// A frame number of the clip as the window shows it (as it stands, in the frame-number format).
cWString FrameText(int32_t frame);

// For a window whose clip has fields: sets the clip's field display (0 all fields, 1 first, 2 second) and redraws the
// whole clip.
void SetProjectWindowFieldDisplay(cProjectWindow* window, int32_t mode);

// The gadget events of the controls (presses, releases, scroll bars, the hide-controls gadget, help queries); 1 for
// every other case.
int64_t ProjectWindowControlEvent(cProjectWindow* window, uint32_t code, void* data);

// The zoom field's text confirmed: a number in percent; at least 1 % sets the zoom (at most 10000 %) about the canvas
// centre, anything else puts the field back. True when the zoom was set.
bool ApplyZoomFieldText(cProjectWindow* window, const cWString& text);

// The rotation menu of the rotation handle. Item ids: 1 reset, 2 +15°, 3 -15°, 4 the rotation asked for,
// kKeepPositionItem, 6 flip X, 7 flip Y, and the angles of the angle submenu (their own values).
static constexpr int32_t kKeepPositionItem = 110122102;
void BuildRotationMenu(const cProjectWindow* window, cAIMenu& menu);
// Carries out the chosen item (nothing for -1 or an unknown id).
void ApplyRotationMenuChoice(cProjectWindow* window, int32_t item);
// Shows the menu below the rotation handle with the rotation disk shown, and carries out the choice.
void ShowRotationMenu(cProjectWindow* window);

// The display options menu, one table for the project window and the navigator. A separator has id 0; the last
// separator and the notes item belong to the project window's menu only.
struct cDisplayOptionItem {
    int32_t id;
    uint32_t label;
    const char* shownAction; // the action whose key the menu shows
    const char* runAction;   // the action run when chosen
    bool windowOnly;
};
int32_t CountDisplayOptionItems();
const cDisplayOptionItem& GetDisplayOptionItem(int32_t index);
// Whether the item is ticked for the clip (null: no clip).
bool IsDisplayOptionTicked(int32_t id, const cMultiProject* clip);
void BuildDisplayOptionsMenu(cAIMenu& menu, const cMultiProject* clip, bool withWindowItems);
// Runs the action of the chosen item: false for an id of no item.
bool RunDisplayOption(int32_t id);
// Pops the menu up below the requester's gadget, or at the pointer without a requester, and runs the choice.
void ShowDisplayOptionsMenu(const cMultiProject* clip, bool withWindowItems, cAIRequester* requester, int32_t gadget);

// What the controls need of the parts above them; a null member uses the default beside it.
struct cProjectWindowControlHooks {
    // Runs an action of the action table by name (default: nothing).
    void (*runAction)(const char* name) = nullptr;
    // Whether a display option kept by the main window is on: 50 the selection is shown, 92 the camera is shown,
    // 93 the view follows the camera, 100 notes are shown on the canvas (default: off).
    bool (*isDisplayOptionOn)(int32_t item) = nullptr;
    // Puts the document's transport strip into the custom-area window of the window's strip gadget; the strip goes
    // with that area window (default: the area stays empty).
    void (*attachTransportStrip)(cProjectWindow* window, cAIRequester* area) = nullptr;
};
// Members are installed one by one: a null member keeps the one installed before.
void SetProjectWindowControlHooks(const cProjectWindowControlHooks& hooks);
void ResetProjectWindowControlHooks();
// Runs the action through the hook.
void RunProjectWindowAction(const char* name);
