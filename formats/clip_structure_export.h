#pragma once
// The front ends that export a clip's structure (its layers, exposure sheet or layout) rather than its composed
// frames, for the export footage panel's clip-structure formats and the script command cv_clipsavestructure. Each
// makes its saver, gives it the output path (the saver forces its extension) and its options, runs it and answers
// true when the file (or files) were written; the savers tell the user what they could not write.
#include <cstdint>

#include "foundation/wide_string.h"

class cFilePath;
class cMultiProject;
class cWStringList;

// The AfterEffects description with its layer images written by the saver of the id fileFormat.
bool ExportAfterEffects(cMultiProject& clip, const cFilePath& path, int32_t fileFormat, bool background,
                        bool onlyVisibleLayers, const cWString& patternFolder, const cWString& patternFile,
                        const cWStringList& excludedNames);
// The exposure sheet as CSV with its layer images.
bool ExportExposureSheet(cMultiProject& clip, const cFilePath& path, bool allImages, bool csvOnly,
                         const cWString& exposureLabel);
// The Flix storyboard hand-over of one frame, or of frames first .. last (in either order; equal ones are one frame),
// sent to Flix afterwards when asked.
bool ExportFlixShot(cMultiProject& clip, const cFilePath& path, int32_t shot, const cWString& parametersImport,
                    const cWString& parametersFile, bool send, const cFilePath& sourceProject);
bool ExportFlixRange(cMultiProject& clip, const cFilePath& path, int32_t first, int32_t last,
                     const cWString& parametersImport, const cWString& parametersFile, bool send,
                     const cFilePath& sourceProject);
// Layered Photoshop documents: the whole clip with one layer per drawing; one frame with one layer per clip layer;
// frames first .. last (in either order) one document each, named as a numbered sequence from the path, under a
// progress gauge whose stop request ends the export with false (the documents written so far stay).
bool ExportLayeredPsd(cMultiProject& clip, const cFilePath& path);
bool ExportLayeredPsdFrame(cMultiProject& clip, const cFilePath& path, int32_t frame);
bool ExportLayeredPsdRange(cMultiProject& clip, const cFilePath& path, int32_t first, int32_t last);
// The sprite sheet: layout 0 rectangle, 1 horizontal, 2 vertical, 3 diagonal, 4 antidiagonal (anything else keeps
// the rectangle), spacing in pixels between the cells.
bool ExportSpriteSheet(cMultiProject& clip, const cFilePath& path, int32_t layout, int32_t spacing);
// The current clip written as a clip file at the path.
bool SaveClipFileTo(cMultiProject& clip, const cFilePath& path);
