#pragma once
// Writers of a whole clip's structure (its layers, exposure sheet or layout) rather than its composed frames: the
// front ends the export panel's clip-structure formats call. Each takes the clip and the output path and answers
// true when the file (or files) were written.
#include <cstdint>

#include "foundation/wide_string.h"

class cMultiProject;
class cWStringList;

// Layered Photoshop documents: the whole clip with one layer per drawing; frames first .. last (clip frames) one
// document each, named as a numbered sequence from the path (a range of one frame writes the path itself); one
// frame with one layer per clip layer.
bool ExportClipLayeredPSD(cMultiProject& clip, const cWString& path);
bool ExportClipLayeredPSDRange(cMultiProject& clip, const cWString& path, int32_t first, int32_t last);
bool ExportClipLayeredPSDFrame(cMultiProject& clip, const cWString& path, int32_t frame);

// The exposure sheet as CSV with its layer images; the Flix storyboard hand-over of one frame or of a range (first and
// last in either order), sent to Flix afterwards when asked (SendToFlix); the AfterEffects description with its layer
// images written by the saver of the id; the sprite sheet (layout 0 to 4, anything else keeps the rectangle). Each
// writer tells the user what it could not write and answers false then.
bool ExportClipCSV(cMultiProject& clip, const cWString& path, bool allImages, bool csvOnly,
                   const cWString& exposureLabel);
bool ExportClipFlix(cMultiProject& clip, const cWString& path, int32_t frame, const cWString& parametersImport,
                    const cWString& parametersFile, bool send, const cWString& documentPath);
bool ExportClipFlixRange(cMultiProject& clip, const cWString& path, int32_t first, int32_t last,
                         const cWString& parametersImport, const cWString& parametersFile, bool send,
                         const cWString& documentPath);
bool ExportClipAfterEffects(cMultiProject& clip, const cWString& path, int32_t saverId, bool blendBackground,
                            bool onlyVisibleLayers, const cWString& folderPattern, const cWString& filePattern,
                            const cWStringList& excludedNames);
bool ExportClipSpriteSheet(cMultiProject& clip, const cWString& path, int32_t layout, int32_t spacing);
