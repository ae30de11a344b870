#include "formats/codecs/safe_save_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "foundation/file_path.h"
#include "platform/file_io.h"

cSafeSaveFile::~cSafeSaveFile() {
    Discard();
}

bool cSafeSaveFile::Open(const cFilePath& target) {
    Discard();
    mTarget = target.GetNarrowText();
    // File paths of this program are absolute: a relative one is taken from the working folder.
    if (!mTarget.empty() && mTarget[0] != '/') {
        char* folder = getcwd(nullptr, 0);
        mTarget = folder != nullptr ? std::string(folder) + "/" + mTarget : std::string();
        std::free(folder);
    }
    if (mTarget.empty() || mTarget.back() == '/') {
        errno = EINVAL;
        return false;
    }
    const size_t slash = mTarget.rfind('/');
    mFolder = slash == 0 ? "/" : mTarget.substr(0, slash);
    const int fd = nPlatform::CreateUniqueFile(mFolder.c_str(), mTemporary);
    if (fd < 0)
        return false;
    mStream = fdopen(fd, "wb");
    if (mStream == nullptr) {
        const int error = errno;
        nPlatform::CloseDescriptor(fd);
        Discard();
        errno = error;
        return false;
    }
    return true;
}

bool cSafeSaveFile::Commit() {
    if (mStream == nullptr)
        return false;
    // The error of the first call that failed is what the caller reports (a full disk's "No space left on device"),
    // not that of a later look at the target or of the clean-up.
    int error = 0;
    const auto noted = [&error](bool ok) {
        if (!ok && error == 0)
            error = errno != 0 ? errno : EIO;
        return ok;
    };
    // A write that failed before leaves the stream's error flag, and its errno stands until a later call fails.
    bool sound = noted(std::fflush(mStream) == 0) && noted(std::ferror(mStream) == 0) &&
                 noted(nPlatform::SyncDescriptor(fileno(mStream)));
    sound = noted(std::fclose(mStream) == 0) && sound;
    mStream = nullptr;
    // A replaced file keeps its permissions; a new one is readable by everyone and writable by its owner.
    struct stat existing;
    const mode_t mode = sound && stat(mTarget.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    if (!sound || !noted(chmod(mTemporary.c_str(), mode) == 0) ||
        !noted(std::rename(mTemporary.c_str(), mTarget.c_str()) == 0)) {
        Discard();
        errno = error;
        return false;
    }
    mTemporary.clear();
    nPlatform::SyncFolder(mFolder.c_str());
    return true;
}

void cSafeSaveFile::Discard() {
    if (mStream != nullptr) {
        std::fclose(mStream);
        mStream = nullptr;
    }
    if (!mTemporary.empty()) {
        unlink(mTemporary.c_str());
        mTemporary.clear();
    }
}
