#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "document/clip_views.h"
#include "document/proxy_clip.h"
#include "foundation/geometry.h"
#include "foundation/guid.h"
#include "foundation/intrusive_list.h"
#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"

// The clip content, the layers, the undo history and the image changes reach many subsystems that are not part of
// this library yet. Each one is met here through one small interface in its own names, whose default does nothing
// (or gives the plainest answer); the subsystem installs its implementation at start-up (and tests install
// recorders). Installing null restores the default. When the subsystem arrives, it takes its interface over from
// this file.

class cConfigFile;
class cConfigFileInterface;
class cFileInterface;
class cFilePath;
class cFilePathList;
class cLayer;
class cLayerMergeOptions;
class cMask8Block;
class cTagFile;
class cMultiProject;
class cRGBABlock;
class cStoryboard;
class cWStringList;

// The style of an overlay drawing: the colour (0xAARRGGBB) and seven further words of the drawing code. A colour
// converts to a style with the other words 0.
struct cHudStyle {
    uint32_t mColor = 0;
    uint32_t mWords[7] = {};

    cHudStyle() = default;
    cHudStyle(uint32_t color) : mColor(color) {} // NOLINT(google-explicit-constructor): a colour is a style
};

// Overlay drawing in canvas coordinates (the on-canvas manipulators' interface). A view's overlay draws on its own
// canvas; a clip is itself such an overlay and passes every drawing on to the overlays of its views. The defaults
// draw nothing and map points unchanged.
class cHudContext {
public:
    virtual ~cHudContext() = default;

    // Dashes `dash` long with gaps `gap` long from `from` towards `to`, each through DrawLine; a last partial gap
    // draws nothing.
    virtual void DrawDashedLine(double dash, double gap, const cPoint2D& from, const cPoint2D& to,
                                const cHudStyle& style);
    // Splits the line at its midpoint `levels` times and draws the first half of each of the 2^levels pieces.
    virtual void DrawDottedLine(int32_t levels, const cPoint2D& from, const cPoint2D& to, const cHudStyle& style);
    // The reticule mark: the handle of kind 8.
    virtual void DrawReticule(const cPoint2D& point, const cHudStyle& style, int32_t size) {
        DrawHandleAt(point, 8, style, size);
    }

    virtual void Clear() {}
    virtual void DrawLine(const cPoint2D& from, const cPoint2D& to, const cHudStyle& style) {
        (void)from;
        (void)to;
        (void)style;
    }
    virtual void DrawQuadraticCurve(const cPoint2D& start, const cPoint2D& control, const cPoint2D& end,
                                    const cHudStyle& style) {
        (void)start;
        (void)control;
        (void)end;
        (void)style;
    }
    virtual void DrawPolyline(const cPoint2D* points, int32_t count, uint8_t closed, const cHudStyle& style) {
        (void)points;
        (void)count;
        (void)closed;
        (void)style;
    }
    virtual void DrawPointHandle(const cPoint2D& point, int32_t kind, const cHudStyle& style, uint8_t highlighted) {
        (void)point;
        (void)kind;
        (void)style;
        (void)highlighted;
    }
    virtual void DrawHandleAt(const cPoint2D& point, int32_t kind, const cHudStyle& style, int32_t size) {
        DrawHandle(point, cPoint2D(0, 0), kind, style, size);
    }
    // The handle moved by an offset in view pixels that follows the view's orientation.
    virtual void DrawHandle(const cPoint2D& point, const cPoint2D& screenOffset, int32_t kind, const cHudStyle& style,
                            int32_t size) {
        (void)point;
        (void)screenOffset;
        (void)kind;
        (void)style;
        (void)size;
    }
    // The line between two offsets in view pixels (following the view's orientation) from a canvas point: marks
    // and arrows of a constant size on screen.
    virtual void DrawOffsetLine(const cPoint2D& anchor, const cPoint2D& offsetA, const cPoint2D& offsetB,
                                const cHudStyle& style) {
        (void)anchor;
        (void)offsetA;
        (void)offsetB;
        (void)style;
    }
    // The cross hair over the whole view: the handle of kind 8.
    virtual void DrawCrossHair(const cPoint2D& point, const cHudStyle& style) { DrawHandleAt(point, 8, style, 0); }
    // Placement bits: 1 above the point, 2 below it, 4 ending left of it, 8 starting right of it.
    virtual void DrawText(const cPoint2D& point, const char* text, uint32_t placement, const cHudStyle& style) {
        (void)point;
        (void)text;
        (void)placement;
        (void)style;
    }
    // Radii in canvas units, or screen pixels with screenUnits set; the rotation in radians.
    virtual void DrawEllipse(const cPoint2D& centre, double radiusX, double radiusY, double rotation,
                             const cHudStyle& style, uint8_t screenUnits) {
        (void)centre;
        (void)radiusX;
        (void)radiusY;
        (void)rotation;
        (void)style;
        (void)screenUnits;
    }
    virtual void DrawArc(const cPoint2D& centre, double radiusX, double radiusY, double rotation, double fromAngle,
                         double toAngle, const cHudStyle& style, uint8_t screenUnits) {
        (void)centre;
        (void)radiusX;
        (void)radiusY;
        (void)rotation;
        (void)fromAngle;
        (void)toAngle;
        (void)style;
        (void)screenUnits;
    }
    virtual void DrawGrid(const cPoint2D& offset, double cellWidth, double cellHeight, const cHudStyle& style) {
        (void)offset;
        (void)cellWidth;
        (void)cellHeight;
        (void)style;
    }
    virtual void DrawAnimatorDisk(const cHudStyle& style) { (void)style; }
    // The image mapped in perspective onto the four points (its corners from the top left, clockwise).
    virtual void DrawWarpedImage(const cRGBABlock& image, const cPoint2D& p1, const cPoint2D& p2, const cPoint2D& p3,
                                 const cPoint2D& p4, double opacity) {
        (void)image;
        (void)p1;
        (void)p2;
        (void)p3;
        (void)p4;
        (void)opacity;
    }
    virtual void DrawFilledPolygon(const cPoint2D* points, int32_t count, const cHudStyle& style, uint8_t flag) {
        (void)points;
        (void)count;
        (void)style;
        (void)flag;
    }

    // Canvas points and directions to screen pixels and back; the difference of two points as a vector.
    virtual cPoint2D CanvasToScreen(const cPoint2D& point) { return point; }
    virtual cPoint2D ScreenToCanvas(const cPoint2D& point) { return point; }
    virtual cPoint2D CanvasToScreenVector(const cPoint2D& direction) { return direction; }
    virtual cPoint2D ScreenToCanvasVector(const cPoint2D& direction) { return direction; }
    virtual cPoint2D ScreenDelta(const cPoint2D& from, const cPoint2D& to) { return to - from; }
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
    // Asks for a whole number between minimum and maximum, showing value first: true with value set when the user
    // answers, false (value untouched) when the requester is cancelled.
    virtual bool RequestInteger(const cWString& title, int32_t& value, int32_t minimum, int32_t maximum) {
        (void)title;
        (void)value;
        (void)minimum;
        (void)maximum;
        return false;
    }
    virtual void FreezeDisplay() {}
    virtual void ThawDisplay() {}
    // Sets the pointer's cursor shape (0 the standard arrow).
    virtual void SetCursorShape(int32_t shape) { (void)shape; }
    // The layer-merge options requester on the options (kind 1 with the mode, stamp and erase rows, kind 2 the keep
    // options only): true when the user accepted, the options then holding the edits. Without a toolkit: cancelled.
    virtual bool EditLayerMergeOptions(cLayerMergeOptions& options, int32_t kind) {
        (void)options;
        (void)kind;
        return false;
    }
    // Mode 0 ends the current input mode (and its selection).
    virtual void BeginInputMode(int32_t mode) { (void)mode; }
    // The kind of the current input mode, 0 when none (6: the storyboard clip selection).
    virtual int32_t GetInputModeKind() { return 0; }
    // Functions that the main loop runs once per turn while no mouse button is held, each with its object; removal
    // matches both.
    virtual void AddMainLoopCallback(void (*callback)(void*), void* data) {
        (void)callback;
        (void)data;
    }
    virtual void RemoveMainLoopCallback(void (*callback)(void*), void* data) {
        (void)callback;
        (void)data;
    }
    // Functions that the toolkit runs whenever it is idle, each with its object; new ones run after the others, and
    // removal matches both.
    virtual void AddIdleCallback(void (*callback)(void*), void* data) {
        (void)callback;
        (void)data;
    }
    virtual void RemoveIdleCallback(void (*callback)(void*), void* data) {
        (void)callback;
        (void)data;
    }
    // The window under a screen point (compared with a view's window by its hit test), or null.
    virtual void* GetWindowUnderPoint(int32_t x, int32_t y) {
        (void)x;
        (void)y;
        return nullptr;
    }
    // Colour number 0 to 46 of the current colour scheme (alpha in the top byte); opaque black without a scheme.
    virtual uint32_t GetSchemeColor(int32_t index) {
        (void)index;
        return 0xff000000u;
    }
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
    // The stencil display switch, and the clip's painted stencil while it is active (it exists and is not disabled),
    // else null.
    virtual bool IsStencilDisplayOn() { return false; }
    virtual const cMask8Block* GetActivePaintedStencil(const cMultiProject* clip) {
        (void)clip;
        return nullptr;
    }
    // Clears the program-wide changed-area rectangle.
    virtual void ClearChangedArea() {}
    // Adds the rectangle to the program-wide changed-area rectangle.
    virtual void AddChangedArea(int32_t x, int32_t y, int32_t width, int32_t height) {
        (void)x;
        (void)y;
        (void)width;
        (void)height;
    }
    // Draws the tools' overlays again after the clip's views' overlays were cleared and its own overlays (the
    // guidelines) were drawn: the plug-ins' and the current tool's overlays and the timeline's.
    virtual void RedrawClipOverlays(cMultiProject* clip) { (void)clip; }
    // Draws one row of the clip's stencil overlay with the animation phase.
    virtual void DrawStencilOverlayRow(cMultiProject* clip, int32_t row, int32_t phase) {
        (void)clip;
        (void)row;
        (void)phase;
    }
    // Maps a layer's image into the destination through a view transform (offset x, offset y, angle, scale) with the
    // clip's field order and pixel aspect, the blending mode and the density (0-255). False when it was not drawn.
    virtual bool DrawThroughViewTransform(cRGBABlock& destination, const cRGBABlock& layerImage,
                                          const cMultiProject* clip, const double transform[4], int32_t mode,
                                          int32_t density) {
        (void)destination;
        (void)layerImage;
        (void)clip;
        (void)transform;
        (void)mode;
        (void)density;
        return false;
    }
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
    virtual void RefreshLayerPanelContent() {}
    // Image marks changed: the clip panel redraws and the image-mark panel refreshes its list.
    virtual void NotifyImageMarksChanged() {}
    // The program's display mode flags (0x10 and 0x20: the field views).
    virtual uint32_t GetDisplayFlags() { return 0; }
    virtual bool IsQuitting() { return false; }
    virtual bool IsMinimised() { return false; }
    virtual bool IsMouseButtonDown() { return false; }
    // A press on a view of the current clip: the pointer state is refreshed and the canvas hover state cleared.
    virtual void RefreshPointerState() {}
    virtual void ClearCanvasHover() {}
    // The display colour of the passe-partout around the camera frame (0xAARRGGBB).
    virtual uint32_t GetPassepartoutColor() { return 0x80000000u; }
};
cMainWindowObserver& Hooks();
void InstallHooks(cMainWindowObserver* hooks);
} // namespace nMainWindow

namespace nSound {
class cDataCache;
class cSoundSource;
class cTrack;
class cTrackMixer;
} // namespace nSound
class cWin32Sound;

// Playback and sound, remote control and video devices of a clip's document.
namespace nPlayback {
class cPlaybackHooks {
public:
    virtual ~cPlaybackHooks() = default;
    virtual void StopClipAudio(cMultiProject* clip) { (void)clip; }
    // The playback option "PlayProjectSoundInClip": a clip plays (and its sound strip shows) the whole project's mix.
    virtual bool PlaysProjectSoundInClip() { return false; }
    virtual void RefreshRemoteControl(cMultiProject* clip) { (void)clip; }
    // Video-grab panels: stop (true) before a clip deactivates, restart (false) after a switch.
    virtual void RefreshVideoGrab(cMultiProject* clip, bool stopping) {
        (void)clip;
        (void)stopping;
    }
    // The sample data of a sound source with one reference (shared with data already loaded unless forced), or null
    // when it cannot be had.
    virtual nSound::cDataCache* GetSoundDataCache(nSound::cSoundSource* source, bool force);
    // Appends the files of the mixer's simple tracks to the list, each once.
    virtual void CollectMixerSoundFiles(const nSound::cTrackMixer* mixer, cFilePathList& files);
    // A new mixer holding copies of the mixer's tracks, each with its own copy of the frames (the caller owns it),
    // or null when it cannot be made.
    virtual nSound::cTrackMixer* CopyTrackMixer(const nSound::cTrackMixer* mixer);
    // The audio output of a clip or document over its mixer (the caller owns it), or null. The default makes the
    // program's own output (sound/win32_sound.h).
    virtual cWin32Sound* CreateSoundPlayer(nSound::cTrackMixer* mixer);
    // The project file. The sample data to store with the document, one reference each, appended to `sounds`: of
    // the tracks of its mixer and of its clips' mixers, each once, every one whose force-save flag is set, or all of
    // them when the document stores its dependencies.
    virtual void CollectStoredSounds(cStoryboard* document, cPointerArray& sounds);
    // Writes one sound's sample-data chunk into the open chunk; reads one back, registered under its file path (data
    // already loaded under that path wins), and gives one reference (null when it cannot be read).
    virtual int32_t WriteSoundData(nSound::cDataCache* data, cTagFile& file);
    virtual nSound::cDataCache* ReadSoundData(cTagFile& file);
    // Saves the mixer's settings and its tracks other than `skip` under the section (S+0, S+1, ... for the tracks).
    virtual int32_t SaveMixerTracks(nSound::cTrackMixer* mixer, nSound::cTrack* skip, cConfigFile& config,
                                    const cWString& section, const cFilePath& folder);
    // Replaces the mixer's tracks other than `keep` (which stays first) by those of the section; moved sound files
    // are looked for in the search list.
    virtual void LoadMixerTracks(nSound::cTrackMixer* mixer, nSound::cTrack* keep, const cConfigFile& config,
                                 const cWString& section, const cFilePathList& searchList);
    // A clip's mixer read outside a project: replaces its tracks by those of the section, moved sound files looked
    // for beside the source (when there is one).
    virtual void LoadMixerTracksFromSource(nSound::cTrackMixer* mixer, const cConfigFile& config,
                                           const cWString& section, nSound::cSoundSource* source);
};
cPlaybackHooks& Hooks();
void InstallHooks(cPlaybackHooks* hooks);
} // namespace nPlayback

// Scripting and plug-in host: plug-ins keep the bounds of the current clip, and hear when a clip was made current.
namespace nScripting {
class cScriptingHooks {
public:
    virtual ~cScriptingHooks() = default;
    virtual void ResetPluginClipBounds(int32_t right, int32_t bottom) {
        (void)right;
        (void)bottom;
    }
    virtual void ClipMadeCurrent() {}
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
    // Whether the panel exists (a clip's stored effect-stack state is read only while it does).
    virtual bool IsOpen() { return false; }
    // While the panel is open: its stack is written into (read from) a clip's settings file.
    virtual void StoreStack(cConfigFile& settings) { (void)settings; }
    virtual void LoadStack(const cConfigFile& settings) { (void)settings; }
};
cEffectStackPanelHooks& Hooks();
void InstallHooks(cEffectStackPanelHooks* hooks);
} // namespace nEffectStackPanel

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


// A document's playback controller lives with the playback code; the document creates it, releases it and asks
// whether it plays through these hooks, which the playback code installs. Without them a document has none.
class cRemoteControl;
namespace nPlayback {
class cRemoteControlHooks {
public:
    virtual ~cRemoteControlHooks() = default;
    virtual cRemoteControl* CreateRemoteControl(cStoryboard* document) {
        (void)document;
        return nullptr;
    }
    // The document's destructor: the controller goes now or with its last transport panel.
    virtual void ReleaseRemoteControl(cRemoteControl* remote) { (void)remote; }
    virtual bool IsPlaying(const cRemoteControl* remote) {
        (void)remote;
        return false;
    }
    // Redraws the transport panels after a change of the document, the clip or the rate.
    virtual void RefreshRemoteUIs(cRemoteControl* remote) { (void)remote; }
    // What the controller plays: 2 the current clip only, 0 the whole storyboard. Read by the proxy thread, so it
    // takes no lock of the interface. Without a controller: 0.
    virtual int32_t GetPlayScope(const cRemoteControl* remote) {
        (void)remote;
        return 0;
    }
};
cRemoteControlHooks& RemoteControlHooks();
void InstallRemoteControlHooks(cRemoteControlHooks* hooks);
} // namespace nPlayback

// Composition of the current frame: the stencil mask and blending stack of the frame, the redraw of the whole clip
// and the video output's notice that the whole clip changed. The defaults are the clip's own region update
// (frame_composition.h); tests install recorders in their place.
namespace nComposition {
class cCompositionHooks {
public:
    virtual ~cCompositionHooks() = default;
    virtual int32_t PrepareCurrentFrame(cMultiProject* clip);
    virtual void UpdateAll(cMultiProject* clip);
    virtual void InvalidateVideoOutput(cMultiProject* clip);
};
cCompositionHooks& Hooks();
void InstallHooks(cCompositionHooks* hooks);
} // namespace nComposition

// Image file formats: the program-wide image flags word that the image savers read.
namespace nImageFormats {
constexpr uint32_t kImageFlagStencil = 0x80;
class cImageFormatHooks {
public:
    virtual ~cImageFormatHooks() = default;
    // Sets (on) or clears bits of the flags word.
    virtual void SetImageFlags(uint32_t bits, bool on) {
        (void)bits;
        (void)on;
    }
};
cImageFormatHooks& Hooks();
void InstallHooks(cImageFormatHooks* hooks);
} // namespace nImageFormats

// Storyboard: the thumbnail of a clip shown in the storyboard.
namespace nStoryboard {
class cStoryboardHooks {
public:
    virtual ~cStoryboardHooks() = default;
    virtual void InvalidateThumbnail(cMultiProject* clip) { (void)clip; }
    // With now set the storyboard panel is redrawn at once when shown, else it is marked for redrawing.
    virtual void RefreshStoryboardPanel(bool now) { (void)now; }
    // Pastes the clipboard's storyboard clips (content of kind 6) into the storyboard.
    virtual void PasteDrawings() {}
};
cStoryboardHooks& Hooks();
void InstallHooks(cStoryboardHooks* hooks);
} // namespace nStoryboard

// Custom panels that belong to a document: shown while it is current, destroyed with it.
namespace nCustomPanels {
class cCustomPanelHooks {
public:
    virtual ~cCustomPanelHooks() = default;
    virtual void ShowDocumentPanels(cStoryboard* document, bool show) {
        (void)document;
        (void)show;
    }
    virtual void DestroyDocumentPanels(cStoryboard* document) { (void)document; }
    // The document's custom panels in its project file: a tar archive of panel folders. Until custom panels are
    // built a document has none, and the archive is the empty one (its two end blocks).
    virtual int32_t WriteDocumentPanels(cStoryboard* document, cFileInterface& stream);
    virtual int32_t ReadDocumentPanels(cStoryboard* document, cFileInterface& stream) {
        (void)document;
        (void)stream;
        return 0;
    }
};
cCustomPanelHooks& Hooks();
void InstallHooks(cCustomPanelHooks* hooks);
} // namespace nCustomPanels

// Timeline and x-sheet: the sound tracks of the current clip, changed under undo.
namespace nTimeline {
class cTimelineHooks {
public:
    virtual ~cTimelineHooks() = default;
    // Adds a copy of the track that starts `seconds` later to the current clip's mixer, with its undo record.
    virtual void AddShiftedTrackCopy(const nSound::cTrack* track, double seconds) {
        (void)track;
        (void)seconds;
    }
    // The exposure-sheet paste of the cells the exposure-sheet copy holds (clipboard content of kind 5).
    virtual void PasteSheetCells() {}
    // A drag of a range of a layer's images in the timeline: the panel highlights the range (and, with extend, its
    // further drag flag is set); the end clears it. The layer's timeline row is redrawn.
    virtual void SetDraggedRange(cLayer* layer, int32_t firstFrame, int32_t frameCount, bool extend) {
        (void)layer;
        (void)firstFrame;
        (void)frameCount;
        (void)extend;
    }
    virtual void ClearDraggedRange() {}
    virtual void RedrawLayerRow(cLayer* layer) { (void)layer; }
    // The clip is being destroyed (still whole): the timeline lets go of everything it keeps of it.
    virtual void ForgetClip(cMultiProject* clip) { (void)clip; }
};
cTimelineHooks& Hooks();
void InstallHooks(cTimelineHooks* hooks);
} // namespace nTimeline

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

// Video devices: the clip's video-output feed record.
namespace nVideoDevice {
class cVideoOutFeed {
public:
    virtual ~cVideoOutFeed() = default;
    // The whole clip changed: the feed sends it again.
    virtual void WholeClipChanged() {}
};
// Live video input. A captured frame as the device hands it to the frame function: its size (the lines of one field
// when the field mode is 1 or 2) and the device's own description of the pixels, which only the device reads.
struct cVideoInputFrame {
    int32_t width = 0;
    int32_t height = 0;
    int32_t fieldMode = 0;
    const void* pixels = nullptr;
};
// Called on the device's thread for every captured frame with the user data given to Start; answers 1.
using tVideoFrameFunction = int32_t (*)(const cVideoInputFrame& frame, void* userData);
// The selected video-input device, filled by the video-device plug-in.
class cVideoInputDevice {
public:
    virtual ~cVideoInputDevice() = default;
    // Prepares capture at the size; the description receives the size of the frames the device will deliver.
    virtual bool Open(int32_t width, int32_t height, cVideoInputFrame& description) = 0;
    // Starts delivering frames to the function on the device's own thread: the capture handle, 0 on failure.
    virtual intptr_t Start(int32_t width, int32_t height, tVideoFrameFunction function, void* userData) = 0;
    // Ends the capture. When it returns the frame function is not running for the handle and is never called again.
    virtual void Stop(intptr_t handle) = 0;
    // Converts the frame into the image's rows (the image already has the frame's size, a field counted twice).
    virtual void CopyFrame(const cVideoInputFrame& frame, cRGBABlock& image) = 0;
    // The configured capture size.
    virtual int32_t GetCaptureWidth() = 0;
    virtual int32_t GetCaptureHeight() = 0;
};

class cVideoDeviceHooks {
public:
    virtual ~cVideoDeviceHooks() = default;
    // A new feed record for the clip (the caller owns it), or null.
    virtual cVideoOutFeed* CreateVideoOutFeed(cMultiProject* clip);
    // The selected video-input device, or null when none is selected (the default: no device).
    virtual cVideoInputDevice* GetSelectedInputDevice() { return nullptr; }
};
cVideoDeviceHooks& Hooks();
void InstallHooks(cVideoDeviceHooks* hooks);
} // namespace nVideoDevice

// Guidelines of a clip: the guides drawn over its views and snapping its pen, kept in the section "Guideline" of the
// clip's information file. The list (`cGuidelines`) belongs to the guidelines, which install these calls at start-up;
// by default a clip holds no list and leaves its section in the file as it was read.
class cGuidelines;
namespace nGuidelines {
class cGuidelineHooks {
public:
    virtual ~cGuidelineHooks() = default;
    // A new empty list for the clip (owned by the clip), or null.
    virtual cGuidelines* CreateList(cMultiProject* clip) {
        (void)clip;
        return nullptr;
    }
    virtual void DeleteList(cGuidelines* list) { (void)list; }
    virtual void LoadList(cGuidelines& list, const cConfigFileInterface& file, const cWString& section) {
        (void)list;
        (void)file;
        (void)section;
    }
    virtual void SaveList(cGuidelines& list, cConfigFileInterface& file, const cWString& section) {
        (void)list;
        (void)file;
        (void)section;
    }
    // Draws the list over the clip's views (the clip passes itself as the overlay).
    virtual void DrawList(cGuidelines& list, cMultiProject& clip, cHudContext& hud) {
        (void)list;
        (void)clip;
        (void)hud;
    }
    // A press on one of the clip's views, at the current pen position.
    virtual void TakePress(cMultiProject* clip) { (void)clip; }
};
cGuidelineHooks& Hooks();
void InstallHooks(cGuidelineHooks* hooks);
} // namespace nGuidelines

// The camera path of a clip: key placements of the camera frame, an easing profile, an interpolation mode and
// locks. The clip keeps it and its settings store it; the camera tools and the path's evaluation come with the
// tools.
struct cPlacement {
    double x = 0.0;
    double y = 0.0;
    double rotation = 0.0;
    double zoom = 1.0;
};

// The camera path's easing profile as stored under a key prefix. The profile curve itself lives above the document,
// so the path keeps the stored keys as they are, and a camera path read and saved again loses none of its profile.
class cStoredProfile {
public:
    // Every key of the section that starts with the prefix (compared without regard to case), as stored.
    void Load(cConfigFileInterface& file, const cWString& section, const cWString& prefix);
    // Writes back the kept keys that start with the prefix.
    void Save(cConfigFileInterface& file, const cWString& section, const cWString& prefix) const;

    std::vector<std::pair<cWString, cWString>> mKeys;
};

struct cCameraPath {
    // Interpolation modes: straight segments, smooth spline, local smooth spline.
    static constexpr int32_t kModeLinear = 0;
    static constexpr int32_t kModeSpline = 1;
    static constexpr int32_t kModeLocalSpline = 2;

    uint8_t mLockAll = 0;
    std::vector<cPlacement> mPoints;
    cStoredProfile mProfile;
    int32_t mMode = kModeLocalSpline;
    uint8_t mXLock = 0;
    uint8_t mYLock = 0;
    uint8_t mRotationLock = 0;
    uint8_t mZoomLock = 0;
    double mMotionBlur = 0.0;
    int32_t mEditedPoint = -1; // -1: none

    // Back to one key at the centre of the current document (x = width div 2, y = height / pixel aspect x 0.5,
    // no rotation, zoom 1), no lock, the default profile, mode 2, that key not chosen
    // (document/camera/camera_path_file.h); the four channel locks and the motion blur keep their values. The current
    // clip is redrawn.
    void Reset();
    // The keys of the camera path file's section, every missing key at its default; values are taken as read.
    // The current key becomes 0 when a key was read, else -1; the current clip is redrawn.
    void ReadSettings(cConfigFileInterface& file);
    // Sets every key of the path in the file's section and leaves its other keys as they are.
    void WriteSettings(cConfigFileInterface& file) const;

    // The keys as curve points: a key at exactly the position of the point before it moves by (-0.001, -0.001), so
    // that no segment of the curve has length zero.
    std::vector<cPlacement> GetControlPoints() const;
    // The camera's placement at a time of the clip, 0 its start and 1 its end (clamped; not a number counts as 0):
    // the easing profile turns the time into a position along the curve of the path's mode, travelled at an even
    // speed (document/camera/camera_path_curve.h). Always true. Without a key it is the top-left corner of the current
    // document's camera frame centred in the document; with one key that key.
    bool Evaluate(double t, cPlacement* placement) const;
    // The four corners of the camera frame at a time of the clip (clamped as for Evaluate), in clip pixels, going
    // round the frame from its top left. A key's frame is the current document's camera frame centred on the key,
    // zoomed, turned and stretched by the pixel aspects. Without a key: the camera frame centred in the document,
    // and false.
    bool GetFrameCorners(double t, cPoint2D corners[4]) const;
    // The bounding box of the camera frame's corners at the positions from, from + 0.01 and on while not past to;
    // false (and the box untouched) as soon as one position yields no frame.
    bool GetBounds(double from, double to, double* minX, double* minY, double* maxX, double* maxY) const;
    // The preview of the whole camera move drawn into the image, which shows the whole document: the frame at the
    // path's start in the start colour, the trails of its four corners with arrow heads in the trail colour, the
    // frame at the end in the end colour (colours as pixel values 0xAARRGGBB, radii in image pixels, aspect the
    // image's pixel aspect ratio). The easing profile does not enter it. A path without keys shows the frame centred
    // in the document.
    void DrawPreview(cRGBABlock& image, double frameRadius, uint32_t startColour, uint32_t endColour,
                     double trailRadius, uint32_t trailColour, double aspect) const;
    // The same for an image that shows the document from the origin on, the region's width across the image (its
    // height is not used). Always true.
    bool DrawPreviewRegion(cRGBABlock& image, double originX, double originY, double regionWidth, double regionHeight,
                           double frameRadius, uint32_t startColour, uint32_t endColour, double trailRadius,
                           uint32_t trailColour, double aspect) const;
};

// The easing profile's curve value at x (0 to 1) for the path; the camera tools install it, as the profile curve
// lives above the document. Until then (and with null) every profile is the straight rising one.
using tCameraProfileValue = double (*)(const cCameraPath& path, double x);
void SetCameraProfileValue(tCameraProfileValue value);
