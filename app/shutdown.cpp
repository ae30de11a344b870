#include "app/shutdown.h"

#include "app/application_run.h"
#include "app/docking_link.h"
#include "app/effect_stack_link.h"
#include "app/shell_helpers.h"
#include "app/tool_seams.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "formats/probe/image_file_cache.h"
#include "formats/video_in_driver.h"
#include "foundation/disk_block_store.h"
#include "gui/messages.h"
#include "gui/requester.h"
#include "image/mask_block.h"
#include "image/rgba_block.h"
#include "shell/input_queue.h"
#include "shell/main_window.h"
#include "shell/program_entry.h"
#include "sound/sound_file_player.h"

cRunImages& GetRunImages() {
    static cRunImages images;
    return images;
}

namespace {

// Closes the toolkit windows front to back: each through its own close operation when it has one, else deleted. A
// window that stays after its close is deleted, so that the walk always ends.
void CloseAllRequesters() {
    while (cAIRequester* requester = GetFrontRequester()) {
        if (requester->mCloseHandler != nullptr)
            requester->mCloseHandler(requester);
        if (GetFrontRequester() == requester && IsRequesterValid(requester))
            cAIRequester::Delete(requester);
        if (GetFrontRequester() == requester) {
            // Refused even while quitting: taken out of the list so the rest can close.
            UnlinkRequester(requester);
        }
    }
}

} // namespace

void ShutdownAll() {
    SetQuitRequested(1);
    // A screen capture in progress stops first: its thread reads the screen and the key records.
    DeleteScreenCapture();
    SetToolkitQuitting(true);
    nToolFramework::Hooks().EndCallbackTool();
    if (GetMainDisplay() != nullptr) {
        LockAllRequesterUpdates();
        // The panels of the bins float first, so that they close with the other windows.
        ShutdownDockingBins();
        CloseAllRequesters();
    } else {
        ShutdownDockingBins();
    }
    // The clips' live video comes from video-device plug-ins: every capture ends before the plug-ins close, and the
    // drivers they registered are forgotten once they are gone.
    StopVideoFeeds();
    // So do the video outputs that plug-ins registered: the feed closes them and lets go before the plug-ins go.
    nApplicationRun::Seams().CloseVideoOutputs();
    nApplicationRun::Seams().ClosePlugins();
    ClearVideoDevices();

    if (cMultiProject* clip = GetCurrentProject())
        clip->Deactivate();
    SetCurrentStoryboard(nullptr);
    while (CountOpenDocuments() > 0)
        delete GetOpenDocument(0);
    // The documents' sound outputs went with them; a notification sound still playing ends too, and lets go of its
    // sample data before the store that holds it closes.
    nSound::StopSoundFile();
    // The clips have stored the stack; the panel goes with them.
    UninstallEffectStackLinks();

    nApplicationRun::Seams().FreeLaterSubsystems();
    nToolFramework::Hooks().FreeToolHistory();
    // The cache's thumbnails live in the disk block store.
    ClearImageFileInfoCache();
    cDiskMap::Shutdown();

    cRunImages& images = GetRunImages();
    delete images.reference;
    delete images.second;
    delete images.mask;
    images = cRunImages();
    ReplaceSpareImage(nullptr);

    if (cDisplayRecord* display = GetMainDisplay()) {
        // Second instances find no one to answer once the window is gone.
        if (cInputSource* source = GetHandOverInputSource())
            RemoveInputSource(source);
        DestroyMainWindow(display);
    }
    nApplicationRun::Seams().DeleteFileBrowser();
    SetToolkitQuitting(false);
}
