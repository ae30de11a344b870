/*
 * Reads and sets the two pen colours for scripts through the hooks of nCurrentColor, keeping no
 * colour here. The get and set handlers split their argument text into words, choose the form by
 * word count and first word, and append one reply. InstallPenCommands binds them with pen 0 or 1
 * fixed as a template argument, because a handler receives only the context and the text.
 */
#include "mainwindow/pen_commands.h"

#include <algorithm>

#include "foundation/wide_string.h"
#include "foundation/wide_string_list.h"
#include "panels/colour/current_color.h"
#include "panels/colour/palette_entry_points.h"
#include "platform/wide_text.h"
#include "script/command_dispatcher.h"
#include "script/command_table.h"
#include "tools/framework/script_arguments.h"

namespace {

cRGBAPixel PenColor(int32_t pen) {
    return *nCurrentColor::Hooks().PenColorAddress(pen);
}

// Only 1 selects the B pen; another number falls to the A pen.
void SetPen(int32_t pen, cRGBAPixel color) {
    if (pen == 1)
        nCurrentColor::Hooks().SetBPenColor(color);
    else
        nCurrentColor::Hooks().SetAPenColor(color);
}

bool Is(const cWString& word, const char16_t* keyword) {
    return nWideText::CompareNoCase(word.Text(), keyword) == 0;
}

// The clamp must come before the narrowing to a byte: 300 gives 255 here, where a bare cast would
// wrap to 44.
int32_t ChannelWord(const cWString& word) {
    return std::clamp(word.ToInt(), 0, 255);
}

cWString RgbAnswer(cRGBAPixel color) {
    return cWString::Format(u"rgb %d %d %d", color.r, color.g, color.b);
}

cWString HslAnswer(const cPenColorHSL& hsl) {
    return cWString::Format(u"hsl %d %d %d", hsl.hue, hsl.saturation, hsl.lightness);
}

template <int32_t tPen> void CvGetPen(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    const cRGBAPixel color = PenColor(tPen);
    if (words.Count() == 0)
        AppendCommandResult(context, cWString::Format(u"%d %d %d %d", color.r, color.g, color.b, color.a));
    else if (Is(words[0], u"rgb"))
        AppendCommandResult(context, RgbAnswer(color));
    else if (Is(words[0], u"hsl"))
        AppendCommandResult(context, HslAnswer(GetPenHSL(tPen)));
    else
        AppendCommandResult(context, u"error");
}

template <int32_t tPen> void CvSetPen(cCommandContext& context, const cWString& arguments) {
    cWStringList words;
    SplitArguments(words, arguments);
    const int32_t count = words.Count();
    if (count != 3 && count != 4) {
        AppendCommandResult(context, u"error");
        return;
    }
    if (count == 4 && Is(words[0], u"hsl")) {
        // The reply is built first because making the colour also updates the HSL copy when this
        // is the edited pen, and the old values would be lost.
        AppendCommandResult(context, HslAnswer(GetPenHSL(tPen)));
        SetPen(tPen, MakePenColorFromHSL(tPen, words[1].ToInt(), words[2].ToInt(), words[3].ToInt()));
        return;
    }
    // Three values, or four of which "rgb" leads or the fourth is ignored.
    const int32_t first = count == 4 && Is(words[0], u"rgb") ? 1 : 0;
    AppendCommandResult(context, RgbAnswer(PenColor(tPen)));
    // The pixel is initialised in the order blue, green, red, alpha, so the words are taken
    // backwards: "rgb 1 2 3" has first = 1 and gives {3, 2, 1, 255}.
    const cRGBAPixel color = {uint8_t(ChannelWord(words[first + 2])), uint8_t(ChannelWord(words[first + 1])),
                              uint8_t(ChannelWord(words[first])), 255};
    SetPen(tPen, color);
}

void CvSetColor(cCommandContext& context, const cWString& arguments) {
    (void)context;
    // The numbers land in the shared CommandIntArgs, palette index first and pen second; a missing
    // pen reads as 0.
    ParseCommandNumbers(arguments, 2);
    StorePenColorInPalette(CommandIntArgs[0], CommandIntArgs[1]);
}

} // namespace

void InstallPenCommands() {
    SetCommandHandler("cv_getapen", CvGetPen<0>);
    SetCommandHandler("cv_getbpen", CvGetPen<1>);
    SetCommandHandler("cv_setapen", CvSetPen<0>);
    SetCommandHandler("cv_setbpen", CvSetPen<1>);
    SetCommandHandler("cv_setcolor", CvSetColor);
}
