#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"

class cFileSystemInterface;
class cFilePathList;

// The special locations a path can be made from.
enum eSpecialFolder : int32_t {
    kSpecialFolderDocuments = 0, // the user's documents folder (GetDocumentsFolder)
    kSpecialFolderTemp = 1,      // the temporary folder: $TMPDIR, else /tmp
    kSpecialFolderAppData = 2,   // the user's application-data folder (GetAppDataFolder): $XDG_CONFIG_HOME
};

// The program's name for a file or folder: an ordered list of name components bound to a file system. There are no
// relative paths: a path always denotes a location from a root, and relative texts are only appended to a base.
//
// Texts are native: components are rendered with '/' ("/home/me/a.png"; no components render as "/"). When a text
// is parsed, both '/' and '\' separate components, so names stored by older files ("C:\dir\x.png") still split;
// such a drive name is just a first component here. No "." or ".." is ever resolved.
//
// The path does not own its file system; a null file system selects the operating system's (GetOSFileSystem).
// The rendered texts are cached on first request, so one path object is used by one thread at a time.
class cFilePath {
public:
    // No components.
    explicit cFilePath(cFileSystemInterface* fileSystem = nullptr);
    // Components parsed from the text (Set).
    cFilePath(const cWString& text, cFileSystemInterface* fileSystem = nullptr);
    cFilePath(const char16_t* text, cFileSystemInterface* fileSystem = nullptr);
    // A special location; an unknown kind gives no components.
    cFilePath(eSpecialFolder kind, cFileSystemInterface* fileSystem = nullptr);
    // Copies the components and the file system, never the cached texts.
    cFilePath(const cFilePath& other);
    cFilePath& operator=(const cFilePath& other);
    ~cFilePath();

    // Rebinds the file system (null = the operating system's) and Sets the text; returns 0.
    int32_t Assign(const cWString& text, cFileSystemInterface* fileSystem);
    // A copy of base with the relative text appended (Append).
    static cFilePath Combine(const cFilePath& base, const cWString& relative);
    static cFilePath CombineText(const cFilePath& base, const char16_t* relative);

    // Replaces all components by those parsed from a full text: '/' and '\' separate, an empty part between two
    // separators is an empty component, a leading or trailing separator adds none, an empty text gives none.
    void Set(const cWString& text);
    // Appends the components of a relative text: as Set, but a leading separator gives an empty first component.
    void Append(const cWString& text);
    void AppendText(const char16_t* text);
    // Appends one name as a single component, as it stands (a name read from a listing).
    void AppendComponent(const cWString& name);
    // True when a name from outside (a file, a package, a peer, a caller) may become one file name: not empty, not
    // "." or "..", no separator ('/' or '\\') and no control character.
    static bool IsSafeComponent(const cWString& name);
    // Removes the last component; nothing when there is none.
    void RemoveLast();
    // A copy without the last component (an unchanged copy when there is none).
    cFilePath GetParent() const;
    // The last component; empty when there is none.
    cWString GetFileName() const;

    int32_t GetComponentCount() const { return mComponents.Count(); }
    const cWString& GetComponent(int32_t index) const { return mComponents[index]; }
    const cWStringList& GetComponents() const { return mComponents; }
    // Never null.
    cFileSystemInterface* GetFileSystem() const { return mFileSystem; }

    // Extensions of the last component; each does nothing (or gives an empty text) on a path without components.
    // SetExtension takes the dot (".png"): the last '.' and what follows are replaced, or ext is appended when the
    // component has no '.'; an empty ext removes the extension.
    void SetExtension(const cWString& ext);
    void RemoveExtension();
    // "." and the text after the last '.'; empty when there is no '.' or nothing follows it.
    cWString GetExtension() const;
    // GetExtension's text, zero-terminated, in the last component or, once the narrow text is made, in that text's
    // block: valid until the path changes or is destroyed; an empty text where GetExtension gives one. For look-ups
    // that need no copy.
    const char16_t* GetExtensionText() const;
    // name without dot ("ini"): replaces the text after the last '.', or appends '.' and name.
    void SetExtensionName(const cWString& name);
    // The text after the last '.', without the dot; empty when there is none.
    cWString GetExtensionName() const;

    // The full text, cached; it belongs to the path and lives until the path changes or is destroyed.
    const cWString& GetText() const;
    // The same as zero-terminated narrow text (UTF-8), for the C library and the system; same lifetime.
    const char* GetNarrowText() const;
    // True when the text names this path again: Set(GetText()) gives the same components (none holds a separator and
    // the last is not empty), and the text holds no zero unit, so that the narrow text holds all of it. A holder that
    // keeps such a path may keep its text alone. Makes the narrow text when it is not made.
    bool TextNamesPath() const;

    // Same file system object, same number of components, every pair equal under ordinal comparison.
    bool operator==(const cFilePath& other) const;
    bool operator!=(const cFilePath& other) const { return !(*this == other); }

    // Queries through the path's own file system.
    bool Exists() const;
    // 0 missing, 1 other, 2 folder, 3 file (eFileType in file_system.h).
    int32_t Type() const;
    bool IsDirectory() const { return Type() == 2; }
    bool IsFile() const { return Type() == 3; }
    int64_t Size() const;
    // Seconds since 1 January 1970; 0.0 when missing.
    double ModificationTime() const;
    bool Delete() const;

    // Looks for the file this path names: the path itself when it is a file, else by its name and then by its
    // trailing components in each folder of the list, else (searchSpecialFolders) in the special locations.
    // Only files are found, never a folder. 0 and result set when found; 'dnfn' when nothing matched; 'vide' when
    // this path has no components and lies on the operating-system file system.
    int32_t LocateIn(const cFilePathList& searchList, cFilePath& result, bool searchSpecialFolders) const;

    // The operating-system operations, on the rendered text, whatever file system the path names.
    bool ExistsOnDisk() const;
    int32_t TypeOnDisk() const;
    int64_t SizeOnDisk() const;
    double ModTimeOnDisk() const;
    // The modification time (else access, else status-change time) as local time through strftime; empty when
    // the entry is missing.
    cWString ModTimeTextOnDisk(const char* format) const;
    // Deletes a file, or a folder with its content, without following symbolic links. toRecycleBin moves the entry
    // to the user's trash instead (freedesktop trash). False when the entry does not exist or is not removed.
    bool DeleteWithShell(bool toRecycleBin) const;
    // Gives the entry the destination's name (replacing a file there); across file systems it is copied and the
    // source removed. False when nothing was moved.
    bool MoveWithShell(const cFilePath& destination) const;
    // Makes the folder; recursive makes missing parents first. True when a folder exists at the path afterwards.
    // The permission bits apply to new folders (callers pass 0777; the user's umask applies).
    bool MakeDirectory(bool recursive, int32_t permissions) const;
    // A new file of exactly size bytes; false when the path exists or the file cannot be made at that size.
    bool CreateFileOfSize(int64_t size) const;
    // Appends the names of the folder's entries (no "." or ".."), unfiltered and unsorted; false when the folder
    // cannot be read.
    bool ListNames(cWStringList& names) const;
    // Copies a file, or a folder with everything in it, through the file systems of the two paths. True when
    // everything was copied: a failed open, a short read, a failed write or a failed entry of a folder fail the
    // copy (a partly written destination file is deleted); an empty folder copies as success; a source that does
    // not exist is nothing to do (true). A folder is never copied into itself.
    static bool CopyRecursive(const cFilePath& source, const cFilePath& destination);

    // Loads the shared library at this path (absolute paths only); null when the path does not exist (asked of its
    // file system) or the loader refuses it. Release with FreeLibraryModule (system_folders.h).
    void* LoadLibrary() const;

private:
    void DropCaches();
    // GetExtensionText's answer read from the last component itself.
    const char16_t* ExtensionInLastComponent() const;
    // Where the extension's copy begins in the narrow text's block, for a narrow text of the given length: after its
    // terminator, at an even place.
    static size_t NarrowExtensionOffset(size_t narrowLength) { return (narrowLength + 2) & ~size_t(1); }
    // Where the narrow text begins in its block: after a byte that keeps the text at an even place and TextNamesPath's
    // answer, the byte just before the text.
    static constexpr size_t kNarrowTextStart = 2;

    cWStringList mComponents;
    cFileSystemInterface* mFileSystem;
    mutable cWString* mText;
    mutable char* mNarrowText;
};

// A list of paths; also the search list for files that have moved (cFilePath::LocateIn).
class cFilePathList {
public:
    cFilePathList(); // count 0, capacity 16
    cFilePathList(const cFilePathList& other);
    cFilePathList& operator=(const cFilePathList& other);
    ~cFilePathList();

    int32_t Count() const { return mCount; }
    int32_t Capacity() const { return mCapacity; }
    // No bounds check; callers stay below Count.
    const cFilePath& Get(int32_t index) const { return *mItems[index]; }
    cFilePath& Get(int32_t index) { return *mItems[index]; }

    // Appends a copy unless an equal path is listed; when full, the capacity becomes count + 17.
    void AddUnique(const cFilePath& path);
    void Clear();

    // A set flag tells the code that looks for missing files never to ask the user to locate one.
    void SetNoPrompt(bool noPrompt) { mNoPrompt = noPrompt; }
    // The list's flag or the program-wide one.
    bool IsNoPrompt() const;

private:
    int32_t mCount;
    int32_t mCapacity;
    cFilePath** mItems;
    bool mNoPrompt;
};

// The program-wide no-prompt flag (initially false; a plain flag without a lock).
void SetGlobalNoPrompt(bool noPrompt);
bool IsGlobalNoPrompt();
