#include "app/sound_engine_link.h"

#include "foundation/file_path.h"
#include "sound/sound_data.h"
#include "sound/sound_files.h"

void InstallSoundEngine() {
    nSound::LoadMixerSamplingRate();
}

void ReloadSoundFilesOfList(const cFilePathList& files, cFilePathList& searchList) {
    searchList.SetNoPrompt(false);
    nSound::ReloadSoundFiles(files, searchList);
}
