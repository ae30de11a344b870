/*
 * Gives the camera tool its format dialog and its timing editor through one hook object, put in
 * place and taken out together with the path's profile value function. Calls from the tool arrive
 * at the hooks, while edits travel back through plain callbacks that fetch the profile from the
 * editor and pass it to the camera functions. The editor's own address is both the callbacks'
 * context and the handle the tool gets back.
 */
#include "app/camera_tool_link.h"

#include <new>

#include "document/multi_project.h"
#include "effects/values/profile.h"
#include "gui/input_state.h"
#include "panels/camera_format_dialog.h"
#include "panels/profile_editor.h"
#include "shell/input_queue.h"
#include "tools/camera/camera_tool.h"
#include "tools/framework/paint_context.h"

namespace {

// The cast holds because OpenProfileEditor registers the editor itself as context; without a
// profile nothing is passed on.
void CameraTimingChanged(void* editor) {
    if (const cProfile* profile = static_cast<cPanelProfileEditor*>(editor)->GetProfile()) {
        CameraProfileChanged(*profile);
    }
}

void CameraTimingCommitted(void* editor) {
    if (const cProfile* profile = static_cast<cPanelProfileEditor*>(editor)->GetProfile()) {
        CameraProfileCommitted(*profile);
    }
}

void CameraTimingClosed(void* editor) {
    (void)editor;
    CameraProfileEditorClosed();
}

class cProgramCameraToolHooks : public nCameraToolHooks::cCameraToolHooks {
public:
    void OpenCameraFormatDialog() override {
        if (RunCameraFormatDialog()) {
            if (cMultiProject* clip = GetCurrentProject()) {
                clip->SetRedrawPending();
            }
            // Runs after an accepted dialog even when there is no current project to redraw.
            RefreshCameraToolPanel(&GetMainPaintContext());
        }
    }
    // One editor for the camera's timing, kept for the run once made (its window comes and goes).
    void* OpenProfileEditor(void* editor, cProfile& profile, const cWString& title) override {
        // Callbacks are attached once, at creation; later calls just swap profile and title. After
        // a failed allocation the pointer stays null, so the next call tries again.
        if (mEditor == nullptr) {
            mEditor = new (std::nothrow) cPanelProfileEditor(title, &profile);
            if (mEditor == nullptr) {
                return nullptr;
            }
            mEditor->SetOnChange(CameraTimingChanged, mEditor);
            mEditor->SetOnEditEnd(CameraTimingCommitted, mEditor);
            mEditor->SetOnClose(CameraTimingClosed, mEditor);
        }
        (void)editor;
        mEditor->SetProfile(&profile);
        mEditor->SetName(title);
        const cPenEvent& pointer = GetInputState().currentPenEvent;
        mEditor->OpenAt(int32_t(pointer.thirdX), int32_t(pointer.thirdY));
        return mEditor;
    }
    void CloseProfileEditor(void* editor) override {
        // A null or foreign handle is ignored.
        if (editor != nullptr && editor == mEditor) {
            mEditor->Close();
        }
    }
    void SetProfileEditorProfile(void* editor, cProfile& profile) override {
        if (editor != nullptr && editor == mEditor) {
            mEditor->SetProfile(&profile);
            mEditor->RedrawQuiet();
        }
    }

private:
    cPanelProfileEditor* mEditor = nullptr;
};

cProgramCameraToolHooks gCameraToolHooks;

} // namespace

void InstallCameraToolLink() {
    nCameraToolHooks::InstallHooks(&gCameraToolHooks);
    SetCameraProfileValue(CameraPathProfileValue);
}

void RemoveCameraToolLink() {
    nCameraToolHooks::InstallHooks(nullptr);
    SetCameraProfileValue(nullptr);
}
