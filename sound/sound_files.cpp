#include "sound/sound_files.h"

#include "sound/sound_data.h"

namespace nSound {

cDataCache* GetSoundDataCache(const cFilePath& path, bool forced) {
    if (!forced) {
        if (cDataCache* found = FindSoundDataCache(path)) {
            found->Retain();
            return found;
        }
    }
    return nullptr;
}

} // namespace nSound
