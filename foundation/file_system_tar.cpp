/*
 * Reads a tar archive's headers once, front to back, into a tree of cTarEntry nodes, then answers
 * path queries from that tree without going back to the archive. The constructor runs ReadIndex,
 * which checks each header, joins the parts of its name, hangs the entry below its parent folder
 * and seeks past the data. If ReadIndex fails, tree and archive are dropped together and the null
 * root makes later lookups come back empty. Find is the shared route from a path to an entry. Open
 * lends the archive file to a window on the entry's bytes, so the archive stays open until
 * destruction.
 */
#include "foundation/file_system_tar.h"

#include <cstring>
#include <ctime>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/file.h"
#include "foundation/result_code.h"
#include "foundation/tar_archive.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string_list.h"
#include "platform/system_info.h"

namespace tar = nTarArchive;

namespace {

// Localised text of the warning about an archive that cannot be read.
constexpr uint32_t kTextArchiveUnreadable = 2350;

// Leaves size and dataOffset at 0; ReadIndex fills them in for files.
cTarEntry* NewEntry(const cWString& name, int32_t type, double modTime) {
    auto* entry = new cTarEntry;
    entry->name = name;
    entry->type = type;
    entry->modTime = modTime;
    return entry;
}

// Bytes of a field up to its first zero byte (or the whole field).
std::string FieldText(const uint8_t* field, int32_t width) {
    // A name that fills its field has no terminator, so the search is bounded by the width: a
    // 100-byte name in a 100-byte field comes back whole.
    const void* zero = memchr(field, 0, size_t(width));
    const size_t length = zero != nullptr ? size_t(static_cast<const uint8_t*>(zero) - field) : size_t(width);
    return std::string(reinterpret_cast<const char*>(field), length);
}

// Finds the first child of a parent by name while the index is built, where archives may hold many entries in one
// folder; queries later walk the children lists.
class cFirstChildIndex {
public:
    cTarEntry* Find(const cTarEntry* parent, const cWString& name) const {
        auto found = mEntries.find(Key(parent, name));
        return found != mEntries.end() ? found->second : nullptr;
    }
    // Both entries of a repeated name go into children, so List shows both and FreeEntries frees
    // both. The map keeps the first, which agrees with cFileSystemTarReadOnly::Find walking the
    // children from the start.
    void Add(cTarEntry* parent, cTarEntry* child) {
        parent->children.Append(child);
        mEntries.emplace(Key(parent, child->name), child); // keeps the first of equal names
    }

private:
    // The key is the parent's address as raw bytes followed by the child's name, so equal names in
    // different folders stay apart. The address part has a fixed length (four char16_t units for
    // an 8-byte pointer), which keeps it from running into the name.
    static std::u16string Key(const cTarEntry* parent, const cWString& name) {
        const uintptr_t address = reinterpret_cast<uintptr_t>(parent);
        std::u16string key(reinterpret_cast<const char16_t*>(&address), sizeof(address) / sizeof(char16_t));
        key.append(name.View());
        return key;
    }

    // The pointers are borrowed: the tree owns the entries, and this map goes away when ReadIndex
    // returns.
    std::unordered_map<std::u16string, cTarEntry*> mEntries;
};

} // namespace

cFileSystemTarReadOnly::cFileSystemTarReadOnly(cFileInterface* archive)
    : cFileSystemInterface(kFileSystemSubIdText), mArchive(archive), mRoot(NewEntry(cWString(), kTarEntryRoot, 0.0)),
      mOpenResult(0) {
    // mRoot must exist by now, because ReadIndex hangs the entries below it.
    mOpenResult = ReadIndex();
    if (mOpenResult != 0) {
        nBase::nUserInteraction::WarningDefaultButton(nBase::nUserInteraction::LocalizedText(kTextArchiveUnreadable));
        if (mArchive != nullptr) {
            mArchive->Close();
            delete mArchive;
            mArchive = nullptr;
        }
        // The entries read before the failure go too, so an archive refused at its last header
        // shows none of the earlier ones. The null root is what Find relies on afterwards.
        FreeEntries(mRoot);
        mRoot = nullptr;
    }
}

cFileSystemTarReadOnly::~cFileSystemTarReadOnly() {
    FreeEntries(mRoot);
    if (mArchive != nullptr) {
        mArchive->Close();
        delete mArchive;
    }
}

void cFileSystemTarReadOnly::FreeEntries(cTarEntry* root) {
    // Without recursion: a long name may nest folders thousands deep.
    std::vector<cTarEntry*> pending;
    if (root != nullptr) {
        pending.push_back(root);
    }
    while (!pending.empty()) {
        cTarEntry* entry = pending.back();
        pending.pop_back();
        // The children are queued before their parent is deleted, since the list that names them
        // goes with it.
        for (int32_t i = 0; i < entry->children.Count(); ++i) {
            pending.push_back(static_cast<cTarEntry*>(entry->children[i]));
        }
        delete entry;
    }
}

int32_t cFileSystemTarReadOnly::ReadBlock(uint8_t* block) {
    // A failed read (-1) is an error like a short one, never data.
    return mArchive->Read(block, tar::kBlockSize) == tar::kBlockSize ? 0 : FourCC("read");
}

int32_t cFileSystemTarReadOnly::ReadIndex() {
    // ReadBlock uses mArchive unchecked, so a null archive has to stop here.
    if (mArchive == nullptr) {
        return FourCC("read");
    }
    const int32_t refused = FourCC("inod");
    cFirstChildIndex index;
    uint8_t block[tar::kBlockSize];
    std::vector<uint8_t> longName;
    // Each turn starts at a header and handles one entry. The loop ends well at a zero block; data
    // that runs out before one is a read error.
    for (;;) {
        int32_t result = ReadBlock(block);
        if (result != 0) {
            return result;
        }
        bool allZero = true;
        for (int32_t i = 0; i < tar::kBlockSize && allZero; ++i) {
            allZero = block[i] == 0;
        }
        if (allZero) {
            return 0;
        }

        // A long-name record: its data is the name of the header that follows, read whole.
        bool haveLongName = false;
        if (block[tar::kTypeOffset] == tar::kTypeLongName) {
            int64_t length = 0;
            // The header is checked before its size is used, and kMaxNameBytes bounds the
            // allocation below.
            if (!tar::IsValidHeader(block) ||
                !tar::ReadOctal(block + tar::kSizeOffset, tar::kSizeWidth, tar::kMaxNameBytes, length)) {
                return refused;
            }
            // Rounds up to whole blocks. With 512-byte blocks a length of 700 reads 2 blocks, 1024
            // bytes, and the resize after the loop cuts the padding off again.
            const int64_t blocks = (length + tar::kBlockSize - 1) / tar::kBlockSize;
            longName.assign(size_t(blocks * tar::kBlockSize), 0);
            for (int64_t i = 0; i < blocks; ++i) {
                result = ReadBlock(longName.data() + i * tar::kBlockSize);
                if (result != 0) {
                    return result;
                }
            }
            longName.resize(size_t(length));
            haveLongName = true;
            // The buffer now takes the header that the name belongs to. It must be a file or
            // folder: a zero block or a second long-name record at this place is refused by the
            // checks below.
            result = ReadBlock(block);
            if (result != 0) {
                return result;
            }
        }

        if (!tar::IsValidHeader(block)) {
            return refused;
        }
        const uint8_t typeFlag = block[tar::kTypeOffset];
        int32_t type = 0;
        if (typeFlag == tar::kTypeFile || typeFlag == tar::kTypeFileOld) {
            type = kTarEntryFile;
        } else if (typeFlag == tar::kTypeFolder) {
            type = kTarEntryFolder;
        } else {
            return refused;
        }
        int64_t size = 0;
        // A folder's size field is not read: its size stays 0 and the next header is expected
        // directly behind it.
        if (type == kTarEntryFile &&
            !tar::ReadOctal(block + tar::kSizeOffset, tar::kSizeWidth, tar::kMaxEntrySize, size)) {
            return refused;
        }
        int64_t seconds = 0;
        if (!tar::ReadOctal(block + tar::kTimeOffset, tar::kTimeWidth, INT64_MAX / 8, seconds)) {
            seconds = 0; // a time in another encoding is not needed to read the archive
        }

        std::string fullName;
        if (haveLongName) {
            fullName = FieldText(longName.data(), int32_t(longName.size()));
        } else {
            fullName = FieldText(block + tar::kNameOffset, tar::kNameWidth);
            // The prefix field holds the leading folders: prefix "pre/fix" and name "n.txt" give
            // "pre/fix/n.txt".
            if (block[tar::kPrefixOffset] != 0) {
                fullName = FieldText(block + tar::kPrefixOffset, tar::kPrefixWidth) + "/" + fullName;
            }
        }
        // Archivers given "." to pack write "./" in front of every name and a folder "./" for the start: that part
        // leads nowhere, so it is dropped, and the start folder adds nothing.
        size_t dotParts = 0;
        // "././b/c" counts 4 and leaves "b/c"; "./" counts 2 and leaves an empty name. What
        // remains still goes through the name check, so "./../x" is refused as "../x".
        while (fullName.compare(dotParts, 2, "./") == 0) {
            dotParts += 2;
        }
        fullName.erase(0, dotParts);
        // The type matters here: a file with an empty name is not passed over but goes on to the
        // name check, which refuses it.
        if ((fullName.empty() || fullName == ".") && type == kTarEntryFolder) {
            continue;
        }
        const cWString name = MultiByteToWString(fullName.c_str(), 1);
        // Only names that stay inside a folder: the index is what extraction code turns into file names.
        if (!tar::IsSafeMemberName(name, true)) {
            return refused;
        }

        // Folders on the way are made when missing; the last part becomes the entry.
        cTarEntry* parent = mRoot;
        const double modTime = double(seconds);
        int32_t start = 0;
        // For "a/b/c.txt" this takes "a" (start 0, stop 1) and "b" (start 2, stop 3) and leaves
        // with start 4 at "c.txt". A slash at the very end, as in "folder/", also leaves the loop,
        // so that "folder" becomes the entry itself.
        for (;;) {
            int32_t stop = name.FindChar(u'/', start);
            if (stop < 0 || stop == name.Length() - 1) {
                break;
            }
            const cWString part(name.Text() + start, stop - start);
            cTarEntry* child = index.Find(parent, part);
            if (child == nullptr) {
                // A folder made on the way takes the time of the header that first needed it.
                child = NewEntry(part, kTarEntryFolder, modTime);
                index.Add(parent, child);
            }
            parent = child;
            start = stop + 1;
        }
        // A slash found here can be only the trailing one; it is cut off the entry's name.
        const int32_t stop = name.FindChar(u'/', start);
        cTarEntry* entry =
            NewEntry(cWString(name.Text() + start, (stop < 0 ? name.Length() : stop) - start), type, modTime);
        if (type == kTarEntryFile) {
            entry->size = size;
            // The header has just been read, so the position is the first data byte. This must
            // come before the seek below.
            entry->dataOffset = mArchive->Tell();
        }
        index.Add(parent, entry);

        // Data is filled up to whole blocks: 600 bytes take 1024 with 512-byte blocks, and 0 bytes
        // take none, so no seek is made.
        const int64_t padded = (entry->size + tar::kBlockSize - 1) / tar::kBlockSize * tar::kBlockSize;
        if (padded > 0) {
            result = mArchive->Seek(padded, 1);
            if (result != 0) {
                return result;
            }
        }
    }
}

// A path without components gives the root, and a null root gives null at once.
const cTarEntry* cFileSystemTarReadOnly::Find(const cFilePath& path) const {
    const cTarEntry* entry = mRoot;
    for (int32_t i = 0; entry != nullptr && i < path.GetComponentCount(); ++i) {
        const cWString& component = path.GetComponent(i);
        const cTarEntry* found = nullptr;
        for (int32_t c = 0; c < entry->children.Count() && found == nullptr; ++c) {
            const auto* child = static_cast<const cTarEntry*>(entry->children[c]);
            if (child->name == component) {
                found = child;
            }
        }
        entry = found;
    }
    return entry;
}

bool cFileSystemTarReadOnly::Exists(const cFilePath& path) {
    return Find(path) != nullptr;
}

int32_t cFileSystemTarReadOnly::Type(const cFilePath& path) {
    const cTarEntry* entry = Find(path);
    // The entry types can be returned as they are: 2 and 3 have the same meaning in eFileType.
    return entry != nullptr ? entry->type : int32_t(kFileTypeMissing);
}

int64_t cFileSystemTarReadOnly::Size(const cFilePath& path) {
    const cTarEntry* entry = Find(path);
    return entry != nullptr ? entry->size : 0;
}

double cFileSystemTarReadOnly::ModTime(const cFilePath& path) {
    const cTarEntry* entry = Find(path);
    return entry != nullptr ? entry->modTime : 0.0;
}

cWString cFileSystemTarReadOnly::ModTimeText(const cFilePath& path, const char* format) {
    const cTarEntry* entry = Find(path);
    std::tm local{};
    // The entry is tested first because the conversion reads its time. A null format or a time
    // that cannot be converted gives empty text too.
    if (entry == nullptr || format == nullptr || !nPlatform::ToLocalTime(int64_t(entry->modTime), local)) {
        return cWString();
    }
    return MultiByteToWString(nPlatform::FormatTimeC(format, local).c_str(), 0);
}

bool cFileSystemTarReadOnly::Delete(const cFilePath&) {
    return false;
}

bool cFileSystemTarReadOnly::Copy(const cFilePath&, const cFilePath&) {
    return false;
}

bool cFileSystemTarReadOnly::Move(const cFilePath&, const cFilePath&) {
    return false;
}

bool cFileSystemTarReadOnly::MakeDirectory(const cFilePath&, bool, int32_t) {
    return false;
}

bool cFileSystemTarReadOnly::CreateFileOfSize(const cFilePath&, int64_t) {
    return false;
}

bool cFileSystemTarReadOnly::List(const cFilePath& folder, cWStringList& names, int32_t sort, int32_t) {
    // Cleared before the lookup, so a failed call does not leave the caller's old names behind.
    names.Clear();
    const cTarEntry* entry = Find(folder);
    if (entry == nullptr || entry->type == kTarEntryFile) {
        return false;
    }
    for (int32_t i = 0; i < entry->children.Count(); ++i) {
        names.AppendDoubling(static_cast<const cTarEntry*>(entry->children[i])->name);
    }
    // The sort keys are asked of this file system, whichever one the given path names.
    cFilePath here(this);
    for (int32_t i = 0; i < folder.GetComponentCount(); ++i) {
        here.AppendComponent(folder.GetComponent(i));
    }
    SortFileNames(here, names, sort);
    return true;
}

cFileInterface* cFileSystemTarReadOnly::Open(const cFilePath& path, int32_t) {
    const cTarEntry* entry = Find(path);
    if (entry == nullptr) {
        return nullptr;
    }
    auto* file = new cFileSubFile;
    // The window borrows mArchive, while the caller owns the window.
    file->AttachRead(mArchive, entry->dataOffset, entry->size, true);
    return file;
}
