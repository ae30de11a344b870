#pragma once
#include <cstdint>

class cFilePath;
class cStoryboard;

// Opening a file as the user's work, whichever way it is named: the file chooser, the command line, a drop, a
// script or a second instance's hand-over.

namespace nDocumentOpening {
// What opening needs from higher folders; the defaults install nothing and import a picture as a new document.
class cHooks {
public:
    virtual ~cHooks() = default;
    // Installs an extension package; false when it was not installed.
    virtual bool InstallExtensionPackage(const cFilePath& path) {
        (void)path;
        return false;
    }
    // Hands a picture or movie file to the footage import of the current clip (mode 1: the import action); false
    // when nothing could be read from it (the reader has said why).
    virtual bool ImportFootage(const cFilePath& path, int32_t mode);
    // Tells the tools that their context changed.
    virtual void ToolContextChanged() {}
};
cHooks& Hooks();
// Null restores the defaults.
void InstallHooks(cHooks* hooks);
} // namespace nDocumentOpening

// Opens the file by its kind: an extension package (".crvx") is installed; a project (".crvp", ".crvs", or a project
// file under another name) is loaded; a path already open brings its document to the front; a clip file opens as a
// new document; any other recognised picture or movie goes to the footage import. 1 opened, 0 the named project or
// the recognised picture failed to load, or the picture is too large to open (told to the user), -1 the file is not
// recognised (nothing is shown then).
int32_t OpenDocument(const cFilePath& path, int32_t mode);

// A new document of the picture's size, named after the file, whose first layer holds the picture; made the active
// document. Null (after the reader's warning, if any) when the file is not a readable picture.
cStoryboard* OpenImageAsDocument(const cFilePath& path);
