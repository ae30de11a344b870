#pragma once
#include <cstdint>
#include <vector>

#include "foundation/wide_string.h"

class cRGBABlock;
struct cMovieSource;

// Any path as a frame source, for the footage import, the file browser, packed animations, the player and the script
// commands: a movie through its movie reader, or a still image together with the numbered sequence it belongs to, or
// that file alone.

// A new source (released through its release callback, ReleaseImageRecord for a still or a sequence), or null when
// the file cannot be examined, is not a picture, or is a clip or project file. With singleFile only the given file
// is a frame even when numbered neighbours exist. A sequence runs from its first to its last existing file
// (cNumberedFileSequence::ScanAcrossGaps): a missing file in between is a frame that cannot be read.
cMovieSource* LoadImageRecordEx(const char* path, bool singleFile);
cMovieSource* LoadImageRecord(const char* path);
// Loads the file of frame `index` of a still or sequence source into the image: non-zero when it was loaded, 0 for a
// frame outside the sequence or a file that cannot be read.
int32_t GetImageRecordFrame(cMovieSource* source, int32_t index, cRGBABlock* image);
// The file of frame `index` of a still or sequence source; empty for a frame outside it and for other sources.
cWString ImageRecordFrameName(const cMovieSource* source, int32_t index);
// Names the files of a sequence source's frames that cannot be found (their frames stay empty) in a warning; nothing
// for other sources or when every file is there.
void TellMissingFrameFiles(const cMovieSource* source);
// Names the files of a sequence that are there but cannot be read (each name after a line break) in a warning: their
// frames stay empty. Nothing for an empty list.
void TellUnreadableFrameFiles(const cWString& names);
// Tells that the frames of the footage from one on could not be read and are left out: leftOut of its frameCount.
void TellFramesLeftOut(const cWString& path, int32_t leftOut, int32_t frameCount);
// Frees the sequence, the private data and the source; 1.
int32_t ReleaseImageRecord(cMovieSource* source);
// The files of a numbered sequence whose frames 0 to last a layer shows (the sequence the file belongs to) that
// cannot be found, added to the list by name. The sequence is taken as the run of numbers around the file that
// holds the most existing files; when several runs hold as many, the one the present files begin is taken (the
// missing files then lie at its end). Nothing for a movie, an animation or a file without a number.
void ListMissingSequenceFiles(const char* path, int32_t last, std::vector<cWString>& missing);
