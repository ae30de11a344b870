#include "storyboard/storyboard_sound.h"

#include <new>

#include "config/localisation.h"
#include "document/document.h"
#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/file_path.h"
#include "foundation/result_code.h"
#include "foundation/user_interaction.h"
#include "sound/track_mixer.h"
#include "timeline/timeline_audio.h"

namespace {

constexpr uint32_t kTextAddTrack = 9571010;
constexpr uint32_t kTextChooseSound = 9571016;
constexpr uint32_t kTextCannotOpenSound = 9571018;
constexpr uint32_t kTextSoundLoaded = 9571019;

nSound::cTrackMixer* StoryboardMixer() {
    cStoryboard* document = GetCurrentStoryboard();
    return document != nullptr ? document->GetMixer() : nullptr;
}

// The mixer and the clip panel follow a change of the track list.
void Refresh(nSound::cTrackMixer* mixer) {
    nBase::nUserInteraction::cWaitCursor wait;
    mixer->Changed();
    nMainWindow::Hooks().RefreshClipPanel();
}

// Appends a track to the storyboard mixer of the document it was made in; the record owns the track while the
// addition is undone.
class cAddTrackUndo : public cUndoInterface {
public:
    cAddTrackUndo(nSound::cTrackMixer* mixer, nSound::cTrack* track)
        : cUndoInterface(GetLocalizedText(kTextAddTrack)), mMixer(mixer), mTrack(track) {
        Redo();
    }
    ~cAddTrackUndo() override {
        if (mOwned)
            delete mTrack;
    }
    int64_t MemorySize() override { return int64_t(sizeof(*this)); }
    int32_t Undo() override {
        mMixer->RemoveTrack(mTrack);
        mOwned = true;
        Refresh(mMixer);
        return 1;
    }
    int32_t Redo() override {
        mMixer->AddTrack(mTrack);
        mOwned = false;
        Refresh(mMixer);
        return 1;
    }

private:
    nSound::cTrackMixer* mMixer;
    nSound::cTrack* mTrack;
    bool mOwned = false;
};

} // namespace

int32_t AddStoryboardSoundFile(const cFilePath& path) {
    nBase::nUserInteraction::cWaitCursor wait;
    nSound::cTrackMixer* mixer = StoryboardMixer();
    nSound::cTrack* track = mixer != nullptr ? MakeSoundFileTrack(path) : nullptr;
    if (track == nullptr) {
        nBase::nUserInteraction::WarningDefaultButton(GetLocalizedText(kTextCannotOpenSound) + path.GetText());
        return FourCC("!snd");
    }
    // A record no history took leaves the track in the mixer.
    auto* record = new (std::nothrow) cAddTrackUndo(mixer, track);
    if (record != nullptr && !record->WasPushed())
        delete record;
    AddToSoundHistory(path);
    ShowSoundLoaded(kTextSoundLoaded, path);
    return 0;
}

void LoadStoryboardSound() {
    cFilePath chosen;
    if (ChooseSoundToLoad(kTextChooseSound, chosen))
        AddStoryboardSoundFile(chosen);
}
