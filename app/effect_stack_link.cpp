#include "app/effect_stack_link.h"

#include "document/neighbours.h"
#include "effects/filters/filter_registry.h"
#include "effects/manipulators/meta_context.h"
#include "effects/stack_panel/filter_rows.h"
#include "effects/stack_panel/gradient_font_editors.h"
#include "effects/stack_panel/stack_gui.h"
#include "effects/stack_panel/stack_panel.h"
#include "effects/stack_panel/stack_preview_tool.h"
#include "effects/stack_panel/text_editors.h"
#include "foundation/config_file.h"
#include "gui/modal_loop.h"
#include "mainwindow/panel_toggles.h"
#include "panels/colour/gradient_editor.h"
#include "panels/profile_editor.h"
#include "playback/remote_control.h"
#include "tools/shapes/stack_preview_shape.h"

namespace {

using nFilterStack::cStackGUI;

// The clip's side of the panel: a clip reads and writes its stored stack while the panel exists.
class cClipStackStorage : public nEffectStackPanel::cEffectStackPanelHooks {
public:
    bool IsOpen() override { return cStackGUI::Current() != nullptr; }
    // A filter changed itself (Reset, a learned list, swapped samples): the preview renders it at the next idle turn.
    void Refresh() override {
        if (nFilterStack::cStackPanel* panel = nFilterStack::CurrentStackPanel())
            panel->RefreshPreview();
    }
    // Frame fields read what they show: time codes while the frame display shows them.
    void SetTimeCodeDisplay(bool on) override { nFilterStack::cParameterTimeCodeDefaultGUI::SetTimeCodeEntry(on); }
    void StoreStack(cConfigFile& settings) override {
        if (cStackGUI* panel = cStackGUI::Current())
            panel->StoreInClip(settings);
    }
    void LoadStack(const cConfigFile& settings) override {
        if (cStackGUI* panel = cStackGUI::Current())
            panel->LoadFromClip(settings);
    }
};

cClipStackStorage gClipStorage;

// The shown panel's idle turn: a change of the stack since the last one becomes an entry of the clip's history. A
// drag of a handle on the canvas is one change: it is recorded once the drag ends.
void RecordStackChange(void*) {
    if (nFilterStack::MetaPointerState() != nFilterStack::kMetaIdle)
        return;
    if (cStackGUI* panel = cStackGUI::Current(); panel != nullptr && panel->IsShown())
        panel->Snapshot();
}

// The panel's window opened or closed: the effect-panel state and the tool bar's button follow.
void ReportStackPanelOpened(bool open) {
    if (open)
        nPanelToggles::NotifyPanelOpened(nPanelToggles::kPanelEffect);
    else
        nPanelToggles::NotifyPanelClosed(nPanelToggles::kPanelEffect);
}

// The curve editor of a filter row's time wrapper: the program's profile editor on the filter's profile.
class cRowProfileEditor : public nFilterStack::cRowCurveEditor {
public:
    cRowProfileEditor(cProfile* profile, std::function<void()> changed, std::function<void()> closed)
        : mChanged(std::move(changed)), mClosed(std::move(closed)), mEditor(cWString(), profile) {
        mEditor.SetOnChange(&Changed, this);
        mEditor.SetOnClose(&Closed, this);
    }
    ~cRowProfileEditor() override {
        mEditor.SetOnChange(nullptr, nullptr);
        mEditor.SetOnClose(nullptr, nullptr);
    }
    void Show(const cWString& name, int32_t screenX, int32_t screenY) override {
        mEditor.SetName(name);
        mEditor.OpenAt(screenX, screenY);
    }
    void SetName(const cWString& name) override { mEditor.SetName(name); }
    void Refresh() override { mEditor.RedrawQuiet(); }

private:
    static void Changed(void* data) {
        if (auto& changed = static_cast<cRowProfileEditor*>(data)->mChanged)
            changed();
    }
    static void Closed(void* data) {
        if (auto& closed = static_cast<cRowProfileEditor*>(data)->mClosed)
            closed();
    }

    std::function<void()> mChanged;
    std::function<void()> mClosed;
    cPanelProfileEditor mEditor;
};

nFilterStack::cRowCurveEditor* MakeRowProfileEditor(cProfile* profile, std::function<void()> changed,
                                                    std::function<void()> closed) {
    return new cRowProfileEditor(profile, std::move(changed), std::move(closed));
}

// The editor of a gradient parameter: the gradient editor panel in parameter mode on the parameter's own gradient.
class cParameterGradientPanel : public nFilterStack::cGradientParameterEditor {
public:
    cParameterGradientPanel(cGradient* gradient, std::function<void()> changed, std::function<void()> done,
                            std::function<void()> closed)
        : mChanged(std::move(changed)), mDone(std::move(done)), mClosed(std::move(closed)), mEditor(gradient) {
        mEditor.SetChangeCallback(&Call, &mChanged);
        mEditor.SetEditDoneCallback(&Call, &mDone);
        mEditor.SetClosedCallback(&Call, &mClosed);
    }
    void Show() override { mEditor.Open(); }
    void Refresh() override { mEditor.Refresh(); }

private:
    static void Call(void* data) {
        if (auto& callback = *static_cast<std::function<void()>*>(data))
            callback();
    }

    std::function<void()> mChanged;
    std::function<void()> mDone;
    std::function<void()> mClosed;
    cPanelGradientEditor mEditor;
};

nFilterStack::cGradientParameterEditor* MakeParameterGradientPanel(cGradient* gradient, std::function<void()> changed,
                                                                   std::function<void()> done,
                                                                   std::function<void()> closed) {
    return new cParameterGradientPanel(gradient, std::move(changed), std::move(done), std::move(closed));
}

} // namespace

void InstallEffectStackLinks() {
    RegisterBuiltinFilters();
    nFilterStack::SetRowCurveEditorMaker(&MakeRowProfileEditor);
    nFilterStack::SetGradientParameterEditorMaker(&MakeParameterGradientPanel);
    // The canvas side of the preview: the "fxstack" tool and the colour editors' canvas pick (taken by the editors
    // when they are made).
    InstallStackPreviewShape();
    nFilterStack::InstallPreviewCanvasHosts();
    cStackGUI::Create();
    // While the preview is on, playback renders each frame with the stack instead of reading ready frames.
    cStackGUI::SetPreviewMirror(&cRemoteControl::SetDirectMode);
    nFilterStack::InstallStackPanelView();
    nFilterStack::SetStackPanelOpenedHook(ReportStackPanelOpened);
    nEffectStackPanel::InstallHooks(&gClipStorage);
    AddIdleCallback(cCallbackFunctor{RecordStackChange, nullptr, nullptr}, true);
}

void UninstallEffectStackLinks() {
    RemoveIdleCallback(cCallbackFunctor{RecordStackChange, nullptr, nullptr});
    nEffectStackPanel::InstallHooks(nullptr);
    nFilterStack::SetStackPanelOpenedHook(nullptr);
    nFilterStack::UninstallStackPanelView();
    cStackGUI::Destroy();
    cStackGUI::SetPreviewMirror(nullptr);
    cRemoteControl::SetDirectMode(false);
    nFilterStack::UninstallPreviewCanvasHosts();
    UninstallStackPreviewShape();
    nFilterStack::SetRowCurveEditorMaker(nullptr);
    nFilterStack::SetGradientParameterEditorMaker(nullptr);
}

void OpenEffectStackPanel() {
    if (cStackGUI* panel = cStackGUI::Current())
        panel->ShowPanel(true);
}

void CloseEffectStackPanel() {
    if (cStackGUI* panel = cStackGUI::Current())
        panel->ClosePanel();
}
