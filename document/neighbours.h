#pragma once
#include <cstdint>

#include "foundation/intrusive_list.h"
#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"

// The clip content, the layers, the undo history and the image changes reach many subsystems that are not part of
// this library yet. Each one is met here through one small interface in its own names, whose default does nothing
// (or gives the plainest answer); the subsystem installs its implementation at start-up (and tests install
// recorders). Installing null restores the default. When the subsystem arrives, it takes its interface over from
// this file.

class cConfigFile;
class cMultiProject;
class cStoryboard;
class cWStringList;

// Overlay drawing on a clip as a whole (the on-canvas manipulators' interface). The clip forwards the overlay
// operations to its views; none are needed yet beyond the virtual destructor.
class cHudContext {
public:
    virtual ~cHudContext() = default;
};

// One view of a clip (project window, navigator, external display). The event mask selects the events the view
// receives; the same bit is the event delivered.
class cClipView : public cIntrusiveNode {
public:
    static constexpr uint32_t kEventFollowsCurrent = 0x2;
    static constexpr uint32_t kEventBecameCurrent = 0x4;
    static constexpr uint32_t kEventDeactivated = 0x8;
    static constexpr uint32_t kEventFrameOrLayer = 0x200000;

    virtual ~cClipView() = default;
    // Event with its parameter; the default does nothing.
    virtual void Notify(uint32_t event, intptr_t parameter) {
        (void)event;
        (void)parameter;
    }
    // Redraw of the whole clip, asked after the view moved to another clip.
    virtual void RedrawAll() {}

    cMultiProject* mClip = nullptr;
    uint32_t mEventMask = 0;
};

// Windowing and GUI toolkit: the registered panels, deferred screen updates and the hold on screen flushes around
// multi-step changes, popup menus, the feedback sound and the input mode. (The wait cursor and the warnings are the
// user-interaction hooks of foundation/user_interaction.h.)
namespace nToolkit {
class cToolkitHooks {
public:
    virtual ~cToolkitHooks() = default;
    // Tells every registered panel of an event (12 clip changed, 125 clip deactivates, 126 refresh).
    virtual void NotifyPanels(int32_t event) { (void)event; }
    virtual bool AreScreenUpdatesDeferred() { return false; }
    // A popup menu of checkable entries with icons (may be null) at the pointer: the chosen position, or -1 when the
    // menu is left without a choice.
    virtual int32_t ShowPopupMenu(const cWStringList& names, const cPointerArray& icons, int32_t checked) {
        (void)names;
        (void)icons;
        (void)checked;
        return -1;
    }
    // Kind 0 is the warning sound.
    virtual void PlayFeedbackSound(int32_t kind) { (void)kind; }
    virtual void FreezeDisplay() {}
    virtual void ThawDisplay() {}
    // Mode 0 ends the current input mode (and its selection).
    virtual void BeginInputMode(int32_t mode) { (void)mode; }
};
cToolkitHooks& Hooks();
void InstallHooks(cToolkitHooks* hooks);
} // namespace nToolkit

// Tool framework: the tool context, the paint context binding, the current tool's reaction to layer types and the
// names an image change is recorded under.
namespace nTools {
// Reasons of ToolContextChanged: an undo, a redo (the notice sent before the change adds kToolContextBefore), and an
// edit of the current image about to begin.
constexpr uint32_t kToolContextUndo = 13;
constexpr uint32_t kToolContextRedo = 14;
constexpr uint32_t kToolContextBefore = 0x10000;
constexpr uint32_t kToolContextImageEdit = 0x10004;

class cToolHooks {
public:
    virtual ~cToolHooks() = default;
    virtual void ToolContextChanged(uint32_t reason) { (void)reason; }
    // Ends the current shape's gesture and removes the tool's feedback rectangle.
    virtual void EndShapeGesture() {}
    virtual void RebindPaintContext() {}
    // Rebuilds the paper texture mask at the clip's size when a paper texture is in use.
    virtual void RebuildPaperMask(int32_t width, int32_t height) {
        (void)width;
        (void)height;
    }
    virtual void RefreshToolPanelDisplay() {}
    // previousType: the layer type before the change, or -1 for all tools.
    virtual void AdaptToolToLayerType(int32_t previousType) { (void)previousType; }
    virtual cWString GetCurrentShapeName() { return cWString(); }
    virtual cWString GetCurrentToolDisplayName() { return cWString(); }
    // Kind 1001 tools add no display name to a change's name.
    virtual int32_t GetCurrentToolKind() { return 0; }
};
cToolHooks& Hooks();
void InstallHooks(cToolHooks* hooks);
} // namespace nTools

// Main window, menus and panels beside the canvas.
namespace nMainWindow {
class cMainWindowObserver {
public:
    virtual ~cMainWindowObserver() = default;
    virtual void UpdateMainTitle() {}
    virtual void RequestMainMenuRefresh() {}
    virtual void RefreshLayerTypePanel() {}
    virtual void RedrawLayerPanels(bool full) { (void)full; }
    // Display flags 0x10 and 0x20 (field views); the other display flags stay as they are.
    virtual void SetFieldDisplayFlags(uint32_t fieldFlags) { (void)fieldFlags; }
    virtual void RefreshProxyProgress() {}
    // Raised instead of a recomposition while screen updates are deferred.
    virtual void SetRefreshPending() {}
    // The active animation panel follows the current frame.
    virtual void NotifyActiveAnimPanel(int32_t frame) { (void)frame; }
    // Clip panel and timeline follow the current clip.
    virtual void RefreshClipPanel() {}
};
cMainWindowObserver& Hooks();
void InstallHooks(cMainWindowObserver* hooks);
} // namespace nMainWindow

namespace nSound {
class cDataCache;
class cSoundSource;
class cTrackMixer;
} // namespace nSound
class cWin32Sound;

// Playback and sound, remote control and video devices of a clip's document.
namespace nPlayback {
class cPlaybackHooks {
public:
    virtual ~cPlaybackHooks() = default;
    virtual void StopClipAudio(cMultiProject* clip) { (void)clip; }
    virtual void RefreshRemoteControl(cMultiProject* clip) { (void)clip; }
    // Video-grab panels: stop (true) before a clip deactivates, restart (false) after a switch.
    virtual void RefreshVideoGrab(cMultiProject* clip, bool stopping) {
        (void)clip;
        (void)stopping;
    }
    // The sample data of a sound source with one reference, or null when it cannot be had.
    virtual nSound::cDataCache* GetSoundDataCache(nSound::cSoundSource* source, bool force) {
        (void)source;
        (void)force;
        return nullptr;
    }
    // The audio output of a clip over its mixer (the caller owns it), or null.
    virtual cWin32Sound* CreateSoundPlayer(nSound::cTrackMixer* mixer) {
        (void)mixer;
        return nullptr;
    }
};
cPlaybackHooks& Hooks();
void InstallHooks(cPlaybackHooks* hooks);
} // namespace nPlayback

// Scripting and plug-in host: plug-ins keep the bounds of the current clip.
namespace nScripting {
class cScriptingHooks {
public:
    virtual ~cScriptingHooks() = default;
    virtual void ResetPluginClipBounds(int32_t right, int32_t bottom) {
        (void)right;
        (void)bottom;
    }
};
cScriptingHooks& Hooks();
void InstallHooks(cScriptingHooks* hooks);
} // namespace nScripting

// Effect-stack panel and parameter editors.
namespace nEffectStackPanel {
class cEffectStackPanelHooks {
public:
    virtual ~cEffectStackPanelHooks() = default;
    // The parameter editors show frame values as time codes (on) or plain numbers.
    virtual void SetTimeCodeDisplay(bool on) { (void)on; }
    virtual void Refresh() {}
    // While the panel is open: its stack is written into (read from) a clip's settings file.
    virtual void StoreStack(cConfigFile& settings) { (void)settings; }
    virtual void LoadStack(const cConfigFile& settings) { (void)settings; }
};
cEffectStackPanelHooks& Hooks();
void InstallHooks(cEffectStackPanelHooks* hooks);
} // namespace nEffectStackPanel

// Proxies: the frames of a clip rendered ahead for playback. A clip owns one cProxyClip; the document owns the
// proxy thread (cProxyStoryboard) that builds them. Until the proxy renderer exists, every clip gets the real-time
// kind, which renders nothing ahead; the renderer installs its factory with SetClipProxyFactory.
class cProxyClip {
public:
    virtual ~cProxyClip() = default;
    virtual void Invalidate() {}
};

// Frames rendered on demand; its Invalidate does nothing.
class cProxyClipRT : public cProxyClip {
public:
    void Invalidate() override {}
};

// The document's proxy thread; Rescan tells it that some clip has work again.
class cProxyStoryboard {
public:
    explicit cProxyStoryboard(cStoryboard* document) : mDocument(document) {}
    virtual ~cProxyStoryboard() = default;
    void Rescan() { mIdle = 0; }
    bool IsIdle() const { return mIdle != 0; }

    cStoryboard* mDocument;
    uint8_t mActive = 0;
    uint8_t mIdle = 0; // set when every clip reported nothing to do
};

// Proxy mode bits (default 1): 1 build proxies in the background, 2 build the play range before playback. Any
// nonzero value gives new clips a rendering proxy.
int32_t IsProxyRenderingEnabled();
void SetProxyRenderingMode(int32_t mode);
// Makes the rendering proxy of a clip; null falls back to the real-time kind.
using tClipProxyFactory = cProxyClip* (*)(cMultiProject* clip);
void SetClipProxyFactory(tClipProxyFactory factory);
// A new proxy for the clip: a rendering one when the mode is nonzero and a renderer is installed, else a
// cProxyClipRT. Null when memory is short.
cProxyClip* CreateClipProxy(cMultiProject* clip);

// Sound: the clip's audio mixer and its tracks, and the sample data they play. The mixer and tracks here hold only
// what the clip needs of them (adding tracks, counting them); the playback subsystem takes them over.
namespace nSound {
// A sound source as the playback code identifies one (a file, a recording); opaque here.
class cSoundSource;

// Sample data of one sound, counted; the holder gives its reference back with Release.
class cDataCache {
public:
    virtual bool IsValid() const { return true; }
    // Length in seconds.
    virtual double GetLength() const { return 0.0; }
    virtual void Release() { delete this; }

protected:
    virtual ~cDataCache() = default;
};

// Gain over time: 0 up to the fade-in start, rising to 1 at the fade-in end, falling from the fade-out start to 0 at
// the fade-out end.
struct cEnvelopeSimple {
    cEnvelopeSimple(double fadeInStart, double fadeInEnd, double fadeOutStart, double fadeOutEnd)
        : mFadeInStart(fadeInStart), mFadeInEnd(fadeInEnd), mFadeOutStart(fadeOutStart), mFadeOutEnd(fadeOutEnd) {}
    double mFadeInStart;
    double mFadeInEnd;
    double mFadeOutStart;
    double mFadeOutEnd;
};

class cTrack {
public:
    virtual ~cTrack() = default;
};

// A track playing one sound's sample data.
class cTrackSimple : public cTrack {
public:
    // Takes over the caller's reference to the data.
    explicit cTrackSimple(cDataCache* data) : mData(data) {}
    ~cTrackSimple() override;
    cTrackSimple(const cTrackSimple&) = delete;
    cTrackSimple& operator=(const cTrackSimple&) = delete;

    // The fade-in start of the envelope, else 0.
    double GetStart() const { return mEnvelope != nullptr ? mEnvelope->mFadeInStart : 0.0; }
    double GetLength() const { return mData != nullptr ? mData->GetLength() : 0.0; }
    // Takes ownership of the envelope.
    void SetEnvelope(cEnvelopeSimple* envelope);
    const cEnvelopeSimple* GetEnvelope() const { return mEnvelope; }
    void SetStartTime(double seconds) { mPosition = seconds; }
    double GetStartTime() const { return mPosition; }

private:
    cDataCache* mData;
    cEnvelopeSimple* mEnvelope = nullptr;
    double mPosition = 0.0;
};

// The tracks of a clip or document, owned.
class cTrackMixer {
public:
    cTrackMixer() = default;
    ~cTrackMixer();
    cTrackMixer(const cTrackMixer&) = delete;
    cTrackMixer& operator=(const cTrackMixer&) = delete;

    // At the end; the mixer takes ownership.
    void AddTrack(cTrack* track) { mTracks.Append(track); }
    int32_t CountTracks() const { return mTracks.Count(); }
    cTrack* GetTrack(int32_t index) const { return static_cast<cTrack*>(mTracks[index]); }

private:
    cPointerArray mTracks;
};
} // namespace nSound

// A document's or clip's audio output over a mixer.
class cWin32Sound {
public:
    virtual ~cWin32Sound() = default;
    virtual void SetTrackMixer(nSound::cTrackMixer* mixer) { (void)mixer; }
    virtual void Stop() {}
};

// A document's playback controller; Refresh redraws its transport panels.
class cRemoteControl {
public:
    explicit cRemoteControl(cStoryboard* document) : mDocument(document) {}
    virtual ~cRemoteControl() = default;
    virtual void Refresh() {}

    cStoryboard* mDocument;
};

// Composition of the current frame: the stencil mask and blending stack of the frame, the redraw of the whole clip
// and the video output's notice that the whole clip changed. They belong to the clip's region update, not built yet;
// the defaults report success and draw nothing.
namespace nComposition {
class cCompositionHooks {
public:
    virtual ~cCompositionHooks() = default;
    virtual int32_t PrepareCurrentFrame(cMultiProject* clip) {
        (void)clip;
        return 1;
    }
    virtual void UpdateAll(cMultiProject* clip) { (void)clip; }
    virtual void InvalidateVideoOutput(cMultiProject* clip) { (void)clip; }
};
cCompositionHooks& Hooks();
void InstallHooks(cCompositionHooks* hooks);
} // namespace nComposition

// Storyboard: the thumbnail of a clip shown in the storyboard.
namespace nStoryboard {
class cStoryboardHooks {
public:
    virtual ~cStoryboardHooks() = default;
    virtual void InvalidateThumbnail(cMultiProject* clip) { (void)clip; }
};
cStoryboardHooks& Hooks();
void InstallHooks(cStoryboardHooks* hooks);
} // namespace nStoryboard

// Project windows: a clip without a view gets a project window.
namespace nProjectWindow {
class cProjectWindowHooks {
public:
    virtual ~cProjectWindowHooks() = default;
    virtual void OpenProjectWindow(cMultiProject* clip) { (void)clip; }
};
cProjectWindowHooks& Hooks();
void InstallHooks(cProjectWindowHooks* hooks);
} // namespace nProjectWindow

// The clip's settings and information files: what the clip stores there and reads back (cMultiProject::SaveSettings
// and LoadSettings pass through here until that code exists; the default stores and reads nothing).
namespace nClipSettings {
class cClipSettingsHooks {
public:
    virtual ~cClipSettingsHooks() = default;
    virtual void SaveSettings(cMultiProject* clip) { (void)clip; }
    virtual void LoadSettings(cMultiProject* clip, bool skipAudio, nSound::cSoundSource* audioSource) {
        (void)clip;
        (void)skipAudio;
        (void)audioSource;
    }
};
cClipSettingsHooks& Hooks();
void InstallHooks(cClipSettingsHooks* hooks);
} // namespace nClipSettings

// Video devices: the clip's video-output feed record.
namespace nVideoDevice {
class cVideoOutFeed {
public:
    virtual ~cVideoOutFeed() = default;
};
class cVideoDeviceHooks {
public:
    virtual ~cVideoDeviceHooks() = default;
    // A new feed record for the clip (the caller owns it), or null.
    virtual cVideoOutFeed* CreateVideoOutFeed(cMultiProject* clip);
};
cVideoDeviceHooks& Hooks();
void InstallHooks(cVideoDeviceHooks* hooks);
} // namespace nVideoDevice
