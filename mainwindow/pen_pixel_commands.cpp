#include "mainwindow/pen_pixel_commands.h"

#include <algorithm>

#include "document/multi_project.h"
#include "foundation/wide_string.h"
#include "gui/color_scheme.h"
#include "panels/colour/palette_entry_points.h"
#include "platform/wide_text.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"

namespace {

// The colour of the scheme that fills the display outside the clip.
constexpr int32_t kOutsideSchemeColor = 10;
// The palette holds at most this many entries; a read of more entries than that repeats the pen's colour.
constexpr int32_t kMaxPaletteEntries = 1023;

tScreenColorPicker gPicker = nullptr;

cWString PixelAnswer(cRGBAPixel pixel) {
    const cRGBAPixel p = UnpremultipliedPixel(pixel);
    return cWString::Format(u"%d %d %d %d", p.r, p.g, p.b, p.a);
}

// The image's pixel, or transparent black outside it or without an image.
cRGBAPixel PixelOf(const cRGBABlock* image, int32_t x, int32_t y) {
    if (image == nullptr || x < 0 || y < 0 || x >= image->Width() || y >= image->Height()) {
        return cRGBAPixel{};
    }
    return image->Row(y)[x];
}

// cv_getpixel x y: the current image's pixel.
void CvGetPixel(cCommandContext& context, const cWString& arguments) {
    if (!ParseCommandCoordinates(context, arguments, 2))
        return;
    AppendCommandResult(context, PixelAnswer(PixelOf(GetCurrentImage(), CommandIntArgs[0], CommandIntArgs[1])));
}

// cv_getpixeldisplay x y: the pixel of the clip as displayed; the scheme's surround colour outside it.
void CvGetPixelDisplay(cCommandContext& context, const cWString& arguments) {
    if (!ParseCommandCoordinates(context, arguments, 2))
        return;
    bool inside = false;
    const cRGBAPixel pixel = GetDisplayedPixel(CommandIntArgs[0], CommandIntArgs[1], &inside);
    // The clip's pixels are answered unpremultiplied; the surround colour as the scheme holds it.
    AppendCommandResult(context, inside ? PixelAnswer(pixel)
                                        : cWString::Format(u"%d %d %d %d", pixel.r, pixel.g, pixel.b, pixel.a));
}

// cv_getpixellayer image x y: the word names the image by its first characters ("bru" the custom brush, "s" the spare
// page, "u" the undo image, "fro" and "bac" the front and back images, which cannot be read); any other word reads
// the current image.
void CvGetPixelLayer(cCommandContext& context, const cWString& arguments) {
    cWString rest = arguments;
    const cWString word = rest.TakeUntilSpace();
    const char16_t* name = word.Text();
    if (nWideText::CompareNoCase(name, u"front", 3) == 0 || nWideText::CompareNoCase(name, u"back", 3) == 0) {
        AppendCommandResult(context, u"none");
        return;
    }
    if (!ParseCommandCoordinates(context, rest, 2))
        return;
    const cRGBABlock* image = nullptr;
    if (nWideText::CompareNoCase(name, u"brush", 3) == 0) {
        // The custom brush keeps no image of its own in this program yet: there is nothing to read.
        image = nullptr;
    } else if (nWideText::CompareNoCase(name, u"s", 1) == 0) {
        image = GetSpareImage();
    } else if (nWideText::CompareNoCase(name, u"u", 1) == 0) {
        image = GetSavedCurrentImage();
    } else {
        image = GetCurrentImage();
    }
    if (image == nullptr) {
        AppendCommandResult(context, u"none");
        return;
    }
    AppendCommandResult(context, PixelAnswer(PixelOf(image, CommandIntArgs[0], CommandIntArgs[1])));
}

// The palette's entries come from the colour panel's palette store: an entry beyond the list gives the edited pen's
// colour.
cRGBAPixel PaletteEntry(int32_t index) {
    return nColorPanelPalette::Store().GetColor(index);
}

// cv_setpalette index r g b: answers the entry as it was (the pen's colour beyond the list), then stores the colour
// in the entry, or after the last one for an index beyond the list.
void CvSetPalette(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 4);
    const int32_t index = CommandIntArgs[0];
    const cRGBAPixel old = PaletteEntry(index);
    AppendCommandResult(context, cWString::Format(u"%d %d %d %d", index, old.r, old.g, old.b));
    nColorPanelPalette::Store().SetColorRGB(index, CommandIntArgs[1], CommandIntArgs[2], CommandIntArgs[3]);
}

// cv_getpalette index count: the colours of count entries (at least one) from index, each "R G B ".
void CvGetPalette(cCommandContext& context, const cWString& arguments) {
    ParseCommandNumbers(arguments, 2);
    const int32_t first = CommandIntArgs[0];
    const int32_t count = std::clamp(CommandIntArgs[1], 1, kMaxPaletteEntries);
    cWString answer;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t index = int64_t(first) + i;
        const cRGBAPixel color = PaletteEntry(index < 0 ? -1 : int32_t(std::min<int64_t>(index, INT32_MAX)));
        answer += cWString::Format(u"%d %d %d ", color.r, color.g, color.b);
    }
    AppendCommandResult(context, answer);
}

// cv_piccolor: the button that ended the pick (-1 none, 0 left, 1 right) and the colour picked.
void CvPicColor(cCommandContext& context, const cWString& arguments) {
    (void)arguments;
    cRGBAPixel picked{};
    const int32_t result = gPicker != nullptr ? gPicker(picked) : -1;
    const cRGBAPixel p = UnpremultipliedPixel(picked);
    AppendCommandResult(context, cWString::Format(u"%d %d %d %d %d", result, p.r, p.g, p.b, p.a));
}

// cv_currentapenbpen and cv_stylusonly: kept for older scripts; they change nothing and answer nothing.
void CvIgnored(cCommandContext& context, const cWString& arguments) {
    (void)context;
    (void)arguments;
}

struct cPixelCommand {
    const char* name;
    tCommandHandler handler;
};

constexpr cPixelCommand kPixelCommands[] = {
    {"cv_getpixel", CvGetPixel},           {"cv_getpixeldisplay", CvGetPixelDisplay},
    {"cv_getpixellayer", CvGetPixelLayer}, {"cv_piccolor", CvPicColor},
    {"cv_setpalette", CvSetPalette},       {"cv_getpalette", CvGetPalette},
    {"cv_currentapenbpen", CvIgnored},     {"cv_stylusonly", CvIgnored},
};

} // namespace

cRGBAPixel GetDisplayedPixel(int32_t x, int32_t y, bool* inside) {
    const cMultiProject* clip = GetCurrentProject();
    const cRGBABlock* image = clip != nullptr ? clip->GetDisplayBuffer() : nullptr;
    const bool within = image != nullptr && x >= 0 && y >= 0 && x < image->Width() && y < image->Height();
    if (inside != nullptr) {
        *inside = within;
    }
    return within ? image->Row(y)[x] : ArgbPixel(GetSchemeColor(kOutsideSchemeColor));
}

void SetScreenColorPicker(tScreenColorPicker picker) {
    gPicker = picker;
}

cRGBAPixel UnpremultipliedPixel(cRGBAPixel pixel) {
    if (pixel.a == 0) {
        return cRGBAPixel{};
    }
    if (pixel.a == 255) {
        return pixel;
    }
    auto channel = [a = int32_t(pixel.a)](uint8_t c) { return uint8_t(std::min(255, c * 255 / a)); };
    return {channel(pixel.b), channel(pixel.g), channel(pixel.r), pixel.a};
}

void InstallPenPixelCommands() {
    for (const cPixelCommand& command : kPixelCommands) {
        SetCommandHandler(command.name, command.handler);
    }
}
