#pragma once
// The camera path file (".cpt"): a settings text of one section "CameraPath" holding a clip's camera path, through
// which a path is saved and loaded by hand; files written by one installation load in another. And the undo record
// of a camera path change. User-interface thread only.
#include <cstdint>

#include "document/neighbours.h"
#include "document/undo.h"
#include "foundation/wide_string.h"

class cConfigFileInterface;
class cFilePath;
class cMultiProject;

// The section of the camera path file.
inline constexpr const char16_t* kCameraPathSection = u"CameraPath";
// The most keys a camera path file may hold.
inline constexpr int32_t kMaxCameraPathFileKeys = 65536;

// The chosen name with the extension "cpt": the text after the last '.' of its last part is replaced, or ".cpt" is
// appended when it has none.
cFilePath WithCameraPathExtension(const cFilePath& chosen);

// Checks settings already read (the result of their Read given) and, when they hold a sound camera path, loads it
// into the path: 0. Otherwise the path is left as it was and the answer is 'frmt': the text is no settings text, it
// has no section "CameraPath", the key count is no number from 0 to kMaxCameraPathFileKeys, or a number of the path
// is not a finite number.
int32_t LoadCameraPathSettings(cConfigFileInterface& file, int32_t readResult, cCameraPath& path);

// Reads a camera path file into the path: 0 on success; a missing file reads as empty settings, so that every value
// takes its default. A file that is there but cannot be read gives 'open', a damaged one 'frmt'; either leaves the
// path as it was.
int32_t ReadCameraPathFile(const cFilePath& file, cCameraPath& path);

// Writes the path into the file, keeping what else an existing file holds: 0, or the settings file's failure
// ('open' when the file cannot be made or an existing one cannot be read, 'writ' ...).
int32_t WriteCameraPathFile(const cFilePath& file, const cCameraPath& path);

// One undoable change of the current clip's camera path: copies of the path before and after. Making the record
// applies the after copy to the clip; undo puts the before copy back, redo the after copy again. The history owns
// the record once it is pushed (WasPushed); otherwise the creator deletes it.
class cCameraPathUndo : public cUndoInterface {
public:
    // Before is the clip's path as it is now.
    explicit cCameraPathUndo(const cCameraPath& after);
    cCameraPathUndo(const cCameraPath& before, const cCameraPath& after);

    int64_t MemorySize() override;
    int32_t Undo() override;
    int32_t Redo() override;

    cMultiProject* mClip;
    cCameraPath mBefore;
    cCameraPath mAfter;
    uint8_t mUndone = 0;
};

// Records the change of the current clip's path to after as one undo step and applies it. Without a history to
// record it on the change is applied all the same (nothing to take back then); false without a current clip.
bool RecordCameraPathChange(const cCameraPath& after);
bool RecordCameraPathChange(const cCameraPath& before, const cCameraPath& after);
