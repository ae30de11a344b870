#include "app/playback_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/timeline_link.h"
#include "document/file/clip_file_hooks.h"
#include "document/document.h"
#include "document/frame_scope.h"
#include "document/internal/project_test_support.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "document/layers/pack_anim_parent.h"
#include "formats/internal/sequence_test_support.h"
#include "formats/pack_frame_source.h"
#include "foundation/file_path.h"
#include "gui/interface_text.h"
#include "gui/internal/screen_test_support.h"
#include "gui/messages.h"
#include "mainwindow/layer_panel.h"
#include "mainwindow/menu_panel.h"
#include "mainwindow/navigator.h"
#include "platform/testing/temp_folder.h"
#include "playback/remote_control.h"
#include "playback/remote_panel.h"
#include "shell/input_queue.h"
#include "sound/sound_files.h"
#include "timeline/timeline_audio.h"
#include "timeline/timeline_drags.h"
#include "timeline/timeline_layers.h"
#include "timeline/timeline_menus.h"
#include "timeline/timeline_strip.h"
#include "timeline/timeline_view_drags.h"

namespace {

// Two documents of one 48-frame clip each, with their transports, and the links installed.
class PlaybackLink : public cProjectTest {
protected:
    void SetUp() override {
        cProjectTest::SetUp();
        nPlayback::InstallRemoteControlHooks();
        InstallPlaybackLinks();
        // Movie layers read their frames through the program's opener of packed sources.
        InstallPackSourceOpener();
        for (cStoryboard*& document : mDocuments) {
            document = NewDocument();
            SetLength(document->GetDrawingAt(0), 48);
        }
        ASSERT_NE(MakeProjectCurrent(Clip(0)->mId), 0u);
    }
    void TearDown() override {
        DeleteRemotePanel();
        CloseDocumentsOpenedSince(mDocumentsBefore);
        UninstallPlaybackLinks();
        nPackSources::InstallHooks(nullptr);
        nPlayback::InstallRemoteControlHooks(nullptr);
        SetScrubMode(1);
        SetAudioScrubDuration(0.1);
        cProjectTest::TearDown();
    }
    cMultiProject* Clip(int32_t i) const { return mDocuments[i]->GetDrawingAt(0)->mContent; }

    cStoryboard* mDocuments[2] = {};
};

} // namespace

// The timeline's scrub drag scrubs through the current document's transport: shown frames keep the scrub open, the
// end goes to the frame for good and closes it.
TEST_F(PlaybackLink, TheTimelineScrubDriveTheCurrentTransport) {
    cRemoteControl* remote = mDocuments[0]->GetRemoteControl();
    ASSERT_NE(remote, nullptr);
    ASSERT_EQ(nPlayback::CurrentRemoteControl(), remote);
    cTimelineTransport& transport = GetTimelineTransport();
    EXPECT_EQ(transport.GetPlayScope(), remote->GetPlayScope());
    EXPECT_EQ(transport.ToPlayFrame(7), remote->ClipToScopeFrame(7));
    transport.StopPlayers();
    for (const int32_t frame : {12, 30, 5}) {
        transport.SetFrame(frame);
        EXPECT_EQ(Clip(0)->mCurrentFrame, frame);
        EXPECT_EQ(remote->holdRefresh, 1) << "the scrub is under way";
    }
    transport.Seek(20);
    transport.ResetPlayers(2);
    EXPECT_EQ(Clip(0)->mCurrentFrame, 20);
    EXPECT_EQ(remote->holdRefresh, 0);
    EXPECT_EQ(remote->GetCurrentFrame(), 20);
}

// Scrubbing plays sound as the timeline's scrub mode says, for the scrub duration that the preferences set (at least
// 0.02 s).
TEST_F(PlaybackLink, ScrubSoundFollowsTheScrubModeAndThePreferencesDuration) {
    const struct {
        int32_t mode;
        double length;
        bool soundOn;
        double played;
    } cases[] = {{0, 0.3, false, 0.3}, {1, 0.3, true, 0.3}, {2, 0.5, true, 0.5}, {1, 0.001, true, 0.02}};
    for (const auto& c : cases) {
        SetScrubMode(c.mode);
        SetAudioScrubDuration(c.length);
        EXPECT_EQ(cRemoteControl::IsScrubSoundOn(), c.soundOn) << c.mode;
        EXPECT_DOUBLE_EQ(nPlayback::GetScrubLength(), c.played) << c.length;
    }
}

// The navigation's scrub pieces and a layer slide's sound play on the player the transport hears: a frame change
// plays one only with the sound mode 2 and the transport's sound on; the clip's own player while the transport plays
// the clip alone, unless the storyboard's sound is heard in the clip.
TEST_F(PlaybackLink, SoundPiecesOfFrameChangesAndSlidesUseTheTransportsPlayer) {
    InstallTimelineLinks();
    nFrameScope::cFrameScopeHooks& hooks = nFrameScope::Hooks();
    cMultiProject* clip = Clip(0);
    cRemoteControl* remote = mDocuments[0]->GetRemoteControl();
    ASSERT_NE(remote, nullptr);
    const struct {
        int32_t mode;
        bool audio;
        bool scrub;
    } scrubs[] = {{2, true, true}, {2, false, false}, {1, true, false}, {0, true, false}};
    for (const auto& c : scrubs) {
        SetScrubMode(c.mode);
        remote->SetAudio(c.audio);
        EXPECT_EQ(hooks.IsScrubSoundOn(clip), c.scrub) << c.mode << " " << c.audio;
    }
    const bool documentPlayer = mDocuments[0]->mSoundPlayer != nullptr;
    const struct {
        int32_t scope;
        bool projectSound;
        bool clipPlayer;
    } players[] = {{2, false, true}, {2, true, !documentPlayer}, {0, false, false}, {0, true, false}};
    for (const auto& c : players) {
        nPlayback::SetPlayScopeQuery(c.scope == 2 ? +[] { return int32_t(2); } : +[] { return int32_t(0); });
        cRemoteControl::SetPlayProjectSoundInClip(c.projectSound);
        EXPECT_EQ(hooks.IsClipSoundPlayer(clip), c.clipPlayer) << c.scope << " " << c.projectSound;
        // Players without tracks stay silent; nothing breaks.
        hooks.PlaySoundPiece(clip, c.clipPlayer, 0.5, 0.75);
        hooks.StopSoundPiece(clip, c.clipPlayer);
    }
    nPlayback::SetPlayScopeQuery(nullptr);
    cRemoteControl::SetPlayProjectSoundInClip(true);
    nFrameScope::InstallHooks(nullptr);
    nTimelineMenus::InstallHooks(nullptr);
    SetTimelineDnDImagePopupQuery(nullptr);
    SetAskTrimOptionsHook(nullptr);
    SetTimelineScrollHook(nullptr);
    SetTimelineZoomHook(nullptr);
}

// A change of the current clip moves the transport panel to that clip's document.
TEST_F(PlaybackLink, TheTransportPanelFollowsTheCurrentClipsDocument) {
    OpenRemotePanel(mDocuments[0]->GetRemoteControl());
    ASSERT_NE(GetRemotePanel(), nullptr);
    for (const int32_t i : {1, 0, 1}) {
        ASSERT_NE(MakeProjectCurrent(Clip(i)->mId), 0u);
        EXPECT_EQ(GetRemotePanel()->remoteControl, mDocuments[i]->GetRemoteControl()) << i;
    }
    // The document the panel left keeps no panel; the one it joined has it.
    EXPECT_EQ(mDocuments[0]->GetRemoteControl()->CountRemoteUIs(), 0);
    EXPECT_GE(mDocuments[1]->GetRemoteControl()->CountRemoteUIs(), 1);
}

// Older clip files name sound files: one that exists becomes a source the clip's mixer can play; a missing file or a
// folder gives none.
TEST_F(PlaybackLink, TheClipFilesSoundLoaderGivesSourcesForSoundFilesOnly) {
    cTempFolder folder;
    ASSERT_TRUE(WriteTestFile(folder / "tone.wav", "RIFF"));
    const struct {
        std::string path;
        bool source;
    } cases[] = {{folder / "tone.wav", true}, {folder / "missing.wav", false}, {folder.Path(), false}};
    for (const auto& c : cases) {
        const cFilePath path(MultiByteToWString(c.path.c_str(), 1));
        nSound::cSoundSource* source = nClipFile::Hooks().LoadSoundFile(path);
        ASSERT_EQ(source != nullptr, c.source) << c.path;
        if (source != nullptr) {
            EXPECT_TRUE(source->GetPath() == path);
        }
    }
}

// Older clip files name movie layers: the layer is made from the file, outside the clip's list for the reader to
// place; with fields each field is a frame.
TEST_F(PlaybackLink, TheClipFilesMovieLayersAreMadeFromTheirFiles) {
    cTempFolder folder;
    std::vector<std::string> names;
    for (int32_t i = 1; i <= 3; ++i)
        names.push_back(folder / ("shot_000" + std::to_string(i) + ".png"));
    ASSERT_TRUE(WriteFramesWithImageMagick(names, 8, 6, folder / "shot.raw"));
    cMultiProject* clip = Clip(0);
    const int32_t layers = clip->mLayerCount;
    const cFilePath path(MultiByteToWString(names[0].c_str(), 1));
    cLayer* layer = nClipFile::Hooks().CreateMovieLayer(clip, path, 1, false, 0, 3, 2, 1);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(clip->mLayerCount, layers);
    for (cLayer* walk = clip->FirstLayer(); walk != nullptr; walk = GetNextLayer(clip, walk))
        EXPECT_NE(walk, layer);
    EXPECT_EQ(layer->mLastFrame - layer->mFirstFrame + 1, 6);
    cMultiProject::InsertLayerAfter(clip, clip->LastLayer(), layer);
    cRGBABlock image(clip->mWidth, clip->mHeight);
    ASSERT_EQ(layer->GetImage(image, layer->mFirstFrame + 5), 1);
    EXPECT_EQ(image.At(12, 5), ArgbPixel(SequenceLeftColour(2)));
    EXPECT_EQ(image.At(11, 5).a, 0);

    const cFilePath missing(MultiByteToWString((folder / "gone_0001.png").c_str(), 1));
    EXPECT_EQ(nClipFile::Hooks().CreateMovieLayer(clip, missing, 0, false, 0, 0, 0, 1), nullptr);
}

// A moved sound file is asked about in the missing file dialog: Enter confirms the answer selected (locate, at
// first), Escape closes it with the answer selected too; the chooser cancelled with Escape finds nothing.
class PlaybackLinkQuestions : public cRequesterScreenTest {
protected:
    void SetUp() override {
        cRequesterScreenTest::SetUp();
        ResetInputQueue();
        mDisplay->UseManualClock(100000);
        ASSERT_TRUE(InitTextRenderer());
        EnableMessageWindows();
        InstallPlaybackLinks();
    }
    void TearDown() override {
        UninstallPlaybackLinks();
        DisableMessageWindows();
        ResetInputQueue();
        cRequesterScreenTest::TearDown();
    }
    void Key(uint32_t keySym, const std::string& text) {
        mDisplay->PushKey(keySym, true, text);
        mDisplay->PushKey(keySym, false);
    }
};

TEST_F(PlaybackLinkQuestions, AMissingSoundFileIsLocatedOrSkippedAsTheUserAnswers) {
    const nSound::cReloadSoundHooks& hooks = nSound::GetReloadSoundHooks();
    ASSERT_NE(hooks.askMissingFile, nullptr);
    ASSERT_NE(hooks.chooseFile, nullptr);
    const cFilePath missing(u"/nowhere/tone.wav");
    cFilePathList searchList;
    Key(nPlatform::kKeyReturn, "\r");
    EXPECT_EQ(hooks.askMissingFile(missing, searchList), 1);
    Key(nPlatform::kKeyEscape, "\x1b");
    EXPECT_EQ(hooks.askMissingFile(missing, searchList), 1);
    Key(nPlatform::kKeyEscape, "\x1b");
    cFilePath chosen;
    EXPECT_FALSE(hooks.chooseFile(missing, chosen));
}

// The layer panel's project tab makes the transport play the whole storyboard: its range covers both clips of the
// document, the menu panel and the navigator read the same scope, and the switch refreshes the transport panels;
// the timeline tab brings the clip's own range back.
TEST_F(PlaybackLink, TheLayerPanelsProjectTabPlaysTheWholeStoryboard) {
    struct cRefreshCounter : cRemoteUI {
        using cRemoteUI::cRemoteUI;
        void OnStateRefresh() override { ++refreshes; }
        int32_t refreshes = 0;
    };
    mDocuments[0]->InsertShot(1, true);
    SetLength(mDocuments[0]->GetDrawingAt(1), 24);
    cRemoteControl* remote = mDocuments[0]->GetRemoteControl();
    ASSERT_NE(remote, nullptr);
    cRefreshCounter panel(remote);
    ResetLayerPanel();
    const struct {
        int32_t tab;
        int32_t scope;
        int32_t rangeLast;
        int32_t refreshes; // after the switch
    } cases[] = {{1, 2, 47, 0}, {0, 0, 71, 1}, {0, 0, 71, 1}, {1, 2, 47, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        ShowLayerPanelTab(c.tab);
        EXPECT_EQ(GetLayerPanelTab(), c.tab);
        EXPECT_EQ(remote->GetPlayScope(), c.scope);
        EXPECT_EQ(nMenuPanel::Hooks().getPlayScope(), c.scope);
        EXPECT_EQ(nNavigator::Hooks().getPlayScope(), c.scope);
        EXPECT_EQ(remote->GetRangeLast(), c.rangeLast);
        EXPECT_EQ(remote->GetPlayEnd(), c.rangeLast);
        EXPECT_EQ(panel.refreshes, c.refreshes);
    }
    ResetLayerPanel();
}
