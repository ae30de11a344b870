#pragma once
#include <cstdint>

class cFilePath;
class cLayer;
class cMultiProject;
class cWString;
namespace nSound {
class cSoundSource;
} // namespace nSound

// The subsystems that clip files and clip content streams reach and that are not part of the program yet: the file
// chooser, the overwrite question, the recent-files list, the movie import, sound files and movie layers. Each default
// does nothing (or gives the plainest answer); the subsystem installs its implementation at start-up and tests install
// recorders. Installing null restores the default.
namespace nClipFile {
class cClipFileHooks {
public:
    virtual ~cClipFileHooks() = default;
    // The file chooser in save mode, starting at the path, with the title; false when the user cancelled.
    virtual bool ChooseSavePath(const cFilePath& start, const cWString& title, cFilePath& chosen);
    // False when the file must not be written (the user declined to replace it).
    virtual bool ConfirmOverwrite(const cFilePath& path);
    virtual void AddRecentFile(const cFilePath& path);
    // A new project document holding the movie or image sequence as a Sequence layer: its clip, or null when the
    // file is not a movie.
    virtual cMultiProject* ImportMovie(const cFilePath& path);
    // The sound file as a source the clip's mixer can play, or null when it cannot be loaded. The sound subsystem
    // keeps the source.
    virtual nSound::cSoundSource* LoadSoundFile(const cFilePath& path);
    // Loads the movie's frames into the clip as its background: mode (0-2; `flagged` for the older mode 3), first
    // frame and count (0 or less: every frame from 0).
    virtual void LoadMovieBackground(cMultiProject* clip, const cFilePath& path, int32_t mode, bool flagged,
                                     int32_t start, int32_t count);
    // A new layer of the clip showing the movie or image sequence (frames first to first + count - 1, the size flags
    // and value as stored), not yet in the clip's layer list: the caller owns it. Null when it cannot be made.
    virtual cLayer* CreateMovieLayer(cMultiProject* clip, const cFilePath& path, int32_t mode, bool flagged,
                                     int32_t first, int32_t count, int32_t sizeFlags, int32_t value);
};
cClipFileHooks& Hooks();
void InstallHooks(cClipFileHooks* hooks);
} // namespace nClipFile
