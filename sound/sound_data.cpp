/*
 * Holds sound frames in a file cache store, reads them back padded with silence, computes their
 * peaks and converts them to other formats. Each cDataCache enters itself in a global registry
 * when it is built and leaves it in its destructor; the registry holds bare pointers and no
 * references. Reloading fetches fresh data for the path and swaps its content into the existing
 * object, so pointers to that object stay valid. One lock guards the registry and another in each
 * cache guards its store, while the mixer rate is an atomic value of its own.
 */
#include "sound/sound_data.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "config/config_access.h"
#include "foundation/file_cache.h"
#include "foundation/pointer_array.h"
#include "sound/internal/pcm_converter.h"
#include "sound/sound_files.h"
#include "sound/track.h"

namespace nSound {
namespace {

// Frames per step when content is copied out of another cData, which bounds the buffer whatever
// the length of the sound.
constexpr int32_t kCopyBlockFrames = 1024;

std::atomic<int32_t> gMixerSamplingRate{kDefaultMixerSamplingRate};

// Every live cache in creation order. Caches are made and dropped on the user-interface thread, but the last
// reference of a track's data may go on the audio thread, so the list has a lock of its own.
std::mutex& RegistryLock() {
    // Built on first use, so a cache created during static initialisation finds it ready; Registry
    // works the same way and is to be used with this lock held.
    static std::mutex lock;
    return lock;
}
cPointerArray& Registry() {
    static cPointerArray registry;
    return registry;
}

// One sample of channel `channel` of a frame as a 16-bit value, whatever the data's depth.
int32_t SampleAs16(const uint8_t* frame, int32_t channel, int32_t bits) {
    switch (bits) {
    case 8:
        // 8-bit samples are unsigned with silence at 128: 0 becomes -32768 and 255 becomes 32512.
        return (int32_t(frame[channel]) - 128) * 256;
    case 16: {
        int16_t value;
        std::memcpy(&value, frame + channel * 2, 2);
        return value;
    }
    case 24:
        // Uses the upper two of the three little-endian bytes: FF 34 12 gives 0x1234.
        return int32_t(int16_t(uint16_t(frame[channel * 3 + 1]) | uint16_t(frame[channel * 3 + 2]) << 8));
    case 32: {
        int32_t value;
        std::memcpy(&value, frame + channel * 4, 4);
        return value >> 16;
    }
    default:
        return 0;
    }
}

// The peaks whose windows one read of BuildPeaks covers.
constexpr int64_t kPeaksPerRead = 512;

// The largest magnitude of channel 0 and of channel 1 (0 for one channel) over `count` frames, at most 32767 (the
// magnitude of -32768 is kept inside the sample range). `bytes` lies in a buffer of 16-bit words, at a whole word
// for 16-bit samples.
void LoudestSamples(const uint8_t* bytes, int32_t count, int32_t bytesPerFrame, int32_t channels, int32_t bits,
                    int32_t& left, int32_t& right) {
    if (bits == 16) {
        const auto* samples = reinterpret_cast<const int16_t*>(bytes);
        left = PeakOfFrames(samples, count, channels, 0);
        right = channels >= 2 ? PeakOfFrames(samples, count, channels, 1) : 0;
        return;
    }
    left = 0;
    right = 0;
    for (int32_t f = 0; f < count; ++f) {
        const uint8_t* frame = bytes + size_t(f) * size_t(bytesPerFrame);
        // Limiting to 32767 matters to BuildPeaks, which shifts by 8 and stores an int8_t: 32768
        // would give 128 and wrap to a negative peak.
        left = std::max(left, std::min(32767, std::abs(SampleAs16(frame, 0, bits))));
        if (channels >= 2) {
            right = std::max(right, std::min(32767, std::abs(SampleAs16(frame, 1, bits))));
        }
    }
}

} // namespace

// ---- cData ----

cData::cData() : mReferenceCount(1), mForceSave(false) {}

cData::~cData() = default;

int32_t cData::GetBytesPerFrame() const {
    return GetChannelCount() * GetBitsPerChannel() / 8;
}

int32_t cData::SecondsToFrames(double seconds) const {
    const double frames = double(GetSamplingRate()) * seconds;
    // Written as a negation so that NaN enters this branch too and becomes 0. Other values out of
    // range stop at the int32_t limits, since casting them would be undefined; values in range are
    // cut towards zero.
    if (!(frames > -2147483648.0)) {
        return frames != frames ? 0 : INT32_MIN;
    }
    return frames < 2147483647.0 ? int32_t(frames) : INT32_MAX;
}

double cData::FramesToSeconds(int32_t frames) const {
    const int32_t rate = GetSamplingRate();
    return rate > 0 ? double(frames) / double(rate) : 0.0;
}

bool cData::AddFrames(int32_t*, int32_t, int32_t&, int32_t, int32_t, int32_t) {
    // False tells the caller that nothing was added to the sum. cDataCache has a version that does
    // the adding for 16-bit data.
    return false;
}

// Splits the sound into windows, keeps the loudest magnitude of each for the first two channels,
// then scales both sides by one common factor so their balance survives. The old peaks go first,
// so data without a usable format or length ends up with none.
void cData::BuildPeaks() {
    mPeaksLeft.Clear();
    mPeaksRight.Clear();
    const int64_t count = GetSampleCount();
    const int64_t rate = GetSamplingRate();
    const int32_t channels = GetChannelCount();
    const int32_t bits = GetBitsPerChannel();
    const int32_t bytesPerFrame = GetBytesPerFrame();
    if (rate <= 0 || count <= 0 || channels < 1 || bytesPerFrame < 1) {
        return;
    }
    // Multiplied in 64 bits before dividing. A sound shorter than one peak period gives 0 and
    // keeps empty peak arrays.
    const int64_t peaks = count * kPeaksPerSecond / rate;
    if (peaks <= 0 || peaks > INT32_MAX) {
        return;
    }
    mPeaksLeft.Append(0, int32_t(peaks));
    if (channels >= 2) {
        mPeaksRight.Append(0, int32_t(peaks));
    }
    const double step = 1.0 / double(peaks);
    // For 1000 frames and 4 peaks the width is 250 and the windows start at 0, 250, 500 and 750.
    // The minimum of 1 keeps a window from being empty when there are more peaks than frames.
    const int32_t width = std::max<int32_t>(1, int32_t(step * double(count)));
    auto windowStart = [&](int64_t i) { return int32_t(double(i) * double(count) * step); };
    // The windows of a run of peaks are read at once: one read per window cost more than looking at its frames.
    // Window starts only grow, so a run's frames go from its first window's start to its last window's end.
    // Whole 16-bit words, so that the mixer format's samples are read as such.
    std::vector<int16_t> scratch;
    int32_t loudest = 1;
    for (int64_t run = 0; run < peaks; run += kPeaksPerRead) {
        const int64_t runEnd = std::min<int64_t>(peaks, run + kPeaksPerRead);
        const int32_t first = windowStart(run);
        const int32_t frames = windowStart(runEnd - 1) + width - first;
        // Odd byte counts round up to a whole word: 5 frames of 3 bytes are 15 bytes, hence 8
        // words. The zero fill makes frames that ReadFrames does not deliver count as silence.
        scratch.assign((size_t(frames) * size_t(bytesPerFrame) + 1) / 2, int16_t(0));
        int32_t delivered = 0;
        ReadFrames(scratch.data(), frames, delivered, first);
        for (int64_t i = run; i < runEnd; ++i) {
            const uint8_t* window = reinterpret_cast<const uint8_t*>(scratch.data()) +
                                    size_t(windowStart(i) - first) * size_t(bytesPerFrame);
            int32_t left = 0;
            int32_t right = 0;
            LoudestSamples(window, width, bytesPerFrame, channels, bits, left, right);
            // The shift takes 0 to 32767 down to 0 to 127, which fits the signed byte.
            mPeaksLeft[int32_t(i)] = int8_t(left >> 8);
            if (channels >= 2) {
                mPeaksRight[int32_t(i)] = int8_t(right >> 8);
            }
            loudest = std::max(loudest, std::max(left, right));
        }
    }
    // Scale so that the loudest peak reaches full height; quiet material would go above 127, so peaks are limited.
    const int32_t k = std::max(1, loudest * kPeakMaximum / 32767);
    auto scale = [k](cPeakArray& array) {
        for (int32_t i = 0; i < array.Count(); ++i) {
            array[i] = int8_t(std::min(kPeakMaximum, int32_t(array[i]) * kPeakMaximum / k));
        }
    };
    scale(mPeaksLeft);
    if (channels >= 2) {
        scale(mPeaksRight);
    }
}

void cData::Retain() {
    mReferenceCount.fetch_add(1);
}

void cData::Release() {
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The count starts at 1 for the creator, and the object must come from new.
    if (mReferenceCount.fetch_sub(1) == 1) {
        delete this;
    }
}

void cData::Release(cData* data) {
    if (data != nullptr) {
        data->Release();
    }
}

void cData::CopyPeaks(const cData& other) {
    mPeaksLeft = other.mPeaksLeft;
    mPeaksRight = other.mPeaksRight;
}

// ---- cDataCache ----

cDataCache::cDataCache(const cFilePath& path, int32_t channelTypes, int32_t channelCount, int32_t bitsPerChannel,
                       int32_t samplingRate)
    : mPath(path), mChannelTypes(channelTypes), mChannelCount(channelCount), mBitsPerChannel(bitsPerChannel),
      mSamplingRate(samplingRate), mSampleCount(0), mStore(new cFileCache) {
    Register();
}

cDataCache::cDataCache(const cFilePath& path, const void* frames, int32_t channelTypes, int32_t channelCount,
                       int32_t bitsPerChannel, int32_t samplingRate, int32_t frameCount)
    : cDataCache(path, channelTypes, channelCount, bitsPerChannel, samplingRate) {
    AppendFrames(frames, frameCount);
}

cDataCache::cDataCache(cData& source)
    : mPath(source.GetPath()), mChannelTypes(source.GetChannelTypes()), mChannelCount(source.GetChannelCount()),
      mBitsPerChannel(source.GetBitsPerChannel()), mSamplingRate(source.GetSamplingRate()), mSampleCount(0),
      mStore(new cFileCache) {
    Register();
    // The peaks are taken over as they are, not computed again from the copied frames.
    CopyPeaks(source);
    const int32_t bytesPerFrame = GetBytesPerFrame();
    if (bytesPerFrame < 1) {
        return;
    }
    std::vector<uint8_t> block(size_t(kCopyBlockFrames) * size_t(bytesPerFrame));
    const int32_t total = source.GetSampleCount();
    for (int32_t first = 0; first < total; first += kCopyBlockFrames) {
        int32_t delivered = 0;
        const int32_t n = std::min(kCopyBlockFrames, total - first);
        if (source.ReadFrames(block.data(), n, delivered, first) != 0) {
            // A block that cannot be read is left out, not filled with silence, so the frames
            // after it move up and the copy is shorter.
            continue;
        }
        AppendFrames(block.data(), std::min(delivered, n));
    }
}

// Leaves the store null and the object unregistered. Clone supplies the store first and registers
// afterwards, so a lookup cannot find a clone without a store.
cDataCache::cDataCache(const cDataCache& other, cCloneTag)
    : mPath(other.mPath), mChannelTypes(other.mChannelTypes), mChannelCount(other.mChannelCount),
      mBitsPerChannel(other.mBitsPerChannel), mSamplingRate(other.mSamplingRate), mSampleCount(other.mSampleCount),
      mStore(nullptr) {
    CopyPeaks(other);
}

cDataCache::~cDataCache() {
    {
        // Unregistering comes before the store is deleted, so the registry does not hand out a
        // cache whose store is gone.
        std::lock_guard<std::mutex> hold(RegistryLock());
        Registry().Remove(this);
    }
    delete mStore;
}

void cDataCache::Register() {
    std::lock_guard<std::mutex> hold(RegistryLock());
    Registry().Append(this);
}

// The clone starts with a reference count of its own, which the caller has to release. It carries
// the same path, so a search by path meets whichever of the two registered first.
cData* cDataCache::Clone() {
    auto* clone = new cDataCache(*this, cCloneTag{});
    {
        std::lock_guard<std::mutex> hold(mStoreLock);
        clone->mStore = mStore->Clone();
    }
    clone->Register();
    return clone;
}

// Fills the whole buffer, with silence wherever the range leaves the data. Since delivered then
// equals frameCount even past the end, callers must find the end of the sound from its sample
// count.
int32_t cDataCache::ReadFrames(void* buffer, int32_t frameCount, int32_t& delivered, int32_t firstFrame) {
    delivered = 0;
    // One reader at a time, and none while a reload replaces the store and the format.
    std::lock_guard<std::mutex> hold(mStoreLock);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    const int64_t bytesPerFrame = GetBytesPerFrame();
    int64_t position = int64_t(firstFrame) * bytesPerFrame;
    int64_t remaining = int64_t(frameCount) * bytesPerFrame;
    if (position < 0) {
        // Silence before the first frame.
        if (remaining + position < 1) {
            if (remaining > 0) {
                std::memset(out, 0, size_t(remaining));
            }
            return 0;
        }
        // For first frame -10, 30 frames and 4 bytes per frame, position is -40 and remaining 120:
        // 40 bytes are zeroed, then 80 are read from position 0.
        std::memset(out, 0, size_t(-position));
        out += -position;
        remaining += position;
        position = 0;
    }
    if (remaining <= 0) {
        return 0;
    }
    const int64_t available = bytesPerFrame * int64_t(mSampleCount) - position;
    // Negative when the range starts past the end; nothing is read then, and the final memset
    // fills the buffer.
    const int64_t wanted = std::min(remaining, available);
    if (wanted > 0) {
        mStore->Seek(position, 0);
        const int32_t got = std::max(0, mStore->Read(out, int32_t(std::min<int64_t>(wanted, INT32_MAX))));
        out += got;
        remaining -= got;
    }
    // Silence after the last frame (and where the store could not give its page back).
    std::memset(out, 0, size_t(remaining));
    delivered = frameCount;
    return 0;
}

// Adds frames from up to, but not including, to of the requested range into sum, where sum points
// at the range's first frame. It spares the copy through a buffer that ReadFrames needs, and
// refuses data that is not 16-bit.
bool cDataCache::AddFrames(int32_t* sum, int32_t frameCount, int32_t& delivered, int32_t firstFrame, int32_t from,
                           int32_t to) {
    std::lock_guard<std::mutex> hold(mStoreLock);
    if (mBitsPerChannel != 16 || mChannelCount <= 0) {
        return false;
    }
    // ReadFrames reports every frame unless all of them lie before the data.
    delivered = frameCount > 0 && int64_t(firstFrame) + frameCount > 0 ? frameCount : 0;
    from = std::max(from, 0);
    to = std::min(to, std::max(frameCount, 0));
    int64_t first = int64_t(firstFrame) + from;
    // With first frame -5, 20 frames requested in full and 10 stored, first is -5 and end is 10.
    // The output then skips 5 frames, first becomes 0, and the 10 stored frames land in frames 5
    // to 14 of the range.
    const int64_t end = std::min<int64_t>(int64_t(firstFrame) + to, mSampleCount);
    int32_t* out = sum + int64_t(from) * mChannelCount;
    if (first < 0) {
        out += -first * mChannelCount; // silence before the first frame
        first = 0;
    }
    const int64_t bytes = (end - first) * GetBytesPerFrame();
    if (bytes <= 0) {
        // Only silence in this part: the sum is left alone, yet the request counts as handled.
        return true;
    }
    // Where the store cannot give a page back, the rest is silence, as ReadFrames reads it.
    mStore->Seek(first * GetBytesPerFrame(), 0);
    // The store passes its bytes piece by piece; out is captured by reference so that each piece
    // continues where the last one stopped.
    mStore->ReadInPlace(int32_t(std::min<int64_t>(bytes, INT32_MAX)), [&out](const uint8_t* piece, int32_t length) {
        const int32_t samples = length / int32_t(sizeof(int16_t));
        AddSamples(out, reinterpret_cast<const int16_t*>(piece), samples);
        out += samples;
    });
    return true;
}

bool cDataCache::AppendFrames(const void* bytes, int32_t frameCount) {
    std::lock_guard<std::mutex> hold(mStoreLock);
    const int64_t length = int64_t(frameCount) * GetBytesPerFrame();
    if (frameCount <= 0 || length <= 0 || length > INT32_MAX || bytes == nullptr ||
        int64_t(mSampleCount) + frameCount > INT32_MAX) {
        // Appending zero frames succeeds without touching the store. Negative counts, null bytes
        // and totals beyond INT32_MAX fail.
        return frameCount == 0;
    }
    // The write position comes from the sample count, because reads move the store's own position.
    const int64_t end = int64_t(mSampleCount) * GetBytesPerFrame();
    mStore->Seek(end, 0);
    if (mStore->Write(bytes, int32_t(length)) != int32_t(length)) {
        // Keep the store's size on whole frames.
        mStore->Seek(end, 0);
        return false;
    }
    // Raised only after a complete write, so bytes of a failed one stay outside the sound and the
    // next append overwrites them.
    mSampleCount += frameCount;
    return true;
}

// Returns a new cache with the same path and its own peaks, owned by the caller, or null when the
// sound is empty, a format is refused or no frames come out. This cache stays unchanged.
cDataCache* cDataCache::ConvertTo(int32_t channelTypes, int32_t channelCount, int32_t bitsPerChannel,
                                  int32_t samplingRate) {
    nInternal::cPCMFormat from;
    nInternal::cPCMFormat to;
    from.channels = mChannelCount;
    from.rate = mSamplingRate;
    to.channels = channelCount;
    to.rate = samplingRate;
    nInternal::cPCMConverter converter;
    if (mSampleCount <= 0 || !nInternal::IntegerKindOfBits(mBitsPerChannel, from.kind) ||
        !nInternal::IntegerKindOfBits(bitsPerChannel, to.kind) || !converter.Open(from, to)) {
        return nullptr;
    }
    auto* converted = new cDataCache(mPath, channelTypes, channelCount, bitsPerChannel, samplingRate);
    // One second of source at a time, through one stream, so that the resampler runs on across the blocks.
    const int32_t blockFrames = mSamplingRate;
    std::vector<uint8_t> source(size_t(blockFrames) * size_t(from.BytesPerFrame()));
    std::vector<uint8_t> destination;
    auto append = [&](int64_t produced) {
        if (produced > 0) {
            converted->AppendFrames(destination.data(), int32_t(produced));
        }
    };
    int32_t position = 0;
    int32_t remaining = mSampleCount;
    while (remaining != 0) {
        const int32_t n = std::min(remaining, blockFrames);
        int32_t delivered = 0;
        if (ReadFrames(source.data(), n, delivered, position) != 0) {
            converted->Release();
            return nullptr;
        }
        delivered = std::min(delivered, n);
        // Sized again for each block, since the bound also covers frames the resampler held back
        // from the block before.
        destination.resize(size_t(converter.MaxOutputFrames(delivered)) * size_t(to.BytesPerFrame()));
        const int64_t produced = converter.Convert(source.data(), delivered, destination.data(),
                                                   int64_t(destination.size()) / to.BytesPerFrame());
        if (produced < 0) {
            converted->Release();
            return nullptr;
        }
        append(produced);
        // The second condition ends the loop when a read delivers nothing, as remaining would
        // otherwise never shrink.
        if (remaining == delivered || delivered <= 0) {
            break;
        }
        remaining -= delivered;
        position += delivered;
    }
    // The pending count has to be read before Flush, which frees the context it depends on. The
    // buffer then holds exactly the missing tail.
    destination.resize(size_t(converter.PendingOutputFrames()) * size_t(to.BytesPerFrame()));
    append(converter.Flush(destination.data(), int64_t(destination.size()) / to.BytesPerFrame()));
    if (converted->GetSampleCount() < 1) {
        converted->Release();
        return nullptr;
    }
    converted->BuildPeaks();
    return converted;
}

// Prepares the new store completely before taking this cache's lock, so readers wait only for the
// swap. The other cache's lock is released by then, so the two store locks are never held
// together.
void cDataCache::TakeContentOf(cData& fresh) {
    std::vector<uint8_t> block;
    auto* store = new cFileCache;
    int32_t count = 0;
    if (auto* cache = dynamic_cast<cDataCache*>(&fresh)) {
        std::lock_guard<std::mutex> hold(cache->mStoreLock);
        delete store;
        store = cache->mStore->Clone();
        count = cache->mSampleCount;
    } else {
        const int32_t bytesPerFrame = fresh.GetBytesPerFrame();
        block.resize(size_t(kCopyBlockFrames) * size_t(std::max(bytesPerFrame, 0)));
        const int32_t total = fresh.GetSampleCount();
        for (int32_t first = 0; bytesPerFrame > 0 && first < total; first += kCopyBlockFrames) {
            int32_t delivered = 0;
            const int32_t n = std::min(kCopyBlockFrames, total - first);
            if (fresh.ReadFrames(block.data(), n, delivered, first) != 0) {
                continue;
            }
            delivered = std::min(delivered, n);
            store->Seek(int64_t(count) * bytesPerFrame, 0);
            // The count moves on only after a full write; after a failed one, the next block goes
            // to the same position.
            if (store->Write(block.data(), delivered * bytesPerFrame) == delivered * bytesPerFrame) {
                count += delivered;
            }
        }
    }
    // Format, store and sample count change under one lock, because ReadFrames computes byte
    // positions from all three.
    std::lock_guard<std::mutex> hold(mStoreLock);
    mChannelTypes = fresh.GetChannelTypes();
    mChannelCount = fresh.GetChannelCount();
    mBitsPerChannel = fresh.GetBitsPerChannel();
    mSamplingRate = fresh.GetSamplingRate();
    delete mStore;
    mStore = store;
    mSampleCount = count;
    CopyPeaks(fresh);
}

// On failure the old content stays in place. On success the store has been cloned, so it outlives
// the release of the fresh cache.
bool cDataCache::Reload() {
    cDataCache* fresh = GetSoundDataCache(mPath, true);
    if (fresh == nullptr) {
        return false;
    }
    TakeContentOf(*fresh);
    fresh->Release();
    return true;
}

bool cDataCache::Relocate(const cFilePath& newPath) {
    if (!newPath.Exists()) {
        return false;
    }
    // Set before Reload, which reads the path from here. If the reload fails, the new path remains
    // together with the old frames.
    mPath = newPath;
    return Reload();
}

// ---- the registry ----

cDataCache* FindSoundDataCache(const cFilePath& path) {
    std::lock_guard<std::mutex> hold(RegistryLock());
    const cPointerArray& registry = Registry();
    for (int32_t i = 0; i < registry.Count(); ++i) {
        auto* cache = static_cast<cDataCache*>(registry[i]);
        if (cache->GetPath() == path) {
            // Returned without an added reference, so a caller that keeps the pointer has to call
            // Retain. With several caches for one path, the first registered wins.
            return cache;
        }
    }
    return nullptr;
}

namespace {
// A copy of the registry, taken under its lock.
cPointerArray RegistrySnapshot() {
    std::lock_guard<std::mutex> hold(RegistryLock());
    return Registry();
}
// Compares the address only and never follows it, so it can be asked about a cache that has
// already been deleted.
bool IsRegistered(const void* cache) {
    std::lock_guard<std::mutex> hold(RegistryLock());
    return Registry().IndexOf(cache) >= 0;
}
} // namespace

void ReloadSoundDataWithPath(const cFilePath& path) {
    // Reload can add and remove caches, and both take the registry lock, which is not recursive.
    // Hence the walk goes over a copy with the lock released.
    const cPointerArray snapshot = RegistrySnapshot();
    for (int32_t i = 0; i < snapshot.Count(); ++i) {
        auto* cache = static_cast<cDataCache*>(snapshot[i]);
        // The registry check must come first: an earlier reload in this walk may have dropped the
        // cache, and its path could then not be read.
        if (IsRegistered(cache) && cache->GetPath() == path) {
            cache->Reload();
        }
    }
}

// Stops at the first failure: caches before it have their new content, those after it keep the
// old.
bool ReloadAllSoundData() {
    const cPointerArray snapshot = RegistrySnapshot();
    for (int32_t i = 0; i < snapshot.Count(); ++i) {
        auto* cache = static_cast<cDataCache*>(snapshot[i]);
        if (IsRegistered(cache) && !cache->Reload()) {
            return false;
        }
    }
    return true;
}

int32_t CountSoundDataCaches() {
    std::lock_guard<std::mutex> hold(RegistryLock());
    return Registry().Count();
}

// ---- conversion ----

int32_t ConvertPCMBuffer(const void* source, int32_t sourceBytes, int32_t sourceRate, int32_t sourceChannels,
                         int32_t sourceBits, void* destination, int32_t destinationCapacity, int32_t destinationRate,
                         int32_t destinationChannels, int32_t destinationBits) {
    nInternal::cPCMFormat from;
    nInternal::cPCMFormat to;
    from.channels = sourceChannels;
    from.rate = sourceRate;
    to.channels = destinationChannels;
    to.rate = destinationRate;
    if (source == nullptr || destination == nullptr || sourceBytes <= 0 || destinationCapacity <= 0 ||
        !nInternal::IntegerKindOfBits(sourceBits, from.kind) ||
        !nInternal::IntegerKindOfBits(destinationBits, to.kind)) {
        return 0;
    }
    nInternal::cPCMConverter converter;
    if (!converter.Open(from, to)) {
        return 0;
    }
    // Whole frames only: a partial frame at the end is never read.
    const int32_t frames = sourceBytes / from.BytesPerFrame();
    const int64_t capacityFrames = destinationCapacity / to.BytesPerFrame();
    const int64_t expected = converter.ExpectedOutputFrames(frames);
    // A destination too small for the whole result is refused before anything is written, so the
    // output is never cut short.
    if (frames <= 0 || expected <= 0 || expected > capacityFrames) {
        return 0;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    const int64_t converted = converter.Convert(source, frames, out, capacityFrames);
    if (converted < 0) {
        return 0;
    }
    // The tail goes directly behind the converted frames, within the capacity they left.
    const int64_t flushed = converter.Flush(out + converted * to.BytesPerFrame(), capacityFrames - converted);
    if (flushed < 0) {
        return 0;
    }
    return int32_t((converted + flushed) * to.BytesPerFrame());
}

// ---- the mixer sampling rate ----

int32_t GetMixerSamplingRate() {
    return gMixerSamplingRate.load();
}

void SetMixerSamplingRate(int32_t rate) {
    // A rate outside the converter's range is ignored and the previous one stays in force.
    if (rate >= nInternal::cPCMConverter::kMinRate && rate <= nInternal::cPCMConverter::kMaxRate) {
        gMixerSamplingRate.store(rate);
    }
}

void LoadMixerSamplingRate() {
    const cWString text = GetConfigString(cWString(kAudioSection), cWString(kSamplingRateKey), cWString());
    const cNarrowText narrow(text);
    char* end = nullptr;
    const long value = std::strtol(narrow.Data(), &end, 10);
    // An unmoved end pointer means the text holds no number. Text after the digits is ignored, so
    // "48000 Hz" gives 48000. The upper limit matters where long has 64 bits, as the cast would
    // otherwise change the value.
    if (end != narrow.Data() && value > 0 && value <= INT32_MAX) {
        SetMixerSamplingRate(int32_t(value));
    }
}

} // namespace nSound
