#include "foundation/compressor_multi_thread.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/compressor.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/result_code.h"
#include "foundation/system_info.h"
#include "foundation/wide_string.h"

namespace {

using nBase::cCompressorMultiThread;
using nBase::cDecompressorMultiThread;
using Bytes = std::vector<uint8_t>;

constexpr int32_t kContainerBlock = nBase::kContainerBlockSize;

uint32_t Get32(const Bytes& bytes, size_t at) {
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
           uint32_t(bytes[at + 3]);
}

void Put32(Bytes& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(value >> shift));
}

void Set32(Bytes& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; i++)
        bytes[at + size_t(i)] = uint8_t(value >> (24 - 8 * i));
}

// Image-like bytes: four-byte pixels in runs of one colour, transparent runs and noisy runs.
Bytes ImageLike(size_t size, uint32_t seed) {
    uint32_t state = seed;
    auto next = [&state] {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    };
    Bytes bytes;
    bytes.reserve(size + 64 * 4);
    while (bytes.size() < size) {
        const uint32_t pixels = next() % 64 + 1;
        const uint32_t kind = next() % 3;
        const uint8_t colour[4] = {uint8_t(next()), uint8_t(next()), uint8_t(next()), 255};
        for (uint32_t p = 0; p < pixels; p++) {
            for (int c = 0; c < 4; c++)
                bytes.push_back(kind == 0 ? 0 : kind == 1 ? colour[c] : uint8_t(next()));
        }
    }
    bytes.resize(size);
    return bytes;
}

struct cBlockView {
    uint32_t method;
    uint32_t uncompressedSize;
    uint32_t compressedSize;
    size_t dataOffset;
};

// Walks a container the way an outside reader would, checking the header against the blocks.
std::vector<cBlockView> WalkContainer(const Bytes& container) {
    std::vector<cBlockView> blocks;
    EXPECT_GE(container.size(), 12u);
    EXPECT_EQ(std::string(container.begin(), container.begin() + 4), "czmp");
    EXPECT_EQ(Get32(container, 4), container.size());
    size_t at = 12;
    for (uint32_t i = 0; i < Get32(container, 8); i++) {
        cBlockView block{Get32(container, at), Get32(container, at + 4), Get32(container, at + 8), at + 12};
        at = block.dataOffset + block.compressedSize;
        EXPECT_LE(at, container.size());
        blocks.push_back(block);
    }
    EXPECT_EQ(at, container.size());
    return blocks;
}

Bytes CompressToContainer(int32_t method, int32_t level, const Bytes& input) {
    cCompressorMultiThread compressor(method, level);
    EXPECT_EQ(compressor.Compress(input.data(), int64_t(input.size())), 0);
    Bytes container(size_t(compressor.ContainerSize()));
    EXPECT_EQ(compressor.WriteContainer(container.data(), int64_t(container.size())), int64_t(container.size()));
    return container;
}

// Runs each test with the processor count at 1 and at 4 (the pool then has workers even on a 1-core machine).
class ContainerTest : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override { nOS::SetProcessorOverride(GetParam()); }
    void TearDown() override { nOS::SetProcessorOverride(0); }
};

INSTANTIATE_TEST_SUITE_P(Processors, ContainerTest, ::testing::Values(1, 4),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                             return "x" + std::to_string(info.param);
                         });

TEST_P(ContainerTest, EmptyInputIsAHeaderAlone) {
    for (int32_t method : {nBase::kCompressionNone, nBase::kCompressionRLE8, nBase::kCompressionZLib}) {
        const Bytes container = CompressToContainer(method, 1, {});
        EXPECT_EQ(container, (Bytes{'c', 'z', 'm', 'p', 0, 0, 0, 12, 0, 0, 0, 0})) << method;
        cDecompressorMultiThread decompressor;
        EXPECT_EQ(decompressor.Decompress(container.data(), int64_t(container.size())), 0);
        EXPECT_EQ(decompressor.UncompressedSize(), 0);
        uint8_t sentinel = 0xAB;
        EXPECT_EQ(decompressor.CopyOut(&sentinel, 1), 0);
        EXPECT_EQ(sentinel, 0xAB);
    }
}

TEST_P(ContainerTest, RoundTripsEveryMethodAndSize) {
    const size_t sizes[] = {1, 3, 65535, 65536, 65537, 5 * 65536 + 4321};
    const int32_t methods[] = {nBase::kCompressionNone, nBase::kCompressionRLE8, nBase::kCompressionZLib};
    for (int32_t method : methods) {
        for (size_t size : sizes) {
            SCOPED_TRACE(testing::Message() << "method " << method << ", " << size << " bytes");
            const Bytes input = ImageLike(size, uint32_t(size));
            const Bytes container = CompressToContainer(method, 1, input);

            const std::vector<cBlockView> blocks = WalkContainer(container);
            ASSERT_EQ(blocks.size(), (size + kContainerBlock - 1) / kContainerBlock);
            for (size_t i = 0; i < blocks.size(); i++) {
                EXPECT_EQ(blocks[i].method, uint32_t(method));
                EXPECT_EQ(blocks[i].uncompressedSize,
                          i + 1 < blocks.size() ? kContainerBlock : size - i * kContainerBlock);
            }

            // The same container through a file.
            cFileMemory file;
            cCompressorMultiThread compressor(method, 1);
            ASSERT_EQ(compressor.Compress(input.data(), int64_t(input.size())), 0);
            EXPECT_EQ(compressor.WriteContainer(file), int64_t(container.size()));
            ASSERT_EQ(file.Close(), 0);
            EXPECT_EQ(Bytes(file.GetData(), file.GetData() + file.Size()), container);

            cDecompressorMultiThread decompressor;
            ASSERT_EQ(decompressor.Decompress(container.data(), int64_t(container.size())), 0);
            ASSERT_EQ(decompressor.UncompressedSize(), int64_t(size));
            Bytes output(size + 1, 0xCD);
            EXPECT_EQ(decompressor.CopyOut(output.data(), int64_t(size)), int64_t(size));
            EXPECT_EQ(output.back(), 0xCD); // nothing past the given capacity
            output.pop_back();
            EXPECT_EQ(output, input);

            // Straight into the destination: the same bytes, nothing past the declared total; one byte short of it
            // is refused without a write.
            Bytes direct(size + 1, 0xCD);
            cDecompressorMultiThread straight;
            ASSERT_EQ(straight.DecompressInto(container.data(), int64_t(container.size()), direct.data(),
                                              int64_t(direct.size())),
                      0);
            EXPECT_EQ(direct.back(), 0xCD);
            direct.pop_back();
            EXPECT_EQ(direct, input);
            Bytes shortOne(size - 1, 0xCD);
            EXPECT_EQ(straight.DecompressInto(container.data(), int64_t(container.size()), shortOne.data(),
                                              int64_t(shortOne.size())),
                      FourCC("size"));
            EXPECT_EQ(shortOne, Bytes(size - 1, 0xCD));
        }
    }
}

// The blocks of a zlib container are plain zlib streams: stock zlib inflates each one to its declared size, and a
// container assembled from stock zlib's streams decompresses here.
TEST_P(ContainerTest, ZLibBlocksAreStockZLibStreams) {
    const Bytes input = ImageLike(3 * 65536 + 1000, 77);
    const Bytes container = CompressToContainer(nBase::kCompressionZLib, 1, input);
    Bytes restored;
    for (const cBlockView& block : WalkContainer(container)) {
        Bytes part(block.uncompressedSize);
        uLongf partSize = uLongf(part.size());
        ASSERT_EQ(uncompress(part.data(), &partSize, container.data() + block.dataOffset, block.compressedSize), Z_OK);
        EXPECT_EQ(partSize, block.uncompressedSize);
        restored.insert(restored.end(), part.begin(), part.end());

        // inflate directly, as a streaming reader would
        z_stream stream{};
        ASSERT_EQ(inflateInit(&stream), Z_OK);
        stream.next_in = const_cast<Bytef*>(container.data() + block.dataOffset);
        stream.avail_in = block.compressedSize;
        stream.next_out = part.data();
        stream.avail_out = uInt(part.size());
        EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
        EXPECT_EQ(stream.avail_in, 0u);
        EXPECT_EQ(stream.avail_out, 0u);
        inflateEnd(&stream);
    }
    EXPECT_EQ(restored, input);

    Bytes stockContainer;
    size_t blockCount = (input.size() + kContainerBlock - 1) / kContainerBlock;
    Bytes blocks;
    for (size_t i = 0; i < blockCount; i++) {
        const size_t length = std::min<size_t>(kContainerBlock, input.size() - i * kContainerBlock);
        Bytes packed(compressBound(uLong(length)));
        uLongf packedSize = uLongf(packed.size());
        ASSERT_EQ(compress2(packed.data(), &packedSize, input.data() + i * kContainerBlock, uLong(length), 9), Z_OK);
        Put32(blocks, nBase::kCompressionZLib);
        Put32(blocks, uint32_t(length));
        Put32(blocks, uint32_t(packedSize));
        blocks.insert(blocks.end(), packed.begin(), packed.begin() + long(packedSize));
    }
    stockContainer = {'c', 'z', 'm', 'p'};
    Put32(stockContainer, uint32_t(12 + blocks.size()));
    Put32(stockContainer, uint32_t(blockCount));
    stockContainer.insert(stockContainer.end(), blocks.begin(), blocks.end());
    cDecompressorMultiThread decompressor;
    ASSERT_EQ(decompressor.Decompress(stockContainer.data(), int64_t(stockContainer.size())), 0);
    Bytes output(input.size());
    EXPECT_EQ(decompressor.CopyOut(output.data(), int64_t(output.size())), int64_t(input.size()));
    EXPECT_EQ(output, input);
}

// A container of blocks with different methods, as an outside writer might make it, followed by a pad byte.
TEST_P(ContainerTest, BlocksMayMixMethods) {
    const Bytes a = ImageLike(kContainerBlock, 1);
    const Bytes b = ImageLike(kContainerBlock, 2);
    const Bytes c = ImageLike(1000, 3);
    const Bytes parts[] = {CompressToContainer(nBase::kCompressionZLib, 6, a),
                           CompressToContainer(nBase::kCompressionNone, 0, b),
                           CompressToContainer(nBase::kCompressionRLE8, 0, c)};
    Bytes container = {'c', 'z', 'm', 'p', 0, 0, 0, 0, 0, 0, 0, 3};
    for (const Bytes& part : parts)
        container.insert(container.end(), part.begin() + 12, part.end());
    Set32(container, 4, uint32_t(container.size()));
    container.push_back(0); // a pad byte after the container, as a chunk holding it may have
    cDecompressorMultiThread decompressor;
    ASSERT_EQ(decompressor.Decompress(container.data(), int64_t(container.size())), 0);
    Bytes output(size_t(decompressor.UncompressedSize()));
    ASSERT_EQ(decompressor.CopyOut(output.data(), int64_t(output.size())), int64_t(a.size() + b.size() + c.size()));
    Bytes expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    expected.insert(expected.end(), c.begin(), c.end());
    EXPECT_EQ(output, expected);
}

// A malformed container is refused before any block is decoded, and a block that does not decode to its declared
// size fails; either way nothing is read or written outside the buffers (AddressSanitizer watches).
TEST_P(ContainerTest, RefusesCorruptContainers) {
    const Bytes input = ImageLike(2 * kContainerBlock + 100, 5); // three blocks
    const Bytes zlib = CompressToContainer(nBase::kCompressionZLib, 1, input);
    const Bytes rle = CompressToContainer(nBase::kCompressionRLE8, 0, input);
    const Bytes none = CompressToContainer(nBase::kCompressionNone, 0, input);
    const std::vector<cBlockView> zlibBlocks = WalkContainer(zlib);
    const std::vector<cBlockView> rleBlocks = WalkContainer(rle);
    const size_t second = zlibBlocks[1].dataOffset - 12; // the second block's header

    struct cCase {
        const char* name;
        Bytes container;
        int32_t result;
        int32_t zeros; // when not -1: the output is the input followed by this many zeros
    };
    std::vector<cCase> cases;
    auto edit = [&cases](const char* name, const Bytes& from, int32_t result, auto change, int32_t zeros = -1) {
        Bytes container = from;
        change(container);
        cases.push_back({name, container, result, zeros});
    };
    const int32_t frmt = FourCC("frmt");
    edit("shorter than a header", zlib, frmt, [](Bytes& c) { c.resize(11); });
    edit("wrong magic", zlib, frmt, [](Bytes& c) { c[3] = 'q'; });
    edit("total beyond the data", zlib, frmt, [](Bytes& c) { Set32(c, 4, uint32_t(c.size() + 1)); });
    edit("total below the header", zlib, frmt, [](Bytes& c) { Set32(c, 4, 11); });
    edit("total short of the blocks", zlib, frmt, [](Bytes& c) { Set32(c, 4, uint32_t(c.size() - 1)); });
    edit("total past the blocks", zlib, frmt, [](Bytes& c) {
        c.push_back(0);
        Set32(c, 4, uint32_t(c.size()));
    });
    edit("block count too large", zlib, frmt, [](Bytes& c) { Set32(c, 8, 4); });
    edit("huge block count", zlib, frmt, [](Bytes& c) { Set32(c, 8, 0xFFFFFFFF); });
    edit("block count too small", zlib, frmt, [](Bytes& c) { Set32(c, 8, 2); });
    edit("block of 0 bytes", zlib, frmt, [second](Bytes& c) { Set32(c, second + 4, 0); });
    edit("block of 65537 bytes", zlib, frmt, [second](Bytes& c) { Set32(c, second + 4, 65537); });
    edit("compressed size past the end", zlib, frmt, [second](Bytes& c) { Set32(c, second + 8, 0x7FFFFFFF); });
    edit("compressed size beyond 2 GiB", zlib, frmt, [second](Bytes& c) { Set32(c, second + 8, 0xFFFFFFF0); });
    edit("unknown method", zlib, FourCC("codc"), [second](Bytes& c) { Set32(c, second, 7); });
    edit("zlib data broken", zlib, FourCC("zerr"), [&](Bytes& c) { c[zlibBlocks[1].dataOffset] ^= 0xFF; });
    edit("zlib block longer than declared", zlib, FourCC("zerr"), [second](Bytes& c) { Set32(c, second + 4, 1000); });
    edit(
        "zlib block shorter than declared", zlib, FourCC("size"),
        [&](Bytes& c) { Set32(c, zlibBlocks[2].dataOffset - 8, 101); }, 1); // the last block holds 100 bytes
    edit(
        "RLE8 block shorter than declared", rle, FourCC("size"),
        [&](Bytes& c) { Set32(c, rleBlocks[2].dataOffset - 8, 200); }, 100);
    edit(
        "stored block shorter than declared", none, FourCC("size"),
        [](Bytes& c) { Set32(c, 12 + 2 * (12 + kContainerBlock) + 4, 101); }, 1);
    edit("stored block longer than declared", none, FourCC("size"),
         [](Bytes& c) { Set32(c, 12 + 2 * (12 + kContainerBlock) + 4, 99); });

    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An exact-size heap copy, so that a read past the end is caught.
        std::unique_ptr<uint8_t[]> data(new uint8_t[c.container.size()]);
        std::copy(c.container.begin(), c.container.end(), data.get());
        cDecompressorMultiThread decompressor;
        EXPECT_EQ(decompressor.Decompress(data.get(), int64_t(c.container.size())), c.result);
        if (c.result == frmt) {
            EXPECT_EQ(decompressor.UncompressedSize(), 0);
            continue;
        }
        // The declared sizes are copied whether or not a block decoded; what it did not decode reads as zeros.
        Bytes output(size_t(decompressor.UncompressedSize()), 0xCD);
        EXPECT_EQ(decompressor.CopyOut(output.data(), int64_t(output.size())), int64_t(output.size()));
        if (c.zeros >= 0) {
            Bytes expected = input;
            expected.resize(input.size() + size_t(c.zeros), 0);
            EXPECT_EQ(output, expected);
        }
        // Decoded straight into a destination of the declared total: the same result and the same bytes.
        Bytes direct(output.size(), 0xCD);
        cDecompressorMultiThread straight;
        EXPECT_EQ(straight.DecompressInto(data.get(), int64_t(c.container.size()), direct.data(),
                                          int64_t(direct.size())),
                  c.result);
        EXPECT_EQ(direct, output);
    }
}

// Every block fails at once on every thread: the overall result is the first block's, never a torn or lost value.
TEST_P(ContainerTest, ResultOfManyFailingBlocks) {
    Bytes container = {'c', 'z', 'm', 'p', 0, 0, 0, 0, 0, 0, 0, 64};
    for (int i = 0; i < 64; i++) {
        Put32(container, i % 2 == 0 ? 7 : nBase::kCompressionZLib); // no coder, or a zlib stream that is garbage
        Put32(container, 16);
        Put32(container, 4);
        Put32(container, 0xDEADBEEF);
    }
    Set32(container, 4, uint32_t(container.size()));
    cDecompressorMultiThread decompressor;
    const int32_t result = decompressor.Decompress(container.data(), int64_t(container.size()));
    EXPECT_EQ(result, FourCC("codc"));
    Bytes output(size_t(decompressor.UncompressedSize()), 0xCD);
    EXPECT_EQ(decompressor.CopyOut(output.data(), int64_t(output.size())), 64 * 16);
    EXPECT_EQ(output, Bytes(64 * 16, 0));
}

// Of several failed blocks the first in the container gives the result, whichever thread fails last: a block that
// fails at once before blocks that fail only after decoding all their bytes (a broken check value), and the other
// way round. Each container is read many times, into block buffers and straight into a destination.
TEST_P(ContainerTest, TheFirstFailedBlockGivesTheResultEveryTime) {
    const Bytes input = ImageLike(8 * kContainerBlock, 11);
    const Bytes zlib = CompressToContainer(nBase::kCompressionZLib, 1, input);
    const std::vector<cBlockView> blocks = WalkContainer(zlib);
    ASSERT_EQ(blocks.size(), 8u);
    auto breakCheckValue = [&blocks](Bytes& c, size_t i) {
        c[blocks[i].dataOffset + blocks[i].compressedSize - 1] ^= 1;
    };
    auto unknownMethod = [&blocks](Bytes& c, size_t i) { Set32(c, blocks[i].dataOffset - 12, 7); };
    struct cCase {
        const char* name;
        Bytes container;
        int32_t result;
    };
    std::vector<cCase> cases;
    Bytes fastFirst = zlib;
    unknownMethod(fastFirst, 0);
    for (size_t i = 1; i < blocks.size(); ++i)
        breakCheckValue(fastFirst, i);
    cases.push_back({"an unknown method, then broken check values", fastFirst, FourCC("codc")});
    Bytes slowFirst = zlib;
    breakCheckValue(slowFirst, 1);
    for (size_t i = 2; i < blocks.size(); ++i)
        unknownMethod(slowFirst, i);
    cases.push_back({"a broken check value, then unknown methods", slowFirst, FourCC("zerr")});
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (int run = 0; run < 20; ++run) {
            cDecompressorMultiThread decompressor;
            ASSERT_EQ(decompressor.Decompress(c.container.data(), int64_t(c.container.size())), c.result);
            Bytes direct(input.size());
            ASSERT_EQ(decompressor.DecompressInto(c.container.data(), int64_t(c.container.size()), direct.data(),
                                                  int64_t(direct.size())),
                      c.result);
        }
    }
}

TEST_P(ContainerTest, CompressFailures) {
    const Bytes input = ImageLike(3 * kContainerBlock, 8);
    struct cCase {
        const char* name;
        int32_t method;
        int32_t level;
        int32_t result;
    };
    const cCase cases[] = {
        {"no coder for the method", 7, 0, FourCC("codc")},
        {"level zlib refuses", nBase::kCompressionZLib, 42, FourCC("init")},
    };
    for (const cCase& c : cases) {
        cCompressorMultiThread compressor(c.method, c.level);
        EXPECT_EQ(compressor.Compress(input.data(), int64_t(input.size())), c.result) << c.name;
        Bytes container(size_t(compressor.ContainerSize()) + 100);
        EXPECT_EQ(compressor.WriteContainer(container.data(), int64_t(container.size())), -1) << c.name;
        cFileMemory file;
        EXPECT_EQ(compressor.WriteContainer(file), -1) << c.name;
        EXPECT_EQ(file.Size(), 0) << c.name;
    }
    cCompressorMultiThread compressor(nBase::kCompressionZLib, 1);
    EXPECT_EQ(compressor.Compress(input.data(), -1), FourCC("size"));
    // A compressor is reusable after a failure.
    EXPECT_EQ(compressor.Compress(input.data(), int64_t(input.size())), 0);
    EXPECT_GT(compressor.ContainerSize(), 12);
}

// Threads keep their coders from one container to the next: each container still has the bytes a fresh coder of its
// own method and level gives, whatever ran before it on the same threads (a failed run included), and a container
// decodes right after one that failed.
TEST_P(ContainerTest, KeptCodersFollowMethodAndLevel) {
    const Bytes input = ImageLike(3 * kContainerBlock + 500, 21);
    // The container a fresh coder per block writes.
    auto freshContainer = [&input](int32_t method, int32_t level) {
        Bytes blocks;
        const size_t count = (input.size() + kContainerBlock - 1) / kContainerBlock;
        for (size_t i = 0; i < count; i++) {
            const int32_t length = int32_t(std::min<size_t>(kContainerBlock, input.size() - i * kContainerBlock));
            std::unique_ptr<nBase::cCompressor> coder(nBase::CreateCompressor(method, level));
            Bytes packed(size_t(coder->MaxCompressedSize(length)));
            EXPECT_EQ(
                coder->Compress(input.data() + i * kContainerBlock, length, packed.data(), int32_t(packed.size())), 0);
            Put32(blocks, uint32_t(method));
            Put32(blocks, uint32_t(length));
            Put32(blocks, uint32_t(coder->BytesProduced()));
            blocks.insert(blocks.end(), packed.begin(), packed.begin() + coder->BytesProduced());
        }
        Bytes container = {'c', 'z', 'm', 'p'};
        Put32(container, uint32_t(12 + blocks.size()));
        Put32(container, uint32_t(count));
        container.insert(container.end(), blocks.begin(), blocks.end());
        return container;
    };
    struct cStep {
        int32_t method;
        int32_t level;
    };
    const cStep steps[] = {{nBase::kCompressionZLib, 1}, {nBase::kCompressionZLib, 9},  {nBase::kCompressionRLE8, 0},
                           {nBase::kCompressionZLib, 9}, {nBase::kCompressionZLib, 42}, {nBase::kCompressionZLib, 1},
                           {nBase::kCompressionZLib, 6}};
    for (const cStep& step : steps) {
        SCOPED_TRACE(testing::Message() << "method " << step.method << ", level " << step.level);
        cCompressorMultiThread compressor(step.method, step.level);
        const int32_t result = compressor.Compress(input.data(), int64_t(input.size()));
        if (step.level == 42) {
            EXPECT_EQ(result, FourCC("init"));
            continue;
        }
        ASSERT_EQ(result, 0);
        Bytes container(size_t(compressor.ContainerSize()));
        ASSERT_EQ(compressor.WriteContainer(container.data(), int64_t(container.size())), int64_t(container.size()));
        EXPECT_EQ(container, freshContainer(step.method, step.level));

        Bytes damaged = container;
        damaged[12 + 12] ^= 0xFF; // the first block's zlib or run-length header
        Bytes output(input.size());
        cDecompressorMultiThread failing;
        const int32_t failed =
            failing.DecompressInto(damaged.data(), int64_t(damaged.size()), output.data(), int64_t(output.size()));
        if (step.method == nBase::kCompressionZLib) {
            EXPECT_NE(failed, 0);
        }
        cDecompressorMultiThread decompressor;
        ASSERT_EQ(decompressor.DecompressInto(container.data(), int64_t(container.size()), output.data(),
                                              int64_t(output.size())),
                  0);
        EXPECT_EQ(output, input);
    }
}

// One compressor serving buffers one after the other writes into the output buffers of the calls before: every
// container is still the one a compressor of its own gives, as the buffers' count and sizes go up and down (blocks
// of less, more and no room than before, a failed call between them).
TEST_P(ContainerTest, ReusedCompressorWritesTheFreshContainers) {
    const int64_t lengths[] = {
        20000, 3 * kContainerBlock + 500, 9, -1, 5 * kContainerBlock, 2 * kContainerBlock - 1, 70000,
        1,     4 * kContainerBlock + 3};
    for (const int32_t level : {1, 6}) {
        cCompressorMultiThread reused(nBase::kCompressionZLib, level);
        uint32_t seed = 3;
        for (const int64_t length : lengths) {
            SCOPED_TRACE(testing::Message() << "level " << level << ", length " << length);
            if (length < 0) {
                EXPECT_EQ(reused.Compress(nullptr, length), FourCC("size"));
                continue;
            }
            // Every other buffer is noise, whose blocks need all the room they are given: a kept block buffer too
            // small for its block would show.
            Bytes input = ImageLike(size_t(length), ++seed);
            if (seed % 2 == 1) {
                uint32_t state = seed;
                for (uint8_t& byte : input) {
                    state = state * 1103515245u + 12345u;
                    byte = uint8_t(state >> 23);
                }
            }
            ASSERT_EQ(reused.Compress(input.data(), length), 0);
            Bytes container(size_t(reused.ContainerSize()));
            ASSERT_EQ(reused.WriteContainer(container.data(), int64_t(container.size())), int64_t(container.size()));
            EXPECT_EQ(container, CompressToContainer(nBase::kCompressionZLib, level, input));
        }
    }
}

// A memory file that takes only `room` bytes, then writes short and fails.
class cLimitedFile : public cFileMemory {
public:
    explicit cLimitedFile(int64_t room) : mRoom(room) {}
    int32_t Write(const void* buffer, int32_t length) override {
        if (mRoom <= 0)
            return -1;
        const int32_t taken = int32_t(std::min<int64_t>(length, mRoom));
        mRoom -= taken;
        return cFileMemory::Write(buffer, taken);
    }

private:
    int64_t mRoom;
};

TEST(ContainerWrite, ReportsWriteFailures) {
    const Bytes input = ImageLike(2 * kContainerBlock + 10, 4);
    cCompressorMultiThread compressor(nBase::kCompressionRLE8, 0);
    ASSERT_EQ(compressor.Compress(input.data(), int64_t(input.size())), 0);
    const int64_t size = compressor.ContainerSize();
    const std::vector<cBlockView> blocks = WalkContainer(CompressToContainer(nBase::kCompressionRLE8, 0, input));

    const int64_t rooms[] = {0, 5, 12, 20, int64_t(blocks[1].dataOffset) + 1, size - 1};
    for (int64_t room : rooms) {
        cLimitedFile file(room);
        EXPECT_EQ(compressor.WriteContainer(file), -1) << room;
    }
    cLimitedFile enough(size);
    EXPECT_EQ(compressor.WriteContainer(enough), size);

    Bytes buffer(static_cast<size_t>(size));
    EXPECT_EQ(compressor.WriteContainer(buffer.data(), size - 1), -1);
    EXPECT_EQ(compressor.WriteContainer(buffer.data(), size), size);

    // A real file that cannot take any data.
    cFileBasic full;
    if (full.OpenWrite(cFilePath(MultiByteToWString("/dev/full", 1))) == 0) {
        EXPECT_EQ(compressor.WriteContainer(full), -1);
        full.Close();
    }
}

} // namespace
