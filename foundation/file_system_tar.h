#pragma once
#include <cstdint>

#include "foundation/file_system.h"
#include "foundation/pointer_array.h"
#include "foundation/wide_string.h"

class cFileInterface;
class cWStringList;

// What a tar entry is.
enum eTarEntryType : int32_t {
    kTarEntryRoot = 1,
    kTarEntryFolder = 2,
    kTarEntryFile = 3,
};

// One file or folder of an archive's index. The root has an empty name. Children are in archive order and owned by
// their parent (cFileSystemTarReadOnly frees the whole tree).
struct cTarEntry {
    cWString name;          // one path component
    int32_t type = 0;       // eTarEntryType
    int64_t size = 0;       // 0 for folders
    int64_t dataOffset = 0; // position of the data in the archive file; 0 for folders
    double modTime = 0.0;   // seconds since 1970, from the header
    cPointerArray children; // cTarEntry*
};

// A tar archive as a read-only file system: the whole index is read at construction, then paths are looked up in it
// (each component selects the first child of that name, case-sensitively) and entries open as windows onto the
// archive file. The path's own file system is not looked at.
//
// The reader takes ustar and GNU headers with the types file ('0' or zero), folder ('5') and long name ('L', read
// whole up to nTarArchive::kMaxNameBytes); any other type, a wrong magic or checksum, a size the 11 octal digits
// cannot hold and a name that could lead outside a folder (empty, absolute, with a "." or ".." part, an empty part, a
// backslash or a control character) refuse the whole archive. Entries answer ModTime and ModTimeText with the time
// of their header. Not thread-safe: one thread at a time, and files opened from it are deleted before it.
class cFileSystemTarReadOnly : public cFileSystemInterface {
public:
    // archive: open for reading and positioned where the archive starts; owned from here on (null reads as an
    // archive that cannot be read). An archive that fails to read warns the user once, is closed and deleted at
    // once, and leaves a file system that answers every query as for a missing entry.
    explicit cFileSystemTarReadOnly(cFileInterface* archive);
    // Closes and deletes the archive file and frees the entries.
    ~cFileSystemTarReadOnly() override;

    // 0 when the index was read; 'read' when a block cannot be read whole (also a read error); 'inod' when a header
    // was refused; or the non-zero result of seeking the archive.
    int32_t GetOpenResult() const { return mOpenResult; }
    // The root of the index; null when the archive failed to read.
    const cTarEntry* GetRoot() const { return mRoot; }

    bool Exists(const cFilePath& path) override;
    // 1 the root, 2 a folder, 3 a file, 0 missing.
    int32_t Type(const cFilePath& path) override;
    int64_t Size(const cFilePath& path) override;
    double ModTime(const cFilePath& path) override;
    cWString ModTimeText(const cFilePath& path, const char* format) override;
    // The archive never changes: false.
    bool Delete(const cFilePath& path) override;
    bool Copy(const cFilePath& source, const cFilePath& destination) override;
    bool Move(const cFilePath& source, const cFilePath& destination) override;
    bool MakeDirectory(const cFilePath& path, bool recursive, int32_t permissions) override;
    bool CreateFileOfSize(const cFilePath& path, int64_t size) override;
    // The children of the root or a folder in archive order, then sorted (SortFileNames with this file system
    // answering); the filter is not applied. False for a missing entry or a file.
    bool List(const cFilePath& folder, cWStringList& names, int32_t sort, int32_t filter) override;
    // A cFileSubFile reading the entry's bytes (a folder opens as an empty window) whatever the mode; null when
    // missing. It restores the archive's position around each access, so several may be open at once.
    cFileInterface* Open(const cFilePath& path, int32_t mode) override;

private:
    int32_t ReadIndex();
    int32_t ReadBlock(uint8_t* block);
    const cTarEntry* Find(const cFilePath& path) const;
    static void FreeEntries(cTarEntry* root);

    cFileInterface* mArchive;
    cTarEntry* mRoot;
    int32_t mOpenResult;
};
