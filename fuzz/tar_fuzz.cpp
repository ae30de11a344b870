// fuzz-deps: corvana_foundation
// Tar archives come from outside (extension packages, panel sets): the index reader must refuse what it cannot take
// without reading past its blocks, and everything it accepts must be safe to turn into file names and to read.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system_tar.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"

namespace {

void IgnoreWarning(const cWString&, const cWString&) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    nBase::nUserInteraction::SetWarningHook(IgnoreWarning);
    cFileSystemTarReadOnly archive(new cFileMemory(data, int64_t(size)));
    const cTarEntry* root = archive.GetRoot();
    if ((archive.GetOpenResult() == 0) != (root != nullptr))
        std::abort();
    if (root == nullptr)
        return 0;

    // Every entry: names are single safe components and files lie inside the archive. Entries near the root are
    // also looked up, opened and read back by path (deeper ones only structurally, to keep each run short).
    struct cPending {
        const cTarEntry* entry;
        cFilePath path;
        int32_t depth;
    };
    std::vector<cPending> pending{{root, cFilePath(&archive), 0}};
    std::vector<uint8_t> buffer;
    while (!pending.empty()) {
        cPending item = pending.back();
        pending.pop_back();
        const cTarEntry* entry = item.entry;
        if (entry != root && !cFilePath::IsSafeComponent(entry->name))
            std::abort();
        if (entry->size < 0 || entry->dataOffset < 0 || entry->dataOffset + entry->size > int64_t(size))
            std::abort();
        const bool byPath = item.depth <= 16;
        if (byPath) {
            if (archive.Type(item.path) == 0)
                std::abort();
            // A name seen twice is found at its first entry: the file and the size come from the same one.
            cFileInterface* file = archive.Open(item.path, 1);
            if (file == nullptr)
                std::abort();
            buffer.resize(size_t(file->Size()) + 1);
            const int32_t got = file->Read(buffer.data(), int32_t(buffer.size()));
            delete file;
            if (got != archive.Size(item.path))
                std::abort();
            cWStringList names;
            if (archive.List(item.path, names, 1, 0) != (archive.Type(item.path) != kTarEntryFile))
                std::abort();
        }
        for (int32_t i = 0; i < entry->children.Count(); ++i) {
            const auto* child = static_cast<const cTarEntry*>(entry->children[i]);
            cFilePath childPath(byPath ? item.path : cFilePath(&archive));
            if (byPath)
                childPath.AppendComponent(child->name);
            pending.push_back({child, childPath, item.depth + 1});
        }
    }
    return 0;
}
