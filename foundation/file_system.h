#pragma once
#include <cstdint>

#include "foundation/file_path.h"
#include "foundation/guid.h"
#include "foundation/wide_string.h"

class cFileInterface;
class cWStringList;

// What Type answers for a path.
enum eFileType : int32_t {
    kFileTypeMissing = 0,
    kFileTypeOther = 1, // exists, neither folder nor regular file (device, socket, ...)
    kFileTypeFolder = 2,
    kFileTypeFile = 3,
};

// Filter bits of List (applied by the operating-system file system; the others ignore them).
enum eListFilter : int32_t {
    kListFilterNone = 0,
    kListSkipDotEntries = 1, // "." and ".." (never listed anyway)
    kListSkipHidden = 2,     // every name beginning with '.'
    kListSkipHiddenAlso = 4, // the same
    kListSkipFolders = 8,    // entries whose Type is 2
};

// Sort keys of List and SortFileNames; kSortReverse may be added to any key and reverses the final order.
enum eListSort : int32_t {
    kSortNone = 0,  // the system's listing order (so is any unknown key)
    kSortName = 1,  // case-insensitive (cWString::CompareNoCase)
    kSortSize = 2,  // ascending
    kSortTime = 8,  // modification time, ascending
    kSortType = 32, // Type ascending, so folders come before files
    kSortReverse = 0x1000,
};

// The identifier of the sub-folder file system; the read-only tar file system carries the same one. (The
// operating-system file system's is kGuidFileSystemOS.)
constexpr const char* kFileSystemSubIdText = "04553EC2-2B9D-11D6-83F2-00105AAFAAAB";

// A file system answers questions about paths and opens files. Every cFilePath is bound to one, so code written
// against this interface works alike on the operating system's folders, inside a sub-folder treated as a root and
// inside a tar archive (cFileSystemTarReadOnly, which comes with the binary containers and derives from this class
// in its own file).
//
// Every query answers "no" for a missing entry: Exists false, Type 0, Size 0, ModTime 0.0, ModTimeText empty.
class cFileSystemInterface {
public:
    // identifierText: the 36-character identifier of the kind of file system.
    explicit cFileSystemInterface(const char* identifierText);
    explicit cFileSystemInterface(const cGUID& identifier);
    virtual ~cFileSystemInterface();
    cFileSystemInterface(const cFileSystemInterface&) = delete;
    cFileSystemInterface& operator=(const cFileSystemInterface&) = delete;

    const cGUID& GetIdentifier() const { return mIdentifier; }

    virtual bool Exists(const cFilePath& path) = 0;
    // eFileType: 0 missing, 1 other, 2 folder, 3 file.
    virtual int32_t Type(const cFilePath& path) = 0;
    virtual int64_t Size(const cFilePath& path) = 0;
    // Seconds since 1 January 1970.
    virtual double ModTime(const cFilePath& path) = 0;
    // The time through strftime with the narrow format.
    virtual cWString ModTimeText(const cFilePath& path, const char* format) = 0;
    virtual bool Delete(const cFilePath& path) = 0;
    virtual bool Copy(const cFilePath& source, const cFilePath& destination) = 0;
    virtual bool Move(const cFilePath& source, const cFilePath& destination) = 0;
    // recursive: missing parents are made first. True when a folder exists at the path afterwards.
    virtual bool MakeDirectory(const cFilePath& path, bool recursive, int32_t permissions) = 0;
    virtual bool CreateFileOfSize(const cFilePath& path, int64_t size) = 0;
    // Replaces the content of names with the entry names (no folder part); sort is an eListSort key (plus
    // kSortReverse), filter a set of eListFilter bits. False when the folder cannot be read (names left empty).
    virtual bool List(const cFilePath& folder, cWStringList& names, int32_t sort, int32_t filter) = 0;
    // mode 1 read, 2 write, 3 read and write: a new open file that the caller deletes, or null when it cannot be
    // opened. Any other mode gives a new file object that is not open.
    virtual cFileInterface* Open(const cFilePath& path, int32_t mode) = 0;

private:
    cGUID mIdentifier;
};

// The operating system's folders. It works on the rendered text of a path and ignores which file system the path
// names. It has no state and may be used from any thread. Exactly one exists (GetOSFileSystem).
class cFileSystemOS : public cFileSystemInterface {
public:
    cFileSystemOS();

    // Exists, Type, Size, ModTime and ModTimeText follow symbolic links.
    bool Exists(const cFilePath& path) override;
    int32_t Type(const cFilePath& path) override;
    int64_t Size(const cFilePath& path) override;
    double ModTime(const cFilePath& path) override;
    cWString ModTimeText(const cFilePath& path, const char* format) override;
    // Deletes a file, or a folder with its content; a symbolic link is removed itself, never followed.
    bool Delete(const cFilePath& path) override;
    // cFilePath::CopyRecursive.
    bool Copy(const cFilePath& source, const cFilePath& destination) override;
    // cFilePath::MoveWithShell.
    bool Move(const cFilePath& source, const cFilePath& destination) override;
    bool MakeDirectory(const cFilePath& path, bool recursive, int32_t permissions) override;
    bool CreateFileOfSize(const cFilePath& path, int64_t size) override;
    bool List(const cFilePath& folder, cWStringList& names, int32_t sort, int32_t filter) override;
    // A cFileBasic opened for the mode.
    cFileInterface* Open(const cFilePath& path, int32_t mode) override;
};

// The one operating-system file system; it exists from the first call to the end of the program.
cFileSystemOS* GetOSFileSystem();

// A sub-folder treated as a root: each query builds root + the components of the given path (never its file system)
// and asks the root's file system, so nothing outside the root is reachable. Read-only: Delete, Copy, Move,
// MakeDirectory and CreateFileOfSize answer false without doing anything.
class cFileSystemSubFileSystem : public cFileSystemInterface {
public:
    // The root is copied; its own file system does the work.
    explicit cFileSystemSubFileSystem(const cFilePath& root);

    const cFilePath& GetRoot() const { return mRoot; }

    bool Exists(const cFilePath& path) override;
    int32_t Type(const cFilePath& path) override;
    int64_t Size(const cFilePath& path) override;
    double ModTime(const cFilePath& path) override;
    cWString ModTimeText(const cFilePath& path, const char* format) override;
    bool Delete(const cFilePath& path) override;
    bool Copy(const cFilePath& source, const cFilePath& destination) override;
    bool Move(const cFilePath& source, const cFilePath& destination) override;
    bool MakeDirectory(const cFilePath& path, bool recursive, int32_t permissions) override;
    bool CreateFileOfSize(const cFilePath& path, int64_t size) override;
    bool List(const cFilePath& folder, cWStringList& names, int32_t sort, int32_t filter) override;
    cFileInterface* Open(const cFilePath& path, int32_t mode) override;

private:
    // root + the path's components; false (and nothing built) when a component would leave the root: "..", ".",
    // an empty component or one holding a separator.
    bool Resolve(const cFilePath& path, cFilePath& resolved) const;

    cFilePath mRoot;
};

// Sorts a listing of the folder by an eListSort key (plus kSortReverse); the values of sizes, times and types are
// asked of the folder's file system for folder + name. Stable: names with equal keys keep their listing order
// (reversed as a whole under kSortReverse). Unknown keys keep the listing order.
void SortFileNames(const cFilePath& folder, cWStringList& names, int32_t sort);
