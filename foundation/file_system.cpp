/*
 * Carries out file operations on paths, either directly on the disk or below a sub-folder that
 * acts as a root. cFileSystemOS hands its calls to the on-disk methods of cFilePath, which turn
 * the path into text with DiskText and call nPlatform. cFileSystemSubFileSystem first maps a path
 * below its root with Resolve and then asks the file system of the resulting path, but answers
 * false to Delete, Copy, Move, MakeDirectory and CreateFileOfSize. The recursive copy works
 * through the interfaces of both ends, so source and destination may belong to different file
 * systems; checks by device and inode apply only on the disk.
 */
#include "foundation/file_system.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/guid_constants.h"
#include "foundation/system_folders.h"
#include "foundation/wide_string_list.h"
#include "platform/file_ops.h"
#include "platform/system_info.h"

namespace {

// The text the system is asked about: the rendered text, without a trailing '/' that an empty last component
// leaves (a folder named with a trailing separator).
std::string DiskText(const cFilePath& path) {
    std::string text(path.GetNarrowText());
    // The text "/" of an empty path has to stay whole. The components a and an empty one render as
    // "/a/", which becomes "/a".
    if (path.GetComponentCount() >= 2 && text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

// True when inner lies at or below outer (same file system, outer's components leading inner's).
bool IsWithin(const cFilePath& inner, const cFilePath& outer) {
    // Whole components are compared, so "/ab" does not lie within "/a". A path lies within itself,
    // and an outer path without components holds everything on its file system.
    if (inner.GetFileSystem() != outer.GetFileSystem() || inner.GetComponentCount() < outer.GetComponentCount()) {
        return false;
    }
    for (int32_t i = 0; i < outer.GetComponentCount(); ++i) {
        if (inner.GetComponent(i) != outer.GetComponent(i)) {
            return false;
        }
    }
    return true;
}

// Identifies a folder by whatever name it is reached. Both numbers are needed, because an inode is
// unique only within its device.
struct cFolderIdentity {
    uint64_t device;
    uint64_t inode;
};

// False as soon as one of the two has no status, so a destination that does not exist yet never
// blocks a copy.
bool SameEntryOnDisk(const cFilePath& a, const cFilePath& b) {
    nPlatform::cEntryStatus sa;
    nPlatform::cEntryStatus sb;
    return nPlatform::GetEntryStatus(DiskText(a).c_str(), sa) && nPlatform::GetEntryStatus(DiskText(b).c_str(), sb) &&
           sa.device == sb.device && sa.inode == sb.inode;
}

bool CopyFile(const cFilePath& source, const cFilePath& destination) {
    cFileSystemInterface* from = source.GetFileSystem();
    cFileSystemInterface* to = destination.GetFileSystem();
    const bool bothOnDisk = from == GetOSFileSystem() && to == GetOSFileSystem();
    // Copying a file onto itself (or onto a second name of it) would truncate it before it is read.
    if (bothOnDisk && SameEntryOnDisk(source, destination)) {
        return false;
    }
    // Has to be asked before the destination is opened, since opening for writing creates the file
    // and the answer would then always be yes.
    const bool destinationExisted = to->Type(destination) != kFileTypeMissing;
    // The source is opened first, so one that cannot be read leaves the destination untouched. The
    // objects Open returns belong to this function, which deletes them on each way out.
    cFileInterface* in = from->Open(source, 1);
    if (in == nullptr) {
        return false;
    }
    cFileInterface* out = to->Open(destination, 2);
    if (out == nullptr) {
        delete in;
        return false;
    }
    constexpr int64_t kChunk = 65536;
    std::vector<char> buffer(kChunk);
    bool ok = true;
    // The size is taken once and sets how much is copied. With size 0 the loop does not run, and
    // opening and closing the destination leaves an empty file as a successful copy.
    int64_t remaining = from->Size(source);
    while (remaining > 0) {
        // The smaller value also keeps the cast within 32 bits. A file of 150000 bytes goes over
        // in pieces of 65536, 65536 and 18928.
        const int32_t chunk = int32_t(std::min(remaining, kChunk));
        // A source that gives less than it announced (it shrank, or failed) fails the copy.
        if (in->Read(buffer.data(), chunk) != chunk || out->Write(buffer.data(), chunk) != chunk) {
            ok = false;
            break;
        }
        remaining -= chunk;
    }
    in->Close();
    // Data can still fail to reach the disk on closing, so the result of the written file counts;
    // for the source nothing is left to lose.
    if (out->Close() != 0) {
        ok = false;
    }
    delete in;
    delete out;
    // A half-written file that the copy made is not left behind as if it were the copy.
    if (!ok && !destinationExisted && to->Type(destination) == kFileTypeFile) {
        to->Delete(destination);
    }
    return ok;
}

// What a copy remembers on the operating system's disk: the folders it is inside (a link back into one would copy
// without end) and the folders it made (a source reached again through a link must not be the copy itself).
struct cCopyState {
    // Grows on entering a folder and shrinks on leaving it, so it holds only the folders around
    // the current one. The same folder may therefore be copied twice through two links side by
    // side.
    std::vector<cFolderIdentity> chain;
    // Never shrinks during a copy, since a folder made early can be met again much later.
    std::vector<cFolderIdentity> made;
};

bool Contains(const std::vector<cFolderIdentity>& list, const nPlatform::cEntryStatus& status) {
    for (const cFolderIdentity& folder : list) {
        if (folder.device == status.device && folder.inode == status.inode) {
            return true;
        }
    }
    return false;
}

// Copies one entry and calls itself for the children of a folder, with one state shared by the
// whole run. A missing source is a failure.
bool CopyTreeThrough(const cFilePath& source, const cFilePath& destination, cCopyState& state) {
    cFileSystemInterface* from = source.GetFileSystem();
    cFileSystemInterface* to = destination.GetFileSystem();
    const int32_t type = from->Type(source);
    if (type == kFileTypeFile) {
        return CopyFile(source, destination);
    }
    if (type == kFileTypeMissing) {
        return false;
    }
    // Entries that are neither file nor folder are passed over and count as success.
    if (type != kFileTypeFolder) {
        return true;
    }
    // A folder copied into itself would copy its own copy without end.
    if (IsWithin(destination, source)) {
        return false;
    }
    // IsWithin only compares names, so a folder reached through a link has to be recognised by its
    // identity. If "/a/b/link" leads back to "/a", the identity of "/a" is already in the chain
    // when the link is reached, and that branch fails.
    const bool sourceOnDisk = from == GetOSFileSystem();
    if (sourceOnDisk) {
        nPlatform::cEntryStatus status;
        if (!nPlatform::GetEntryStatus(DiskText(source).c_str(), status) || Contains(state.chain, status) ||
            Contains(state.made, status)) {
            return false;
        }
        // Added only after the check, which would otherwise find the folder itself. There is no
        // return between here and the matching pop_back, and that must stay so to keep the chain
        // right for the folders that follow.
        state.chain.push_back({status.device, status.inode});
    }
    bool ok = to->MakeDirectory(destination, false, 0777);
    // The new folder has an identity only once it exists. It is recorded before the source is
    // listed, so that a link among the children that leads to it is refused.
    if (ok && to == GetOSFileSystem()) {
        nPlatform::cEntryStatus made;
        if (nPlatform::GetEntryStatus(DiskText(destination).c_str(), made)) {
            state.made.push_back({made.device, made.inode});
        }
    }
    cWStringList names;
    // The dot entries must be left out: "." would lead to this folder again and ".." to its
    // parent.
    if (ok && !from->List(source, names, kSortNone, kListSkipDotEntries)) {
        ok = false;
    }
    // After a failed entry the others are still copied; the copy as a whole has failed.
    bool failed = false;
    for (int32_t i = 0; ok && i < names.Count(); ++i) {
        cFilePath child(source);
        // Added as one component, because a file name may contain a backslash, which Append would
        // take for a separator.
        child.AppendComponent(names[i]);
        const int32_t childType = from->Type(child);
        // A child that counts as missing is skipped here, whereas CopyTreeThrough would return
        // false for it and fail the whole copy.
        if (childType != kFileTypeFolder && childType != kFileTypeFile) {
            continue;
        }
        cFilePath target(destination);
        target.AppendComponent(names[i]);
        if (!CopyTreeThrough(child, target, state)) {
            failed = true;
        }
    }
    if (sourceOnDisk) {
        state.chain.pop_back();
    }
    return ok && !failed;
}

} // namespace

// --- the operating-system operations on a path -------------------------------------------------------------------

bool cFilePath::ExistsOnDisk() const {
    nPlatform::cEntryStatus status;
    return nPlatform::GetEntryStatus(DiskText(*this).c_str(), status);
}

int32_t cFilePath::TypeOnDisk() const {
    nPlatform::cEntryStatus status;
    nPlatform::GetEntryStatus(DiskText(*this).c_str(), status);
    return status.kind;
}

int64_t cFilePath::SizeOnDisk() const {
    nPlatform::cEntryStatus status;
    nPlatform::GetEntryStatus(DiskText(*this).c_str(), status);
    return status.size;
}

double cFilePath::ModTimeOnDisk() const {
    nPlatform::cEntryStatus status;
    nPlatform::GetEntryStatus(DiskText(*this).c_str(), status);
    return status.modifiedTime;
}

// Gives an empty text for an entry without a status, for a null format and for a time that cannot
// be converted. The time is the first positive one of modification, access and change, or else 0;
// fractions are cut off, so 1000.7 is shown as 1000.
cWString cFilePath::ModTimeTextOnDisk(const char* format) const {
    nPlatform::cEntryStatus status;
    if (!nPlatform::GetEntryStatus(DiskText(*this).c_str(), status) || format == nullptr) {
        return cWString();
    }
    double seconds = status.modifiedTime;
    if (seconds <= 0.0) {
        seconds = status.accessTime;
    }
    if (seconds <= 0.0) {
        seconds = status.changeTime;
    }
    if (seconds <= 0.0) {
        seconds = 0.0;
    }
    std::tm local{};
    if (!nPlatform::ToLocalTime(int64_t(seconds), local)) {
        return cWString();
    }
    return MultiByteToWString(nPlatform::FormatTimeC(format, local).c_str(), 0);
}

bool cFilePath::DeleteWithShell(bool toRecycleBin) const {
    const std::string text = DiskText(*this);
    nPlatform::cEntryStatus status;
    // A dangling link is an entry too: it is removed, never followed.
    if (!nPlatform::GetLinkStatus(text.c_str(), status)) {
        return false;
    }
    // The choice is between the trash and removal for good; cFileSystemOS::Delete takes the
    // second.
    if (toRecycleBin) {
        const cNarrowText dataHome(GetUserDataFolder(), true);
        return nPlatform::MoveToTrash(text.c_str(), std::string(dataHome.View()));
    }
    return nPlatform::RemoveTree(text.c_str());
}

bool cFilePath::MoveWithShell(const cFilePath& destination) const {
    return nPlatform::MoveEntry(DiskText(*this).c_str(), DiskText(destination).c_str());
}

// Missing parents are made from the outside inwards: for "/a/b/c" with only "/a" present, the call
// for "/a/b" runs first. Its result is not needed, as a parent that could not be made lets the
// folder itself fail below. The recursion ends at the latest at a path without components.
bool cFilePath::MakeDirectory(bool recursive, int32_t permissions) const {
    if (recursive && GetComponentCount() > 0) {
        const cFilePath parent = GetParent();
        if (!parent.ExistsOnDisk()) {
            parent.MakeDirectory(true, permissions);
        }
    }
    // The mask keeps the permission bits and drops any file type bits, so 0100755 becomes 0755.
    return nPlatform::MakeFolder(DiskText(*this).c_str(), uint32_t(permissions) & 07777u);
}

bool cFilePath::CreateFileOfSize(int64_t size) const {
    return nPlatform::CreateFileOfSize(DiskText(*this).c_str(), size);
}

// Adds to the names already in the list; a caller that wants only this folder's names passes an
// empty one. On failure the list is unchanged.
bool cFilePath::ListNames(cWStringList& names) const {
    std::vector<std::string> entries;
    if (!nPlatform::ListFolder(DiskText(*this).c_str(), entries)) {
        return false;
    }
    for (const std::string& entry : entries) {
        names.AppendDoubling(MultiByteToWString(entry.c_str(), 1));
    }
    return true;
}

bool cFilePath::CopyRecursive(const cFilePath& source, const cFilePath& destination) {
    // Each copy starts with an empty state, so folders made by an earlier copy can be sources of
    // this one.
    cCopyState state;
    return CopyTreeThrough(source, destination, state);
}

// --- sorting ------------------------------------------------------------------------------------------------------

void SortFileNames(const cFilePath& folder, cWStringList& names, int32_t sort) {
    // The reverse flag is combined with the key in one number and has to be taken out before the
    // key is compared. An unknown key leaves the listing order, to which the reversal still
    // applies.
    const int32_t key = sort & ~kSortReverse;
    const int32_t count = names.Count();
    if (count < 2) {
        return;
    }
    if (key == kSortName || key == kSortSize || key == kSortTime || key == kSortType) {
        // The values are taken once per name; a stable sort keeps the listing order of equal keys.
        cFileSystemInterface* fileSystem = folder.GetFileSystem();
        std::vector<double> values(size_t(count), 0.0);
        // Sorting by name needs no question to the file system; the other keys cost one call for
        // each name.
        if (key != kSortName) {
            for (int32_t i = 0; i < count; ++i) {
                cFilePath entry(folder);
                entry.AppendComponent(names[i]);
                if (key == kSortSize) {
                    // A double holds whole numbers exactly up to 2^53, so only sizes beyond that
                    // could wrongly count as equal.
                    values[size_t(i)] = double(fileSystem->Size(entry));
                } else if (key == kSortTime) {
                    values[size_t(i)] = fileSystem->ModTime(entry);
                } else {
                    values[size_t(i)] = double(fileSystem->Type(entry));
                }
            }
        }
        std::vector<int32_t> order(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            order[size_t(i)] = i;
        }
        // Sorts positions instead of names, which keeps each value beside its name. Sizes 30, 10
        // and 10 give the order 1, 2, 0.
        std::stable_sort(order.begin(), order.end(), [&](int32_t a, int32_t b) {
            if (key == kSortName) {
                return names[a].CompareNoCase(names[b]) < 0;
            }
            return values[size_t(a)] < values[size_t(b)];
        });
        // Built in a second list, because the names are still read by their old positions until
        // the last one is copied.
        cWStringList sorted;
        for (int32_t i = 0; i < count; ++i) {
            sorted.AppendDoubling(names[order[size_t(i)]]);
        }
        names = sorted;
    }
    if ((sort & kSortReverse) != 0) {
        // Turns the whole list round, so equal keys also end up in reverse: the order 1, 2, 0
        // becomes 0, 2, 1. The middle name of an odd count stays in place.
        for (int32_t i = 0, j = count - 1; i < j; ++i, --j) {
            std::swap(names[i], names[j]);
        }
    }
}

// --- the interface ------------------------------------------------------------------------------------------------

cFileSystemInterface::cFileSystemInterface(const char* identifierText) {
    mIdentifier.FromText(identifierText);
}

cFileSystemInterface::cFileSystemInterface(const cGUID& identifier) : mIdentifier(identifier) {}

cFileSystemInterface::~cFileSystemInterface() = default;

// --- the operating system's file system --------------------------------------------------------------------------

cFileSystemOS::cFileSystemOS() : cFileSystemInterface(kGuidFileSystemOS.id) {}

// Creates the one instance on the first call. Other code compares file systems by address to learn
// whether a path is on the disk, so every caller must get this same object.
cFileSystemOS* GetOSFileSystem() {
    static cFileSystemOS instance;
    return &instance;
}

bool cFileSystemOS::Exists(const cFilePath& path) {
    return path.ExistsOnDisk();
}

int32_t cFileSystemOS::Type(const cFilePath& path) {
    return path.TypeOnDisk();
}

int64_t cFileSystemOS::Size(const cFilePath& path) {
    return path.SizeOnDisk();
}

double cFileSystemOS::ModTime(const cFilePath& path) {
    return path.ModTimeOnDisk();
}

cWString cFileSystemOS::ModTimeText(const cFilePath& path, const char* format) {
    return path.ModTimeTextOnDisk(format);
}

bool cFileSystemOS::Delete(const cFilePath& path) {
    return path.DeleteWithShell(false);
}

bool cFileSystemOS::Copy(const cFilePath& source, const cFilePath& destination) {
    return cFilePath::CopyRecursive(source, destination);
}

bool cFileSystemOS::Move(const cFilePath& source, const cFilePath& destination) {
    return source.MoveWithShell(destination);
}

bool cFileSystemOS::MakeDirectory(const cFilePath& path, bool recursive, int32_t permissions) {
    return path.MakeDirectory(recursive, permissions);
}

bool cFileSystemOS::CreateFileOfSize(const cFilePath& path, int64_t size) {
    return path.CreateFileOfSize(size);
}

bool cFileSystemOS::List(const cFilePath& folder, cWStringList& names, int32_t sort, int32_t filter) {
    // Emptied before the folder is read, so a failed listing leaves no names from an earlier one.
    names.RemoveRange(0, names.Count());
    cWStringList all;
    if (!folder.ListNames(all)) {
        return false;
    }
    for (int32_t i = 0; i < all.Count(); ++i) {
        const cWString& name = all[i];
        if ((filter & kListSkipDotEntries) != 0 && (name == u"." || name == u"..")) {
            continue;
        }
        // Either flag is enough. This test also drops "." and "..", even without
        // kListSkipDotEntries.
        if ((filter & (kListSkipHidden | kListSkipHiddenAlso)) != 0 && name.Length() > 0 && name[0] == u'.') {
            continue;
        }
        if ((filter & kListSkipFolders) != 0) {
            // The type is looked up only when folders are to be left out, since it needs a status
            // call for each name.
            cFilePath entry(folder);
            entry.AppendComponent(name);
            if (entry.TypeOnDisk() == kFileTypeFolder) {
                continue;
            }
        }
        names.AppendDoubling(name);
    }
    // Sorting comes after filtering, so no sizes or times are fetched for names that were dropped.
    SortFileNames(folder, names, sort);
    return true;
}

// Mode 1 reads, 2 writes and 3 does both. Any other mode returns a file object that has not been
// opened, while a failed opening returns null. The caller owns the object.
cFileInterface* cFileSystemOS::Open(const cFilePath& path, int32_t mode) {
    cFileBasic* file = new cFileBasic();
    int32_t result = 0;
    switch (mode) {
    case 1:
        result = file->OpenRead(path);
        break;
    case 2:
        result = file->OpenWrite(path);
        break;
    case 3:
        result = file->OpenReadWrite(path);
        break;
    default:
        return file;
    }
    if (result != 0) {
        delete file;
        return nullptr;
    }
    return file;
}

// --- a sub-folder as a root ---------------------------------------------------------------------------------------

cFileSystemSubFileSystem::cFileSystemSubFileSystem(const cFilePath& root)
    : cFileSystemInterface(kFileSystemSubIdText), mRoot(root) {}

// Puts the components of path behind those of the root: with the root "/data", "/a/b" becomes
// "/data/a/b". A component ".." is refused, not resolved, so "/a/../b" fails. After a failure
// resolved holds only the part built so far and must not be used.
bool cFileSystemSubFileSystem::Resolve(const cFilePath& path, cFilePath& resolved) const {
    resolved = mRoot;
    for (int32_t i = 0; i < path.GetComponentCount(); ++i) {
        // An empty component stays where it is; anything else must be one plain name.
        if (!path.GetComponent(i).IsEmpty() && !cFilePath::IsSafeComponent(path.GetComponent(i))) {
            return false;
        }
        resolved.AppendComponent(path.GetComponent(i));
    }
    return true;
}

bool cFileSystemSubFileSystem::Exists(const cFilePath& path) {
    cFilePath resolved;
    return Resolve(path, resolved) && resolved.GetFileSystem()->Exists(resolved);
}

// A path that Resolve refuses looks like a missing one, with size 0, time 0 and an empty time text
// in the methods below.
int32_t cFileSystemSubFileSystem::Type(const cFilePath& path) {
    cFilePath resolved;
    return Resolve(path, resolved) ? resolved.GetFileSystem()->Type(resolved) : int32_t(kFileTypeMissing);
}

int64_t cFileSystemSubFileSystem::Size(const cFilePath& path) {
    cFilePath resolved;
    return Resolve(path, resolved) ? resolved.GetFileSystem()->Size(resolved) : 0;
}

double cFileSystemSubFileSystem::ModTime(const cFilePath& path) {
    cFilePath resolved;
    return Resolve(path, resolved) ? resolved.GetFileSystem()->ModTime(resolved) : 0.0;
}

cWString cFileSystemSubFileSystem::ModTimeText(const cFilePath& path, const char* format) {
    cFilePath resolved;
    return Resolve(path, resolved) ? resolved.GetFileSystem()->ModTimeText(resolved, format) : cWString();
}

// This and the four methods below refuse without looking at their arguments. Files can still be
// copied out of the sub-folder by cFilePath::CopyRecursive, which uses Type, Size, List and Open
// of the source's file system.
bool cFileSystemSubFileSystem::Delete(const cFilePath&) {
    return false;
}

bool cFileSystemSubFileSystem::Copy(const cFilePath&, const cFilePath&) {
    return false;
}

bool cFileSystemSubFileSystem::Move(const cFilePath&, const cFilePath&) {
    return false;
}

bool cFileSystemSubFileSystem::MakeDirectory(const cFilePath&, bool, int32_t) {
    return false;
}

bool cFileSystemSubFileSystem::CreateFileOfSize(const cFilePath&, int64_t) {
    return false;
}

bool cFileSystemSubFileSystem::List(const cFilePath& folder, cWStringList& names, int32_t sort, int32_t filter) {
    cFilePath resolved;
    if (!Resolve(folder, resolved)) {
        // The other file system's List is not reached on this way, so the old names are removed
        // here to give the same empty result.
        names.RemoveRange(0, names.Count());
        return false;
    }
    return resolved.GetFileSystem()->List(resolved, names, sort, filter);
}

cFileInterface* cFileSystemSubFileSystem::Open(const cFilePath& path, int32_t mode) {
    cFilePath resolved;
    // Null means either a refused path or a failed opening. The mode is passed on unchanged, and
    // the object belongs to the caller.
    return Resolve(path, resolved) ? resolved.GetFileSystem()->Open(resolved, mode) : nullptr;
}
