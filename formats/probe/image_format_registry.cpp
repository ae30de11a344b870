#include "formats/probe/image_format_registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "formats/codecs/builtin_formats.h"
#include "formats/image_files.h"
#include "formats/movie_files.h"
#include "formats/movie_source.h"
#include "formats/probe/extension_key.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "platform/file_ops.h"
#include "platform/wide_text.h"

namespace {

std::vector<cImageFormatReader>& ImageReaders() {
    static std::vector<cImageFormatReader> readers;
    return readers;
}

// What a reader registered besides its entry: its signature test and its head probe.
struct cHeadTests {
    int32_t format = kImageFormatUnknown;
    tImageSignatureTest signature = nullptr;
    tImageHeadProbe probe = nullptr;
};

std::vector<cHeadTests>& HeadTests() {
    static std::vector<cHeadTests> tests;
    return tests;
}

const cHeadTests* HeadTestsOf(int32_t format) {
    for (const cHeadTests& tests : HeadTests())
        if (tests.format == format)
            return &tests;
    return nullptr;
}

cHeadTests& HeadTestsFor(int32_t format) {
    for (cHeadTests& tests : HeadTests())
        if (tests.format == format)
            return tests;
    HeadTests().push_back({format, nullptr, nullptr});
    return HeadTests().back();
}

// What detection reads of the registered readers, made again on each registration (registrations are not made
// while other threads detect): each reader with its tests, in registration order, and for each extension that a
// reader lists the readers that list it and the readers to ask for it, so that a query looks its extension up once
// and asks only those readers instead of walking every reader and every reader's list.
class cDetectionPlan {
public:
    struct cReader {
        int32_t format = kImageFormatUnknown;
        bool movie = false;
        // The reader has an extension list: it runs only for the extensions that claim it.
        bool listed = false;
        bool (*probe)(const cFilePath& path, cImageFileInfo& info) = nullptr;
        tImageSignatureTest signature = nullptr;
        tImageHeadProbe headProbe = nullptr;
    };

    std::vector<cReader> readers;

    // What detection tries for one extension: the indices of the readers listing it, then those of the still readers
    // and of the movie readers to ask for a path with it (the readers without a list and those listing it), each
    // list ascending and ended by -1.
    struct cTries {
        const int32_t* claims;
        const int32_t* stills;
        const int32_t* movies;
    };

    // The lists of the extension (as cFilePath::GetExtensionText gives it), packed by the caller into key.
    cTries Find(const cExtensionKey& key, const char16_t* extension) const {
        return TriesAt(Place(key, extension));
    }

    // The indices of the readers listing the extension, ascending and ended by -1.
    const int32_t* Claims(const char16_t* extension) const {
        return Find(PackExtensionKey(extension), extension).claims;
    }

    void Build(const std::vector<cImageFormatReader>& known) {
        readers.clear();
        mSlots.clear();
        mLongExtensions.clear();
        mLists.clear();
        mEntries.clear();
        // Each extension once, with the readers that list it, in registration order.
        struct cExtension {
            cExtensionKey key;
            const char16_t* text;
            std::vector<int32_t> readers;
        };
        std::vector<cExtension> extensions;
        for (size_t i = 0; i < known.size(); ++i) {
            const cImageFormatReader& reader = known[i];
            const cHeadTests* tests = HeadTestsOf(reader.format);
            readers.push_back({reader.format, reader.movie, reader.extensions != nullptr, reader.probe,
                               tests != nullptr ? tests->signature : nullptr, tests != nullptr ? tests->probe : nullptr});
            if (reader.extensions == nullptr)
                continue;
            for (const char16_t* const* e = reader.extensions; *e != nullptr; ++e) {
                const cExtensionKey key = PackExtensionKey(*e);
                auto same = std::find_if(extensions.begin(), extensions.end(), [&](const cExtension& other) {
                    return other.key.packed == key.packed &&
                           (key.packed ? other.key.value == key.value
                                       : nWideText::CompareNoCase(other.text, *e) == 0);
                });
                if (same == extensions.end()) {
                    extensions.push_back({key, *e, {}});
                    same = extensions.end() - 1;
                }
                if (same->readers.empty() || same->readers.back() != int32_t(i))
                    same->readers.push_back(int32_t(i));
            }
        }
        size_t packedCount = 0;
        for (const cExtension& extension : extensions)
            packedCount += extension.key.packed ? 1 : 0;
        if (packedCount > 0) {
            size_t size = 8;
            while (size < 2 * packedCount)
                size *= 2;
            mSlots.assign(size, cSlot{});
        }
        mUnclaimed = AddLists({});
        for (const cExtension& extension : extensions) {
            const int32_t place = AddLists(extension.readers);
            if (!extension.key.packed) {
                mLongExtensions.push_back({extension.text, place});
                continue;
            }
            const size_t mask = mSlots.size() - 1;
            size_t slot = SlotOf(extension.key.value, mask);
            while (mSlots[slot].place >= 0)
                slot = (slot + 1) & mask;
            mSlots[slot] = {extension.key.value, place};
        }
    }

private:
    struct cSlot {
        uint64_t key = 0;
        // The extension's entry in mEntries; -1 for an empty slot.
        int32_t place = -1;
    };
    struct cLongExtension {
        const char16_t* text;
        int32_t place;
    };

    static size_t SlotOf(uint64_t key, size_t mask) {
        return size_t((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
    }

    // Where the lists of the extension start: its own, or those of an extension no reader lists.
    int32_t Place(const cExtensionKey& key, const char16_t* extension) const {
        if (key.packed) {
            if (mSlots.empty())
                return mUnclaimed;
            const size_t mask = mSlots.size() - 1;
            for (size_t slot = SlotOf(key.value, mask);; slot = (slot + 1) & mask) {
                const cSlot& at = mSlots[slot];
                if (at.place < 0)
                    return mUnclaimed;
                if (at.key == key.value)
                    return at.place;
            }
        }
        for (const cLongExtension& other : mLongExtensions)
            if (nWideText::CompareNoCase(extension, other.text) == 0)
                return other.place;
        return mUnclaimed;
    }

    cTries TriesAt(int32_t place) const {
        if (mEntries.empty())
            return {&kNone, &kNone, &kNone};
        const cEntry& entry = mEntries[size_t(place)];
        const int32_t* const lists = mLists.data();
        return {lists + entry.claims, lists + entry.stills, lists + entry.movies};
    }

    // Adds the lists of an extension the readers of claims list (ascending): the claims, the still readers to ask,
    // the movie readers to ask; returns the entry that holds where they start.
    int32_t AddLists(const std::vector<int32_t>& claims) {
        cEntry entry;
        entry.claims = int32_t(mLists.size());
        mLists.insert(mLists.end(), claims.begin(), claims.end());
        mLists.push_back(-1);
        for (const bool movies : {false, true}) {
            (movies ? entry.movies : entry.stills) = int32_t(mLists.size());
            for (size_t i = 0; i < readers.size(); ++i)
                if (readers[i].movie == movies &&
                    (!readers[i].listed || std::find(claims.begin(), claims.end(), int32_t(i)) != claims.end()))
                    mLists.push_back(int32_t(i));
            mLists.push_back(-1);
        }
        mEntries.push_back(entry);
        return int32_t(mEntries.size() - 1);
    }

    // Where an extension's three lists start in mLists.
    struct cEntry {
        int32_t claims = 0;
        int32_t stills = 0;
        int32_t movies = 0;
    };

    static constexpr int32_t kNone = -1;
    std::vector<cSlot> mSlots;
    // The extensions that do not pack (long ones, or ones beyond ASCII), compared as texts.
    std::vector<cLongExtension> mLongExtensions;
    std::vector<int32_t> mLists;
    std::vector<cEntry> mEntries;
    int32_t mUnclaimed = 0;
};

cDetectionPlan& Plan() {
    static cDetectionPlan plan;
    return plan;
}

void RebuildPlan() {
    Plan().Build(ImageReaders());
}

// True when the reader's signature test (if any) accepts the file's head (when there is one) and its head probe, or
// else its probe, recognises the file. The head is read on the first reader that has a test for it, so a file that
// the first readers recognise without one is not read for it. The record is reset before the reader's probes fill
// it, as a new record is.
bool Recognises(const cDetectionPlan::cReader& reader, const cFilePath& path, cOpenedImageFile& file,
                cImageFileInfo& record) {
    if (reader.probe == nullptr)
        return false;
    if (reader.signature != nullptr || reader.headProbe != nullptr)
        if (const cImageFileHead* head = file.Head()) {
            if (reader.signature != nullptr && !reader.signature(*head))
                return false;
            if (reader.headProbe != nullptr) {
                record.Reset();
                if (const int32_t decided = reader.headProbe(*head, record); decided >= 0)
                    return decided == 1;
                return reader.probe(path, record);
            }
        }
    record.Reset();
    return reader.probe(path, record);
}

// Leaves in the record a probe filled only what detection reports of the recognised file: the code and size, and a
// movie's frame count, field order, frame rate and pixel aspect (a still's are 1, 0, 0.0 and 1.0); the rest as Reset
// leaves it.
void KeepDetectedFacts(cImageFileInfo& record, int32_t format, bool movie) {
    const int32_t width = record.width;
    const int32_t height = record.height;
    const int32_t frameCount = movie ? record.frameCount : 1;
    const int32_t fieldOrder = movie ? record.fieldOrder : 0;
    const double frameRate = movie ? record.frameRate : 0.0;
    const double pixelAspect = movie ? record.pixelAspect : 1.0;
    record.Reset();
    record.format = format;
    record.width = width;
    record.height = height;
    record.frameCount = frameCount;
    record.fieldOrder = fieldOrder;
    record.frameRate = frameRate;
    record.pixelAspect = pixelAspect;
}

// True on the thread that runs the built-in registrations, whose own registrations must not wait for themselves.
thread_local bool tRegisteringBuiltIns = false;

// The built-in formats are registered on the first use of the table, so that no caller depends on a start-up call.
void EnsureBuiltInImageReaders() {
    static std::once_flag once;
    std::call_once(once, [] {
        tRegisteringBuiltIns = true;
        RegisterBuiltInImageFormats();
        tRegisteringBuiltIns = false;
    });
}

const std::vector<cImageFormatReader>& KnownReaders() {
    EnsureBuiltInImageReaders();
    return ImageReaders();
}

} // namespace

namespace {

// The read buffer of the last reader on this thread, kept for the next one, so that probing file after file does not
// allocate (and free) a buffer of up to the kept size each time. A reader takes it while it lives; a reader made
// while another lives on the same thread, or one that needs more, allocates its own; the larger is kept.
constexpr size_t kKeptBufferLimit = size_t(1) << 20;
thread_local cKeptBytes tKeptReadBuffer;

} // namespace

cImageFileHeadReader::cImageFileHeadReader(const cImageFileHead& head) : mHead(head) {}

cImageFileHeadReader::~cImageFileHeadReader() {
    if (mBuffer.capacity > tKeptReadBuffer.capacity)
        mBuffer.GiveBackTo(tKeptReadBuffer, kKeptBufferLimit);
}

// Reads the part of the file at the current place into the buffer.
bool cImageFileHeadReader::Fill() {
    constexpr size_t kPieceSize = size_t(64) << 10;
    constexpr uint64_t kWholeRestLimit = uint64_t(4) << 20;
    if (mHead.descriptor < 0 || mPlace >= mHead.fileSize || mPlace > uint64_t(INT64_MAX))
        return false;
    if (mBuffer.bytes == nullptr) {
        // A walk to the end takes the rest of the file (as the status gave its size) in one read when it is small
        // enough; a larger file, and any other probe, in pieces.
        const uint64_t rest = mHead.fileSize - mPlace;
        mBufferSize = mWalksToEnd && rest > kPieceSize ? size_t(std::min(rest, kWholeRestLimit)) : kPieceSize;
        if (tKeptReadBuffer.capacity >= mBufferSize)
            mBuffer = cKeptBytes::TakeFrom(tKeptReadBuffer);
        else
            mBuffer.Reserve(mBufferSize);
    }
    if (mBuffer.bytes == nullptr)
        return false;
    for (;;) {
        const ssize_t got = pread(mHead.descriptor, mBuffer.bytes.get(), mBufferSize, off_t(mPlace));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        mBufferStart = mPlace;
        mBufferLength = size_t(got);
        return true;
    }
}

size_t cImageFileHeadReader::Read(void* buffer, size_t count) {
    auto* out = static_cast<uint8_t*>(buffer);
    size_t copied = 0;
    while (copied < count) {
        size_t available = 0;
        const uint8_t* from = Available(&available);
        if (from == nullptr) {
            if (!Fill())
                break;
            continue;
        }
        const size_t take = std::min(available, count - copied);
        std::memcpy(out + copied, from, take);
        copied += take;
        mPlace += take;
    }
    return copied;
}

int32_t cImageFileHeadReader::GetAfterFill() {
    uint8_t byte = 0;
    return Read(&byte, 1) == 1 ? byte : -1;
}

cOpenedImageFile::cOpenedImageFile(const cFilePath& path) : mPath(path) {}

cOpenedImageFile::~cOpenedImageFile() {
    if (mDescriptor >= 0)
        close(mDescriptor);
}

namespace {

// Whether the system refused the opening that leaves the access time alone: it takes it only of the file's owner
// (or a holder of the file-owner capability). Once refused, probes open as every reader does.
std::atomic<bool> gNoAccessTimeRefused{false};

} // namespace

int OpenForProbing(const char* path) {
    // Looking at a file's head to recognise it is not an access by the user: the file's access time is left as it
    // was, as indexers do, which also spares the system's access-time test on every read.
    if (!gNoAccessTimeRefused.load(std::memory_order_relaxed)) {
        const int descriptor = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOATIME);
        if (descriptor >= 0 || errno != EPERM)
            return descriptor;
        gNoAccessTimeRefused.store(true, std::memory_order_relaxed);
    }
    return open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

bool cOpenedImageFile::Open() {
    if (mOpenTried)
        return mDescriptor >= 0;
    mOpenTried = true;
    // Paths of other file systems (archives, memory) are read only through their own file system by the probes.
    if (mPath.GetFileSystem() != GetOSFileSystem())
        return false;
    // Not blocking: a named pipe must not hold the caller (and the cache's lock) until a writer comes.
    const int descriptor = OpenForProbing(mPath.GetNarrowText());
    if (descriptor < 0)
        return false;
    nPlatform::cEntryStatus status;
    if (!nPlatform::GetOpenFileStatus(descriptor, status)) {
        close(descriptor);
        return false;
    }
    mDescriptor = descriptor;
    mRegular = status.kind == nPlatform::kEntryFile;
    mModificationTime = status.modifiedTime;
    mSize = status.size;
    return true;
}

double cOpenedImageFile::ModificationTime() const {
    return mModificationTime;
}

int64_t cOpenedImageFile::Size() const {
    return mSize;
}

const cImageFileHead* cOpenedImageFile::Head() {
    if (mHeadTried)
        return mHeadRead ? &mHead : nullptr;
    mHeadTried = true;
    if (!Open() || !mRegular)
        return nullptr;
    // Up to the size the status gave: a short file is not read once more only to find its end. A size of 0 may be
    // that of a file whose size the system does not know, which is read as far as it goes.
    const size_t wanted = mSize > 0 && mSize < int64_t(kImageFileHeadSize) ? size_t(mSize) : kImageFileHeadSize;
    size_t length = 0;
    while (length < wanted) {
        const ssize_t got = read(mDescriptor, mBuffer + length, wanted - length);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return nullptr;
        if (got == 0)
            break;
        length += size_t(got);
    }
    mHead.bytes = mBuffer;
    mHead.length = length;
    mHead.fileSize = uint64_t(std::max<int64_t>(mSize, int64_t(length)));
    mHead.descriptor = mDescriptor;
    mHeadRead = true;
    return &mHead;
}

void RegisterImageFormatReader(const cImageFormatReader& reader) {
    if (!tRegisteringBuiltIns)
        EnsureBuiltInImageReaders();
    for (cImageFormatReader& known : ImageReaders())
        if (known.format == reader.format) {
            known = reader;
            HeadTestsFor(reader.format) = {reader.format, nullptr, nullptr};
            RebuildPlan();
            return;
        }
    ImageReaders().push_back(reader);
    RebuildPlan();
}

void RegisterImageFormatSignature(int32_t format, tImageSignatureTest test) {
    if (!tRegisteringBuiltIns)
        EnsureBuiltInImageReaders();
    HeadTestsFor(format).signature = test;
    RebuildPlan();
}

void RegisterImageFormatHeadProbe(int32_t format, tImageHeadProbe probe) {
    if (!tRegisteringBuiltIns)
        EnsureBuiltInImageReaders();
    HeadTestsFor(format).probe = probe;
    RebuildPlan();
}

const cImageFormatReader* FindImageFormatReader(int32_t format) {
    for (const cImageFormatReader& known : KnownReaders())
        if (known.format == format)
            return &known;
    return nullptr;
}

void RegisterImageFormats() {
    EnsureBuiltInImageReaders();
}

int32_t DetectImageFileFormat(const cFilePath& path, cImageFileInfo* info, bool noMovies) {
    cOpenedImageFile file(path);
    return DetectImageFileFormat(path, info, noMovies, file);
}

int32_t DetectImageFileFormat(const cFilePath& path, cImageFileInfo* info, bool noMovies, cOpenedImageFile& file) {
    // A record of our own only when the caller gives none: a new record allocates its (empty) text list.
    std::optional<cImageFileInfo> own;
    cImageFileInfo& record = info != nullptr ? *info : own.emplace();
    record.Reset();
    const char16_t* const extension = path.GetExtensionText();
    const cExtensionKey key = PackExtensionKey(extension);
    // Files named as documents, archives, programs or sounds are not opened at all.
    if (IsNonImageExtensionKey(key)) {
        record.format = kImageFormatUnknown;
        return kImageFormatUnknown;
    }
    // The readers' probes fill the caller's record itself, reset before each as a new record is (its text list,
    // once emptied, has no storage to free again); the one that recognises the file leaves only the facts the
    // detection reports. A reader with an extension list runs only when it lists the path's extension. The still
    // readers are not asked again through an opening whose file they all refused already (the quick probe before a
    // full one): they answer from the same file as before.
    EnsureBuiltInImageReaders();
    const cDetectionPlan& plan = Plan();
    const cDetectionPlan::cTries tries = plan.Find(key, extension);
    for (const bool movies : {false, true}) {
        if (movies && noMovies)
            break;
        if (!movies && file.mStillsRefused)
            continue;
        for (const int32_t* at = movies ? tries.movies : tries.stills; *at >= 0; ++at) {
            const cDetectionPlan::cReader& reader = plan.readers[size_t(*at)];
            if (!Recognises(reader, path, file, record))
                continue;
            KeepDetectedFacts(record, reader.format, movies);
            return record.format;
        }
        if (!movies)
            file.mStillsRefused = true;
    }
    // Movie kinds read only through a movie reader (external loader modules and the like).
    if (!noMovies) {
        record.Reset();
        const int32_t kind = ProbeUnlistedMovieFile(path, record);
        if (kind >= 0) {
            KeepDetectedFacts(record, kind, true);
            return kind;
        }
    }
    record.Reset();
    record.format = kImageFormatUnknown;
    return kImageFormatUnknown;
}

int32_t ClassifyImageFileExtension(const cFilePath& path) {
    const char16_t* const extension = path.GetExtensionText();
    if (extension[0] == u'\0')
        return 0;
    EnsureBuiltInImageReaders();
    for (const int32_t* claim = Plan().Claims(extension); *claim >= 0; ++claim) {
        const cImageFormatReader& reader = ImageReaders()[size_t(*claim)];
        if (!reader.movie)
            return 1;
        cImageFileInfo found;
        if (reader.probe != nullptr && reader.probe(path, found))
            return 2;
    }
    return 0;
}

namespace {

// Frame 0 of a movie kind that only a movie reader reads.
cRGBABlock* LoadFirstMovieFrame(const cFilePath& path, const cImageFileInfo& info) {
    if (info.width <= 0 || info.height <= 0)
        return nullptr;
    cMovieSource* source = OpenMovieFileSource(path);
    if (source == nullptr)
        return nullptr;
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(source->mWidth, source->mHeight));
    const bool read = image && image->HasPixels() && GetMovieSourceFrame(source, 0, image.get()) != 0;
    ReleaseMovieSource(source);
    return read ? image.release() : nullptr;
}

} // namespace

cRGBABlock* LoadPreviewImage(const cFilePath& path) {
    cImageFileInfo info;
    const int32_t format = DetectImageFileFormat(path, &info, false);
    const cImageFormatReader* reader = format >= 0 ? FindImageFormatReader(format) : nullptr;
    if (reader == nullptr && format >= 1000)
        return LoadFirstMovieFrame(path, info);
    if (reader == nullptr || reader->load == nullptr || info.width <= 0 || info.height <= 0)
        return nullptr;
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(info.width, info.height));
    if (!image || !image->HasPixels() || reader->load(path, image.get()) != 0)
        return nullptr;
    return image.release();
}
