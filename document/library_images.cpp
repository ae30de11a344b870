/*
 * Keeps a library of pictures as a flat list of reference-counted entries and a tree of
 * categories. The tree files entries by identifier only, so whatever adds, removes or pastes has
 * to keep list and tree in step, and loading ends with a repair pass that does so. Saving and
 * loading go through nested chunks: the tree as one configuration text, then a description and a
 * picture record per entry. Results are 0 for success or a four-character code. The clipboard,
 * shared by all libraries, holds plain library pointers, so a library removes its own items there
 * when it is destroyed.
 */
#include "document/library_images.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "document/document.h"
#include "document/image_list.h"
#include "document/undo.h"
#include "foundation/config_file.h"
#include "foundation/file.h"
#include "foundation/result_code.h"
#include "foundation/string_map.h"
#include "foundation/system_info.h"
#include "foundation/tag_file.h"
#include "foundation/user_interaction.h"
#include "image/rgba_block.h"

namespace {

// The deepest category tree read; deeper sections are left out as damage.
constexpr int32_t kDeepestCategory = 64;
// The most children or entries one category reads.
constexpr int32_t kMostFiled = 1 << 20;

// Null until SetLibraryImageLoader is called; until then AddImageFromFile answers "noob" for any
// path.
tLibraryImageLoader gLibraryImageLoader = nullptr;

// The move value is stored beside the entries, not with them: taking, replacing or forgetting
// entries leaves it as it was.
struct cLibraryClipboard {
    std::vector<cLibraryClipboardEntry> entries;
    int32_t move = 0;
};
cLibraryClipboard& Clipboard() {
    static cLibraryClipboard clipboard;
    return clipboard;
}

// A chunk around the body, its end always written; the first failure is kept.
template <typename tBody>
void WriteChunk(cTagFile& file, const cGUID& kind, int32_t& result, tBody body) {
    // A return of 8 counts as a chunk properly begun; anything else becomes "writ" and the body is
    // skipped.
    if (result == 0 && file.BeginChunk(kind) != 8)
        result = FourCC("writ");
    // The body reports its own failure through the same result variable, which it captures by
    // reference. That is how nested calls stop each other: after one failure no later body runs.
    if (result == 0)
        body();
    const int32_t ended = file.EndChunk();
    if (result == 0)
        result = ended;
}

// A library picture is image 0 of such a list. The caller owns the list until it is stored in an
// entry, whose destructor deletes it.
cImageList* NewPictureList(int32_t width, int32_t height) {
    return new cImageList(cWString(), width, height, 1.0);
}

} // namespace

void SetLibraryImageLoader(tLibraryImageLoader loader) {
    gLibraryImageLoader = loader;
}

// ---- Entries ------------------------------------------------------------------------------------------------------

cLibraryImageObject::cLibraryImageObject() {
    // Every new entry starts with an identifier of its own. Loading and copying a whole library
    // replace it afterwards; a pasted copy keeps it.
    mId.Create();
}

cLibraryImageObject::~cLibraryImageObject() {
    delete mImage;
}

// On "nopa" the two outputs are left untouched. Both pointers must be valid, as they are written
// without a test.
int32_t cLibraryImageObject::GetSize(int32_t* width, int32_t* height) const {
    if (mImage == nullptr || mImage->Count() < 1)
        return FourCC("nopa");
    *width = mImage->Width();
    *height = mImage->Height();
    return 0;
}

// The target must already have exactly the picture's size, which GetSize gives; nothing is scaled.
// "nopk" means the entry has no picture, "nopa" that the target does not fit or the read failed.
int32_t cLibraryImageObject::GetImage(cRGBABlock* target) const {
    if (mImage == nullptr || mImage->Count() < 1)
        return FourCC("nopk");
    if (target == nullptr || target->Width() != mImage->Width() || target->Height() != mImage->Height())
        return FourCC("nopa");
    return mImage->GetImage(target, 0) == 1 ? 0 : FourCC("nopa");
}

// Gives local time with the fraction of a second dropped, and an empty text when the time can't be
// converted. A creation time of 0 reads "01-01-1970 00:00:00" where local time is UTC.
cWString cLibraryImageObject::FormatCreationTime() const {
    const time_t seconds = time_t(mCreationTime);
    struct tm local {};
    if (localtime_r(&seconds, &local) == nullptr)
        return cWString();
    char text[64];
    const size_t length = strftime(text, sizeof text, "%d-%m-%Y %H:%M:%S", &local);
    return MultiByteToWString(std::string(text, length).c_str(), 65001);
}

// The copy has a new identifier and belongs to no library until Append takes it. The picture is
// cloned because each entry deletes its own.
cLibraryImageObject* cLibraryImageObject::Copy() const {
    auto* copy = new cLibraryImageObject();
    copy->mName = mName;
    copy->mCreationTime = mCreationTime;
    copy->mImage = mImage != nullptr ? cImageList::Clone(mImage) : nullptr;
    return copy;
}

// Writes two chunks in a fixed order, description then picture. The second is there even without a
// picture, just empty; "pack" tells Load which case it is.
int32_t cLibraryImageObject::Save(cTagFile& file) const {
    int32_t result = 0;
    const bool picture = mImage != nullptr && mImage->Count() > 0;
    WriteChunk(file, nLibraryImageChunk::kObjectInfo, result, [&] {
        cStringMap map;
        map.Set(cWString(u"id"), mId.ToText());
        map.Set(cWString(u"name"), mName);
        map.Set(cWString(u"timecreation"), cWString::Format(u"%lf", mCreationTime));
        map.Set(cWString(u"width"), cWString::Format(u"%d", picture ? mImage->Width() : 0));
        map.Set(cWString(u"height"), cWString::Format(u"%d", picture ? mImage->Height() : 0));
        map.Set(cWString(u"pack"), cWString(picture ? u"1" : u"0"));
        // These four positions are the same layout that Load falls back to when the stored ones
        // make no sense.
        map.Set(cWString(u"pixelorderred"), cWString(u"2"));
        map.Set(cWString(u"pixelordergreen"), cWString(u"1"));
        map.Set(cWString(u"pixelorderblue"), cWString(u"0"));
        map.Set(cWString(u"pixelorderalpha"), cWString(u"3"));
        map.Write(file);
    });
    WriteChunk(file, nLibraryImageChunk::kObjectFile, result, [&] {
        // Leaves only the body; WriteChunk still ends the chunk.
        if (!picture)
            return;
        std::unique_ptr<cFileSubFile> writer(file.OpenChunkWriter());
        if (writer == nullptr || mImage->WriteImageRecord(0, *writer) != 1)
            result = FourCC("writ");
    });
    return result;
}

// Clears the entry first, so a failed load never leaves an old picture behind. The identifier and
// name may still have been read when an error is returned, and the library then keeps the entry
// without its picture.
int32_t cLibraryImageObject::Load(cTagFile& file) {
    mId = cGUID();
    mName = cWString();
    delete mImage;
    mImage = nullptr;
    cGUID kind;
    uint64_t length = 0;
    if (!file.EnterChunk(kind, length))
        return FourCC("read");
    const cStringMap map(file);
    file.EndChunk();
    // With an unreadable identifier the entry gets a new one. No category lists that one, so
    // Repair files the entry under the root.
    if (!mId.FromString(map.Get(cWString(u"id"))))
        mId.Create();
    mName = map.Get(cWString(u"name"));
    mCreationTime = map.Get(cWString(u"timecreation")).ToDouble();
    const int32_t width = map.Get(cWString(u"width")).ToInt();
    const int32_t height = map.Get(cWString(u"height")).ToInt();
    const bool pack = map.Get(cWString(u"pack")).ToInt() != 0;
    int32_t order[4] = {map.Get(cWString(u"pixelorderred")).ToInt(), map.Get(cWString(u"pixelordergreen")).ToInt(),
                        map.Get(cWString(u"pixelorderblue")).ToInt(), map.Get(cWString(u"pixelorderalpha")).ToInt()};
    // Anything but a permutation of 0 to 3 is the usual layout.
    bool permutation = true;
    // Tests every position for its range and against every other position. The sum alone would not
    // do: 1, 1, 1, 3 also adds up to 6 but repeats a channel.
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t j = 0; j < 4; ++j)
            permutation = permutation && order[i] >= 0 && order[i] <= 3 && (i == j || order[i] != order[j]);
    if (order[0] + order[1] + order[2] + order[3] != 6 || !permutation) {
        order[0] = 2;
        order[1] = 1;
        order[2] = 0;
        order[3] = 3;
    }
    // No second chunk is an error only if the description promised a picture.
    if (!file.EnterChunk(kind, length))
        return pack ? FourCC("peek") : 0;
    int32_t result = 0;
    // A chunk of another kind, or one whose description says there is no picture, is passed over
    // and the load succeeds without a picture.
    if (kind == nLibraryImageChunk::kObjectFile && pack) {
        std::unique_ptr<cFileSubFile> reader(file.OpenChunkReader());
        uint8_t field[4] = {};
        // A picture of no or of an impossible size is damage.
        if (reader == nullptr || width <= 0 || height <= 0 || width > 65536 || height > 65536 ||
            reader->Read(field, 4) != 4) {
            result = FourCC("read");
        } else {
            // The record starts with its length, highest byte first: the bytes 0, 0, 1, 2 give
            // 258. Widening before the shift keeps a high first byte out of the sign bit.
            const uint32_t bytes = uint32_t(field[0]) << 24 | uint32_t(field[1]) << 16 | uint32_t(field[2]) << 8 |
                                   uint32_t(field[3]);
            cImageList* list = NewPictureList(width, height);
            // The length field itself takes 4 bytes of the chunk, so a chunk of 100 bytes leaves
            // 96 and a record claiming 97 is refused.
            const int64_t left = int64_t(length) - 4;
            // The order of these tests matters: the length is checked against the int32_t range
            // and the rest of the chunk before it is narrowed and anything is read with it.
            if (bytes > uint32_t(INT32_MAX) || int64_t(bytes) > left ||
                list->ReadImageRecordReordered(0, *reader, int32_t(bytes), order[0], order[1], order[2], order[3]) <= 0 ||
                list->Count() < 1) {
                // The entry has not taken the list over yet, so it is freed here.
                delete list;
                result = FourCC("read");
            } else {
                mImage = list;
            }
        }
    }
    // Reached after a damaged picture too, so that the caller can go on with the next chunk.
    file.EndChunk();
    return result;
}

// ---- Categories ---------------------------------------------------------------------------------------------------

cLibraryCategory::cLibraryCategory() {
    mId.Create();
}

// Frees the whole subtree. Entries are untouched, since a category holds only their identifiers.
cLibraryCategory::~cLibraryCategory() {
    for (cLibraryCategory* child : mChildren)
        delete child;
}

// Searches depth first and includes this category itself, so calling it on the root covers the
// whole tree. Null when the identifier is not there.
cLibraryCategory* cLibraryCategory::Find(const cGUID& id) {
    if (mId == id)
        return this;
    for (cLibraryCategory* child : mChildren)
        if (cLibraryCategory* found = child->Find(id))
            return found;
    return nullptr;
}

// Finds the category that lists the entry directly, a parent before its children. Null for an
// entry that is not filed.
cLibraryCategory* cLibraryCategory::FindHolder(const cGUID& entryId) {
    if (std::find(mEntryIds.begin(), mEntryIds.end(), entryId) != mEntryIds.end())
        return this;
    for (cLibraryCategory* child : mChildren)
        if (cLibraryCategory* found = child->FindHolder(entryId))
            return found;
    return nullptr;
}

// A category counts as within itself, which also makes PasteCategory refuse to paste a category
// onto itself.
bool cLibraryCategory::IsWithin(const cLibraryCategory* other) const {
    for (const cLibraryCategory* at = this; at != nullptr; at = at->mParent)
        if (at == other)
            return true;
    return false;
}

// The child now belongs to this category and is deleted with it. It must have been detached from
// any earlier parent, or two lists would own it.
void cLibraryCategory::AddChild(cLibraryCategory* child) {
    mChildren.push_back(child);
    child->mParent = this;
}

// Only unlinks: the caller becomes the owner of the child and has to attach it elsewhere, keep it
// or delete it.
void cLibraryCategory::Detach(cLibraryCategory* child) {
    mChildren.erase(std::remove(mChildren.begin(), mChildren.end(), child), mChildren.end());
    child->mParent = nullptr;
}

// Takes out the first match only; an identifier that is not listed is ignored.
void cLibraryCategory::RemoveEntryId(const cGUID& id) {
    const auto found = std::find(mEntryIds.begin(), mEntryIds.end(), id);
    if (found != mEntryIds.end())
        mEntryIds.erase(found);
}

// Removes the entries, then the subcategories, then deletes this object, so the pointer is dead
// after a result of 0. It stops at the first entry still in use elsewhere; what was removed before
// that stays removed. The category must be part of this library's tree.
int32_t cLibraryCategory::Remove(cLibraryImages* library) {
    // Loops on the list being empty because RemoveEntry itself takes the identifier out of it. The
    // same holds below, where each child detaches itself from this category.
    while (!mEntryIds.empty())
        if (const int32_t result = library->RemoveEntry(mEntryIds.back()); result != 0)
            return result;
    while (!mChildren.empty())
        if (const int32_t result = mChildren.back()->Remove(library); result != 0)
            return result;
    // Must come before the delete, or the parent would keep a pointer to freed memory.
    if (mParent != nullptr)
        mParent->Detach(this);
    delete this;
    return 0;
}

// Sorts one level only, ignoring case; subcategories keep their own order. Without a library just
// the child categories are sorted, since entry names can be looked up only there.
void cLibraryCategory::Sort(cLibraryImages* library) {
    std::sort(mChildren.begin(), mChildren.end(),
              [](const cLibraryCategory* a, const cLibraryCategory* b) { return a->mName.CompareNoCase(b->mName) < 0; });
    if (library == nullptr || mEntryIds.empty())
        return;
    std::vector<cLibraryImageObject*> entries;
    for (const cGUID& id : mEntryIds)
        if (cLibraryImageObject* entry = library->FindEntry(id))
            entries.push_back(entry);
    std::sort(entries.begin(), entries.end(), [](const cLibraryImageObject* a, const cLibraryImageObject* b) {
        return a->GetName().CompareNoCase(b->GetName()) < 0;
    });
    // The list is rebuilt from the entries that were found, so an identifier without an entry
    // drops out here.
    mEntryIds.clear();
    for (const cLibraryImageObject* entry : entries)
        mEntryIds.push_back(entry->GetId());
}

// Each category becomes a section named by its identifier, and parents refer to children by that
// name. Two children give "category-count" 2 with "category-0" and "category-1". An empty name is
// not written, as Load reads a missing one as empty.
void cLibraryCategory::Save(cConfigFile& tree) const {
    const cWString section = mId.ToText();
    if (!mName.IsEmpty())
        tree.SetString(section, cWString(u"name"), mName);
    tree.SetInt(section, cWString(u"category-count"), int32_t(mChildren.size()));
    for (size_t i = 0; i < mChildren.size(); ++i)
        tree.SetString(section, cWString::Format(u"category-%d", int32_t(i)), mChildren[i]->mId.ToText());
    tree.SetInt(section, cWString(u"object-count"), int32_t(mEntryIds.size()));
    for (size_t i = 0; i < mEntryIds.size(); ++i)
        tree.SetString(section, cWString::Format(u"object-%d", int32_t(i)), mEntryIds[i].ToText());
    for (const cLibraryCategory* child : mChildren)
        child->Save(tree);
}

// Reads the section named by the identifier and follows its children recursively. Entry
// identifiers are taken without asking whether such an entry exists, because the entries may not
// be loaded yet; Repair sorts that out.
void cLibraryCategory::Load(const cConfigFile& tree, const cGUID& id, cLibraryCategory* parent, int32_t depth) {
    // Set before any child is read, so that the duplicate search below can already find this
    // category.
    mId = id;
    mParent = parent;
    const cWString section = id.ToText();
    mName = tree.GetString(section, cWString(u"name"), u"");
    const int32_t children = std::clamp(tree.GetInt(section, cWString(u"category-count"), 0), 0, kMostFiled);
    // The root has depth 0. At the depth limit the children are skipped but the entries filed
    // there are still read.
    for (int32_t i = 0; i < children && depth < kDeepestCategory; ++i) {
        cGUID child;
        if (!child.FromString(tree.GetString(section, cWString::Format(u"category-%d", i), u"")) || !child.IsSet())
            continue;
        // A category that is already in the tree (a cycle, or one filed twice) is read once.
        cLibraryCategory* top = this;
        // The search has to start at the top because a repeated identifier can be anywhere in the
        // tree. If A lists B and B lists A, reading B finds A above it and skips it.
        while (top->mParent != nullptr)
            top = top->mParent;
        if (top->Find(child) != nullptr)
            continue;
        auto* category = new cLibraryCategory();
        // Attached before it is loaded, so that its own descendants can climb through it to the
        // top.
        AddChild(category);
        category->Load(tree, child, this, depth + 1);
    }
    const int32_t entries = std::clamp(tree.GetInt(section, cWString(u"object-count"), 0), 0, kMostFiled);
    for (int32_t i = 0; i < entries; ++i) {
        cGUID entry;
        if (entry.FromString(tree.GetString(section, cWString::Format(u"object-%d", i), u"")) && entry.IsSet())
            mEntryIds.push_back(entry);
    }
}

// ---- The library --------------------------------------------------------------------------------------------------

cLibraryImages::cLibraryImages(cStoryboard* document) : mDocument(document), mRoot(new cLibraryCategory()) {}

// Copies entries and tree for another document. Entries keep their identifiers, while categories,
// the root included, get new ones.
cLibraryImages::cLibraryImages(const cLibraryImages& source, cStoryboard* document)
    : mDocument(document), mRoot(nullptr) {
    for (const cLibraryImageObject* entry : source.mEntries) {
        cLibraryImageObject* copy = entry->Copy();
        // Copy made a new identifier; the old one is put back because the cloned categories list
        // entries by the source's identifiers.
        copy->mId = entry->mId;
        Append(copy);
    }
    // A std::function, because the lambda has to call itself by name for the children.
    std::function<cLibraryCategory*(const cLibraryCategory*)> clone = [&](const cLibraryCategory* from) {
        auto* category = new cLibraryCategory();
        category->mName = from->mName;
        category->mEntryIds = from->mEntryIds;
        for (const cLibraryCategory* child : from->mChildren)
            category->AddChild(clone(child));
        return category;
    };
    mRoot = clone(source.mRoot);
}

cLibraryImages::~cLibraryImages() {
    // Entries are released, not deleted: one still referenced elsewhere lives on without an owner.
    ReleaseEntries();
    delete mRoot;
    mDocument = nullptr;
    // Clipboard items hold a plain pointer to this library, which would dangle otherwise.
    ForgetLibraryInClipboard(this);
}

// Takes over the caller's reference but files the entry in no category. The caller must do that,
// or leave it to Repair, and must not bring a second entry with the same identifier.
void cLibraryImages::Append(cLibraryImageObject* entry) {
    entry->mOwner = this;
    mEntries.push_back(entry);
}

void cLibraryImages::ReleaseEntries() {
    for (cLibraryImageObject* entry : mEntries) {
        // Cleared first, since the entry may outlive the library's reference to it.
        entry->mOwner = nullptr;
        nBase::cRefCountObject::Release(entry);
    }
    mEntries.clear();
}

cLibraryImageObject* cLibraryImages::FindEntry(const cGUID& id) const {
    for (cLibraryImageObject* entry : mEntries)
        if (entry->mId == id)
            return entry;
    return nullptr;
}

namespace {

constexpr uint32_t kTextLibraryNewFolder = 11072003;
constexpr uint32_t kTextLibraryAdd = 11072004;

// A picture or a folder added to the library is a change of the project: one undo step, which takes the addition
// out of the library and puts it back. Taken out, it is the record's until it goes back or the record is freed.
class cLibraryAddUndo : public cUndoInterface {
public:
    cLibraryAddUndo(uint32_t text, cLibraryImages* library, const cGUID& parentId)
        : cUndoInterface(nBase::nUserInteraction::LocalizedText(text)), mLibrary(library), mParentId(parentId) {}
    ~cLibraryAddUndo() override {
        if (mTakenOut) {
            delete mCategory;
            nBase::cRefCountObject::Release(mEntry);
        }
    }
    int64_t MemorySize() override { return int64_t(sizeof *this); }
    // Answers 1 on every path, also when there was nothing to take out. mTakenOut changes only
    // when the addition really left the library, which keeps Redo and the destructor in step with
    // who owns it.
    int32_t Undo() override {
        if (mTakenOut)
            return 1;
        if (mEntry != nullptr) {
            // An entry another part of the project uses stays.
            if (mEntry->RefCount() != 1)
                return 1;
            // Erased without a release: the library's reference passes to this record.
            auto& entries = mLibrary->mEntries;
            entries.erase(std::remove(entries.begin(), entries.end(), mEntry), entries.end());
            // The holder is looked up now, as the entry may have been moved to another category
            // since it was added.
            if (cLibraryCategory* holder = mLibrary->GetRoot()->FindHolder(mEntry->mId))
                holder->RemoveEntryId(mEntry->mId);
            mEntry->mOwner = nullptr;
        } else if (mCategory != nullptr && mCategory->mParent != nullptr) {
            mCategory->mParent->Detach(mCategory);
        } else {
            return 1;
        }
        mTakenOut = true;
        return 1;
    }
    int32_t Redo() override {
        // The parent is found by identifier, not by a stored pointer. If it is not in the tree at
        // the moment, nothing happens and the record stays the owner.
        cLibraryCategory* parent = mTakenOut ? mLibrary->GetRoot()->Find(mParentId) : nullptr;
        if (parent == nullptr)
            return 1;
        if (mEntry != nullptr) {
            // The entry returns at the end of both lists, in the category it was first added to.
            mEntry->mOwner = mLibrary;
            mLibrary->mEntries.push_back(mEntry);
            parent->AddEntryId(mEntry->mId);
        } else {
            parent->AddChild(mCategory);
        }
        mTakenOut = false;
        return 1;
    }

    cLibraryImages* mLibrary;
    cGUID mParentId;
    // One of these two is set once the record has been pushed and the other stays null; Undo and
    // Redo choose their branch by mEntry.
    cLibraryCategory* mCategory = nullptr;
    cLibraryImageObject* mEntry = nullptr;
    bool mTakenOut = false;
};

// Records the addition on the document's history, when that is the history changes go to now.
void RecordLibraryAddition(cLibraryImages* library, const cGUID& parentId, cLibraryCategory* category,
                           cLibraryImageObject* entry) {
    cStoryboard* document = library->mDocument;
    if (document == nullptr || GetCurrentUndoHistory() != document->GetUndoHistory())
        return;
    auto* record =
        new cLibraryAddUndo(category != nullptr ? kTextLibraryNewFolder : kTextLibraryAdd, library, parentId);
    // A record that did not reach the history is still owned here. Deleting it frees nothing of
    // the library, because mTakenOut is false.
    if (!record->WasPushed()) {
        delete record;
        return;
    }
    record->mCategory = category;
    record->mEntry = entry;
}

} // namespace

// The name is used as given, so siblings may end up with the same one; only pasting makes names
// unique. An unknown parent gives "noex", and newId may be null.
int32_t cLibraryImages::AddCategory(const cGUID& parentId, const cWString& name, cGUID* newId) {
    cLibraryCategory* parent = mRoot->Find(parentId);
    if (parent == nullptr)
        return FourCC("noex");
    auto* category = new cLibraryCategory();
    category->mName = name;
    parent->AddChild(category);
    RecordLibraryAddition(this, parentId, category, nullptr);
    if (newId != nullptr)
        *newId = category->mId;
    return 0;
}

// Both the picture and the category are checked before anything is created, so a refused call
// leaves the library unchanged. The name gets a number if the category already has it.
int32_t cLibraryImages::AddImage(const cWString& name, const cRGBABlock* picture, const cGUID& categoryId,
                                 cGUID* newId) {
    if (picture == nullptr || !picture->HasPixels() || picture->Width() <= 0 || picture->Height() <= 0)
        return FourCC("noob");
    cLibraryCategory* category = mRoot->Find(categoryId);
    if (category == nullptr)
        return FourCC("noca");
    auto* entry = new cLibraryImageObject();
    entry->mCreationTime = nOS::GetTime();
    entry->mImage = NewPictureList(picture->Width(), picture->Height());
    if (entry->mImage->InsertImage(picture, -1) == 0) {
        // The entry is in no list yet and nobody else refers to it, so a plain delete is enough;
        // it frees the picture list as well.
        delete entry;
        return FourCC("noob");
    }
    entry->mName = UniqueEntryName(category, name);
    Append(entry);
    category->AddEntryId(entry->mId);
    RecordLibraryAddition(this, categoryId, nullptr, entry);
    if (newId != nullptr)
        *newId = entry->mId;
    return 0;
}

// A missing loader and a file that can't be read give the same "noob". The loaded picture is freed
// on return.
int32_t cLibraryImages::AddImageFromFile(const cWString& name, const cFilePath& path, const cGUID& categoryId,
                                         cGUID* newId) {
    std::unique_ptr<cRGBABlock> picture(gLibraryImageLoader != nullptr ? gLibraryImageLoader(path) : nullptr);
    if (picture == nullptr)
        return FourCC("noob");
    const int32_t result = AddImage(name, picture.get(), categoryId, newId);
    // The folder is remembered in the document's settings only after a successful import, for
    // GetLastFolder to offer again.
    if (result == 0 && mDocument != nullptr)
        mDocument->GetSettings().SetString(cWString(u"LibraryImage"), cWString(u"Path"), path.GetParent().GetText());
    return result;
}

cFilePath cLibraryImages::GetLastFolder() const {
    if (mDocument != nullptr) {
        const cWString folder = mDocument->GetSettings().GetString(cWString(u"LibraryImage"), cWString(u"Path"), u"");
        if (!folder.IsEmpty())
            return cFilePath(folder);
    }
    return cFilePath(kSpecialFolderDocuments);
}

// Refuses with "reta", changing nothing, while anybody but the library holds a reference.
int32_t cLibraryImages::RemoveEntry(const cGUID& id) {
    cLibraryImageObject* entry = FindEntry(id);
    if (entry == nullptr)
        return FourCC("noob");
    if (entry->RefCount() != 1)
        return FourCC("reta");
    mEntries.erase(std::remove(mEntries.begin(), mEntries.end(), entry), mEntries.end());
    // The identifier may be a reference into this very list, as it is when a category removes
    // itself, so it must not be used after this call.
    if (cLibraryCategory* holder = mRoot->FindHolder(id))
        holder->RemoveEntryId(id);
    entry->mOwner = nullptr;
    nBase::cRefCountObject::Release(entry);
    return 0;
}

// The copy joins this library but no category; the caller has to file it. An unset identifier
// means the source has no such entry.
cGUID cLibraryImages::CopyEntryFrom(cLibraryImages* source, const cGUID& id) {
    const cLibraryImageObject* entry = source != nullptr ? source->FindEntry(id) : nullptr;
    if (entry == nullptr)
        return cGUID();
    cLibraryImageObject* copy = entry->Copy();
    Append(copy);
    return copy->mId;
}

// Builds the copy inside this library, with new identifiers for categories and entries, and leaves
// attaching it to the caller. Listed identifiers without an entry are skipped.
cLibraryCategory* cLibraryImages::CloneCategory(cLibraryImages* source, const cLibraryCategory* category) {
    auto* clone = new cLibraryCategory();
    clone->mName = category->mName;
    for (const cLibraryCategory* child : category->mChildren)
        clone->AddChild(CloneCategory(source, child));
    for (const cGUID& id : category->mEntryIds) {
        const cGUID copy = CopyEntryFrom(source, id);
        if (copy.IsSet())
            clone->AddEntryId(copy);
    }
    return clone;
}

// A move within the library only relinks the category, which keeps its identifier and name.
// Everything else makes a full copy under a unique name, and a move between libraries then removes
// the original.
int32_t cLibraryImages::PasteCategory(cLibraryImages* source, const cGUID& id, const cGUID& targetId, bool move) {
    cLibraryCategory* category = source != nullptr ? source->mRoot->Find(id) : nullptr;
    cLibraryCategory* target = mRoot->Find(targetId);
    if (target == nullptr || category == nullptr)
        return FourCC("noca");
    if (source == this) {
        // Putting a category below itself would cut it off from the root in a closed ring.
        if (target->IsWithin(category))
            return FourCC("desc");
        if (move) {
            if (category->mParent != nullptr)
                category->mParent->Detach(category);
            target->AddChild(category);
            return 0;
        }
    }
    cLibraryCategory* clone = CloneCategory(source, category);
    clone->mName = UniqueCategoryName(target, clone->mName);
    target->AddChild(clone);
    if (move && source != this) {
        // The original goes only after the copy is in place. "refc" therefore means that the copy
        // exists but the source was not fully removed, because an entry is in use or because it is
        // the source's root, which a library can't do without.
        cLibraryCategory* again = source->mRoot->Find(id);
        if (again == nullptr || again == source->mRoot || again->Remove(source) != 0)
            return FourCC("refc");
    }
    return 0;
}

int32_t cLibraryImages::PasteEntry(cLibraryImages* source, const cGUID& id, const cGUID& targetId, bool move) {
    // Within one library a move only changes the filing: identifier, name and picture stay.
    if (source == this && move) {
        cLibraryCategory* holder = mRoot->FindHolder(id);
        cLibraryCategory* target = mRoot->Find(targetId);
        if (holder == nullptr || target == nullptr)
            return FourCC("noca");
        holder->RemoveEntryId(id);
        target->AddEntryId(id);
        return 0;
    }
    const cLibraryImageObject* entry = source != nullptr ? source->FindEntry(id) : nullptr;
    if (entry == nullptr)
        return FourCC("noob");
    cLibraryCategory* target = mRoot->Find(targetId);
    if (target == nullptr)
        return FourCC("noca");
    cLibraryImageObject* copy = entry->Copy();
    copy->mName = UniqueEntryName(target, entry->mName);
    Append(copy);
    target->AddEntryId(copy->mId);
    // As with categories, "refc" leaves the copy in place and the original where it was.
    if (move && source != this && source->RemoveEntry(id) != 0)
        return FourCC("refc");
    return 0;
}

// Tries the plain name, then numbers it. With "Sky" and "Sky (1)" taken the result is "Sky (2)";
// each try starts from the given name, so suffixes don't pile up.
cWString cLibraryImages::UniqueCategoryName(const cLibraryCategory* target, const cWString& name) const {
    cWString candidate = name;
    for (int32_t counter = 1;; ++counter) {
        bool taken = false;
        for (const cLibraryCategory* child : target->mChildren)
            taken = taken || child->mName == candidate;
        if (!taken)
            return candidate;
        candidate = name + cWString::Format(u" (%d)", counter);
    }
}

// Names need to be unique within one category only, so the same name may appear in another.
cWString cLibraryImages::UniqueEntryName(const cLibraryCategory* target, const cWString& name) const {
    cWString candidate = name;
    for (int32_t counter = 1;; ++counter) {
        bool taken = false;
        for (const cGUID& id : target->mEntryIds)
            if (const cLibraryImageObject* entry = FindEntry(id))
                taken = taken || entry->mName == candidate;
        if (!taken)
            return candidate;
        candidate = name + cWString::Format(u" (%d)", counter);
    }
}

// The number of entries comes first so that Load can tell when some are missing.
int32_t cLibraryImages::Save(cTagFile& file) const {
    int32_t result = 0;
    WriteChunk(file, nLibraryImageChunk::kInfo, result, [&] {
        cStringMap map;
        map.Set(cWString(u"object-count"), cWString::Format(u"%d", int32_t(mEntries.size())));
        map.Write(file);
    });
    WriteChunk(file, nLibraryImageChunk::kCategories, result, [&] {
        WriteChunk(file, nLibraryImageChunk::kCategoryList, result, [&] {
            WriteChunk(file, nLibraryImageChunk::kCategoryFile, result, [&] {
                cConfigFile tree;
                // Names the section to start from, as the other sections are not marked as root or
                // child.
                tree.SetString(cWString(u"Main"), cWString(u"root"), mRoot->mId.ToText());
                mRoot->Save(tree);
                std::unique_ptr<cFileSubFile> writer(file.OpenChunkWriter());
                result = writer == nullptr ? FourCC("writ") : tree.WriteTo(*writer);
            });
        });
    });
    WriteChunk(file, nLibraryImageChunk::kObjects, result, [&] {
        for (const cLibraryImageObject* entry : mEntries)
            WriteChunk(file, nLibraryImageChunk::kObject, result, [&] { result = entry->Save(file); });
    });
    return result;
}

// Replaces the contents and reads on after most errors, returning the first one. Whatever could be
// read is kept and repaired.
int32_t cLibraryImages::Load(cTagFile& file) {
    ReleaseEntries();
    int32_t result = 0;
    cGUID kind;
    uint64_t length = 0;
    // An empty library chunk (written before the library had its form) is an empty library.
    if (!file.EnterChunk(kind, length))
        return 0;
    int32_t objectCount = 0;
    {
        const cStringMap map(file);
        objectCount = map.Get(cWString(u"object-count")).ToInt();
    }
    file.EndChunk();
    if (objectCount < 0)
        result = FourCC("frmt");
    bool sawCategories = false;
    while (file.EnterChunk(kind, length)) {
        if (kind == nLibraryImageChunk::kCategories) {
            sawCategories = true;
            // The tree is replaced whole. It may come before or after the entries, since it holds
            // only identifiers and Repair runs last.
            delete mRoot;
            mRoot = new cLibraryCategory();
            bool read = false;
            if (file.EnterChunk(kind, length)) {
                if (kind == nLibraryImageChunk::kCategoryList && file.EnterChunk(kind, length)) {
                    // A chunk of another kind gives no reader, so the tree counts as unread, while
                    // every chunk entered is still ended below.
                    std::unique_ptr<cFileSubFile> reader(
                        kind == nLibraryImageChunk::kCategoryFile ? file.OpenChunkReader() : nullptr);
                    cConfigFile tree;
                    cGUID root;
                    if (reader != nullptr && tree.Read(*reader) == 0 &&
                        root.FromString(tree.GetString(cWString(u"Main"), cWString(u"root"), u"")) && root.IsSet()) {
                        mRoot->Load(tree, root, nullptr, 0);
                        mRoot->mName = cWString();
                        read = true;
                    }
                    file.EndChunk();
                }
                file.EndChunk();
            }
            if (!read && result == 0)
                result = FourCC("frmt");
        } else if (kind == nLibraryImageChunk::kObjects) {
            int32_t read = 0;
            // The count is tested first, so no chunk is entered beyond the announced number.
            while (read < objectCount && file.EnterChunk(kind, length)) {
                if (kind == nLibraryImageChunk::kObject) {
                    auto* entry = new cLibraryImageObject();
                    const int32_t loaded = entry->Load(file);
                    // An entry whose picture failed to load is still added if its identifier is
                    // usable, so its name and place survive.
                    if (loaded != 0 && result == 0)
                        result = loaded;
                    // An entry without an identifier of its own, or one read twice, is left out.
                    if (!entry->mId.IsSet() || FindEntry(entry->mId) != nullptr) {
                        delete entry;
                        if (result == 0)
                            result = FourCC("frmt");
                    } else {
                        Append(entry);
                    }
                    // Entries left out count as read too; chunks of another kind do not.
                    ++read;
                }
                file.EndChunk();
            }
            if (read < objectCount && result == 0)
                result = FourCC("frmt");
        } else {
            // An unknown chunk stops the load, but what came before it is still put in order.
            file.EndChunk();
            Repair();
            return FourCC("noob");
        }
        file.EndChunk();
    }
    // A library cut short misses its tree or some of its entries.
    if (result == 0 && (!sawCategories || int32_t(mEntries.size()) < objectCount))
        result = FourCC("frmt");
    Repair();
    return result;
}

// Restores the rule that every entry is filed exactly once and every filed identifier has an
// entry. If the root lists 1 and 9, a child lists 1 and 2, and the entries are 1, 2 and 3, the
// root keeps 1, the child keeps 2, 9 goes, and 3 is added to the root.
void cLibraryImages::Repair() {
    std::vector<cGUID> filed;
    std::function<void(cLibraryCategory*)> walk = [&](cLibraryCategory* category) {
        std::vector<cGUID> kept;
        for (const cGUID& id : category->mEntryIds)
            if (FindEntry(id) != nullptr && std::find(filed.begin(), filed.end(), id) == filed.end()) {
                kept.push_back(id);
                filed.push_back(id);
            }
        category->mEntryIds = kept;
        for (cLibraryCategory* child : category->mChildren)
            walk(child);
    };
    walk(mRoot);
    // Entries that no category lists would be unreachable in the tree, so they go to the root.
    for (const cLibraryImageObject* entry : mEntries)
        if (std::find(filed.begin(), filed.end(), entry->mId) == filed.end())
            mRoot->AddEntryId(entry->mId);
}

// ---- The clipboard ------------------------------------------------------------------------------------------------

void AppendToLibraryClipboard(const cLibraryClipboardEntry& entry) {
    Clipboard().entries.push_back(entry);
}

// Swapping hands the entries over and leaves the clipboard empty in one step.
std::vector<cLibraryClipboardEntry> TakeLibraryClipboard() {
    std::vector<cLibraryClipboardEntry> taken;
    taken.swap(Clipboard().entries);
    return taken;
}

bool IsLibraryClipboardEmpty() {
    return Clipboard().entries.empty();
}

// Replaces only this library's items. Those of other libraries stay, ahead of the new ones.
void ReplaceLibraryClipboard(cLibraryImages* library, const std::vector<cGUID>& ids) {
    ForgetLibraryInClipboard(library);
    for (const cGUID& id : ids)
        Clipboard().entries.push_back({id, library});
}

void SetLibraryClipboardMove(int32_t move) {
    Clipboard().move = move;
}

int32_t GetLibraryClipboardMove() {
    return Clipboard().move;
}

// Compares the pointer without following it, so it can be called from the library's destructor.
void ForgetLibraryInClipboard(const cLibraryImages* library) {
    auto& entries = Clipboard().entries;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [library](const cLibraryClipboardEntry& entry) { return entry.library == library; }),
                  entries.end());
}
