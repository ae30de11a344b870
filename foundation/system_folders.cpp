#include "foundation/system_folders.h"

#include <string>

#include "foundation/file_system.h"
#include "platform/file_ops.h"
#include "platform/system_info.h"

namespace {

// An XDG base-directory variable when it holds an absolute path (relative values are to be ignored), else the home
// folder followed by the fallback; empty when neither is known.
std::string XdgFolder(const char* variable, const char* homeFallback) {
    std::string value;
    if (nPlatform::GetEnvironmentValue(variable, value) && !value.empty() && value[0] == '/') {
        while (value.size() > 1 && value.back() == '/') {
            value.pop_back();
        }
        return value;
    }
    const std::string home = nPlatform::GetHomeFolder();
    return home.empty() ? std::string() : home + homeFallback;
}

bool IsFolderOnDisk(const std::string& path) {
    nPlatform::cEntryStatus status;
    return nPlatform::GetEntryStatus(path.c_str(), status) && status.kind == nPlatform::kEntryFolder;
}

cWString FromNative(const std::string& text) {
    return MultiByteToWString(text.c_str(), 1);
}

std::string WithSeparator(std::string text) {
    if (!text.empty() && text.back() != '/') {
        text += '/';
    }
    return text;
}

std::string DocumentsFolder() {
    const std::string home = nPlatform::GetHomeFolder();
    if (home.empty()) {
        return std::string();
    }
    const std::string config = XdgFolder("XDG_CONFIG_HOME", "/.config");
    std::string documents;
    if (nPlatform::ReadUserDirsEntry((config + "/user-dirs.dirs").c_str(), "XDG_DOCUMENTS_DIR", home, documents)) {
        return documents;
    }
    if (IsFolderOnDisk(home + "/Documents")) {
        return home + "/Documents";
    }
    return home;
}

} // namespace

cFilePath GetProgramFolder() {
    cFilePath folder(FromNative(nPlatform::GetExecutablePath()));
    folder.RemoveLast();
    return folder;
}

cWString GetDocumentsFolder() {
    return FromNative(DocumentsFolder());
}

cWString GetAppDataFolder() {
    return FromNative(WithSeparator(XdgFolder("XDG_CONFIG_HOME", "/.config")));
}

cWString GetTempFolder() {
    std::string folder;
    if (nPlatform::GetEnvironmentValue("TMPDIR", folder) && !folder.empty() && folder[0] == '/' &&
        IsFolderOnDisk(folder)) {
        return FromNative(WithSeparator(folder));
    }
    if (IsFolderOnDisk("/tmp")) {
        return FromNative("/tmp/");
    }
    return FromNative(WithSeparator(DocumentsFolder()));
}

cWString GetUserDataFolder() {
    return FromNative(XdgFolder("XDG_DATA_HOME", "/.local/share"));
}

void* cFilePath::LoadLibrary() const {
    if (!Exists()) {
        return nullptr;
    }
    return nPlatform::OpenSharedLibrary(GetNarrowText());
}

bool FreeLibraryModule(void* handle) {
    return nPlatform::CloseSharedLibrary(handle);
}

void* GetLibraryFunction(void* handle, const char* name) {
    return nPlatform::FindSharedLibrarySymbol(handle, name);
}
