/*
 * Answers the numbered messages a loaded plug-in sends to the host. PluginHostCallback passes each
 * message through a row of gates (loaded record, busy state, window message, missing block) and
 * then a switch, which reads the argument block through cSlots and calls a helper or a host
 * function. Images, configuration files, text tables and still-image objects held by plug-ins are
 * recorded in file-wide sets, and a pointer that comes back is looked up there before it is freed.
 * An opening message therefore has to come before the matching close, and a second close finds
 * nothing. An answer of 0 often means refusal, but several messages also answer 0 after doing
 * their work.
 */
#include "script/plugin_protocol.h"
#include "script/video_out_feed.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "config/config_access.h"
#include "config/localisation.h"
#include "document/custom_brush.h"
#include "document/frame_composition.h"
#include "document/image_change.h"
#include "document/layer.h"
#include "document/layer_list.h"
#include "document/multi_project.h"
#include "formats/movie_source.h"
#include "formats/probe/image_format_registry.h"
#include "formats/still_image_source.h"
#include "formats/video_in_driver.h"
#include "foundation/config_file.h"
#include "foundation/file_path.h"
#include "foundation/guid.h"
#include "foundation/parallel.h"
#include "foundation/plugin_record.h"
#include "foundation/user_interaction.h"
#include "gui/menu.h"
#include "gui/progress.h"
#include "gui/value_requester.h"
#include "image/blending_modes.h"
#include "image/compositing.h"
#include "image/fast_gauss.h"
#include "image/perspective_map.h"
#include "image/pixel_conversion.h"
#include "image/rgba_block.h"
#include "image/rle_block.h"
#include "script/command_dispatcher.h"
#include "script/command_shared.h"
#include "script/internal/plugin_blocks.h"
#include "script/plugin_host.h"
#include "script/plugin_objects.h"
#include "script/plugin_runs.h"
#include "script/plugin_windows.h"

namespace {

namespace nUI = nBase::nUserInteraction;
using nPluginBlocks::WideText;
using nPluginBlocks::kPluginTextBound;

// The largest image side and pixel count a plug-in may ask for.
constexpr int64_t kMaxImageSide = 65536;
// 2^28 pixels, 268,435,456, is 1 GiB at four bytes each. The side limit alone would admit 65536 x
// 65536; this one stops at 65536 x 4096. It also keeps a checked pixel count within int32_t, which
// the span functions below are given.
constexpr int64_t kMaxImagePixels = int64_t(1) << 28;

// What the host handed out and takes back only from its own list: images (838), configuration files (738) and
// localisation tables (1228).
std::set<cRGBABlock*> gPluginImages;
// OpenConfig adds a handle after the open has succeeded and message 739 removes it before closing,
// so membership means the handle is still open.
std::set<tConfigFileHandle> gConfigHandles;
// Filled by OpenTextTable and emptied by message 1229. LookUpText compares a table pointer with
// this set before passing it on.
std::set<cLocalizedTextTable*> gTextTables;

// Messages answered also while a parallel job of the plug-in runs.
bool IsAnsweredWhileBusy(int32_t message) {
    // While RunParallel has set the record's busy mark, PluginHostCallback answers 0 to messages
    // not listed here. Allocating and freeing images (838, 839) are not listed, so the plug-in
    // cannot change gPluginImages during its own parallel run, while 1628 and 1688 may still
    // search that set. A message added here must tolerate being called from several worker threads
    // at once.
    switch (message) {
    case 428:
    case 429:
    case 1628:
    case 1648:
    case 1658:
    case 1688:
        return true;
    default:
        return false;
    }
}

// The argument block: 8-byte slots written by the plug-in.
class cSlots {
public:
    // Keeps the plug-in's pointer without copying the block, so the block must stay valid as long
    // as the slots are read. A null block is harmless until a slot is read; PluginHostCallback
    // turns one away for messages with a slot count.
    explicit cSlots(const void* block) : mBlock(static_cast<const uint64_t*>(block)) {}
    // The whole 64-bit slot, needed where an argument may exceed 32 bits, such as the buffer size
    // in message 778.
    int64_t Value(int i) const { return int64_t(mBlock[i]); }
    // Takes the low 32 bits and ignores the upper half, which a plug-in may leave unset when it
    // stores an int. A slot holding 0x00000001FFFFFFFF gives -1 here, but 8589934591 through
    // Value.
    int32_t Int(int i) const { return int32_t(uint32_t(mBlock[i])); }
    // A plain reinterpretation with no check of its own. Callers test for null and, for host
    // objects, look the pointer up in the matching set.
    template <class T = void> T* Pointer(int i) const { return reinterpret_cast<T*>(uintptr_t(mBlock[i])); }
    const char* Text(int i) const { return Pointer<const char>(i); }
    // A 16.16 value.
    double Fixed(int i) const { return Int(i) / 65536.0; }
    // A float in the low half.
    float Float(int i) const {
        // The bits are copied rather than converted: a slot whose low half is 0x3F800000 gives
        // 1.0, not 1065353216.0. Using memcpy avoids reading an integer through a float pointer.
        const uint32_t bits = uint32_t(mBlock[i]);
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    double Double(int i) const {
        double value;
        std::memcpy(&value, &mBlock[i], sizeof(value));
        return value;
    }

private:
    const uint64_t* mBlock;
};

// Record fields are fixed character arrays that may be filled to the last byte with no terminator,
// so the length search is bounded by the array size.
std::string RecordText(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

// Copies the text with its terminator into a buffer of size bytes, cut to fit; the length written.
int64_t CopyOut(const std::string& text, char* buffer, int64_t size) {
    // With "abcdef" and size 5, "abcd" and the terminator are written and 4 is returned. A missing
    // buffer or a size below 1 writes nothing and returns 0, which is also the answer for an empty
    // text.
    if (buffer == nullptr || size < 1)
        return 0;
    const size_t length = std::min(text.size(), size_t(size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    return int64_t(length);
}

// Tests whether a pointer from a plug-in is an image the host can vouch for. The pointer is
// compared but not followed, so callers must make this test before they ask for a width or pixels.
bool IsKnownImage(const cRGBABlock* image) {
    if (image == nullptr)
        return false;
    // The cast serves the lookup alone: the set's key type is a non-const pointer, and nothing is
    // changed through it.
    if (gPluginImages.count(const_cast<cRGBABlock*>(image)) != 0)
        return true;
    // The project's own images are valid targets too, but they are asked for only when a project
    // is open.
    return GetCurrentProject() != nullptr &&
           (image == GetCurrentImage() || image == GetSavedCurrentImage() || image == GetSpareImage());
}

// Both sides are limited before the product is formed, and the product is taken in 64 bits: 65536
// x 65536 is 2^32, which a 32-bit product would turn into 0.
bool ValidImageSize(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

// The blending mode of a plug-in paint mode (bit 16 cleared).
int32_t BlendingModeOf(int32_t pluginMode) {
    // Bit 16 is a separate flag, read by MapOntoQuadrilateral, so 0x10004 and 4 both give
    // multiply. Other high bits stay in place and, like 0 and unlisted numbers, lead to
    // kBlendColor.
    switch (pluginMode & ~0x10000) {
    case 1:
        return kBlendAdd;
    case 2:
        return kBlendSub;
    case 3:
        return kBlendBehind;
    case 4:
        return kBlendMultiply;
    case 5:
        return kBlendScreen;
    case 6:
        return kBlendReplace;
    case 7:
        return kBlendColorize;
    case 8:
        return kBlendHue;
    case 9:
        return kBlendErase;
    case 10:
        return kBlendShade;
    case 11:
        return kBlendLight;
    default:
        return kBlendColor;
    }
}

// A host image by number (message 140); null when there is none.
cRGBABlock* HostImage(int32_t number) {
    // Callers must expect null even for a listed number, since without a project there is no image
    // at all.
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return nullptr;
    switch (number) {
    case 0:
    case 2:
        return GetCurrentImage();
    case -1:
        return GetSpareImage();
    case -2:
        return GetSavedCurrentImage();
    case -3:
        // During an image run the display buffer may lag behind what the plug-in has written. It
        // is brought up to date before it is handed out, and the mark is then cleared so that
        // repeated requests without new changes don't repeat the work.
        if (GetPluginImageRunCount() > 0 && IsPluginImageChanged()) {
            clip->UpdateAll();
            ClearPluginImageChanged();
        }
        return clip->GetDisplayBuffer();
    case -4:
        return GetCustomBrushFrame(FindCustomBrushImage(), clip->mCurrentFrame);
    default:
        return nullptr;
    }
}

// A rectangle of the plug-in's buffer and its place in an image, clipped to the image (and to limits): the image
// columns x0..x1 and rows y0..y1 (inclusive) and where in the buffer they start.
struct cTransfer {
    // As the ends are inclusive, a row has x1 - x0 + 1 pixels. Buffer column, row and stride count
    // pixels, not bytes, because callers add them to cRGBAPixel pointers.
    int32_t x0, y0, x1, y1;
    int64_t bufferColumn, bufferRow, stride;
};

// Shared by the reading and the writing message, which keep position, size and extra pixels per
// row in slots 1 to 5. It returns false, leaving t untouched, for bad sizes and for a rectangle
// wholly outside the limits.
bool ClipTransfer(const cSlots& s, int32_t left, int32_t top, int32_t right, int32_t bottom, cTransfer& t) {
    // Held in 64 bits so that x + width - 1 cannot overflow when a plug-in passes a position near
    // the int32_t limit.
    const int64_t x = s.Int(1), y = s.Int(2), width = s.Int(3), height = s.Int(4), extra = s.Int(5);
    if (width <= 0 || height <= 0 || extra < 0 || width > kMaxImageSide || height > kMaxImageSide ||
        extra > kMaxImageSide)
        return false;
    const int64_t x0 = std::max<int64_t>(x, left), y0 = std::max<int64_t>(y, top);
    // With x = -10, width = 100 and limits 0 to 49, the wanted columns -10 to 89 become x0 = 0 and
    // x1 = 49.
    const int64_t x1 = std::min<int64_t>(x + width - 1, right), y1 = std::min<int64_t>(y + height - 1, bottom);
    if (x1 < x0 || y1 < y0)
        return false;
    // A start moved by a negative position shortens the rectangle; the buffer keeps its first columns and rows.
    t = {
        int32_t(x0),  int32_t(y0), int32_t(x1), int32_t(y1), x0 - std::max<int64_t>(x, 0), y0 - std::max<int64_t>(y, 0),
        width + extra};
    // True means at least one pixel is left, so callers can copy without testing for an empty row.
    return true;
}

// Copies from the image chosen by slot 6 into the plug-in's buffer. Buffer pixels that have no
// counterpart in the image are left as they were, so a plug-in that reads across an edge has to
// clear them itself.
int64_t CopyFromImage(const cSlots& s) {
    auto* destination = s.Pointer<cRGBAPixel>(0);
    const cRGBABlock* image = HostImage(s.Int(6));
    if (destination == nullptr || image == nullptr || !image->HasPixels())
        return 0;
    cTransfer t;
    // The limits start at 0, so both buffer offsets come out as 0: a read at x = -10 puts image
    // column 0 into buffer column 0. WriteToCurrentImage places a negative position differently.
    if (!ClipTransfer(s, 0, 0, image->Width() - 1, image->Height() - 1, t))
        return 0;
    const int64_t count = t.x1 - t.x0 + 1;
    for (int32_t y = t.y0; y <= t.y1; ++y) {
        // With width 100 and extra 4 the stride is 104, so the third row of the rectangle starts
        // 208 pixels into the buffer.
        cRGBAPixel* row = destination + (t.bufferRow + (y - t.y0)) * t.stride + t.bufferColumn;
        std::memcpy(row, image->Row(y) + t.x0, size_t(count) * sizeof(cRGBAPixel));
    }
    return 1;
}

// Writes the plug-in's buffer into the current image, limited to the area in the record, then
// marks the rectangle as changed. The area's corners may come in either order, hence the min and
// max pairs below.
int64_t WriteToCurrentImage(cPluginRecord* record, const cSlots& s) {
    cMultiProject* clip = GetCurrentProject();
    cRGBABlock* image = clip != nullptr ? GetCurrentImage() : nullptr;
    if (image == nullptr || !image->HasPixels())
        return 0;
    // The record's area, as the plug-in may have left it, inside the image.
    const int32_t left = std::max(0, std::min(record->areaX1, record->areaX2));
    const int32_t right = std::min(image->Width() - 1, std::max(record->areaX1, record->areaX2));
    const int32_t top = std::max(0, std::min(record->areaY1, record->areaY2));
    const int32_t bottom = std::min(image->Height() - 1, std::max(record->areaY1, record->areaY2));
    cTransfer t;
    if (!ClipTransfer(s, left, top, right, bottom, t))
        return 0;
    // Columns or rows cut off at the area's start are skipped in the source too.
    const int64_t x = s.Int(1), y = s.Int(2);
    // Replaces the offsets from ClipTransfer, which ignore the part cut off by a negative
    // position. With x = -10 and the area starting at 0, the copy begins at source column 10, so
    // each pixel lands where the unclipped rectangle would have put it.
    t.bufferColumn = t.x0 - x;
    t.bufferRow = t.y0 - y;
    // A null source copies nothing, but the rectangle is still marked and, if asked for, refreshed
    // below.
    if (const auto* source = s.Pointer<const cRGBAPixel>(0)) {
        const int64_t count = t.x1 - t.x0 + 1;
        for (int32_t row = t.y0; row <= t.y1; ++row) {
            const cRGBAPixel* from = source + (t.bufferRow + (row - t.y0)) * t.stride + t.bufferColumn;
            std::memcpy(image->Row(row) + t.x0, from, size_t(count) * sizeof(cRGBAPixel));
        }
    }
    // Done after the copy and with the clipped rectangle, so that only pixels inside both the
    // image and the record's area are reported.
    MarkDirtyTiles(t.x0, t.y0, t.x1, t.y1);
    AddMainDirtyRect(t.x0, t.y0, t.x1, t.y1);
    // Slot 6 asks for an immediate refresh. During an image run it is left out; HostImage updates
    // the display buffer when it is requested and marked as changed.
    if (s.Int(6) != 0 && GetPluginImageRunCount() == 0)
        clip->UpdateRegion(t.x0, t.y0, t.x1 - t.x0 + 1, t.y1 - t.y0 + 1, 0);
    return 1;
}

// Expands run-length data in the PackBits manner, with four-byte pixels as units, until count
// pixels are written. It returns the number of source bytes used, so a caller can step to the next
// row. No slot carries the source length: the data must contain runs for at least count pixels.
int64_t RunLengthDecode(const cSlots& s) {
    const auto* source = s.Pointer<const uint8_t>(0);
    auto* destination = s.Pointer<cRGBAPixel>(1);
    const int64_t count = s.Int(2);
    if (source == nullptr || destination == nullptr || count <= 0)
        return 0;
    const uint8_t* at = source;
    int64_t written = 0;
    while (written < count) {
        // The header is signed: 2 announces 3 literal pixels, -3 announces one pixel to be
        // repeated 4 times, and -128 is a filler that is skipped without output.
        const int8_t header = int8_t(*at++);
        if (header == -128)
            continue;
        if (header >= 0) {
            const int64_t n = int64_t(header) + 1;
            // A run that reaches past count is cut in the output, but the source still moves over
            // the full run. With 2 pixels wanted and 5 literal ones present, 2 are copied and 20
            // bytes are passed, so the returned size still ends on a run boundary.
            const int64_t taken = std::min(n, count - written);
            std::memcpy(destination + written, at, size_t(taken) * 4);
            at += n * 4;
            written += taken;
        } else {
            cRGBAPixel pixel;
            std::memcpy(&pixel, at, 4);
            at += 4;
            const int64_t taken = std::min<int64_t>(1 - int64_t(header), count - written);
            std::fill(destination + written, destination + written + taken, pixel);
            written += taken;
        }
    }
    // Headers, fillers and pixel data are all included in this count.
    return at - source;
}

// Adding 127 rounds the division to the nearest integer. Opacity 255 returns the value unchanged
// and 0 returns 0; 200 at opacity 128 gives (25600 + 127) / 255 = 100.
uint8_t ScaleByte(uint32_t value, uint32_t opacity) {
    return uint8_t((value * opacity + 127) / 255);
}

// Alpha is scaled together with the colours, which keeps a premultiplied pixel premultiplied.
cRGBAPixel ScalePixel(cRGBAPixel p, uint32_t opacity) {
    return {ScaleByte(p.b, opacity), ScaleByte(p.g, opacity), ScaleByte(p.r, opacity), ScaleByte(p.a, opacity)};
}

// B' over A' (message 628).
cRGBAPixel Over(cRGBAPixel a, cRGBAPixel b) {
    // A pixel counts as empty when all four channels are 0, not just alpha. One with alpha 0 and
    // some colour still takes part in the sum below and adds its light.
    const bool aEmpty = (a.b | a.g | a.r | a.a) == 0;
    if (aEmpty || b.a == 255)
        return b;
    if ((b.b | b.g | b.r | b.a) == 0)
        return a;
    // The pixels are premultiplied, so B is added as it is and A is weakened by B's alpha. With B
    // at 100 and alpha 128, keep is 127; an A channel of 200 becomes 100 and the result is 200.
    // The sum stays within a byte as long as no colour in B exceeds its alpha.
    const uint32_t keep = 255 - b.a;
    return {uint8_t(b.b + ScaleByte(a.b, keep)), uint8_t(b.g + ScaleByte(a.g, keep)),
            uint8_t(b.r + ScaleByte(a.r, keep)), uint8_t(b.a + ScaleByte(a.a, keep))};
}

// Lays B over A for a block of rows, with an opacity for each of the two. Slots 7 and 8 are added
// to the opacities after each row, which gives a vertical fade. The answer is 0 whether or not
// anything was drawn.
int64_t ComposeOver(const cSlots& s) {
    const auto* a = s.Pointer<const cRGBAPixel>(0);
    const auto* b = s.Pointer<const cRGBAPixel>(2);
    auto* destination = s.Pointer<cRGBAPixel>(4);
    const int64_t perRow = s.Int(5), rows = s.Int(6), stride = s.Int(9);
    if (a == nullptr || b == nullptr || destination == nullptr || perRow <= 0 || rows <= 0 || stride < 0 ||
        perRow > kMaxImageSide || rows > kMaxImageSide)
        return 0;
    // Only the starting opacities are clamped. They are kept in 64 bits so that adding the steps
    // over many rows cannot overflow.
    int64_t opacityA = std::clamp<int64_t>(s.Int(1), 0, 255);
    int64_t opacityB = std::clamp<int64_t>(s.Int(3), 0, 255);
    for (int64_t row = 0; row < rows; ++row) {
        cRGBAPixel* out = destination + row * stride;
        const uint32_t oa = uint32_t(opacityA & 255), ob = uint32_t(opacityB & 255);
        // With A already in the destination at full opacity, A is taken from the row being written
        // and its scaling is left out.
        if (a == destination && s.Int(1) >= 255) {
            for (int64_t i = 0; i < perRow; ++i)
                out[i] = Over(out[i], ScalePixel(b[i], ob));
        } else {
            for (int64_t i = 0; i < perRow; ++i)
                out[i] = Over(ScalePixel(a[i], oa), ScalePixel(b[i], ob));
        }
        opacityA += s.Int(7);
        opacityB += s.Int(8);
    }
    return 0;
}

// Blends a span of source pixels with A and leaves the result in the destination, using the
// plug-in's paint mode. As in ComposeOver, the answer is 0 in every case.
int64_t PaintWithMode(const cSlots& s) {
    const auto* source = s.Pointer<const cRGBAPixel>(0);
    const auto* a = s.Pointer<const cRGBAPixel>(1);
    auto* destination = s.Pointer<cRGBAPixel>(2);
    const int64_t count = s.Int(3);
    if (source == nullptr || a == nullptr || destination == nullptr || count <= 0 || count > kMaxImagePixels)
        return 0;
    // The blending call takes one buffer as both input and output, so A has to be in the
    // destination first. memmove allows the two spans to overlap, and a plug-in that passes the
    // same buffer twice saves the copy.
    if (a != destination)
        std::memmove(destination, a, size_t(count) * sizeof(cRGBAPixel));
    ApplyBlendingModeSpan(source, destination, int32_t(count), BlendingModeOf(s.Int(4)));
    return 0;
}

// BT.601 studio range.
uint8_t ClampByte(double value) {
    // Rounds first and clamps before narrowing, so -3.2 becomes 0 and 255.6 becomes 255 instead of
    // wrapping. The bounds are long constants because lround returns long and std::clamp needs a
    // single type.
    return uint8_t(std::clamp(std::lround(value), 0L, 255L));
}

// Slot 0 selects the conversion, and the meaning of the later slots changes with it. The answer is
// 1 when the conversion ran, even for a count of 0, and 0 for missing buffers or an unknown
// selector.
int64_t ConvertPixels(const cSlots& s) {
    switch (s.Int(0)) {
    case 1: { // pixels to Cb Y0 Cr Y1, alpha apart
        const auto* pixels = s.Pointer<const cRGBAPixel>(1);
        auto* out = s.Pointer<uint8_t>(2);
        auto* alpha = s.Pointer<uint8_t>(3);
        // Two pixels share one pair of colour values, so an odd count is rounded down: with 7 the
        // last pixel is not converted.
        const int64_t count = int64_t(s.Int(4)) & ~int64_t(1);
        if (pixels == nullptr || out == nullptr || count < 0)
            return 0;
        for (int64_t i = 0; i < count; i += 2) {
            double y[2], cb = 0, cr = 0;
            for (int k = 0; k < 2; ++k) {
                const cRGBAPixel p = pixels[i + k];
                // The three weights add up to 219, so a pixel with 255 in each colour gives 16 +
                // 219 = 235 and a black one gives 16.
                y[k] = 16 + (65.481 * p.r + 128.553 * p.g + 24.966 * p.b) / 255.0;
                // The weights add up to 0, so greys stay at the neutral 128. The sum over both
                // pixels is halved when stored, so the pair shares its average.
                cb += 128 + (-37.797 * p.r - 74.203 * p.g + 112.0 * p.b) / 255.0;
                cr += 128 + (112.0 * p.r - 93.786 * p.g - 18.214 * p.b) / 255.0;
                if (alpha != nullptr)
                    alpha[i + k] = p.a;
            }
            // Four bytes hold two pixels, so pixel i starts at byte 2 * i; i is even here.
            uint8_t* at = out + i * 2;
            at[0] = ClampByte(cb / 2);
            at[1] = ClampByte(y[0]);
            at[2] = ClampByte(cr / 2);
            at[3] = ClampByte(y[1]);
        }
        return 1;
    }
    case 2: { // Cb Y0 Cr Y1 back to premultiplied pixels
        const auto* in = s.Pointer<const uint8_t>(1);
        const auto* alpha = s.Pointer<const uint8_t>(2);
        auto* pixels = s.Pointer<cRGBAPixel>(3);
        const int64_t count = int64_t(s.Int(4)) & ~int64_t(1);
        if (in == nullptr || pixels == nullptr || count < 0)
            return 0;
        for (int64_t i = 0; i < count; i += 2) {
            const uint8_t* at = in + i * 2;
            // Removes the offset of 128, so that neutral colour becomes 0. Both pixels of the pair
            // use these two values.
            const double cb = at[0] - 128.0, cr = at[2] - 128.0;
            for (int k = 0; k < 2; ++k) {
                // Picks byte 1 for the first pixel and byte 3 for the second, and stretches 16 to
                // 235 onto 0 to 255: (235 - 16) * 255 / 219 = 255.
                const double y = (at[1 + 2 * k] - 16.0) * 255.0 / 219.0;
                // Without an alpha buffer the pixels become opaque.
                const uint8_t a = alpha != nullptr ? alpha[i + k] : 255;
                // Valid luma and colour bytes can combine into values outside a byte, which
                // ClampByte limits. This happens before premultiplying, because alpha has to scale
                // the final colour.
                cRGBAPixel p{ClampByte(y + 1.772 * cb * 255.0 / 224.0),
                             ClampByte(y - (0.344136 * cb + 0.714136 * cr) * 255.0 / 224.0),
                             ClampByte(y + 1.402 * cr * 255.0 / 224.0), a};
                PremultiplySpan(&p, &pixels[i + k], 1);
            }
        }
        return 1;
    }
    case 3:
    case 4: {
        const auto* from = s.Pointer<const cRGBAPixel>(1);
        auto* to = s.Pointer<cRGBAPixel>(2);
        // The pixel limit makes the narrowing to int32_t below lossless. A count of 0 is accepted
        // and answers 1.
        const int64_t count = s.Int(3);
        if (from == nullptr || to == nullptr || count < 0 || count > kMaxImagePixels)
            return 0;
        if (s.Int(0) == 3)
            UnpremultiplySpan(from, to, int32_t(count));
        else
            PremultiplySpan(from, to, int32_t(count));
        return 1;
    }
    default:
        return 0;
    }
}

// Creates an image owned by the host's list and gives the plug-in its address as a handle. The
// plug-in returns it with message 839, and IsKnownImage accepts it until then.
int64_t AllocateImage(const cSlots& s) {
    const int64_t width = s.Int(0), height = s.Int(1);
    if (!ValidImageSize(width, height))
        return 0;
    auto* image = new (std::nothrow) cRGBABlock(int32_t(width), int32_t(height), s.Int(2) == 1 ? 0 : 1);
    if (image == nullptr)
        return 0;
    // The object can exist without its pixel memory, so this is tested apart from the allocation
    // of the object itself. Only an image that passes both tests enters the list.
    if (!image->HasPixels()) {
        delete image;
        return 0;
    }
    gPluginImages.insert(image);
    return int64_t(reinterpret_cast<uintptr_t>(image));
}

// Removal from the list decides whether to delete. A second free, a null pointer or one of the
// project's own images is not in the list and is left alone.
int64_t FreeImage(const cSlots& s) {
    auto* image = s.Pointer<cRGBABlock>(0);
    if (gPluginImages.erase(image) != 0)
        delete image;
    return 0;
}

// Serves two uses: with no destination it reports the file's size, and with one it also scales the
// picture into the plug-in's buffer. A plug-in can ask first, allocate, and then call again.
int64_t ReadImageFile(const cSlots& s) {
    const char* path = s.Text(0);
    if (path == nullptr)
        return 0;
    const cFilePath file(WideText(path));
    cImageFileInfo info;
    if (DetectImageFileFormat(file, &info, true) <= 0 || info.width <= 0 || info.height <= 0 || info.width >= 65536 ||
        info.height >= 65536)
        return 0;
    // Width goes above bit 16 and height below: 640 x 480 gives 640 * 65536 + 480 = 41943520. This
    // is why both sides must be under 65536; a larger height would spill into the width.
    const int64_t answer = (int64_t(info.width) << 16) | info.height;
    auto* destination = s.Pointer<cRGBAPixel>(1);
    if (destination == nullptr)
        return answer;
    // The size wanted by the plug-in, which may differ from the file's. The destination must hold
    // width * height pixels with no gap between rows.
    const int64_t width = s.Int(2), height = s.Int(3);
    if (!ValidImageSize(width, height) || !ValidImageSize(info.width, info.height))
        return 0;
    cMovieSource* source = LoadImageRecordEx(file.GetNarrowText(), true);
    if (source == nullptr)
        return 0;
    std::unique_ptr<cRGBABlock> picture(new (std::nothrow) cRGBABlock(info.width, info.height, 1));
    const bool loaded = picture && picture->HasPixels() && GetImageRecordFrame(source, 0, picture.get()) != 0;
    // Comes before the result is tested, so the source is released on failure as well.
    ReleaseImageRecord(source);
    if (!loaded)
        return 0;
    // Wraps the plug-in's memory as an image, so the scaled pixels land there directly and no
    // second copy is needed. The answer remains the file's own size, not the scaled one.
    cRGBABlock target = cRGBABlock::ConstructWrapping(destination, int32_t(width), int32_t(height), 0);
    picture->ScaleToRect(0, &target, 0, 0, 0, int32_t(width), int32_t(height), 0);
    return answer;
}

// Composes one frame of the current project into the plug-in's memory at the project's full size.
int64_t ComposeFrame(const cSlots& s) {
    cMultiProject* clip = GetCurrentProject();
    auto* destination = s.Pointer<cRGBAPixel>(0);
    if (clip == nullptr || destination == nullptr)
        return 0;
    const int64_t needed = int64_t(clip->mWidth) * clip->mHeight * 4;
    const int32_t frame = s.Int(2);
    // Slot 1 is the buffer size in bytes, read as 64 bits. A 1920 x 1080 project needs 8,294,400;
    // a smaller buffer is refused as a whole rather than filled in part.
    if (s.Value(1) < needed || frame < 0 || frame > clip->GetLastFrame())
        return 0;
    cRGBABlock target = cRGBABlock::ConstructWrapping(destination, clip->mWidth, clip->mHeight, 0);
    return ComposeProjectFrame(target, clip, frame, uint32_t(s.Int(3)));
}

// Renders a clip named by its identifier, which need not be the current project, into an image the
// plug-in holds. The sizes must match exactly because nothing is scaled here.
int64_t RenderClipFrame(const cSlots& s) {
    auto* image = s.Pointer<cRGBABlock>(0);
    cMultiProject* clip = FindDocumentClipById(uint32_t(s.Int(1)));
    // The order matters: IsKnownImage has to accept the pointer, and the clip has to exist, before
    // their sizes are read.
    if (!IsKnownImage(image) || clip == nullptr || image->Width() != clip->mWidth || image->Height() != clip->mHeight)
        return 0;
    // -1 asks for the whole clip, 0 for its current layer, and other values for the layer with
    // that identifier.
    const int32_t layerId = s.Int(2);
    const int32_t frame = s.Int(3);
    if (layerId == -1)
        return ComposeProjectFrame(*image, clip, frame, 0);
    cLayer* layer = layerId == 0 ? clip->mCurrentLayer : cMultiProject::FindLayerById(clip, layerId);
    if (layer == nullptr)
        return 0;
    return GetLayerImageAtFrame(clip, layer, frame, *image);
}

int64_t LayerImageIdentifiers(const cSlots& s) {
    char* first = s.Pointer<char>(3);
    char* second = s.Pointer<char>(4);
    // Both texts are emptied before the checks, so a plug-in that ignores the answer finds empty
    // strings, not old memory, after a failure.
    if (first != nullptr)
        first[0] = 0;
    if (second != nullptr)
        second[0] = 0;
    cMultiProject* clip = FindDocumentClipById(uint32_t(s.Int(0)));
    if (clip == nullptr || first == nullptr || second == nullptr)
        return 0;
    const int32_t layerId = s.Int(1);
    const cLayer* layer = layerId == 0 ? clip->mCurrentLayer : cMultiProject::FindLayerById(clip, layerId);
    const int32_t frame = s.Int(2);
    if (layer == nullptr || layer->IsOutside(frame))
        return 0;
    // At most 36 characters and a terminator are written, so each of the plug-in's buffers must
    // have 37 bytes.
    CopyOut(std::string(cNarrowText(layer->GetImageAuid(frame).ToText()).View()), first, 37);
    CopyOut(std::string(cNarrowText(layer->GetImageContentAuid(frame).ToText()).View()), second, 37);
    return 1;
}

// A plug-in's localisation table: the file itself, else beside the library, its folder shortened one component at
// a time.
int64_t OpenTextTable(cPluginRecord* record, const cSlots& s) {
    // For a library /a/b/plug.so and the name t.txt this tries /a/b/t.txt and then /a/t.txt. The
    // first table that loads is recorded and returned as a handle.
    const char* name = s.Text(0);
    if (name == nullptr || name[0] == 0)
        return 0;
    const std::string file(name, strnlen(name, kPluginTextBound));
    cLocalizedTextTable* table = nullptr;
    // A name starting with a slash is tried as it stands. If that fails, it goes through the
    // folder search below like other names.
    if (file[0] == '/')
        table = LoadPluginLocalizedTextTable(MultiByteToWString(file.c_str(), 1));
    std::string folder = RecordText(record->libraryPath, sizeof(record->libraryPath));
    while (table == nullptr) {
        // The first pass cuts off the library's file name and later ones a folder each. The text
        // gets shorter every time, so the loop ends; "/a" is cut to an empty text and stops it,
        // which leaves the root folder out of the search.
        const size_t slash = folder.find_last_of('/');
        folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);
        if (folder.empty())
            break;
        table = LoadPluginLocalizedTextTable(MultiByteToWString((folder + "/" + file).c_str(), 1));
    }
    if (table == nullptr)
        return 0;
    gTextTables.insert(table);
    return int64_t(reinterpret_cast<uintptr_t>(table));
}

int64_t LookUpText(const cSlots& s) {
    auto* table = s.Pointer<cLocalizedTextTable>(0);
    // A null table is let through to the lookup function, while a non-null one must be among the
    // tables handed out.
    if (table != nullptr && gTextTables.count(table) == 0)
        return 0;
    const char* text = GetLocalizedTextFromTable(table, uint32_t(s.Int(1)));
    // The plug-in gets the text's own address, with no copy made here. An empty text is answered
    // like a missing one, with 0.
    return text != nullptr && text[0] != 0 ? int64_t(reinterpret_cast<uintptr_t>(text)) : 0;
}

// Slot 0 chooses between scaling one image to fill another and blurring an image in place. Both
// work on known images only, since the pointers come straight from the plug-in.
int64_t ScaleOrBlur(const cSlots& s) {
    switch (s.Int(0)) {
    case 1: {
        const auto* source = s.Pointer<const cRGBABlock>(1);
        auto* destination = s.Pointer<cRGBABlock>(2);
        // Scaling reads and writes at the same time, so source and destination must be different
        // images.
        if (!IsKnownImage(source) || !IsKnownImage(destination) || source == destination)
            return 0;
        source->ScaleToRect(0, destination, 0, 0, 0, destination->Width(), destination->Height(), 0);
        return 1;
    }
    case 2: {
        auto* image = s.Pointer<cRGBABlock>(1);
        if (!IsKnownImage(image))
            return 0;
        // Made, the blur runs to its end.
        { nImage8::cFastGauss2 blur(image, s.Fixed(2), s.Fixed(3), s.Int(4) != 0 ? 1 : 0, false); }
        return 1;
    }
    default:
        return 0;
    }
}

// The colour arrives as one ARGB number and is turned into a pixel first. The given row is moved
// up by 7 before drawing, and the answer is 0 with or without a drawing.
int64_t DrawTextIntoImage(const cSlots& s) {
    auto* image = s.Pointer<cRGBABlock>(0);
    if (!IsKnownImage(image) || s.Text(4) == nullptr)
        return 0;
    const uint32_t colour = uint32_t(s.Int(3));
    const cRGBAPixel pixel = ArgbPixel(colour);
    cRGBABlock::DrawText(image, s.Int(1), s.Int(2) - 7, WideText(s.Text(4)), &pixel);
    return 0;
}

// Null counts as valid here and is passed on to the configuration functions. Closing uses its own
// test, which refuses null, and so does IsPluginConfigHandle.
int64_t ConfigHandleValid(tConfigFileHandle handle) {
    return handle == nullptr || gConfigHandles.count(handle) != 0;
}

int64_t OpenConfig(const cSlots& s) {
    const char* path = s.Text(0);
    if (path == nullptr || path[0] == 0)
        return 0;
    const cWString file = WideText(path);
    // A non-zero slot 1 starts with an empty file: mode "w" creates it or drops its contents. It
    // is closed again at once because OpenConfigFile opens the path itself.
    if (s.Int(1) != 0) {
        // A file that cannot be made (or emptied) is no handle.
        FILE* made = std::fopen(cNarrowText(file).Data(), "w");
        if (made == nullptr)
            return 0;
        std::fclose(made);
    }
    tConfigFileHandle handle = OpenConfigFile(file);
    if (handle == nullptr)
        return 0;
    // The handle is a pointer to a file pointer, so it can exist with nothing behind it. Such a
    // handle is closed here and does not reach the plug-in.
    if (*handle == nullptr) {
        CloseConfigFile(handle);
        return 0;
    }
    gConfigHandles.insert(handle);
    return int64_t(reinterpret_cast<uintptr_t>(handle));
}

// Points into the current project, so the result is fetched anew for each message and must not be
// kept beyond the project's life.
cConfigFile* ClipInformation() {
    cMultiProject* clip = GetCurrentProject();
    return clip != nullptr ? &clip->mInformation : nullptr;
}

// Draws on the current project's overlay with coordinates in 16.16 fixed point, where 98304 means
// 1.5. The answer is 0 for drawn and refused calls alike.
int64_t OverlayMessage(int32_t message, const cSlots& s) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return 0;
    switch (message) {
    case 143:
        clip->DrawLine({s.Fixed(0), s.Fixed(1)}, {s.Fixed(2), s.Fixed(3)}, cHudStyle(uint32_t(s.Int(4))));
        break;
    case 144: {
        // h is half the side: x = 100 and h = 5 span 95 to 105. Bit 3 of the style slot selects a
        // diagonal cross in place of the square outline.
        const double x = s.Fixed(0), y = s.Fixed(1), h = s.Fixed(2);
        const cHudStyle style(uint32_t(s.Int(3)));
        if ((s.Int(3) & 8) != 0) {
            clip->DrawLine({x - h, y - h}, {x + h, y + h}, style);
            clip->DrawLine({x - h, y + h}, {x + h, y - h}, style);
        } else {
            const cPoint2D corners[4] = {{x - h, y - h}, {x + h, y - h}, {x + h, y + h}, {x - h, y + h}};
            clip->DrawPolyline(corners, 4, 1, style);
        }
        break;
    }
    case 146: {
        if (s.Text(2) == nullptr)
            return 0;
        const int32_t mode = s.Int(3);
        // Moves the text vertically against the given point. Bit 16 is tested first and wins when
        // bit 17 is set as well; with neither, the shift is -10. The same slot also supplies the
        // style.
        const double shift = (mode & 0x10000) != 0 ? -18 : (mode & 0x20000) != 0 ? 4 : -10;
        const std::string text(s.Text(2), strnlen(s.Text(2), kPluginTextBound));
        clip->DrawText({s.Fixed(0), s.Fixed(1) + shift}, text.c_str(), 0, cHudStyle(uint32_t(mode)));
        break;
    }
    default:
        break;
    }
    return 0;
}

// Like OverlayMessage, but slot 0 names the operation, coordinates are floats and the answer is 1
// once the drawing call was made.
int64_t CanvasOverlayMessage(const cSlots& s) {
    cMultiProject* clip = GetCurrentProject();
    if (clip == nullptr)
        return 0;
    switch (s.Int(0)) {
    case 0:
        clip->Clear();
        return 1;
    case 1:
        clip->DrawLine({s.Float(1), s.Float(2)}, {s.Float(3), s.Float(4)}, cHudStyle(uint32_t(s.Int(5))));
        return 1;
    case 2:
        clip->DrawQuadraticCurve({s.Float(1), s.Float(2)}, {s.Float(3), s.Float(4)}, {s.Float(5), s.Float(6)},
                                 cHudStyle(uint32_t(s.Int(7))));
        return 1;
    case 3: {
        if (s.Text(3) == nullptr)
            return 0;
        const std::string text(s.Text(3), strnlen(s.Text(3), kPluginTextBound));
        clip->DrawText({s.Float(1), s.Float(2)}, text.c_str(), uint32_t(s.Int(6)), cHudStyle(uint32_t(s.Int(5))));
        return 1;
    }
    case 4:
        // The same radius is passed for both axes, so this draws a circle.
        clip->DrawEllipse({s.Float(1), s.Float(2)}, s.Float(3), s.Float(3), 0.0, cHudStyle(uint32_t(s.Int(4))),
                          uint8_t(s.Int(5) != 0));
        return 1;
    case 5: {
        const auto* image = s.Pointer<const cRGBABlock>(11);
        if (!IsKnownImage(image))
            return 0;
        // The four corners are offsets from this point, so a plug-in can move the picture by
        // changing slots 1 and 2 alone. The image itself is in slot 11.
        const double dx = s.Float(1), dy = s.Float(2);
        clip->DrawWarpedImage(*image, {dx + s.Float(3), dy + s.Float(4)}, {dx + s.Float(5), dy + s.Float(6)},
                              {dx + s.Float(7), dy + s.Float(8)}, {dx + s.Float(9), dy + s.Float(10)}, 255);
        return 1;
    }
    default:
        return 0;
    }
}

// Message 528: a popup menu of the plug-in's item records (104 bytes each).
int64_t PopupItems(const cSlots& s) {
    // Builds a menu in two passes: the first finds the end of the list and looks for nested
    // entries, the second adds the items. From each record the text pointer is read at byte 0, the
    // number at byte 8 and the flags at byte 16, by memcpy because the records arrive as raw
    // bytes.
    const auto* items = s.Pointer<const uint8_t>(0);
    const int64_t count = s.Int(1);
    if (count <= 0)
        return -1;
    if (items == nullptr || count > 4096)
        return 0;
    constexpr int64_t kItemSize = 104;
    bool nested = false;
    int64_t used = 0;
    for (; used < count; ++used) {
        const uint8_t* item = items + used * kItemSize;
        const char* text;
        std::memcpy(&text, item, sizeof(text));
        // A null text ends the list early, even when count is larger. A separator therefore needs
        // a non-null text as well, although that text is not shown.
        if (text == nullptr)
            break;
        uint32_t flags;
        std::memcpy(&flags, item + 16, sizeof(flags));
        nested = nested || (flags & 0x20) != 0;
    }
    cAIMenu menu;
    for (int64_t i = 0; i < used; ++i) {
        const uint8_t* item = items + i * kItemSize;
        const char* text;
        int32_t id;
        uint32_t flags;
        std::memcpy(&text, item, sizeof(text));
        std::memcpy(&id, item + 8, sizeof(id));
        std::memcpy(&flags, item + 16, sizeof(flags));
        // The separator bit is tested first, so the record's number and other flags have no
        // effect.
        if ((flags & 1) != 0) {
            menu.AddSeparator();
            continue;
        }
        uint32_t menuFlags = 0;
        if ((flags & 0x08) != 0)
            menuFlags |= kMenuItemMarked;
        if ((flags & 0x10) != 0)
            menuFlags |= kMenuItemDisabled;
        if ((flags & 0x20) == 0)
            menuFlags |= kMenuItemNoSplit;
        // Flag 4 replaces the record's own number with -1.
        menu.AddItem(WideText(text), (flags & 4) != 0 ? -1 : id, menuFlags, nullptr, nullptr);
    }
    if (menu.mCount == 0)
        return -1;
    // A wish outside the menu is moved to the nearest end: 9 with 4 entries becomes 3. One nested
    // entry is enough to switch preselection off.
    const int32_t preselected = nested ? -1 : int32_t(std::clamp<int64_t>(s.Int(2), 0, menu.mCount - 1));
    return menu.Popup(preselected);
}

// Message 958: the source mapped onto a quadrilateral of the destination with the mode's blending.
int64_t MapOntoQuadrilateral(const cSlots& s) {
    const auto* source = s.Pointer<const cRGBABlock>(0);
    auto* destination = s.Pointer<cRGBABlock>(1);
    if (!IsKnownImage(source) || !IsKnownImage(destination) || source == destination)
        return 0;
    const cPoint2D p[4] = {
        {s.Fixed(2), s.Fixed(3)}, {s.Fixed(4), s.Fixed(5)}, {s.Fixed(6), s.Fixed(7)}, {s.Fixed(8), s.Fixed(9)}};
    // One slot carries two settings: 0x10004 turns anti-aliasing off and selects multiply, because
    // BlendingModeOf drops bit 16.
    const int32_t mode = s.Int(11);
    const int32_t antiAliasing = (mode & 0x10000) != 0 ? 0 : 1;
    // Slot 10 selects the tiling variant. Both are set up with the same corners and do their work
    // in Run, unlike the blur above, which works on construction.
    if (s.Int(10) != 0) {
        nImage8::cPerspectiveWrappingPixelTile mapping(source, destination, p[0], p[1], p[2], p[3], antiAliasing, 0,
                                                       BlendingModeOf(mode), 256, 3);
        mapping.Run();
    } else {
        nImage8::cPerspectiveWrappingPixel mapping(source, destination, p[0], p[1], p[2], p[3], antiAliasing, 0,
                                                   BlendingModeOf(mode), 256, false);
        mapping.Run();
    }
    return 1;
}

// Message 1668: a still image file opened for the plug-in, as a 64-byte object of fixed layout.
struct cPluginImageObject {
    int32_t size;                               // 0: 56
    int32_t spare4;                             // 4
    char* path;                                 // 8: a copy of the path
    int32_t width;                              // 16
    int32_t height;                             // 20
    int32_t depth;                              // 24: bits per pixel of the delivered frames
    int32_t spare28;                            // 28
    cMovieSource* image;                        // 32: the loaded image
    // The plug-in calls back into the host through these two pointers, so their signatures are as
    // much a part of the fixed layout as the offsets.
    void (*Delete)(cPluginImageObject* object); // 40
    int32_t (*Read)(cPluginImageObject* object, int32_t frame, cRGBABlock* image); // 48
    uint8_t spare56[8];                                                            // 56
};
// Plug-ins use fixed offsets, so a change of size must stop the build. Swapping two members of
// equal size would pass unnoticed here and still break them.
static_assert(sizeof(cPluginImageObject) == 64);
// The objects that are still alive. Both callbacks search here before touching an object, because
// the plug-in can call them at a later time.
std::set<cPluginImageObject*> gImageObjects;

void DeleteImageObject(cPluginImageObject* object) {
    // Taking the object out of the set comes first: for a pointer not found there, nothing is read
    // or freed, so a second Delete has no effect.
    if (gImageObjects.erase(object) == 0)
        return;
    delete[] object->path;
    ReleaseImageRecord(object->image);
    delete object;
}

// Reads the picture into a host image of its size.
int32_t ReadImageObject(cPluginImageObject* object, int32_t frame, cRGBABlock* image) {
    // The checks run from left to right, so the object's size is read only after the set has
    // confirmed the object, and the image's only after IsKnownImage.
    if (gImageObjects.count(object) == 0 || !IsKnownImage(image) || image->Width() != object->width ||
        image->Height() != object->height)
        return 0;
    return GetImageRecordFrame(object->image, frame, image);
}

// Loads the file, checks that it is a single still picture and wraps it in an object that carries
// its own functions. The plug-in gives it back through the object's Delete, not through message
// 839.
int64_t OpenImageObject(const cSlots& s) {
    const char* path = s.Text(0);
    if (path == nullptr || path[0] == 0)
        return 0;
    const std::string text(path, strnlen(path, kPluginTextBound));
    cMovieSource* source = LoadImageRecordEx(text.c_str(), true);
    if (source == nullptr)
        return 0;
    // A single still picture only: no movie, no sequence.
    if (source->mFormatCode <= 0 || source->mFormatCode >= 1000 || source->mFrameCount != 1 ||
        !ValidImageSize(source->mWidth, source->mHeight)) {
        ReleaseImageRecord(source);
        return 0;
    }
    // The braces set all members to zero, so the spare fields reach the plug-in with a defined
    // value.
    auto* object = new (std::nothrow) cPluginImageObject{};
    char* copy = new (std::nothrow) char[text.size() + 1];
    // Either allocation may have failed while the other succeeded. Deleting a null pointer does
    // nothing, so one block cleans up both cases and the loaded source.
    if (object == nullptr || copy == nullptr) {
        delete object;
        delete[] copy;
        ReleaseImageRecord(source);
        return 0;
    }
    std::memcpy(copy, text.c_str(), text.size() + 1);
    object->size = 56;
    object->path = copy;
    object->width = source->mWidth;
    object->height = source->mHeight;
    object->depth = 32;
    object->image = source;
    object->Delete = DeleteImageObject;
    object->Read = ReadImageObject;
    gImageObjects.insert(object);
    return int64_t(reinterpret_cast<uintptr_t>(object));
}

// The parallel run of message 968. Plug-ins are built with a range function (worker, first, last, user data), the
// form their client functions also call directly on hosts too old for the message, so every job of the worker pool
// hands the plug-in its range; the worker argument carries no meaning here and is 0.
using tPluginRangeFunction = void (*)(int32_t worker, int32_t first, int32_t last, void* user);
// Lives on the stack of RunParallel, which relies on the parallel call returning only when the
// last part has finished.
struct cParallelCall {
    tPluginRangeFunction callback;
    void* user;
};

void RunParallelPart(nOS::cParallelProcess* process, int32_t first, int32_t last, void* user) {
    (void)process;
    // Parts may run at the same time with the same call data, which is read but not changed here.
    // The plug-in's function must handle its ranges independently.
    const auto* call = static_cast<const cParallelCall*>(user);
    call->callback(0, first, last, call->user);
}

int64_t RunParallel(cPluginRecord* record, const cSlots& s) {
    cParallelCall call{reinterpret_cast<tPluginRangeFunction>(s.Pointer<void>(0)), s.Pointer<void>(3)};
    const int32_t first = s.Int(1), last = s.Int(2);
    if (call.callback == nullptr || last < first)
        return 0;
    // Limits what the plug-in can ask during the run to the messages in IsAnsweredWhileBusy.
    // Message 968 is not among them, so runs cannot nest and setting the mark back to 0 afterwards
    // is right.
    record->busy = 1;
    nOS::RunParallelCallback(RunParallelPart, first, last, &call);
    record->busy = 0;
    return 0;
}

// Adds an entry below the plug-in's own name. For a plug-in named Blur, both "Soft" and "/Soft"
// become "Blur/Soft", since a slash is added only where the path lacks one.
int64_t AddMenuEntry(cPluginRecord* record, const cSlots& s) {
    if (s.Text(0) == nullptr || s.Text(1) == nullptr)
        return 0;
    const std::string path(s.Text(0), strnlen(s.Text(0), kPluginTextBound));
    std::string full = RecordText(record->name, sizeof(record->name));
    if (path.empty() || path[0] != '/')
        full += "/";
    full += path;
    AddPluginMenuEntry(MultiByteToWString(RecordText(record->libraryPath, sizeof(record->libraryPath)).c_str(), 1),
                       MultiByteToWString(full.c_str(), 1), WideText(s.Text(1)));
    return 1;
}

// The slot count of each message whose block the host reads.
struct cMessageSlots {
    int32_t message;
    int32_t slots;
};
// PluginHostCallback uses these counts to refuse a null block. A message without an entry counts
// as needing no slots, so a new message that reads its block belongs in this table as well as in
// the switch.
constexpr cMessageSlots kMessageSlots[] = {
    {131, 1},  {132, 2},  {134, 1},  {135, 3},  {136, 4},  {137, 3},  {138, 4},  {139, 2},  {140, 7},  {141, 7},
    {142, 3},  {143, 5},  {144, 4},  {145, 4},  {146, 4},  {428, 3},  {429, 3},  {528, 3},  {958, 12}, {628, 10},
    {629, 5},  {728, 3},  {729, 5},  {730, 1},  {733, 3},  {734, 5},  {735, 1},  {738, 2},  {739, 1},  {740, 6},
    {741, 4},  {742, 2},  {778, 4},  {779, 4},  {828, 4},  {838, 3},  {839, 1},  {948, 2},  {968, 4},  {1229, 1},
    {1228, 1}, {1230, 2}, {1328, 5}, {1528, 1}, {1529, 1}, {1628, 3}, {1648, 5}, {1668, 1}, {1688, 1}, {1708, 5},
    {928, 1},  {929, 1},  {930, 1},  {1428, 2}, {1638, 4}, {1678, 2},
};

} // namespace

// Searches the table from the start, as it is not sorted. The answer 0 means that no entry exists.
int32_t PluginMessageSlotCount(int32_t message) {
    for (const cMessageSlots& entry : kMessageSlots) {
        if (entry.message == message)
            return entry.slots;
    }
    return 0;
}

// Tells whether a handle was opened through message 738 and is still open. The pointer is only
// compared, so a stale or foreign one can be asked about.
bool IsPluginConfigHandle(const void* handle) {
    return handle != nullptr && gConfigHandles.count(static_cast<tConfigFileHandle>(const_cast<void*>(handle))) != 0;
}

// Runs the command text in slot 0 and, if slot 1 gives a buffer, copies the answer there. The
// result counts the terminator, so "abc" gives 4. Without a buffer the command still runs, but the
// result is 0.
int32_t PluginRunCommand(cPluginRecord* record, void* block) {
    if (block == nullptr)
        return 0;
    const cSlots s(block);
    if (s.Text(0) == nullptr)
        return 0;
    const cWString answer = RunCommandToString(WideText(s.Text(0)));
    int32_t result = 0;
    if (char* buffer = s.Pointer<char>(1)) {
        // The plug-in's buffer must hold the answer; the protocol gives no size for it.
        const cNarrowText narrow(answer);
        std::memcpy(buffer, narrow.Data(), size_t(narrow.Length()) + 1);
        result = narrow.Length() + 1;
    }
    // The record is looked up again after the command and refreshed only if it is still loaded, so
    // a record that went away in the meantime is not touched.
    if (IsLoadedPlugin(record))
        RefreshPluginRecord(record);
    return result;
}

int64_t PluginHostCallback(cPluginRecord* record, int32_t message, void* block, int64_t spare) {
    (void)spare;
    // Has to be the first gate: the next one reads the record's busy mark, which is valid only for
    // a loaded plug-in.
    if (!IsLoadedPlugin(record))
        return 0;
    if (record->busy != 0 && !IsAnsweredWhileBusy(message))
        return 0;
    // Window messages leave before the block test and receive the raw block, so their handler has
    // to deal with a missing one itself.
    if (IsPluginWindowMessage(message))
        return HandlePluginWindowMessage(record, message, block);
    // Turns a missing block away once for the listed messages, so the cases below need not repeat
    // the test. Messages 130, 133 and 1658 read no slot and work without a block.
    if (block == nullptr && PluginMessageSlotCount(message) > 0)
        return 0;
    const cSlots s(block);
    switch (message) {
    case 130:
        return RunPluginOnImages(record);
    case 131:
        OpenProgress(WideText(s.Text(0)));
        return 0;
    case 132:
        return UpdateProgress(s.Int(0), s.Int(1)) != 0 ? 1 : 0;
    case 133:
        CloseProgress();
        return 0;
    case 134:
        nUI::WarningDefaultButton(WideText(s.Text(0)));
        return 0;
    case 135:
        return nUI::AskYesNo(WideText(s.Text(0)), WideText(s.Text(1)), WideText(s.Text(2))) ? 1 : 0;
    case 136: {
        auto* value = s.Pointer<int32_t>(1);
        if (value == nullptr)
            return 0;
        // The number is edited in the plug-in's own memory. A request that returns 0 is answered
        // with 0 and other results with -1; a missing pointer also answers 0.
        return RequestInteger(WideText(s.Text(0)), value, s.Int(2), s.Int(3)) == 0 ? 0 : -1;
    }
    case 137: {
        char* buffer = s.Pointer<char>(1);
        const int32_t size = s.Int(2);
        if (buffer == nullptr || size < 1)
            return 0;
        const std::string title =
            s.Text(0) != nullptr ? std::string(s.Text(0), strnlen(s.Text(0), kPluginTextBound)) : std::string();
        return RequestStringA(title.c_str(), buffer, size) != 0 ? 1 : 0;
    }
    case 138: {
        cMultiProject* clip = GetCurrentProject();
        if (clip == nullptr || GetPluginImageRunCount() > 0)
            return 0;
        // The corners may come in either order. They are inclusive, so columns 10 to 19 give a
        // width of 10.
        const int32_t left = std::min(s.Int(0), s.Int(2)), right = std::max(s.Int(0), s.Int(2));
        const int32_t top = std::min(s.Int(1), s.Int(3)), bottom = std::max(s.Int(1), s.Int(3));
        clip->UpdateRegion(left, top, right - left + 1, bottom - top + 1, 0);
        return 0;
    }
    case 139:
        return PluginRunCommand(record, block);
    case 140:
        return CopyFromImage(s);
    case 141:
        return WriteToCurrentImage(record, s);
    case 142: {
        const auto* pixels = s.Pointer<const cRGBAPixel>(0);
        const int64_t width = s.Int(1), height = s.Int(2);
        if (pixels == nullptr || !ValidImageSize(width, height))
            return 0;
        // The pixels are copied into a new image, so the plug-in may reuse its buffer afterwards.
        // The image is not entered in gPluginImages, so message 839 cannot free it.
        auto* image = new (std::nothrow) cRGBABlock(int32_t(width), int32_t(height), 0);
        if (image == nullptr || !image->HasPixels()) {
            delete image;
            return 0;
        }
        std::memcpy(image->Pixels(), pixels, size_t(width * height) * sizeof(cRGBAPixel));
        return SetCustomBrushFromImage(image) ? 1 : 0;
    }
    case 143:
    case 144:
    case 146:
        return OverlayMessage(message, s);
    case 145: {
        // Value and limits are passed as addresses of doubles, not as doubles in the slots. All
        // three must be present because the limits are read here.
        auto* value = s.Pointer<double>(1);
        const auto* minimum = s.Pointer<const double>(2);
        const auto* maximum = s.Pointer<const double>(3);
        if (value == nullptr || minimum == nullptr || maximum == nullptr)
            return 0;
        return RequestReal(WideText(s.Text(0)), value, *minimum, *maximum) == 0 ? 0 : -1;
    }
    case 428: {
        const auto* pixels = s.Pointer<const cRGBAPixel>(0);
        auto* destination = s.Pointer<uint8_t>(1);
        const int64_t count = s.Int(2);
        if (pixels == nullptr || destination == nullptr || count <= 0)
            return 0;
        return RunLengthEncodeRow(pixels, destination, int32_t(count));
    }
    case 429:
        return RunLengthDecode(s);
    case 528:
        return PopupItems(s);
    case 628:
        return ComposeOver(s);
    case 629:
        return PaintWithMode(s);
    case 728:
        // All three texts are tested first, so a call with a missing part changes no setting.
        if (s.Text(0) == nullptr || s.Text(1) == nullptr || s.Text(2) == nullptr)
            return 0;
        SetConfigString(WideText(s.Text(0)), WideText(s.Text(1)), WideText(s.Text(2)));
        return 1;
    case 729:
        if (s.Text(0) == nullptr || s.Text(1) == nullptr)
            return 0;
        return GetConfigStringA(WideText(s.Text(0)), WideText(s.Text(1)), s.Pointer<char>(2), WideText(s.Text(3)),
                                s.Int(4));
    case 730:
        if (s.Text(0) == nullptr)
            return 0;
        RemoveConfigSection(WideText(s.Text(0)));
        return 1;
    case 733: {
        cConfigFile* info = ClipInformation();
        if (info == nullptr || s.Text(0) == nullptr || s.Text(1) == nullptr || s.Text(2) == nullptr)
            return 0;
        const cWString value = WideText(s.Text(2));
        info->SetString(WideText(s.Text(0)), WideText(s.Text(1)), value);
        // The length is that of the narrow text in bytes, without the terminator, so it can exceed
        // the number of characters.
        return int64_t(std::strlen(cNarrowText(value).Data()));
    }
    case 734: {
        cConfigFile* info = ClipInformation();
        if (info == nullptr || s.Text(0) == nullptr || s.Text(1) == nullptr)
            return 0;
        const cWString value = info->GetString(WideText(s.Text(0)), WideText(s.Text(1)), WideText(s.Text(3)));
        return CopyOut(std::string(cNarrowText(value).View()), s.Pointer<char>(2), s.Int(4));
    }
    case 735: {
        cConfigFile* info = ClipInformation();
        if (info == nullptr || s.Text(0) == nullptr)
            return 0;
        info->RemoveSection(WideText(s.Text(0)));
        return 1;
    }
    case 738:
        return OpenConfig(s);
    case 739: {
        auto handle = s.Pointer<cConfigFile*>(0);
        // The handle leaves the set before it is closed, so closing it twice answers 0 the second
        // time. Null is refused here, although the reading and writing messages accept it.
        if (handle == nullptr || gConfigHandles.erase(handle) == 0)
            return 0;
        return CloseConfigFile(handle);
    }
    case 740: {
        auto handle = s.Pointer<cConfigFile*>(0);
        if (!ConfigHandleValid(handle) || s.Text(1) == nullptr || s.Text(2) == nullptr)
            return 0;
        return GetConfigFileStringA(handle, WideText(s.Text(1)), WideText(s.Text(2)), s.Pointer<char>(3),
                                    WideText(s.Text(4)), s.Int(5));
    }
    case 741: {
        auto handle = s.Pointer<cConfigFile*>(0);
        if (!ConfigHandleValid(handle) || s.Text(1) == nullptr || s.Text(2) == nullptr || s.Text(3) == nullptr)
            return 0;
        SetConfigFileString(handle, WideText(s.Text(1)), WideText(s.Text(2)), WideText(s.Text(3)));
        return 1;
    }
    case 742: {
        auto handle = s.Pointer<cConfigFile*>(0);
        if (!ConfigHandleValid(handle) || s.Text(1) == nullptr)
            return 0;
        RemoveConfigFileSection(handle, WideText(s.Text(1)));
        return 1;
    }
    case 778:
        return ComposeFrame(s);
    case 779:
        return RenderClipFrame(s);
    case 828:
        return ReadImageFile(s);
    case 838:
        return AllocateImage(s);
    case 839:
        return FreeImage(s);
    case 928:
        return CreatePluginFileBrowser(record, block);
    case 929:
        return DeletePluginFileBrowser(block);
    case 930:
        return RunPluginFileBrowser(block);
    case 948:
        return AddMenuEntry(record, s);
    case 958:
        return MapOntoQuadrilateral(s);
    case 968:
        return RunParallel(record, s);
    case 1228:
        return OpenTextTable(record, s);
    case 1229: {
        auto* table = s.Pointer<cLocalizedTextTable>(0);
        // As with images, removal from the set decides whether the table is freed, so null and
        // tables already freed are passed over.
        if (gTextTables.erase(table) != 0)
            FreeLocalizedTextTable(table);
        return 0;
    }
    case 1230:
        return LookUpText(s);
    case 1328:
        return DrawTextIntoImage(s);
    // A video-device plug-in's driver record joins the program's list of drivers; 1529 reads the list back.
    case 1428:
        return CreatePluginKeyList(record, block);
    case 1528:
        return RegisterVideoDevice(s.Pointer<cVideoInDriver>(0));
    case 1529:
        return int64_t(reinterpret_cast<uintptr_t>(GetVideoDeviceByIndex(s.Int(0))));
    case 1628:
        return ScaleOrBlur(s);
    case 1638:
        return CreatePluginVectorFont(record, block);
    case 1648:
        return ConvertPixels(s);
    case 1658:
        // A fixed answer that reads no slot, given without a block and during a parallel run too.
        return 1;
    case 1668:
        return OpenImageObject(s);
    case 1678:
        return CreatePluginProfileEditor(record, block);
    case 1688:
        return CanvasOverlayMessage(s);
    case 1708:
        return LayerImageIdentifiers(s);
    // The video-output listeners of the video-out feed.
    case 1128:
        return RegisterVideoListener(s.Pointer<cVideoListener>(0));
    case 1129:
        return int64_t(reinterpret_cast<uintptr_t>(GetVideoListenerName(s.Int(0))));
    case 1130:
        return int64_t(reinterpret_cast<uintptr_t>(AcquireVideoListener(s.Pointer<const char>(0))));
    case 1131:
        return ReleaseVideoListener(s.Pointer<cVideoListener>(0));
    default:
        return 0;
    }
}
