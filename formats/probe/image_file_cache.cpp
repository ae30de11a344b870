#include "formats/probe/image_file_cache.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/image_files.h"
#include "formats/internal/byte_order.h"
#include "foundation/disk_block_store.h"
#include "foundation/file.h"
#include "foundation/file_path.h"
#include "foundation/file_system.h"
#include "foundation/process_lock.h"
#include "foundation/wide_string.h"
#include "image/rgba_block.h"
#include "platform/file_ops.h"
#include "platform/wide_text.h"

namespace {

constexpr int32_t kMaxEmbeddedSide = 512;
constexpr int32_t kMaxScannedChunks = 10;
constexpr uint32_t kMaxPaletteBytes = 1024;

struct cImageFileInfoEntry {
    cImageFileInfoEntry(cFileSystemInterface* entryFileSystem, std::u16string_view pathText,
                        const char16_t* entryComponents, std::u16string_view foldedKey)
        : fileSystem(entryFileSystem), text(pathText), components(entryComponents), key(foldedKey) {}

    // The path the entry was made for, made from its text or its components on the first call.
    const cFilePath& Path() {
        if (!path && text.data() != nullptr) {
            path.emplace(cWString(text.data(), int32_t(text.size())), fileSystem);
        } else if (!path) {
            cFilePath& made = path.emplace(fileSystem);
            const char16_t* at = components + 2;
            for (uint32_t count = Number(components), i = 0; i < count; ++i) {
                const uint32_t length = Number(at);
                made.AppendComponent(cWString(at + 2, int32_t(length)));
                at += 2 + length;
            }
        }
        return *path;
    }

    // A number kept in two units of the text pool.
    static uint32_t Number(const char16_t* at) { return uint32_t(at[0]) << 16 | at[1]; }

    // The path is kept as its file system and, in the entry store's text pool, its text where that names it
    // (cFilePath::TextNamesPath), else its components (their count, then each component's length and units; the
    // numbers in two units each), so that making an entry copies no path: Path() makes the path itself when a later
    // query needs it. A text the folding left as it was is the key's.
    cFileSystemInterface* fileSystem;
    std::u16string_view text;
    const char16_t* components;
    std::optional<cFilePath> path;
    // The path's text folded as the path comparison folds it, also in the text pool: the entry's key in the index.
    std::u16string_view key;
    double modificationTime = 0.0;
    int32_t thumbnailWidth = 0;
    int32_t thumbnailHeight = 0;
    cDiskMapEntry* thumbnail = nullptr;
    bool missing = false;
    cImageFileInfo info;
    bool valid = false;
    bool animated = false;
    bool fullProbed = false;
    bool quickProbed = false;

    ~cImageFileInfoEntry() { ReleaseThumbnail(); }
    void ReleaseThumbnail() {
        if (thumbnail != nullptr)
            cDiskMap::ReleaseEntry(thumbnail);
        thumbnail = nullptr;
        thumbnailWidth = 0;
        thumbnailHeight = 0;
    }
    // Keeps the image's pixels in the disk block store; no thumbnail when the store cannot take them.
    void StoreThumbnail(const cRGBABlock& image) {
        ReleaseThumbnail();
        const int64_t bytes = int64_t(image.Width()) * image.Height() * 4;
        if (bytes <= 0 || bytes > INT32_MAX)
            return;
        thumbnail = cDiskMap::CreateEntry(image.Pixels(), int32_t(bytes));
        if (thumbnail != nullptr) {
            thumbnailWidth = image.Width();
            thumbnailHeight = image.Height();
        }
    }
};

nOS::cProcessLock& CacheLock() {
    static nOS::cProcessLock lock;
    return lock;
}

// A path's folded text and its hash; for a key folded from an ASCII narrow text, that text (the path's own, one unit
// a byte) and whether the folding changed it.
struct cFoldedKey {
    std::u16string_view text;
    size_t hash = 0;
    const char* narrow = nullptr;
    bool lowered = false;
};

// ASCII bytes widened to units, sixteen at a time where the processor has SSE2.
void WidenBytes(const char* from, size_t length, char16_t* to) {
    size_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= length; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), _mm_unpackhi_epi8(bytes, zero));
    }
#endif
    for (; i < length; ++i)
        to[i] = char16_t(uint8_t(from[i]));
}

// The entries, their texts and their index, made in blocks so that a new entry takes no allocation of its own: the
// entries live in blocks of kBlockEntries, the texts in a pool of large pieces, and the index is a table of entry
// numbers, each beside the low half of its key's hash, looked up by that hash (open addressing, at most half full): a
// look-up compares the texts only of entries whose half hash is the same, and a grow does not hash the keys again.
// Nothing is freed before Clear, which ends the entries but keeps their blocks, the pieces and the table for the next
// ones.
class cEntryStore {
public:
    ~cEntryStore() { Clear(); }

    int32_t Count() const { return int32_t(mCount); }

    cImageFileInfoEntry* Find(const cFoldedKey& key) const {
        if (mSlots.empty())
            return nullptr;
        const size_t mask = mSlots.size() - 1;
        const uint32_t hash = uint32_t(key.hash);
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const cSlot& at = mSlots[slot];
            if (at.place == 0)
                return nullptr;
            if (at.hash == hash) {
                cImageFileInfoEntry* const entry = EntryAt(at.place - 1);
                if (entry->key == key.text)
                    return entry;
            }
        }
    }

    // A new entry for the path, whose folded text (not yet in the store) is key.
    cImageFileInfoEntry* Add(const cFilePath& path, const cFoldedKey& folded) {
        const std::u16string_view key = folded.text;
        if (2 * (mCount + 1) > mSlots.size())
            Grow();
        // The path's text where it names the path and is at hand in the narrow text the key was folded from: then the
        // components are not read at all.
        const bool byText = folded.narrow != nullptr && path.TextNamesPath();
        const cWStringList& parts = path.GetComponents();
        const int32_t count = byText ? 0 : std::max(parts.Count(), 0);
        size_t units = key.size() + (byText ? (folded.lowered ? key.size() : 0) : 2);
        for (int32_t i = 0; i < count; ++i)
            units += 2 + size_t(std::max(parts[i].Length(), 0));
        if (mCount == mBlocks.size() * kBlockEntries) {
            // Every block kept from before the last Clear is in use again.
            std::unique_ptr<cImageFileInfoEntry, cBlockFree> block(
                static_cast<cImageFileInfoEntry*>(::operator new(kBlockEntries * sizeof(cImageFileInfoEntry))));
            mBlocks.push_back(std::move(block));
        }
        char16_t* text = TakeText(units);
        std::copy(key.begin(), key.end(), text);
        const std::u16string_view storedKey(text, key.size());
        char16_t* at = text + key.size();
        std::u16string_view pathText;
        const char16_t* components = nullptr;
        if (byText && !folded.lowered) {
            pathText = storedKey;
        } else if (byText) {
            WidenBytes(folded.narrow, key.size(), at);
            pathText = std::u16string_view(at, key.size());
        } else {
            components = at;
            const auto put = [&at](uint32_t number) {
                *at++ = char16_t(number >> 16);
                *at++ = char16_t(number & 0xFFFF);
            };
            put(uint32_t(count));
            for (int32_t i = 0; i < count; ++i) {
                const uint32_t length = uint32_t(std::max(parts[i].Length(), 0));
                put(length);
                std::copy(parts[i].Text(), parts[i].Text() + length, at);
                at += length;
            }
        }
        cImageFileInfoEntry* entry = new (mBlocks[mCount / kBlockEntries].get() + mCount % kBlockEntries)
            cImageFileInfoEntry(path.GetFileSystem(), pathText, components, storedKey);
        ++mCount;
        Insert({uint32_t(folded.hash), uint32_t(mCount)});
        return entry;
    }

    void Clear() {
        for (size_t i = 0; i < mCount; ++i)
            mBlocks[i / kBlockEntries].get()[i % kBlockEntries].~cImageFileInfoEntry();
        mCount = 0;
        // The blocks, the pieces and the table are kept, as the next entries will likely need them again.
        mPiece = 0;
        mPieceUsed = 0;
        mPieceSize = mPieces.empty() ? 0 : mPieces.front().size;
        std::fill(mSlots.begin(), mSlots.end(), cSlot{});
    }

private:
    static constexpr size_t kBlockEntries = 64;
    static_assert(alignof(cImageFileInfoEntry) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    static constexpr size_t kPieceUnits = size_t(16) << 10;

    struct cBlockFree {
        void operator()(cImageFileInfoEntry* block) const { ::operator delete(block); }
    };

    // A slot of the index: the low half of its entry's hash, whose low bits are the slot's place when no other entry
    // took it first, and the entry's number plus one (0: the slot is free). Eight bytes a slot keep the index small,
    // so that fewer of its lines have left the processor's caches when a query looks one up (the files' reads between
    // two queries pass much memory through them).
    struct cSlot {
        uint32_t hash = 0;
        uint32_t place = 0;
    };

    cImageFileInfoEntry* EntryAt(size_t number) const {
        return mBlocks[number / kBlockEntries].get() + number % kBlockEntries;
    }

    void Insert(const cSlot& slot) {
        const size_t mask = mSlots.size() - 1;
        size_t at = slot.hash & mask;
        while (mSlots[at].place != 0)
            at = (at + 1) & mask;
        mSlots[at] = slot;
    }

    void Grow() {
        std::vector<cSlot> old(std::max<size_t>(64, 2 * mSlots.size()));
        old.swap(mSlots);
        for (const cSlot& slot : old)
            if (slot.place != 0)
                Insert(slot);
    }

    // Units from the current piece; when it has too few, from the next kept piece that has enough (those passed over
    // stay unused until the next Clear), else from a new piece.
    char16_t* TakeText(size_t units) {
        if (mPieces.empty() || mPieceSize - mPieceUsed < units) {
            size_t next = mPieces.empty() ? 0 : mPiece + 1;
            while (next < mPieces.size() && mPieces[next].size < units)
                ++next;
            if (next == mPieces.size()) {
                const size_t size = std::max(units, kPieceUnits);
                mPieces.push_back({std::unique_ptr<char16_t[]>(new char16_t[size]), size});
            }
            mPiece = next;
            mPieceSize = mPieces[next].size;
            mPieceUsed = 0;
        }
        char16_t* text = mPieces[mPiece].units.get() + mPieceUsed;
        mPieceUsed += units;
        return text;
    }

    struct cPiece {
        std::unique_ptr<char16_t[]> units;
        size_t size = 0;
    };

    std::vector<std::unique_ptr<cImageFileInfoEntry, cBlockFree>> mBlocks;
    size_t mCount = 0;
    std::vector<cPiece> mPieces;
    // The piece texts are taken from, the units taken from it and its size.
    size_t mPiece = 0;
    size_t mPieceUsed = 0;
    size_t mPieceSize = 0;
    std::vector<cSlot> mSlots;
};

cEntryStore& Store() {
    static cEntryStore store;
    return store;
}

// The hash of a folded text. A text all of whose units are ASCII (nearly every path) is taken eight units at a time,
// one a byte, so that the path's narrow text is hashed as it is folded; any other text four units at a time. The
// two never hash texts that could be equal: a text that holds a unit beyond ASCII equals no text without one.
class cFoldedHash {
public:
    explicit cFoldedHash(size_t length) : mHash(uint64_t(length) * kFactor) {}

    void Mix(uint64_t word) {
        mHash = (mHash ^ word) * kFactor;
        mHash ^= mHash >> 29;
    }

    size_t Finish() const {
        uint64_t hash = mHash;
        hash ^= hash >> 32;
        hash *= 0xD6E8FEB86659FD93ull;
        hash ^= hash >> 32;
        return size_t(hash);
    }

private:
    static constexpr uint64_t kFactor = 0x9E3779B97F4A7C15ull;
    uint64_t mHash;
};

// The bytes of an ASCII text's folded units, eight a word, the last word filled with zeros.
class cAsciiWords {
public:
    explicit cAsciiWords(cFoldedHash& hash) : mHash(hash) {}
    void Put(uint8_t byte) {
        mWord |= uint64_t(byte) << mShift;
        mShift += 8;
        if (mShift == 64) {
            mHash.Mix(mWord);
            mWord = 0;
            mShift = 0;
        }
    }
    void Finish() {
        if (mShift != 0)
            mHash.Mix(mWord);
    }

private:
    cFoldedHash& mHash;
    uint64_t mWord = 0;
    uint32_t mShift = 0;
};

// The hash of a folded text.
size_t HashFolded(const char16_t* text, size_t length) {
    cFoldedHash hash(length);
    char16_t high = 0;
    for (size_t i = 0; i < length; ++i)
        high |= text[i];
    if (high < 0x80) {
        cAsciiWords words(hash);
        for (size_t i = 0; i < length; ++i)
            words.Put(uint8_t(text[i]));
        words.Finish();
        return hash.Finish();
    }
    size_t i = 0;
    for (; i + 4 <= length; i += 4) {
        uint64_t units = 0;
        std::memcpy(&units, text + i, sizeof units);
        hash.Mix(units);
    }
    if (i < length) {
        uint64_t units = 0;
        std::memcpy(&units, text + i, (length - i) * sizeof(char16_t));
        hash.Mix(units);
    }
    return hash.Finish();
}

// The path's text folded into a buffer kept from query to query (under the cache lock), so that a look-up allocates
// nothing, and its hash; valid until the next call. A path of the operating system's file system is folded from its
// narrow text, which the opening reads anyway, where that text is all ASCII: the narrow text is the text's UTF-8 form
// up to its first zero unit, so then it holds those units one a byte, and the key is the same as the text's. Its
// hash is taken in the same pass, from the folded bytes.
cFoldedKey FoldedKey(const cFilePath& path) {
    static std::u16string key;
    if (path.GetFileSystem() == GetOSFileSystem()) {
        const char* const narrow = path.GetNarrowText();
        const size_t length = std::strlen(narrow);
        key.resize(length);
        char16_t* const to = key.data();
        cFoldedHash hash(length);
        uint8_t high = 0;
        bool lowered = false;
        size_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
        // Sixteen bytes at a time: the capitals among them lowered, each widened to a unit, their high bits kept,
        // the lowered bytes hashed as two words.
        const __m128i zero = _mm_setzero_si128();
        for (; i + 16 <= length; i += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(narrow + i));
            high |= _mm_movemask_epi8(bytes) != 0 ? 0x80 : 0;
            const __m128i capital = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('A' - 1)),
                                                  _mm_cmplt_epi8(bytes, _mm_set1_epi8('Z' + 1)));
            lowered |= _mm_movemask_epi8(capital) != 0;
            const __m128i folded = _mm_add_epi8(bytes, _mm_and_si128(capital, _mm_set1_epi8(32)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_unpacklo_epi8(folded, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i + 8), _mm_unpackhi_epi8(folded, zero));
            hash.Mix(uint64_t(_mm_cvtsi128_si64(folded)));
            hash.Mix(uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(folded, folded))));
        }
#endif
        cAsciiWords words(hash);
        for (; i < length; ++i) {
            const uint8_t unit = uint8_t(narrow[i]);
            high |= unit;
            const char16_t folded = nWideText::ToLower(char16_t(unit));
            to[i] = folded;
            lowered |= folded != unit;
            words.Put(uint8_t(folded));
        }
        words.Finish();
        if (high < 0x80)
            return {key, hash.Finish(), narrow, lowered};
    }
    const cWString& text = path.GetText();
    const size_t length = size_t(std::max(text.Length(), 0));
    key.resize(length);
    const char16_t* const from = text.Text();
    char16_t* const to = key.data();
    size_t i = 0;
    for (; i < length && from[i] != u'\0'; ++i)
        to[i] = nWideText::ToLower(from[i]);
    key.resize(i);
    return {key, HashFolded(key.data(), i)};
}

tProjectThumbnailHook gProjectThumbnailHook = nullptr;
// The bytes every project file begins with, when the hook was given them.
uint8_t gProjectFirstBytes[16] = {};
bool gProjectFirstBytesKnown = false;

// The queries open a path's file at most once: the entry's status, its embedded thumbnail and both probes share the
// opening (and the head read through it) for the whole query, and its path, which names the entry's file (see
// OpeningPath) and has its texts made already.
// With fullProbeNext the caller probes fully next (FullProbe), which sets validity and animation itself: of the
// classification of a file the still readers refused only a "not a picture" matters then, which spares the full probe,
// and the movie readers listing the extension are not asked twice.
void QuickProbe(cImageFileInfoEntry& entry, cOpenedImageFile& file, bool fullProbeNext) {
    if (entry.quickProbed || entry.missing)
        return;
    const uint64_t fileSize = entry.info.fileSize;
    const int32_t format = DetectImageFileFormat(file.Path(), &entry.info, true, file);
    entry.info.fileSize = fileSize;
    if (format >= 0) {
        // Detection tries the still readers before the movie readers, so a full probe would come to the same still
        // format: it is known to be useless.
        entry.valid = true;
        entry.quickProbed = true;
        entry.fullProbed = true;
        return;
    }
    int32_t kind = -1;
    if (!fullProbeNext)
        kind = ClassifyUnrecognisedFile(file.Path());
    else if (!IsUnrecognisedFileNoPicture(file.Path()))
        kind = 0;
    switch (kind) {
    case -1:
        entry.valid = false;
        entry.animated = false;
        entry.fullProbed = true;
        entry.quickProbed = true;
        break;
    case 1:
        entry.valid = true;
        entry.quickProbed = true;
        break;
    case 2:
        entry.valid = true;
        entry.animated = true;
        entry.quickProbed = true;
        break;
    default:
        entry.quickProbed = true;
        break;
    }
}

void FullProbe(cImageFileInfoEntry& entry, cOpenedImageFile& file) {
    if (entry.fullProbed || entry.missing)
        return;
    // Detection resets the whole record; the size stays the one of the entry's making or refresh.
    const uint64_t fileSize = entry.info.fileSize;
    const int32_t format = DetectImageFileFormat(file.Path(), &entry.info, false, file);
    entry.info.fileSize = fileSize;
    entry.fullProbed = true;
    entry.quickProbed = true;
    entry.valid = format >= 0;
    entry.animated = entry.info.frameCount > 1;
}

// The embedded thumbnail, read from the head already read where there is one: a file that is not an IFF picture
// form is not opened again for it.
cRGBABlock* EmbeddedThumbnail(const cFilePath& path, cOpenedImageFile& file) {
    const cImageFileHead* head = file.Head();
    if (head == nullptr)
        return LoadEmbeddedThumbnail(path);
    if (head->length < 12)
        return nullptr;
    const uint8_t* type = head->bytes + 8;
    if (std::memcmp(type, "PBM ", 4) == 0 || std::memcmp(type, "ILBM", 4) == 0 || std::memcmp(type, "DEEP", 4) == 0 ||
        std::memcmp(type, "CRVP", 4) == 0)
        return LoadEmbeddedThumbnail(path);
    if (gProjectThumbnailHook == nullptr)
        return nullptr;
    if (gProjectFirstBytesKnown && (head->length < sizeof gProjectFirstBytes ||
                                    std::memcmp(head->bytes, gProjectFirstBytes, sizeof gProjectFirstBytes) != 0))
        return nullptr;
    return gProjectThumbnailHook(path);
}

// Steps 3 and 4 of making an entry: the time, the embedded thumbnail (with a full probe) or a quick probe, the size.
// The time and the size come from the opened file's status where the file could be opened.
void ProbeExisting(cImageFileInfoEntry& entry, cOpenedImageFile& file, bool fullProbeNext) {
    const bool opened = file.Open();
    entry.modificationTime = opened ? file.ModificationTime() : file.Path().ModificationTime();
    std::unique_ptr<cRGBABlock> embedded(EmbeddedThumbnail(file.Path(), file));
    if (embedded) {
        entry.StoreThumbnail(*embedded);
        embedded.reset();
        FullProbe(entry, file);
    } else {
        QuickProbe(entry, file, fullProbeNext);
    }
    entry.info.fileSize = uint64_t(std::max<int64_t>(0, opened ? file.Size() : file.Path().Size()));
}

cImageFileInfoEntry* FindEntry(const cFilePath& path) {
    return Store().Find(FoldedKey(path));
}

// The path's entry, or a new one (format -2, not yet looked at) added when there is none; then *made is set.
cImageFileInfoEntry* FindOrAddEntry(const cFilePath& path, bool* made) {
    // The path is folded once; a new entry keeps the folded text, which its place in the index views.
    const cFoldedKey key = FoldedKey(path);
    if (cImageFileInfoEntry* found = Store().Find(key))
        return found;
    cImageFileInfoEntry* added = Store().Add(path, key);
    added->info.format = -2;
    *made = true;
    return added;
}

// The path the query opens: the entry's own, which may differ from the asked one in letter case; for an entry made
// by the query the asked path is the same, and has its narrow text already where the caller asked before.
const cFilePath& OpeningPath(const cFilePath& asked, cImageFileInfoEntry& entry, bool made) {
    return made ? asked : entry.Path();
}

// The rest of making an entry: missing, or probed. A file that opens exists; only one that does not is asked about.
void LookAtNewEntry(cImageFileInfoEntry& entry, cOpenedImageFile& file, bool fullProbeNext = false) {
    if (!file.Open() && !file.Path().Exists()) {
        entry.missing = true;
        return;
    }
    ProbeExisting(entry, file, fullProbeNext);
}

// Whether the file exists, and its modification time and size: one status query for a file of the operating system.
bool CurrentStatus(const cFilePath& path, double* modificationTime, uint64_t* size) {
    if (path.GetFileSystem() == GetOSFileSystem()) {
        nPlatform::cEntryStatus status;
        if (!nPlatform::GetEntryStatus(path.GetNarrowText(), status))
            return false;
        *modificationTime = status.modifiedTime;
        *size = uint64_t(std::max<int64_t>(0, status.size));
        return true;
    }
    if (!path.Exists())
        return false;
    *modificationTime = path.ModificationTime();
    *size = uint64_t(std::max<int64_t>(0, path.Size()));
    return true;
}

// Probes the entry again when the file's modification time or size differs from the recorded one: a file written
// anew within one tick of the file system's clock keeps its time but seldom its size. An entry made by the same
// query was looked at just now and is not looked at again.
void StaleCheck(cImageFileInfoEntry& entry, cOpenedImageFile& file, bool made, bool fullProbeNext = false) {
    if (made)
        return;
    double modificationTime = 0.0;
    uint64_t size = 0;
    if (!CurrentStatus(entry.Path(), &modificationTime, &size)) {
        entry.missing = true;
        return;
    }
    if (modificationTime == entry.modificationTime && size == entry.info.fileSize)
        return;
    entry.info.Reset();
    entry.info.format = -2;
    entry.ReleaseThumbnail();
    entry.valid = entry.animated = entry.fullProbed = entry.quickProbed = false;
    entry.missing = false;
    ProbeExisting(entry, file, fullProbeNext);
}

cRGBABlock* StoredThumbnail(const cImageFileInfoEntry& entry) {
    if (entry.missing || entry.thumbnail == nullptr)
        return nullptr;
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(entry.thumbnailWidth, entry.thumbnailHeight));
    if (!image || !image->HasPixels())
        return nullptr;
    if (!cDiskMapEntry::Read(entry.thumbnail, image->Pixels(), cDiskMapEntry::Size(entry.thumbnail)))
        return nullptr;
    return image.release();
}

// --- embedded thumbnails ---

int32_t BigEndian16(const uint8_t* p) {
    return int32_t(p[0]) << 8 | p[1];
}

bool ReadExactly(cFileInterface& file, void* buffer, int64_t length) {
    return length >= 0 && length <= INT32_MAX && file.Read(buffer, int32_t(length)) == length;
}

bool Skip(cFileInterface& file, int64_t length) {
    return file.Seek(length, 1) >= 0;
}

// The 24-bit thumbnail chunk after its identifier.
cRGBABlock* ReadXs24(cFileInterface& file) {
    uint8_t header[10];
    if (!ReadExactly(file, header, 10))
        return nullptr;
    const int32_t width = BigEndian16(header + 4);
    const int32_t height = BigEndian16(header + 6);
    if (width < 1 || width > kMaxEmbeddedSide || height < 1 || height > kMaxEmbeddedSide ||
        BigEndian16(header + 8) != 0)
        return nullptr;
    const int64_t bytes = (3 * int64_t(width) * height + 1) & ~int64_t(1);
    std::vector<uint8_t> data(static_cast<size_t>(bytes));
    if (!ReadExactly(file, data.data(), bytes))
        return nullptr;
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(width, height));
    if (!image || !image->HasPixels())
        return nullptr;
    const uint8_t* p = data.data();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x, p += 3)
            image->At(x, y) = cRGBAPixel{p[2], p[1], p[0], 255};
    return image.release();
}

// The 8-bit run-length thumbnail chunk after its identifier; colours from the palette read so far (black where
// the file gave none).
cRGBABlock* ReadTiny(cFileInterface& file, const uint8_t (&palette)[768]) {
    uint8_t header[8];
    if (!ReadExactly(file, header, 8))
        return nullptr;
    const uint32_t length = BigEndian32(header);
    const int32_t width = BigEndian16(header + 4);
    const int32_t height = BigEndian16(header + 6);
    if (width < 1 || width > kMaxEmbeddedSide || height < 1 || height > kMaxEmbeddedSide || length < 4)
        return nullptr;
    // Literal runs cost one control byte per 128 pixels, so twice the pixel count covers any picture: what lies
    // beyond it in a longer chunk is never unpacked and is not read.
    const int64_t packedLength = std::min(int64_t(length) - 4, 2 * int64_t(width) * height + 2);
    std::vector<uint8_t> packed(static_cast<size_t>(packedLength));
    if (!ReadExactly(file, packed.data(), packedLength))
        return nullptr;
    const int64_t count = int64_t(width) * height;
    std::vector<uint8_t> indices(size_t(count), 0);
    int64_t in = 0, out = 0;
    while (out < count && in < packedLength) {
        const int8_t n = int8_t(packed[size_t(in++)]);
        if (n >= 0) {
            for (int32_t i = 0; i <= n && out < count && in < packedLength; ++i)
                indices[size_t(out++)] = packed[size_t(in++)];
        } else if (n != -128 && in < packedLength) {
            const uint8_t value = packed[size_t(in++)];
            for (int32_t i = 0; i < 1 - n && out < count; ++i)
                indices[size_t(out++)] = value;
        }
    }
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(width, height));
    if (!image || !image->HasPixels())
        return nullptr;
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t* c = palette + 3 * indices[size_t(i)];
        image->Pixels()[i] = cRGBAPixel{c[2], c[1], c[0], 255};
    }
    return image.release();
}

// The thumbnail chunk of an IFF picture form, scanning at most 10 chunks; null when there is none.
cRGBABlock* ScanIffThumbnail(cFileInterface& file) {
    bool headerSeen = false;
    int32_t planes = 0;
    uint8_t palette[768] = {};
    for (int32_t chunk = 0; chunk < kMaxScannedChunks; ++chunk) {
        uint8_t id[4];
        if (!ReadExactly(file, id, 4))
            return nullptr;
        uint8_t length[4];
        if (std::memcmp(id, "XS24", 4) == 0)
            return ReadXs24(file);
        if (std::memcmp(id, "TINY", 4) == 0)
            return headerSeen && planes == 8 ? ReadTiny(file, palette) : nullptr;
        if (std::memcmp(id, "DBOD", 4) == 0 || std::memcmp(id, "BODY", 4) == 0)
            return nullptr;
        if (!ReadExactly(file, length, 4))
            return nullptr;
        const uint32_t size = BigEndian32(length);
        if (std::memcmp(id, "BMHD", 4) == 0) {
            uint8_t header[20];
            if (!ReadExactly(file, header, 20))
                return nullptr;
            headerSeen = true;
            planes = header[8];
        } else if (std::memcmp(id, "DLOC", 4) == 0) {
            uint8_t location[8];
            if (!ReadExactly(file, location, 8))
                return nullptr;
            headerSeen = true;
        } else if (std::memcmp(id, "CMAP", 4) == 0) {
            if (size <= kMaxPaletteBytes) {
                uint8_t colours[kMaxPaletteBytes];
                if (!ReadExactly(file, colours, size))
                    return nullptr;
                std::memcpy(palette, colours, std::min<size_t>(size, sizeof palette));
            } else if (!Skip(file, size)) {
                return nullptr;
            }
            if ((size & 1) != 0 && !Skip(file, 1))
                return nullptr;
        } else if (!Skip(file, (int64_t(size) + 1) & ~int64_t(1))) {
            return nullptr;
        }
    }
    return nullptr;
}

} // namespace

cRGBABlock* LoadEmbeddedThumbnail(const cFilePath& path) {
    cFileSystemInterface* fileSystem = path.GetFileSystem();
    std::unique_ptr<cFileInterface> file(fileSystem != nullptr ? fileSystem->Open(path, 1) : nullptr);
    if (!file)
        return nullptr;
    uint8_t header[12];
    if (!ReadExactly(*file, header, 12))
        return nullptr;
    cRGBABlock* thumbnail = nullptr;
    const uint8_t* type = header + 8;
    if (std::memcmp(type, "PBM ", 4) == 0 || std::memcmp(type, "ILBM", 4) == 0 || std::memcmp(type, "DEEP", 4) == 0 ||
        std::memcmp(type, "CRVP", 4) == 0)
        thumbnail = ScanIffThumbnail(*file);
    file.reset();
    if (thumbnail == nullptr && gProjectThumbnailHook != nullptr)
        thumbnail = gProjectThumbnailHook(path);
    return thumbnail;
}

void SetProjectThumbnailHook(tProjectThumbnailHook hook, const uint8_t* firstBytes) {
    gProjectThumbnailHook = hook;
    gProjectFirstBytesKnown = firstBytes != nullptr;
    if (firstBytes != nullptr)
        std::memcpy(gProjectFirstBytes, firstBytes, sizeof gProjectFirstBytes);
}

// The entry of a file, made or refreshed when it changed, and fully probed. The cache lock is held by the caller.
static cImageFileInfoEntry& FullyProbedEntry(const cFilePath& path) {
    bool made = false;
    cImageFileInfoEntry* entry = FindOrAddEntry(path, &made);
    cOpenedImageFile file(OpeningPath(path, *entry, made));
    if (made)
        LookAtNewEntry(*entry, file, true);
    StaleCheck(*entry, file, made, true);
    FullProbe(*entry, file);
    return *entry;
}

bool ProbeImageFile(const cFilePath& path, int32_t* width, int32_t* height, int32_t* format) {
    if (width != nullptr)
        *width = 0;
    if (height != nullptr)
        *height = 0;
    if (format != nullptr)
        *format = -1;
    nOS::cProcessLockGuard hold(CacheLock());
    const cImageFileInfoEntry* entry = &FullyProbedEntry(path);
    if (!entry->valid || entry->missing)
        return false;
    if (width != nullptr)
        *width = entry->info.width;
    if (height != nullptr)
        *height = entry->info.height;
    if (format != nullptr)
        *format = entry->info.format;
    return true;
}

bool GetImageFileInfo(const cFilePath& path, cImageFileInfo* info) {
    nOS::cProcessLockGuard hold(CacheLock());
    const cImageFileInfoEntry* entry = &FullyProbedEntry(path);
    if (info != nullptr)
        info->format = -1;
    const bool valid = entry->valid && !entry->missing;
    if (valid && info != nullptr)
        *info = entry->info;
    return valid;
}

bool GetQuickImageFileInfo(const cFilePath& path, cImageFileInfo* info) {
    nOS::cProcessLockGuard hold(CacheLock());
    bool made = false;
    cImageFileInfoEntry* entry = FindOrAddEntry(path, &made);
    cOpenedImageFile file(OpeningPath(path, *entry, made));
    if (made)
        LookAtNewEntry(*entry, file);
    QuickProbe(*entry, file, false);
    if (!entry->valid || entry->missing)
        return false;
    if (info != nullptr)
        *info = entry->info;
    return true;
}

int32_t GetImageFileStatus(const cFilePath& path) {
    nOS::cProcessLockGuard hold(CacheLock());
    bool made = false;
    cImageFileInfoEntry* entry = FindOrAddEntry(path, &made);
    if (made) {
        cOpenedImageFile file(path);
        LookAtNewEntry(*entry, file);
    }
    if (entry->missing)
        return -1;
    if ((entry->quickProbed || entry->fullProbed) && (entry->valid || entry->animated))
        return 1;
    return entry->animated ? 2 : 0;
}

cRGBABlock* GetImageFileThumbnail(const cFilePath& path, int32_t mode) {
    nOS::cProcessLockGuard hold(CacheLock());
    bool made = false;
    cImageFileInfoEntry* entry = mode == 2 ? FindEntry(path) : FindOrAddEntry(path, &made);
    if (entry == nullptr)
        return nullptr;
    cOpenedImageFile file(OpeningPath(path, *entry, made));
    if (made)
        LookAtNewEntry(*entry, file);
    StaleCheck(*entry, file, made);
    cRGBABlock* stored = StoredThumbnail(*entry);
    if (stored != nullptr || mode != 1 || entry->missing)
        return stored;
    FullProbe(*entry, file);
    if (!entry->valid)
        return nullptr;
    cRGBABlock* picture = LoadPreviewImage(entry->Path());
    if (picture == nullptr) {
        entry->valid = false;
        return nullptr;
    }
    entry->StoreThumbnail(*picture);
    return picture;
}

void ClearImageFileInfoCache() {
    nOS::cProcessLockGuard hold(CacheLock());
    Store().Clear();
}

int32_t ImageFileInfoCacheCount() {
    nOS::cProcessLockGuard hold(CacheLock());
    return Store().Count();
}

cRGBABlock* NewThumbnailImage(int32_t w, int32_t h, int32_t n, double a) {
    const int32_t height = std::max(1, int32_t(h * a));
    const int32_t width = std::max(1, w);
    n = std::max(1, n);
    int32_t newWidth, newHeight;
    if (height < width) {
        newWidth = n;
        newHeight = std::max(1, int32_t(double(n) / width * height));
    } else {
        newHeight = n;
        newWidth = std::max(1, int32_t(double(n) / height * width));
    }
    std::unique_ptr<cRGBABlock> image(new (std::nothrow) cRGBABlock(newWidth, newHeight));
    if (!image || !image->HasPixels())
        return nullptr;
    return image.release();
}
