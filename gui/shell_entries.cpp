/*
 * Builds the tree of places, folders and files that a file browser shows, and carries out its
 * lookups, renames, new folders and deletions on disk. A root entry has the places from
 * ListShellPlaces as children; other folders are read from disk when GetChildren is first called,
 * and the list is kept until a refresh, a collapse or a rename drops it. Lists own their entries
 * and entries own their child list and picture, so dropping a list invalidates every pointer below
 * it. FindPath resolves typed text through FindByParsing, which walks down with FindChildNamed.
 * System calls use mNarrowPath, and FillNames keeps the wide paths in step with it.
 */
#include "gui/shell_entries.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string_view>

#include "foundation/file_path.h"
#include "foundation/wide_string_list.h"
#include "image/rgba_block.h"

namespace {

std::string ShellNarrow(const cWString& text) {
    return std::string(cNarrowText(text, true).View());
}

cWString ShellWide(const std::string& text) {
    return MultiByteToWString(text.c_str(), 65001);
}

// Adds a separator only where one is needed: "/" and "etc" give "/etc", not "//etc". An empty
// folder gives the bare name.
std::string JoinFolder(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// The last component of a path ("/" for the root itself).
std::string LastComponent(const std::string& path) {
    if (path == "/")
        return path;
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/home/me" gives "/home", "/etc" gives "/", and a name without a separator gives an empty text.
std::string ParentFolder(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// stat follows links, so a link to a folder counts as a folder and a dangling link does not.
bool IsFolderOnDisk(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// Whether the folder holds at least one folder; the scan stops at the first and after a few thousand names.
bool HasSubFolder(const std::string& path) {
    DIR* folder = opendir(path.c_str());
    if (folder == nullptr)
        return false;
    bool found = false;
    for (int32_t seen = 0; !found && seen < 4000; ++seen) {
        const dirent* item = readdir(folder);
        if (item == nullptr)
            break;
        const std::string_view name(item->d_name);
        if (name == "." || name == "..")
            continue;
        // The type in the directory record usually spares a stat per name. Links, and file systems
        // that report no type, need the real check.
        if (item->d_type == DT_DIR)
            found = true;
        else if (item->d_type == DT_LNK || item->d_type == DT_UNKNOWN)
            found = IsFolderOnDisk(JoinFolder(path, std::string(name)));
    }
    closedir(folder);
    return found;
}

// A path without "." and ".." parts and without repeated or trailing separators; relative parts are kept as they
// are.
std::string NormalPath(const std::string& path) {
    // Works on the text alone and never asks the disk. A ".." takes away the part before it and is
    // dropped when there is none: "/a/../../b" gives "/b". Empty parts vanish, so "/a//b/" gives
    // "/a/b"; an empty path stays empty.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string result = !path.empty() && path[0] == '/' ? "/" : "";
    for (size_t i = 0; i < parts.size(); ++i)
        result += (i == 0 ? "" : "/") + parts[i];
    return result;
}

// "%20" and the other escapes of a file URI.
std::string DecodeUri(const std::string& text) {
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string hex = text.substr(i + 1, 2);
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            // Both characters must have been read as digits; otherwise the percent sign is kept as
            // ordinary text, as in "%zz".
            if (end == hex.c_str() + 2) {
                result += char(value);
                i += 2;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

std::string EnvironmentText(const char* name) {
    const char* value = std::getenv(name);
    // A std::string must not be built from a null pointer, so an unset variable becomes an empty
    // text, which callers treat the same way.
    return value != nullptr ? std::string(value) : std::string();
}

std::string ConfigHome(const std::string& home) {
    const std::string config = EnvironmentText("XDG_CONFIG_HOME");
    return !config.empty() ? config : home + "/.config";
}

// The XDG folders of user-dirs.dirs ("XDG_PICTURES_DIR="$HOME/Pictures""), in the file's order.
std::vector<std::string> ReadUserFolders(const std::string& home) {
    std::vector<std::string> folders;
    std::ifstream file(ConfigHome(home) + "/user-dirs.dirs");
    std::string line;
    while (std::getline(file, line)) {
        // rfind with position 0 tests the prefix only; comment lines and other text are passed
        // over.
        if (line.rfind("XDG_", 0) != 0)
            continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // With home "/home/me", the value "$HOME/Pictures" becomes "/home/me/Pictures". What is
        // still not absolute after this step is left out.
        if (value.rfind("$HOME", 0) == 0)
            value = home + value.substr(5);
        if (!value.empty() && value[0] == '/')
            folders.push_back(NormalPath(value));
    }
    return folders;
}

// The label stays empty when the line has none; ListShellPlaces then shows the last path
// component.
struct cBookmark {
    std::string path;
    std::string label;
};

// The file manager's bookmarks: lines "file:///path Label".
std::vector<cBookmark> ReadBookmarks(const std::string& home) {
    std::vector<cBookmark> bookmarks;
    for (const std::string& name : {ConfigHome(home) + "/gtk-3.0/bookmarks", home + "/.gtk-bookmarks"}) {
        std::ifstream file(name);
        std::string line;
        while (std::getline(file, line)) {
            if (line.rfind("file://", 0) != 0)
                continue;
            const size_t blank = line.find(' ');
            cBookmark bookmark;
            bookmark.path = NormalPath(DecodeUri(line.substr(7, blank == std::string::npos ? std::string::npos : blank - 7)));
            if (blank != std::string::npos)
                bookmark.label = line.substr(blank + 1);
            if (!bookmark.path.empty() && bookmark.path[0] == '/')
                bookmarks.push_back(bookmark);
        }
        // The second file is read only if the first one gave no bookmark, so the two are never
        // mixed.
        if (!bookmarks.empty())
            break;
    }
    return bookmarks;
}

// The mount points of removable and other volumes (the second field of /proc/self/mounts, with its octal escapes).
std::vector<std::string> ReadVolumes() {
    std::vector<std::string> volumes;
    std::ifstream file("/proc/self/mounts");
    std::string device, point;
    std::string rest;
    while (file >> device >> point) {
        // Discards the remaining fields, so that the next round starts at the device of the
        // following line.
        std::getline(file, rest);
        std::string decoded;
        for (size_t i = 0; i < point.size(); ++i) {
            // Blanks in a mount point are written as a backslash and three octal digits:
            // "/mnt/my\040disk" is decoded to "/mnt/my disk". Without this the folder test below
            // would look for the wrong name.
            if (point[i] == '\\' && i + 3 < point.size()) {
                decoded += char(std::strtol(point.substr(i + 1, 3).c_str(), nullptr, 8));
                i += 3;
            } else {
                decoded += point[i];
            }
        }
        for (const char* prefix : {"/media/", "/run/media/", "/mnt/"})
            if (decoded.rfind(prefix, 0) == 0 && IsFolderOnDisk(decoded))
                volumes.push_back(decoded);
    }
    return volumes;
}

// How many components of the path the folder covers: the folder's own count when the path lies in it, else -1.
int32_t CoveredComponents(const std::string& folder, const std::string& path) {
    if (folder == "/")
        return 0;
    // The character after the folder's text must be a separator, or "/home/me" would claim
    // "/home/me2". The folder must come without a trailing separator.
    if (path.compare(0, folder.size(), folder) != 0 || (path.size() > folder.size() && path[folder.size()] != '/'))
        return -1;
    // Counting separators gives the depth: "/home/me" scores 2 and the root 0, so the deepest
    // place wins in FindByParsing.
    return int32_t(std::count(folder.begin(), folder.end(), '/'));
}

// Splits a relative text at its separators, dropping empty parts.
std::vector<std::string> SplitComponents(const std::string& text) {
    // Because empty parts are dropped, the remainder "etc" after "/" and the remainder "/Music"
    // after "/home/me" can be walked in the same way.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool ExistsOnDisk(const std::string& path) {
    // lstat looks at the name itself, so a dangling link still counts as existing. Rename relies
    // on this to leave such a link alone.
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

// Sets the three path fields together; display name and file name are the caller's concern.
void FillNames(cPC_Entry* entry, const std::string& path) {
    entry->mNarrowPath = path;
    entry->mFullPath = ShellWide(path);
    entry->mAddressName = entry->mFullPath;
}

} // namespace

// Deleting a list deletes its entries, and through their destructors the lists below them. An
// entry deleted on its own must be taken out of its list first, as Delete does.
cDirectoryTree::~cDirectoryTree() {
    for (cPC_Entry* entry : mEntries)
        delete entry;
}

cDirectoryTree::cEntry::~cEntry() {
    delete mChildren;
    delete mPicture;
}

cPC_Entry::~cPC_Entry() = default;

std::vector<cShellPlace> ListShellPlaces() {
    std::vector<cShellPlace> places;
    // Skips folders that do not exist and paths already listed. The first label for a path wins,
    // so the order of the calls below matters: a bookmark to the home folder does not replace
    // "Home".
    auto add = [&places](const cWString& label, const std::string& path) {
        if (path.empty() || !IsFolderOnDisk(path))
            return;
        for (const cShellPlace& place : places)
            if (place.path == path)
                return;
        places.push_back({label, path});
    };
    const std::string home = NormalPath(EnvironmentText("HOME"));
    add(cWString(u"Home"), home);
    for (const std::string& folder : ReadUserFolders(home))
        if (folder != home)
            add(ShellWide(LastComponent(folder)), folder);
    add(cWString(u"File System"), "/");
    for (const std::string& volume : ReadVolumes())
        add(ShellWide(LastComponent(volume)), volume);
    for (const cBookmark& bookmark : ReadBookmarks(home))
        add(ShellWide(bookmark.label.empty() ? LastComponent(bookmark.path) : bookmark.label), bookmark.path);
    return places;
}

// The caller owns the root, which belongs to no list. Its path is the home folder, so CombinePath
// resolves relative names from there; without a HOME it is "/".
cPC_Entry* CreateRootEntry() {
    auto* root = new cPC_Entry();
    root->mKind = cPC_Entry::kComputer;
    root->mDisplayName = cWString(u"Computer");
    root->mFileName = root->mDisplayName;
    const std::string home = NormalPath(EnvironmentText("HOME"));
    FillNames(root, home.empty() ? std::string("/") : home);
    root->mFlags = cPC_Entry::kFolder;
    return root;
}

cPC_Entry* CreatePlaceEntry(cDirectoryTree* ownerList, const cWString& label, const std::string& path) {
    auto* entry = new cPC_Entry();
    entry->mKind = cPC_Entry::kPlace;
    entry->mOwnerList = ownerList;
    entry->mDisplayName = label;
    entry->mFileName = label;
    FillNames(entry, path);
    // Places never get kCanDelete. Together with their kind this makes Rename and Delete refuse
    // them.
    entry->mFlags = cPC_Entry::kFolder | (HasSubFolder(path) ? cPC_Entry::kHasSubFolders : 0);
    return entry;
}

cPC_Entry* CreateShellEntry(cDirectoryTree* ownerList, const std::string& folder, const std::string& name) {
    // The name must be one real component. This also filters the "." and ".." that readdir
    // delivers.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return nullptr;
    const std::string path = JoinFolder(folder, name);
    struct stat own {};
    // lstat describes the link and not its target, so the kLink flag below can be set and dangling
    // links are still listed.
    if (lstat(path.c_str(), &own) != 0)
        return nullptr;
    auto* entry = new cPC_Entry();
    entry->mOwnerList = ownerList;
    entry->mDisplayName = ShellWide(name);
    entry->mFileName = entry->mDisplayName;
    FillNames(entry, path);
    int32_t flags = 0;
    if (name[0] == '.')
        flags |= cPC_Entry::kHidden;
    if (S_ISLNK(own.st_mode))
        flags |= cPC_Entry::kLink;
    else if (access(folder.c_str(), W_OK) == 0)
        flags |= cPC_Entry::kCanDelete;
    // This test follows links: a link to a folder has both kLink and kFolder, and a dangling one
    // is a kFile.
    if (IsFolderOnDisk(path)) {
        flags |= cPC_Entry::kFolder;
        if (HasSubFolder(path))
            flags |= cPC_Entry::kHasSubFolders;
    } else {
        flags |= cPC_Entry::kFile;
    }
    entry->mFlags = flags;
    return entry;
}

bool CompareShellEntries(const cPC_Entry* a, const cPC_Entry* b) {
    // Folders come before files. Within each group names are compared without case, and an exact
    // comparison breaks ties, so "a" and "A" still have a fixed order.
    if (a->IsFolder() != b->IsFolder())
        return a->IsFolder();
    if (a->mKind == cPC_Entry::kPlace || b->mKind == cPC_Entry::kPlace)
        return false;
    const int32_t order = a->mFileName.CompareNoCase(b->mFileName);
    return order != 0 ? order < 0 : a->mFileName < b->mFileName;
}

// Turns typed text into a single path component: " a/b " becomes "a_b". Separators of both kinds
// and control characters are replaced. "." and ".." would name the folder itself or its parent and
// give an empty text, which callers take as a refusal.
cWString ReduceToSafeComponent(const cWString& typed) {
    cWString name = typed;
    name.TrimLeft();
    int32_t end = name.Length();
    while (end > 0 && (name[end - 1] == u' ' || name[end - 1] == u'\t'))
        --end;
    cWString result;
    for (int32_t i = 0; i < end; ++i) {
        const char16_t c = name[i];
        result += (c == u'/' || c == u'\\' || c < 32 || c == 127) ? u'_' : c;
    }
    if (result == u"." || result == u"..")
        return cWString();
    return result;
}

// Returns the cached list unless a refresh is asked for, and null for a file. A successful refresh
// deletes the old entries, so pointers to them must not be used afterwards.
cDirectoryTree* cPC_Entry::GetChildren(bool refresh) {
    if (!IsFolder())
        return nullptr;
    if (mChildren != nullptr && !refresh)
        return mChildren;
    // The new list is built completely before the old one is touched. If the folder cannot be
    // opened, the previous list, possibly null, stays in place.
    auto* list = new cDirectoryTree(this);
    if (mKind == kComputer) {
        for (const cShellPlace& place : ListShellPlaces())
            list->mEntries.push_back(CreatePlaceEntry(list, place.label, place.path));
    } else {
        DIR* folder = opendir(mNarrowPath.c_str());
        if (folder == nullptr) {
            delete list;
            return mChildren;
        }
        while (const dirent* item = readdir(folder))
            if (cPC_Entry* entry = CreateShellEntry(list, mNarrowPath, item->d_name))
                list->mEntries.push_back(entry);
        closedir(folder);
        // Only folders read from disk are sorted; the places keep the order of ListShellPlaces.
        std::sort(list->mEntries.begin(), list->mEntries.end(), CompareShellEntries);
    }
    bool anyFolder = false;
    for (const cPC_Entry* entry : list->mEntries)
        anyFolder = anyFolder || entry->IsFolder();
    // Replaces the earlier estimate of HasSubFolder, which stops after 4000 names, with what the
    // full listing shows.
    mFlags = anyFolder ? (mFlags | kHasSubFolders) : (mFlags & ~kHasSubFolders);
    delete mChildren;
    mChildren = list;
    return mChildren;
}

cWString cPC_Entry::GetLinkTarget() {
    if (!Has(kLink))
        return cWString();
    char target[4096];
    const ssize_t length = readlink(mNarrowPath.c_str(), target, sizeof(target) - 1);
    if (length <= 0)
        return cWString();
    // readlink writes no terminating zero, so the text is built from the returned length.
    std::string text(target, size_t(length));
    // A relative target counts from the folder that holds the link: "/a/b/link" pointing to "../c"
    // gives "/a/c".
    if (text[0] != '/')
        text = JoinFolder(ParentFolder(mNarrowPath), text);
    return ShellWide(NormalPath(text));
}

// Takes ownership of the picture and deletes the previous one. Setting the same picture again must
// not delete it, hence the comparison. Null clears the picture and its flag.
void cPC_Entry::SetImage(cRGBABlock* picture) {
    if (picture != mPicture)
        delete mPicture;
    mPicture = picture;
    mFlags = picture != nullptr ? (mFlags | kOwnPicture) : (mFlags & ~kOwnPicture);
}

// This system has no icons of its own for files: the browser's icon set stands in (the picture stays null).
cRGBABlock* cPC_Entry::GetIcon(bool storedOnly) {
    (void)storedOnly;
    return mPicture;
}

bool cPC_Entry::MatchesPattern(const cWString& pattern) {
    if (pattern.IsEmpty())
        return true;
    const std::string name = ShellNarrow(mFileName);
    cWStringList masks;
    pattern.Split(masks, cWString(u";"));
    for (int32_t i = 0; i < masks.Count(); ++i) {
        cWString mask = masks[i];
        // Allows a blank after the semicolon, as in "*.jpg; *.png".
        mask.TrimLeft();
        if (mask.IsEmpty())
            continue;
        // "*.*" is every file, with or without an extension.
        if (mask == u"*.*" || fnmatch(ShellNarrow(mask).c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            return true;
    }
    return false;
}

// An empty list, or an empty pattern in it, lets everything through.
bool cPC_Entry::MatchesAnyPattern(const cWStringList& patterns) {
    if (patterns.Count() == 0)
        return true;
    for (int32_t i = 0; i < patterns.Count(); ++i)
        if (patterns[i].IsEmpty() || MatchesPattern(patterns[i]))
            return true;
    return false;
}

// With freeChildren the whole subtree is deleted and the next Expand reads the disk again; without
// it the list stays and reopening is quick, but shows the old state.
void cPC_Entry::Collapse(bool freeChildren) {
    if (IsFolder() && freeChildren) {
        delete mChildren;
        mChildren = nullptr;
    }
    mFlags &= ~kExpanded;
}

// A folder that cannot be read stays collapsed, because GetChildren gives null. An empty folder
// gives an empty list and does expand.
void cPC_Entry::Expand() {
    if (IsFolder() && !Has(kExpanded) && GetChildren(false) != nullptr)
        mFlags |= kExpanded;
}

cPC_Entry* cPC_Entry::FindChildNamed(const std::string& name) {
    cDirectoryTree* children = GetChildren(false);
    if (children == nullptr)
        return nullptr;
    // Compares the last component of the real path, with case, and not the display name. Places
    // are passed over, since their labels need not match their folders.
    for (cPC_Entry* child : children->mEntries)
        if (child->mKind == kItem && LastComponent(child->mNarrowPath) == name)
            return child;
    return nullptr;
}

// Returns the entries from the first step down to the one found, without this entry itself; empty
// when nothing fits. The entries still belong to their lists.
std::vector<cPC_Entry*> cPC_Entry::FindByParsing(const cWString& text) {
    std::vector<cPC_Entry*> chain;
    if (!IsFolder() || text.IsEmpty())
        return chain;
    const std::string narrow = ShellNarrow(text);
    // The text parses when it names something that exists: an absolute path from the computer (through the place
    // that covers most of it), a relative one from a folder.
    std::string full;
    // An absolute text given to a folder leaves full empty, but can still match a child further
    // down through mAddressName.
    if (narrow[0] == '/')
        full = mKind == kComputer ? NormalPath(narrow) : std::string();
    else if (mKind != kComputer)
        full = NormalPath(JoinFolder(mNarrowPath, narrow));
    if (!full.empty() && ExistsOnDisk(full)) {
        cPC_Entry* from = this;
        std::string walked = mNarrowPath;
        if (mKind == kComputer) {
            from = nullptr;
            int32_t best = -1;
            if (cDirectoryTree* places = GetChildren(false))
                for (cPC_Entry* place : places->mEntries) {
                    const int32_t covered = CoveredComponents(place->mNarrowPath, full);
                    // With the places "/" and "/home/me", the path "/home/me/Music" is covered 0
                    // and 2 deep, so the walk starts at the home place and the chain becomes home,
                    // Music.
                    if (covered > best) {
                        best = covered;
                        from = place;
                    }
                }
            if (from == nullptr)
                return chain;
            chain.push_back(from);
            walked = from->mNarrowPath;
        }
        if (full.size() > walked.size() && full.compare(0, walked.size(), walked) == 0) {
            for (const std::string& part : SplitComponents(full.substr(walked.size()))) {
                cPC_Entry* next = from->FindChildNamed(part);
                if (next == nullptr)
                    break;
                chain.push_back(next);
                from = next;
            }
        }
        if (!chain.empty())
            return chain;
    }
    // A child by any of its names.
    if (cDirectoryTree* children = GetChildren(false))
        for (cPC_Entry* child : children->mEntries)
            if (child->mDisplayName.EqualsNoCase(text) || child->mAddressName.EqualsNoCase(text) ||
                child->mFileName.EqualsNoCase(text)) {
                chain.push_back(child);
                break;
            }
    return chain;
}

// Returns the entries for the part of the text that could be resolved and leaves the remainder in
// rest. Backslashes count as separators.
std::vector<cPC_Entry*> cPC_Entry::FindPath(const cWString& text, cWString& rest) {
    rest = cWString();
    std::vector<cPC_Entry*> chain;
    if (!IsFolder())
        return chain;
    cWString copy;
    for (int32_t i = 0; i < text.Length(); ++i)
        copy += text[i] == u'\\' ? u'/' : text[i];
    const int32_t slash = copy.FindChar(u'/');
    const cWString first = slash < 0 ? copy : cWString(copy.Text(), slash);
    // Only the first component is handled here. "../x/y" returns the parent with the rest "x/y",
    // and the caller can go on from that entry. Without a parent the chain is empty.
    if (first == u".." || first == u".") {
        cPC_Entry* entry = first == u".." ? Parent() : this;
        if (entry == nullptr)
            return chain;
        chain.push_back(entry);
        rest = slash < 0 ? cWString() : cWString(copy.Text() + slash + 1);
        return chain;
    }
    chain = FindByParsing(copy);
    if (!chain.empty())
        return chain;
    // Cuts components off the end until a prefix resolves. For "/home/me/new/file" without a
    // "new", the prefix "/home/me" is found and rest is "/new/file". When only "/" resolves, rest
    // keeps the whole text with its leading separator.
    cWString prefix = copy;
    while (!prefix.IsEmpty()) {
        int32_t cut = prefix.Length() - 1;
        while (cut >= 0 && prefix[cut] != u'/')
            --cut;
        prefix = cut <= 0 ? (cut == 0 ? cWString(u"/") : cWString()) : cWString(prefix.Text(), cut);
        if (prefix.IsEmpty())
            break;
        chain = FindByParsing(prefix);
        if (!chain.empty()) {
            const int32_t from = prefix == u"/" ? 0 : prefix.Length();
            rest = cWString(copy.Text() + from);
            return chain;
        }
        // Cutting "/" once more gives "/" again, so without this exit the loop would never end.
        if (prefix == u"/")
            break;
    }
    rest = slash < 0 ? copy : (slash == 0 ? copy : first);
    return chain;
}

// Pure text work; the result need not exist. In "/home/me" the name "../x" gives "/home/x", while
// an absolute name ignores this entry's path.
cWString cPC_Entry::CombinePath(const cWString& name) {
    const std::string narrow = ShellNarrow(name);
    if (!narrow.empty() && narrow[0] == '/')
        return ShellWide(NormalPath(narrow));
    return ShellWide(NormalPath(JoinFolder(mNarrowPath, narrow)));
}

cPC_Entry* cPC_Entry::MakeFolder(const cWString& name) {
    // The new entry goes into the list of children, so GetChildren must have been called before.
    // The computer has places only and no folder to create in.
    if (!IsFolder() || mChildren == nullptr || mKind == kComputer)
        return nullptr;
    const cWString safe = ReduceToSafeComponent(name);
    if (safe.IsEmpty())
        return nullptr;
    const std::string narrow = ShellNarrow(safe);
    // mkdir fails on a name that is already taken, so an existing folder is never returned as a
    // new one.
    if (mkdir(JoinFolder(mNarrowPath, narrow).c_str(), 0777) != 0)
        return nullptr;
    cPC_Entry* entry = CreateShellEntry(mChildren, mNarrowPath, narrow);
    if (entry == nullptr)
        return nullptr;
    mChildren->mEntries.push_back(entry);
    if (entry->IsFolder())
        mFlags |= kHasSubFolders;
    // The list holds pointers, so sorting moves no entry and the returned one stays valid. The
    // sort mode is set to 0 to go with this order.
    std::sort(mChildren->mEntries.begin(), mChildren->mEntries.end(), CompareShellEntries);
    mChildren->mSortMode = 0;
    return entry;
}

bool cPC_Entry::Rename(const cWString& name) {
    if (mKind != kItem)
        return false;
    const cWString safe = ReduceToSafeComponent(name);
    if (safe.IsEmpty())
        return false;
    const std::string folder = ParentFolder(mNarrowPath);
    const std::string target = JoinFolder(folder, ShellNarrow(safe));
    if (target == mNarrowPath)
        return true;
    // Never over an entry that is there already.
    if (ExistsOnDisk(target) || rename(mNarrowPath.c_str(), target.c_str()) != 0)
        return false;
    // The entry changes only after the disk has, so a failed rename leaves both as they were.
    mDisplayName = safe;
    mFileName = safe;
    FillNames(this, target);
    mFlags = safe[0] == u'.' ? (mFlags | kHidden) : (mFlags & ~kHidden);
    // The children's paths went with the folder.
    if (mChildren != nullptr) {
        delete mChildren;
        mChildren = nullptr;
        mFlags &= ~kExpanded;
    }
    return true;
}

// Deletes on disk first and keeps the entry if that fails. After true this object no longer
// exists, so the caller must drop its pointer.
bool cPC_Entry::Delete() {
    if (!Has(kCanDelete) || mKind != kItem)
        return false;
    if (!cFilePath(mFullPath).DeleteWithShell(true))
        return false;
    // The entry leaves its list before it is deleted; otherwise the list's destructor would delete
    // it a second time.
    if (mOwnerList != nullptr) {
        auto& entries = mOwnerList->mEntries;
        entries.erase(std::remove(entries.begin(), entries.end(), this), entries.end());
    }
    delete this;
    return true;
}
