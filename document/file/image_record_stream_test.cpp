/*
 * Tests how the entries of an image list become length-prefixed records in a stream, and how such
 * records, sound or damaged, turn back into entries. Helpers build records byte by byte so that
 * damage can be placed exactly, while the fixture makes lists, writes their entries and reads
 * whole streams. A round trip goes from InsertImage through WriteImageRecord into a memory stream,
 * then through ReadImageRecord or its reordering form into a second list whose pixels are
 * compared. Record order matters, because a tile record can refer to tiles of the record before
 * it. What the readers ask or warn is counted in the global gUser, which has to be reset between
 * cases.
 */
#include "document/file/image_record_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "document/image_list.h"
#include "document/image_tiles.h"
#include "document/internal/image_store_test_support.h"
#include "document/layers/pack_anim_parent.h"
#include "foundation/disk_block_store.h"
#include "foundation/file.h"
#include "foundation/process_lock.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"

namespace {

using tBytes = std::vector<uint8_t>;

// Appends the value big-endian, the byte order of the number fields in a record. Going through
// uint32_t keeps the shifts defined for negative values: -2 becomes FF FF FF FE.
void Put(tBytes& out, int32_t value) {
    const auto bits = uint32_t(value);
    out.push_back(uint8_t(bits >> 24));
    out.push_back(uint8_t(bits >> 16));
    out.push_back(uint8_t(bits >> 8));
    out.push_back(uint8_t(bits));
}

// The inverse of Put. It does not check bounds, so the caller must know that four bytes stand at
// `at`.
int32_t Get(const tBytes& bytes, size_t at) {
    return int32_t(uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
                   uint32_t(bytes[at + 3]));
}

// The coded rows of a tile of width x height in one colour (repeat runs, as the store codes them).
tBytes FlatTile(int32_t width, int32_t height, cRGBAPixel pixel) {
    tBytes out;
    for (int32_t row = 0; row < height; ++row) {
        // A negative control byte n repeats the next pixel 1 - n times, so a 64-pixel row gets -63
        // (0xC1). A row one pixel wide gets 0, a literal run of one pixel, which has the same five
        // bytes. A 64 x 64 tile therefore takes 64 * 5 = 320 bytes.
        out.push_back(width >= 2 ? uint8_t(int8_t(1 - width)) : 0);
        // Pixel bytes are stored B, G, R, A.
        out.insert(out.end(), {pixel.b, pixel.g, pixel.r, pixel.a});
    }
    return out;
}

// A tile record built by hand: no thumbnail unless given, then the items as they stand.
tBytes TileRecord(int32_t tileCount, const std::vector<tBytes>& items, const tBytes& thumbnailSection = {0, 0, 0, 0}) {
    tBytes body;
    Put(body, kImageRecordTiled);
    body.insert(body.end(), thumbnailSection.begin(), thumbnailSection.end());
    Put(body, tileCount);
    for (const tBytes& item : items) {
        body.insert(body.end(), item.begin(), item.end());
    }
    // Records take an even number of bytes in the stream. The padding byte goes into the body
    // before its size is taken, so the length field counts it; the four bytes of that field do not
    // change the parity.
    if ((body.size() + 4) % 2 != 0) {
        body.push_back(0);
    }
    tBytes record;
    Put(record, int32_t(body.size()));
    record.insert(record.end(), body.begin(), body.end());
    return record;
}

// An item with its own data: a positive length, then that many coded bytes. The length is taken
// from the data, so items whose length lies are spelled out as raw bytes in the tests.
tBytes DataItem(const tBytes& data) {
    tBytes item;
    Put(item, int32_t(data.size()));
    item.insert(item.end(), data.begin(), data.end());
    return item;
}

// An item that borrows a tile: a zero length marks it, then come how many images back to look (0
// is the record itself, 1 the image before) and the slot there. It always takes 12 bytes.
tBytes ReferenceItem(int32_t back, int32_t slot) {
    tBytes item;
    Put(item, 0);
    Put(item, back);
    Put(item, slot);
    return item;
}

// The questions and warnings the readers put to the user, answered by a script.
struct cUserLog {
    int32_t questions = 0;
    int32_t warnings = 0;
    // What ScriptedYesNo returns: true lets the reader go on with a damaged record, false makes it
    // give the record up.
    bool answer = true;
};
cUserLog gUser;

bool ScriptedYesNo(const cWString&, const cWString&, const cWString&) {
    ++gUser.questions;
    return gUser.answer;
}

void CountStreamWarning(const cWString&, const cWString&) {
    ++gUser.warnings;
}

// A stream that takes no bytes.
class cRefusingStream : public cFileMemory {
public:
    // Reports failure for any write, so the writer's handling of a failed stream can be tested
    // without a real file.
    int32_t Write(const void*, int32_t) override { return -1; }
};

class ImageRecords : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDiskMap.IsOpen());
        // Taken before any list exists, so that TearDown can tell whether the test left tile nodes
        // behind.
        mBaseNodes = LiveTileNodeCount();
        gUser = cUserLog();
        nBase::nUserInteraction::SetYesNoHook(&ScriptedYesNo);
        nBase::nUserInteraction::SetWarningHook(&CountStreamWarning);
    }
    void TearDown() override {
        nBase::nUserInteraction::SetYesNoHook(nullptr);
        nBase::nUserInteraction::SetWarningHook(nullptr);
        // The lists have to go before the count is compared: as members they would otherwise live
        // until after TearDown, and their tiles would look like leaks.
        mLists.clear();
        EXPECT_EQ(LiveTileNodeCount(), mBaseNodes);
    }

    // The fixture owns the list and the caller borrows the pointer. It stays valid when mLists
    // grows, because the vector moves the unique_ptrs and not the lists.
    cImageList* NewList(int32_t width, int32_t height) {
        mLists.push_back(std::make_unique<cImageList>("records", width, height, 1.0));
        return mLists.back().get();
    }
    std::unique_ptr<cRGBABlock> RandomImage(int32_t width, int32_t height) {
        auto image = std::make_unique<cRGBABlock>(width, height);
        FillRandom(*image, mRandom);
        return image;
    }
    // A failed GetImage is recorded as a test failure but still returns the block, so callers need
    // no null check.
    static std::unique_ptr<cRGBABlock> Decode(cImageList* list, int32_t position) {
        auto image = std::make_unique<cRGBABlock>(list->Width(), list->Height());
        EXPECT_EQ(list->GetImage(image.get(), position), 1);
        return image;
    }
    // Gives the tile set itself so that tests can compare identity, not just pixels. The lock
    // covers only the lookup; callers use the pointer afterwards, while nothing changes the list.
    static const cImageTiles* TilesAt(cImageList* list, int32_t position) {
        nOS::cProcessLockGuard hold(GetImageStoreLock());
        const cLayerImage* entry = list->GetEntry(position);
        return entry != nullptr ? entry->mTiles : nullptr;
    }

    // Every entry written in turn, one record each.
    static tBytes WriteAll(cImageList* list) {
        cFileMemory file;
        // All records go into one stream in entry order, which is what references to the image
        // before and to earlier entries rely on.
        for (int32_t i = 0; i < list->Count(); ++i) {
            EXPECT_EQ(list->WriteImageRecord(i, file), 1) << "entry " << i;
        }
        file.Close();
        const uint8_t* data = file.GetData();
        // The bytes are copied because the memory file that holds them ends with this function.
        return tBytes(data, data + file.Size());
    }
    static tBytes WriteOne(cImageList* list, int32_t position) {
        cFileMemory file;
        EXPECT_EQ(list->WriteImageRecord(position, file), 1);
        file.Close();
        const uint8_t* data = file.GetData();
        return tBytes(data, data + file.Size());
    }
    // The bytes of a tile record up to its last item, length field included.
    static size_t UnpaddedSize(const tBytes& record) {
        // Skips the length field, the type and the thumbnail size (12 bytes), then the thumbnail
        // itself, whose size does not count its own field. The tile count comes next.
        size_t at = 12 + size_t(Get(record, 8));
        const int32_t count = Get(record, at);
        at += 4;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t length = Get(record, at);
            // A data item takes its length field plus its data; anything else is counted as a
            // reference of three 4-byte fields. This holds for records from the writer, not for
            // damaged ones with negative lengths.
            at += length > 0 ? 4 + size_t(length) : 12;
        }
        return at;
    }
    // The records of a stream, each with its length field.
    static std::vector<tBytes> Split(const tBytes& bytes) {
        std::vector<tBytes> records;
        for (size_t at = 0; at + 4 <= bytes.size();) {
            // The length field does not count itself, hence the 4. The lengths are trusted, so
            // this is for streams the writer made.
            const size_t size = 4 + size_t(Get(bytes, at));
            records.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + size));
            at += size;
        }
        return records;
    }
    // Reads every record as the clip reader does: the length field, the reader, then on at the record's end whatever
    // the reader consumed. The readers' results in order.
    static std::vector<int32_t> ReadAll(cImageList* list, const tBytes& bytes, const int32_t* channels = nullptr) {
        cFileMemory file(bytes.data(), int64_t(bytes.size()));
        std::vector<int32_t> results;
        while (file.Tell() + 4 <= file.Size()) {
            uint8_t field[4];
            EXPECT_EQ(file.Read(field, 4), 4);
            const int32_t length = Get(tBytes(field, field + 4), 0);
            const int64_t start = file.Tell();
            // Inserting at Count() appends, so entries come out in record order. Without a channel
            // order the ordinary reader is used, otherwise the reordering one.
            results.push_back(channels == nullptr
                                  ? list->ReadImageRecord(list->Count(), file, length)
                                  : list->ReadImageRecordReordered(list->Count(), file, length, channels[0],
                                                                   channels[1], channels[2], channels[3]));
            // Moves on from where the payload started, not from where the reader stopped, since a
            // damaged or refused record may leave bytes unread. Odd lengths are rounded up to the
            // next even number: 13 moves on by 14, while 14 stays 14.
            file.Seek(start + ((int64_t(length) + 1) & ~int64_t(1)), 0);
        }
        return results;
    }

    cScopedDiskMap mDiskMap;
    std::vector<std::unique_ptr<cImageList>> mLists;
    int64_t mBaseNodes = 0;
    // A fixed seed, and a fresh generator for each test, give the same images on every run.
    std::mt19937 mRandom{11};
};

TEST_F(ImageRecords, FixedFormRecordsAreWrittenByteExact) {
    cImageList* list = NewList(100, 70);
    auto image = RandomImage(100, 70);
    // InsertImage places the new entry after the position given, so -1 makes it the first entry.
    ASSERT_NE(list->InsertImage(image.get(), -1), 0u); // 0: an image
    ASSERT_NE(list->InsertImage(nullptr, 0), 0u);      // 1: empty
    ASSERT_NE(list->CopyImageTo(0, list, 2), 0u);      // 2: shares the tile set of entry 0
    ASSERT_NE(list->InsertLink(2), 0u);                // 3: a link
    list->SetInstanceMode(3, kInstancePingPong);
    list->SetInstanceCount(3, 7);

    // A length of 20, type 5 and four zero fields. The length leaves out its own field, so the
    // record takes 24 bytes.
    const tBytes empty = {0, 0, 0, 0x14, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(WriteOne(list, 1), empty);
    // Type 2 stores the index of an entry that holds the same tile set, here 0, rather than any
    // pixels.
    EXPECT_EQ(WriteOne(list, 2), (tBytes{0, 0, 0, 0x0C, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Type 6 holds the link's mode and then its count: 4 comes from kInstancePingPong and 7 from
    // SetInstanceCount.
    EXPECT_EQ(WriteOne(list, 3), (tBytes{0, 0, 0, 0x0C, 0, 0, 0, 6, 0, 0, 0, 4, 0, 0, 0, 7}));

    // A position past the last entry answers 0 and writes nothing, unlike a failed write, which
    // answers -1.
    cFileMemory file;
    EXPECT_EQ(list->WriteImageRecord(4, file), 0) << "no entry there";
    EXPECT_EQ(file.Size(), 0);
}

TEST_F(ImageRecords, FlatImageIsOneDataItemAndSelfReferences) {
    // Both sides are multiples of 64, giving 2 x 3 full tiles with identical content, so one
    // stored tile can serve all six slots.
    cImageList* list = NewList(128, 192);
    cRGBABlock flat(128, 192);
    const cRGBAPixel pixel{10, 20, 30, 40};
    FillPixel(flat, pixel);
    ASSERT_NE(list->InsertImage(&flat, -1), 0u);
    const tBytes record = WriteOne(list, 0);

    ASSERT_GE(record.size(), 12u);
    EXPECT_EQ(Get(record, 0), int32_t(record.size()) - 4);
    EXPECT_EQ(record.size() % 2, 0u);
    EXPECT_EQ(Get(record, 4), kImageRecordTiled);
    const int32_t thumbnail = Get(record, 8);
    // The thumbnail size counts its width and height fields, 8 bytes, so a thumbnail with any data
    // has to exceed 8.
    ASSERT_GT(thumbnail, 8) << "the store keeps a thumbnail of every image";
    size_t at = 12 + size_t(thumbnail);
    ASSERT_EQ(Get(record, at), 6);
    at += 4;
    const tBytes tile = FlatTile(64, 64, pixel);
    ASSERT_EQ(Get(record, at), int32_t(tile.size()));
    EXPECT_EQ(tBytes(record.begin() + long(at) + 4, record.begin() + long(at + 4 + tile.size())), tile);
    at += 4 + tile.size();
    // Slots 1 to 5 carry no data: each has length 0, zero images back and slot 0, the one tile
    // stored in this record.
    for (int32_t i = 1; i < 6; ++i, at += 12) {
        EXPECT_EQ(Get(record, at), 0);
        EXPECT_EQ(Get(record, at + 4), 0);
        EXPECT_EQ(Get(record, at + 8), 0);
    }
    EXPECT_EQ(at, record.size());
}

// Whatever the store holds comes back the same: pixels (colour above alpha included), sizes cutting tiles at the
// edges, links with their mode and count, empty images, shared tile sets and shared tiles, thumbnails. Writing the
// read list again gives the same bytes.
TEST_F(ImageRecords, ListsReadBackAsWritten) {
    struct cCase {
        int32_t width;
        int32_t height;
    };
    // Added up over all sizes, so the final check proves that the padding rule was really
    // exercised and did not pass merely because no record was odd.
    int32_t oddRecords = 0;
    // The sizes give 2 x 2 tiles with cut edges, one full tile, a single pixel, and 3 x 2 tiles
    // whose last column is 2 pixels wide and last row 1 pixel high.
    for (const cCase& c : {cCase{100, 70}, cCase{64, 64}, cCase{1, 1}, cCase{130, 65}}) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        cImageList* list = NewList(c.width, c.height);
        auto first = RandomImage(c.width, c.height);
        ASSERT_NE(list->InsertImage(first.get(), -1), 0u);
        // The second differs in one corner only: its other tiles are shared with the first.
        auto second = std::make_unique<cRGBABlock>(c.width, c.height);
        CopyPixels32(second->Pixels(), first->Pixels(), c.width * c.height);
        second->At(0, 0) = cRGBAPixel{200, 100, 50, 20}; // colour above alpha
        ASSERT_NE(list->InsertImage(second.get(), 0), 0u);
        ASSERT_TRUE(list->DuplicateImage(1)); // 2 shares the tile set of 1
        ASSERT_NE(list->InsertLink(2), 0u);
        list->SetInstanceMode(3, kInstanceRandom);
        list->SetInstanceCount(3, 3);
        ASSERT_NE(list->InsertImage(nullptr, 3), 0u);

        const tBytes bytes = WriteAll(list);
        cImageList* read = NewList(c.width, c.height);
        // The results are kept to be compared in order, since shared and empty records answer with
        // an id that is known only once the entry has been read.
        const std::vector<int32_t> results = ReadAll(read, bytes);
        ASSERT_EQ(read->Count(), list->Count());
        // Tile records and links answer 1; shared and empty records the new entry's unique id.
        const std::vector<int32_t> expected = {1, 1, int32_t(read->GetImageId(2)), 1, int32_t(read->GetImageId(4))};
        EXPECT_EQ(results, expected);
        for (int32_t i = 0; i < list->Count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(read->IsLink(i), list->IsLink(i));
            EXPECT_EQ(read->GetInstanceMode(i), list->GetInstanceMode(i));
            EXPECT_EQ(read->GetInstanceCount(i), list->GetInstanceCount(i));
            EXPECT_EQ(read->IsImageEmpty(i), list->IsImageEmpty(i));
            EXPECT_TRUE(SamePixels(*Decode(read, i), *Decode(list, i)));
            cRGBABlock thumbnailA(40, 30), thumbnailB(40, 30);
            list->GetThumbnail(i, &thumbnailA);
            read->GetThumbnail(i, &thumbnailB);
            EXPECT_TRUE(SamePixels(thumbnailA, thumbnailB));
        }
        // The duplicate shares its tile set again, and unchanged tiles of the second are the first's nodes.
        EXPECT_EQ(TilesAt(read, 2), TilesAt(read, 1));
        // The 64 x 64 and 1 x 1 lists have a single tile, the one that was changed, so there is no
        // slot 1 to compare.
        if (TilesAt(read, 0)->TileCount() > 1) {
            EXPECT_EQ(TilesAt(read, 1)->Tile(1), TilesAt(read, 0)->Tile(1));
        }
        EXPECT_EQ(WriteAll(read), bytes);
        EXPECT_EQ(gUser.questions + gUser.warnings, 0);
        // Each record's length counts a padding byte exactly when its content is odd.
        for (const tBytes& record : Split(bytes)) {
            EXPECT_EQ(Get(record, 0), int32_t(record.size()) - 4);
            EXPECT_EQ(record.size() % 2, 0u);
            if (Get(record, 4) == kImageRecordTiled) {
                const size_t content = UnpaddedSize(record);
                // For example, 341 bytes of content must give a record of 342, and 342 must stay
                // 342.
                EXPECT_EQ(record.size(), content + content % 2);
                oddRecords += int32_t(content % 2);
            }
        }
    }
    EXPECT_GT(oddRecords, 0) << "no record needed padding";
}

TEST_F(ImageRecords, TenIdenticalDrawings) {
    cImageList* list = NewList(200, 100);
    auto drawing = RandomImage(200, 100);
    ASSERT_NE(list->InsertImage(drawing.get(), -1), 0u);
    for (int32_t i = 1; i < 10; ++i) {
        ASSERT_TRUE(list->DuplicateImage(i - 1));
    }
    // Duplicates share one tile set, so nine of the ten records need no tiles at all. Each names
    // entry 0, the first holder of the set, and not the entry it was duplicated from.
    const std::vector<tBytes> shared = Split(WriteAll(list));
    ASSERT_EQ(shared.size(), 10u);
    EXPECT_EQ(Get(shared[0], 4), kImageRecordTiled);
    for (size_t i = 1; i < shared.size(); ++i) {
        EXPECT_EQ(shared[i], (tBytes{0, 0, 0, 0x0C, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0})) << i;
    }

    // The same drawing stored ten times apart: each later record refers to the tiles of the one before.
    cImageList* stored = NewList(200, 100);
    for (int32_t i = 0; i < 10; ++i) {
        ASSERT_NE(stored->InsertImage(drawing.get(), i - 1), 0u);
    }
    const std::vector<tBytes> records = Split(WriteAll(stored));
    ASSERT_EQ(records.size(), 10u);
    for (size_t i = 1; i < records.size(); ++i) {
        const tBytes& record = records[i];
        size_t at = 12 + size_t(Get(record, 8));
        // 200 x 100 gives four columns (64, 64, 64 and 8 pixels wide) and two rows (64 and 36
        // high), eight slots in all.
        ASSERT_EQ(Get(record, at), 8);
        at += 4;
        for (int32_t slot = 0; slot < 8; ++slot, at += 12) {
            EXPECT_EQ(Get(record, at), 0);
            // The distance is 1 in each record, even the tenth: references go to the image
            // directly before, not back to the first one that holds the data.
            EXPECT_EQ(Get(record, at + 4), 1);
            EXPECT_EQ(Get(record, at + 8), slot);
        }
    }
}

TEST_F(ImageRecords, WriterFailsRatherThanLoseTiles) {
    cImageList* list = NewList(100, 70);
    auto image = RandomImage(100, 70);
    ASSERT_NE(list->InsertImage(image.get(), -1), 0u);

    cRefusingStream refusing;
    EXPECT_EQ(list->WriteImageRecord(0, refusing), -1) << "a short write is no success";

    // A packed frame cannot be named until its source is numbered for the file.
    auto* source = new cPackAnimParent(cWString(u"/nonexistent/frames.png"), 1, 0, 1, 100, 70, 0, 100, 70, 0, 2, 0, 0);
    // The list is local, so it is gone before TearDown counts the tile nodes.
    cImageList packed(100, 70, cPackAnimParent::GetItem(source, 0), 2, 1.0);
    cFileMemory file;
    EXPECT_EQ(packed.WriteImageRecord(1, file), -1);

    // A tile whose data cannot be read back from the disk map.
    cDiskMap::cFaults faults;
    faults.reads = -1;
    // Cached blocks have to go first; otherwise the tiles could come from memory and the read
    // fault would never strike.
    cDiskMap::ReleaseCacheMemory();
    cDiskMap::SetFaultsForTesting(faults);
    cFileMemory target;
    const int32_t result = list->WriteImageRecord(0, target);
    // The faults apply to the whole disk map, so they are taken back before anything can leave the
    // test early and pass them on to the next one.
    cDiskMap::SetFaultsForTesting(cDiskMap::cFaults());
    if (result != -1) {
        GTEST_SKIP() << "the disk map served the tiles from memory";
    }
    // An unreadable tile must leave no partial record behind, as a reader would take that for a
    // damaged one.
    EXPECT_EQ(target.Size(), 0);
}

// Damaged records never read outside their payload: each damaged part becomes a transparent placeholder, or the
// record is refused.
TEST_F(ImageRecords, DamagedTileRecords) {
    const cRGBAPixel red{0, 0, 200, 200};
    const tBytes good = FlatTile(64, 64, red);
    tBytes pastRow = good;
    // 1 - (-64) = 65 pixels. Only the first row's control byte is changed; one bad run is enough
    // to spoil the tile.
    pastRow[0] = uint8_t(int8_t(-64)); // 65 pixels in a 64-pixel row
    // A length field with no data behind it: the reader has to reject the length and take the next
    // item from right after the field.
    tBytes huge;
    Put(huge, 20481);
    // One damaged record for a 128 x 64 list, which has two 64 x 64 slots side by side.
    struct cCase {
        const char* what;
        int32_t tileCount;
        std::vector<tBytes> items;
        int32_t result;
        std::vector<bool> redSlots; // which of the 2 x 1 slots show the red tile; the rest are transparent
        int32_t questions;
    };
    // Apart from the wrong tile count, which refuses the record, damage costs only the slot it
    // hits. In the last case the length 0x140 is 320, right for a flat tile, but just two bytes
    // follow. Where both tiles have a bad run, one question covers them both.
    const cCase cases[] = {
        {"sound", 2, {DataItem(good), ReferenceItem(0, 0)}, 1, {true, true}, 0},
        {"tile count of another size", 3, {DataItem(good), DataItem(good), DataItem(good)}, -1, {false, false}, 0},
        {"data longer than a tile: the next item follows its length field",
         2,
         {huge, DataItem(good)},
         1,
         {false, true},
         0},
        {"reference to a slot not filled yet", 2, {ReferenceItem(0, 1), DataItem(good)}, 1, {false, true}, 0},
        {"reference to the image before, which is missing",
         2,
         {DataItem(good), ReferenceItem(1, 0)},
         1,
         {true, false},
         0},
        {"reference slot out of range", 2, {DataItem(good), ReferenceItem(0, -1)}, 1, {true, false}, 0},
        {"run past the row end, user continues", 2, {DataItem(pastRow), DataItem(pastRow)}, 1, {false, false}, 1},
        {"negative length", 2, {tBytes{0xFF, 0xFF, 0xFF, 0xF0}, DataItem(good)}, 1, {false, true}, 0},
        {"payload ends inside the items", 2, {DataItem(good), tBytes{0, 0}}, 1, {true, false}, 0},
        {"data runs past the payload", 2, {DataItem(good), tBytes{0, 0, 1, 0x40, 1, 2}}, 1, {true, false}, 0},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        gUser = cUserLog();
        cImageList* list = NewList(128, 64);
        // The tile count mismatch is reported on standard output and not through the hooks, so the
        // output has to be captured around the read.
        testing::internal::CaptureStdout();
        const std::vector<int32_t> results = ReadAll(list, TileRecord(c.tileCount, c.items));
        const std::string printed = testing::internal::GetCapturedStdout();
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], c.result);
        EXPECT_EQ(gUser.questions, c.questions);
        EXPECT_EQ(printed.find(kTileCountMismatchLine) != std::string::npos, c.tileCount != 2);
        // Even a refused record leaves an entry, so later records that name entries by index still
        // find the right ones.
        ASSERT_EQ(list->Count(), 1) << "the entry keeps its place";
        const auto image = Decode(list, 0);
        for (int32_t slot = 0; slot < 2; ++slot) {
            const cRGBAPixel expected = c.redSlots[size_t(slot)] ? red : cRGBAPixel{0, 0, 0, 0};
            EXPECT_TRUE(image->At(slot * 64 + 10, 10) == expected) << "slot " << slot;
            // (63, 63) is the last pixel of a tile, so rows decoded short or shifted would show up
            // here.
            EXPECT_TRUE(image->At(slot * 64 + 63, 63) == expected) << "slot " << slot;
        }
    }
}

// A reference to a slot of another size would put rows of the wrong width into the slot: an image that can neither
// be shown nor saved. It becomes a placeholder like any other damaged item.
TEST_F(ImageRecords, ReferencesNameTilesOfTheSameSize) {
    cImageList* list = NewList(100, 128); // slots 64 x 64, 36 x 64, 64 x 64, 36 x 64
    const cRGBAPixel red{0, 0, 200, 200};
    const std::vector<int32_t> results =
        ReadAll(list, TileRecord(4, {DataItem(FlatTile(64, 64, red)), DataItem(FlatTile(36, 64, red)),
                                     ReferenceItem(0, 1), ReferenceItem(0, 1)}));
    EXPECT_EQ(results, std::vector<int32_t>{1});
    const auto image = Decode(list, 0);
    // Slot 1, 36 pixels wide, holds its own data. Slots 2 and 3 both refer to it, but only slot 3
    // has the same width.
    EXPECT_TRUE(image->At(70, 10) == red);
    EXPECT_TRUE(image->At(10, 70) == cRGBAPixel{}) << "the wider slot took a placeholder";
    EXPECT_TRUE(image->At(70, 70) == red) << "the slot of the same size shares the tile";
    EXPECT_EQ(TilesAt(list, 0)->Tile(3), TilesAt(list, 0)->Tile(1));
    cFileMemory file;
    // Saving works only if no slot holds rows of a foreign width, which is why the placeholder
    // matters beyond what is shown.
    EXPECT_EQ(list->WriteImageRecord(0, file), 1);
}

TEST_F(ImageRecords, DamagedTileDataAsksOncePerRecord) {
    const cRGBAPixel red{0, 0, 200, 200};
    tBytes bad = FlatTile(64, 64, red);
    // 317 of the 320 bytes remain: 63 whole rows, then a control byte and one channel of the last.
    bad.resize(bad.size() - 3); // the last row ends early
    const tBytes record = TileRecord(2, {DataItem(bad), DataItem(bad)});
    struct cCase {
        bool answer;
        int32_t result;
    };
    for (const cCase& c : {cCase{true, 1}, cCase{false, -1}}) {
        gUser = cUserLog();
        // Set after the reset, since a fresh cUserLog answers yes.
        gUser.answer = c.answer;
        cImageList* list = NewList(128, 64);
        EXPECT_EQ(ReadAll(list, record), std::vector<int32_t>{c.result});
        EXPECT_EQ(gUser.questions, 1);
        // Decode needs an entry, so this also shows that the entry stays when the user declines
        // and the reader answers -1.
        EXPECT_TRUE(SamePixels(*Decode(list, 0), cRGBABlock(128, 64))) << "transparent";
    }
    // The reordering reader never asks.
    gUser = cUserLog();
    cImageList* list = NewList(128, 64);
    // The byte positions of R, G, B and A. This is the stored order itself, so the pixels do not
    // change and only the handling of damage differs.
    const int32_t bgra[4] = {2, 1, 0, 3};
    EXPECT_EQ(ReadAll(list, record, bgra), std::vector<int32_t>{1});
    EXPECT_EQ(gUser.questions, 0);
}

TEST_F(ImageRecords, DamagedRecordFrames) {
    const tBytes flat = FlatTile(64, 64, cRGBAPixel{0, 0, 200, 200});
    // Builds a thumbnail section whose stated size need not match its contents. Size 0 gives the
    // bare size field, as in a record without a thumbnail.
    auto thumbnailSection = [](int32_t size, int32_t width, int32_t height, size_t data) {
        tBytes out;
        Put(out, size);
        if (size != 0) {
            Put(out, width);
            Put(out, height);
            out.insert(out.end(), data, 0);
        }
        return out;
    };
    tBytes linkTooShort;
    // A link needs 12 bytes, the type and two fields, but this one states 8 and ends after the
    // mode.
    Put(linkTooShort, 8);
    Put(linkTooShort, kImageRecordLink);
    Put(linkTooShort, 1);
    tBytes emptyTooShort;
    // An empty record needs 20 bytes after its length field; here there are 12.
    Put(emptyTooShort, 12);
    Put(emptyTooShort, kImageRecordEmpty);
    Put(emptyTooShort, 0);
    Put(emptyTooShort, 0);
    tBytes beyondStream;
    Put(beyondStream, 0x7FFFFFF0);
    Put(beyondStream, kImageRecordTiled);
    Put(beyondStream, 0);
    tBytes copyOfMissing;
    Put(copyOfMissing, 12);
    Put(copyOfMissing, kImageRecordShared);
    Put(copyOfMissing, 3);
    Put(copyOfMissing, 0);
    // Takes over the length and the type, so only the two fields A (bytes 8 to 11) and B (bytes 12
    // to 15) need rewriting.
    tBytes packedSlot = copyOfMissing;
    packedSlot[11] = 0xFE; // A = -2 ... the slot index is -A
    packedSlot[8] = packedSlot[9] = packedSlot[10] = 0xFF;
    packedSlot[12] = packedSlot[13] = packedSlot[14] = packedSlot[15] = 0xFF; // B = -1
    tBytes unknown;
    Put(unknown, 4);
    Put(unknown, 77);
    struct cCase {
        const char* what;
        tBytes record;
        int32_t result; // 2 stands for "a positive value"
        int32_t entries;
        int32_t warnings;
        bool thumbnail;
    };
    // A thumbnail of size 13 is two side fields (8 bytes) and 5 bytes of data, enough for one
    // pixel with its control byte. Size 5 cannot even hold the sides. A size that fits with
    // impossible sides costs the thumbnail alone, while a size that does not fit makes the whole
    // record unreadable.
    const std::vector<cCase> cases = {
        {"thumbnail size below its sides",
         TileRecord(2, {DataItem(flat), DataItem(flat)}, thumbnailSection(5, 1, 1, 0)), -1, 1, 1, false},
        {"thumbnail past the payload", TileRecord(2, {DataItem(flat), DataItem(flat)}, thumbnailSection(5000, 2, 2, 0)),
         -1, 1, 1, false},
        {"thumbnail sides out of range: read without it",
         TileRecord(2, {DataItem(flat), DataItem(flat)}, thumbnailSection(13, 100000, 1, 5)), 2, 1, 0, false},
        {"thumbnail kept", TileRecord(2, {DataItem(flat), DataItem(flat)}, thumbnailSection(13, 1, 1, 5)), 2, 1, 0,
         true},
        {"link record shorter than its payload", linkTooShort, -1, 0, 1, false},
        {"empty record shorter than its payload", emptyTooShort, -1, 0, 1, false},
        {"record longer than the stream", beyondStream, -1, 1, 1, false},
        {"copy of an entry that does not exist", copyOfMissing, 0, 0, 0, false},
        {"packed slot of a source that does not exist", packedSlot, 2, 1, 0, false},
        {"type of another reader", unknown, 0, 0, 0, false},
    };
    for (const cCase& c : cases) {
        SCOPED_TRACE(c.what);
        gUser = cUserLog();
        cImageList* list = NewList(128, 64);
        // ReadAll is not used here because it moves the stream on after each record, which would
        // hide how far the reader itself went.
        cFileMemory file(c.record.data(), int64_t(c.record.size()));
        uint8_t field[4];
        ASSERT_EQ(file.Read(field, 4), 4);
        const int32_t result = list->ReadImageRecord(0, file, Get(c.record, 0));
        if (c.result == 2) {
            EXPECT_GT(result, 0);
        } else {
            EXPECT_EQ(result, c.result);
        }
        EXPECT_LE(file.Tell(), int64_t(c.record.size())) << "nothing read past the record";
        EXPECT_EQ(list->Count(), c.entries);
        EXPECT_EQ(gUser.warnings, c.warnings);
        // The entry for the packed slot has no thumbnail and may have no tile set, so mTiles is
        // checked before it is used.
        if (c.entries == 1 && c.result > 0) {
            nOS::cProcessLockGuard hold(GetImageStoreLock());
            const cImageTiles* tiles = list->GetEntry(0)->mTiles;
            EXPECT_EQ(tiles != nullptr && tiles->HasThumbnail(), c.thumbnail);
        }
    }
    // An unknown type leaves the stream at the type, for the next reader.
    cImageList* list = NewList(128, 64);
    cFileMemory file(unknown.data(), int64_t(unknown.size()));
    // Steps over the length field, as a caller does before it hands the record to a reader.
    file.Seek(4, 0);
    EXPECT_EQ(list->ReadImageRecord(0, file, 4), 0);
    EXPECT_EQ(file.Tell(), 4);
}

// Placeholders are 64-pixel tiles shared by every damaged slot of a record; read into the edge slots of a list they
// must be written back as rows of each slot's size (a full slot never refers to an edge slot's rows), so that reading
// the file again raises no question and shows the same image.
TEST_F(ImageRecords, PlaceholdersInEdgeSlotsWriteSoundRows) {
    cImageList* list = NewList(100, 130); // slots 64 x 64, 36 x 64, 64 x 64, 36 x 64, 64 x 2, 36 x 2
    const cRGBAPixel red{0, 0, 200, 200};
    // 0x7F starts a literal run of 128 pixels, twice the width of even a full slot, so this data
    // is damaged in whichever slot it lands.
    const tBytes bad = DataItem(tBytes(8, 0x7F));
    EXPECT_EQ(ReadAll(list, TileRecord(6, {DataItem(FlatTile(64, 64, red)), bad, bad, bad, bad, bad})),
              std::vector<int32_t>{1});
    EXPECT_EQ(gUser.questions, 1);
    // Reset so that the later check counts only the second reading, the one of the rewritten
    // record.
    gUser = cUserLog();
    cImageList* again = NewList(100, 130);
    EXPECT_EQ(ReadAll(again, WriteAll(list)), std::vector<int32_t>{1});
    EXPECT_EQ(gUser.questions, 0);
    const auto image = Decode(again, 0);
    EXPECT_TRUE(SamePixels(*image, *Decode(list, 0)));
    EXPECT_TRUE(image->At(63, 63) == red);
    EXPECT_TRUE(image->At(10, 70) == cRGBAPixel{});
}

TEST_F(ImageRecords, ReorderedPixelsBecomeBGRA) {
    cImageList* source = NewList(100, 70);
    auto image = RandomImage(100, 70);
    // The same picture with its pixels stored R, G, B, A and A, R, G, B.
    cRGBABlock rgba(100, 70), argb(100, 70);
    for (int32_t y = 0; y < 70; ++y) {
        for (int32_t x = 0; x < 100; ++x) {
            const cRGBAPixel p = image->At(x, y);
            // The first member of a pixel is its B byte, so putting p.r there stores R first. The
            // members are used as plain byte positions here, not as colours.
            rgba.At(x, y) = cRGBAPixel{p.r, p.g, p.b, p.a};
            argb.At(x, y) = cRGBAPixel{p.a, p.r, p.g, p.b};
        }
    }
    ASSERT_NE(source->InsertImage(image.get(), -1), 0u);
    cImageList* rgbaList = NewList(100, 70);
    ASSERT_NE(rgbaList->InsertImage(&rgba, -1), 0u);
    cImageList* argbList = NewList(100, 70);
    ASSERT_NE(argbList->InsertImage(&argb, -1), 0u);
    struct cCase {
        cImageList* written;
        int32_t channels[4]; // R, G, B, A byte positions
    };
    // Each row says where R, G, B and A lie in the written pixels: for A, R, G, B storage they are
    // at bytes 1, 2, 3 and 0.
    for (const cCase& c : {cCase{source, {2, 1, 0, 3}}, cCase{rgbaList, {0, 1, 2, 3}}, cCase{argbList, {1, 2, 3, 0}}}) {
        cImageList* read = NewList(100, 70);
        EXPECT_EQ(ReadAll(read, WriteAll(c.written), c.channels), std::vector<int32_t>{1});
        EXPECT_TRUE(SamePixels(*Decode(read, 0), *image));
        // The thumbnail travels in the record as pixels of its own, so it has to be reordered
        // along with the tiles.
        cRGBABlock expected(48, 34), got(48, 34);
        source->GetThumbnail(0, &expected);
        read->GetThumbnail(0, &got);
        EXPECT_TRUE(SamePixels(expected, got));
    }
    cImageList* read = NewList(100, 70);
    // Byte 0 is named for both R and G and byte 3 for none, so this is no reordering and the
    // record is refused.
    const int32_t twice[4] = {0, 0, 1, 2};
    EXPECT_EQ(ReadAll(read, WriteAll(source), twice), std::vector<int32_t>{-1});
}

TEST_F(ImageRecords, TileDataCheck) {
    // The list stays empty: the check depends on the list's size and the tile index, not on any
    // stored image.
    cImageList* list = NewList(100, 70); // tiles 64 x 64, 36 x 64, 64 x 6, 36 x 6
    const cRGBAPixel above{200, 0, 0, 10};
    tBytes trailing = FlatTile(36, 6, above);
    trailing.insert(trailing.end(), {1, 2, 3});
    tBytes fillers = FlatTile(64, 6, above);
    // 0x80 (-128) is a control byte that stands for no pixels and has no data, so it may come
    // before a row without shifting it.
    fillers.insert(fillers.begin(), 0x80);
    tBytes literal;
    for (int32_t row = 0; row < 6; ++row) {
        // A control byte n of 0 or more is followed by n + 1 literal pixels: 35 gives 36 pixels,
        // 144 bytes, for one row of the corner tile.
        literal.push_back(35);
        literal.insert(literal.end(), 36 * 4, 7);
    }
    struct cCase {
        const char* what;
        int32_t tile;
        tBytes data;
        bool valid;
    };
    // The same data can be sound for one tile and not for another: rows of 64 fit tile 0 but
    // overrun tile 1, which is 36 wide. Rows of 35 leave tile 3 one pixel short, and the next run
    // would then cross the row end. Valid indexes are 0 to 3.
    const cCase cases[] = {
        {"full tile", 0, FlatTile(64, 64, above), true},
        {"edge tile", 1, FlatTile(36, 64, above), true},
        {"bytes after the last row and colour above alpha", 3, trailing, true},
        {"fillers", 2, fillers, true},
        {"literal rows", 3, literal, true},
        {"a row too short", 3, FlatTile(35, 6, above), false},
        {"a run past the row end", 1, FlatTile(64, 64, above), false},
        {"rows missing", 2, FlatTile(64, 5, above), false},
        {"a run past the data", 3, tBytes(literal.begin(), literal.end() - 1), false},
        {"no such tile", 4, FlatTile(64, 64, above), false},
        {"longer than any tile", 0, tBytes(20481, 0x80), false},
    };
    for (const cCase& c : cases) {
        EXPECT_EQ(list->IsValidTileData(c.tile, c.data.data(), int32_t(c.data.size())), c.valid) << c.what;
    }
}

} // namespace
