#pragma once
// A small window that plays a particle system live, at 25 frames a second of wall-clock time, on its own thread
// ("CRV:Particles"): the live preview of a particle effect's own settings (restarted when the effect is edited), or
// the browser of the presets stored in the particle effect's preset bin, one at a time, with the library of ".set"
// files of the configuration set's "particlelibs" folder among them as "Presets/...". The thread draws into its own
// picture and hands it to the user-interface thread through an idle callback.
#include <atomic>
#include <cstdint>
#include <memory>

#include "foundation/file_path.h"
#include "foundation/thread.h"
#include "image/rgba_block.h"

class cAIRequester;
class cBin;
class cKeyList;

namespace nFilterStack {

class cFSFParticles;
class cParameterPreviewPanel;
class cRenderParticle;

class cParticlesBrowser : public nOS::cThread {
public:
    static constexpr uint8_t kModePreview = 0;
    static constexpr uint8_t kModeBrowser = 1;

    cParticlesBrowser(cFSFParticles* owner, uint8_t mode, cParameterPreviewPanel* toggle);
    ~cParticlesBrowser() override;

    void Run() override;

    void OnToggleChanged();
    void OpenWindow();
    void CloseWindow();
    // Browser: the bin's item at the index (outside the list nothing happens); preview: a new copy of the owner.
    void SelectPreset(int32_t index);
    // The owner was edited: the preview starts again with the new settings at the next idle turn.
    void RequestRestart() { mRestartRequest = 1; }
    // Loads the shown preset into the owning effect.
    void ApplyPreset();

    bool IsOpen() const { return mWindow != nullptr; }
    int32_t PresetIndex() const { return mPresetIndex; }
    // The play time the simulation stands at (seconds).
    double PlayedTime() const;
    cAIRequester* Window() const { return mWindow; }
    // A picture waits for the window to show it.
    bool FrameReady() const { return mFrameReady != 0; }

    // Every ".set" file below the folder (sub-folders named "CVS" skipped), read into a new particle effect and added
    // to the particle bin as "Presets/" and its path below the root without the ending; a name already there is
    // left alone. The number of presets added.
    static int32_t ImportPresetLibrary(const cFilePath& root, const cFilePath& folder);
    // The configuration set's "particlelibs" folder.
    static cFilePath PresetLibraryFolder();

    static int64_t OnWindowEvent(cAIRequester* requester, uint32_t code, void* data);
    static void OnIdle(void* object);

private:
    void RebuildSimulation();
    void Layout();
    void FillBackground();
    void ShowPresetName();
    void StopThread();
    void Forget();
    // A new pointer key list in an open change batch, its track 1 at the pointer (the browser's thread).
    void MakePointerKeys();
    // The pointer's new place as a key at the play time, copied onto every emitter's position track.
    void FollowPointer(double time);

    cFSFParticles* mOwner;
    std::unique_ptr<cFSFParticles> mCopy;
    std::unique_ptr<cRenderParticle> mSimulation;
    cParameterPreviewPanel* mToggle;
    cAIRequester* mWindow = nullptr;
    int32_t mRect[4];
    double mPlayStart = 0;
    std::atomic<uint8_t> mFrameReady{0};
    std::unique_ptr<cRGBABlock> mPreview;
    std::unique_ptr<cRGBABlock> mDisplay;
    // The picture the window's picture gadget owns and shows.
    cRGBABlock* mShown = nullptr;
    int32_t mPresetIndex = 0;
    std::atomic<uint8_t> mRestart{0};
    double mZoom = 1.0;
    uint8_t mFullResolution = 0;
    uint8_t mQuality = 0;
    uint8_t mMode;
    std::atomic<uint8_t> mRestartRequest{0};
    // The pointer on the picture in clip pixels and its state, written by the user-interface thread and read by the
    // browser's thread; the pointer's path as keys belongs to the browser's thread (null until needed).
    std::atomic<double> mPointerX{0.0};
    std::atomic<double> mPointerY{0.0};
    std::atomic<uint8_t> mPointerHeld{0};
    std::atomic<uint8_t> mPointerMoved{0};
    cKeyList* mPointerKeys = nullptr;
};

} // namespace nFilterStack
