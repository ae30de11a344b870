#pragma once
#include <cstdint>

class cLayer;
class cMultiProject;
class cWString;

// The layer panel's commands that add, remove and rename layers of the current clip, the frame range over a clip's
// layers, and two display toggles. Each change of the layer list is one undo step named by its text. User-interface
// thread only.

// A new layer of the type after `after` (null: the current layer), or directly above it with `above`, spanning the
// current frame and made current. Null when it cannot be made.
cLayer* NewLayerOfType(cLayer* after, bool above, int32_t type);
// The same for an Image layer; a non-empty name is given to it.
cLayer* NewLayerNamed(cLayer* after, const cWString& name, bool above);

// Removes the current layer; the next layer (else the previous one, else a new empty Sequence layer) becomes
// current. A Scribbles layer with textures is removed only when the user agrees. 0 when the layer is locked, else 1.
int32_t RemoveCurrentLayer(bool refresh);
// Removes the layer (the current one through RemoveCurrentLayer) without a lock test. 1.
int32_t RemoveLayer(cLayer* layer, bool refresh);

// Asks for the layer's new name (the current layer for "LayerRename"): 0 when cancelled, else 1.
int32_t AskRenameLayer(cLayer* layer);
// Stores a different name as one undoable step and refreshes the panels. true.
bool RenameLayer(cLayer* layer, const cWString& name);

// "ToggleBackgroundMode": none -> plain colour -> checkerboard -> none.
void ToggleBackgroundMode();
// "ToggleTimeLineImageTimeCode": frame numbers <-> time codes.
void ToggleTimeLineImageTimeCode();
// The instance switches stored without an undo record; the layer panel refreshes.
void ChangeAutoBreakInstance(cLayer* layer, bool on);
void ChangeAutoCreateInstance(cLayer* layer, bool on);

// The smallest first frame over the clip's layers, not above 0; the largest last frame, not below 0.
int32_t GetEarliestFrame(const cMultiProject* clip);
int32_t GetLatestFrame(const cMultiProject* clip);

// Runs the command of that name: true when the name is one of them.
bool RunLayerListCommand(const char* name);

// What the commands need of the fill tools; the default answers no.
namespace nLayerListCommands {
class cLayerListHooks {
public:
    virtual ~cLayerListHooks() = default;
    // Whether the Scribbles layer uses textures of the fill tools (removing it then asks first).
    virtual bool HasScribblesTextures(const cLayer* layer) {
        (void)layer;
        return false;
    }
};
cLayerListHooks& Hooks();
void InstallHooks(cLayerListHooks* hooks);
} // namespace nLayerListCommands
