#pragma once
// The camera tool (kind 1009): it paints nothing and edits the camera path of the current clip from its options
// panel: the current key's position, rotation and zoom with a lock for each, the lock of the whole path, the
// interpolation mode, the motion blur, the timing profile, the path menu (reverse, load, save, reset, reset and fit)
// and the camera format. The size and nudge keys turn, zoom and move the current key. Every change of the path, but
// the whole-path lock, is one undo step. User-interface thread only.
#include <cstdint>

#include "effects/values/profile.h"
#include "tools/framework/tool.h"

class cAIRequester;
class cFilePath;
class cPaintContext;
struct cCameraPath;

struct cCameraTool : cTool {
    cAIRequester* panel;     // the open panel, or null
    void* profileEditor;     // the open timing editor (owned by its window), or null
    cProfile workingProfile; // the clip's profile as it was before the edit under way in the timing editor
    cProfile editedProfile;  // the profile the timing editor edits
};

// A new camera tool; null when memory runs out. The caller sets its kind.
cTool* NewCameraTool();
// The tool when it is a camera tool, else null.
cCameraTool* AsCameraTool(cTool* tool);
// Registers the factory of kind 1009.
void RegisterCameraTool();

// Refreshes the open panel of the context's current tool (the camera tool).
void RefreshCameraToolPanel(cPaintContext* ctx);

// The path's timing profile: the stored one, or the default (preset 10) when none is stored.
cProfile CameraPathProfile(const cCameraPath& path);
void SetCameraPathProfile(cCameraPath& path, const cProfile& profile);
// The path's timing profile's curve value at x (0 to 1): the camera path's evaluation takes it (the application
// installs it with SetCameraProfileValue). The profile last asked for is kept, so that a run of evaluations of one
// path builds it once.
double CameraPathProfileValue(const cCameraPath& path, double x);

// The path menu's load and save after the file was chosen: the name takes the extension "cpt". Load replaces the
// current clip's path in one undo step; a file that cannot be read or is damaged is named to the user and the path
// stays. Save asks before an existing file is replaced (a refusal saves nothing) and names a failure to the user.
// True when the path was loaded or written.
bool LoadCameraPathFrom(cCameraTool* tool, const cFilePath& chosen);
bool SaveCameraPathTo(const cFilePath& chosen);

// The panel's event handler; the panel's user data is the paint context whose tool is the camera tool.
int64_t CameraPanelEvent(cAIRequester* panel, uint32_t code, void* data);

// Gadget ids of the panel.
inline constexpr int32_t kCameraPanelPath = 10;
inline constexpr int32_t kCameraPanelLockAll = 11;
inline constexpr int32_t kCameraPanelLockAllLabel = 12;
inline constexpr int32_t kCameraPanelProfile = 13;
inline constexpr int32_t kCameraPanelProfileLabel = 14;
inline constexpr int32_t kCameraPanelMode = 15;
inline constexpr int32_t kCameraPanelModeLabel = 16;
inline constexpr int32_t kCameraPanelBlur = 17;
inline constexpr int32_t kCameraPanelBlurDrag = 18;
inline constexpr int32_t kCameraPanelBlurLabel = 19;
// X, Y, rotation and zoom: lock, field, adjuster and label at base + 0, 1, 2, 3.
inline constexpr int32_t kCameraPanelX = 20;
inline constexpr int32_t kCameraPanelY = 24;
inline constexpr int32_t kCameraPanelRotation = 28;
inline constexpr int32_t kCameraPanelZoom = 32;
inline constexpr int32_t kCameraPanelLock = 0;
inline constexpr int32_t kCameraPanelField = 1;
inline constexpr int32_t kCameraPanelDrag = 2;
inline constexpr int32_t kCameraPanelLabel = 3;
inline constexpr int32_t kCameraPanelFormat = 40;
inline constexpr int32_t kCameraPanelSeparator1 = 41;
inline constexpr int32_t kCameraPanelSeparator2 = 42;
inline constexpr int32_t kCameraPanelSeparator3 = 43;

// Ids of the path menu's entries.
inline constexpr int32_t kCameraMenuReverse = 1;
inline constexpr int32_t kCameraMenuLoad = 2;
inline constexpr int32_t kCameraMenuSave = 3;
inline constexpr int32_t kCameraMenuReset = 4;
inline constexpr int32_t kCameraMenuResetAndFit = 5;
// The path menu's entry acted on; other ids do nothing.
void RunCameraPathMenuEntry(cCameraTool* tool, int32_t id);

// What the camera tool needs from above the tools: the camera format dialog and the timing profile's editor. The
// defaults do nothing; the application installs the real ones.
namespace nCameraToolHooks {

class cCameraToolHooks {
public:
    virtual ~cCameraToolHooks() = default;
    // The modal camera format dialog of the current document.
    virtual void OpenCameraFormatDialog() {}
    // Opens the timing editor on the profile at the pointer (an open one is retitled and shown at the pointer); the
    // editor reports through CameraProfileChanged, CameraProfileCommitted and CameraProfileEditorClosed. Gives the
    // editor, or null.
    virtual void* OpenProfileEditor(void* editor, cProfile& profile, const cWString& title) {
        (void)editor;
        (void)profile;
        (void)title;
        return nullptr;
    }
    // Closes an open editor's window (which reports its closing).
    virtual void CloseProfileEditor(void* editor) { (void)editor; }
    // The editor's time marker at the position (0 to 1) with its text.
    virtual void SetProfileEditorMarker(void* editor, double position, const cWString& text) {
        (void)editor;
        (void)position;
        (void)text;
    }
    // The editor edits another profile, or redraws the one it edits.
    virtual void SetProfileEditorProfile(void* editor, cProfile& profile) {
        (void)editor;
        (void)profile;
    }
};

cCameraToolHooks& Hooks();
void InstallHooks(cCameraToolHooks* hooks);

} // namespace nCameraToolHooks

// The timing editor's reports: a change under way (the clip's path takes the edited profile), a finished edit (one
// undo step from the profile as it was) and its window closing.
void CameraProfileChanged(const cProfile& profile);
void CameraProfileCommitted(const cProfile& profile);
void CameraProfileEditorClosed();
