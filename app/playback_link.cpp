#include "app/playback_link.h"
#include "app/share_link.h"

#include <memory>
#include <mutex>
#include <vector>

#include "config/config_manager.h"
#include "config/localisation.h"
#include "document/file/clip_file_hooks.h"
#include "document/document.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "formats/deep_file.h"
#include "formats/still_image_source.h"
#include "foundation/file_path.h"
#include "foundation/time_code.h"
#include "foundation/user_interaction.h"
#include "gui/file_browser.h"
#include "gui/messages.h"
#include "image/alpha_load_mode.h"
#include "image/rgba_block.h"
#include "mainwindow/layer_panel.h"
#include "mainwindow/menu_panel.h"
#include "mainwindow/navigator.h"
#include "mainwindow/status_bar.h"
#include "panels/alternative_paths.h"
#include "panels/clip_panel.h"
#include "panels/preview_settings.h"
#include "playback/internal_player.h"
#include "playback/remote_control.h"
#include "playback/remote_panel.h"
#include "playback/sequence_loading.h"
#include "sound/sound_files.h"
#include "sound/win32_sound.h"
#include "timeline/timeline_audio.h"
#include "timeline/timeline_view_drags.h"

namespace {

constexpr uint32_t kTextSoundFileMissing = 71096;
constexpr uint32_t kTextCannotOpenSound = 71018;
constexpr uint32_t kTextLocate = 71097;
constexpr uint32_t kTextLocateAndSearch = 71098;
constexpr uint32_t kTextSkip = 71099;

// The timeline's scrub drag through the current document's transport: the frames it shows are scrubbed (with the
// scrub sound), its end goes there for good. Without a transport the timeline's own default does the work.
class cTimelineTransportLink : public cTimelineTransport {
public:
    void StopPlayers() override {
        if (cRemoteControl* remote = nPlayback::CurrentRemoteControl()) {
            remote->Stop(true);
            remote->StopAudio();
        }
    }
    int32_t GetPlayScope() override {
        cRemoteControl* remote = nPlayback::CurrentRemoteControl();
        return remote != nullptr ? remote->GetPlayScope() : 0;
    }
    int32_t ToPlayFrame(int32_t frame) override {
        cRemoteControl* remote = nPlayback::CurrentRemoteControl();
        return remote != nullptr ? remote->ClipToScopeFrame(frame) : frame;
    }
    void SetFrame(int32_t playFrame) override {
        cRemoteControl* remote = nPlayback::CurrentRemoteControl();
        if (remote == nullptr) {
            cTimelineTransport::SetFrame(playFrame);
            return;
        }
        if (remote->holdRefresh == 0) {
            remote->BeginScrub();
        }
        remote->ShowFrame(playFrame, false);
    }
    void Seek(int32_t playFrame) override {
        cRemoteControl* remote = nPlayback::CurrentRemoteControl();
        if (remote == nullptr) {
            cTimelineTransport::Seek(playFrame);
            return;
        }
        if (remote->holdRefresh == 0) {
            remote->BeginScrub();
        }
        remote->GotoPosition(playFrame);
    }
    void ResetPlayers(int32_t playScope) override {
        (void)playScope;
        if (cRemoteControl* remote = nPlayback::CurrentRemoteControl()) {
            remote->ResetAudioStart();
        }
    }
};
cTimelineTransportLink gTimelineTransport;

// What a clip's document asks of playback when its current clip changes or a clip stops being current.
class cPlaybackLink : public nPlayback::cPlaybackHooks {
public:
    void RefreshRemoteControl(cMultiProject* clip) override {
        if (clip == nullptr || clip->mDocument == nullptr) {
            return;
        }
        cRemoteControl* remote = clip->GetRemoteControl();
        if (remote == nullptr) {
            return;
        }
        remote->RefreshRemoteUIs();
        // The transport panel follows the current clip's document. Rebinding it to the controller it already shows
        // would only save the options and redraw it (selection changes come here too).
        const cRemoteMainUI* panel = GetRemotePanel();
        if (clip == GetCurrentProject() && IsQuitRequested() == 0 &&
            (panel == nullptr || panel->remoteControl != remote)) {
            EnsureRemotePanel(remote);
        }
    }
    void StopClipAudio(cMultiProject* clip) override {
        if (clip == nullptr) {
            return;
        }
        if (clip->mAudioPlayer != nullptr) {
            clip->mAudioPlayer->Stop();
        }
        if (cRemoteControl* remote = clip->GetRemoteControl(); remote != nullptr && !remote->IsPlaying()) {
            remote->StopAudio();
        }
    }
    bool PlaysProjectSoundInClip() override { return cRemoteControl::GetPlayProjectSoundInClip(); }
};
cPlaybackLink gPlaybackLink;

// The sources handed to the clip readers live as long as the program.
std::mutex gSourcesLock;
std::vector<std::unique_ptr<nSound::cSoundSource>>& Sources() {
    static std::vector<std::unique_ptr<nSound::cSoundSource>> sources;
    return sources;
}

class cClipFileSoundLink : public nClipFile::cClipFileHooks {
public:
    nSound::cSoundSource* LoadSoundFile(const cFilePath& path) override { return LoadClipSoundFile(path); }
    // The reader places the layer itself: it is made in the clip, then handed over out of its list.
    cLayer* CreateMovieLayer(cMultiProject* clip, const cFilePath& path, int32_t mode, bool flagged, int32_t first,
                             int32_t count, int32_t sizeFlags, int32_t value) override {
        cLayer* layer = LoadMovieLayer(clip, path.GetNarrowText(), mode, flagged, first, count, sizeFlags, value);
        return layer != nullptr ? cMultiProject::UnlinkLayer(clip, layer) : nullptr;
    }
};
cClipFileSoundLink gClipFileLink;

// The question about a sound file that cannot be used: locate the file (1), locate it and search its folder for the
// others (2), or skip it.
int32_t AskAboutSoundFile(const cWString& message) {
    const int32_t answer =
        AskButtons(message, cWString(GetLocalizedText(kTextLocate)), cWString(GetLocalizedText(kTextLocateAndSearch)),
                   cWString(GetLocalizedText(kTextSkip)));
    return answer == 1 || answer == 2 ? answer : 0;
}

// A sound file that cannot be found is asked about in the missing file dialog (nothing is asked without a screen).
int32_t AskMissingSoundFile(const cFilePath& missing, const cFilePathList& searchList) {
    const int32_t answer = AskMissingFileQuestion(kMissingSound, missing, searchList);
    // Where nobody can be asked, the file is named and skipped.
    if (answer == kMissingNotAsked)
        nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(kTextSoundFileMissing) + u"\n" +
                                                      missing.GetText());
    return answer;
}

// A file that is there but is no sound it can read is named as one that cannot be opened, not as missing.
int32_t AskDamagedSoundFile(const cFilePath& damaged, const cFilePathList& searchList) {
    (void)searchList;
    return AskAboutSoundFile(GetLocalizedText(kTextCannotOpenSound) + damaged.GetText());
}

bool ScrubSoundOn() {
    return GetScrubMode() != 0;
}

// The transport's play scope follows the layer panel: its project tab plays the whole storyboard (0), the timeline
// and x-sheet tabs the current clip (2).
int32_t PlayScopeOfLayerPanel() {
    return GetLayerPanelTab() == 0 ? 0 : 2;
}

// The display of buffered playback: the timeline's cursor follows the frames shown while the timeline is shown, the
// info bar shows the drop indicator and "ShowTC" of the preview settings draws the time code on each frame.
void MoveTimelineCursor(int32_t clipFrame) {
    if (GetClipPanel().IsShown()) {
        GetClipPanel().ShowFrame(clipFrame);
    }
}
void SetDropIndicator(double level) {
    GetStatusBar()->SetTimingLevel(level);
}
bool ShowTimeCodeOn() {
    return GetShowTC() != 0;
}

// The file browser's view command: the file in the internal player, read with the alpha of its pixels as stored.
void ViewFileInPlayer(const cWString& path) {
    const int32_t previous = SetAlphaLoadMode(0);
    cMovieSource* record = LoadImageRecord(cNarrowText(path, true).Data());
    SetAlphaLoadMode(previous);
    if (record == nullptr)
        return;
    PlayInInternalPlayer(record);
    ReleaseImageRecord(record);
}

} // namespace

bool LoadTimeCodeGlyph(const char* fileName, cTimeCodePicture& glyph) {
    cFilePath path = cConfigManager::Get()->GetInstallFolder();
    path.AppendComponent(cWString(u"data"));
    path.AppendComponent(MultiByteToWString(fileName, 1));
    std::unique_ptr<cRGBABlock> image(LoadDeepImageFile(path));
    if (image == nullptr || !image->HasPixels()) {
        return false;
    }
    glyph.width = image->Width();
    glyph.height = image->Height();
    glyph.pixels.resize(size_t(glyph.width) * size_t(glyph.height));
    for (int32_t y = 0; y < glyph.height; ++y) {
        const cRGBAPixel* row = image->Row(y);
        for (int32_t x = 0; x < glyph.width; ++x) {
            const cRGBAPixel& p = row[x];
            glyph.pixels[size_t(y) * glyph.width + x] =
                uint32_t(p.b) | uint32_t(p.g) << 8 | uint32_t(p.r) << 16 | uint32_t(p.a) << 24;
        }
    }
    return true;
}

namespace {} // namespace

nSound::cSoundSource* LoadClipSoundFile(const cFilePath& path) {
    if (!path.IsFile()) {
        return nullptr;
    }
    std::lock_guard<std::mutex> hold(gSourcesLock);
    Sources().push_back(std::make_unique<nSound::cSoundSource>(path));
    return Sources().back().get();
}

void InstallPlaybackLinks() {
    SetTimelineTransport(&gTimelineTransport);
    SetFileBrowserViewHook(&ViewFileInPlayer);
    nPlayback::SetScrubSettingsHooks(&ScrubSoundOn, &GetAudioScrubDuration);
    nPlayback::InstallHooks(&gPlaybackLink);
    nClipFile::InstallHooks(&gClipFileLink);
    nSound::cReloadSoundHooks reload;
    reload.askMissingFile = &AskMissingSoundFile;
    reload.askDamagedFile = &AskDamagedSoundFile;
    reload.chooseFile = &ChooseMissingFile;
    nSound::SetReloadSoundHooks(reload);
    nPlayback::SetPlayScopeQuery(&PlayScopeOfLayerPanel);
    nPlayback::cPlaybackDisplayHooks display = nPlayback::PlaybackDisplayHooks();
    display.moveTimelineCursor = &MoveTimelineCursor;
    display.setDropIndicator = &SetDropIndicator;
    display.showTimeCode = &ShowTimeCodeOn;
    nPlayback::SetPlaybackDisplayHooks(display);
    SetTimeCodeGlyphHook(&LoadTimeCodeGlyph);
    nMenuPanel::cMenuPanelHooks menuPanel = nMenuPanel::Hooks();
    menuPanel.getPlayScope = &PlayScopeOfLayerPanel;
    menuPanel.hasNewShareItem = &HasNewShareItem;
    nMenuPanel::SetHooks(menuPanel);
    nNavigator::cNavigatorHooks navigator = nNavigator::Hooks();
    navigator.getPlayScope = &PlayScopeOfLayerPanel;
    nNavigator::SetHooks(navigator);
}

void UninstallPlaybackLinks() {
    SetTimelineTransport(nullptr);
    nPlayback::SetScrubSettingsHooks(nullptr, nullptr);
    nPlayback::InstallHooks(nullptr);
    nClipFile::InstallHooks(nullptr);
    nSound::SetReloadSoundHooks(nSound::cReloadSoundHooks());
    nPlayback::SetPlayScopeQuery(nullptr);
    nPlayback::cPlaybackDisplayHooks display = nPlayback::PlaybackDisplayHooks();
    display.moveTimelineCursor = nullptr;
    display.setDropIndicator = nullptr;
    display.showTimeCode = nullptr;
    nPlayback::SetPlaybackDisplayHooks(display);
    SetTimeCodeGlyphHook(nullptr);
    nMenuPanel::cMenuPanelHooks menuPanel = nMenuPanel::Hooks();
    menuPanel.getPlayScope = nullptr;
    menuPanel.hasNewShareItem = nullptr;
    nMenuPanel::SetHooks(menuPanel);
    nNavigator::cNavigatorHooks navigator = nNavigator::Hooks();
    navigator.getPlayScope = nullptr;
    nNavigator::SetHooks(navigator);
}
