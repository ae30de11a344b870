#pragma once
// The script commands that read facts about the current clip, the current project and the running program, read
// and write the header texts of an open project, keep script-defined strings in the project, in the clip and in the
// user's configuration, and change the current project's format (cv_getwidth, cv_getheight, cv_ratio,
// cv_getprojectname, cv_projectheader…, cv_read…string, cv_write…string, cv_getuser, cv_getlanguage, cv_version,
// cv_resizepage). cv_writeuserstring refuses keys that name the program's folders (ending in "Dir" or "Folder", case
// ignored, such as "PluginsDir"), so that a script cannot change where code is loaded from.
#include <cstdint>

class cStoryboard;

// Makes a converted copy of the project at a new size, keeping its field order, pixel aspect ratio and frame rate;
// the option is the conversion's last one. Not installed, cv_resizepage's modes 1 and 2 fail.
struct cInfoCommandSeams {
    cStoryboard* (*createConvertedCopy)(cStoryboard* project, int32_t width, int32_t height, bool option) = nullptr;
};
void SetInfoCommandSeams(const cInfoCommandSeams& seams);

// Fills the command table's rows of the information commands.
void InstallInfoCommands();
