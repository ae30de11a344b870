#pragma once
// For fuzz targets whose readers keep images in the disk block store: one private 0700 folder per process, taken as
// the preferred temporary folder, the store opened with 64 MB of memory and warnings silenced. The store shuts down
// and the folder goes when the process ends normally.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/disk_block_store.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "platform/testing/temp_folder.h"

class cFuzzDiskStore {
public:
    // Sets everything up on the first call; aborts when the folder or the store cannot be made (the target could not
    // run at all). Returns the folder.
    static const std::string& Folder() {
        static cFuzzDiskStore store;
        return store.mFolder.Path();
    }

private:
    cFuzzDiskStore() {
        if (mFolder.Path().empty()) {
            std::abort();
        }
        SetPreferredTempFolder(MultiByteToWString(mFolder.Path().c_str(), 1));
        if (!cDiskMap::Initialise(int64_t(64) << 20)) {
            std::abort();
        }
        nBase::nUserInteraction::SetWarningHook(&Silent);
    }
    // The store lets go of its files before the folder is removed.
    ~cFuzzDiskStore() { cDiskMap::Shutdown(); }
    cFuzzDiskStore(const cFuzzDiskStore&) = delete;
    cFuzzDiskStore& operator=(const cFuzzDiskStore&) = delete;

    static void Silent(const cWString&, const cWString&) {}

    cTempFolder mFolder;
};
