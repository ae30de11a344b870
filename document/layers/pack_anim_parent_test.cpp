#include "document/layers/pack_anim_parent.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "document/file/clip_content.h"
#include "document/image_list.h"
#include "document/internal/clip_test_support.h"
#include "document/internal/clip_write_test_support.h"
#include "document/layer.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/system_info.h"
#include "image/rgba_block.h"
#include "platform/testing/temp_folder.h"

namespace {

// Frame f of the fake source is flat: blue 10 x f, alpha 255.
cRGBAPixel FrameColour(int32_t frame) {
    return cRGBAPixel{uint8_t(10 * frame), 0, 0, 255};
}

class cFakeSource : public cPackFrameSource {
public:
    cFakeSource(int32_t width, int32_t height, int32_t frames, int32_t* fetches = nullptr)
        : mWidth(width), mHeight(height), mFrames(frames), mFetches(fetches) {}
    int32_t Width() const override { return mWidth; }
    int32_t Height() const override { return mHeight; }
    bool GetFrame(int32_t frame, cRGBABlock* image) override {
        if (mFetches != nullptr)
            ++*mFetches;
        if (frame < 0 || frame >= mFrames || image->Width() != mWidth || image->Height() != mHeight)
            return false;
        const cRGBAPixel colour = FrameColour(frame);
        image->FillRect(0, 0, mWidth - 1, mHeight - 1, &colour);
        return true;
    }

private:
    int32_t mWidth, mHeight, mFrames;
    int32_t* mFetches;
};

// Opens every file as a fake source of 10 frames at the given size and records the paths it was asked for.
class cFakeOpener : public nPackSources::cPackSourceHooks {
public:
    cFakeOpener() { nPackSources::InstallHooks(this); }
    ~cFakeOpener() override { nPackSources::InstallHooks(nullptr); }
    cPackFrameSource* OpenFile(const char* path) override {
        opened.push_back(path);
        return new cFakeSource(width, height, 10);
    }
    int32_t AskAlternativePath(const cWString& missing, const cFilePathList& folders, cWString& chosen) override {
        (void)folders;
        asked.push_back(std::string(cNarrowText(missing).View()));
        chosen = replacement;
        return answer;
    }
    int32_t width = 8;
    int32_t height = 4;
    int32_t answer = 3;
    cWString replacement;
    std::vector<std::string> opened;
    std::vector<std::string> asked;
};

// A source over a fake of `frames` frames of width x height shown in a target of the same size.
cPackAnimParent* NewParent(int32_t frames, int32_t slots, int32_t blend = 0, int32_t sourceField = 0,
                           int32_t targetField = 0, int32_t width = 8, int32_t height = 4) {
    return new cPackAnimParent(new cFakeSource(width, height, frames), 1, 0, frames - 1, width, height, sourceField,
                               width, height, targetField, slots, blend, 0);
}

// Holds one reference on slot 0 so that the source goes with the test.
struct cHeld {
    explicit cHeld(cPackAnimParent* parent) : slot(cPackAnimParent::GetItem(parent, 0)) { PackSlotAddRef(slot); }
    ~cHeld() { PackSlotRelease(slot); }
    tPackSlot slot;
};

class PackAnimParent : public ::testing::Test {
protected:
    void TearDown() override { FreeAllPackSources(); }
    cScopedDiskMap mDiskMap;
};

// The source frame a slot shows, for progressive material without blending.
TEST_F(PackAnimParent, SlotsMapToSourceFrames) {
    struct {
        int32_t frames, slots;
        std::vector<int32_t> expected; // per slot
    } cases[] = {
        {10, 20, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9}},
        {10, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {10, 5, {0, 2, 4, 7, 9}},
        {3, 7, {0, 0, 0, 1, 1, 2, 2}},
        {1, 4, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        cPackAnimParent* parent = NewParent(c.frames, c.slots);
        cHeld held(parent);
        cRGBABlock image(8, 4);
        for (int32_t a = 0; a < c.slots; ++a) {
            SCOPED_TRACE(testing::Message() << c.frames << " frames as " << c.slots << " slots, slot " << a);
            ASSERT_EQ(parent->RenderSlot(a, &image, -1, 0), 1);
            EXPECT_EQ(parent->DecodedFrame(), c.expected[size_t(a)]);
            EXPECT_EQ(image.At(3, 2), FrameColour(c.expected[size_t(a)]));
        }
        EXPECT_EQ(parent->RenderSlot(c.slots, &image, -1, 0), 0);
        EXPECT_EQ(parent->RenderSlot(-1, &image, -1, 0), 0);
    }
}

// An interlaced target takes its two fields from two source frames when the source has more frames than slots.
TEST_F(PackAnimParent, InterlacedTargetTakesEachFieldFromItsFrame) {
    struct {
        int32_t targetField;
        int32_t slot;
        int32_t oddRowFrame, evenRowFrame;
    } cases[] = {
        {1, 0, 0, 1}, // mode 1: the first field lies on the odd rows
        {1, 2, 4, 5},
        {2, 1, 3, 2}, // mode 2: the fields swapped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "target field " << c.targetField << ", slot " << c.slot);
        cPackAnimParent* parent = NewParent(10, 5, 0, 0, c.targetField);
        cHeld held(parent);
        cRGBABlock image(8, 4);
        ASSERT_EQ(parent->RenderSlot(c.slot, &image, -1, 0), 1);
        for (int32_t y = 0; y < 4; ++y)
            EXPECT_EQ(image.At(5, y), FrameColour(y % 2 == 1 ? c.oddRowFrame : c.evenRowFrame)) << "row " << y;
    }
}

// Blending averages the source frames a slot covers, or interpolates between the two nearest.
TEST_F(PackAnimParent, BlendedSlotsMixTheirFrames) {
    struct {
        int32_t frames, slots, slot;
        bool interpolate;
        int32_t blue; // frame f has blue 10 f
        int32_t tolerance;
    } cases[] = {
        {10, 5, 0, false, 5, 1},  // frames 0 and 1 at equal weights
        {10, 5, 2, false, 45, 1}, // frames 4 and 5
        {9, 3, 1, false, 40, 1},  // frames 3, 4 and 5 a third each
        {5, 9, 1, true, 5, 1},    // halfway between frames 0 and 1
        {5, 9, 8, true, 40, 1},   // the last frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames as " << c.slots << " slots, slot " << c.slot);
        cPackAnimParent* parent = NewParent(c.frames, c.slots, 1);
        parent->SetInterpolate(c.interpolate);
        cHeld held(parent);
        ASSERT_TRUE(parent->IsBlended());
        cRGBABlock image(8, 4);
        ASSERT_EQ(parent->RenderSlot(c.slot, &image, -1, 0), 1);
        EXPECT_NEAR(image.At(1, 1).b, c.blue, c.tolerance);
        EXPECT_EQ(image.At(1, 1).a, 255);
    }
    // The same number of frames and slots in the same field order never blends.
    cPackAnimParent* plain = NewParent(6, 6, 1);
    cHeld held(plain);
    EXPECT_FALSE(plain->IsBlended());
}

// A narrower or lower picture sits centred; the borders are transparent, or opaque black for alpha mode 3.
TEST_F(PackAnimParent, BordersAroundASmallerPicture) {
    struct {
        int32_t alphaMode;
        int32_t sourceWidth, sourceHeight;
        cRGBAPixel border;
    } cases[] = {
        {3, 4, 6, cRGBAPixel{0, 0, 0, 255}},
        {1, 4, 6, cRGBAPixel{0, 0, 0, 0}},
        {3, 8, 2, cRGBAPixel{0, 0, 0, 255}},
        {2, 8, 2, cRGBAPixel{0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "alpha mode " << c.alphaMode << ", " << c.sourceWidth << " x "
                                        << c.sourceHeight);
        auto* parent = new cPackAnimParent(new cFakeSource(c.sourceWidth, c.sourceHeight, 2), c.alphaMode, 0, 1,
                                           c.sourceWidth, c.sourceHeight, 0, 8, 6, 0, 2, 0, 0);
        cHeld held(parent);
        cRGBABlock image(8, 6);
        const cRGBAPixel stale{9, 9, 9, 99};
        image.FillRect(0, 0, 7, 5, &stale);
        ASSERT_EQ(parent->RenderSlot(1, &image, -1, 0), 1);
        const int32_t x0 = (8 - c.sourceWidth) / 2, y0 = (6 - c.sourceHeight) / 2;
        for (int32_t y = 0; y < 6; ++y) {
            for (int32_t x = 0; x < 8; ++x) {
                const bool inside = x >= x0 && x < x0 + c.sourceWidth && y >= y0 && y < y0 + c.sourceHeight;
                EXPECT_EQ(image.At(x, y), inside ? FrameColour(1) : c.border) << x << ", " << y;
            }
        }
    }
}

// The decoded frame is kept: asking for the same frame again does not decode it again.
TEST_F(PackAnimParent, SameFrameIsDecodedOnce) {
    int32_t fetches = 0;
    auto* parent = new cPackAnimParent(new cFakeSource(8, 4, 10, &fetches), 1, 0, 9, 8, 4, 0, 8, 4, 0, 20, 0, 0);
    cHeld held(parent);
    cRGBABlock image(8, 4);
    ASSERT_EQ(parent->RenderSlot(4, &image, -1, 0), 1);
    ASSERT_EQ(parent->RenderSlot(5, &image, -1, 0), 1); // the same source frame
    EXPECT_EQ(fetches, 1);
    ASSERT_EQ(parent->RenderSlot(6, &image, -1, 0), 1);
    EXPECT_EQ(fetches, 2);
}

// Counted references: the source goes with its last one; slots compare by source.
TEST_F(PackAnimParent, ReferencesAndSlotArithmetic) {
    const int32_t before = GetPackSourceList().Count();
    cPackAnimParent* parent = NewParent(4, 6);
    cPackAnimParent* other = NewParent(4, 6);
    EXPECT_EQ(GetPackSourceList().Count(), before + 2);
    tPackSlot s0 = cPackAnimParent::GetItem(parent, 0);
    tPackSlot s5 = cPackAnimParent::GetItem(parent, 5);
    EXPECT_EQ(cPackAnimParent::GetItem(parent, 6), nullptr);
    EXPECT_EQ(PackSlotOffset(s0, 5), s5);
    EXPECT_EQ(PackSlotOffset(s5, 1), nullptr);
    EXPECT_EQ(PackSlotCount(s5), 6);
    struct {
        tPackSlot a, b;
        int32_t expected;
    } compares[] = {
        {s0, s0, 1}, {s0, s5, 0}, {s0, cPackAnimParent::GetItem(other, 0), -1}, {s0, nullptr, -1}, {nullptr, s0, -1},
    };
    for (const auto& c : compares)
        EXPECT_EQ(PackSlotCompare(c.a, c.b), c.expected);

    PackSlotAddRef(s0);
    PackSlotAddRef(s5);
    EXPECT_EQ(GetPackReferenceCount(s0), 2);
    PackSlotRelease(s0);
    EXPECT_EQ(GetPackSourceList().Count(), before + 2);
    PackSlotRelease(s5); // the last one
    EXPECT_EQ(GetPackSourceList().Count(), before + 1);
    EXPECT_EQ(GetPackSourceList().IndexOf(parent), -1);

    // At program end unreferenced sources go; one that an entry still refers to stays for its last reference.
    cPackAnimParent* held = NewParent(4, 6);
    PackSlotAddRef(cPackAnimParent::GetItem(held, 2));
    FreeAllPackSources();
    EXPECT_EQ(GetPackSourceList().Count(), 1);
    EXPECT_EQ(GetPackSourceList().IndexOf(other), -1);
    EXPECT_EQ(GetPackSourceList().IndexOf(held), 0);
    PackSlotRelease(cPackAnimParent::GetItem(held, 2));
    EXPECT_EQ(GetPackSourceList().Count(), 0);
}

// An image list over the slots renders them and keeps its source alive; its thumbnails are the slot previews.
TEST_F(PackAnimParent, ImageListEntriesShowTheirSlots) {
    cPackAnimParent* parent = NewParent(10, 20);
    {
        cImageList list(8, 4, cPackAnimParent::GetItem(parent, 0), 20, 1.0);
        EXPECT_EQ(parent->ReferenceCount(), 20);
        cRGBABlock image(8, 4);
        ASSERT_EQ(list.GetImage(&image, 13), 1);
        EXPECT_EQ(image.At(0, 0), FrameColour(6));
        EXPECT_TRUE(parent->HasPreview(13));
        cRGBABlock thumbnail(cPackAnimParent::kPreviewSize, cPackAnimParent::kPreviewSize);
        list.GetThumbnail(13, &thumbnail);
        EXPECT_EQ(thumbnail.At(50, 50), FrameColour(6));
        // A preview asked for before the slot was drawn comes from the source frame of the slot's index.
        cRGBABlock small(24, 24);
        list.GetThumbnail(3, &small);
        EXPECT_EQ(small.At(12, 12), FrameColour(3));
        ASSERT_TRUE(list.UnpackImages(parent));
        EXPECT_EQ(GetPackSourceList().IndexOf(parent), -1); // every reference handed back
        ASSERT_EQ(list.GetImage(&image, 19), 1);
        EXPECT_EQ(image.At(7, 3), FrameColour(9));
    }
}

// Unpacking stores only the frames the source delivers; the others stay packed instead of taking another frame's
// pixels.
TEST_F(PackAnimParent, UnpackingKeepsUndeliveredFramesPacked) {
    // The source holds 4 frames but claims 8.
    auto* parent = new cPackAnimParent(new cFakeSource(8, 4, 4), 1, 0, 7, 8, 4, 0, 8, 4, 0, 8, 0, 0);
    cImageList list(8, 4, cPackAnimParent::GetItem(parent, 0), 8, 1.0);
    ASSERT_TRUE(list.UnpackImages(nullptr));
    EXPECT_EQ(parent->ReferenceCount(), 4);
    cRGBABlock image(8, 4);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(list.GetImage(&image, i), i < 4 ? 1 : 0) << i;
        if (i < 4) {
            EXPECT_EQ(image.At(4, 1), FrameColour(i)) << i;
        }
    }
}

// A fake source read from several threads at once whose reads wait for each other, so that the test sees one order
// whatever the scheduling: the rendering thread's reads wait until another thread has begun one, and the other
// threads' reads wait until the rendering thread has read two frames itself. A rendering thread that waited for a
// frame being read, instead of reading on, would never let that read finish: after 10 s the waits give up for good
// and say so (in `gaveUp`, which outlives the source: unpacking lets go of it). The thread that read each frame is noted.
class cGatedConcurrentSource : public cFakeSource {
public:
    cGatedConcurrentSource(int32_t frames, std::vector<std::thread::id>& readers, bool& gaveUp)
        : cFakeSource(8, 4, frames), mReaders(readers), mGaveUp(gaveUp), mRenderer(std::this_thread::get_id()) {}
    bool ReadsFramesConcurrently() const override { return true; }
    bool GetFrame(int32_t frame, cRGBABlock* image) override {
        const bool rendering = std::this_thread::get_id() == mRenderer;
        {
            std::unique_lock<std::mutex> held(mLock);
            if (!rendering) {
                mOtherBegun = true;
                mChanged.notify_all();
            }
            const bool passed = mChanged.wait_for(held, std::chrono::seconds(10), [&] {
                return mGaveUp || (rendering ? mOtherBegun : mRendererReads >= 2);
            });
            mGaveUp = mGaveUp || !passed;
        }
        const bool read = cFakeSource::GetFrame(frame, image);
        std::lock_guard<std::mutex> held(mLock);
        if (frame >= 0 && size_t(frame) < mReaders.size())
            mReaders[size_t(frame)] = std::this_thread::get_id();
        if (rendering) {
            ++mRendererReads;
            mChanged.notify_all();
        }
        return read;
    }
private:
    std::vector<std::thread::id>& mReaders;
    bool& mGaveUp;
    const std::thread::id mRenderer;
    std::mutex mLock;
    std::condition_variable mChanged;
    bool mOtherBegun = false;
    int32_t mRendererReads = 0;
};

// Unpacking reads frames ahead on the other threads; on two processors the rendering thread, which would otherwise
// wait for each frame, reads some of them itself. Every frame lands in its own slot either way.
TEST_F(PackAnimParent, UnpackingReadsAheadAndTheRenderingThreadHelps) {
    constexpr int32_t kFrames = 24;
    std::vector<std::thread::id> readers(static_cast<size_t>(kFrames));
    nOS::SetProcessorOverride(2);
    bool gaveUp = false;
    auto* parent = new cPackAnimParent(new cGatedConcurrentSource(kFrames, readers, gaveUp), 1, 0, kFrames - 1, 8, 4, 0, 8, 4, 0, kFrames, 0, 0);
    cImageList list(8, 4, cPackAnimParent::GetItem(parent, 0), kFrames, 1.0);
    const bool unpacked = list.UnpackImages(nullptr);
    nOS::SetProcessorOverride(0);
    ASSERT_TRUE(unpacked);
    EXPECT_FALSE(gaveUp);
    cRGBABlock image(8, 4);
    int32_t readHere = 0;
    int32_t readElsewhere = 0;
    for (int32_t i = 0; i < kFrames; ++i) {
        ASSERT_EQ(list.GetImage(&image, i), 1) << i;
        EXPECT_EQ(image.At(3, 2), FrameColour(i)) << i;
        (readers[size_t(i)] == std::this_thread::get_id() ? readHere : readElsewhere) += 1;
    }
    EXPECT_GE(readHere, 2);
    EXPECT_GT(readElsewhere, 0);
}

// ---- files and the "PRTL" chunk ------------------------------------------------------------------------------------

class PackSourceFiles : public cClipTest {
protected:
    void SetUp() override {
        OpenDocument(8, 4, u"Clip");
        ASSERT_FALSE(mFolder.Path().empty());
        mFile = mFolder.Path() + "/walk_0001.png";
        std::FILE* f = std::fopen(mFile.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("frames", f);
        std::fclose(f);
        mFifo = mFolder.Path() + "/pipe_0001.png";
        ASSERT_EQ(mkfifo(mFifo.c_str(), 0600), 0);
    }
    void TearDown() override {
        cMultiProject::Close(mRead);
        mRead = nullptr;
        cClipTest::TearDown();
        FreeAllPackSources();
    }

    // A sequence layer of the clip whose frames are the slots of a source over the file.
    cPackAnimParent* AddPackedLayer(const std::string& path, int32_t slots) {
        auto* parent = new cPackAnimParent(MultiByteToWString(path.c_str(), 1), 1, 0, 9, 8, 4, 0, 8, 4, 0, slots, 0, 0);
        auto* layer = new cLayer(mClip, 8, 4, cLayer::kTypeSequence);
        cMultiProject::InsertLayerAfter(mClip, mClip->LastLayer(), layer);
        delete layer->mSequenceImages;
        layer->mSequenceImages = new cImageList(8, 4, cPackAnimParent::GetItem(parent, 0), slots, 1.0);
        layer->mFirstFrame = 0;
        layer->mLastFrame = slots - 1;
        return parent;
    }

    // One "PRTL" record as a file would hold it.
    static std::vector<uint8_t> Record(int32_t id, const std::string& path, int32_t slots) {
        std::vector<uint8_t> record(cPackAnimParent::kRecordSize, 0);
        auto put32 = [&](size_t at, int32_t v) {
            for (int32_t i = 0; i < 4; ++i)
                record[at + size_t(i)] = uint8_t(uint32_t(v) >> (24 - 8 * i));
        };
        put32(0, id);
        put32(8, 9);
        put32(20, 1);
        std::memcpy(record.data() + 84, path.data(), std::min<size_t>(path.size(), 4096));
        put32(4192, slots);
        return record;
    }

    static std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& records) {
        std::vector<uint8_t> all;
        for (const auto& r : records)
            all.insert(all.end(), r.begin(), r.end());
        return all;
    }

    int32_t ReadRecords(const std::vector<uint8_t>& bytes) {
        cFileMemory in(bytes.data(), int64_t(bytes.size()));
        return ReadPackSources(in, mClip, int64_t(bytes.size()), nullptr);
    }

    cPackAnimParent* WithId(int32_t id) {
        for (int32_t i = 0; i < GetPackSourceList().Count(); ++i) {
            auto* parent = static_cast<cPackAnimParent*>(GetPackSourceList()[i]);
            if (parent->SourceId() == id)
                return parent;
        }
        return nullptr;
    }

    cTempFolder mFolder;
    std::string mFile;
    std::string mFifo;
    cFakeOpener mOpener;
    cClipWriteHooks mHooks;
    cMultiProject* mRead = nullptr;
};

// A clip written with packed frames stores its source and reads back showing the same frames.
TEST_F(PackSourceFiles, ClipRoundTripKeepsPackedFrames) {
    AddPackedLayer(mFile, 20);
    cFileMemory out;
    ASSERT_TRUE(WriteClipContent(*mClip, out));
    ASSERT_EQ(out.Close(), 0);
    const std::string bytes(reinterpret_cast<const char*>(out.GetData()), size_t(out.Size()));
    EXPECT_NE(bytes.find("PRTL"), std::string::npos);
    cFileMemory in(out.GetData(), out.Size());
    mRead = ReadClipContent(in, nullptr, nullptr);
    ASSERT_NE(mRead, nullptr);
    const cLayer* layer = mRead->LastLayer();
    ASSERT_NE(layer->mSequenceImages, nullptr);
    ASSERT_EQ(layer->mSequenceImages->Count(), 20);
    cRGBABlock image(8, 4);
    for (int32_t a : {0, 7, 19}) {
        ASSERT_EQ(layer->mSequenceImages->GetImage(&image, a), 1) << a;
        EXPECT_EQ(image.At(2, 2), FrameColour(a / 2)) << a;
    }
}

// Reading: a missing file costs only its own record, a file that is not regular is never opened, and records
// claim unclaimed sources of the same description before new ones are made.
TEST_F(PackSourceFiles, ReadingSkipsMissingAndIrregularFiles) {
    const std::string missing = mFolder.Path() + "/gone/none_0001.png";
    struct {
        const char* name;
        std::vector<std::vector<uint8_t>> records;
        int32_t answer;
        std::vector<int32_t> found;   // identifiers that get a source
        std::vector<int32_t> missing; // identifiers that do not
    } cases[] = {
        {"missing first, the rest read", {Record(1, missing, 10), Record(2, mFile, 10)}, 3, {2}, {1}},
        {"skip every further one",
         {Record(1, missing, 10), Record(2, missing, 10), Record(3, mFile, 10)},
         4,
         {3},
         {1, 2}},
        {"a pipe is not a file", {Record(1, mFifo, 10), Record(2, mFile, 10)}, 3, {2}, {1}},
        {"a folder is not a file", {Record(1, mFolder.Path(), 10), Record(2, mFile, 10)}, 3, {2}, {1}},
        {"the user picks a replacement", {Record(1, missing, 10)}, 1, {1}, {}},
        // The replacement's folder is searched for the next missing file, which is then not asked about.
        {"the replacement's folder is remembered",
         {Record(1, missing, 10), Record(2, mFolder.Path() + "/gone/walk_0001.png", 10)},
         2,
         {1, 2},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FreeAllPackSources();
        mOpener.asked.clear();
        mOpener.answer = c.answer;
        mOpener.replacement = MultiByteToWString(mFile.c_str(), 1);
        EXPECT_EQ(ReadRecords(Concat(c.records)), 0);
        for (int32_t id : c.found) {
            cPackAnimParent* parent = WithId(id);
            ASSERT_NE(parent, nullptr) << id;
            cRGBABlock image(8, 4);
            EXPECT_EQ(PackSlotGetImage(FindPackSlot(3, id), &image), 1);
        }
        for (int32_t id : c.missing)
            EXPECT_EQ(WithId(id), nullptr) << id;
        if (c.answer == 4 || c.answer == 2) {
            EXPECT_EQ(mOpener.asked.size(), 1u);
        }
    }
    for (const std::string& path : mOpener.opened)
        EXPECT_EQ(path, mFile);
}

TEST_F(PackSourceFiles, RecordsClaimMatchingSources) {
    FreeAllPackSources();
    // Two unclaimed sources with the description of the records: both are claimed, nothing is made.
    cHeld a(new cPackAnimParent(MultiByteToWString(mFile.c_str(), 1), 1, 0, 9, 8, 4, 0, 8, 4, 0, 10, 0, 0));
    cHeld b(new cPackAnimParent(MultiByteToWString(mFile.c_str(), 1), 1, 0, 9, 8, 4, 0, 8, 4, 0, 10, 0, 0));
    EXPECT_EQ(ReadRecords(Concat({Record(5, mFile, 10), Record(6, mFile, 10)})), 0);
    EXPECT_EQ(GetPackSourceList().Count(), 2);
    EXPECT_EQ(cPackAnimParent::OfSlot(a.slot)->SourceId(), 5);
    EXPECT_EQ(cPackAnimParent::OfSlot(b.slot)->SourceId(), 6);
    // A third record of the same description finds both claimed and gets a source of its own; another slot count
    // never claims.
    EXPECT_EQ(
        ReadRecords(Concat({Record(1, mFile, 10), Record(2, mFile, 10), Record(3, mFile, 10), Record(4, mFile, 12)})),
        0);
    EXPECT_EQ(GetPackSourceList().Count(), 4);
    EXPECT_EQ(WithId(4)->SlotCount(), 12);
}

// The path field always ends inside the record: a full field read from a file, and a long path written.
TEST_F(PackSourceFiles, PathFieldIsAlwaysTerminated) {
    std::vector<uint8_t> record = Record(1, std::string(4096, 'x'), 10);
    EXPECT_EQ(ReadRecords(record), 0); // no such file: read safely, skipped
    EXPECT_EQ(WithId(1), nullptr);

    const std::string longPath = "/" + std::string(3000, 'a') + "/" + std::string(1500, 'b') + "\xC3\xA9.png";
    cPackAnimParent* parent =
        new cPackAnimParent(MultiByteToWString(longPath.c_str(), 1), 1, 0, 9, 8, 4, 0, 8, 4, 0, 10, 0, 0);
    cHeld held(parent);
    std::vector<uint8_t> built(cPackAnimParent::kRecordSize, 0xEE);
    parent->BuildRecord(built.data());
    const char* field = reinterpret_cast<const char*>(built.data() + 84);
    const size_t length = strnlen(field, 4096);
    EXPECT_LT(length, 4096u);
    EXPECT_EQ(std::string(field, length), longPath.substr(0, length));
    EXPECT_EQ(built[4192 + 3], 10);
}

// Writing numbers only the sources the clip uses, and an image record names a slot by its index and source.
TEST_F(PackSourceFiles, WritingNumbersUsedSources) {
    cHeld unused(new cPackAnimParent(MultiByteToWString(mFile.c_str(), 1), 1, 0, 9, 8, 4, 0, 8, 4, 0, 10, 0, 0));
    cPackAnimParent* used = AddPackedLayer(mFile, 10);
    cFileMemory out;
    ASSERT_EQ(WritePackSources(out, *mClip), 0);
    ASSERT_EQ(out.Close(), 0);
    ASSERT_EQ(out.Size(), 8 + cPackAnimParent::kRecordSize);
    const uint8_t* data = out.GetData();
    EXPECT_EQ(std::memcmp(data, "PRTL\0\0\x10\x74", 8), 0);
    EXPECT_EQ(used->SourceId(), 1);
    EXPECT_EQ(cPackAnimParent::OfSlot(unused.slot)->SourceId(), -1);
    cFileMemory reference;
    ASSERT_TRUE(WritePackSlotReference(cPackAnimParent::GetItem(used, 7), reference));
    ASSERT_EQ(reference.Close(), 0);
    const std::vector<uint8_t> expected{0, 0, 0, 12, 0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xF9, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::vector<uint8_t>(reference.GetData(), reference.GetData() + 16), expected);
    EXPECT_FALSE(WritePackSlotReference(unused.slot, reference));
}

// A file that cannot be opened stays to be opened: nothing renders, and the next call tries again.
TEST_F(PackSourceFiles, UnreadableFileIsTriedAgain) {
    struct cRefusing : cFakeOpener {
        cPackFrameSource* OpenFile(const char* path) override {
            opened.push_back(path);
            return opened.size() < 3 ? nullptr : new cFakeSource(8, 4, 10);
        }
    } refusing;
    auto* parent = new cPackAnimParent(MultiByteToWString(mFile.c_str(), 1), 1, 0, 9, 8, 4, 0, 8, 4, 0, 10, 0, 0);
    cHeld held(parent);
    cRGBABlock image(8, 4);
    EXPECT_EQ(parent->RenderSlot(2, &image, -1, 0), 0);
    EXPECT_EQ(parent->GetPreview(2, &image), nullptr);
    EXPECT_EQ(parent->RenderSlot(2, &image, -1, 0), 1);
    EXPECT_EQ(refusing.opened.size(), 3u);
}

} // namespace
