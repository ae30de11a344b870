/*
 * Routes calls through one shared pointer that Hooks() dereferences and InstallHooks() replaces,
 * starting at a built-in object whose methods ignore their arguments.
 */
#include "document/file/clip_file_hooks.h"

namespace nClipFile {

bool cClipFileHooks::ChooseSavePath(const cFilePath& start, const cWString& title, cFilePath& chosen) {
    (void)start;
    (void)title;
    (void)chosen;
    // Counts as a cancelled chooser; `chosen` keeps whatever the caller put in it.
    return false;
}

bool cClipFileHooks::ConfirmOverwrite(const cFilePath& path) {
    (void)path;
    // Consent without asking, so by default a write goes ahead over an existing file.
    return true;
}

void cClipFileHooks::AddRecentFile(const cFilePath& path) {
    (void)path;
}

cMultiProject* cClipFileHooks::ImportMovie(const cFilePath& path) {
    (void)path;
    return nullptr;
}

nSound::cSoundSource* cClipFileHooks::LoadSoundFile(const cFilePath& path) {
    (void)path;
    return nullptr;
}

void cClipFileHooks::LoadMovieBackground(cMultiProject* clip, const cFilePath& path, int32_t mode, bool flagged,
                                         int32_t start, int32_t count) {
    (void)clip;
    (void)path;
    (void)mode;
    (void)flagged;
    (void)start;
    (void)count;
}

cLayer* cClipFileHooks::CreateMovieLayer(cMultiProject* clip, const cFilePath& path, int32_t mode, bool flagged,
                                         int32_t first, int32_t count, int32_t sizeFlags, int32_t value) {
    (void)clip;
    (void)path;
    (void)mode;
    (void)flagged;
    (void)first;
    (void)count;
    (void)sizeFlags;
    (void)value;
    return nullptr;
}

namespace {
cClipFileHooks gDefaultHooks;
// Never null, because InstallHooks() swaps null for the default object; Hooks() relies on this and
// does not check.
cClipFileHooks* gHooks = &gDefaultHooks;
} // namespace

cClipFileHooks& Hooks() {
    return *gHooks;
}

void InstallHooks(cClipFileHooks* hooks) {
    // Only the address is stored and the previous object is not deleted, so the installer keeps
    // ownership and must keep its object alive while installed.
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}

} // namespace nClipFile
