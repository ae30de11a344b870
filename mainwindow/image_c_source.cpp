/*
 * Turns an image into C source text and saves it to a file the user picks. ExportImageAsCSource
 * runs the file chooser and hands the image to ImageAsCSource, which checks mode and size, writes
 * the size defines and lets one helper per kind of data append to the same string. The helpers
 * count on at least one pixel, because they write the last value apart from the loop to leave out
 * its comma. A failure on the way gives an empty string, never half an export.
 */
#include "mainwindow/image_c_source.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "formats/colour_quantiser.h"
#include "foundation/file_path.h"
#include "foundation/whole_file.h"
#include "gui/file_browser.h"
#include "image/codec_helpers.h"
#include "image/rgba_block.h"
#include "image/rle_block.h"

namespace {

// Declared apart from its definition to carry the attribute, which makes the compiler check the
// arguments from the third on against the format in the second.
void AppendFormat(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

void AppendFormat(std::string& text, const char* format, ...) {
    char buffer[128];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    // vsnprintf returns the length the full text would have had, even when it was cut. A result of
    // 200 must therefore append only the 127 characters the buffer holds; a negative result, an
    // error, appends nothing.
    if (length > 0)
        text.append(buffer, size_t(length) < sizeof(buffer) ? size_t(length) : sizeof(buffer) - 1);
}

// A line of values starts before every tenth pixel.
void BreakBeforeTenth(std::string& text, int64_t index) {
    // Index 0 counts too, so the values begin on a line of their own.
    if (index % 10 == 0)
        text += "\n      ";
}

// Bytes as "%d, ", a line break after every sixteenth, the last closing the array.
void AppendByteArray(std::string& text, const uint8_t* bytes, int64_t count) {
    for (int64_t i = 0; i + 1 < count; ++i) {
        AppendFormat(text, "%d, ", bytes[i]);
        // Tested after the value is written, so breaks follow indices 0, 16, 32: the first line
        // holds one value and the next ones sixteen.
        if (i % 16 == 0)
            text += "\n\t";
    }
    if (count > 0)
        AppendFormat(text, "%d};\n", bytes[count - 1]);
}

void AppendAlphaValues(std::string& text, const cRGBAPixel* pixels, int64_t count) {
    for (int64_t i = 0; i + 1 < count; ++i) {
        BreakBeforeTenth(text, i);
        AppendFormat(text, "0x%02x,", pixels[i].a);
    }
    AppendFormat(text, "0x%02x", pixels[count - 1].a);
}

void AppendTrueColour(std::string& text, const cRGBAPixel* pixels, int64_t count, bool packing) {
    if (!packing) {
        for (int64_t i = 0; i + 1 < count; ++i) {
            BreakBeforeTenth(text, i);
            const cRGBAPixel& p = pixels[i];
            AppendFormat(text, "cRGBAPixel(0x%02x,0x%02x,0x%02x,0x%02x),", p.r, p.g, p.b, p.a);
        }
        const cRGBAPixel& last = pixels[count - 1];
        AppendFormat(text, "cRGBAPixel(0x%02x,0x%02x,0x%02x,0x%02x)", last.r, last.g, last.b, last.a);
        return;
    }
    // The encoder is given no buffer size, so the room must be set aside beforehand: five bytes a
    // pixel, 455 for a 13 x 7 image.
    std::vector<uint8_t> packed(size_t(count) * 5);
    const int64_t size = int64_t(RunLengthEncodePixels(pixels, packed.data(), count));
    // The byte positions of the channels in a packed pixel.
    AppendFormat(text, "#define\tPBRED\t%d\n", 2);
    AppendFormat(text, "#define\tPBGREEN\t%d\n", 1);
    AppendFormat(text, "#define\tPBBLUE\t%d\n", 0);
    AppendFormat(text, "#define\tPBALPHA\t%d\n", 3);
    AppendFormat(text, "#define  RLESIZE %d\n", int32_t(size));
    AppendFormat(text, "static unsigned char RLEBlock32[%d]={\n\t", int32_t(size));
    AppendByteArray(text, packed.data(), size);
}

// The palette and the table of the image's colours: the colours un-premultiplied and opaque, reduced to at most 255.
bool AppendPaletteColour(std::string& text, const cRGBABlock& image, bool packing) {
    // The colours are changed in place below, so this works on a copy and the caller's image stays
    // as it is.
    std::unique_ptr<cRGBABlock> opaque(cRGBABlock::Clone(&image));
    if (opaque == nullptr || !opaque->HasPixels())
        return false;
    const int64_t count = int64_t(image.Width()) * image.Height();
    cRGBAPixel* pixels = opaque->Pixels();
    for (int64_t i = 0; i < count; ++i) {
        cRGBAPixel& p = pixels[i];
        // Alpha 0 would divide by zero, and 255 needs no change.
        if (p.a != 0 && p.a != 255) {
            // With alpha 128 a channel of 64 becomes 64 * 255 / 128 = 127. A channel above its
            // alpha would give more than 255 and wrap in the byte, so it is held at 255.
            auto straight = [a = p.a](uint8_t c) { return uint8_t(c >= a ? 255 : c * 255 / a); };
            p.r = straight(p.r);
            p.g = straight(p.g);
            p.b = straight(p.b);
        }
        p.a = 255;
    }
    cRGBAPixel* palette = nullptr;
    const tIndexImage table = BuildOptimalPaletteAndMap(*opaque, 255, &palette, false);
    // Takes over the palette before the null checks, so every return below frees it.
    const std::unique_ptr<cRGBAPixel[]> owned(palette);
    if (table == nullptr || palette == nullptr)
        return false;
    text += "static unsigned char palette[256*3]={\n\t";
    for (int32_t i = 0; i < 255; ++i) {
        AppendFormat(text, "%d, %d, %d, ", palette[i].r, palette[i].g, palette[i].b);
        if (i % 8 == 0)
            text += "\n\t";
    }
    // At most 255 colours are asked for, but the array is declared with 256 entries, so entry 255
    // is written too and closes it.
    AppendFormat(text, "%d, %d, %d};\n", palette[255].r, palette[255].g, palette[255].b);
    if (packing) {
        std::vector<uint8_t> packed(size_t(count) * 4);
        const int32_t size = PackBitsEncodeRow(table.get(), packed.data(), int32_t(count));
        AppendFormat(text, "#define  RLESIZE %d\n", size);
        AppendFormat(text, "static unsigned char table[%d]={\n\t", size);
        AppendByteArray(text, packed.data(), size);
    } else {
        AppendFormat(text, "static unsigned char table[%d * %d]={\n\t", image.Width(), image.Height());
        AppendByteArray(text, table.get(), count);
    }
    return true;
}

} // namespace

std::string ImageAsCSource(const cRGBABlock& image, int32_t mode, bool packing) {
    const int32_t width = image.Width();
    const int32_t height = image.Height();
    // Multiplied in 64 bits: 65536 x 65536 would overflow a 32-bit product.
    const int64_t count = int64_t(width) * height;
    if (!image.HasPixels() || count <= 0 || (mode != 8 && mode != 32 && mode != 256 && mode != 512))
        return std::string();
    try {
        std::string text;
        AppendFormat(text, "#define IMAGEDATAWIDTH  %d\n#define IMAGEDATAHEIGHT %d\n", width, height);
        const cRGBAPixel* pixels = image.Pixels();
        switch (mode) {
        case 8:
            AppendFormat(text, "/* %d,%d\n */\n", width, height);
            AppendAlphaValues(text, pixels, count);
            return text;
        case 32:
            AppendFormat(text, "/* %d,%d\n */\n", width, height);
            AppendTrueColour(text, pixels, count, packing);
            return text;
        case 512:
            AppendFormat(text, "/* %d,%d */\n", width, height);
            AppendFormat(text, "static unsigned char alpha[%d*%d]={\n\t", width, height);
            for (int64_t i = 0; i + 1 < count; ++i) {
                BreakBeforeTenth(text, i);
                AppendFormat(text, "%3d,", pixels[i].a);
            }
            // Hexadecimal here and decimal in the loop are the same to a C compiler: 200 is
            // written 0xc8.
            AppendFormat(text, "0x%02x};\n\n", pixels[count - 1].a);
            // Leaves the switch rather than returning, so that the palette and table follow the
            // alpha array.
            break;
        default:
            break;
        }
        return AppendPaletteColour(text, image, packing) ? text : std::string();
    } catch (const std::bad_alloc&) {
        return std::string();
    }
}

void ExportImageAsCSource(const cRGBABlock* image, int32_t mode, bool packing) {
    // One chooser serves all calls and lives until the program ends.
    static cFileBrowser browser;
    browser.SetTitle(cWString(u"Export Custom brush data"));
    // The image is tested first, so without one no chooser opens.
    if (image == nullptr || !browser.Run(0))
        return;
    const std::string text = ImageAsCSource(*image, mode, packing);
    WriteWholeFile(cFilePath(browser.GetPath()), text.data(), text.size());
}
