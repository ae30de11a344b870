#pragma once
// The script commands that work on whole projects: listing the open projects by identifier, reading a project's
// camera settings, creating, duplicating, selecting and closing projects, rendering through the camera, saving the
// frames as a sequence, moving in project time and the save-dependencies flag (cv_projectcurrentid,
// cv_projectenumid, cv_projectinfo, cv_projectselect, cv_projectnew, cv_projectclose, cv_projectduplicate,
// cv_projectrendercamera, cv_projectsavesequence, cv_projectcurrentframe, cv_projectsavedependencies). Projects are
// named by their identifier text; one that names no open project is never used.
#include <cstdint>

class cFilePath;
class cStoryboard;

// What the project commands reach outside the document: rendering a project through its camera into a new project
// document, and saving a range of its frames (through the camera or as they stand) in the current save format. Not
// installed, rendering answers "error" and saving fails.
struct cProjectCommandSeams {
    cStoryboard* (*renderThroughCamera)(cStoryboard* project) = nullptr;
    // True on success.
    bool (*saveSequence)(cStoryboard* project, const cFilePath& path, int32_t first, int32_t last,
                         bool camera) = nullptr;
};
void SetProjectCommandSeams(const cProjectCommandSeams& seams);

// Switches the project's save-dependencies option (its sounds' data stored in the project file) as an undo step of
// the project when it is the current one; the script command and the menu item both switch it here.
void SetProjectSaveDependencies(cStoryboard* project, bool on);

// Fills the command table's rows of the project commands.
void InstallProjectCommands();
