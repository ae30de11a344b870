#pragma once
#include <cstdint>

class cFilePath;
class cLayer;
class cMultiProject;
class cWString;
namespace nSound {
class cSoundSource;
} // namespace nSound

// Clip files: one clip content stream (clip_content.h) from the first byte on, nothing else. Their extensions are
// ".crv" and those of the older products, ".ulm" and ".zep"; ".rtv", ".dip" and ".avi" files are never read as clip
// files and go to the movie import.

// The action "SaveClip": saves the current clip into the clip file its name gives, or asks for a path. Non-zero on
// success.
int32_t SaveCurrentClipFile();
// Asks for a path (file chooser, then the overwrite question) and saves the current clip there. Non-zero on success,
// 0 when the user cancelled or declined to overwrite.
int32_t SaveCurrentClipFileAs();
// Writes the current clip into a new file beside the target and puts it in the target's place once it is complete;
// the old target stays as it was when anything fails. True on success.
bool SaveClipFile(const cFilePath& path);
// Writes the current clip into the file at the path: 1 written, 0 written with an error (the writer's result), -1 the
// file could not be opened.
int32_t WriteCurrentClipToFile(const cFilePath& path);
// Opens the clip file as a new project document and makes it the current one; false when nothing was opened.
bool OpenClipFile(const cFilePath& path);
// Reads the clip file into a new project document (with the movie import as fall-back) and returns its clip, or
// null.
cMultiProject* LoadClipFile(const cFilePath& path);
// Imports a movie or image sequence as a new project document and returns its clip, or null.
cMultiProject* ImportMovieAsClip(const cFilePath& path);

// True for ".crv", ".ulm" and ".zep" (without case).
bool IsClipFileExtension(const cWString& extension);
// True for ".rtv", ".dip" and ".avi" (without case): files that go straight to the movie import.
bool IsMovieOnlyExtension(const cWString& extension);

// The subsystems that clip files reach and that are not part of the program yet: the file chooser, the overwrite
// question, the recent-files list, the movie import, sound files and movie layers. Each default does nothing (or
// gives the plainest answer); the subsystem installs its implementation at start-up and tests install recorders.
// Installing null restores the default.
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
