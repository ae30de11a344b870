#pragma once
// Operations the command handlers share: finding a clip of the current document by its identifier, turning a file
// name given by a script into a path, and the setting that makes the program warn when a script writes a file.
#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"

class cMultiProject;
struct cRGBAPixel;

// The clip of the current document with the identifier (0: the document's current clip); null when the current
// document has none (clips of other open documents are not found).
cMultiProject* FindDocumentClipById(uint32_t id);

// The formats a script may give a project or its camera, as the new-project panel holds typed values: a side of at
// most the largest the project file reads, a frame rate of 0.01 to 200 frames a second, a pixel aspect of 0.25 to 4.
inline constexpr int32_t kCommandMaxProjectSide = 65535;
inline constexpr double kCommandMinFrameRate = 0.01;
inline constexpr double kCommandMaxFrameRate = 200.0;
inline constexpr double kCommandMinPixelAspect = 0.25;
inline constexpr double kCommandMaxPixelAspect = 4.0;

// How far past a clip's last frame a script may make a frame current or name one to draw on: a script that makes
// its frames one after the other never meets it, while a frame number far beyond any clip (2^31 - 1) is not taken
// as a place to go and to build a layer up to.
inline constexpr int32_t kCommandFramesPastClip = 1000;

// A frame number (or a time in frames) given by a script, held to the clip: from its first frame less framesBefore
// to its last frame plus framesPastEnd (`cMultiProject::GetFirstFrame`, `GetLastFrame`). False for NaN and the
// infinities, the value then left as it was; without a clip the clip is taken as frame 0 alone.
bool HoldCommandFrame(const cMultiProject* clip, double& frame, int32_t framesPastEnd = 0, int32_t framesBefore = 0);
// The same as a whole frame, clipped to the clip's first frame to its last frame plus framesPastEnd, NaN giving the
// first frame.
int32_t ClipCommandFrame(const cMultiProject* clip, double frame, int32_t framesPastEnd = 0);

// A file name from a script as the path it names where it stands: quotes become blanks and back slashes slashes,
// and a name that does not begin with "/" names a place in the program's working folder (not in the root folder).
// An empty name gives the empty path, and so does any relative name when the working folder cannot be had.
cFilePath MakeScriptFilePath(cWString text);
// A file name from a script as a path: the place MakeScriptFilePath names when something exists there, else the
// file of that name in the script search folders (see `GetScriptSearchFolders`); a name found nowhere comes back as
// MakeScriptFilePath gives it. Names holding a ".." component are never looked up.
cFilePath ResolveScriptFilePath(cWString text);
// The folders a script's file names are looked for in, in order, each once: the installation folder, its "data"
// folder, the configuration set's folder, the installation's "plugins" folder, the documents folder, the
// installation's "tolvex" and "element" folders, the application-data folder and the temporary folder.
void GetScriptSearchFolders(cFilePathList& folders);

// Whether the program warns when a script writes a file (key "TolvexCanWriteFileDisplayPopup" of section "Main" of
// the main settings). Loaded at start-up; setting it saves it there.
void LoadScriptWriteFilePopup();
void SetScriptWriteFilePopup(bool on);
bool GetScriptWriteFilePopup();

// The pixel premultiplied for the current image: alpha 0 gives all four bytes 0, alpha 255 the pixel unchanged, any
// other alpha each colour byte (t + (t >> 8)) >> 8 with t = colour x alpha + 128, the alpha kept.
cRGBAPixel PremultiplyPixel(const cRGBAPixel& pixel);
