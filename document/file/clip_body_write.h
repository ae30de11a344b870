#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class cFileInterface;
class cImageList;
class cRGBABlock;

namespace nBase::nUserInteraction {
class cProgressBarInterface;
}

// Writers of the chunks of a clip content stream ("FORM" of type "CRVP"): the chunk framing, the run-length image
// bodies, the raw image records of the image store and the zlib-compressed wrapper "ZCHK". Every number is
// big-endian; every chunk starts at an even offset of the stream.

// The work buffer that every run-length body of one save is coded through.
constexpr int32_t kClipWorkBufferSize = 131072;
// The pending bytes are written out after a row once they exceed (kClipFlushPixels - width) x 4.
constexpr int32_t kClipFlushPixels = 32512;
// Compression method of "ZCHK" payloads (zlib).
constexpr int32_t kClipCompressionMethod = 100;

// Localised texts of the writers.
constexpr uint32_t kTextClipWriteFailed = 2365;

// A four-character chunk identifier as the 32-bit number whose big-endian bytes spell it.
constexpr uint32_t ClipChunkId(const char (&id)[5]) {
    return uint32_t(uint8_t(id[0])) << 24 | uint32_t(uint8_t(id[1])) << 16 | uint32_t(uint8_t(id[2])) << 8 |
           uint32_t(uint8_t(id[3]));
}

// A chunk payload built in memory, numbers in big-endian order.
class cClipChunkBuilder {
public:
    void Put8(uint32_t value) { mBytes.push_back(uint8_t(value)); }
    void Put16(uint32_t value);
    void Put32(uint32_t value);
    void PutZeros(size_t count) { mBytes.insert(mBytes.end(), count, 0); }
    void PutBytes(const void* data, size_t count);
    const uint8_t* Data() const { return mBytes.data(); }
    size_t Size() const { return mBytes.size(); }
    std::vector<uint8_t>& Bytes() { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

// Writes the 32-bit value big-endian; true when all four bytes were taken.
bool WriteClipUInt32(cFileInterface& stream, uint32_t value);
// Writes one chunk: the identifier, the size, the payload and a zero pad byte when the payload length is odd. With
// sizeCountsPad the size includes that pad byte. True when everything was written; false (nothing more is tried)
// at the first short write or for a payload that does not fit the 32-bit size.
bool WriteClipChunk(cFileInterface& stream, uint32_t id, const void* payload, size_t length,
                    bool sizeCountsPad = false);

// True when the setting "ZlibCompression" of section "SaveProject" is exactly "1".
bool IsClipCompressionOn();

// Writes a clip-size image as a run-length body chunk `id` ("DBOD", "PBOD", "SPAR"), inside a "ZCHK" when
// compression is on. workBuffer holds kClipWorkBufferSize bytes. 0, or -1 after a write failure.
int32_t WriteImageBodyChunk(cFileInterface& stream, uint8_t* workBuffer, const cRGBABlock& image, uint32_t id);
// The uncompressed form: the identifier, a size field holding "CRV8" until the body is complete, the rows coded with
// RunLengthEncodeRow through the work buffer, a pad byte 0x80 counted in the size when the body is odd. A short write
// reports localised text 2365 with the system's error text and ends the coding; the size is patched all the same.
// 0 or -1.
int32_t WriteRunLengthBody(cFileInterface& stream, uint8_t* workBuffer, const cRGBABlock& image, uint32_t id);
// Writes entry `index` of the list as a raw image chunk ("PRAW" when colourGroupFlag is set, else "SRAW"), inside a
// "ZCHK" when compression is on. Non-zero on success; 0 when the entry is missing, cannot be read (a tile that
// cannot be read is never written as black), or a write failed.
int32_t WriteRawImageChunk(cFileInterface& stream, cImageList& list, int32_t index, bool colourGroupFlag);
// The same with the compression setting read once by a caller that writes many chunks.
int32_t WriteRawImageChunk(cFileInterface& stream, cImageList& list, int32_t index, bool colourGroupFlag,
                           bool compressed);
// Wraps a whole inner chunk (identifier, size field, payload, pad) in "ZCHK": size = n + 8 (+ 1 when n is odd), the
// inner identifier and size field, the n bytes of the compressed container (method 100), a zero pad byte when n is
// odd. 0, or -1 when the inner chunk is shorter than 8 bytes, compression fails or a write falls short.
int32_t WriteCompressedChunk(const uint8_t* chunk, int64_t length, cFileInterface& stream);

// The running state of the image writers of one save: the count of images written (for the progress gauge) and the
// error state (0 fine, 1 a write failed, -1 the user stopped the save).
struct cClipWriteProgress {
    nBase::nUserInteraction::cProgressBarInterface* gauge = nullptr;
    int32_t imageCounter = 0;
    int32_t errorState = 0;

    // Counts one image; every 32 images sets the gauge and, with askStop, when the gauge reports a stop request asks
    // whether to stop (localised text 3331, buttons 11003335 yes and 11003336 no). Yes sets the error state to -1.
    void CountImage(bool askStop);
};

// Writes entries start - first to last - first of the list as raw image chunks while the error state is 0; a chunk
// that fails sets it to 1. Counts one image when it starts and one after each chunk.
void WriteImageRange(cFileInterface& stream, int32_t first, int32_t last, int32_t start, cImageList& list,
                     bool colourGroupFlag, cClipWriteProgress& progress);
