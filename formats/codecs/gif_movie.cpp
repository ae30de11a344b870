#include "formats/codecs/gif_movie.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "formats/internal/byte_order.h"
#include "formats/internal/file_reading.h"
#include "formats/internal/file_texts.h"
#include "formats/probe/image_format_registry.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"

namespace {

constexpr int kExtension = 0x21;
constexpr int kImage = 0x2C;
constexpr int kTrailer = 0x3B;
constexpr int kGraphicControl = 0xF9;
constexpr int32_t kMaxCodes = 4096;

// The damaged-file warning, its place, a line break and the path.
void ReportGifDamage(int32_t place, const std::string& path) {
    cWString message = nBase::nUserInteraction::LocalizedText(kTextDamaged);
    message += cWString::Format(u" (%d)\n", place);
    message += MultiByteToWString(path.c_str(), 0);
    nBase::nUserInteraction::WarningDefaultButton(message);
}

// Skips data sub-blocks up to and including the zero length: true when that was found. The blocks are read through
// the stream's buffer rather than sought over, so that a walk over the file costs one read per buffer and not a
// seek per block.
bool SkipSubBlocks(std::FILE* file) {
    uint8_t skipped[255];
    for (;;) {
        const int length = std::fgetc(file);
        if (length == EOF)
            return false;
        if (length == 0)
            return true;
        if (std::fread(skipped, 1, size_t(length), file) != size_t(length))
            return false;
    }
}

bool ReadBytes(std::FILE* file, void* buffer, size_t count) {
    return std::fread(buffer, 1, count, file) == count;
}

// Reads entries of red, green, blue into opaque pixels: false when the file ends first.
bool ReadGifPalette(std::FILE* file, cRGBAPixel* palette, int32_t entries) {
    uint8_t rgb[3 * 256];
    if (!ReadBytes(file, rgb, size_t(3 * entries)))
        return false;
    for (int32_t i = 0; i < entries; ++i)
        palette[i] = cRGBAPixel{rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], 255};
    return true;
}

// A size the file may declare: within the pixel limit and backed by enough bytes.
bool SizeAllowed(int64_t width, int64_t height, int64_t fileSize) {
    const int64_t pixels = width * height;
    return pixels <= kGifMaxPixels && pixels <= fileSize * kGifPixelsPerFileByte;
}

struct cFileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Opens the file and reads the signature and the screen descriptor.
std::FILE* OpenGif(const char* path, uint8_t header[13]) {
    if (path == nullptr)
        return nullptr;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return nullptr;
    if (!ReadBytes(file, header, 13) || !IsGifSignature(header)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

// Codes of a GIF image, least significant bit first, taken from the data sub-blocks.
class cGifCodeReader {
public:
    explicit cGifCodeReader(std::FILE* file) : mFile(file) {}

    // The next code of the width, or -1 when the data ends (a zero length or the end of the file).
    int32_t NextCode(int32_t width) {
        while (mBitCount < width) {
            if (mBlockPos == mBlockLength) {
                if (mEnded)
                    return -1;
                const int length = std::fgetc(mFile);
                if (length == EOF || length == 0 || !ReadBytes(mFile, mBlock, size_t(length))) {
                    mEnded = true;
                    return -1;
                }
                mBlockLength = length;
                mBlockPos = 0;
            }
            mBits |= uint32_t(mBlock[mBlockPos++]) << mBitCount;
            mBitCount += 8;
        }
        const int32_t code = int32_t(mBits & ((1u << width) - 1));
        mBits >>= width;
        mBitCount -= width;
        return code;
    }

private:
    std::FILE* mFile;
    uint8_t mBlock[255] = {};
    int mBlockLength = 0;
    int mBlockPos = 0;
    uint32_t mBits = 0;
    int32_t mBitCount = 0;
    bool mEnded = false;
};

// Rows of decoded indices, handed to the target in the image's row order.
class cGifRowWriter {
public:
    cGifRowWriter(cRGBABlock* target, int32_t left, int32_t top, int32_t width, int32_t height,
                  const cRGBAPixel* palette, int32_t transparentIndex, bool interlaced)
        : mTarget(target), mLeft(left), mTop(top), mWidth(width), mHeight(height), mPalette(palette),
          mTransparent(transparentIndex), mRow(size_t(width)) {
        mOrder.reserve(size_t(height));
        if (interlaced) {
            static constexpr int32_t kStart[4] = {0, 4, 2, 1};
            static constexpr int32_t kStep[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass)
                for (int32_t y = kStart[pass]; y < height; y += kStep[pass])
                    mOrder.push_back(y);
        } else {
            for (int32_t y = 0; y < height; ++y)
                mOrder.push_back(y);
        }
    }

    bool Complete() const { return mRowsDone >= mHeight; }

    // Adds one index; false for an index beyond the palette. Indices after the last row are dropped.
    bool Put(uint16_t index) {
        if (index >= 256)
            return false;
        if (Complete())
            return true;
        mRow[size_t(mColumn++)] = index;
        if (mColumn == mWidth) {
            DrawRow(mOrder[size_t(mRowsDone)]);
            ++mRowsDone;
            mColumn = 0;
        }
        return true;
    }

private:
    void DrawRow(int32_t row) {
        const int64_t y = int64_t(mTop) + row;
        if (mTarget == nullptr || !mTarget->HasPixels() || y < 0 || y >= mTarget->Height())
            return;
        cRGBAPixel* out = mTarget->Row(int32_t(y));
        const int32_t end = int32_t(std::min<int64_t>(mWidth, int64_t(mTarget->Width()) - mLeft));
        for (int32_t x = 0; x < end; ++x) {
            const uint16_t index = mRow[size_t(x)];
            if (index != mTransparent)
                out[mLeft + x] = mPalette[index];
        }
    }

    cRGBABlock* mTarget;
    int32_t mLeft, mTop, mWidth, mHeight;
    const cRGBAPixel* mPalette;
    int32_t mTransparent;
    std::vector<uint16_t> mRow;
    std::vector<int32_t> mOrder;
    int32_t mColumn = 0;
    int32_t mRowsDone = 0;
};

} // namespace

bool IsGifSignature(const uint8_t* bytes) {
    return bytes[0] == 'G' && bytes[1] == 'I' && bytes[2] == 'F' && bytes[3] >= '0' && bytes[3] <= '9' &&
           bytes[4] >= '0' && bytes[4] <= '9' && bytes[5] >= 'A' && bytes[5] <= 'z';
}

int32_t DecodeGifImage(std::FILE* file, cRGBABlock* target, int32_t left, int32_t top, int32_t width, int32_t height,
                       const cRGBAPixel* palette, int32_t transparentIndex, bool interlaced, int32_t* damage) {
    int32_t ignored = 0;
    int32_t& place = damage != nullptr ? *damage : ignored;
    const int minimumSize = std::fgetc(file);
    if (minimumSize == EOF) {
        place = kGifDamageDataEnds;
        return 0;
    }
    if (minimumSize < 2 || minimumSize > 9) {
        place = kGifDamageCodeSize;
        return 0;
    }
    if (width <= 0 || height <= 0)
        return SkipSubBlocks(file) ? 1 : (place = kGifDamageDataEnds, 0);

    cGifRowWriter rows(target, left, top, width, height, palette, transparentIndex, interlaced);
    cGifCodeReader codes(file);
    const int32_t clearCode = 1 << minimumSize;
    const int32_t endCode = clearCode + 1;
    int32_t codeWidth = minimumSize + 1;
    int32_t limit = 1 << codeWidth;
    int32_t freeCode = clearCode + 2;
    int32_t previous = -1;
    // Each string is its prefix code followed by one index; first holds the string's first index.
    std::vector<uint16_t> prefix(kMaxCodes), suffix(kMaxCodes), first(kMaxCodes);
    for (int32_t code = 0; code < clearCode; ++code) {
        suffix[size_t(code)] = uint16_t(code);
        first[size_t(code)] = uint16_t(code);
    }
    uint16_t stack[kMaxCodes + 1];

    for (;;) {
        const int32_t code = codes.NextCode(codeWidth);
        if (code < 0) {
            // Some writers leave out the end code; an image whose rows are all there is whole.
            if (rows.Complete())
                return 1;
            place = kGifDamageDataEnds;
            return 0;
        }
        if (code == endCode) {
            if (rows.Complete())
                return 1;
            place = kGifDamageDataEnds;
            return 0;
        }
        if (code == clearCode) {
            codeWidth = minimumSize + 1;
            limit = 1 << codeWidth;
            freeCode = clearCode + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            // The first code after a clear (or at the start) must be a plain index.
            if (code >= clearCode) {
                place = kGifDamageCode;
                return 0;
            }
            if (!rows.Put(uint16_t(code))) {
                place = kGifDamageIndex;
                return 0;
            }
            previous = code;
            continue;
        }
        // Only the code being defined right now may be used before it is in the table: it stands for the previous
        // string followed by that string's first index.
        if (code > freeCode || (code == freeCode && freeCode >= kMaxCodes)) {
            place = kGifDamageCode;
            return 0;
        }
        const bool known = code < freeCode;
        int32_t depth = 0;
        int32_t walk = known ? code : previous;
        if (!known)
            stack[depth++] = first[size_t(previous)];
        while (walk >= clearCode && depth < kMaxCodes) {
            stack[depth++] = suffix[size_t(walk)];
            walk = prefix[size_t(walk)];
        }
        stack[depth++] = uint16_t(walk);
        const uint16_t firstIndex = uint16_t(walk);
        while (depth > 0) {
            if (!rows.Put(stack[--depth])) {
                place = kGifDamageIndex;
                return 0;
            }
        }
        if (freeCode < limit) {
            prefix[size_t(freeCode)] = uint16_t(previous);
            suffix[size_t(freeCode)] = firstIndex;
            first[size_t(freeCode)] = first[size_t(previous)];
            ++freeCode;
            if (freeCode == limit && codeWidth < 12) {
                ++codeWidth;
                limit <<= 1;
            }
        }
        previous = code;
    }
}

namespace {

// Passes the data sub-blocks up to and with the terminating empty one; false when the source ends first.
template <class tSource> bool SkipSubBlocksOf(tSource& source) {
    for (;;) {
        const int length = source.Get();
        if (length == EOF)
            return false;
        if (length == 0)
            return true;
        if (!source.SkipBlock(size_t(length)))
            return false;
    }
}

// A GIF file read through the C library's stream.
struct cStreamSource {
    std::FILE* file;
    int Get() { return std::fgetc(file); }
    bool Read(void* buffer, size_t count) { return ReadBytes(file, buffer, count); }
    bool Skip(long count) { return std::fseek(file, count, SEEK_CUR) == 0; }
    // A data sub-block is read through the stream's buffer rather than sought over (see SkipSubBlocks).
    bool SkipBlock(size_t length) {
        uint8_t skipped[255];
        return ReadBytes(file, skipped, length);
    }
    bool SkipSubBlocks() { return SkipSubBlocksOf(*this); }
};

// A GIF file read through the detector's head and the rest of the file after it.
struct cGifHeadSource {
    cImageFileHeadReader& reader;
    int Get() { return reader.Get(); }
    bool Read(void* buffer, size_t count) { return reader.Read(buffer, count) == count; }
    bool Skip(long count) {
        reader.Skip(uint64_t(count));
        return true;
    }
    // Passing the end here fails at the next byte read, where the stream's read fails at once: the walk ends either
    // way before the block counts.
    bool SkipBlock(size_t length) { return Skip(long(length)); }
    // As SkipSubBlocksOf, but walking the length bytes that are at hand in place, and asking the reader for a byte
    // only where the next one lies beyond them.
    bool SkipSubBlocks() {
        for (;;) {
            size_t count = 0;
            const uint8_t* bytes = reader.Available(&count);
            size_t at = 0;
            while (at < count) {
                // Encoders fill every sub-block of an image's data but the last to 255 bytes: eight full ones in a
                // row are passed at once, their length bytes read side by side rather than each after the one
                // before (the walk's whole cost is that chain of reads). Where any of them is not full, the walk
                // goes on one block at a time.
                while (at + 7 * 256 < count &&
                       (bytes[at] & bytes[at + 256] & bytes[at + 2 * 256] & bytes[at + 3 * 256] & bytes[at + 4 * 256] &
                        bytes[at + 5 * 256] & bytes[at + 6 * 256] & bytes[at + 7 * 256]) == 255)
                    at += 8 * 256;
                if (at >= count)
                    break;
                const uint8_t length = bytes[at];
                if (length == 0) {
                    reader.Skip(at + 1);
                    return true;
                }
                at += size_t(length) + 1;
            }
            reader.Skip(at);
            const int length = reader.Get();
            if (length == EOF)
                return false;
            if (length == 0)
                return true;
            reader.Skip(uint64_t(length));
        }
    }
};

// ReadGifInfo after the signature and the screen descriptor (header), with the source standing after them. Without
// sizeChecked any declared size is answered, bounded or not.
template <class tSource>
int32_t WalkGifInfo(tSource& source, const uint8_t* header, int64_t fileSize, int32_t* width, int32_t* height,
                    int32_t* bitsPerPixel, double* frameRate, int32_t* frameCount, bool oneFrame,
                    bool sizeChecked = true) {
    int32_t w = LittleEndian16(header + 6);
    int32_t h = LittleEndian16(header + 8);
    const auto finish = [&](int32_t result) {
        if (result == 0 && (w == 0 || h == 0 || (sizeChecked && !SizeAllowed(w, h, fileSize))))
            result = -1;
        if (result == 0) {
            if (width != nullptr)
                *width = w;
            if (height != nullptr)
                *height = h;
        }
        return result;
    };
    if (bitsPerPixel != nullptr)
        *bitsPerPixel = (header[10] & 7) + 1;
    if (frameRate != nullptr)
        *frameRate = 100.0;
    if (frameCount == nullptr && !oneFrame)
        return finish(0);
    if ((header[10] & 0x80) != 0 && !source.Skip(3L << ((header[10] & 7) + 1)))
        return finish(0);

    int32_t count = 0;
    bool rateTaken = false;
    for (;;) {
        const int block = source.Get();
        if (block == EOF || block == kTrailer)
            break;
        if (block == kExtension) {
            const int label = source.Get();
            if (label == kGraphicControl && !rateTaken) {
                const int length = source.Get();
                uint8_t control[256] = {};
                if (length == EOF || !source.Read(control, size_t(length)))
                    break;
                const int32_t delay = LittleEndian16(control + 1);
                if (frameRate != nullptr)
                    *frameRate = delay == 0 ? 100.0 : 100.0 / delay;
                rateTaken = true;
            }
            if (label == EOF || !source.SkipSubBlocks())
                break;
        } else if (block == kImage) {
            uint8_t descriptor[9];
            if (!source.Read(descriptor, 9))
                break;
            w = std::max(w, LittleEndian16(descriptor) + LittleEndian16(descriptor + 4));
            h = std::max(h, LittleEndian16(descriptor + 2) + LittleEndian16(descriptor + 6));
            if (frameCount == nullptr)
                return finish(0);
            if ((descriptor[8] & 0x80) != 0 && !source.Skip(3L << ((descriptor[8] & 7) + 1)))
                break;
            if (source.Get() == EOF || !source.SkipSubBlocks())
                break;
            ++count;
            if (oneFrame && count > 1)
                return -1;
        } else {
            if (source.Get() == EOF || !source.SkipSubBlocks())
                break;
        }
    }
    if (frameCount != nullptr)
        *frameCount = count;
    return finish(0);
}

} // namespace

int32_t ReadGifInfo(const char* path, int32_t* width, int32_t* height, int32_t* bitsPerPixel, double* frameRate,
                    int32_t* frameCount, bool oneFrame) {
    uint8_t header[13];
    std::unique_ptr<std::FILE, cFileCloser> file(OpenGif(path, header));
    if (!file)
        return -1;
    const int64_t fileSize = StreamSize(file.get());
    cStreamSource source{file.get()};
    return WalkGifInfo(source, header, fileSize, width, height, bitsPerPixel, frameRate, frameCount, oneFrame);
}

bool ReadGifDeclaredInfo(const char* path, int32_t* width, int32_t* height, int32_t* frameCount, bool* tooLarge) {
    uint8_t header[13];
    std::unique_ptr<std::FILE, cFileCloser> file(OpenGif(path, header));
    if (!file)
        return false;
    cStreamSource source{file.get()};
    int32_t frames = 0;
    if (WalkGifInfo(source, header, StreamSize(file.get()), width, height, nullptr, nullptr, &frames, false, false) !=
        0)
        return false;
    *frameCount = frames;
    *tooLarge = int64_t(*width) * *height > kGifMaxPixels;
    return true;
}

int32_t ProbeGifMovieHead(const cImageFileHead& head, int32_t* width, int32_t* height, int32_t* frameCount,
                          int32_t* fieldOrder, double* frameRate, double* pixelAspect) {
    cImageFileHeadReader reader(head);
    uint8_t header[13];
    if (reader.Read(header, 13) != 13 || !IsGifSignature(header))
        return 0;
    // The images are counted by walking every block to the trailer.
    reader.WalksToEnd();
    cGifHeadSource source{reader};
    int32_t frames = 0;
    if (WalkGifInfo(source, header, int64_t(head.fileSize), width, height, nullptr, frameRate, &frames, false) != 0)
        return 0;
    if (frameCount != nullptr)
        *frameCount = frames;
    if (fieldOrder != nullptr)
        *fieldOrder = 0;
    if (pixelAspect != nullptr)
        *pixelAspect = 1.0;
    return 1;
}

int32_t ProbeGifMovie(const char* path, int32_t* width, int32_t* height, int32_t* frameCount, int32_t* fieldOrder,
                      double* frameRate, double* pixelAspect) {
    int32_t frames = 0;
    if (ReadGifInfo(path, width, height, nullptr, frameRate, &frames, false) != 0)
        return 0;
    if (frameCount != nullptr)
        *frameCount = frames;
    if (fieldOrder != nullptr)
        *fieldOrder = 0;
    if (pixelAspect != nullptr)
        *pixelAspect = 1.0;
    return 1;
}

cGifMovie* OpenGifMovie(const char* path) {
    uint8_t header[13];
    std::FILE* file = OpenGif(path, header);
    if (file == nullptr)
        return nullptr;
    int32_t width = 0, height = 0;
    if (ReadGifInfo(path, &width, &height, nullptr, nullptr, nullptr, true) != 0) {
        std::fclose(file);
        return nullptr;
    }
    cGifMovie* movie = new (std::nothrow) cGifMovie;
    if (movie != nullptr) {
        movie->mFile = file;
        movie->mCanvas = new (std::nothrow) cRGBABlock(width, height);
    }
    if (movie == nullptr || movie->mCanvas == nullptr || !movie->mCanvas->HasPixels()) {
        nBase::nUserInteraction::WarningDefault();
        if (movie != nullptr)
            delete movie;
        else
            std::fclose(file);
        return nullptr;
    }
    movie->mPath = path;
    movie->mWidth = width;
    movie->mHeight = height;
    movie->mBackgroundIndex = header[11];
    const int32_t entries = 2 << (header[10] & 7);
    movie->mGlobalColourCount = entries;
    for (cRGBAPixel& entry : movie->mGlobalPalette)
        entry = cRGBAPixel{0, 0, 0, 255};
    if ((header[10] & 0x80) != 0) {
        ReadGifPalette(file, movie->mGlobalPalette, entries);
    } else {
        movie->mGlobalPalette[1] = cRGBAPixel{255, 255, 255, 255};
    }
    movie->mFirstBlock = std::ftell(file);
    return movie;
}

int32_t CloseGifMovie(cGifMovie* movie) {
    delete movie;
    return 1;
}

cGifMovie::~cGifMovie() {
    if (mFile != nullptr)
        std::fclose(mFile);
    delete mCanvas;
}

int32_t ReadGifPalette(const char* path, cRGBAPixel* palette) {
    uint8_t header[13];
    std::unique_ptr<std::FILE, cFileCloser> file(OpenGif(path, header));
    if (!file || (header[10] & 0x80) == 0 || palette == nullptr)
        return 0;
    const int32_t entries = 2 << (header[10] & 7);
    return ReadGifPalette(file.get(), palette, entries) ? entries : 0;
}

void cGifMovie::Rewind() {
    std::fseek(mFile, mFirstBlock, SEEK_SET);
    mCurrentFrame = -1;
    mDisposal = 0;
    // A replay must not inherit the transparency of a later frame.
    mTransparentIndex = -1;
    mCanvas->Clear();
}

int32_t cGifMovie::GetFrame(int32_t index, cRGBABlock* output) {
    if (index < 0 || output == nullptr)
        return 0;
    if (mCurrentFrame >= index)
        Rewind();
    while (mCurrentFrame < index) {
        if (DecodeNextFrame(output) != 1)
            return 0;
        ++mCurrentFrame;
    }
    return 1;
}

int32_t cGifMovie::DecodeNextFrame(cRGBABlock* output) {
    for (;;) {
        const int block = std::fgetc(mFile);
        if (block == EOF || block == kTrailer)
            return 0;
        if (block == kExtension) {
            const int label = std::fgetc(mFile);
            if (label == kGraphicControl) {
                const int length = std::fgetc(mFile);
                uint8_t control[256] = {};
                if (length == EOF || !ReadBytes(mFile, control, size_t(length))) {
                    ReportGifDamage(kGifDamageExtension, mPath);
                    return -1;
                }
                mTransparentIndex = (control[0] & 1) != 0 ? control[3] : -1;
                mDisposal = (control[0] >> 2) & 7;
            }
            if (label == EOF || !SkipSubBlocks(mFile)) {
                ReportGifDamage(kGifDamageExtension, mPath);
                return -1;
            }
            continue;
        }
        if (block != kImage) {
            if (std::fgetc(mFile) == EOF || !SkipSubBlocks(mFile)) {
                ReportGifDamage(kGifDamageExtension, mPath);
                return -1;
            }
            continue;
        }

        uint8_t descriptor[9];
        if (!ReadBytes(mFile, descriptor, 9)) {
            ReportGifDamage(kGifDamageDescriptor, mPath);
            return -1;
        }
        const int32_t left = LittleEndian16(descriptor);
        const int32_t top = LittleEndian16(descriptor + 2);
        const int32_t width = LittleEndian16(descriptor + 4);
        const int32_t height = LittleEndian16(descriptor + 6);
        if (int64_t(width) * height > kGifMaxPixels) {
            ReportGifDamage(kGifDamageImageSize, mPath);
            return -1;
        }
        cRGBAPixel local[256];
        const cRGBAPixel* palette = mGlobalPalette;
        if ((descriptor[8] & 0x80) != 0) {
            std::fill(std::begin(local), std::end(local), cRGBAPixel{0, 0, 0, 255});
            if (!ReadGifPalette(mFile, local, 2 << (descriptor[8] & 7))) {
                ReportGifDamage(kGifDamagePalette, mPath);
                return -1;
            }
            palette = local;
        }
        const bool interlaced = (descriptor[8] & 0x40) != 0;
        const long data = std::ftell(mFile);
        int32_t damage = 0;
        int32_t decoded = 0;
        // The output shows the whole canvas with the image on it, so that what an earlier frame's disposal took
        // away is gone from the output too.
        const int32_t canvasWidth = mCanvas->Width(), canvasHeight = mCanvas->Height();
        if (mDisposal == 3) {
            // Restore to previous: the image is drawn over a copy and the canvas is left as it was.
            mCanvas->CopyRectTo(0, 0, output, 0, 0, canvasWidth, canvasHeight);
            decoded = DecodeGifImage(mFile, output, left, top, width, height, palette, mTransparentIndex, interlaced,
                                     &damage);
        } else {
            decoded = DecodeGifImage(mFile, mCanvas, left, top, width, height, palette, mTransparentIndex, interlaced,
                                     &damage);
            if (decoded == 1) {
                mCanvas->CopyRectTo(0, 0, output, 0, 0, canvasWidth, canvasHeight);
                if (mDisposal == 2 && width > 0 && height > 0) {
                    const cRGBAPixel clear{0, 0, 0, 0};
                    mCanvas->FillRect(left, top, left + width - 1, top + height - 1, &clear);
                }
            }
        }
        if (decoded != 1) {
            ReportGifDamage(damage, mPath);
            return -1;
        }
        // The decoder may stop before the data's end: stand after the image whatever it consumed.
        if (std::fseek(mFile, data, SEEK_SET) != 0 || std::fgetc(mFile) == EOF || !SkipSubBlocks(mFile)) {
            ReportGifDamage(kGifDamageDataEnds, mPath);
            return -1;
        }
        return 1;
    }
}
