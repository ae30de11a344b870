#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/guid.h"
#include "foundation/wide_string.h"

class cFileCache;
class cRGBABlock;
class cStoryboard;
class cTagFile;
class cWStringList;

// The project file (".crvp"): one tree of chunks in the tag file container. The root holds the document
// information, the icon, the stored sound data, the sound tracks, the settings, the custom panels, the library images
// and one chunk per shot, each with its information and one chunk per clip (information and content stream).
namespace nProjectChunk {
constexpr cGUID kStoryboard = cGUID::Parse("3384780e-bc40-11d7-85af-00105aafaaab");
constexpr cGUID kInfo = cGUID::Parse("3385553a-bc40-11d7-9e7c-00105aafaaab");
constexpr cGUID kIcon = cGUID::Parse("338c4ee4-bc40-11d7-884a-00105aafaaab");
constexpr cGUID kIconInfo = cGUID::Parse("338a9608-bc40-11d7-8605-00105aafaaab");
constexpr cGUID kIconData = cGUID::Parse("338b7154-bc40-11d7-96a5-00105aafaaab");
constexpr cGUID kSoundCache = cGUID::Parse("33fd5454-bc40-11d7-99d6-00105aafaaab");
constexpr cGUID kSoundData = cGUID::Parse("33fe3180-bc40-11d7-8aed-00105aafaaab");
constexpr cGUID kSound = cGUID::Parse("04566928-2B9D-11D6-9D22-00105AAFAAAB");
constexpr cGUID kConfig = cGUID::Parse("338e0aea-bc40-11d7-9dfe-00105aafaaab");
constexpr cGUID kCustomPanels = cGUID::Parse("33fb9be6-bc40-11d7-8975-00105aafaaab");
constexpr cGUID kLibraryImage = cGUID::Parse("e5c8e07a-124d-11db-8ce1-000f1f02191b");
constexpr cGUID kShot = cGUID::Parse("338631b2-bc40-11d7-896e-00105aafaaab");
constexpr cGUID kShotInfo = cGUID::Parse("3388da98-bc40-11d7-94b1-00105aafaaab");
constexpr cGUID kDrawing = cGUID::Parse("3389b846-bc40-11d7-9efe-00105aafaaab");
constexpr cGUID kDrawingInfo = cGUID::Parse("3387e34a-bc40-11d7-8ee6-00105aafaaab");
constexpr cGUID kDrawingProject = cGUID::Parse("33871154-bc40-11d7-80a4-00105aafaaab");
// After the clip content stream: the check values of its chunks (document/internal/clip_chunk_checks.h). Files
// written before them have none; readers that do not know the chunk pass over it.
constexpr cGUID kDrawingCheck = cGUID::Parse("3b83f9b1-a6c4-486f-a2e4-f9ac9bf054ab");
} // namespace nProjectChunk

// Result codes of the project file, beside the file layer's own (which pass unchanged).
namespace nProjectFile {
constexpr int32_t kResultCancelled = 0x75736572;     // 'user' the file chooser was cancelled
constexpr int32_t kResultNoOverwrite = 0x7A6F726F;   // 'zoro' the chosen file may not be replaced
constexpr int32_t kResultPathInUse = 0x65787374;     // 'exst' another open document has the path
constexpr int32_t kResultMove = 0x6D6F7665;          // 'move' the temporary file could not replace the project
constexpr int32_t kResultNoFolder = 0x6E6F6469;      // 'nodi' the backup folder cannot be listed
constexpr int32_t kResultSound = 0x736E6466;         // 'sndf' no chunk writer or reader for the sound tracks
constexpr int32_t kResultUserBreak = 0x7562726B;     // 'ubrk' the user stopped the save
constexpr int32_t kResultClip = 0x73617665;          // 'save' a clip's content could not be written
constexpr int32_t kResultTextTooLong = 0x6C6F6E67;   // 'long' a text is longer than a counted string holds
constexpr int32_t kResultNoTag = 0x20746167;         // ' tag' no chunk at the start of the file
constexpr int32_t kResultNotProject = 0x68656164;    // 'head' the first chunk is not the project root
constexpr int32_t kResultNoInformation = 0x696E666F; // 'info' the second chunk is not the document information
constexpr int32_t kResultWrite = 0x77726974;         // 'writ' a write of the temporary file failed
constexpr int32_t kResultOpen = 0x6F70656E;          // 'open' the temporary file could not be made

// What opening and saving projects needs of subsystems that are not part of this library: the recent files, the
// file chooser and the overwrite question, and the exposure-sheet sources that name other clips of the project.
// The defaults keep no recent files, cancel the chooser and decline overwriting.
class cProjectFileHooks {
public:
    virtual ~cProjectFileHooks() = default;
    // Moves the path to the front of the recent files.
    virtual void AddRecentFile(const cFilePath& path) { (void)path; }
    // The save file chooser, starting at the proposed path; false when the user cancels.
    virtual bool ChooseSavePath(const cFilePath& proposed, const cWString& title, cFilePath& chosen) {
        (void)proposed;
        (void)title;
        (void)chosen;
        return false;
    }
    // Whether an existing file may be replaced (false too when it is write-protected).
    virtual bool ConfirmOverwrite(const cFilePath& path) {
        (void)path;
        return false;
    }
    // Exposure-sheet layer sources that refer to another clip of the project by shot and clip take that clip's name
    // and flags.
    virtual void ResolveClipReferences(cStoryboard* document) { (void)document; }
};
cProjectFileHooks& Hooks();
void InstallHooks(cProjectFileHooks* hooks);

// The file steps of a save, one call each, so that tests can make any of them fail. The defaults are the system's.
class cSaveSteps {
public:
    virtual ~cSaveSteps() = default;
    // Creates the file only when nothing exists at the path; a descriptor or -1.
    virtual int CreateExclusive(const char* path);
    // Writes all bytes; the count written, or less on failure.
    virtual int64_t Write(int fd, const void* buffer, size_t count);
    virtual bool Sync(int fd);
    virtual bool Close(int fd);
    // A backup of the project under a new name: a hard link, else a copy. False when the name exists or it fails.
    virtual bool MakeBackup(const char* project, const char* backup);
    // Replaces the destination by the source.
    virtual bool Rename(const char* source, const char* destination);
    virtual bool SyncFolder(const char* folder);
};
cSaveSteps& Steps();
void InstallSteps(cSaveSteps* steps);
} // namespace nProjectFile

// Opening. OpenProject gives the open document with the same path, or reads the file (null when it is not a
// project or holds no shot that could be read). OpenProjectAndActivate also makes it the active document; a file
// whose first shot has no clip is not opened. OpenProjectFromStream reads a project tree received from a peer and
// activates it; the document has no path.
cStoryboard* OpenProject(const cFilePath& path);
cStoryboard* OpenProjectAndActivate(const cFilePath& path);
cStoryboard* OpenProjectFromStream(cFileCache& stream);
// Tests only: the read-ahead window OpenProject reads a file through (0: the file read piece by piece, without
// one); returns the previous size.
int32_t SetProjectReadAheadForTesting(int32_t bytes);
// Opens every name of the list whose extension is ".crvp" (the project files named on the command line, as absolute
// paths) and returns how many were opened.
int32_t OpenProjectFiles(const cWStringList& names);

// The first chunks only, for file lists: the project's size (either output may be null), and its icon (a new image,
// or null when the file has none or it is damaged).
int32_t ReadProjectHeader(const cFilePath& path, int32_t* width, int32_t* height);
cRGBABlock* ReadProjectIcon(const cFilePath& path);
// Writes the icon chunk of a thumbnail (1 to 128 pixels a side).
int32_t WriteProjectIcon(const cRGBABlock& image, cTagFile& file);

// Removes the temporary files that saves of the project left beside it ("name.tmp", "name.<n>.tmp") when they
// never finished: plain files older than this instance. Returns how many were removed. Every save and every opening
// of the project calls it, and the program at its start for its recent projects.
int32_t RemoveStaleProjectTemporaries(const cFilePath& projectPath);

// Backups: the project file name followed by the local time ".YYYYMMDD.hhmmss", in the configured backup folder or
// beside the project. ListProjectBackups gives the full paths of the project's backups, oldest first.
cFilePath GetBackupPath(const cFilePath& projectPath);
int32_t ListProjectBackups(cStoryboard* document, const cFilePath& projectPath, cWStringList& list);
