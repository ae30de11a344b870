#include "foundation/disk_block_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/internal/file_test_support.h"
#include "foundation/internal/text_test_support.h"
#include "foundation/memory_releaser.h"
#include "foundation/user_interaction.h"
#include "platform/direct_io.h"
#include "platform/system_info.h"

namespace nUI = nBase::nUserInteraction;

namespace {

constexpr int64_t kChunkBytes = int64_t(cDiskMap::kChunkBlocks) * cDiskMap::kCacheBlockBytes;
constexpr int64_t kDiskBlock = cDiskMap::kBlockSize;

std::vector<uint8_t> StorePattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i) {
        state = state * 214013u + 2531011u;
        bytes[i] = uint8_t(state >> 16);
    }
    return bytes;
}

std::vector<std::string> gStoreWarnings;
std::vector<std::string> gInfoTexts;
std::vector<double> gInfoProgress;
int32_t gWaitCursors = 0;
std::vector<std::string> gProgressTitles;
double gNow = 1000.0;

void RecordStoreWarning(const cWString& message, const cWString&) {
    gStoreWarnings.push_back(Narrow(message));
}

const cWString& StoreTestTexts(uint32_t identifier) {
    static const cWString cannotCreate(u"Cannot make the cache file %s");
    static const cWString releasing(u"Releasing cache memory");
    static const cWString none;
    return identifier == 9302 ? cannotCreate : identifier == 9303 ? releasing : none;
}

class cRecordingProgress : public nUI::cProgressBarDefault {
public:
    void SetTitle(const cWString& title) override { gProgressTitles.push_back(Narrow(title)); }
};

// Each test opens the store in its own folder with its own budget; the store is closed again afterwards.
class DiskMap : public ::testing::Test {
protected:
    void SetUp() override {
        gStoreWarnings.clear();
        gInfoTexts.clear();
        gInfoProgress.clear();
        gProgressTitles.clear();
        gWaitCursors = 0;
        gNow = 1000.0;
        nUI::SetWarningHook(&RecordStoreWarning);
        nUI::SetLocalizedTextHook(&StoreTestTexts);
        nUI::SetProgressBarFactory([]() -> nUI::cProgressBarInterface* { return new cRecordingProgress; });
        nUI::cMainWindowHooks hooks;
        hooks.pushWaitCursor = [] { return ++gWaitCursors; };
        hooks.popCursor = [](int32_t saved) { EXPECT_EQ(saved, gWaitCursors--); };
        hooks.setInfoBarText = [](const cWString& text, const cWString&, bool) { gInfoTexts.push_back(Narrow(text)); };
        hooks.setInfoBarProgress = [](double fraction) { gInfoProgress.push_back(fraction); };
        nUI::SetMainWindowHooks(hooks);
        cDiskMap::SetClockForTesting([] { return gNow; });
        SetPreferredTempFolder(MultiByteToWString(mFolder.Path().c_str(), 1));
    }
    void TearDown() override {
        for (cDiskMapEntry* entry : mEntries) {
            cDiskMap::ReleaseEntry(entry);
        }
        cDiskMap::Shutdown();
        cDiskMap::SetFaultsForTesting(cDiskMap::cFaults());
        cDiskMap::SetClockForTesting(nullptr);
        cDiskMap::SetWriteObserverForTesting(nullptr);
        cDiskMap::SetRunAlignmentForTesting(0);
        cDiskMap::SetRunReadsForTesting(true);
        SetPreferredTempFolder(cWString());
        nUI::SetMainWindowHooks(nUI::cMainWindowHooks());
        nUI::SetWarningHook(nullptr);
        nUI::SetLocalizedTextHook(nullptr);
        nUI::SetProgressBarFactory(nullptr);
        nPlatform::SetDirectIORefusedForTesting(false);
    }

    void Open(int64_t budget) { ASSERT_TRUE(cDiskMap::Initialise(budget)); }

    // Stores a pattern; the test releases what it keeps in mEntries at the end.
    cDiskMapEntry* Store(size_t size, uint32_t seed) {
        const std::vector<uint8_t> data = StorePattern(size, seed);
        cDiskMapEntry* entry = cDiskMap::CreateEntry(data.data(), int32_t(size));
        if (entry != nullptr) {
            mEntries.push_back(entry);
            mSeeds.push_back(seed);
        }
        return entry;
    }
    bool Holds(const cDiskMapEntry* entry, size_t size, uint32_t seed) {
        std::vector<uint8_t> out(size, 0xEE);
        return cDiskMapEntry::Read(entry, out.data(), int32_t(size)) && out == StorePattern(size, seed);
    }
    // Every stored entry reads back its own bytes.
    void CheckAll() {
        for (size_t i = 0; i < mEntries.size(); ++i) {
            if (cDiskMapEntry::Size(mEntries[i]) == 0) {
                continue;
            }
            ASSERT_TRUE(Holds(mEntries[i], size_t(cDiskMapEntry::Size(mEntries[i])), mSeeds[i])) << "entry " << i;
        }
    }
    void Forget(cDiskMapEntry* entry) {
        const auto it = std::find(mEntries.begin(), mEntries.end(), entry);
        mSeeds.erase(mSeeds.begin() + (it - mEntries.begin()));
        mEntries.erase(it);
    }

    cTempFolder mFolder;
    std::vector<cDiskMapEntry*> mEntries;
    std::vector<uint32_t> mSeeds;
};

TEST_F(DiskMap, ClosedStoreStoresNothing) {
    const uint8_t byte = 1;
    EXPECT_FALSE(cDiskMap::IsOpen());
    EXPECT_EQ(cDiskMap::CreateEntry(&byte, 1), nullptr);
    EXPECT_TRUE(cDiskMap::ReleaseEntry(nullptr));
    EXPECT_EQ(cDiskMap::RefCount(nullptr), 0);
    EXPECT_EQ(cDiskMapEntry::Size(nullptr), 0);
    EXPECT_FALSE(cDiskMapEntry::Read(nullptr, nullptr, 0));
    EXPECT_FALSE(cDiskMapEntry::Equals(nullptr, &byte, 1));
    EXPECT_FALSE(cDiskMap::BackgroundStep(true));
    cDiskMap::ReleaseCacheMemory(); // harmless while closed
}

TEST_F(DiskMap, BackingFileHasNoNameAndFallsBackToTheSystemFolder) {
    Open(0);
    EXPECT_TRUE(mFolder.Names().empty()) << "the backing file is unnamed";
    EXPECT_TRUE(gStoreWarnings.empty());
    const cFilePath path = MakeTempFilePath(7);
    EXPECT_EQ(Narrow(path.GetText()),
              mFolder.Path() + "/corvana" + std::to_string(nPlatform::GetProcessIdentifier()) + ".7.tmp");
    cDiskMap::Shutdown();

    // A preferred folder that cannot take the file: a warning naming the path, then the system's folder.
    const std::string notAFolder = mFolder / "plain-file";
    ASSERT_TRUE(WriteTestFile(notAFolder, "x"));
    SetPreferredTempFolder(MultiByteToWString(notAFolder.c_str(), 1));
    Open(0);
    ASSERT_EQ(gStoreWarnings.size(), 1u);
    EXPECT_EQ(gStoreWarnings[0].rfind("Cannot make the cache file " + notAFolder + "/corvana", 0), 0u)
        << gStoreWarnings[0];
    ASSERT_NE(Store(5000, 1), nullptr);
    CheckAll();
}

// Entry sizes under three budgets: none (straight to and from the file), two chunks, and automatic.
class DiskMapBudgets : public DiskMap, public ::testing::WithParamInterface<int64_t> {};

TEST_P(DiskMapBudgets, EntriesRoundTrip) {
    Open(GetParam());
    ASSERT_NE(Store(1, 99), nullptr); // the file's first growth, which also takes block 0
    struct cCase {
        int32_t size;
        int64_t blocks;
    };
    const std::vector<cCase> cases = {{0, 0}, {1, 1}, {2047, 1}, {2048, 1}, {2049, 2}, {5000, 3}, {70000, 35}};
    uint32_t seed = 0;
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.size);
        const int64_t inUse = cDiskMap::Statistics(1);
        cDiskMapEntry* entry = Store(size_t(c.size), ++seed);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(cDiskMap::RefCount(entry), 1);
        EXPECT_EQ(cDiskMapEntry::Size(entry), c.size);
        EXPECT_EQ(cDiskMap::Statistics(1) - inUse, c.blocks * kDiskBlock);
        std::vector<uint8_t> data = StorePattern(size_t(c.size), seed);
        if (c.size == 0) {
            uint8_t byte = 0;
            EXPECT_FALSE(cDiskMapEntry::Read(entry, &byte, 0)) << "an empty entry reads as false";
            EXPECT_TRUE(cDiskMapEntry::Equals(entry, nullptr, 0));
            continue;
        }
        EXPECT_TRUE(Holds(entry, size_t(c.size), seed));
        EXPECT_TRUE(cDiskMapEntry::Equals(entry, data.data(), c.size));
        EXPECT_FALSE(cDiskMapEntry::Equals(entry, data.data(), c.size - 1));
        data.back() ^= 1;
        EXPECT_FALSE(cDiskMapEntry::Equals(entry, data.data(), c.size));

        gStoreWarnings.clear();
        std::vector<uint8_t> out(size_t(c.size) + 1);
        EXPECT_FALSE(cDiskMapEntry::Read(entry, out.data(), c.size + 1));
        ASSERT_EQ(gStoreWarnings.size(), 1u);
        EXPECT_EQ(gStoreWarnings[0],
                  "panic: Cache File bad size (" + std::to_string(c.size + 1) + " - " + std::to_string(c.size) + ")");
    }
    cDiskMapEntry::Prefetch(mEntries.back());
    CheckAll();
    if (GetParam() == 0) {
        EXPECT_EQ(cDiskMap::Statistics(0), 0) << "nothing cached without a budget";
        EXPECT_EQ(cDiskMap::Statistics(2), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Budgets, DiskMapBudgets, ::testing::Values(int64_t(0), 2 * kChunkBytes, int64_t(-1)));

TEST_F(DiskMap, ReferencesAndTheOrderOfFreeBlocks) {
    Open(kChunkBytes);
    cDiskMapEntry* first = Store(2 * kDiskBlock, 1); // blocks 1 and 2
    cDiskMapEntry* second = Store(kDiskBlock, 2);    // block 3
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(cDiskMap::FirstBlockForTesting(first), 1u);
    EXPECT_EQ(cDiskMap::FirstBlockForTesting(second), 3u);

    cDiskMap::AddRef(first);
    EXPECT_EQ(cDiskMap::RefCount(first), 2);
    EXPECT_FALSE(cDiskMap::ReleaseEntry(first));
    EXPECT_TRUE(Holds(first, 2 * kDiskBlock, 1));
    Forget(first);
    EXPECT_TRUE(cDiskMap::ReleaseEntry(first));

    // Freed blocks go to the tail of the free list: the next store takes block 4.
    cDiskMapEntry* third = Store(kDiskBlock, 3);
    EXPECT_EQ(cDiskMap::FirstBlockForTesting(third), 4u);
    // After a rebuild the lowest free block comes first.
    cDiskMap::ResizeCache();
    cDiskMapEntry* fourth = Store(kDiskBlock, 4);
    EXPECT_EQ(cDiskMap::FirstBlockForTesting(fourth), 1u);
    CheckAll();
}

TEST_F(DiskMap, FileGrowsBy16384BlocksAndBlockedGrowthUsesMemory) {
    Open(0);
    EXPECT_EQ(cDiskMap::Statistics(3), 0);
    ASSERT_NE(Store(1, 1), nullptr);
    EXPECT_EQ(cDiskMap::Statistics(3), 16384 * kDiskBlock);
    // Block 0 is never handed out: 16382 more blocks fill the file exactly.
    ASSERT_NE(Store(size_t(16382 * kDiskBlock), 2), nullptr);
    EXPECT_EQ(cDiskMap::Statistics(3), 16384 * kDiskBlock);
    EXPECT_EQ(cDiskMap::Statistics(1), 16384 * kDiskBlock);

    // The next growth fails: the entry is kept in memory and growth rests for ten seconds.
    cDiskMap::cFaults faults;
    faults.growths = 1;
    cDiskMap::SetFaultsForTesting(faults);
    cDiskMapEntry* inMemory = Store(3000, 3);
    ASSERT_NE(inMemory, nullptr);
    EXPECT_EQ(cDiskMap::FirstBlockForTesting(inMemory), 0u);
    EXPECT_TRUE(cDiskMap::IsGrowthBlocked());
    gNow += 9.5;
    cDiskMapEntry* stillInMemory = Store(3000, 4); // no fault is left: a growth attempt would succeed
    EXPECT_EQ(cDiskMap::FirstBlockForTesting(stillInMemory), 0u);
    EXPECT_EQ(cDiskMap::Statistics(3), 16384 * kDiskBlock);
    EXPECT_TRUE(cDiskMap::IsGrowthBlocked());
    gNow += 0.5;
    cDiskMapEntry* onFile = Store(3000, 5);
    EXPECT_NE(cDiskMap::FirstBlockForTesting(onFile), 0u);
    EXPECT_FALSE(cDiskMap::IsGrowthBlocked());
    EXPECT_EQ(cDiskMap::Statistics(3), 2 * 16384 * kDiskBlock);
    CheckAll();
}

TEST_F(DiskMap, CacheStaysWithinItsBudget) {
    const int64_t budget = 2 * kChunkBytes;
    Open(budget);
    int64_t stored = 0;
    for (uint32_t i = 0; i < 400; ++i) {
        const size_t size = 1 + (size_t(i) * 7919) % 9000;
        ASSERT_NE(Store(size, i), nullptr);
        stored += int64_t(size);
        ASSERT_LE(cDiskMap::Statistics(2), budget);
        ASSERT_LE(cDiskMap::Statistics(0), cDiskMap::Statistics(2));
    }
    EXPECT_GT(stored, 3 * budget) << "the entries do not fit the cache";
    EXPECT_EQ(cDiskMap::Statistics(2), budget);
    // Read back in another order, so that the reads evict as well.
    for (size_t i = mEntries.size(); i-- > 0;) {
        ASSERT_TRUE(Holds(mEntries[i], size_t(cDiskMapEntry::Size(mEntries[i])), mSeeds[i])) << i;
        ASSERT_TRUE(
            cDiskMapEntry::Equals(mEntries[(i * 37) % mEntries.size()],
                                  StorePattern(size_t(cDiskMapEntry::Size(mEntries[(i * 37) % mEntries.size()])),
                                               mSeeds[(i * 37) % mEntries.size()])
                                      .data(),
                                  cDiskMapEntry::Size(mEntries[(i * 37) % mEntries.size()])));
    }
    EXPECT_LE(cDiskMap::Statistics(2), budget);
    for (cDiskMapEntry* entry : mEntries) {
        EXPECT_TRUE(cDiskMap::ReleaseEntry(entry));
    }
    mEntries.clear();
    EXPECT_EQ(cDiskMap::Statistics(1), kDiskBlock) << "only block 0 is in use";
    EXPECT_EQ(cDiskMap::Statistics(0), 0);
}

// Stores that bypass the processor's caches keep every byte: line and block ends, a source off its alignment, a
// cache too small to hold them (the streamed blocks are written to the file as they are evicted), and a nested scope
// whose end leaves the outer one streaming.
TEST_F(DiskMap, StreamedStoresHoldTheirBytes) {
    Open(2 * kChunkBytes);
    {
        const cDiskMap::cStreamedStores streamed;
        const size_t sizes[] = {1, 15, 63, 64, 65, 127, 2047, 2048, 2049, 4096 + 80, 20480};
        for (uint32_t round = 0; round < 40; ++round) {
            for (size_t k = 0; k < std::size(sizes); ++k) {
                const uint32_t seed = round * 100 + uint32_t(k);
                // One byte in front, so that the source is not on a 16-byte boundary.
                std::vector<uint8_t> data(sizes[k] + 1, 0x5A);
                const std::vector<uint8_t> pattern = StorePattern(sizes[k], seed);
                std::copy(pattern.begin(), pattern.end(), data.begin() + 1);
                cDiskMapEntry* entry = cDiskMap::CreateEntry(data.data() + 1, int32_t(sizes[k]));
                ASSERT_NE(entry, nullptr);
                mEntries.push_back(entry);
                mSeeds.push_back(seed);
            }
            if (round == 20) {
                const cDiskMap::cStreamedStores inner;
            }
        }
        EXPECT_GT(cDiskMap::Statistics(1), 2 * 2 * kChunkBytes) << "the entries do not fit the cache";
    }
    ASSERT_NE(Store(3000, 9999), nullptr);
    CheckAll();
}

TEST_F(DiskMap, BackgroundWriterWritesEveryChangedBlock) {
    Open(4 * kChunkBytes);
    const int64_t failuresBefore = cDiskMap::FailedWriteCount();
    for (uint32_t i = 0; i < 20; ++i) {
        ASSERT_NE(Store(5 * kDiskBlock, i), nullptr);
    }
    ASSERT_EQ(cDiskMap::DirtyBlockCountForTesting(), 100);

    EXPECT_EQ(cDiskMap::SuspendBackground(), 1);
    EXPECT_TRUE(cDiskMap::BackgroundStep(false));
    EXPECT_EQ(cDiskMap::DirtyBlockCountForTesting(), 100) << "suspended";
    EXPECT_EQ(cDiskMap::ResumeBackground(), 0);
    EXPECT_EQ(cDiskMap::ResumeBackground(), 0);

    int32_t steps = 0;
    while (cDiskMap::BackgroundStep(false)) {
        ++steps;
        ASSERT_LT(steps, 1000);
    }
    EXPECT_EQ(steps, 101) << "one block a step, then the walk's end";
    EXPECT_EQ(cDiskMap::DirtyBlockCountForTesting(), 0);
    EXPECT_FALSE(cDiskMap::BackgroundStep(false)) << "the rebuild waits for a full step";
    EXPECT_TRUE(cDiskMap::BackgroundStep(true));
    EXPECT_FALSE(cDiskMap::BackgroundStep(true)) << "idle";
    // A cache change starts the walk again from the least recently used block.
    EXPECT_TRUE(Holds(mEntries[3], 5 * kDiskBlock, mSeeds[3]));
    EXPECT_TRUE(cDiskMap::BackgroundStep(false));

    // Everything is in the file now: the cache can go although no write would succeed.
    cDiskMap::cFaults faults;
    faults.writes = -1;
    cDiskMap::SetFaultsForTesting(faults);
    cDiskMap::SetBudget(0);
    cDiskMap::ResizeCache();
    EXPECT_EQ(cDiskMap::Statistics(2), 0);
    EXPECT_EQ(cDiskMap::FailedWriteCount(), failuresBefore);
    CheckAll();
}

TEST_F(DiskMap, FailedWritesAreReportedAndLoseNothing) {
    struct cCase {
        const char* name;
        int64_t budget;
    };
    for (const cCase& c : {cCase{"straight to the file", 0}, cCase{"evicted from the cache", kChunkBytes}}) {
        SCOPED_TRACE(c.name);
        Open(c.budget);
        for (uint32_t i = 0; i < 10; ++i) {
            ASSERT_NE(Store(5000, i), nullptr);
        }
        const int64_t failuresBefore = cDiskMap::FailedWriteCount();
        cDiskMap::cFaults faults;
        faults.writes = -1;
        cDiskMap::SetFaultsForTesting(faults);
        // Writes gather in runs of blocks, so a failure shows once a run has to go out.
        bool refused = false;
        for (uint32_t i = 100; i < 300 && !refused; ++i) {
            refused = Store(5000, i) == nullptr;
        }
        EXPECT_TRUE(refused) << "a store whose write failed gives null";
        EXPECT_GT(cDiskMap::FailedWriteCount(), failuresBefore);
        if (c.budget > 0) {
            EXPECT_GT(cDiskMap::DirtyBlockCountForTesting(), 0) << "unwritten blocks stay changed";
        }
        CheckAll();

        // Once writes work again, everything reaches the file intact.
        cDiskMap::SetFaultsForTesting(cDiskMap::cFaults());
        ASSERT_NE(Store(5000, 999), nullptr);
        while (cDiskMap::BackgroundStep(true)) {
        }
        EXPECT_EQ(cDiskMap::DirtyBlockCountForTesting(), 0);
        cDiskMap::SetBudget(0);
        cDiskMap::ResizeCache();
        EXPECT_EQ(cDiskMap::Statistics(2), 0);
        CheckAll();
        for (cDiskMapEntry* entry : mEntries) {
            cDiskMap::ReleaseEntry(entry);
        }
        mEntries.clear();
        mSeeds.clear();
        cDiskMap::Shutdown();
    }
}

TEST_F(DiskMap, FailedReadsGiveFalse) {
    Open(0);
    // Two entries of 150 blocks each: the first is written out when the second's run fills.
    cDiskMapEntry* first = Store(150 * kDiskBlock, 1);
    ASSERT_NE(Store(150 * kDiskBlock, 2), nullptr);
    ASSERT_NE(first, nullptr);
    cDiskMap::cFaults faults;
    faults.reads = 1;
    cDiskMap::SetFaultsForTesting(faults);
    std::vector<uint8_t> out(150 * kDiskBlock);
    EXPECT_FALSE(cDiskMapEntry::Read(first, out.data(), int32_t(out.size())));
    EXPECT_TRUE(Holds(first, out.size(), 1));
    // The first 32 blocks are still in the read-ahead; the comparison reads further on.
    const std::vector<uint8_t> expected = StorePattern(out.size(), 1);
    faults.reads = 1;
    cDiskMap::SetFaultsForTesting(faults);
    EXPECT_FALSE(cDiskMapEntry::Equals(first, expected.data(), int32_t(expected.size())));
    EXPECT_TRUE(cDiskMapEntry::Equals(first, expected.data(), int32_t(expected.size())));
    CheckAll();
}

TEST_F(DiskMap, ReadAheadNeverServesBlocksWrittenSince) {
    Open(0);
    cDiskMapEntry* first = Store(119 * kDiskBlock, 1);  // blocks 1-119
    cDiskMapEntry* second = Store(9 * kDiskBlock, 2);   // 120-128: a full run goes out
    cDiskMapEntry* pending = Store(10 * kDiskBlock, 3); // 129-138 wait in the next run
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(cDiskMap::FirstBlockForTesting(pending), 129u);
    // Reading block 120 reads ahead 32 blocks, taking the file's old bytes of 129-138 along.
    EXPECT_TRUE(Holds(second, 9 * kDiskBlock, 2));
    // A store at block 1, far from both, sends the pending run to the file.
    Forget(first);
    cDiskMap::ReleaseEntry(first);
    cDiskMap::ResizeCache();
    cDiskMapEntry* low = Store(kDiskBlock, 4);
    EXPECT_EQ(cDiskMap::FirstBlockForTesting(low), 1u);
    EXPECT_TRUE(Holds(pending, 10 * kDiskBlock, 3));
    CheckAll();
}

// What a run of stores, releases and reads leaves behind: whether each read gave the entry's bytes, the cached blocks
// from the most recently used on, and the count of changed ones.
struct cReadTrace {
    std::vector<uint8_t> reads;
    std::vector<uint32_t> cached;
    int64_t dirty = 0;

    bool operator==(const cReadTrace&) const = default;
};

// Reads that take a run of uncached blocks from the file at once (or, for runs read in order, through the read-ahead)
// give the same bytes, and leave the cache as reading block by block does, with runs of every length and start that
// meet a cache too small for them, blocks that wait in the pending write run or sit in the read-ahead, cache blocks
// scattered by releases, a failed read, and an entry that ends on the file's last block.
TEST_F(DiskMap, RunReadsMatchReadsBlockByBlock) {
    const size_t sizes[] = {
        65536, 1, 65535, 65537, 5000, 70000, 150 * kDiskBlock + 7, 2048, 96 * kDiskBlock, 33 * kDiskBlock - 1};
    auto run = [&](int64_t budget, bool runReads) {
        cDiskMap::SetRunReadsForTesting(runReads);
        Open(budget);
        cReadTrace trace;
        auto readAll = [&](auto index) {
            for (size_t i = 0; i < mEntries.size(); ++i) {
                const size_t k = index(i);
                trace.reads.push_back(Holds(mEntries[k], size_t(cDiskMapEntry::Size(mEntries[k])), mSeeds[k]));
            }
        };
        uint32_t seed = 0;
        for (uint32_t i = 0; i < 40; ++i) {
            Store(sizes[i % std::size(sizes)], ++seed);
        }
        // The first file read fails: the entry stored first is on file unless the cache holds everything.
        cDiskMap::cFaults faults;
        faults.reads = 1;
        cDiskMap::SetFaultsForTesting(faults);
        std::vector<uint8_t> out(sizes[0]);
        trace.reads.push_back(cDiskMapEntry::Read(mEntries[0], out.data(), int32_t(out.size())));
        cDiskMap::SetFaultsForTesting(cDiskMap::cFaults());
        // Newest first: the blocks evicted last still wait in the write buffer.
        readAll([&](size_t i) { return mEntries.size() - 1 - i; });
        for (size_t i = mEntries.size(); i-- > 0;) {
            if (i % 3 == 1) {
                cDiskMap::ReleaseEntry(mEntries[i]);
                Forget(mEntries[i]);
            }
        }
        for (uint32_t i = 0; i < 12; ++i) {
            Store(sizes[(i * 7) % std::size(sizes)], ++seed);
        }
        readAll([&](size_t i) { return (i * 7) % mEntries.size(); });
        while (cDiskMap::BackgroundStep(true)) {
        }
        // The rest of the file: a filler, released unread, and an entry on the file's last 40 blocks, its last block
        // partly used.
        const int64_t left = (cDiskMap::Statistics(3) - cDiskMap::Statistics(1)) / kDiskBlock;
        const std::vector<uint8_t> zeros(size_t(left - 40) * kDiskBlock);
        cDiskMapEntry* filler = cDiskMap::CreateEntry(zeros.data(), int32_t(zeros.size()));
        Store(40 * kDiskBlock - 3, ++seed);
        EXPECT_EQ(cDiskMap::Statistics(1), cDiskMap::Statistics(3)) << "the file is full";
        EXPECT_EQ(cDiskMap::FirstBlockForTesting(mEntries.back()), cDiskMap::Statistics(3) / kDiskBlock - 40);
        cDiskMap::ReleaseEntry(filler);
        readAll([](size_t i) { return i; });
        Store(sizes[0], ++seed);
        readAll([&](size_t i) { return mEntries.size() - 1 - i; });

        std::vector<uint32_t> cached(size_t(cDiskMap::Statistics(0) / kDiskBlock));
        cached.resize(size_t(cDiskMap::CachedBlockOrderForTesting(cached.data(), int64_t(cached.size()))));
        trace.cached = cached;
        trace.dirty = cDiskMap::DirtyBlockCountForTesting();
        for (cDiskMapEntry* entry : mEntries) {
            cDiskMap::ReleaseEntry(entry);
        }
        mEntries.clear();
        mSeeds.clear();
        cDiskMap::Shutdown();
        cDiskMap::SetRunReadsForTesting(true);
        return trace;
    };
    for (int64_t budget : {2 * kChunkBytes, 9 * kChunkBytes, 200 * kChunkBytes}) {
        SCOPED_TRACE(budget);
        const cReadTrace blockByBlock = run(budget, false);
        const cReadTrace runs = run(budget, true);
        EXPECT_EQ(std::count(runs.reads.begin(), runs.reads.end(), 0), budget < 200 * kChunkBytes ? 1 : 0)
            << "only the read given a fault fails";
        EXPECT_TRUE(runs.reads == blockByBlock.reads);
        EXPECT_EQ(runs.cached, blockByBlock.cached);
        EXPECT_EQ(runs.dirty, blockByBlock.dirty);
    }
}

// Runs written to the backing file, as the store reports them: first block and block count.
std::vector<std::pair<int64_t, uint32_t>> gRuns;

void RecordRun(int64_t first, uint32_t count) {
    gRuns.emplace_back(first, count);
}

// The same entries stored and evicted in the same order with runs cut anywhere (unit 1), on boundaries of 2 and 8
// blocks, and on the file system's (0): the same blocks reach the file in the same order, every entry reads back from
// the file, and where the blocks come as one rising stream every run but the last starts and ends on a boundary.
TEST_F(DiskMap, RunsEndOnFileSystemBlocksAndWriteTheSameBlocks) {
    enum eOrder { kStraight, kOldestFirst, kShuffled, kBackToFront };
    struct cCase {
        const char* name;
        eOrder order;
        int64_t budget;
    };
    const cCase cases[] = {
        {"straight to the file", kStraight, 0},
        {"evicted oldest first", kOldestFirst, 2 * kChunkBytes},
        {"evicted in a shuffled order", kShuffled, 8 * kChunkBytes},
        {"one-block entries evicted back to front", kBackToFront, 4 * kChunkBytes},
    };
    const size_t sizes[] = {1, 2047, 2048, 5000, 65536, 150 * kDiskBlock + 7};
    // The file system's block in ours, as the store takes it.
    int64_t fileSystemUnit = 1;
    {
        bool direct = false;
        const int fd = nPlatform::CreateUnnamedFile(mFolder.Path().c_str(), "probe.", direct);
        ASSERT_GE(fd, 0);
        const int64_t bytes = nPlatform::FileSystemBlockSize(fd);
        close(fd);
        if (bytes > 0 && (bytes & (bytes - 1)) == 0) {
            fileSystemUnit = std::clamp<int64_t>(bytes / kDiskBlock, 1, 64);
        }
    }
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int64_t> plainBlocks;
        for (uint32_t override : {1u, 2u, 8u, 0u}) {
            SCOPED_TRACE(override);
            const int64_t unit = override != 0 ? override : fileSystemUnit;
            cDiskMap::SetRunAlignmentForTesting(override);
            Open(c.budget);
            cDiskMap::SetRunAlignmentForTesting(0);
            gRuns.clear();
            cDiskMap::SetWriteObserverForTesting(&RecordRun);
            uint32_t seed = 0;
            switch (c.order) {
            case kStraight:
            case kOldestFirst:
                for (uint32_t i = 0; i < 60; ++i) {
                    ASSERT_NE(Store(i % 7 == 6 ? 1 + (i * 7919) % 9000 : sizes[i % 7], ++seed), nullptr);
                }
                break;
            case kShuffled:
            case kBackToFront: {
                const uint32_t count = c.order == kShuffled ? 120 : 300;
                for (uint32_t i = 0; i < count; ++i) {
                    ASSERT_NE(Store(c.order == kShuffled ? 1 + (i * 7919) % 15000 : kDiskBlock, ++seed), nullptr);
                }
                for (uint32_t i = 0; i < count; ++i) {
                    const uint32_t k = c.order == kShuffled ? (i * 37) % count : count - 1 - i;
                    ASSERT_TRUE(Holds(mEntries[k], size_t(cDiskMapEntry::Size(mEntries[k])), mSeeds[k]));
                }
                // Newer entries push the ones read out of the cache in the order they were read.
                for (uint32_t i = 0; i < 40; ++i) {
                    ASSERT_NE(Store(30 * kDiskBlock, ++seed), nullptr);
                }
                break;
            }
            }
            // A read into a cache sets the background writer going: it writes every changed block, and its last
            // step sends the pending run to the file. Without a cache the entries then read from the file.
            cDiskMap::SetBudget(2 * kChunkBytes);
            cDiskMap::ResizeCache();
            ASSERT_TRUE(Holds(mEntries[0], size_t(cDiskMapEntry::Size(mEntries[0])), mSeeds[0]));
            while (cDiskMap::BackgroundStep(true)) {
            }
            EXPECT_EQ(cDiskMap::DirtyBlockCountForTesting(), 0);
            cDiskMap::SetBudget(0);
            cDiskMap::ResizeCache();
            EXPECT_EQ(cDiskMap::Statistics(2), 0);
            cDiskMap::SetWriteObserverForTesting(nullptr);
            CheckAll();

            // Block 0 is never handed out; it may go along as zeros.
            std::vector<int64_t> blocks;
            for (const auto& [first, count] : gRuns) {
                for (int64_t b = first; b < first + count; ++b) {
                    if (b != 0) {
                        blocks.push_back(b);
                    }
                }
            }
            EXPECT_GT(blocks.size(), 1000u);
            if (override == 1) {
                plainBlocks = blocks;
            } else {
                EXPECT_EQ(blocks, plainBlocks) << "the same blocks in the same order";
            }
            if (unit > 1 && (c.order == kStraight || c.order == kOldestFirst)) {
                for (size_t i = 0; i + 1 < gRuns.size(); ++i) {
                    EXPECT_EQ(gRuns[i].first % unit, 0) << "run " << i;
                    EXPECT_EQ((gRuns[i].first + gRuns[i].second) % unit, 0) << "run " << i;
                }
            }
            for (cDiskMapEntry* entry : mEntries) {
                cDiskMap::ReleaseEntry(entry);
            }
            mEntries.clear();
            mSeeds.clear();
            cDiskMap::Shutdown();
        }
    }
}

TEST_F(DiskMap, MemoryReleaseGivesBackEveryChunk) {
    Open(4 * kChunkBytes);
    for (uint32_t i = 0; i < 60; ++i) {
        ASSERT_NE(Store(5 * kDiskBlock, i), nullptr); // 300 blocks: three chunks, all changed
    }
    ASSERT_EQ(cDiskMap::Statistics(2), 3 * kChunkBytes);
    ReleaseMemory();
    EXPECT_EQ(cDiskMap::Statistics(2), 0);
    EXPECT_EQ(cDiskMap::Statistics(0), 0);
    EXPECT_EQ(gInfoTexts, (std::vector<std::string>{"Releasing cache memory", ""}));
    ASSERT_FALSE(gInfoProgress.empty());
    EXPECT_EQ(gInfoProgress.back(), 0.0);
    EXPECT_TRUE(std::is_sorted(gInfoProgress.begin(), gInfoProgress.end() - 1));
    EXPECT_EQ(gWaitCursors, 0) << "the wait cursor was put back";
    CheckAll();

    // The allowance was 128 blocks, grew by the 384 given back and is now three quarters: 384 blocks.
    for (uint32_t i = 100; i < 300; ++i) {
        ASSERT_NE(Store(5 * kDiskBlock, i), nullptr);
    }
    EXPECT_EQ(cDiskMap::Statistics(2), 3 * kChunkBytes);
    CheckAll();
}

TEST_F(DiskMap, ResizingGivesBackChunksDownToTheBudget) {
    Open(4 * kChunkBytes);
    for (uint32_t i = 0; i < 100; ++i) {
        ASSERT_NE(Store(5 * kDiskBlock, i), nullptr);
    }
    ASSERT_EQ(cDiskMap::Statistics(2), 4 * kChunkBytes);
    cDiskMap::SetBudget(kChunkBytes + kChunkBytes / 2);
    cDiskMap::ResizeCache();
    EXPECT_EQ(cDiskMap::Statistics(2), 2 * kChunkBytes) << "chunks go while the cache exceeds the budget by one";
    EXPECT_EQ(gProgressTitles, std::vector<std::string>{"Resizing Cache"});
    cDiskMap::SetBudget(kChunkBytes);
    cDiskMap::ResizeCache();
    EXPECT_EQ(cDiskMap::Statistics(2), kChunkBytes);
    EXPECT_EQ(cDiskMap::Budget(), kChunkBytes);
    CheckAll();
}

// The bytes at the addresses CachedBlocks gives, joined.
std::vector<uint8_t> Joined(const uint8_t* const* blocks, int32_t count, size_t size) {
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < count; ++i) {
        const size_t n = std::min<size_t>(size_t(kDiskBlock), size - bytes.size());
        bytes.insert(bytes.end(), blocks[i], blocks[i] + n);
    }
    return bytes;
}

// Entries read in place: CachedBlocks gives every block of an entry on file or in memory, and under a cache hold the
// blocks stay where they are, with their bytes, while stores that overflow the cache and a memory release come and go.
TEST_F(DiskMap, CachedBlocksStayInPlaceWhileTheCacheIsHeld) {
    Open(kChunkBytes);
    // The first store cannot grow the file: it is kept in memory.
    cDiskMap::cFaults faults;
    faults.growths = 1;
    cDiskMap::SetFaultsForTesting(faults);
    cDiskMapEntry* inMemory = Store(3 * kDiskBlock + 5, 1);
    ASSERT_EQ(cDiskMap::FirstBlockForTesting(inMemory), 0u);
    gNow += 20.0;
    cDiskMapEntry* large = Store(5 * kDiskBlock + 100, 2);
    cDiskMapEntry* small = Store(300, 3);
    ASSERT_NE(cDiskMap::FirstBlockForTesting(large), 0u);
    const uint8_t* blocks[16] = {};
    EXPECT_EQ(cDiskMapEntry::CachedBlocks(large, blocks, 5), 0) << "six blocks do not fit in five";
    EXPECT_EQ(cDiskMapEntry::CachedBlocks(nullptr, blocks, 16), 0);
    {
        const cDiskMap::cCacheHold hold;
        struct cCase {
            cDiskMapEntry* entry;
            size_t size;
            uint32_t seed;
            int32_t blocks;
        };
        const cCase cases[] = {
            {inMemory, 3 * kDiskBlock + 5, 1, 4}, {large, 5 * kDiskBlock + 100, 2, 6}, {small, 300, 3, 1}};
        std::vector<std::vector<const uint8_t*>> located;
        for (const cCase& test : cases) {
            const uint8_t* at[16] = {};
            ASSERT_EQ(cDiskMapEntry::CachedBlocks(test.entry, at, 16), test.blocks);
            ASSERT_EQ(Joined(at, test.blocks, test.size), StorePattern(test.size, test.seed));
            if (test.entry == large) {
                // Stored into a fresh chunk: its blocks' data lies in one piece, which an in-place walk streams.
                for (int32_t i = 1; i < test.blocks; ++i) {
                    EXPECT_EQ(at[i], at[i - 1] + kDiskBlock) << "block " << i;
                }
            }
            located.emplace_back(at, at + test.blocks);
        }
        // Twice the cache's blocks stored while held: nothing is evicted, the rest goes to the file.
        for (uint32_t i = 0; i < 64; ++i) {
            ASSERT_NE(Store(4 * kDiskBlock, 100 + i), nullptr);
        }
        EXPECT_LE(cDiskMap::Statistics(2), kChunkBytes);
        cDiskMap::ReleaseCacheMemory();
        EXPECT_EQ(cDiskMap::Statistics(2), kChunkBytes) << "no chunk is given back while held";
        for (size_t c = 0; c < located.size(); ++c) {
            EXPECT_EQ(Joined(located[c].data(), cases[c].blocks, cases[c].size),
                      StorePattern(cases[c].size, cases[c].seed))
                << "entry " << c;
        }
        CheckAll();
    }
    // Let go, the cache evicts and gives back again.
    for (uint32_t i = 0; i < 64; ++i) {
        ASSERT_NE(Store(4 * kDiskBlock, 200 + i), nullptr);
    }
    CheckAll();
    cDiskMap::ReleaseCacheMemory();
    EXPECT_EQ(cDiskMap::Statistics(2), 0);
}

// Blocks read in place under a cache hold count as used once the hold is gone: eviction takes the blocks nobody read
// before them, though the reads left them at the least recently used end.
TEST_F(DiskMap, BlocksReadWhileHeldOutlastUnreadOnesUnderEviction) {
    constexpr int32_t kChunks = 80;
    Open(kChunks * kChunkBytes);
    const size_t size = 4 * kDiskBlock;
    // Oldest first: 500 entries read in place later, 1500 left unread, then 500 newer ones; the cache has room
    // for all of them.
    std::vector<cDiskMapEntry*> read, unread;
    for (uint32_t i = 0; i < 2500; ++i) {
        cDiskMapEntry* entry = Store(size, i);
        ASSERT_NE(entry, nullptr);
        if (i < 500) {
            read.push_back(entry);
        } else if (i < 2000) {
            unread.push_back(entry);
        }
    }
    ASSERT_EQ(cDiskMap::Statistics(0), 2500 * int64_t(size)) << "every block is cached";
    {
        const cDiskMap::cCacheHold hold;
        for (cDiskMapEntry* entry : read) {
            const uint8_t* blocks[4] = {};
            ASSERT_EQ(cDiskMapEntry::CachedBlocks(entry, blocks, 4), 4);
        }
    }
    // Stores beyond the cache's room: one round of evictions (at most 4096 blocks) takes unread blocks only.
    for (uint32_t i = 0; i < 200; ++i) {
        ASSERT_NE(Store(size, 10000 + i), nullptr);
    }
    ASSERT_LT(cDiskMap::Statistics(0), 2700 * int64_t(size)) << "nothing was evicted";
    // With every read from the file failing, an entry reads back only from the cache.
    cDiskMap::cFaults faults;
    faults.reads = -1;
    cDiskMap::SetFaultsForTesting(faults);
    for (size_t i = 0; i < read.size(); ++i) {
        ASSERT_TRUE(Holds(read[i], size, uint32_t(i))) << "entry " << i << " was evicted";
    }
    int32_t evicted = 0;
    for (size_t i = 0; i < unread.size(); ++i) {
        evicted += Holds(unread[i], size, uint32_t(500 + i)) ? 0 : 1;
    }
    EXPECT_GT(evicted, 0);
    cDiskMap::SetFaultsForTesting(cDiskMap::cFaults());
    CheckAll();
}

TEST_F(DiskMap, StatisticsBeyond32Bits) {
    Open(0);
    const int64_t storesBefore = cDiskMap::StoreCount();
    const int64_t blocksBefore = cDiskMap::StoredBlockCount();
    cDiskMap::ToggleDebugFlag(2);
    // 12 entries of 2 MiB less one byte: 24 MiB of data, whose size times 100 does not fit 32 bits.
    const size_t size = 1024 * kDiskBlock - 1;
    for (uint32_t i = 0; i < 12; ++i) {
        ASSERT_NE(Store(size, i), nullptr);
    }
    cDiskMap::ToggleDebugFlag(2);
    ASSERT_NE(Store(10, 99), nullptr);
    EXPECT_EQ(cDiskMap::StoreCount() - storesBefore, 12);
    EXPECT_EQ(cDiskMap::StoredBlockCount() - blocksBefore, 12 * 1024);
    EXPECT_EQ(cDiskMap::Statistics(4), (12 * int64_t(size) + 10) * 100 / ((12 * 1024 + 1) * kDiskBlock));
    EXPECT_EQ(cDiskMap::Statistics(1), (1 + 12 * 1024 + 1) * kDiskBlock);
    EXPECT_EQ(cDiskMap::Statistics(3), 16384 * kDiskBlock);
    EXPECT_EQ(cDiskMap::Statistics(5), 0);
}

TEST_F(DiskMap, ThreadsShareTheStore) {
    Open(2 * kChunkBytes);
    // Entries shared by every thread, referenced and released concurrently.
    std::vector<cDiskMapEntry*> shared;
    for (uint32_t i = 0; i < 8; ++i) {
        shared.push_back(Store(3000, 500 + i));
    }
    std::atomic<bool> failed{false};
    std::atomic<bool> done{false};
    std::thread writer([&] {
        while (!done.load()) {
            cDiskMap::BackgroundStep(false);
            std::this_thread::yield();
        }
    });
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (uint32_t i = 0; i < 150; ++i) {
                const uint32_t seed = t * 1000 + i;
                const size_t size = 1 + (seed * 7919) % 12000;
                const std::vector<uint8_t> data = StorePattern(size, seed);
                cDiskMapEntry* entry = cDiskMap::CreateEntry(data.data(), int32_t(size));
                cDiskMapEntry* other = shared[(i + t) % shared.size()];
                cDiskMap::AddRef(other);
                std::vector<uint8_t> out(size);
                if (entry == nullptr || !cDiskMapEntry::Read(entry, out.data(), int32_t(size)) || out != data ||
                    !cDiskMapEntry::Equals(other, StorePattern(3000, 500 + uint32_t((i + t) % shared.size())).data(),
                                           3000)) {
                    failed = true;
                }
                if (cDiskMap::ReleaseEntry(other) || !cDiskMap::ReleaseEntry(entry)) {
                    failed = true;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    done = true;
    writer.join();
    EXPECT_FALSE(failed.load());
    for (cDiskMapEntry* entry : shared) {
        EXPECT_EQ(cDiskMap::RefCount(entry), 1);
    }
    CheckAll();
    for (cDiskMapEntry* entry : mEntries) {
        cDiskMap::ReleaseEntry(entry);
    }
    mEntries.clear();
    EXPECT_EQ(cDiskMap::Statistics(1), kDiskBlock) << "every block came back";
}

TEST_F(DiskMap, EntriesOutliveShutdown) {
    Open(kChunkBytes);
    cDiskMapEntry* onFile = Store(3000, 1);
    ASSERT_NE(onFile, nullptr);
    cDiskMap::Shutdown();
    std::vector<uint8_t> out(3000);
    EXPECT_FALSE(cDiskMapEntry::Read(onFile, out.data(), 3000)) << "its blocks went with the file";
    Open(kChunkBytes);
    cDiskMapEntry* fresh = Store(3000, 2);
    EXPECT_FALSE(cDiskMapEntry::Read(onFile, out.data(), 3000));
    EXPECT_TRUE(Holds(fresh, 3000, 2));
    Forget(onFile);
    EXPECT_TRUE(cDiskMap::ReleaseEntry(onFile));
    EXPECT_EQ(cDiskMap::Statistics(1), 3 * kDiskBlock) << "the old entry freed nothing of the new file";
}

} // namespace
