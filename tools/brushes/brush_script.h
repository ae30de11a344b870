#pragma once
// The script arguments of the dab brushes: an argument text of key and value pairs changes the settings, and the
// answer text tells what each setting held before. An argument text that begins with a number sets the radius; the
// text "backup" answers a command line that restores every setting.
#include <cstdint>

#include "foundation/wide_string.h"

struct cBrushTool;
class cTool;

// What differs between the dab brushes' commands.
struct cBrushScriptForm {
    // The command name that "backup" answers with, its blank included ("cv_airbrush ").
    const char16_t* backupName;
    // The upper limit of the radius given as a leading number (the key "size" allows up to 1,000,000).
    double leadingRadiusMaximum;
    // The brush has a gradient: the key "gradient" and the backup item "gradient %d ".
    bool gradientKey = true;
    // The backup line ends with the profile, after the connections (else the profile comes before them).
    bool profileLast = false;
    // A brush's own keys, tried when none of the keys below matched: true when the key was the brush's (its answer
    // appended). Null: none.
    bool (*ownPair)(cBrushTool* brush, const cWString& key, const cWString& value, cWString& answer) = nullptr;
    // The brush's own answer to "backup"; null: the line below.
    cWString (*backupLine)(cBrushTool* brush) = nullptr;
};

// Empties the answer and reads the arguments: the leading number, "backup", or pairs of a key and a value (words as
// ExtractQuotedWord takes them). Keys are compared ignoring case: "reset", "mode", "saveprofile", "profile",
// "loadprofile" as whole words; "size", "power", "opacity", "aspect", "angle", "step", "dry", "gradient" on their
// first 4, 5, 7, 6, 5, 4, 3 and 4 characters; the connection keys "csize", "cpower", "cangle", "caspect" (text form)
// and "con_size", "con_power", "con_angle", "con_aspect" (short word form) on their first 8. A key that matches
// nothing skips its pair. Unless the answer was the backup line, the mask is rebuilt with all factors 1 and the
// spacing updated once at the end. A brush with drawing-mode lists of its own names its mode from them and looks the
// key "mode" up in them only (cTool::SetDrawingModeByName).
void ParseBrushScriptArgs(cBrushTool* brush, const cWString& arguments, cWString& answer, const cBrushScriptForm& form);

// The answer to "backup": the command name, the mode, every setting and the connections' and the profile's texts, in
// the form's order.
cWString BrushBackupLine(cBrushTool* brush, const cBrushScriptForm& form);

// The drawing modes' names, which the keys "mode" answer and take. The drawing modes install their own; the
// defaults name a mode by its code ("Custom" for code 40) and take a value as a mode code.
namespace nBrushScriptHooks {

class cModeHooks {
public:
    virtual ~cModeHooks() = default;
    virtual cWString GetDrawingModeName(uint32_t code);
    virtual void SetDrawingModeByName(cTool* tool, const cWString& name);
};

cModeHooks& Hooks();
void InstallHooks(cModeHooks* hooks);

} // namespace nBrushScriptHooks
