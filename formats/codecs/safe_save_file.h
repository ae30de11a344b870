#pragma once
#include <cstdio>
#include <string>

class cFilePath;

// A file being saved in place of another: the data goes to a new file with a unique name in the target's folder,
// which replaces the target only when Commit finds everything written and flushed to the device. Until then, and
// whenever saving fails, the old file stays as it was. Writers that need a C stream (the image libraries) use
// Stream(); the object removes an uncommitted temporary file when it goes.
class cSafeSaveFile {
public:
    cSafeSaveFile() = default;
    ~cSafeSaveFile();
    cSafeSaveFile(const cSafeSaveFile&) = delete;
    cSafeSaveFile& operator=(const cSafeSaveFile&) = delete;

    // Makes the temporary file beside the target and opens its stream; false (with errno set) when it cannot.
    bool Open(const cFilePath& target);
    FILE* Stream() const { return mStream; }
    // The temporary file's path, for writers that open the file by name themselves (before Commit).
    const std::string& TemporaryPath() const { return mTemporary; }
    // Flushes, syncs and closes the stream, gives the file the target's permissions (0644 for a new one) and renames
    // it over the target. False, with the temporary file removed and the target untouched, on any failure.
    bool Commit();
    // Closes and removes the temporary file.
    void Discard();

private:
    std::string mTarget;
    std::string mFolder;
    std::string mTemporary;
    FILE* mStream = nullptr;
};
