#pragma once
// What the user works on when the program starts, and the queue of names it was asked to open.
//
// The open queue holds texts of three kinds: "cmd=" and a command text, "script=" and a script file, or a file path
// (the prefixes in any case). The program's command line, the stored start project, a second instance's names and
// the recent projects chosen in a dialog all end in it; it is drained at the end of the start and on every pass of
// the main loop, on the user-interface thread.
//
// The "Startup" section of the configuration set: "Mode" (below), "LoadLastProject" (on/off), "LastProject" (the file
// of the document that was current at the last exit, written with "/") and "Template" (a file of the set's
// "templates" folder used by mode 2).
#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"

class cMultiProject;
class cStoryboard;
class cWStringList;

// The start-up modes of "Mode".
enum eStartupMode : int32_t {
    kStartupFromDefaults = 0, // a new project from the page defaults
    kStartupDialog = 1,       // the start-up dialog
    kStartupFromTemplate = 2, // a new project from the start-up template
    kStartupLoadLastOnce = 3, // switches "LoadLastProject" on, stores mode 0, then acts as mode 0
    kStartupKeepSettings = 4, // creates nothing and keeps the stored settings unchanged at exit
};

// --- the open queue ---

// Appends a copy of the text to the queue.
void QueueFileToOpen(const cWString& text);
// Whether the text runs a script when it is opened: "script=" and a file, or a path ending in ".tlx".
bool IsScriptText(const cWString& text);
// The texts waiting now (tests and the start-up log).
const cWStringList& GetQueuedFiles();
// Drains the queue in order. A command runs through the script dispatcher (an answer beginning with "error" stops
// the rest); a script, and a path ending in ".tlx", runs as a script file; a ".crvx" path is installed as an
// extension package; a project file opens as a document; any other path is opened when the image formats recognise
// it. With more than one text a progress window runs (the user may stop it). The queue is empty afterwards. With the
// close switch, when another document is open besides the one that was current before and that one is still open,
// it is closed: true then.
bool OpenQueuedFiles(bool closeSwitch);

// --- the start-up choice ---

// Creates the first project by the start-up mode (Shift or Ctrl held shows the start-up dialog whatever the mode). A
// stored mode outside 0 to 4 is reported and the page defaults are used, so that no stored value stops every start.
// With "LoadLastProject" on and a readable "LastProject" the queue is replaced by that file and the answer is true.
// False means the user cancelled and the program must stop.
bool RunStartupChoice();
// A new project from section "Config" ("PageWidth", "PageHeight", "FrameRate", "Ratio", "Field", "StartFrame" and the
// camera switches) made current, with a sequence layer; the document that was current before is closed. A page size
// below 1 or a frame rate that is not a positive number is reported and its default used; a page that cannot be made
// is reported and the default size tried.
bool NewProjectFromDefaults();
// A new project from the start-up template; falls back to the page defaults when there is none or it cannot be read.
bool NewProjectFromTemplate();
// A new project of these camera values, its first clip named as every new project's is, made current in place of the
// document that was current before (which is closed); the new clip, or null when the project cannot be made.
cMultiProject* NewProjectDocument(int32_t width, int32_t height, double frameRate, int32_t fieldOrder,
                                  double pixelAspect, int32_t startFrame);
// A start that opens what the command line names makes no start-up choice: the stored values the choice would use
// are checked all the same, and each that cannot be used is reported as the choice reports it.
void ReportUnusableStartValues();
// Whether the page default of that "Config" key ("PageWidth", "PageHeight", "FrameRate") was refused at its last
// reading and the value is the one used in its place: the page did not get that value from the user, and the finish
// phase keeps the stored one.
bool IsRefusedPageDefault(const char16_t* key, double value);

// The "Startup" values.
int32_t GetStartupMode();
void SetStartupMode(int32_t mode);
bool GetLoadLastProject();
void SetLoadLastProject(bool on);
cFilePath GetLastProject();
void SetLastProject(const cFilePath& path);
cWString GetStartupTemplate();
void SetStartupTemplate(const cWString& name);

// A new current document for the page-resize command and the project settings: mode 0 or less an empty document of
// the values that keeps the current one's start frame and path; 1 a resized copy of the current document; 2 the same
// with the copy's last switch on. The document that was current before is closed. False without a current document
// or when nothing could be made.
bool NewPage(int32_t width, int32_t height, int32_t mode, double frameRate, int32_t fieldOrder, double pixelAspect);

// --- calls into subsystems built later ---
// The image formats' probe and opener and the extension installer are those of the toolkit's dropped files
// (gui/toolkit_seams.h: isReadableImage, openDocument, installExtensionPackage).
struct cStartupSeams {
    // Project setup panels: the start-up dialog; true when the user chose something. Default: no dialog exists, and
    // the choice is the page defaults (so a start never waits for an answer nobody can give).
    bool (*showStartupDialog)() = nullptr;
    // Project setup panels: applies the rest of a template file to the new clip (default: nothing).
    void (*applyTemplate)(cMultiProject* clip, const cFilePath& templateFile) = nullptr;
    // The start-up log window: one line (default: nothing, as when the window is not open).
    void (*writeStartupLog)(const cWString& text) = nullptr;
    // Documents: a resized copy of the current document with every shot and clip, the last switch as given; null on
    // failure (default: none can be made).
    cStoryboard* (*copyResized)(cStoryboard* source, int32_t width, int32_t height, int32_t fieldOrder,
                                double frameRate, double pixelAspect, bool lastSwitch) = nullptr;
};
void SetStartupSeams(const cStartupSeams& seams);
const cStartupSeams& GetStartupSeams();
