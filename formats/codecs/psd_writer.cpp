/*
 * Writes flat and layered PSD files front to back, patching in place the values that are known
 * only later. A flat image goes straight to header and merged image. A movie source or a clip is
 * first turned into layer descriptions and two callbacks, one rendering a single layer and one the
 * merged image. The shared layered writer then puts out header, layer records, channel data and
 * merged image, in that order, reusing one pixel block for every picture. Write failures collect
 * in the output object and are told once, when the file is closed.
 */
#include "formats/codecs/psd_writer.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "document/frame_composition.h"
#include "document/layer.h"
#include "document/multi_project.h"
#include "formats/codecs/psd_file.h"
#include "formats/movie_source.h"
#include "foundation/user_interaction.h"
#include "foundation/wide_string.h"
#include "image/codec_helpers.h"
#include "image/rgba_block.h"

namespace {

constexpr uint32_t kTextPsdWriterCannotCreate = 2364;
constexpr uint32_t kTextPsdCannotWrite = 2365;
constexpr uint32_t kTextPsdWritingLayers = 2447;
// This also keeps a coded row's length within the 16-bit entries of the row table: 30000 columns
// take at most 30000 + 239 + 1 = 30240 bytes.
constexpr int32_t kPsdWriteMaxSide = 30000;
// The layer count is stored in 16 bits that PSD readers take as signed, and 32767 is the largest
// positive value there.
constexpr int32_t kPsdWriteMaxLayers = 32767;

// The output file: big-endian numbers, places to come back to, and the first failure, after which nothing more is
// written.
class cPsdOut {
public:
    explicit cPsdOut(std::FILE* file) : mFile(file) {}
    bool Good() const { return mGood; }
    void Bytes(const void* data, size_t count) {
        // A count of 0 never reaches fwrite, so an empty name needs no test by the caller.
        if (mGood && count > 0 && std::fwrite(data, 1, count, mFile) != count)
            mGood = false;
    }
    void U8(uint32_t value) {
        const uint8_t byte = uint8_t(value);
        Bytes(&byte, 1);
    }
    void U16(uint32_t value) {
        const uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value)};
        Bytes(bytes, 2);
    }
    void U32(uint32_t value) {
        const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
        Bytes(bytes, 4);
    }
    void Text(const char* text) { Bytes(text, std::char_traits<char>::length(text)); }
    // The 0 given after a failure does no harm, because SeekTo and Bytes do nothing from then on
    // and so cannot overwrite the start of the file.
    int64_t Tell() const { return mGood ? int64_t(ftello(mFile)) : 0; }
    void SeekTo(int64_t position) {
        if (mGood && fseeko(mFile, off_t(position), SEEK_SET) != 0)
            mGood = false;
    }
    void SeekToEnd() {
        if (mGood && fseeko(mFile, 0, SEEK_END) != 0)
            mGood = false;
    }

private:
    // Borrowed: ClosePsdOutput closes it, not this class.
    std::FILE* mFile;
    bool mGood = true;
};

// The progress display of the layered writers; a stop request is not honoured.
class cPsdProgress {
public:
    // Set and the destructor accept a null mBar, so the writing goes on the same when no bar can
    // be made.
    explicit cPsdProgress(int32_t total) {
        if (nBase::nUserInteraction::CreateProgressBar(mBar) != nullptr) {
            mBar->SetTitle(nBase::nUserInteraction::LocalizedText(kTextPsdWritingLayers));
            mBar->SetTotal(total);
            mBar->Show();
        }
    }
    ~cPsdProgress() {
        if (mBar != nullptr)
            mBar->Hide();
        delete mBar;
    }
    // The destructor deletes mBar, so a copy would delete it a second time.
    cPsdProgress(const cPsdProgress&) = delete;
    cPsdProgress& operator=(const cPsdProgress&) = delete;
    void Set(int32_t position) {
        if (mBar != nullptr)
            mBar->SetPosition(position);
    }

private:
    nBase::nUserInteraction::cProgressBarInterface* mBar = nullptr;
};

// Height goes before width. The three channels declared here must match the three planes of
// WritePsdMergedImage; transparency is stored with the layers alone. The size must have passed
// FitsPsd.
void WritePsdHeader(cPsdOut& out, int32_t width, int32_t height) {
    out.Text("8BPS");
    out.U16(1);
    out.U16(0);
    out.U32(0);
    out.U16(3);
    out.U32(uint32_t(height));
    out.U32(uint32_t(width));
    out.U16(8);
    out.U16(3);
    // No colour mode data; the resources: resolution (72 pixels per inch both ways) and display info.
    out.U32(0);
    // Each resource has 12 bytes of signature, number, empty name and size before its data, so 54
    // is 12 + 16 plus 12 + 14. A change to either resource has to be counted here, or readers lose
    // their place.
    out.U32(54);
    out.Text("8BIM");
    out.U16(1005);
    out.U16(0);
    out.U32(16);
    for (int32_t axis = 0; axis < 2; ++axis) {
        out.U32(72u << 16);
        out.U16(1);
        out.U16(1);
    }
    out.Text("8BIM");
    out.U16(1007);
    out.U16(0);
    out.U32(14);
    out.U16(0);
    out.U16(65535);
    out.U16(0);
    out.U16(0);
    out.U16(0);
    out.U16(100);
    out.U8(0);
    out.U8(0);
}

// Rows of one channel, each PackBits-coded after the row table; the table is filled in once the rows are known.
// Returns the bytes written for the channel after its compression word.
template <typename tRowBytes>
int64_t WritePsdCodedRows(cPsdOut& out, int32_t rows, int32_t columns, tRowBytes rowBytes) {
    // Zeros hold the table's place, since a row's length is known only after coding. The final
    // SeekToEnd means that the rows must be the last thing in the file, as they are for both
    // callers.
    const int64_t tableAt = out.Tell();
    for (int32_t y = 0; y < rows; ++y)
        out.U16(0);
    std::vector<uint8_t> raw(static_cast<size_t>(columns));
    // Room for the worst case, where coding makes a row longer: 300 columns get 300 + 3 + 1 = 304
    // bytes.
    std::vector<uint8_t> coded(size_t(columns) + size_t(columns + 125) / 126 + 1);
    std::vector<uint8_t> table(size_t(2 * rows));
    int64_t total = int64_t(2) * rows;
    for (int32_t y = 0; y < rows && out.Good(); ++y) {
        rowBytes(y, raw.data());
        const int32_t length = PackBitsEncodeRow(raw.data(), coded.data(), columns);
        out.Bytes(coded.data(), size_t(length));
        table[size_t(2 * y)] = uint8_t(length >> 8);
        table[size_t(2 * y + 1)] = uint8_t(length);
        total += length;
    }
    out.SeekTo(tableAt);
    out.Bytes(table.data(), table.size());
    out.SeekToEnd();
    return total;
}

// The merged image: red, green and blue planes of the stored (premultiplied) colours, each row coded, under one row
// table; planeDone(plane) is called as each plane is complete.
void WritePsdMergedImage(cPsdOut& out, const cRGBABlock& image, const std::function<void(int32_t)>& planeDone) {
    out.U16(1);
    const int32_t height = image.Height();
    // The planes go through one call as 3 * height rows, because the format wants a single table
    // ahead of them all. With a height of 100, row 250 is row 50 of plane 2, blue.
    WritePsdCodedRows(out, 3 * height, image.Width(), [&](int32_t row, uint8_t* bytes) {
        const int32_t plane = row / height;
        const cRGBAPixel* pixels = image.Row(row % height);
        for (int32_t x = 0; x < image.Width(); ++x)
            bytes[x] = plane == 0 ? pixels[x].r : plane == 1 ? pixels[x].g : pixels[x].b;
        if (row % height == height - 1 && planeDone)
            planeDone(plane);
    });
}

// The name as written: the ANSI code page, at most 255 bytes, cut before a character that would not fit whole.
std::string PsdLayerName(const cWString& name) {
    const cNarrowText narrow(name);
    std::string text(narrow.Data(), size_t(narrow.Length()));
    if (text.size() > 255) {
        // text[cut] is the first byte dropped. While it is a UTF-8 continuation byte, its
        // character began earlier and the cut moves back: a two-byte character at 254 and 255
        // leaves a name of 254 bytes.
        size_t cut = 255;
        while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80)
            --cut;
        text.resize(cut);
    }
    return text;
}

// What a layer record needs before its layer is rendered; the box and the channel lengths are
// patched in afterwards.
struct cPsdLayerDescription {
    // At most 255 bytes, as the record stores the length in a single byte.
    std::string name;
    // Exactly four bytes are written from here, with no length and no closing zero.
    const char* key = "norm";
    uint8_t opacity = 255;
    bool hidden = false;
};

// The box of the pixels whose value is not 0; the pixel at (0, 0) when there is none.
void PsdVisibleBox(const cRGBABlock& image, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) {
    // The box starts inside out, so the first visible pixel sets all four sides. The sides are
    // inclusive.
    left = image.Width();
    top = image.Height();
    right = -1;
    bottom = -1;
    for (int32_t y = 0; y < image.Height(); ++y) {
        const cRGBAPixel* row = image.Row(y);
        for (int32_t x = 0; x < image.Width(); ++x) {
            // Colour counts as well as alpha: a pixel with alpha 0 that still holds a colour
            // widens the box.
            if (row[x] == cRGBAPixel{0, 0, 0, 0})
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // An empty layer still gets a box of one pixel, so each of its channels has a row to code.
    if (right < 0)
        left = top = right = bottom = 0;
}

// Undoes the premultiplication, rounding down: 64 at alpha 128 gives 127. The colour must not
// exceed the alpha, or the result no longer fits a byte. Alpha 0 is answered first because it
// would divide by zero.
uint8_t PsdStraight(uint8_t colour, uint8_t alpha) {
    return alpha == 0 ? 0 : uint8_t(colour * 255 / alpha);
}

// Closes the file; a write or the close that failed is told. True when everything was written.
bool ClosePsdOutput(const cPsdOut& out, std::FILE* file) {
    // The close runs even after a failed write. It also flushes what stdio still buffers, so its
    // result may be the first sign of a full disk.
    const bool closed = std::fclose(file) == 0;
    if (!out.Good() || !closed) {
        ReportRuntimeError(nBase::nUserInteraction::LocalizedText(kTextPsdCannotWrite));
        return false;
    }
    return true;
}

std::FILE* OpenPsdOutput(const char* path) {
    // Opening empties an existing file, so callers check sizes first. A null path is handled as a
    // failed open, with a warning that names no file.
    std::FILE* file = path != nullptr ? std::fopen(path, "wb") : nullptr;
    if (file == nullptr)
        nBase::nUserInteraction::WarningDefaultButton(
            nBase::nUserInteraction::LocalizedText(kTextPsdWriterCannotCreate) + u"\n" +
            MultiByteToWString(path != nullptr ? path : "", 1));
    return file;
}

bool FitsPsd(int32_t width, int32_t height) {
    return width > 0 && height > 0 && width <= kPsdWriteMaxSide && height <= kPsdWriteMaxSide;
}

// A layered file: renderLayer(i, image) fills the image (document size) with layer i, bottom first; renderMerged the
// merged image. Either answers false when it cannot, which ends the writing with -1.
int32_t WriteLayeredPsd(const char* path, int32_t width, int32_t height,
                        const std::vector<cPsdLayerDescription>& layers,
                        const std::function<bool(int32_t, cRGBABlock&)>& renderLayer,
                        const std::function<bool(cRGBABlock&)>& renderMerged) {
    const int32_t count = int32_t(layers.size());
    if (!FitsPsd(width, height) || count > kPsdWriteMaxLayers)
        return -1;
    // Allocated before the file is opened, so that a lack of memory leaves an existing file as it
    // was.
    cRGBABlock image(width, height);
    if (!image.HasPixels())
        return -1;
    std::FILE* file = OpenPsdOutput(path);
    if (file == nullptr)
        return -1;
    // Four channels for each layer and three merged planes: two layers make 11 steps.
    cPsdProgress progress(4 * count + 3);
    cPsdOut out(file);
    WritePsdHeader(out, width, height);
    const int64_t sectionAt = out.Tell();
    // The lengths of the whole section and of the layer info inside it, held as 0 until the
    // channel data is written.
    out.U32(0);
    out.U32(0);
    out.U16(uint32_t(count));
    std::vector<int64_t> recordAt(static_cast<size_t>(count));
    static const int16_t kChannelIds[4] = {0, 1, 2, -1};
    // All records come before any channel data, so boxes and channel lengths are 0 here and
    // recordAt keeps where each record begins.
    for (int32_t i = 0; i < count; ++i) {
        const cPsdLayerDescription& layer = layers[size_t(i)];
        recordAt[size_t(i)] = out.Tell();
        out.U32(0);
        out.U32(0);
        out.U32(uint32_t(height));
        out.U32(uint32_t(width));
        out.U16(4);
        for (const int16_t id : kChannelIds) {
            out.U16(uint16_t(id));
            out.U32(0);
        }
        out.Text("8BIM");
        out.Bytes(layer.key, 4);
        out.U8(layer.opacity);
        out.U8(0);
        out.U8(layer.hidden ? 2 : 0);
        out.U8(0);
        const size_t n = layer.name.size();
        // The 48 is the length word of the empty mask, the length word of the ranges and their 40
        // bytes. The name with its length byte is rounded up to a multiple of 4: 5 letters take 6
        // bytes, (5 + 4) & ~3 gives 8, and the loop below adds the 2 missing zeros.
        out.U32(uint32_t(48 + ((n + 4) & ~size_t(3))));
        out.U32(0);
        out.U32(40);
        for (int32_t range = 0; range < 10; ++range)
            out.U32(0x0000FFFF);
        out.U8(uint32_t(n));
        out.Bytes(layer.name.data(), n);
        for (size_t pad = (n + 1) % 4; pad != 0 && pad < 4; ++pad)
            out.U8(0);
    }
    bool rendered = true;
    for (int32_t i = 0; i < count && out.Good() && rendered; ++i) {
        // The block still holds the layer before; pixels that a renderer leaves alone must not
        // show it.
        image.Clear();
        rendered = renderLayer(i, image);
        if (!rendered)
            break;
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        PsdVisibleBox(image, left, top, right, bottom);
        for (int32_t c = 0; c < 4 && out.Good(); ++c) {
            out.U16(1);
            // The 2 is the compression word, which counts towards the channel's length but not
            // towards the result of WritePsdCodedRows.
            const int64_t length =
                2 + WritePsdCodedRows(out, bottom - top + 1, right - left + 1, [&](int32_t y, uint8_t* bytes) {
                    const cRGBAPixel* row = image.Row(top + y) + left;
                    for (int32_t x = 0; x <= right - left; ++x) {
                        const cRGBAPixel& p = row[x];
                        bytes[x] = c == 0   ? PsdStraight(p.r, p.a)
                                   : c == 1 ? PsdStraight(p.g, p.a)
                                   : c == 2 ? PsdStraight(p.b, p.a)
                                            : p.a;
                    }
                });
            const int64_t end = out.Tell();
            // The box (16 bytes) and the channel count (2) precede the channel list, whose entries
            // are a 2-byte id and a 4-byte length. For channel 2 the length is at 18 + 12 + 2 =
            // 32.
            out.SeekTo(recordAt[size_t(i)] + 18 + 6 * c + 2);
            out.U32(uint32_t(length));
            // The box is the same for all four channels, so writing it again changes nothing.
            // Bottom and right are stored as one past the last pixel.
            out.SeekTo(recordAt[size_t(i)]);
            out.U32(uint32_t(top));
            out.U32(uint32_t(left));
            out.U32(uint32_t(bottom + 1));
            out.U32(uint32_t(right + 1));
            out.SeekTo(end);
            progress.Set(4 * i + c + 1);
        }
    }
    if (out.Good() && rendered) {
        // The section starts at an even position, 88, so an odd position here means an odd length.
        // The pad byte is counted in both lengths below.
        if (out.Tell() % 2 != 0)
            out.U8(0);
        const int64_t end = out.Tell();
        out.SeekTo(sectionAt);
        // Neither length counts itself: the outer one leaves out its own 4 bytes, the inner one
        // both words.
        out.U32(uint32_t(end - sectionAt - 4));
        out.U32(uint32_t(end - sectionAt - 8));
        out.SeekTo(end);
        image.Clear();
        rendered = renderMerged(image);
        if (rendered)
            WritePsdMergedImage(out, image, [&](int32_t plane) { progress.Set(4 * count + 1 + plane); });
    }
    // ClosePsdOutput stands first so that the file is closed even when a render failed.
    return ClosePsdOutput(out, file) && rendered ? 0 : -1;
}

cPsdLayerDescription DescribePsdClipLayer(const cLayer& layer, const cWString& name) {
    cPsdLayerDescription description;
    description.name = PsdLayerName(name);
    description.key = BlendModeToPSDKey(layer.mBlendingMode);
    // Clamping before the narrowing makes a density of 300 into 255 rather than 44.
    description.opacity = uint8_t(std::clamp(layer.mDensity, 0, 255));
    description.hidden = (layer.mFlags & cLayer::kFlagHidden) != 0;
    return description;
}

} // namespace

int32_t WritePSDImage(const char* path, const cRGBABlock& image) {
    if (!FitsPsd(image.Width(), image.Height()) || !image.HasPixels())
        return -1;
    std::FILE* file = OpenPsdOutput(path);
    if (file == nullptr)
        return -1;
    cPsdOut out(file);
    WritePsdHeader(out, image.Width(), image.Height());
    // A length of 0 stands for the whole layer section.
    out.U32(0);
    WritePsdMergedImage(out, image, nullptr);
    return ClosePsdOutput(out, file) ? 0 : -1;
}

int32_t WritePSDAnimation(const char* path, cMovieSource& source) {
    if (source.GetFrame == nullptr || source.mFrameCount < 1)
        return -1;
    // One entry above the limit is enough to make WriteLayeredPsd refuse the source, and the cap
    // keeps a huge frame count from sizing the vector.
    std::vector<cPsdLayerDescription> layers(size_t(std::min(source.mFrameCount, kPsdWriteMaxLayers + 1)));
    for (size_t i = 0; i < layers.size(); ++i)
        layers[i].name = PsdLayerName(cWString::Format(u"%d", int32_t(i) + 1));
    return WriteLayeredPsd(
        path, source.mWidth, source.mHeight, layers,
        [&](int32_t i, cRGBABlock& image) { return source.GetFrame(&source, i, &image) != 0; },
        [&](cRGBABlock& image) { return source.GetFrame(&source, 0, &image) != 0; });
}

std::vector<cPSDLayerEntry> CollectPSDLayerEntries(const cMultiProject& clip) {
    std::vector<cPSDLayerEntry> entries;
    entries.reserve(16);
    for (cLayer* layer = clip.LastLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->previous)) {
        if (layer->mType == cLayer::kTypeSequence || layer->mType == cLayer::kTypeScribbles) {
            for (int32_t frame = layer->mFirstFrame; frame <= layer->mLastFrame; ++frame)
                if (!layer->IsExposure(frame))
                    entries.push_back({layer, frame});
        } else {
            entries.push_back({layer, layer->mFirstFrame});
        }
    }
    return entries;
}

int32_t WritePSDClipDrawings(const char* path, cMultiProject& clip) {
    // Entries and descriptions stay in step: layer i of the file is rendered from entries[i].
    const std::vector<cPSDLayerEntry> entries = CollectPSDLayerEntries(clip);
    std::vector<cPsdLayerDescription> layers;
    layers.reserve(entries.size());
    for (const cPSDLayerEntry& entry : entries)
        layers.push_back(
            DescribePsdClipLayer(*entry.layer, entry.layer->mName + cWString::Format(u"-%d", entry.frame)));
    return WriteLayeredPsd(
        path, clip.mWidth, clip.mHeight, layers,
        [&](int32_t i, cRGBABlock& image) {
            entries[size_t(i)].layer->GetImage(image, entries[size_t(i)].frame);
            return true;
        },
        [&](cRGBABlock& image) {
            return ComposeProjectFrame(image, &clip, clip.mCurrentFrame, kComposeWithBackground) == 1;
        });
}

int32_t WritePSDClipAtFrame(const char* path, cMultiProject& clip, int32_t frame) {
    // One entry for each layer of the clip; hidden layers are included and carry the hidden flag
    // in their record.
    std::vector<cLayer*> order;
    for (cLayer* layer = clip.LastLayer(); layer != nullptr; layer = static_cast<cLayer*>(layer->previous))
        order.push_back(layer);
    std::vector<cPsdLayerDescription> layers;
    layers.reserve(order.size());
    for (const cLayer* layer : order)
        layers.push_back(DescribePsdClipLayer(*layer, layer->mName));
    return WriteLayeredPsd(
        path, clip.mWidth, clip.mHeight, layers,
        [&](int32_t i, cRGBABlock& image) {
            order[size_t(i)]->GetImage(image, frame);
            return true;
        },
        [&](cRGBABlock& image) { return ComposeProjectFrame(image, &clip, frame, kComposeWithBackground) == 1; });
}
