#include "app/docking_link.h"

#include "app/rooms.h"
#include "gui/edge_windows.h"
#include "gui/interface_scale.h"
#include "gui/req_bin.h"
#include "gui/toolkit_settings.h"
#include "mainwindow/project_window_navigator.h"
#include "script/plugin_host.h"
#include "shell/main_window.h"

namespace {

class cProgramRoomHooks : public nRooms::cRoomHooks {
public:
    void StoreBinPanelOrder() override { RenumberBinOrder(); }
    void FreezeBins() override { LockAllBins(); }
    void UnfreezeBins() override { UnlockAllBins(); }
    void SortBinPanels() override { SortBinContents(); }
    void OpenBinWindows() override { OpenAllBinWindows(); }
    void LockLayout() override { SuspendEdgeLayout(); }
    void UnlockLayout() override { ResumeEdgeLayout(); }
    void RelayoutWindows() override { RelayoutEdgeWindows(); }
    // The room's keyboard set was loaded: every plug-in hears its name.
    void SendPluginMessage(int32_t message, const char* text) override {
        if (message == nRooms::kPluginMessageLoadRoom)
            BroadcastKeyboardSet(MultiByteToWString(text, 1));
    }
};
cProgramRoomHooks gRoomHooks;
// Only bins that were read are written back: a start that failed before must not leave an empty bin list behind.
bool gBinsLoaded = false;

// Between the menus and the info bar: the docked windows (the bins, the layer panel's dock) share it by their order.
void DockArea(int32_t* x, int32_t* y, int32_t* width, int32_t* height) {
    GetDockFreeArea(x, y, width, height);
}

} // namespace

void InstallDockingLinks() {
    InstallEdgeWindowSeams();
    InstallBinSeams();
    InstallMaximizeModeSeams();
    SetEdgeMainAreaHook(DockArea);
    // Unpinned bins open under a resting pointer only while the main window is active.
    SetBinFocusTest([] {
        const cDisplayRecord* display = GetMainDisplay();
        return display == nullptr || display->active != 0;
    });
    nRooms::InstallHooks(&gRoomHooks);
}

void StartDockingBins() {
    LoadMaximizeSetting();
    LoadBins();
    LockAllBins();
    gBinsLoaded = true;
}

void SaveDockingBins() {
    if (!gBinsLoaded)
        return;
    RenumberBinOrder();
    SaveBins();
    SaveMaximizeSetting();
}

void ShutdownDockingBins() {
    DeleteAllBins();
    gBinsLoaded = false;
}
