/*
 * Holds the pointer to the installed hooks, which it does not own, and the program's copy of the
 * brush folder's path; with nothing installed, callers reach a built-in default object.
 */
#include "app/tool_seams.h"

#include <cstring>

#include "document/neighbours.h"

namespace nToolFramework {
namespace {
cToolFrameworkHooks gDefault;
cToolFrameworkHooks* gInstalled = nullptr;
char gBrushFolder[kBrushFolderSize] = {};
} // namespace

void cToolFrameworkHooks::ToolContextChanged(uint32_t reason) {
    nTools::Hooks().ToolContextChanged(reason);
}

cToolFrameworkHooks& Hooks() {
    return gInstalled != nullptr ? *gInstalled : gDefault;
}

void InstallHooks(cToolFrameworkHooks* hooks) {
    gInstalled = hooks;
}

void SetBrushFolder(const char* folder) {
    if (folder == nullptr) {
        gBrushFolder[0] = 0;
        return;
    }
    // Cut at the buffer's size, never in the middle of a UTF-8 sequence.
    size_t length = strnlen(folder, kBrushFolderSize - 1);
    if (length == static_cast<size_t>(kBrushFolderSize - 1)) {
        // folder[length] is the first byte left out. While it is a continuation byte (10xxxxxx),
        // the cut moves back, so a split character is dropped whole.
        while (length > 0 && (static_cast<unsigned char>(folder[length]) & 0xC0) == 0x80) {
            length--;
        }
    }
    memcpy(gBrushFolder, folder, length);
    gBrushFolder[length] = 0;
}

const char* GetBrushFolder() {
    return gBrushFolder;
}

} // namespace nToolFramework
