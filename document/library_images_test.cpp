/*
 * Runs the image library through its public calls: filing pictures, saving and loading through
 * in-memory streams, moving folders and refusing bad requests. Small helpers turn a library into
 * bytes and back, so a test can compare a reloaded library with its source or cut the bytes short
 * before loading. Pictures are painted with a position-dependent pattern, which lets a pixel
 * comparison notice shifted or swapped content. The libraries are built with a null document, so
 * the tests keep to calls that work without one.
 */
#include "document/library_images.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "document/image_list.h"
#include "document/internal/image_store_test_support.h"
#include "foundation/file.h"
#include "foundation/file_cache.h"
#include "foundation/result_code.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/tag_file.h"
#include "image/rgba_block.h"

namespace {

// The bytes Save writes for the library.
std::string SavedLibrary(const cLibraryImages& library) {
    cFileCache stream;
    stream.SetMode(2);
    {
        // The inner scope destroys the tag file before the stream changes mode and is read back.
        cTagFile file(&stream, true);
        EXPECT_EQ(library.Save(file), 0);
    }
    stream.SetMode(1);
    // Writing leaves the position behind the last byte, so the stream is rewound before its whole
    // size is read.
    stream.Seek(0, 0);
    std::string bytes(size_t(stream.Size()), '\0');
    EXPECT_EQ(stream.Read(bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
    return bytes;
}

// Returns the load's code unchecked, because the damage test expects failures. Stream and tag file
// are gone on return, so a later GetImage works from what the library took out of them.
int32_t LoadLibrary(cLibraryImages& library, const std::string& bytes) {
    cFileMemory stream(bytes.data(), int64_t(bytes.size()));
    cTagFile file(&stream, true);
    return library.Load(file);
}

// For the sizes used here, at most 9 by 6, the products stay within a byte (8 * 30 = 240, 5 * 40 =
// 200), so no two pixels of a picture are equal.
void Paint(cRGBABlock& picture, uint8_t red) {
    for (int32_t y = 0; y < picture.Height(); ++y)
        for (int32_t x = 0; x < picture.Width(); ++x)
            picture.At(x, y) = cRGBAPixel{uint8_t(x * 30), uint8_t(y * 40), red, 255};
}

// Names come in filing order. Every filed id must name an entry, since the lookup is used without
// a null check.
std::vector<std::string> EntryNames(const cLibraryImages& library, const cLibraryCategory* category) {
    std::vector<std::string> names;
    for (const cGUID& id : category->mEntryIds)
        names.push_back(Narrow(library.FindEntry(id)->GetName()));
    return names;
}

// The pictures live in the image store, which needs its disk map.
class LibraryImages : public testing::Test {
protected:
    // As a fixture member it is built before the test body and outlives the libraries declared
    // there.
    cScopedDiskMap mDiskMap;
};

TEST_F(LibraryImages, NamesInOneFolderAreMadeUniqueAndOtherFoldersKeepTheirs) {
    cLibraryImages library(nullptr);
    cRGBABlock picture(8, 6);
    Paint(picture, 200);
    const cGUID root = library.GetRoot()->mId;
    cGUID folder;
    ASSERT_EQ(library.AddCategory(root, cWString(u"Skies"), &folder), 0);
    for (int32_t i = 0; i < 3; ++i)
        ASSERT_EQ(library.AddImage(cWString(u"Sky"), &picture, root, nullptr), 0);
    // The same name a fourth time, but in another folder, where nothing clashes and no suffix is
    // added.
    ASSERT_EQ(library.AddImage(cWString(u"Sky"), &picture, folder, nullptr), 0);
    EXPECT_EQ(EntryNames(library, library.GetRoot()), (std::vector<std::string>{"Sky", "Sky (1)", "Sky (2)"}));
    EXPECT_EQ(EntryNames(library, library.GetRoot()->Find(folder)), (std::vector<std::string>{"Sky"}));
    // The failures: no parent, no picture, no category.
    cGUID unknown;
    // A freshly created id names no category, so each call below has a single thing wrong with it.
    unknown.Create();
    EXPECT_EQ(library.AddCategory(unknown, cWString(u"x"), nullptr), FourCC("noex"));
    EXPECT_EQ(library.AddImage(cWString(u"x"), nullptr, root, nullptr), FourCC("noob"));
    EXPECT_EQ(library.AddImage(cWString(u"x"), &picture, unknown, nullptr), FourCC("noca"));
}

TEST_F(LibraryImages, ASavedLibraryReadsBackWithItsFoldersEntriesAndPictures) {
    cLibraryImages library(nullptr);
    cRGBABlock picture(9, 5);
    Paint(picture, 250);
    cGUID folder, entry;
    ASSERT_EQ(library.AddCategory(library.GetRoot()->mId, cWString(u"Props"), &folder), 0);
    ASSERT_EQ(library.AddImage(cWString(u"Chair"), &picture, folder, &entry), 0);
    const std::string bytes = SavedLibrary(library);

    cLibraryImages read(nullptr);
    ASSERT_EQ(LoadLibrary(read, bytes), 0);
    // The root's id is saved too: a new library's own root id gives way to the stored one on load.
    EXPECT_EQ(read.GetRoot()->mId, library.GetRoot()->mId);
    ASSERT_EQ(read.GetRoot()->mChildren.size(), 1u);
    EXPECT_EQ(Narrow(read.GetRoot()->mChildren[0]->mName), "Props");
    EXPECT_EQ(EntryNames(read, read.GetRoot()->mChildren[0]), (std::vector<std::string>{"Chair"}));
    const cLibraryImageObject* chair = read.FindEntry(entry);
    ASSERT_NE(chair, nullptr);
    int32_t width = 0, height = 0;
    ASSERT_EQ(chair->GetSize(&width, &height), 0);
    EXPECT_EQ(width, 9);
    EXPECT_EQ(height, 5);
    cRGBABlock back(9, 5);
    ASSERT_EQ(chair->GetImage(&back), 0);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 9; ++x)
            ASSERT_EQ(back.At(x, y), picture.At(x, y)) << x << "," << y;
    // A 3 by 3 target for a 9 by 5 picture is refused rather than filled with a scaled or cropped
    // one.
    cRGBABlock wrong(3, 3);
    EXPECT_EQ(chair->GetImage(&wrong), FourCC("nopa"));
    // An empty library writes and reads as empty.
    cLibraryImages empty(nullptr);
    cLibraryImages emptyRead(nullptr);
    EXPECT_EQ(LoadLibrary(emptyRead, SavedLibrary(empty)), 0);
    EXPECT_TRUE(emptyRead.mEntries.empty());
}

// Damage anywhere in the chunk is reported; what was read intact is kept and every entry stays filed once.
TEST_F(LibraryImages, ADamagedLibraryKeepsWhatIsIntactAndSaysSo) {
    cLibraryImages library(nullptr);
    cRGBABlock picture(8, 6);
    Paint(picture, 100);
    // Two entries, so that a cut can damage one and leave the other readable.
    for (const char16_t* name : {u"One", u"Two"})
        ASSERT_EQ(library.AddImage(cWString(name), &picture, library.GetRoot()->mId, nullptr), 0);
    const std::string bytes = SavedLibrary(library);
    struct cCase {
        const char* name;
        std::string bytes;
    };
    const cCase cases[] = {
        {"cut short", bytes.substr(0, bytes.size() - 30)},
        {"only the information", bytes.substr(0, 80)},
        {"cut in the middle", bytes.substr(0, bytes.size() / 2)},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        cLibraryImages read(nullptr);
        // The exact code depends on where the cut falls, so any non-zero result is accepted.
        EXPECT_NE(LoadLibrary(read, c.bytes), 0);
        std::vector<cGUID> filed;
        // A std::function, because the lambda calls itself by name to descend into the children.
        std::function<void(const cLibraryCategory*)> walk = [&](const cLibraryCategory* category) {
            for (const cGUID& id : category->mEntryIds) {
                EXPECT_NE(read.FindEntry(id), nullptr);
                filed.push_back(id);
            }
            for (const cLibraryCategory* child : category->mChildren)
                walk(child);
        };
        walk(read.GetRoot());
        // An entry left unfiled would make the filed count too small, and an id filed twice would
        // make it too large.
        EXPECT_EQ(filed.size(), read.mEntries.size());
    }
}

TEST_F(LibraryImages, FoldersMoveWithinALibraryAndAreCopiedWithFreshIdsButNeverIntoThemselves) {
    cLibraryImages library(nullptr);
    cLibraryImages other(nullptr);
    cRGBABlock picture(8, 6);
    Paint(picture, 10);
    const cGUID root = library.GetRoot()->mId;
    cGUID a, b, entry;
    ASSERT_EQ(library.AddCategory(root, cWString(u"A"), &a), 0);
    ASSERT_EQ(library.AddCategory(a, cWString(u"B"), &b), 0);
    ASSERT_EQ(library.AddImage(cWString(u"Pic"), &picture, b, &entry), 0);
    // B lies inside A, so this move would cut both off from the root in a loop. The refusal must
    // leave the tree as it was, as the next steps go on using it.
    EXPECT_EQ(library.PasteCategory(&library, a, b, true), FourCC("desc"));
    EXPECT_EQ(library.PasteCategory(&library, a, a, false), FourCC("desc"));
    // Moved inside the library: same id and content.
    ASSERT_EQ(library.PasteCategory(&library, b, root, true), 0);
    ASSERT_NE(library.GetRoot()->Find(b), nullptr);
    // Find searches the whole tree and would also succeed with B still under A; only the parent
    // shows that the move took place.
    EXPECT_EQ(library.GetRoot()->Find(b)->mParent, library.GetRoot());
    // Moved to another library: copies with fresh ids, the source gone.
    ASSERT_EQ(other.PasteCategory(&library, b, other.GetRoot()->mId, true), 0);
    EXPECT_EQ(library.GetRoot()->Find(b), nullptr);
    EXPECT_EQ(library.FindEntry(entry), nullptr);
    ASSERT_EQ(other.GetRoot()->mChildren.size(), 1u);
    EXPECT_NE(other.GetRoot()->mChildren[0]->mId, b);
    ASSERT_EQ(other.mEntries.size(), 1u);
    // The picture's entry gets a new id along with its folder, so the old id resolves in neither
    // library.
    EXPECT_NE(other.mEntries[0]->GetId(), entry);
    // An entry still used elsewhere stays, and so does its folder.
    cLibraryImageObject* used = other.mEntries[0];
    // A second reference beside the library's own plays the part of a user elsewhere in the
    // program.
    used->AddRef();
    EXPECT_EQ(other.GetRoot()->mChildren[0]->Remove(&other), FourCC("reta"));
    EXPECT_EQ(other.mEntries.size(), 1u);
    // Given back only after the checks, since the refusal depends on the reference being held
    // during Remove.
    nBase::cRefCountObject::Release(used);
}

} // namespace
