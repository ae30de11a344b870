// fuzz-deps: corvana_document corvana_image corvana_foundation
// The library chunk of a project file comes from outside. Its bytes are read as a library: whatever the damage, the
// library read keeps its invariants (every entry filed in exactly one folder, every filed id naming an entry, one
// root without a parent), and what it holds writes and reads back with the same entries.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "document/library_images.h"
#include "foundation/file.h"
#include "foundation/file_cache.h"
#include "foundation/tag_file.h"
#include "fuzz/disk_store_setup.h"

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckInvariants(const cLibraryImages& library) {
    Check(library.GetRoot() != nullptr && library.GetRoot()->mParent == nullptr);
    std::vector<cGUID> filed;
    std::function<void(const cLibraryCategory*)> walk = [&](const cLibraryCategory* category) {
        for (const cGUID& id : category->mEntryIds) {
            Check(library.FindEntry(id) != nullptr);
            for (const cGUID& seen : filed)
                Check(!(seen == id));
            filed.push_back(id);
        }
        for (const cLibraryCategory* child : category->mChildren) {
            Check(child->mParent == category);
            walk(child);
        }
    };
    walk(library.GetRoot());
    Check(filed.size() == library.mEntries.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    cFuzzDiskStore::Folder();
    cLibraryImages library(nullptr);
    {
        cFileMemory stream(data, int64_t(size));
        cTagFile file(&stream, true);
        library.Load(file);
    }
    CheckInvariants(library);

    cFileCache written;
    written.SetMode(2);
    int32_t result = 0;
    {
        cTagFile file(&written, true);
        result = library.Save(file);
    }
    if (result != 0)
        return 0;
    written.SetMode(1);
    written.Seek(0, 0);
    cLibraryImages again(nullptr);
    {
        cTagFile file(&written, true);
        Check(again.Load(file) == 0);
    }
    CheckInvariants(again);
    Check(again.mEntries.size() == library.mEntries.size());
    return 0;
}
