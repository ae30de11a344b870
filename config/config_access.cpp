#include "config/config_access.h"

#include <cstring>
#include <new>

#include "config/config_manager.h"
#include "foundation/config_key_count.h"

namespace {

cConfigFile* CurrentFile() {
    return cConfigManager::Get()->ConfigFile();
}

// Tests both levels, the handle and the cell it points to, before falling back. The result can
// still be null when there is no current file, so callers check it before use.
cConfigFile* FileOf(tConfigFileHandle handle) {
    if (handle != nullptr && *handle != nullptr) {
        return *handle;
    }
    return CurrentFile();
}

cWString ReadString(cConfigFile* file, const cWString& section, const cWString& key, const cWString& defaultValue) {
    return file != nullptr ? file->GetString(section, key, defaultValue) : defaultValue;
}

// Copies the narrow form of the text into the buffer: at most size - 1 bytes, cut before a character that would not
// fit whole, then zero bytes up to the end of the buffer.
int32_t CopyNarrow(const cWString& text, char* buffer, int32_t size) {
    if (buffer == nullptr || size < 1) {
        return 0;
    }
    const cNarrowText narrow(text);
    int32_t length = narrow.Length() < size - 1 ? narrow.Length() : size - 1;
    // Only a shortened copy needs the check, and here the index length still lies inside the text.
    // With the bytes 61 C3 A9 and a size of 3, length starts at 2; byte 2 (A9) is a continuation
    // byte, so length drops to 1, where C3 stops the loop. The buffer then holds 61 00 00.
    if (length < narrow.Length()) {
        // Back up over continuation bytes so that no character is cut in two.
        while (length > 0 && (uint8_t(narrow.Data()[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    std::memcpy(buffer, narrow.Data(), size_t(length));
    // length is at most size - 1, so this writes at least one zero byte, which is the terminator.
    std::memset(buffer + length, 0, size_t(size - length));
    return length;
}

} // namespace

cWString GetConfigString(const cWString& section, const cWString& key, const cWString& defaultValue) {
    return ReadString(CurrentFile(), section, key, defaultValue);
}

int32_t SetConfigString(const cWString& section, const cWString& key, const cWString& value) {
    cConfigFile* file = CurrentFile();
    // The || binds tighter than the ?:, so a missing file gives 1 without SetString being called.
    return file == nullptr || file->SetString(section, key, value) ? 1 : 0;
}

int32_t GetConfigStringA(const cWString& section, const cWString& key, char* buffer, const cWString& defaultValue,
                         int32_t size) {
    if (buffer == nullptr || size < 1) {
        return 0;
    }
    return CopyNarrow(GetConfigString(section, key, defaultValue), buffer, size);
}

void RemoveConfigSection(const cWString& section) {
    if (cConfigFile* file = CurrentFile()) {
        file->RemoveSection(section);
    }
}

bool SaveConfiguration() {
    cConfigFile* file = CurrentFile();
    // Save reports success as 0, hence the comparison. Unlike the setters, a missing file counts
    // as failure here.
    return file != nullptr && file->Save() == 0;
}

tConfigFileHandle OpenConfigFile(const cWString& path) {
    tConfigFileHandle handle = new (std::nothrow) cConfigFile*(nullptr);
    if (handle != nullptr) {
        *handle = new (std::nothrow) cConfigFile(cFilePath(path));
    }
    return handle;
}

int32_t CloseConfigFile(tConfigFileHandle handle) {
    if (handle != nullptr) {
        // Must come before the delete, because it reads the file pointer out of the cell.
        DisposeConfigFile(handle);
        delete handle;
    }
    return 1;
}

void DisposeConfigFile(tConfigFileHandle handle) {
    // A cell holding null stands for the current set's file, which belongs to the configuration manager.
    if (handle == nullptr || *handle == nullptr) {
        return;
    }
    (*handle)->SaveIfModified();
    // The cell is cleared after this delete, so a second dispose, or a close after a dispose,
    // finds null and does not delete the file twice.
    delete *handle;
    *handle = nullptr;
}

void FlushConfigFile(tConfigFileHandle) {}

cConfigFile* GetConfigFile(tConfigFileHandle handle) {
    return FileOf(handle);
}

cWString GetConfigFileString(tConfigFileHandle handle, const cWString& section, const cWString& key,
                             const cWString& defaultValue) {
    return ReadString(FileOf(handle), section, key, defaultValue);
}

int32_t GetConfigFileStringA(tConfigFileHandle handle, const cWString& section, const cWString& key, char* buffer,
                             const cWString& defaultValue, int32_t size) {
    if (handle == nullptr) {
        return GetConfigStringA(section, key, buffer, defaultValue, size);
    }
    if (buffer == nullptr || size < 1) {
        return 0;
    }
    return CopyNarrow(ReadString(FileOf(handle), section, key, defaultValue), buffer, size);
}

int32_t SetConfigFileString(tConfigFileHandle handle, const cWString& section, const cWString& key,
                            const cWString& value) {
    cConfigFile* file = FileOf(handle);
    return file == nullptr || file->SetString(section, key, value) ? 1 : 0;
}

int32_t AddConfigFileString(tConfigFileHandle handle, const cWString& section, const cWString& key,
                            const cWString& value) {
    // Tests the handle itself, not its cell: a handle whose cell holds null passes, and its empty
    // value is added to the current set's file.
    if (handle == nullptr && value.IsEmpty()) {
        return 0;
    }
    cConfigFile* file = FileOf(handle);
    return file == nullptr || file->AddString(section, key, value) ? 1 : 0;
}

void RemoveConfigFileSection(tConfigFileHandle handle, const cWString& section) {
    if (cConfigFile* file = FileOf(handle)) {
        file->RemoveSection(section);
    }
}

int32_t CountConfigSectionKeys(const cWString& section) {
    const cConfigFile* file = FileOf(nullptr);
    return file != nullptr ? CountSectionKeys(*file, section) : 0;
}

int32_t EnumerateConfigFileKeys(tConfigFileHandle handle, const cWString& section,
                                cConfigFileInterface::tKeyCallback callback, void* userData) {
    cConfigFile* file = FileOf(handle);
    if (file == nullptr || callback == nullptr) {
        return 0;
    }
    return file->EnumerateKeys(section, callback, userData);
}
