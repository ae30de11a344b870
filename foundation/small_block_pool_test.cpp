#include "foundation/small_block_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/thread.h"
#include "foundation/wide_string.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace {

void* Refuse(size_t) {
    return nullptr;
}

// Grants the first `gGrants` requests, then refuses.
std::atomic<int> gGrants{0};
void* GrantSome(size_t bytes) {
    return gGrants.fetch_sub(1) > 0 ? malloc(bytes) : nullptr;
}

uintptr_t Address(const void* p) {
    return reinterpret_cast<uintptr_t>(p);
}

TEST(SmallBlockPool, SizeClassesAndGrantedBytes) {
    struct cCase {
        int32_t size;
        int32_t sizeClass;
        int32_t granted;
    };
    const std::vector<cCase> cases = {
        {0, 1, 0},        {1, 2, 8},
        {8, 2, 8},        {9, 3, 24},
        {24, 3, 24},      {25, 4, 56},
        {120, 5, 120},    {121, 6, 248},
        {1000, 8, 1016},  {2040, 9, 2040},
        {2041, 10, 4088}, {4088, 10, 4088},
        {4089, 11, 8184}, {1 << 20, 19, (2 << 20) - 8},
    };
    cSmallBlockPool pool;
    for (const cCase& c : cases) {
        EXPECT_EQ(cSmallBlockPool::SizeClass(c.size), c.sizeClass) << c.size;
        int32_t granted = -1;
        void* block = pool.Alloc(c.size, &granted);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(granted, c.granted) << c.size;
        memset(block, 0xA5, size_t(granted)); // all of the granted bytes are usable
        pool.Free(block);
    }
    EXPECT_EQ(pool.LiveCount(), 0);
}

TEST(SmallBlockPool, ChunksServeHighestAddressFirstAndFreedBlocksComeBackFirst) {
    cSmallBlockPool pool;
    int32_t granted = 0;
    char* first = static_cast<char*>(pool.Alloc(20, &granted)); // class 3, 32-byte blocks
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(pool.ChunkCount(), 1);
    EXPECT_EQ(pool.FreeCount(3), cSmallBlockPool::kBlocksPerChunk - 1);
    char* second = static_cast<char*>(pool.Alloc(20, &granted));
    EXPECT_EQ(Address(first) - Address(second), 32u);

    // Take the rest of the chunk: the last block handed out is the chunk's first, the next needs a new chunk.
    std::vector<void*> blocks = {first, second};
    for (int i = 2; i < cSmallBlockPool::kBlocksPerChunk; ++i) {
        blocks.push_back(pool.Alloc(20, &granted));
    }
    EXPECT_EQ(Address(first) - Address(blocks.back()), 32u * (cSmallBlockPool::kBlocksPerChunk - 1));
    EXPECT_EQ(pool.FreeCount(3), 0);
    EXPECT_EQ(pool.ChunkCount(), 1);
    blocks.push_back(pool.Alloc(20, &granted));
    EXPECT_EQ(pool.ChunkCount(), 2);
    EXPECT_EQ(pool.LiveCount(), cSmallBlockPool::kBlocksPerChunk + 1);

    pool.Free(second);
    EXPECT_EQ(pool.Alloc(17, &granted), second); // same class, most recently freed
    for (void* block : blocks) {
        pool.Free(block);
    }
    EXPECT_EQ(pool.LiveCount(), 0);
    EXPECT_EQ(pool.FreeCount(3), 2 * cSmallBlockPool::kBlocksPerChunk);
    EXPECT_EQ(pool.ChunkCount(), 2); // memory is kept until the pool dies
}

TEST(SmallBlockPool, LargeBlocksAreObtainedOneAtATime) {
    cSmallBlockPool pool;
    int32_t granted = 0;
    void* a = pool.Alloc(3000, &granted); // class 10
    void* b = pool.Alloc(3000, &granted);
    EXPECT_EQ(pool.ChunkCount(), 2);
    EXPECT_EQ(pool.FreeCount(10), 0);
    pool.Free(a);
    EXPECT_EQ(pool.Alloc(4000, &granted), a);
    EXPECT_EQ(pool.ChunkCount(), 2);
    pool.Free(a);
    pool.Free(b);
    EXPECT_EQ(pool.FreeCount(10), 2);
}

TEST(SmallBlockPool, LiveCountAndForeignBlocks) {
    cSmallBlockPool pool;
    int32_t granted = 0;
    void* a = pool.Alloc(10, &granted);
    void* b = pool.Alloc(500, &granted);
    EXPECT_EQ(pool.LiveCount(), 2);
    pool.Free(nullptr);
    EXPECT_EQ(pool.LiveCount(), 2);

    // A block whose header names no class of the pool is not taken back.
    for (int32_t badClass : {32, 40, -1}) {
        auto* foreign = static_cast<int32_t*>(malloc(32));
        foreign[0] = badClass;
        foreign[1] = 0;
        pool.Free(foreign + 2);
        EXPECT_EQ(pool.LiveCount(), 2) << badClass;
        free(foreign);
    }
    pool.Free(a);
    pool.Free(b);
    EXPECT_EQ(pool.LiveCount(), 0);
}

TEST(SmallBlockPool, RefusedMemoryGivesNoBlock) {
    cSmallBlockPool refusing(Refuse);
    int32_t granted = 0;
    EXPECT_EQ(refusing.Alloc(16, &granted), nullptr);
    EXPECT_EQ(refusing.LiveCount(), 0);
    EXPECT_EQ(refusing.ChunkCount(), 0);

    gGrants = 1;
    cSmallBlockPool once(GrantSome);
    void* small = once.Alloc(16, &granted);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(once.Alloc(5000, &granted), nullptr); // a refill of another class is refused
    EXPECT_NE(once.Alloc(16, &granted), nullptr);   // the chunk already obtained still serves
    EXPECT_EQ(once.LiveCount(), 2);
}

TEST(SmallBlockPoolShared, AllocAndFreeKeepTheLiveCount) {
    const int32_t before = cSmallBlockPool::SharedLiveCount();
    const bool existedBefore = cSmallBlockPool::SharedExists();
    int32_t granted = 0;
    void* a = cSmallBlockPool::SharedAlloc(100, &granted);
    void* b = cSmallBlockPool::SharedAlloc(100, &granted);
    EXPECT_EQ(granted, 120);
    EXPECT_TRUE(cSmallBlockPool::SharedExists());
    EXPECT_EQ(cSmallBlockPool::SharedLiveCount(), before + 2);
    cSmallBlockPool::SharedFree(a);
    cSmallBlockPool::SharedFree(b);
    EXPECT_EQ(cSmallBlockPool::SharedLiveCount(), before);
    if (!existedBefore) {
        EXPECT_FALSE(cSmallBlockPool::SharedExists());
    }
}

TEST(SmallBlockPoolShared, BlocksFreedOnAnotherThreadAndCacheOverflow) {
    // One thread takes far more blocks of each size than a thread keeps at hand, another frees them: the live count
    // follows every step, no block is handed out twice, and the pool dies with the last thread's cache when it was
    // made for this test.
    const bool existedBefore = cSmallBlockPool::SharedExists();
    const int32_t before = cSmallBlockPool::SharedLiveCount();
    constexpr int kBlocks = 300;
    const int32_t sizes[] = {1, 24, 200, 2040, 5000}; // classes 2, 3, 6, 9 and one beyond the cached ones
    std::vector<void*> blocks;
    std::thread([&] {
        for (int i = 0; i < kBlocks; ++i) {
            for (int32_t size : sizes) {
                int32_t granted = 0;
                void* block = cSmallBlockPool::SharedAlloc(size, &granted);
                memset(block, 0, size_t(granted));
                memcpy(block, &i, sizeof i);
                blocks.push_back(block);
            }
        }
    }).join();
    EXPECT_EQ(cSmallBlockPool::SharedLiveCount(), before + kBlocks * 5);
    std::vector<void*> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());

    std::thread([&] {
        for (size_t i = 0; i < blocks.size(); ++i) {
            int stored = -1;
            memcpy(&stored, blocks[i], sizeof stored);
            EXPECT_EQ(stored, int(i / 5));
            cSmallBlockPool::SharedFree(blocks[i]);
            if (i == blocks.size() / 2) {
                EXPECT_EQ(cSmallBlockPool::SharedLiveCount(), before + kBlocks * 5 - int32_t(i) - 1);
            }
        }
        EXPECT_EQ(cSmallBlockPool::SharedLiveCount(), before);
    }).join();
    EXPECT_EQ(cSmallBlockPool::SharedLiveCount(), before);
    if (!existedBefore) {
        EXPECT_FALSE(cSmallBlockPool::SharedExists());
    }
}

TEST(SmallBlockPoolShared, ThreadCachesKeepThePoolUntilGivenBack) {
    if (cSmallBlockPool::SharedExists()) {
        GTEST_SKIP() << "blocks made elsewhere keep the pool alive";
    }
    // Blocks freed on a thread rest in its cache: they are not live, but while a thread other than the one freeing
    // the last block in use holds some, the pool stays until the caches are given back.
    std::atomic<int> step{0};
    auto waitFor = [&](int value) {
        while (step.load() != value) {
            std::this_thread::yield();
        }
    };
    int32_t granted = 0;
    void* mine = cSmallBlockPool::SharedAlloc(30, &granted);
    std::thread worker([&] {
        int32_t workerGranted = 0;
        void* a = cSmallBlockPool::SharedAlloc(30, &workerGranted);
        void* b = cSmallBlockPool::SharedAlloc(100, &workerGranted);
        cSmallBlockPool::SharedFree(a);
        step = 1;
        waitFor(2);
        cSmallBlockPool::SharedFree(b);
        step = 3;
        waitFor(4);
        cSmallBlockPool::ReleaseThreadCache();
        step = 5;
    });
    waitFor(1);
    EXPECT_EQ(cSmallBlockPool::SharedLiveCount(), 2);
    step = 2;
    waitFor(3);
    EXPECT_EQ(cSmallBlockPool::SharedLiveCount(), 1);
    cSmallBlockPool::SharedFree(mine);
    EXPECT_EQ(cSmallBlockPool::SharedLiveCount(), 0);
    EXPECT_TRUE(cSmallBlockPool::SharedExists()); // the worker still caches blocks
    step = 4;
    waitFor(5);
    worker.join();
    EXPECT_EQ(cSmallBlockPool::SharedLiveCount(), 0);
    cSmallBlockPool::ReleaseThreadCache(); // this thread held the rest
    EXPECT_FALSE(cSmallBlockPool::SharedExists());

    // A thread alone with the pool kills it with its last free.
    std::thread([] {
        int32_t threadGranted = 0;
        void* a = cSmallBlockPool::SharedAlloc(30, &threadGranted);
        void* b = cSmallBlockPool::SharedAlloc(30, &threadGranted);
        cSmallBlockPool::SharedFree(a);
        EXPECT_TRUE(cSmallBlockPool::SharedExists());
        cSmallBlockPool::SharedFree(b);
        EXPECT_FALSE(cSmallBlockPool::SharedExists());
    }).join();
}

TEST(SmallBlockPoolShared, FirstUseFromSeveralThreads) {
    // Every round starts without a pool when nothing else holds a block: the threads race to create it, and the
    // last free of the round destroys it. Each block is filled with its thread's mark and checked before its free,
    // so a block handed to two threads shows up.
    constexpr int kRounds = 100;
    constexpr int kThreads = 4;
    std::atomic<int> corrupted{0};
    for (int round = 0; round < kRounds; ++round) {
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < kThreads) {
                    std::this_thread::yield();
                }
                std::vector<void*> blocks;
                for (int i = 0; i < 50; ++i) {
                    int32_t granted = 0;
                    void* block = cSmallBlockPool::SharedAlloc(24 + (i % 5) * 200, &granted);
                    memset(block, t + 1, size_t(granted));
                    blocks.push_back(block);
                }
                for (void* block : blocks) {
                    const auto* bytes = static_cast<const unsigned char*>(block);
                    if (bytes[0] != t + 1 || bytes[23] != t + 1) {
                        corrupted.fetch_add(1);
                    }
                    cSmallBlockPool::SharedFree(block);
                }
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    EXPECT_EQ(corrupted.load(), 0);
}

TEST(SmallBlockPoolSharedDeathTest, RefusedMemoryAbortsLoudly) {
    // The child runs afresh: a fork could inherit the pool lock held by a thread of another test.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            cSmallBlockPool::SetSharedSystemAlloc(Refuse);
            int32_t granted = 0;
            cSmallBlockPool::SharedAlloc(100 << 20, &granted);
        },
        "Out of memory");
    EXPECT_DEATH(
        {
            cSmallBlockPool::SetSharedSystemAlloc(Refuse);
            cWString huge;
            huge.ResizeBuffer(60 << 20);
        },
        "Out of memory");
    GTEST_FLAG_SET(death_test_style, style);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(SmallBlockPool, FreeBlocksAndHeadersArePoisoned) {
    cSmallBlockPool pool;
    int32_t granted = 0;
    auto* block = static_cast<char*>(pool.Alloc(40, &granted));
    EXPECT_FALSE(__asan_region_is_poisoned(block, size_t(granted)));
    EXPECT_TRUE(__asan_address_is_poisoned(block - 1));       // own header
    EXPECT_TRUE(__asan_address_is_poisoned(block + granted)); // the next block's header
    pool.Free(block);
    EXPECT_TRUE(__asan_address_is_poisoned(block));
    EXPECT_TRUE(__asan_address_is_poisoned(block + granted - 1));
    EXPECT_EQ(pool.Alloc(40, &granted), block);
    EXPECT_FALSE(__asan_region_is_poisoned(block, size_t(granted)));
    pool.Free(block);
}

TEST(SmallBlockPoolShared, FreedBlocksArePoisonedInTheThreadCacheToo) {
    // A block freed on this thread rests in its cache; a cache that overflows gives blocks back to the free lists.
    // Either way the block stays poisoned until it is handed out again.
    int32_t granted = 0;
    void* keeper = cSmallBlockPool::SharedAlloc(8, &granted);
    std::vector<char*> blocks;
    for (int i = 0; i < 200; ++i) {
        blocks.push_back(static_cast<char*>(cSmallBlockPool::SharedAlloc(40, &granted)));
    }
    for (char* block : blocks) {
        EXPECT_FALSE(__asan_region_is_poisoned(block, size_t(granted)));
        EXPECT_TRUE(__asan_address_is_poisoned(block - 1));
        cSmallBlockPool::SharedFree(block);
    }
    for (char* block : blocks) {
        EXPECT_TRUE(__asan_address_is_poisoned(block));
        EXPECT_TRUE(__asan_address_is_poisoned(block + granted - 1));
    }
    cSmallBlockPool::SharedFree(keeper);
}
#endif

// A program thread gives back its cached blocks as soon as its Run ends: another thread gets them while the ended
// thread is still held up in the deletion of its owner, long before the system ends it.
TEST(SmallBlockPoolShared, EndedProgramThreadGivesItsCacheBack) {
    constexpr int32_t kSize = 1000; // the 1024-byte class, which nothing else here churns
    struct cShared {
        std::vector<void*> freed;
        std::atomic<bool> deleting{false};
        std::atomic<bool> proceed{false};
        std::atomic<bool> leftDeletion{false};
    };
    class cChurn : public nOS::cThread {
    public:
        explicit cChurn(cShared& shared) : cThread(cWString(u"churn")), mShared(shared) {}
        ~cChurn() override {
            mShared.deleting = true;
            while (!mShared.proceed) {
                std::this_thread::yield();
            }
            // The last touch of the shared state: the test waits for it before the state goes out of scope.
            mShared.leftDeletion = true;
        }
        void Run() override {
            int32_t granted = 0;
            void* blocks[16];
            for (void*& block : blocks) {
                block = cSmallBlockPool::SharedAlloc(kSize, &granted);
            }
            for (void* block : blocks) {
                mShared.freed.push_back(block);
                cSmallBlockPool::SharedFree(block);
            }
        }

    private:
        cShared& mShared;
    };

    int32_t granted = 0;
    // A block that keeps the pool alive throughout; then nothing of the class rests in this thread's cache.
    void* keeper = cSmallBlockPool::SharedAlloc(kSize, &granted);
    cSmallBlockPool::ReleaseThreadCache();
    cShared shared;
    auto* churn = new cChurn(shared);
    churn->SetAutoDelete();
    ASSERT_TRUE(churn->Start());
    while (!shared.deleting) {
        std::this_thread::yield();
    }
    std::vector<void*> taken;
    for (int i = 0; i < 64; ++i) {
        taken.push_back(cSmallBlockPool::SharedAlloc(kSize, &granted));
    }
    shared.proceed = true;
    while (!shared.leftDeletion) {
        std::this_thread::yield();
    }
    ASSERT_EQ(shared.freed.size(), 16u);
    for (void* block : shared.freed) {
        EXPECT_NE(std::find(taken.begin(), taken.end(), block), taken.end()) << "a block stayed in the ended thread";
    }
    for (void* block : taken) {
        cSmallBlockPool::SharedFree(block);
    }
    cSmallBlockPool::SharedFree(keeper);
}

} // namespace
