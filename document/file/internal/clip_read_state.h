#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/file/clip_body_write.h"
#include "foundation/file.h"
#include "foundation/kept_bytes.h"
#include "foundation/wide_string.h"

class cConfigFile;
struct cClipReadReport;
class cFilePathList;
class cLayer;
class cMultiProject;
class cRGBABlock;
class cStoryboard;
namespace nBase::nUserInteraction {
class cProgressBarInterface;
}

// What one call of ReadClipContent keeps while it walks the chunks of a clip content stream. The clip-level chunks,
// the layer chunks and the chunks of older clip files are read by separate handlers that all work on this state.

// Where a handler leaves the chunk loop.
enum class eClipChunk {
    kNotMine,  // the handler does not know the identifier; the stream has not moved
    kContinue, // the chunk was read (or skipped) and the stream stands at its even end
    kEndLoop,  // reading ends here; the clip built so far is finished and returned
};

// The 104-byte layer header as read from "LRHD", "LRSH" or "LRXS", kept until the next header chunk.
struct cPendingLayerHeader {
    uint8_t bytes[104] = {};
    bool valid = false;
    bool pendingOpacity = false;
};

// One "IMRK" entry: the mark of the image of the layer at position `layer` (0 = first) at `frame`.
struct cClipImageMark {
    int32_t layer = 0;
    int32_t frame = 0;
    uint32_t mark = 0;
};

// The movie background named by an older clip's "LRBG" chunk, applied when the clip is finished.
struct cOlderBackgroundReference {
    int32_t startFrame = 0;
    int32_t count = 0;
    int32_t mode = 0;
    cWString path;
};

struct cClipReadState {
    cFileInterface* stream = nullptr;
    cFilePathList* searchFolders = nullptr; // three lists, or null
    cStoryboard* document = nullptr;        // null for a clip file
    nBase::nUserInteraction::cProgressBarInterface* gauge = nullptr;
    cMultiProject* clip = nullptr; // exists from "DLOC" on

    // Set by the chunk loop while a handler is called with the identifier found inside a "ZCHK" wrapper; the stream
    // then stands at the wrapper's size field (see OpenClipChunk).
    bool wrapped = false;

    // "DGBL": display size (informative), compression and the two aspect bytes.
    bool dgblSeen = false;
    uint16_t displayWidth = 0;
    uint16_t displayHeight = 0;
    uint16_t compression = 0;
    uint8_t aspectX = 128;
    uint8_t aspectY = 128;

    // "DLOC": the clip size.
    bool dlocSeen = false;
    int32_t width = 0;
    int32_t height = 0;

    // "DPEL": byte position of each channel in a stored pixel, -1 until described.
    int32_t redPos = -1;
    int32_t greenPos = -1;
    int32_t bluePos = -1;
    int32_t alphaPos = -1;

    // "BGMD" and "CRLR", applied when the clip is finished.
    bool backgroundModeRead = false;
    uint32_t backgroundMode = 0;
    bool currentLayerRead = false;
    int32_t currentLayerPosition = 0;

    // Layer chunks: the pending name and header, the scribble state (0; 1 after "LRSH"; 2 after "LRSR") and the
    // layer most recently made by this call.
    cWString pendingName;
    cPendingLayerHeader pendingHeader;
    int32_t scribbleState = 0;
    cLayer* readerLayer = nullptr;

    std::vector<cClipImageMark> imageMarks;

    // Older clip files: a sound-file chunk was read (told to the settings loader), a movie background is pending.
    bool olderSoundRead = false;
    bool olderBackgroundRead = false;
    cOlderBackgroundReference olderBackground;

    // Two work images of the "DLOC" size, made on first use.
    std::unique_ptr<cRGBABlock> workImage[2];

    // The stream position in MiB last shown by the gauge.
    int64_t gaugePosition = 0;

    // Parts of the stream that were damaged and left out (a record, tile, image or settings text, or the rest of
    // the stream after a chunk that ended the reading early); the project tells the user the clip is incomplete.
    int32_t skippedParts = 0;
    // Where the damage is told (null when the caller did not ask).
    cClipReadReport* report = nullptr;

    // The position (from 1) of the layer whose chunks are being read: a layer begins with its name chunks, or with
    // its header when it has none. namesOpen is set from a name chunk to the header after it.
    int32_t layerPosition = 0;
    bool namesOpen = false;
    // The rest of the current layer's chunks are skipped: its header was damaged, or reading found its place again
    // inside the layer after damage.
    bool skipLayer = false;
    // The last layer position the report named, and the name the current layer's name chunks gave.
    int32_t reportedLayer = 0;
    cWString layerName;

    cClipReadState();
    ~cClipReadState();
    cClipReadState(const cClipReadState&) = delete;
    cClipReadState& operator=(const cClipReadState&) = delete;

    // True when the stored pixels are blue, green, red, alpha (the layout the writer uses). A stream without "DPEL"
    // is taken as that layout.
    bool StandardPixelLayout() const {
        return (redPos == 2 && greenPos == 1 && bluePos == 0 && alphaPos == 3) ||
               (redPos < 0 && greenPos < 0 && bluePos < 0 && alphaPos < 0);
    }
    // The byte position of each channel in the order red, green, blue, alpha.
    void ChannelPositions(int32_t positions[4]) const;
    // The first search-folder list (files the clip refers to), or null.
    const cFilePathList* ReferenceFolders() const;
};

// Chunk handlers, each called with the identifier read and the stream standing at the chunk's size field. A handler
// that returns kNotMine has not moved the stream. With state.wrapped the identifier is the one inside a "ZCHK" and
// the stream stands at the wrapper's size field; a handler that takes no wrapped form answers kNotMine.
eClipChunk ReadLayerChunk(cClipReadState& state, uint32_t id);
eClipChunk ReadOlderClipChunk(cClipReadState& state, uint32_t id);
// Applies what the older chunks left pending (the movie background); called first when the clip is finished.
void FinishOlderClipChunks(cClipReadState& state);

// The reader's error warning: localised text 2350, " (", the code, ")".
void ReportClipStreamError(int32_t code);
// Counts a damaged part; with `layer` it lies in the current layer's chunks, which the report names (once per layer).
void NoteClipDamage(cClipReadState& state, bool layer);
// Names the current layer as damaged in the report (once per layer), without counting.
void NameDamagedLayer(cClipReadState& state);
// Notes the start of a layer's chunks at a name chunk or a header chunk.
void BeginClipLayerChunks(cClipReadState& state, bool nameChunk);

// Decodes packets of the clip stream's run-length coding (a signed control byte: 0..127 gives c + 1 literal pixels,
// -128..-1 one pixel repeated 1 - c times) from data[0, length) into pixelCount pixels of 4 bytes, as one continuous
// stream that may cross row ends. False when the data ends early or a packet runs past pixelCount (what was decoded
// stays).
bool DecodeClipPackets(const uint8_t* data, size_t length, uint8_t* pixels, size_t pixelCount);
// Moves the bytes of each pixel from the "DPEL" order of the stream into blue, green, red, alpha; nothing when the
// stream already stores that layout.
void RearrangeClipPixels(const cClipReadState& state, uint8_t* pixels, size_t pixelCount);
// The same over the pixels inside run-length packets (literal and repeat pixels alike), leaving the control bytes as
// they are. Stops at a packet that runs past the length.
void RearrangeClipPacketPixels(const cClipReadState& state, uint8_t* data, size_t length);
// The work image `index` (0 or 1) of the clip size, made cleared on first use; null (after the default warning) when
// it cannot be allocated.
cRGBABlock* GetClipWorkImage(cClipReadState& state, int index);

// Big-endian numbers of the stream.
inline uint32_t ClipBigEndian32(const uint8_t* at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}
inline uint16_t ClipBigEndian16(const uint8_t* at) {
    return uint16_t(uint32_t(at[0]) << 8 | uint32_t(at[1]));
}
// Reads a big-endian 32-bit value; false when the stream ends first.
bool ReadClipUInt32(cFileInterface& stream, uint32_t& value);
// Bytes left in the stream after its position (0 when it cannot tell).
int64_t ClipBytesLeft(cFileInterface& stream);
// Moves the stream to the even end of a payload of `size` bytes that starts at `start`.
void SeekClipChunkEnd(cFileInterface& stream, int64_t start, int64_t size);

// A chunk's payload: where it starts, the size its field states and how much of that the stream really holds.
struct cClipChunkSpan {
    int64_t start = 0;
    int64_t size = 0;
    int64_t available = 0;
};
// Reads the size field the stream stands at and notes where the payload starts; false when the stream ends inside
// the field.
bool BeginClipChunk(cFileInterface& stream, cClipChunkSpan& span);
// Moves the stream to the payload's even end, where the chunk loop goes on.
eClipChunk EndClipChunk(cFileInterface& stream, const cClipChunkSpan& span);
// Reads the first bytes of the payload (the stream at its start) into bytes: never more than `most`, the chunk or the
// stream holds. Returns the count read.
int32_t ReadClipPayloadStart(cFileInterface& stream, const cClipChunkSpan& span, void* bytes, int64_t most);

// Reads a "ZCHK" wrapper (the stream at its size field) and decompresses the inner chunk into the buffer, which holds
// capacity bytes and is replaced by a larger one when the inner size + 8 bytes do not fit: the inner identifier, its
// size field and its payload. 0 on success with the length; otherwise a four-character code and a length of 0. The
// stream is left at the wrapper's even end either way (when its size can be read). The wrapper's size and the inner
// size are bounded by the stream and the decompressed container, and the decompressed bytes must start with the
// inner identifier and size.
int32_t ReadCompressedChunk(cFileInterface& stream, cKeptBytes& buffer, int64_t& length);

// Where a handler reads one chunk from: the stream itself, or a memory file over the decompressed inner chunk of a
// "ZCHK". OpenClipChunk leaves `file` at the chunk's size field; CloseClipChunk moves the stream to the chunk's (or
// the wrapper's) even end given the end of the chunk's payload in `file`.
// The buffer of the inner chunk is the thread's, kept from one source to the next: a compressed project holds one
// wrapper for every image, and each would otherwise allocate its own.
struct cClipChunkSource {
    cFileInterface* file = nullptr;
    cKeptBytes buffer;
    cFileMemory memory;
    int64_t outerEnd = -1; // the stream position after the wrapper, -1 for a plain chunk

    cClipChunkSource();
    ~cClipChunkSource();
    cClipChunkSource(const cClipChunkSource&) = delete;
    cClipChunkSource& operator=(const cClipChunkSource&) = delete;
};
// False when a wrapper cannot be decompressed; the stream then stands at the wrapper's even end.
bool OpenClipChunk(cClipReadState& state, cClipChunkSource& source);
void CloseClipChunk(cClipReadState& state, cClipChunkSource& source, int64_t payloadStart, int64_t size);

// Reads a configuration chunk (the stream at its size field) whole and parses it into settings: true when the text
// was read. A payload that cannot be held is skipped. The stream is left at the chunk's even end.
bool ReadClipConfigChunk(cClipReadState& state, cConfigFile& settings);
// Skips a chunk whose size field the stream stands at; false when the size cannot be read.
bool SkipClipChunk(cFileInterface& stream);

// Reads a run-length image body ("DBOD", "PBOD", "SPAR", plain or wrapped) into the clip-size work image 0, which is
// returned, or null when it failed: the body's error has been reported (errorShort for a short payload, 2572 or
// 2442) or the loop must end. `skipped` is set when the "DGBL" compression makes a spare image be skipped. The stream
// is left at the chunk's even end whenever the loop may go on.
cRGBABlock* ReadClipImageBody(cClipReadState& state, int32_t errorShort, bool spare, bool& skipped, bool& endLoop);

