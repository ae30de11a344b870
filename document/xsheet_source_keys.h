#pragma once
#include <cstdint>

class cConfigFileInterface;
class cMultiProject;
class cWString;
struct cXSheetSource;

// The exposure-sheet sources of a clip as keys of a configuration section, each key name after a prefix ("Src03_").
//
// Seam: the exposure-sheet sources belong to the timeline and x-sheet code, which is not built yet. Until it is,
// these are the least the clip content stream needs: a source keeps its "Type", "Name", and for a layer source
// "LayerPos" and "LayerName"; the other keys of a source ("ProjectShotIdx", "ProjectDrawingIdx", the "Video..." keys)
// are neither written nor read. The x-sheet code replaces this file with its own when it is built.

// Writes the source's keys; false when a value could not be stored.
bool WriteXSheetSourceKeys(cConfigFileInterface& settings, const cWString& section, const cWString& prefix,
                           const cMultiProject& clip, const cXSheetSource& source);
// A source made from the keys; a layer source names its layer by position (mLayerPosition) until it is resolved.
cXSheetSource ReadXSheetSourceKeys(const cConfigFileInterface& settings, const cWString& section,
                                   const cWString& prefix);
// Turns the source's layer position into the id of the clip's layer at that position (0 when there is none). False
// when a source of another clip cannot be found; never for the kinds this seam knows.
bool ResolveXSheetSource(cMultiProject& clip, cXSheetSource& source);
