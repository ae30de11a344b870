#pragma once
#include <cstdint>

#include "foundation/file_path.h"

// Opening sound files into playable sample data in the mixer format.
namespace nSound {

class cDataCache;

// The sample data of a sound file with one reference for the caller, or null when no opener reads it. Unless
// forced, data already loaded from that path is shared.
cDataCache* GetSoundDataCache(const cFilePath& path, bool forced);

} // namespace nSound
