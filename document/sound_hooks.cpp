// The sound parts of the playback hooks that the document itself provides: its tracks in the project file and in
// clip settings, the sample data stored inside the project, and copies of a clip's sound.
#include "document/document.h"
#include "document/multi_project.h"
#include "document/neighbours.h"
#include "document/shot.h"
#include "foundation/config_file.h"
#include "foundation/pointer_array.h"
#include "sound/sound_data.h"
#include "sound/sound_files.h"
#include "sound/track_mixer.h"
#include "sound/track_simple.h"

namespace nPlayback {

namespace {

// Appends the cache of every simple track of the mixer that is to be stored, each once, with one reference.
void CollectMixerSounds(const nSound::cTrackMixer* mixer, bool all, cPointerArray& sounds) {
    if (mixer == nullptr) {
        return;
    }
    std::lock_guard<std::recursive_mutex> hold(mixer->Lock());
    for (int32_t i = 0; i < mixer->CountTracks(); ++i) {
        const auto* track = dynamic_cast<const nSound::cTrackSimple*>(mixer->GetTrack(i));
        auto* cache = track != nullptr ? dynamic_cast<nSound::cDataCache*>(track->GetData()) : nullptr;
        if (cache == nullptr || !(all || cache->IsForceSave()) || sounds.IndexOf(cache) >= 0) {
            continue;
        }
        cache->Retain();
        sounds.Append(cache);
    }
}

} // namespace

nSound::cDataCache* cPlaybackHooks::GetSoundDataCache(nSound::cSoundSource* source, bool force) {
    return source != nullptr ? nSound::GetSoundDataCache(source->GetPath(), force) : nullptr;
}

void cPlaybackHooks::CollectMixerSoundFiles(const nSound::cTrackMixer* mixer, cFilePathList& files) {
    if (mixer != nullptr) {
        mixer->CollectFilePaths(files);
    }
}

nSound::cTrackMixer* cPlaybackHooks::CopyTrackMixer(const nSound::cTrackMixer* mixer) {
    return mixer != nullptr ? static_cast<nSound::cTrackMixer*>(mixer->Clone()) : nullptr;
}

void cPlaybackHooks::CollectStoredSounds(cStoryboard* document, cPointerArray& sounds) {
    if (document == nullptr) {
        return;
    }
    const bool all = document->GetSaveDependencies();
    CollectMixerSounds(document->GetMixer(), all, sounds);
    for (int32_t s = 0; s < document->CountShots(); ++s) {
        const cStoryboard::cShot* shot = document->GetShot(s);
        for (int32_t i = 0; shot != nullptr && i < shot->CountDrawings(); ++i) {
            const cStoryboard::cDrawing* clip = shot->GetDrawing(i);
            if (clip != nullptr && clip->GetContent() != nullptr) {
                CollectMixerSounds(clip->GetContent()->mAudioMixer, all, sounds);
            }
        }
    }
}

int32_t cPlaybackHooks::WriteSoundData(nSound::cDataCache* data, cTagFile& file) {
    return data != nullptr ? data->WriteChunk(file) : 0;
}

nSound::cDataCache* cPlaybackHooks::ReadSoundData(cTagFile& file) {
    return nSound::ReadSoundDataChunk(file);
}

int32_t cPlaybackHooks::SaveMixerTracks(nSound::cTrackMixer* mixer, nSound::cTrack* skip, cConfigFile& config,
                                        const cWString& section, const cFilePath& folder) {
    if (mixer == nullptr) {
        return 0;
    }
    // The storyboard track belongs to its document and is not a track of the section: it is out of the list while
    // the section is written, under the lock so that the audio thread never plays the mix without it.
    std::lock_guard<std::recursive_mutex> hold(mixer->Lock());
    const bool skipped = skip != nullptr && mixer->GetTrack(0) == skip;
    if (skipped) {
        mixer->RemoveTrack(skip);
    }
    mixer->Save(config, section, folder);
    if (skipped) {
        mixer->InsertTrack(skip, 0);
    }
    return 0;
}

void cPlaybackHooks::LoadMixerTracks(nSound::cTrackMixer* mixer, nSound::cTrack* keep, const cConfigFile& config,
                                     const cWString& section, const cFilePathList& searchList) {
    if (mixer == nullptr) {
        return;
    }
    // What the user answers about missing files holds for the rest of this load.
    cFilePathList search(searchList);
    const bool kept = keep != nullptr && mixer->GetTrack(0) == keep;
    if (kept) {
        mixer->RemoveTrack(keep);
    }
    mixer->Load(config, section, &search);
    if (kept) {
        mixer->InsertTrack(keep, 0);
    }
}

void cPlaybackHooks::LoadMixerTracksFromSource(nSound::cTrackMixer* mixer, const cConfigFile& config,
                                               const cWString& section, nSound::cSoundSource* source) {
    if (mixer == nullptr) {
        return;
    }
    cFilePathList search;
    if (source != nullptr) {
        search.AddUnique(source->GetPath().GetParent());
    }
    mixer->Load(config, section, &search);
}

} // namespace nPlayback
