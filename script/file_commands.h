#pragma once
// The script commands that read files into the program and write its content to files.
#include "script/command_dispatcher.h"

class cFilePath;

// cv_loadproject <file> [silent on|1]: opens the file as the Open action does (a project, a clip file, a picture as
// a new document) and answers the identifier text of the current document, "-1" when the file is not recognised,
// "ERROR -1" without a file name. "silent" suppresses the opener's questions for the open.
void CvLoadProject(cCommandContext& context, const cWString& arguments);
// cv_fileinfo <file>: "width height images" of a readable picture, "0 0 0" otherwise.
void CvFileInfo(cCommandContext& context, const cWString& arguments);
// cv_loadimage and cv_loadlayer <file> [stretch]: the file read into the current image at its own size or scaled to
// it; the image is then recorded for undo and redrawn. No answer on success, the reader's negative code otherwise.
void CvLoadImage(cCommandContext& context, const cWString& arguments);
// cv_loadspare <file>: the file read into the spare page (made at the current image's size when there is none).
// No answer on success, the reader's negative code otherwise; "ERROR -1" without a name or a spare page.
void CvLoadSpare(cCommandContext& context, const cWString& arguments);
// cv_saveimage and cv_savelayer <file>: the current layer's image at the current frame in the current save format.
// Answers the written path (with the format's extension).
void CvSaveImage(cCommandContext& context, const cWString& arguments);
// cv_savedisplay [file]: the current frame as displayed, in the current save format (without a name the user is asked
// for one); answers the written path.
void CvSaveDisplay(cCommandContext& context, const cWString& arguments);
// cv_savemode [mode]: answers the save mode as it was, then sets the one given.
void CvSaveMode(cCommandContext& context, const cWString& arguments);
// cv_saveproject [file]: saves the current document, under the given path (".crvp" forced) when there is one.
void CvSaveProject(cCommandContext& context, const cWString& arguments);

// The savers behind them: the current layer's image at the current frame (transparent when the frame holds none),
// and the current frame composed as displayed, each through the current saver. The path becomes the written name
// (the save format's extension). 0 written, 1 the saver failed, -1 anything else.
int32_t SaveCurrentLayerImage(cFilePath& path);
int32_t SaveDisplayedFrame(cFilePath& path);
