#pragma once
// The script commands that read the custom brush from files and write it to files.
#include "script/command_dispatcher.h"

// cv_loadbrush <file>: the file's picture becomes the custom brush. No answer on success; "ERROR -1" on failure or
// without an argument (an empty quoted name asks for the file).
void CvLoadBrush(cCommandContext& context, const cWString& arguments);
// cv_loadbrushanim <file> [time] [preload] [first [count]]: the file's images become the custom brush's animation.
// Answers the number of images of the brush's animation, "-1" on failure, "ERROR -1" without an argument.
void CvLoadBrushAnim(cCommandContext& context, const cWString& arguments);
// cv_savebrush <file>: the custom brush's image in the current save format. Answers the written path (with the
// format's extension), the writer's error, or "ERROR -1" without an argument. Without a custom brush it warns and
// answers the path as after a save.
void CvSaveBrush(cCommandContext& context, const cWString& arguments);
// cv_savebrushanim [file]: every image of the custom brush (a DEEP animation when DEEP is the save format); an empty
// name asks for the file. Answers the written path, or "-1".
void CvSaveBrushAnim(cCommandContext& context, const cWString& arguments);

// The options of cv_loadbrushanim after the file name.
struct cBrushAnimationOptions {
    bool time = false;
    bool preload = false;
    int32_t first = 0;
    int32_t count = 0;
};
cBrushAnimationOptions ParseBrushAnimationOptions(const cWString& rest);
