#pragma once
// The places and folders the program's own file browser shows. The root is the computer: its children are the
// user's places (the home folder, the XDG folders such as Documents and Pictures, the whole file system "/", the
// mounted volumes under /media, /run/media and /mnt, and the bookmarks of the desktop's file manager). Below a
// place the entries are the folder's files and folders as the file system lists them: names that begin with a dot
// carry the hidden bit (drawn pale), symbolic links the link bit (a link to a folder is a folder too). Entries are
// made lazily when a folder is listed; a listing replaces the previous children. User-interface thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/wide_string.h"

class cRGBABlock;
class cPC_Entry;

// The owned list of a folder's children.
class cDirectoryTree {
public:
    class cEntry;

    explicit cDirectoryTree(cPC_Entry* owner) : mOwner(owner) {}
    virtual ~cDirectoryTree();
    cDirectoryTree(const cDirectoryTree&) = delete;
    cDirectoryTree& operator=(const cDirectoryTree&) = delete;

    int32_t Count() const { return int32_t(mEntries.size()); }
    cPC_Entry* At(int32_t index) const { return mEntries[size_t(index)]; }

    cPC_Entry* mOwner;
    std::vector<cPC_Entry*> mEntries;
    // The browser's sort mode the entries are in; 0 for the listing's own order.
    int32_t mSortMode = 0;
};

class cDirectoryTree::cEntry {
public:
    // Flag bits.
    static constexpr int32_t kFolder = 0x1;
    static constexpr int32_t kFile = 0x2;
    static constexpr int32_t kLink = 0x4;
    static constexpr int32_t kHidden = 0x10000;
    static constexpr int32_t kHasSubFolders = 0x20000;
    static constexpr int32_t kExpanded = 0x40000;
    static constexpr int32_t kOwnPicture = 0x80000;
    static constexpr int32_t kCanDelete = 0x100000;
    static constexpr int32_t kInfoFailed = 0x400000;

    // Information texts.
    enum eInfo { kInfoFrames = 0, kInfoDimensions, kInfoSize, kInfoDate, kInfoTime, kInfoCount };

    virtual ~cEntry();
    cEntry(const cEntry&) = delete;
    cEntry& operator=(const cEntry&) = delete;

    virtual cDirectoryTree* GetChildren(bool refresh) = 0;
    virtual cWString GetLinkTarget() = 0;
    virtual void SetImage(cRGBABlock* picture) = 0;
    virtual cRGBABlock* GetIcon(bool storedOnly) = 0;
    virtual bool MatchesAnyPattern(const cWStringList& patterns) = 0;
    virtual bool MatchesPattern(const cWString& pattern) = 0;
    virtual void Collapse(bool freeChildren) = 0;
    virtual void Expand() = 0;
    virtual std::vector<cPC_Entry*> FindByParsing(const cWString& text) = 0;
    virtual std::vector<cPC_Entry*> FindPath(const cWString& text, cWString& rest) = 0;
    virtual cWString CombinePath(const cWString& name) = 0;
    virtual cPC_Entry* MakeFolder(const cWString& name) = 0;
    virtual bool Rename(const cWString& name) = 0;
    virtual bool Delete() = 0;

    bool IsFolder() const { return (mFlags & kFolder) != 0; }
    bool Has(int32_t bits) const { return (mFlags & bits) != 0; }
    // The entry of the list that holds this one; null for the root.
    cPC_Entry* Parent() const { return mOwnerList != nullptr ? mOwnerList->mOwner : nullptr; }

    cDirectoryTree* mOwnerList = nullptr;
    cWString mDisplayName;
    cWString mAddressName;
    cWString mFileName;
    cWString mFullPath;
    cWString mInfo[kInfoCount];
    int32_t mFlags = 0;
    cDirectoryTree* mChildren = nullptr;
    cRGBABlock* mPicture = nullptr;

protected:
    cEntry() = default;
};

// An entry of the computer's places and folders.
class cPC_Entry : public cDirectoryTree::cEntry {
public:
    // What the entry stands for.
    enum eKind { kComputer, kPlace, kItem };

    ~cPC_Entry() override;

    cDirectoryTree* GetChildren(bool refresh) override;
    cWString GetLinkTarget() override;
    void SetImage(cRGBABlock* picture) override;
    cRGBABlock* GetIcon(bool storedOnly) override;
    bool MatchesAnyPattern(const cWStringList& patterns) override;
    bool MatchesPattern(const cWString& pattern) override;
    void Collapse(bool freeChildren) override;
    void Expand() override;
    std::vector<cPC_Entry*> FindByParsing(const cWString& text) override;
    std::vector<cPC_Entry*> FindPath(const cWString& text, cWString& rest) override;
    cWString CombinePath(const cWString& name) override;
    cPC_Entry* MakeFolder(const cWString& name) override;
    bool Rename(const cWString& name) override;
    bool Delete() override;

    eKind mKind = kItem;
    // The full path as UTF-8, for the system calls.
    std::string mNarrowPath;

private:
    friend cPC_Entry* CreateRootEntry();
    friend cPC_Entry* CreateShellEntry(cDirectoryTree* ownerList, const std::string& folder, const std::string& name);
    friend cPC_Entry* CreatePlaceEntry(cDirectoryTree* ownerList, const cWString& label, const std::string& path);
    cPC_Entry() = default;
    // The child whose name in its folder is exactly the name; null when none is.
    cPC_Entry* FindChildNamed(const std::string& name);
};

// The computer: the root of every browser.
cPC_Entry* CreateRootEntry();
// The entry of one file or folder called name in the folder (a full path); null when the name gives nothing (it is
// gone, or it is "." or "..").
cPC_Entry* CreateShellEntry(cDirectoryTree* ownerList, const std::string& folder, const std::string& name);
// The entry of one of the computer's places, shown with the label.
cPC_Entry* CreatePlaceEntry(cDirectoryTree* ownerList, const cWString& label, const std::string& path);
// The listing's order: folders before files, then names in the folder ignoring case (an exact comparison breaks
// ties); the computer's places keep their order.
bool CompareShellEntries(const cPC_Entry* a, const cPC_Entry* b);

// A name typed by the user, as one component of a path: blanks around it go, separators and control characters
// become "_"; empty when nothing usable is left ("", "." or "..").
cWString ReduceToSafeComponent(const cWString& typed);

// The folders the computer shows as places, label and path, in the order shown; for tests the places are read from
// the environment ($HOME, $XDG_CONFIG_HOME/user-dirs.dirs and the bookmarks) and /proc/self/mounts each time.
struct cShellPlace {
    cWString label;
    std::string path;
};
std::vector<cShellPlace> ListShellPlaces();
