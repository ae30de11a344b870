#pragma once
#include <cstdint>
#include <vector>

#include "foundation/wide_string.h"

class cDocument;
struct cClipChunkCheck;
class cFileInterface;
class cFilePathList;
class cMultiProject;

// The content of one clip (size, layers and their images, exposure-sheet settings and sources, marks, background,
// effect-stack state and clip settings) as one IFF "FORM" stream of form type "CRVP". The project file holds one such
// stream per clip; a clip file holds exactly one.

// Writes the clip as the FORM stream from the stream's offset 0 (the form size at offset 4 is patched at the end).
// True on success; false when a body failed to write, the user stopped the save, or memory ran out.
bool WriteClipContent(cMultiProject& clip, cFileInterface& stream);

// Reads one FORM stream into a new clip, or null. searchFolders is an array of three path lists: the first finds
// files the clip refers to, the second goes to the clip-settings loader. With a document (the one that will own the
// clip; null for a clip file) the document's folder is added to its own search lists and those are used instead; a
// document that is not a project document gives null. When skippedParts is given it receives how many damaged parts
// of the stream were left out of the clip (0 for a whole stream); a report receives what the user is told about.
struct cClipReadReport {
    // Each layer found damaged, in stream order: "Layer <position> "<name>"" (the name when it could be read). A
    // layer whose header is damaged is left out; one whose images are damaged keeps what could be read.
    std::vector<cWString> damagedLayers;
    // The files the clip refers to (sequence and movie files of its layers) that cannot be found.
    std::vector<cWString> missingFiles;
};
// chunkChecks, when given, holds the check values of the stream's chunks: a chunk whose bytes do not give its value
// is damaged, its content is counted and named as damaged, and a damaged layer header leaves its layer out.
cMultiProject* ReadClipContent(cFileInterface& stream, cFilePathList* searchFolders, cDocument* document,
                               int32_t* skippedParts = nullptr, cClipReadReport* report = nullptr,
                               const std::vector<cClipChunkCheck>* chunkChecks = nullptr);
