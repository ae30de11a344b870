#pragma once
// The library of images of a document: a tree of folders (categories) filing named still pictures (entries), each
// with a creation time and a permanent identifier by which other parts of the program refer to it. The library is
// kept in the project file's library chunk. Failures are four-character codes: 'noex' (no parent category), 'noob'
// (no picture, no such entry, or a chunk of another kind), 'noca' (no such category), 'desc' (a category into
// itself), 'refc' (a move whose source cannot be removed), 'reta' (an entry still used elsewhere), 'nopa' and 'nopk'
// (no picture to give), 'root' (the root is not removed). User-interface thread only.
#include <cstdint>
#include <vector>

#include "foundation/file_path.h"
#include "foundation/guid.h"
#include "foundation/ref_count.h"
#include "foundation/wide_string.h"

class cConfigFile;
class cImageList;
class cLibraryImages;
class cRGBABlock;
class cStoryboard;
class cTagFile;

// The chunks of a library inside the project file's library chunk.
namespace nLibraryImageChunk {
constexpr cGUID kInfo = cGUID::Parse("e5cb5e68-124d-11db-8f2a-000f1f02191b");
constexpr cGUID kCategories = cGUID::Parse("e5c920a8-124d-11db-9fd7-000f1f02191b");
constexpr cGUID kCategoryList = cGUID::Parse("e5c9df8e-124d-11db-98f2-000f1f02191b");
constexpr cGUID kCategoryFile = cGUID::Parse("e5cadeac-124d-11db-9d2b-000f1f02191b");
constexpr cGUID kObjects = cGUID::Parse("e5c9607c-124d-11db-8935-000f1f02191b");
constexpr cGUID kObject = cGUID::Parse("e5ca1f62-124d-11db-9f70-000f1f02191b");
constexpr cGUID kObjectInfo = cGUID::Parse("e5cb1e76-124d-11db-9091-000f1f02191b");
constexpr cGUID kObjectFile = cGUID::Parse("e5ca9f5a-124d-11db-9d56-000f1f02191b");
} // namespace nLibraryImageChunk

// One picture of the library, shared by reference: the library holds one, each user of the entry another.
class cLibraryImageObject : public nBase::cRefCountObject {
public:
    cLibraryImageObject();
    ~cLibraryImageObject() override;
    cLibraryImageObject(const cLibraryImageObject&) = delete;
    cLibraryImageObject& operator=(const cLibraryImageObject&) = delete;

    const cGUID& GetId() const { return mId; }
    const cWString& GetName() const { return mName; }
    void SetName(const cWString& name) { mName = name; }
    // 'nopa' without a picture.
    int32_t GetSize(int32_t* width, int32_t* height) const;
    // The picture into a target of its size: 'nopk' without a picture, 'nopa' when it cannot be decoded there.
    int32_t GetImage(cRGBABlock* target) const;
    // "%d-%m-%Y %H:%M:%S" in local time.
    cWString FormatCreationTime() const;
    // The entry's information and picture chunks. Load: 'peek' when no picture chunk follows the information,
    // 'read' when the picture is damaged (the entry then has none).
    int32_t Load(cTagFile& file);
    int32_t Save(cTagFile& file) const;
    // A copy with a fresh identifier (name, creation time and picture copied), not in any library.
    cLibraryImageObject* Copy() const;

    cLibraryImages* mOwner = nullptr;
    cGUID mId;
    cWString mName;
    double mCreationTime = 0.0;
    cImageList* mImage = nullptr; // owned
};

// A folder of the library, owned by its parent (the root by the library).
class cLibraryCategory {
public:
    cLibraryCategory();
    ~cLibraryCategory();
    cLibraryCategory(const cLibraryCategory&) = delete;
    cLibraryCategory& operator=(const cLibraryCategory&) = delete;

    cLibraryCategory* Find(const cGUID& id);
    cLibraryCategory* FindHolder(const cGUID& entryId);
    // True when the other is this category or one of its ancestors.
    bool IsWithin(const cLibraryCategory* other) const;
    void AddChild(cLibraryCategory* child);
    void Detach(cLibraryCategory* child);
    void AddEntryId(const cGUID& id) { mEntryIds.push_back(id); }
    void RemoveEntryId(const cGUID& id);
    void SetName(const cWString& name) { mName = name; }
    // Removes the entries, the children and then this category (detached and destroyed); the first failure is
    // returned at once, what was removed before it stays removed.
    int32_t Remove(cLibraryImages* library);
    // The children by name ignoring case, and with a library the filed entries too.
    void Sort(cLibraryImages* library);
    // The category's section of the tree text and those of its children, read (depth-limited) and written.
    void Load(const cConfigFile& tree, const cGUID& id, cLibraryCategory* parent, int32_t depth);
    void Save(cConfigFile& tree) const;

    cGUID mId;
    cWString mName;
    cLibraryCategory* mParent = nullptr;
    std::vector<cLibraryCategory*> mChildren; // owned
    std::vector<cGUID> mEntryIds;
};

class cLibraryImages {
public:
    explicit cLibraryImages(cStoryboard* document);
    // A copy of the source's library for a duplicated document: entries keep their ids, categories get fresh ones.
    cLibraryImages(const cLibraryImages& source, cStoryboard* document);
    ~cLibraryImages();
    cLibraryImages(const cLibraryImages&) = delete;
    cLibraryImages& operator=(const cLibraryImages&) = delete;

    cLibraryImageObject* FindEntry(const cGUID& id) const;
    cLibraryCategory* GetRoot() const { return mRoot; }
    int32_t AddCategory(const cGUID& parentId, const cWString& name, cGUID* newId);
    // Reads the file through the installed loader; on success the file's folder is remembered in the document's
    // settings ("LibraryImage" / "Path").
    int32_t AddImageFromFile(const cWString& name, const cFilePath& path, const cGUID& categoryId, cGUID* newId);
    int32_t AddImage(const cWString& name, const cRGBABlock* picture, const cGUID& categoryId, cGUID* newId);
    cFilePath GetLastFolder() const;
    int32_t RemoveEntry(const cGUID& id);
    cGUID CopyEntryFrom(cLibraryImages* source, const cGUID& id);
    int32_t PasteCategory(cLibraryImages* source, const cGUID& id, const cGUID& targetId, bool move);
    int32_t PasteEntry(cLibraryImages* source, const cGUID& id, const cGUID& targetId, bool move);
    cWString UniqueCategoryName(const cLibraryCategory* target, const cWString& name) const;
    cWString UniqueEntryName(const cLibraryCategory* target, const cWString& name) const;
    // The chunks of the project file's library chunk. Load gives 0 for an intact library; any damage ('noob',
    // 'read', 'frmt') leaves what could be read, with every entry filed in one category and every filed id naming
    // an entry.
    int32_t Load(cTagFile& file);
    int32_t Save(cTagFile& file) const;

    cStoryboard* mDocument;
    std::vector<cLibraryImageObject*> mEntries; // one reference each
    cLibraryCategory* mRoot;

private:
    void Append(cLibraryImageObject* entry);
    void ReleaseEntries();
    cLibraryCategory* CloneCategory(cLibraryImages* source, const cLibraryCategory* category);
    // After a load: ids filed twice or naming no entry leave the tree, and unfiled entries go to the root.
    void Repair();
};

// Reads a picture file for the library (a new picture owned by the caller, null when it gives none); installed by
// the program (until then no file gives a picture).
using tLibraryImageLoader = cRGBABlock* (*)(const cFilePath& path);
void SetLibraryImageLoader(tLibraryImageLoader loader);

// The process-wide library clipboard: categories and entries by id with their library, resolved when pasted.
struct cLibraryClipboardEntry {
    cGUID id;
    cLibraryImages* library = nullptr;
};
void AppendToLibraryClipboard(const cLibraryClipboardEntry& entry);
std::vector<cLibraryClipboardEntry> TakeLibraryClipboard();
bool IsLibraryClipboardEmpty();
void ReplaceLibraryClipboard(cLibraryImages* library, const std::vector<cGUID>& ids);
void SetLibraryClipboardMove(int32_t move);
int32_t GetLibraryClipboardMove();
// Drops the clipboard entries of a library that goes away.
void ForgetLibraryInClipboard(const cLibraryImages* library);
