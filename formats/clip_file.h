#pragma once
#include <cstdint>

#include "document/file/clip_file_hooks.h"

class cFilePath;
class cLayer;
class cMultiProject;
class cWString;

// Clip files: one clip content stream (clip_content.h) from the first byte on, nothing else. Their extensions are
// ".crv" and those of the older products, ".ulm" and ".zep"; ".rtv", ".dip" and ".avi" files are never read as clip
// files and go to the movie import.

// The action "SaveClip": saves the current clip into the clip file its name gives, or asks for a path. Non-zero on
// success.
int32_t SaveCurrentClipFile();
// Asks for a path (file chooser, then the overwrite question) and saves the current clip there. Non-zero on success,
// 0 when the user cancelled or declined to overwrite.
int32_t SaveCurrentClipFileAs();
// Writes the current clip into a new file beside the target and puts it in the target's place once it is complete;
// the old target stays as it was when anything fails. True on success.
bool SaveClipFile(const cFilePath& path);
// Writes the current clip into the file at the path: 1 written, 0 written with an error (the writer's result), -1 the
// file could not be opened.
int32_t WriteCurrentClipToFile(const cFilePath& path);
// Opens the clip file as a new project document and makes it the current one; false when nothing was opened.
bool OpenClipFile(const cFilePath& path);
// Reads the clip file into a new project document (with the movie import as fall-back) and returns its clip, or
// null.
cMultiProject* LoadClipFile(const cFilePath& path);
// Imports a movie or image sequence as a new project document and returns its clip, or null.
cMultiProject* ImportMovieAsClip(const cFilePath& path);

// True for ".crv", ".ulm" and ".zep" (without case).
bool IsClipFileExtension(const cWString& extension);
// True for ".rtv", ".dip" and ".avi" (without case): files that go straight to the movie import.
bool IsMovieOnlyExtension(const cWString& extension);
