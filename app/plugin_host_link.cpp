/*
 * Gives the plug-in host its links into the program: the version text, the clip hooks, the
 * profile-curve editor functions and the key-list editor opener. InstallPluginHostLinks hands over
 * pointers to the file-level objects here, whose static storage keeps them valid after the call
 * returns.
 */
#include "app/plugin_host_link.h"

#include "app/version_lines.h"
#include "document/neighbours.h"
#include "panels/key_list_editor.h"
#include "panels/profile_editor.h"
#include "script/plugin_host.h"
#include "script/plugin_objects.h"
#include "script/plugin_windows.h"

namespace {

class cPluginClipLink : public nScripting::cScriptingHooks {
public:
    void ResetPluginClipBounds(int32_t right, int32_t bottom) override {
        (void)right;
        (void)bottom;
        // The areas are reset as a whole, so the new right and bottom bounds are not needed here.
        ResetPluginAreas();
    }
    void ClipMadeCurrent() override { BroadcastClipChanged(); }
};
cPluginClipLink gClipLink;

// The profile-curve editors plug-ins make are the program's own editor windows, one for each curve.
void* CreateProfileEditor(const cWString& title, cProfile* profile) {
    return new cPanelProfileEditor(title, profile);
}

// The host holds an editor only as void*, so the pointer must be one that CreateProfileEditor
// returned; the cast back names exactly that type.
bool OpenProfileEditorAt(void* editor, int32_t x, int32_t y) {
    auto* panel = static_cast<cPanelProfileEditor*>(editor);
    panel->Open(x, y);
    return panel->IsOpen();
}

bool CloseProfileEditorWindow(void* editor) {
    return static_cast<cPanelProfileEditor*>(editor)->Close();
}

void DestroyProfileEditor(void* editor) {
    delete static_cast<cPanelProfileEditor*>(editor);
}

const cPluginProfileEditorHooks kProfileEditorHooks = {CreateProfileEditor, OpenProfileEditorAt,
                                                       CloseProfileEditorWindow, DestroyProfileEditor};

} // namespace

void InstallPluginHostLinks() {
    SetPluginVersionTextHook(GetProgramVersionText);
    nScripting::InstallHooks(&gClipLink);
    SetPluginProfileEditorHooks(&kProfileEditorHooks);
    SetKeyListEditorOpener(OpenKeyListEditor);
}
