#include "foundation/file_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "foundation/disk_block_store.h"
#include "foundation/internal/file_test_support.h"

namespace {

constexpr int32_t kPage = cFileCache::kPageSize;

std::vector<uint8_t> FilledBytes(size_t size, uint8_t first) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = uint8_t(first + i * 7);
    }
    return bytes;
}

// The page cache over a store opened in a private folder with a small cache, so pages also go to the file.
class FileCache : public ::testing::Test {
protected:
    void SetUp() override {
        SetPreferredTempFolder(MultiByteToWString(mFolder.Path().c_str(), 1));
        ASSERT_TRUE(cDiskMap::Initialise(int64_t(cDiskMap::kChunkBlocks) * cDiskMap::kCacheBlockBytes));
    }
    void TearDown() override {
        cDiskMap::SetFaultsForTesting(cDiskMap::cFaults());
        cDiskMap::Shutdown();
        SetPreferredTempFolder(cWString());
    }

    // Reads everything from position 0.
    static std::vector<uint8_t> Content(cFileCache& cache) {
        std::vector<uint8_t> out(size_t(cache.Size()) + 16, 0xEE);
        cache.Seek(0, 0);
        out.resize(size_t(std::max(cache.Read(out.data(), int32_t(out.size())), 0)));
        return out;
    }

    cTempFolder mFolder;
    // Bytes of the store's file in use with no page stored: block 0, which is never handed out.
    const int64_t mBaseline = cDiskMap::kBlockSize;
};

TEST_F(FileCache, ReadsAndWritesAcrossPagesMatchAMemoryModel) {
    struct cStep {
        const char* name;
        bool write;
        int64_t position;
        int32_t length;
        int32_t expected; // bytes moved
    };
    const std::vector<cStep> steps = {
        {"10 bytes after a hole", true, 5000, 10, 10},
        {"read the hole and the bytes", false, 0, 6000, 5010},
        {"read past the size", false, 5010, 100, 0},
        {"read far past the size", false, 100000, 100, 0},
        {"across one page boundary", true, 4090, 12, 12},
        {"over three pages", true, 100, 9000, 9000},
        {"exactly one page", true, kPage, kPage, kPage},
        {"read the second page", false, kPage, kPage, kPage},
        {"read across all pages", false, 3, 3 * kPage, 9100 - 3},
        {"grow by a page and a half", true, 9100, kPage + kPage / 2, kPage + kPage / 2},
        {"read the tail", false, 12000, 5000, 9100 + kPage + kPage / 2 - 12000},
        {"nothing", true, 7, 0, 0},
    };
    cFileCache cache;
    EXPECT_TRUE(cache.IsOpen());
    EXPECT_EQ(cache.Mode(), 3);
    std::vector<uint8_t> model;
    uint8_t seed = 1;

    for (const cStep& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_EQ(cache.Seek(step.position, 0), 0);
        if (step.write) {
            const std::vector<uint8_t> bytes = FilledBytes(size_t(step.length), seed += 13);
            ASSERT_EQ(cache.Write(bytes.data(), step.length), step.expected);
            if (step.length > 0) {
                model.resize(std::max(model.size(), size_t(step.position) + bytes.size()));
                std::copy(bytes.begin(), bytes.end(), model.begin() + step.position);
            }
        } else {
            // Read in place hands the same bytes, wherever they lie: the store's blocks, the page held, zeros.
            std::vector<uint8_t> pieces;
            EXPECT_EQ(cache.ReadInPlace(step.length,
                                        [&pieces](const uint8_t* piece, int32_t length) {
                                            pieces.insert(pieces.end(), piece, piece + length);
                                        }),
                      step.expected);
            EXPECT_EQ(cache.Tell(), step.position + step.expected);
            EXPECT_TRUE(std::equal(pieces.begin(), pieces.end(), model.begin() + step.position));
            ASSERT_EQ(cache.Seek(step.position, 0), 0);
            std::vector<uint8_t> out(size_t(step.length), 0xEE);
            ASSERT_EQ(cache.Read(out.data(), step.length), step.expected);
            EXPECT_TRUE(std::equal(out.begin(), out.begin() + step.expected, model.begin() + step.position));
        }
        EXPECT_EQ(cache.Tell(), step.position + step.expected);
        EXPECT_EQ(cache.Size(), int64_t(model.size()));
        if (&step == &steps[0]) {
            EXPECT_EQ(cache.PageEntry(1), nullptr) << "the page written stays in memory until the file moves on";
        }
        if (&step == &steps[1]) {
            EXPECT_EQ(cache.PageEntry(0), nullptr) << "a page never written is no entry";
            EXPECT_NE(cache.PageEntry(1), nullptr);
        }
    }
    EXPECT_EQ(Content(cache), model);
    // Four pages of two blocks each are stored; the versions they replaced were released.
    EXPECT_EQ(cDiskMap::Statistics(1) - mBaseline, 4 * 2 * int64_t(cDiskMap::kBlockSize));
}

TEST_F(FileCache, SmallTypedValuesRoundTrip) {
    cFileCache cache;
    // Three pages written in small pieces store each page once, when the file moves past it: a third store fails.
    cDiskMap::cFaults faults;
    faults.storesLetThrough = 2;
    faults.stores = 1;
    cDiskMap::SetFaultsForTesting(faults);
    for (int32_t i = 0; i < 3000; ++i) {
        const int32_t value = i * 7919 - 100000;
        ASSERT_EQ(cache.Write(&value, 4), 4);
    }
    cDiskMap::SetFaultsForTesting(cDiskMap::cFaults());
    EXPECT_EQ(cache.Size(), 12000);
    cache.SetMode(1);
    EXPECT_EQ(cache.Mode(), 1);
    EXPECT_EQ(cache.Rewind(), 0);
    for (int32_t i = 0; i < 3000; ++i) {
        int32_t value = 0;
        ASSERT_EQ(cache.Read(&value, 4), 4);
        ASSERT_EQ(value, i * 7919 - 100000);
    }
    int32_t value = 0;
    EXPECT_EQ(cache.Read(&value, 4), 0);
}

TEST_F(FileCache, SeekOrigins) {
    cFileCache cache;
    const std::vector<uint8_t> bytes = FilledBytes(100, 0);
    ASSERT_EQ(cache.Write(bytes.data(), 100), 100);
    struct cCase {
        int64_t offset;
        int32_t origin;
        int64_t expected;
    };
    // The end origin counts back from the size, as the memory file does; an unknown origin changes nothing.
    const std::vector<cCase> cases = {{0, 2, 100}, {8, 2, 92}, {5, 1, 97}, {-7, 1, 90},
                                      {3, 0, 3},   {9, 7, 3},  {-1, 0, -1}};
    for (const cCase& c : cases) {
        EXPECT_EQ(cache.Seek(c.offset, c.origin), 0);
        EXPECT_EQ(cache.Tell(), c.expected) << c.offset << "," << c.origin;
    }
    uint8_t out = 0;
    EXPECT_EQ(cache.Read(&out, 1), 0) << "before the start";
    EXPECT_EQ(cache.Write(&out, 1), 0);
    EXPECT_EQ(cache.Size(), 100);
}

TEST_F(FileCache, ClonesSharePagesAndChangeIndependently) {
    auto source = std::make_unique<cFileCache>();
    const std::vector<uint8_t> original = FilledBytes(3 * kPage, 5);
    ASSERT_EQ(source->Write(original.data(), int32_t(original.size())), 3 * kPage);
    // Moving back to the first page stores the last one.
    ASSERT_EQ(source->Seek(10, 0), 0);
    uint8_t byte = 0;
    ASSERT_EQ(source->Read(&byte, 1), 1);
    ASSERT_EQ(source->Seek(10, 0), 0);
    const int64_t inUse = cDiskMap::Statistics(1);

    std::unique_ptr<cFileCache> clone(source->Clone());
    EXPECT_EQ(clone->Size(), 3 * kPage);
    EXPECT_EQ(clone->Tell(), 10);
    EXPECT_EQ(clone->Mode(), 3);
    EXPECT_EQ(cDiskMap::Statistics(1), inUse) << "a clone copies no data";
    for (int32_t page = 0; page < 3; ++page) {
        EXPECT_EQ(clone->PageEntry(page), source->PageEntry(page));
        EXPECT_EQ(cDiskMap::RefCount(clone->PageEntry(page)), 2);
    }

    // The same place written again in each: each sees its own bytes, the untouched pages stay shared.
    const std::vector<uint8_t> mine = FilledBytes(100, 77);
    const std::vector<uint8_t> theirs = FilledBytes(50, 200);
    ASSERT_EQ(source->Seek(kPage + 10, 0), 0);
    ASSERT_EQ(source->Write(mine.data(), 100), 100);
    ASSERT_EQ(clone->Seek(2 * kPage - 20, 0), 0);
    ASSERT_EQ(clone->Write(theirs.data(), 50), 50);

    std::vector<uint8_t> expectedSource = original;
    std::copy(mine.begin(), mine.end(), expectedSource.begin() + kPage + 10);
    std::vector<uint8_t> expectedClone = original;
    std::copy(theirs.begin(), theirs.end(), expectedClone.begin() + 2 * kPage - 20);
    EXPECT_EQ(Content(*source), expectedSource);
    EXPECT_EQ(Content(*clone), expectedClone);
    EXPECT_EQ(cDiskMap::RefCount(source->PageEntry(0)), 2);
    EXPECT_EQ(cDiskMap::RefCount(source->PageEntry(1)), 1);
    EXPECT_EQ(cDiskMap::RefCount(clone->PageEntry(1)), 1);
    EXPECT_EQ(cDiskMap::RefCount(clone->PageEntry(2)), 1);
    EXPECT_NE(source->PageEntry(1), clone->PageEntry(1));

    // A clone outlives its source.
    source.reset();
    EXPECT_EQ(cDiskMap::RefCount(clone->PageEntry(0)), 1);
    EXPECT_EQ(Content(*clone), expectedClone);
    clone.reset();
    EXPECT_EQ(cDiskMap::Statistics(1), mBaseline) << "every page was released";
}

TEST_F(FileCache, CloseEmptiesAndAllowsANewContent) {
    cFileCache cache;
    const std::vector<uint8_t> bytes = FilledBytes(9000, 1);
    ASSERT_EQ(cache.Write(bytes.data(), 9000), 9000);
    EXPECT_EQ(cache.Close(), 0);
    EXPECT_EQ(cache.Size(), 0);
    EXPECT_EQ(cache.Tell(), 0);
    EXPECT_EQ(cDiskMap::Statistics(1), mBaseline);
    uint8_t out[4];
    EXPECT_EQ(cache.Read(out, 4), 0);
    ASSERT_EQ(cache.Write(bytes.data() + 100, 4), 4);
    EXPECT_EQ(Content(cache), std::vector<uint8_t>(bytes.begin() + 100, bytes.begin() + 104));
}

// A changed page that cannot be stored stays in memory with its changes; a Read or Write that needs another page
// stops short there, and once the store works again nothing was lost.
TEST_F(FileCache, PagesThatCannotBeStoredStayInMemory) {
    cFileCache cache;
    std::vector<uint8_t> before(2 * kPage, 'A');
    std::fill(before.begin() + kPage, before.end(), 'C');
    ASSERT_EQ(cache.Write(before.data(), 2 * kPage), 2 * kPage);

    struct cCase {
        const char* name;
        int64_t position;
        int32_t length;
        int32_t letThrough;   // stores that succeed before the one that fails
        int32_t written;      // bytes the Write takes
        int32_t readWhileDue; // bytes a read from the start returns while the failing store is still due
    };
    const std::vector<cCase> cases = {
        {"inside one page: held, the read stops at its end", 100, 10, 0, 10, kPage},
        {"the first of two pages fails: the write stops at its end", 1000, 6000, 0, kPage - 1000, 2 * kPage},
        {"the second of two pages is held", 1000, 6000, 1, 6000, 0},
        {"growing past the end", 2 * kPage - 10, 30, 0, 10, 2 * kPage},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> old = Content(cache);
        cDiskMap::cFaults faults;
        faults.storesLetThrough = c.letThrough;
        faults.stores = 1;
        cDiskMap::SetFaultsForTesting(faults);
        const std::vector<uint8_t> bytes(size_t(c.length), 'B');
        ASSERT_EQ(cache.Seek(c.position, 0), 0);
        EXPECT_EQ(cache.Write(bytes.data(), c.length), c.written);
        EXPECT_EQ(cache.Tell(), c.position + c.written);
        EXPECT_EQ(Content(cache).size(), size_t(c.readWhileDue));
        cDiskMap::SetFaultsForTesting(cDiskMap::cFaults());
        std::vector<uint8_t> expected = old;
        expected.resize(std::max(old.size(), size_t(c.position + c.written)));
        std::fill(expected.begin() + c.position, expected.begin() + c.position + c.written, 'B');
        EXPECT_EQ(Content(cache), expected);
    }

    // A clone taken while the changed page cannot be stored holds the changes too.
    const std::vector<uint8_t> bytes(20, 'D');
    ASSERT_EQ(cache.Seek(5, 0), 0);
    ASSERT_EQ(cache.Write(bytes.data(), 20), 20);
    cDiskMap::cFaults faults;
    faults.stores = 1;
    cDiskMap::SetFaultsForTesting(faults);
    std::unique_ptr<cFileCache> clone(cache.Clone());
    cDiskMap::SetFaultsForTesting(cDiskMap::cFaults());
    const std::vector<uint8_t> expected = Content(cache);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.begin() + 5));
    EXPECT_EQ(Content(*clone), expected);

    // With the store closed the page written is held but never stored: a write stops at the end of its first page.
    cDiskMap::Shutdown();
    cFileCache orphan;
    const uint8_t pair[2] = {1, 2};
    ASSERT_EQ(orphan.Seek(kPage - 1, 0), 0);
    EXPECT_EQ(orphan.Write(pair, 2), 1);
    EXPECT_EQ(orphan.Size(), kPage);
    EXPECT_EQ(orphan.Tell(), kPage);
    uint8_t out[2] = {};
    ASSERT_EQ(orphan.Seek(kPage - 2, 0), 0);
    EXPECT_EQ(orphan.Read(out, 2), 2);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 1);
}

} // namespace
