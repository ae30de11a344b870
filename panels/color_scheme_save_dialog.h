#pragma once
// The modal dialog that asks for the name and the file under which the user's interface colour scheme is saved: the
// name, the file (always with the extension "ini", typed or chosen with the file browser) and the save and cancel
// buttons. The preferences panel makes it with the scheme's name, runs it and reads the result. User-interface
// thread only.
#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/wide_string.h"

class cAIRequester;

class cPanelColorSchemeSave {
public:
    // The name given; the file from [Main] "ColorPath" (default: the current folder with the name appended), its
    // extension made "ini".
    explicit cPanelColorSchemeSave(const cWString& name);
    virtual ~cPanelColorSchemeSave();
    cPanelColorSchemeSave(const cPanelColorSchemeSave&) = delete;
    cPanelColorSchemeSave& operator=(const cPanelColorSchemeSave&) = delete;

    // Shows the dialog and runs it until its window is deleted; at once when the window exists already.
    void Run();
    int64_t HandleEvent(cAIRequester* window, uint32_t code, void* data);

    cAIRequester* window = nullptr;
    cFilePath path;
    cWString name;
    bool result = false;
};
