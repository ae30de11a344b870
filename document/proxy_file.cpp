/*
 * Keeps a clip's proxy frames as coded strips in the disk map, in a table indexed by frame number.
 * Storing a frame wraps each strip of the picture as a view, codes it on the worker pool and keeps
 * one disk-map entry per strip; drawing reverses that path from private copies of the coded bytes.
 * Frame records own one reference to each of their entries, so copied frames can share strips. The
 * file's lock guards the table, while the quality setting and the installed coder are shared by
 * all proxy files.
 */
#include "document/proxy_file.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "foundation/disk_block_store.h"
#include "foundation/file.h"
#include "foundation/parallel.h"
#include "image/rgba_block.h"

namespace {
// Atomic, so a store running on one thread reads a whole value while another thread changes the
// setting.
std::atomic<int32_t> gProxyQuality{50};
} // namespace

int32_t GetProxyJPEGQuality() {
    return gProxyQuality.load();
}

// The value is kept as given, and the next Store reads it. Frames already stored keep the quality
// they were coded with.
void SetProxyJPEGQuality(int32_t quality) {
    gProxyQuality.store(quality);
}

namespace nProxyFiles {
namespace {
cProxyCodecHooks gDefaultHooks;
// Never null: it starts at the default and InstallHooks puts the default back for null, so Hooks()
// can dereference it unchecked.
cProxyCodecHooks* gHooks = &gDefaultHooks;
} // namespace

cProxyCodecHooks& Hooks() {
    return *gHooks;
}

// Only the pointer is kept, so the installed object must outlive its use here; its owner installs
// null before destroying it.
void InstallHooks(cProxyCodecHooks* hooks) {
    gHooks = hooks != nullptr ? hooks : &gDefaultHooks;
}
} // namespace nProxyFiles

namespace {

// Rows 96 s to the strip's last row of the image, wrapped without a copy.
cRGBABlock WrapStrip(const cRGBABlock& image, int32_t strip) {
    // For an image of 100 rows, strip 1 starts at row 96 and the minimum cuts it to 4 rows. The
    // strip must start inside the image, or the row count would be zero or negative.
    const int32_t top = strip * cProxyFileJPEG::kStripRows;
    const int32_t rows = std::min(cProxyFileJPEG::kStripRows, image.Height() - top);
    return cRGBABlock::ConstructWrapping(image.Row(top), image.Width(), rows, 0);
}

// Codes each strip of the image on the worker pool into its own slot of the result.
class cCompressor : public nOS::cParallelProcess {
public:
    // All slots exist and are null before the workers start. The vector never grows during the
    // run, so each worker writes its own slot without a lock, and a slot still null afterwards
    // marks a failed strip.
    cCompressor(const cRGBABlock& image, int32_t strips, int32_t quality)
        : mImage(image), mQuality(quality), mStrips(size_t(strips), nullptr) {}
    void Run() override { RunParallel(0, int32_t(mStrips.size()) - 1); }
    void ProcessItem(int32_t s) override {
        const cRGBABlock strip = WrapStrip(mImage, s);
        cFileMemory memory;
        // The order counts: the memory file is closed before its size and data are read, and a
        // failing close or an empty result counts as a failed strip.
        if (!nProxyFiles::Hooks().Compress(strip, mQuality, memory) || memory.Close() != 0 || memory.Size() <= 0)
            return;
        mStrips[size_t(s)] = cDiskMap::CreateEntry(memory.GetData(), int32_t(memory.Size()));
    }

    const cRGBABlock& mImage;
    int32_t mQuality;
    std::vector<cDiskMapEntry*> mStrips;
};

// Decodes each coded strip into its rows of the target on the worker pool.
class cDecompressor : public nOS::cParallelProcess {
public:
    cDecompressor(cRGBABlock* target, const std::vector<std::vector<uint8_t>>& buffers,
                  const std::vector<int32_t>& lengths)
        : mTarget(target), mBuffers(buffers), mLengths(lengths) {}
    void Run() override { RunParallel(0, int32_t(mLengths.size()) - 1); }
    void ProcessItem(int32_t s) override {
        // Strips starting at or below the target's bottom are skipped, which also keeps WrapStrip
        // within its precondition. The product is taken in 64 bits so that it cannot overflow. A
        // length of 0 is how Load marks a strip without usable bytes.
        if (int64_t(s) * cProxyFileJPEG::kStripRows >= mTarget->Height() || mLengths[size_t(s)] <= 0)
            return;
        // The strip is a view of the target, so decoding into it fills the target's own rows;
        // strips do not overlap, so the workers need no lock.
        cRGBABlock strip = WrapStrip(*mTarget, s);
        nProxyFiles::Hooks().Decompress(mBuffers[size_t(s)].data(), mLengths[size_t(s)], &strip);
    }

    cRGBABlock* mTarget;
    const std::vector<std::vector<uint8_t>>& mBuffers;
    const std::vector<int32_t>& mLengths;
};

} // namespace

cProxyFileJPEG::cProxyFileJPEG(int32_t width, int32_t height, int32_t fieldOrder, double pixelAspect)
    : cProxyFile(width, height, fieldOrder, pixelAspect) {}

cProxyFileJPEG::~cProxyFileJPEG() {
    for (cFrameRecord* record : mFrames)
        FreeFrame(record);
}

// Drops the record's reference to each strip, not necessarily the strip itself, since a copied
// frame may hold another. The caller must clear or overwrite the slot, which still points to the
// deleted record.
void cProxyFileJPEG::FreeFrame(cFrameRecord* record) {
    if (record == nullptr)
        return;
    for (cDiskMapEntry* entry : record->strips)
        cDiskMap::ReleaseEntry(entry);
    delete record;
}

// Grows only, filling with null for "no frame". The caller holds the lock.
void cProxyFileJPEG::ExtendTo(int32_t count) {
    if (int32_t(mFrames.size()) < count)
        mFrames.resize(size_t(count), nullptr);
}

// Bad arguments are refused before the table is touched, so the old frame survives them. After
// that the old frame is released first, and any later failure leaves the slot empty. The lock can
// stay held while the workers run because they touch only the compressor, never the file.
bool cProxyFileJPEG::Store(int32_t frame, const cRGBABlock& image, const cProxyFrameKey& key) {
    if (frame < 0 || !image.HasPixels())
        return false;
    nOS::cProcessLockGuard hold(mLock);
    ExtendTo(frame + 1);
    FreeFrame(mFrames[size_t(frame)]);
    mFrames[size_t(frame)] = nullptr;
    auto* record = new (std::nothrow) cFrameRecord;
    if (record == nullptr)
        return false;
    record->key = key;
    // Rounds up: 96 rows give 191 / 96 = 1 strip, 97 rows give 192 / 96 = 2.
    const int32_t strips = (image.Height() + kStripRows - 1) / kStripRows;
    // The quality is read once here, so all strips of a frame are coded alike even if the setting
    // changes meanwhile.
    cCompressor compressor(image, strips, GetProxyJPEGQuality());
    compressor.Run();
    record->strips = std::move(compressor.mStrips);
    // A frame with a strip the coder or the disk map refused is not kept: its key would claim rows it does not
    // hold, and the frame would never be composed again.
    const bool whole = !record->strips.empty() &&
                       std::find(record->strips.begin(), record->strips.end(), nullptr) == record->strips.end();
    if (!whole) {
        FreeFrame(record);
        return false;
    }
    mFrames[size_t(frame)] = record;
    return true;
}

const cProxyFrameKey* cProxyFileJPEG::GetKey(int32_t frame) {
    nOS::cProcessLockGuard hold(mLock);
    if (frame < 0 || frame >= int32_t(mFrames.size()) || mFrames[size_t(frame)] == nullptr)
        return nullptr;
    return &mFrames[size_t(frame)]->key;
}

bool cProxyFileJPEG::CopyFrame(int32_t from, int32_t to) {
    if (from == to)
        return true;
    nOS::cProcessLockGuard hold(mLock);
    if (from < 0 || to < 0 || from >= int32_t(mFrames.size()) || mFrames[size_t(from)] == nullptr)
        return false;
    ExtendTo(to + 1);
    auto* record = new (std::nothrow) cFrameRecord;
    if (record == nullptr)
        return false;
    // Taken after ExtendTo, though the records are separate heap objects and do not move when the
    // table grows.
    const cFrameRecord& source = *mFrames[size_t(from)];
    record->key = source.key;
    record->strips = source.strips;
    // The references are added before the target's old record is freed. If the target already
    // shares these strips, freeing first could drop the last reference of an entry about to be
    // kept.
    for (cDiskMapEntry* entry : record->strips) {
        if (entry != nullptr)
            cDiskMap::AddRef(entry);
    }
    FreeFrame(mFrames[size_t(to)]);
    mFrames[size_t(to)] = record;
    return true;
}

// Counts slots, empty ones included: storing only frame 10 gives 11.
int32_t cProxyFileJPEG::GetFrameCount() {
    nOS::cProcessLockGuard hold(mLock);
    return int32_t(mFrames.size());
}

// Never shrinks the table. A start past the end lengthens it with empty slots instead: 10 frames
// cleared from 15 leave 15 slots.
void cProxyFileJPEG::ClearFrom(int32_t start) {
    nOS::cProcessLockGuard hold(mLock);
    if (start < 0)
        start = 0;
    if (int32_t(mFrames.size()) < start) {
        ExtendTo(start);
        return;
    }
    for (size_t i = size_t(start); i < mFrames.size(); ++i) {
        FreeFrame(mFrames[i]);
        mFrames[i] = nullptr;
    }
}

// The list is a copy but its entries are borrowed: no reference is added, so they last only as
// long as a frame holds them.
std::vector<cDiskMapEntry*> cProxyFileJPEG::GetStrips(int32_t frame) {
    nOS::cProcessLockGuard hold(mLock);
    if (frame < 0 || frame >= int32_t(mFrames.size()) || mFrames[size_t(frame)] == nullptr)
        return {};
    return mFrames[size_t(frame)]->strips;
}

cProxyFileJPEG::cImageJPEG* cProxyFileJPEG::GetImage(int32_t frame) {
    nOS::cProcessLockGuard hold(mLock);
    if (frame < 0 || frame >= int32_t(mFrames.size()) || mFrames[size_t(frame)] == nullptr)
        return nullptr;
    // Loaded while the lock is still held, so the record cannot be replaced between the check
    // above and the copying of its strips.
    auto* image = new (std::nothrow) cImageJPEG(this, mWidth, mHeight);
    if (image != nullptr)
        image->Load(frame);
    return image;
}

void cProxyFileJPEG::cImageJPEG::Load(int32_t frame) {
    mFrame = frame;
    const std::vector<cDiskMapEntry*>& strips = mFile->mFrames[size_t(frame)]->strips;
    for (size_t s = 0; s < strips.size(); ++s) {
        const int32_t length = cDiskMapEntry::Size(strips[s]);
        // Buffers are kept from an earlier Load of the same image and only grow, so their size
        // says nothing about the coded length; that is what mLengths is for.
        if (mBuffers.size() <= s) {
            mBuffers.emplace_back();
            mLengths.push_back(0);
        }
        std::vector<uint8_t>& buffer = mBuffers[s];
        if (int64_t(buffer.size()) < length)
            buffer.resize(size_t(length) + 128);
        // A strip the disk map refused or cannot read back is left out: its rows keep what the target held.
        mLengths[s] = length > 0 && cDiskMapEntry::Read(strips[s], buffer.data(), length) ? length : 0;
    }
    // Drops the lengths left by an earlier frame with more strips. Spare buffers may remain, as
    // drawing goes by the count of lengths.
    mLengths.resize(strips.size());
}

bool cProxyFileJPEG::cImageJPEG::Draw(cRGBABlock* target) {
    if (target == nullptr || !target->HasPixels() || mLengths.empty())
        return true;
    cDecompressor decompressor(target, mBuffers, mLengths);
    decompressor.Run();
    return true;
}
