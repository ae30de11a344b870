#pragma once
#include <cstdint>

class cConfigFileInterface;
class cMultiProject;
class cStoryboard;
class cWString;
struct cXSheetSource;

// The exposure-sheet sources of a clip as keys of a configuration section, each key name after a prefix ("Src03_").
//
// A layer source names its layer by position; a movie source keeps its path and the "Video..." keys; a clip source
// names the clip by its shot and drawing index in the project document ("ProjectShotIdx", "ProjectDrawingIdx"), or,
// when the file names none, by "ProjectPath". The format lives here because the clip content stream reads it; the
// exposure-sheet code works on the records.

// Writes the source's keys; false when a value could not be stored.
bool WriteXSheetSourceKeys(cConfigFileInterface& settings, const cWString& section, const cWString& prefix,
                           const cMultiProject& clip, const cXSheetSource& source);
// A source made from the keys; a layer source names its layer by position (mLayerPosition) until it is resolved.
cXSheetSource ReadXSheetSourceKeys(const cConfigFileInterface& settings, const cWString& section,
                                   const cWString& prefix);
// Turns the source's layer position into the id of the clip's layer at that position (0 when there is none). False
// when a source of another clip cannot be found; never for the kinds this seam knows.
bool ResolveXSheetSource(cMultiProject& clip, cXSheetSource& source);

// The clip whose project document has the path (case-insensitive), the current clip first; null when none has.
cMultiProject* FindClipByPath(const cWString& path);
// After a project document was read: every clip source of its clips that names no shot and clip index is found by
// its path; every other takes the clip at that shot and clip index of the document (its id and path). Sources that
// find no clip keep what they had.
void ResolveXSheetProjectSources(cStoryboard& document);
