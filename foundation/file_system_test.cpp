/*
 * Checks the file system interface against real entries on disk. Each test takes a temporary
 * folder from its fixture, builds entries in it with the support helpers or plain system calls,
 * and then acts on them through cFilePath or a file system object. Results are mostly confirmed by
 * a second route, reading the disk directly, so a wrong answer from the code under test cannot
 * confirm itself. The listing tests add a fixed set of entries with chosen names, sizes and times.
 * Two tests need a second file system at /dev/shm and skip themselves when there is none to use.
 */
#include "foundation/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/file.h"
#include "foundation/guid_constants.h"
#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"

namespace {

// Turns the list into a standard vector so that a single EXPECT_EQ compares count, order and text,
// and prints both sides on failure.
std::vector<std::string> Names(const cWStringList& list) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < list.Count(); ++i) {
        names.push_back(Narrow(list[i]));
    }
    return names;
}

// Uses lstat, which does not follow a link: a dangling link counts as present, and a deleted link
// counts as gone even while its target still exists. A lookup that fails for another reason also
// reads as absent.
bool IsOnDisk(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// gtest builds a new fixture object for each test, so tests share no entries through mRoot and can
// reuse names such as "data" or "tree".
class FileSystemTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps gtest from running the test body, so no body works with an
    // empty root.
    void SetUp() override { ASSERT_FALSE(mRoot.Path().empty()); }

    // An empty argument names the temporary folder itself; other text is joined below it.
    cFilePath At(const std::string& relative) const {
        return PathOf(relative.empty() ? mRoot.Path() : mRoot / relative);
    }

    cTempFolder mRoot;
};

TEST_F(FileSystemTest, IdentifiersOfTheFileSystems) {
    EXPECT_TRUE(GetOSFileSystem()->GetIdentifier() == kGuidFileSystemOS.id);
    // Both calls must give the same object. It is shared, so callers use it without deleting it.
    EXPECT_EQ(GetOSFileSystem(), GetOSFileSystem());
    cFileSystemSubFileSystem sub(At(""));
    EXPECT_EQ(Narrow(sub.GetIdentifier().ToText()), "04553ec2-2b9d-11d6-83f2-00105aafaaab");
}

TEST_F(FileSystemTest, QueriesAnswerForEachKindOfEntry) {
    ASSERT_TRUE(WriteTestFile(mRoot / "file.bin", std::string(1234, 'x')));
    ASSERT_TRUE(SetModTime(mRoot / "file.bin", 1000000000));
    ASSERT_TRUE(MakeTestFolder(mRoot / "folder"));
    // A pipe is neither a regular file nor a folder, which makes it the entry for kFileTypeOther.
    ASSERT_EQ(mkfifo((mRoot / "pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink((mRoot / "file.bin").c_str(), (mRoot / "link").c_str()), 0);

    struct cCase {
        cFilePath path;
        bool exists;
        int32_t type;
        int64_t size; // -1: not checked (folders)
        double time;  // -1: not checked
    };
    cFilePath withSeparator = At("folder");
    withSeparator.Append(u"/"); // ends in an empty component: rendered with a trailing '/'
    // The last row has a regular file as its parent. The system reports that differently from a
    // name that is not there, yet both must read as missing, with size 0 and time 0.
    const std::vector<cCase> cases = {
        {At("file.bin"), true, kFileTypeFile, 1234, 1000000000.0},
        {At("link"), true, kFileTypeFile, 1234, 1000000000.0}, // links are followed
        {At("folder"), true, kFileTypeFolder, -1, -1},
        {withSeparator, true, kFileTypeFolder, -1, -1},
        {At("pipe"), true, kFileTypeOther, 0, -1},
        {At("missing"), false, kFileTypeMissing, 0, 0.0},
        {At("file.bin/below"), false, kFileTypeMissing, 0, 0.0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.path.GetNarrowText());
        EXPECT_EQ(c.path.Exists(), c.exists);
        EXPECT_EQ(c.path.Type(), c.type);
        // IsDirectory and IsFile must agree with Type, so for the pipe and the missing paths both
        // are false.
        EXPECT_EQ(c.path.IsDirectory(), c.type == kFileTypeFolder);
        EXPECT_EQ(c.path.IsFile(), c.type == kFileTypeFile);
        // The size of a folder depends on the underlying file system, so no fixed value could be
        // expected for it.
        if (c.size >= 0) {
            EXPECT_EQ(c.path.Size(), c.size);
        }
        if (c.time >= 0) {
            EXPECT_EQ(c.path.ModificationTime(), c.time);
        }
    }
    // 1000000000 seconds after the epoch falls in September 2001, far enough from a new year that
    // the local time zone cannot change the printed year.
    EXPECT_EQ(Narrow(At("file.bin").ModTimeTextOnDisk("%Y")), "2001");
    // A missing entry has time 0.0, but its text must be empty and not the year of the epoch.
    EXPECT_TRUE(At("missing").ModTimeTextOnDisk("%Y").IsEmpty());
    EXPECT_TRUE(cFilePath().IsDirectory()); // the root
}

// A folder of entries with known sizes and times for the listing cases.
class FileSystemListTest : public FileSystemTest {
protected:
    void SetUp() override {
        FileSystemTest::SetUp();
        struct cEntry {
            const char* name;
            int size; // -1: a folder
            time_t time;
        };
        // The values give each sort key its own order. By time it is .hidden, c, A.txt, b.txt,
        // D.dat, e. A.txt and D.dat tie at 10 bytes to test equal keys. The mixed case matters
        // too: a plain byte comparison would put D.dat before b.txt.
        const cEntry entries[] = {
            {"b.txt", 30, 4000}, {"A.txt", 10, 3000}, {".hidden", 5, 1000},
            {"c", -1, 2000},     {"D.dat", 10, 5000}, {"e", -1, 6000},
        };
        ASSERT_TRUE(MakeTestFolder(mRoot / "list"));
        for (const cEntry& e : entries) {
            const std::string path = mRoot / (std::string("list/") + e.name);
            // The size is converted to size_t only in the branch for files, so the -1 that marks a
            // folder never becomes a huge string length.
            ASSERT_TRUE(e.size < 0 ? MakeTestFolder(path) : WriteTestFile(path, std::string(size_t(e.size), 'x')));
            // The time is set after the entry is made, because creating and writing it would stamp
            // it with the current time. The folders stay empty, as adding an entry to one later
            // would change its time again.
            ASSERT_TRUE(SetModTime(path, e.time));
        }
    }

    // The list starts with a stale name, so each comparison of a result also proves that List
    // clears the list before filling it. EXPECT is used because a fatal ASSERT cannot stand in a
    // function that returns a value.
    std::vector<std::string> List(int32_t sort, int32_t filter) {
        cWStringList names;
        names.Append(u"left over");
        EXPECT_TRUE(GetOSFileSystem()->List(At("list"), names, sort, filter));
        return Names(names);
    }

    // The system's own order of the names, limited to the ones given.
    std::vector<std::string> SystemOrderOf(const std::vector<std::string>& wanted) {
        // The order in which a folder yields its names varies between file systems, so it is
        // measured with an unsorted listing instead of being written into the tests. The order of
        // the names in wanted has no effect.
        std::vector<std::string> order;
        for (const std::string& name : List(kSortNone, kListFilterNone)) {
            if (std::find(wanted.begin(), wanted.end(), name) != wanted.end()) {
                order.push_back(name);
            }
        }
        return order;
    }
};

TEST_F(FileSystemListTest, FiltersLeaveOutHiddenNamesAndFolders) {
    struct cCase {
        int32_t filter;
        std::vector<std::string> names; // sorted by name
    };
    // Filters are bits that can be combined. The first two rows expect the same names: "." and
    // ".." do not appear even without a filter, so kListSkipDotEntries has nothing more to remove,
    // and .hidden is not a dot entry in that sense.
    const std::vector<cCase> cases = {
        {kListFilterNone, {".hidden", "A.txt", "b.txt", "c", "D.dat", "e"}},
        {kListSkipDotEntries, {".hidden", "A.txt", "b.txt", "c", "D.dat", "e"}},
        {kListSkipHidden, {"A.txt", "b.txt", "c", "D.dat", "e"}},
        {kListSkipHiddenAlso, {"A.txt", "b.txt", "c", "D.dat", "e"}},
        {kListSkipFolders, {".hidden", "A.txt", "b.txt", "D.dat"}},
        {kListSkipHidden | kListSkipFolders, {"A.txt", "b.txt", "D.dat"}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.filter);
        EXPECT_EQ(List(kSortName, c.filter), c.names);
    }
}

TEST_F(FileSystemListTest, SortsByNameSizeTimeAndType) {
    struct cCase {
        int32_t sort;
        int32_t filter;
        std::vector<std::string> names;
    };
    // kSortReverse is a bit added to the key. All names and times here differ, so each reversed
    // row is the exact mirror of the row before it.
    const std::vector<cCase> cases = {
        {kSortName, kListSkipHidden, {"A.txt", "b.txt", "c", "D.dat", "e"}},
        {kSortName | kSortReverse, kListSkipHidden, {"e", "D.dat", "c", "b.txt", "A.txt"}},
        {kSortTime, kListFilterNone, {".hidden", "c", "A.txt", "b.txt", "D.dat", "e"}},
        {kSortTime | kSortReverse, kListFilterNone, {"e", "D.dat", "b.txt", "A.txt", "c", ".hidden"}},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.sort);
        EXPECT_EQ(List(c.sort, c.filter), c.names);
    }
}

TEST_F(FileSystemListTest, EqualKeysKeepTheSystemsOrder) {
    // A.txt and D.dat have the same size: they keep the order the system listed them in.
    std::vector<std::string> expected = {".hidden"};
    for (const std::string& name : SystemOrderOf({"A.txt", "D.dat"})) {
        expected.push_back(name);
    }
    expected.push_back("b.txt");
    // The sizes are 5 for .hidden, 10 for both A.txt and D.dat, and 30 for b.txt. Folders are
    // filtered out because their sizes are not under the test's control.
    EXPECT_EQ(List(kSortSize, kListSkipFolders), expected);

    // By type, the folders come first and each kind keeps the system's order; reversing reverses it all.
    std::vector<std::string> byType = SystemOrderOf({"c", "e"});
    for (const std::string& name : SystemOrderOf({".hidden", "A.txt", "b.txt", "D.dat"})) {
        byType.push_back(name);
    }
    EXPECT_EQ(List(kSortType, kListFilterNone), byType);
    std::reverse(byType.begin(), byType.end());
    // If the system lists c before e, the reversed result ends in e, c. A stable sort with a
    // descending key would keep c, e and fail here.
    EXPECT_EQ(List(kSortType | kSortReverse, kListFilterNone), byType);

    // An unknown key keeps the system's order.
    EXPECT_EQ(List(4, kListFilterNone), List(kSortNone, kListFilterNone));
}

TEST_F(FileSystemListTest, AFolderThatCannotBeReadListsNothing) {
    cWStringList names;
    names.Append(u"left over");
    // A failed listing still empties the list, so a caller that ignores the result does not see
    // old names.
    EXPECT_FALSE(GetOSFileSystem()->List(At("missing"), names, kSortName, 0));
    EXPECT_EQ(names.Count(), 0);
    // The path exists but is a file, which must fail just as a missing folder does.
    EXPECT_FALSE(GetOSFileSystem()->List(At("list/b.txt"), names, kSortName, 0));

    // ListNames appends, unsorted and unfiltered.
    names.Append(u"kept");
    EXPECT_TRUE(At("list").ListNames(names));
    // The failed calls left the list empty, so the count is "kept" plus the six entries, with
    // .hidden included.
    EXPECT_EQ(names.Count(), 7);
    EXPECT_EQ(Narrow(names[0]), "kept");
}

TEST_F(FileSystemTest, MakeDirectoryAndCreateFileOfSize) {
    const cFilePath deep = At("a/b/c");
    // Neither a nor a/b exists yet. The first argument decides whether missing parents are
    // created, so false must fail and true must succeed.
    EXPECT_FALSE(deep.MakeDirectory(false, 0777));
    EXPECT_TRUE(deep.MakeDirectory(true, 0777));
    EXPECT_TRUE(deep.IsDirectory());
    EXPECT_TRUE(deep.MakeDirectory(true, 0777));
    // A folder that already exists counts as success with either value of the flag, so callers
    // need no check beforehand. An existing file of that name, tried below, is a failure.
    EXPECT_TRUE(GetOSFileSystem()->MakeDirectory(deep, false, 0777));
    ASSERT_TRUE(WriteTestFile(mRoot / "plain", "keep"));
    EXPECT_FALSE(At("plain").MakeDirectory(false, 0777));

    EXPECT_TRUE(GetOSFileSystem()->CreateFileOfSize(At("swap"), 1048576));
    EXPECT_EQ(At("swap").Size(), 1048576);
    // An existing file is refused, not resized or overwritten; the next line proves that its four
    // bytes survive.
    EXPECT_FALSE(GetOSFileSystem()->CreateFileOfSize(At("plain"), 10));
    EXPECT_EQ(ReadTestFile(mRoot / "plain"), "keep");
    // Zero is a valid size and must still produce a file, while a negative size fails and leaves
    // no entry behind.
    EXPECT_TRUE(At("empty").CreateFileOfSize(0));
    EXPECT_EQ(At("empty").Type(), kFileTypeFile);
    EXPECT_FALSE(At("negative").CreateFileOfSize(-1));
    EXPECT_FALSE(At("negative").Exists());
}

TEST_F(FileSystemTest, OpenGivesFilesForEachMode) {
    ASSERT_TRUE(WriteTestFile(mRoot / "data", "hello"));
    // Mode 0 gives a file object that is not opened, while mode 1 reads and mode 2 writes. The
    // caller owns the result and deletes it.
    cFileInterface* unopened = GetOSFileSystem()->Open(At("data"), 0);
    ASSERT_NE(unopened, nullptr);
    EXPECT_FALSE(unopened->IsOpen());
    delete unopened;

    // A failed open gives null and not an unopened object, so callers must test the pointer before
    // using it.
    EXPECT_EQ(GetOSFileSystem()->Open(At("missing"), 1), nullptr);

    cFileInterface* in = GetOSFileSystem()->Open(At("data"), 1);
    ASSERT_NE(in, nullptr);
    // The zeroed buffer is longer than the five bytes in the file, so the text stays terminated
    // for the string comparison. Asking for 8 bytes and getting 5 also shows that a read stops at
    // the end of the file without an error.
    char text[8] = {};
    EXPECT_EQ(in->Read(text, 8), 5);
    EXPECT_STREQ(text, "hello");
    delete in;

    cFileInterface* out = GetOSFileSystem()->Open(At("new"), 2);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Write("abc", 3), 3);
    // The file is closed before its content is read back, so the check does not depend on when
    // written bytes reach the disk.
    EXPECT_EQ(out->Close(), 0);
    delete out;
    EXPECT_EQ(ReadTestFile(mRoot / "new"), "abc");
}

TEST_F(FileSystemTest, DeleteRemovesTreesWithoutFollowingLinks) {
    ASSERT_TRUE(MakeTestFolder(mRoot / "outside"));
    ASSERT_TRUE(WriteTestFile(mRoot / "outside/precious", "keep"));
    ASSERT_TRUE(MakeTestFolder(mRoot / "tree"));
    ASSERT_TRUE(MakeTestFolder(mRoot / "tree/sub"));
    ASSERT_TRUE(WriteTestFile(mRoot / "tree/sub/f", "x"));
    // This link lies inside the tree to be deleted. A delete that followed it would empty the
    // outside folder and take "precious" with it.
    ASSERT_EQ(symlink((mRoot / "outside").c_str(), (mRoot / "tree/sub/to-outside").c_str()), 0);
    ASSERT_EQ(symlink((mRoot / "outside").c_str(), (mRoot / "top-link").c_str()), 0);
    // The target does not exist, so an existence check that follows links would call this entry
    // missing and refuse to delete it.
    ASSERT_EQ(symlink((mRoot / "nowhere").c_str(), (mRoot / "dangling").c_str()), 0);
    ASSERT_TRUE(WriteTestFile(mRoot / "single", "x"));

    EXPECT_TRUE(At("tree").Delete());
    EXPECT_FALSE(IsOnDisk(mRoot / "tree"));
    EXPECT_TRUE(At("top-link").Delete()); // the link goes, its folder stays
    EXPECT_FALSE(IsOnDisk(mRoot / "top-link"));
    EXPECT_EQ(ReadTestFile(mRoot / "outside/precious"), "keep");
    EXPECT_TRUE(At("dangling").DeleteWithShell(false));
    EXPECT_FALSE(IsOnDisk(mRoot / "dangling"));
    EXPECT_TRUE(GetOSFileSystem()->Delete(At("single")));
    EXPECT_FALSE(IsOnDisk(mRoot / "single"));
    EXPECT_FALSE(At("missing").Delete());
}

TEST_F(FileSystemTest, DeleteToTheTrashKeepsARecord) {
    // The home trash lies in the folder Trash under XDG_DATA_HOME. Pointing that into the
    // temporary folder keeps the user's own trash out of the test and makes the paths below
    // predictable.
    cScopedEnv dataHome("XDG_DATA_HOME", mRoot / "data");
    ASSERT_TRUE(WriteTestFile(mRoot / "doomed.txt", "first"));
    EXPECT_TRUE(At("doomed.txt").DeleteWithShell(true));
    EXPECT_FALSE(IsOnDisk(mRoot / "doomed.txt"));
    EXPECT_EQ(ReadTestFile(mRoot / "data/Trash/files/doomed.txt"), "first");
    const std::string info = ReadTestFile(mRoot / "data/Trash/info/doomed.txt.trashinfo");
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The date after it changes with each run and is not compared.
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + mRoot.Path() + "/doomed.txt\nDeletionDate=", 0), 0u) << info;

    // A second entry of the same name takes a new name in the trash.
    ASSERT_TRUE(WriteTestFile(mRoot / "doomed.txt", "second"));
    EXPECT_TRUE(At("doomed.txt").DeleteWithShell(true));
    // The number goes after the whole name, extension included. The record takes the same new name
    // plus .trashinfo, which keeps the entry and its record paired.
    EXPECT_EQ(ReadTestFile(mRoot / "data/Trash/files/doomed.txt.2"), "second");
    EXPECT_TRUE(IsOnDisk(mRoot / "data/Trash/info/doomed.txt.2.trashinfo"));
    EXPECT_FALSE(At("missing").DeleteWithShell(true));
}

TEST_F(FileSystemTest, TrashOnAnotherFileSystemIsAtItsTop) {
    cScopedEnv dataHome("XDG_DATA_HOME", mRoot / "data");
    struct stat a;
    struct stat b;
    // Different device numbers prove that the folders lie on different file systems. The order
    // matters: both stat calls must succeed before their results are compared.
    if (stat("/dev/shm", &b) != 0 || stat(mRoot.Path().c_str(), &a) != 0 || a.st_dev == b.st_dev ||
        access("/dev/shm", W_OK) != 0) {
        GTEST_SKIP() << "no second writable file system";
    }
    const std::string trash = "/dev/shm/.Trash-" + std::to_string(getuid());
    // Noted before the delete, which may itself create this trash folder; the cleanup at the end
    // depends on the answer.
    const bool trashExisted = IsOnDisk(trash);
    // mkdtemp replaces the X characters in place, so this must be a writable array and not a
    // pointer to a literal. Afterwards it holds the path of the new folder.
    char pattern[] = "/dev/shm/corvana-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string name = folder.substr(folder.rfind('/') + 1);
    ASSERT_TRUE(WriteTestFile(folder + "/f", "away"));

    EXPECT_TRUE(PathOf(folder).DeleteWithShell(true));
    EXPECT_FALSE(IsOnDisk(folder));
    EXPECT_EQ(ReadTestFile(trash + "/files/" + name + "/f"), "away");
    // The record names the entry relative to the top of its file system.
    const std::string info = ReadTestFile(trash + "/info/" + name + ".trashinfo");
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + name + "\n", 0), 0u) << info;
    // The home trash is set up and usable, but the entry must not be carried across file systems
    // into it.
    EXPECT_FALSE(IsOnDisk(mRoot / "data/Trash/files/" + name));

    // A trash folder that was there before may hold the user's own entries, so only this test's
    // entry and its record are removed. One that first appeared during the test is removed whole.
    if (trashExisted) {
        nPlatform::RemoveTree((trash + "/files/" + name).c_str());
        nPlatform::RemoveTree((trash + "/info/" + name + ".trashinfo").c_str());
    } else {
        nPlatform::RemoveTree(trash.c_str());
    }
}

TEST_F(FileSystemTest, MoveRenamesFilesAndFolders) {
    ASSERT_TRUE(MakeTestFolder(mRoot / "from"));
    ASSERT_TRUE(WriteTestFile(mRoot / "from/f", "content"));
    ASSERT_TRUE(WriteTestFile(mRoot / "target", "old"));
    ASSERT_TRUE(WriteTestFile(mRoot / "source", "new"));

    EXPECT_TRUE(GetOSFileSystem()->Move(At("from"), At("to")));
    EXPECT_EQ(ReadTestFile(mRoot / "to/f"), "content");
    EXPECT_FALSE(IsOnDisk(mRoot / "from"));
    // The target already holds "old"; moving onto an existing file replaces it.
    EXPECT_TRUE(At("source").MoveWithShell(At("target")));
    EXPECT_EQ(ReadTestFile(mRoot / "target"), "new");
    EXPECT_FALSE(At("missing").MoveWithShell(At("elsewhere")));
}

TEST_F(FileSystemTest, MoveAcrossFileSystemsCopiesThenRemoves) {
    cTempFolder other;
    struct stat a;
    struct stat b;
    // A plain rename cannot cross file systems, so different devices are needed to reach the copy
    // and remove steps. On a single device this would only repeat the rename test.
    if (stat("/dev/shm", &b) != 0 || stat(mRoot.Path().c_str(), &a) != 0 || a.st_dev == b.st_dev) {
        GTEST_SKIP() << "no second file system to move to";
    }
    char pattern[] = "/dev/shm/corvana-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string shm = pattern;
    ASSERT_TRUE(MakeTestFolder(mRoot / "tree"));
    ASSERT_TRUE(MakeTestFolder(mRoot / "tree/sub"));
    ASSERT_TRUE(WriteTestFile(mRoot / "tree/sub/f", std::string(200000, 'q')));
    ASSERT_EQ(symlink("sub/f", (mRoot / "tree/link").c_str()), 0);

    const bool moved = At("tree").MoveWithShell(PathOf(shm + "/tree"));
    EXPECT_TRUE(moved);
    EXPECT_FALSE(IsOnDisk(mRoot / "tree"));
    EXPECT_EQ(ReadTestFile(shm + "/tree/sub/f"), std::string(200000, 'q'));
    // The link must arrive as a link, not as a second copy of the file it names. Its relative
    // target "sub/f" still fits, since the whole tree moves together.
    EXPECT_TRUE(nPlatform::IsSymbolicLink((shm + "/tree/link").c_str()));
    // This folder lies outside mRoot, so it has to be removed separately.
    nPlatform::RemoveTree(shm.c_str());
}

TEST_F(FileSystemTest, CopyCopiesFilesAndFolders) {
    ASSERT_TRUE(MakeTestFolder(mRoot / "src"));
    ASSERT_TRUE(MakeTestFolder(mRoot / "src/empty"));
    ASSERT_TRUE(MakeTestFolder(mRoot / "src/sub"));
    const std::string big(200000, 'b'); // more than one chunk
    ASSERT_TRUE(WriteTestFile(mRoot / "src/sub/big", big));
    ASSERT_TRUE(WriteTestFile(mRoot / "src/one", "1"));
    ASSERT_TRUE(MakeTestFolder(mRoot / "lonely"));

    struct cCase {
        const char* source;
        const char* destination;
        bool result;
    };
    // The rows run in order on the same disk, so "src" is copied to "dst" before the attempt to
    // copy it into its own subfolder, which would otherwise risk copying its own output again and
    // again.
    const std::vector<cCase> cases = {
        {"src/one", "one-copy", true},      {"src", "dst", true},
        {"lonely", "lonely-copy", true},                                      // an empty folder copies
        {"missing", "missing-copy", false}, {"src", "src/sub/inside", false}, // never into itself
        {"src/one", "src/one", false},                                        // never onto itself
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(cFilePath::CopyRecursive(At(c.source), At(c.destination)), c.result);
    }
    EXPECT_EQ(ReadTestFile(mRoot / "one-copy"), "1");
    EXPECT_EQ(ReadTestFile(mRoot / "dst/one"), "1");
    EXPECT_EQ(ReadTestFile(mRoot / "dst/sub/big"), big);
    EXPECT_TRUE(At("dst/empty").IsDirectory());
    EXPECT_TRUE(At("lonely-copy").IsDirectory());
    EXPECT_FALSE(At("missing-copy").Exists());
    EXPECT_FALSE(At("src/sub/inside/sub").Exists());
    // Opening a file for writing usually empties it first, so copying "src/one" onto itself could
    // destroy it. The refusal must come before that.
    EXPECT_EQ(ReadTestFile(mRoot / "src/one"), "1");
    EXPECT_TRUE(GetOSFileSystem()->Copy(At("src/one"), At("via-slot")));
    EXPECT_EQ(ReadTestFile(mRoot / "via-slot"), "1");
}

TEST_F(FileSystemTest, CopyStopsAtALinkBackIntoTheTree) {
    ASSERT_TRUE(MakeTestFolder(mRoot / "loop"));
    ASSERT_TRUE(WriteTestFile(mRoot / "loop/f", "x"));
    // The target ".." is resolved from inside loop and leads to the temporary folder, which
    // contains loop again. A copy that followed the link without a check would go round until
    // paths grew too long.
    ASSERT_EQ(symlink("..", (mRoot / "loop/up").c_str()), 0);
    ASSERT_TRUE(MakeTestFolder(mRoot / "out"));
    EXPECT_FALSE(cFilePath::CopyRecursive(At("loop"), At("out/copy")));
    // The failure does not undo the rest: the ordinary file of the folder is still copied.
    EXPECT_EQ(ReadTestFile(mRoot / "out/copy/f"), "x");
}

TEST_F(FileSystemTest, CopyFailsOnAShortReadOrAFailedWrite) {
    // A source file that announces more bytes than it gives.
    const std::string data(70000, '\0');
    // The source announces 100000 bytes, but its file holds 70000, so the copy comes up 30000
    // short. The lambda refers to data without copying it, so data is declared first and outlives
    // the file system.
    cOneFileSystem shortSource(100000, [&data] { return new cFileMemory(data.data(), int64_t(data.size())); });
    EXPECT_FALSE(cFilePath::CopyRecursive(cFilePath(u"/file", &shortSource), At("short-copy")));
    EXPECT_FALSE(IsOnDisk(mRoot / "short-copy")); // the partial copy is not left behind

    // A destination that takes no bytes: the copy fails, and a device is never deleted afterwards.
    ASSERT_TRUE(WriteTestFile(mRoot / "data", "payload"));
    // On Linux, writes to /dev/full fail as if the disk were full. The check skips this part where
    // the device is absent or not writable.
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_FALSE(cFilePath::CopyRecursive(At("data"), cFilePath(u"/dev/full")));
        EXPECT_TRUE(IsOnDisk("/dev/full"));
    }
}

TEST_F(FileSystemTest, SubFolderFileSystemStaysUnderItsRoot) {
    ASSERT_TRUE(MakeTestFolder(mRoot / "root"));
    ASSERT_TRUE(MakeTestFolder(mRoot / "root/x"));
    ASSERT_TRUE(WriteTestFile(mRoot / "root/x/y", "inside"));
    ASSERT_TRUE(WriteTestFile(mRoot / "root/x/z", "z"));
    ASSERT_TRUE(WriteTestFile(mRoot / "secret", "outside"));
    cFileSystemSubFileSystem sub(At("root"));

    // The path is relative to the root of sub, so "x/y" stands for root/x/y on disk.
    const cFilePath inside(u"x/y", &sub);
    EXPECT_TRUE(inside.Exists());
    EXPECT_EQ(inside.Type(), kFileTypeFile);
    EXPECT_EQ(inside.Size(), 6);
    EXPECT_EQ(inside.ModificationTime(), At("root/x/y").ModificationTime());
    EXPECT_TRUE(cFilePath(u"x", &sub).IsDirectory());
    EXPECT_TRUE(cFilePath(&sub).IsDirectory()); // the root itself

    cFileInterface* file = sub.Open(inside, 1);
    ASSERT_NE(file, nullptr);
    char text[8] = {};
    EXPECT_EQ(file->Read(text, 8), 6);
    EXPECT_STREQ(text, "inside");
    delete file;

    cWStringList names;
    // Sort keys and flags work as on the system's own file system: y and z come back reversed.
    EXPECT_TRUE(sub.List(cFilePath(u"x", &sub), names, kSortName | kSortReverse, 0));
    EXPECT_EQ(Names(names), (std::vector<std::string>{"z", "y"}));

    // Nothing outside the root is reachable, however the path is spelled.
    cFilePath escape(u"../secret", &sub);
    cFilePath hidden(&sub);
    // Here the dots and slashes sit inside text passed as one component, while the path above is
    // given its ".." in the constructor. From x, the two steps up lead to the root and then above
    // it, to the real file "secret".
    hidden.AppendComponent(u"x/../../secret");
    for (const cFilePath* path : {&escape, &hidden}) {
        EXPECT_FALSE(path->Exists());
        // The file exists and holds seven bytes, yet the answers match those for a missing entry,
        // so they do not even reveal that it is there.
        EXPECT_EQ(path->Type(), kFileTypeMissing);
        EXPECT_EQ(path->Size(), 0);
        EXPECT_EQ(sub.Open(*path, 1), nullptr);
        EXPECT_FALSE(sub.List(*path, names, 0, 0));
    }

    // Read-only: every changing operation refuses and leaves the disk alone.
    EXPECT_FALSE(inside.Delete());
    EXPECT_FALSE(sub.Copy(inside, cFilePath(u"x/copy", &sub)));
    EXPECT_FALSE(sub.Move(inside, cFilePath(u"x/moved", &sub)));
    EXPECT_FALSE(sub.MakeDirectory(cFilePath(u"made", &sub), true, 0777));
    EXPECT_FALSE(sub.CreateFileOfSize(cFilePath(u"sized", &sub), 10));
    // These checks go through the disk and not through sub, so an operation that returned false
    // but still changed something would be noticed.
    EXPECT_EQ(ReadTestFile(mRoot / "root/x/y"), "inside");
    EXPECT_FALSE(At("root/made").Exists());
    EXPECT_FALSE(At("root/sized").Exists());
}

} // namespace
