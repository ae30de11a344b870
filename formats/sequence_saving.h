#pragma once
#include <cstdint>
#include <functional>

#include "formats/movie_source.h"
#include "foundation/wide_string.h"

class cCustomBrushImage;
class cFilePath;
class cRGBABlock;
class cStoryboard;
struct cMovieSource;

// Rendering something animated to disk through the current saver (the save format the user chose): the whole
// current clip, a frame range of it, the whole project, or an animated custom brush. A still saver writes one
// numbered file per frame named from the output path (shot_0001.png, shot_0002.png ...; a path without a number gets
// a five-digit one before its extension), a single frame to the path unchanged; a movie saver writes one file. A
// saver run fails when no saver exists, a frame cannot be rendered, a file cannot be written or the user stops it;
// the files written before stay, and a failed frame of a sequence is named in a warning.

// The current saver id (PNG, 11, at start): what every save front end uses. The same setting as the save format of
// image_files.h.
int32_t GetCurrentSaverId();
void SetCurrentSaverId(int32_t id);

// The output path as the current saver names the file it writes (its extension); an empty text stays empty, and the
// text stays as it is when no saver can be made. What an export's path field shows whenever a path is typed or
// chosen.
cWString SaverOutputPath(const cWString& text);
// False when the current saver has no main extension (the path is left alone); otherwise true, and the path's last
// component gets the main extension unless it already has the main or the alternative one (case ignored).
bool EnsureSaverExtension(cFilePath& path);
// Appends a blank and the current main extension (for file chooser titles).
void AppendSaverExtension(cWString& text);

// One image through the current saver after EnsureSaverExtension: 0 saved, 1 the saver failed, -1 no saver. When
// written is given it receives the name the saver wrote (its extension rule applied), also after a failure.
int32_t SaveImageWithCurrentSaver(const cFilePath& path, cRGBABlock& image, cFilePath* written = nullptr);

// The captions of an export, from the export footage settings of the current configuration set (section
// "ExportFootage"): the notes strip ("Notes", on when its text begins with 1) and the slate (keys "Slate_..."). Read
// at every export; without a set the notes are off and the slate is the default, which is off.
struct cExportCaptions {
    bool notes = false;
    cSlate slate;
};
cExportCaptions ReadExportCaptions();

// The whole current clip. An empty path asks for one (file chooser, extension, overwrite confirmation).
bool SaveClipSequence(const cFilePath& path);
// The clip's frames first to last, counted from the clip's first frame; false when the range is empty or leaves the
// clip. The saver gives the path its extension.
bool SaveClipRange(const cFilePath& path, int32_t first, int32_t last);
// The current project's storyboard, frames first to last (sourceMode is handed to the storyboard source).
bool SaveProjectSequence(const cFilePath& path, int32_t sourceMode, int32_t first, int32_t last);
// The storyboard seen through its camera at the project's stored output format (the camera's size, rate, field
// order and pixel aspect ratio), frames first to last of the project, with motion blur.
bool SaveProjectCameraSequence(const cFilePath& path, int32_t sourceMode, int32_t first, int32_t last);
// The project seen through its camera at its stored output format, frames first to last of the project
// (CreateMovieCameraStoryboard's other arguments as given); null as that gives.
cMovieSource* CreateProjectCameraSource(cStoryboard* project, int32_t first, int32_t last, bool motionBlur,
                                        int32_t composeFlags, bool noSound, const cSlate& slate);

// Every frame of a frame source through the current saver: the saver run of the front ends. The source is released
// whatever happens. True when saved.
bool SaveSourceWithCurrentSaver(const cWString& path, cMovieSource* source);

// Pictures 0 to count - 1 of the given size written through the current saver: 'frame' fills the image with
// picture i and answers false when it cannot, which ends the save with false.
bool SaveImageSequence(const cFilePath& path, int32_t width, int32_t height, int32_t count,
                       const std::function<bool(int32_t index, cRGBABlock& image)>& frame);

// The options of the current saver: for an external module's id the module's option chooser (through the hook),
// after which the module saver's Mode is brought into its allowed modes; Targa's options dialog for id 3; the
// Cineon, codec (1005, 1011) and video-board (1008) windows through the hook; the built-in image-library module's
// own dialog for the other ids with options. Ids without options do nothing.
void OpenCurrentSaverOptions();
// The options dialogs that live above this folder, installed by their owners; answers false when it showed none.
using tSaverOptionsHook = bool (*)(int32_t id);
void SetSaverOptionsHook(tSaverOptionsHook hook);
